// The tool page: the offered tools, the fallback to the first of them, the values taken from the
// database, the full magazine and the warning about a thicker tool.
#include "app/panels/CDetailPP5.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"
#include "app/gui/ReadOnlyField.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using Node = ProcessTreeNode;

constexpr const char* kAskShared =
    "このツールは他の工程でも使用しています。\nツールを変えるとそれらの工程の使用ツールも変わります。\n変更しますか？";
constexpr const char* kThicker = "前回より太いツールに変更されました。\n必要ならモデルの周囲にツールが進入できるよう、"
                                 "\n型枠の余白を広く設定し直してください。";

class DetailToolPageTest : public app::test::DetailTest {
protected:
    // The base constructor has already added "flat 3.0", so three tools are offered and that one
    // is first. The list in offered is filled once here, and withTool() copies from it whatever a
    // test changes later.
    DetailToolPageTest()
    {
        (void)app::test::addTool(db, material, "flat 2.0", 0, 2.0);
        (void)app::test::addTool(db, material, "ball 4.0", 1, 4.0, 2.0);
        (void)db.EnableToolList(material, offered, 100.0);
    }
    /// A process of `mode` using the offered tool named `tool`.
    TAVProcess* withTool(const std::string& name, int mode, const std::string& tool)
    {
        TAVProcess* p = addProcess(name, mode);
        // A name that is not in the list leaves the process without tool data and reports nothing,
        // so pass one of the three.
        for (TAVdbToolInfo& info : offered) {
            if (info.m_strName == tool)
                p->SetToolInfo(info);
        }
        return p;
    }
    QComboBox* tools() { return control<QComboBox>(details().GetPage("Tool"), CDetailPP5::kIdTool); }
    void choose(const QString& tool)
    {
        const int index = tools()->findText(tool);
        ASSERT_GE(index, 0);
        // Setting the index emits no activated(); it is sent by hand so that the page sees a
        // choice by the user.
        tools()->setCurrentIndex(index);
        tools()->activated(index);
    }

    std::vector<TAVdbToolInfo> offered;
};

TEST_F(DetailToolPageTest, TheToolsValuesOnlyShowAndLookSo)
{
    TAVProcess* p = withTool("R", 0, "ball 4.0");
    enter();
    select(p, ProcessTreeNode::kTool);
    ASSERT_EQ(shownKey(), "Tool");
    for (int id : {CDetailPP5::kIdType, CDetailPP5::kIdMaterial, CDetailPP5::kIdDiameter, CDetailPP5::kIdLength}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(gui::looksReadOnly(*control<QLineEdit>(details().GetPage("Tool"), id)));
    }
}

TEST_F(DetailToolPageTest, AToolNotOfferedGivesWayToTheFirstOfferedOneWithItsConditions)
{
    TAVProcess* p = addProcess("P", 0);
    p->SetToolName("gone");
    // Differs from the database's 100, so the feed expected below can't be a leftover of the
    // process.
    p->SetCutFeed(1.0);
    enter();
    select(p, Node::kTool);
    EXPECT_EQ(tools()->count(), 3);
    EXPECT_EQ(tools()->currentText(), "flat 3.0");
    EXPECT_EQ(p->GetToolName(), "flat 3.0");
    EXPECT_DOUBLE_EQ(p->GetToolDia(), 3.0);
    EXPECT_DOUBLE_EQ(p->GetCutFeed(), 100.0) << "the roughing feed of the database";
    EXPECT_EQ(p->GetSpindle(), 8000);
    // The fallback is stored as the page opens, without Apply, which therefore has nothing left to
    // take.
    EXPECT_FALSE(applyEnabled());
}

