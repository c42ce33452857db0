// The "Center" sub-panel.
#include "app/panels/CMainPP2D_2.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/EditFocusFilter.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/panels/ViewCursor.h"
#include "app/document/CCarvonaDoc.h"

#include "core/TAVAISInfo.h"
#include "core/job/TAVFile.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVWorkModel.h"
#include "core/model/TAVOpenGLAPI.h"
#include "math/TPMPntsLine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Anything closer to zero than this is stored as exactly 0, so 5e-8 does not remain as a tiny
// offset.
constexpr double kZeroMm = 1e-7;
// Given at model scale; hitTest has the file convert it for the current view.
constexpr double kPickToleranceMm = 0.5;
// For a model ending at X = 40 the guides lie at 41 and the two points, 0.5 further out, at 41.5.
constexpr double kPlaneBeyondModelMm = 1.0;
constexpr double kPointsInFrontMm = 0.5;
constexpr double kCircleToleranceMm = 0.005;
// Each arm of the cross is this many radii long: 12 mm for a radius of 10, so it sticks out 2 mm
// past the circle.
constexpr double kCrossReach = 1.2;
constexpr double kLineWidth = 2.0;
constexpr float kPointSize = 10.0f;
constexpr int kGreaterThan = 7;
constexpr std::uint8_t kRed[4] = {255, 0, 0, 255};
constexpr std::uint8_t kBlack[3] = {0, 0, 0};
constexpr std::uint8_t kGreen[3] = {0, 255, 0};
constexpr std::uint8_t kYellow[4] = {255, 255, 0, 255};

} // namespace

