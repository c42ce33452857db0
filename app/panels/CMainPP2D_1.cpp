// The "Support" sub-panel.
#include "app/panels/CMainPP2D_1.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/EditFocusFilter.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/panels/ViewCursor.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// A typed width is taken up to this much past the limit, so a 30 mm limit lets 30.04 through while
// typing.
constexpr double kTypingSlackWidthMm = 0.04;
constexpr double kTypingSlackThicknessMm = 0.001;
// Slack of checkSize at both ends of the range: 0.096 still counts as the 0.1 minimum, 0.09 does
// not.
constexpr double kCheckSlackMm = 0.005;
constexpr int kAtMost = 6;
constexpr int kAtLeast = 8;
// These values do more than choose a cursor: hitTest stores one in the document at the press, and
// OnViewMouseMove reads it back to choose between moving and resizing.
constexpr std::int32_t kCursorResize = 1;
constexpr std::int32_t kCursorMoveAcross = 0;
constexpr std::int32_t kCursorMove = 11;

} // namespace

CSpinArrows::CSpinArrows(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(UpDownArrows);
    setFixedWidth(18);
    setFrame(false);
}

// Passes the step on without calling the base class; the receiver, onSpin, works out the new
// value.
void CSpinArrows::stepBy(int steps)
{
    Q_EMIT delta(steps);
}

// Index 0 is the width and index 1 the thickness in all the parallel arrays below, so their orders
// must stay in step.
CMainPP2D_1::CMainPP2D_1(QWidget* parent) :
    CPanelPage(parent), m_pWidth(new QLineEdit(this)), m_pThickness(new QLineEdit(this)),
    m_pWidthSpin(new CSpinArrows(this)), m_pThicknessSpin(new CSpinArrows(this)),
    m_pApply(new QPushButton("適用", this))
{
    auto* sizes = new QGroupBox("支えの編集", this);
    auto* grid = new QGridLayout(sizes);
    const std::array<QLineEdit*, 2> edits{m_pWidth, m_pThickness};
    const std::array<CSpinArrows*, 2> spins{m_pWidthSpin, m_pThicknessSpin};
    const std::array<int, 2> ids{kIdWidth, kIdThickness};
    const std::array<int, 2> spinIds{kIdWidthSpin, kIdThicknessSpin};
    const std::array<int, 2> unitIds{kIdWidthUnit, kIdThicknessUnit};
    const std::array<const char*, 2> captions{"支えの太さ", "支えの厚さ"};
    for (std::size_t i = 0; i < 2; ++i) {
        gui::setControlId(edits[i], ids[i]);
        gui::setControlId(spins[i], spinIds[i]);
        edits[i]->setMaxLength(10);
        m_unitLabels[i] = new QLabel("mm", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(captions[i], this), row, 0);
        grid->addWidget(edits[i], row, 1);
        grid->addWidget(spins[i], row, 2);
        grid->addWidget(m_unitLabels[i], row, 3);
        const bool width = i == 0;
        // textChanged also fires when code sets the text, so values written by onSpin and
        // loadEdits reach the support through the same handler as typed ones.
        connect(edits[i], &QLineEdit::textChanged, this, [this, width] { onSizeChanged(width); });
        connect(spins[i], &CSpinArrows::delta, this, [this, width](int steps) { onSpin(width, steps); });
        // The check runs only while m_bCommitted is set. OnKillActive clears it before its
        // question, so an edit losing focus to the message box brings up no range message of its
        // own.
        new panels::EditFocusFilter(
            edits[i],
            [this, width] {
                if (m_bCommitted)
                    (void)checkSize(width, /*focus=*/true);
            },
            /*selectOnFocusIn=*/false);
    }
    Body()->addWidget(sizes);
    auto* hints = new QLabel("上下にドラッグすると\n位置が変わります。", this);
    gui::setControlId(hints, 1376);
    auto* hints2 = new QLabel("左右にドラッグすると\n長さが変わります。", this);
    gui::setControlId(hints2, 1377);
    Body()->addWidget(hints);
    Body()->addWidget(hints2);

    auto* views = new QGroupBox("視点の変更", this);
    auto* viewGrid = new QGridLayout(views);
    auto* group = new QButtonGroup(this);
    // The index in this array is the key to each view: the switch below, m_viewButtons and the
    // enabling rule in OnSetActive all depend on this order.
    const std::array<std::pair<int, const char*>, 5> buttons{
        std::pair{kIdTop, "上面"}, {kIdFront, "正面"}, {kIdBack, "後面"}, {kIdRight, "右側面"}, {kIdLeft, "左側面"}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i].second, this);
        gui::setControlId(button, buttons[i].first);
        button->setCheckable(true);
        // A button group is exclusive by default, so checking one view button releases the
        // previous one.
        group->addButton(button);
        m_viewButtons[i] = button;
        // Three buttons to a row: index 3 goes to row 1, column 0.
        viewGrid->addWidget(button, static_cast<int>(i / 3), static_cast<int>(i % 3));
        connect(button, &QPushButton::clicked, this, [this, i] {
            CCarvonaDoc* document = GetDocument();
            m_nViewChoice = static_cast<int>(i);
            if (document == nullptr)
                return;
            switch (i) {
            case 0:
                document->ViewTop();
                break;
            case 1:
                document->ViewFront();
                break;
            case 2:
                document->ViewBack();
                break;
            case 3:
                document->ViewRight();
                break;
            default:
                document->ViewLeft();
                break;
            }
            document->RedrawViews();
        });
    }
    Body()->addWidget(views);
    auto* row = new QHBoxLayout;
    gui::setControlId(m_pApply, kIdApply);
    auto* close = new QPushButton("閉じる", this);
    gui::setControlId(close, kIdClose);
    row->addStretch(1);
    row->addWidget(m_pApply);
    row->addWidget(close);
    Body()->addLayout(row);
    Body()->addStretch(1);
    connect(m_pApply, &QPushButton::clicked, this, [this] { (void)OnApply(); });
    // Closing only asks the panel set for the other page; the question about sizes not yet applied
    // is put in OnKillActive.
    connect(close, &QPushButton::clicked, this, [this] {
        if (GetPanelSet() != nullptr)
            (void)GetPanelSet()->SetActive("2nd");
    });
}

