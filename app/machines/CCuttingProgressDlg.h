// The modeless progress dialog of sending a command file to the machine: the process with its
// place among the jobs, the tool and its magazine stock, one bar with its percent, the minutes
// left and a button to stop. Drops and open requests are refused while it exists.
#pragma once

#include "app/document/CProgressDialogBase.h"

#include <QString>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CCuttingProgressDlg : public CProgressDialogBase {
    Q_OBJECT
public:
    enum ControlId {
        kIdBar = 1200,
        kIdPercent = 1203,
        kIdProcess = 1382,
        kIdTool = 1177,
        kIdTime = 1178,
        kIdCancel = 2,
    };

    /// `clock` paces the dispatch passes (the real clock when null); `stringId` is kept (43005
    /// when 0).
    explicit CCuttingProgressDlg(platform::Clock* clock = nullptr, int stringId = 0);

    /// Fills the labels from the fields below and sets up the bar; call after setting them.
    bool OnInitDialog();
    void SetCancelText(int stringId);
    void SetRange(const int* low, const int* high);
    /// Dispatches pending events, moves the bar and updates the texts.
    void SetPos(int position);
    /// The percent and the minutes left for `position`.
    void UpdateTexts(int position);
    /// Dispatches pending events; whether the stop button was pressed, cleared.
    int CheckCancel() { return TakeCancelRequest() ? 1 : 0; }
    /// `passes` passes of dispatching, 5 ms apart.
    void Wait(int passes) { waitPasses(passes, 5, /*pauseAfterLast=*/false); }
    /// Minutes left at `percent` of a job of `minutes`: 0 at 100 %, else at least 1.
    [[nodiscard]] static int RemainingMinutes(int percent, int minutes);

    std::string m_strProcessName;
    std::string m_strToolName;
    int m_nStockNo = 0;
    int m_nJobCount = 0;
    int m_nJobIndex = 0;
    int m_nMinutes = 0;
    [[nodiscard]] int StringId() const { return m_nStringId; }

    /// Called on every dispatch (tests press the button from it).
    std::function<void(CCuttingProgressDlg&)> m_pumpHook;

protected:
    void onPump() override;

private:
    int m_nStringId;
    int m_low = 0;
    int m_high = 100;
    int m_step = 5;
    int m_position = 0;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pProcess;
    QLabel* m_pTool;
    QLabel* m_pTime;
    QPushButton* m_pCancel;
};
