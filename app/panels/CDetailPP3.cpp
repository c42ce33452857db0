// The cutting-range page of 3-axis processes.
#include "app/panels/CDetailPP3.h"

#include "app/controls/CIConButton.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/DetailControls.h"
#include "app/panels/EditFocusFilter.h"
#include "app/settings/RangeError.h"
#include "app/panels/ViewCursor.h"
#include "app/document/CMillingChoice.h"
#include "app/document/CCarvonaDoc.h"

#include "core/TAVAISInfo.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "math/TPMPntsLine.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

using namespace detail_controls;

namespace {

enum Field : std::size_t { kMinX = 0, kMinY = 1, kMaxX = 2, kMaxY = 3 };
constexpr std::array<int, 4> kFieldIds{CDetailPP3::kIdMinX, CDetailPP3::kIdMinY, CDetailPP3::kIdMaxX,
                                       CDetailPP3::kIdMaxY};
constexpr double kPickToleranceMm = 0.5;
constexpr double kDefaultShrink = 0.05;
constexpr int kAtMost = 6;
constexpr int kAtLeast = 8;
constexpr int kTreeKindRange = 3;
constexpr int kTreeKindDepth = 4;
constexpr int kIdsAskNew = 136;
constexpr int kIdsAskNewPath = 137;
constexpr int kIdsAskDelete = 133;
constexpr int kIdsAskDeletePath = 135;

/// Cursor kinds of the handles.
constexpr std::array<std::int32_t, 9> kHandleCursors{2, 3, 2, 3, 1, 1, 0, 0, 10};

bool differs(double a, double b)
{
    return !(std::fabs(a - b) < CPanelDetail::kChangeTolerance);
}

} // namespace

