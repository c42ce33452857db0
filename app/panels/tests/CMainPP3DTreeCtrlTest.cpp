// The process tree: which items each kind of process gets and what they say, the detail page each
// item leads to, how items open again after a rebuild, deleting and moving processes, a refused
// page switch, and renaming a process in place.
#include "app/panels/CMainPP3DTreeCtrl.h"

#include "app/gui/DialogResult.h"
#include "app/panels/CDetailPP1.h"
#include "app/panels/tests/DetailTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

using Node = ProcessTreeNode;

// The tests read the tree from two sides: the items as the user sees them and the ProcessTreeNode
// behind each one. Selecting an item moves the panel set's current process and the detail page
// along with it, and a refusing page must leave all three where they were. Rebuilding may replace
// items, so the tests look nodes up again by process and kind instead of keeping old pointers
// across a rebuild.
class CMainPP3DTreeCtrlTest : public app::test::DetailTest {
protected:
    /// Every item as "<depth><label>|<page key>", in tree order.
    std::vector<std::string> outline()
    {
        std::vector<std::string> out;
        // A std::function rather than a plain lambda, because the walk has to call itself by name
        // for the children.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            // Each item carries the address of its node as an integer under kNodeRole. It is used
            // without a null check, so an item inserted without its node would crash the walk.
            auto* n = reinterpret_cast<Node*>(item->data(0, CMainPP3DTreeCtrl::kNodeRole).value<quintptr>());
            // One '>' per level: the frame item below the cut face of process R comes out as
            // ">>型枠|Frame".
            out.push_back(std::string(static_cast<std::size_t>(depth), '>') + item->text(0).toStdString() + "|" +
                          CMainPP3DTreeCtrl::PageKeyOf(*n));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            walk(tree().topLevelItem(i), 0);
        return out;
    }
    std::string label(TAVProcess* process, int kind) { return node(process, kind)->item->text(0).toStdString(); }
};

TEST_F(CMainPP3DTreeCtrlTest, EachKindOfProcessGetsItsItemsAndPages)
{
    // Settings are made before enter(), because the tree takes its items and labels from the
    // processes as they are on entry.
    TAVProcess* rough = addProcess("R", 0);
    rough->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(2));
    rough->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(0));
    // The rotary process has no cut face item, so its frame moves up one level. Its cutting range
    // and path type also lead to pages of their own, CutPartR and Round.
    TAVProcess* rotary = addProcess("T", 1, /*rotary=*/true);
    rotary->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
    rotary->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
    rotary->SetToolType(TAVProcess::TOOLTYPE_BALL);
    // A drilling process shows hole positions where the others have a cutting range, has no path
    // type item, and uses ConditionHole for its cutting conditions.
    TAVProcess* drill = addProcess("D", 2);
    drill->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(4));
    enter();
    EXPECT_EQ(outline(), (std::vector<std::string>{
                             "R|Mode",
                             ">上面|CutFace",
                             ">>型枠|Frame",
                             ">全て  (切削範囲)|CutPart",
                             ">全て  (深さ)|CutHight",
                             ">Flat|Tool",
                             ">等高線|Rough",
                             ">切削条件|Condition",
                             "T|Mode",
                             ">型枠|Frame",
                             ">一部 (切削範囲)|CutPartR",
                             ">全て  (深さ)|CutHight",
                             ">Ball|Tool",
                             ">走査線往復|Round",
                             ">切削条件|Condition",
                             "D|Mode",
                             ">上面|CutFace",
                             ">穴位置[ 1/ 1]|CutPosition",
                             ">全て  (深さ)|CutHight",
                             ">Drill|Tool",
                             ">切削条件|ConditionHole",
                         }));
    EXPECT_EQ(shownKey(), "Mode") << "entering selects the first process";
    select(rotary, Node::kCutRange);
    EXPECT_EQ(shownKey(), "CutPartR");
    select(rotary, Node::kPathType);
    EXPECT_EQ(shownKey(), "Round");
    // The same kind of item as for the rotary process above leads to CutPart here: the page
    // depends on the process as well as on the item.
    select(rough, Node::kCutRange);
    EXPECT_EQ(shownKey(), "CutPart");
}

