// The job file: ownership, work space, model areas, progress and the machine-information library.
#include "core/job/TAVFile.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/sim/TAVSimModel.h"
#include "math/TPMTrsf.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Squared lengths below this count as zero (mm²).
constexpr double kZeroLength2 = 1e-14;
constexpr double kPi = 3.141592653589793;
/// The stock a new job simulates: a height map.
constexpr int kHeightMapStock = 3;
constexpr std::size_t kMachineNameBufferSize = 128;

// A function-local static is built on first use, and that construction is thread-safe, so the name
// can be set or read even while other static objects are still being initialised.
std::mutex& openProjectNameLock()
{
    static std::mutex instance;
    return instance;
}

// Hands out a reference to the shared string itself, so a caller must hold openProjectNameLock()
// for as long as it uses the reference.
std::string& openProjectName()
{
    static std::string instance;
    return instance;
}

} // namespace

// The model, support, work model and temporary project stay null until a later call creates them,
// so the methods test those pointers. The milling environment, core settings and database exist
// from here on and are used without a test.
TAVFile::TAVFile() :
    millingEnv(std::make_unique<TAVMillingEnv>()), project(std::make_unique<TAVProject>()),
    coreSetting(std::make_unique<TAVCoreSetting>()), cuttingDB(std::make_unique<CTAVdbCuttingDB>()),
    simModel(std::make_unique<TAVSimModel>(kHeightMapStock))
{
}

// The explicit resets fix the order of destruction, which would otherwise be the reverse of the
// member declarations. workSpaceLock is not released here, so the claim on the folder still holds
// while the model goes and deletes its file there.
TAVFile::~TAVFile()
{
    project.reset();
    millingEnv.reset();
    support.reset();
    coreSetting.reset();
    workModel.reset();
    model.reset();
    temporaryProject.reset();
    cuttingDB.reset();
    if (simModel)
        simModel->Clear();
    simModel.reset();
    extLibrary.unload();
}

void TAVFile::SetSimModel(TAVSimModel* sim)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer. Null is accepted and leaves the job without a stock, which is why other
    // methods test simModel.
    if (sim != simModel.get())
        simModel.reset(sim);
}

void TAVFile::SetSupport(TAVSupport* value)
{
    if (value != support.get())
        support.reset(value);
}

void TAVFile::SetCreateSimMode(bool create)
{
    if (create && simModel)
        simModel->Clear();
    isCreateSimModel = create;
}

void TAVFile::DeleteSimModel()
{
    if (simModel)
        simModel->Clear();
    isCreateSimModel = true;
}

std::int32_t TAVFile::SetFileState(std::int32_t state)
{
    const std::int32_t previous = fileState;
    fileState = state;
    return previous;
}

double TAVFile::GetToleranceInVeiwScale(double tolerance) const
{
    // At a view scale of 50, a tolerance of 0.2 becomes 0.1, while 0.05 is returned as it is. The
    // 0.1 limit applies to the input only, so 0.1 itself gives 0.05.
    return tolerance < 0.1 ? tolerance : tolerance * static_cast<double>(viewScale) / 100.0;
}

void TAVFile::SetTargetWorkSpaceName(const std::string& folder, bool deleteFiles)
{
    workSpaceName = folder;
    if (deleteFiles)
        DeleteAllFiles(folder);
}

bool TAVFile::ClaimWorkSpace(const std::string& folder)
{
    // The claim is made on a local object first, so a failed attempt leaves the present claim in
    // force. Success replaces the claim but not workSpaceName, which SetTargetWorkSpaceName sets.
    platform::FolderLock claim;
    if (!claim.tryClaim(folder))
        return false;
    workSpaceLock = std::move(claim);
    return true;
}

void TAVFile::DeleteAllFiles(const std::string& folder)
{
    if (folder.empty())
        return;
    // With an error code, a folder that cannot be opened yields an end iterator and the loop does
    // nothing. A file that cannot be deleted is passed over silently, so the folder may not be
    // empty afterwards.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (!entry.is_directory(ignored))
            fs::remove(entry.path(), ignored);
    }
}

