// The default processes of a job and their tools and conditions.
#include "app/document/CProcessBuilder.h"

#include "app/document/CMachineConfig.h"
#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/SettingsHost.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/Units.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "platform/CNumber.h"

#include <algorithm>

namespace {

constexpr int kIdsRoughName = 42857;
constexpr int kIdsFinishName = 42858;
constexpr int kIdsDrillName = 139;
constexpr int kIdsRoughFile = 42887;
constexpr int kIdsFinishFile = 42888;
constexpr int kIdsDrillFile = 140;
/// Diameters within this of the key count as the key's size.
constexpr double kDiameterSlackMm = 0.001;
/// The base material the tool list falls back to.
constexpr std::int32_t kFallbackBaseMaterial = 4;
/// The finishing start height stands this far above the tool's reach over the model.
constexpr double kFinishStartClearanceMm = 0.1;
constexpr double kMarginExtraMm = 0.2;

// The two string ids and the project's counter that belong to one cut mode; `AppendProcess` takes
// names, file names and numbering from here, so the three must stay matched.
struct Naming {
    int name;
    int file;
    TAVProject::ProcType kind;
};

// Returns false for any other cut mode and leaves `naming` untouched; `AppendProcess` then keeps
// the process's present name and file names.
bool namingOf(std::int32_t cutMode, Naming& naming)
{
    switch (cutMode) {
    case CProcessBuilder::kRoughing:
        naming = {kIdsRoughName, kIdsRoughFile, TAVProject::Rough};
        return true;
    case CProcessBuilder::kFinishing:
        naming = {kIdsFinishName, kIdsFinishFile, TAVProject::Finish};
        return true;
    case CProcessBuilder::kDrilling:
        naming = {kIdsDrillName, kIdsDrillFile, TAVProject::Drill};
        return true;
    default:
        return false;
    }
}

/// The shapes tried for a key of `type`, in order.
std::vector<std::int32_t> shapeOrder(std::int32_t type)
{
    switch (type) {
    case CProcessBuilder::kToolStraight:
        return {0, 2, 1, 3};
    case CProcessBuilder::kToolBall:
        return {1, 2, 0, 3};
    case CProcessBuilder::kToolDrill:
        return {4};
    default: {
        std::vector<std::int32_t> order{type};
        for (std::int32_t shape = 0; shape <= 3; ++shape) {
            if (shape != type)
                order.push_back(shape);
        }
        return order;
    }
    }
}

bool isRotaryUnitOneOf(std::int32_t id, std::initializer_list<std::int32_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

CProcessBuilder::CProcessBuilder(CCarvonaDoc* document) : m_pDocument(document) { }

TAVFile* CProcessBuilder::job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

// Null when there is no document, job or environment, so one test of this result covers the whole
// chain; `SelectTools` relies on that before it uses `job()` directly.
TAVMillingEnv* CProcessBuilder::env() const
{
    return job() != nullptr ? job()->GetMilling() : nullptr;
}

// Asks the document anew on each call, so changed answers take effect at the next step. Without a
// document the fields keep their defaults of -1, which match none of the answers tested for.
CMillingChoice CProcessBuilder::choice() const
{
    CMillingChoice answers;
    if (m_pDocument != nullptr)
        m_pDocument->GetMillingChoice(answers);
    return answers;
}

CTAVdbCuttingDB* CProcessBuilder::database() const
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->CuttingDB() : nullptr;
}

// Points into the host's settings, which keep ownership. Null when there is no host or no
// settings; the callers then go on with defaults of their own.
const CMachineConfig* CProcessBuilder::machine() const
{
    SettingsHost* host = GetSettingsHost();
    const CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    return settings != nullptr ? &settings->machine : nullptr;
}

// Only work shape 1 counts as a block. Every other value, an unanswered -1 included, takes the
// other branch in `SetCutMethod`, `SetCutDepth` and `SetStartPosition`.
bool CProcessBuilder::isBlock() const
{
    return choice().work_shape == 1;
}

// ---- Names ----

void CProcessBuilder::SetProcessName(TAVProcess* process, int stringId, std::int32_t index) const
{
    const std::string& name = LoadString(stringId);
    process->SetProcessName(index == -1 ? name : platform::formatC("%s%d", name.c_str(), index + 1));
}

void CProcessBuilder::setFileName(TAVProcess* process, int stringId, std::int32_t index, const char* extension) const
{
    const std::string& base = LoadString(stringId);
    std::string name = index == -1 ? platform::formatC("%s.%s", base.c_str(), extension)
                                   : platform::formatC("%s%3.3d.%s", base.c_str(), index, extension);
    // The job turns the bare name into a full one; without a job the process gets the bare name.
    if (job() != nullptr)
        name = job()->GetFullFileName(name);
    // Anything other than "ycl" and "ylk" is stored as the prn file, so a further extension needs
    // its own branch here.
    const std::string ext = extension;
    if (ext == "ycl")
        process->SetYCLFileName(name);
    else if (ext == "ylk")
        process->SetYlkFileName(name);
    else
        process->SetPrnFileName(name);
}

void CProcessBuilder::SetYclFileName(TAVProcess* process, int stringId, std::int32_t index) const
{
    setFileName(process, stringId, index, "ycl");
}

void CProcessBuilder::SetYlkFileName(TAVProcess* process, int stringId, std::int32_t index) const
{
    setFileName(process, stringId, index, "ylk");
}

void CProcessBuilder::SetPrnFileName(TAVProcess* process, int stringId, std::int32_t index) const
{
    setFileName(process, stringId, index, "prn");
}

// ---- Processes ----

bool CProcessBuilder::CreateDefaultProcesses()
{
    const CMillingChoice answers = choice();
    const auto make = [](std::int32_t cutMode, std::int32_t face) {
        auto* process = new TAVProcess;
        process->SetCutMode(TAVProcess::TAVPRO_CUTMODE(cutMode));
        process->SetCutFace(TAVProcess::TAVPRO_CUTFACE(face));
        return process;
    };
    m_pProcess[0] = make(kRoughing, 0);
    m_pProcess[1] = make(kFinishing, 0);
    if (answers.work_shape == 1 && answers.cut_face == 1) {
        m_pProcess[2] = make(kRoughing, 1);
        m_pProcess[3] = make(kFinishing, 1);
    }
    return true;
}

void CProcessBuilder::AppendProcess(TAVProcess* process, bool append)
{
    TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr;
    // Without a project nothing is appended even when asked: the process is then numbered as -1
    // and still belongs to the caller. `BuildAll` tests the same condition to decide whether it
    // must delete.
    const bool appended = append && project != nullptr;
    if (appended)
        project->Append(process);
    // Happens before the kind is looked up, so a process of an unnamed kind is also appended and
    // put in this mode.
    if (choice().work_shape == 0)
        process->Set4AxisMode();
    Naming naming{};
    if (!namingOf(process->GetCutMode(), naming))
        return;
    // Name and files take their numbers from two different project counters, both asked after the
    // process has joined the project.
    SetProcessName(process, naming.name, appended ? project->GetProcNameIndex(naming.kind) : -1);
    const std::int32_t index = appended ? project->GetProcIndex(naming.kind) : -1;
    SetYclFileName(process, naming.file, index);
    SetYlkFileName(process, naming.file, index);
    SetPrnFileName(process, naming.file, index);
}

// ---- Tools ----

bool CProcessBuilder::LoadSavedMaterial()
{
    CTAVdbCuttingDB* db = database();
    if (db == nullptr || env() == nullptr)
        return false;
    std::string key;
    GetAppRegistryKey(key, nullptr);
    // When the current user has no System settings key yet, the settings tree is first copied in
    // from the other root. Nothing already present is overwritten and the result is ignored,
    // because the read below decides whether a material is available.
    if (!RegKeyExists(RegRoot::CurrentUser, key + "\\Settings\\System"))
        (void)RegCopyTree(key + "\\Settings", key + "\\Settings", /*overwrite=*/false, /*fromCurrentUser=*/false);
    std::string text;
    platform::Guid uuid;
    CTAVdbMaterial material;
    // All three must succeed: the text is present, it parses as an id, and the database finds that
    // id. Otherwise the environment keeps the material it had.
    if (!RegReadString(RegRoot::CurrentUser, key + "\\Settings\\Value", "cutting_material", text) ||
        !ParseRegGuid(text, uuid) || !db->SearchMaterialByMaterialID(uuid, material))
        return false;
    env()->SetCuttingMaterial(material.m_uuid);
    return true;
}

bool CProcessBuilder::SelectTools()
{
    CTAVdbCuttingDB* db = database();
    TAVMillingEnv* environment = env();
    if (db == nullptr || environment == nullptr)
        return false;
    // The job's own material comes first, then the saved one, then the first the database lists.
    // Tools and conditions are both looked up by material, so one must be set before the list is
    // filled.
    if (environment->GetCuttingMaterial().isNil() && !LoadSavedMaterial()) {
        std::vector<CTAVdbMaterial> materials;
        if (db->EnumMaterialInfo(materials) == 0)
            return false;
        environment->SetCuttingMaterial(materials.front().m_uuid);
    }
    const CMachineConfig* config = machine();
    const double toolLimit = config != nullptr ? config->GetToolLimit() : 0.0;
    m_EnableToolList.clear();
    std::vector<platform::Guid> used;
    const std::int32_t usedCount = job()->GetTAVProject()->GetToolNumberInAllProcess(used);
    // Counts the distinct need of all processes against the magazine: with a stock of 4 and 4
    // tools in use, the list is limited to those 4. With `atc_id` 0 or no configuration this limit
    // does not apply.
    if (config != nullptr && config->atc_id != 0 && usedCount >= config->atc_stock) {
        // A full magazine: only the tools already in it can be chosen.
        (void)db->GetToolsInfoByID(environment->GetCuttingMaterial(), used, m_EnableToolList, toolLimit);
        return true;
    }
    if (db->EnableToolAllList(environment->GetCuttingMaterial(), m_EnableToolList, toolLimit))
        return true;
    CTAVdbMaterial base;
    if (!db->SearchBaseMaterial(kFallbackBaseMaterial, base))
        return false;
    // The job's material changes along with the list. `ApplyDbCondition` searches by the
    // environment's material, so leaving the old one would look for conditions under a material
    // other than the one that supplied the tools.
    environment->SetCuttingMaterial(base.m_uuid);
    return db->EnableToolAllList(base.m_uuid, m_EnableToolList, toolLimit);
}

// One pass over the enabled list, comparing type and diameter only; tip radius and blade length in
// the key have no influence. `found` is written only on success. For a key of 3 mm and tools of 2
// and 4 mm, `kLargestNotAbove` finds 2 and any other mode finds 4.
bool CProcessBuilder::FindNearestToolOfShape(const TAVdbToolInfo& key, TAVdbToolInfo& found,
                                             const std::int32_t* mode) const
{
    const TAVdbToolInfo* best = nullptr;
    for (const TAVdbToolInfo& tool : m_EnableToolList) {
        if (tool.m_nType != key.m_nType || tool.m_uuid.isNil())
            continue;
        if (*mode == kLargestNotAbove) {
            // The slack keeps a tool of nominally equal size from being lost to rounding: for a
            // key of 3 mm a tool of 3.0005 mm passes in both directions.
            if (tool.m_lfDiameter > key.m_lfDiameter + kDiameterSlackMm)
                continue;
            // The strict comparison keeps the earlier of two equal diameters, so the order of the
            // enabled list decides ties.
            if (best == nullptr || tool.m_lfDiameter > best->m_lfDiameter)
                best = &tool;
        } else {
            if (tool.m_lfDiameter < key.m_lfDiameter - kDiameterSlackMm)
                continue;
            if (best == nullptr || tool.m_lfDiameter < best->m_lfDiameter)
                best = &tool;
        }
    }
    if (best == nullptr)
        return false;
    found = *best;
    return true;
}

bool CProcessBuilder::FindNearestTool(const TAVdbToolInfo& key, TAVdbToolInfo& found, const std::int32_t* detail) const
{
    const std::int32_t first = *detail == 1 ? kSmallestNotBelow : kLargestNotAbove;
    // Direction outranks shape: all shapes are tried in the preferred direction before the other
    // direction is considered. With detail 1, a straight key of 6 mm and only a straight 4 and a
    // ball 8 enabled, the ball 8 is chosen, since the straight 4 would need the second direction.
    for (const std::int32_t mode : {first, first == kSmallestNotBelow ? kLargestNotAbove : kSmallestNotBelow}) {
        for (const std::int32_t shape : shapeOrder(key.m_nType)) {
            TAVdbToolInfo shaped = key;
            shaped.m_nType = shape;
            if (FindNearestToolOfShape(shaped, found, &mode))
                return true;
        }
    }
    return false;
}

// The one place where a process receives a tool, shared by the defaults and by
// `ReplaceNonMyTools`. It searches the enabled list, so `SelectTools` must have filled it; with an
// empty list it returns false and leaves the process as it was.
bool CProcessBuilder::setFoundTool(TAVProcess* process, const TAVdbToolInfo& key)
{
    const std::int32_t detail = choice().detail_type;
    TAVdbToolInfo found;
    if (!FindNearestTool(key, found, &detail))
        return false;
    process->SetToolInfo(found);
    process->SetToolName(platform::formatC("%s", found.m_strName.c_str()));
    std::string material;
    // A material without a text leaves the process's tool material unchanged and does not count as
    // a failure.
    if (GetToolMaterialText(found.m_nMaterial, material))
        process->SetToolMaterial(material);
    return true;
}

// The key is a wish, not a tool: it carries only type and size, and the search settles for the
// nearest enabled one. Detail 0 with shape 0 asks for a straight 3 mm tool, or 1 mm when the scale
// is 1.
bool CProcessBuilder::SetDefaultTool(TAVProcess* process)
{
    const CMillingChoice answers = choice();
    const CMachineConfig* config = machine();
    const bool jewellery = config != nullptr && config->IsMachineId9or10();
    TAVdbToolInfo key;
    // Small tools on the jewellery machines, three times larger elsewhere.
    const double scale = jewellery ? 1.0 : 3.0;
    if (answers.detail_type == 0 && answers.shape == 0) {
        key.m_nType = kToolStraight;
        key.m_lfDiameter = 1.0 * scale;
    } else if (answers.detail_type == 0 && answers.shape == 1) {
        key.m_nType = kToolBall;
        key.m_lfDiameter = 1.0 * scale;
        key.m_lfTipRadius = 0.5 * scale;
    } else if (answers.detail_type == 1 && answers.shape == 0) {
        key.m_nType = kToolStraight;
        key.m_lfDiameter = 2.0 * scale;
    } else {
        key.m_nType = kToolBall;
        key.m_lfDiameter = 2.0 * scale;
        key.m_lfTipRadius = 1.0 * scale;
    }
    return setFoundTool(process, key);
}

// The detail answer still steers the search: detail 1 first looks for the smallest drill from 1 mm
// up, other values for the largest up to 1 mm.
bool CProcessBuilder::SetDefaultDrill(TAVProcess* process)
{
    TAVdbToolInfo key;
    key.m_nType = kToolDrill;
    key.m_lfDiameter = 1.0;
    return setFoundTool(process, key);
}

// Looks up by the process's tool id, so the tool must be set first. The values are written only
// after the lookup succeeds; a failure leaves the old conditions whole.
bool CProcessBuilder::ApplyDbCondition(TAVProcess* process)
{
    CTAVdbCuttingDB* db = database();
    if (db == nullptr || env() == nullptr)
        return false;
    const std::int32_t cutMode = process->GetCutMode();
    // Only finishing with detail 1 asks for this variant; roughing and drilling pass 0 whatever
    // the detail answer.
    const std::int32_t quickFinish = cutMode == kFinishing && choice().detail_type == 1 ? 1 : 0;
    CTAVdbCuttingDB::ConditionValue value;
    if (!db->GetProcessCondition(cutMode, env()->GetCuttingMaterial(), process->GetToolID(), value, quickFinish))
        return false;
    process->SetCutFeed(value.m_lfFeed);
    process->SetSpindle(value.m_nRev);
    process->SetMargin(value.m_lfAllowance);
    process->SetZPitch(value.m_lfStepDown);
    process->SetXYPitch(value.m_lfStepOver);
    process->SetDwellTime(value.m_nStayatHoleBottom);
    return true;
}

// ---- Method, margins, depths ----

void CProcessBuilder::SetCutMethod(TAVProcess* process) const
{
    // Away from a block the cut mode makes no difference, and the scan angle is left as it is.
    if (!isBlock()) {
        process->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(0));
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(6));
        return;
    }
    switch (process->GetCutMode()) {
    case kRoughing:
        process->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(2));
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(4));
        break;
    case kFinishing: {
        process->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(3));
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(4));
        const CMachineConfig* config = machine();
        const std::int32_t id = config != nullptr ? config->machine_id : 0;
        process->SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(id == 5 || id == 6 || id == 7 ? 2 : 1));
        break;
    }
    case kDrilling:
        process->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(0));
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(0));
        break;
    default:
        break;
    }
}

