// The facing dialog: the stroke limits, the lists and their fallback material, the refusals at
// OK and the values kept in the registry.
#include "app/output/CTAVCutFaceDlg1.h"

#include "app/document/tests/JobTestSupport.h"
#include "app/document/AppRoutines.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class CutFaceDialogTest : public testing::Test {
protected:
    CutFaceDialogTest()
    {
        env.host.database = &db;
        machine().machine_level = 3;
        machine().tool_limit = 10.0;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        GetAppRegistryKey(key, nullptr);
        key += "\\Settings\\Value";
    }
    CMachineConfig& machine() { return env.host.settings.machine; }
    platform::Guid addMaterial(const std::string& name, int level, int builtIn = 0)
    {
        CTAVdbMaterial material;
        material.m_strName = name;
        material.m_nLevel = level;
        material.m_nGuidMatrial = builtIn;
        (void)db.AddMaterial(material);
        return material.m_uuid;
    }
    /// A My Tool of level `level` with a condition for `material`: step over 0.25, step down 0.5.
    platform::Guid addTool(const platform::Guid& material, const std::string& name, int type, double diameter,
                           int level = 5)
    {
        CTAVdbTool tool;
        tool.m_strName = name;
        tool.m_nType = type;
        tool.m_nUserDef = 1;
        tool.m_nLevel = level;
        tool.m_lfDiameter = diameter;
        tool.m_lfBladeLength = 10.0;
        (void)db.AddNewTool(tool, /*addToMyTools=*/true);
        CTAVdbCondition condition;
        condition.m_aKey = CTAVdbConditionKey(tool.m_uuid, material);
        condition.m_aValue[0].m_lfFeed = 100.0;
        condition.m_aValue[0].m_nRev = 8000;
        condition.m_aValue[0].m_lfStepDown = 0.5;
        condition.m_aValue[0].m_lfStepOver = 0.25;
        (void)db.AddNewCondition(condition);
        return tool.m_uuid;
    }
    std::string stored(const std::string& name)
    {
        std::string text;
        (void)env.hives.registry().getString(platform::Hive::CurrentUser, key, name, text);
        return text;
    }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    std::string key;
};

TEST_F(CutFaceDialogTest, ValuesMustFitTheStrokes)
{
    const double stroke[3] = {200.0, 150.0, 100.0};
    struct Case {
        double depth, x, y;
        int refused; ///< 0 when taken
    };
    const Case cases[] = {
        {0.0, 100.0, 60.0, 0},
        {-0.0005, 100.0, 60.0, 0},
        {-0.002, 100.0, 60.0, CTAVCutFaceDlg1::kIdDepth},
        {100.0005, 100.0, 60.0, 0},
        {100.002, 100.0, 60.0, CTAVCutFaceDlg1::kIdDepth},
        {1.0, 0.0095, 60.0, 0},
        {1.0, 0.008, 60.0, CTAVCutFaceDlg1::kIdX},
        {1.0, 200.0005, 60.0, 0},
        {1.0, 200.002, 60.0, CTAVCutFaceDlg1::kIdX},
        {1.0, 100.0, 0.008, CTAVCutFaceDlg1::kIdY},
        {1.0, 100.0, 150.002, CTAVCutFaceDlg1::kIdY},
        {-1.0, 0.0, 0.0, CTAVCutFaceDlg1::kIdDepth}, // the first field out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.x << " " << c.y);
        EXPECT_EQ(CTAVCutFaceDlg1::CheckValues(c.depth, c.x, c.y, stroke), c.refused);
    }
}

TEST_F(CutFaceDialogTest, OkStoresTheValuesInTheCLocaleAndTheNextDialogReadsThem)
{
    const platform::Guid wax = addMaterial("Wax", 1);
    const platform::Guid small = addTool(wax, "flat 2.0", 0, 2.0);
    const platform::Guid large = addTool(wax, "flat 6.0", 0, 6.0);
    (void)addTool(wax, "ball 8.0", 1, 8.0);
    {
        CTAVCutFaceDlg1 dialog(nullptr);
        ASSERT_TRUE(dialog.OnInitDialog());
        // No stored tool: the largest of the first type.
        EXPECT_EQ(dialog.m_pTool->currentText().toStdString(), "flat 6.0");
        dialog.m_pTool->setCurrentIndex(0);
        EXPECT_EQ(dialog.m_choice.m_tool.m_uuid, small);
        dialog.m_pDirection->setCurrentIndex(1);
        dialog.m_pDepth->setText("0");
        dialog.m_pX->setText("0");
        dialog.m_pY->setText("60.5");
        dialog.accept();
        EXPECT_EQ(dialog.result(), 0) << "X 0 is refused";
        ASSERT_EQ(env.texts().size(), 1u);
        EXPECT_TRUE(dialog.m_pX->hasSelectedText());
        dialog.m_pX->setText("100.25");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(dialog.m_condition.m_lfStepOver, 0.25);
    }
    EXPECT_EQ(stored("cut_face_x"), "100.250000");
    EXPECT_EQ(stored("cut_face_y"), "60.500000");
    EXPECT_EQ(stored("cut_face_z"), "0.000000");
    // GUIDs in the RPC form, lower-case without braces.
    EXPECT_EQ(stored("cut_face_tool"), small.toRpcString());
    EXPECT_EQ(stored("cut_face_material"), wax.toRpcString());

    // Values written with a decimal comma read as well.
    env.hives.text(platform::Hive::CurrentUser, key, "cut_face_x", "12,5");
    CTAVCutFaceDlg1 again(nullptr);
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_DOUBLE_EQ(again.m_dSizeX, 12.5);
    EXPECT_EQ(again.m_pX->text().toStdString(), "12.50");
    EXPECT_EQ(again.m_pY->text().toStdString(), "60.50");
    EXPECT_EQ(again.m_pDirection->currentIndex(), 1);
    EXPECT_EQ(again.m_choice.m_tool.m_uuid, small) << "the stored tool, not the default";

    // The braced form earlier versions wrote still reads.
    env.hives.text(platform::Hive::CurrentUser, key, "cut_face_tool", large.toString());
    CTAVCutFaceDlg1 braced(nullptr);
    ASSERT_TRUE(braced.OnInitDialog());
    EXPECT_EQ(braced.m_choice.m_tool.m_uuid, large);
}

