// Conditions of new tools and the completion of machine databases.
#include "app/settings/ToolConditionDeriver.h"

#include "app/document/CUserSettings.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"

#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Fills in cutting conditions from shipped tools and reads what a machine can carry from the
// machine-information library. For a new tool, one of equal diameter is copied; failing that, the
// nearest tools below and above are interpolated, or the only one present is copied. Completion
// walks the listed tool and material pairs and fills absent ones by similar rules through a
// ConditionLookup. Derived conditions are keyed to the target tool, marked user-defined and
// clamped to its geometry before they are stored. The new tool is the last list entry, so deriving
// its conditions needs a non-empty list.
constexpr double kSpindleSlackMm = 0.001;
/// Tip widths and angles of conical tools closer than this are the same.
constexpr double kSameTipTolerance = 0.01;

using Guid = platform::Guid;
using Value = CTAVdbCondition::ConditionValue;

/// One field from its two ends; `dLow`, `dHigh`, `d` diameters in mm.
double interpolateField(double low, double high, double dLow, double dHigh, double d)
{
    // Ends that agree return the lower value exactly and skip the division. InterpolateSets relies
    // on this when it passes the same set for both ends.
    if (std::fabs(high - low) < ToolConditionDeriver::kSameValue)
        return low;
    // `dLow` and `dHigh` must differ, which findNeighbours ensures by taking one tool strictly
    // below and one strictly above the target. With 100 at 4 mm and 200 at 6 mm the slope is 50,
    // so 5 mm gives 100 - 200 + 250 = 150.
    const double slope = (high - low) / (dHigh - dLow);
    return low - slope * dLow + slope * d;
}

std::int32_t interpolateWhole(std::int32_t low, std::int32_t high, double dLow, double dHigh, double d)
{
    // Whole values are computed as doubles and cut toward zero.
    return static_cast<std::int32_t>(interpolateField(low, high, dLow, dHigh, d));
}

} // namespace

// ---- Look-ups ----

