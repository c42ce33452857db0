// The rotary cutting-range page.
#include "app/panels/CDetailPP13.h"

#include "app/controls/CIConButton.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/DetailControls.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"

#include "core/TAVAISInfo.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/model/TAVWorkModel.h"
#include "core/model/TAVOpenGLAPI.h"
#include "math/TPMCircle.h"
#include "math/TPMPntsLine.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace detail_controls;

namespace {

constexpr double kArcToleranceMm = 0.01;
constexpr double kFitMargin = 10.0;
constexpr std::int32_t kPresetFront = 1;
constexpr std::int32_t kPresetSide = 2;
constexpr std::uint32_t kXLineColour = 255;

/// Focus in and out of the four edits, to the page.
class EditFocusFilter final : public QObject {
public:
    EditFocusFilter(QObject* parent, std::function<void(QObject*, bool)> onFocus) :
        QObject(parent), m_onFocus(std::move(onFocus))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_onFocus(watched, event->type() == QEvent::FocusIn);
        return false;
    }

private:
    std::function<void(QObject*, bool)> m_onFocus;
};

} // namespace

CDetailPP13::CDetailPP13(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pWhole(new QRadioButton("全て(&A)", this)),
    m_pPart(new QRadioButton("一部(&P)", this))
{
    gui::setControlId(m_pWhole, kIdWhole);
    gui::setControlId(m_pPart, kIdPart);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pWhole);
    group->addButton(m_pPart);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_pWhole);
    radios->addWidget(m_pPart);
    Body()->addLayout(radios);
    const std::array<int, 4> editIds{kIdLeft, kIdRight, kIdStartAngle, kIdEndAngle};
    const std::array<int, 4> unitIds{kIdLeftUnit, kIdRightUnit, kIdStartUnit, kIdEndUnit};
    const std::array<const char*, 4> captions{"左(&L)", "右(&R)", "開始角(&1)", "終了角(&2)"};
    auto* xBox = new QGroupBox("X軸方向", this);
    auto* aBox = new QGroupBox("回転方向", this);
    auto* xGrid = new QGridLayout(xBox);
    auto* aGrid = new QGridLayout(aBox);
    auto* filter = new EditFocusFilter(this, [this](QObject* edit, bool in) {
        const int id = gui::controlId(static_cast<QWidget*>(edit));
        if (in) {
            if (id == kIdLeft || id == kIdRight)
                SwitchToFrontView();
            else
                SwitchToSideView();
        } else if (id == kIdLeft || id == kIdRight) {
            onLengthFocusLost(id);
        } else {
            ClampRangeEdit(id);
            redrawDisplays();
            EnableApply(true);
        }
    });
    for (std::size_t i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, editIds[i]);
        edit->setMaxLength(10);
        edit->installEventFilter(filter);
        m_edits[i] = edit;
        auto* unit = new QLabel(i < 2 ? "mm" : "deg", this);
        gui::setControlId(unit, unitIds[i]);
        if (i < 2)
            m_unitLabels[i] = unit;
        QGridLayout* grid = i < 2 ? xGrid : aGrid;
        const int row = static_cast<int>(i % 2);
        grid->addWidget(new QLabel(captions[i], this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    }
    Body()->addWidget(xBox);
    Body()->addWidget(aBox);
    auto* views = new QHBoxLayout;
    for (const auto& [id, icon] : {std::pair{kIdFrontView, 194}, std::pair{kIdSideView, 195}}) {
        auto* button = new CIConButton(this);
        gui::setControlId(button, id);
        (void)button->SetIcons(icon, 0);
        button->setText(id == kIdFrontView ? "X" : "θ");
        views->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            if (m_pWhole->isChecked())
                return;
            if (id == kIdFrontView)
                SwitchToFrontView();
            else
                SwitchToSideView();
        });
    }
    views->addStretch(1);
    Body()->addLayout(views);
    FixSize();

    connect(m_pWhole, &QRadioButton::clicked, this, [this] { onRadio(0); });
    connect(m_pPart, &QRadioButton::clicked, this, [this] { onRadio(1); });
    for (std::size_t i = 0; i < 2; ++i)
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { onLengthChanged(); });
    for (std::size_t i = 2; i < 4; ++i) {
        connect(m_edits[i], &QLineEdit::textChanged, this, [this, i] {
            if (!m_bViewDrag && !m_bFilling)
                (void)FilterNumericEdit(m_edits[i], 1, -1);
        });
    }
}

