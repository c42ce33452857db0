// The frame page: the automatic margins, the fixed ranges, the work area's rounding and the
// rotary units that take no margin.
#include "app/panels/CDetailPP8.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include "core/job/TAVMolderFlask.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Node = ProcessTreeNode;

// Tests start from a process whose four margins are 1.0 mm, change the fields by id, and then
// click Apply, leave the page or call its checks directly. The checks read the fields and not the
// item, so a test can try many values on one open page.
class DetailFramePageTest : public app::test::DetailTest {
protected:
    /// A process with a 3 mm tool and a finishing margin of 0.5, margins on, shown on its page.
    TAVProcess* show(bool rotary = false)
    {
        TAVProcess* p = addProcess("P", 0, rotary);
        p->SetToolDia(3.0);
        p->SetMargin(0.5);
        p->SetMgnFlag(true);
        p->SetMgnLeft(1.0);
        p->SetMgnRight(1.0);
        p->SetMgnTop(1.0);
        p->SetMgnBtm(1.0);
        // The panel is entered after the process is complete, so the page loads the values set
        // above.
        enter();
        select(p, Node::kFrame);
        // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(shownKey(), "Frame");
        return p;
    }
    CDetailPP8* page() { return DetailTest::page<CDetailPP8>("Frame"); }
    QLineEdit* edit(int id) { return control<QLineEdit>(page(), id); }
    // Joins the fields as left, right, top, bottom. Hidden fields are read too, which lets a
    // rotary frame be checked with the same text.
    QString margins()
    {
        QStringList texts;
        for (int id : {CDetailPP8::kIdLeft, CDetailPP8::kIdRight, CDetailPP8::kIdTop, CDetailPP8::kIdBottom})
            texts << edit(id)->text();
        return texts.join(' ');
    }
};

// A 3 mm tool and a finishing margin of 0.5 give 4.20 on each side of a flat frame. The rotary
// frame gets the same left and right, while its hidden top and bottom stay at 0.00.
TEST_F(DetailFramePageTest, AutomaticFillMakesRoomForTheToolAndTheMargin)
{
    TAVProcess* p = show();
    control<QPushButton>(page(), CDetailPP8::kIdAutoFill)->click();
    EXPECT_EQ(margins(), "4.20 4.20 4.20 4.20");
    EXPECT_TRUE(applyEnabled());
    clickApply();
    EXPECT_DOUBLE_EQ(p->GetMgnTop(), 4.2);

    TAVProcess* r = addProcess("R", 0, /*rotary=*/true);
    r->SetToolDia(3.0);
    r->SetMargin(0.5);
    r->SetMgnFlag(true);
    // The panel is entered again because the second process was added after the first visit.
    enter();
    select(r, Node::kFrame);
    EXPECT_FALSE(edit(CDetailPP8::kIdTop)->isVisibleTo(page())) << "a rotary frame has no top or bottom";
    control<QPushButton>(page(), CDetailPP8::kIdAutoFill)->click();
    EXPECT_EQ(margins(), "4.20 4.20 0.00 0.00");
}

// Values behind hidden fields must not count as a change. If they did, merely looking at the page
// would raise a question and could cost the process its calculated path.
TEST_F(DetailFramePageTest, AVisitToARotaryFrameAsksNothingAndKeepsThePath)
{
    // The builder gives a rotary process top and bottom margins too; the page hides them.
    TAVProcess* p = show(/*rotary=*/true);
    givePath(p, "rough.ycl");
    EXPECT_FALSE(applyEnabled());
    select(p, Node::kProcess);
    // The text after << is evaluated when the check fails, and then there is at least one message,
    // so front() has something to return.
    EXPECT_TRUE(env.texts().empty()) << env.texts().front();
    EXPECT_NE(p->GetCLPath(), nullptr) << "the path stays";
    // The hidden top margin still has the 1.0 from show; the visit did not overwrite it.
    EXPECT_DOUBLE_EQ(p->GetMgnTop(), 1.0);
    EXPECT_FALSE(document.IsModified());

    // A change the user did make is still asked about.
    select(p, Node::kFrame);
    edit(CDetailPP8::kIdLeft)->setText("2");
    env.messages.script({gui::IDNO});
    select(p, Node::kProcess);
    ASSERT_EQ(env.texts().size(), 1u);
    // No throws the edit away, so the path still fits the item and stays.
    EXPECT_NE(p->GetCLPath(), nullptr);
}

