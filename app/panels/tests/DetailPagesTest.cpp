// The name, path-method, rotary-range and cut-face pages inside the Detail panel: what they load,
// when Apply comes on, what Apply and leaving write, the questions they ask, and the rotary
// range's corrections, dragging and drawings.
#include "app/panels/CDetailPP1.h"
#include "app/panels/CDetailPP10.h"
#include "app/panels/CDetailPP11.h"
#include "app/panels/CDetailPP13.h"
#include "app/panels/CDetailPP2.h"

#include "app/gui/DialogResult.h"
#include "app/panels/tests/DetailTestSupport.h"

#include "core/job/TAVMolderFlask.h"
#include "core/model/TAVWorkModel.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {

using Node = ProcessTreeNode;

// The question for a process that has no calculated path to lose.
constexpr const char* kAskApply =
    "適用しないと変更内容は破棄されます。適用しますか？\n処理せずに編集を続けるには、[キャンセル]をクリックします。";
// The longer question for a process with a calculated path. It already says that the path must be
// made again, so no second question follows it.
constexpr const char* kAskApplyPath =
    "適用しないと変更内容は破棄されます。適用しますか？\n設定が変わった工程は、"
    "ツールパスの再生成が必要です。\n処理せずに編集を続けるには、[キャンセル]をクリックします。";
// Asked by the Apply button when a calculated path would be lost; leaving the page uses the longer
// question above instead.
constexpr const char* kAskClearPaths = "設定が変わったため、作成済みのツールパスを削除します。";

// Helpers take the page as a parameter because the tests here cover several page classes. Pages
// are reached by selecting a tree node, and the key that is shown tells which page came up.
class DetailPagesTest : public app::test::DetailTest {
protected:
    void click(QWidget* page, int id) { control<QRadioButton>(page, id)->click(); }
    QLineEdit* edit(QWidget* page, int id) { return control<QLineEdit>(page, id); }
    QString listText(QWidget* page, int id) { return control<QComboBox>(page, id)->currentText(); }
    // Sends the event directly, so whatever a field does on being left runs without the window
    // having to be active.
    void loseFocus(QWidget* widget)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(widget, &out);
    }
};

// ---- Process name ----

TEST_F(DetailPagesTest, NamePageAppliesOnlyRealChangesAndAsksBeforeLeaving)
{
    TAVProcess* a = addProcess("A", 0);
    (void)addProcess("B", 0);
    enter();
    // The this-> is required: in its own initialiser the variable page already hides the method of
    // that name.
    auto* page = this->page<CDetailPP1>("Mode");
    QLineEdit* name = edit(page, CDetailPP1::kIdName);
    EXPECT_EQ(control<QLabel>(page, CDetailPP1::kIdKindText)->text(), "荒削り");
    name->setText("A2");
    EXPECT_TRUE(applyEnabled());
    name->setText("A");
    EXPECT_FALSE(applyEnabled()) << "its own name is no change";

    // A forbidden character is found before the page offers to apply, so there is one message, no
    // question, and no reply to script.
    name->setText("A|");
    select(a, Node::kCutFace);
    EXPECT_EQ(env.texts(),
              (std::vector<std::string>{"名前には次の文字は使えません。\n\n\u3000\u3000\u3000\\ / : * ? \" < > |"}))
        << "refused before any question";
    EXPECT_EQ(shownKey(), "Mode");

    name->setText("A2");
    env.messages.script({gui::IDNO});
    select(a, Node::kCutFace);
    EXPECT_EQ(env.texts().back(), kAskApply);
    // The field is reset, not just ignored, so coming back to the page later shows the stored
    // name.
    EXPECT_EQ(name->text(), "A") << "No puts the name back";
    EXPECT_EQ(shownKey(), "CutFace");
    EXPECT_EQ(a->GetProcessName(), "A");

    select(a, Node::kProcess);
    name->setText("");
    // An empty name is different from a forbidden character: the question comes first, and the
    // name is refused once the answer is Yes. The page then stays open.
    env.messages.script({gui::IDYES});
    select(a, Node::kTool);
    EXPECT_EQ(env.texts().back(), "工程名を入力してください。");
    EXPECT_EQ(shownKey(), "Mode");

    name->setText("Roughing");
    clickApply();
    EXPECT_EQ(a->GetProcessName(), "Roughing");
    // The tree item takes its text from the name, so Apply has to refresh it too.
    EXPECT_EQ(node(a, Node::kProcess)->item->text(0), "Roughing");
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(document.IsModified());
}

