// The depth page.
#include "app/panels/CDetailPP4.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/DetailControls.h"
#include "app/panels/EditFocusFilter.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/panels/ViewCursor.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/TAVAISInfo.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/model/TAVWorkModel.h"
#include "core/model/TAVOpenGLAPI.h"
#include "math/TPMCircle.h"
#include "math/TPMPntsLine.h"
#include "platform/CNumber.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace detail_controls;

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
// Play allowed above an upper limit: with a limit of 100, validateStart still takes a start height
// of 100.004 and refuses 100.01.
constexpr double kSlackMm = 0.005;
constexpr double kPickToleranceMm = 0.5;
constexpr double kArcToleranceMm = 0.01;
// Closer than this, two heights count as one and the rotary hit test takes the start marker.
constexpr double kSameHeightMm = 1e-7;
constexpr double kClampClearanceMm = 0.05;
// Message kinds for ShowRangeError: this one when a height lies above the value reported, kAtLeast
// when it lies below it.
constexpr int kAtMost = 6;
constexpr int kAtLeast = 8;
constexpr int kTreeKindDepth = 4;
constexpr int kIdsApplyAll = 142;
constexpr int kIdsRegions = 143;
constexpr int kIdsHoles = 144;
constexpr int kIdsAskAll = 134;
constexpr int kIdsAskAllPath = 138;
constexpr int kIdsClampMargin = 42947;
constexpr int kIdsNoWhole = 42965;
constexpr std::int32_t kFlatPickMode = 4;
constexpr std::int32_t kRotaryPickMode = 6;

// The item the page edits: the current region of a milling process, the current hole of a
// drilling process; other processes read 0 and take nothing.
bool hasItem(const TAVProcess& p)
{
    switch (p.GetCutMode()) {
    case TAVProcess::CUTMODE_ROUGH:
    case TAVProcess::CUTMODE_FINISH:
        // An index of -1 or one equal to the count means no item, so a process with no regions
        // reads as having none.
        return p.GetCurrentRegionIdx() >= 0 && p.GetCurrentRegionIdx() < p.GetRegionCount();
    case TAVProcess::CUTMODE_DRILL:
        return p.GetCurrentHoleIndex() >= 0 && p.GetCurrentHoleIndex() < p.GetHoleCount();
    }
    return false;
}

// Depth mode as the page uses it: 0 selects the whole button, 1 and 2 the part button. A process
// without a current item also reads 0, so 0 does not prove that there is an item.
int itemMode(const TAVProcess& p)
{
    if (!hasItem(p))
        return 0;
    return p.GetCutMode() == TAVProcess::CUTMODE_DRILL ? p.GetHoleCutDepth(-1) : p.GetCutDepth(-1);
}

double itemStart(const TAVProcess& p)
{
    if (!hasItem(p))
        return 0.0;
    return p.GetCutMode() == TAVProcess::CUTMODE_DRILL ? p.GetHoleStartHeight(-1) : p.GetStartHeight(-1);
}

double itemEnd(const TAVProcess& p)
{
    if (!hasItem(p))
        return 0.0;
    return p.GetCutMode() == TAVProcess::CUTMODE_DRILL ? p.GetHoleEndHeight(-1) : p.GetEndHeight(-1);
}

// The three setters silently do nothing when there is no current item, so callers need no check of
// their own, but a value written this way then reads back as 0.
void setItemMode(TAVProcess& p, int mode)
{
    if (!hasItem(p))
        return;
    if (p.GetCutMode() == TAVProcess::CUTMODE_DRILL)
        p.SetHoleCutDepth(TAVProcess::TAVPRO_CUTDEPTH(mode), -1);
    else
        p.SetCutDepth(TAVProcess::TAVPRO_CUTDEPTH(mode), -1);
}

void setItemStart(TAVProcess& p, double v)
{
    if (!hasItem(p))
        return;
    if (p.GetCutMode() == TAVProcess::CUTMODE_DRILL)
        p.SetHoleStartHeight(v, -1);
    else
        p.SetStartHeight(v, -1);
}

void setItemEnd(TAVProcess& p, double v)
{
    if (!hasItem(p))
        return;
    if (p.GetCutMode() == TAVProcess::CUTMODE_DRILL)
        p.SetHoleEndHeight(v, -1);
    else
        p.SetEndHeight(v, -1);
}

} // namespace

