// The project archive (one gzip stream carrying a header, a table of items and the bytes of every
// job file) and the project object file "ProjectTAV.prj" (the graph of persistent job objects).
//
// Opening never touches the open job until everything has been read: the items are extracted
// into a staging folder inside the work space and the objects are loaded into a staging set;
// only a complete open replaces the job's objects and files.
#include "core/job/TAVFile.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/TAVAISInfo.h"
#include "core/TAVCoreFileIOException.h"
#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVSupport.h"
#include "core/sim/TAVSimModel.h"
#include "platform/NoFollowFile.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kArchiveMagicValue = 0x5441564A; // "TAVJ"
constexpr std::int32_t kProjectMagicValue = 0x5441565B; // "TAV["
constexpr std::int32_t kFileVersion = 10;
constexpr std::int32_t kOldestArchiveVersion = 3;
constexpr std::int32_t kThirdValue = 4096;
constexpr std::int32_t kCheckValue = 0x00020304;
constexpr std::int32_t kEndMarker = 0x42445654; // "TVDB"
constexpr std::int32_t kTopObjectCount = 4;
constexpr std::size_t kCopyPieceBytes = 32768;
/// The stream code of a number or block that cannot be read.
constexpr int kStreamReadFailed = 20;
/// The stream code of a file that could not be written whole.
constexpr int kIncompleteWrite = 10;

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
/// What the name of a save's temporary archive adds to the target's (before the save's number).
const char* const kTemporarySuffix = ".temp";

/// A name from an archive becomes a file in the work space only when it is one plain file name:
/// no separator, no drive prefix, not "." or "..", no NUL, not empty.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

/// The kinds of item this version writes; others come from a newer writer or a damaged table.
bool isKnownKind(std::int32_t kind)
{
    switch (kind) {
    case kKindProject:
    case kKindModel:
    case kKindYCL:
    case kKindSimView:
    case kKindYLK:
    case kKindUserTools:
    case kKindUserConditions:
        return true;
    default:
        return false;
    }
}