// Works in two stages: the answers give a first set of margins, then certain machines replace it
// according to their rotary unit. The tool and its conditions must already be set, since both
// enter the width: diameter 3 and margin 0.1 give 3 + 0.2 + 0.2 = 3.4 mm.
void CProcessBuilder::SetMargins(TAVProcess* process)
{
    const CMillingChoice answers = choice();
    const CMachineConfig* config = machine();
    const double m = process->GetToolDia() + 2.0 * process->GetMargin() + kMarginExtraMm;
    const auto all = [process](double left, double right, double top, double bottom) {
        process->SetMgnLeft(left);
        process->SetMgnRight(right);
        process->SetMgnTop(top);
        process->SetMgnBtm(bottom);
    };
    process->SetSlopeFlag(false);
    // Support is tested first and so wins over the cut face: with support all four sides get the
    // full width, even where a rotary unit would otherwise bring left and right to 0.
    if (answers.add_support == 1) {
        all(m, m, m, m);
        process->SetSlopeAngle(0.0);
    } else if (answers.work_shape == 1 && answers.cut_face == 0) {
        const double side = config != nullptr && config->HasRotaryUnit() ? 0.0 : m;
        all(side, side, m, m);
        process->SetSlopeAngle(0.0);
    } else {
        process->SetMgnFlag(false);
    }
    // Runs after the answers' branches so that its values win. A unit in none of the lists keeps
    // the margins and the flag set above and has only its slope angle put to 0.
    if (config != nullptr && (config->IsMachineId9or10() || config->IsMachineId11())) {
        process->SetSlopeAngle(0.0);
        const std::int32_t unit = config->rotation_id;
        if (isRotaryUnitOneOf(unit, {6, 22, 13, 26, 19, 36}) || isRotaryUnitOneOf(unit, {8, 10, 24})) {
            process->SetMgnFlag(true);
            all(m, m, m, m);
        } else if (isRotaryUnitOneOf(unit, {7, 9, 23})) {
            process->SetMgnFlag(false);
            all(0.0, 0.0, 0.0, 0.0);
        } else if (isRotaryUnitOneOf(unit, {11, 25})) {
            process->SetMgnFlag(true);
            all(0.0, m, m, m);
        }
    }
    // The frame comes last because it is updated from a process whose margins are now final.
    // `SetCutDepth` reads its box, so a later change of margins needs another update before the
    // area is taken again.
    process->SetMolderFlask(new TAVMolderFlask);
    m_pDocument->WithViewContext([&] { process->UpdateMolderFlask(job()); });
}

