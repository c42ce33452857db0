// The detail-page base.
#include "app/panels/CPanelDetail.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelPage.h"
#include "app/panels/CPanelSet.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVProcess.h"
#include "platform/CNumber.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {

constexpr std::int32_t kPickModeOverlaysCleared = 7;

} // namespace

// The layout is installed on the page itself, and derived pages add their controls to it through
// Body(). `owner` may be null; the accessors below then return null.
CPanelDetail::CPanelDetail(int dialogId, CPanelSet* owner, QWidget* parent) :
    gui::Page(parent), m_nDialogId(dialogId), m_pOwner(owner), m_pBody(new QVBoxLayout(this))
{
    m_pBody->setContentsMargins(6, 6, 6, 6);
}

bool CPanelDetail::OnInitDialog()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 255, 192));
    setPalette(palette);
    // A plain child widget does not paint its palette's window colour unless auto-fill is on.
    setAutoFillBackground(true);
    return true;
}

// Only marks the document. Writing the values is left to WriteToProcess, which the apply and leave
// paths call before this.
bool CPanelDetail::OnApply()
{
    if (CCarvonaDoc* document = GetDocument())
        document->SetModifiedFlag(true);
    return true;
}

// Call this after the last control is added: the stretch has to end up below them, and the size
// hint must include them. The result is never smaller than 200 by 120, so a hint of 150 by 300
// gives 200 by 300.
void CPanelDetail::FixSize()
{
    m_pBody->addStretch(1);
    resize(sizeHint().expandedTo(QSize(200, 120)));
}

CCarvonaDoc* CPanelDetail::GetDocument() const
{
    return m_pOwner != nullptr ? m_pOwner->GetDocument() : nullptr;
}

TAVProcess* CPanelDetail::ShownProcess() const
{
    return m_pOwner != nullptr ? m_pOwner->GetCurrentProcess() : nullptr;
}

TAVProcess* CPanelDetail::LeavingProcess() const
{
    return m_pOwner != nullptr ? m_pOwner->GetCurrentItemData() : nullptr;
}

// Stores the text as the edit holds it after setText, so the later comparison is with what the
// widget really shows. A new write to the same id replaces the old entry.
void CPanelDetail::remember(int id, const QLineEdit& edit, double value)
{
    m_written[id] = Written{edit.text(), value};
}

// Compares text, not edit history: a field that was changed and then typed back to the same text
// counts as untouched. Null for an id that was never written.
const CPanelDetail::Written* CPanelDetail::unchanged(int id, const QLineEdit& edit) const
{
    const auto found = m_written.find(id);
    return found != m_written.end() && found->second.text == edit.text() ? &found->second : nullptr;
}

// A null `mm` leaves both the shown text and the remembered value as they were.
void CPanelDetail::SetEditLength(int id, const double* mm)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    if (edit == nullptr || mm == nullptr)
        return;
    edit->setText(QString::fromStdString(UserLengthFormat().format(*mm, /*convert=*/true)));
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    remember(id, *edit, *mm);
}

void CPanelDetail::SetEditNumber(int id, const double* value)
{
    if (auto* edit = gui::control<QLineEdit>(this, id); edit != nullptr && value != nullptr) {
        edit->setText(QString::fromStdString(UserLengthFormat().localise(platform::formatC("%.2lf", *value))));
        remember(id, *edit, *value);
    }
}

// Shares the remembered entry with SetEditNumber, so GetEditNumber reads an angle back exactly.
void CPanelDetail::SetEditAngle(int id, const double* degrees)
{
    SetEditNumber(id, degrees);
}

// A length of 12.3456 mm shows as 12.35; untouched it reads back as 12.3456, and only edited text
// is parsed. Rounding therefore applies to typed input alone, and a null `round` means no
// rounding.
double CPanelDetail::GetEditLength(int id, const bool* round)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    if (edit == nullptr)
        return 0.0;
    if (const Written* written = unchanged(id, *edit))
        return written->value;
    return UserLengthFormat().parse(edit->text().toStdString(), round != nullptr && *round);
}

double CPanelDetail::GetEditNumber(int id)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    if (edit == nullptr)
        return 0.0;
    if (const Written* written = unchanged(id, *edit))
        return written->value;
    // Either decimal mark; no digits read as 0.
    std::string text = edit->text().toStdString();
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    double value = 0.0;
    std::size_t used = 0;
    return platform::parseDoublePrefix(text, value, used) ? value : 0.0;
}

// The button belongs to the owner's active page, not to this one, so it is looked up there.
// Nothing happens while no page is active.
void CPanelDetail::EnableApply(bool enable)
{
    if (m_pOwner == nullptr || m_pOwner->GetActivePage() == nullptr)
        return;
    if (auto* apply = gui::control<QWidget>(m_pOwner->GetActivePage(), kIdApply))
        apply->setEnabled(enable);
}

void CPanelDetail::ClearOverlays()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    document->SetPickMode(kPickModeOverlaysCleared);
    // Only positive ids are removed. Setting them to -1 keeps the vector's slots in place and
    // makes a second call skip them.
    for (int& id : m_Overlays) {
        if (id > 0) {
            document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/true);
            id = -1;
        }
    }
    document->SuppressNextFit();
    document->RestoreViewState(true);
}

