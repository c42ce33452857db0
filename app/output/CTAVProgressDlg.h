// The modeless progress dialog of a tool-path calculation: a bar for the process being computed,
// a bar over all processes, the process's name and Cancel. It keeps the interface alive by
// dispatch cycles and closes the busy gate while it exists.
#pragma once

#include "platform/Clock.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

class CTAVProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kIdText = 1201, kIdBar = 1202, kIdBar2 = 1204, kIdCancel = 2 };

    /// `clock` paces the dispatch cycles (the real clock when null).
    explicit CTAVProgressDlg(platform::Clock* clock = nullptr);
    ~CTAVProgressDlg() override;

    /// Makes the dialog over `parent` and closes the busy gate until it is destroyed.
    bool Create(QWidget* parent);
    /// Range of the overall bar.
    void SetRange(int low, int high);
    void SetStep(int step) { m_step = step; }
    /// The per-process bar (0..100) and its percent text.
    void SetPos(int position);
    /// The overall bar.
    void SetPos2(int position);
    void SetText(const std::string& processName);
    /// `cycles` times: dispatch pending events, then sleep 5 ms.
    void Wait(int cycles);
    /// Dispatches pending events; whether Cancel was pressed, cleared.
    bool CheckCancel();
    void RequestCancel() { m_bCancel = true; }

    [[nodiscard]] const std::vector<int>& ShownPositions() const { return m_shown; }
    [[nodiscard]] const std::vector<int>& ShownPositions2() const { return m_shown2; }
    /// Called on every dispatch cycle (tests press Cancel from it).
    std::function<void(CTAVProgressDlg&)> m_pumpHook;

private:
    platform::Clock& m_clock;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QProgressBar* m_pBar2;
    int m_step = 1;
    bool m_bCancel = false;
    bool m_bCreated = false;
    std::vector<int> m_shown;
    std::vector<int> m_shown2;
};
