// The depth page: what a load writes into the item, the whole depth when leaving, the
// apply-to-all button, and dragging the height markers in the flat and rotary previews.
#include "app/panels/CDetailPP4.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include "core/job/TAVMolderFlask.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

using Node = ProcessTreeNode;

// The tests compare the whole text, line break included, so a change of wording on the page has to
// be repeated here.
constexpr const char* kAskApply =
    "適用しないと変更内容は破棄されます。適用しますか？\n処理せずに編集を続けるには、[キャンセル]をクリックします。";

// Tests build a process with withHeights, open its depth page with show and then work the controls
// by id. A reply to a message box has to be scripted before the action that raises the box,
// because the box comes up inside that click or selection.
class DetailDepthPageTest : public app::test::DetailTest {
protected:
    DetailDepthPageTest()
    {
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
    }
    /// A process of `mode` with its own heights 8 and 2 on its current region.
    TAVProcess* withHeights(int mode, bool rotary = false, int depthMode = 1)
    {
        TAVProcess* p = addProcess("P", mode, rotary);
        // The frame has to be there and brought up to date from the job before the page opens:
        // with the whole depth chosen, the end height is taken from the bottom of this frame.
        p->SetMolderFlask(new TAVMolderFlask());
        p->UpdateMolderFlask(document.GetTAVFile());
        // The setters below address item -1, the current one, so a process that starts without
        // regions gets one first.
        if (mode != 2 && p->GetRegionCount() == 0) {
            TAVProcess::TAVPRO_REGION_INFO region;
            p->CreateNewBoxRegion(region);
        }
        // Mode 2 keeps its depths per hole, so it needs the hole setters; the other modes keep
        // them per region.
        if (mode == 2) {
            p->SetHoleCutDepth(TAVProcess::TAVPRO_CUTDEPTH(depthMode), -1);
            p->SetHoleStartHeight(8.0, -1);
            p->SetHoleEndHeight(2.0, -1);
        } else {
            p->SetCutDepth(TAVProcess::TAVPRO_CUTDEPTH(depthMode), -1);
            p->SetStartHeight(8.0, -1);
            p->SetEndHeight(2.0, -1);
        }
        return p;
    }
    // It returns void because ASSERT_EQ needs that. A failure there ends this function but not the
    // test that called it.
    void show(TAVProcess* p)
    {
        enter();
        select(p, Node::kDepth);
        ASSERT_EQ(shownKey(), "CutHight");
    }
    // The qualified call is needed: this method hides the base class's template of the same name.
    CDetailPP4* page() { return DetailTest::page<CDetailPP4>("CutHight"); }
    QLineEdit* edit(int id) { return control<QLineEdit>(page(), id); }
};

// Depth mode 2 turns into the process's own heights while the page loads. With tool type 1 and a
// corner radius of 1.5 the end becomes 0 - 1.5 = -1.5; with type 0 it stays at 0. Apply then
// stores cut depth 1.
TEST_F(DetailDepthPageTest, DownToZeroLoadsAsOwnHeightsAndAllowsForABallTool)
{
    struct Case {
        int toolType;
        double endMm;
    };
    for (const Case c : {Case{1, -1.5}, Case{0, 0.0}}) {
        SCOPED_TRACE(c.toolType);
        TAVProcess* p = withHeights(0, false, /*depthMode=*/2);
        // Tool type and radius have to be set before show, since the load works out the end height
        // from them.
        p->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(c.toolType));
        p->SetCornerR(1.5);
        show(p);
        EXPECT_TRUE(control<QRadioButton>(page(), CDetailPP4::kIdPart)->isChecked());
        // Read before Apply is clicked, which shows that the load alone has written into the item.
        EXPECT_DOUBLE_EQ(p->GetEndHeight(-1), c.endMm);
        clickApply();
        EXPECT_EQ(p->GetCutDepth(-1), 1) << "saved as the process's own heights";
        select(p, Node::kProcess);
    }
}