/// A file that really lies in the work space: a regular file, not a link to somewhere else.
bool isRegularNoLink(const std::string& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

std::int32_t measuredSize(const std::string& path)
{
    std::error_code error;
    if (!isRegularNoLink(path))
        return 0;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

/// Copies `source` to `target`, replacing whatever `target` was (a link is replaced, never
/// written through).
bool copyReplacing(const std::string& source, const std::string& target)
{
    std::error_code error;
    fs::remove(target, error);
    return fs::copy_file(source, target, error);
}

/// The smallest extraction bound an archive gets, and how many times its own size it may
/// unpack to: well above what real job files compress by, far below what a crafted stream can.
constexpr std::uint64_t kMinExtractionLimitBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t kExtractionRatio = 64;
/// A job carries two files per process and five more; a table of more items is damaged.
constexpr std::int32_t kMaxItems = 1000000;
/// Longer than any file name a folder can hold, terminating zero included.
constexpr std::size_t kMaxItemNameBytes = 4096;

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
    /// Set when the open extracted the item into the staging folder.
    bool extracted = false;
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
    // Written beside its name and renamed over it, as every job document is: a link or a hard
    // link planted under the name is replaced, not written through, and a save that fails or is
    // killed leaves no half file under it.
    platform::FileReplacement replacement;
    if (!replacement.create(path, kTemporarySuffix))
        return 1;
    // The environment keeps the model placement and the stock because the models are not
    // stored as objects.
    millingEnv->SetModelEdtMethod(model.get());
    millingEnv->SetWorkMethod(workModel.get());
    if (model)
        millingEnv->SetSupportMethod(model->IsSupport() ? support.get() : nullptr);
    try {
        TAVCoreObjectFile file;
        // A failed write throws; a false says that an item found no file open for writing, and
        // the file is then not one to keep.
        bool ok = file.OpenWriteDescriptor(replacement.descriptor(), replacement.temporary().string());
        (void)replacement.releaseDescriptor(); // the stream closes it now
        ok &= file.WriteInt(kProjectMagicValue);
        ok &= file.WriteInt(kFileVersion);
        ok &= file.WriteInt(kThirdValue);
        ok &= file.WriteInt(2);
        ok &= file.WriteInt(4);
        ok &= file.WriteInt(fileState);
        ok &= file.WriteInt(kCheckValue);
        ok &= file.WriteInt(kTopObjectCount);
        ok &= file.WriteObject(millingEnv.get(), true);
        ok &= file.WriteObject(project.get(), true);
        ok &= file.WriteObject(simModel.get(), true);
        ok &= file.WriteObject(coreSetting.get(), true);
        ok &= file.WriteObjects() == 0;
        ok &= file.WriteInt(kEndMarker);
        ok &= file.Close();
        if (!ok)
            return kIncompleteWrite;
        return replacement.commit() ? 0 : 1;
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    } catch (const TAVCoreObjectFileException& e) {
        return e.code;
    }
}

bool TAVFile::buildSaveItems(std::vector<SaveItem>& items)
{
    saveFault.clear();
    // Only files that really lie in the work space travel: a link there is never followed.
    auto add = [&](std::int32_t kind, const std::string& name) {
        if (isRegularNoLink(GetFullFileName(name)))
            items.push_back(SaveItem{name, kind, measuredSize(GetFullFileName(name))});
    };
    add(kKindProject, kProjectFileName);
    if (model && !model->GetMdlFileName().empty()) {
        const std::string name = GetFileName(model->GetMdlFileName());
        const std::string inWorkSpace = GetFullFileName(name);
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(inWorkSpace, error)))
            fs::remove(inWorkSpace, error); // the model is copied afresh, or not carried
        if (isPlainFileName(name) && !fs::equivalent(model->GetMdlFileName(), inWorkSpace, error))
            copyReplacing(model->GetMdlFileName(), inWorkSpace);
        if (isPlainFileName(name))
            add(kKindModel, name);
        // The window shows this model: a project without it would lose it without a word.
        if (!model->GetTriMdl().IsEmpty() && (items.empty() || items.back().kind != kKindModel)) {
            saveFault = inWorkSpace;
            return false;
        }
    }
    for (std::int32_t i = 0; project && i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process == nullptr)
            continue;
        for (const auto& [kind, path] :
             {std::pair{kKindYCL, process->GetYCLFileName()}, std::pair{kKindYLK, process->GetYLKFileName()}}) {
            const std::string name = GetFileName(path);
            if (isPlainFileName(name))
                add(kind, name);
            // A tool path the window shows lives in its YCL file only.
            const TPMCLPath* shown = process->GetCLPath();
            if (kind == kKindYCL && shown != nullptr && !shown->IsEmpty() &&
                (items.empty() || items.back().kind != kKindYCL || items.back().name != name)) {
                saveFault = GetFullFileName(name);
                return false;
            }
        }
    }
    auto copyCommon = [&](std::int32_t kind, const std::string& name) {
        if (commonName.empty())
            return;
        if (copyReplacing(commonName + "/" + name, GetFullFileName(name)))
            add(kind, name);
    };
    copyCommon(kKindUserTools, kUserToolFileName);
    std::string machine;
    if (GetMachineName(machine))
        copyCommon(kKindUserConditions, machine + "_user.dbc");
    if (simModel && simModel->IsWriteViewFile() && !isCreateSimModel) {
        // Only the stock's view file in the work space travels with the job.
        const std::string name = GetFileName(simModel->GetViewModelFileName());
        if (isPlainFileName(name))
            add(kKindSimView, name);
    }
    return true;
}

bool TAVFile::archiveFileSave(TAVCoreFileIO& archive, std::int32_t kind, const std::string& fileName)
{
    const std::string path = GetFullFileName(fileName);
    // Opened without following a link: a link planted since the table was built carries
    // nothing from outside the work space.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::openRegularFileNoFollow(path), &std::fclose);
    std::int32_t size = 0;
    if (in && std::fseek(in.get(), 0, SEEK_END) == 0) {
        size = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::ftell(in.get())));
        std::rewind(in.get());
    }
    // A failed write throws; the archive stream is open for writing here, so a false cannot
    // come, and the block is written whole in any case so that its size stays true.
    bool ok = archive.WriteInt(kind);
    ok &= archive.WriteInt(size);
    std::array<char, kCopyPieceBytes> piece{};
    std::int64_t left = static_cast<std::uint32_t>(size);
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyPieceBytes));
        const std::size_t got = std::fread(piece.data(), 1, want, in.get());
        // A file that shrank since it was measured is padded: the block keeps the size it
        // announced, so the archive stays readable.
        std::fill(piece.begin() + static_cast<std::ptrdiff_t>(got), piece.begin() + static_cast<std::ptrdiff_t>(want),
                  '\0');
        ok &= archive.WriteBytes(piece.data(), want);
        left -= static_cast<std::int64_t>(want);
    }
    return ok;
}

