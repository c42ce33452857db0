// The job document of the core library: one object per open job. It owns the milling
// environment, core settings, process list, target model and the private condition database of
// the job, knows the job's work-space folder in which all job files live while the job is open,
// stores the whole job as one project archive and prepares each process's link file.
#pragma once

#include "core/model/TAVModel.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMBox2D.h"
#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"
#include "platform/DynamicLibrary.h"
#include "platform/FolderLock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTAVdbCuttingDB;
class TAVCoreFileIO;
class TAVCoreSetting;
class TAVMillingEnv;
class TAVProcess;
class TAVProject;
class TAVSimModel;
class TAVSupport;
class TAVTriSurface;

/// Not copyable. Owns its simulated stock from construction (a height-map stock) and its
/// support once a model has been opened.
class TAVFile {
public:
    /// Archive and project-file results besides 0 and the stream codes 1, 2, 10, 20.
    enum OpenResult : int {
        kCancelled = -1,
        kProjectMagic = -1,
        kProjectVersion = -2,
        kProjectThirdValue = -3,
        kProjectCheckValue = -4,
        kProjectTopCount = -5,
        kArchiveCannotOpen = -100,
        kArchiveMagic = -300,
        kArchiveVersion = -400,
        /// The work space cannot be written (a read-only or full folder): nothing was read.
        kWorkSpaceNotWritable = -800,
        /// A save found a file the job shows missing from the work space (another program
        /// emptied it): no archive is written, and SaveFault() names the file.
        kWorkSpaceFileMissing = -810,
        /// The extracted items would pass the extraction bound (`SetExtractionLimit`), or the
        /// table lists more items than any job has: the archive is not what it claims to be.
        kExtractionFailed = -900,
    };

    /// One thing an open left out of the job, so that the user can be told. An open that leaves
    /// things out still returns 0.
    struct LeftOut {
        enum class What {
            /// The model file cannot be read: the job opens without a model.
            Model,
            /// The project file's records from a damaged or unknown one on, or from where the
            /// file ends without its end marker.
            Records,
            /// A top object or a listed process the project file does not hold; a missing top
            /// object is replaced by a new default one.
            Object,
            /// An archive item not extracted: a name that is not a plain file name, a kind this
            /// version does not know, a name taken by an earlier item, or a block cut short.
            Item,
            /// A database item that was read only in part, or not at all.
            DatabaseRecords,
        };
        What what = What::Item;
        /// The item or file name, or the object.
        std::string name;
        std::string reason;
    };

    /// The options of `WriteYLKFile`: use the process's frame box instead of the calculation
    /// area (finishing), measure hole heights down from the work top (drilling).
    struct WriteYLKFileOption {
        bool finishing = false;
        bool drilling = false;
    };

    TAVFile();
    TAVFile(const TAVFile&) = delete;
    TAVFile& operator=(const TAVFile&) = delete;
    ~TAVFile();

