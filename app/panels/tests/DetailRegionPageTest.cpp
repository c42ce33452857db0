// The cutting-range page: the limits of the four fields, the minimum size, new regions, the
// question of Apply, the outlines in the view and dragging a region by its handles.
#include "app/panels/CDetailPP3.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include "core/job/TAVMolderFlask.h"

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Node = ProcessTreeNode;

constexpr const char* kAskClearPaths = "設定が変わったため、作成済みのツールパスを削除します。";

// Each test calls show() first: it builds the job, opens the page and sets frame, which the checks
// on limits rely on.
class DetailRegionPageTest : public app::test::DetailTest {
protected:
    /// A roughing process with a frame and one region (-5, -5)-(5, 5), its range page shown.
    TAVProcess* show()
    {
        TAVProcess* p = addProcess("P", 0);
        p->SetMolderFlask(new TAVMolderFlask());
        p->UpdateMolderFlask(document.GetTAVFile());
        p->SetCutRange(TAVProcess::TAVPRO_CUTRANGE(1));
        if (p->GetRegionCount() == 0) {
            TAVProcess::TAVPRO_REGION_INFO region;
            p->CreateNewBoxRegion(region);
        }
        p->SetMinX(-5.0, -1);
        p->SetMinY(-5.0, -1);
        p->SetMaxX(5.0, -1);
        p->SetMaxY(5.0, -1);
        // Qt gives keyboard focus only in an active window, and the fields are checked when focus
        // leaves them. Without this wait the hasFocus() check and the messages on leaving a field
        // would depend on timing.
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        enter();
        select(p, Node::kCutRange);
        EXPECT_EQ(shownKey(), "CutPart");
        frame = p->GetMolderFlask()->GetUnderMinMax();
        return p;
    }
    CDetailPP3* page() { return DetailTest::page<CDetailPP3>("CutPart"); }
    QLineEdit* field(int id) { return control<QLineEdit>(page(), id); }
    QString fields()
    {
        QStringList texts;
        for (int id : {CDetailPP3::kIdMinX, CDetailPP3::kIdMinY, CDetailPP3::kIdMaxX, CDetailPP3::kIdMaxY})
            texts << field(id)->text();
        return texts.join(' ');
    }
    // Three decimals, one more than the page shows, so that an overshoot of 0.005 reaches the
    // field; with two it would be rounded away or up to 0.01.
    QString number(double mm) { return QString::number(mm, 'f', 3); }

    TPMBox3D frame;
};

// A bound may pass the frame by a small tolerance: 0.005 mm over is taken, 0.01 mm over is
// refused. A refused value turns Apply off while typing, brings one message when the field is
// left, and holds both the focus and the page.
TEST_F(DetailRegionPageTest, FieldsAreHeldToTheFrameAndTheOppositeSide)
{
    TAVProcess* p = show();
    struct Case {
        int id;
        double beyondFrameMm; ///< typed past the frame's side of this field by this much
        bool accepted;
    };
    for (const Case c : {Case{CDetailPP3::kIdMinX, 0.005, true}, Case{CDetailPP3::kIdMinX, 0.01, false},
                         Case{CDetailPP3::kIdMaxY, 0.005, true}, Case{CDetailPP3::kIdMaxY, 0.01, false}}) {
        SCOPED_TRACE(c.id);
        const bool low = c.id == CDetailPP3::kIdMinX;
        const double side = low ? frame.GetMin().x : frame.GetMax().y;
        const double value = low ? side - c.beyondFrameMm : side + c.beyondFrameMm;
        QLineEdit* edit = field(c.id);
        edit->setFocus();
        const std::size_t before = env.texts().size();
        edit->setText(number(value));
        EXPECT_EQ(applyEnabled(), c.accepted) << "checked while typing";
        control<QRadioButton>(page(), CDetailPP3::kIdPart)->setFocus();
        EXPECT_EQ(env.texts().size(), before + (c.accepted ? 0 : 1)) << "and on leaving the field";
        if (!c.accepted) {
            EXPECT_TRUE(edit->hasFocus());
            select(p, Node::kTool);
            EXPECT_EQ(shownKey(), "CutPart") << "the page is not left with a refused value";
        }
        // Back to a valid value, or the next round would start with this field still refused and
        // Apply off.
        edit->setText(low ? "-5" : "5");
    }
    field(CDetailPP3::kIdMinX)->setFocus();
    // 6 lies past max X, which is 5, so the limit named in the message is the opposite side and
    // not the frame.
    field(CDetailPP3::kIdMinX)->setText("6");
    field(CDetailPP3::kIdMaxX)->setFocus();
    ASSERT_FALSE(env.texts().empty());
    EXPECT_EQ(env.texts().back(), "5.00 (mm) 以下の数値を入力してください。") << "min X past max X";
}