int TAVFile::SaveTAVFile(const std::string& path)
{
    const std::string projectFile = GetFullFileName(kProjectFileName);
    std::error_code error;
    const int projectResult = SaveTAVProjectFile(projectFile);
    if (projectResult != 0) {
        fs::remove(projectFile, error); // what part of it was written
        return projectResult;
    }

    // The archive is written into a new file of this save's own beside the target (never
    // through a link or a file standing under a fixed name) and renamed over it when complete.
    platform::FileReplacement temporary;
    int result = 0;
    std::vector<SaveItem> items;
    if (!buildSaveItems(items)) {
        result = kWorkSpaceFileMissing;
    } else if (!temporary.create(path, kTemporarySuffix)) {
        result = 1;
    } else {
        try {
            TAVCoreFileIO archive;
            archive.SetGzip(true);
            archive.OpenWriteDescriptor(temporary.descriptor(), temporary.temporary().string());
            (void)temporary.releaseDescriptor(); // the stream closes it now
            // A failed write throws; a false says an item found no file open for writing, and
            // the archive is then not one to put in place of the previous one.
            bool ok = archive.WriteInt(kArchiveMagicValue);
            ok &= archive.WriteInt(kFileVersion);
            ok &= archive.WriteInt(kThirdValue);
            ok &= archive.WriteInt(1);
            ok &= archive.WriteInt(modelOriginType);
            ok &= archive.WriteInt(static_cast<std::int32_t>(items.size()));
            for (const SaveItem& item : items) {
                ok &= archive.WriteInt(item.kind);
                ok &= archive.WriteInt(item.size);
                ok &= archive.WriteString(item.name);
            }
            for (const SaveItem& item : items)
                ok &= archiveFileSave(archive, item.kind, item.name);
            archive.Close();
            if (!ok)
                result = kIncompleteWrite;
        } catch (const TAVCoreFileIOException& e) {
            result = e.code;
        }
        // Only a complete archive replaces the previous one; otherwise the temporary goes.
        if (result == 0 && !temporary.commit())
            result = 1;
    }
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
    } catch (const TAVCoreFileIOException&) {
        // A file that does not open or read is no archive; anything else goes to the caller.
        return false;
    }
}

void TAVFile::leaveOut(LeftOut::What what, std::string name, std::string reason)
{
    openLeftOut.push_back(LeftOut{what, std::move(name), std::move(reason)});
}

