// Settings persistence, the machine-information library wrappers and the configured machine.
#include "app/document/CUserSettings.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/CAtcStock.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

/// Name buffers of the machine-information library.
constexpr std::size_t kNameBufferBytes = 128;
/// Id buffers handed to its enumerations.
constexpr std::int32_t kMaxMachines = 50;
// The library's rotation-unit and magazine entries take no capacity argument, so these two sizes
// must cover the most values the library writes.
constexpr std::int32_t kMaxRotationUnits = 20;
constexpr std::int32_t kMaxMagazineSizes = 10;

// Bits of machine.option_set, tested with & in LoadMachineInfo; a value of 3 has both.
constexpr std::int32_t kOptionRotaryUnit = 1;
constexpr std::int32_t kOptionToolChanger = 2;

// The position in this list is the colour index: Load and Save pair kColourNames[i] with
// colours[i]. Reordering would give stored colours to the wrong items, and renaming would lose the
// stored values.
constexpr const char* kColourNames[CUserSettings::kColourCount] = {
    "model_wire", "model_shading",     "cutting_frame", "back_top", "back_bottom",
    "path",       "simulation_result", "support",       "work",     "clamp",
};
// Same order as the flag arrays in Load and Save; a change here has to be made in both.
constexpr const char* kExpertNames[] = {"no_clamp", "no_yz_check", "no_tool_limit", "no_check_machine_option"};

// Shared by all CUserSettings objects in the process; library() reads it when it loads.
std::string g_machineInfoLibraryName = "TAVext.dll";
bool g_bBothSidesCuttingDepth = false;

// Receives a C string from the library. The array is one byte longer than the agreed size, and
// text() writes a zero into that extra byte, so a name that fills all 128 bytes still ends inside
// the buffer.
struct NameBuffer {
    std::array<char, kNameBufferBytes + 1> bytes{};
    char* data() { return bytes.data(); }
    std::string text()
    {
        bytes[kNameBufferBytes] = '\0';
        return bytes.data();
    }
};

// Limits a count reported by the library before it is used as a range over a local array: with a
// capacity of 50, 70 becomes 50 and -1 becomes 0.
std::int32_t clampCount(std::int32_t count, std::int32_t capacity)
{
    return std::clamp(count, 0, capacity);
}

// Entry signatures of the machine-information library.
using EnumMachineFn = std::int32_t (*)(std::int32_t, std::int32_t*);
using GetMachineNameFn = std::int32_t (*)(std::int32_t, char*);
using IdFromNameFn = std::int32_t (*)(const char*);
using GetMachineInfoFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*, double*, double*, double*,
                                          double*);
using OptionFn = std::int32_t (*)(std::int32_t);
using PredicateFn = bool (*)(std::int32_t);
using EnumSpindleFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
using GetSpindleInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*, double*);
using EnumTableFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*);
using GetTableStrokeFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, char*, double*, double*);
using EnumRotationUnitFn = std::int32_t (*)(std::int32_t, std::int32_t*);
using GetRotationUnitInfoExFn = std::int32_t (*)(std::int32_t, char*, bool*, double*, double*, double*, bool*);
using GetATCInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*);

// `key` has to bring its own leading backslash, as in sub("\\Machine"). The path is built anew on
// each call.
std::string sub(const char* key)
{
    return SettingsKey() + key;
}

} // namespace

std::string SettingsKey()
{
    std::string key;
    GetAppRegistryKey(key, nullptr);
    return key + "\\Settings";
}

// The flag belongs to the process, not to one settings object. Once raised it stays raised, since
// nothing else assigns it.
void SetBothSidesDepthFlag()
{
    g_bBothSidesCuttingDepth = true;
}

// Returns 0 or 1, the form in which Save stores the flag.
int GetBothSidesDepthFlag()
{
    return g_bBothSidesCuttingDepth ? 1 : 0;
}

// Without a stored value the rate is 1.0. Stored text that cannot be parsed gives 0.0 instead, so
// the two cases differ for the caller. The registry is read on every call.
double GetToolDiamRateColCheck()
{
    double rate = 1.0;
    std::string text;
    if (RegReadString(RegRoot::CurrentUser, sub("\\Value"), "TOOLDIAM_RATE_COLCHECK", text)) {
        double value = 0.0;
        rate = ParseRegistryNumber(text, value) ? value : 0.0;
    }
    return rate;
}