CDetailPP4::CDetailPP4(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pWhole(new QRadioButton("全て(&A)", this)),
    m_pPart(new QRadioButton("一部(&P)", this)), m_pStart(new QLineEdit(this)), m_pEnd(new QLineEdit(this)),
    m_pApplyToAll(new QPushButton(this))
{
    gui::setControlId(m_pWhole, kIdWhole);
    gui::setControlId(m_pPart, kIdPart);
    gui::setControlId(m_pStart, kIdStart);
    gui::setControlId(m_pEnd, kIdEnd);
    gui::setControlId(m_pApplyToAll, kIdApplyToAll);
    // The group makes the two buttons exclude each other whatever their parent widget is; every
    // isChecked test on one button relies on that to know the state of the other.
    auto* group = new QButtonGroup(this);
    group->addButton(m_pWhole);
    group->addButton(m_pPart);
    auto* box = new QGroupBox("Z範囲", this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(m_pWhole, 0, 0);
    grid->addWidget(m_pPart, 0, 1);
    const std::array<QLineEdit*, 2> edits{m_pStart, m_pEnd};
    const std::array<int, 2> unitIds{kIdStartUnit, kIdEndUnit};
    const std::array<const char*, 2> captions{"開始高さ(&S)", "終了高さ(&E)"};
    for (std::size_t i = 0; i < 2; ++i) {
        edits[i]->setMaxLength(10);
        m_unitLabels[i] = new QLabel("mm", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        grid->addWidget(new QLabel(captions[i], this), static_cast<int>(i) + 1, 0);
        grid->addWidget(edits[i], static_cast<int>(i) + 1, 1);
        grid->addWidget(m_unitLabels[i], static_cast<int>(i) + 1, 2);
        // Captured by value in the lambdas below, because the loop variable is gone by the time a
        // signal arrives.
        const bool start = i == 0;
        // textChanged, unlike textEdited, also fires when the program sets a different text.
        // Marker drags count on this to reach onChanged, and code that fills the fields has to
        // reset the Apply button afterwards.
        connect(edits[i], &QLineEdit::textChanged, this, [this, start] { onChanged(start); });
        new panels::EditFocusFilter(
            edits[i], [this, start] { onFocusLost(start); }, /*selectOnFocusIn=*/false);
    }
    Body()->addWidget(box);
    Body()->addWidget(m_pApplyToAll);
    FixSize();
    // clicked comes from the user and not from setChecked, so selecting a button in code while
    // loading does not run these handlers.
    connect(m_pWhole, &QRadioButton::clicked, this, [this] { onWhole(); });
    connect(m_pPart, &QRadioButton::clicked, this, [this] { onPart(); });
    connect(m_pApplyToAll, &QPushButton::clicked, this, [this] { onApplyToAll(); });
}

bool CDetailPP4::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    selectOnly(m_pWhole);
    // Stays off until a process is loaded: LoadFromProcess decides through refreshApplyAllEnable
    // whether there is anything to copy to.
    m_pApplyToAll->setEnabled(false);
    return true;
}

void CDetailPP4::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

void CDetailPP4::updateApplyAllButton()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    // Rotary processes do not offer the copy, so the button is hidden for them and not merely
    // disabled.
    m_pApplyToAll->setVisible(process->Get4AxisMode() == 0);
    const int mode = process->GetCutMode();
    // Cut modes 0 and 1 work on regions and mode 2 on holes; any other mode puts an empty word in
    // place of the %s.
    const QString what = mode == 0 || mode == 1 ? LoadQString(kIdsRegions) : mode == 2 ? LoadQString(kIdsHoles) : "";
    m_pApplyToAll->setText(LoadQString(kIdsApplyAll).replace("%s", what));
}

void CDetailPP4::refreshApplyAllEnable()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    const int mode = process->GetCutMode();
    // Milling needs a cut range of 1 and a second region to copy to. Drilling only needs a second
    // hole: with 1 hole the button is off, with 2 it is on.
    const bool regions = (mode == 0 || mode == 1) && process->Get4AxisMode() == 0 && process->GetCutRange() == 1 &&
                         process->GetRegionCount() > 1;
    const bool holes = mode == 2 && process->GetHoleCount() > 1;
    m_pApplyToAll->setEnabled(regions || holes);
}

// The order matters: the model box is needed by LoadFromProcess, which in turn sets the rotary
// flag and the frame box that the preview range, pick mode and view preset depend on. The overlay
// ids have to be taken before the final redraw, or nothing is drawn.
bool CDetailPP4::OnSetActive()
{
    UpdateUnitLabels();
    updateApplyAllButton();
    // Lets onFocusLost validate again; OnKillActive sets the flag when the page is left.
    m_bSpare = false;
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    // Saved before the preset and the fit further down change the view.
    if (document != nullptr)
        document->SaveViewState(document->m_ApplyMatrix);
    if (file != nullptr && file->GetModel() != nullptr)
        m_ModelBox = file->GetModel()->GetDspMinMax();
    (void)LoadFromProcess();
    if (file != nullptr) {
        // clearPreview leaves the ids at -1 and both draw functions give up while the first id is
        // not positive, so each activation has to take them anew.
        for (int& id : m_flatIds)
            id = TAVAISInfo::GetAISIndexCount();
        for (int& id : m_rotaryIds)
            id = TAVAISInfo::GetAISIndexCount();
    }
    updatePreviewRange();
    if (document != nullptr) {
        document->SetPickMode(isRotary() ? kRotaryPickMode : kFlatPickMode);
        document->SuppressNextFit();
        document->SetViewPreset(isRotary() ? 2 : 1);
        document->SuppressNextFit();
        document->FitViewWithMargin(10.0);
    }
    redrawPreview();
    return CPanelDetail::OnSetActive();
}

