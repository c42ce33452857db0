// The project archive (one gzip stream carrying a header, a table of items and the bytes of every
// job file) and the project object file "ProjectTAV.prj" (the graph of persistent job objects).
//
// Opening never touches the open job until everything has been read: the items are extracted
// into a staging folder inside the work space and the objects are loaded into a staging set;
// only a complete open replaces the job's objects and files.
#include "core/job/TAVFile.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/TAVAISInfo.h"
#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVSupport.h"
#include "core/sim/TAVSimModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kArchiveMagicValue = 0x5441564A;  // "TAVJ"
constexpr std::int32_t kProjectMagicValue = 0x5441565B;  // "TAV["
constexpr std::int32_t kFileVersion = 10;
constexpr std::int32_t kOldestArchiveVersion = 3;
constexpr std::int32_t kThirdValue = 4096;
constexpr std::int32_t kCheckValue = 0x00020304;
constexpr std::int32_t kEndMarker = 0x42445654;     // "TVDB"
constexpr std::int32_t kTopObjectCount = 4;
constexpr std::size_t kCopyPieceBytes = 32768;

constexpr std::int32_t kKindProject = 10;
constexpr std::int32_t kKindModel = 20;
constexpr std::int32_t kKindYCL = 30;
constexpr std::int32_t kKindYLK = 50;
constexpr std::int32_t kKindUserTools = 60;
constexpr std::int32_t kKindUserConditions = 70;
constexpr std::int32_t kKindSimView = 40;
/// The stock a project object file's simulation record is created as: a height map.
constexpr int kHeightMapStock = 3;

const char* const kProjectFileName = "ProjectTAV.prj";
const char* const kUserToolFileName = "user_db1.dbt";
const char* const kStagingFolderName = ".opening";

/// A name from an archive becomes a file in the work space only when it is one plain file name:
/// no separator, no drive prefix, not "." or "..", no NUL, not empty.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::int32_t measuredSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

/// Re-bases a loaded file name onto `folder`; a name without a plain last component is dropped,
/// so that nothing a process deletes later can lie outside the work space.
std::string rebased(const std::string& folder, const std::string& name)
{
    const std::string base = TAVFile::GetFileName(name);
    if (!isPlainFileName(base))
        return {};
    return folder.empty() ? base : folder + "/" + base;
}

void rebaseProcess(TAVProcess& process, const std::string& folder)
{
    process.SetYCLFileName(rebased(folder, process.GetYCLFileName()));
    process.SetYlkFileName(rebased(folder, process.GetYLKFileName()));
    process.SetPrnFileName(rebased(folder, process.GetPrnFileName()));
}

/// Forgets the files a process names, so that discarding it deletes nothing.
void disownFiles(TAVProcess& process)
{
    process.SetYCLFileName("");
    process.SetYlkFileName("");
    process.SetPrnFileName("");
}

} // namespace

struct TAVFile::SaveItem {
    std::string name;
    std::int32_t kind = 0;
    std::int32_t size = 0;
};