std::size_t ConditionLookup::KeyHash::operator()(const CTAVdbConditionKey& key) const noexcept
{
    // The GUIDs' fields as two words each, mixed by multiplication: random GUIDs need no more,
    // and this keeps the table's look-ups cheap beside a byte-wise hash.
    const auto mix = [](const Guid& g) {
        const std::uint64_t head =
            (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | std::uint64_t{g.Data3};
        std::uint64_t tail = 0;
        std::memcpy(&tail, g.Data4.data(), sizeof tail);
        return (head * 0x9e3779b97f4a7c15ULL) ^ ((tail + 0x632be59bd9b4e019ULL) * 0xc2b2ae3d27d4eb4fULL);
    };
    const std::uint64_t tool = mix(key.m_uuidTool);
    // Tool and material are mixed differently so that equal GUIDs do not cancel out in the XOR and
    // swapped ones do not produce the same hash by symmetry.
    return static_cast<std::size_t>(tool ^ (mix(key.m_uuidMaterial) * 0xff51afd7ed558ccdULL + (tool >> 29)));
}

ConditionLookup::ConditionLookup(CTAVdbCuttingDB& db, Mode mode) : m_db(db), m_mode(mode)
{
    if (m_mode != Mode::Indexed)
        return;
    // The index holds pointers into the database, which must therefore outlive the lookup. emplace
    // leaves an existing key alone, so of several conditions with one key the first visited is the
    // one Find returns.
    m_db.ForEachCondition([this](const CTAVdbCondition& condition) { m_index.emplace(condition.m_aKey, &condition); });
}

bool ConditionLookup::Find(const Guid& tool, const Guid& material, CTAVdbCondition& found) const
{
    const CTAVdbConditionKey key(tool, material);
    if (m_mode == Mode::Linear)
        return m_db.LookupCondition(key, found);
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    found = *it->second;
    return true;
}

bool ConditionLookup::Has(const Guid& tool, const Guid& material) const
{
    if (m_mode == Mode::Indexed)
        return m_index.count(CTAVdbConditionKey(tool, material)) != 0;
    CTAVdbCondition ignored;
    return m_db.LookupCondition(CTAVdbConditionKey(tool, material), ignored);
}

void ConditionLookup::Add(const CTAVdbCondition& condition)
{
    (void)m_db.AddNewCondition(condition);
    // The index needs addresses that stay valid while more conditions are added. A deque's
    // emplace_back does not move existing elements, whereas a vector could reallocate and leave
    // earlier pointers dangling.
    if (m_mode == Mode::Indexed)
        (void)m_index.emplace(condition.m_aKey, &m_added.emplace_back(condition));
}

// ---- Machines ----

std::optional<MachineToolLimits> ReadMachineToolLimits(std::int32_t machineId)
{
    platform::DynamicLibrary library;
    if (!library.load(CUserSettings::MachineInfoLibraryName()))
        return std::nullopt;
    using GetMachineInfoFn =
        std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*, double*, double*, double*, double*);
    using EnumSpindleFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
    using GetSpindleInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*, double*);
    auto machineInfo = library.function<GetMachineInfoFn>("GetMachineInfo");
    auto enumSpindle = library.function<EnumSpindleFn>("EnumSpindle");
    auto spindleInfo = library.function<GetSpindleInfoFn>("GetSpindleInfo");
    if (machineInfo == nullptr || enumSpindle == nullptr || spindleInfo == nullptr)
        return std::nullopt;
    MachineToolLimits limits;
    double minFeed = 0.0;
    double maxFeed = 0.0;
    double resolution = 0.0;
    double stroke[3] = {};
    if (machineInfo(machineId, 0, &limits.level, &minFeed, &maxFeed, &resolution, stroke) != 0)
        return std::nullopt;
    constexpr std::int32_t kRoom = 50;
    std::int32_t ids[kRoom] = {};
    // Should the count exceed the room in `ids`, the loop below stops at the room: a count of 60
    // would use the first 50 entries.
    const std::int32_t count = enumSpindle(machineId, 0, kRoom, ids);
    if (count <= 0)
        return std::nullopt;
    // The last spindle listed gives the diameter.
    for (std::int32_t i = 0; i < std::min(count, kRoom); ++i) {
        char name[256] = {};
        std::int32_t minSpeed = 0;
        std::int32_t maxSpeed = 0;
        (void)spindleInfo(ids[i], name, &minSpeed, &maxSpeed, &limits.spindleDiameterMm);
    }
    return limits;
}

bool KeepsOwnLargeToolConditions(std::int32_t machineId)
{
    return machineId == 5 || machineId == 6 || machineId == 7;
}

// ---- The deriver ----

ToolConditionDeriver::ToolConditionDeriver(const std::vector<TAVdbToolInfo>& tools,
                                           const std::vector<CTAVdbMaterial>& materials, Host host,
                                           std::optional<double> ceilingMm) :
    m_tools(tools),
    m_materials(materials), m_host(host), m_ceilingMm(ceilingMm)
{
}

std::int32_t ToolConditionDeriver::TypeClass(std::int32_t type)
{
    return type == CTAVdbTool::kCornerRadius ? CTAVdbTool::kFlat : type;
}

bool ToolConditionDeriver::isCandidate(const TAVdbToolInfo& tool, std::int32_t typeClass) const
{
    // The type is compared with the class itself, so a corner-radius tool is never a candidate:
    // flat and corner-radius targets both draw on flat tools. User-defined tools are ruled out
    // too, so derived values do not become the basis of further ones.
    return tool.m_nUserDef != 1 && tool.m_nReferenceTool != 0 && tool.m_nType == typeClass;
}