int TAVFile::extractItems(TAVCoreFileIO& archive, std::vector<SaveItem>& items, const std::string& folder,
                          std::uint64_t limitBytes)
{
    std::array<char, kCopyPieceBytes> piece{};
    std::uint64_t written = 0;
    std::set<std::string> names;
    for (std::size_t at = 0; at < items.size(); ++at) {
        SaveItem& item = items[at];
        // Past a block whose end can't be found, no later block can be found either.
        const auto restCutShort = [&](const char* reason) {
            for (std::size_t k = at; k < items.size(); ++k)
                leaveOut(LeftOut::What::Item, items[k].name, reason);
            return 0;
        };
        std::int32_t kind = 0;
        std::int32_t size = 0;
        try {
            if (!archive.ReadInt(kind) || !archive.ReadInt(size))
                return restCutShort("the archive ends before its data");
        } catch (const TAVCoreFileIOException&) {
            return restCutShort("the archive ends before its data");
        }
        if (size < 0)
            return restCutShort("its data block has a negative size");

        // Only plain names of the kinds a job carries are written, each once; the others are
        // passed over unwritten.
        const char* skipped = nullptr;
        if (!isPlainFileName(item.name) || item.name == kStagingFolderName)
            skipped = "its name is not a plain file name";
        else if (!isKnownKind(item.kind))
            skipped = "its kind is not one this version knows";
        else if (!names.insert(item.name).second)
            skipped = "an earlier item has the same name";
        const std::string path = folder + "/" + item.name;
        // Create-new, so nothing already there is written through.
        std::FILE* out = skipped == nullptr ? std::fopen(path.c_str(), "wbx") : nullptr;
        if (skipped == nullptr && out == nullptr)
            skipped = "it cannot be created";

        std::int64_t left = size;
        bool ended = false;
        bool writeFailed = false;
        while (left > 0 && !ended) {
            int count = 0;
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyPieceBytes));
            try {
                // A size beyond the stream ends here: the stream runs dry before the block does.
                ended = !archive.ReadBytes(piece.data(), want, count) || count <= 0;
            } catch (const TAVCoreFileIOException&) {
                ended = true;
            }
            if (ended)
                break;
            left -= count;
            if (out != nullptr) {
                written += static_cast<std::uint64_t>(count);
                if (written > limitBytes) {
                    std::fclose(out);
                    std::remove(path.c_str());
                    return kExtractionFailed;
                }
                writeFailed = writeFailed || std::fwrite(piece.data(), 1, static_cast<std::size_t>(count), out) !=
                                                 static_cast<std::size_t>(count);
            }
            if (IsOnExeCancel()) {
                if (out != nullptr) {
                    std::fclose(out);
                    std::remove(path.c_str());
                }
                return kCancelled;
            }
        }
        if (out != nullptr) {
            writeFailed = std::fclose(out) != 0 || writeFailed;
            if (ended || writeFailed)
                std::remove(path.c_str());
        }
        if (ended) {
            // A part of a block is never kept: this item and all after it are lost.
            leaveOut(LeftOut::What::Item, item.name, "its data is cut short");
            ++at;
            return restCutShort("the archive ends before its data");
        }
        if (skipped != nullptr)
            leaveOut(LeftOut::What::Item, item.name, skipped);
        else if (writeFailed)
            leaveOut(LeftOut::What::Item, item.name, "it cannot be written");
        else
            item.extracted = true;
    }
    return 0;
}

namespace {

const char* topObjectName(std::size_t index)
{
    static const char* const names[kTopObjectCount] = {"milling environment", "process list", "simulated stock",
                                                       "core settings"};
    return names[index];
}

} // namespace