CDetailPP3::CDetailPP3(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pWhole(new QRadioButton("全て(&A)", this)),
    m_pPart(new QRadioButton("一部(&P)", this)), m_pAdd(new CIConButton(this)), m_pDelete(new CIConButton(this)),
    m_pRegions(new QComboBox(this))
{
    gui::setControlId(m_pWhole, kIdWhole);
    gui::setControlId(m_pPart, kIdPart);
    gui::setControlId(m_pAdd, kIdAdd);
    gui::setControlId(m_pDelete, kIdDelete);
    gui::setControlId(m_pRegions, kIdRegions);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pWhole);
    group->addButton(m_pPart);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_pWhole);
    radios->addWidget(m_pPart);
    Body()->addLayout(radios);
    auto* box = new QGroupBox("XY範囲", this);
    auto* grid = new QGridLayout(box);
    const std::array<int, 4> unitIds{kIdMinXUnit, kIdMinYUnit, kIdMaxXUnit, kIdMaxYUnit};
    const std::array<const char*, 4> captions{"X(&X)", "Y(&Y)", "X(&C)", "Y(&D)"};
    grid->addWidget(new QLabel("左下", this), 0, 0, 1, 3);
    grid->addWidget(new QLabel("右上", this), 3, 0, 1, 3);
    for (std::size_t i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, kFieldIds[i]);
        edit->setMaxLength(10);
        m_fields[i] = edit;
        m_unitLabels[i] = new QLabel("mm", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        const int row = static_cast<int>(i % 2) + (i < 2 ? 1 : 4);
        grid->addWidget(new QLabel(captions[i], this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(m_unitLabels[i], row, 2);
        connect(edit, &QLineEdit::textChanged, this, [this, i] { onFieldChanged(i); });
        new panels::EditFocusFilter(
            edit, [this, i] { onFieldFocusLost(i); }, /*selectOnFocusIn=*/false);
    }
    Body()->addWidget(box);
    auto* list = new QHBoxLayout;
    list->addWidget(m_pAdd);
    list->addWidget(m_pDelete);
    list->addWidget(m_pRegions, 1);
    Body()->addLayout(list);
    FixSize();

    connect(m_pWhole, &QRadioButton::clicked, this, [this] { onWhole(); });
    connect(m_pPart, &QRadioButton::clicked, this, [this] { onPart(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { onAdd(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { onDelete(); });
    connect(m_pRegions, &QComboBox::activated, this, [this](int index) { onRegionChosen(index); });
}

bool CDetailPP3::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    selectOnly(m_pWhole);
    (void)m_pAdd->SetIcons(333, 0);
    (void)m_pDelete->SetIcons(334, 0);
    m_pAdd->setText("+");
    m_pDelete->setText("-");
    updateControls();
    fillRegionList();
    return true;
}

void CDetailPP3::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

bool CDetailPP3::OnSetActive()
{
    m_bInKillFocusCheck = false;
    m_bRangeErrorPending = false;
    UpdateUnitLabels();
    CCarvonaDoc* document = GetDocument();
    if (document != nullptr)
        document->SaveViewState(document->m_ApplyMatrix);
    TAVProcess* process = ShownProcess();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (process != nullptr && file != nullptr && file->GetModel() != nullptr) {
        m_ModelBox = file->GetModel()->GetDspMinMax();
        // A process without a frame is limited by the model, not by the process shown before.
        m_FrameBox = process->GetMolderFlask() != nullptr ? process->GetMolderFlask()->GetUnderMinMax() : m_ModelBox;
    }
    (void)LoadFromProcess();
    EnableApply(false);
    if (document != nullptr) {
        document->SaveViewState(document->m_ApplyMatrix);
        document->SetPickMode(kPickMode);
        document->SuppressNextFit();
        document->SetViewPreset(0);
        document->SuppressNextFit();
        document->FitViewWithMargin(10.0);
    }
    DrawRegions(false);
    return CPanelDetail::OnSetActive();
}

bool CDetailPP3::LoadFromProcess()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    if (process->GetCutRange() == 0) {
        selectOnly(m_pWhole);
        m_nRangeMode = 0;
        m_rect = {m_FrameBox.GetMin().x, m_FrameBox.GetMin().y, m_FrameBox.GetMax().x, m_FrameBox.GetMax().y};
    } else {
        selectOnly(m_pPart);
        m_nRangeMode = 1;
        m_rect = {process->GetMinX(-1), process->GetMinY(-1), process->GetMaxX(-1), process->GetMaxY(-1)};
    }
    writeFields();
    updateControls();
    fillRegionList();
    return true;
}

void CDetailPP3::writeFields()
{
    // Max X first, so that a new min X is checked against the new max X, and likewise in Y.
    const std::array<double, 4> rect = m_rect;
    for (std::size_t field : {kMaxX, kMinX, kMaxY, kMinY})
        SetEditLength(kFieldIds[field], &rect[field]);
    m_rect = rect;
}

void CDetailPP3::updateControls()
{
    const bool regions = m_pPart->isChecked();
    const TAVProcess* process = ShownProcess();
    for (QLineEdit* field : m_fields)
        field->setEnabled(regions);
    m_pAdd->setEnabled(regions);
    const bool several = regions && process != nullptr && process->GetRegionCount() > 1;
    m_pRegions->setEnabled(several);
    m_pDelete->setEnabled(several);
}

void CDetailPP3::fillRegionList()
{
    m_pRegions->clear();
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    for (std::int32_t i = 1; i <= process->GetRegionCount(); ++i)
        m_pRegions->addItem(QString::number(i));
    m_pRegions->setCurrentIndex(process->GetCurrentRegionIdx());
}

// ---- Fields ----

void CDetailPP3::onFieldChanged(std::size_t field)
{
    QLineEdit* edit = m_fields[field];
    const bool round = true;
    if (m_bViewDrag) {
        m_rect[field] = GetEditLength(kFieldIds[field], &round);
        DrawRegions(false);
        EnableApply(true);
        return;
    }
    (void)FilterNumericEdit(edit, 0, -1);
    const double v = GetEditLength(kFieldIds[field], &round);
    bool valid = false;
    switch (field) {
    case kMinX:
        valid = v >= m_FrameBox.GetMin().x - kFrameSlackMm && v <= GetEditLength(kIdMaxX, &round);
        break;
    case kMinY:
        valid = v >= m_FrameBox.GetMin().y - kFrameSlackMm && v <= GetEditLength(kIdMaxY, &round);
        break;
    case kMaxX:
        valid = v <= m_FrameBox.GetMax().x + kFrameSlackMm && v >= GetEditLength(kIdMinX, &round);
        break;
    default:
        valid = v <= m_FrameBox.GetMax().y + kFrameSlackMm && v >= GetEditLength(kIdMinY, &round);
        break;
    }
    if (!valid) {
        EnableApply(false);
        return;
    }
    m_rect[field] = v;
    DrawRegions(false);
    EnableApply(true);
}

void CDetailPP3::onFieldFocusLost(std::size_t field)
{
    if (m_bInKillFocusCheck)
        return;
    m_bInKillFocusCheck = true;
    m_bRangeErrorPending = false;
    // A click into the view (to drag the region) leaves the value for later.
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || !next->inherits("CCarvonaView")) {
        const bool round = true;
        const double v = GetEditLength(kFieldIds[field], &round);
        int kind = 0;
        double limit = 0.0;
        const auto below = [&](double bound, double partner) {
            if (v < bound - kFrameSlackMm) {
                kind = kAtLeast;
                limit = bound;
            } else if (v > partner + kFrameSlackMm) {
                kind = kAtMost;
                limit = partner;
            }
        };
        const auto above = [&](double bound, double partner) {
            if (v > bound + kFrameSlackMm) {
                kind = kAtMost;
                limit = bound;
            } else if (v < partner - kFrameSlackMm) {
                kind = kAtLeast;
                limit = partner;
            }
        };
        switch (field) {
        case kMinX:
            below(m_FrameBox.GetMin().x, GetEditLength(kIdMaxX, &round));
            break;
        case kMinY:
            below(m_FrameBox.GetMin().y, GetEditLength(kIdMaxY, &round));
            break;
        case kMaxX:
            above(m_FrameBox.GetMax().x, GetEditLength(kIdMinX, &round));
            break;
        default:
            above(m_FrameBox.GetMax().y, GetEditLength(kIdMinY, &round));
            break;
        }
        if (kind != 0) {
            if (!m_bSuppressRangeMessages) {
                const int unit = kUnitLength;
                (void)ShowRangeError(kind, &limit, &limit, &unit);
            }
            m_bRangeErrorPending = true;
            m_fields[field]->setFocus();
        }
    }
    m_bInKillFocusCheck = false;
}

// ---- Modified, saving, questions ----

void CDetailPP3::RefreshModified()
{
    const TAVProcess* process = itemProcess();
    if (process == nullptr)
        return;
    if (m_pWhole->isChecked()) {
        if (process->GetCutRange() != 0)
            m_bModified = true;
        return;
    }
    bool modified = process->GetCutRange() != 1;
    const bool round = true;
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = GetEditLength(kFieldIds[i], &round);
    const std::array<double, 4> stored{process->GetMinX(-1), process->GetMinY(-1), process->GetMaxX(-1),
                                       process->GetMaxY(-1)};
    // Too thin: the side that was edited moves out by the minimum size.
    for (const auto& [low, high] : {std::pair{kMinX, kMaxX}, std::pair{kMinY, kMaxY}}) {
        if (v[high] - v[low] < kMinimumSizeMm) {
            if (differs(v[low], stored[low]))
                v[low] -= kMinimumSizeMm;
            else
                v[high] += kMinimumSizeMm;
            SetEditLength(kFieldIds[low], &v[low]);
            SetEditLength(kFieldIds[high], &v[high]);
            m_bRangeErrorPending = false;
        }
    }
    for (std::size_t i = 0; i < 4; ++i)
        modified = modified || differs(v[i], stored[i]);
    m_bModified = modified;
}

void CDetailPP3::saveRangeToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    const bool round = true;
    for (std::size_t i = 0; i < 4; ++i)
        m_rect[i] = GetEditLength(kFieldIds[i], &round);
    if (m_pWhole->isChecked()) {
        process->SetCutRange(TAVProcess::TAVPRO_CUTRANGE(0));
        return;
    }
    process->SetCutRange(TAVProcess::TAVPRO_CUTRANGE(1));
    process->SetMinX(m_rect[kMinX], -1);
    process->SetMinY(m_rect[kMinY], -1);
    process->SetMaxX(m_rect[kMaxX], -1);
    process->SetMaxY(m_rect[kMaxY], -1);
}

bool CDetailPP3::OnApply()
{
    RefreshModified();
    return ApplyClearingPath();
}

bool CDetailPP3::OnKillActive()
{
    // A check still due on the field being left runs without a message.
    m_bSuppressRangeMessages = true;
    for (std::size_t i = 0; i < 4; ++i) {
        if (m_fields[i]->hasFocus())
            onFieldFocusLost(i);
    }
    m_bSuppressRangeMessages = false;
    if (m_bRangeErrorPending)
        return false;
    if (!LeaveAsking(/*defaultButton=*/gui::DefaultButton::Third))
        return false;
    ClearOverlays();
    m_bInKillFocusCheck = true;
    return CPanelDetail::OnKillActive();
}

// ---- Radio buttons, list, add and delete ----

void CDetailPP3::onWhole()
{
    m_nRangeMode = 0;
    if (const TAVProcess* process = ShownProcess(); process != nullptr && process->GetCutRange() != 0) {
        EnableApply(true);
        m_bModified = true;
    }
    updateControls();
    DrawRegions(false);
    RestoreViewCursor(-1);
}

void CDetailPP3::onPart()
{
    m_nRangeMode = 1;
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    if (process->GetCutRange() != 1) {
        EnableApply(true);
        m_bModified = true;
    }
    updateControls();
    m_pRegions->setCurrentIndex(process->GetCurrentRegionIdx());
    m_rect = {process->GetMinX(-1), process->GetMinY(-1), process->GetMaxX(-1), process->GetMaxY(-1)};
    writeFields();
    DrawRegions(false);
}

bool CDetailPP3::selectRegion(int index)
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    if (index == -1)
        index = process->GetCurrentRegionIdx();
    else if (index == -2)
        index = process->GetCurrentRegionIdx() - 1;
    else if (index == -3)
        index = process->GetCurrentRegionIdx() + 1;
    if (index < 0 || index >= process->GetRegionCount())
        return false;
    process->SetCurrentRegionIdx(index);
    (void)LoadFromProcess();
    DrawRegions(false);
    return true;
}

