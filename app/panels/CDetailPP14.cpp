// The hole-position page.
#include "app/panels/CDetailPP14.h"

#include "app/controls/CIConButton.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/document/CProcessBuilder.h"
#include "app/panels/EditFocusFilter.h"
#include "app/settings/RangeError.h"
#include "app/panels/ViewCursor.h"
#include "app/document/CCarvonaDoc.h"

#include "core/TAVAISInfo.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "math/TPMCircle.h"
#include "math/TPMPntsLine.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Lets the user move, add and delete the holes of a process, with the typed text, the dragged
// marker and the stored position kept in step. Loading fills the two edits. Each text change runs
// onEditChanged, which takes an in-range value into m_dPosX or m_dPosY and redraws the markers. A
// drag takes the same path, because dragStep only writes the edits. Positions reach the process
// through store, while adding, deleting and choosing a hole act on the process at once.
// OnSetActive has to set m_limits before the edits are filled, since the change handler compares
// against them.
constexpr double kMarkerReach = 0.75;
/// Limits from halved machine sizes are not exact in binary: a value typed exactly at the slack
/// must still pass.
constexpr double kCompareEpsMm = 1e-9;
// Passed to GetPolyLine when the marker circle is turned into a polyline.
constexpr double kCircleToleranceMm = 0.0025;
constexpr double kMarkerWidth = 2.5;
constexpr int kAtMost = 9;
constexpr int kAtLeast = 8;
constexpr int kTreeKindHoles = 8;
constexpr int kTreeKindDepth = 4;
constexpr int kIdsAskNew = 145;
constexpr int kIdsAskNewPath = 146;
constexpr int kIdsAskDelete = 147;
constexpr int kIdsAskDeletePath = 148;
constexpr std::int32_t kCursorMove = 10;

/// The process has a current hole to show and store.
bool hasCurrentHole(const TAVProcess* process)
{
    return process != nullptr && process->GetCurrentHoleIndex() >= 0 &&
           process->GetCurrentHoleIndex() < process->GetHoleCount();
}

bool hasPath(TAVProcess* process)
{
    return process != nullptr && process->GetCLPath() != nullptr;
}

} // namespace