TEST_F(DetailToolPageTest, QuickFinishingTriplesSmallStepsUpToTheCap)
{
    struct Case {
        int mode;
        int detail;
        double stepOver; ///< the database's 0.25 tripled and capped, or as it is
    };
    // Tripling needs mode 1 and detail 1 together: 0.25 x 3 = 0.75 is capped at 0.3. With either
    // of them at 0 the step stays 0.25.
    for (const Case c : {Case{1, 1, 0.3}, Case{0, 1, 0.25}, Case{1, 0, 0.25}}) {
        SCOPED_TRACE(c.mode * 10 + c.detail);
        CMillingChoice choice;
        choice.detail_type = c.detail;
        (void)document.SetMillingEnv(choice);
        TAVProcess* p = withTool("P", c.mode, "flat 3.0");
        enter();
        select(p, Node::kTool);
        clickApply();
        EXPECT_DOUBLE_EQ(p->GetXYPitch(), c.stepOver) << "the same tool again still takes the database's values";
        EXPECT_DOUBLE_EQ(p->GetZPitch(), 0.5) << "above 0.3: never tripled";
        select(p, Node::kProcess);
    }
}

TEST_F(DetailToolPageTest, FullMagazineChangesEverySharerOnlyForANewTool)
{
    // The magazine has two places and the job uses two tools, "flat 3.0" in A and B and "flat 2.0"
    // in C, so it is full.
    machine().atc_id = 1;
    machine().atc_stock = 2;
    TAVProcess* a = withTool("A", 0, "flat 3.0");
    TAVProcess* b = withTool("B", 1, "flat 3.0");
    TAVProcess* c = withTool("C", 0, "flat 2.0");
    enter();
    select(a, Node::kTool);
    choose("flat 2.0");
    clickApply();
    EXPECT_TRUE(env.texts().empty()) << "a tool already in the magazine asks nothing";
    EXPECT_EQ(a->GetToolName(), "flat 2.0");
    EXPECT_EQ(b->GetToolName(), "flat 3.0");

    // A and C now share "flat 2.0"; a tool new to the full magazine replaces it in both.
    select(c, Node::kProcess);
    select(c, Node::kTool);
    choose("ball 4.0");
    env.messages.script({gui::IDNO});
    clickApply();
    // Just the question: after No the tool is not changed, so no warning about thickness follows.
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskShared}));
    EXPECT_EQ(c->GetToolName(), "flat 2.0") << "No keeps the tool";
    EXPECT_EQ(tools()->currentText(), "flat 2.0") << "and the page shows it again";

    choose("ball 4.0");
    env.messages.script({gui::IDYES});
    clickApply();
    // Index 0 still holds the question answered with No; the warning about the thicker tool comes
    // after this one.
    EXPECT_EQ(env.texts().at(1), kAskShared);
    EXPECT_EQ(c->GetToolName(), "ball 4.0");
    EXPECT_EQ(a->GetToolName(), "ball 4.0") << "the sharer follows";
    EXPECT_EQ(a->GetToolType(), 1);
    EXPECT_DOUBLE_EQ(a->GetCutFeed(), 100.0) << "with the database's values";
    // B uses the other tool in the magazine and stays out of the change.
    EXPECT_EQ(b->GetToolName(), "flat 3.0");
    EXPECT_EQ(env.texts().back(), kThicker) << "4 mm after 2 mm";
}

TEST_F(DetailToolPageTest, WithNoToolOfferedTheProcessKeepsItsOwn)
{
    // All three tools are wider than 1 mm, so the page has none to offer. withTool() still finds
    // "flat 3.0", because its list was made in the constructor, before this limit.
    machine().tool_limit = 1.0;
    TAVProcess* p = withTool("P", 0, "flat 3.0");
    p->SetCutFeed(1.0);
    enter();
    select(p, Node::kTool);
    EXPECT_EQ(tools()->count(), 0);
    EXPECT_EQ(p->GetToolName(), "flat 3.0");
    // The feed set by the test survives, which shows that the database's values were not taken.
    EXPECT_DOUBLE_EQ(p->GetCutFeed(), 1.0);
    EXPECT_EQ(control<QLineEdit>(details().GetPage("Tool"), CDetailPP5::kIdDiameter)->text(), "3.00");
    clickApply();
    EXPECT_EQ(p->GetToolName(), "flat 3.0");
    select(p, Node::kProcess);
    EXPECT_TRUE(env.texts().empty());
}

} // namespace