// Takes the area from the frame that `SetMargins` made and the heights from the model. Each half
// is skipped when its source is absent, leaving those values of the process unchanged.
void CProcessBuilder::SetCutDepth(TAVProcess* process) const
{
    const CMillingChoice answers = choice();
    process->SetCutRange(TAVProcess::CUTRANGE_WHOLE);
    if (const TAVMolderFlask* frame = process->GetMolderFlask(); frame != nullptr) {
        const TPMBox3D under = frame->GetUnderMinMax();
        if (isBlock()) {
            process->SetMinX(under.min.x, -1);
            process->SetMinY(under.min.y, -1);
            process->SetMaxX(under.max.x, -1);
            process->SetMaxY(under.max.y, -1);
        } else {
            process->SetLeftX(under.min.x);
            process->SetRightX(under.max.x);
            process->SetStartAngle(0.0);
            process->SetEndAngle(360.0);
        }
    }
    const TAVModel* model = job() != nullptr ? job()->GetModel() : nullptr;
    if (model == nullptr)
        return;
    const TPMBox3D box = model->GetDspMinMax();
    if (isBlock() && answers.cut_face == 1) {
        double start = box.max.z;
        // Lifts the start by the tool's own size: with the model's top at 10, corner radius 1.5
        // and margin 0, finishing starts at 11.6 while roughing starts at 10.
        if (process->GetCutMode() == kFinishing)
            start += process->GetCornerR() + process->GetMargin() + kFinishStartClearanceMm;
        process->SetStartHeight(start, -1);
        if (GetBothSidesDepthFlag() != 0) {
            process->SetCutDepth(TAVProcess::CUTDEPTH_BOTTOM, -1);
            process->SetEndHeight(box.min.z, -1);
        } else {
            // The back is cut from the other side: each side reaches down to the middle only.
            const double reach = process->GetToolType() == TAVProcess::TOOLTYPE_BALL ? -process->GetCornerR() : 0.0;
            process->SetCutDepth(TAVProcess::CUTDEPTH_ZERO, -1);
            // The higher value wins, so the cut never goes below the model. With the bottom at
            // -10, a ball of corner radius 1.5 ends at -1.5 and other tools at 0; with the bottom
            // at 2, both end at 2.
            process->SetEndHeight(std::max(box.min.z, reach), -1);
        }
        return;
    }
    process->SetCutDepth(TAVProcess::CUTDEPTH_BOTTOM, -1);
    if (isBlock()) {
        process->SetStartHeight(box.max.z, -1);
        process->SetEndHeight(box.min.z, -1);
    } else {
        double inner = 0.0;
        double outer = 0.0;
        // Heights on a cylinder are radii: the cut runs from the model's outer radius down to 0,
        // and the inner radius is fetched but plays no part.
        model->GetDspInOutR(inner, outer);
        process->SetStartHeight(outer, -1);
        process->SetEndHeight(0.0, -1);
    }
}