int TAVFile::loadProjectFile(const std::string& path, Staging& staging)
{
    const std::string fileName = GetFileName(path);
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
    // A reference that does not come (the file ends) stays 0, no object: the tops are checked
    // one by one once the records are read.
    for (std::int32_t& reference : tops)
        static_cast<void>(file.ReadPointer(reference));

    // Every object read is owned here, and only here, until the job takes it over. Reading
    // stops at the end marker, at a record of a class this version does not know, and where
    // the file or a record is damaged; the open goes on with what was read.
    std::vector<std::unique_ptr<TAVObject>> loaded;
    for (int record = 1;; ++record) {
        std::int32_t id = 0;
        bool readId = false;
        try {
            readId = file.ReadInt(id);
        } catch (const TAVCoreFileIOException&) {
        }
        if (!readId) {
            leaveOut(LeftOut::What::Records, fileName,
                     "the file ends without its end marker after record " + std::to_string(record - 1));
            break;
        }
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
            break;
        }
        if (!object) {
            leaveOut(LeftOut::What::Records, fileName,
                     "record " + std::to_string(record) + " has the unknown id " + std::to_string(id) +
                         "; it and the records after it were not read");
            break;
        }
        // A data part that fails keeps what it read, as the object may already be known by its
        // reference; a damaged one ends the reading.
        bool damaged = false;
        try {
            static_cast<void>(object->LoadObjectDataPart(file));
            // The end of the record is read and not checked, as it always was: the next id
            // tells whether the records still line up.
            std::int32_t endOfRecord = 0;
            static_cast<void>(file.ReadInt(endOfRecord));
        } catch (const TAVCoreFileIOException&) {
            damaged = true;
        } catch (const TAVCoreObjectFileException&) {
            damaged = true;
        }
        if (auto* process = dynamic_cast<TAVProcess*>(object.get()))
            rebaseProcess(*process, workSpaceName);
        loaded.push_back(std::move(object));
        if (damaged) {
            leaveOut(LeftOut::What::Records, fileName,
                     "record " + std::to_string(record) + " (id " + std::to_string(id) +
                         ") is damaged; the records after it were not read");
            break;
        }
    }

    // The lists hand their entries back at once, so that no list owns a process the loaded
    // set owns: on every path below, each object has exactly one owner.
    std::map<const TAVProject*, std::vector<TAVProcess*>> entries;
    for (auto& object : loaded) {
        object->RemapPointer(file);
        if (auto* list = dynamic_cast<TAVProject*>(object.get())) {
            std::vector<TAVProcess*>& listed = entries[list];
            for (std::int32_t i = 0; i < list->GetProcessNumber(); ++i)
                listed.push_back(list->GetProcess(i));
            while (list->GetProcessNumber() > 0)
                list->Erase(list->GetProcessNumber() - 1);
        }
    }

    auto* env = dynamic_cast<TAVMillingEnv*>(file.FindPointer(tops[0]));
    auto* list = dynamic_cast<TAVProject*>(file.FindPointer(tops[1]));
    // Jobs saved before the stock was kept have no simulation record (a null reference).
    auto* sim = dynamic_cast<TAVSimModel*>(file.FindPointer(tops[2]));
    auto* settings = dynamic_cast<TAVCoreSetting*>(file.FindPointer(tops[3]));
    // An environment with a number that is no number would show a model of no size and place it
    // nowhere: it is refused, and the job gets a new one.
    bool envRefused = false;
    if (env != nullptr) {
        if (const std::string bad = env->FirstValueNotFinite(); !bad.empty()) {
            leaveOut(LeftOut::What::Object, topObjectName(0), bad + " is no finite number; a new one is used");
            env = nullptr;
            envRefused = true;
        }
    }
    const bool present[kTopObjectCount] = {env != nullptr || envRefused, list != nullptr,
                                           sim != nullptr || tops[2] == 0, settings != nullptr};
    for (std::size_t i = 0; i < kTopObjectCount; ++i) {
        if (!present[i])
            leaveOut(LeftOut::What::Object, topObjectName(i), "not in the project file; a new one is used");
    }

    std::set<const TAVObject*> taken{env, list, settings, sim};
    std::vector<TAVProcess*> processes;
    if (list != nullptr) {
        const std::vector<TAVProcess*>& listed = entries[list];
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] != nullptr && taken.insert(listed[i]).second)
                processes.push_back(listed[i]);
            else
                leaveOut(LeftOut::What::Object, "process " + std::to_string(i + 1) + " of the list",
                         listed[i] == nullptr ? "not in the project file" : "listed twice");
        }
    }
    // Hand over; whatever else was read is discarded without deleting any file.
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
            (void)object.release(); // appended to the list below
        else if (auto* process = dynamic_cast<TAVProcess*>(raw))
            disownFiles(*process);
        else if (auto* stock = dynamic_cast<TAVSimModel*>(raw))
            stock->SetWireMdlIndex(-1);
    }
    if (!staging.project)
        staging.project = std::make_unique<TAVProject>();
    for (TAVProcess* process : processes)
        staging.project->Append(process);
    if (!staging.env)
        staging.env = std::make_unique<TAVMillingEnv>();
    if (!staging.settings)
        staging.settings = std::make_unique<TAVCoreSetting>();
    return 0;
}

int TAVFile::OpenTAVProjectFile(const std::string& path)
{
    openLeftOut.clear();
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
    // The database keeps why a load failed (GetLastFileError), and the caller reports it.
    if (!path.empty())
        static_cast<void>(cuttingDB->LoadDB(CTAVdbCuttingDB::kUserToolsAndMaterials, path));
    return 0;
}

int TAVFile::ReadConditionFile(const std::string& path)
{
    // The database keeps why a load failed (GetLastFileError), and the caller reports it.
    if (!path.empty())
        static_cast<void>(cuttingDB->LoadDB(CTAVdbCuttingDB::kUserConditions, path));
    return 0;
}

