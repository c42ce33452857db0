// Turns the answers of the second workflow step into the job's machining processes: roughing and
// finishing per side, each named and given its files, a tool from the user's enabled tools near
// a key tool that the answers and the machine choose, cutting conditions from the condition
// database, and cut method, margins, frame, depths, holes and start position. It also keeps the
// processes' tools among the user's My Tools after the databases changed. A short-lived object
// on its caller's stack; processes belong to the job once appended.
#pragma once

#include "app/document/CMillingChoice.h"
#include "conddb/TAVdbToolInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCarvonaDoc;
class CMachineConfig;
class CTAVdbCuttingDB;
class TAVFile;
class TAVMillingEnv;
class TAVProcess;

class CProcessBuilder {
public:
    /// Process kinds (cut modes) and tool types as the job stores them.
    static constexpr std::int32_t kRoughing = 0;
    static constexpr std::int32_t kFinishing = 1;
    static constexpr std::int32_t kDrilling = 2;
    static constexpr std::int32_t kToolStraight = 0;
    static constexpr std::int32_t kToolBall = 1;
    static constexpr std::int32_t kToolDrill = 4;
    /// Search modes of FindNearestToolOfShape.
    static constexpr std::int32_t kLargestNotAbove = 0;
    static constexpr std::int32_t kSmallestNotBelow = 1;

    /// Works on `document`'s job and answers, with the application's condition database and
    /// configured machine.
    explicit CProcessBuilder(CCarvonaDoc* document);

    /// "<name><index + 1>" of string `stringId`; the bare name for index -1.
    void SetProcessName(TAVProcess* process, int stringId, std::int32_t index) const;
    /// "<base><index, three digits>.ycl" (".ylk", ".prn") of string `stringId` in the job's work
    /// space; "<base>.ycl" for index -1.
    void SetYclFileName(TAVProcess* process, int stringId, std::int32_t index) const;
    void SetYlkFileName(TAVProcess* process, int stringId, std::int32_t index) const;
    void SetPrnFileName(TAVProcess* process, int stringId, std::int32_t index) const;

    /// Roughing and finishing of the top side, and of the back for a block cut from both sides.
    bool CreateDefaultProcesses();
    /// Appends `process` to the job when asked, puts it in rotary mode for a cylinder stock and
    /// names it and its files by its kind.
    void AppendProcess(TAVProcess* process, bool append);
    /// Fills the enabled-tool list for the job's material and the machine's tool limit (only
    /// tools already in use when the magazine is full); false without a database, a material or
    /// any usable tool.
    bool SelectTools();
    /// The material last chosen by the user, when the database knows it.
    bool LoadSavedMaterial();
    /// The enabled tool nearest `key` by the shape order of its type, first in the direction the
    /// detail answer prefers; false when none fits.
    bool FindNearestTool(const TAVdbToolInfo& key, TAVdbToolInfo& found, const std::int32_t* detail) const;
    /// The nearest enabled tool of exactly the key's type: the largest not above the key's
    /// diameter (mode 0) or the smallest not below it (mode 1), within 0.001 mm; the earlier of
    /// equal ones.
    bool FindNearestToolOfShape(const TAVdbToolInfo& key, TAVdbToolInfo& found, const std::int32_t* mode) const;
    /// Gives a roughing or finishing process the tool nearest the key tool of the answers.
    bool SetDefaultTool(TAVProcess* process);
    /// Gives a drilling process the drill nearest 1 mm.
    bool SetDefaultDrill(TAVProcess* process);
    /// Feed, speed, margin, pitches and dwell of the process's kind, material and tool.
    bool ApplyDbCondition(TAVProcess* process);
    void SetCutMethod(TAVProcess* process) const;
    /// Margins around the model (tool diameter + 2 × finishing margin + 0.2 mm) and the frame.
    void SetMargins(TAVProcess* process);
    /// The whole area of the frame, with the model's heights.
    void SetCutDepth(TAVProcess* process) const;
    void SetHoleDefaults(TAVProcess* process) const;
    void SetStartPosition(TAVProcess* process) const;
    /// The whole set-up of one process; true for null.
    bool SetupProcess(TAVProcess* process, bool append);
    /// The default processes, set up and appended in order; false at the first failure (those
    /// appended stay).
    bool BuildAll();
    /// Gives processes whose tool is no longer one of the user's My Tools the nearest enabled
    /// tool, its conditions and no path; true when any process changed. A process for which no
    /// tool is found keeps its tool.
    bool ReplaceNonMyTools();
    /// One line per process whose tool's cutting length is shorter than the depth the process
    /// cuts (start height less end height; a drill's hole depth): the process, the tool, the
    /// depth and the length in the user's unit. Empty when every tool reaches. With `only`,
    /// that process alone is looked at.
    [[nodiscard]] std::string ReachWarning(const TAVProcess* only = nullptr) const;
    /// The box that tells of `ReachWarning`'s lines, with what the user can do; empty when
    /// every tool reaches.
    [[nodiscard]] std::string ReachWarningText(const TAVProcess* only = nullptr) const;
    /// True when a process uses a drill.
    [[nodiscard]] bool HasDrillTool() const;
    /// True when the job has a drilling process (the job then needs a drill among My Tools).
    [[nodiscard]] bool HasProcessMode4() const;

    [[nodiscard]] const std::vector<TAVdbToolInfo>& EnabledTools() const { return m_EnableToolList; }

private:
    [[nodiscard]] TAVFile* job() const;
    [[nodiscard]] TAVMillingEnv* env() const;
    [[nodiscard]] CMillingChoice choice() const;
    [[nodiscard]] CTAVdbCuttingDB* database() const;
    [[nodiscard]] const CMachineConfig* machine() const;
    [[nodiscard]] bool isBlock() const;
    bool setFoundTool(TAVProcess* process, const TAVdbToolInfo& key);
    void setFileName(TAVProcess* process, int stringId, std::int32_t index, const char* extension) const;

    std::array<TAVProcess*, 6> m_pProcess{};
    CCarvonaDoc* m_pDocument;
    std::vector<TAVdbToolInfo> m_EnableToolList;
};