// ---- Path methods ----

TEST_F(DetailPagesTest, FinishingPageShowsTheContourMethodAndAppliesOnlyOtherMethods)
{
    // Mode 1 leads to the finishing page. The stored method is contour, so choosing contour again
    // is no change, while scanning turns on Apply and the list of start positions.
    TAVProcess* p = addProcess("F", 1);
    p->SetCutMethod(TAVProcess::CUTMETHOD_CONTOUR);
    // Cut type 4 together with the contour method is what the list shows as "Up Cut".
    p->SetCutType(TAVProcess::TAVPRO_CUTTYPE(4));
    p->SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(1));
    p->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(2));
    enter();
    select(p, Node::kPathType);
    ASSERT_EQ(shownKey(), "Finish");
    auto* page = this->page<CDetailPP10>("Finish");
    EXPECT_TRUE(control<QRadioButton>(page, CDetailPP10::kIdContour)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(page, CDetailPP10::kIdScan)->isChecked());
    EXPECT_EQ(listText(page, CDetailPP10::kIdCutSense), "Up Cut");
    EXPECT_EQ(listText(page, CDetailPP10::kIdScanAngleMode), "平面も");
    // "切削方向:" names the cut sense and stands on its row.
    int labels = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text() != "切削方向:")
            continue;
        ++labels;
        auto* cutSense = control<QComboBox>(page, CDetailPP10::kIdCutSense);
        EXPECT_EQ(label->buddy(), cutSense);
        // Both rectangles are mapped into the page's coordinates, since label and list may sit in
        // different parent widgets.
        const int middle = label->mapTo(page, label->rect().center()).y();
        const QRect list(cutSense->mapTo(page, QPoint(0, 0)), cutSense->size());
        EXPECT_TRUE(middle >= list.top() && middle <= list.bottom()) << middle << " beside " << list.top();
    }
    // Guards the loop above, whose checks would pass unnoticed if no label had the text.
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(page->PictureShown(), 161) << "the contour picture of the upper left corner";
    EXPECT_FALSE(control<QComboBox>(page, CDetailPP10::kIdStart)->isEnabled());
    click(page, CDetailPP10::kIdContour);
    EXPECT_FALSE(applyEnabled());
    click(page, CDetailPP10::kIdScan);
    EXPECT_TRUE(applyEnabled());
    EXPECT_TRUE(control<QComboBox>(page, CDetailPP10::kIdStart)->isEnabled());
    // The picture follows the method although the start position is still 2: 161 for contour, 146
    // for scanning.
    EXPECT_EQ(page->PictureShown(), 146);
}

