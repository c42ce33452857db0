// The modeless progress dialog of opening a project, importing a model and building the
// simulated stock: one bar with its percent, a line of text, the time taken so far and Cancel.
// Drops and open requests are refused while it exists.
#pragma once

#include "app/document/CProgressDialogBase.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

class CCalcProgressDialog : public CProgressDialogBase {
    Q_OBJECT
public:
    enum ControlId { kIdBar = 1199, kIdText = 1201, kIdPercent = 1203, kIdElapsed = kIdElapsedLine, kIdCancel = 2 };

    /// `clock` paces the dispatch passes (the real clock when null); `titleId` is the caption's
    /// string ("処理中" when 0).
    explicit CCalcProgressDialog(platform::Clock* clock = nullptr, int titleId = 0);

    /// The bar's range; sub-ranges are limited to it.
    void SetRange(int low, int high);
    /// Dispatches once, moves the bar to `position` and shows its percent.
    void SetPos(int position);
    [[nodiscard]] int GetPos() const { return m_position; }
    /// Later sub-positions map into `low`..`high`, within the range.
    void SetSubRange(int low, int high);
    /// Maps `current` within `low`..`high` onto the sub-range; nothing for an empty `low`..`high`.
    void SetSubPos(int low, int high, int current);
    void SetText(const QString& text);
    /// "[ name ] の切削モデルを生成しています".
    void SetModelText(const std::string& processName);
    /// "[ name ] ファイルを読み込んでいます。".
    void SetFileText(const std::string& fileName);
    /// `passes` times: dispatch pending events, then wait 10 ms.
    void PumpMessages(int passes);
    /// Dispatches pending events; the cancel request, cleared.
    bool TakeCancel() { return TakeCancelRequest(); }
    [[nodiscard]] int TitleId() const { return m_nTitleId; }

    /// Every position set, in order (for the tests of progress thinning).
    [[nodiscard]] const std::vector<int>& ShownPositions() const { return m_shown; }
    /// Called on every dispatch (tests press Cancel from it).
    std::function<void(CCalcProgressDialog&)> m_pumpHook;

protected:
    void onPump() override;

private:
    int m_nTitleId;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QPushButton* m_pCancel;
    int m_low = 0;
    int m_high = 100;
    int m_step = 5;
    int m_subLow = 0;
    int m_subHigh = 100;
    int m_position = 0;
    std::vector<int> m_shown;
};
