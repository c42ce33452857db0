// The "3rd" page's stock: the smallest stock that holds the model and the process frames on the
// configured machine, the block or cylinder set-up, the material list and the model placement.
#include "app/panels/CMainPP3.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/Units.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/model/TAVWorkModel.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIdsStockTooLarge = 43033;
/// Slack of the minimum-size comparisons (mm).
constexpr double kMinimumSlackMm = 0.001;
// Ten times tighter than the slack above: a stock may fall a little short of the minimum, but the
// machine's limit leaves less room.
constexpr double kMachineSlackMm = 0.0001;
/// The built-in material the page falls back on, and its position when the list lacks it.
constexpr std::int32_t kDefaultBaseMaterial = 4;
constexpr int kDefaultMaterialPosition = 5;
/// The tool level of a job without processes: every material up to the machine's level.
constexpr int kNoToolLevel = 200;

/// A length rounded to what the display shows, back in mm.
double roundToDisplay(double mm, bool inch)
{
    // The result is a length the user can type exactly. In inch display 10 mm is 0.393701 inch,
    // rounds to 0.3937 and comes back as 9.99998 mm.
    return inch ? RoundToPlaces(mm / kMmPerInch, 4) * kMmPerInch : RoundTo2Places(mm);
}

bool isJewelleryOr11(const CMachineConfig& machine)
{
    return machine.IsMachineId9or10() || machine.IsMachineId11();
}

} // namespace

// Merges the frames of all processes into one box and finds the largest left margin, which is
// never below 0. False means there are no processes; true does not promise a frame, as processes
// without one add only their margin.
bool CMainPP3::GetProcessFrameBox(TPMBox3D& box, double& maxLeftMargin)
{
    box = TPMBox3D();
    maxLeftMargin = 0.0;
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (project == nullptr || project->GetProcessNumber() == 0)
        return false;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        const TAVProcess* process = project->GetProcess(i);
        if (process == nullptr)
            continue;
        if (const TAVMolderFlask* frame = process->GetMolderFlask())
            box.Merge(process->Get4AxisMode() != 0 ? frame->GetUnderMinMax() : frame->GetDspMinMax());
        maxLeftMargin = std::max(maxLeftMargin, process->GetMgnLeft());
    }
    return true;
}

