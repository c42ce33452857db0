// The condition database: loading and merging database files, saving the built-in or the user's
// part, the text dump, lookups, edits and the tool enumerations of the main program's lists.
// The derivation of conditions for new tools and materials is in CTAVdbConditionDerivation.cpp.
#include "conddb/CTAVdbCuttingDB.h"

#include "conddb/BuiltinMaterials.h"
#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"
#include "platform/Check.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

// Goes into the header written by SaveToolAndMaterial. On loading, readRecords hands the header's
// version to CTAVdbRec::LoadObject with each record, so the number takes part in how the records
// are read back.
constexpr std::int32_t kToolFileVersion = 100;
constexpr std::int32_t kConditionFileVersion = 1300;
/// Kinds with this bit hold conditions; their header carries two values the database keeps.
constexpr std::int32_t kConditionKindBit = 32;
/// Modes above this also save the user's records.
constexpr std::int32_t kUserRecordsMode = 256;
/// A file holding more records than this is taken to be damaged.
constexpr std::size_t kMaxRecords = 1000000;
// The limit has two uses in boostStep: a step above it is left alone, and a tripled step is cut to
// it. With 0.3, a step of 0.05 becomes 0.15, a step of 0.2 would be 0.6 and becomes 0.3, and a
// step of 0.5 stays 0.5.
constexpr double kBoostLimitMm = 0.3;

/// Finishing with the boost flag: a small step is tripled, but not beyond the limit.
void boostStep(double& stepMm)
{
    // Without this test std::min would shrink larger steps: 0.5 would come out as 0.3, so the
    // boost would reduce the step.
    if (stepMm <= kBoostLimitMm)
        stepMm = std::min(stepMm * 3.0, kBoostLimitMm);
}

// Walks the list in order and returns a pointer to the record still owned by the list, or null.
// `deleted` selects the state to look for, so a live and a deleted record with the same GUID are
// found separately. The pointer is valid for as long as the record stays in its list; the vector
// may grow, since it holds unique_ptrs.
template <typename Record>
Record* findFirst(const std::vector<std::unique_ptr<Record>>& records, const platform::Guid& uuid, bool deleted)
{
    for (const auto& record : records) {
        if (record->m_uuid == uuid && record->IsDeleted() == deleted)
            return record.get();
    }
    return nullptr;
}

/// Copies the first live record with this GUID into `out`; false, `out` unchanged, when there is none.
template <typename Record>
bool copyFirst(const std::vector<std::unique_ptr<Record>>& records, const platform::Guid& uuid, Record& out)
{
    const Record* found = findFirst(records, uuid, /*deleted=*/false);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

/// Appends `tool` to a tool list, marked as one of the user's tools, when its kind is wanted
/// and its diameter is at most `maxDiameter`.
void appendMyTool(std::vector<TAVdbToolInfo>& list, const CTAVdbTool& tool, double maxDiameter, bool mills, bool drills)
{
    // Whatever is not a drill counts as a mill here, so a tool type added later would appear in
    // the mill lists unless this test is extended.
    const bool isDrill = tool.m_nType == CTAVdbTool::kDrill;
    if ((isDrill ? drills : mills) && tool.m_lfDiameter <= maxDiameter) {
        TAVdbToolInfo info;
        // The tool's data comes in through the assignment from CTAVdbTool, so m_nMyTool has to be
        // set after it.
        info = tool;
        info.m_nMyTool = 1;
        list.push_back(std::move(info));
    }
}

// Searches for a record in the opposite state, so the call succeeds only when it changes
// something. Deleting a GUID whose records are all marked already returns false, as does reviving
// one that has no marked record. One call changes one record, even when several share the GUID.
template <typename Record>
bool setMarkOfFirst(const std::vector<std::unique_ptr<Record>>& records, const platform::Guid& uuid, bool deleted)
{
    Record* record = findFirst(records, uuid, !deleted);
    if (record == nullptr)
        return false;
    if (deleted)
        record->SetDeleteMark();
    else
        record->ResetDeleteMark();
    return true;
}

} // namespace

/// Records of one file, kept apart until the whole file has been read.
struct CTAVdbCuttingDB::LoadedRecords {
    // Read by readHeader before any record, because readRecords needs it for each LoadObject call.
    std::int32_t version = 0;
    // The two flags tell a value of 0 in the file from a value that is absent. LoadDB overwrites
    // the database's header values only when the flag is set, so loading a tool file leaves them
    // as they were.
    bool hasHeaderValue1 = false;
    bool hasHeaderValue2 = false;
    std::int32_t headerValue1 = 0;
    std::int32_t headerValue2 = 0;
    // These lists own their records. mergeRecords moves the new ones into the database, and those
    // it turns down are freed together with this object.
    std::vector<std::unique_ptr<CTAVdbTool>> tools;
    std::vector<std::unique_ptr<CTAVdbMaterial>> materials;
    std::vector<std::unique_ptr<CTAVdbCondition>> conditions;
    std::vector<std::unique_ptr<CTAVdbMyTool>> myTools;
};