bool CMainPP2D_1::OnInitDialog()
{
    return CPanelPage::OnInitDialog();
}

void CMainPP2D_1::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

// Null without a document; fetched anew on each call, so no file pointer is held between events.
TAVFile* CMainPP2D_1::job() const
{
    return GetDocument() != nullptr ? GetDocument()->GetTAVFile() : nullptr;
}

// Without a support the last known sizes are shown, 0.1 mm at first. Both sizes are read before
// either edit is written, because writing an edit can run onSizeChanged, which stores into the
// support.
void CMainPP2D_1::loadEdits()
{
    if (m_pSupport != nullptr) {
        m_dWidth = m_pSupport->GetSupportSize();
        m_dThickness = m_pSupport->GetSupportDepth();
    }
    SetEditLength(kIdWidth, m_dWidth);
    SetEditLength(kIdThickness, m_dThickness);
}

bool CMainPP2D_1::OnSetActive()
{
    DisableDropOpen();
    // Remembers that drop-open was disabled, so OnKillActive enables it again exactly once.
    m_bGateEntered = true;
    panels::WaitCursor wait;
    UpdateUnitLabels();
    // Must come before loadEdits: onSizeChanged caps sizes at m_maxWork[2], which starts at 0.
    if (CUserSettings* settings = panels::appSettings())
        (void)settings->GetMaxWorkSize(m_maxWork[0], m_maxWork[1], m_maxWork[2]);
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = job();
    CMillingChoice choice;
    if (document != nullptr) {
        // The view and step are saved before they are changed below; OnKillActive puts both back.
        document->SaveViewState(document->m_ApplyMatrix);
        SaveStepIndex();
        document->SetStepIndex(0);
        document->GetMillingChoice(choice);
    }
    const bool cylinder = choice.work_shape == 0;
    m_pSupport = file != nullptr ? file->GetSupport() : nullptr;
    // Marks the state that Undo returns to when the user answers No on leaving, so it has to
    // precede any change made from this panel.
    if (m_pSupport != nullptr)
        m_pSupport->SetUndoItem();
    if (cylinder) {
        double inner = 0.0;
        double outer = 0.0;
        if (file != nullptr && file->GetModel() != nullptr)
            file->GetModel()->GetDspInOutR(inner, outer);
        // The stock is round, so both limits come from the outer radius: with 15 mm, width and
        // thickness may each reach 30 mm.
        m_dHalfWidthLimit = outer;
        m_dThicknessLimit = 2.0 * outer;
    } else if (file != nullptr && file->GetMilling() != nullptr) {
        // For a block of 80 x 50 x 20 mm the thickness limit is 20 and the half width 40, which
        // allows a width of 80.
        const TPMVec3D size = file->GetMilling()->GetCurrentSize();
        m_dThicknessLimit = size.z;
        m_dHalfWidthLimit = std::max(size.x, size.y) / 2.0;
    }
    // Follows the limits because the handlers it sets off compare against them; with limits still
    // at 0 every size would be turned down.
    loadEdits();
    if (document != nullptr) {
        document->SetPickMode(kPickMode);
        document->SuppressNextFit();
        document->SetViewPreset(0);
        document->SuppressNextFit();
        document->FitViewWithMargin(10.0);
    }
    m_nViewChoice = 0;
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i) {
        // setChecked does not emit clicked, so marking the top view here does not run the button's
        // view change again.
        m_viewButtons[i]->setChecked(i == 0);
        // A cylinder looks the same from behind and from either end.
        m_viewButtons[i]->setEnabled(!(cylinder && i >= 2));
    }
    // Comes after loadEdits, whose writes may have enabled the button although the user has
    // changed nothing.
    m_pApply->setEnabled(false);
    return CPanelPage::OnSetActive();
}