// Fills the page from the shown process, but also writes to it: for depth modes 0 and 2 the stored
// heights are first brought up to date with the stock. Returns false, with the fields untouched,
// when no process is shown.
bool CDetailPP4::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (process == nullptr)
        return false;
    m_nRotaryMode = 0;
    m_dStartHeight = itemStart(*process);
    m_dEndHeight = itemEnd(*process);
    // A cut range of 0 ignores the stored angles and previews the full turn from 0 to 360 degrees.
    const bool whole = process->GetCutRange() == 0;
    m_dArcStart = whole ? 0.0 : process->GetStartAngle();
    m_dArcEnd = whole ? 360.0 : process->GetEndAngle();
    const TAVModel* model = file != nullptr ? file->GetModel() : nullptr;
    const TAVWorkModel* stock = file != nullptr ? file->GetWorkModel() : nullptr;
    const bool rotary = process->Get4AxisMode() != 0;
    if (rotary) {
        m_nRotaryMode = 1;
        double inner = 0.0;
        // Only the outer radius is kept. Without a model the member holds on to its previous
        // value.
        if (model != nullptr)
            model->GetDspInOutR(inner, m_dOuterRadius);
        m_dWholeRadius = m_dOuterRadius;
    }
    // A process without a frame is limited by the model, not by the process shown before.
    m_FrameBox = process->GetMolderFlask() != nullptr ? process->GetMolderFlask()->GetUnderMinMax() : m_ModelBox;
    if (file != nullptr)
        process->UpdateModel(file);
    if (rotary && stock != nullptr)
        m_dWorkRadius = stock->GetWorkRadius();
    const int mode = itemMode(*process);
    // Modes 0 and 2 do not keep a typed start height: it follows the top of the current stock.
    // Mode 1 keeps both heights as the user entered them.
    if (mode == 2 || mode == 0) {
        if (stock != nullptr)
            setItemStart(*process, stock->GetDspMinMax().GetMax().z);
        // Rotary heights are radii around the axis, so the work radius replaces the Z value just
        // written.
        if (rotary) {
            setItemStart(*process, m_dWorkRadius);
            m_dWholeRadius = m_dWorkRadius;
        } else if (mode == 2) {
            // Down to zero: a ball tool's centre stops its radius lower.
            setItemEnd(*process, process->GetToolType() == 1 ? -process->GetCornerR() : 0.0);
        }
    }
    // Read back from the process instead of reusing the members above, since the steps in between
    // may have changed the stored heights.
    const double start = itemStart(*process);
    const double end = itemEnd(*process);
    if (mode == 1 || mode == 2) {
        selectOnly(m_pPart);
        SetEditLength(kIdStart, &start);
        SetEditLength(kIdEnd, &end);
        m_pStart->setEnabled(true);
        m_pEnd->setEnabled(true);
        refreshApplyAllEnable();
    } else {
        selectOnly(m_pWhole);
        SetEditLength(kIdStart, &start);
        SetEditLength(kIdEnd, &end);
        enable({m_pStart, m_pEnd, m_pApplyToAll}, false);
    }
    // Has to come last: filling the fields raises textChanged, and onChanged would leave Apply
    // enabled for a process that was only loaded.
    EnableApply(false);
    return true;
}

// Writes the page into the current item without checking the heights; callers do that beforehand.
// The tool path is dropped first, as it was computed for the old depth. A process stored with mode
// 2 becomes mode 1 here, because the part button stands for both.
void CDetailPP4::saveDepthToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    const bool round = true;
    m_dStartHeight = GetEditLength(kIdStart, &round);
    m_dEndHeight = GetEditLength(kIdEnd, &round);
    setItemMode(*process, m_pPart->isChecked() ? 1 : 0);
    setItemStart(*process, m_dStartHeight);
    setItemEnd(*process, m_dEndHeight);
}

// Compares the page with what the process holds, so it has to run before anything writes to that
// process. With the part button on, a stored mode of 0 is a change whatever the heights are; modes
// 1 and 2 count as changed only when a height differs by the tolerance or more. With the whole
// button on, a stored mode of 1 or 2 is the change.
void CDetailPP4::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    const int mode = itemMode(*process);
    if (m_pPart->isChecked()) {
        const bool round = true;
        m_bModified = mode == 0 ||
                      std::fabs(GetEditLength(kIdStart, &round) - itemStart(*process)) >= kChangeTolerance ||
                      std::fabs(GetEditLength(kIdEnd, &round) - itemEnd(*process)) >= kChangeTolerance;
    } else {
        m_bModified = mode == 1 || mode == 2;
    }
}

// Checks the start height against the machine stroke and then against the end height; equal
// heights pass. On refusal the field gets back m_dFieldStart, the value last read by
// readHeightFields, not the one stored in the process.
bool CDetailPP4::validateStart()
{
    const bool round = true;
    double stroke[3] = {0.0, 0.0, 0.0};
    if (const CUserSettings* settings = panels::appSettings())
        settings->GetStroke(stroke);
    const double start = GetEditLength(kIdStart, &round);
    const double end = GetEditLength(kIdEnd, &round);
    // A rotary height is a radius, so only half the Y stroke is available: a Y stroke of 200
    // allows 100, and a start of 100.01 is refused with 100 as the reported value.
    const double limit = isRotary() ? stroke[1] * 0.5 : stroke[2];
    int kind = 0;
    double value = 0.0;
    if (start > limit + kSlackMm) {
        kind = kAtMost;
        value = limit;
    } else if (start < end) {
        kind = kAtLeast;
        value = end;
    }
    return kind == 0 || refuseHeight(kIdStart, m_dFieldStart, m_pStart, kind, value);
}