CTAVdbCuttingDB::CTAVdbCuttingDB()
{
    // The map is filled before any load, since mergeRecords uses it to recognise built-in
    // materials by GUID and fetch their names through the resource id.
    for (const conddb::BuiltinMaterial& material : conddb::builtinMaterials()) {
        platform::Guid uuid;
        const bool parsed = platform::Guid::fromRpcString(material.guid, uuid);
        CARVONA_CHECK(parsed, "built-in material GUID does not parse");
        m_builtinMaterialNames.emplace(uuid, material.resourceId);
    }
}

CTAVdbCuttingDB::~CTAVdbCuttingDB() = default;

// Maps a file kind to its place in m_strFileName, or null for a kind without one. The save methods
// index the same array directly, 0 or 1 for tools and materials and 2 or 3 for conditions, so the
// order here and there must match.
std::string* CTAVdbCuttingDB::fileNameSlot(std::int32_t kind)
{
    switch (kind) {
    case kBuiltinToolsAndMaterials:
        return &m_strFileName[0];
    case kUserToolsAndMaterials:
        return &m_strFileName[1];
    case kBuiltinConditions:
        return &m_strFileName[2];
    case kUserConditions:
        return &m_strFileName[3];
    default:
        return nullptr;
    }
}

// Holds the outcome of the latest load or save. Successful calls pass code 0 and an empty message,
// so an old failure does not linger.
void CTAVdbCuttingDB::setError(int code, std::string message)
{
    m_nLastError = code;
    m_strLastError = std::move(message);
}

// ---- Loading ----

bool CTAVdbCuttingDB::LoadDB(std::int32_t kind, const std::string& path)
{
    // The path is stored before the file is opened, so it is kept even when the load fails. A
    // later save with a null path writes to this name.
    if (std::string* slot = fileNameSlot(kind))
        *slot = path;
    m_lastLoadLeftOut.reset();

    // The header and records are first read into this local object. A failure to open the file or
    // in its header therefore leaves the database's records, version and header values unchanged.
    LoadedRecords records;
    std::optional<CTAVdbFileException> failure;
    try {
        CTAVdbFile file;
        file.OpenForRead(path);
        readHeader(kind, file, records);
        // From here on, what was read before a failure is kept: a damaged record costs the
        // records from it on, not the whole file.
        try {
            readRecords(file, records);
        } catch (const CTAVdbFileException& error) {
            // The error is remembered rather than rethrown, so that the file is still closed and
            // the records read so far are merged below. The call then returns false although the
            // database may have grown.
            failure = error;
            m_lastLoadLeftOut = LoadLeftOut{0, error.m_strMessage + "; it and the records after it were not read"};
        }
        // Closing lies inside the outer try: if it throws, the function returns before the merge
        // and nothing from this file is added.
        file.Close();
    } catch (const CTAVdbFileException& error) {
        setError(error.m_nCode, error.m_strMessage);
        return false;
    }
    m_nVersion = records.version;
    if (records.hasHeaderValue1)
        m_nHeaderValue1 = records.headerValue1;
    if (records.hasHeaderValue2)
        m_nHeaderValue2 = records.headerValue2;
    mergeRecords(records);
    if (failure) {
        setError(failure->m_nCode, failure->m_strMessage);
        return false;
    }
    // Reached also when readRecords stopped without an exception, for example at an unknown record
    // id or a missing end marker. The result is then true, and m_lastLoadLeftOut is what tells
    // that the file was not read to its end marker.
    setError(0, {});
    return true;
}