// The edits are connected through textChanged, which Qt also emits when code sets the text, so
// loading and dragging run onEditChanged just as typing does. The list uses activated, which Qt
// emits only for a choice by the user, so fillList can clear and refill it without calling
// onHoleChosen.
CDetailPP14::CDetailPP14(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pX(new QLineEdit(this)), m_pY(new QLineEdit(this)),
    m_pAdd(new CIConButton(this)), m_pDelete(new CIConButton(this)), m_pHoles(new QComboBox(this))
{
    auto* box = new QGroupBox("穴の位置", this);
    auto* grid = new QGridLayout(box);
    const std::array<QLineEdit*, 2> edits{m_pX, m_pY};
    const std::array<int, 2> ids{kIdX, kIdY};
    const std::array<int, 2> unitIds{kIdXUnit, kIdYUnit};
    const std::array<const char*, 2> captions{"X(&X)", "Y(&Y)"};
    for (std::size_t i = 0; i < 2; ++i) {
        gui::setControlId(edits[i], ids[i]);
        edits[i]->setMaxLength(10);
        m_unitLabels[i] = new QLabel("mm", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        grid->addWidget(new QLabel(captions[i], this), static_cast<int>(i), 0);
        grid->addWidget(edits[i], static_cast<int>(i), 1);
        grid->addWidget(m_unitLabels[i], static_cast<int>(i), 2);
        const bool x = i == 0;
        connect(edits[i], &QLineEdit::textChanged, this, [this, x] { onEditChanged(x); });
        new panels::EditFocusFilter(
            edits[i], [this, x] { onEditFocusLost(x); }, /*selectOnFocusIn=*/false);
    }
    Body()->addWidget(box);
    gui::setControlId(m_pAdd, kIdAdd);
    gui::setControlId(m_pDelete, kIdDelete);
    gui::setControlId(m_pHoles, kIdHoles);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pAdd);
    row->addWidget(m_pDelete);
    row->addWidget(m_pHoles, 1);
    Body()->addLayout(row);
    FixSize();
    connect(m_pAdd, &QPushButton::clicked, this, [this] { onAdd(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { onDelete(); });
    connect(m_pHoles, &QComboBox::activated, this, [this](int index) { onHoleChosen(index); });
}

bool CDetailPP14::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    (void)m_pAdd->SetIcons(333, 0);
    (void)m_pDelete->SetIcons(334, 0);
    m_pAdd->setText("+");
    m_pDelete->setText("-");
    fillList();
    return true;
}

void CDetailPP14::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

// Returns false without a current hole, and the edits then keep their earlier text.
bool CDetailPP14::LoadFromProcess()
{
    const TAVProcess* process = ShownProcess();
    if (!hasCurrentHole(process))
        return false;
    // Both members are set before either edit is filled. Filling X already runs onEditChanged and
    // draws the current marker from both members, so a late Y would show the marker at the new X
    // and the old Y.
    m_dPosX = process->GetHolePositionX(-1);
    m_dPosY = process->GetHolePositionY(-1);
    // The copies keep the loaded values steady while SetEditLength runs, because the change
    // handler it sets off writes to the members.
    const double x = m_dPosX;
    const double y = m_dPosY;
    SetEditLength(kIdX, &x);
    SetEditLength(kIdY, &y);
    fillList();
    return true;
}

// Rebuilds the hole list from the process. The labels count from 1 and the indices from 0, so the
// third hole reads "3" and has index 2.
void CDetailPP14::fillList()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    m_pHoles->clear();
    for (std::int32_t i = 1; i <= process->GetHoleCount(); ++i)
        m_pHoles->addItem(QString::number(i));
    m_pHoles->setCurrentIndex(process->GetCurrentHoleIndex());
    // With a single hole there is nothing to choose, and Delete is disabled so that the last hole
    // cannot be removed from this page.
    const bool several = process->GetHoleCount() > 1;
    m_pHoles->setEnabled(several);
    m_pDelete->setEnabled(several);
    m_pAdd->setEnabled(true);
}

// Writes the two edits to the current hole, and does nothing if there is none. The cutter path is
// cleared first because it was made for the old position. The members take the rounded values too,
// so page and process agree afterwards.
void CDetailPP14::store(TAVProcess* process)
{
    if (!hasCurrentHole(process))
        return;
    process->ClearCLPath();
    const bool round = true;
    m_dPosX = GetEditLength(kIdX, &round);
    m_dPosY = GetEditLength(kIdY, &round);
    process->SetHolePositionX(m_dPosX, -1);
    process->SetHolePositionY(m_dPosY, -1);
}

// Compares the edits, rounded in the same way as in store, with the stored position. A difference
// below kChangeTolerance on both axes does not count as a change.
void CDetailPP14::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (!hasCurrentHole(process))
        return;
    const bool round = true;
    m_bModified = std::fabs(process->GetHolePositionX(-1) - GetEditLength(kIdX, &round)) >= kChangeTolerance ||
                  std::fabs(process->GetHolePositionY(-1) - GetEditLength(kIdY, &round)) >= kChangeTolerance;
}

// Runs on each text change, whether typed, loaded or dragged. An out-of-range value only disables
// Apply: the member keeps the last accepted value and the marker stays where it was. No message
// appears here, since a half-typed number is often out of range; onEditFocusLost reports it later.
void CDetailPP14::onEditChanged(bool x)
{
    QLineEdit* edit = x ? m_pX : m_pY;
    if (!m_bViewDrag)
        (void)FilterNumericEdit(edit, 0, -1);
    const bool round = true;
    const double v = GetEditLength(x ? kIdX : kIdY, &round);
    const double low = x ? m_limits.xMin : m_limits.yMin;
    const double high = x ? m_limits.xMax : m_limits.yMax;
    // With an upper limit of 100 mm, 100.005 still passes and 100.006 does not. A drag skips the
    // test because dragStep has already clamped the position.
    if (!m_bViewDrag && !(low - kLimitSlackMm - kCompareEpsMm <= v && v <= high + kLimitSlackMm + kCompareEpsMm)) {
        EnableApply(false);
        return;
    }
    (x ? m_dPosX : m_dPosY) = v;
    drawMarkers(false);
    EnableApply(true);
}

