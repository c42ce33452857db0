// The panel set: page switching with its slides and pick modes, refusals, step buttons and the
// order in which pages hear about updates.
#include "app/panels/CPanelSet.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"
#include "app/panels/CMainPP4.h"
#include "app/panels/CMainPP5.h"
#include "app/panels/CPanelPage.h"
#include "app/document/tests/JobTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Transition = CPanelSet::Transition;

// Shared by the pages of the set under test, so the entries show the order in which different
// pages were called.
std::vector<std::string> g_heard;

/// A step page with nothing of its own: the set's protocol is under test, not the pages.
class StepPage : public CPanelPage {
public:
    StepPage() : CPanelPage(nullptr, /*stepButtons=*/true) { }
};

// Wraps a page class so that its notifications are logged and its leave can be controlled.
// OnSetActive still runs the base code after logging; the leave, update and process list handlers
// replace it, so the real panels do none of their own work there.
template <typename Base> class Listening : public Base {
public:
    explicit Listening(std::string name) : name_(std::move(name)) { }
    bool OnKillActive() override
    {
        // Runs before the answer is given, which lets a test change the document in the middle of
        // a page switch.
        if (onLeave)
            onLeave();
        return allowLeave;
    }
    bool OnSetActive() override
    {
        g_heard.push_back(name_ + ".shown");
        return Base::OnSetActive();
    }
    void UpdatePage(bool reset) override { g_heard.push_back(name_ + (reset ? ".reset" : ".update")); }
    void OnProcessListChanged() override { g_heard.push_back(name_ + ".processes"); }
    bool allowLeave = true;
    std::function<void()> onLeave;

private:
    std::string name_;
};

class CPanelSetTest : public testing::Test {
protected:
    CPanelSetTest() : set(&host, &document)
    {
        // The switch is static and so applies to every set in the program; the destructor turns it
        // on again for the tests that follow. Without slides the host's current widget can be
        // checked right after SetActive.
        CPanelSet::SetAnimationEnabled(false);
        g_heard.clear();
        (void)set.AddPage("1st", new Listening<StepPage>("1st"));
        (void)set.AddPage("2nd", new Listening<StepPage>("2nd"));
        (void)set.AddPage("Support", new Listening<CMainPP2D_1>("Support"));
        (void)set.AddPage("Center", new Listening<CMainPP2D_2>("Center"));
        (void)set.AddPage("3rd", new Listening<StepPage>("3rd"));
        (void)set.AddPage("Detail", new Listening<CMainPP3D>("Detail"));
        (void)set.AddPage("4th", new Listening<CMainPP4>("4th"));
        (void)set.AddPage("5th", new Listening<CMainPP5>("5th"));
    }
    ~CPanelSetTest() override { CPanelSet::SetAnimationEnabled(true); }

    // The set is declared last because it is built from the host and the document, and so it is
    // also destroyed before them.
    app::test::ProgramRig env;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
};