TEST_F(CutFaceDialogTest, NoMaterialWithinTheMachineFallsBackToBuiltInMaterialFour)
{
    machine().machine_level = 1;
    (void)addMaterial("Hard", 5);
    const platform::Guid base = addMaterial("Base", 5, 4);
    (void)addTool(base, "flat 3.0", 0, 3.0);
    CTAVCutFaceDlg1 dialog(nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_EQ(dialog.m_pMaterial->count(), 1);
    EXPECT_EQ(dialog.m_pMaterial->currentText().toStdString(), "Base");
    EXPECT_EQ(dialog.m_pTool->currentText().toStdString(), "flat 3.0");
}

TEST_F(CutFaceDialogTest, AMaterialChangeKeepsTheChosenToolWhileItSuits)
{
    const platform::Guid wax = addMaterial("Wax", 1);
    (void)addMaterial("Hard", 3);
    const platform::Guid small = addTool(wax, "flat 2.0", 0, 2.0);
    (void)addTool(wax, "flat 6.0", 0, 6.0);
    (void)addTool(wax, "soft 4.0", 0, 4.0, /*level=*/2);
    CTAVCutFaceDlg1 dialog(nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.m_pTool->setCurrentIndex(dialog.m_pTool->findText("flat 2.0"));
    ASSERT_EQ(dialog.m_choice.m_tool.m_uuid, small);
    dialog.m_pMaterial->setCurrentIndex(dialog.m_pMaterial->findText("Hard"));
    EXPECT_EQ(dialog.m_choice.m_material.m_strName, "Hard");
    EXPECT_EQ(dialog.m_choice.m_tool.m_uuid, small);
    EXPECT_EQ(dialog.m_pTool->currentText().toStdString(), "flat 2.0");
    EXPECT_EQ(dialog.m_pTool->findText("soft 4.0"), -1) << "below the material's level";
    // A tool of a lower level leaves only the materials it can cut.
    dialog.m_pMaterial->setCurrentIndex(dialog.m_pMaterial->findText("Wax"));
    dialog.m_pTool->setCurrentIndex(dialog.m_pTool->findText("soft 4.0"));
    EXPECT_EQ(dialog.m_pMaterial->findText("Hard"), -1);
    EXPECT_EQ(dialog.m_choice.m_material.m_uuid, wax);
}

TEST_F(CutFaceDialogTest, MissingOrZeroPitchConditionIsRefused)
{
    const platform::Guid wax = addMaterial("Wax", 1);
    const platform::Guid tool = addTool(wax, "flat 3.0", 0, 3.0);
    const platform::Guid other = addMaterial("Other", 1);
    enum Fault { kNoCondition, kZeroStepOver, kZeroStepDown };
    for (const Fault fault : {kNoCondition, kZeroStepOver, kZeroStepDown}) {
        SCOPED_TRACE(fault);
        if (fault != kNoCondition) {
            CTAVdbCondition condition;
            ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(tool, wax), condition));
            condition.m_aValue[0].m_lfStepOver = fault == kZeroStepOver ? 0.0 : 0.25;
            condition.m_aValue[0].m_lfStepDown = fault == kZeroStepDown ? 0.0 : 0.5;
            ASSERT_TRUE(db.ReplaceCondition(condition.m_aKey, condition));
        }
        CTAVCutFaceDlg1 dialog(nullptr);
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.m_pMaterial->setCurrentIndex(fault == kNoCondition ? 1 : 0);
        EXPECT_EQ(dialog.m_choice.m_material.m_uuid, fault == kNoCondition ? other : wax);
        dialog.m_pDepth->setText("1");
        dialog.m_pX->setText("100");
        dialog.m_pY->setText("60");
        dialog.accept();
        EXPECT_EQ(dialog.result(), 0);
        ASSERT_FALSE(env.texts().empty());
        EXPECT_EQ(env.texts().back(), "選択したツール、材料に対する切削条件がありません。");
    }
}

TEST_F(CutFaceDialogTest, NoUsableToolCancels)
{
    const platform::Guid wax = addMaterial("Wax", 1);
    (void)addTool(wax, "flat 12.0", 0, 12.0);
    CTAVCutFaceDlg1 dialog(nullptr);
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts()[0].rfind("切削機で使えるツールが1本もありません。", 0), 0u);
}

} // namespace