int TAVFile::OpeneTAVFile(const std::string& path)
{
    openLeftOut.clear();
    SetProgessPos(5);
    const std::string staging = GetFullFileName(kStagingFolderName);
    std::error_code error;
    fs::remove_all(staging, error);
    if (!fs::create_directories(staging, error))
        return kWorkSpaceNotWritable;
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
            return kStreamReadFailed;
        if (headerCount > 0 && !archive.ReadInt(originType))
            return kStreamReadFailed;
        std::int32_t count = 0;
        if (!archive.ReadInt(count))
            return kStreamReadFailed;
        // Entries are read one at a time, so a count beyond the stream ends at the first one
        // missing instead of reserving room for it; a table longer than any job's, or a name
        // longer than any file name, is no table of a job.
        if (count > kMaxItems)
            return kExtractionFailed;
        for (std::int32_t i = 0; i < count; ++i) {
            SaveItem item;
            if (!archive.ReadInt(item.kind) || !archive.ReadInt(item.size) ||
                !archive.ReadString(item.name, kMaxItemNameBytes))
                return kStreamReadFailed;
            items.push_back(item);
        }
        SetProgessPos(10);
        std::uint64_t limit = extractionLimitBytes;
        if (limit == 0) {
            const auto archiveSize = fs::file_size(path, error);
            limit = std::max(kMinExtractionLimitBytes, error ? 0 : kExtractionRatio * archiveSize);
        }
        const int extracted = extractItems(archive, items, staging, limit);
        if (extracted != 0)
            return extracted;
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    }
    SetProgessPos(40);
    if (IsOnExeCancel())
        return kCancelled;

    std::string modelName;
    std::string projectName;
    std::string simViewName;
    for (const SaveItem& item : items) {
        if (!item.extracted)
            continue;
        if (item.kind == kKindModel)
            modelName = item.name;
        if (item.kind == kKindProject)
            projectName = item.name;
        if (item.kind == kKindSimView)
            simViewName = item.name;
    }

    // A model that cannot be read leaves the job without a model; the processes still open.
    std::unique_ptr<TAVModel> stagedModel;
    if (!modelName.empty()) {
        stagedModel = std::make_unique<TAVModel>();
        // The archive keeps the model file as imported; loading places it as the job did.
        stagedModel->AdjustModelOrigin(
            static_cast<TAVModelOrigin::IMPORT_MODEL_ORIGIN>(originType != 0 ? originType : modelOriginType));
        if (stagedModel->LoadTavMdl((staging + "/" + modelName).c_str()) != 0) {
            stagedModel.reset();
            leaveOut(LeftOut::What::Model, modelName, "the model file cannot be read");
        } else if (const std::string corner = stagedModel->GetTriMdl().NotFiniteCorner(); !corner.empty()) {
            // Refused as the model readers refuse such a file.
            stagedModel.reset();
            leaveOut(LeftOut::What::Model, modelName, "the model file is refused: " + corner);
        }
    }
    SetProgessPos(45);
    if (IsOnExeCancel())
        return kCancelled;
    Staging objects;
    try {
        // Without a project file in the archive, its opening fails as a missing file does.
        const int loaded = loadProjectFile(
            staging + "/" + (projectName.empty() ? std::string(kProjectFileName) : projectName), objects);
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
        if (item.extracted && item.kind != kKindProject)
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
    // -1 says only that there is no process list, and the processes were walked just above; a
    // path that does not read leaves its process without one, as the user then sees.
    static_cast<void>(ReadCLProjectFile());
    SetProgessPos(55);
    const auto noteDatabase = [&](const std::string& name) {
        if (cuttingDB->GetLastFileError() != 0)
            leaveOut(LeftOut::What::DatabaseRecords, name, cuttingDB->GetLastFileErrorText());
        else if (cuttingDB->GetLastLoadLeftOut())
            leaveOut(LeftOut::What::DatabaseRecords, name, cuttingDB->GetLastLoadLeftOut()->message);
    };
    for (const SaveItem& item : items) {
        if (item.extracted && item.kind == kKindUserTools) {
            // The database keeps why a load failed, and noteDatabase reports it from there.
            static_cast<void>(ReadToolFile(GetFullFileName(item.name)));
            noteDatabase(item.name);
        }
    }
    SetProgessPos(65);
    for (const SaveItem& item : items) {
        if (item.extracted && item.kind == kKindUserConditions) {
            static_cast<void>(ReadConditionFile(GetFullFileName(item.name)));
            noteDatabase(item.name);
        }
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
