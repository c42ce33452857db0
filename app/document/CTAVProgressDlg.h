// The modeless progress dialog of a tool-path calculation: a bar for the process being computed,
// a bar over all processes, each with its percent, the process's name and Cancel. Drops and open
// requests are refused while it exists.
#pragma once

#include "app/document/CProgressDialogBase.h"

#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

class CTAVProgressDlg : public CProgressDialogBase {
    Q_OBJECT
public:
    enum ControlId {
        kIdBar = 1199,
        kIdBar2 = 1200,
        kIdText = 1201,
        kIdHeading = 1202,
        kIdPercent = 1205,
        kIdPercent2 = 1206,
        kIdElapsed = kIdElapsedLine,
        kIdCancel = 2,
    };

    /// `clock` paces the dispatch passes (the real clock when null); `captionId` is the caption's
    /// string ("処理中" when 0).
    explicit CTAVProgressDlg(platform::Clock* clock = nullptr, int captionId = 0);

    /// Step of the per-process bar.
    void SetStep(int step) { m_step = step; }
    /// Range of the overall bar.
    void SetRange(int low, int high);
    /// Dispatches once, then moves the per-process bar and its percent.
    void SetPos(int position);
    /// The same for the overall bar.
    void SetPos2(int position);
    /// "[ name ] のツールパスを生成しています".
    void SetText(const std::string& processName);
    /// `passes` times: dispatch pending events, then wait 5 ms.
    void Wait(int passes) { waitPasses(passes, 5, /*pauseAfterLast=*/true); }
    /// Dispatches pending events; whether Cancel was pressed, cleared.
    bool CheckCancel() { return TakeCancelRequest(); }

    [[nodiscard]] const std::vector<int>& ShownPositions() const { return m_shown; }
    [[nodiscard]] const std::vector<int>& ShownPositions2() const { return m_shown2; }
    /// Called on every dispatch (tests press Cancel from it).
    std::function<void(CTAVProgressDlg&)> m_pumpHook;

protected:
    void onPump() override;

private:
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QProgressBar* m_pBar2;
    QLabel* m_pPercent;
    QLabel* m_pPercent2;
    int m_step = 10;
    std::vector<int> m_shown;
    std::vector<int> m_shown2;
};