// Works out the smallest stock in mm, unrounded, from the process frames, the model and the
// configured machine. A rotary machine adds clamp lengths and a table machine adds room around the
// frames; some machines need a stock symmetrical about the origin instead. The stock's clamp type
// and lengths must already be set, as SetUpStockShape does.
TPMVec3D CMainPP3::GetRequiredStockSize()
{
    TPMBox3D frames;
    double maxLeftMargin = 0.0;
    (void)GetProcessFrameBox(frames, maxLeftMargin);
    TAVFile* file = job();
    const TPMBox3D model =
        file != nullptr && file->GetModel() != nullptr ? file->GetModel()->GetDspMinMax() : TPMBox3D();
    const CMachineConfig machine = panels::configuredMachineCopy();
    const TPMVec3D& fMin = frames.GetMin();
    const TPMVec3D& fMax = frames.GetMax();
    // The longer reach from the origin on each axis. A frame from -12 to 20 gives 20, and a stock
    // centred on the origin must then be 40 long, not the 32 the frame itself measures.
    const double hx = std::max(std::fabs(fMin.x), fMax.x);
    const double hy = std::max(std::fabs(fMin.y), fMax.y);
    const double hz = std::max(std::fabs(fMin.z), fMax.z);
    const double wx = std::max(std::fabs(fMin.x), std::fabs(fMax.x));
    double x = 0.0;
    double y = 0.0;
    double z = model.GetRange(2);

    if (machine.HasRotaryUnit()) {
        x = frames.GetRange(0);
        y = model.GetRange(1);
        const TAVWorkModel* work = stock();
        // Without a stock there are no clamp lengths to add, so the plain ranges are returned.
        if (work == nullptr)
            return {x, y, z};
        const double lc = work->GetLeftClampLegth();
        const double rc = work->GetRightClampLegth();
        // The frame's longer reach on both sides plus both clamps: with a reach of 20 and clamps
        // of 10 and 15 this is 40 + 25 + 0.01 = 65.01.
        const double bothClamps = 2.0 * wx + rc + lc + 0.01;
        if (!isJewelleryOr11(machine)) {
            // With clamp type 1 only the left clamp and the reach to the left count: a frame
            // starting at -20 with a clamp of 10 needs 50.005. A clamp type other than 1 or 2
            // keeps the frame's own length.
            if (work->GetWorkClampType() == 1)
                x = 2.0 * std::fabs(fMin.x) + lc + 0.005;
            else if (work->GetWorkClampType() == 2)
                x = bothClamps;
            return {x, y, z};
        }
        // On these machines Y and Z are always twice the reach, replacing the model's ranges taken
        // above; the switch then settles X and for some units enlarges Y.
        const double x1 = 2.0 * hx;
        y = 2.0 * hy;
        z = 2.0 * hz;
        switch (machine.rotation_id) {
        case 21:
        case 13:
        case 26:
            x = bothClamps;
            break;
        case 7:
        case 9:
        case 23:
            // The frames may be smaller than the model, so X and Y are raised to the model's own
            // ranges where needed.
            x = std::max(x1, model.GetRange(0));
            y = std::max(2.0 * hy, model.GetRange(1));
            break;
        case 8:
        case 10:
        case 24:
            // A frame reaching past the unit's chuck needs the whole length the unit holds.
            x = fMin.x < -18.001 ? 38.0 : std::max(x1, model.GetRange(0));
            y = std::max(2.0 * hy, model.GetRange(1));
            break;
        case 11:
        case 25:
            // Built from the model instead of the frames, with the largest left margin of all
            // processes: a model of 30, a clamp of 10 and a margin of 2 give 30 + 10 + 1 + 2 +
            // 0.005 = 43.005.
            x = model.GetRange(0) + lc + 1.0 + maxLeftMargin + 0.005;
            break;
        default:
            x = x1;
            break;
        }
        return {x, y, z};
    }

    // Without a document the choice keeps its default values and still selects one of the branches
    // below.
    CMillingChoice choice;
    if (m_pDocument != nullptr)
        m_pDocument->GetMillingChoice(choice);
    if (choice.cut_face == 0) {
        x = frames.GetRange(0);
        y = frames.GetRange(1);
    } else {
        // With support, X gets 20 mm over the frames; without it the model's length is enough. Y
        // always gets the 20 mm: frames of 50 by 40 with support need 70 by 60.
        x = choice.add_support == 1 ? frames.GetRange(0) + 20.0 : model.GetRange(0);
        y = frames.GetRange(1) + 20.0;
    }
    // Replaces all three sizes found above for these machines. Z is either twice the reach or, on
    // the tables tested here, the model's height plus 24.5, so a model 10 high needs 34.5.
    if (isJewelleryOr11(machine)) {
        x = 2.0 * hx;
        y = 2.0 * hy;
        z = machine.IsTableId11or13() ? model.GetRange(2) + 24.5 : 2.0 * hz;
    }
    return {x, y, z};
}

// Prepares the stock for the chosen shape and stores the minimums that the field checks, the
// measuring and CheckStockFitsMachine later read. It must run again after a change of model,
// frames or machine, or those checks compare with old values. The current size is not set here.
void CMainPP3::SetUpStockShape()
{
    TAVFile* file = job();
    TAVWorkModel* work = stock();
    if (file == nullptr || work == nullptr)
        return;
    const CMachineConfig machine = panels::configuredMachineCopy();
    work->SetIsDisplay(true);
    // Cleared first so that a stock last used on a rotary machine does not keep its clamps on a
    // table machine.
    work->SetIsClamp(false);
    work->SetWorkClampType(0);
    if (machine.HasRotaryUnit()) {
        work->SetIsClamp(true);
        work->SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
        work->SetClampLength(machine.GetClampOffsetA(), machine.GetClampOffsetB());
    }
    // Must follow the clamp settings: the required length is computed from the clamp type and
    // lengths stored in the stock.
    const TPMVec3D required = GetRequiredStockSize();
    const bool inch = UserLengthFormat().isInch();
    // The minimums are rounded as the display rounds, so the minimum the user sees is also one he
    // can enter.
    if (isBlock()) {
        work->SetMinSize(TPMVec3D(roundToDisplay(required.x, inch), roundToDisplay(required.y, inch),
                                  roundToDisplay(required.z, inch)));
        showZRow(true);
        setYLabel(false);
        work->SetIs4Axis(false);
    } else {
        double inner = 0.0;
        double outer = 0.0;
        if (file->GetModel() != nullptr)
            file->GetModel()->GetDspInOutR(inner, outer);
        // The diameter comes from the model's outer radius, not from the frames; without a model
        // it is 0 and sets no lower bound.
        const double diameter = roundToDisplay(2.0 * outer, inch);
        work->SetMinLength(roundToDisplay(required.x, inch));
        work->SetMinDiam(diameter);
        // The diameter goes in as Y as well, because CheckStockFitsMachine reads the minimum size
        // vector for both shapes.
        work->SetMinSize(TPMVec3D(required.x, diameter, required.z));
        showZRow(false);
        setYLabel(true);
        work->SetIs4Axis(true);
    }
    rebuildStockDisplay(/*second=*/true);
    redraw();
    m_bRebuildStock = false;
}