// The two ways of storing a change ask differently. Apply asks about deleting the path, and No
// takes back the choice as well; leaving asks one combined question, and Yes stores the method and
// drops the path.
TEST_F(DetailPagesTest, PathMethodAskesAboutTheCalculatedPath)
{
    TAVProcess* p = addProcess("F", 1);
    p->SetCutMethod(TAVProcess::CUTMETHOD_CONTOUR);
    p->SetCutType(TAVProcess::TAVPRO_CUTTYPE(3));
    givePath(p, "F.ycl");
    enter();
    select(p, Node::kPathType);
    auto* page = this->page<CDetailPP10>("Finish");
    click(page, CDetailPP10::kIdOneWay);
    env.messages.script({gui::IDNO});
    clickApply();
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskClearPaths}));
    EXPECT_NE(p->GetCLPath(), nullptr) << "No keeps the path";
    EXPECT_EQ(p->GetCutMethod(), 3);
    EXPECT_TRUE(control<QRadioButton>(page, CDetailPP10::kIdContour)->isChecked()) << "and the controls";

    // Chosen again because the No before it has set the buttons back to contour.
    click(page, CDetailPP10::kIdOneWay);
    control<QComboBox>(page, CDetailPP10::kIdOneWayDirection)->setCurrentIndex(1);
    env.messages.script({gui::IDYES});
    select(p, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{kAskClearPaths, kAskApplyPath})) << "no 32855 on leaving";
    EXPECT_EQ(p->GetCutMethod(), 1);
    // Entry 1 of the direction list is stored as cut type 1.
    EXPECT_EQ(p->GetCutType(), 1);
    EXPECT_EQ(p->GetCLPath(), nullptr);
    EXPECT_EQ(node(p, Node::kPathType)->item->text(0), "走査線一方向") << "the item shows what was applied";
}

// The two entries of the direction list stand for cut types in reverse order: entry 0 writes 6 and
// entry 1 writes 5. The method stays at scanning, which is 0.
TEST_F(DetailPagesTest, RotaryPathPageWritesAxialAndAroundCutTypes)
{
    TAVProcess* p = addProcess("R", 0, /*rotary=*/true);
    p->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
    p->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(5));
    enter();
    select(p, Node::kPathType);
    ASSERT_EQ(shownKey(), "Round");
    auto* page = this->page<CDetailPP11>("Round");
    EXPECT_EQ(page->PictureShown(), CDetailPP11::kPictureRight);
    for (const auto& [entry, type] : {std::pair{0, 6}, std::pair{1, 5}}) {
        SCOPED_TRACE(entry);
        control<QComboBox>(page, CDetailPP11::kIdScanDirection)->setCurrentIndex(entry);
        clickApply();
        EXPECT_EQ(p->GetCutType(), type);
        EXPECT_EQ(p->GetCutMethod(), 0);
    }
}

// ---- Rotary cutting range ----

class RotaryRangeTest : public DetailPagesTest {
protected:
    // Gives every test the same start: X from -5 to 5, 0 to 90 degrees, heights 10 and 5. The
    // values are set before the page opens, because it loads them at that point.
    void SetUp() override
    {
        process = addProcess("R", 1, /*rotary=*/true);
        process->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
        process->SetLeftX(-5.0);
        process->SetRightX(5.0);
        process->SetStartAngle(0.0);
        process->SetEndAngle(90.0);
        process->SetCutDepth(TAVProcess::CUTDEPTH_OWN, -1);
        process->SetStartHeight(10.0, -1);
        process->SetEndHeight(5.0, -1);
        enter();
        select(process, Node::kCutRange);
        ASSERT_EQ(shownKey(), "CutPartR");
        range = page<CDetailPP13>("CutPartR");
        // Set after the page has loaded, to replace the box it found with fixed limits of -10 and
        // 10 in X.
        range->m_FrameBox = TPMBox3D(TPMVec3D(-10, -10, -5), TPMVec3D(10, 10, 5));
    }
    // Typing alone corrects nothing; the limits are applied when the field loses the focus.
    void typeInto(int id, const char* text)
    {
        edit(range, id)->setText(text);
        loseFocus(edit(range, id));
    }
    QString text(int id) { return edit(range, id)->text(); }

    TAVProcess* process = nullptr;
    CDetailPP13* range = nullptr;
};