void CDetailPP3::onRegionChosen(int index)
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    ChooseItem(
        m_pRegions, index, process->GetCurrentRegionIdx(), m_nLastSelection, [this](int i) { return selectRegion(i); },
        [this, process] { refreshRegionItems(process); });
}

void CDetailPP3::refreshRegionItems(TAVProcess* process)
{
    const int range = kTreeKindRange;
    const int depth = kTreeKindDepth;
    if (Owner() != nullptr) {
        Owner()->RefreshSubItem(process, &range);
        Owner()->RefreshSubItem(process, &depth);
    }
}

void CDetailPP3::onAdd()
{
    TAVProcess* process = ShownProcess();
    CCarvonaDoc* document = GetDocument();
    if (process == nullptr || document == nullptr)
        return;
    const TAVProcess* item = itemProcess();
    const bool hasPath = item != nullptr && const_cast<TAVProcess*>(item)->GetCLPath() != nullptr;
    if (BusyMessageBox(hasPath ? kIdsAskNewPath : kIdsAskNew, gui::MB_OKCANCEL | gui::MB_ICONQUESTION, /*helpId=*/0,
                       gui::DefaultButton::Second) != gui::IDOK)
        return;
    RefreshModified();
    saveRangeToProcess(process);
    TAVProcess::TAVPRO_REGION_INFO region;
    if (!GetDefaultCutRange(*document, *process, region))
        return;
    if (process->IsExistSameXYRegion(region)) {
        // The same rectangle again would hide the first: a slightly smaller one, centred alike.
        const double dx = std::fabs(region.maxX - region.minX) * kDefaultShrink;
        const double dy = std::fabs(region.maxY - region.minY) * kDefaultShrink;
        region.minX += dx;
        region.maxX -= dx;
        region.minY += dy;
        region.maxY -= dy;
    }
    process->CreateNewBoxRegion(region);
    (void)selectRegion(-1);
    refreshRegionItems(process);
    m_bModified = true;
    EnableApply(false);
}