// Checks the stored stock, not the fields, and switches its display on as a side effect. A
// cylinder's length and diameter are passed as X and Y; its Z is a filler that is not read.
bool CMainPP3::IsStockAtLeastMinimum(bool block)
{
    TAVWorkModel* work = stock();
    if (work == nullptr)
        return false;
    work->SetIsDisplay(true);
    const TPMVec3D size = work->GetWorkSize();
    return IsSizeAtLeastMinimum(block,
                                block ? size : TPMVec3D(work->GetWorkLength(), 2.0 * work->GetWorkRadius(), 0.0));
}

// The values need not be in the stock yet, so a measured size can be tested before it is stored.
// False also when there is no job or stock.
bool CMainPP3::IsSizeAtLeastMinimum(bool block, const TPMVec3D& values)
{
    const TAVWorkModel* work = stock();
    if (job() == nullptr || work == nullptr)
        return false;
    if (block) {
        const TPMVec3D minimum = work->GetMinSize();
        for (int axis = 0; axis < 3; ++axis) {
            // Only a shortfall beyond the slack counts: with a minimum of 30, a value of 29.9995
            // passes and 29.99 fails.
            if (minimum[axis] - values[axis] > kMinimumSlackMm)
                return false;
        }
        return true;
    }
    return !(work->GetMinLength() - values.x > kMinimumSlackMm) && !(work->GetMinDiam() - values.y > kMinimumSlackMm);
}

