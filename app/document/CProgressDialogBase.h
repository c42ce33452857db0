// What the program's modeless progress dialogs share: while one exists, drops and open requests
// are refused (it holds a busy section of the gate, so closing it inside another modal section
// keeps the gate closed) and its owner window takes no input; it keeps the interface alive by
// dispatching pending events while its driver polls, and Cancel only leaves a request that the
// driver takes when it is ready to stop.
#pragma once

#include "platform/Clock.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <chrono>

class QLabel;

class CProgressDialogBase : public QDialog {
    Q_OBJECT
public:
    /// `clock` paces the dispatch passes (the real clock when null).
    explicit CProgressDialogBase(platform::Clock* clock);
    /// Gives the owner its input back and leaves the busy section.
    ~CProgressDialogBase() override;

    /// Enters the busy section, disables `parent`'s window when it is enabled and makes the
    /// dialog. False when the dialog cannot be made (the owner is enabled again; the section
    /// stays until the dialog is destroyed).
    bool Create(QWidget* parent);
    /// Enables the owner again when this dialog disabled it.
    void DestroyWindow();
    /// Whether the owner is disabled by this dialog.
    [[nodiscard]] bool OwnerDisabled() const { return m_bOwnerDisabled; }

    /// Dispatches every pending event once.
    void PumpMessages();
    /// What Cancel does: leaves a request.
    void RequestCancel() { m_bCancel = true; }
    /// Dispatches pending events; whether Cancel was pressed since the last call.
    bool TakeCancelRequest();

    /// The percent shown for `position` within `low`..`high`: whole percent, 100 only at the top
    /// (larger values wrap); false for an empty range.
    [[nodiscard]] static bool PercentOf(int position, int low, int high, int& percent);
    /// Writes "<percent>%" into `label` unless it shows that already; nothing for an empty range.
    static bool ShowPercent(QLabel* label, int position, int low, int high, int* percent = nullptr);
    /// Gives a percent label beside a bar the width of "100%", right-aligned, so that the bar
    /// keeps its width whatever the percent says.
    static void HoldPercentWidth(QLabel* label);

    /// Escape and the close box only leave a cancel request.
    void reject() override { RequestCancel(); }

    /// Control id of the elapsed-time line.
    static constexpr int kIdElapsedLine = 1207;
    /// "経過時間 m:ss" since the dialog was made.
    [[nodiscard]] QString ElapsedText() const;

protected:
    /// Called on every dispatch (tests press Cancel from it).
    virtual void onPump() { }
    /// The line under the bars that shows `ElapsedText`, brought up to date on every dispatch:
    /// a long stage may hold the bar for a while, and the time shows that the work goes on.
    /// Made on the first call; the dialog owns it.
    QLabel* ElapsedLine();
    [[nodiscard]] platform::Clock& clock() const { return m_clock; }
    /// `passes` times: dispatch, then wait `pauseMs` (after the last pass too when `pauseAfterLast`).
    void waitPasses(int passes, int pauseMs, bool pauseAfterLast);

private:
    platform::Clock& m_clock;
    std::chrono::steady_clock::time_point m_started;
    QLabel* m_pElapsed = nullptr;
    QPointer<QWidget> m_pOwner;
    bool m_bOwnerDisabled = false;
    bool m_bBusy = false;
    bool m_bCancel = false;
};