void ToolConditionDeriver::ClampConditionToTool(CTAVdbCondition& condition, const TAVdbToolInfo& tool) const
{
    for (Value& set : condition.m_aValue)
        set.m_lfStepDown = std::min(set.m_lfStepDown, tool.m_lfBladeLength);
    const bool conical = tool.m_nType == CTAVdbTool::kTapered;
    // A conical tool is capped by its tip width, so a 6 mm cone with a 0.2 mm tip gets roughing
    // and finishing step-overs of at most 0.2.
    const double stepOverCap = conical ? tool.m_lfTipWidth : tool.m_lfDiameter;
    for (int p : {CTAVdbCondition::kRoughing, CTAVdbCondition::kFinishing})
        condition.m_aValue[p].m_lfStepOver = std::min(condition.m_aValue[p].m_lfStepOver, stepOverCap);
    if (m_host == Host::ToolDialog && !conical) {
        Value& drilling = condition.m_aValue[CTAVdbCondition::kDrilling];
        drilling.m_lfStepOver = std::min(drilling.m_lfStepOver, tool.m_lfDiameter);
    }
}

void ToolConditionDeriver::InterpolateSets(const CTAVdbCondition& lower, const CTAVdbCondition* upper, double lowMm,
                                           double highMm, double diameterMm, CTAVdbCondition& out)
{
    for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p) {
        const Value& a = lower.m_aValue[p];
        // Without an upper condition the lower one's fields are taken as they are.
        const Value& b = upper != nullptr ? upper->m_aValue[p] : a;
        Value v;
        v.m_lfFeed = interpolateField(a.m_lfFeed, b.m_lfFeed, lowMm, highMm, diameterMm);
        v.m_nRev = interpolateWhole(a.m_nRev, b.m_nRev, lowMm, highMm, diameterMm);
        v.m_lfStepDown = interpolateField(a.m_lfStepDown, b.m_lfStepDown, lowMm, highMm, diameterMm);
        if (p == CTAVdbCondition::kDrilling) {
            v.m_nStayatHoleBottom =
                interpolateWhole(a.m_nStayatHoleBottom, b.m_nStayatHoleBottom, lowMm, highMm, diameterMm);
        } else {
            v.m_lfStepOver = interpolateField(a.m_lfStepOver, b.m_lfStepOver, lowMm, highMm, diameterMm);
            v.m_lfAllowance = interpolateField(a.m_lfAllowance, b.m_lfAllowance, lowMm, highMm, diameterMm);
        }
        out.m_aValue[p] = v;
    }
}

void ToolConditionDeriver::CopyToolConditions(int source, CTAVdbCuttingDB& db) const
{
    const TAVdbToolInfo& from = m_tools[static_cast<std::size_t>(source)];
    // Materials are sought under their own GUID here, without the step to the base material that
    // completion takes through lookupMaterial. A material the source has no condition for is
    // skipped.
    for (const CTAVdbMaterial& material : m_materials) {
        CTAVdbCondition stored;
        if (!db.LookupCondition(CTAVdbConditionKey(from.m_uuid, material.m_uuid), stored))
            continue;
        // Only the value sets are carried over from the stored condition. The key and the
        // user-defined mark are set anew, so the entry belongs to the new tool and not to its
        // source.
        CTAVdbCondition condition;
        condition.m_aKey = CTAVdbConditionKey(newTool().m_uuid, material.m_uuid);
        condition.m_nUserDef = 1;
        std::copy(std::begin(stored.m_aValue), std::end(stored.m_aValue), std::begin(condition.m_aValue));
        ClampConditionToTool(condition, newTool());
        (void)db.AddNewCondition(condition);
    }
}

void ToolConditionDeriver::CopyToolConditionsToOtherMachines(int source, const std::vector<MachineDB>& machines) const
{
    for (const MachineDB& machine : machines)
        CopyToolConditions(source, *machine.db);
}