// The limits themselves are allowed: 9999.9 and 89.0 pass, 10000 and 89.01 do not. An empty
// message marks a value that passes.
TEST_F(DetailFramePageTest, FixedRangesOfMarginsAndSlope)
{
    struct Case {
        int id;
        const char* text;
        const char* message; ///< "" when the range check passes
    };
    const Case cases[] = {
        {CDetailPP8::kIdLeft, "9999.9", ""},
        {CDetailPP8::kIdBottom, "10000", "0.00 から 9999.90 (mm) の範囲を入力してください。"},
        {CDetailPP8::kIdRight, "-0.01", "0.00 から 9999.90 (mm) の範囲を入力してください。"},
        {CDetailPP8::kIdAngle, "89.0", ""},
        {CDetailPP8::kIdAngle, "89.01", "0.00 から 89.00 (度) の範囲を入力してください。"},
    };
    (void)show();
    control<QCheckBox>(page(), CDetailPP8::kIdSlopeFlag)->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = env.texts().size();
        edit(c.id)->setText(c.text);
        const bool passed = page()->CheckRanges();
        EXPECT_EQ(passed, *c.message == '\0');
        if (!passed) {
            EXPECT_EQ(env.texts().back(), c.message);
            // focusWidget gives the child of the window that last received setFocus, even if the
            // window is not active.
            EXPECT_EQ(host.focusWidget(), edit(c.id));
        }
        EXPECT_EQ(env.texts().size(), before + (passed ? 0 : 1));
        // The value 1 lies inside the range of a margin as well as of the angle, so the next case
        // can fail through its own field alone.
        edit(c.id)->setText("1");
    }
}

TEST_F(DetailFramePageTest, WorkAreaRoundsToHundredthsInMillimetres)
{
    TAVProcess* p = show();
    p->UpdateMolderFlask(document.GetTAVFile());
    ASSERT_NE(p->GetMolderFlask(), nullptr);
    const TPMBox3D base = p->GetMolderFlask()->GetBaseMinMax();
    // A long Y stroke keeps top and bottom out of play, so the X direction decides.
    machine().stroke[1] = 1000.0;
    edit(CDetailPP8::kIdLeft)->setText("4.20");
    struct Case {
        double overhangMm;
        bool passes;
    };
    for (const Case c : {Case{0.003, true}, Case{0.011, false}}) {
        SCOPED_TRACE(c.overhangMm);
        // The table's left edge that far inside the frame's left side; its right edge well
        // clear of the model.
        const double half = -(base.GetMin().x - 4.2 + c.overhangMm);
        // The right margin is 1.0 from show. The table has to reach further than that, otherwise
        // the right side would be reported instead of the left.
        ASSERT_GT(half, base.GetMax().x + 1.0);
        // The table lies evenly about zero, so the stroke is twice the distance to one edge.
        machine().stroke[0] = 2.0 * half;
        const std::size_t before = env.texts().size();
        EXPECT_TRUE(page()->CheckRanges());
        EXPECT_EQ(page()->CheckWorkAreaAndClamps(), c.passes);
        EXPECT_EQ(env.texts().size(), before + (c.passes ? 0 : 1));
    }
    EXPECT_EQ(env.texts().back(), "4.19 (mm) 以下の数値を入力してください。");
    EXPECT_EQ(host.focusWidget(), edit(CDetailPP8::kIdLeft));
}