// Checks the finished value once the edit loses focus, and brings the focus back if it is out of
// range.
void CDetailPP14::onEditFocusLost(bool x)
{
    // The message box and setFocus below can move the focus again and so call this method a second
    // time; the flag stops that nested check.
    if (m_bInKillFocusCheck)
        return;
    m_bInKillFocusCheck = true;
    m_bRangeErrorPending = false;
    const QWidget* next = QApplication::focusWidget();
    // A click into the view is let through without a check, because a drag there can still replace
    // the value.
    if (next == nullptr || !next->inherits("CCarvonaView")) {
        const bool round = true;
        const double v = GetEditLength(x ? kIdX : kIdY, &round);
        const double low = x ? m_limits.xMin : m_limits.yMin;
        const double high = x ? m_limits.xMax : m_limits.yMax;
        int kind = 0;
        double limit = 0.0;
        // The slack decides whether the value is refused, but the message names the plain limit.
        // With a lower limit of 0, -0.006 is refused and 0 is reported.
        if (v < low - kLimitSlackMm - kCompareEpsMm) {
            kind = kAtLeast;
            limit = low;
        } else if (v > high + kLimitSlackMm + kCompareEpsMm) {
            kind = kAtMost;
            limit = high;
        }
        if (kind != 0) {
            if (!m_bSuppressRangeMessages) {
                const int unit = kUnitLength;
                (void)ShowRangeError(kind, &limit, &limit, &unit);
            }
            // OnKillActive reads this flag and refuses to leave the page. It is set even when the
            // message is suppressed.
            m_bRangeErrorPending = true;
            (x ? m_pX : m_pY)->setFocus();
        }
    }
    m_bInKillFocusCheck = false;
}

void CDetailPP14::refreshTreeLabels(TAVProcess* process)
{
    if (Owner() == nullptr)
        return;
    const int holes = kTreeKindHoles;
    const int depth = kTreeKindDepth;
    Owner()->RefreshSubItem(process, &holes);
    Owner()->RefreshSubItem(process, &depth);
}

// Hands the switch to ChooseItem as two callbacks: one selects the hole and reloads the page, the
// other refreshes the tree labels.
void CDetailPP14::onHoleChosen(int index)
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    const auto select = [this, process](int i) {
        // An index outside the hole list leaves the current hole as it is, and the page is simply
        // reloaded from it.
        if (i >= 0 && i < process->GetHoleCount())
            process->SetCurrentHoleIndex(i);
        (void)LoadFromProcess();
        drawMarkers(false);
        return true;
    };
    ChooseItem(m_pHoles, index, process->GetCurrentHoleIndex(), m_nLastSelection, select,
               [this, process] { refreshTreeLabels(process); });
}

void CDetailPP14::onAdd()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    // Cancel is the default button, so pressing Enter by reflex adds nothing. The question differs
    // when the process already has a cutter path, which store will clear.
    if (BusyMessageBox(hasPath(process) ? kIdsAskNewPath : kIdsAskNew, gui::MB_OKCANCEL | gui::MB_ICONQUESTION,
                       /*helpId=*/0, gui::DefaultButton::Second) != gui::IDOK)
        return;
    // The typed position has to be stored before the new hole is made, because the reload below
    // overwrites both edits.
    RefreshModified();
    store(process);
    TAVProcess::TAVPRO_POSITION_INFO hole;
    process->CreateNewHole(hole);
    CProcessBuilder(GetDocument()).SetHoleDefaults(process);
    const std::int32_t current = process->GetCurrentHoleIndex();
    if (current >= 0 && current < process->GetHoleCount()) {
        (void)LoadFromProcess();
        drawMarkers(false);
    }
    refreshTreeLabels(process);
    m_bModified = true;
    EnableApply(false);
}