void CDetailPP3::onDelete()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    const bool hasPath = process->GetCLPath() != nullptr;
    if (BusyMessageBox(hasPath ? kIdsAskDeletePath : kIdsAskDelete, gui::MB_OKCANCEL | gui::MB_ICONQUESTION,
                       /*helpId=*/0, gui::DefaultButton::Second) != gui::IDOK)
        return;
    saveRangeToProcess(process);
    process->DeleteCurrentRegion();
    (void)selectRegion(-1);
    refreshRegionItems(process);
    m_bModified = true;
    EnableApply(false);
}

// ---- The view ----

bool CDetailPP3::readFieldRectangle()
{
    const bool round = true;
    for (std::size_t i = 0; i < 4; ++i) {
        if (m_fields[i]->text().isEmpty())
            return false;
        m_fieldRect[i] = GetEditLength(kFieldIds[i], &round);
    }
    return true;
}

void CDetailPP3::DrawRegions(bool erase)
{
    CCarvonaDoc* document = GetDocument();
    if (Owner() == nullptr || document == nullptr)
        return;
    for (int id : m_Overlays) {
        if (id > 0)
            document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/true);
    }
    m_Overlays.clear();
    m_Outlines.clear();
    if (erase)
        return;
    const double z = m_FrameBox.GetMax().z;
    const auto outline = [&](double x0, double y0, double x1, double y1, std::uint32_t colour) {
        TPMPntsLine line;
        Outline drawn{{}, colour};
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
            line.AddPoint(TPMVec3D(x, y, z));
            drawn.points.emplace_back(x, y, z);
        }
        const int id = TAVAISInfo::GetAISIndexCount();
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour)};
        document->AddOverlayPolyline(static_cast<std::uint32_t>(id), line, rgb, kOutlineWidth, /*redraw=*/true);
        m_Overlays.push_back(id);
        m_Outlines.push_back(std::move(drawn));
    };
    if (m_pWhole->isChecked()) {
        outline(m_FrameBox.GetMin().x, m_FrameBox.GetMin().y, m_FrameBox.GetMax().x, m_FrameBox.GetMax().y,
                kCurrentColour);
        return;
    }
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    const std::int32_t current = process->GetCurrentRegionIdx();
    for (std::int32_t i = 0; i < process->GetRegionCount(); ++i) {
        if (i != current)
            outline(process->GetMinX(i), process->GetMinY(i), process->GetMaxX(i), process->GetMaxY(i), kOtherColour);
    }
    if (readFieldRectangle()) {
        outline(m_fieldRect[kMinX], m_fieldRect[kMinY], m_fieldRect[kMaxX], m_fieldRect[kMaxY], kCurrentColour);
    } else if (current >= 0 && current < process->GetRegionCount()) {
        outline(process->GetMinX(current), process->GetMinY(current), process->GetMaxX(current),
                process->GetMaxY(current), kCurrentColour);
    }
}

