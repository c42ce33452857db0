// Small condition databases for the editor tests: tools, materials and conditions made in
// memory with the values a test names.
#pragma once

#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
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

/// A settings host over a database in memory.
class SampleDbHost final : public SettingsHost {
public:
    CUserSettings* Settings() override { return &settings; }
    CTAVdbCuttingDB* CuttingDB() override { return &database; }
    CUserSettings settings;
    CTAVdbCuttingDB database;
};

/// The mill the editors' tests and pictures work on: Mill-A, level 100, tools up to 6 mm.
inline void setSampleMill(CMachineConfig& m)
{
    m.machine_id = 3;
    m.machine_name = "Mill-A";
    m.machine_level = 100;
    m.tool_limit = 6.0;
    m.min_feed = 10.0;
    m.max_feed = 3000.0;
    m.spindle_min_speed = 3000;
    m.spindle_max_speed = 12000;
}

/// The sample mill with three materials, six tools with their conditions on the first material
/// and one tool of the user's own.
inline void fillSampleDatabase(SampleDbHost& host)
{
    setSampleMill(host.settings.machine);
    CTAVdbCuttingDB& db = host.database;
    const platform::Guid wax = addMaterial(db, "ケミカルウッド", 3, 100);
    (void)addMaterial(db, "モデリングワックス", 4, 100);
    (void)addMaterial(db, "アルミ", 7, 200);
    const TestTool tools[] = {{"フラット 2mm", 0, 2.0},
                              {"フラット 4mm", 0, 4.0},
                              {"ボール 3mm", 1, 3.0, 20.0, 0, 1, 200, 0, 0, 1.5},
                              {"テーパー 6mm", 3, 6.0, 5.02, 0, 1, 200, 0.2, 30.0},
                              {"ドリル 1mm", 4, 1.0},
                              {"フラット 10mm", 0, 10.0}};
    for (const TestTool& form : tools)
        addCondition(db, addTool(db, form, true), wax, {100.0 * form.diameter, 8000, 1.0, 0.5 * form.diameter, 0.1, 1});
    TestTool mine{"マイ ラディアス 5mm", 2, 5.0, 15.0, 1, 0, 200, 0, 0, 0.5};
    addCondition(db, addTool(db, mine, true), wax, {500.0, 9000, 1.2, 2.5, 0.2, 1});
}

} // namespace app::test
