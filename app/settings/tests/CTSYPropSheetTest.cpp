// The sheet base: page activation and refusal, wizard moves, pages added and removed while the
// sheet is shown, and Apply over the activated pages only, in sheet order.
#include "app/settings/CTSYPropSheet.h"

#include "app/gui/DialogResult.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A page that logs what the sheet asks of it and answers from its fields.
class LogPage final : public CPropertyPage {
public:
    LogPage(std::string name, std::vector<std::string>& log) :
        CPropertyPage(QString::fromStdString(name)), m_name(std::move(name)), m_log(log)
    {
    }
    bool OnInitDialog() override { return note("init", true); }
    bool OnSetActive() override { return note("set", acceptActive); }
    bool OnKillActive() override { return note("kill", acceptLeave); }
    bool OnApply() override { return note("apply", acceptApply); }
    int OnWizardNext() override
    {
        (void)note("next", true);
        return next;
    }

    bool acceptActive = true;
    bool acceptLeave = true;
    bool acceptApply = true;
    int next = kDefaultMove;

private:
    bool note(const char* what, bool answer)
    {
        m_log.push_back(m_name + ":" + what);
        return answer;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

TEST(CTSYPropSheet, ActivationInitialisesOnceAndARefusalKeepsThePage)
{
    Log log;
    CTSYPropSheet sheet("S", CTSYPropSheet::Mode::Tabs);
    auto* a = new LogPage("a", log);
    auto* b = new LogPage("b", log);
    sheet.AddPage(a);
    sheet.AddPage(b);
    sheet.Start();
    EXPECT_EQ(log, (Log{"a:init", "a:set"}));
    b->acceptActive = false;
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    b->acceptActive = true;
    a->acceptLeave = false;
    EXPECT_FALSE(sheet.SetActivePage(1)) << "the page that is left may refuse";
    a->acceptLeave = true;
    log.clear();
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(log, (Log{"a:kill", "b:set"})) << "b was initialised by the refused try already";
}

TEST(CTSYPropSheet, APageAddedWhileShownTakesItsPlaceAndBecomesActive)
{
    Log log;
    CTSYPropSheet sheet("S", CTSYPropSheet::Mode::Tabs);
    auto* general = new LogPage("general", log);
    auto* machine = new LogPage("machine", log);
    auto* colour = new LogPage("colour", log);
    sheet.AddPage(general);
    sheet.AddPage(machine);
    sheet.AddPage(colour);
    sheet.show();
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.SetActivePage(1));
    // Swap the machine page for another while it is shown.
    sheet.RemovePage(2);
    sheet.RemovePage(1);
    auto* search = new LogPage("search", log);
    sheet.AddPage(search);
    sheet.AddPage(colour);
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetPageIndex(search), 1);
    EXPECT_EQ(sheet.GetActivePage(), search);
    EXPECT_EQ(sheet.GetPageCount(), 3);
    delete machine;
}

TEST(CTSYPropSheet, OnlyActivatedPagesApplyInSheetOrder)
{
    Log log;
    CTSYPropSheet sheet("S", CTSYPropSheet::Mode::Tabs);
    std::vector<LogPage*> pages;
    for (const char* name : {"a", "b", "c", "d"}) {
        pages.push_back(new LogPage(name, log));
        sheet.AddPage(pages.back());
    }
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(3));
    ASSERT_TRUE(sheet.SetActivePage(2));
    log.clear();
    sheet.PressOk();
    EXPECT_EQ(log, (Log{"c:kill", "a:apply", "c:apply", "d:apply"}));
    EXPECT_EQ(sheet.result(), gui::IDOK);

    CTSYPropSheet refused("S", CTSYPropSheet::Mode::Tabs);
    auto* first = new LogPage("first", log);
    auto* second = new LogPage("second", log);
    refused.AddPage(first);
    refused.AddPage(second);
    refused.Start();
    ASSERT_TRUE(refused.SetActivePage(1));
    first->acceptApply = false;
    log.clear();
    refused.PressOk();
    EXPECT_EQ(log, (Log{"second:kill", "first:apply", "second:kill", "first:set"})) << "the refusing page is shown";
    EXPECT_EQ(refused.GetActiveIndex(), 0);
    EXPECT_TRUE(refused.isVisible() || refused.result() == 0) << "the sheet stays open";
}

TEST(CTSYPropSheet, WizardMovesFollowThePagesAnswers)
{
    Log log;
    CTSYPropSheet sheet("W", CTSYPropSheet::Mode::Wizard);
    std::vector<LogPage*> pages;
    for (const char* name : {"p0", "p1", "p2", "p3"}) {
        pages.push_back(new LogPage(name, log));
        sheet.AddPage(pages.back());
    }
    sheet.Start();
    sheet.SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    struct Case {
        int answer;
        int from;
        int to;
    };
    const Case cases[] = {{CPropertyPage::kDefaultMove, 0, 1}, {CPropertyPage::kStay, 1, 1}, {3, 1, 3}, {0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(sheet.GetActiveIndex(), c.from);
        pages[static_cast<std::size_t>(c.from)]->next = c.answer;
        sheet.PressNext();
        EXPECT_EQ(sheet.GetActiveIndex(), c.to);
    }
    sheet.SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_FINISH);
    EXPECT_FALSE(sheet.NextButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.FinishButton()->isVisibleTo(&sheet));
    sheet.PressFinish();
    EXPECT_EQ(sheet.result(), CTSYPropSheet::ID_WIZFINISH);
}

} // namespace
