// The cutting-condition editor: the checks of edited values with their messages, the rounding
// of whole values, locked fields and the reason given beside them, the drilling layout, and a
// registered pair applied to the open job.
#include "app/gui/ControlMap.h"
#include "app/settings/CTAVDBCondition.h"
#include "app/settings/tests/DbEditorFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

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

TEST_F(DbEditorTest, LockedFieldsLookReadOnlyAndSayWhyAndAHugeValueIsToldItsRange)
{
    const auto reason = [](CTAVDBCondition& d) {
        return gui::control<QLabel>(&d, CTAVDBCondition::kLockReason)->text().toStdString();
    };
    const auto looksLocked = [](QLineEdit* e) {
        return e->isReadOnly() && e->palette().color(QPalette::Base) == e->palette().color(QPalette::Window) &&
               !e->toolTip().isEmpty();
    };
    {
        // A shipped tool on a shipped material: the fields ignore typing, look it and say why.
        CTAVDBCondition dialog(&document, CTAVDBCondition::kModeToolFixed, toolRow("S4"));
        QLineEdit* feed = field(dialog, CTAVDBCondition::kFeedRough);
        ASSERT_EQ(feed->text(), "400.00");
        EXPECT_TRUE(looksLocked(feed));
        EXPECT_EQ(reason(dialog).rfind("標準の材料とツールの組み合わせの切削条件は変更できません。", 0), 0u)
            << reason(dialog);
        feed->setFocus();
        QTest::keyClicks(feed, "9");
        EXPECT_EQ(feed->text(), "400.00");
    }
    (void)addUserTool("U3", 0, 3.0);
    CTAVDBCondition dialog(&document, CTAVDBCondition::kModeToolFixed, toolRow("U3"));
    QLineEdit* feed = field(dialog, CTAVDBCondition::kFeedRough);
    EXPECT_TRUE(looksLocked(feed));
    EXPECT_EQ(reason(dialog), "［編集］をクリックすると変更できます。");
    dialog.OnEdit();
    EXPECT_FALSE(feed->isReadOnly());
    EXPECT_NE(feed->palette().color(QPalette::Base), feed->palette().color(QPalette::Window));
    EXPECT_TRUE(feed->toolTip().isEmpty());

    // Beyond the range of a whole number: refused with the machine's range, not taken or lost.
    feed->selectAll();
    QTest::keyClicks(feed, "999999999999");
    ASSERT_EQ(feed->text(), "9999999999") << "ten characters at most";
    EXPECT_FALSE(dialog.OnRegister());
    EXPECT_EQ(texts(), std::vector<std::string>{"10.00 から 3000.00 (mm/min) の範囲を入力してください。"});
    EXPECT_TRUE(feed->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_FALSE(feed->isReadOnly()) << "still editing";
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
    EXPECT_EQ(texts(),
              std::vector<std::string>{"切削に使うツールが削除されたかマイツールでなくなりました。他のツールに変更"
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