std::string TAVFile::GetFullFileName(const std::string& name) const
{
    if (workSpaceName.empty())
        return name;
    return workSpaceName + "/" + name;
}

std::string TAVFile::GetFileName(const std::string& path)
{
    // "jobs/a\part.mdl" gives "part.mdl"; a path that ends in a separator gives an empty name.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

void TAVFile::ClearProcessCAM(TAVProcess* /*process*/)
{
    // The stored path is not cleared afterwards, so GetCalcModelPath still returns it. Calling
    // again is harmless, because removing a file that does not exist is no error.
    if (calcModelPath.empty())
        return;
    std::error_code ignored;
    fs::remove(calcModelPath, ignored);
}

void TAVFile::SetOpenTAVProjectFileName(const std::string& name)
{
    const std::lock_guard guard(openProjectNameLock());
    openProjectName() = name;
}

std::string TAVFile::GetOpenTAVProjectFileName()
{
    const std::lock_guard guard(openProjectNameLock());
    return openProjectName();
}

int TAVFile::OpenTavMdlFile(const std::string& path, bool newFile)
{
    // The replaced model deletes its file from the work space; when that file is the one being
    // opened, it must outlive the old model.
    if (model) {
        // equivalent() compares the files themselves, so two spellings of one path match. If it
        // cannot compare them it returns false, and the old model keeps its file name.
        std::error_code error;
        if (fs::equivalent(model->GetMdlFileName(), path, error))
            model->SetMdlFileName("");
    }
    model.reset();
    model = std::make_unique<TAVModel>();
    // The origin type and the work space are handed over before loading. A failed load returns
    // with the support, the work model and isNewFile as they were.
    model->AdjustModelOrigin(static_cast<TAVModelOrigin::IMPORT_MODEL_ORIGIN>(modelOriginType));
    model->SetMdlWorkSpace(workSpaceName);
    if (model->LoadTavMdl(path.c_str()) != 0)
        return -1;
    model->SetMdlFileName(path);
    InitAnotherModel(newFile);
    isNewFile = newFile;
    return 0;
}

void TAVFile::InitAnotherModel(bool newFile)
{
    // A support that already exists is kept even when the model has changed, so its size can stem
    // from an earlier model or from SetSupport. The model is dereferenced only when the size is
    // above 0, which implies that there is one.
    if (!support) {
        const double size = model ? model->GetCalcrateSize() : 0.0;
        support = size > 0.0 ? std::make_unique<TAVSupport>(size, model->GetInitalSupportHeight())
                             : std::make_unique<TAVSupport>();
    }
    if (!workModel)
        workModel = std::make_unique<TAVWorkModel>();
    if (!newFile)
        millingEnv->GetWorkMethod(workModel.get());
}

void TAVFile::ResetTAVFile()
{
    modelOriginType = 0;
    if (model) {
        model->AdjustModelOrigin(TAVModelOrigin::BOX_REFERENCE);
        model->TAVInitalSetting();
    }
}

void TAVFile::ResetWorkModel()
{
    // The old work model is destroyed here, so a pointer obtained earlier from GetWorkModel must
    // not be used after this call.
    workModel = std::make_unique<TAVWorkModel>();
}

TAVProject* TAVFile::CreateTemporaryProject()
{
    temporaryProject = std::make_unique<TAVProject>();
    return temporaryProject.get();
}

int TAVFile::IsExistCLPaths(TAVProcess* process) const
{
    if (!project)
        return 0;
    if (process != nullptr)
        return process->GetCLPath() != nullptr ? 1 : 0;
    int count = 0;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* p = project->GetProcess(i);
        if (p != nullptr && p->GetCLPath() != nullptr)
            ++count;
    }
    return count;
}

double TAVFile::GetInitLength(int axis) const
{
    if (!model || axis < 0 || axis > 2)
        return 0.0;
    return model->GetTriMdl().GetBox3D().GetRange(axis);
}