bool CDetailPP13::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    selectOnly(m_pWhole);
    m_ModelBox.Initalize();
    m_FrameBox.Initalize();
    m_Overlays.assign(4, -1);
    return true;
}

void CDetailPP13::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

bool CDetailPP13::editsFilled() const
{
    return std::all_of(m_edits.begin(), m_edits.end(), [](const QLineEdit* edit) { return !edit->text().isEmpty(); });
}

void CDetailPP13::limitsX(double& low, double& high) const
{
    const TPMBox3D& box = !m_FrameBox.IsEmpty() ? m_FrameBox : m_ModelBox;
    if (box.IsEmpty()) {
        low = -kNoLimitMm;
        high = kNoLimitMm;
        return;
    }
    low = box.GetMin().x;
    high = box.GetMax().x;
}

bool CDetailPP13::OnSetActive()
{
    UpdateUnitLabels();
    m_bFilling = false;
    m_bSkipOnce = false;
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (file != nullptr) {
        m_Overlays.assign(4, -1);
        for (int& id : m_Overlays)
            id = TAVAISInfo::GetAISIndexCount();
    }
    if (TAVProcess* process = ShownProcess()) {
        if (file != nullptr && file->GetModel() != nullptr)
            m_ModelBox = file->GetModel()->GetDspMinMax();
        const std::int32_t region = process->GetCurrentRegionIdx();
        const bool hasRegion = region >= 0 && region < process->GetRegionCount();
        m_dOuterRadius = hasRegion ? process->GetStartHeight(region) : 0.0;
        m_dInnerRadius = hasRegion ? process->GetEndHeight(region) : 0.0;
        if ((!hasRegion || process->GetCutDepth(region) == 0) && file != nullptr && file->GetWorkModel() != nullptr) {
            m_dOuterRadius = file->GetWorkModel()->GetWorkRadius();
            m_dInnerRadius = 0.0;
        }
        // Without a frame the limits come from the model, never from the last process shown.
        if (process->GetMolderFlask() != nullptr)
            m_FrameBox = process->GetMolderFlask()->GetUnderMinMax();
        else
            m_FrameBox.Initalize();
    }
    (void)LoadFromProcess();
    EnableApply(false);
    if (document != nullptr) {
        document->SaveViewState(document->m_ApplyMatrix);
        document->SetPickMode(kPickMode);
    }
    m_nViewMode = -1;
    SwitchToFrontView();
    return true;
}

bool CDetailPP13::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    m_dLeftX = process->GetLeftX();
    m_dRightX = process->GetRightX();
    m_dStartAngle = process->GetStartAngle();
    m_dEndAngle = process->GetEndAngle();
    const bool part = process->GetCutRange() == 1;
    if (part) {
        selectOnly(m_pPart);
        // A stored interval reaching past the frame is pulled in (the path stays).
        if (!m_FrameBox.IsEmpty() && m_FrameBox.GetMin().x > m_dLeftX) {
            m_dLeftX = m_FrameBox.GetMin().x;
            process->SetLeftX(m_dLeftX);
            if (GetDocument() != nullptr)
                GetDocument()->SetModifiedFlag(true);
        }
        if (!m_FrameBox.IsEmpty() && m_FrameBox.GetMax().x < m_dRightX) {
            m_dRightX = m_FrameBox.GetMax().x;
            process->SetRightX(m_dRightX);
            if (GetDocument() != nullptr)
                GetDocument()->SetModifiedFlag(true);
        }
    } else {
        selectOnly(m_pWhole);
    }
    m_bFilling = true;
    SetEditLength(kIdLeft, &m_dLeftX);
    SetEditLength(kIdRight, &m_dRightX);
    SetEditAngle(kIdStartAngle, &m_dStartAngle);
    SetEditAngle(kIdEndAngle, &m_dEndAngle);
    m_bFilling = false;
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(part);
    return true;
}