CMainPP2D_2::CMainPP2D_2(QWidget* parent) :
    CPanelPage(parent), m_pY(new QLineEdit(this)), m_pZ(new QLineEdit(this)), m_pR(new QLineEdit(this)),
    m_pApply(new QPushButton("適用", this))
{
    auto* box = new QGroupBox("偏心", this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("モデル中心からの距離", this), 0, 0, 1, 3);
    const std::array<QLineEdit*, 3> edits{m_pY, m_pZ, m_pR};
    const std::array<int, 3> ids{kIdY, kIdZ, kIdR};
    const std::array<int, 3> unitIds{kIdYUnit, kIdZUnit, kIdRUnit};
    const std::array<const char*, 3> captions{"Y(&Y):", "Z(&Z):", "R(&R):"};
    // Index 2 is the radius, which is treated apart below; the three arrays must keep the same
    // order.
    for (std::size_t i = 0; i < 3; ++i) {
        gui::setControlId(edits[i], ids[i]);
        edits[i]->setMaxLength(10);
        m_unitLabels[i] = new QLabel("mm", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        // Y and Z take rows 1 and 2. R goes to row 4, because row 3 holds its own heading.
        const int row = static_cast<int>(i) + (i == 2 ? 2 : 1);
        if (i == 2)
            grid->addWidget(new QLabel("目安となる円の半径", this), 3, 0, 1, 3);
        grid->addWidget(new QLabel(captions[i], this), row, 0);
        grid->addWidget(edits[i], row, 1);
        grid->addWidget(m_unitLabels[i], row, 2);
    }
    Body()->addWidget(box);
    auto* buttons = new QHBoxLayout;
    gui::setControlId(m_pApply, kIdApply);
    auto* close = new QPushButton("閉じる", this);
    gui::setControlId(close, kIdClose);
    buttons->addStretch(1);
    buttons->addWidget(m_pApply);
    buttons->addWidget(close);
    Body()->addLayout(buttons);
    Body()->addStretch(1);

    connect(m_pApply, &QPushButton::clicked, this, [this] { (void)OnApply(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (GetPanelSet() != nullptr)
            (void)GetPanelSet()->SetActive("2nd");
    });
    // These also fire when code sets the text; m_bWritingEdits is what tells such writes from
    // typing.
    connect(m_pY, &QLineEdit::textChanged, this, [this] { onPositionChanged(/*yChanged=*/true); });
    connect(m_pZ, &QLineEdit::textChanged, this, [this] { onPositionChanged(/*yChanged=*/false); });
    connect(m_pR, &QLineEdit::textChanged, this, [this] { onRadiusChanged(); });
    // Only the radius needs a check of this kind: Y and Z are corrected while they are being
    // typed.
    new panels::EditFocusFilter(
        m_pR, [this] { onRadiusFocusLost(); }, /*selectOnFocusIn=*/false);
}

bool CMainPP2D_2::OnInitDialog()
{
    return CPanelPage::OnInitDialog();
}

void CMainPP2D_2::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

TAVFile* CMainPP2D_2::job() const
{
    return GetDocument() != nullptr ? GetDocument()->GetTAVFile() : nullptr;
}

// An emptied field is a normal moment in typing, so the handlers wait for all three values before
// they touch the model.
bool CMainPP2D_2::editsFilled() const
{
    return !m_pY->text().isEmpty() && !m_pZ->text().isEmpty() && !m_pR->text().isEmpty();
}

// Three sets of values are kept apart: m_dEdit is what the fields say, m_dCurrent what the model
// was last given, and m_dApplied what Apply last confirmed.
void CMainPP2D_2::readEdits()
{
    m_dEditY = GetEditLength(kIdY, false);
    m_dEditZ = GetEditLength(kIdZ, false);
    m_dEditR = GetEditLength(kIdR, false);
}

// The flag stays up for all three writes; otherwise the first would run a handler while the other
// two fields still held old values.
void CMainPP2D_2::writeEdits(double y, double z, double r)
{
    m_bWritingEdits = true;
    SetEditLength(kIdY, y);
    SetEditLength(kIdZ, z);
    SetEditLength(kIdR, r);
    m_bWritingEdits = false;
}

// Gives the fields' values to the model straight away, before Apply, so OnKillActive must put the
// applied ones back when the user answers No.
void CMainPP2D_2::takeEditsIntoModel()
{
    readEdits();
    const auto snap = [](double v) { return std::fabs(v) < kZeroMm ? 0.0 : v; };
    m_dCurrentY = snap(m_dEditY);
    m_dCurrentZ = snap(m_dEditZ);
    m_dCurrentR = snap(m_dEditR);
    TAVFile* file = job();
    if (file != nullptr && file->GetModel() != nullptr) {
        // The move has no X part: the model is shifted only across the rotation axis.
        file->GetModel()->SetMoveMatrix(TPMVec3D(0.0, m_dCurrentY, m_dCurrentZ));
        file->GetModel()->SetTempRadius(m_dCurrentR);
    }
}

bool CMainPP2D_2::OnSetActive()
{
    DisableDropOpen();
    m_bGateEntered = true;
    panels::WaitCursor wait;
    UpdateUnitLabels();
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = job();
    if (document != nullptr) {
        document->SaveViewState(document->m_ApplyMatrix);
        SaveStepIndex();
        document->SetStepIndex(0);
    }
    TAVModel* model = file != nullptr ? file->GetModel() : nullptr;
    if (file != nullptr) {
        // Takes a new overlay id for each guide: 0 is the circle, 1 the cross, 2 the new centre, 3
        // the applied centre and 4 the model's outer circle.
        for (int& id : m_guideIds)
            id = TAVAISInfo::GetAISIndexCount();
        // The outer radius is worked out once for each file and kept while the panel returns to
        // the same one. Its square saves a root in the range test.
        if (m_pRadiusFile != file && model != nullptr) {
            double inner = 0.0;
            model->GetDspBoundaryInOutR(inner, m_dOuterRadius, 0.0);
            m_dOuterRadiusSquared = m_dOuterRadius * m_dOuterRadius;
            m_pRadiusFile = file;
        }
    }
    if (document != nullptr)
        document->SetPickMode(kPickMode);
    if (model != nullptr) {
        m_ModelBox = model->GetDspMinMax();
        m_dCurrentY = model->GetMoveMatrix().y;
        m_dCurrentZ = model->GetMoveMatrix().z;
        const TPMVec3D size = m_ModelBox.GetMax() - m_ModelBox.GetMin();
        // Half the larger of the Y and Z extents: a model of 30 x 20 mm starts with a radius of
        // 15.
        m_dCurrentR = std::max(size.y, size.z) / 2.0;
        writeEdits(m_dCurrentY, m_dCurrentZ, m_dCurrentR);
        // The fields are read back so that the applied values carry the same rounding as the text,
        // and isModified finds no difference on entry.
        readEdits();
        m_dAppliedY = m_dEditY;
        m_dAppliedZ = m_dEditZ;
        m_dAppliedR = m_dEditR;
        model->SetTempRadius(m_dCurrentR);
    }
    if (document != nullptr) {
        document->SetViewPreset(kRightPreset);
        // Needs m_dCurrentR from the block above, as the margin is half that radius.
        document->FitViewWithMargin(m_dCurrentR / 2.0);
    }
    m_pApply->setEnabled(false);
    drawGuides(/*full=*/true);
    return CPanelPage::OnSetActive();
}

// Keeps the centre within the model's outer circle by correcting only the coordinate just changed,
// then updates model, guides and view. Dragging comes through here as well, by way of the fields.
void CMainPP2D_2::onPositionChanged(bool yChanged)
{
    if (m_bWritingEdits)
        return;
    QLineEdit* edit = yChanged ? m_pY : m_pZ;
    (void)FilterNumericEdit(edit, 0, -1);
    if (!editsFilled())
        return;
    readEdits();
    // With an outer radius of 10, Y = 8 and a typed Z of 9 give 64 + 81 = 145, more than 100, so Z
    // goes back to 6; a typed -9 becomes -6.
    if (m_dEditY * m_dEditY + m_dEditZ * m_dEditZ > m_dOuterRadiusSquared) {
        // Outside the model's outer circle: the typed coordinate goes back onto it.
        double& moved = yChanged ? m_dEditY : m_dEditZ;
        const double other = yChanged ? m_dEditZ : m_dEditY;
        // The min keeps the root's argument from going negative: if the other coordinate alone
        // lies outside the circle, this one becomes 0.
        const double onCircle = std::sqrt(m_dOuterRadiusSquared - std::min(other * other, m_dOuterRadiusSquared));
        moved = moved < 0.0 ? -onCircle : onCircle;
        // Without the flag the corrected text would run this handler again from within itself.
        m_bWritingEdits = true;
        SetEditLength(yChanged ? kIdY : kIdZ, moved);
        m_bWritingEdits = false;
    }
    takeEditsIntoModel();
    drawGuides(/*full=*/false);
    // During a drag the view must hold still, or the point would slip away from under the pointer.
    if (!m_bDragging)
        refit();
    m_pApply->setEnabled(true);
}

void CMainPP2D_2::onRadiusChanged()
{
    if (m_bWritingEdits)
        return;
    (void)FilterNumericEdit(m_pR, 0, -1);
    if (!editsFilled())
        return;
    readEdits();
    // Zero or less is passed over silently while typing; onRadiusFocusLost gives the message.
    if (!(m_dEditR > 0.0))
        return;
    takeEditsIntoModel();
    drawGuides(/*full=*/false);
    if (!m_bDragging)
        refit();
    m_pApply->setEnabled(true);
}

// Sends the user back to the field when the radius is not above zero. The zero serves as the bound
// shown in the message.
void CMainPP2D_2::onRadiusFocusLost()
{
    const double r = GetEditLength(kIdR, false);
    if (r <= 0.0) {
        const double zero = 0.0;
        const int unit = kUnitLength;
        (void)ShowRangeError(kGreaterThan, &zero, &zero, &unit);
        m_pR->setFocus();
        return;
    }
    m_dEditR = r;
}

// Uses m_dCurrentR, so takeEditsIntoModel has to run first for a new radius to count.
void CMainPP2D_2::refit()
{
    if (CCarvonaDoc* document = GetDocument()) {
        document->SuppressNextFit();
        document->FitViewWithMargin(m_dCurrentR / 2.0);
    }
}

void CMainPP2D_2::removeGuides()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    for (std::size_t i = 0; i < m_guideIds.size(); ++i) {
        // Only the last two removals ask for a redraw; the first three leave the view as it is.
        if (m_guideIds[i] > 0)
            document->RemoveOverlay(static_cast<std::uint32_t>(m_guideIds[i]), /*redraw=*/i >= 3);
        // A negative id makes drawGuides return at once, so nothing is drawn after leaving until
        // OnSetActive takes new ids.
        m_guideIds[i] = -1;
    }
}

// With full set, the fields and the applied values agree, so the guides sit at the origin and the
// outer circle is renewed too. Otherwise the guides show how far the edit has moved from the
// applied centre: applied Y 2 and edited Y 5 give an offset of 3.
void CMainPP2D_2::drawGuides(bool full)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr || job() == nullptr || m_guideIds[0] < 0)
        return;
    // The guides lie in a plane across the rotation axis, just beyond the model's end, in the
    // model's own frame: its centre before the move at the origin of the plane.
    const double offsetY = full ? 0.0 : m_dEditY - m_dAppliedY;
    const double offsetZ = full ? 0.0 : m_dEditZ - m_dAppliedZ;
    const double radius = full ? m_dCurrentR : m_dEditR;
    m_vGuideCentre = TPMVec3D(0.0, offsetY, offsetZ);
    m_dGuideRadius = radius;
    const double planeX = m_ModelBox.GetMax().x + kPlaneBeyondModelMm;
    const TPMTrsf turn = TAVOpenGLAPI::GetYRotateMatrix(-90.0);
    const TPMTrsf place = TAVOpenGLAPI::GetMoveMatrix(planeX, 0.0, 0.0);
    // Turned -90 degrees about Y, the circle's own X runs along the world's Z.
    const auto id = [this](std::size_t i) { return static_cast<std::uint32_t>(m_guideIds[i]); };
    // The ids are reused, so the old shapes go before new ones are added. The outer circle, id 4,
    // is left alone here because editing does not change it.
    for (std::size_t i = 0; i < 4; ++i)
        document->RemoveOverlay(id(i), /*redraw=*/false);
    // Y and Z swap places in the centre because of the turn: offsets Y = 3 and Z = 1 are passed as
    // (1, 3, 0).
    document->AddOverlayCircles(id(0), TPMVec3D(offsetZ, offsetY, 0.0), radius, kCircleToleranceMm, kLineWidth, turn,
                                place, kRed, /*redraw=*/false);
    TPMPntsLine alongY;
    alongY.AddPoint(TPMVec3D(planeX, offsetY - kCrossReach * radius, offsetZ));
    alongY.AddPoint(TPMVec3D(planeX, offsetY + kCrossReach * radius, offsetZ));
    TPMPntsLine alongZ;
    alongZ.AddPoint(TPMVec3D(planeX, offsetY, offsetZ - kCrossReach * radius));
    alongZ.AddPoint(TPMVec3D(planeX, offsetY, offsetZ + kCrossReach * radius));
    document->AddOverlayPolylines(id(1), {alongY, alongZ}, kBlack, kLineWidth, /*redraw=*/false);
    // Set slightly in front of the plane so that the cross and circle do not cover the points.
    const double centre[3] = {planeX + kPointsInFrontMm, offsetY, offsetZ};
    document->AddOverlayPoint(id(2), centre, kPointSize, kGreen, /*redraw=*/false);
    // Marks the centre as last applied, for comparison with the green point that moves.
    const double before[3] = {planeX + kPointsInFrontMm, 0.0, 0.0};
    document->AddOverlayPoint(id(3), before, kPointSize, kRed, /*redraw=*/false);
    if (full) {
        document->RemoveOverlay(id(4), /*redraw=*/false);
        document->AddOverlayCircles(id(4), TPMVec3D(0.0, 0.0, 0.0), m_dOuterRadius, kCircleToleranceMm, kLineWidth,
                                    turn, place, kYellow, /*redraw=*/false);
    }
    // The drawing calls above leave out their own redraw, so the view changes once and does not
    // flicker.
    document->RedrawViews();
}

