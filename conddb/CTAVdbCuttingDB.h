// The cutting-condition database in memory: tools, materials, cutting conditions and the user's
// tool list, merged from up to four database files (built-in and user tools and materials,
// built-in and user conditions), with the lookups the process builder and the tool lists use and
// the derivation of conditions for new tools and materials. Not thread-safe.
#pragma once

#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbConditionKey.h"
#include "conddb/CTAVdbFile.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/CTAVdbMyTool.h"
#include "conddb/CTAVdbTool.h"
#include "conddb/TAVdbToolInfo.h"
#include "platform/Guid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTAVdbCuttingDB {
public:
    /// File kinds, as stored in a database file and passed to `LoadDB`.
    static constexpr std::int32_t kBuiltinToolsAndMaterials = 16;
    static constexpr std::int32_t kUserToolsAndMaterials = 272;
    static constexpr std::int32_t kBuiltinConditions = 32;
    static constexpr std::int32_t kUserConditions = 288;

    using ConditionValue = CTAVdbCondition::ConditionValue;

    /// An empty database that knows the GUIDs and names of the 16 built-in materials.
    CTAVdbCuttingDB();
    ~CTAVdbCuttingDB();
    // A copy would have to share or duplicate every record; nothing needs one.
    CTAVdbCuttingDB(const CTAVdbCuttingDB&) = delete;
    CTAVdbCuttingDB& operator=(const CTAVdbCuttingDB&) = delete;

    // ---- Files ----

    /// Remembers `path` as the file of `kind` (16, 272, 32 or 288), reads the file and merges its
    /// records: a record whose GUID (a condition: whose tool and material) is already present is
    /// dropped, so what was loaded first wins; a built-in material takes its name from the
    /// built-in table. The file must start with "BDVT" and carry `kind`; the records are read
    /// up to the end marker "TVDB", an id this version does not know or the end of the file,
    /// and merged (true). Returns false, with the database unchanged apart from the remembered
    /// path, when the file cannot be read or its header is wrong; false too when a record is
    /// damaged or cut short, with the whole records before it merged. `GetLastFileError` tells
    /// why, and `GetLastLoadLeftOut` what was not read.
    [[nodiscard]] bool LoadDB(std::int32_t kind, const std::string& path);
    /// What the last `LoadDB` left unread of a file it opened, when it stopped before the end
    /// marker: the unknown record id where it stopped (0 for another reason) and a message
    /// naming the file, the offset and the reason.
    struct LoadLeftOut {
        std::int32_t recordId = 0;
        std::string message;
    };
    [[nodiscard]] const std::optional<LoadLeftOut>& GetLastLoadLeftOut() const { return m_lastLoadLeftOut; }
    /// Writes the tools and materials to `path`, or when it is null to the remembered file of
    /// kind 16 (`mode` 0) or 272 (otherwise). The file gets kind 272 when `mode` is not 0, else
    /// 16; built-in records are always written, the user's and the user's tool list only when
    /// `mode` is above 256; deleted records are left out. The file is replaced only when it was
    /// written completely; false on any failure.
    [[nodiscard]] bool SaveToolAndMaterial(std::int32_t mode, const char* path = nullptr);
    /// Writes the conditions in the same way: remembered file of kind 32 or 288, kind 288 when
    /// `mode` is not 0, the user's conditions only when `mode` is above 256.
    [[nodiscard]] bool SaveCondition(std::int32_t mode, const char* path = nullptr);
    /// Writes a text dump of the file names and all records to `path`; writes nothing when the
    /// file cannot be created.
    void DBDump(const std::string& path) const;
    /// The code of the last failed `LoadDB` or save (a `CTAVdbFileException` code), 0 after a
    /// success, and a message naming the file, the offset and what was wrong.
    [[nodiscard]] int GetLastFileError() const { return m_nLastError; }
    [[nodiscard]] const std::string& GetLastFileErrorText() const { return m_strLastError; }

    // ---- Lookups: the first matching record wins; outputs are untouched when nothing matches ----

    /// The first condition with `key`, deleted ones included.
    bool LookupCondition(const CTAVdbConditionKey& key, CTAVdbCondition& condition) const;
    /// Calls `visit` with every condition in storage order, deleted ones included (callers
    /// build their own look-up tables from it).
    void ForEachCondition(const std::function<void(const CTAVdbCondition&)>& visit) const;
    /// Overwrites every field of the first condition with `key` with those of `condition`.
    bool ReplaceCondition(const CTAVdbConditionKey& key, const CTAVdbCondition& condition);
    /// True when any condition (deleted ones included) is for `material`.
    [[nodiscard]] bool IsEffectiveMaterial(const platform::Guid& material) const;
    /// True when the user's tool list holds an alive entry for `tool`.
    [[nodiscard]] bool IsMyTool(const platform::Guid& tool) const;
    /// The first alive tool with the GUID.
    bool GetTooInfo(const platform::Guid& uuid, CTAVdbTool& tool) const;
    bool LookupTool(const platform::Guid& uuid, CTAVdbTool& tool) const;
    /// The first alive material with the GUID.
    bool GetMaterialInfo(const platform::Guid& uuid, CTAVdbMaterial& material) const;
    bool SearchMaterialByMaterialID(const platform::Guid& uuid, CTAVdbMaterial& material) const;
    /// The first alive material whose built-in index (`m_nGuidMatrial`) is `index`.
    bool SearchBaseMaterial(const std::int32_t& index, CTAVdbMaterial& material) const;
    /// The first entry of `list` with the GUID, copied to `found`.
    bool SearchToolByToolID(const platform::Guid& uuid, const std::vector<TAVdbToolInfo>& list,
                            TAVdbToolInfo& found) const;
    /// True when an alive tool (material) has exactly this name.
    [[nodiscard]] bool CheckSameToolName(const std::string& name) const;
    [[nodiscard]] bool CheckSameMaterialName(const std::string& name) const;

    /// The cutting values of `process` (0 roughing, 1 finishing, 2 drilling) for the tool and
    /// material. With `finishingBoost` 1 and finishing, a step down or step over of 0.3 mm or
    /// less is tripled, at most to 0.3 mm. False, `value` untouched, for another process or when
    /// there is no condition.
    bool GetProcessCondition(const std::int32_t& process, const platform::Guid& material, const platform::Guid& tool,
                             ConditionValue& value, const std::int32_t& finishingBoost) const;
    bool GetProcessCondition(const std::int32_t& process, const platform::Guid& material, const TAVdbToolInfo& tool,
                             ConditionValue& value, const std::int32_t& finishingBoost) const
    {
        return GetProcessCondition(process, material, tool.m_uuid, value, finishingBoost);
    }

    // ---- Edits ----

    /// Appends a copy of `tool`, first giving it a new GUID (written back) when it has none; a
    /// user's tool (`m_nUserDef` 1) also joins the user's tool list when `addToMyTools` is set.
    /// Returns the number of tools.
    int AddNewTool(CTAVdbTool& tool, bool addToMyTools);
    /// The same, keeping the tool's GUID as it is.
    int AddCopyTool(const CTAVdbTool& tool, bool addToMyTools);
    /// Appends a copy of `material`, first giving it a new GUID (written back) when it has none.
    /// Returns the number of materials.
    int AddMaterial(CTAVdbMaterial& material);
    int AddCopyMaterial(const CTAVdbMaterial& material);
    /// Overwrites the first alive material with the same GUID.
    bool ModifyMaterial(const CTAVdbMaterial& material);
    /// Appends a copy; returns the number of conditions.
    int AddNewCondition(const CTAVdbCondition& condition);
    /// Adds `tool` to the user's tool list, or revives its deleted entry; false when an alive
    /// entry exists already.
    bool AddMyTool(const platform::Guid& tool);
    /// Delete-mark the first alive record with the GUID; false when there is none.
    bool DeleteTool(const platform::Guid& uuid);
    bool DeleteMaterial(const platform::Guid& uuid);
    bool DeleteMyTool(const platform::Guid& uuid);
    /// Clear the mark of the first deleted record with the GUID; false when there is none.
    bool ReviveTool(const platform::Guid& uuid);
    bool ReviveMaterial(const platform::Guid& uuid);
    bool ReviveMyTool(const platform::Guid& uuid);
    /// Delete-mark (revive) the conditions of the tool with every material of the material list,
    /// or of the material with every tool of the tool list. Return true.
    bool DeleteConditionByTool(const platform::Guid& tool);
    bool DeleteConditionByMaterial(const platform::Guid& material);
    bool ReviveConditionByTool(const platform::Guid& tool);
    bool ReviveConditionByMaterial(const platform::Guid& material);
    /// Releases all conditions.
    void ClearCondition();

    // ---- Enumerations; `maxDiameter` in mm, a tool passes when it is not larger ----

    /// Fills `list` with copies of the alive materials; returns their number.
    int EnumMaterialInfo(std::vector<CTAVdbMaterial>& list) const;
    /// Fills `list` with the alive tools, each with its my-tool flag; returns their number.
    int EnumToolInfo(std::vector<TAVdbToolInfo>& list) const;
    /// Fills `list` with the user's tools (mills, drills, or both); an entry of the user's list
    /// whose tool no longer exists is delete-marked. Returns their number; 0 and `list`
    /// untouched when the user's list is empty.
    int EnumMyToolInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter);
    int EnumMyToolDrillInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter);
    int EnumMyToolAllInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter);
    /// Fills `list` with the user's tools (mills, drills, or both) that have a condition for the
    /// material; true when it is not empty.
    bool EnableToolList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list, double maxDiameter) const;
    bool EnableToolDrillList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list,
                             double maxDiameter) const;
    bool EnableToolAllList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list, double maxDiameter) const;
    /// For each GUID of `tools` in order, the entry of `EnableToolList` with that GUID, or an
    /// empty entry when the tool is not enabled for the material. Returns true.
    bool GetToolsInfoByID(const platform::Guid& material, const std::vector<platform::Guid>& tools,
                          std::vector<TAVdbToolInfo>& list, double maxDiameter) const;

    // ---- Derivation of conditions for new tools and materials ----

    /// Gives the tool a condition for every material: copied from `other` (may be null) where it
    /// has one, else derived from the reference tools. Returns true.
    bool AddConditionByTool(const platform::Guid& tool, const CTAVdbCuttingDB* other);
    /// Gives the material a condition for every tool: copied from `other` where it has one, else
    /// taken from the built-in material it is based on. Returns true.
    bool AddConditionByMaterial(const platform::Guid& material, const CTAVdbCuttingDB* other);
    /// Derives the condition of a new tool for one material from the reference tools of its type:
    /// one of the same diameter, else the nearest ones. Returns true.
    bool AddNewToolCondition(const CTAVdbConditionKey& key);
    /// Derives the condition of a new material for one tool from its base material. Returns true.
    bool AddNewMaterialCondition(const CTAVdbConditionKey& key);
    /// Interpolates between the nearest smaller and larger reference tools, or copies the one
    /// that exists.
    bool AddNearCondition(const CTAVdbConditionKey& key);
    /// Copies the condition of the tool at `toolIndex` of the tool list.
    bool AddSameCondition(const CTAVdbConditionKey& key, const std::int32_t& toolIndex);
    /// Interpolates each value linearly in the diameter between the tools at `lowerIndex` and
    /// `upperIndex`.
    bool AddProportionalCondition(const CTAVdbConditionKey& key, const std::int32_t& lowerIndex,
                                  const std::int32_t& upperIndex);
    /// The value at `x` of the line through (x1, y1) and (x2, y2): y1 when y1 and y2 are within
    /// 0.0001, 9.999e9 when x1 and x2 are, extrapolated outside the interval.
    static double CalcProPortinalValue(const double& x1, const double& y1, const double& x2, const double& y2,
                                       const double& x);
    /// Limits `condition` to what the key's tool can cut: step down to the blade length,
    /// allowance to the step down, step over to the tip width (tapered) or the diameter.
    void SetLimitConditionValue(const CTAVdbConditionKey& key, CTAVdbCondition& condition) const;