// ---- Views and drawings ----

void CDetailPP13::SwitchToFrontView()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    if (m_nViewMode != 0) {
        m_nViewMode = 0;
        document->SuppressNextFit();
        document->SetViewPreset(kPresetFront);
        document->SuppressNextFit();
        document->FitViewWithMargin(kFitMargin);
    }
    drawXLine();
    removeSector();
}

void CDetailPP13::SwitchToSideView()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    if (m_nViewMode != 1) {
        m_nViewMode = 1;
        removeXLine();
        document->SuppressNextFit();
        document->SetViewPreset(kPresetSide);
        document->SuppressNextFit();
        document->FitViewWithMargin(kFitMargin);
    }
    removeXLine();
    drawSector();
}

void CDetailPP13::redrawDisplays()
{
    if (m_nViewMode == 0) {
        drawXLine();
        removeSector();
    } else {
        removeXLine();
        drawSector();
    }
}

void CDetailPP13::removeXLine()
{
    if (CCarvonaDoc* document = GetDocument())
        document->m_PickLineB.shown = false;
}

void CDetailPP13::drawXLine()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    const double y = m_FrameBox.GetMax().y;
    double from[3] = {m_FrameBox.GetMax().x, y, 0.0};
    double to[3] = {m_FrameBox.GetMin().x, y, 0.0};
    if (!m_pWhole->isChecked()) {
        if (!editsFilled())
            return;
        const bool round = true;
        from[0] = GetEditLength(kIdRight, &round);
        to[0] = GetEditLength(kIdLeft, &round);
    }
    document->SetPickLineB(from, to, kXLineColour);
}

void CDetailPP13::removeSector()
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    for (const int id : m_Overlays) {
        if (id > 0)
            document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/false);
    }
    document->RedrawViews();
}

void CDetailPP13::drawSector()
{
    removeSector();
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr || m_Overlays.size() != 4 ||
        std::any_of(m_Overlays.begin(), m_Overlays.end(), [](int id) { return id <= 0; }) || !editsFilled())
        return;
    double start = 0.0;
    double end = 360.0;
    if (!m_pWhole->isChecked()) {
        start = GetEditNumber(kIdStartAngle);
        end = GetEditNumber(kIdEndAngle);
    }
    const double toRad = std::numbers::pi / 180.0;
    const auto arc = [&](double radius, double a0, double a1) {
        TPMCircle circle(TPMVec3D(0, 0, 0), radius, TPMVec3D(0, 0, 1), /*ccw=*/true);
        circle.SetArc(a0, a1, /*clockwise=*/false);
        TPMPntsLine line;
        circle.GetPolyLine(kArcToleranceMm, line);
        return line;
    };
    std::array<TPMPntsLine, 4> lines;
    lines[0] = arc(m_dOuterRadius, start * toRad, end * toRad);
    lines[1] = arc(m_dInnerRadius, start * toRad, end * toRad);
    if (lines[0].GetSize() > 0 && lines[1].GetSize() > 0) {
        lines[2].AddPoint(lines[0].GetPoint(0));
        lines[2].AddPoint(lines[1].GetPoint(0));
        lines[3].AddPoint(lines[0].GetPoint(lines[0].GetSize() - 1));
        lines[3].AddPoint(lines[1].GetPoint(lines[1].GetSize() - 1));
    }
    if (end - start >= 360.0) {
        lines[0] = arc(m_dOuterRadius, 0.0, 2.0 * std::numbers::pi);
        lines[1] = arc(m_dInnerRadius, 0.0, 2.0 * std::numbers::pi);
    }
    // Into the plane across the rotary axis.
    const TPMTrsf turnY = TAVOpenGLAPI::GetYRotateMatrix(90.0);
    const TPMTrsf turnX = TAVOpenGLAPI::GetXRotateMatrix(180.0);
    for (std::size_t i = 0; i < 4; ++i) {
        lines[i].Transform(turnY);
        lines[i].Transform(turnX);
        m_SectorLines[i].clear();
        for (int p = 0; p < lines[i].GetSize(); ++p)
            m_SectorLines[i].push_back(lines[i].GetPoint(p));
        const std::uint32_t rgb = kSectorColours[i];
        const std::uint8_t colour[3] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                        static_cast<std::uint8_t>(rgb)};
        document->AddOverlayPolyline(static_cast<std::uint32_t>(m_Overlays[i]), lines[i], colour, kSectorWidth,
                                     /*redraw=*/false);
    }
    document->RedrawViews();
}