TPMBox3D TAVFile::GetMdlArea(double angleDeg) const
{
    if (!model)
        return TPMBox3D();
    // Without a transformation and with an angle of practically zero, the stored mesh's own box is
    // the answer and no second mesh has to be built.
    if (!model->IsTransformMdl() && std::fabs(angleDeg) < 1e-7)
        return model->GetTriMdl().GetBox3D();
    // The box is measured on the mesh produced for this angle, not by turning the old box. A box
    // put round a turned box can be larger than the model: a 10 mm square turned by 45 degrees
    // already spans 14.1 mm.
    TAVTriModel milling;
    model->GetMillingMdl(milling, angleDeg);
    return milling.GetBox3D();
}

TPMBox3D TAVFile::GetMdlArea(double& inner, double& outer, double angleDeg) const
{
    TPMBox3D box = GetMdlArea(angleDeg);
    // The radii come from the stored mesh, regardless of the angle and of the limits below;
    // without a model both are 0.
    inner = outer = 0.0;
    if (model)
        model->GetTriMdl().GetInOutR(inner, outer);
    bool noClamp = false, noYZCheck = false, noToolLimit = false;
    coreSetting->GetExpertMode(noClamp, noYZCheck, noToolLimit);
    const std::int32_t unit = coreSetting->GetRotationUnitID();
    double limitX = 0.0, limitY = 0.0;
    // Only these two units limit the area, and the limits lie symmetrically about X = 0 and Y = 0,
    // while Z is left alone. For unit 7 without the noClamp flag, an X range of -30 to 20 becomes
    // -24 to 20.
    if (unit == 7 || unit == 9) {
        if (noClamp) {
            limitX = 147.5;
            limitY = 46.0;
        } else if (unit == 7) {
            limitX = 24.0;
            limitY = 29.25;
        } else {
            limitX = 19.0;
            limitY = 16.5;
        }
        box.min.x = std::max(box.min.x, -limitX);
        box.max.x = std::min(box.max.x, limitX);
        box.min.y = std::max(box.min.y, -limitY);
        box.max.y = std::min(box.max.y, limitY);
    }
    return box;
}

TPMBox2D TAVFile::GetSupportXYRange(const TPMBox3D& box, double left, double right, double top, double bottom)
{
    TPMBox2D range;
    range.Set(box.min.x, box.min.y);
    range.max = TPMVec3D(box.max.x, box.max.y, 0.0);
    // Left and bottom are tested together, as are right and top, so one margin of the pair is
    // enough to apply both. Left 5 and bottom 0 move the minimum by 5 in X and by 0 in Y.
    if (left * left + bottom * bottom >= kZeroLength2) {
        range.min.x -= left;
        range.min.y -= bottom;
    }
    if (right * right + top * top >= kZeroLength2) {
        range.max.x += right;
        range.max.y += top;
    }
    return range;
}

bool TAVFile::GetCuttingCylinder(double& radius, TPMBox3D& box) const
{
    // On false both output arguments keep the values the caller gave them.
    if (!workModel || !workModel->Is4AxisMode())
        return false;
    radius = workModel->GetWorkRadius();
    box = workModel->GetDspMinMax();
    return true;
}

TPMBox3D TAVFile::GetCuttingArea() const
{
    // The work model's display box takes precedence and is returned without an offset. Next comes
    // the stored cutting area with a small offset, and only when that is empty the model area with
    // a larger one.
    if (workModel && !workModel->GetDspMinMax().IsEmpty())
        return workModel->GetDspMinMax();
    if (cuttingArea.IsEmpty()) {
        TPMBox3D box = GetMdlArea(0.0);
        box.Offset2D(7.85);
        return box;
    }
    TPMBox3D box = cuttingArea;
    box.Offset2D(0.2);
    return box;
}

void TAVFile::SetCenterCylinderInfo(bool has, double radius, const TPMVec3D& start, const TPMVec3D& end)
{
    hasCenterCylinder = has;
    centerCylinderRadius = radius;
    centerCylinderStart = start;
    centerCylinderEnd = end;
}

void TAVFile::OnExeCancel()
{
    // This only raises a flag, which stays raised until InitializeOnExeCancel lowers it. The same
    // mutex guards the progress position, so both can be used from different threads.
    const std::lock_guard guard(lock);
    isCancel = true;
}