private:
    struct LoadedRecords;

    /// Reads the header; throws for a file that is not a database of `kind`.
    void readHeader(std::int32_t kind, CTAVdbFile& file, LoadedRecords& records) const;
    /// Reads records until the end marker, an unknown id or the end of the file (noting what is
    /// left unread); throws when a record is damaged.
    void readRecords(CTAVdbFile& file, LoadedRecords& records);
    void mergeRecords(LoadedRecords& records);
    /// A save's end when an item was refused: the error set, false.
    [[nodiscard]] bool failedWrite(const std::string& target);
    [[nodiscard]] bool writeHeader(CTAVdbFile& file, std::int32_t version, std::int32_t kind,
                                   const std::vector<std::int32_t>& headerItems) const;
    std::string* fileNameSlot(std::int32_t kind);
    void setError(int code, std::string message);

    int enumMyTools(std::vector<TAVdbToolInfo>& list, double maxDiameter, bool mills, bool drills);
    bool enableTools(const platform::Guid& material, std::vector<TAVdbToolInfo>& list, double maxDiameter, bool mills,
                     bool drills) const;
    void setConditionMarks(const CTAVdbConditionKey& key, std::int32_t mark);
    [[nodiscard]] bool hasCondition(const CTAVdbConditionKey& key) const;
    /// Unless this database already has a condition for `key`, adds copies of the live
    /// conditions `other` holds for it.
    void copyConditions(const CTAVdbCuttingDB& other, const CTAVdbConditionKey& key);
    [[nodiscard]] bool isReferenceTool(const CTAVdbTool& tool) const;
    void appendDerived(const CTAVdbConditionKey& key, const ConditionValue (&values)[CTAVdbCondition::kProcessCount]);

    std::string m_strFileName[4];
    std::vector<std::unique_ptr<CTAVdbTool>> m_tools;
    std::vector<std::unique_ptr<CTAVdbMaterial>> m_materials;
    std::int32_t m_nHeaderValue1 = 0;
    std::int32_t m_nHeaderValue2 = 0;
    std::vector<std::unique_ptr<CTAVdbCondition>> m_conditions;
    std::int32_t m_nVersion = 0;
    std::vector<std::unique_ptr<CTAVdbMyTool>> m_myTools;
    /// The built-in materials: GUID to string-table id.
    std::map<platform::Guid, std::int32_t> m_builtinMaterialNames;

    int m_nLastError = 0;
    std::string m_strLastError;
    std::optional<LoadLeftOut> m_lastLoadLeftOut;
};
