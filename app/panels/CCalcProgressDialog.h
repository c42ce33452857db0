// The modeless progress dialog of model generation, simulation, import and project loading: one
// bar with a percent text, a text line (control 1201) and Cancel. It keeps the interface alive by
// dispatch cycles and closes the busy gate while it exists.
#pragma once

#include "platform/Clock.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

class CCalcProgressDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kIdText = 1201, kIdBar = 1202, kIdPercent = 1203, kIdCancel = 2 };

    /// `clock` paces the dispatch cycles (the real clock when null).
    explicit CCalcProgressDialog(platform::Clock* clock = nullptr);
    ~CCalcProgressDialog() override;

    /// Makes the dialog over `owner` and closes the busy gate until it is destroyed.
    bool Create(QWidget* owner);
    void SetRange(int low, int high);
    /// Moves the bar to `position`, clamped to the range, with its percent text.
    void SetPos(int position);
    [[nodiscard]] int GetPos() const { return m_position; }
    /// Later sub-positions map into `low`..`high` of the bar.
    void SetSubRange(int low, int high);
    /// Maps `current` within `low`..`high` onto the sub-range.
    void SetSubPos(int low, int high, int current);
    void SetText(const QString& text);
    /// "[ name ] の切削モデルを生成しています".
    void SetModelText(const std::string& processName);
    /// "[name]" and "ファイルを読み込んでいます。".
    void SetFileText(const std::string& fileName);
    /// `cycles` times: dispatch pending events, then sleep 10 ms.
    void PumpMessages(int cycles);
    /// Dispatches pending events; the cancel request, cleared.
    bool TakeCancel();
    /// What the Cancel button does.
    void RequestCancel() { m_bCancel = true; }

    /// Every position shown, in order (for the tests of progress thinning).
    [[nodiscard]] const std::vector<int>& ShownPositions() const { return m_shown; }
    /// Called on every dispatch cycle (tests press Cancel from it).
    std::function<void(CCalcProgressDialog&)> m_pumpHook;

private:
    platform::Clock& m_clock;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    int m_low = 0;
    int m_high = 100;
    int m_subLow = 0;
    int m_subHigh = 100;
    int m_position = 0;
    bool m_bCancel = false;
    bool m_bCreated = false;
    std::vector<int> m_shown;
};