/// Everything an open has read and not yet handed to the job.
struct TAVFile::Staging {
    std::unique_ptr<TAVMillingEnv> env;
    std::unique_ptr<TAVProject> project;
    std::unique_ptr<TAVCoreSetting> settings;
    std::unique_ptr<TAVSimModel> sim;
    std::int32_t fileState = 0;
    ~Staging()
    {
        // The wire list name in the file belongs to another session; a discarded stock must not
        // delete a list of that name here.
        if (sim)
            sim->SetWireMdlIndex(-1);
        if (project) {
            for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i)
                if (TAVProcess* p = project->GetProcess(i))
                    disownFiles(*p);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Saving

int TAVFile::SaveTAVProjectFile(const std::string& path)
{
    // The environment keeps the model placement and the stock because the models are not
    // stored as objects.
    millingEnv->SetModelEdtMethod(model.get());
    millingEnv->SetWorkMethod(workModel.get());
    if (model)
        millingEnv->SetSupportMethod(model->IsSupport() ? support.get() : nullptr);
    try {
        TAVCoreObjectFile file;
        file.OpenWrite(path);
        file.WriteInt(kProjectMagicValue);
        file.WriteInt(kFileVersion);
        file.WriteInt(kThirdValue);
        file.WriteInt(2);
        file.WriteInt(4);
        file.WriteInt(fileState);
        file.WriteInt(kCheckValue);
        file.WriteInt(kTopObjectCount);
        file.WriteObject(millingEnv.get(), true);
        file.WriteObject(project.get(), true);
        file.WriteObject(simModel.get(), true);
        file.WriteObject(coreSetting.get(), true);
        file.WriteObjects();
        file.WriteInt(kEndMarker);
        file.Close();
        return 0;
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    } catch (const TAVCoreObjectFileException& e) {
        return e.code;
    }
}

bool TAVFile::buildSaveItems(std::vector<SaveItem>& items)
{
    auto add = [&](std::int32_t kind, const std::string& name) {
        items.push_back(SaveItem{name, kind, measuredSize(GetFullFileName(name))});
    };
    add(kKindProject, kProjectFileName);
    if (model && !model->GetMdlFileName().empty()) {
        const std::string name = GetFileName(model->GetMdlFileName());
        const std::string inWorkSpace = GetFullFileName(name);
        std::error_code error;
        if (!fs::equivalent(model->GetMdlFileName(), inWorkSpace, error))
            fs::copy_file(model->GetMdlFileName(), inWorkSpace, fs::copy_options::overwrite_existing, error);
        if (fs::exists(inWorkSpace, error))
            add(kKindModel, name);
    }
    for (std::int32_t i = 0; project && i < project->GetProcessNumber(); ++i) {
        const TAVProcess* process = project->GetProcess(i);
        if (process == nullptr)
            continue;
        for (const auto& [kind, path] : {std::pair{kKindYCL, process->GetYCLFileName()},
                                         std::pair{kKindYLK, process->GetYLKFileName()}}) {
            const std::string name = GetFileName(path);
            std::error_code error;
            if (isPlainFileName(name) && fs::is_regular_file(GetFullFileName(name), error))
                add(kind, name);
        }
    }
    auto copyCommon = [&](std::int32_t kind, const std::string& name) {
        if (commonName.empty())
            return;
        std::error_code error;
        if (fs::copy_file(commonName + "/" + name, GetFullFileName(name), fs::copy_options::overwrite_existing, error))
            add(kind, name);
    };
    copyCommon(kKindUserTools, kUserToolFileName);
    std::string machine;
    if (GetMachineName(machine))
        copyCommon(kKindUserConditions, machine + "_user.dbc");
    if (simModel && simModel->IsWriteViewFile() && !isCreateSimModel) {
        // Only the stock's view file in the work space travels with the job.
        const std::string name = GetFileName(simModel->GetViewModelFileName());
        std::error_code error;
        if (isPlainFileName(name) && fs::is_regular_file(GetFullFileName(name), error))
            add(kKindSimView, name);
    }
    return true;
}

void TAVFile::archiveFileSave(TAVCoreFileIO& archive, std::int32_t kind, const std::string& fileName)
{
    const std::string path = GetFullFileName(fileName);
    std::ifstream in(path, std::ios::binary);
    const std::int32_t size = in ? measuredSize(path) : 0;
    archive.WriteInt(kind);
    archive.WriteInt(size);
    std::array<char, kCopyPieceBytes> piece{};
    std::int64_t left = size;
    while (left > 0) {
        const auto want = static_cast<std::streamsize>(std::min<std::int64_t>(left, kCopyPieceBytes));
        in.read(piece.data(), want);
        // A file that shrank since it was measured is padded: the block keeps the size it
        // announced, so the archive stays readable.
        std::fill(piece.begin() + in.gcount(), piece.begin() + want, '\0');
        archive.WriteBytes(piece.data(), static_cast<std::size_t>(want));
        left -= want;
    }
}

int TAVFile::SaveTAVFile(const std::string& path)
{
    const std::string projectFile = GetFullFileName(kProjectFileName);
    const int projectResult = SaveTAVProjectFile(projectFile);
    if (projectResult != 0)
        return projectResult;

    fs::path temporary(path);
    temporary.replace_extension();
    temporary += "temp";
    int result = 0;
    try {
        std::vector<SaveItem> items;
        buildSaveItems(items);
        TAVCoreFileIO archive;
        archive.SetGzip(true);
        archive.OpenWrite(temporary.string());
        archive.WriteInt(kArchiveMagicValue);
        archive.WriteInt(kFileVersion);
        archive.WriteInt(kThirdValue);
        archive.WriteInt(1);
        archive.WriteInt(modelOriginType);
        archive.WriteInt(static_cast<std::int32_t>(items.size()));
        for (const SaveItem& item : items) {
            archive.WriteInt(item.kind);
            archive.WriteInt(item.size);
            archive.WriteString(item.name);
        }
        for (const SaveItem& item : items)
            archiveFileSave(archive, item.kind, item.name);
        archive.Close();
    } catch (const TAVCoreFileIOException& e) {
        result = e.code;
    }
    std::error_code error;
    if (result == 0) {
        // Only a complete archive replaces the previous one; rename is atomic in one folder.
        fs::rename(temporary, path, error);
        if (error)
            result = 1;
    }
    if (result != 0 && !fs::is_directory(temporary, error))
        fs::remove(temporary, error);
    fs::remove(projectFile, error);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Opening

bool TAVFile::IsTAVFile(const std::string& path)
{
    try {
        TAVCoreFileIO file;
        file.OpenRead(path);
        std::int32_t magic = 0;
        return file.ReadInt(magic) && magic == kArchiveMagicValue;
    } catch (...) {
        return false;
    }
}

int TAVFile::extractItems(TAVCoreFileIO& archive, const std::vector<SaveItem>& items, const std::string& folder)
{
    std::array<char, kCopyPieceBytes> piece{};
    for (const SaveItem& item : items) {
        std::int32_t kind = 0;
        std::int32_t size = 0;
        if (!archive.ReadInt(kind) || !archive.ReadInt(size) || size < 0)
            return kExtractionFailed;
        const std::string path = folder + "/" + item.name;
        // Create-new: an item whose name is taken (two items of one name) is refused.
        std::FILE* out = std::fopen(path.c_str(), "wbx");
        if (out == nullptr)
            return kExtractionFailed;
        std::int64_t left = size;
        bool ok = true;
        while (ok && left > 0) {
            int count = 0;
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyPieceBytes));
            // A size beyond the stream ends here: the stream runs dry before the block does.
            ok = archive.ReadBytes(piece.data(), want, count) && count > 0 &&
                 std::fwrite(piece.data(), 1, static_cast<std::size_t>(count), out) == static_cast<std::size_t>(count);
            left -= count;
            if (IsOnExeCancel())
                ok = false;
        }
        ok = std::fclose(out) == 0 && ok;
        if (!ok)
            return IsOnExeCancel() ? kCancelled : kExtractionFailed;
    }
    return 0;
}

int TAVFile::loadProjectFile(const std::string& path, Staging& staging) const
{
    TAVCoreObjectFile file;
    file.OpenRead(path);
    std::int32_t value = 0;
    if (!file.ReadInt(value) || value != kProjectMagicValue)
        return kProjectMagic;
    if (!file.ReadInt(value) || value > kFileVersion)
        return kProjectVersion;
    if (!file.ReadInt(value) || value != kThirdValue)
        return kProjectThirdValue;
    std::int32_t headerCount = 0;
    if (!file.ReadInt(headerCount))
        return kProjectCheckValue;
    for (std::int32_t i = 0; i < headerCount; ++i) {
        if (!file.ReadInt(value))
            return kProjectCheckValue;
        if (i == 1)
            staging.fileState = value;
    }
    if (!file.ReadInt(value) || value != kCheckValue)
        return kProjectCheckValue;
    std::int32_t topCount = 0;
    if (!file.ReadInt(topCount) || topCount != kTopObjectCount)
        return kProjectTopCount;
    std::array<std::int32_t, kTopObjectCount> tops{};
    for (std::int32_t& reference : tops)
        file.ReadPointer(reference);

    // Every object read is owned here until the job takes it over.
    std::vector<std::unique_ptr<TAVObject>> loaded;
    std::int32_t id = 0;
    while (true) {
        if (!file.ReadInt(id))
            return kProjectBadRecord; // no end marker
        if (id == kEndMarker)
            break;
        std::unique_ptr<TAVObject> object;
        switch (id) {
        case TAVObjectIds::kProject:
            object = std::make_unique<TAVProject>();
            break;
        case TAVObjectIds::kProcess:
            object = std::make_unique<TAVProcess>();
            break;
        case TAVObjectIds::kMillingEnv:
            object = std::make_unique<TAVMillingEnv>();
            break;
        case TAVObjectIds::kCoreSetting:
            object = std::make_unique<TAVCoreSetting>();
            break;
        case TAVObjectIds::kSimModel:
            object = std::make_unique<TAVSimModel>(kHeightMapStock);
            break;
        default:
            return kProjectBadRecord;
        }
        const bool ok = object->LoadObjectDataPart(file);
        if (auto* process = dynamic_cast<TAVProcess*>(object.get()))
            rebaseProcess(*process, workSpaceName);
        loaded.push_back(std::move(object));
        std::int32_t endOfRecord = 0;
        if (!ok || !file.ReadInt(endOfRecord) || endOfRecord != TAVObjectIds::kEndOfRecord)
            return kProjectBadRecord;
    }
    for (auto& object : loaded)
        object->RemapPointer(file);

    auto* env = dynamic_cast<TAVMillingEnv*>(file.FindPointer(tops[0]));
    auto* list = dynamic_cast<TAVProject*>(file.FindPointer(tops[1]));
    auto* settings = dynamic_cast<TAVCoreSetting*>(file.FindPointer(tops[3]));
    // Jobs saved before the stock was kept have no simulation record.
    auto* sim = dynamic_cast<TAVSimModel*>(file.FindPointer(tops[2]));
    if (env == nullptr || list == nullptr || settings == nullptr || (tops[2] != 0 && sim == nullptr))
        return kProjectBadRecord;
    std::set<const TAVObject*> taken{env, list, settings};
    if (sim != nullptr)
        taken.insert(sim);
    for (std::int32_t i = 0; i < list->GetProcessNumber(); ++i) {
        TAVProcess* process = list->GetProcess(i);
        if (process == nullptr || !taken.insert(process).second) {
            for (std::int32_t j = list->GetProcessNumber() - 1; j >= 0; --j)
                list->Erase(j);
            return kProjectBadRecord;
        }
    }
    // Hand the four over; whatever else was read is discarded without deleting any file.
    for (auto& object : loaded) {
        TAVObject* raw = object.get();
        if (raw == env)
            staging.env.reset(static_cast<TAVMillingEnv*>(object.release()));
        else if (raw == settings)
            staging.settings.reset(static_cast<TAVCoreSetting*>(object.release()));
        else if (raw == list)
            staging.project.reset(static_cast<TAVProject*>(object.release()));
        else if (raw == sim)
            staging.sim.reset(static_cast<TAVSimModel*>(object.release()));
        else if (taken.count(raw) != 0)
            object.release(); // now owned by the list
        else if (auto* process = dynamic_cast<TAVProcess*>(raw))
            disownFiles(*process);
        else if (auto* stock = dynamic_cast<TAVSimModel*>(raw))
            stock->SetWireMdlIndex(-1);
    }
    return 0;
}

int TAVFile::OpenTAVProjectFile(const std::string& path)
{
    Staging staging;
    int result = 0;
    try {
        result = loadProjectFile(path, staging);
    } catch (const TAVCoreFileIOException& e) {
        result = e.code;
    } catch (const TAVCoreObjectFileException& e) {
        result = e.code;
    }
    if (result != 0)
        return result;
    millingEnv = std::move(staging.env);
    coreSetting = std::move(staging.settings);
    project = std::move(staging.project);
    adoptSimModel(std::move(staging.sim));
    fileState = staging.fileState;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        project->GetProcess(i)->UpdateMolderFlask(this);
        project->GetProcess(i)->Erase();
    }
    return 0;
}