TEST_F(CMainPP3DTreeCtrlTest, LabelsFollowTheSettings)
{
    TAVProcess* p = addProcess("P", 1);
    TAVProcess* d = addProcess("D", 2);
    enter();
    struct Case {
        std::function<void()> change;
        TAVProcess* process;
        int kind;
        const char* label;
    };
    TAVProcess::TAVPRO_REGION_INFO region;
    TAVProcess::TAVPRO_POSITION_INFO hole;
    // The cases run from top to bottom on the same two processes and their changes add up. The
    // last two show it: the depth set for hole 0 gives "一部", and moving to index 5, which no hole
    // has, falls back to "全て".
    const Case cases[] = {
        {[&] { p->SetCutFace(TAVProcess::TAVPRO_CUTFACE(4)), p->SetOptAngle(5.5); }, p, Node::kCutFace, " 5.50deg"},
        {[&] { p->SetCutFace(TAVProcess::TAVPRO_CUTFACE(1)); }, p, Node::kCutFace, "下面"},
        {[&] { p->SetCutFace(TAVProcess::TAVPRO_CUTFACE(7)); }, p, Node::kCutFace, "CUT SURF"},
        {[&] {
             p->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
             // Together with the region already there, the two new ones make three. Index 1 is
             // counted from zero but shown from one, which gives "[ 2/ 3]".
             p->CreateNewBoxRegion(region);
             p->CreateNewBoxRegion(region);
             p->SetCurrentRegionIdx(1);
         },
         p, Node::kCutRange, "一部 (切削範囲)[ 2/ 3]"},
        {[&] { p->SetCutDepth(TAVProcess::CUTDEPTH_ZERO, -1); }, p, Node::kDepth, "一部 (深さ)"},
        {[&] { p->SetCutMethod(TAVProcess::CUTMETHOD_CONTOUR), p->SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(2)); },
         p, Node::kPathType, "等高線＋走査線"},
        {[&] { p->SetCutMethod(TAVProcess::CUTMETHOD_ONEWAY); }, p, Node::kPathType, "走査線一方向"},
        {[&] { p->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(9)); }, p, Node::kTool, ""},
        {[&] { d->CreateNewHole(hole), d->SetCurrentHoleIndex(0); }, d, Node::kHoles, "穴位置[ 1/ 2]"},
        {[&] { d->SetHoleCutDepth(TAVProcess::CUTDEPTH_OWN, -1); }, d, Node::kDepth, "一部 (深さ)"},
        {[&] { d->SetCurrentHoleIndex(5); }, d, Node::kDepth, "全て  (深さ)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        // Labels are not refreshed by the setters, so the item is updated by hand. With false only
        // this item is redone.
        tree().UpdateItem(node(c.process, c.kind), false);
        EXPECT_EQ(label(c.process, c.kind), c.label);
    }
    p->SetOutPutFlag(false);
    // With true the process item above is redone too. The output flag shows there, as image 0 and
    // state image 3, and not on the tool item passed in.
    tree().UpdateItem(node(p, Node::kTool), /*withProcessItem=*/true);
    EXPECT_EQ(node(p, Node::kProcess)->item->data(0, CMainPP3DTreeCtrl::kImageRole).toInt(), 0);
    EXPECT_EQ(node(p, Node::kProcess)->item->data(0, CMainPP3DTreeCtrl::kStateImageRole).toInt(), 3);
}