// Takes effect at the next load. An object that already holds a loaded library keeps using it,
// whatever name is set afterwards.
void CUserSettings::SetMachineInfoLibraryName(std::string name)
{
    g_machineInfoLibraryName = std::move(name);
}

const std::string& CUserSettings::MachineInfoLibraryName()
{
    return g_machineInfoLibraryName;
}

// The magazine exists from construction on, so the methods below use it without a null test.
CUserSettings::CUserSettings() : magazine(std::make_unique<CAtcStock>()) { }

// Assign replaces the magazine made here with a copy of the other object's.
CUserSettings::CUserSettings(const CUserSettings& other) : magazine(std::make_unique<CAtcStock>())
{
    Assign(other);
}

CUserSettings& CUserSettings::operator=(const CUserSettings& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CUserSettings::~CUserSettings() = default;

// Gives this object its own copy of the magazine, so later changes to one do not reach the other.
// ext_library is not taken over: each object loads the library for itself when library() is
// called.
void CUserSettings::Assign(const CUserSettings& other)
{
    unit = other.unit;
    key_rotate = other.key_rotate;
    key_pan = other.key_pan;
    key_zoom = other.key_zoom;
    animation_view = other.animation_view;
    machine = other.machine;
    std::copy(std::begin(other.colours), std::end(other.colours), std::begin(colours));
    magazine = std::make_unique<CAtcStock>(*other.magazine);
    path_precision = other.path_precision;
}

// Prepares the registry tree, reads the values, adjusts old records and then asks the library
// about the machine. The result is true when the settings were already in place and a machine is
// set; it does not tell whether the library could be read.
bool CUserSettings::Load()
{
    bool configured = true;
    const std::string settings = SettingsKey();
    // Without a \System key the tree copy runs first and the settings count as not configured.
    // Reading continues below all the same, so values brought in by the copy are picked up.
    if (!RegKeyExists(RegRoot::CurrentUser, sub("\\System"))) {
        (void)RegCopyTree(settings, settings, true, false);
        configured = false;
    } else {
        std::int32_t storedMachine = 0;
        (void)RegReadDword(RegRoot::CurrentUser, sub("\\Machine"), "machine_id", storedMachine);
        // The keys exist but no machine has been chosen. After the same tree copy, settings stored
        // under "1.0" are copied over if there are any. Both steps must come before the reads
        // below. The result stays false even if they supply a machine.
        if (storedMachine == 0) {
            (void)RegCopyTree(settings, settings, true, false);
            std::string previous;
            GetAppRegistryKey(previous, "1.0");
            previous += "\\Settings";
            if (RegKeyExists(RegRoot::CurrentUser, previous))
                (void)RegCopyTree(previous, settings, true, true);
            configured = false;
        }
    }

    const std::string system = sub("\\System");
    (void)RegReadDword(RegRoot::CurrentUser, system, "key_pan", key_pan);
    (void)RegReadDword(RegRoot::CurrentUser, system, "key_rotate", key_rotate);
    (void)RegReadDword(RegRoot::CurrentUser, system, "key_zoom", key_zoom);
    (void)RegReadDword(RegRoot::CurrentUser, system, "unit", unit);
    (void)RegReadDword(RegRoot::CurrentUser, system, "animation_view", animation_view);
    // A failed read is caught here so that the precision gets a definite default of 2.
    if (!RegReadDword(RegRoot::CurrentUser, system, "path_precision", path_precision))
        path_precision = 2;
    // Copies the stored language to "current_lang", but just when "lang" can be read; otherwise
    // "current_lang" is left alone.
    if (std::int32_t lang = 0; RegReadDword(RegRoot::CurrentUser, system, "lang", lang))
        (void)RegWriteDword(system, "current_lang", static_cast<std::uint32_t>(lang));
    (void)RegReadDword(RegRoot::CurrentUser, system, "init_model_dir", init_model_dir);

    const std::string colour = sub("\\Color");
    // Read through a temporary, so a colour with no stored value keeps the one the object already
    // has.
    for (int i = 0; i < kColourCount; ++i) {
        std::int32_t value = 0;
        if (RegReadDword(RegRoot::CurrentUser, colour, kColourNames[i], value))
            colours[i] = static_cast<COLORREF>(value);
    }

    const std::string machineKey = sub("\\Machine");
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "machine_id", machine.machine_id);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "spindle_id", machine.spindle_id);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "rotation_id", machine.rotation_id);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "atc_id", machine.atc_id);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "atc_stock", machine.atc_stock);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "option_set", machine.option_set);
    (void)RegReadDword(RegRoot::CurrentUser, machineKey, "table_id", machine.table_id);
    (void)RegReadString(RegRoot::CurrentUser, machineKey, "output", machine.output);

    const std::string expert = sub("\\ExpertMode");
    // Pointers in the order of kExpertNames, so that one loop can fill the separate fields. Any
    // stored value other than 0 switches a flag on.
    bool* const flags[] = {&machine.no_clamp, &machine.no_yz_check, &machine.no_tool_limit,
                           &machine.no_check_machine_option};
    for (std::size_t i = 0; i < std::size(kExpertNames); ++i) {
        std::int32_t value = 0;
        (void)RegReadDword(RegRoot::CurrentUser, expert, kExpertNames[i], value);
        *flags[i] = value != 0;
    }
    // Starting from -1 tells an absent value from a stored 0. An absent one is written as 0, so
    // the value then exists in the registry; 1 raises the process-wide flag.
    std::int32_t bothSides = -1;
    (void)RegReadDword(RegRoot::CurrentUser, expert, "both_sides_cutting_depth", bothSides);
    if (bothSides == -1)
        (void)RegWriteDword(expert, "both_sides_cutting_depth", 0);
    else if (bothSides == 1)
        SetBothSidesDepthFlag();

    // Records written by older versions.
    if (machine.machine_id == 7 && machine.table_id == 0)
        machine.table_id = 1;
    // Rewrites the rotation id kept with table 10: 12 becomes 19 and 0 becomes 6, while other ids
    // stay. This has to precede LoadMachineInfo, which passes these ids to the library.
    if (machine.IsMachineId9or10() && machine.table_id == 10) {
        if (machine.rotation_id == 12)
            machine.rotation_id = 19;
        else if (machine.rotation_id == 0)
            machine.rotation_id = 6;
    }

    // The magazine is not reset here, unlike in SetMachineConfig. A failing library call is
    // ignored on purpose of the result: the stored ids remain usable without the details.
    if (machine.machine_id > 0) {
        (void)LoadMachineInfo(false);
        return configured;
    }
    return false;
}

