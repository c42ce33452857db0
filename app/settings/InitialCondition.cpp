// Initial conditions of a material and a tool.
#include "app/settings/InitialCondition.h"

#include "app/settings/ToolConditionDeriver.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"

#include <algorithm>
#include <cmath>

namespace {

bool isReference(const TAVdbToolInfo& tool, std::int32_t typeClass)
{
    return tool.m_nUserDef != 1 && tool.m_nReferenceTool != 0 &&
           ToolConditionDeriver::TypeClass(tool.m_nType) == typeClass;
}

/// The first of the best reference tools of the class that `better` prefers among those that
/// `fits`; -1 when none fits.
template <typename Fits, typename Better>
int pick(const std::vector<TAVdbToolInfo>& tools, std::int32_t typeClass, Fits fits, Better better)
{
    int best = -1;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (!isReference(tools[i], typeClass) || !fits(tools[i].m_lfDiameter))
            continue;
        if (best < 0 || better(tools[i].m_lfDiameter, tools[static_cast<std::size_t>(best)].m_lfDiameter))
            best = static_cast<int>(i);
    }
    return best;
}

} // namespace

CTAVdbCondition ComputeInitialCondition(const std::vector<TAVdbToolInfo>& tools,
                                        const std::vector<CTAVdbMaterial>& materials, int tool, int material,
                                        const CTAVdbCuttingDB& db, std::int32_t machineId)
{
    const TAVdbToolInfo& selected = tools[static_cast<std::size_t>(tool)];
    const CTAVdbMaterial& chosen = materials[static_cast<std::size_t>(material)];
    const platform::Guid lookupMaterial = chosen.m_nUserDef == 1 ? chosen.m_uuidBaseMaterial : chosen.m_uuid;
    const std::int32_t typeClass = ToolConditionDeriver::TypeClass(selected.m_nType);
    const double d = selected.m_lfDiameter;
    const auto larger = [](double a, double b) { return a > b; };
    const auto smaller = [](double a, double b) { return a < b; };

    CTAVdbCondition result;
    result.m_aKey = CTAVdbConditionKey(selected.m_uuid, chosen.m_uuid);
    const auto copyFrom = [&](int source) {
        CTAVdbCondition stored;
        if (source >= 0 &&
            db.LookupCondition(CTAVdbConditionKey(tools[static_cast<std::size_t>(source)].m_uuid, lookupMaterial),
                               stored))
            std::copy(std::begin(stored.m_aValue), std::end(stored.m_aValue), std::begin(result.m_aValue));
    };

    if (d >= ToolConditionDeriver::kLargeToolMm && !KeepsOwnLargeToolConditions(machineId)) {
        copyFrom(pick(
            tools, typeClass, [&](double x) { return x < d && x < ToolConditionDeriver::kSmallToolMm; }, larger));
        return result;
    }
    int direct = selected.m_nUserDef != 1 ? tool : -1;
    if (direct < 0) {
        direct = pick(
            tools, typeClass, [&](double x) { return std::fabs(x - d) < ToolConditionDeriver::kSameDiameterMm; },
            [](double, double) { return false; });
    }
    if (direct >= 0) {
        copyFrom(direct);
        return result;
    }
    const int low = pick(
        tools, typeClass, [&](double x) { return x < d; }, larger);
    const int high = pick(
        tools, typeClass, [&](double x) { return x > d; }, smaller);
    if (low >= 0 && high >= 0) {
        const TAVdbToolInfo& a = tools[static_cast<std::size_t>(low)];
        const TAVdbToolInfo& b = tools[static_cast<std::size_t>(high)];
        CTAVdbCondition lower;
        CTAVdbCondition upper;
        if (db.LookupCondition(CTAVdbConditionKey(a.m_uuid, lookupMaterial), lower)) {
            const bool hasUpper = db.LookupCondition(CTAVdbConditionKey(b.m_uuid, lookupMaterial), upper);
            ToolConditionDeriver::InterpolateSets(lower, hasUpper ? &upper : nullptr, a.m_lfDiameter, b.m_lfDiameter, d,
                                                  result);
        }
    } else {
        copyFrom(low >= 0 ? low : high);
    }
    return result;
}

void ClampInitialCondition(CTAVdbCondition& condition, const TAVdbToolInfo& tool)
{
    for (CTAVdbCondition::ConditionValue& set : condition.m_aValue)
        set.m_lfStepDown = std::min(set.m_lfStepDown, tool.m_lfBladeLength);
    const double stepOverCap = tool.m_nType == CTAVdbTool::kTapered ? tool.m_lfTipWidth : tool.m_lfDiameter;
    for (int p : {CTAVdbCondition::kRoughing, CTAVdbCondition::kFinishing}) {
        CTAVdbCondition::ConditionValue& set = condition.m_aValue[p];
        set.m_lfAllowance = std::min(set.m_lfAllowance, set.m_lfStepDown);
        set.m_lfStepOver = std::min(set.m_lfStepOver, stepOverCap);
    }
}