bool CDetailPP4::refuseHeight(int id, const double& stored, QLineEdit* edit, int kind, double value)
{
    SetEditLength(id, &stored);
    // The button state is cleared before the message appears, so the page does not go on treating
    // the mouse as pressed after it.
    m_bButtonDown = false;
    const int unit = kUnitLength;
    (void)ShowRangeError(kind, &value, &value, &unit);
    // Focus returns only after the message, so the field is validated again when the user next
    // leaves it.
    edit->setFocus();
    return false;
}

// The counterpart of validateStart: the end height may not go below the lower limit nor above the
// start height, and a refusal restores m_dFieldEnd.
bool CDetailPP4::validateEnd()
{
    const bool round = true;
    double stroke[3] = {0.0, 0.0, 0.0};
    if (const CUserSettings* settings = panels::appSettings())
        settings->GetStroke(stroke);
    const double start = GetEditLength(kIdStart, &round);
    const double end = GetEditLength(kIdEnd, &round);
    // A radius cannot go below the axis, so the rotary limit is 0; otherwise the Z stroke counts
    // downwards, for example -100 for a stroke of 100.
    const double limit = isRotary() ? 0.0 : -stroke[2];
    int kind = 0;
    double value = 0.0;
    if (end < limit) {
        kind = kAtLeast;
        value = limit;
    } else if (end > start) {
        kind = kAtMost;
        value = start;
    }
    return kind == 0 || refuseHeight(kIdEnd, m_dFieldEnd, m_pEnd, kind, value);
}

void CDetailPP4::onFocusLost(bool start)
{
    // No check while the page is inactive, when a message would pull the user back to it, nor
    // during a marker drag, where onChanged limits the values instead.
    if (m_bSpare || m_bViewDrag)
        return;
    // A refusal has already restored the field. On success the redraw reads the fields into
    // m_dFieldStart and m_dFieldEnd, so an accepted height becomes the one a later refusal puts
    // back.
    if (start ? validateStart() : validateEnd()) {
        redrawPreview();
        EnableApply(true);
    }
}

// Takes two routes. Typed text is only filtered, since a half-typed number must not be judged; the
// range check and redraw wait for onFocusLost. During a marker drag the value is limited silently
// and the preview follows at once.
void CDetailPP4::onChanged(bool start)
{
    QLineEdit* edit = start ? m_pStart : m_pEnd;
    if (!m_bViewDrag) {
        (void)FilterNumericEdit(edit, 0, -1);
        EnableApply(true);
        return;
    }
    const bool round = true;
    const double v = GetEditLength(start ? kIdStart : kIdEnd, &round);
    if (start) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (CUserSettings* settings = panels::appSettings())
            (void)settings->GetMaxWorkSize(x, y, z);
        // While dragging, the start is limited by the largest work size and not by the stroke: a
        // rotary work size of 120 in Y gives 60.005.
        const double limit = (isRotary() ? y * 0.5 : z) + kSlackMm;
        if (v > limit) {
            // Setting the text comes back into this function through textChanged, so this call
            // ends here instead of going on with the old value.
            SetEditLength(kIdStart, &limit);
            return;
        }
    } else {
        double stroke[3] = {0.0, 0.0, 0.0};
        if (const CUserSettings* settings = panels::appSettings())
            settings->GetStroke(stroke);
        const double limit = isRotary() ? 0.0 : kSlackMm - stroke[2];
        if (v < limit) {
            SetEditLength(kIdEnd, &limit);
            return;
        }
    }
    redrawPreview();
    EnableApply(true);
}

void CDetailPP4::onWhole()
{
    enable({m_pStart, m_pEnd, m_pApplyToAll}, false);
    TAVProcess* process = ShownProcess();
    // Going back to the whole depth is a change only if the process holds another mode, so
    // clicking the button already in force does not enable Apply.
    if (process != nullptr && itemMode(*process) != 0)
        EnableApply(true);
    if (process != nullptr && isRotary() && GetDocument() != nullptr)
        process->UpdateMolderFlask(GetDocument()->GetTAVFile());
    redrawPreview();
    // With the whole depth the mouse handlers return before any hit test, so a marker cursor still
    // showing has to be reset here.
    if (CCarvonaDoc* document = GetDocument())
        document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode(), -1));
}

void CDetailPP4::onPart()
{
    enable({m_pStart, m_pEnd}, true);
    refreshApplyAllEnable();
    TAVProcess* process = ShownProcess();
    // Mode 2 enables Apply as well, because saving would turn it into mode 1.
    if (process != nullptr && itemMode(*process) != 1)
        EnableApply(true);
    if (process != nullptr && isRotary() && GetDocument() != nullptr)
        process->UpdateMolderFlask(GetDocument()->GetTAVFile());
    redrawPreview();
}