void TAVFile::InitializeOnExeCancel()
{
    const std::lock_guard guard(lock);
    isCancel = false;
}

bool TAVFile::IsOnExeCancel() const
{
    const std::lock_guard guard(lock);
    return isCancel;
}

void TAVFile::SetProgessPos(std::int32_t position)
{
    const std::lock_guard guard(lock);
    progressPos = position;
}

std::int32_t TAVFile::GetProgessPos() const
{
    const std::lock_guard guard(lock);
    return progressPos;
}

bool TAVFile::CheckLoadDLL()
{
    // A failed load is not remembered, so the next call tries again.
    if (extLibrary.isLoaded())
        return true;
    return extLibrary.load("TAVext.dll");
}

bool TAVFile::GetMachineName(std::string& name)
{
    if (!CheckLoadDLL())
        return false;
    using GetMachineNameFunction = std::int32_t (*)(std::int32_t, char*);
    // The cast is not checked by the compiler, so the function type must match what the library
    // exports. `name` is assigned only after the function has returned 0.
    const auto function = extLibrary.function<GetMachineNameFunction>("GetMachineName");
    if (function == nullptr)
        return false;
    std::array<char, kMachineNameBufferSize> buffer{};
    if (function(coreSetting->GetMachineID(), buffer.data()) != 0)
        return false;
    // Forcing the last byte to zero ends the string inside the buffer even when all 128 bytes were
    // filled, so at most 127 characters are taken over.
    buffer.back() = '\0';
    name = buffer.data();
    return true;
}

bool TAVFile::turnedWorkBox(const TAVProcess& process, TPMBox3D& box) const
{
    if (!workModel)
        return false;
    box = workModel->GetDspMinMax();
    if (box.IsEmpty())
        return false;
    TPMTrsf turn;
    // The angle is stored in degrees and converted to radians. When MakeRotate returns false the
    // box stays unturned and the method still succeeds.
    if (turn.MakeRotate(TPMVec3D(1.0, 0.0, 0.0), process.GetCuttingOptAngle() * kPi / 180.0))
        box.Transform(turn);
    return true;
}

namespace {

/// How deep a region or hole of depth mode `mode` reaches: its own end height (mode 1), the
/// frame's bottom (mode 0), or zero less the radius of a ball tool (mode 2).
double depthBottom(const TAVProcess& process, TAVProcess::TAVPRO_CUTDEPTH mode, double endHeight, const TPMBox3D& under)
{
    switch (mode) {
    case TAVProcess::CUTDEPTH_OWN:
        return endHeight;
    case TAVProcess::CUTDEPTH_BOTTOM:
        return under.min.z;
    case TAVProcess::CUTDEPTH_ZERO:
        break;
    }
    // For a ball tool of diameter 6 the result is -3, so from a top at 20 the length is 23; other
    // tools stop at 0 and give 20.
    return process.GetToolType() == TAVProcess::TOOLTYPE_BALL ? -process.GetToolDia() / 2.0 : 0.0;
}

/// The frame's under box; false when the process has no frame.
bool underBox(const TAVProcess& process, TPMBox3D& box)
{
    if (process.GetMolderFlask() == nullptr)
        return false;
    box = process.GetMolderFlask()->GetUnderMinMax();
    return true;
}

/// The height from `topZ` down to the lowest of `count` cut depths, region or hole `i` giving its
/// mode and end height through `depthOf(i)` and `endHeightOf(i)`; -1 when one of them cuts to
/// the frame bottom and the process has no frame.
template <typename DepthOf, typename EndHeightOf>
double lengthToLowestDepth(const TAVProcess& process, double topZ, std::int32_t count, DepthOf depthOf,
                           EndHeightOf endHeightOf)
{
    TPMBox3D under;
    // A missing frame matters only if some region or hole cuts to the frame bottom, so it is noted
    // here and judged inside the loop. With a count of 0 the bottom stays 0 and the result is
    // topZ.
    const bool hasFrame = underBox(process, under);
    double bottom = 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
        const TAVProcess::TAVPRO_CUTDEPTH mode = depthOf(i);
        if (mode == TAVProcess::CUTDEPTH_BOTTOM && !hasFrame)
            return -1.0;
        const double b = depthBottom(process, mode, endHeightOf(i), under);
        // The first depth replaces the starting 0 instead of being compared with it. Depths of 5
        // and 8 under a top at 20 therefore give 15, not 20.
        bottom = i == 0 ? b : std::min(bottom, b);
    }
    return topZ - bottom;
}

} // namespace

