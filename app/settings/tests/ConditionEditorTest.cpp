// The cutting-condition editor: the checks of edited values with their messages, the rounding
// of whole values, the drilling layout, and a registered pair applied to the open job.
#include "app/gui/ControlMap.h"
#include "app/settings/CTAVDBCondition.h"
#include "app/settings/tests/DbEditorFixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace app::test {
namespace {

QLineEdit* field(CTAVDBCondition& d, int id)
{
    return gui::control<QLineEdit>(&d, id);
}

TEST_F(DbEditorTest, EditedValuesAreCheckedRoundedAndStored)
{
    TestTool form{"U3", 0, 3.0, 2.998};
    form.userDef = 1;
    form.reference = 0;
    const platform::Guid tool = addTool(*database, form, true);
    addCondition(*database, tool, wax, {300, 5000, 1.0, 1.0, 0.1, 1});
    CTAVDBCondition dialog(&document, CTAVDBCondition::kModeToolFixed, toolRow("U3"));
    EXPECT_TRUE(field(dialog, CTAVDBCondition::kFeedRough)->isVisibleTo(&dialog));
    EXPECT_FALSE(field(dialog, CTAVDBCondition::kDwell)->isVisibleTo(&dialog));
    dialog.OnEdit();

    field(dialog, CTAVDBCondition::kDownRough)->setText("0.009");
    EXPECT_FALSE(dialog.OnRegister());
    field(dialog, CTAVDBCondition::kDownRough)->setText("3.01");
    EXPECT_FALSE(dialog.OnRegister());
    EXPECT_EQ(texts(), (std::vector<std::string>{"0.01 から 3.00 (mm) の範囲を入力してください。",
                                                 "0.01 から 3.00 (mm) の範囲を入力してください。"}));
    field(dialog, CTAVDBCondition::kDownRough)->setText("3.00"); // the blade length + 0.002
    field(dialog, CTAVDBCondition::kRevRough)->setText("5000.6");
    ASSERT_TRUE(dialog.OnRegister()) << texts().back();
    EXPECT_EQ(field(dialog, CTAVDBCondition::kRevRough)->text(), "5001");
    const auto stored = condition(*database, tool, wax);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->m_aValue[0].m_nRev, 5001);
    EXPECT_NEAR(stored->m_aValue[0].m_lfStepDown, 3.0, 1e-9);
    EXPECT_TRUE(fs::exists(user + "/Mill-A_user.dbc")) << "registering saves the user's files";
    EXPECT_FALSE(dialog.m_bProcessesChanged) << "no job";
}

TEST_F(DbEditorTest, ADrillShowsOnlyItsColumnAndItsDwellIsBounded)
{
    (void)addUserTool("UD", 4, 1.0);
    CTAVDBCondition dialog(&document, CTAVDBCondition::kModeToolFixed, toolRow("UD"));
    EXPECT_TRUE(field(dialog, CTAVDBCondition::kDwell)->isVisibleTo(&dialog));
    EXPECT_FALSE(field(dialog, CTAVDBCondition::kFeedRough)->isVisibleTo(&dialog));
    dialog.OnEdit();
    field(dialog, CTAVDBCondition::kDwell)->setText("61");
    EXPECT_FALSE(dialog.OnRegister());
    EXPECT_EQ(texts(), std::vector<std::string>{"0 から 60 (sec) の範囲を入力してください。"});
}

TEST_F(DbEditorTest, RegisteringAPairTheJobUsesUpdatesItsProcesses)
{
    const platform::Guid tool = addUserTool("U3", 0, 3.0);
    TAVFile& job = document.makeJob();
    job.GetMilling()->SetCuttingMaterial(wax);
    auto* process = new TAVProcess;
    process->SetToolID(tool);
    process->SetCutMode(TAVProcess::CUTMODE_ROUGH);
    job.GetTAVProject()->Append(process);
    files.scriptDialogs([&](QDialog& shown) {
        auto& dialog = dynamic_cast<CTAVDBCondition&>(shown);
        auto* tools = gui::control<QComboBox>(&dialog, CTAVDBCondition::kTool);
        tools->setCurrentIndex(tools->findText("U3"));
        dialog.OnToolChanged();
        dialog.OnEdit();
        field(dialog, CTAVDBCondition::kFeedRough)->setText("1234");
        EXPECT_TRUE(dialog.OnRegister());
        return int(gui::IDCANCEL);
    });
    document.OnConditionDB();
    EXPECT_EQ(texts(), std::vector<std::string>{"切削に使うツールが削除されたかマイツールでなくなりました。他のツールに変更"
                                                "します。\n使用材料に指定されていた材質が削除されました。他の材質に"
                                                "変更します。"});
    EXPECT_DOUBLE_EQ(process->GetCutFeed(), 1234.0);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(DbEditorTest, ResetOffersTheInitialConditionOfTheReferences)
{
    TestTool form{"U3", 0, 3.0};
    form.userDef = 1;
    form.reference = 0;
    const platform::Guid tool = addTool(*database, form, true);
    addCondition(*database, tool, wax, {999, 5000, 1.0, 1.0, 0.1, 1});
    CTAVDBCondition dialog(&document, CTAVDBCondition::kModeToolFixed, toolRow("U3"));
    dialog.OnEdit();
    dialog.OnReset();
    EXPECT_EQ(field(dialog, CTAVDBCondition::kFeedRough)->text(), "300.00") << "between the 2 and 4 mm tools";
    EXPECT_DOUBLE_EQ(condition(*database, tool, wax)->m_aValue[0].m_lfFeed, 999.0) << "stored only on Register";
}

} // namespace
} // namespace app::test