// Validates, asks, writes the page to the current item and then copies that item's stored values
// to all others. Copying from the process and not from the fields gives every item exactly what
// the current one holds.
void CDetailPP4::onApplyToAll()
{
    TAVProcess* process = ShownProcess();
    // The checks stop at the first refusal, so the user sees one range message at a time.
    if (process == nullptr || !validateStart() || !validateEnd())
        return;
    // The question differs when a tool path exists, since saveDepthToProcess is going to discard
    // it. Cancel is the default answer.
    const bool path = process->GetCLPath() != nullptr;
    if (BusyMessageBox(path ? kIdsAskAllPath : kIdsAskAll, gui::MB_OKCANCEL | gui::MB_ICONQUESTION, /*helpId=*/0,
                       gui::DefaultButton::Second) != gui::IDOK)
        return;
    saveDepthToProcess(process);
    RefreshModified();
    const auto mode = TAVProcess::TAVPRO_CUTDEPTH(itemMode(*process));
    if (process->GetCutMode() == TAVProcess::CUTMODE_DRILL)
        process->SetAllHoleCutDepth(mode, itemStart(*process), itemEnd(*process));
    else
        process->SetAllCutDepth(mode, itemStart(*process), itemEnd(*process));
    m_bModified = true;
    EnableApply(false);
    (void)LoadFromProcess();
    redrawPreview();
    if (Owner() != nullptr) {
        const int kind = kTreeKindDepth;
        Owner()->RefreshSubItem(process, &kind);
    }
}

// The clamp check comes first, so the user is not asked about losing paths for heights that would
// be refused anyway. Answering no to that question also throws away the edits on the page, because
// the fields are reloaded from the process.
bool CDetailPP4::OnApply()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr || CheckClampCollision() == 1)
        return false;
    CCarvonaDoc* document = GetDocument();
    if (document != nullptr && document->ConfirmClearPaths(process, true) == gui::IDNO) {
        (void)LoadFromProcess();
        m_bModified = false;
        EnableApply(false);
        return false;
    }
    saveDepthToProcess(process);
    m_bModified = false;
    EnableApply(false);
    // Only milling processes have their frame recomputed from the new heights; the views are
    // redrawn after that so they show it.
    if ((process->GetCutMode() == 0 || process->GetCutMode() == 1) && document != nullptr) {
        process->UpdateMolderFlask(document->GetTAVFile());
        document->RedrawViews();
    }
    return CPanelDetail::OnApply();
}

bool CDetailPP4::CheckBeforeWrite(TAVProcess* process)
{
    (void)process;
    return CheckClampCollision() != 1;
}

// Puts the current item back to mode 0, from the top of the stock (or of the model when there is
// no stock) down to the bottom of the frame box.
void CDetailPP4::resetItemToWholeDepth()
{
    TAVProcess* process = LeavingProcess();
    CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (process == nullptr)
        return;
    const TAVWorkModel* stock = file != nullptr ? file->GetWorkModel() : nullptr;
    setItemMode(*process, 0);
    setItemStart(*process, stock != nullptr ? stock->GetDspMinMax().GetMax().z : m_ModelBox.GetMax().z);
    setItemEnd(*process, m_FrameBox.GetMin().z);
}

bool CDetailPP4::OnKillActive()
{
    if (Owner() != nullptr && !Owner()->IsProcessItemCurrent()) {
        // Must precede resetItemToWholeDepth, which sets the stored mode to 0; compared
        // afterwards, a switch from part to whole would no longer show as a change.
        RefreshModified();
        if (m_pWhole->isChecked())
            resetItemToWholeDepth();
        // A false return stops the leave before the preview is removed, so the page stays usable
        // as it was.
        if (!AskApplyOnLeave(LeavingProcess()))
            return false;
        Owner()->RefreshCurrentSubItem(0);
    } else {
        // The process item itself is still current, so leaving the page drops the flag and asks
        // nothing.
        m_bModified = false;
    }
    if (CCarvonaDoc* document = GetDocument())
        document->m_PickLineA.shown = false;
    clearPreview();
    // From here on a late focus loss in one of the fields is ignored until the page is activated
    // again.
    m_bSpare = true;
    return CPanelDetail::OnKillActive();
}

// Depth over which an inclined wall spreads. Rotary, it runs from the model's outer radius to the
// end height, or to the axis for the whole depth: a radius of 50 with an end of 20 gives 30, and
// an end of 60 gives 0, not -10. It uses m_dFieldEnd, so readHeightFields has to run first.
double CDetailPP4::slopeDepth() const
{
    double depth = 0.0;
    if (isRotary())
        depth = m_dOuterRadius - (m_pPart->isChecked() ? m_dFieldEnd : 0.0);
    else
        depth = m_ModelBox.GetMax().z - m_ModelBox.GetMin().z;
    return std::max(depth, 0.0);
}

// Extent of the frame along X: the model box plus the margins, widened on both sides by the run of
// the slope. With a model from 0 to 100, margins of 5, a slope of 45 degrees and a depth of 30,
// the range is -35 to 135; a slope of 0 leaves -5 to 105.
void CDetailPP4::frameXRange(double left, double right, double slopeDeg, double& low, double& high) const
{
    low = m_ModelBox.GetMin().x - left;
    high = m_ModelBox.GetMax().x + right;
    if (slopeDeg > 0.0) {
        const double widen = std::tan(slopeDeg * kRadPerDeg) * slopeDepth();
        low -= widen;
        high += widen;
    }
}