// Asks whether the smallest possible stock fits the machine, not whether the entered one does; if
// it does not, no entry can help. Without a stock or settings there is nothing to compare and the
// answer is true.
bool CMainPP3::CheckStockFitsMachine()
{
    TAVWorkModel* work = stock();
    CUserSettings* settings = panels::appSettings();
    if (work == nullptr || settings == nullptr)
        return true;
    const TPMVec3D minimum = work->GetMinSize();
    double limit[3] = {0.0, 0.0, 0.0};
    (void)settings->GetMaxWorkSize(limit[0], limit[1], limit[2]);
    if (settings->HasRotaryYZLimit()) {
        (void)settings->GetRotaryStockLimit(minimum.y, minimum.z, limit[1], limit[2], /*zChanged=*/false);
        // For a cylinder the single cross-section size replaces both rotary limits, as in
        // CheckMaxSize.
        if (IsCylinder()) {
            (void)settings->GetRotaryYZSize(limit[1]);
            limit[2] = limit[1];
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Returns at the first axis that is too large, so the user gets one message even when
        // several are.
        if (minimum[axis] - limit[axis] > kMachineSlackMm) {
            ShowPathStatus(GetPathState());
            (void)BusyMessageBox(kIdsStockTooLarge);
            return false;
        }
    }
    return true;
}

// ---- Material and placement ----

bool CMainPP3::confirmComboChange()
{
    // The combo already shows the new entry when this runs, so No has to undo it. Callers must
    // stop on false, as the selection they would read is the old one again.
    const int answer = askClearPaths();
    if (answer == gui::IDNO) {
        // The old selection comes back with the snapshot.
        RestoreFieldSnapshot();
        (void)OnSetActive();
        return false;
    }
    if (answer == gui::IDYES)
        ShowPathStatus(kPathNone);
    return true;
}

// Turns an index in the full material list into a combo position. If levels hide entry 1 of four,
// the map holds 0, 2, 3 and index 2 gives position 1. An index of -1 is never in the map and so
// asks for the default.
int CMainPP3::MaterialToComboIndex(int count, const std::vector<CTAVdbMaterial>& list, int index)
{
    (void)count;
    // The search ends at the used part: the rest of the map is filled with 0 and would otherwise
    // match index 0.
    const auto listed = std::find(m_PositionMap.begin(), m_PositionMap.begin() + m_nUsedPositions, index);
    if (listed != m_PositionMap.begin() + m_nUsedPositions)
        return static_cast<int>(listed - m_PositionMap.begin());
    // The default: the listed entry named as the database's built-in material 4.
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    CTAVdbMaterial base;
    if (db != nullptr && db->SearchBaseMaterial(kDefaultBaseMaterial, base)) {
        for (int p = 0; p < m_nUsedPositions; ++p) {
            if (list[static_cast<std::size_t>(m_PositionMap[static_cast<std::size_t>(p)])].m_strName == base.m_strName)
                return p;
        }
    }
    // Not checked against the number of entries, so a caller must test the range before it uses
    // the position as an index.
    return kDefaultMaterialPosition;
}

// The lowest level among the tools in use, because a material has to suit every one of them. If
// processes exist but no tool is found in the database, 9999 remains and the tools hide no
// material.
int CMainPP3::GetMinToolLevel()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (project == nullptr || project->GetProcessNumber() == 0)
        return kNoToolLevel;
    int level = 9999;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        const TAVProcess* process = project->GetProcess(i);
        CTAVdbTool tool;
        if (process != nullptr && db != nullptr && db->GetTooInfo(process->GetToolID(), tool))
            level = std::min(level, static_cast<int>(tool.m_nLevel));
    }
    return level;
}

// Lists the materials the tools and the machine allow, and keeps the map from combo position to
// list index in step with the combo. For a job without a material it also chooses one: the saved
// material first, then the default.
void CMainPP3::FillMaterialCombo()
{
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (db == nullptr)
        return;
    std::vector<CTAVdbMaterial> list;
    if (db->EnumMaterialInfo(list) == 0 || list.empty())
        return;
    // Sized for the whole list, but only the first `m_nUsedPositions` entries mean anything.
    m_PositionMap.assign(list.size(), 0);
    m_nUsedPositions = 0;
    TAVFile* file = job();
    TAVMillingEnv* env = file != nullptr ? file->GetMilling() : nullptr;
    if (env == nullptr)
        return;
    m_pMaterial->clear();
    const int toolLevel = GetMinToolLevel();
    const int machineLevel = panels::configuredMachineCopy().machine_level;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A material has to be within both levels: with tool level 3 and machine level 5, a
        // material of level 4 is left out.
        if (list[i].m_nLevel > toolLevel || list[i].m_nLevel > machineLevel)
            continue;
        m_PositionMap[static_cast<std::size_t>(m_nUsedPositions++)] = static_cast<int>(i);
        m_pMaterial->addItem(QString::fromStdString(list[i].m_strName));
    }
    // Compares by identifier with whatever material the job holds at the time of the call, so it
    // has to be called after a change of that material, not before.
    const auto indexOfJobMaterial = [&]() -> int {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (env->IsEqualCuttingMaterial(list[i].m_uuid))
                return static_cast<int>(i);
        }
        return -1;
    };
    if (env->GetCuttingMaterial().isNil()) {
        CProcessBuilder builder(m_pDocument);
        if (builder.LoadSavedMaterial()) {
            // The saved material is looked up in the full list; if it is no longer there, the
            // combo shows no selection rather than a default the job does not have.
            const int index = indexOfJobMaterial();
            m_pMaterial->setCurrentIndex(index >= 0 ? MaterialToComboIndex(m_nUsedPositions, list, index) : -1);
            return;
        }
        const int position = MaterialToComboIndex(m_nUsedPositions, list, -1);
        m_pMaterial->setCurrentIndex(position);
        // The default position can lie beyond a short list; the job then stays without a material.
        if (position >= 0 && position < m_nUsedPositions)
            env->SetCuttingMaterial(
                list[static_cast<std::size_t>(m_PositionMap[static_cast<std::size_t>(position)])].m_uuid);
        return;
    }
    const int index = indexOfJobMaterial();
    m_pMaterial->setCurrentIndex(MaterialToComboIndex(m_nUsedPositions, list, index));
}

