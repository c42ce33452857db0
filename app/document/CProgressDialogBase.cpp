// The shared part of the progress dialogs.
#include "app/document/CProgressDialogBase.h"

#include "app/document/BusyGate.h"
#include "app/gui/ControlMap.h"
#include "app/resources/StringTable.h"

#include "platform/CNumber.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

#include <utility>

namespace {

// Identifier passed to LoadString for the text around the elapsed time; ElapsedText fills its
// placeholder through arg().
constexpr int kIdsElapsed = 43196;

} // namespace

// A null clock selects the system clock. m_clock is declared before m_started, so the reference is
// bound before the start time is read through it. The clock is not copied, so one passed in must
// outlive the dialog.
CProgressDialogBase::CProgressDialogBase(platform::Clock* clock) :
    QDialog(nullptr), m_clock(clock != nullptr ? *clock : platform::systemClock()), m_started(m_clock.steadyNow())
{
    setModal(false);
}

// Hours appear from 3600 s on: 125 s gives "2:05", and 3725 s gives "1:02:05" (3725 / 60 % 60 = 2
// minutes, 3725 % 60 = 5 seconds). Part seconds are cut off.
QString CProgressDialogBase::ElapsedText() const
{
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(m_clock.steadyNow() - m_started).count();
    const std::string time =
        seconds >= 3600 ? platform::formatC("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60)
                        : platform::formatC("%lld:%02lld", seconds / 60, seconds % 60);
    return QString::fromStdString(LoadString(kIdsElapsed)).arg(QString::fromStdString(time));
}

// Until a derived dialog calls this, m_pElapsed stays null and PumpMessages has no line to update.
QLabel* CProgressDialogBase::ElapsedLine()
{
    if (m_pElapsed == nullptr) {
        m_pElapsed = new QLabel(ElapsedText(), this);
        gui::setControlId(m_pElapsed, kIdElapsedLine);
    }
    return m_pElapsed;
}

// DestroyWindow runs first so that the owner takes input again before the busy section is left.
// m_bBusy is false if Create was never called, and then there is no section to leave.
CProgressDialogBase::~CProgressDialogBase()
{
    DestroyWindow();
    if (m_bBusy)
        EnableDropOpen();
}

bool CProgressDialogBase::Create(QWidget* parent)
{
    // Entered once however often Create is called, because the destructor leaves it once.
    if (!m_bBusy) {
        DisableDropOpen();
        m_bBusy = true;
    }
    // The dialog stays a window of its own: disabling the owner must not disable the dialog.
    QWidget* owner = parent != nullptr ? parent->window() : nullptr;
    m_pOwner = owner;
    // An owner that something else had already disabled is not recorded, so DestroyWindow will not
    // enable it too early.
    if (owner != nullptr && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    setWindowFlag(Qt::Dialog);
    if (owner != nullptr) {
        // Kept above its owner and placed over it by the window manager.
        (void)winId();
        // A widget has no windowHandle() until its native window exists, which is why winId() is
        // called first.
        if (windowHandle() != nullptr && owner->windowHandle() != nullptr)
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    return true;
}

// Can be called repeatedly: clearing the flag makes a second call just hide. m_pOwner is a
// QPointer and turns null if the owner is deleted first.
void CProgressDialogBase::DestroyWindow()
{
    if (m_bOwnerDisabled && m_pOwner != nullptr)
        m_pOwner->setEnabled(true);
    m_bOwnerDisabled = false;
    hide();
}

// Event handlers run inside this call, so a click on Cancel sets m_bCancel before it returns.
// onPump comes last and sees the refreshed time.
void CProgressDialogBase::PumpMessages()
{
    QApplication::processEvents();
    if (m_pElapsed != nullptr) {
        if (const QString elapsed = ElapsedText(); m_pElapsed->text() != elapsed)
            m_pElapsed->setText(elapsed);
    }
    onPump();
}

// Dispatching before reading the flag lets a click still in the queue count at once. The exchange
// clears the request, so it is reported once.
bool CProgressDialogBase::TakeCancelRequest()
{
    PumpMessages();
    return std::exchange(m_bCancel, false);
}

// With 3 passes and no pause after the last there are 3 dispatches and 2 pauses; zero or fewer
// passes do nothing.
void CProgressDialogBase::waitPasses(int passes, int pauseMs, bool pauseAfterLast)
{
    for (int i = 0; i < passes; ++i) {
        PumpMessages();
        if (pauseAfterLast || i + 1 < passes)
            m_clock.sleepFor(std::chrono::milliseconds(pauseMs));
    }
}

// Division truncates: in 0..200, 50 gives 25, 199 gives 99, 200 gives 100 and 250 gives 125, which
// wraps to 25. For an empty range `percent` is left untouched.
bool CProgressDialogBase::PercentOf(int position, int low, int high, int& percent)
{
    if (high == low)
        return false;
    percent = (position - low) * 100 / (high - low);
    if (percent != 100)
        percent %= 100;
    return true;
}

bool CProgressDialogBase::ShowPercent(QLabel* label, int position, int low, int high, int* percent)
{
    int value = 0;
    if (!PercentOf(position, low, high, value))
        return false;
    const QString text = QString::number(value) + '%';
    if (label->text() != text)
        label->setText(text);
    if (percent != nullptr)
        *percent = value;
    return true;
}

// The original text is put back after measuring. The width follows the label's font at the time of
// the call.
void CProgressDialogBase::HoldPercentWidth(QLabel* label)
{
    // The width the label asks for with its widest text, measured as the layout measures it.
    const QString shown = label->text();
    label->setText(QStringLiteral("100%"));
    const int widest = label->sizeHint().width();
    label->setText(shown);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(widest);
}