double TAVFile::GetProcessToolLength_Normal(const TAVProcess& process) const
{
    TPMBox3D w;
    // The region count is tested because region 0 is read below. A true result from turnedWorkBox
    // also proves that workModel exists, which the radius line relies on.
    if (process.GetRegionCount() == 0 || !turnedWorkBox(process, w))
        return -1.0;
    const bool fourAxis = process.Get4AxisMode() != 0;
    const double radius = workModel->GetWorkRadius();
    const TAVProcess::TAVPRO_CUTDEPTH mode = process.GetCutDepth(0);
    switch (mode) {
    case TAVProcess::CUTDEPTH_ZERO:
        if (fourAxis)
            return radius - process.GetEndHeight(0);
        // The box `w` only fills the parameter here, since depthBottom reads it in the
        // frame-bottom mode alone.
        return w.max.z - depthBottom(process, mode, 0.0, w);
    case TAVProcess::CUTDEPTH_OWN:
        return w.max.z - process.GetEndHeight(0);
    case TAVProcess::CUTDEPTH_BOTTOM: {
        TPMBox3D under;
        if (!underBox(process, under))
            return -1.0;
        return (fourAxis ? radius : w.max.z) - under.min.z;
    }
    }
    return -1.0;
}

double TAVFile::GetProcessToolLength_NormalMultiArea(const TAVProcess& process) const
{
    TPMBox3D w;
    if (!turnedWorkBox(process, w))
        return -1.0;
    return lengthToLowestDepth(
        process, w.max.z, process.GetRegionCount(), [&](std::int32_t i) { return process.GetCutDepth(i); },
        [&](std::int32_t i) { return process.GetEndHeight(i); });
}

double TAVFile::GetProcessToolLength_Hole(const TAVProcess& process) const
{
    TPMBox3D w;
    if (!turnedWorkBox(process, w))
        return -1.0;
    return lengthToLowestDepth(
        process, w.max.z, process.GetHoleCount(), [&](std::int32_t i) { return process.GetHoleCutDepth(i); },
        [&](std::int32_t i) { return process.GetHoleEndHeight(i); });
}

double TAVFile::GetProcessToolLength(TAVProcess* process) const
{
    if (process == nullptr)
        return -1.0;
    switch (process->GetCutMode()) {
    case TAVProcess::CUTMODE_ROUGH:
    case TAVProcess::CUTMODE_FINISH:
        // With the whole range only region 0 is measured; with other ranges the lowest depth of
        // all regions counts.
        return process->GetCutRange() != TAVProcess::CUTRANGE_WHOLE ? GetProcessToolLength_NormalMultiArea(*process)
                                                                    : GetProcessToolLength_Normal(*process);
    case TAVProcess::CUTMODE_DRILL:
        return GetProcessToolLength_Hole(*process);
    }
    return -1.0;
}

double TAVFile::GetToolLength(TAVProcess* process) const
{
    if (!project || process == nullptr || project->GetProcessNumber() == 0)
        return -1.0;
    double longest = -1.0;
    bool found = false;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* other = project->GetProcess(i);
        // `process` gets no special treatment: it supplies the tool id, and its own length counts
        // only if it is itself marked for output.
        if (other == nullptr || !other->GetOutPutFlag() || other->GetToolID() != process->GetToolID())
            continue;
        const double length = GetProcessToolLength(other);
        // The flag lets the first length stand even when it lies below the initial -1: a single
        // length of -4 is returned as -4. A process that cannot be measured adds -1, which loses
        // to any larger length.
        longest = found ? std::max(longest, length) : length;
        found = true;
    }
    return longest;
}
