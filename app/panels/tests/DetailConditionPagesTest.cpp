// The condition pages of milling and drilling, the contour-line page and the path-type page:
// the limits each value is held to, the messages that name them, and what Apply and leaving
// write.
#include "app/panels/CDetailPP15.h"
#include "app/panels/CDetailPP6.h"
#include "app/panels/CDetailPP7.h"
#include "app/panels/CDetailPP9.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using Node = ProcessTreeNode;

// The question shown on leaving a page with changes not applied. Tests compare it character by
// character, line break included.
constexpr const char* kAskApply =
    "適用しないと変更内容は破棄されます。適用しますか？\n処理せずに編集を続けるには、[キャンセル]をクリックします。";

// The machine limits set in the constructor are the numbers that the expected range messages
// quote, so changing one means changing the texts in the case table too.
class DetailConditionPagesTest : public app::test::DetailTest {
protected:
    DetailConditionPagesTest()
    {
        machine().min_feed = 10.0;
        machine().max_feed = 3000.0;
        machine().spindle_min_speed = 1000;
        machine().spindle_max_speed = 10000;
    }
    /// A milling and a drilling process with an 8 mm tip on a 3 mm tool and valid values.
    void makeProcesses()
    {
        milling = addProcess("M", 0);
        drilling = addProcess("D", 2);
        // Both processes get the same values, all inside the limits, so a refusal can only come
        // from the one field a test edits.
        for (TAVProcess* p : {milling, drilling}) {
            p->SetToolTipLength(8.0);
            p->SetToolDia(3.0);
            p->SetCutFeed(500.0);
            p->SetSpindle(5000);
            p->SetZPitch(1.0);
            p->SetXYPitch(1.0);
            p->SetMargin(0.2);
            p->SetDwellTime(1);
        }
        enter();
    }
    // Looks the control up by page key and id on each call, so the page must exist under that key.
    QLineEdit* edit(const std::string& key, int id) { return control<QLineEdit>(details().GetPage(key), id); }

    TAVProcess* milling = nullptr;
    TAVProcess* drilling = nullptr;
};

TEST_F(DetailConditionPagesTest, ValuesAreHeldToTheMachineAndTheTool)
{
    struct Case {
        const char* name;
        bool drillingPage;
        int unit;
        int id;
        double tipMm;
        const char* text;
        const char* message; ///< "" when Apply takes the value
    };
    // The accepted limit is the tip length plus 0.002, though the message shows 8.00. In inches,
    // 8.0035 + 0.002 = 8.0055 mm is 0.31518, written as 0.3152. Typed back, that is 8.00608 mm,
    // past the unrounded limit, yet it must be taken; 0.3153 must not. The lower limit 0.01 mm
    // becomes 0.0004 inch.
    const Case cases[] = {
        {"cut depth = tip + 0.002", false, 0, CDetailPP7::kIdZPitch, 8.0, "8.002", ""},
        {"cut depth below 0.01", false, 0, CDetailPP7::kIdZPitch, 8.0, "0.009",
         "0.01 から 8.00 (mm) の範囲を入力してください。"},
        {"margin 0", false, 0, CDetailPP7::kIdMargin, 8.0, "0", ""},
        {"margin negative", false, 0, CDetailPP7::kIdMargin, 8.0, "-0.1",
         "0.00 から 8.00 (mm) の範囲を入力してください。"},
        {"path interval past the diameter", false, 0, CDetailPP7::kIdXYPitch, 8.0, "3.01",
         "0.01 から 3.00 (mm) の範囲を入力してください。"},
        {"feed past the machine", false, 0, CDetailPP7::kIdFeed, 8.0, "3000.01",
         "10.00 から 3000.00 (mm/min) の範囲を入力してください。"},
        {"spindle below the machine", false, 0, CDetailPP7::kIdSpindle, 8.0, "999",
         "1000 から 10000 (rpm) の範囲を入力してください。"},
        {"inch: the limit as the page writes it", false, 1, CDetailPP7::kIdZPitch, 8.0035, "0.3152", ""},
        {"inch: just past it", false, 1, CDetailPP7::kIdZPitch, 8.0035, "0.3153",
         "0.0004 から 0.3152 (inch) の範囲を入力してください。"},
        {"dwell 60", true, 0, CDetailPP15::kIdDwell, 8.0, "60", ""},
        {"dwell 61", true, 0, CDetailPP15::kIdDwell, 8.0, "61", "0 から 60 (sec) の範囲を入力してください。"},
        {"dwell -1", true, 0, CDetailPP15::kIdDwell, 8.0, "-1", "0 から 60 (sec) の範囲を入力してください。"},
        {"peck = tip + 0.002", true, 0, CDetailPP15::kIdZPitch, 8.0, "8.002", ""},
        {"peck 0.009", true, 0, CDetailPP15::kIdZPitch, 8.0, "0.009", "0.01 から 8.00 (mm) の範囲を入力してください。"},
    };
    makeProcesses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.host.settings.unit = c.unit;
        // Messages pile up over the cases, including the question asked on leaving a refused
        // value, so the count is taken afresh for each case.
        const std::size_t before = env.texts().size();
        TAVProcess* process = c.drillingPage ? drilling : milling;
        process->SetToolTipLength(c.tipMm);
        const std::string key = c.drillingPage ? "ConditionHole" : "Condition";
        // Going by way of the tool page makes the condition page come up anew, after the unit and
        // tip length of this case were set.
        select(process, Node::kTool);
        select(process, c.drillingPage ? Node::kHoleCondition : Node::kCondition);
        ASSERT_EQ(shownKey(), key);
        edit(key, c.id)->setText(c.text);
        EXPECT_TRUE(applyEnabled());
        clickApply();
        // An empty message marks an accepted value: no box appears and Apply goes off again, as
        // nothing is left to write.
        if (*c.message == '\0') {
            EXPECT_EQ(env.texts().size(), before);
            EXPECT_FALSE(applyEnabled());
        } else {
            ASSERT_EQ(env.texts().size(), before + 1);
            EXPECT_EQ(env.texts().back(), c.message);
            // After a refusal the focus is on the faulty field and the page's item index holds its
            // id, so the user can correct it straight away.
            EXPECT_EQ(host.focusWidget(), edit(key, c.id));
            EXPECT_EQ(details().GetPage(key)->m_nItemIndex, c.id);
            // Leaving drops the refused value.
            env.messages.script({gui::IDNO});
        }
        // After a refusal this asks whether to apply, and the scripted No answers it. After an
        // accepted value nothing has changed and no question comes.
        select(process, Node::kTool);
    }
    // 60 was the last dwell accepted, since 61 and -1 were refused. The margin likewise stays at
    // the accepted 0 after -0.1.
    EXPECT_EQ(drilling->GetDwellTime(), 60);
    EXPECT_DOUBLE_EQ(milling->GetMargin(), 0.0);
}