int CDetailPP4::CheckClampCollision()
{
    const TAVProcess* process = ShownProcess();
    CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVWorkModel* stock = file != nullptr ? file->GetWorkModel() : nullptr;
    if (process == nullptr || stock == nullptr || !process->GetSlopeFlag() || process->Get4AxisMode() == 0)
        return 0;
    // A flat wall adds nothing to the frame: nothing to divide by, nothing to check.
    const double angle = process->GetSlopeAngle();
    // Written as a negated comparison so that a NaN angle is turned away too.
    if (!(angle > 0.0))
        return 0;
    (void)readHeightFields();
    const bool part = m_pPart->isChecked();
    double low = 0.0;
    double high = 0.0;
    double low0 = 0.0;
    double high0 = 0.0;
    frameXRange(process->GetMgnLeft(), process->GetMgnRight(), angle, low, high);
    // The same range without the slope: the distance from it to the clamp is the room left for the
    // inclined wall.
    frameXRange(process->GetMgnLeft(), process->GetMgnRight(), 0.0, low0, high0);
    const double tangent = std::tan(angle * kRadPerDeg);
    double c = 0.0;
    double value = 0.0;
    // Dividing the free distance by the tangent gives the depth at which the wall reaches the
    // clamp; this is added to the end height, less the clearance. With low0 = -5, a clamp at -25,
    // 45 degrees and an end of 20 the value is 20 + 20 - 0.05 = 39.95. The high side is tested
    // only when the low side is free.
    if (stock->IsCollisionClamp(low, c))
        value = (low0 - c) / tangent + m_dFieldEnd - kClampClearanceMm;
    else if (stock->IsCollisionClamp(high, c))
        value = (c - high0) / tangent + m_dFieldEnd - kClampClearanceMm;
    else
        return 0;
    std::string text;
    if (part) {
        const LengthFormat format = UserLengthFormat();
        text = platform::formatC(LoadString(kIdsClampMargin).c_str(), format.format(value, /*convert=*/true).c_str(),
                                 format.unitText().c_str());
    } else {
        // The whole depth cannot be had here: the first line of the clamp message and why.
        const std::string clamp = LoadString(kIdsClampMargin);
        // If the message has no line break, find returns npos and substr keeps the whole text.
        text = clamp.substr(0, clamp.find('\n')) + "\n" + LoadString(kIdsNoWhole);
    }
    (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
    return 1;
}

// ---- The preview ----

bool CDetailPP4::readHeightFields()
{
    // An empty field makes the read fail and leaves its member at the last value. The start is
    // stored before the end is looked at, so a false result can still have updated m_dFieldStart.
    if (m_pStart->text().isEmpty())
        return false;
    const bool round = true;
    m_dFieldStart = GetEditLength(kIdStart, &round);
    if (m_pEnd->text().isEmpty())
        return false;
    m_dFieldEnd = GetEditLength(kIdEnd, &round);
    return true;
}

// Sets the X limits of the flat preview; the rotary one does not use them. It reads m_FrameBox, so
// LoadFromProcess has to come first. In cases not covered the previous limits remain.
void CDetailPP4::updatePreviewRange()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr || process->Get4AxisMode() != 0)
        return;
    const int mode = process->GetCutMode();
    if (mode == 0 || mode == 1) {
        if (process->GetCutRange() == 0 || !hasItem(*process)) {
            m_dPreviewLeft = m_FrameBox.GetMin().x;
            m_dPreviewRight = m_FrameBox.GetMax().x;
        } else {
            m_dPreviewLeft = process->GetMinX(-1);
            m_dPreviewRight = process->GetMaxX(-1);
        }
    } else if (mode == 2 && hasItem(*process)) {
        // A hole is shown as wide as the tool: a position of 30 and a diameter of 6 give 27 to 33.
        m_dPreviewLeft = process->GetHolePositionX(-1) - process->GetToolDia() / 2.0;
        m_dPreviewRight = process->GetHolePositionX(-1) + process->GetToolDia() / 2.0;
    }
}

void CDetailPP4::redrawPreview()
{
    if (isRotary())
        drawRotaryPreview(false);
    else
        drawFlatPreview(false);
}

// Removes the overlays but keeps the ids, so the next draw can use the same ones. Single removals
// do not redraw; one redraw at the end covers them all.
void CDetailPP4::removePreview(std::array<int, 4>& ids)
{
    CCarvonaDoc* document = GetDocument();
    if (document == nullptr)
        return;
    for (int id : ids) {
        if (id > 0)
            document->RemoveOverlay(static_cast<std::uint32_t>(id), /*redraw=*/false);
    }
    m_preview.clear();
    document->RedrawViews();
}

void CDetailPP4::clearPreview()
{
    CCarvonaDoc* document = GetDocument();
    if (isRotary()) {
        removePreview(m_rotaryIds);
        if (TAVProcess* process = LeavingProcess(); process != nullptr && document != nullptr)
            process->UpdateMolderFlask(document->GetTAVFile());
    } else {
        removePreview(m_flatIds);
    }
    if (document != nullptr)
        document->RedrawViews();
    // The ids are reset only after the removal that needs them. At -1 they keep both draw
    // functions from drawing until OnSetActive takes new ones.
    for (int& id : m_flatIds)
        id = -1;
    for (int& id : m_rotaryIds)
        id = -1;
    ClearOverlays();
}

