// The job file: ownership, work space, model areas, progress and the machine-information library.
#include "core/job/TAVFile.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Squared lengths below this count as zero (mm²).
constexpr double kZeroLength2 = 1e-14;
constexpr std::size_t kMachineNameBufferSize = 128;

std::mutex& openProjectNameLock()
{
    static std::mutex instance;
    return instance;
}

std::string& openProjectName()
{
    static std::string instance;
    return instance;
}

} // namespace

TAVFile::TAVFile()
    : millingEnv(std::make_unique<TAVMillingEnv>()),
      project(std::make_unique<TAVProject>()),
      coreSetting(std::make_unique<TAVCoreSetting>()),
      cuttingDB(std::make_unique<CTAVdbCuttingDB>())
{
}

TAVFile::~TAVFile()
{
    project.reset();
    millingEnv.reset();
    coreSetting.reset();
    workModel.reset();
    model.reset();
    temporaryProject.reset();
    cuttingDB.reset();
    extLibrary.unload();
}

std::int32_t TAVFile::SetFileState(std::int32_t state)
{
    const std::int32_t previous = fileState;
    fileState = state;
    return previous;
}

double TAVFile::GetToleranceInVeiwScale(double tolerance) const
{
    return tolerance < 0.1 ? tolerance : tolerance * static_cast<double>(viewScale) / 100.0;
}

void TAVFile::SetTargetWorkSpaceName(const std::string& folder, bool deleteFiles)
{
    workSpaceName = folder;
    if (deleteFiles)
        DeleteAllFiles(folder);
}

void TAVFile::DeleteAllFiles(const std::string& folder)
{
    if (folder.empty())
        return;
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
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

void TAVFile::ClearProcessCAM(TAVProcess* /*process*/)
{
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
        std::error_code error;
        if (fs::equivalent(model->GetMdlFileName(), path, error))
            model->SetMdlFileName("");
    }
    model.reset();
    model = std::make_unique<TAVModel>();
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
    // The support is created here once the models provide one.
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
    if (!model->IsTransformMdl() && std::fabs(angleDeg) < 1e-7)
        return model->GetTriMdl().GetBox3D();
    TAVTriModel milling;
    model->GetMillingMdl(milling, angleDeg);
    return milling.GetBox3D();
}

TPMBox3D TAVFile::GetMdlArea(double& inner, double& outer, double angleDeg) const
{
    TPMBox3D box = GetMdlArea(angleDeg);
    inner = outer = 0.0;
    if (model)
        model->GetTriMdl().GetInOutR(inner, outer);
    bool noClamp = false, noYZCheck = false, noToolLimit = false;
    coreSetting->GetExpertMode(noClamp, noYZCheck, noToolLimit);
    const std::int32_t unit = coreSetting->GetRotationUnitID();
    double limitX = 0.0, limitY = 0.0;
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
    if (!workModel || !workModel->Is4AxisMode())
        return false;
    radius = workModel->GetWorkRadius();
    box = workModel->GetDspMinMax();
    return true;
}

TPMBox3D TAVFile::GetCuttingArea() const
{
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
    if (extLibrary.isLoaded())
        return true;
    return extLibrary.load("TAVext.dll");
}

bool TAVFile::GetMachineName(std::string& name)
{
    if (!CheckLoadDLL())
        return false;
    using GetMachineNameFunction = std::int32_t (*)(std::int32_t, char*);
    const auto function = extLibrary.function<GetMachineNameFunction>("GetMachineName");
    if (function == nullptr)
        return false;
    std::array<char, kMachineNameBufferSize> buffer{};
    if (function(coreSetting->GetMachineID(), buffer.data()) != 0)
        return false;
    buffer.back() = '\0';
    name = buffer.data();
    return true;
}
