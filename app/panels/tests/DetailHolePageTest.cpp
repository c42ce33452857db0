// The hole-position page: the work area's limits while typing, on leaving a field and while
// dragging, the list and its buttons, and the question when another hole is chosen.
#include "app/panels/CDetailPP14.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Node = ProcessTreeNode;

// Expected word for word when another hole is chosen with edits pending.
constexpr const char* kAskApply =
    "適用しないと変更内容は破棄されます。適用しますか？\n処理せずに編集を続けるには、[キャンセル]をクリックします。";

// Some checks here run when a field loses the focus, so unlike a test that just sets texts, these
// need an active window. show takes care of that before it opens the page.
class DetailHolePageTest : public app::test::DetailTest {
protected:
    DetailHolePageTest()
    {
        // The table is centred on zero: a stroke of 200 lets a hole lie between -100 and 100.
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 200.0;
        machine().stroke[2] = 100.0;
    }
    /// A drilling process with a 2 mm drill and holes at (i, 2 i), its hole page shown.
    TAVProcess* show(int holes)
    {
        TAVProcess* p = addProcess("D", 2);
        p->SetToolDia(2.0);
        // Starts at 1 because a drilling process already comes with its first hole.
        for (int i = 1; i < holes; ++i) {
            TAVProcess::TAVPRO_POSITION_INFO hole;
            p->CreateNewHole(hole);
        }
        for (int i = 0; i < holes; ++i) {
            p->SetHolePositionX(i, i);
            p->SetHolePositionY(2.0 * i, i);
        }
        // Adding holes may move the current index, and the tests count on starting at hole 0.
        p->SetCurrentHoleIndex(0);
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        enter();
        select(p, Node::kHoles);
        EXPECT_EQ(shownKey(), "CutPosition");
        return p;
    }
    CDetailPP14* page() { return DetailTest::page<CDetailPP14>("CutPosition"); }
    QLineEdit* edit(int id) { return control<QLineEdit>(page(), id); }
    QComboBox* list() { return control<QComboBox>(page(), CDetailPP14::kIdHoles); }
};

// With a single hole there is nothing to choose and nothing that may be deleted.
TEST_F(DetailHolePageTest, OneHoleLeavesOnlyAddOn)
{
    (void)show(1);
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_FALSE(control<QWidget>(page(), CDetailPP14::kIdDelete)->isEnabled());
    EXPECT_TRUE(control<QWidget>(page(), CDetailPP14::kIdAdd)->isEnabled());
}

TEST_F(DetailHolePageTest, PositionsStayInTheWorkArea)
{
    TAVProcess* p = show(1);
    QLineEdit* x = edit(CDetailPP14::kIdX);
    struct Case {
        double strokeXMm; ///< the work area reaches half of it
        const char* text;
        const char* message; ///< "" when the value is taken
    };
    // The limit is half the stroke, rounded to hundredths: 199.99 gives 99.995 and accepts 100,
    // while 199.988 gives 99.994, shown as 99.99, and refuses it.
    const Case cases[] = {
        {199.99, "100", ""},
        {199.988, "100", "99.99 (mm) 以下の数値を入力してください。"},
        {199.99, "-100", ""},
        {200.0, "150", "100.00 (mm) 以下の数値を入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        machine().stroke[0] = c.strokeXMm;
        // Leaving and coming back lets the page take up the new stroke.
        select(p, Node::kTool);
        select(p, Node::kHoles);
        x->setFocus();
        const std::size_t before = env.texts().size();
        x->setText(c.text);
        const bool accepted = *c.message == '\0';
        // While typing, a value out of range just keeps Apply off. The message waits until the
        // field is left, and the focus then returns to it.
        EXPECT_EQ(applyEnabled(), accepted);
        edit(CDetailPP14::kIdY)->setFocus();
        ASSERT_EQ(env.texts().size(), before + (accepted ? 0 : 1));
        if (!accepted) {
            EXPECT_EQ(env.texts().back(), c.message);
            EXPECT_TRUE(x->hasFocus());
        }
        // Back to the stored position, so leaving the page in the next round raises no question.
        x->setText("0");
    }
    x->setText("0");
    clickApply();

    // A drag stops at the edge of the work area.
    const QPoint window;
    page()->OnViewMouseMove(TPMVec3D(0.5, 0.5, 0), window);
    EXPECT_EQ(document.m_nCursorKind, 10);
    // The hole lies at (0, 0), so the press at (0.5, 0.5) is within the drill's 1 mm radius. The
    // last case left the stroke at 200, which stops the drag at 100.
    page()->OnViewLButtonDown(TPMVec3D(0.5, 0.5, 0), window);
    page()->OnViewMouseMove(TPMVec3D(500.5, 0.5, 0), window);
    page()->OnViewLButtonUp(TPMVec3D(500.5, 0.5, 0), window);
    EXPECT_EQ(x->text(), "100.00");
    clickApply();
    EXPECT_NEAR(p->GetHolePositionX(-1), 100.0, 1e-9);
}

// Goes through one sequence: Cancel keeps hole and edits, Yes stores into the old hole before
// moving on, and deleting returns to hole 0.
TEST_F(DetailHolePageTest, ChoosingAnotherHoleAsksAndDeletingGoesBackToTheFirst)
{
    TAVProcess* p = show(3);
    // Hole 0 is current, yet its colour comes last: the markers are listed with the current one at
    // the end.
    EXPECT_EQ(page()->MarkerColours(), (std::vector<std::uint32_t>{CDetailPP14::kOtherColour, CDetailPP14::kOtherColour,
                                                                   CDetailPP14::kCurrentColour}));
    edit(CDetailPP14::kIdX)->setText("7");
    env.messages.script({gui::IDCANCEL});
    list()->setCurrentIndex(2);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test has
    // to send it.
    list()->activated(2);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskApply}));
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Third) << "Enter is Cancel";
    EXPECT_EQ(p->GetCurrentHoleIndex(), 0) << "Cancel keeps the hole";
    EXPECT_EQ(list()->currentIndex(), 0);
    EXPECT_EQ(edit(CDetailPP14::kIdX)->text(), "7") << "and the edits";

    env.messages.script({gui::IDYES});
    list()->setCurrentIndex(2);
    list()->activated(2);
    EXPECT_NEAR(p->GetHolePositionX(0), 7.0, 1e-9) << "Yes stores into the hole left";
    EXPECT_EQ(p->GetCurrentHoleIndex(), 2);
    // Hole 2 was placed at (2, 4).
    EXPECT_EQ(edit(CDetailPP14::kIdY)->text(), "4.00");

    env.messages.script({gui::IDOK});
    control<QPushButton>(page(), CDetailPP14::kIdDelete)->click();
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Second) << "OK, Cancel: Enter is Cancel";
    EXPECT_EQ(p->GetHoleCount(), 2);
    EXPECT_EQ(p->GetCurrentHoleIndex(), 0);
    // The list counts from 1, the process from 0.
    EXPECT_EQ(list()->currentText(), "1");
    EXPECT_EQ(edit(CDetailPP14::kIdX)->text(), "7.00");
}

} // namespace