// Reads the magic, version, kind, item count and items, in the order writeHeader writes them. The
// checks rely on Fail leaving the function by an exception, which LoadDB catches in its outer
// handler, so a bad header ends the load with nothing merged.
void CTAVdbCuttingDB::readHeader(std::int32_t kind, CTAVdbFile& file, LoadedRecords& records) const
{
    std::int32_t magic = 0;
    if (!file.ReadInt(magic) || magic != CTAVdbFile::kMagic)
        file.Fail(CTAVdbFileException::kBadMagic, "expected the magic \"BDVT\" at the start of the file");

    std::int32_t fileKind = 0;
    std::int32_t headerCount = 0;
    if (!file.ReadInt(records.version) || !file.ReadInt(fileKind))
        file.Fail(CTAVdbFileException::kTruncated, "the header ends early");
    // The kind in the file must equal the one the caller asked for, so a condition file cannot be
    // loaded as a tool file, nor the user's file as the built-in one.
    if (fileKind != kind)
        file.Fail(CTAVdbFileException::kWrongKind,
                  "expected file kind " + std::to_string(kind) + ", found " + std::to_string(fileKind));
    if (!file.ReadInt(headerCount))
        file.Fail(CTAVdbFileException::kTruncated, "the header ends before its item count");
    // The count comes from the file, so it is checked before the vector is sized by it. Each item
    // takes 4 bytes: with 40 bytes left a count of 10 passes and 11 fails. The negative test comes
    // first because the cast would turn -1 into a huge number.
    if (headerCount < 0 || static_cast<std::size_t>(headerCount) > file.BytesLeft() / 4)
        file.Fail(CTAVdbFileException::kBadCount, "header item count " + std::to_string(headerCount) +
                                                      " does not fit in the " + std::to_string(file.BytesLeft()) +
                                                      " bytes left");
    std::vector<std::int32_t> items(static_cast<std::size_t>(headerCount));
    for (std::int32_t& item : items)
        if (!file.ReadInt(item))
            file.Fail(CTAVdbFileException::kTruncated, "the header ends inside its items");
    // Condition files carry (key, value) pairs; the first two pairs are the ones we keep.
    if ((kind & kConditionKindBit) != 0) {
        // SaveCondition writes the items 1, value1, 2, value2, which give the pairs at indexes 0
        // and 2. The second condition drops a key without its value: with 3 items the second pair
        // would need index 3 and is skipped. The keys decide where a value goes, so the pairs may
        // come in either order.
        for (std::size_t pair = 0; pair < 2 && pair * 2 + 1 < items.size(); ++pair) {
            const std::int32_t key = items[pair * 2];
            const std::int32_t value = items[pair * 2 + 1];
            if (key == 1) {
                records.hasHeaderValue1 = true;
                records.headerValue1 = value;
            } else if (key == 2) {
                records.hasHeaderValue2 = true;
                records.headerValue2 = value;
            }
        }
    }
}

// Reads records until LoadObject returns none, sorting them by kind. The normal stop is the end
// marker, which leaves m_lastLoadLeftOut empty; the other stops describe there what was not read.
// An exception from a damaged record passes through to LoadDB, and the records already stored in
// `records` survive it.
void CTAVdbCuttingDB::readRecords(CTAVdbFile& file, LoadedRecords& records)
{
    for (std::size_t count = 0;; ++count) {
        // Taken before LoadObject moves the file position, so that a message names the place where
        // the record starts and not where reading stopped.
        const std::size_t offset = file.Offset();
        const auto where = [&] { return "\"" + file.FileName() + "\" at offset " + std::to_string(offset); };
        // Bounds the memory and time a damaged file can cost. The records read up to this point
        // are kept and merged.
        if (count == kMaxRecords) {
            m_lastLoadLeftOut = LoadLeftOut{0, where() + ": more than " + std::to_string(kMaxRecords) +
                                                   " records; the rest were not read"};
            return;
        }
        std::int32_t id = 0;
        std::unique_ptr<CTAVdbRec> record = CTAVdbRec::LoadObject(file, records.version, id);
        if (!record) {
            // A file written by a newer version may carry records this one does not know; the
            // records before them still load.
            if (id == 0)
                m_lastLoadLeftOut = LoadLeftOut{0, where() + ": the file ends without its end marker \"TVDB\""};
            else if (id != CTAVdbFile::kEndMarker)
                m_lastLoadLeftOut = LoadLeftOut{id, where() + ": unknown record id " + std::to_string(id) +
                                                        "; it and the records after it were not read"};
            return;
        }
        // The casts depend on ObjectID naming the exact class of the record. A new record class
        // needs a case here, a list in LoadedRecords, a section in mergeRecords and a loop in one
        // of the save methods.
        switch (record->ObjectID()) {
        case CTAVdbTool::kObjectId:
            records.tools.emplace_back(static_cast<CTAVdbTool*>(record.release()));
            break;
        case CTAVdbMaterial::kObjectId:
            records.materials.emplace_back(static_cast<CTAVdbMaterial*>(record.release()));
            break;
        case CTAVdbCondition::kObjectId:
            records.conditions.emplace_back(static_cast<CTAVdbCondition*>(record.release()));
            break;
        case CTAVdbMyTool::kObjectId:
            records.myTools.emplace_back(static_cast<CTAVdbMyTool*>(record.release()));
            break;
        default:
            CARVONA_CHECK(false, "LoadObject returned a record of an unknown kind");
        }
    }
}