// The new material takes effect in a fixed order: confirm, store in the job, reload the cutting
// conditions, save the snapshot. A refusal or an entry equal to the job's material ends it before
// the conditions are touched.
void CMainPP3::OnCbnSelchangeMaterial()
{
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    TAVFile* file = job();
    TAVMillingEnv* env = file != nullptr ? file->GetMilling() : nullptr;
    std::vector<CTAVdbMaterial> list;
    if (db == nullptr || env == nullptr || db->EnumMaterialInfo(list) == 0 || list.empty())
        return;
    if (!confirmComboChange())
        return;
    const int position = m_pMaterial->currentIndex();
    if (position < 0 || position >= m_nUsedPositions)
        return;
    const std::size_t index = static_cast<std::size_t>(m_PositionMap[static_cast<std::size_t>(position)]);
    if (index >= list.size())
        return;
    // Without this, choosing the same material again would overwrite the processes' cutting values
    // with those of the database.
    if (!env->GetCuttingMaterial().isNil() && env->IsEqualCuttingMaterial(list[index].m_uuid))
        return;
    env->SetCuttingMaterial(list[index].m_uuid);
    // Has to follow the store above, because the conditions are looked up by the material the job
    // holds.
    ReloadConditions();
    ShowPathStatus(kPathNone);
    m_pDocument->SetModifiedFlag();
    // From here on a No to a later change returns to this material.
    SaveFieldSnapshot();
}

// Loads feed, speed, pitches, margin and dwell time of each process from the database, for its cut
// mode, tool and the job's material. Values set by hand are replaced.
void CMainPP3::ReloadConditions()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (project == nullptr || project->GetProcessNumber() == 0 || db == nullptr)
        return;
    CMillingChoice choice;
    m_pDocument->GetMillingChoice(choice);
    const platform::Guid material = file->GetMilling()->GetCuttingMaterial();
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process == nullptr)
            continue;
        // Cleared before the lookup, so a process without a matching condition loses its path too,
        // though it keeps its old cutting values.
        process->ClearCLPath();
        const std::int32_t mode = process->GetCutMode();
        // The variant is asked for only when both hold: cut mode 1 and detail type 1. Each other
        // combination looks up the plain condition.
        const std::int32_t boost = mode == 1 && choice.detail_type == 1 ? 1 : 0;
        CTAVdbCuttingDB::ConditionValue value;
        if (!db->GetProcessCondition(mode, material, process->GetToolID(), value, boost))
            continue;
        process->SetCutFeed(value.m_lfFeed);
        process->SetSpindle(value.m_nRev);
        process->SetZPitch(value.m_lfStepDown);
        process->SetXYPitch(value.m_lfStepOver);
        process->SetMargin(value.m_lfAllowance);
        process->SetDwellTime(value.m_nStayatHoleBottom);
    }
}

void CMainPP3::OnCbnSelchangePlacement()
{
    TAVFile* file = job();
    if (m_pDocument == nullptr || file == nullptr)
        return;
    if (!confirmComboChange())
        return;
    TAVMillingEnv* env = file->GetMilling();
    const int position = m_pPlacement->currentIndex();
    // A No never gets this far, since confirmComboChange has returned false by then; an unchanged
    // position leaves the job unmodified.
    if (env == nullptr || position == env->GetModelZPos())
        return;
    // The combo position itself is stored in the job, so reordering the combo's entries would
    // change the meaning of saved jobs.
    env->SetModelZPos(position);
    ShowPathStatus(kPathNone);
    m_pDocument->SetModifiedFlag();
    // Saved before the page is set up again, so that the set-up finds the new placement in the
    // snapshot and not the old one.
    SaveFieldSnapshot();
    (void)OnSetActive();
}