// Collects the values in one batch and applies it at the end, so nothing is written before the
// last line. True means that the registry reported Ok for the whole batch.
bool CUserSettings::Save()
{
    platform::RegistryBatch batch;
    const std::string system = sub("\\System");
    batch.setDword(system, "key_pan", static_cast<std::uint32_t>(key_pan));
    batch.setDword(system, "key_rotate", static_cast<std::uint32_t>(key_rotate));
    batch.setDword(system, "key_zoom", static_cast<std::uint32_t>(key_zoom));
    batch.setDword(system, "unit", static_cast<std::uint32_t>(unit));
    batch.setDword(system, "animation_view", static_cast<std::uint32_t>(animation_view));
    batch.setDword(system, "path_precision", static_cast<std::uint32_t>(path_precision));
    // Uses the same name table as Load, which keeps index and value name matched in both
    // directions.
    for (int i = 0; i < kColourCount; ++i)
        batch.setDword(sub("\\Color"), kColourNames[i], colours[i]);
    const std::string machineKey = sub("\\Machine");
    batch.setDword(machineKey, "machine_id", static_cast<std::uint32_t>(machine.machine_id));
    batch.setDword(machineKey, "spindle_id", static_cast<std::uint32_t>(machine.spindle_id));
    batch.setDword(machineKey, "rotation_id", static_cast<std::uint32_t>(machine.rotation_id));
    batch.setDword(machineKey, "atc_id", static_cast<std::uint32_t>(machine.atc_id));
    batch.setDword(machineKey, "atc_stock", static_cast<std::uint32_t>(machine.atc_stock));
    batch.setDword(machineKey, "option_set", static_cast<std::uint32_t>(machine.option_set));
    batch.setDword(machineKey, "table_id", static_cast<std::uint32_t>(machine.table_id));
    batch.setString(machineKey, "output", machine.output);
    const std::string expert = sub("\\ExpertMode");
    // Must list the flags in the order of kExpertNames, as Load does.
    const bool flags[] = {machine.no_clamp, machine.no_yz_check, machine.no_tool_limit,
                          machine.no_check_machine_option};
    for (std::size_t i = 0; i < std::size(kExpertNames); ++i)
        batch.setDword(expert, kExpertNames[i], flags[i] ? 1u : 0u);
    // Comes from the process-wide flag, not from a member of this object.
    batch.setDword(expert, "both_sides_cutting_depth", static_cast<std::uint32_t>(GetBothSidesDepthFlag()));
    return AppRegistry().apply(platform::Hive::CurrentUser, batch) == platform::RegistryStatus::Ok;
}