void ToolConditionDeriver::InterpolateToolConditions(int low, int high, CTAVdbCuttingDB& db) const
{
    const TAVdbToolInfo& a = m_tools[static_cast<std::size_t>(low)];
    const TAVdbToolInfo& b = m_tools[static_cast<std::size_t>(high)];
    for (const CTAVdbMaterial& material : m_materials) {
        CTAVdbCondition lower;
        // The lower tool decides whether a material is served at all: without its condition the
        // material is skipped, even when the upper tool has one.
        if (!db.LookupCondition(CTAVdbConditionKey(a.m_uuid, material.m_uuid), lower))
            continue;
        CTAVdbCondition upper;
        const bool hasUpper = db.LookupCondition(CTAVdbConditionKey(b.m_uuid, material.m_uuid), upper);
        CTAVdbCondition condition;
        InterpolateSets(lower, hasUpper ? &upper : nullptr, a.m_lfDiameter, b.m_lfDiameter, newTool().m_lfDiameter,
                        condition);
        condition.m_aKey = CTAVdbConditionKey(newTool().m_uuid, material.m_uuid);
        condition.m_nUserDef = 1;
        ClampConditionToTool(condition, newTool());
        (void)db.AddNewCondition(condition);
    }
}

void ToolConditionDeriver::findNeighbours(std::int32_t typeClass, double diameterMm, bool useCeiling, int& low,
                                          int& high) const
{
    low = -1;
    high = -1;
    const std::size_t count = m_tools.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TAVdbToolInfo& tool = m_tools[i];
        if (!isCandidate(tool, typeClass))
            continue;
        const double d = tool.m_lfDiameter;
        // The ceiling restricts the lower side only. With candidates of 3, 4, 6 and 8 mm and a
        // target of 5 mm the result is 4 and 6; a ceiling of 4 mm turns the lower one into 3,
        // since a tool at the ceiling is excluded.
        const bool underCeiling = !useCeiling || !m_ceilingMm || d < *m_ceilingMm;
        // A later candidate replaces the found one only when strictly better.
        if (d < diameterMm && underCeiling && (low < 0 || d > m_tools[static_cast<std::size_t>(low)].m_lfDiameter))
            low = static_cast<int>(i);
        if (d > diameterMm && (high < 0 || d < m_tools[static_cast<std::size_t>(high)].m_lfDiameter))
            high = static_cast<int>(i);
    }
}

void ToolConditionDeriver::DeriveFromNeighbours(CTAVdbCuttingDB& db) const
{
    int low = -1;
    int high = -1;
    findNeighbours(TypeClass(newTool().m_nType), newTool().m_lfDiameter, /*useCeiling=*/true, low, high);
    // With a neighbour on one side only, its values are copied and clamped rather than
    // extrapolated; with none, the database is left unchanged.
    if (low >= 0 && high >= 0)
        InterpolateToolConditions(low, high, db);
    else if (high >= 0)
        CopyToolConditions(high, db);
    else if (low >= 0)
        CopyToolConditions(low, db);
}

int ToolConditionDeriver::sameDiameterSource() const
{
    const std::int32_t typeClass = TypeClass(newTool().m_nType);
    const double d = newTool().m_lfDiameter;
    // The last row is left out because it is the new tool itself, which must not serve as its own
    // source.
    for (std::size_t i = 0; i + 1 < m_tools.size(); ++i) {
        const TAVdbToolInfo& tool = m_tools[i];
        if (isCandidate(tool, typeClass) && std::fabs(tool.m_lfDiameter - d) < kSameDiameterMm &&
            (!m_ceilingMm || tool.m_lfDiameter < *m_ceilingMm))
            return static_cast<int>(i);
    }
    return -1;
}

void ToolConditionDeriver::DeriveConditions(CTAVdbCuttingDB& db) const
{
    const int source = sameDiameterSource();
    if (source >= 0)
        CopyToolConditions(source, db);
    else
        DeriveFromNeighbours(db);
}

