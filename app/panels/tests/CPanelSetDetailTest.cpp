// The detail-page container and page base: where a page lands in the frame (whole, however small
// it was made), the order of leave and show calls, forwarding to the shown page only, lengths in
// the user's unit, and clearing a page's view guides.
#include "app/panels/CPanelSetDetail.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CPanelDetail.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One log shared by the pages of a test, with entries such as "A.kill" in the order the calls
// arrive, so it shows the order between pages as well as within one. It outlives a test, hence the
// clear in the fixture's constructor.
std::vector<std::string> g_calls;

class LoggingPage : public CPanelDetail {
public:
    LoggingPage(std::string name, CPanelSet* owner) : CPanelDetail(1, owner), m_name(std::move(name))
    {
        // The length test finds this edit through id 1000, so the two numbers must stay equal.
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, 1000);
        // This size is the one behind the (60, 50) position expected for page A.
        resize(100, 60);
    }
    bool OnSetActive() override { return log("set"); }
    bool OnKillActive() override
    {
        (void)log("kill");
        // The call is logged before the answer is given, so a refused leave still shows up as
        // "B.kill".
        return allowLeave;
    }
    void OnViewLButtonDown(const TPMVec3D&, const QPoint&) override { (void)log("down"); }
    void OnViewLButtonUp(const TPMVec3D&, const QPoint&) override { (void)log("up"); }
    void OnViewMouseMove(const TPMVec3D&, const QPoint&) override { (void)log("move"); }
    void OnCuttingDBChanged() override { (void)log("db"); }
    using CPanelDetail::Body;
    bool allowLeave = true;

private:
    bool log(const char* call)
    {
        g_calls.push_back(m_name + "." + call);
        return true;
    }
    std::string m_name;
};

class CPanelSetDetailTest : public testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list: the panel and the
    // document are declared above the frame and the set because both of those are built from them.
    CPanelSetDetailTest() : frame(new QFrame(&panel)), set(&panel, &document)
    {
        g_calls.clear();
        gui::setControlId(frame, CPanelSetDetail::kIdFrame);
        // No layout manages the frame, so this rectangle stays as set and the expected positions
        // can be worked out from it by hand.
        frame->setGeometry(10, 20, 200, 100);
        (void)set.AddPage("A", a = new LoggingPage("A", nullptr));
        (void)set.AddPage("B", b = new LoggingPage("B", nullptr));
    }
    // Calls the forwarders in the fixed order down, up, move, db. The log then tells which page
    // was reached, if any; the expected lists depend on this order.
    void forwardAll()
    {
        set.OnViewLButtonDown(TPMVec3D(), QPoint());
        set.OnViewLButtonUp(TPMVec3D(), QPoint());
        set.OnViewMouseMove(TPMVec3D(), QPoint());
        set.OnCuttingDBChanged();
    }

    app::test::ProgramRig env;
    app::test::PanelDocument document;
    QWidget panel;
    QFrame* frame;
    CPanelSetDetail set;
    LoggingPage* a = nullptr;
    LoggingPage* b = nullptr;
};