void CDetailPP3::RestoreViewCursor(int kind)
{
    if (CCarvonaDoc* document = GetDocument())
        document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode(), kind));
}

bool CDetailPP3::hitTestHandle()
{
    CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (file == nullptr || std::none_of(m_Overlays.begin(), m_Overlays.end(), [](int id) { return id != -1; }))
        return false;
    const double tol = file->GetToleranceInVeiwScale(kPickToleranceMm);
    const double x = m_vPickPoint.x;
    const double y = m_vPickPoint.y;
    const double z = m_vPickPoint.z;
    const auto& r = m_rect;
    int handle = -1;
    const std::array<TPMVec3D, 4> corners{TPMVec3D(r[kMinX], r[kMinY], z), TPMVec3D(r[kMaxX], r[kMinY], z),
                                          TPMVec3D(r[kMaxX], r[kMaxY], z), TPMVec3D(r[kMinX], r[kMaxY], z)};
    for (int i = 0; i < 4 && handle < 0; ++i) {
        if (corners[static_cast<std::size_t>(i)].IsEqual(m_vPickPoint, tol))
            handle = i;
    }
    const bool inY = r[kMinY] <= y && y <= r[kMaxY];
    const bool inX = r[kMinX] <= x && x <= r[kMaxX];
    if (handle < 0 && std::fabs(x - r[kMaxX]) < tol && inY)
        handle = kRightEdge;
    else if (handle < 0 && std::fabs(x - r[kMinX]) < tol && inY)
        handle = kLeftEdge;
    else if (handle < 0 && std::fabs(y - r[kMaxY]) < tol && inX)
        handle = kTopEdge;
    else if (handle < 0 && std::fabs(y - r[kMinY]) < tol && inX)
        handle = kBottomEdge;
    else if (handle < 0 && r[kMinX] < x && x < r[kMaxX] && r[kMinY] < y && y < r[kMaxY])
        handle = kInside;
    if (handle < 0) {
        RestoreViewCursor(-1);
        return false;
    }
    m_nPickIndex = handle;
    if (!m_bButtonDown)
        document->SetCursorKind(kHandleCursors[static_cast<std::size_t>(handle)]);
    return true;
}