// Each section collects the keys already in the database, then inserts the loaded ones; insert
// reports through `second` whether the key was new. Accepted records are moved out, leaving null
// pointers in `records`, so its lists must not be used afterwards.
void CTAVdbCuttingDB::mergeRecords(LoadedRecords& records)
{
    // What is already in the database wins, and so does the first of two equal records in a file.
    std::unordered_set<platform::Guid> tools;
    // Records with a delete mark are collected too, so a tool the user deleted is not brought back
    // by loading a file that contains it.
    for (const auto& tool : m_tools)
        tools.insert(tool->m_uuid);
    for (auto& tool : records.tools) {
        if (tools.insert(tool->m_uuid).second)
            m_tools.push_back(std::move(tool));
    }

    std::unordered_set<platform::Guid> materials;
    for (const auto& material : m_materials)
        materials.insert(material->m_uuid);
    for (auto& material : records.materials) {
        if (!materials.insert(material->m_uuid).second)
            continue;
        // A built-in material takes its name from the program's resources rather than the file.
        // When the resource gives no text, the name from the file stays.
        const auto builtin = m_builtinMaterialNames.find(material->m_uuid);
        if (builtin != m_builtinMaterialNames.end()) {
            std::string text = conddb::builtinMaterialText(builtin->second);
            if (!text.empty())
                material->m_strName = std::move(text);
        }
        m_materials.push_back(std::move(material));
    }

    // Conditions are identified by tool and material together, so one tool may have a condition
    // for each material. An ordered set is used, which relies on the key's operator<.
    std::set<CTAVdbConditionKey> conditions;
    for (const auto& condition : m_conditions)
        conditions.insert(condition->m_aKey);
    for (auto& condition : records.conditions) {
        if (conditions.insert(condition->m_aKey).second)
            m_conditions.push_back(std::move(condition));
    }

    std::unordered_set<platform::Guid> myTools;
    for (const auto& myTool : m_myTools)
        myTools.insert(myTool->m_uuid);
    for (auto& myTool : records.myTools) {
        if (myTools.insert(myTool->m_uuid).second)
            m_myTools.push_back(std::move(myTool));
    }
}

// ---- Saving ----

bool CTAVdbCuttingDB::failedWrite(const std::string& target)
{
    // The file is not closed: its destructor throws the unfinished write away, and the target
    // stays as it was.
    setError(CTAVdbFileException::kWriteOrTextFailed, "\"" + target + "\": not every record was written");
    return false;
}

// Writes the header in the layout readHeader expects. The item count comes from the vector itself,
// so it cannot disagree with the items that follow. Failures are gathered in one flag and left to
// the caller, which discards the file.
bool CTAVdbCuttingDB::writeHeader(CTAVdbFile& file, std::int32_t version, std::int32_t kind,
                                  const std::vector<std::int32_t>& headerItems) const
{
    bool ok = file.WriteInt(CTAVdbFile::kMagic);
    ok &= file.WriteInt(version);
    ok &= file.WriteInt(kind);
    ok &= file.WriteInt(static_cast<std::int32_t>(headerItems.size()));
    for (std::int32_t item : headerItems)
        ok &= file.WriteInt(item);
    return ok;
}

bool CTAVdbCuttingDB::SaveToolAndMaterial(std::int32_t mode, const char* path)
{
    // An explicit path wins over the name remembered from loading and does not replace it. Mode 0
    // uses the built-in file's name, any other mode the user's.
    const std::string target = path != nullptr ? std::string(path) : m_strFileName[mode == 0 ? 0 : 1];
    if (target.empty()) {
        setError(CTAVdbFileException::kCreateFailed, "no file name for the tools and materials");
        return false;
    }
    // Two separate choices hang on `mode`: zero or not selects the file name and kind, and being
    // above 256 adds the user's records. With 257 the user's file receives both the built-in and
    // the user's records.
    const bool withUserRecords = mode > kUserRecordsMode;
    try {
        CTAVdbFile file;
        file.OpenForWrite(target);
        bool ok =
            writeHeader(file, kToolFileVersion, mode != 0 ? kUserToolsAndMaterials : kBuiltinToolsAndMaterials, {});
        // The delete mark is not tested here, so marked records are also handed to SaveObject.
        for (const auto& tool : m_tools) {
            if (tool->m_nUserDef == 0 || withUserRecords)
                ok &= tool->SaveObject(file);
        }
        for (const auto& material : m_materials) {
            if (material->m_nUserDef == 0 || withUserRecords)
                ok &= material->SaveObject(file);
        }
        // My-tool entries have no built-in part, so they are written as a whole or not at all.
        if (withUserRecords) {
            for (const auto& myTool : m_myTools)
                ok &= myTool->SaveObject(file);
        }
        // readRecords takes this marker as the proper end of the file; without it the next load
        // would report the file as cut short.
        ok &= file.WriteInt(CTAVdbFile::kEndMarker);
        // Must come before Close, since an unclosed file is discarded and the existing target
        // survives. Closing first would put an incomplete file in its place.
        if (!ok)
            return failedWrite(target);
        file.Close();
    } catch (const CTAVdbFileException& error) {
        setError(error.m_nCode, error.m_strMessage);
        return false;
    }
    setError(0, {});
    return true;
}