void ToolConditionDeriver::CopyFromLargestSmallTool(CTAVdbCuttingDB& db) const
{
    const std::int32_t typeClass = TypeClass(newTool().m_nType);
    const double d = newTool().m_lfDiameter;
    int best = -1;
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        const TAVdbToolInfo& tool = m_tools[i];
        // Under the large-tool rule the second diameter test follows from the first; it matters
        // when the new tool is itself small. With references of 6, 6.35 and 8 mm, a new 10 mm tool
        // copies the 6.35 mm one, which is still below 6.354.
        if (!isCandidate(tool, typeClass) || tool.m_lfDiameter >= kSmallToolMm || tool.m_lfDiameter >= d)
            continue;
        if (best < 0 || tool.m_lfDiameter > m_tools[static_cast<std::size_t>(best)].m_lfDiameter)
            best = static_cast<int>(i);
    }
    if (best >= 0)
        CopyToolConditions(best, db);
}

void ToolConditionDeriver::DeriveConditionsForOtherMachines(const std::vector<MachineDB>& machines,
                                                            std::int32_t configuredId) const
{
    const int source = sameDiameterSource();
    const bool large = newTool().m_lfDiameter >= kLargeToolMm;
    // The wizard page has no ceiling to respect. In the dialog a missing ceiling, or one below
    // 6.355 mm, turns the large-tool rule off, and the ordinary copy or interpolation applies.
    const bool ceilingAllows = m_host != Host::ToolDialog || (m_ceilingMm && *m_ceilingMm >= kLargeToolMm);
    for (const MachineDB& machine : machines) {
        if (machine.machineId == configuredId)
            continue;
        // This is tested before `source`, so a large tool takes the small tool's values even when
        // a reference tool of its own diameter exists.
        if (large && !KeepsOwnLargeToolConditions(machine.machineId) && ceilingAllows)
            CopyFromLargestSmallTool(*machine.db);
        else if (source >= 0)
            CopyToolConditions(source, *machine.db);
        else
            DeriveFromNeighbours(*machine.db);
    }
}

// ---- Completion ----

bool ToolConditionDeriver::IsToolUsableOnMachine(int material, int tool, const MachineToolLimits& machine) const
{
    const CTAVdbMaterial& m = m_materials[static_cast<std::size_t>(material)];
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(tool)];
    // The material sets the level that machine and tool must both reach: a level 2 material needs
    // level 2 or more from each. The slack lets a 6.0005 mm tool fit a 6 mm spindle, while a 6.002
    // mm one is refused.
    return m.m_nLevel <= machine.level && t.m_nLevel >= m.m_nLevel &&
           t.m_lfDiameter <= machine.spindleDiameterMm + kSpindleSlackMm;
}

platform::Guid ToolConditionDeriver::lookupMaterial(const CTAVdbMaterial& material) const
{
    // Conditions for a user-defined material are sought under the material it is based on. This is
    // a single step: the base's own base is not followed.
    return material.m_nUserDef == 1 ? material.m_uuidBaseMaterial : material.m_uuid;
}

bool ToolConditionDeriver::copyMaterialCondition(int source, int material, int tool, const ConditionLookup& lookup,
                                                 CTAVdbCondition& out) const
{
    const CTAVdbMaterial& m = m_materials[static_cast<std::size_t>(material)];
    CTAVdbCondition stored;
    if (!lookup.Find(m_tools[static_cast<std::size_t>(source)].m_uuid, lookupMaterial(m), stored))
        return false;
    std::copy(std::begin(stored.m_aValue), std::end(stored.m_aValue), std::begin(out.m_aValue));
    out.m_aKey = CTAVdbConditionKey(m_tools[static_cast<std::size_t>(tool)].m_uuid, m.m_uuid);
    out.m_nUserDef = 1;
    return true;
}