void CProcessBuilder::SetHoleDefaults(TAVProcess* process) const
{
    if (process->GetHoleCount() == 0)
        return;
    process->SetHolePositionX(0.0, -1);
    process->SetHolePositionY(0.0, -1);
    const TAVModel* model = job() != nullptr ? job()->GetModel() : nullptr;
    if (model == nullptr)
        return;
    const TPMBox3D box = model->GetDspMinMax();
    process->SetHoleStartHeight(box.max.z, -1);
    if (choice().cut_face == 1 && GetBothSidesDepthFlag() == 0) {
        process->SetHoleCutDepth(TAVProcess::CUTDEPTH_ZERO, -1);
        // No corner radius is added here, unlike in `SetCutDepth`: a model from -8 to 8 gives a
        // hole from 8 to 0.
        process->SetHoleEndHeight(std::max(box.min.z, 0.0), -1);
    } else {
        process->SetHoleCutDepth(TAVProcess::CUTDEPTH_BOTTOM, -1);
        process->SetHoleEndHeight(box.min.z, -1);
    }
}

void CProcessBuilder::SetStartPosition(TAVProcess* process) const
{
    process->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(isBlock() ? 1 : 5));
}

// The order matters: conditions are found by the tool, margins need the tool's diameter and the
// condition's margin, and depths need the frame that `SetMargins` creates. The process is appended
// before anything can fail, so after a false result it may already belong to the job.
bool CProcessBuilder::SetupProcess(TAVProcess* process, bool append)
{
    if (process == nullptr)
        return true;
    const std::int32_t cutMode = process->GetCutMode();
    AppendProcess(process, append);
    if (cutMode == kRoughing || cutMode == kFinishing) {
        if (!SetDefaultTool(process))
            return false;
    } else if (cutMode == kDrilling) {
        if (!SetDefaultDrill(process))
            return false;
    }
    // The database holds conditions of the three kinds only: other kinds keep their own.
    const bool knownKind = cutMode >= kRoughing && cutMode <= kDrilling;
    // The conditions are requested for every kind; a failed lookup stops the set-up only for
    // roughing, finishing and drilling.
    if (!ApplyDbCondition(process) && knownKind)
        return false;
    SetCutMethod(process);
    SetMargins(process);
    SetCutDepth(process);
    if (cutMode == kDrilling)
        SetHoleDefaults(process);
    SetStartPosition(process);
    return true;
}

