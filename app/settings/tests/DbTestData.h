// Small condition databases for the editor tests: tools, materials and conditions made in
// memory with the values a test names.
#pragma once

#include "conddb/CTAVdbCuttingDB.h"

#include <string>

namespace app::test {

struct TestTool {
    std::string name;
    std::int32_t type = CTAVdbTool::kFlat;
    double diameter = 0.0;
    double blade = 20.0;
    /// 0 shipped, 1 the user's.
    std::int32_t userDef = 0;
    std::int32_t reference = 1;
    std::int32_t level = 200;
    double tipWidth = 0.0;
    double tipAngle = 0.0;
    double tipRadius = 0.0;
};

inline platform::Guid addTool(CTAVdbCuttingDB& db, const TestTool& form, bool myTool = false)
{
    CTAVdbTool tool;
    tool.m_strName = form.name;
    tool.m_nType = form.type;
    tool.m_lfDiameter = form.diameter;
    tool.m_lfBladeLength = form.blade;
    tool.m_nUserDef = form.userDef;
    tool.m_nReferenceTool = form.reference;
    tool.m_nLevel = form.level;
    tool.m_lfTipWidth = form.tipWidth;
    tool.m_lfTipAngle = form.tipAngle;
    tool.m_lfTipRadius = form.tipRadius;
    (void)db.AddNewTool(tool, myTool);
    if (myTool && form.userDef != 1)
        (void)db.AddMyTool(tool.m_uuid);
    return tool.m_uuid;
}

inline platform::Guid addMaterial(CTAVdbCuttingDB& db, const std::string& name, std::int32_t type,
                                  std::int32_t level = 100, const platform::Guid& base = {}, std::int32_t userDef = 0)
{
    CTAVdbMaterial material;
    material.m_strName = name;
    material.m_nGuidMatrial = type;
    material.m_nLevel = level;
    material.m_uuidBaseMaterial = base;
    material.m_nUserDef = userDef;
    (void)db.AddMaterial(material);
    return material.m_uuid;
}

/// The same values in all three sets: feed, spindle speed, step-down, step-over, allowance and
/// dwell.
struct Values {
    double feed = 100.0;
    std::int32_t rev = 1000;
    double down = 1.0;
    double over = 1.0;
    double allowance = 0.1;
    std::int32_t dwell = 1;
};

inline void addCondition(CTAVdbCuttingDB& db, const platform::Guid& tool, const platform::Guid& material,
                         const Values& v)
{
    CTAVdbCondition condition;
    condition.m_aKey = CTAVdbConditionKey(tool, material);
    for (auto& set : condition.m_aValue)
        set = {v.feed, v.rev, v.down, v.over, v.allowance, v.dwell};
    (void)db.AddNewCondition(condition);
}

} // namespace app::test