// Writes this one value without saving the rest. A null name stores the current output again. The
// member changes before the write, so it keeps the new name even when false is returned.
bool CUserSettings::SaveOutput(const char* name)
{
    if (name != nullptr)
        machine.output = name;
    return RegWriteString(sub("\\Machine"), "output", machine.output);
}

// An index out of range returns 0, which is also the value of black, and leaves `rgb` untouched.
// When given, `rgb` must have room for three floats.
COLORREF CUserSettings::GetColor(int index, float* rgb) const
{
    if (index < 0 || index >= kColourCount)
        return 0;
    const COLORREF colour = colours[index];
    if (rgb != nullptr) {
        // A COLORREF holds red in its lowest byte, then green, then blue. 0x000080FF gives 255,
        // 128 and 0, that is 1.0, about 0.502 and 0.0.
        rgb[0] = static_cast<float>(colour & 0xFFu) / 255.0f;
        rgb[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
        rgb[2] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    }
    return colour;
}

// As the index is unsigned, a negative argument turns into a very large number and fails the one
// comparison. The colour changes in memory; Save makes it permanent.
bool CUserSettings::SetColor(unsigned index, COLORREF colour)
{
    if (index >= static_cast<unsigned>(kColourCount))
        return false;
    colours[index] = colour;
    return true;
}

// ---- The configured machine ----

platform::DynamicLibrary* CUserSettings::library()
{
    // Loads on first use and keeps the result. ext_library is replaced after a successful load and
    // not before, so after a failure the next call tries again.
    if (ext_library == nullptr || !ext_library->isLoaded()) {
        auto loaded = std::make_unique<platform::DynamicLibrary>();
        if (!loaded->load(g_machineInfoLibraryName))
            return nullptr;
        ext_library = std::move(loaded);
    }
    return ext_library.get();
}

// The configuration is taken over before the library is asked, so after false the new ids are in
// place while the details may be partly filled.
bool CUserSettings::SetMachineConfig(const CMachineConfig& config)
{
    machine = config;
    return LoadMachineInfo(true);
}

// Fills in the details that belong to the ids in `machine`. Steps run in order and an early return
// keeps what earlier steps stored. The order matters for the stroke: machine travel first, then
// the table's limit, then possibly the rotary unit's own values.
bool CUserSettings::LoadMachineInfo(bool resetMagazine)
{
    if (library() == nullptr)
        return false;
    auto getName = entry<GetMachineNameFn>("GetMachineName");
    NameBuffer name;
    // These entries report success with 0; any other result ends the load.
    if (getName == nullptr || getName(machine.machine_id, name.data()) != 0)
        return false;
    machine.machine_name = name.text();

    auto getInfo = entry<GetMachineInfoFn>("GetMachineInfo");
    // Writes straight into the members of `machine`, in the order of GetMachineInfoFn. The stroke
    // stored here is the machine's full travel, which the table step reduces.
    if (getInfo == nullptr || getInfo(machine.machine_id, machine.option_set, &machine.machine_level, &machine.min_feed,
                                      &machine.max_feed, &machine.resolution, machine.stroke) != 0)
        return false;
    // An optional entry: if the library lacks it, work_sense keeps its value and loading
    // continues.
    if (auto workSense = entry<PredicateFn>("IsEnableWorkSense"))
        machine.work_sense = workSense(machine.machine_id);

    auto spindleInfo = entry<GetSpindleInfoFn>("GetSpindleInfo");
    NameBuffer spindle;
    if (spindleInfo == nullptr || spindleInfo(machine.spindle_id, spindle.data(), &machine.spindle_min_speed,
                                              &machine.spindle_max_speed, &machine.tool_limit) != 0)
        return false;
    machine.spindle_name = spindle.text();

    auto option = entry<OptionFn>("GetMachineOption");
    if (option == nullptr)
        return false;
    // From here on the library's answer replaces the stored option bits, and it decides whether
    // the tool changer and rotary unit are queried.
    machine.option_set = option(machine.machine_id);

    bool changerRead = false;
    // An absent entry ends the load, but a non-zero result from it does not: that is handled below
    // like a machine without a changer.
    if ((machine.option_set & kOptionToolChanger) != 0) {
        auto atcInfo = entry<GetATCInfoFn>("GetATCInfo");
        if (atcInfo == nullptr)
            return false;
        NameBuffer atc;
        std::int32_t count = 0;
        std::int32_t sizes[kMaxMagazineSizes] = {};
        if (atcInfo(machine.atc_id, atc.data(), &count, sizes) == 0) {
            machine.atc_name = atc.text();
            changerRead = true;
        }
    }
    // Covers both a machine without the changer bit and a failed query. atc_stock becomes 0 here,
    // before ResetAtcStock passes it on.
    if (!changerRead) {
        machine.atc_name.clear();
        machine.atc_stock = 0;
    }

    auto tableStroke = entry<GetTableStrokeFn>("GetTableStroke");
    if (tableStroke == nullptr)
        return false;
    NameBuffer table;
    double stroke[3] = {};
    double tableValue = 0.0;
    // Any result but 0 leaves the table name, the table value and the machine's full travel as
    // they are.
    if (tableStroke(machine.table_id, machine.rotation_id, machine.atc_id, table.data(), stroke, &tableValue) == 0) {
        machine.table_name = table.text();
        // Two models share a table (the Willow and the Willow-S): on the smaller one the table
        // goes only as far as that machine's own travel, which `stroke` still holds here.
        for (int axis = 0; axis < 3; ++axis)
            machine.stroke[axis] = std::min(machine.stroke[axis], stroke[axis]);
        machine.table_value = tableValue;
    }

    if ((machine.option_set & kOptionRotaryUnit) != 0) {
        auto unitInfo = entry<GetRotationUnitInfoExFn>("GetRotationUnitInfoEx");
        if (unitInfo == nullptr)
            return false;
        NameBuffer unitName;
        bool cylinder = false;
        bool strokeApplies = false;
        double unitStroke[3] = {};
        double further = 0.0;
        double clamp[2] = {};
        if (unitInfo(machine.rotation_id, unitName.data(), &cylinder, unitStroke, &further, clamp, &strokeApplies) ==
            0) {
            machine.rotation_name = unitName.text();
            machine.cylinder_stock = cylinder;
            machine.clamp_offset_a = clamp[0];
            machine.clamp_offset_b = clamp[1];
            // Replaces the stroke outright instead of taking the smaller value, so it has to come
            // after the table step. If the unit does not set strokeApplies, the table-limited
            // stroke stands.
            if (strokeApplies)
                std::copy(std::begin(unitStroke), std::end(unitStroke), machine.stroke);
        } else {
            machine.rotation_name.clear();
            machine.cylinder_stock = false;
        }
    } else {
        machine.rotation_name.clear();
        machine.cylinder_stock = false;
    }

    // Last, because the reset uses the machine id and the atc_stock settled above. A failed reset
    // is handed to ReportSettingsSaveFailure and does not change the return value.
    if (resetMagazine)
        (void)ReportSettingsSaveFailure(ResetAtcStock());
    return true;
}

// Compares the given ids with the configured machine. `differences` may be null; the id pointers
// must be valid. With a different table and rotary unit the result is false and the count 2.
bool CUserSettings::IsSameMachine(const std::int32_t* machineId, const std::int32_t* spindleId,
                                  const std::int32_t* rotationId, const std::int32_t* atcId,
                                  const std::int32_t* atcStock, const std::int32_t* tableId, int* differences) const
{
    int count = 0;
    bool same = true;
    if (*machineId != machine.machine_id) {
        same = false;
        count = 1;
    }
    if (*rotationId != machine.rotation_id) {
        same = false;
        ++count;
    }
    if (*atcId != machine.atc_id) {
        same = false;
        ++count;
    }
    // The stock number is compared just when the configured machine has a changer id; otherwise it
    // has no effect on the result.
    if (machine.atc_id != 0 && *atcStock != machine.atc_stock) {
        same = false;
        ++count;
    }
    if (*tableId != machine.table_id) {
        same = false;
        ++count;
    }
    // A different spindle makes the result false but is not counted, so false can come with a
    // count of 0.
    if (*spindleId != machine.spindle_id)
        same = false;
    if (differences != nullptr)
        *differences = count;
    return same;
}

// The caller supplies room for three values. They are the limits left by the last LoadMachineInfo,
// not a new query.
void CUserSettings::GetStroke(double stroke[3]) const
{
    std::copy(std::begin(machine.stroke), std::end(machine.stroke), stroke);
}

// ---- Wrappers ----

std::int32_t CUserSettings::GetMachineIdFromName(const std::string& name)
{
    // -1 reports that the library entry is not available; otherwise the library's answer is
    // returned unchanged.
    auto fn = entry<IdFromNameFn>("GetMachineIdFromName");
    return fn != nullptr ? fn(name.c_str()) : -1;
}

std::int32_t CUserSettings::GetMachineIdFromDriverName(const std::string& name)
{
    auto fn = entry<IdFromNameFn>("GetMachineIdFromDriverName");
    return fn != nullptr ? fn(name.c_str()) : -1;
}

// `name` is written on success alone; after false it still has its former content.
bool CUserSettings::GetMachineName(std::int32_t machineId, std::string& name)
{
    auto fn = entry<GetMachineNameFn>("GetMachineName");
    if (fn == nullptr)
        return false;
    NameBuffer buffer;
    if (fn(machineId, buffer.data()) != 0)
        return false;
    name = buffer.text();
    return true;
}

// An unavailable entry gives 0, which reads as no option bits set.
std::int32_t CUserSettings::GetMachineOption(std::int32_t machineId)
{
    auto fn = entry<OptionFn>("GetMachineOption");
    return fn != nullptr ? fn(machineId) : 0;
}

std::int32_t CUserSettings::GetATCOption(std::int32_t atcId)
{
    auto fn = entry<OptionFn>("GetATCOption");
    return fn != nullptr ? fn(atcId) : 0;
}

// The outputs are cleared first, so an unavailable entry yields an empty name and no sizes. It
// also returns 0, the value LoadMachineInfo takes as success, so the result alone does not tell
// the two apart.
std::int32_t CUserSettings::GetATCInfo(std::int32_t atcId, std::string& name, std::int32_t& count,
                                       std::vector<std::int32_t>& sizes)
{
    name.clear();
    count = 0;
    sizes.clear();
    auto fn = entry<GetATCInfoFn>("GetATCInfo");
    if (fn == nullptr)
        return 0;
    NameBuffer buffer;
    std::int32_t n = 0;
    std::int32_t values[kMaxMagazineSizes] = {};
    const std::int32_t result = fn(atcId, buffer.data(), &n, values);
    name = buffer.text();
    // Limited before the copy, because `values + count` must stay inside the array of 10.
    count = clampCount(n, kMaxMagazineSizes);
    sizes.assign(values, values + count);
    return result;
}

std::int32_t CUserSettings::GetRotationUnitOption(std::int32_t unitId)
{
    auto fn = entry<OptionFn>("GetRotationUnitOption");
    return fn != nullptr ? fn(unitId) : 0;
}

// Passes on the name, the cylinder flag, the stroke and one further value. The clamp offsets and
// the strokeApplies flag are dropped; LoadMachineInfo needs both and therefore calls the entry
// itself. An unavailable entry returns 0 with cleared outputs.
std::int32_t CUserSettings::GetRotationUnitInfoEx(std::int32_t unitId, std::string& name, bool& cylinderStock,
                                                  double stroke[3], double& furtherValue)
{
    name.clear();
    cylinderStock = false;
    std::fill(stroke, stroke + 3, 0.0);
    furtherValue = 0.0;
    auto fn = entry<GetRotationUnitInfoExFn>("GetRotationUnitInfoEx");
    if (fn == nullptr)
        return 0;
    NameBuffer buffer;
    double clamp[2] = {};
    bool strokeApplies = false;
    const std::int32_t result = fn(unitId, buffer.data(), &cylinderStock, stroke, &furtherValue, clamp, &strokeApplies);
    name = buffer.text();
    return result;
}

// Gives the table's own stroke, without the limit of the machine's travel; machineTableStroke adds
// that limit. The table name the library writes is discarded.
std::int32_t CUserSettings::GetTableStroke(std::int32_t tableId, std::int32_t rotationId, std::int32_t atcId,
                                           double stroke[3], double& furtherValue)
{
    std::fill(stroke, stroke + 3, 0.0);
    furtherValue = 0.0;
    auto fn = entry<GetTableStrokeFn>("GetTableStroke");
    if (fn == nullptr)
        return 0;
    NameBuffer name;
    return fn(tableId, rotationId, atcId, name.data(), stroke, &furtherValue);
}

// Asks for the configured table with rotation id 0, so the configured rotary unit is left out, and
// stores nothing in `machine`.
bool CUserSettings::machineTableStroke(double stroke[3])
{
    double further = 0.0;
    if (GetTableStroke(machine.table_id, 0, machine.atc_id, stroke, further) != 0)
        return false;
    auto getInfo = entry<GetMachineInfoFn>("GetMachineInfo");
    std::int32_t level = 0;
    double minFeed = 0.0;
    double maxFeed = 0.0;
    double resolution = 0.0;
    double travel[3] = {};
    if (getInfo != nullptr &&
        getInfo(machine.machine_id, machine.option_set, &level, &minFeed, &maxFeed, &resolution, travel) == 0) {
        // The smaller value counts on each axis: a table stroke of 300 on a machine with 200 of
        // travel gives 200. If the machine query fails, the table's stroke is returned unlimited.
        for (int axis = 0; axis < 3; ++axis)
            stroke[axis] = std::min(stroke[axis], travel[axis]);
    }
    return true;
}

// True means that the library could be asked, not that the table was found; an unknown table gives
// true and an empty name.
bool CUserSettings::GetTableName(std::int32_t tableId, std::string& name)
{
    auto fn = entry<GetTableStrokeFn>("GetTableStroke");
    if (fn == nullptr)
        return false;
    NameBuffer buffer;
    double stroke[3] = {};
    double further = 0.0;
    name = fn(tableId, 0, 0, buffer.data(), stroke, &further) == 0 ? buffer.text() : std::string();
    return true;
}

// -1 stands for the configured machine. An unavailable entry answers false.
bool CUserSettings::IsFileOutput(std::int32_t machineId)
{
    auto fn = entry<PredicateFn>("IsFileOutput");
    return fn != nullptr && fn(machineId == -1 ? machine.machine_id : machineId);
}

// Gets the ids in one call and then looks up each name. If the entry is unavailable, 0 is returned
// and `list` is not touched. A machine whose name cannot be read stays in the list with an empty
// name.
int CUserSettings::EnumMachine(std::vector<CTAVIdAndName>& list)
{
    auto fn = entry<EnumMachineFn>("EnumMachine");
    if (fn == nullptr)
        return 0;
    std::int32_t ids[kMaxMachines] = {};
    const std::int32_t count = clampCount(fn(kMaxMachines, ids), kMaxMachines);
    list.assign(static_cast<std::size_t>(count), CTAVIdAndName{});
    for (std::int32_t i = 0; i < count; ++i) {
        list[i].id = ids[i];
        if (!GetMachineName(ids[i], list[i].name))
            list[i].name.clear();
    }
    return count;
}

// The spindles offered depend on the machine and on the option value passed in, not on the
// configured machine.
int CUserSettings::EnumSpindle(std::int32_t machineId, std::int32_t option, std::vector<CTAVIdAndName>& list)
{
    auto fn = entry<EnumSpindleFn>("EnumSpindle");
    if (fn == nullptr)
        return 0;
    std::int32_t ids[kMaxMachines] = {};
    const std::int32_t count = clampCount(fn(machineId, option, kMaxMachines, ids), kMaxMachines);
    auto info = entry<GetSpindleInfoFn>("GetSpindleInfo");
    list.assign(static_cast<std::size_t>(count), CTAVIdAndName{});
    for (std::int32_t i = 0; i < count; ++i) {
        list[i].id = ids[i];
        NameBuffer name;
        std::int32_t low = 0;
        std::int32_t high = 0;
        double limit = 0.0;
        // The id was stored before this query, so a spindle without readable details is still
        // listed, with an empty name. The speeds and the limit are read because the entry returns
        // them, and are then dropped.
        if (info != nullptr && info(ids[i], name.data(), &low, &high, &limit) == 0)
            list[i].name = name.text();
    }
    return count;
}

// Builds on EnumTableIds, which has already limited the count, so `ids` holds exactly `count`
// entries.
int CUserSettings::EnumTable(std::int32_t machineId, std::vector<CTAVIdAndName>& list)
{
    std::vector<std::int32_t> ids;
    const int count = EnumTableIds(machineId, ids);
    list.assign(static_cast<std::size_t>(count), CTAVIdAndName{});
    for (int i = 0; i < count; ++i) {
        list[i].id = ids[i];
        (void)GetTableName(ids[i], list[i].name);
    }
    return count;
}

// A zero or negative answer is returned as it came and `list` is not touched, so the return value
// has to be looked at before the list.
int CUserSettings::EnumRotationUnit(std::int32_t machineId, std::vector<CTAVIdAndName>& list)
{
    auto fn = entry<EnumRotationUnitFn>("EnumRotationUnit");
    if (fn == nullptr)
        return 0;
    std::int32_t ids[kMaxRotationUnits] = {};
    const std::int32_t found = fn(machineId, ids);
    if (found <= 0)
        return found;
    const std::int32_t count = clampCount(found, kMaxRotationUnits);
    list.assign(static_cast<std::size_t>(count), CTAVIdAndName{});
    for (std::int32_t i = 0; i < count; ++i) {
        list[i].id = ids[i];
        bool cylinder = false;
        double stroke[3] = {};
        double further = 0.0;
        if (GetRotationUnitInfoEx(ids[i], list[i].name, cylinder, stroke, further) != 0)
            list[i].name.clear();
    }
    return count;
}

// Unlike the list-filling enumerations, this clears its output before looking for the entry, so no
// old ids remain when the library is unavailable.
int CUserSettings::EnumTableIds(std::int32_t machineId, std::vector<std::int32_t>& ids)
{
    ids.clear();
    auto fn = entry<EnumTableFn>("EnumTable");
    if (fn == nullptr)
        return 0;
    std::int32_t buffer[kMaxMachines] = {};
    const std::int32_t count = clampCount(fn(machineId, kMaxMachines, buffer), kMaxMachines);
    ids.assign(buffer, buffer + count);
    return count;
}

// Enumerates the machines and keeps those for which IsFileOutput is true, in the library's order.
// The result is the number kept, not the number enumerated.
int CUserSettings::EnumFileOutputMachines(std::vector<std::int32_t>& ids)
{
    auto fn = entry<EnumMachineFn>("EnumMachine");
    if (fn == nullptr)
        return 0;
    std::int32_t buffer[kMaxMachines] = {};
    const std::int32_t count = clampCount(fn(kMaxMachines, buffer), kMaxMachines);
    ids.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        if (IsFileOutput(buffer[i]))
            ids.push_back(buffer[i]);
    }
    return static_cast<int>(ids.size());
}

// ---- The magazine ----

bool CUserSettings::ResetAtcStock()
{
    // Reset reports success with 0, which becomes true here. It works from the ids in `machine`,
    // so those must be set first.
    return magazine->Reset(machine.machine_id, machine.atc_stock, machine.output) == 0;
}

// False, with `stock` untouched, when the configured machine has no changer id. Otherwise the
// caller gets a copy, and changes to it come back through SetAtcStock.
bool CUserSettings::GetAtcStock(CAtcStock& stock) const
{
    if (machine.atc_id == 0)
        return false;
    stock = *magazine;
    return true;
}

void CUserSettings::SetAtcStock(const CAtcStock& stock)
{
    *magazine = stock;
}

void CUserSettings::RefreshAtcStock()
{
    magazine->Refresh();
}