bool CMainPP2D_2::hitTest()
{
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = job();
    if (document == nullptr || file == nullptr || !editsFilled())
        return false;
    readEdits();
    // X is dropped from both points, so a hit depends only on the distance across the axis and not
    // on depth.
    const TPMVec3D pick(0.0, m_vPickPoint.y, m_vPickPoint.z);
    if (pick.IsEqual(TPMVec3D(0.0, m_dEditY, m_dEditZ), file->GetToleranceInVeiwScale(kPickToleranceMm))) {
        // While dragging the cursor is left as it was set on hovering or at the press.
        if (!m_bDragging)
            document->SetCursorKind(4);
        return true;
    }
    document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode()));
    return false;
}

// The writing flag stays down, so each write runs onPositionChanged, which holds the point within
// the outer circle, moves the model and redraws.
void CMainPP2D_2::followPointer()
{
    if (!editsFilled())
        return;
    SetEditLength(kIdY, m_vPickPoint.y);
    SetEditLength(kIdZ, m_vPickPoint.z);
}

void CMainPP2D_2::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // The view point is relative to the applied centre, while the fields count from the model's
    // own: a point at Y = 3 with 2 applied becomes 5. The move and release handlers do the same.
    m_vPickPoint = TPMVec3D(point.x, point.y + m_dAppliedY, point.z + m_dAppliedZ);
    if (!hitTest()) {
        document->m_bPanZoomInPick = true;
        return;
    }
    document->m_bPanZoomInPick = false;
    // Set before followPointer, whose writes would otherwise refit the view at the first touch.
    m_bDragging = true;
    m_bDragged = true;
    followPointer();
}