// Draws a rectangle in the plane of the model's largest Y: two side lines and the two height
// markers. The old preview goes first, so an empty height field leaves no preview instead of an
// outdated one.
void CDetailPP4::drawFlatPreview(bool erase)
{
    removePreview(m_flatIds);
    CCarvonaDoc* document = GetDocument();
    if (erase || document == nullptr || m_flatIds[0] <= 0)
        return;
    double top = 0.0;
    double bottom = 0.0;
    if (m_pPart->isChecked()) {
        if (!readHeightFields())
            return;
        top = m_dFieldStart;
        bottom = m_dFieldEnd;
    } else {
        const TAVFile* file = document->GetTAVFile();
        const TAVWorkModel* stock = file != nullptr ? file->GetWorkModel() : nullptr;
        top = stock != nullptr ? stock->GetDspMinMax().GetMax().z : m_ModelBox.GetMax().z;
        bottom = m_FrameBox.GetMin().z;
    }
    const double y = m_ModelBox.GetMax().y;
    const auto add = [&](std::size_t slot, TPMVec3D a, TPMVec3D b, std::uint32_t colour) {
        TPMPntsLine line;
        line.AddPoint(a);
        line.AddPoint(b);
        // Splits 0xRRGGBB into bytes: 0xFFB0FF becomes 255, 176, 255.
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour)};
        document->AddOverlayPolyline(static_cast<std::uint32_t>(m_flatIds[slot]), line, rgb, kPreviewWidth,
                                     /*redraw=*/false);
        m_preview.push_back({{a, b}, colour});
    };
    add(0, TPMVec3D(m_dPreviewLeft, y, top), TPMVec3D(m_dPreviewLeft, y, bottom), kSideColour);
    add(1, TPMVec3D(m_dPreviewRight, y, top), TPMVec3D(m_dPreviewRight, y, bottom), kSideColour);
    add(2, TPMVec3D(m_dPreviewLeft, y, top), TPMVec3D(m_dPreviewRight, y, top), kMarkerColour);
    add(3, TPMVec3D(m_dPreviewLeft, y, bottom), TPMVec3D(m_dPreviewRight, y, bottom), kMarkerColour);
    const double corner1[3] = {m_dPreviewLeft, y, top};
    const double corner2[3] = {m_dPreviewRight, y, bottom};
    document->SetPickLineA(corner1, corner2, kMarkerColour);
}

// Draws the outer and inner arcs of the cut and the two lines joining their ends. Both fields must
// be filled even for the whole depth, where their values are then replaced by the work radius and
// 0.
void CDetailPP4::drawRotaryPreview(bool erase)
{
    removePreview(m_rotaryIds);
    CCarvonaDoc* document = GetDocument();
    if (erase || document == nullptr || m_rotaryIds[0] <= 0 || !readHeightFields())
        return;
    double outer = m_dFieldStart;
    double inner = m_dFieldEnd;
    if (!m_pPart->isChecked()) {
        const TAVFile* file = document->GetTAVFile();
        if (file != nullptr && file->GetWorkModel() != nullptr)
            m_dWholeRadius = file->GetWorkModel()->GetWorkRadius();
        outer = m_dWholeRadius;
        inner = 0.0;
    }
    // A span of more than one turn is cut to a single full circle: 350 to 730 spans 380 and is
    // drawn from 0 to 360, while 350 to 370 is drawn as given.
    const bool full = m_dArcEnd - m_dArcStart > 360.0;
    const auto arc = [&](double radius) {
        TPMCircle circle(TPMVec3D(0, 0, 0), radius, TPMVec3D(0, 0, 1), /*ccw=*/true);
        circle.SetArc(full ? 0.0 : m_dArcStart * kRadPerDeg, full ? 2.0 * std::numbers::pi : m_dArcEnd * kRadPerDeg,
                      /*clockwise=*/false);
        TPMPntsLine line;
        circle.GetPolyLine(kArcToleranceMm, line);
        return line;
    };
    std::array<TPMPntsLine, 4> lines{arc(outer), arc(inner), TPMPntsLine(), TPMPntsLine()};
    // The joining lines need the first and last points of both arcs; when either arc yields no
    // points they stay empty.
    if (lines[0].GetSize() > 0 && lines[1].GetSize() > 0) {
        lines[2].AddPoint(lines[0].GetPoint(0));
        lines[2].AddPoint(lines[1].GetPoint(0));
        lines[3].AddPoint(lines[0].GetPoint(lines[0].GetSize() - 1));
        lines[3].AddPoint(lines[1].GetPoint(lines[1].GetSize() - 1));
    }
    // The arcs are built in the XY plane around Z. The turn about Y brings their axis onto X,
    // which matches the hit test, where a radius is measured in Y and Z.
    TPMTrsf frame = TAVOpenGLAPI::GetYRotateMatrix(90.0);
    frame.NextTransform(TAVOpenGLAPI::GetXRotateMatrix(180.0));
    const std::array<std::uint32_t, 4> colours{0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF};
    for (std::size_t i = 0; i < 4; ++i) {
        lines[i].Transform(frame);
        // Filled after the transform, so Preview() returns the points as drawn.
        PreviewLine drawn{{}, colours[i]};
        for (int p = 0; p < lines[i].GetSize(); ++p)
            drawn.points.push_back(lines[i].GetPoint(p));
        m_preview.push_back(std::move(drawn));
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colours[i] >> 16),
                                     static_cast<std::uint8_t>(colours[i] >> 8), static_cast<std::uint8_t>(colours[i])};
        document->AddOverlayPolyline(static_cast<std::uint32_t>(m_rotaryIds[i]), lines[i], rgb, kPreviewWidth,
                                     /*redraw=*/false);
    }
    document->RedrawViews();
}