// The path wording needs both `pathPage` and a calculated path; a null process gets the plain
// question.
int CPanelDetail::AskLeaveQuestion(TAVProcess* process, bool pathPage, gui::DefaultButton defaultButton)
{
    const bool hasPath = pathPage && process != nullptr && process->GetCLPath() != nullptr;
    return BusyMessageBox(hasPath ? kIdsAskApplyPath : kIdsAskApply, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION,
                          /*helpId=*/0, defaultButton);
}

bool CPanelDetail::LeaveAsking(gui::DefaultButton defaultButton)
{
    if (m_pOwner != nullptr && m_pOwner->IsProcessItemCurrent()) {
        m_bModified = false;
        return true;
    }
    // AskApplyOnLeave trusts m_bModified, so the flag must be brought up to date before the call.
    RefreshModified();
    if (!AskApplyOnLeave(LeavingProcess(), defaultButton))
        return false;
    if (m_pOwner != nullptr)
        m_pOwner->RefreshCurrentSubItem(0);
    return true;
}

// `process` is passed in because during a switch the controls still belong to the process being
// left, while ShownProcess is already the new one.
bool CPanelDetail::AskApplyOnLeave(TAVProcess* process, gui::DefaultButton defaultButton)
{
    if (process == nullptr || !m_bModified)
        return true;
    switch (AskLeaveQuestion(process, /*pathPage=*/true, defaultButton)) {
    case gui::IDYES:
        // Checked before anything is written: on refusal the process is untouched and the page
        // stays modified.
        if (!CheckBeforeWrite(process))
            return false;
        WriteToProcess(process);
        m_bModified = false;
        (void)CPanelDetail::OnApply();
        OnLeaveWritten(process);
        return true;
    case gui::IDNO:
        m_bModified = false;
        (void)LoadFromProcess();
        return true;
    // Cancel, and any answer other than Yes or No, keeps the edits and the modified flag.
    default:
        return false;
    }
}

// `lastSelection` changes only once a choice has gone through, so it is the index to return to.
// With 1 remembered and 3 picked, Cancel puts the list back on 1.
void CPanelDetail::ChooseItem(QComboBox* list, int index, int current, int& lastSelection,
                              const std::function<bool(int)>& select, const std::function<void()>& refresh)
{
    if (index == current) {
        lastSelection = index;
        return;
    }
    RefreshModified();
    // Enter keeps the edits on the page: leaving must be a choice.
    if (!AskApplyOnLeave(LeavingProcess(), gui::DefaultButton::Third)) {
        RefreshModified();
        // The list already shows the refused choice. setCurrentIndex emits currentIndexChanged
        // when the index changes, so a slot on that signal is entered again here.
        list->setCurrentIndex(lastSelection);
        return;
    }
    if (!select(index))
        return;
    list->setCurrentIndex(index);
    refresh();
    lastSelection = index;
    EnableApply(false);
}

// Only an answer of No stops the apply, and without a document the question is skipped. Both
// outcomes leave the flag clear and Apply off, since controls and process agree again.
bool CPanelDetail::ApplyClearingPath()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    if (GetDocument() != nullptr && GetDocument()->ConfirmClearPaths(process, true) == gui::IDNO) {
        (void)LoadFromProcess();
        m_bModified = false;
        EnableApply(false);
        return false;
    }
    WriteToProcess(process);
    m_bModified = false;
    EnableApply(false);
    return CPanelDetail::OnApply();
}

void CPanelDetail::DragButtonDown(const TPMVec3D& point, const std::function<bool()>& hitTest,
                                  const std::function<void()>& dragStep)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // Set before the callbacks run, because they take no arguments and find the position here.
    m_vPickPoint = point;
    if (!hitTest()) {
        document->m_bPanZoomInPick = true;
        return;
    }
    document->m_bPanZoomInPick = false;
    m_bButtonDown = true;
    m_bViewDrag = true;
    dragStep();
}

// While a drag runs there is no hit test, so the pointer may leave the item without ending it.
// Otherwise the test is called for its side effects and its result dropped.
void CPanelDetail::DragMouseMove(const TPMVec3D& point, const std::function<bool()>& hitTest,
                                 const std::function<void()>& dragStep)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = point;
    if (m_bButtonDown) {
        document->m_bPanZoomInPick = false;
        dragStep();
    } else {
        document->m_bPanZoomInPick = true;
        (void)hitTest();
    }
}

void CPanelDetail::DragButtonUp(const TPMVec3D& point, const std::function<void()>& dragStep)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = point;
    document->m_bPanZoomInPick = false;
    // A release without a started drag moves nothing. The last step runs before the flags are
    // cleared, so `dragStep` still sees the drag as active.
    if (m_bButtonDown) {
        if (document->GetMouseMode() == 4)
            document->m_bClickConsumed = true;
        dragStep();
        m_bButtonDown = false;
        m_bViewDrag = false;
    }
}
