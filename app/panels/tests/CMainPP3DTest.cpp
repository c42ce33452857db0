// The Detail panel's buttons and the new-process dialog: adding a process through the dialog,
// copies and their names and files, switching output, moving, closing, the numbers the dialog
// holds and gives back, and its checks of kind and name.
#include "app/panels/CMainPP3D.h"

#include "app/gui/DialogResult.h"
#include "app/document/BusyGate.h"
#include "app/panels/CDetailPP1.h"
#include "app/panels/CNewProcessDialog.h"
#include "app/panels/tests/DetailTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <functional>

namespace {

using Node = ProcessTreeNode;

// The tests call the panel's button handlers or click its buttons, with a script taking the place
// of the user in the new-process dialog. What a handler did is then read from the project's list,
// the tree, the page shown and the document's flags. The numbers used for file names and process
// names are watched as well, because an abandoned dialog must not use any up.
class CMainPP3DTest : public app::test::DetailTest {
protected:
    /// Block stock, top side: drilling is offered.
    void blockStock()
    {
        // Against the cylinder choice further down, the third and fourth values differ: 1 and 0
        // here for a block cut from the top, 0 and -1 there for a cylinder, which has no side to
        // answer.
        CMillingChoice choice{0, 0, 1, 0, 1, 0};
        (void)document.SetMillingEnv(choice);
    }
    /// The next dialog: `script` runs on it, then its result is returned.
    void onDialog(std::function<int(CNewProcessDialog&)> script) { panel->SetDialogRunner(std::move(script)); }
    // click() runs the dialog's own handlers as a user's click would, including the change of the
    // proposed name, but does nothing on a disabled button.
    static void choose(CNewProcessDialog& dialog, int radio) { gui::control<QRadioButton>(&dialog, radio)->click(); }
    static QLineEdit* nameEdit(CNewProcessDialog& dialog)
    {
        return gui::control<QLineEdit>(&dialog, CNewProcessDialog::kIdName);
    }
    // Returns the next free numbers of the three kinds: the first three entries are the file
    // numbers, the last three the name numbers, each in the order roughing, finishing, drilling.
    std::array<std::int32_t, 6> counters()
    {
        std::array<std::int32_t, 6> out{};
        for (int k = 0; k < 3; ++k) {
            const auto kind = static_cast<TAVProject::ProcType>(k);
            out[static_cast<std::size_t>(k)] = project().GetProcIndex(kind);
            out[static_cast<std::size_t>(k + 3)] = project().GetProcNameIndex(kind);
            // Asking for a number uses it up, so both are handed back at once. Without this, each
            // call of counters() would itself change what the next one reports.
            project().DecrementProcIndex(kind);
            project().DecrementProcNameIndex(kind);
        }
        return out;
    }
};

TEST_F(CMainPP3DTest, ANewProcessInAnEmptyJobIsTheOnlyItemWithItsNamePage)
{
    blockStock();
    enter();
    EXPECT_EQ(ModalDepth(), 1) << "the panel holds the busy gate once";
    EXPECT_EQ(document.m_nCurrentStep, CMainPP3D::kActivePanelCode);
    std::string keyWhileOpen;
    // The lambda runs inside OnAddProcess(), so the page key it stores is the one shown while the
    // dialog is open. The process does not exist yet at that moment and the empty job shows
    // "Blank".
    onDialog([&](CNewProcessDialog& dialog) {
        keyWhileOpen = shownKey();
        choose(dialog, CNewProcessDialog::kIdFinish);
        dialog.OnOK();
        return dialog.result();
    });
    panel->OnAddProcess();
    EXPECT_EQ(keyWhileOpen, "Blank");
    ASSERT_EQ(project().GetProcessNumber(), 1);
    TAVProcess* process = project().GetProcess(0);
    EXPECT_EQ(process->GetProcessName(), "仕上げ1");
    EXPECT_EQ(process->GetCutMode(), 1);
    EXPECT_EQ(tree().topLevelItemCount(), 1);
    // The new process is selected at once, which is what brings up its name page with the accepted
    // name.
    EXPECT_EQ(tree().CurrentNode(), node(process, Node::kProcess));
    EXPECT_EQ(shownKey(), "Mode");
    EXPECT_EQ(control<QLineEdit>(page<CDetailPP1>("Mode"), CDetailPP1::kIdName)->text(), "仕上げ1");
    EXPECT_TRUE(document.IsModified());
    // The dialog starts on roughing and holds numbers for it. Changing to finishing must return
    // them, so only entries 1 and 4, the file and name number of finishing, have moved on.
    EXPECT_EQ(counters(), (std::array<std::int32_t, 6>{0, 1, 0, 0, 1, 0})) << "only the kind chosen keeps its number";
    ASSERT_TRUE(set.SetActive("3rd"));
    // Leaving the panel releases the busy gate; a depth that stayed at 1 would keep the program
    // busy after the panel is gone.
    EXPECT_EQ(ModalDepth(), 0);
}

TEST_F(CMainPP3DTest, ADrillTooShortForTheHoleOfANewProcessIsSaid)
{
    // The only drill reaches 6 mm; the hole goes through the 10 mm model.
    CTAVdbTool drill;
    drill.m_strName = "drill 2";
    // Tool type 4 is the drill, the same value the process tree labels "Drill".
    drill.m_nType = 4;
    drill.m_nUserDef = 1;
    drill.m_lfDiameter = 2.0;
    drill.m_lfBladeLength = 6.0;
    (void)db.AddNewTool(drill, /*addToMyTools=*/true);
    CTAVdbCondition condition;
    // The condition ties the drill to the job's material. A tool without one is listed but not
    // enabled, and the drilling process could not be given it.
    condition.m_aKey = CTAVdbConditionKey(drill.m_uuid, material);
    for (auto& value : condition.m_aValue)
        value.m_lfFeed = 50.0;
    (void)db.AddNewCondition(condition);
    blockStock();
    enter();
    onDialog([&](CNewProcessDialog& dialog) {
        choose(dialog, CNewProcessDialog::kIdDrill);
        dialog.OnOK();
        return dialog.result();
    });
    panel->OnAddProcess();
    ASSERT_EQ(project().GetProcessNumber(), 1);
    const TAVProcess* process = project().GetProcess(0);
    ASSERT_EQ(process->GetToolName(), "drill 2");
    ASSERT_FALSE(env.texts().empty());
    // Only this line is looked for, since the message may carry more text around it. Blade length
    // and depth appear with two decimals: 6.00 mm of blade against a hole 10.00 mm deep.
    EXPECT_NE(env.texts().back().find("「" + process->GetProcessName() +
                                      "」: ツール「drill 2」の刃長 6.00 mm、深さ 10.00 mm\n"),
              std::string::npos)
        << env.texts().back();

    // A milling process whose tool reaches is added without a word.
    const std::size_t before = env.texts().size();
    onDialog([&](CNewProcessDialog& dialog) {
        choose(dialog, CNewProcessDialog::kIdRough);
        dialog.OnOK();
        return dialog.result();
    });
    panel->OnAddProcess();
    EXPECT_EQ(env.texts().size(), before);
}

TEST_F(CMainPP3DTest, CancellingTheDialogGivesEveryNumberBack)
{
    blockStock();
    // The process and the two numbers taken here move the counters away from zero. A cancel that
    // simply reset them would pass on fresh counters but fails on these.
    addProcess("A", 0);
    (void)project().GetProcIndex(TAVProject::Rough);
    (void)project().GetProcNameIndex(TAVProject::Drill);
    const auto before = counters();
    enter();
    // Goes through all three kinds before cancelling, because each change returns the numbers of
    // the old kind and takes those of the new one. A single lost or doubled return shows in the
    // comparison.
    onDialog([&](CNewProcessDialog& dialog) {
        choose(dialog, CNewProcessDialog::kIdDrill);
        choose(dialog, CNewProcessDialog::kIdFinish);
        choose(dialog, CNewProcessDialog::kIdRough);
        return static_cast<int>(gui::IDCANCEL);
    });
    panel->OnAddProcess();
    EXPECT_EQ(counters(), before);
    EXPECT_EQ(project().GetProcessNumber(), 1);
}

TEST_F(CMainPP3DTest, TheDialogProposesNumberedNamesAndChecksKindAndName)
{
    blockStock();
    addProcess("Face", 0);
    // Starts the name numbers again, so the first proposal is certain to carry a 1 whatever
    // addProcess() did.
    project().ResetAllProcNameIndex();
    CNewProcessDialog dialog(&document);
    EXPECT_EQ(nameEdit(dialog)->text(), "荒削り1");
    // Typed text is overwritten only by a real change of kind; clicking the kind already chosen is
    // no change and must not cost the user the name.
    nameEdit(dialog)->setText("typed");
    choose(dialog, CNewProcessDialog::kIdFinish);
    EXPECT_EQ(nameEdit(dialog)->text(), "仕上げ1") << "another kind replaces what was typed";
    nameEdit(dialog)->setText("typed");
    choose(dialog, CNewProcessDialog::kIdFinish);
    EXPECT_EQ(nameEdit(dialog)->text(), "typed") << "the same kind leaves it";

    struct Case {
        int kind;
        const char* name;
        const char* message; // empty: accepted
    };
    // "Face" is refused because the process added above has that name, while "face" passes: names
    // are compared with case. The accepted case stands last, so its OK result cannot be mistaken
    // for the outcome of a refused one.
    const Case cases[] = {
        {CNewProcessDialog::kIdDrill, "Drill",
         "工程で使えるツールが1本もありません。\nドリルをマイツールに登録してください。"},
        {CNewProcessDialog::kIdRough, "", "工程名を入力してください。"},
        {CNewProcessDialog::kIdRough, "a<b", "名前には次の文字は使えません。\n\n\u3000\u3000\u3000\\ / : * ? \" < > |"},
        {CNewProcessDialog::kIdRough, "Face", "この工程名はすでに使用されています。"},
        {CNewProcessDialog::kIdRough, "face", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = env.texts().size();
        // The kind is set before the name, since choosing another kind replaces the text in the
        // name field.
        choose(dialog, c.kind);
        nameEdit(dialog)->setText(c.name);
        dialog.OnOK();
        if (*c.message == '\0') {
            EXPECT_EQ(dialog.result(), gui::IDOK);
            EXPECT_EQ(env.texts().size(), shown);
        } else {
            // A refusal shows exactly one message and leaves the dialog without an OK result, so
            // the user can correct the entry.
            EXPECT_NE(dialog.result(), gui::IDOK);
            ASSERT_EQ(env.texts().size(), shown + 1);
            EXPECT_EQ(env.texts().back(), c.message);
        }
    }
}

TEST_F(CMainPP3DTest, CylinderStockOffersNoDrilling)
{
    // Work shape 0 with side -1 is the cylinder. Both the drill button and its picture are
    // disabled, and roughing is the kind chosen at the start.
    CMillingChoice choice{0, 0, 0, -1, 1, 0};
    (void)document.SetMillingEnv(choice);
    CNewProcessDialog dialog(&document);
    EXPECT_FALSE(control<QRadioButton>(&dialog, CNewProcessDialog::kIdDrill)->isEnabled());
    EXPECT_FALSE(control<QWidget>(&dialog, CNewProcessDialog::kIdPictureDrill)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(&dialog, CNewProcessDialog::kIdRough)->isChecked());
}

TEST_F(CMainPP3DTest, CopiesGoBehindTheirSourceWithPrefixedNamesAndOwnFiles)
{
    // Two roughing file numbers, 0 and 1, are used up below, so the first copy gets ROUGH002 and
    // the second ROUGH003.
    TAVProcess* a = addProcess("A", 0);
    TAVProcess* b = addProcess("B", 1);
    (void)project().GetProcIndex(TAVProject::Rough);
    (void)project().GetProcIndex(TAVProject::Rough);
    enter();
    // Entering has selected the first process, so this copies A and gives "A, コピー～A, B".
    panel->OnCopyProcess();
    // The first copy took the selection, so A is selected again. Its second copy goes directly
    // behind A, in front of the older copy, and gets the prefix twice because "コピー～A" is already
    // taken.
    select(a, Node::kProcess);
    panel->OnCopyProcess();
    ASSERT_EQ(project().GetProcessNumber(), 4);
    const std::vector<std::string> names = {
        project().GetProcess(0)->GetProcessName(), project().GetProcess(1)->GetProcessName(),
        project().GetProcess(2)->GetProcessName(), project().GetProcess(3)->GetProcessName()};
    EXPECT_EQ(names, (std::vector<std::string>{"A", "コピー～コピー～A", "コピー～A", "B"}));
    TAVProcess* second = project().GetProcess(1);
    // Position and file number run opposite ways here: the older copy now stands at index 2 with
    // file 002, the newer at index 1 with 003.
    EXPECT_EQ(std::filesystem::path(project().GetProcess(2)->GetYCLFileName()).filename(), "ROUGH002.ycl");
    EXPECT_EQ(std::filesystem::path(second->GetYCLFileName()).filename(), "ROUGH003.ycl");
    EXPECT_EQ(std::filesystem::path(second->GetYLKFileName()).filename(), "ROUGH003.ylk");
    EXPECT_EQ(std::filesystem::path(second->GetPrnFileName()).filename(), "ROUGH003.prn");
    EXPECT_EQ(tree().CurrentNode(), node(second, Node::kProcess));
    EXPECT_EQ(tree().topLevelItem(1)->text(0).toStdString(), "コピー～コピー～A");
    EXPECT_TRUE(document.IsModified());
    (void)b;
}

TEST_F(CMainPP3DTest, MovingPastAnEndLeavesTheJobUnmodifiedButTheSimulationStale)
{
    addProcess("A", 0);
    TAVProcess* b = addProcess("B", 0);
    enter();
    // The first case relies on the selection made on entry, process A at the top, and so needs no
    // select(). The second selects B at the bottom.
    const struct {
        std::function<void()> button;
        TAVProcess* selected;
    } cases[] = {{[this] { panel->OnMoveProcessUp(); }, nullptr}, {[this] { panel->OnMoveProcessDown(); }, b}};
    for (const auto& c : cases) {
        if (c.selected != nullptr)
            select(c.selected, Node::kProcess);
        // Both flags are cleared before each press, so what is read afterwards was set by that
        // press alone.
        document.SetModifiedFlag(false);
        document.GetTAVFile()->SetCreateSimMode(false);
        c.button();
        EXPECT_FALSE(document.IsModified());
        EXPECT_TRUE(document.GetTAVFile()->IsCreateSimModel());
        EXPECT_EQ(project().GetProcess(1), b);
    }
}

TEST_F(CMainPP3DTest, SwitchingOutputOffAndOnForgetsTheTotalTime)
{
    TAVProcess* a = addProcess("A", 0);
    // A stored total no longer holds once the set of output processes changes. It goes to -1 and
    // stays there even after the second click has restored the output.
    project().SaveTotalTime(1200);
    enter();
    // Cleared here so that the modified flag checked at the end can only come from the two clicks.
    document.SetModifiedFlag(false);
    gui::control<QPushButton>(panel, CMainPP3D::kIdToggleOutput)->click();
    EXPECT_FALSE(a->GetOutPutFlag());
    EXPECT_EQ(node(a, Node::kProcess)->item->data(0, CMainPP3DTreeCtrl::kImageRole).toInt(), 0);
    gui::control<QPushButton>(panel, CMainPP3D::kIdToggleOutput)->click();
    EXPECT_TRUE(a->GetOutPutFlag());
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(project().GetTotalTime(), -1);
    EXPECT_TRUE(document.GetTAVFile()->IsCreateSimModel());
}

TEST_F(CMainPP3DTest, CloseNeedsAProcessAndAPageThatLetsGo)
{
    enter();
    panel->OnCloseButton();
    EXPECT_EQ(env.texts(), (std::vector<std::string>{"工程が１つもありません。新しい工程を作ってください。"}));
    EXPECT_EQ(set.GetActiveName(), "Detail");

    addProcess("A", 0);
    // The process was added to the project behind the tree's back. The rebuild gives it an item
    // and brings up its name page, which the next line needs.
    tree().RebuildTree();
    auto* name = control<QLineEdit>(page<CDetailPP1>("Mode"), CDetailPP1::kIdName);
    name->setText("A2");
    // The typed name is still only in the edit field, so closing has to ask. Cancel keeps panel
    // and text as they are; Yes stores "A2" in the process and lets the panel close.
    env.messages.script({gui::IDCANCEL});
    panel->OnCloseButton();
    EXPECT_EQ(set.GetActiveName(), "Detail");
    EXPECT_EQ(name->text(), "A2") << "the page is unchanged";
    env.messages.script({gui::IDYES});
    panel->OnCloseButton();
    EXPECT_EQ(set.GetActiveName(), "3rd");
    EXPECT_EQ(project().GetProcess(0)->GetProcessName(), "A2");
}

TEST_F(CMainPP3DTest, DeleteFromTheViewHintAsksAndMarksTheJob)
{
    TAVProcess* a = addProcess("A", 0);
    enter();
    // Starts from a simulation that is up to date, so the flag found afterwards was raised by the
    // deletion.
    document.GetTAVFile()->SetCreateSimMode(false);
    env.messages.script({gui::IDOK});
    panel->OnDeleteProcess();
    EXPECT_EQ(project().GetProcessNumber(), 0);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.GetTAVFile()->IsCreateSimModel()) << "its output was on";
    (void)a;
}

} // namespace