    [[nodiscard]] TAVMillingEnv* GetMilling() const { return millingEnv.get(); }
    [[nodiscard]] TAVProject* GetTAVProject() const { return project.get(); }
    [[nodiscard]] CTAVdbCuttingDB* GetCuttingDB() const { return cuttingDB.get(); }
    [[nodiscard]] TAVCoreSetting* GetCoreSetting() const { return coreSetting.get(); }
    [[nodiscard]] TAVModel* GetModel() const { return model.get(); }
    [[nodiscard]] TAVSimModel* GetSimModel() const { return simModel.get(); }
    /// The job owns `sim` from now on; a different stock held before is deleted.
    void SetSimModel(TAVSimModel* sim);
    [[nodiscard]] TAVWorkModel* GetWorkModel() const { return workModel.get(); }
    [[nodiscard]] TAVSupport* GetSupport() const { return support.get(); }
    /// The job owns `value` from now on; a different support held before is deleted.
    void SetSupport(TAVSupport* value);
    [[nodiscard]] std::int32_t GetFileVersion() const { return fileVersion; }
    [[nodiscard]] bool IsNewFile() const { return isNewFile; }
    [[nodiscard]] const std::string& GetTargetWorkSpaceName() const { return workSpaceName; }
    [[nodiscard]] const std::string& GetTargetCommonName() const { return commonName; }
    void SetTargetCommonName(const std::string& folder) { commonName = folder; }
    void AdjustModelOrigin(std::int32_t type) { modelOriginType = type; }
    [[nodiscard]] std::int32_t GetTypeAdjustModelOrigin() const { return modelOriginType; }
    [[nodiscard]] bool IsCreateSimModel() const { return isCreateSimModel; }
    [[nodiscard]] bool IsMainPP2D_2Edit() const { return isMainPP2D_2Edit; }
    void SetIsMainPP2D_2Edit(bool value) { isMainPP2D_2Edit = value; }
    void SetMainPP2D_2EditMdlMaxR(double value) { mainPP2D_2EditMdlMaxR = value; }
    [[nodiscard]] double GetMainPP2D_2EditMdlMaxR() const { return mainPP2D_2EditMdlMaxR; }
    void SetViewScale(float scale) { viewScale = scale; }
    [[nodiscard]] std::int32_t GetFileState() const { return fileState; }
    /// Stores `state` and returns the previous one.
    std::int32_t SetFileState(std::int32_t state);
    /// True for jobs saved before the support took its present form (file version below 7).
    [[nodiscard]] bool IsChangeSupport() const { return fileVersion < 7; }
    /// Below 0.1 the tolerance itself, else tolerance * view scale / 100.
    [[nodiscard]] double GetToleranceInVeiwScale(double tolerance) const;
    void SetRureziionTol(double tolerance) { rureziionTol = tolerance; }
    [[nodiscard]] double GetRureziionTol() const { return rureziionTol; }

    // Work space and files.
    /// Stores the work-space folder (no trailing separator); with `deleteFiles` empties it of
    /// files first.
    void SetTargetWorkSpaceName(const std::string& folder, bool deleteFiles);
    /// Claims `folder` for this job for as long as the job lives, so that no other job, of this
    /// program or another over the same user folder, empties or fills it meanwhile. False when
    /// another job holds it (or its claim cannot be made); nothing is changed then.
    [[nodiscard]] bool ClaimWorkSpace(const std::string& folder);
    /// Deletes every file directly in `folder`; subfolders stay.
    static void DeleteAllFiles(const std::string& folder);
    /// The work-space path of `name` (the name unchanged without a work space).
    [[nodiscard]] std::string GetFullFileName(const std::string& name) const;
    /// The last component of `path`, with '/' and '\' both taken as separators.
    [[nodiscard]] static std::string GetFileName(const std::string& path);
    /// Deletes the calculation model file; the process is not used.
    void ClearProcessCAM(TAVProcess* process);
    /// The name of the project file last opened by the program (one per program, not per job).
    static void SetOpenTAVProjectFileName(const std::string& name);
    [[nodiscard]] static std::string GetOpenTAVProjectFileName();

    // Models.
    /// Replaces the target model by the one in the model file `path`: 0, or -1 when it cannot
    /// be read (an empty model stays).
    [[nodiscard]] int OpenTavMdlFile(const std::string& path, bool newFile);
    /// Creates the support (sized from the target model when it has a size) and the work model
    /// when there are none; unless `newFile`, gives the work model the work settings the
    /// milling environment keeps.
    void InitAnotherModel(bool newFile);
    void ResetTAVFile();
    /// Replaces the work model by a new default one.
    void ResetWorkModel();
    /// With `create`, empties the simulated stock; then stores the flag.
    void SetCreateSimMode(bool create);
    /// Empties the simulated stock (the object stays) and asks for it to be computed afresh.
    void DeleteSimModel();
    /// A new empty process list kept until the next call or the job's end.
    TAVProject* CreateTemporaryProject();
    /// With a process: 1 when its CL path has elements; with null: how many processes have one.
    [[nodiscard]] int IsExistCLPaths(TAVProcess* process) const;

    // Model areas (mm).
    [[nodiscard]] double GetInitLength(int axis) const;
    [[nodiscard]] TPMBox3D GetMdlArea(double angleDeg) const;
    /// The model area and the model's inner and outer radius, limited in X and Y to what the
    /// machine's rotary unit can reach.
    [[nodiscard]] TPMBox3D GetMdlArea(double& innerRadius, double& outerRadius, double angleDeg) const;
    [[nodiscard]] static TPMBox2D GetSupportXYRange(const TPMBox3D& box, double left, double right, double top,
                                                    double bottom);
    /// The work radius and the work model's display box of a rotary (cylinder) work; false
    /// without a work model or for a block work.
    bool GetCuttingCylinder(double& radius, TPMBox3D& box) const;
    [[nodiscard]] TPMBox3D GetCuttingArea() const;
    void InitalizeCuttingArea() { cuttingArea.Initalize(); }
    void SetCenterCylinderInfo(bool has, double radius, const TPMVec3D& start, const TPMVec3D& end);

