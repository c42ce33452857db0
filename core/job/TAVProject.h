// The ordered list of a job's machining processes, with the running counters that number the
// processes' files and names per process kind.
#pragma once

#include "core/TAVObject.h"
#include "math/TPMBox3D.h"
#include "platform/Guid.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TAVCoreObjectFile;
class TAVFile;
class TAVProcess;

/// Object id 1002, version 1300. Owns its processes: removing one deletes it (and with it its
/// files). Not copyable: a copy would share the owned processes.
class TAVProject : public TAVObject {
public:
    /// Process kind indexing the counters: 0 roughing, 1 finishing, 2 drilling.
    enum ProcType : std::int32_t { Rough = 0, Finish = 1, Drill = 2 };

    TAVProject() = default;
    TAVProject(const TAVProject&) = delete;
    TAVProject& operator=(const TAVProject&) = delete;
    /// Deletes every process and the job's PRN file (errors ignored).
    ~TAVProject() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;
    /// Replaces the saved references by the loaded processes; unknown references become null.
    bool RemapPointer(TAVCoreObjectFile& file) override;

    [[nodiscard]] std::int32_t GetProcessNumber() const { return static_cast<std::int32_t>(processes.size()); }
    /// Null for an index outside the list.
    [[nodiscard]] TAVProcess* GetProcess(const std::int32_t& index) const;
    /// Appends `process`; the project owns it from now on.
    void Append(TAVProcess* process);
    /// Deletes the process at `index` and forgets the total time; nothing for a bad index.
    void Remove(const std::int32_t& index);
    void Remove(TAVProcess* process);
    /// Deletes every process; the total time stays.
    void Remove();
    /// Takes the entry out of the list without deleting the process.
    void Erase(const std::int32_t& index);
    void Erase(TAVProcess* process);
    /// Moves `process` to position index-1 (1 <= index <= count-1).
    void InsertBefor(const std::int32_t& index, TAVProcess* process);
    /// Moves `process` to position index+1, or to the end when index >= count-1.
    void InsertAfter(const std::int32_t& index, TAVProcess* process);
    /// Appends the tool ids of the processes that `tools` does not hold yet; returns how many.
    std::int32_t GetToolNumberInAllProcess(std::vector<platform::Guid>& tools) const;

    /// Increments and returns the kind's file counter (0 after a reset).
    std::int32_t GetProcIndex(ProcType kind);
    void DecrementProcIndex(ProcType kind);
    void DecrementAllProcIndex();
    void ResetProcIndex(ProcType kind);
    void ResetAllProcIndex();
    /// The same for the name counters.
    std::int32_t GetProcNameIndex(ProcType kind);
    void DecrementProcNameIndex(ProcType kind);
    void DecrementAllProcNameIndex();
    void ResetProcNameIndex(ProcType kind);
    void ResetAllProcNameIndex();

    void SaveTotalTime(std::int32_t time) { totalTime = time; }
    [[nodiscard]] std::int32_t GetTotalTime() const { return totalTime; }
    void ResetTotalTime() { totalTime = -1; }
    void SetPrnFileName(const std::string& name) { prnFileName = name; }
    [[nodiscard]] const std::string& GetPrnFileName() const { return prnFileName; }

    /// Hides every process, then shows `process`; nothing for null.
    void SetDisplay(TAVProcess* process);
    /// Hides every process.
    void Erase();
    /// Clears every process's CL path.
    void ClearCLPath();
    /// Builds every process's frame from the job (creating the missing ones) and hides it.
    /// Nothing for null. Needs a current OpenGL context for the frames' display lists.
    void SetUpMolderFlask(TAVFile* document);
    /// Hides every frame.
    void EraseMolderFlask();
    /// Hides every frame, then, unless `process` drills, rebuilds its frame from the process
    /// and shows it. Nothing for null or a process without a frame.
    void SetDisplayMolderFlask(TAVProcess* process);
    /// `box` := the union of the display boxes of all frames (empty without one); whether any
    /// frame was merged.
    bool GetAllMolderFlaskMinMax(TPMBox3D& box) const;
    /// The largest top, bottom, left and right frame margins; -9.999e9 each without processes.
    void GetMaxFrameMgn(double& top, double& bottom, double& left, double& right) const;

private:
    static std::size_t kindIndex(ProcType kind);

    std::vector<TAVProcess*> processes;
    std::array<std::int32_t, 3> procIndex{-1, -1, -1};
    std::array<std::int32_t, 3> procNameIndex{-1, -1, -1};
    std::int32_t totalTime = -1;
    std::string prnFileName;
    /// References read by `LoadObjectDataPart`, replaced by `RemapPointer`.
    std::vector<std::int32_t> savedReferences;
};