bool CTAVdbCuttingDB::SaveCondition(std::int32_t mode, const char* path)
{
    const std::string target = path != nullptr ? std::string(path) : m_strFileName[mode == 0 ? 2 : 3];
    if (target.empty()) {
        setError(CTAVdbFileException::kCreateFailed, "no file name for the conditions");
        return false;
    }
    const bool withUserRecords = mode > kUserRecordsMode;
    try {
        CTAVdbFile file;
        file.OpenForWrite(target);
        // The two header values are written back as pairs with the keys 1 and 2, which is how
        // readHeader recognises them.
        bool ok = writeHeader(file, kConditionFileVersion, mode != 0 ? kUserConditions : kBuiltinConditions,
                              {1, m_nHeaderValue1, 2, m_nHeaderValue2});
        for (const auto& condition : m_conditions) {
            if (condition->m_nUserDef == 0 || withUserRecords)
                ok &= condition->SaveObject(file);
        }
        ok &= file.WriteInt(CTAVdbFile::kEndMarker);
        if (!ok)
            return failedWrite(target);
        file.Close();
    } catch (const CTAVdbFileException& error) {
        setError(error.m_nCode, error.m_strMessage);
        return false;
    }
    setError(0, {});
    return true;
}

void CTAVdbCuttingDB::DBDump(const std::string& path) const
{
    // Opening with "w" empties an existing file, so each dump replaces the one before. When the
    // file cannot be opened the function returns silently and leaves the last error alone.
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return;
    try {
        using conddb::dumpText;
        for (int i = 0; i < 4; ++i)
            dumpText(out, "File (" + std::to_string(i) + ") = [" + m_strFileName[i] + "]\n", 100);
        int level = 0;
        dumpText(out, "--- Tool section ----\n", 100);
        dumpText(out, " Number of Tool = [" + std::to_string(m_tools.size()) + "]\n", 100);
        // Tools are printed even when they carry a delete mark, unlike the other three sections.
        // There the number in the heading counts the marked records too and can exceed the entries
        // that follow.
        for (const auto& tool : m_tools)
            tool->ObjectDump(level, out);
        dumpText(out, "--- Material section ----\n", 100);
        dumpText(out, " Number of Material = [" + std::to_string(m_materials.size()) + "]\n", 100);
        for (const auto& material : m_materials) {
            if (!material->IsDeleted())
                material->ObjectDump(level, out);
        }
        dumpText(out, "--- Condition section ----\n", 100);
        dumpText(out, " Number of Condition = [" + std::to_string(m_conditions.size()) + "]\n", 100);
        for (const auto& condition : m_conditions) {
            if (!condition->IsDeleted())
                condition->ObjectDump(level, out);
        }
        dumpText(out, "--- MyTool section ----\n", 100);
        dumpText(out, " Number of MyTool = [" + std::to_string(m_myTools.size()) + "]\n", 100);
        for (const auto& myTool : m_myTools) {
            if (!myTool->IsDeleted())
                myTool->ObjectDump(level, out);
        }
    } catch (int) {
        // A failed print ends the dump; what was printed stays.
    }
    // Placed after the handler so that the file is closed both after a full dump and after a
    // failed print.
    std::fclose(out);
}

// ---- Lookups ----

bool CTAVdbCuttingDB::LookupCondition(const CTAVdbConditionKey& key, CTAVdbCondition& condition) const
{
    // Finds the first condition with this key whatever its delete mark, and copies it. `condition`
    // is left unchanged when the result is false.
    for (const auto& candidate : m_conditions) {
        if (candidate->m_aKey == key) {
            condition = *candidate;
            return true;
        }
    }
    return false;
}

// Visits conditions in stored order, those with a delete mark included. The visitor must not add
// or clear conditions in this database, because that would invalidate the running loop.
void CTAVdbCuttingDB::ForEachCondition(const std::function<void(const CTAVdbCondition&)>& visit) const
{
    for (const auto& condition : m_conditions)
        visit(*condition);
}

bool CTAVdbCuttingDB::hasCondition(const CTAVdbConditionKey& key) const
{
    return std::any_of(m_conditions.begin(), m_conditions.end(),
                       [&](const auto& condition) { return condition->m_aKey == key; });
}

bool CTAVdbCuttingDB::ReplaceCondition(const CTAVdbConditionKey& key, const CTAVdbCondition& condition)
{
    for (const auto& candidate : m_conditions) {
        if (candidate->m_aKey == key) {
            *candidate = condition;
            return true;
        }
    }
    return false;
}

bool CTAVdbCuttingDB::IsEffectiveMaterial(const platform::Guid& material) const
{
    return std::any_of(m_conditions.begin(), m_conditions.end(),
                       [&](const auto& condition) { return condition->m_aKey.m_uuidMaterial == material; });
}

bool CTAVdbCuttingDB::IsMyTool(const platform::Guid& tool) const
{
    return findFirst(m_myTools, tool, /*deleted=*/false) != nullptr;
}