    // Tool length (mm).
    /// How far the tool of `process` must reach below the stock's top: the turned stock top
    /// down to the deepest end of its regions or holes. -1 for null, a cut mode it cannot
    /// measure, no stock, or a frame bottom it needs but the process has no frame.
    [[nodiscard]] double GetProcessToolLength(TAVProcess* process) const;
    /// The largest `GetProcessToolLength` over the processes to be output that use the tool of
    /// `process`; -1 when none qualifies.
    [[nodiscard]] double GetToolLength(TAVProcess* process) const;

    // Cancel and progress of a running open, safe from another thread.
    void OnExeCancel();
    void InitializeOnExeCancel();
    [[nodiscard]] bool IsOnExeCancel() const;
    void SetProgessPos(std::int32_t position);
    [[nodiscard]] std::int32_t GetProgessPos() const;

    // The outside machine-information library.
    /// Loads "TAVext.dll" once; whether it is loaded.
    [[nodiscard]] bool CheckLoadDLL();
    /// The name of the job's machine from the library; false when the library or its entry is
    /// missing or the entry fails.
    bool GetMachineName(std::string& name);

    // Project archive.
    /// Saves the job as one archive at `path`: 0, or the code of the failure. The archive is
    /// written under a temporary name beside `path` and replaces it only when complete.
    [[nodiscard]] int SaveTAVFile(const std::string& path);
    /// Why the last SaveTAVFile returned kWorkSpaceFileMissing: the file the job lacks.
    [[nodiscard]] const std::string& SaveFault() const { return saveFault; }
    /// Opens the archive at `path` into this job: 0, -1 when cancelled, else the code of the
    /// failure. A failed or cancelled open leaves the job and its work space as they were. A
    /// damaged archive opens with what could be read; `GetOpenLeftOut` then says what was not.
    [[nodiscard]] int OpeneTAVFile(const std::string& path);
    /// What the last `OpeneTAVFile` or `OpenTAVProjectFile` left out, in the order met.
    [[nodiscard]] const std::vector<LeftOut>& GetOpenLeftOut() const { return openLeftOut; }
    /// The most bytes an open may extract from an archive; 0 (the default) means 64 times the
    /// archive file's size, and at least 1 GiB. An archive whose items pass it is refused with
    /// `kExtractionFailed`.
    void SetExtractionLimit(std::uint64_t bytes) { extractionLimitBytes = bytes; }
    /// True when `path` opens and starts with the archive's magic.
    [[nodiscard]] static bool IsTAVFile(const std::string& path);
    /// Writes the project object file at `path`: 0 or a stream code.
    [[nodiscard]] int SaveTAVProjectFile(const std::string& path);
    /// Reads the project object file at `path` into this job: 0, or a failure code with the job
    /// unchanged.
    [[nodiscard]] int OpenTAVProjectFile(const std::string& path);
    /// Re-bases every process's file names onto the work space and reads the CL paths still to
    /// be read. 0; -1 without a process list.
    [[nodiscard]] int ReadCLProjectFile();
    [[nodiscard]] int ReadToolFile(const std::string& path);
    [[nodiscard]] int ReadConditionFile(const std::string& path);