TEST_F(DetailRegionPageTest, ThinRegionsGrowOnTheEditedSideAndNoRevertsTheApply)
{
    TAVProcess* p = show();
    givePath(p, "p.ycl");
    // The region would be -4.95 - (-5) = 0.05 wide. Apply moves the side that was edited, from
    // -4.95 to -4.85, and leaves min X alone, so the width becomes 0.15.
    field(CDetailPP3::kIdMaxX)->setText("-4.95");
    env.messages.script({gui::IDYES});
    clickApply();
    EXPECT_NEAR(p->GetMaxX(-1), -4.85, 1e-9) << "the edited max X moves out by 0.1";
    EXPECT_NEAR(p->GetMinX(-1), -5.0, 1e-9);

    // Yes above agreed to delete the paths, so the process gets a new one for the next Apply to
    // ask about.
    givePath(p, "p2.ycl");
    field(CDetailPP3::kIdMinY)->setText("2");
    env.messages.script({gui::IDNO});
    clickApply();
    EXPECT_EQ(env.texts().back(), kAskClearPaths);
    EXPECT_NEAR(p->GetMinY(-1), -5.0, 1e-9);
    EXPECT_EQ(field(CDetailPP3::kIdMinY)->text(), "-5.00") << "No reverts the page";
    EXPECT_FALSE(applyEnabled());
}

TEST_F(DetailRegionPageTest, RegionsAreAddedSmallerWhenTheDefaultExistsAndDeletedToTheFirst)
{
    TAVProcess* p = show();
    env.messages.script({gui::IDOK});
    control<QPushButton>(page(), CDetailPP3::kIdAdd)->click();
    ASSERT_EQ(p->GetRegionCount(), 2);
    TAVProcess::TAVPRO_REGION_INFO first{p->GetMinX(1), p->GetMinY(1), p->GetMaxX(1), p->GetMaxY(1)};
    env.messages.script({gui::IDOK});
    control<QPushButton>(page(), CDetailPP3::kIdAdd)->click();
    ASSERT_EQ(p->GetRegionCount(), 3);
    EXPECT_EQ(p->GetCurrentRegionIdx(), 2);
    // A default region already exists, so the new one is pulled in by 5% of the size on every side
    // and ends at 90%: a width of 20 mm would give 18, with 1 mm off at each end.
    const double dx = (first.maxX - first.minX) * 0.05;
    const double dy = (first.maxY - first.minY) * 0.05;
    EXPECT_NEAR(p->GetMinX(2), first.minX + dx, 1e-9);
    EXPECT_NEAR(p->GetMaxX(2), first.maxX - dx, 1e-9);
    EXPECT_NEAR(p->GetMinY(2), first.minY + dy, 1e-9);
    EXPECT_NEAR(p->GetMaxY(2), first.maxY - dy, 1e-9);
    EXPECT_EQ(control<QComboBox>(page(), CDetailPP3::kIdRegions)->count(), 3);
    EXPECT_TRUE(control<QWidget>(page(), CDetailPP3::kIdDelete)->isEnabled());

    // Outlines: the others light violet in order, the current one red and last, closed, at the
    // frame's top.
    const auto& outlines = page()->Outlines();
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines[0].colour, CDetailPP3::kOtherColour);
    EXPECT_EQ(outlines[1].colour, CDetailPP3::kOtherColour);
    EXPECT_EQ(outlines[2].colour, CDetailPP3::kCurrentColour);
    for (const auto& outline : outlines) {
        ASSERT_EQ(outline.points.size(), 5u);
        EXPECT_TRUE(outline.points.front().IsEqual(outline.points.back(), 1e-12));
        EXPECT_DOUBLE_EQ(outline.points[2].z, frame.GetMax().z);
    }
    EXPECT_NEAR(outlines[0].points[0].x, -5.0, 1e-9);
    DocOverlay overlay;
    ASSERT_TRUE(document.GetOverlay(2, overlay) || document.GetOverlay(0, overlay));
    EXPECT_DOUBLE_EQ(overlay.width, CDetailPP3::kOutlineWidth);

    env.messages.script({gui::IDOK});
    control<QPushButton>(page(), CDetailPP3::kIdDelete)->click();
    EXPECT_EQ(p->GetRegionCount(), 2);
    // Region 2 was current and is gone; the choice goes to region 0, not to its neighbour 1, and
    // the fields follow.
    EXPECT_EQ(p->GetCurrentRegionIdx(), 0);
    EXPECT_EQ(fields(), "-5.00 -5.00 5.00 5.00");
}