void CMainPP2D_2::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = TPMVec3D(point.x, point.y + m_dAppliedY, point.z + m_dAppliedZ);
    if (m_bDragging) {
        document->m_bPanZoomInPick = false;
        followPointer();
    } else {
        document->m_bPanZoomInPick = true;
        (void)hitTest();
    }
}

void CMainPP2D_2::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_vPickPoint = TPMVec3D(point.x, point.y + m_dAppliedY, point.z + m_dAppliedZ);
    document->m_bPanZoomInPick = false;
    if (m_bDragging) {
        if (document->GetMouseMode() == 4)
            document->m_bClickConsumed = true;
        // The release point is taken over while the drag flag is still up, so this last write
        // causes no refit either.
        followPointer();
        m_bDragging = false;
        m_bDragged = false;
    }
}

// Makes the current values the new reference: later offsets, the change test and answering No all
// start from them.
bool CMainPP2D_2::OnApply()
{
    TAVFile* file = job();
    CCarvonaDoc* document = GetDocument();
    if (file != nullptr && file->GetWorkModel() != nullptr)
        file->GetWorkModel()->Erase();
    takeEditsIntoModel();
    m_dAppliedY = m_dEditY;
    m_dAppliedZ = m_dEditZ;
    m_dAppliedR = m_dEditR;
    m_pApply->setEnabled(false);
    // Drawn in full after the applied values are updated, so the guides return to the origin of
    // the new frame.
    drawGuides(/*full=*/true);
    // False only for a model without surfaces, which leaves nothing to draw.
    if (file != nullptr && file->GetModel() != nullptr)
        (void)file->GetModel()->CreateAISObject(0.0);
    if (document != nullptr) {
        document->RedrawViews();
        refit();
        document->SetModifiedFlag(true);
    }
    return CPanelPage::OnApply();
}

