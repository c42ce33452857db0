// What the tests of the panels and of the output side share: the running program with scripted
// boxes (the busy message boxes go through it), settings and a condition database of the test's
// own, and a document whose job the test makes.
#pragma once

#include "app/gui/ScriptedServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/tests/AppTestSupport.h"
#include "app/document/tests/ScriptedProgram.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace app::test {

/// A 20 x 20 x 10 block, centred on load: X and Y -10 to 10, Z -5 to 5.
inline void writeBlockModel(const std::string& path)
{
    TAVTriSurface surface;
    for (double z : {-5.0, 5.0}) {
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, -10, z), TPMVec3D(10, 10, z));
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, 10, z), TPMVec3D(-10, 10, z));
    }
    surface.SettingBox();
    TAVTriModel model;
    model.AddTriSurface(surface);
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

/// Adds a user's tool (a My Tool unless told otherwise) with a condition for `material`: feed
/// 100, 200 and 300 for roughing, finishing and drilling, 8000 rpm, step down 0.5, step over
/// 0.25, finishing margin 0.5, dwell 2. Returns its GUID.
inline platform::Guid addTool(CTAVdbCuttingDB& db, const platform::Guid& material, const std::string& name,
                              std::int32_t type, double diameter, double corner = 0.0, bool myTool = true)
{
    CTAVdbTool tool;
    tool.m_strName = name;
    tool.m_nType = type;
    tool.m_nUserDef = 1;
    tool.m_lfDiameter = diameter;
    tool.m_lfTipRadius = corner;
    tool.m_lfBladeLength = 10.0;
    tool.m_nMaterial = 1;
    (void)db.AddNewTool(tool, myTool);
    CTAVdbCondition condition;
    condition.m_aKey = CTAVdbConditionKey(tool.m_uuid, material);
    for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p) {
        condition.m_aValue[p].m_lfFeed = 100.0 * (p + 1);
        condition.m_aValue[p].m_nRev = 8000;
        condition.m_aValue[p].m_lfStepDown = 0.5;
        condition.m_aValue[p].m_lfStepOver = 0.25;
        condition.m_aValue[p].m_lfAllowance = 0.5;
        condition.m_aValue[p].m_nStayatHoleBottom = 2;
    }
    (void)db.AddNewCondition(condition);
    return tool.m_uuid;
}

/// The database's record of tool `id`; an empty record when there is none.
inline TAVdbToolInfo toolInfo(CTAVdbCuttingDB& db, const platform::Guid& id)
{
    std::vector<TAVdbToolInfo> tools;
    (void)db.EnumToolInfo(tools);
    for (const TAVdbToolInfo& info : tools) {
        if (info.m_uuid == id)
            return info;
    }
    return {};
}

/// A document whose job the test makes and reaches.
class PanelDocument : public CCarvonaDoc {
public:
    TAVFile& makeJob()
    {
        m_pTAVFile = std::make_unique<TAVFile>();
        return *m_pTAVFile;
    }
    /// A job with the block model in a work space under `folder`, its display box made.
    TAVFile& makeModelJob(const std::filesystem::path& folder)
    {
        TAVFile& job = makeJob();
        const std::string workSpace = (folder / "ws").string();
        std::filesystem::create_directories(workSpace);
        job.SetTargetWorkSpaceName(workSpace, true);
        writeBlockModel(workSpace + "/block.mdl");
        EXPECT_EQ(job.OpenTavMdlFile(workSpace + "/block.mdl", true), 0);
        // The display box, as the view makes it when the model is shown (no GL context here:
        // the drawing calls do nothing).
        (void)job.GetModel()->CreateAISObject(0.0);
        return job;
    }
};

/// Scripted boxes and choosers through the running program, and the test's settings host.
struct ProgramRig {

    /// The text of every box shown, in order.
    [[nodiscard]] std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : messages.shown())
            out.push_back(box.text.toStdString());
        return out;
    }

    TempHives hives;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    ScriptedProgram program{messages, files};
    TestSettingsHost host;
};

} // namespace app::test