// Enter presses the default button, so each question must have it on Cancel: the second of OK and
// Cancel, the third of Yes, No and Cancel.
TEST_F(DetailRegionPageTest, EnterOnAQuestionThatChangesTheRegionsIsCancel)
{
    TAVProcess* p = show();
    env.messages.script({gui::IDOK});
    control<QPushButton>(page(), CDetailPP3::kIdAdd)->click();
    ASSERT_EQ(p->GetRegionCount(), 2);
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Second) << "adding: OK, Cancel";

    // An edit not yet applied is what makes the change of region below ask.
    field(CDetailPP3::kIdMinX)->setText("-4");
    env.messages.script({gui::IDCANCEL});
    auto* regions = control<QComboBox>(page(), CDetailPP3::kIdRegions);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    regions->setCurrentIndex(0);
    regions->activated(0);
    EXPECT_EQ(env.messages.shown().back().type & gui::MB_TYPEMASK, gui::MB_YESNOCANCEL);
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Third) << "leaving: Yes, No, Cancel";
    EXPECT_EQ(p->GetCurrentRegionIdx(), 1) << "Cancel stays";

    env.messages.script({gui::IDCANCEL});
    control<QPushButton>(page(), CDetailPP3::kIdDelete)->click();
    EXPECT_EQ(env.messages.shown().back().defaultButton, gui::DefaultButton::Second) << "deleting: OK, Cancel";
    EXPECT_EQ(p->GetRegionCount(), 2);
}

TEST_F(DetailRegionPageTest, DraggingHandlesSwapsCornersAndKeepsTheRegionInTheFrame)
{
    (void)show();
    const QPoint window;
    const auto drag = [&](TPMVec3D from, TPMVec3D to) {
        page()->OnViewMouseMove(from, window);
        page()->OnViewLButtonDown(from, window);
        page()->OnViewMouseMove(to, window);
        page()->OnViewLButtonUp(to, window);
    };
    // The lower-left corner past the upper right: it becomes the upper-right handle.
    drag(TPMVec3D(-5, -5, 0), TPMVec3D(7, 8, 0));
    // The corner (5, 5) stays put and turns from maximum into minimum; the dragged point (7, 8)
    // becomes the maximum.
    EXPECT_EQ(fields(), "5.00 5.00 7.00 8.00");
    EXPECT_EQ(page()->m_nPickIndex, CDetailPP3::kUpperRight);
    EXPECT_TRUE(applyEnabled());
    // Exactly onto the opposite side: no swap.
    drag(TPMVec3D(7, 8, 0), TPMVec3D(5, 6, 0));
    // Max X lands on min X, 5 on 5. Equal sides count as still in order, so the handle keeps its
    // name and the region has no width.
    EXPECT_EQ(page()->m_nPickIndex, CDetailPP3::kUpperRight);
    EXPECT_EQ(fields(), "5.00 5.00 5.00 6.00");
    // The inside pushed far past the frame keeps its size.
    field(CDetailPP3::kIdMinX)->setText("-2");
    field(CDetailPP3::kIdMinY)->setText("-2");
    field(CDetailPP3::kIdMaxX)->setText("2");
    field(CDetailPP3::kIdMaxY)->setText("3");
    // The press at (0, 0) lies inside the 4 by 5 region and away from its corners, so the whole
    // region moves. It stops at the frame's right and lower sides.
    drag(TPMVec3D(0, 0, 0), TPMVec3D(1000, -1000, 0));
    EXPECT_NEAR(field(CDetailPP3::kIdMaxX)->text().toDouble(), frame.GetMax().x, 0.005);
    // Each field is rounded to two decimals and can be off by 0.005, so a difference of two can be
    // off by 0.01; the rest of 0.011 is room for floating point.
    EXPECT_NEAR(field(CDetailPP3::kIdMaxX)->text().toDouble() - field(CDetailPP3::kIdMinX)->text().toDouble(), 4.0,
                0.011);
    EXPECT_NEAR(field(CDetailPP3::kIdMinY)->text().toDouble(), frame.GetMin().y, 0.005);
    EXPECT_NEAR(field(CDetailPP3::kIdMaxY)->text().toDouble() - field(CDetailPP3::kIdMinY)->text().toDouble(), 5.0,
                0.011);
    // Away from the region the view keeps the mouse.
    page()->OnViewLButtonDown(TPMVec3D(-1000, 1000, 0), window);
    EXPECT_TRUE(document.m_bPanZoomInPick);
}

} // namespace