TEST_F(CMainPP3DTreeCtrlTest, ItemsOpenAfterARebuildByHowTheyWereLastSelected)
{
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 0);
    TAVProcess* c = addProcess("C", 0);
    enter();
    // The key press must reach the tree as the widget with the focus.
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Down);
    ASSERT_EQ(tree().CurrentNode(), node(b, Node::kProcess)) << "A is collapsed: down goes to B";
    // The rectangle is taken right before the click, as an item opened or closed in between would
    // move C to another place.
    const QRect cRect = tree().visualItemRect(node(c, Node::kProcess)->item);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, cRect.center());
    ASSERT_EQ(tree().CurrentNode(), node(c, Node::kProcess));
    // The three processes were reached in three ways: A was selected by entering the panel, B with
    // the arrow key and C with the mouse. The code of each stays with its node after the selection
    // has moved on.
    EXPECT_EQ(node(a, Node::kProcess)->expandCode, CMainPP3DTreeCtrl::kByProgram);
    EXPECT_EQ(node(b, Node::kProcess)->expandCode, CMainPP3DTreeCtrl::kByKeyboard);
    EXPECT_EQ(node(c, Node::kProcess)->expandCode, CMainPP3DTreeCtrl::kByMouse);
    // A and C are opened by hand to show that the rebuild does not go by what is open now. Only
    // the code counts: B, reached by keyboard, opens, while A and C come back closed.
    for (TAVProcess* p : {a, c})
        node(p, Node::kProcess)->item->setExpanded(true);
    tree().RebuildTree();
    EXPECT_FALSE(node(a, Node::kProcess)->item->isExpanded()) << "as inserted";
    EXPECT_TRUE(node(b, Node::kProcess)->item->isExpanded());
    EXPECT_FALSE(node(c, Node::kProcess)->item->isExpanded());
    // Opening and selection are separate matters: C returns closed but is still the current item,
    // in the tree and in the panel set.
    EXPECT_EQ(tree().CurrentNode(), node(c, Node::kProcess)) << "the current item survives the rebuild";
    EXPECT_EQ(set.GetCurrentProcess(), c);
}

TEST_F(CMainPP3DTreeCtrlTest, DeletingTheLastProcessEmptiesTheTreeAndResetsTheNumbers)
{
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 1);
    (void)project().GetProcIndex(TAVProject::Rough);
    (void)project().GetProcNameIndex(TAVProject::Finish);
    enter();
    // A sub-item is selected on purpose: deleting from there removes the whole process it belongs
    // to.
    select(b, Node::kTool);
    // Only one reply is scripted, for the first attempt. The second attempt asks again, as the two
    // recorded texts show, and goes through on the reply the rig gives by itself.
    env.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(tree().DeleteCurrentProcess());
    EXPECT_EQ(project().GetProcessNumber(), 2);
    EXPECT_TRUE(tree().DeleteCurrentProcess());
    EXPECT_EQ(env.texts(),
              (std::vector<std::string>{"工程を削除します。よろしいですか？", "工程を削除します。よろしいですか？"}));
    ASSERT_EQ(project().GetProcessNumber(), 1);
    EXPECT_EQ(project().GetProcess(0), a);
    EXPECT_EQ(tree().CurrentNode(), node(a, Node::kProcess)) << "the first process is selected";
    EXPECT_EQ(shownKey(), "Mode");
    EXPECT_TRUE(tree().DeleteCurrentProcess());
    EXPECT_EQ(tree().topLevelItemCount(), 0);
    EXPECT_TRUE(tree().Groups().empty());
    EXPECT_EQ(tree().CurrentNode(), nullptr);
    // Tree, panel set and page must all let go of the deleted process; a current item left behind
    // would point to a node that no longer exists.
    EXPECT_EQ(set.GetCurrentItem(), nullptr);
    EXPECT_EQ(shownKey(), "Blank");
    // The numbers taken before entering are forgotten only now that the job is empty. A new
    // process can start at 0 again without meeting the files or names of an older one.
    EXPECT_EQ(project().GetProcIndex(TAVProject::Rough), 0) << "the numbers start again";
    EXPECT_EQ(project().GetProcNameIndex(TAVProject::Finish), 0);
    EXPECT_FALSE(tree().DeleteCurrentProcess()) << "nothing selected";
}