// Brings a size into the support at once, before Apply, so that the view follows the typing. A
// size out of range is dropped silently and the support keeps its last good one; messages are left
// to checkSize. Dragging calls this too, to refresh the display.
void CMainPP2D_1::onSizeChanged(bool width)
{
    QLineEdit* edit = width ? m_pWidth : m_pThickness;
    (void)FilterNumericEdit(edit, 0, -1);
    double value = GetEditLength(width ? kIdWidth : kIdThickness, true);
    // With a half width limit of 15 the width passes up to 30.04; a thickness limit of 30 passes
    // up to 30.001.
    const double upper =
        width ? 2.0 * m_dHalfWidthLimit + kTypingSlackWidthMm : m_dThicknessLimit + kTypingSlackThicknessMm;
    if (value < kMinSizeMm || value > upper)
        return;
    // The capped text may run this method again through textChanged; that nested call finishes
    // before this one goes on with the capped value.
    if (value > m_maxWork[2]) {
        value = m_maxWork[2];
        SetEditLength(width ? kIdWidth : kIdThickness, value);
    }
    // Set before the support is looked at, so the button becomes active even when there is no
    // support.
    m_pApply->setEnabled(true);
    if (m_pSupport == nullptr)
        return;
    if (width) {
        m_dWidth = value;
        m_pSupport->SetSupportSize(value);
    } else {
        m_dThickness = value;
        m_pSupport->SetSupportDepth(value);
    }
    // The support's display is rebuilt from the new size first, so the redraw below shows it.
    m_pSupport->SetUpDisplay_OnSpnSize(job());
    if (GetDocument() != nullptr)
        GetDocument()->RedrawViews();
}

// Only the direction of steps counts: each call changes the size by 0.5 mm. Writing the edit then
// lets onSizeChanged store it.
void CMainPP2D_1::onSpin(bool width, int steps)
{
    const int id = width ? kIdWidth : kIdThickness;
    const double upper = width ? 2.0 * m_dHalfWidthLimit : m_dThicknessLimit;
    double value = GetEditLength(id, true);
    // Going down from 0.3 gives -0.2, raised to 0.1; going down from 45 with a limit of 30 gives
    // 30. Going up from 29.8 stops at 30.
    if (steps < 1)
        value = std::max(std::min(value - kSpinStepMm, upper), kMinSizeMm);
    else
        value = std::min(value + kSpinStepMm, upper);
    SetEditLength(id, value);
}