// The cases build on each other, so their order matters. By the fifth the end angle is -720, and a
// start of 100 is pulled down to it. Likewise a right end of -7 stops at the left end, -5, before
// the left end itself is moved to the frame's -10.
TEST_F(RotaryRangeTest, EditsAreCorrectedIntoTheirLimitsWhenLeft)
{
    struct Case {
        int id;
        const char* typed;
        int checked;
        const char* expected;
    };
    const Case cases[] = {
        {CDetailPP13::kIdEndAngle, "800", CDetailPP13::kIdEndAngle, "720.00"},
        {CDetailPP13::kIdStartAngle, "750", CDetailPP13::kIdStartAngle, "720.00"},
        {CDetailPP13::kIdStartAngle, "-800", CDetailPP13::kIdStartAngle, "-720.00"},
        {CDetailPP13::kIdEndAngle, "-900", CDetailPP13::kIdEndAngle, "-720.00"},
        {CDetailPP13::kIdStartAngle, "100", CDetailPP13::kIdStartAngle, "-720.00"},
        {CDetailPP13::kIdRight, "-7", CDetailPP13::kIdRight, "-5.00"},
        {CDetailPP13::kIdLeft, "-30", CDetailPP13::kIdLeft, "-10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.id, c.typed);
        EXPECT_EQ(text(c.checked), c.expected);
    }
    EXPECT_TRUE(applyEnabled());
    clickApply();
    EXPECT_NEAR(process->GetLeftX(), -10.0, 1e-9);
    EXPECT_NEAR(process->GetRightX(), -5.0, 1e-9);
    EXPECT_DOUBLE_EQ(process->GetStartAngle(), -720.0);
    // Start and end may be equal; the correction prevents a start beyond the end, not an empty
    // range.
    EXPECT_DOUBLE_EQ(process->GetEndAngle(), -720.0);
}

// Follows one drag from press to release: 5 to -8 passes the left end at -5, so the old left
// becomes the right and the drag goes on with the left. -12 is held at -10, and the release at -9
// is what counts.
TEST_F(RotaryRangeTest, DraggingTheRightEndPastTheLeftSwapsThem)
{
    ASSERT_EQ(range->ViewMode(), 0);
    // The view's events reach the page through the panel.
    panel->OnViewLButtonDown(TPMVec3D(5.0, 0, 0), QPoint());
    ASSERT_TRUE(range->m_bButtonDown);
    // Index 0 is the right end and 1 the left.
    EXPECT_EQ(range->m_nPickIndex, 0);
    panel->OnViewMouseMove(TPMVec3D(-8.0, 0, 0), QPoint());
    EXPECT_EQ(text(CDetailPP13::kIdLeft), "-8.00");
    EXPECT_EQ(text(CDetailPP13::kIdRight), "-5.00");
    EXPECT_EQ(range->m_nPickIndex, 1) << "it goes on with the left end";
    panel->OnViewMouseMove(TPMVec3D(-12.0, 0, 0), QPoint());
    EXPECT_EQ(text(CDetailPP13::kIdLeft), "-10.00") << "held inside the frame";
    panel->OnViewLButtonUp(TPMVec3D(-9.0, 0, 0), QPoint());
    EXPECT_FALSE(range->m_bButtonDown);
    EXPECT_FALSE(range->m_bViewDrag);
    EXPECT_EQ(text(CDetailPP13::kIdLeft), "-9.00");
    EXPECT_TRUE(applyEnabled());
    EXPECT_TRUE(document.m_PickLineB.shown);
    // The line starts at the end that stays put and runs to the one being dragged.
    EXPECT_NEAR(document.m_PickLineB.p1.x, -5.0, 1e-9) << "from the right end";
    EXPECT_NEAR(document.m_PickLineB.p2.x, -9.0, 1e-9);
}

// With the whole work chosen the ends have no meaning, so a press exactly on the right end must
// not start a drag. Apply stores range 0.
TEST_F(RotaryRangeTest, TheWholeWorkNeverDrags)
{
    click(range, CDetailPP13::kIdWhole);
    EXPECT_FALSE(edit(range, CDetailPP13::kIdLeft)->isEnabled());
    range->OnViewLButtonDown(TPMVec3D(5.0, 0, 0), QPoint());
    range->OnViewMouseMove(TPMVec3D(0.0, 0, 0), QPoint());
    EXPECT_FALSE(range->m_bButtonDown);
    EXPECT_EQ(text(CDetailPP13::kIdRight), "5.00");
    clickApply();
    EXPECT_EQ(process->GetCutRange(), 0);
}

// From 0 to 360 degrees the arcs close into circles, yet the two lines joining them are still
// drawn.
TEST_F(RotaryRangeTest, AFullTurnIsTwoCirclesWithBothRadialLines)
{
    typeInto(CDetailPP13::kIdEndAngle, "360");
    range->SwitchToSideView();
    ASSERT_EQ(range->ViewMode(), 1);
    EXPECT_FALSE(document.m_PickLineB.shown) << "the X line goes in the side view";
    const auto& lines = range->SectorLines();
    for (int i : {0, 1}) {
        // Makes sure that front() and back() have points to return.
        ASSERT_GT(lines[i].size(), 8u);
        const TPMVec3D& first = lines[i].front();
        const TPMVec3D& last = lines[i].back();
        EXPECT_NEAR((first - last).Length(), 0.0, 1e-9) << "closed";
        const double radius = i == 0 ? 10.0 : 5.0;
        for (const TPMVec3D& point : lines[i]) {
            EXPECT_NEAR(point.x, 0.0, 1e-9) << "across the rotary axis";
            EXPECT_NEAR(std::hypot(point.y, point.z), radius, 0.011);
        }
    }
    ASSERT_EQ(lines[2].size(), 2u);
    ASSERT_EQ(lines[3].size(), 2u);
    // A radial line spans the two heights: 10 - 5 = 5.
    EXPECT_NEAR((lines[2][0] - lines[2][1]).Length(), 5.0, 1e-9);
    EXPECT_NEAR((lines[3][0] - lines[3][1]).Length(), 5.0, 1e-9);
    ASSERT_EQ(document.Overlays().size(), 4u);
    // Packed red-low: FF0000, 0000FF, FFFF00 and FF00FF as the page gives them.
    const std::uint32_t colours[] = {0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF};
    for (std::size_t i = 0; i < 4; ++i) {
        // The page keeps the ids of its overlays in drawing order, so that it can take away
        // exactly these later.
        EXPECT_EQ(document.Overlays()[i].listId, static_cast<std::uint32_t>(range->m_Overlays[i]));
        EXPECT_EQ(document.Overlays()[i].color, colours[i]);
        EXPECT_DOUBLE_EQ(document.Overlays()[i].width, 2.5);
    }
    select(process, Node::kTool);
    EXPECT_TRUE(document.Overlays().empty()) << "leaving takes the sector away";
    // An id of -1 means that nothing is drawn, so ids already removed are not kept.
    EXPECT_EQ(range->m_Overlays, (std::vector<int>{-1, -1, -1, -1}));
}

// ---- Cut face ----

class CutFaceTest : public DetailPagesTest {
protected:
    CDetailPP2* show(TAVProcess* process)
    {
        enter();
        select(process, Node::kCutFace);
        return page<CDetailPP2>("CutFace");
    }
    // Counts on the five button ids being consecutive from top to angle; the result is in that
    // order.
    std::vector<bool> enabledFaces(CDetailPP2* page)
    {
        std::vector<bool> out;
        for (int id = CDetailPP2::kIdTop; id <= CDetailPP2::kIdAngle; ++id)
            out.push_back(control<QRadioButton>(page, id)->isEnabled());
        return out;
    }
};

// Without a rotary unit just the top face is offered, and the answer 1 about the sides adds the
// second. Unit 7 gives these two by itself, unit 2 all five.
TEST_F(CutFaceTest, TheMachineAndTheSidesAnswerDecideTheFaces)
{
    struct Case {
        std::int32_t rotaryUnit;
        std::int32_t cutFace;
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {0, 0, {true, false, false, false, false}},
        {0, 1, {true, true, false, false, false}},
        {7, 0, {true, true, false, false, false}},
        {2, 0, {true, true, true, true, true}},
    };
    TAVProcess* p = addProcess("P", 0);
    auto* page = show(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotaryUnit);
        // Unit and answer change behind an open page, so OnSetActive is called by hand to make it
        // decide again.
        machine().rotation_id = c.rotaryUnit;
        CMillingChoice choice{0, 0, 1, c.cutFace, 1, 0};
        (void)document.SetMillingEnv(choice);
        ASSERT_TRUE(page->OnSetActive());
        EXPECT_EQ(enabledFaces(page), c.enabled);
    }
}