    // Link files.
    /// Writes the calculation model and the process's YLK link file; false when either fails or
    /// the process's mode has no link file.
    [[nodiscard]] bool WriteYLKFile(TAVProcess* process, const WriteYLKFileOption& option);
    /// Why the last WriteYLKFile or SetCalcModel failed when an error stopped it (a process
    /// that cannot be described); empty after one that ended without such an error.
    [[nodiscard]] const std::string& LinkFileError() const { return linkFileError; }
    /// Writes the calculation model "CalcModel.mdl" of `process` into the work space and sets
    /// the calculation area and radii; false without a process or target model, or when the
    /// file cannot be written.
    bool SetCalcModel(TAVProcess* process);
    [[nodiscard]] const std::string& GetCalcModelPath() const { return calcModelPath; }
    [[nodiscard]] const TPMBox3D& GetCalcArea() const { return calcArea; }

private:
    struct SaveItem;
    struct Staging;
    /// The items of a save, in table order; false, with `saveFault` naming the file, when a
    /// model or tool path the job shows has no file in the work space.
    [[nodiscard]] bool buildSaveItems(std::vector<SaveItem>& items);
    [[nodiscard]] bool archiveFileSave(TAVCoreFileIO& archive, std::int32_t kind, const std::string& fileName);
    /// Extracts the archive's data blocks into `folder`, in table order; marks each item it
    /// wrote. 0, `kCancelled`, or `kExtractionFailed` when the output passes `limitBytes`.
    int extractItems(TAVCoreFileIO& archive, std::vector<SaveItem>& items, const std::string& folder,
                     std::uint64_t limitBytes);
    [[nodiscard]] int loadProjectFile(const std::string& path, Staging& staging);
    void leaveOut(LeftOut::What what, std::string name, std::string reason);
    /// Takes over a loaded stock (a new height-map stock when the job had none) and gives it
    /// the work space for its files.
    void adoptSimModel(std::unique_ptr<TAVSimModel> sim);
    bool setCalcModel(TAVProcess& process);
    /// The stock's display box turned by the process's cutting angle about X; false without a
    /// stock or with an empty box.
    bool turnedWorkBox(const TAVProcess& process, TPMBox3D& box) const;
    double GetProcessToolLength_Normal(const TAVProcess& process) const;
    double GetProcessToolLength_NormalMultiArea(const TAVProcess& process) const;
    double GetProcessToolLength_Hole(const TAVProcess& process) const;
    /// The work model's display box (the empty box without a work model).
    [[nodiscard]] TPMBox3D workBox() const;
    /// The work top: the work box's highest Z after turning by the process's cutting angle.
    [[nodiscard]] double workTop(const TAVProcess& process) const;
    [[nodiscard]] bool WriteYlkCLZLScRoughCP(TAVProcess& process, const std::string& ylk);
    [[nodiscard]] bool WriteYlkCL4AxisScanCP(TAVProcess& process, const std::string& ylk);
    [[nodiscard]] bool WriteYlkCL4AxisScanRoughCP(TAVProcess& process, const std::string& ylk);
    [[nodiscard]] bool WriteYlkCLFinishCP(TAVProcess& process, const std::string& ylk, bool finishingOption);
    [[nodiscard]] bool WriteYlkCLFixedCycle(TAVProcess& process, const std::string& ylk, bool drillingOption);

    float viewScale = 1.0f;
    std::string workSpaceName;
    std::string commonName;
    bool isNewFile = false;
    std::int32_t fileVersion = 10;
    std::int32_t fileState = 0;
    std::unique_ptr<TAVMillingEnv> millingEnv;
    std::unique_ptr<TAVProject> project;
    std::unique_ptr<TAVCoreSetting> coreSetting;
    std::unique_ptr<CTAVdbCuttingDB> cuttingDB;
    std::int32_t modelOriginType = 0;
    std::unique_ptr<TAVModel> model;
    std::unique_ptr<TAVSimModel> simModel;
    std::unique_ptr<TAVWorkModel> workModel;
    std::string calcModelPath;
    std::string linkFileError;
    std::string saveFault;
    platform::FolderLock workSpaceLock;
    TPMBox3D cuttingArea;
    TPMBox3D calcArea;
    double innerRadius = 0.0;
    double outerRadius = 0.0;
    std::unique_ptr<TAVSupport> support;
    bool isMainPP2D_2Edit = false;
    double mainPP2D_2EditMdlMaxR = 0.0;
    bool isCreateSimModel = true;
    platform::DynamicLibrary extLibrary;
    bool hasCenterCylinder = false;
    double centerCylinderRadius = 0.0;
    TPMVec3D centerCylinderStart;
    TPMVec3D centerCylinderEnd;
    double rureziionTol = 0.0;
    std::unique_ptr<TAVProject> temporaryProject;
    mutable std::mutex lock;
    bool isCancel = false;
    std::int32_t progressPos = 0;
    std::vector<LeftOut> openLeftOut;
    std::uint64_t extractionLimitBytes = 0;
};
