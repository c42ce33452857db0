// Conditions for tools and materials the user adds: copied from another database where it has
// them, otherwise derived here. A new material takes the condition of the built-in material it is
// based on; a new tool takes that of a built-in reference tool of its type and diameter, or an
// interpolation in the diameter between the nearest smaller and larger reference tools. Every
// derived condition is then limited to what the new tool can cut and marked as the user's.
#include "conddb/CTAVdbCuttingDB.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kSameDiameterMm = 1e-7;
constexpr double kSameValue = 0.0001;
constexpr double kSameDiameterForLineMm = 0.0001;
/// What the interpolation gives when both tools have the same diameter.
constexpr double kNoLine = 9.999e9;
constexpr double kLowestDiameterMm = -99999.0;
constexpr double kHighestDiameterMm = 99999.0;

/// Corner-radius tools are matched against flat reference tools.
std::int32_t searchType(std::int32_t type)
{
    return type == CTAVdbTool::kCornerRadius ? CTAVdbTool::kFlat : type;
}

/// Truncation toward zero, held to the int32 range: an interpolation between two nearly equal
/// diameters can give 9.999e9, which must not wrap into a negative speed.
std::int32_t truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

bool CTAVdbCuttingDB::isReferenceTool(const CTAVdbTool& tool) const
{
    // Deleted built-in reference tools still serve for derivation.
    return tool.m_nUserDef != 1 && tool.m_nReferenceTool != 0;
}

void CTAVdbCuttingDB::appendDerived(const CTAVdbConditionKey& key,
                                    const ConditionValue (&values)[CTAVdbCondition::kProcessCount])
{
    CTAVdbCondition condition;
    condition.m_aKey = key;
    condition.m_nUserDef = 1;
    for (int process = 0; process < CTAVdbCondition::kProcessCount; ++process)
        condition.m_aValue[process] = values[process];
    SetLimitConditionValue(key, condition);
    AddNewCondition(condition);
}

void CTAVdbCuttingDB::copyConditions(const CTAVdbCuttingDB& other, const CTAVdbConditionKey& key)
{
    if (hasCondition(key))
        return;
    // Collected first: `other` may be this database.
    std::vector<CTAVdbCondition> copies;
    for (const auto& condition : other.m_conditions) {
        if (!condition->IsDeleted() && condition->m_aKey == key)
            copies.push_back(*condition);
    }
    for (const CTAVdbCondition& copy : copies)
        AddNewCondition(copy);
}

bool CTAVdbCuttingDB::AddConditionByTool(const platform::Guid& tool, const CTAVdbCuttingDB* other)
{
    if (other != nullptr) {
        for (const auto& material : other->m_materials)
            copyConditions(*other, CTAVdbConditionKey(tool, material->m_uuid));
    }
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        if (m_materials[i]->IsDeleted())
            continue;
        const CTAVdbConditionKey key(tool, m_materials[i]->m_uuid);
        if (!hasCondition(key))
            AddNewToolCondition(key);
    }
    return true;
}

bool CTAVdbCuttingDB::AddConditionByMaterial(const platform::Guid& material, const CTAVdbCuttingDB* other)
{
    if (other != nullptr) {
        for (const auto& tool : other->m_tools)
            copyConditions(*other, CTAVdbConditionKey(tool->m_uuid, material));
    }
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i]->IsDeleted())
            continue;
        const CTAVdbConditionKey key(m_tools[i]->m_uuid, material);
        if (!hasCondition(key))
            AddNewMaterialCondition(key);
    }
    return true;
}

bool CTAVdbCuttingDB::AddNewMaterialCondition(const CTAVdbConditionKey& key)
{
    CTAVdbMaterial material;
    std::int32_t builtinIndex = 0;
    if (SearchMaterialByMaterialID(key.m_uuidMaterial, material))
        builtinIndex = material.m_nGuidMatrial;

    CTAVdbMaterial base;
    SearchBaseMaterial(builtinIndex, base);
    CTAVdbCondition baseCondition;
    if (!LookupCondition(CTAVdbConditionKey(key.m_uuidTool, base.m_uuid), baseCondition))
        return true;
    appendDerived(key, baseCondition.m_aValue);
    return true;
}

bool CTAVdbCuttingDB::AddNewToolCondition(const CTAVdbConditionKey& key)
{
    CTAVdbTool tool;
    std::int32_t type = CTAVdbTool::kFlat;
    double diameterMm = 0.0;
    if (GetTooInfo(key.m_uuidTool, tool)) {
        type = searchType(tool.m_nType);
        diameterMm = tool.m_lfDiameter;
    }
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        const CTAVdbTool& reference = *m_tools[i];
        if (isReferenceTool(reference) && reference.m_nType == type &&
            std::fabs(reference.m_lfDiameter - diameterMm) < kSameDiameterMm) {
            AddSameCondition(key, static_cast<std::int32_t>(i));
            return true;
        }
    }
    AddNearCondition(key);
    return true;
}