// Sets m_nPickIndex to 0 for the start marker, 1 for the end marker or -1 for none, and adjusts
// the cursor. Returns true when a marker was hit.
bool CDetailPP4::hitTestHeightMarker()
{
    CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (file == nullptr || !readHeightFields())
        return false;
    // The pick distance goes through the view scale, so it depends on the current zoom and is not
    // a fixed length on the model.
    const double tol = file->GetToleranceInVeiwScale(kPickToleranceMm);
    m_dDragRadius = 0.0;
    m_nPickIndex = -1;
    if (!isRotary()) {
        const double z = m_vPickPoint.z;
        if (std::fabs(z - m_dFieldStart) < tol)
            m_nPickIndex = 0;
        else if (std::fabs(z - m_dFieldEnd) < tol)
            m_nPickIndex = 1;
        if (m_nPickIndex >= 0) {
            if (!m_bButtonDown)
                document->SetCursorKind(0);
            return true;
        }
    } else {
        const TPMVec3D across(0.0, m_vPickPoint.y, m_vPickPoint.z);
        const double r = std::hypot(m_vPickPoint.y, m_vPickPoint.z);
        m_dDragRadius = r;
        // Both tests run, so when both markers are in reach the end wins: with a tolerance of 0.5,
        // heights of 20.4 and 20 and a pick at 20.2, the index is 1.
        if (std::fabs(r - m_dFieldStart) < tol)
            m_nPickIndex = 0;
        if (std::fabs(r - m_dFieldEnd) < tol)
            m_nPickIndex = 1;
        // Heights on top of each other: the start marker is the one taken.
        if (m_nPickIndex >= 0 && std::fabs(m_dFieldStart - m_dFieldEnd) < kSameHeightMm)
            m_nPickIndex = 0;
        if (m_nPickIndex >= 0) {
            if (m_bButtonDown) {
                document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode(), -1));
            } else {
                // The cursor follows the direction of the pick around the axis, as the marker is
                // dragged radially. At y = 10, z = 10 the angle is 45 degrees with equal signs,
                // giving kind 2; at y = 10, z = -10 it gives kind 3.
                const double a = across.GetBetweenAng(TPMVec3D(0.0, m_vPickPoint.y, 0.0));
                const bool sameSign = (m_vPickPoint.y >= 0.0) == (m_vPickPoint.z >= 0.0);
                document->SetCursorKind(a < 22.5 ? 1 : a < 67.5 ? (sameSign ? 2 : 3) : 0);
            }
            return true;
        }
    }
    if (!m_bButtonDown)
        document->SetCursorKind(-1);
    document->SetCursorKind(panels::cursorOfMouseMode(document->GetMouseMode(), document->m_nCursorKind));
    return false;
}

// Moves the picked height by writing to the fields only; the resulting textChanged lets onChanged
// limit the value and redraw.
void CDetailPP4::dragHeightMarker()
{
    if (!readHeightFields())
        return;
    // Local copies are needed: each SetEditLength below can come back through onChanged and
    // redrawPreview, which read the fields into the members again.
    const double s = m_dFieldStart;
    const double e = m_dFieldEnd;
    if (!isRotary()) {
        const double z = m_vPickPoint.z;
        if (m_nPickIndex == 0) {
            if (e <= z) {
                SetEditLength(kIdStart, &z);
            } else {
                // Dragged past the end height, the markers swap roles so that start never falls
                // below end. With start 10 and end 0, dragging the start to -5 gives start 0 and
                // end -5, and the drag goes on with the end marker.
                SetEditLength(kIdStart, &e);
                SetEditLength(kIdEnd, &z);
                m_nPickIndex = 1;
            }
        } else if (m_nPickIndex == 1) {
            if (z <= s) {
                SetEditLength(kIdEnd, &z);
            } else {
                SetEditLength(kIdEnd, &s);
                SetEditLength(kIdStart, &z);
                m_nPickIndex = 0;
            }
        }
        return;
    }
    const double r = m_dDragRadius;
    if (m_nPickIndex == 0) {
        // Rotary heights do not swap: the start stops at the end radius.
        const double v = std::max(r, e);
        SetEditLength(kIdStart, &v);
    } else if (m_nPickIndex == 1) {
        // The smallest of the outer radius, the pointer radius and the start: with an outer radius
        // of 40, a start of 50 and the pointer at 45, the end stops at 40.
        const double v = m_dOuterRadius < s && m_dOuterRadius < r ? m_dOuterRadius : std::min(r, s);
        SetEditLength(kIdEnd, &v);
    }
}

void CDetailPP4::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    // With the whole depth there are no heights to drag, so all three mouse handlers return at
    // once.
    if (m_pWhole->isChecked())
        return;
    DragButtonDown(
        point, [this] { return hitTestHeightMarker(); }, [this] { dragHeightMarker(); });
}

void CDetailPP4::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked())
        return;
    // Apart from this line only the hit test sets the radius, and dragHeightMarker takes it from
    // the member, so it has to follow the pointer before the drag step runs.
    if (m_bButtonDown && isRotary())
        m_dDragRadius = std::hypot(point.y, point.z);
    DragMouseMove(
        point, [this] { return hitTestHeightMarker(); }, [this] { dragHeightMarker(); });
}

void CDetailPP4::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    (void)window;
    if (m_pWhole->isChecked())
        return;
    DragButtonUp(point, [this] { dragHeightMarker(); });
}