TEST_F(CutFaceTest, AnAngleOutsideATurnIsRefusedWithTheFocusOnIt)
{
    machine().rotation_id = 2;
    TAVProcess* p = addProcess("P", 0);
    auto* page = show(p);
    click(page, CDetailPP2::kIdAngle);
    // Apply has to stay on although the document's own flag is cleared: the two states are
    // separate.
    document.SetModifiedFlag(false);
    EXPECT_TRUE(applyEnabled());
    clickApply();
    EXPECT_EQ(p->GetCutFace(), 4);
    click(page, CDetailPP2::kIdAngle);
    // 400 lies outside 0 to 360, so Apply goes off at once. Leaving gives the message about the
    // range and no question, as there is nothing valid to store.
    edit(page, CDetailPP2::kIdAngleEdit)->setText("400");
    EXPECT_FALSE(applyEnabled());
    select(p, Node::kTool);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{" 0 から 360の範囲を入力してください。"}));
    EXPECT_EQ(shownKey(), "CutFace");
    EXPECT_EQ(page->window()->focusWidget(), edit(page, CDetailPP2::kIdAngleEdit));
}

// Front is the stored face 2, so clicking it changes nothing. Going to back stores face 3 together
// with the typed 30 degrees, although a fixed face was chosen.
TEST_F(CutFaceTest, TheSameFaceIsNoChangeAndTheAngleIsStoredWithAFixedFace)
{
    machine().rotation_id = 2;
    TAVProcess* p = addProcess("P", 0);
    p->SetCutFace(TAVProcess::TAVPRO_CUTFACE(2));
    auto* page = show(p);
    click(page, CDetailPP2::kIdFront);
    EXPECT_FALSE(applyEnabled());
    edit(page, CDetailPP2::kIdAngleEdit)->setText("30");
    click(page, CDetailPP2::kIdBack);
    clickApply();
    EXPECT_EQ(p->GetCutFace(), 3);
    EXPECT_DOUBLE_EQ(p->GetCutAngle(), 30.0);
    EXPECT_EQ(node(p, Node::kCutFace)->item->text(0), "背面");
}