void CDetailPP13::cleanUpView()
{
    removeXLine();
    if (CCarvonaDoc* document = GetDocument()) {
        for (int& id : m_Overlays) {
            if (id > 0)
                document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/false);
            id = -1;
        }
    }
    ClearOverlays();
}

// ---- Edits ----

void CDetailPP13::ClampRangeEdit(int id)
{
    if (m_bViewDrag)
        return;
    const bool round = true;
    double low = 0.0;
    double high = 0.0;
    limitsX(low, high);
    switch (id) {
    case kIdLeft: {
        const double old = GetEditLength(kIdLeft, &round);
        double value = std::clamp(old, low, high);
        const double right = GetEditLength(kIdRight, &round);
        if (value > right)
            value = right;
        if (value != old) // exact: only a changed value is written back
            SetEditLength(kIdLeft, &value);
        break;
    }
    case kIdRight: {
        const double old = GetEditLength(kIdRight, &round);
        double value = old;
        const double left = GetEditLength(kIdLeft, &round);
        if (value < left)
            value = left;
        if (value > high)
            value = high;
        else if (value < low)
            value = low;
        if (value != old)
            SetEditLength(kIdRight, &value);
        break;
    }
    case kIdStartAngle:
    case kIdEndAngle: {
        const double old = GetEditNumber(id);
        double value = old;
        const double start = GetEditNumber(kIdStartAngle);
        const double end = GetEditNumber(kIdEndAngle);
        if (id == kIdStartAngle && value > end)
            value = end;
        else if (id == kIdEndAngle && value < start)
            value = start;
        else
            value = std::clamp(value, -kAngleLimitDeg, kAngleLimitDeg);
        if (value != old)
            SetEditAngle(id, &value);
        break;
    }
    default:
        break;
    }
}

void CDetailPP13::onLengthChanged()
{
    if (m_bFilling)
        return;
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!m_bViewDrag) {
        (void)FilterNumericEdit(edit, 0, -1);
        return;
    }
    redrawDisplays();
    if (edit != nullptr)
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    EnableApply(true);
}

void CDetailPP13::onLengthFocusLost(int id)
{
    if (m_bFilling)
        return;
    QLineEdit* edit = m_edits[id == kIdLeft ? 0 : 1];
    (void)FilterNumericEdit(edit, 0, -1);
    ClampRangeEdit(id);
    if (m_bSkipOnce) {
        m_bSkipOnce = false;
        return;
    }
    redrawDisplays();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    EnableApply(true);
}

void CDetailPP13::onRadio(int range)
{
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(range == 1);
    const TAVProcess* process = LeavingProcess();
    if (process != nullptr && process->GetCutRange() != range)
        EnableApply(true);
    redrawDisplays();
}

// ---- Dragging the X ends ----

bool CDetailPP13::hitTestRangeEnds()
{
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (document == nullptr || file == nullptr || !editsFilled())
        return false;
    const double tolerance = file->GetToleranceInVeiwScale(0.5);
    m_nPickIndex = -1;
    if (m_nViewMode == 0) {
        const bool round = true;
        const double right = GetEditLength(kIdRight, &round);
        const double left = GetEditLength(kIdLeft, &round);
        if (std::fabs(m_vPickPoint.x - right) <= tolerance)
            m_nPickIndex = 0;
        else if (std::fabs(m_vPickPoint.x - left) <= tolerance)
            m_nPickIndex = 1;
        if (m_nPickIndex >= 0) {
            if (!m_bButtonDown)
                document->SetCursorKind(1);
            return true;
        }
        if (!m_bButtonDown)
            document->SetCursorKind(-1);
    }
    const std::int32_t mouse = document->GetMouseMode();
    document->SetCursorKind(mouse == 3 ? 7 : mouse == 4 ? 9 : mouse == 2 ? 6 : -1);
    return false;
}