// The page writes the whole depth into the item first and asks afterwards, so even the answer No
// leaves the item with cut depth 0.
TEST_F(DetailDepthPageTest, LeavingWithTheWholeDepthResetsTheItemBeforeAsking)
{
    TAVProcess* p = withHeights(0);
    show(p);
    control<QRadioButton>(page(), CDetailPP4::kIdWhole)->click();
    EXPECT_TRUE(applyEnabled());
    // The callback runs while the box is still up, the one moment at which the order of writing
    // and asking can be seen.
    env.messages.whileShown(
        [&] { EXPECT_EQ(p->GetCutDepth(-1), 0) << "already the whole depth when the question is up"; });
    env.messages.script({gui::IDNO});
    select(p, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskApply}));
    EXPECT_EQ(p->GetCutDepth(-1), 0);
    // The end height follows the frame's bottom rather than staying at the 2.0 set by withHeights.
    EXPECT_DOUBLE_EQ(p->GetEndHeight(-1), p->GetMolderFlask()->GetUnderMinMax().GetMin().z);
}

TEST_F(DetailDepthPageTest, LeavingWithEditedHeightsCancelKeepsThePageAndYesWritesThem)
{
    TAVProcess* p = withHeights(0);
    show(p);
    edit(CDetailPP4::kIdEnd)->setText("3");
    env.messages.script({gui::IDCANCEL});
    select(p, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskApply}));
    EXPECT_EQ(shownKey(), "CutHight") << "Cancel keeps the page";
    // The typed 3 is still in the edit field, while the item keeps its 2.0. The second half of the
    // test relies on both.
    EXPECT_DOUBLE_EQ(p->GetEndHeight(-1), 2.0);

    // Nothing is typed again: Yes stores the 3 that survived the Cancel.
    env.messages.script({gui::IDYES});
    select(p, Node::kTool);
    EXPECT_NE(shownKey(), "CutHight");
    EXPECT_EQ(p->GetCutDepth(-1), 1);
    EXPECT_NEAR(p->GetEndHeight(-1), 3.0, 1e-9) << "Yes writes into the item left";
}

// The second process never gets a molder flask, so its whole depth ends at the lowest z of the
// model's display box and not at a frame's bottom.
TEST_F(DetailDepthPageTest, AProcessWithoutFrameTakesTheModelsBottom)
{
    TAVProcess* framed = withHeights(0);
    TAVProcess* bare = addProcess("Q", 0);
    if (bare->GetRegionCount() == 0) {
        TAVProcess::TAVPRO_REGION_INFO region;
        bare->CreateNewBoxRegion(region);
    }
    bare->SetCutDepth(TAVProcess::TAVPRO_CUTDEPTH(1), -1);
    // The framed process is shown first, so the page changes from an item with a frame to one
    // without.
    show(framed);
    select(bare, Node::kDepth);
    control<QRadioButton>(page(), CDetailPP4::kIdWhole)->click();
    env.messages.script({gui::IDNO});
    select(bare, Node::kTool);
    EXPECT_DOUBLE_EQ(bare->GetEndHeight(-1), document.GetTAVFile()->GetModel()->GetDspMinMax().GetMin().z);
}

// The button depends on the item shown: disabled for a process with a single hole, hidden for a
// rotary process.
TEST_F(DetailDepthPageTest, ApplyToAllIsHiddenOnTheRotaryAxisAndNeedsTwoItems)
{
    TAVProcess* one = withHeights(2);
    show(one);
    auto* button = control<QPushButton>(page(), CDetailPP4::kIdApplyToAll);
    // isVisibleTo asks whether the button would show along with its page, so the answer does not
    // depend on the test window being on screen.
    EXPECT_TRUE(button->isVisibleTo(page()));
    EXPECT_FALSE(button->isEnabled()) << "one hole";
    EXPECT_EQ(button->text(), "すべての穴位置に適用");
    TAVProcess* rotary = withHeights(0, /*rotary=*/true);
    // The rotary process was added after the panel was entered; the tree is rebuilt so that there
    // is a node to select.
    panel->GetTree()->RebuildTree();
    select(rotary, Node::kDepth);
    EXPECT_FALSE(button->isVisibleTo(page()));
}