TEST_F(CutFaceTest, AClampCollisionIsReportedAndThePageStillLetsGo)
{
    TAVProcess* p = addProcess("P", 0);
    TAVFile& job = *document.GetTAVFile();
    ASSERT_NE(job.GetWorkModel(), nullptr);
    TAVWorkModel& work = *job.GetWorkModel();
    // A cube of 10 centred on zero has its left side at X -5, where the clamp holds it. A frame
    // that goes further left therefore runs into the clamp.
    work.SetWorkSize(TPMVec3D(10.0, 10.0, 10.0));
    work.SetWorkCenter(TPMVec3D(0.0, 0.0, 0.0));
    work.SetIsClamp(true);
    work.SetWorkClampType(TAVWorkModel::TAV_CLAMP_LEFT);
    p->SetMolderFlask(new TAVMolderFlask());
    p->UpdateMolderFlask(&job);
    // Checks the set-up itself: without this overlap there would be nothing to report.
    ASSERT_LT(p->GetMolderFlask()->GetDspMinMax().GetMin().x, -5.0) << "the frame reaches into the clamp";
    (void)show(p);
    select(p, Node::kTool);
    // The collision is a notice and not a refusal: one message appears and the tool page still
    // opens.
    EXPECT_EQ(env.texts(), (std::vector<std::string>{
                               "型枠（ツールの進入範囲）がクランプ部に重なります。\n型枠の範囲を狭くしてください。"}));
    EXPECT_EQ(shownKey(), "Tool");
}

} // namespace