bool CTAVdbCuttingDB::AddNearCondition(const CTAVdbConditionKey& key)
{
    CTAVdbTool tool;
    std::int32_t type = CTAVdbTool::kFlat;
    double diameterMm = 0.0;
    if (GetTooInfo(key.m_uuidTool, tool)) {
        type = searchType(tool.m_nType);
        diameterMm = tool.m_lfDiameter;
    }

    std::int32_t lower = -1;
    std::int32_t upper = -1;
    double lowerDiameterMm = kLowestDiameterMm;
    double upperDiameterMm = kHighestDiameterMm;
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        const CTAVdbTool& reference = *m_tools[i];
        if (!isReferenceTool(reference) || reference.m_nType != type)
            continue;
        const double d = reference.m_lfDiameter;
        if (d < diameterMm && d > lowerDiameterMm) {
            lowerDiameterMm = d;
            lower = static_cast<std::int32_t>(i);
        }
        if (d > diameterMm && d < upperDiameterMm) {
            upperDiameterMm = d;
            upper = static_cast<std::int32_t>(i);
        }
    }

    if (lower >= 0 && upper >= 0)
        AddProportionalCondition(key, lower, upper);
    else if (lower >= 0)
        AddSameCondition(key, lower);
    else if (upper >= 0)
        AddSameCondition(key, upper);
    return true;
}

bool CTAVdbCuttingDB::AddSameCondition(const CTAVdbConditionKey& key, const std::int32_t& toolIndex)
{
    if (toolIndex < 0 || static_cast<std::size_t>(toolIndex) >= m_tools.size())
        return false;
    CTAVdbCondition source;
    if (!LookupCondition(CTAVdbConditionKey(m_tools[toolIndex]->m_uuid, key.m_uuidMaterial), source))
        return true;
    appendDerived(key, source.m_aValue);
    return true;
}

bool CTAVdbCuttingDB::AddProportionalCondition(const CTAVdbConditionKey& key, const std::int32_t& lowerIndex,
                                               const std::int32_t& upperIndex)
{
    const auto validIndex = [&](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < m_tools.size();
    };
    if (!validIndex(lowerIndex) || !validIndex(upperIndex))
        return false;

    CTAVdbTool tool;
    double x = 0.0;
    platform::Guid toolId = key.m_uuidTool;
    if (GetTooInfo(key.m_uuidTool, tool)) {
        x = tool.m_lfDiameter;
        toolId = tool.m_uuid;
    }
    const CTAVdbTool& lowerTool = *m_tools[lowerIndex];
    const CTAVdbTool& upperTool = *m_tools[upperIndex];
    const double x1 = lowerTool.m_lfDiameter;
    const double x2 = upperTool.m_lfDiameter;

    CTAVdbCondition a;
    CTAVdbCondition b;
    if (!LookupCondition(CTAVdbConditionKey(lowerTool.m_uuid, key.m_uuidMaterial), a))
        return true;
    const bool hasUpper = LookupCondition(CTAVdbConditionKey(upperTool.m_uuid, key.m_uuidMaterial), b);

    const auto value = [&](double ya, double yb) { return hasUpper ? CalcProPortinalValue(x1, ya, x2, yb, x) : ya; };
    const auto intValue = [&](std::int32_t ya, std::int32_t yb) {
        return hasUpper
                   ? truncateToInt(CalcProPortinalValue(x1, static_cast<double>(ya), x2, static_cast<double>(yb), x))
                   : ya;
    };

    ConditionValue values[CTAVdbCondition::kProcessCount];
    for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p) {
        const ConditionValue& va = a.m_aValue[p];
        const ConditionValue& vb = b.m_aValue[p];
        ConditionValue& out = values[p];
        out.m_lfFeed = value(va.m_lfFeed, vb.m_lfFeed);
        out.m_nRev = intValue(va.m_nRev, vb.m_nRev);
        out.m_lfStepDown = value(va.m_lfStepDown, vb.m_lfStepDown);
        if (p == CTAVdbCondition::kDrilling) {
            out.m_nStayatHoleBottom = intValue(va.m_nStayatHoleBottom, vb.m_nStayatHoleBottom);
        } else {
            out.m_lfStepOver = value(va.m_lfStepOver, vb.m_lfStepOver);
            out.m_lfAllowance = value(va.m_lfAllowance, vb.m_lfAllowance);
        }
    }
    appendDerived(CTAVdbConditionKey(toolId, key.m_uuidMaterial), values);
    return true;
}

double CTAVdbCuttingDB::CalcProPortinalValue(const double& x1, const double& y1, const double& x2, const double& y2,
                                             const double& x)
{
    if (std::fabs(y1 - y2) < kSameValue)
        return y1;
    if (std::fabs(x1 - x2) < kSameDiameterForLineMm)
        return kNoLine;
    // The line through (x1, y1) and (x2, y2), written as y1 - k·x1 + k·x with its slope k.
    const double k = (y2 - y1) / (x2 - x1);
    return y1 - k * x1 + k * x;
}

void CTAVdbCuttingDB::SetLimitConditionValue(const CTAVdbConditionKey& key, CTAVdbCondition& condition) const
{
    CTAVdbTool tool; // a tool that is not found limits everything to 0
    GetTooInfo(key.m_uuidTool, tool);
    for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p) {
        ConditionValue& value = condition.m_aValue[p];
        if (tool.m_lfBladeLength < value.m_lfStepDown)
            value.m_lfStepDown = tool.m_lfBladeLength;
        if (p == CTAVdbCondition::kDrilling)
            continue;
        if (value.m_lfStepDown < value.m_lfAllowance)
            value.m_lfAllowance = value.m_lfStepDown;
        const double stepOverLimitMm = tool.m_nType == CTAVdbTool::kTapered ? tool.m_lfTipWidth : tool.m_lfDiameter;
        if (value.m_lfStepOver > stepOverLimitMm)
            value.m_lfStepOver = stepOverLimitMm;
    }
}