bool ToolConditionDeriver::deriveMissing(int material, int tool, ConditionLookup& lookup) const
{
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(tool)];
    const std::int32_t typeClass = TypeClass(t.m_nType);
    const bool conical = typeClass == CTAVdbTool::kTapered;
    // Tip width and angle count for conical tools only, as diameter alone does not fix their
    // shape. Two 6 mm cones with tips of 0.10 and 0.12 mm differ by 0.02 and do not match.
    const auto sameShape = [&](const TAVdbToolInfo& other) {
        return std::fabs(other.m_lfDiameter - t.m_lfDiameter) < kSameDiameterMm &&
               (!conical || (std::fabs(other.m_lfTipWidth - t.m_lfTipWidth) < kSameTipTolerance &&
                             std::fabs(other.m_lfTipAngle - t.m_lfTipAngle) < kSameTipTolerance));
    };
    int source = -1;
    if (t.m_nUserDef != 1) {
        // A shipped tool is its own source. CompleteMissingConditions has already found its pair
        // with this material absent, so this can succeed only through the base of a user-defined
        // material.
        source = tool;
    } else {
        for (std::size_t i = 0; i < m_tools.size() && source < 0; ++i) {
            if (isCandidate(m_tools[i], typeClass) && sameShape(m_tools[i]))
                source = static_cast<int>(i);
        }
        // Reference tools come first; only when none fits are other shipped tools of the class
        // accepted. The `source < 0` test keeps the first match and skips this loop after an
        // earlier hit.
        for (std::size_t i = 0; i < m_tools.size() && source < 0; ++i) {
            if (m_tools[i].m_nUserDef != 1 && m_tools[i].m_nType == typeClass && sameShape(m_tools[i]))
                source = static_cast<int>(i);
        }
    }
    CTAVdbCondition condition;
    bool found = false;
    // Once a source is chosen there is no second attempt: if it lacks the material, the pair stays
    // missing and the neighbours are not tried.
    if (source >= 0) {
        found = copyMaterialCondition(source, material, tool, lookup, condition);
    } else {
        int low = -1;
        int high = -1;
        // Completion ignores the dialog's ceiling. A cone whose tip matches no shipped one also
        // gets here, and its neighbours are then chosen by diameter alone.
        findNeighbours(typeClass, t.m_lfDiameter, /*useCeiling=*/false, low, high);
        if (low >= 0 && high >= 0) {
            const CTAVdbMaterial& m = m_materials[static_cast<std::size_t>(material)];
            const TAVdbToolInfo& a = m_tools[static_cast<std::size_t>(low)];
            const TAVdbToolInfo& b = m_tools[static_cast<std::size_t>(high)];
            CTAVdbCondition lower;
            CTAVdbCondition upper;
            if (lookup.Find(a.m_uuid, lookupMaterial(m), lower)) {
                const bool hasUpper = lookup.Find(b.m_uuid, lookupMaterial(m), upper);
                InterpolateSets(lower, hasUpper ? &upper : nullptr, a.m_lfDiameter, b.m_lfDiameter, t.m_lfDiameter,
                                condition);
                condition.m_aKey = CTAVdbConditionKey(t.m_uuid, m.m_uuid);
                condition.m_nUserDef = 1;
                found = true;
            }
        } else if (low >= 0 || high >= 0) {
            found = copyMaterialCondition(high >= 0 ? high : low, material, tool, lookup, condition);
        }
    }
    if (!found)
        return false;
    ClampConditionToTool(condition, t);
    lookup.Add(condition);
    return true;
}

int ToolConditionDeriver::CompleteMissingConditions(CTAVdbCuttingDB& db,
                                                    const std::optional<MachineToolLimits>& machine,
                                                    ConditionLookup::Mode mode) const
{
    // A machine whose information cannot be read gets nothing derived.
    if (!machine)
        return 0;
    ConditionLookup lookup(db, mode);
    int added = 0;
    for (std::size_t t = 0; t < m_tools.size(); ++t) {
        for (std::size_t m = 0; m < m_materials.size(); ++m) {
            // Stored conditions are left as they are, and a pair listed twice is filled once,
            // since Add makes the new condition visible to Has.
            if (lookup.Has(m_tools[t].m_uuid, m_materials[m].m_uuid))
                continue;
            if (IsToolUsableOnMachine(static_cast<int>(m), static_cast<int>(t), *machine) &&
                deriveMissing(static_cast<int>(m), static_cast<int>(t), lookup))
                ++added;
        }
    }
    return added;
}