TEST_F(DetailDepthPageTest, EnterOnApplyToAllIsCancel)
{
    TAVProcess* p = withHeights(0);
    p->SetCutRange(TAVProcess::TAVPRO_CUTRANGE(1));
    TAVProcess::TAVPRO_REGION_INFO second;
    p->CreateNewBoxRegion(second);
    // The new region is now the current one, so -1 means the second region from here on. It gets a
    // start height of 5, while region 0 keeps the 8 that the last check looks for.
    p->SetCutDepth(TAVProcess::TAVPRO_CUTDEPTH(1), -1);
    p->SetStartHeight(5.0, -1);
    show(p);
    auto* button = control<QPushButton>(page(), CDetailPP4::kIdApplyToAll);
    ASSERT_TRUE(button->isEnabled());
    env.messages.script({gui::IDCANCEL});
    button->click();
    ASSERT_FALSE(env.messages.shown().empty());
    // The mask leaves the kind of buttons and drops the other bits of the type, such as the icon.
    EXPECT_EQ(env.messages.shown().back().type & gui::MB_TYPEMASK, gui::MB_OKCANCEL);
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Second);
    EXPECT_DOUBLE_EQ(p->GetStartHeight(0), 8.0) << "Cancel changes no other region";
}

// A marker dragged past the other one changes roles with it. The start goes from 8 to 1, below the
// end at 2: the start field takes the 2, the end field takes the 1, and the drag carries on with
// marker 1.
TEST_F(DetailDepthPageTest, DraggingTheMarkers)
{
    TAVProcess* p = withHeights(0);
    show(p);
    const QPoint window;
    // The three events go straight to the page in the order of a real drag; x and y stay 0 because
    // flat heights are measured along z.
    const auto drag = [&](double fromZ, double toZ) {
        page()->OnViewLButtonDown(TPMVec3D(0, 0, fromZ), window);
        page()->OnViewMouseMove(TPMVec3D(0, 0, toZ), window);
        page()->OnViewLButtonUp(TPMVec3D(0, 0, toZ), window);
    };
    drag(8.0, 1.0);
    EXPECT_EQ(edit(CDetailPP4::kIdStart)->text(), "2.00") << "the start marker below the end swaps them";
    EXPECT_EQ(edit(CDetailPP4::kIdEnd)->text(), "1.00");
    EXPECT_EQ(page()->m_nPickIndex, 1) << "and goes on with the end marker";
    EXPECT_TRUE(applyEnabled());
}

// On the rotary axis a height is a distance from the X axis, so a marker can be taken along y as
// well as along z.
TEST_F(DetailDepthPageTest, RotaryMarkers)
{
    TAVProcess* p = withHeights(0, /*rotary=*/true);
    p->SetCutRange(TAVProcess::TAVPRO_CUTRANGE(1));
    p->SetStartAngle(0.0);
    // An angle range of 400 degrees is more than one turn; the outline has to end where it began
    // instead of overlapping itself.
    p->SetEndAngle(400.0);
    show(p);
    const auto& preview = page()->Preview();
    // Stops the test before the preview is indexed if the number of lines is wrong.
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_TRUE(preview[0].points.front().IsEqual(preview[0].points.back(), 1e-9)) << "a full circle past 360 degrees";

    double inner = 0.0;
    double outer = 0.0;
    document.GetTAVFile()->GetModel()->GetDspInOutR(inner, outer);
    const QPoint window;
    // Both heights beyond the outer radius: the end dragged further out stops at the radius.
    edit(CDetailPP4::kIdStart)->setText(QString::number(outer + 5.0, 'f', 2));
    edit(CDetailPP4::kIdEnd)->setText(QString::number(outer + 2.0, 'f', 2));
    page()->OnViewLButtonDown(TPMVec3D(0, outer + 2.0, 0), window);
    page()->OnViewMouseMove(TPMVec3D(0, outer + 4.0, 0), window);
    page()->OnViewLButtonUp(TPMVec3D(0, outer + 4.0, 0), window);
    // The field shows two decimals, so it may differ from the exact radius by up to half a
    // hundredth.
    EXPECT_NEAR(edit(CDetailPP4::kIdEnd)->text().toDouble(), outer, 0.005);

    // Heights on top of each other: the start marker is taken.
    edit(CDetailPP4::kIdStart)->setText("6");
    edit(CDetailPP4::kIdEnd)->setText("6");
    // No button is down here: moving over the markers is enough to pick one.
    page()->OnViewMouseMove(TPMVec3D(0, 0, 6.0), window);
    EXPECT_EQ(page()->m_nPickIndex, 0);
}