TEST_F(CMainPP3DTreeCtrlTest, AProcessRemovedElsewhereLeavesNoNodeBehind)
{
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 0);
    enter();
    select(b, Node::kTool);
    // The project drops the process while the tree still has nodes for it, one of them selected.
    // Until RebuildTree() has run, those nodes must not be used.
    project().Remove(b);
    tree().RebuildTree();
    EXPECT_EQ(tree().Groups().size(), 1u);
    // The selected process is gone, so the selection falls back to the first one left.
    EXPECT_EQ(tree().CurrentNode(), node(a, Node::kProcess));
    EXPECT_EQ(set.GetCurrentProcess(), a);
    EXPECT_TRUE(tree().DeleteCurrentProcess());
    EXPECT_EQ(shownKey(), "Blank") << "the last group went";
}

TEST_F(CMainPP3DTreeCtrlTest, MovingPastEitherEndChangesNothing)
{
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 1);
    enter();
    // The item's address is the evidence: a rebuild makes new items, so the same pointer
    // afterwards means the refused move did not touch the tree.
    QTreeWidgetItem* before = node(a, Node::kProcess)->item;
    EXPECT_FALSE(tree().MoveCurrentProcessUp());
    EXPECT_EQ(node(a, Node::kProcess)->item, before) << "not rebuilt";
    EXPECT_TRUE(tree().MoveCurrentProcessDown());
    EXPECT_EQ(project().GetProcess(0), b);
    EXPECT_EQ(tree().topLevelItem(1)->text(0), "A");
    // After a real move the selection follows the process to its new place, so repeated moves keep
    // carrying the same process.
    EXPECT_EQ(tree().CurrentNode(), node(a, Node::kProcess));
    EXPECT_FALSE(tree().MoveCurrentProcessDown());
    EXPECT_TRUE(tree().MoveCurrentProcessUp());
    EXPECT_EQ(project().GetProcess(0), a);
}

TEST_F(CMainPP3DTreeCtrlTest, ARefusedPageSwitchSnapsTheSelectionBack)
{
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 0);
    enter();
    // '?' is not allowed in a process name, so the name page refuses to be left and says why.
    control<QLineEdit>(page<CDetailPP1>("Mode"), CDetailPP1::kIdName)->setText("A?");
    select(b, Node::kProcess);
    // Putting the selection back is a change of selection too. If it were handled like the user's
    // own, the page would be asked again and a second message would follow.
    EXPECT_EQ(env.texts().size(), 1u) << "one message, no second round";
    EXPECT_EQ(tree().currentItem(), node(a, Node::kProcess)->item);
    EXPECT_EQ(tree().CurrentNode(), node(a, Node::kProcess));
    EXPECT_EQ(set.GetCurrentProcess(), a);
    // The item left was the process item itself, so item and sub-item are the same node again and
    // not one from B.
    EXPECT_EQ(set.GetCurrentSubItem(), set.GetCurrentItem());
    EXPECT_EQ(shownKey(), "Mode");
}

TEST_F(CMainPP3DTreeCtrlTest, ARefusedClickLeavesTheHighlightOnTheItemLeft)
{
    // The click selects the item it hit after the page refused the switch: the highlight must
    // still come back to the item whose page stays.
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 0);
    enter();
    control<QLineEdit>(page<CDetailPP1>("Mode"), CDetailPP1::kIdName)->setText("A?");
    QTreeWidgetItem* clicked = node(b, Node::kProcess)->item;
    // The click goes to a viewport position, so the item has to be scrolled into view before its
    // rectangle is of use.
    tree().scrollToItem(clicked);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(clicked).center());
    // The highlight is corrected only after the click has been handled, so the event loop needs
    // time to run before the check.
    QTest::qWait(20);
    EXPECT_EQ(env.texts().size(), 1u) << "one message, no second round";
    EXPECT_EQ(tree().currentItem(), node(a, Node::kProcess)->item);
    // Qt keeps the current item and the selected items apart. Checking currentItem() alone would
    // pass while B was still painted as selected.
    const QList<QTreeWidgetItem*> highlighted = tree().selectedItems();
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted.front(), node(a, Node::kProcess)->item);
    EXPECT_EQ(shownKey(), "Mode");
}