// Compares depth and flute length in millimetres and converts only the printed values, so the
// user's unit cannot change the outcome. Without a project the result is empty.
std::string CProcessBuilder::ReachWarning(const TAVProcess* only) const
{
    // A tool cuts with its flutes only: deeper than they reach, the shank rubs the walls the
    // flutes have cut, which the paths do not allow for.
    constexpr double kReachSlackMm = 0.001;
    TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr;
    if (project == nullptr)
        return {};
    SettingsHost* host = GetSettingsHost();
    const CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    const LengthFormat format{settings != nullptr ? settings->unit : 0, InterfaceDecimalMark()};
    const auto length = [&](double mm) { return format.localise(format.format(mm, /*convert=*/true)); };
    std::string lines;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        const TAVProcess* process = project->GetProcess(i);
        if (process == nullptr || (only != nullptr && process != only))
            continue;
        const auto mode = static_cast<std::int32_t>(process->GetCutMode());
        double depth = 0.0;
        if (mode == kRoughing || mode == kFinishing)
            depth = process->GetCurrentStartHeight() - process->GetCurrentEndHeight();
        else if (mode == kDrilling && process->GetHoleCount() > 0)
            depth = process->GetHoleStartHeight(-1) - process->GetHoleEndHeight(-1);
        else
            continue;
        const double flutes = process->GetToolTipLength();
        // A tool without a positive flute length is passed over, as there is nothing to compare
        // with. Flutes of 10 accept a depth of 10.0005; a cut from 12 down to -3 is 15 deep and
        // gives a line.
        if (!(flutes > 0.0) || !(depth > flutes + kReachSlackMm))
            continue;
        lines += platform::formatC("「%s」: ツール「%s」の刃長 %s %s、深さ %s %s\n", process->GetProcessName().c_str(),
                                   process->GetToolName().c_str(), length(flutes).c_str(), format.unitText().c_str(),
                                   length(depth).c_str(), format.unitText().c_str());
    }
    return lines;
}