TEST_F(CPanelSetTest, SubPanelsSlideInAndSetThePickMode)
{
    struct Case {
        const char* from;
        const char* to;
        Transition transition;
        std::int32_t pickMode; // -1: left as it was
    };
    // Going from a step page to its sub-panel is Enter, the way back is Leave, and a move between
    // two step pages is Plain. Support to Center, from one sub-panel to another, also counts as
    // Enter.
    const Case cases[] = {
        {"Support", "Center", Transition::Enter, 2}, // the centre panel picks on its own
        {"Detail", "3rd", Transition::Leave, 0},
        {"1st", "2nd", Transition::Plain, -1},
        {"3rd", "Detail", Transition::Enter, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ASSERT_TRUE(set.SetActive(c.from));
        // 42 is a mode that no case expects, so an untouched value can be told from one that was
        // set. It is written after the first switch, because showing the starting page may set the
        // mode itself.
        document.m_nPickMode = 42;
        ASSERT_TRUE(set.SetActive(c.to));
        EXPECT_EQ(set.GetActiveName(), c.to);
        EXPECT_EQ(host.currentWidget(), set.GetPage(c.to));
        EXPECT_EQ(set.LastTransition(), c.transition);
        EXPECT_EQ(document.m_nPickMode, c.pickMode == -1 ? 42 : c.pickMode);
        EXPECT_TRUE(set.GetPage(c.to)->isEnabled());
        EXPECT_FALSE(set.GetPage(c.from)->isEnabled()) << "the page left is disabled";
        EXPECT_TRUE(set.GetPage(c.to)->m_bCommitted) << "activation sets the page-ready flag";
    }
}

TEST_F(CPanelSetTest, TheActivePageOrAnUnknownNameChangesNothing)
{
    ASSERT_TRUE(set.SetActive("Support"));
    document.m_nPickMode = 42;
    // True means that no page refused, not that a switch took place. Unlike CPanelSetDetail, this
    // set does not leave and show the active page again: the pick mode keeps its 42.
    EXPECT_TRUE(set.SetActive("Support"));
    EXPECT_TRUE(set.SetActive("6th"));
    EXPECT_EQ(set.GetActiveName(), "Support");
    EXPECT_EQ(document.m_nPickMode, 42);
}

TEST_F(CPanelSetTest, ARefusingPageStaysActive)
{
    ASSERT_TRUE(set.SetActive("3rd"));
    // The cast relies on the fixture having added "3rd" as a Listening<StepPage>; both must change
    // together.
    static_cast<Listening<StepPage>*>(set.GetPage("3rd"))->allowLeave = false;
    EXPECT_FALSE(set.SetActive("4th"));
    EXPECT_EQ(set.GetActiveName(), "3rd");
    EXPECT_EQ(host.currentWidget(), set.GetPage("3rd"));
    // A refused switch must not leave the page disabled, as a completed switch does with the page
    // it left.
    EXPECT_TRUE(set.GetPage("3rd")->isEnabled());
}

TEST_F(CPanelSetTest, StepButtonsFollowTheReachableStep)
{
    document.makeJob();
    document.SetStepIndex(2);
    for (const char* name : {"1st", "2nd", "3rd", "4th", "5th"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(set.SetActive(name));
        for (std::size_t i = 0; i < CPanelPage::kStepButtonIds.size(); ++i) {
            auto* button = gui::control<QWidget>(set.GetPage(name), CPanelPage::kStepButtonIds[i]);
            ASSERT_NE(button, nullptr);
            // With step index 2 the first two buttons are enabled and the other three are not,
            // whichever page is shown. Pages beyond the reachable step can still be activated
            // directly by name.
            EXPECT_EQ(button->isEnabled(), i < 2) << CPanelPage::kStepButtonIds[i];
        }
    }
    EXPECT_EQ(gui::control<QWidget>(set.GetPage("Support"), 1003), nullptr) << "sub-panels have no step buttons";
    document.SetStepIndex(4);
    (void)set.UpdateStepButtons();
    // Ids 1003 to 1007 belong to steps 1 to 5, so index 4 enables the buttons up to 1006. The page
    // shown, the 5th, has its own button off.
    EXPECT_TRUE(gui::control<QWidget>(set.GetPage("5th"), 1006)->isEnabled());
    EXPECT_FALSE(gui::control<QWidget>(set.GetPage("5th"), 1007)->isEnabled());
}

TEST_F(CPanelSetTest, StepButtonsSwitchPages)
{
    document.makeJob();
    // Puts every step within reach before the page is shown: click() does nothing on a disabled
    // button.
    document.SetStepIndex(5);
    ASSERT_TRUE(set.SetActive("1st"));
    gui::control<QPushButton>(set.GetPage("1st"), 1005)->click();
    EXPECT_EQ(set.GetActiveName(), "3rd");
    gui::control<QPushButton>(set.GetPage("3rd"), 1004)->click();
    EXPECT_EQ(set.GetActiveName(), "2nd");
}

TEST_F(CPanelSetTest, AStepTheLeaveTookAwayIsNotShown)
{
    // Leaving the 3rd step deletes the tool paths (the user said Yes to the question): the 4th
    // step is then out of reach, and its button does not open it.
    document.makeJob();
    document.SetStepIndex(5);
    ASSERT_TRUE(set.SetActive("3rd"));
    auto* third = static_cast<Listening<StepPage>*>(set.GetPage("3rd"));
    // Stands in for the deletion: the reachable step drops from 5 to 3 while the switch to the 4th
    // is already under way, so a check made only before the leave would miss it.
    third->onLeave = [this] { document.SetStepIndex(3); };
    // Removes the "3rd.shown" of the first activation, so that the entry found below can only come
    // from the failed switch.
    g_heard.clear();
    gui::control<QPushButton>(third, 1006)->click();
    EXPECT_EQ(set.GetActiveName(), "3rd");
    EXPECT_EQ(host.currentWidget(), third);
    EXPECT_EQ(g_heard, std::vector<std::string>{"3rd.shown"}) << "the page left is shown again";
    EXPECT_FALSE(gui::control<QWidget>(third, 1006)->isEnabled());
    EXPECT_TRUE(third->isEnabled());
    // A step still in reach after the leave opens.
    gui::control<QPushButton>(third, 1004)->click();
    // The hook is still in place and sets the index to 3 again, which leaves step 2 in reach.
    EXPECT_EQ(set.GetActiveName(), "2nd");
}

TEST_F(CPanelSetTest, UpdatesReachThePagesInTheOrderTheyWereAdded)
{
    TAVFile& job = document.makeJob();
    // Work shape 0 is the cylinder. The ordinary update picks it up into the set's flag.
    job.GetMilling()->EnqSetWorkShape(0);
    set.UpdateAllPages(/*reset=*/false);
    EXPECT_TRUE(set.IsCylinderStock());
    set.NotifyProcessListChanged();
    // The shape is now a block, but an update with reset does not read it again, so the flag still
    // says cylinder.
    job.GetMilling()->EnqSetWorkShape(1);
    set.UpdateAllPages(/*reset=*/true);
    EXPECT_TRUE(set.IsCylinderStock()) << "a reset leaves the flag";
    const std::vector<std::string> order{"1st", "2nd", "Support", "Center", "3rd", "Detail", "4th", "5th"};
    // Each notification goes through the eight pages before the next one starts, which makes 24
    // entries. No page has been activated here, so being shown is not a condition for hearing an
    // update.
    std::vector<std::string> expected;
    for (const char* what : {".update", ".processes", ".reset"})
        for (const std::string& name : order)
            expected.push_back(name + what);
    EXPECT_EQ(g_heard, expected);
}

TEST_F(CPanelSetTest, LengthsInTheUsersUnit)
{
    auto* page = set.GetPage("1st");
    auto* edit = new QLineEdit(page);
    gui::setControlId(edit, 1010);
    env.host.settings.unit = 1;
    page->SetEditLength(1010, 25.4);
    EXPECT_EQ(edit->text().toStdString(), "1.0000");
    // The cursor stands behind the last of the six characters of "1.0000".
    EXPECT_EQ(edit->cursorPosition(), 6);
    edit->setText("0.5");
    // Reading converts back to millimetres: 0.5 * 25.4 = 12.7.
    EXPECT_DOUBLE_EQ(page->GetEditLength(1010, true), 12.7);
}

} // namespace