TEST_F(DetailDepthPageTest, AnInclinedRotaryFrameMustKeepClearOfTheClamps)
{
    // The frame's sides lean out by tan(angle) for every millimetre of depth; with margin m on
    // the left the unleant frame ends at X -10 - m, the clamp zone starts at -19.999.
    constexpr const char* kFirstLine = "型枠（ツールの進入範囲）がクランプ部に重なります。";
    struct Case {
        const char* name;
        bool rotary;
        double left, right, angle;
        int unit;
        const char* end;     ///< typed into the end height ("whole" picks 全て instead)
        const char* message; ///< "" when Apply stores the heights
    };
    // Worked through for the first case: the left side stands at -10 - 5 = -15, which leaves 4.999
    // mm to the clamp. At 45 degrees that room is used up after 4.999 mm of depth, so the limit is
    // 4.999 + 3 - 0.05 = 7.949, shown as 7.95.
    const Case cases[] = {
        {"left side: (-15 + 19.999) / tan 45 + 3 - 0.05", true, 5, 0, 45, 0, "3", "7.95 (mm)"},
        {"right side: (19.999 - 18) / tan 30 + 2.5 - 0.05", true, 0, 8, 30, 0, "2.5", "5.91 (mm)"},
        {"inch: 4.999 + 2.54 - 0.05 mm", true, 5, 0, 45, 1, "0.1", "0.2948 (inch)"},
        {"whole depth: no margin to offer", true, 5, 0, 45, 0, "whole", "whole"},
        {"leaning clear of the clamps", true, 5, 5, 10, 0, "3", ""},
        {"a flat wall adds nothing, even past the clamp", true, 12, 12, 0, 0, "3", ""},
        {"not on the rotary axis", false, 12, 12, 45, 0, "3", ""},
    };
    clampedStock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit has to be set before the page opens, because the end height is typed in it: 0.1
        // inch is 2.54 mm.
        env.host.settings.unit = c.unit;
        TAVProcess* p = withHeights(0, c.rotary);
        p->SetSlopeFlag(true);
        p->SetSlopeAngle(c.angle);
        p->SetMgnFlag(true);
        p->SetMgnLeft(c.left);
        p->SetMgnRight(c.right);
        show(p);
        // Copied into a string so that the comparison looks at the characters and not at the
        // addresses of two literals.
        const std::string whole = c.end;
        if (whole == "whole")
            control<QRadioButton>(page(), CDetailPP4::kIdWhole)->click();
        else
            edit(CDetailPP4::kIdEnd)->setText(c.end);
        // The list of messages grows over all cases, so each case counts from where it starts.
        const std::size_t before = env.texts().size();
        clickApply();
        const std::string expected = c.message;
        if (expected.empty()) {
            EXPECT_EQ(env.texts().size(), before);
            EXPECT_FALSE(applyEnabled());
            continue;
        }
        ASSERT_EQ(env.texts().size(), before + 1);
        if (expected == "whole")
            EXPECT_EQ(env.texts().back(), std::string(kFirstLine) + "\n全ての選択はできません。");
        else
            EXPECT_EQ(env.texts().back(),
                      std::string(kFirstLine) + "\n重なる部分の余白を " + expected + " 以下にしてください。");
        EXPECT_EQ(p->GetCutDepth(-1), 1) << "nothing stored";
        EXPECT_DOUBLE_EQ(p->GetEndHeight(-1), 2.0);
        EXPECT_TRUE(applyEnabled());
        // The refused heights are still unapplied, so leaving asks once more. No drops them and
        // clears the way for the next case.
        env.messages.script({gui::IDNO});
        select(p, Node::kProcess);
        EXPECT_EQ(env.texts().size(), before + 2) << "the edits were asked about on leaving";
    }
}

} // namespace