std::string CProcessBuilder::ReachWarningText(const TAVProcess* only) const
{
    const std::string lines = ReachWarning(only);
    if (lines.empty())
        return {};
    return "次の工程は、ツールの刃長より深く削ります。刃のない部分が材料に当たるおそれがあります。\n" + lines +
           "刃長の長いツールをマイツールに登録するか、［編集...］で深さかツールを変えてください。";
}

// Ownership moves one slot at a time. If the third process finds no tool, the first two stay in
// the job, the third stays as well because it was appended before the search, and the fourth is
// freed from its slot.
bool CProcessBuilder::BuildAll()
{
    // Processes not yet handed to the job are this builder's to free when the build stops.
    const auto freeSlots = [this] {
        for (TAVProcess*& rest : m_pProcess) {
            delete rest;
            rest = nullptr;
        }
    };
    if (!CreateDefaultProcesses())
        return false;
    if (!SelectTools()) {
        freeSlots();
        return false;
    }
    for (TAVProcess*& slot : m_pProcess) {
        TAVProcess* process = slot;
        if (process == nullptr)
            continue;
        slot = nullptr; // from here on the job owns it, or this builder frees it below
        if (!SetupProcess(process, true)) {
            // Without a project `AppendProcess` could not hand the process over, so it is deleted
            // here. With one, deleting would leave the project holding a dangling pointer.
            if (job() == nullptr || job()->GetTAVProject() == nullptr)
                delete process;
            freeSlots();
            return false;
        }
    }
    return true;
}