void CDetailPP3::dragHandle()
{
    const double px = m_vPickPoint.x;
    const double py = m_vPickPoint.y;
    auto& r = m_rect;
    int handle = m_nPickIndex;
    if (handle >= kLowerLeft && handle <= kUpperLeft) {
        // The corner's sides: min or max in X and in Y; passing the opposite side swaps them.
        bool maxX = handle == kLowerRight || handle == kUpperRight;
        bool maxY = handle == kUpperRight || handle == kUpperLeft;
        if (!maxX && px > r[kMaxX]) {
            r[kMinX] = r[kMaxX];
            r[kMaxX] = px;
            maxX = true;
        } else if (maxX && px < r[kMinX]) {
            r[kMaxX] = r[kMinX];
            r[kMinX] = px;
            maxX = false;
        } else {
            r[maxX ? kMaxX : kMinX] = px;
        }
        if (!maxY && py > r[kMaxY]) {
            r[kMinY] = r[kMaxY];
            r[kMaxY] = py;
            maxY = true;
        } else if (maxY && py < r[kMinY]) {
            r[kMaxY] = r[kMinY];
            r[kMinY] = py;
            maxY = false;
        } else {
            r[maxY ? kMaxY : kMinY] = py;
        }
        handle = maxY ? (maxX ? kUpperRight : kUpperLeft) : (maxX ? kLowerRight : kLowerLeft);
    } else if (handle == kRightEdge || handle == kLeftEdge) {
        const bool right = handle == kRightEdge;
        if (right && px < r[kMinX]) {
            r[kMaxX] = r[kMinX];
            r[kMinX] = px;
            handle = kLeftEdge;
        } else if (!right && px > r[kMaxX]) {
            r[kMinX] = r[kMaxX];
            r[kMaxX] = px;
            handle = kRightEdge;
        } else {
            r[right ? kMaxX : kMinX] = px;
        }
    } else if (handle == kTopEdge || handle == kBottomEdge) {
        const bool top = handle == kTopEdge;
        if (top && py < r[kMinY]) {
            r[kMaxY] = r[kMinY];
            r[kMinY] = py;
            handle = kBottomEdge;
        } else if (!top && py > r[kMaxY]) {
            r[kMinY] = r[kMaxY];
            r[kMaxY] = py;
            handle = kTopEdge;
        } else {
            r[top ? kMaxY : kMinY] = py;
        }
    } else if (handle == kInside) {
        r[kMinX] += px - m_vSecondPoint.x;
        r[kMaxX] += px - m_vSecondPoint.x;
        r[kMinY] += py - m_vSecondPoint.y;
        r[kMaxY] += py - m_vSecondPoint.y;
        m_vSecondPoint = m_vPickPoint;
    }
    if (handle >= kLowerLeft && handle <= kInside) {
        const std::array<std::pair<double, double>, 2> frame{std::pair{m_FrameBox.GetMin().x, m_FrameBox.GetMax().x},
                                                             {m_FrameBox.GetMin().y, m_FrameBox.GetMax().y}};
        for (std::size_t axis = 0; axis < 2; ++axis) {
            double& low = r[axis == 0 ? kMinX : kMinY];
            double& high = r[axis == 0 ? kMaxX : kMaxY];
            const auto [frameLow, frameHigh] = frame[axis];
            if (handle == kInside) {
                // The whole region keeps its size against the frame.
                const double size = high - low;
                if (high > frameHigh) {
                    high = frameHigh;
                    low = low < frameLow ? frameLow : frameHigh - size;
                } else if (low < frameLow) {
                    low = frameLow;
                    high = frameLow + size;
                }
            } else {
                high = std::min(high, frameHigh);
                low = std::max(low, frameLow);
            }
        }
    }
    m_nPickIndex = handle;
    writeFields();
    if (CCarvonaDoc* document = GetDocument()) {
        const bool known = handle >= kLowerLeft && handle <= kInside;
        document->SetCursorKind(known ? kHandleCursors[static_cast<std::size_t>(handle)] : -1);
    }
}

void CDetailPP3::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked())
        return;
    m_vSecondPoint = point;
    DragButtonDown(
        point, [this] { return hitTestHandle(); }, [this] { dragHandle(); });
}

void CDetailPP3::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked())
        return;
    DragMouseMove(
        point, [this] { return hitTestHandle(); }, [this] { dragHandle(); });
}

void CDetailPP3::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked())
        return;
    DragButtonUp(point, [this] { dragHandle(); });
}