void CDetailPP14::onDelete()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    // As in onAdd, Cancel is the default and the text depends on whether a path exists. The edits
    // are not stored first, since they belong to the hole being removed.
    if (BusyMessageBox(hasPath(process) ? kIdsAskDeletePath : kIdsAskDelete, gui::MB_OKCANCEL | gui::MB_ICONQUESTION,
                       /*helpId=*/0, gui::DefaultButton::Second) != gui::IDOK)
        return;
    process->DeleteCurrentHole();
    const std::int32_t current = process->GetCurrentHoleIndex();
    if (current >= 0 && current < process->GetHoleCount()) {
        (void)LoadFromProcess();
        drawMarkers(false);
    }
    refreshTreeLabels(process);
    // Runs after the reload, when the edits show the hole that is now current. It therefore writes
    // that hole's own position back and clears the cutter path; before the reload it would give
    // the remaining hole the deleted one's position.
    store(process);
    m_bModified = true;
    EnableApply(false);
}

// Removes the old markers and draws one for each hole, or leaves the view without them when `hide`
// is set. The overlay ids, centres and colours are cleared together and refilled in the same
// order, so equal indices belong to the same marker.
void CDetailPP14::drawMarkers(bool hide)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    for (int id : m_Overlays) {
        if (id > 0)
            document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/true);
    }
    m_Overlays.clear();
    m_markerCentres.clear();
    m_markerColours.clear();
    const TAVProcess* process = ShownProcess();
    if (hide || process == nullptr)
        return;
    const double d = process->GetToolDia();
    const std::int32_t current = process->GetCurrentHoleIndex();
    // While both edits hold text the current marker follows the members, which lets it move before
    // anything is stored. If either edit is empty, the stored position is used.
    const bool edited = !m_pX->text().isEmpty() && !m_pY->text().isEmpty();
    const auto marker = [&](double x, double y, std::uint32_t colour) {
        const int id = TAVAISInfo::GetAISIndexCount();
        m_Overlays.push_back(id);
        // For a tool diameter of 10 the circle has a radius of 5 and each arm of the cross reaches
        // 7.5 from the centre, so the arms stand out 2.5 beyond the circle.
        TPMCircle circle(TPMVec3D(x, y, 0.0), d / 2.0, TPMVec3D(0, 0, 1), /*ccw=*/true);
        std::vector<TPMPntsLine> lines(3);
        circle.GetPolyLine(kCircleToleranceMm, lines[0]);
        lines[1].AddPoint(TPMVec3D(x, y + kMarkerReach * d, 0.0));
        lines[1].AddPoint(TPMVec3D(x, y - kMarkerReach * d, 0.0));
        lines[2].AddPoint(TPMVec3D(x - kMarkerReach * d, y, 0.0));
        lines[2].AddPoint(TPMVec3D(x + kMarkerReach * d, y, 0.0));
        // Splits 0xRRGGBB into bytes; 0xFFB0FF becomes 255, 176, 255.
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour)};
        document->AddOverlayPolylines(static_cast<std::uint32_t>(id), lines, rgb, kMarkerWidth, /*redraw=*/false);
        m_markerCentres.emplace_back(x, y, 0.0);
        m_markerColours.push_back(colour);
    };
    // The current hole is skipped here and drawn after the loop, so its marker is the last one, as
    // MarkerColours promises. Views are redrawn once at the end, not per added marker.
    for (std::int32_t i = 0; i < process->GetHoleCount(); ++i) {
        if (i != current)
            marker(process->GetHolePositionX(i), process->GetHolePositionY(i), kOtherColour);
    }
    if (current >= 0 && current < process->GetHoleCount()) {
        marker(edited ? m_dPosX : process->GetHolePositionX(current),
               edited ? m_dPosY : process->GetHolePositionY(current), kCurrentColour);
    }
    document->RedrawViews();
}

// Tests whether the pointer is on the current hole; the other markers cannot be grabbed. The area
// is a square, not the circle: with a diameter of 10 the pointer must be less than 7.5 from the
// centre in X and in Y. On a miss the cursor returns to that of the mouse mode.
bool CDetailPP14::hitTest()
{
    CCarvonaDoc* document = GetDocument();
    const TAVProcess* process = ShownProcess();
    if (document == nullptr || process == nullptr || m_Overlays.empty())
        return false;
    const double reach = kMarkerReach * process->GetToolDia();
    if (std::fabs(m_vPickPoint.x - m_dPosX) < reach && std::fabs(m_vPickPoint.y - m_dPosY) < reach) {
        m_nPickIndex = kPickedHole;
        if (!m_bButtonDown)
            document->SetCursorKind(kCursorMove);
        return true;
    }
    document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode()));
    return false;
}