TEST_F(CMainPP3DTreeCtrlTest, RenamingInPlaceRefusesForbiddenAndTakenNames)
{
    TAVProcess* a = addProcess("A", 0);
    (void)addProcess("B", 0);
    enter();
    QTreeWidgetItem* item = node(a, Node::kProcess)->item;
    const auto rename = [&](const QString& text) {
        tree().editItem(item);
        // While an item is being edited, Qt places the line edit inside the tree's viewport, which
        // is where it is found.
        auto* editor = tree().viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(tree().IsEditingLabel());
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits through a queued call, the refusal follows in another.
        QApplication::processEvents();
        QApplication::processEvents();
        // Qt deletes a closed editor later, and processEvents() does not by itself guarantee that.
        // Sending the deferred deletes here keeps the next rename from finding the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(tree().IsEditingLabel());
    };
    rename("B");
    rename("A*");
    EXPECT_EQ(env.texts(), (std::vector<std::string>{
                               "この工程名はすでに使用されています。",
                               "名前には次の文字は使えません。\n\n\u3000\u3000\u3000\\ / : * ? \" < > |",
                           }));
    // Both refusals left the old name in the item as well as in the process; if only one were
    // restored, tree and job would disagree.
    EXPECT_EQ(item->text(0), "A");
    EXPECT_EQ(a->GetProcessName(), "A");
    // Confirming the name the process already has must not count as taken. The number of messages
    // stays at 2 over this rename and the next.
    rename("A");
    rename("表面ソフト");
    EXPECT_EQ(env.texts().size(), 2u);
    EXPECT_EQ(a->GetProcessName(), "表面ソフト");
    EXPECT_EQ(item->text(0), "表面ソフト");
    EXPECT_EQ(control<QLineEdit>(page<CDetailPP1>("Mode"), CDetailPP1::kIdName)->text(), "表面ソフト")
        << "the shown name page follows";
    // Only process items carry a name of their own. Others are refused twice, by the item's flags
    // and by OnBeginLabelEdit().
    const ProcessTreeNode* face = node(a, Node::kCutFace);
    EXPECT_FALSE(face->item->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(tree().OnBeginLabelEdit(face->item));
}

TEST_F(CMainPP3DTreeCtrlTest, TheDocumentKnowsWhileTheTreeHasTheFocus)
{
    (void)addProcess("A", 0);
    enter();
    // The focus events are sent straight to the tree, so the result does not depend on whether the
    // test's window is active.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&tree(), &in);
    EXPECT_TRUE(document.m_bDetailTreeFocused) << "Delete now deletes the selected process";
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&tree(), &out);
    EXPECT_FALSE(document.m_bDetailTreeFocused);
}

TEST_F(CMainPP3DTreeCtrlTest, AKeyDuringARenameIsTheEditorsAndEndsNothing)
{
    TAVProcess* a = addProcess("A", 0);
    enter();
    QTreeWidgetItem* item = node(a, Node::kProcess)->item;
    tree().editItem(item);
    ASSERT_TRUE(tree().IsEditingLabel());
    // The key goes to the tree itself, not to the editor, as a Delete shortcut meant for the
    // selected process would. It must neither end the rename nor delete the process.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&tree(), &press);
    EXPECT_TRUE(tree().IsEditingLabel());
    EXPECT_EQ(a->GetProcessName(), "A");
    auto* editor = tree().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(tree().IsEditingLabel());
    EXPECT_EQ(item->text(0), "A");
    // Deleting a process asks first, so an empty message list also shows that no deletion was
    // started.
    EXPECT_TRUE(env.texts().empty());
}

} // namespace