// The check with a message, for when typing is over. It returns true when the size may be used and
// changes neither edit nor support.
bool CMainPP2D_1::checkSize(bool width, bool focus)
{
    const int id = width ? kIdWidth : kIdThickness;
    const double value = GetEditLength(id, true);
    const double upper = width ? 2.0 * m_dHalfWidthLimit : m_dThicknessLimit;
    const int unit = kUnitLength;
    bool ok = true;
    if (value < kMinSizeMm - kCheckSlackMm) {
        (void)ShowRangeError(kAtLeast, &kMinSizeMm, &kMinSizeMm, &unit);
        ok = false;
    } else if (value > upper + kCheckSlackMm) {
        (void)ShowRangeError(kAtMost, &upper, &upper, &unit);
        ok = false;
    }
    // Takes the user back to the field that was refused; width tells which one.
    if (!ok && focus)
        (width ? m_pWidth : m_pThickness)->setFocus();
    return ok;
}

// A valid typed size is already in the support, so the two comparisons catch text that
// onSizeChanged refused, and IsChange covers what was stored live. A difference of 0.003 mm counts
// as rounding.
bool CMainPP2D_1::isModified()
{
    // This also guarantees that m_pSupport is not null where OnKillActive calls Undo.
    if (m_pSupport == nullptr)
        return false;
    return std::fabs(m_pSupport->GetSupportSize() - GetEditLength(kIdWidth, true)) >= 0.005 ||
           std::fabs(m_pSupport->GetSupportDepth() - GetEditLength(kIdThickness, true)) >= 0.005 ||
           m_pSupport->IsChange();
}

bool CMainPP2D_1::OnApply()
{
    CCarvonaDoc* document = GetDocument();
    if (m_pSupport != nullptr) {
        m_pSupport->SetSupportSize(GetEditLength(kIdWidth, true));
        m_pSupport->SetSupportDepth(GetEditLength(kIdThickness, true));
        m_pSupport->SetUpDisplay(job(), nullptr);
        // Moves the undo point to the applied state, so answering No later returns here and not to
        // the state on entry.
        m_pSupport->SetUndoItem();
    }
    if (document != nullptr) {
        document->RedrawViews();
        document->SetModifiedFlag(true);
    }
    m_pApply->setEnabled(false);
    return CPanelPage::OnApply();
}

// Returns false to keep the panel open. Nothing is restored or released until the question is
// settled, so staying leaves the session intact.
bool CMainPP2D_1::OnKillActive()
{
    panels::WaitCursor wait;
    m_bCommitted = false;
    if (isModified()) {
        bool stay = false;
        switch (BusyMessageBox(42874, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION)) {
        case gui::IDYES:
            // The second check is skipped when the first fails, so the user gets one message and
            // the focus stays on the field it concerns.
            stay = !(checkSize(true, true) && checkSize(false, true));
            if (!stay)
                (void)OnApply();
            break;
        case gui::IDNO:
            // Undo takes back the sizes and drags stored live; loadEdits then brings the edits and
            // the kept sizes into line.
            m_pSupport->Undo();
            loadEdits();
            break;
        // Cancel, or closing the box in another way, means staying.
        default:
            stay = true;
            break;
        }
        if (stay) {
            // Turns the focus checks on again, since editing goes on.
            m_bCommitted = true;
            return false;
        }
    }
    if (CCarvonaDoc* document = GetDocument()) {
        document->SetPickMode(0);
        document->SuppressNextFit();
        document->RestoreViewState(false);
    }
    RestoreStepIndex();
    const bool left = CPanelPage::OnKillActive();
    if (m_bGateEntered) {
        EnableDropOpen();
        m_bGateEntered = false;
    }
    return left;
}