// Needs `SelectTools` to have filled the enabled list first; otherwise no replacement is found and
// nothing changes. The present tool serves as the key, so its type and diameter guide the choice
// and the detail answer sets the direction.
bool CProcessBuilder::ReplaceNonMyTools()
{
    TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr;
    CTAVdbCuttingDB* db = database();
    if (project == nullptr || project->GetProcessNumber() == 0 || db == nullptr)
        return false;
    bool changed = false;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (db->IsMyTool(process->GetToolID()))
            continue;
        TAVdbToolInfo key;
        key.m_nType = process->GetToolType();
        key.m_lfDiameter = process->GetToolDia();
        key.m_lfBladeLength = process->GetToolTipLength();
        key.m_lfTipRadius = process->GetCornerR();
        key.m_lfTipWidth = process->GetToolTipWidth();
        key.m_strName = process->GetToolName();
        if (!setFoundTool(process, key))
            continue; // nothing to change to: the process keeps its tool and conditions
        (void)ApplyDbCondition(process);
        // The path was calculated for the former tool, so it is dropped even when no new
        // conditions were found.
        process->ClearCLPath();
        changed = true;
    }
    return changed;
}

// Judges by the tool's type, whatever the cut mode, and answers false without a database.
bool CProcessBuilder::HasDrillTool() const
{
    TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr;
    if (project == nullptr || project->GetProcessNumber() == 0 || database() == nullptr)
        return false;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        if (project->GetProcess(i)->GetToolType() == kToolDrill)
            return true;
    }
    return false;
}

// Judges by the cut mode and not by the tool, so a drilling process counts whatever tool it holds;
// no database is needed.
bool CProcessBuilder::HasProcessMode4() const
{
    TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr;
    for (std::int32_t i = 0; project != nullptr && i < project->GetProcessNumber(); ++i) {
        if (project->GetProcess(i)->GetCutMode() == TAVProcess::CUTMODE_DRILL)
            return true;
    }
    return false;
}