bool CTAVdbCuttingDB::GetTooInfo(const platform::Guid& uuid, CTAVdbTool& tool) const
{
    return copyFirst(m_tools, uuid, tool);
}

bool CTAVdbCuttingDB::LookupTool(const platform::Guid& uuid, CTAVdbTool& tool) const
{
    return GetTooInfo(uuid, tool);
}

bool CTAVdbCuttingDB::GetMaterialInfo(const platform::Guid& uuid, CTAVdbMaterial& material) const
{
    return copyFirst(m_materials, uuid, material);
}

bool CTAVdbCuttingDB::SearchMaterialByMaterialID(const platform::Guid& uuid, CTAVdbMaterial& material) const
{
    return GetMaterialInfo(uuid, material);
}

bool CTAVdbCuttingDB::SearchBaseMaterial(const std::int32_t& index, CTAVdbMaterial& material) const
{
    for (const auto& candidate : m_materials) {
        // Matches on m_nGuidMatrial, a number, and not on the GUID. Where several live materials
        // share it, the one stored first is returned.
        if (!candidate->IsDeleted() && candidate->m_nGuidMatrial == index) {
            material = *candidate;
            return true;
        }
    }
    return false;
}

bool CTAVdbCuttingDB::SearchToolByToolID(const platform::Guid& uuid, const std::vector<TAVdbToolInfo>& list,
                                         TAVdbToolInfo& found) const
{
    for (const TAVdbToolInfo& entry : list) {
        if (entry.m_uuid == uuid) {
            found = *entry.Clone();
            return true;
        }
    }
    return false;
}

bool CTAVdbCuttingDB::CheckSameToolName(const std::string& name) const
{
    return std::any_of(m_tools.begin(), m_tools.end(),
                       [&](const auto& tool) { return !tool->IsDeleted() && tool->m_strName == name; });
}

bool CTAVdbCuttingDB::CheckSameMaterialName(const std::string& name) const
{
    return std::any_of(m_materials.begin(), m_materials.end(),
                       [&](const auto& material) { return !material->IsDeleted() && material->m_strName == name; });
}

bool CTAVdbCuttingDB::GetProcessCondition(const std::int32_t& process, const platform::Guid& material,
                                          const platform::Guid& tool, ConditionValue& value,
                                          const std::int32_t& finishingBoost) const
{
    // The range test also protects the index into m_aValue below, so it has to stay ahead of it.
    if (process < CTAVdbCondition::kRoughing || process > CTAVdbCondition::kDrilling)
        return false;
    CTAVdbCondition condition;
    // The key takes the tool first, while this method receives the material first. Both have the
    // same type, so swapped arguments would compile and simply find nothing.
    if (!LookupCondition(CTAVdbConditionKey(tool, material), condition))
        return false;
    // The boost works on a copy, so the stored condition keeps its steps and repeated calls do not
    // triple them again. `value` is assigned last and stays unchanged on each failure path.
    ConditionValue result = condition.m_aValue[process];
    if (finishingBoost == 1 && process == CTAVdbCondition::kFinishing) {
        boostStep(result.m_lfStepDown);
        boostStep(result.m_lfStepOver);
    }
    value = result;
    return true;
}

// ---- Edits ----

int CTAVdbCuttingDB::AddNewTool(CTAVdbTool& tool, bool addToMyTools)
{
    // The new GUID is written into the caller's object, which is how the caller learns it. A GUID
    // that is already set is kept.
    if (tool.m_uuid.isNil())
        tool.m_uuid = platform::Guid::create();
    return AddCopyTool(tool, addToMyTools);
}

int CTAVdbCuttingDB::AddCopyTool(const CTAVdbTool& tool, bool addToMyTools)
{
    m_tools.push_back(std::make_unique<CTAVdbTool>(tool));
    // The entry in the user's tools is made only for a user-defined tool and only on request. It
    // refers to the tool by GUID, so both must carry the same one.
    if (tool.m_nUserDef == 1 && addToMyTools) {
        auto myTool = std::make_unique<CTAVdbMyTool>();
        myTool->m_uuid = tool.m_uuid;
        m_myTools.push_back(std::move(myTool));
    }
    // The result is the number of stored tools, deleted ones included, and so the new tool's
    // position counted from 1.
    return static_cast<int>(m_tools.size());
}

int CTAVdbCuttingDB::AddMaterial(CTAVdbMaterial& material)
{
    if (material.m_uuid.isNil())
        material.m_uuid = platform::Guid::create();
    return AddCopyMaterial(material);
}

int CTAVdbCuttingDB::AddCopyMaterial(const CTAVdbMaterial& material)
{
    m_materials.push_back(std::make_unique<CTAVdbMaterial>(material));
    return static_cast<int>(m_materials.size());
}