void TAVFile::adoptSimModel(std::unique_ptr<TAVSimModel> sim)
{
    simModel = sim ? std::move(sim) : std::make_unique<TAVSimModel>(kHeightMapStock);
    simModel->SetTargetDirName(workSpaceName);
}

int TAVFile::ReadCLProjectFile()
{
    if (!project)
        return -1;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process == nullptr)
            continue;
        rebaseProcess(*process, workSpaceName);
        if (process->IsWriteCLPath() && process->ReadCLPath()) {
            process->SetAISIndex(TAVAISInfo::GetAISIndexCount());
            process->ReadCLCondition();
        }
    }
    return 0;
}

int TAVFile::ReadToolFile(const std::string& path)
{
    if (!path.empty())
        (void)cuttingDB->LoadDB(CTAVdbCuttingDB::kUserToolsAndMaterials, path);
    return 0;
}

int TAVFile::ReadConditionFile(const std::string& path)
{
    if (!path.empty())
        (void)cuttingDB->LoadDB(CTAVdbCuttingDB::kUserConditions, path);
    return 0;
}

int TAVFile::OpeneTAVFile(const std::string& path)
{
    SetProgessPos(5);
    const std::string staging = GetFullFileName(kStagingFolderName);
    std::error_code error;
    fs::remove_all(staging, error);
    if (!fs::create_directories(staging, error))
        return 1;
    struct RemoveStaging {
        std::string folder;
        ~RemoveStaging()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removeStaging{staging};

    std::vector<SaveItem> items;
    std::int32_t version = 0;
    std::int32_t originType = 0;
    std::string modelName;
    std::string simViewName;
    bool hasProjectFile = false;
    try {
        TAVCoreFileIO archive;
        try {
            archive.OpenRead(path);
        } catch (const TAVCoreFileIOException&) {
            return kArchiveCannotOpen;
        }
        std::int32_t value = 0;
        if (!archive.ReadInt(value) || value != kArchiveMagicValue)
            return kArchiveMagic;
        if (!archive.ReadInt(version) || version < kOldestArchiveVersion || version > kFileVersion)
            return kArchiveVersion;
        std::int32_t headerCount = 0;
        if (!archive.ReadInt(value) || !archive.ReadInt(headerCount))
            return kExtractionFailed;
        if (headerCount > 0 && !archive.ReadInt(originType))
            return kExtractionFailed;
        std::int32_t count = 0;
        if (!archive.ReadInt(count) || count < 0)
            return kExtractionFailed;
        for (std::int32_t i = 0; i < count; ++i) {
            SaveItem item;
            if (!archive.ReadInt(item.kind) || !archive.ReadInt(item.size) || !archive.ReadString(item.name))
                return kExtractionFailed;
            if (item.size < 0 || !isPlainFileName(item.name) || item.name == kStagingFolderName)
                return kExtractionFailed;
            if (item.kind == kKindProject)
                hasProjectFile = item.name == kProjectFileName;
            if (item.kind == kKindModel)
                modelName = item.name;
            if (item.kind == kKindSimView)
                simViewName = item.name;
            items.push_back(item);
        }
        SetProgessPos(10);
        const int extracted = extractItems(archive, items, staging);
        if (extracted != 0)
            return extracted;
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    }
    SetProgessPos(40);
    if (IsOnExeCancel())
        return kCancelled;

    std::unique_ptr<TAVModel> stagedModel;
    if (!modelName.empty()) {
        stagedModel = std::make_unique<TAVModel>();
        // The archive keeps the model file as imported; loading places it as the job did.
        stagedModel->AdjustModelOrigin(
            static_cast<TAVModelOrigin::IMPORT_MODEL_ORIGIN>(originType != 0 ? originType : modelOriginType));
        if (stagedModel->LoadTavMdl((staging + "/" + modelName).c_str()) != 0)
            return kModelLoadFailed;
    }
    SetProgessPos(45);
    if (IsOnExeCancel())
        return kCancelled;
    if (!hasProjectFile)
        return kProjectBadRecord;
    Staging objects;
    try {
        const int loaded = loadProjectFile(staging + "/" + kProjectFileName, objects);
        if (loaded != 0)
            return loaded;
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    } catch (const TAVCoreObjectFileException& e) {
        return e.code;
    }
    SetProgessPos(50);
    if (IsOnExeCancel())
        return kCancelled;

    // Everything is read: from here the open replaces the job. The old processes and model go
    // first (they delete their own files), then the work space's remaining files, then the new
    // files move in.
    model.reset();
    project = std::move(objects.project);
    millingEnv = std::move(objects.env);
    coreSetting = std::move(objects.settings);
    adoptSimModel(std::move(objects.sim));
    fileState = objects.fileState;
    fileVersion = version;
    if (originType != 0)
        modelOriginType = originType;
    DeleteAllFiles(workSpaceName);
    for (const SaveItem& item : items) {
        if (item.name == kProjectFileName)
            continue;
        fs::rename(staging + "/" + item.name, GetFullFileName(item.name), error);
    }
    if (stagedModel) {
        model = std::move(stagedModel);
        model->AdjustModelOrigin(static_cast<TAVModelOrigin::IMPORT_MODEL_ORIGIN>(modelOriginType));
        model->SetMdlFileName(GetFullFileName(modelName));
        model->SetMdlWorkSpace(workSpaceName);
        millingEnv->GetModelEdtMethod(model.get());
        InitAnotherModel(false);
        isNewFile = false;
    }
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        project->GetProcess(i)->UpdateMolderFlask(this);
        project->GetProcess(i)->Erase();
    }
    ReadCLProjectFile();
    SetProgessPos(55);
    for (const SaveItem& item : items) {
        if (item.kind == kKindUserTools)
            ReadToolFile(GetFullFileName(item.name));
    }
    SetProgessPos(65);
    for (const SaveItem& item : items) {
        if (item.kind == kKindUserConditions)
            ReadConditionFile(GetFullFileName(item.name));
    }
    SetProgessPos(70);
    // The stock is shown from its view file; without one (or when it cannot be read) it is
    // computed afresh.
    isCreateSimModel = true;
    if (!simViewName.empty() && simModel->IsWriteViewFile()) {
        simModel->SetAISIndex(TAVAISInfo::GetAISIndexCount());
        simModel->SetWireMdlIndex(TAVAISInfo::GetAISIndexCount());
        if (simModel->ReadViewModel(GetFullFileName(simViewName)))
            isCreateSimModel = false;
    }
    SetProgessPos(90);
    return 0;
}