bool CMainPP2D_2::isModified()
{
    return std::fabs(m_dAppliedY - GetEditLength(kIdY, true)) >= 0.005 ||
           std::fabs(m_dAppliedZ - GetEditLength(kIdZ, true)) >= 0.005;
}

// Any answer but Yes or No returns before the guides, view or step are touched, so the panel goes
// on working.
bool CMainPP2D_2::OnKillActive()
{
    panels::WaitCursor wait;
    if (isModified()) {
        switch (BusyMessageBox(42874, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION)) {
        case gui::IDYES:
            (void)OnApply();
            break;
        case gui::IDNO:
            if (TAVFile* file = job(); file != nullptr && file->GetModel() != nullptr) {
                // Takes back what takeEditsIntoModel gave the model during editing.
                file->GetModel()->SetMoveMatrix(TPMVec3D(0.0, m_dAppliedY, m_dAppliedZ));
                file->GetModel()->SetTempRadius(m_dAppliedR);
            }
            // Written under the flag, so restoring the text does not run the handlers and enable
            // Apply again.
            writeEdits(m_dAppliedY, m_dAppliedZ, m_dAppliedR);
            break;
        default:
            return false;
        }
    }
    RestoreStepIndex();
    removeGuides();
    CCarvonaDoc* document = GetDocument();
    if (document != nullptr) {
        document->SetPickMode(0);
        document->SuppressNextFit();
        document->RestoreViewState(false);
        document->m_bPanZoomInPick = false;
    }
    if (GetPanelSet() != nullptr) {
        if (auto* step2 = dynamic_cast<CMainPP2*>(GetPanelSet()->GetPage("2nd"));
            step2 != nullptr && job() != nullptr && job()->GetModel() != nullptr) {
            // Read from the model after the question is settled, so the other page gets the
            // applied or the restored centre, never a dropped one.
            step2->m_dEccentricY = job()->GetModel()->GetMoveMatrix().y;
            step2->m_dEccentricZ = job()->GetModel()->GetMoveMatrix().z;
        }
    }
    // Pairs with OnSetActive, so drop-open is enabled once for each time it was disabled there.
    if (m_bGateEntered) {
        EnableDropOpen();
        m_bGateEntered = false;
    }
    return CPanelPage::OnKillActive();
}