// Preset numbers and drag codes differ: preset 1 gives 6 and preset 2 gives 5. Preset 3 has no
// code, and its -1 stops both hit testing and dragging.
int CMainPP2D_1::ViewCode() const
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return -1;
    switch (document->GetViewPreset()) {
    case 0:
        return 0;
    case 1:
        return 6;
    case 2:
        return 5;
    case 4:
        return 7;
    case 5:
        return 4;
    default:
        return -1;
    }
}

// Tests m_vDragEnd, which OnViewMouseMove keeps at the pointer while hovering, and leaves the
// result in the document's cursor kind. Callers must have checked the document, as it is used here
// without a test.
bool CMainPP2D_1::hitTest()
{
    CCarvonaDoc* document = GetDocument();
    const int code = ViewCode();
    // Without a support or a drag code the result is -1, which falls to the default case and
    // restores the mouse mode's cursor.
    const int found = m_pSupport != nullptr && code >= 0 ? m_pSupport->GetInOut(job(), m_vDragEnd, code, true) : -1;
    switch (found) {
    case 0:
        document->SetCursorKind(kCursorResize);
        return true;
    case 1:
        document->SetCursorKind(kCursorMoveAcross);
        return true;
    case 2:
        document->SetCursorKind(kCursorMove);
        return true;
    default:
        document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode()));
        return false;
    }
}

void CMainPP2D_1::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = point;
    m_vDragStart = point;
    // A hit starts a drag and shuts off pan and zoom; a press elsewhere leaves the mouse to them.
    if (hitTest()) {
        document->m_bPanZoomInPick = false;
        m_bDragging = true;
        m_bDragged = true;
    } else {
        document->m_bPanZoomInPick = true;
    }
}

void CMainPP2D_1::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = point;
    m_vDragEnd = point;
    // Without a button held, the move only updates the cursor, which shows in advance what a press
    // would do.
    if (!m_bDragging) {
        document->m_bPanZoomInPick = true;
        (void)hitTest();
        return;
    }
    document->m_bPanZoomInPick = false;
    const int code = ViewCode();
    // The start point is tested, not the new one, so a fast move that has already left the bar
    // still drags it.
    if (m_pSupport != nullptr && code >= 0 && m_pSupport->GetInOut(job(), m_vDragStart, code, true) >= 0) {
        // Kept aside because the refresh below may change the document's cursor kind, which the
        // next move needs in order to go on with the same action.
        const std::int32_t cursor = document->m_nCursorKind;
        const bool top = code == 0;
        // 0 for the top view, 1 for front and back, 2 for the two sides.
        const int axis = top ? 0 : (code == 6 || code == 7) ? 1 : 2;
        // In the top view the bars along Y move across X where the others change length.
        const bool alongY = m_pSupport->GetCurrentSupport() == 2 || m_pSupport->GetCurrentSupport() == 3;
        bool move = false;
        bool resize = false;
        // On bar 2 in the top view this cursor moves the bar and kCursorMoveAcross resizes it; in
        // the front view the two roles are swapped.
        if (cursor == kCursorResize) {
            move = top && alongY;
            resize = !move;
        } else if (cursor == kCursorMove) {
            move = true;
        } else if (cursor == kCursorMoveAcross) {
            resize = top && alongY;
            move = !resize;
        }
        if (move)
            m_pSupport->SetUpDisplay_OnMove(job(), m_vDragStart, m_vDragEnd, axis);
        else if (resize)
            m_pSupport->SetUpDisplay_OnSize(job(), m_vDragEnd);
        if (move || resize) {
            // The width text has not changed; the call is made for its side effects, which rebuild
            // the display, redraw and enable Apply.
            onSizeChanged(/*width=*/true);
            document->SetCursorKind(cursor);
            document->m_bPanZoomInPick = false;
        }
    }
    // The start follows the pointer, so each move passes on only the distance since the last one
    // and not the whole drag.
    m_vDragStart = m_vDragEnd;
}

void CMainPP2D_1::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = point;
    m_vDragEnd = point;
    document->m_bPanZoomInPick = false;
    if (m_bDragging) {
        if (document->GetMouseMode() == 4)
            document->m_bClickConsumed = true;
        m_bDragging = false;
        m_bDragged = false;
    }
}