bool CTAVdbCuttingDB::ModifyMaterial(const CTAVdbMaterial& material)
{
    CTAVdbMaterial* found = findFirst(m_materials, material.m_uuid, /*deleted=*/false);
    if (found == nullptr)
        return false;
    *found = material;
    return true;
}

// Appends without looking for an equal key. LookupCondition and ReplaceCondition stop at the first
// match, so with two equal keys they work on the older condition.
int CTAVdbCuttingDB::AddNewCondition(const CTAVdbCondition& condition)
{
    m_conditions.push_back(std::make_unique<CTAVdbCondition>(condition));
    return static_cast<int>(m_conditions.size());
}

bool CTAVdbCuttingDB::AddMyTool(const platform::Guid& tool)
{
    if (findFirst(m_myTools, tool, /*deleted=*/false) != nullptr)
        return false;
    // A marked entry is revived instead of adding a second one, so adding, deleting and adding the
    // same tool again leaves a single entry. Whether the tool itself exists is not checked here;
    // enumMyTools sorts that out later.
    if (CTAVdbMyTool* deleted = findFirst(m_myTools, tool, /*deleted=*/true)) {
        deleted->ResetDeleteMark();
        return true;
    }
    auto myTool = std::make_unique<CTAVdbMyTool>();
    myTool->m_uuid = tool;
    m_myTools.push_back(std::move(myTool));
    return true;
}

// Sets a mark and keeps the record in its list, which is what lets ReviveTool bring it back. The
// tool's conditions and its entry in the user's tools are not touched by this call.
bool CTAVdbCuttingDB::DeleteTool(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_tools, uuid, /*deleted=*/true);
}

bool CTAVdbCuttingDB::DeleteMaterial(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_materials, uuid, /*deleted=*/true);
}

bool CTAVdbCuttingDB::DeleteMyTool(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_myTools, uuid, /*deleted=*/true);
}

bool CTAVdbCuttingDB::ReviveTool(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_tools, uuid, /*deleted=*/false);
}

bool CTAVdbCuttingDB::ReviveMaterial(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_materials, uuid, /*deleted=*/false);
}

bool CTAVdbCuttingDB::ReviveMyTool(const platform::Guid& uuid)
{
    return setMarkOfFirst(m_myTools, uuid, /*deleted=*/false);
}

// Goes through the whole list without stopping at the first match, so conditions with equal keys
// get the same mark.
void CTAVdbCuttingDB::setConditionMarks(const CTAVdbConditionKey& key, std::int32_t mark)
{
    for (const auto& condition : m_conditions) {
        if (condition->m_aKey == key)
            condition->m_nDeleteMark = mark;
    }
}

bool CTAVdbCuttingDB::DeleteConditionByTool(const platform::Guid& tool)
{
    // Builds one key for each stored material, deleted ones included, and marks the conditions
    // that match. The result is true even when there was nothing to mark.
    for (const auto& material : m_materials)
        setConditionMarks(CTAVdbConditionKey(tool, material->m_uuid), CTAVdbRec::kDeleted);
    return true;
}

bool CTAVdbCuttingDB::DeleteConditionByMaterial(const platform::Guid& material)
{
    for (const auto& tool : m_tools)
        setConditionMarks(CTAVdbConditionKey(tool->m_uuid, material), CTAVdbRec::kDeleted);
    return true;
}

bool CTAVdbCuttingDB::ReviveConditionByTool(const platform::Guid& tool)
{
    // Clears the mark whatever set it. If the conditions of a material were deleted through
    // DeleteConditionByMaterial, reviving by a tool also brings back the condition for that tool
    // and that material, as long as the material is in the list.
    for (const auto& material : m_materials)
        setConditionMarks(CTAVdbConditionKey(tool, material->m_uuid), 0);
    return true;
}

bool CTAVdbCuttingDB::ReviveConditionByMaterial(const platform::Guid& material)
{
    for (const auto& tool : m_tools)
        setConditionMarks(CTAVdbConditionKey(tool->m_uuid, material), 0);
    return true;
}

void CTAVdbCuttingDB::ClearCondition()
{
    m_conditions.clear();
}

// ---- Enumerations ----

int CTAVdbCuttingDB::EnumMaterialInfo(std::vector<CTAVdbMaterial>& list) const
{
    list.clear();
    for (const auto& material : m_materials) {
        if (material->IsDeleted())
            continue;
        list.push_back(*material);
        // Changes the copy in the list; the stored material keeps its own flag.
        if (material->m_uuid.isNil())
            list.back().m_nUserDef = 1;
    }
    return static_cast<int>(list.size());
}