void CDetailPP13::moveEnd()
{
    if (!editsFilled() || m_nViewMode != 0)
        return;
    const bool round = true;
    const double left = GetEditLength(kIdLeft, &round);
    const double right = GetEditLength(kIdRight, &round);
    double low = 0.0;
    double high = 0.0;
    limitsX(low, high);
    double x = m_vPickPoint.x;
    if (m_nPickIndex == 0) {
        if (x < left) {
            SetEditLength(kIdRight, &left);
            SetEditLength(kIdLeft, &x);
            m_nPickIndex = 1;
        } else {
            x = std::min(x, high);
            SetEditLength(kIdRight, &x);
        }
    } else if (m_nPickIndex == 1) {
        if (x > right) {
            SetEditLength(kIdLeft, &right);
            SetEditLength(kIdRight, &x);
            m_nPickIndex = 0;
        } else {
            x = std::max(x, low);
            SetEditLength(kIdLeft, &x);
        }
    }
}

void CDetailPP13::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked() || GetDocument() == nullptr)
        return;
    m_vPickPoint = point;
    if (!hitTestRangeEnds()) {
        GetDocument()->m_bPanZoomInPick = true;
        return;
    }
    GetDocument()->m_bPanZoomInPick = false;
    m_bButtonDown = true;
    m_bViewDrag = true;
    moveEnd();
}

void CDetailPP13::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked() || GetDocument() == nullptr)
        return;
    m_vPickPoint = point;
    if (m_bButtonDown) {
        GetDocument()->m_bPanZoomInPick = false;
        moveEnd();
    } else {
        GetDocument()->m_bPanZoomInPick = true;
        (void)hitTestRangeEnds();
    }
}

void CDetailPP13::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked() || GetDocument() == nullptr)
        return;
    m_vPickPoint = point;
    GetDocument()->m_bPanZoomInPick = false;
    if (m_bButtonDown) {
        if (GetDocument()->GetMouseMode() == 4)
            GetDocument()->m_bClickConsumed = true;
        moveEnd();
        m_bButtonDown = false;
        m_bViewDrag = false;
    }
}

// ---- Apply and leave ----

void CDetailPP13::WriteToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    const bool round = true;
    const double left = GetEditLength(kIdLeft, &round);
    const double right = GetEditLength(kIdRight, &round);
    const double start = GetEditNumber(kIdStartAngle);
    const double end = GetEditNumber(kIdEndAngle);
    if (m_pWhole->isChecked()) {
        process->SetCutRange(TAVProcess::CUTRANGE_WHOLE);
        return;
    }
    process->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
    process->SetLeftX(left);
    process->SetRightX(right);
    process->SetStartAngle(start);
    process->SetEndAngle(end);
}

void CDetailPP13::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    const bool round = true;
    if (m_pWhole->isChecked()) {
        m_bModified = process->GetCutRange() != 0;
    } else if (m_pPart->isChecked()) {
        m_bModified = process->GetCutRange() != 1 ||
                      std::fabs(GetEditLength(kIdLeft, &round) - process->GetLeftX()) >= kChangeTolerance ||
                      std::fabs(GetEditLength(kIdRight, &round) - process->GetRightX()) >= kChangeTolerance ||
                      std::fabs(GetEditNumber(kIdStartAngle) - process->GetStartAngle()) >= kChangeTolerance ||
                      std::fabs(GetEditNumber(kIdEndAngle) - process->GetEndAngle()) >= kChangeTolerance;
    } else {
        m_bModified = false;
    }
}

bool CDetailPP13::OnApply()
{
    return ApplyClearingPath();
}

bool CDetailPP13::OnKillActive()
{
    if (Owner() != nullptr && Owner()->IsProcessItemCurrent()) {
        m_bModified = false;
        cleanUpView();
        return true;
    }
    const bool letGo = LeaveAsking();
    cleanUpView();
    if (letGo)
        m_bSkipOnce = true;
    return letGo;
}