// With rotary unit 7 the page does more than disable its controls: each activation also clears the
// margin flag in the item, without Apply.
TEST_F(DetailFramePageTest, RotaryUnitsWithoutRoomSwitchTheMarginsOff)
{
    machine().rotation_id = 7;
    TAVProcess* p = show(/*rotary=*/true);
    auto* box = control<QCheckBox>(page(), CDetailPP8::kIdMarginFlag);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(control<QWidget>(page(), CDetailPP8::kIdAutoFill)->isEnabled());
    EXPECT_FALSE(edit(CDetailPP8::kIdLeft)->isEnabled());
    EXPECT_FALSE(p->GetMgnFlag());
    // Sets the flag again behind the page's back; leaving and coming back has to clear it a second
    // time.
    p->SetMgnFlag(true);
    select(p, Node::kTool);
    select(p, Node::kFrame);
    EXPECT_FALSE(box->isEnabled()) << "on every activation";
    EXPECT_FALSE(p->GetMgnFlag());
}

TEST_F(DetailFramePageTest, TheFrameMustKeepClearOfTheClamps)
{
    // The model runs from X -10 to 10 and 10 high, the clamps start at X -20 and 20 (less
    // 0.001): a margin may be 9.99, a wall may lean by atan(9.989 / 10) = 44.96 degrees.
    constexpr const char* kFirstLine = "型枠（ツールの進入範囲）がクランプ部に重なります。\n";
    struct Case {
        const char* name;
        int rotaryUnit;
        int unit;
        const char* left;
        const char* right;
        bool slope;
        const char* angle;
        const char* message; ///< "" when the frame keeps clear
    };
    // 0.3937 inch is 9.99998 mm and passes the 9.999 mm of room. At 44.97 degrees a wall 10 high
    // leans 9.9895, just over the 9.989 allowed. A margin of 9.99 leaves 0.009 mm, less than a
    // wall of 1 degree needs, so switching the slope off is the advice given.
    const Case cases[] = {
        {"left margin up to the clamp", 0, 0, "9.99", "0", false, "0", ""},
        {"left margin into the clamp", 0, 0, "10", "0", false, "0",
         "重なる部分の余白を 9.99 (mm) 以下にしてください。"},
        {"right margin into the clamp", 0, 0, "0", "10", false, "0",
         "重なる部分の余白を 9.99 (mm) 以下にしてください。"},
        {"inch", 0, 1, "0.3937", "0", false, "0", "重なる部分の余白を 0.3935 (inch) 以下にしてください。"},
        {"unit 11 leaves the right end free", 11, 0, "5", "12", false, "0", ""},
        {"unit 8 takes any margin", 8, 0, "12", "12", false, "0", ""},
        {"steepest wall", 0, 0, "0", "0", true, "44.96", ""},
        {"one hundredth steeper", 0, 0, "0", "0", true, "44.97", "傾斜を 44.96 (度) 以下にしてください。"},
        {"no room left for any wall", 0, 0, "9.99", "0", true, "1", "傾斜をオフにしてください。"},
        {"unit 19 takes any wall", 19, 0, "0", "0", true, "60", ""},
    };
    // Very long strokes rule out the work area's own messages; what is reported comes from the
    // clamps.
    machine().stroke[0] = machine().stroke[1] = machine().stroke[2] = 1000.0;
    clampedStock();
    TAVProcess* p = show();
    auto* slope = control<QCheckBox>(page(), CDetailPP8::kIdSlopeFlag);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rotary unit and length unit change while the page stays open, so the check has to look
        // them up each time.
        machine().rotation_id = c.rotaryUnit;
        env.host.settings.unit = c.unit;
        edit(CDetailPP8::kIdLeft)->setText(c.left);
        edit(CDetailPP8::kIdRight)->setText(c.right);
        edit(CDetailPP8::kIdTop)->setText("0");
        edit(CDetailPP8::kIdBottom)->setText("0");
        // A click toggles the box, so it is made when the state differs from the one wanted.
        if (slope->isChecked() != c.slope)
            slope->click();
        edit(CDetailPP8::kIdAngle)->setText(c.angle);
        const std::size_t before = env.texts().size();
        const std::string expected = c.message;
        EXPECT_EQ(page()->CheckWorkAreaAndClamps(), expected.empty());
        ASSERT_EQ(env.texts().size(), before + (expected.empty() ? 0 : 1));
        if (!expected.empty()) {
            EXPECT_EQ(env.texts().back(), kFirstLine + expected);
        }
    }
    EXPECT_DOUBLE_EQ(p->GetMgnLeft(), 1.0) << "a check stores nothing";
}

} // namespace