int CTAVdbCuttingDB::EnumToolInfo(std::vector<TAVdbToolInfo>& list) const
{
    list.clear();
    for (const auto& tool : m_tools) {
        if (tool->IsDeleted())
            continue;
        TAVdbToolInfo info;
        info = *tool;
        // Says whether a live entry in the user's tools exists. IsMyTool searches that list for
        // each tool, so the cost grows with the product of the two lists.
        info.m_nMyTool = IsMyTool(tool->m_uuid) ? 1 : 0;
        if (tool->m_uuid.isNil())
            info.m_nUserDef = 1;
        list.push_back(std::move(info));
    }
    return static_cast<int>(list.size());
}

// Joins the user's tool entries with the tools they name and filters by kind and diameter. It is
// not const because it marks entries whose tool is gone. That changes records and not the vector,
// so the loop stays valid.
int CTAVdbCuttingDB::enumMyTools(std::vector<TAVdbToolInfo>& list, double maxDiameter, bool mills, bool drills)
{
    if (m_myTools.empty())
        return 0;
    list.clear();
    for (const auto& myTool : m_myTools) {
        if (myTool->IsDeleted())
            continue;
        CTAVdbTool tool;
        // Only a live tool is found here. If a tool is deleted, the list enumerated and the tool
        // then revived, its entry stays marked until ReviveMyTool or AddMyTool is called.
        if (!GetTooInfo(myTool->m_uuid, tool)) {
            // The tool was deleted or never existed: the entry goes with it.
            myTool->SetDeleteMark();
            continue;
        }
        appendMyTool(list, tool, maxDiameter, mills, drills);
    }
    return static_cast<int>(list.size());
}

int CTAVdbCuttingDB::EnumMyToolInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter)
{
    return enumMyTools(list, maxDiameter, /*mills=*/true, /*drills=*/false);
}

int CTAVdbCuttingDB::EnumMyToolDrillInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter)
{
    return enumMyTools(list, maxDiameter, /*mills=*/false, /*drills=*/true);
}

int CTAVdbCuttingDB::EnumMyToolAllInfo(std::vector<TAVdbToolInfo>& list, double maxDiameter)
{
    return enumMyTools(list, maxDiameter, /*mills=*/true, /*drills=*/true);
}

// Collects the tools that have a condition for this material, are among the user's tools and are
// live, then applies the kind and diameter filter. The order is that of the conditions. The result
// is false when the list ends up empty, and nothing in the database is changed, unlike in
// enumMyTools.
bool CTAVdbCuttingDB::enableTools(const platform::Guid& material, std::vector<TAVdbToolInfo>& list, double maxDiameter,
                                  bool mills, bool drills) const
{
    list.clear();
    if (m_conditions.empty())
        return false;
    for (const auto& condition : m_conditions) {
        const platform::Guid& toolId = condition->m_aKey.m_uuidTool;
        if (condition->m_aKey.m_uuidMaterial != material || !IsMyTool(toolId))
            continue;
        // Two conditions with the same key would otherwise list the tool twice.
        if (std::any_of(list.begin(), list.end(), [&](const TAVdbToolInfo& entry) { return entry.m_uuid == toolId; }))
            continue;
        CTAVdbTool tool;
        if (!GetTooInfo(toolId, tool))
            continue;
        appendMyTool(list, tool, maxDiameter, mills, drills);
    }
    return !list.empty();
}

bool CTAVdbCuttingDB::EnableToolList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list,
                                     double maxDiameter) const
{
    return enableTools(material, list, maxDiameter, /*mills=*/true, /*drills=*/false);
}

bool CTAVdbCuttingDB::EnableToolDrillList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list,
                                          double maxDiameter) const
{
    return enableTools(material, list, maxDiameter, /*mills=*/false, /*drills=*/true);
}

bool CTAVdbCuttingDB::EnableToolAllList(const platform::Guid& material, std::vector<TAVdbToolInfo>& list,
                                        double maxDiameter) const
{
    return enableTools(material, list, maxDiameter, /*mills=*/true, /*drills=*/true);
}

// Gives one entry for each requested GUID, in the same order, so that list[i] belongs to tools[i].
// A GUID without a match yields a default TAVdbToolInfo in its place: for three GUIDs of which the
// second is unknown, the list still has three entries, the middle one default.
bool CTAVdbCuttingDB::GetToolsInfoByID(const platform::Guid& material, const std::vector<platform::Guid>& tools,
                                       std::vector<TAVdbToolInfo>& list, double maxDiameter) const
{
    list.clear();
    std::vector<TAVdbToolInfo> enabled;
    // The result is not needed: with an empty `enabled` list each requested GUID simply gets a
    // default entry. EnableToolList selects mills, so the GUID of a drill has no match either.
    EnableToolList(material, enabled, maxDiameter);
    for (const platform::Guid& uuid : tools) {
        const auto found = std::find_if(enabled.begin(), enabled.end(),
                                        [&](const TAVdbToolInfo& entry) { return entry.m_uuid == uuid; });
        list.push_back(found != enabled.end() ? *found : TAVdbToolInfo());
    }
    return true;
}