TEST_F(CPanelSetDetailTest, PagesLandHalfAcrossAndThreeQuartersDownTheFrame)
{
    struct Case {
        QSize page;
        QPoint expected;
    };
    // Frame (10, 20) 200 x 100: slack 100 x 40 -> (60, 50); a page larger than the frame has a
    // negative slack and moves left and up by the same rule (-15 / 2 = -7, -30 * 0.75 = -22).
    const Case cases[] = {
        {QSize(100, 60), QPoint(60, 50)},
        {QSize(200, 100), QPoint(10, 20)},
        {QSize(215, 130), QPoint(3, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.width() << "x" << c.page.height());
        // Both offsets are cut off toward zero before they are added: for 215 x 130 that is 10 - 7
        // = 3 and 20 - 22 = -2. Rounding down instead would give (2, -3).
        EXPECT_EQ(CPanelSetDetail::PlaceInFrame(frame->geometry(), c.page), c.expected);
    }
    ASSERT_TRUE(set.SetActive("A"));
    EXPECT_EQ(a->pos(), QPoint(60, 50));
    // The panel itself is never shown, so isVisible() would be false for both pages. isVisibleTo()
    // asks whether the page would appear once the panel does.
    EXPECT_TRUE(a->isVisibleTo(&panel));
    EXPECT_FALSE(b->isVisibleTo(&panel));
}

TEST_F(CPanelSetDetailTest, APageSizedBeforeItsContentsGrewShowsThemWhole)
{
    // Sized at 100 x 20 when made; its rows and pictures need more by the time it is shown.
    auto* tall = new LoggingPage("T", nullptr);
    for (int row = 0; row < 6; ++row)
        tall->Body()->addWidget(new QLabel(QString("row %1").arg(row), tall));
    auto* picture = new QLabel(tall);
    picture->setFixedSize(150, 40);
    tall->Body()->addWidget(picture);
    // The resize comes after the contents are in, which leaves the page too small for its six rows
    // and the picture when the set shows it.
    tall->resize(100, 20);
    (void)set.AddPage("T", tall);
    ASSERT_TRUE(set.SetActive("T"));
    // Label heights depend on the font, so the height is compared with the page's own hint. The
    // width has a firm lower bound, the picture's fixed 150.
    EXPECT_GE(tall->height(), tall->sizeHint().height());
    EXPECT_GE(tall->width(), 150);
    // The position has to come from the grown size. Placing first and growing afterwards would
    // leave the page where a 100 x 20 one belongs.
    EXPECT_EQ(tall->pos(), CPanelSetDetail::PlaceInFrame(frame->geometry(), tall->size()));
}

TEST_F(CPanelSetDetailTest, ShowingLeavesTheShownPageFirstEvenWhenItIsTheSamePage)
{
    forwardAll();
    EXPECT_TRUE(g_calls.empty()) << "no page shown: the forwarders do nothing";
    ASSERT_TRUE(set.SetActive("A"));
    ASSERT_TRUE(set.SetActive("A"));
    ASSERT_TRUE(set.SetActive("B"));
    EXPECT_TRUE(set.SetActive("nothing")) << "an unknown key changes nothing";
    // The second SetActive("A") is the "A.kill", "A.set" pair in the middle: asking for the shown
    // page leaves it and shows it again. The unknown key adds no entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.set", "A.kill", "A.set", "A.kill", "B.set"}));
    g_calls.clear();
    // When B refuses, SetActive returns false and A gets no "set" call. B remains the active key,
    // so the forwarded calls that follow still go to B.
    b->allowLeave = false;
    EXPECT_FALSE(set.SetActive("A"));
    EXPECT_EQ(set.GetActiveKey(), "B");
    EXPECT_FALSE(a->isVisibleTo(&panel));
    forwardAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B.kill", "B.down", "B.up", "B.move", "B.db"}));
}

TEST_F(CPanelSetDetailTest, LengthsShowInTheUsersUnit)
{
    struct Case {
        int unit;
        double mm;
        const char* shown;
    };
    // Unit 0 shows millimetres with two decimals, unit 1 inches with four: 12.5 / 25.4 = 0.49213,
    // shown as 0.4921. The value handed in is in millimetres for both units.
    const Case cases[] = {{0, 12.5, "12.50"}, {1, 12.5, "0.4921"}, {0, 3.006, "3.01"}, {1, 25.4, "1.0000"}};
    auto* edit = gui::control<QLineEdit>(a, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        env.host.settings.unit = c.unit;
        a->SetEditLength(1000, &c.mm);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    }
    edit->setText("2x");
    // The unit is still 1 from the last case, yet the result is 2 and not 50.8: GetEditNumber
    // reads the plain number without converting it. Trailing text is ignored, and text without a
    // leading number gives 0.
    EXPECT_DOUBLE_EQ(a->GetEditNumber(1000), 2.0);
    edit->setText("abc");
    EXPECT_DOUBLE_EQ(a->GetEditNumber(1000), 0.0);
}

/// Records the hints the document sends.
class HintLog : public CDocumentView {
public:
    void OnUpdate(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

TEST_F(CPanelSetDetailTest, ClearingWithoutOverlaysStillResetsThePickAndTheView)
{
    CPanelSet owner(nullptr, &document);
    LoggingPage page("P", &owner);
    HintLog log;
    document.AddView(&log);
    document.SaveViewState(TPMTrsf());
    // Neither -1 nor 0 stands for an overlay to remove, so what the test sees afterwards is the
    // part of ClearOverlays that does not depend on overlays.
    page.m_Overlays = {-1, 0};
    // Drops whatever hints arrived during the set-up, so that front() below is the first hint sent
    // by ClearOverlays.
    log.hints.clear();
    page.ClearOverlays();
    // The document belongs to the fixture and outlives this local view, so the view has to be
    // taken off before the test returns.
    document.RemoveView(&log);
    EXPECT_EQ(document.m_nPickMode, 7);
    EXPECT_EQ(page.m_Overlays, (std::vector<int>{-1, 0})) << "the list keeps its length";
    ASSERT_FALSE(log.hints.empty());
    // The pick mode hint must come first. The other two are merely searched for, so their order is
    // left open.
    EXPECT_EQ(log.hints.front(), kHintPickMode);
    EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), kHintSuppressNextFit), log.hints.end());
    EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), kHintApplyMatrix), log.hints.end())
        << "the saved view state came back";
    // The saved state is used up by the restore.
    EXPECT_FALSE(document.m_bViewStateSaved);
}

} // namespace