TEST_F(DetailConditionPagesTest, IntegersReadAsWholeNumbersAndUnchangedPagesAskNothing)
{
    makeProcesses();
    select(milling, Node::kCondition);
    QLineEdit* spindle = edit("Condition", CDetailPP7::kIdSpindle);
    EXPECT_EQ(spindle->text(), "5000");
    EXPECT_EQ(edit("Condition", CDetailPP7::kIdFeed)->text(), "500.00");
    // The fraction is cut off, not rounded: 1200.7 gives 1200 and not 1201, and the field is
    // rewritten to show what was stored.
    spindle->setText("1200.7");
    clickApply();
    EXPECT_EQ(milling->GetSpindle(), 1200);
    EXPECT_EQ(spindle->text(), "1200");

    select(milling, Node::kTool);
    select(drilling, Node::kHoleCondition);
    select(drilling, Node::kTool);
    EXPECT_TRUE(env.texts().empty()) << "nothing changed, nothing asked";

    select(drilling, Node::kHoleCondition);
    edit("ConditionHole", CDetailPP15::kIdDwell)->setText("");
    // The answer must be scripted before the selection changes, because leaving the page is what
    // raises the question.
    env.messages.script({gui::IDYES});
    select(drilling, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskApply}));
    EXPECT_EQ(shownKey(), "Tool") << "an empty dwell reads 0, which is in range";
    EXPECT_EQ(drilling->GetDwellTime(), 0);
}

TEST_F(DetailConditionPagesTest, ZPitchIsOffForScanLinesExceptRotaryRoughing)
{
    makeProcesses();
    TAVProcess* rotary = addProcess("R", 0, /*rotary=*/true);
    milling->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(0));
    rotary->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(0));
    // makeProcesses already entered once, before the rotary process existed and the cut methods
    // were set, so the pages are entered again.
    enter();
    select(milling, Node::kCondition);
    EXPECT_FALSE(edit("Condition", CDetailPP7::kIdZPitch)->isEnabled());
    // 99 is far beyond the 8 mm tip and would bring up the range message if the disabled field
    // were checked.
    edit("Condition", CDetailPP7::kIdZPitch)->setText("99");
    clickApply();
    EXPECT_TRUE(env.texts().empty()) << "a disabled cut depth is not checked";
    select(rotary, Node::kCondition);
    EXPECT_TRUE(edit("Condition", CDetailPP7::kIdZPitch)->isEnabled());
}

TEST_F(DetailConditionPagesTest, ContourPageCountsOtherCutTypesAsChangedAndWritesUpOrDown)
{
    TAVProcess* p = addProcess("R", 0);
    // The page writes 4 for its first entry and 3 for its second, so 0 matches neither.
    p->SetCutType(TAVProcess::TAVPRO_CUTTYPE(0));
    enter();
    select(p, Node::kPathType);
    ASSERT_EQ(shownKey(), "Rough");
    auto* list = control<QComboBox>(details().GetPage("Rough"), CDetailPP9::kIdCutType);
    EXPECT_EQ(list->currentText(), "Up Cut");
    // Apply stays off because the user changed nothing, yet leaving still asks: the shown "Up Cut"
    // differs from the stored 0. Answering Yes writes 4.
    EXPECT_FALSE(applyEnabled());
    env.messages.script({gui::IDYES});
    select(p, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskApply}));
    EXPECT_EQ(p->GetCutType(), 4);

    select(p, Node::kPathType);
    list->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is raised by hand to let the page notice the change.
    list->activated(1);
    EXPECT_TRUE(applyEnabled());
    clickApply();
    EXPECT_EQ(p->GetCutType(), 3);
}

TEST_F(DetailConditionPagesTest, PathTypePageOnlyMarksTheJobChanged)
{
    TAVProcess* p = addProcess("F", 1);
    enter();
    ASSERT_TRUE(details().SetActive("Type"));
    // Cleared after entering and activating the page, so that only OnApply can set the flag again.
    document.SetModifiedFlag(false);
    ASSERT_TRUE(details().GetPage("Type")->OnApply());
    EXPECT_TRUE(document.IsModified());
    // Compared with a newly made process: applying marks the job as changed but leaves the cut
    // type at its default.
    EXPECT_EQ(p->GetCutType(), TAVProcess().GetCutType());
}

} // namespace