// Moves the hole by the distance the pointer went since the last step, so a marker grabbed off its
// centre does not jump. A hole at X 50 grabbed at 52 and dragged to 55 ends at 53.
void CDetailPP14::dragStep()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    if (m_nPickIndex != kPickedHole) {
        document->SetCursorKind(-1);
        return;
    }
    m_dPosX += m_vPickPoint.x - m_vSecondPoint.x;
    m_dPosY += m_vPickPoint.y - m_vSecondPoint.y;
    m_vSecondPoint = m_vPickPoint;
    // std::clamp needs a minimum that is not above the maximum, so m_limits must be filled and
    // ordered before a drag.
    m_dPosX = std::clamp(m_dPosX, m_limits.xMin, m_limits.xMax);
    m_dPosY = std::clamp(m_dPosY, m_limits.yMin, m_limits.yMax);
    const double x = m_dPosX;
    const double y = m_dPosY;
    // Writing the edits runs onEditChanged, which redraws the markers; that is why no drawing call
    // stands here. Copies are passed because that handler writes to the members.
    SetEditLength(kIdX, &x);
    SetEditLength(kIdY, &y);
    document->SetCursorKind(kCursorMove);
}

void CDetailPP14::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    // The start point is set before the drag begins, so the first step is measured from this press
    // and not from the end of an earlier drag.
    m_vSecondPoint = point;
    DragButtonDown(
        point, [this] { return hitTest(); }, [this] { dragStep(); });
}

void CDetailPP14::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    DragMouseMove(
        point, [this] { return hitTest(); }, [this] { dragStep(); });
}

void CDetailPP14::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    DragButtonUp(point, [this] { dragStep(); });
}

bool CDetailPP14::OnSetActive()
{
    // OnKillActive leaves this flag set, so focus checks stay off until it is cleared here.
    m_bInKillFocusCheck = false;
    m_bRangeErrorPending = false;
    UpdateUnitLabels();
    CCarvonaDoc* document = GetDocument();
    if (document != nullptr)
        document->SaveViewState(document->m_ApplyMatrix);
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVProcess* process = ShownProcess();
    if (file != nullptr && file->GetModel() != nullptr)
        m_ModelBox = file->GetModel()->GetDspMinMax();
    if (process != nullptr && process->GetMolderFlask() != nullptr)
        m_FrameBox = process->GetMolderFlask()->GetUnderMinMax();
    // Must come before LoadFromProcess, whose filling of the edits already tests the values
    // against these limits.
    m_limits = panels::workArea();
    (void)LoadFromProcess();
    // Filling the edits may have enabled Apply through onEditChanged, so it is disabled again
    // after the load.
    EnableApply(false);
    if (document != nullptr) {
        document->SaveViewState(document->m_ApplyMatrix);
        document->SetPickMode(kPickMode);
        document->SuppressNextFit();
        document->SetViewPreset(0);
        document->SuppressNextFit();
        document->FitViewWithMargin(10.0);
    }
    drawMarkers(false);
    return CPanelDetail::OnSetActive();
}

// Leaves in a fixed order: range check, question about changes, then removal of the markers. A
// refusal in either of the first two steps returns early, so the page stays with its markers in
// place.
bool CDetailPP14::OnKillActive()
{
    // The focused edit has not lost focus yet, so its check is run by hand. It is silent here, but
    // a bad value still sets the pending flag and keeps the page open.
    m_bSuppressRangeMessages = true;
    if (m_pX->hasFocus())
        onEditFocusLost(true);
    else if (m_pY->hasFocus())
        onEditFocusLost(false);
    m_bSuppressRangeMessages = false;
    if (m_bRangeErrorPending)
        return false;
    if (!LeaveAsking(/*defaultButton=*/gui::DefaultButton::Third))
        return false;
    ClearOverlays();
    // Keeps focus changes during the page switch from starting another range check.
    m_bInKillFocusCheck = true;
    return CPanelDetail::OnKillActive();
}

bool CDetailPP14::OnApply()
{
    RefreshModified();
    return ApplyClearingPath();
}
