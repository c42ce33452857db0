// The main window headless: status panes, its placement between runs, the routing of document
// hints to the pages, the Delete key, drops and files handed over by a second start.
#include "app/shell/CMainFrame.h"

#include "app/gui/ControlMap.h"
#include "app/document/BusyGate.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CPanelSet.h"
#include "app/document/AppRoutines.h"
#include "app/shell/CTAVDropTarget.h"
#include "app/shell/InstanceHandOver.h"
#include "app/shell/WindowPlacement.h"
#include "app/document/Units.h"
#include "app/document/tests/AppTestSupport.h"
#include "app/gui/tests/LayoutCheck.h"
#include "app/shell/tests/RecordingDocument.h"

#include "platform/KnownFolder.h"
#include "platform/SharedName.h"

#include <QApplication>
#include <QStatusBar>
#include <QThread>
#include <QGuiApplication>
#include <QScreen>
#include <QAction>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocalSocket>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app::test::PageLog;

class CMainFrameTest : public testing::Test {
protected:
    CMainFrameTest() :
        frame(&document, [this](const std::string& name) { return app::test::makeRecordingPage(name, log); })
    {
        log.calls.clear();
    }

    CPanelSet& set() { return *frame.Panel()->GetPanelSet(); }
    app::test::RecordingPP3D& detail() { return *static_cast<app::test::RecordingPP3D*>(set().GetPage("Detail")); }

    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    app::test::RecordingDocument document;
    PageLog log;
    CMainFrame frame;
};

TEST_F(CMainFrameTest, ModelSizePaneInTheUsersUnitAndDecimalMark)
{
    frame.SetModelSizePane();
    EXPECT_EQ(frame.ModelSizePaneText(), "") << "no model: nothing changes";
    document.hasModel = true;
    document.modelBox.GetMin() = TPMVec3D(-26.0, 0.0, 5.0);
    document.modelBox.GetMax() = TPMVec3D(26.0, 30.0, 15.0);
    struct Case {
        int unit;
        char mark;
        const char* text;
    };
    const Case cases[] = {
        {0, '.', "  52.00 ×  30.00 ×  10.00 [mm]"},
        {1, '.', "2.0472 × 1.1811 × 0.3937 [inch]"},
        {0, ',', "  52,00 ×  30,00 ×  10,00 [mm]"},
        {1, ',', "2,0472 × 1,1811 × 0,3937 [inch]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.settings.unit = c.unit;
        SetInterfaceDecimalMark(c.mark);
        frame.SetModelSizePane();
        EXPECT_EQ(frame.ModelSizePaneText().toStdString(), c.text);
    }
    SetInterfaceDecimalMark('.');
}

TEST_F(CMainFrameTest, TheModelSizePaneShowsTheWholeSizeOfALargeModelInInches)
{
    // A model imported 400 mm wide, before it is scaled down: five digits of inches each way.
    document.hasModel = true;
    document.modelBox.GetMin() = TPMVec3D(0.0, 0.0, 0.0);
    document.modelBox.GetMax() = TPMVec3D(400.0, 362.0, 83.0);
    host.settings.unit = 1;
    frame.resize(1280, 800);
    frame.show();
    frame.SetModelSizePane();
    QApplication::processEvents();
    auto* pane = frame.findChild<QLabel*>("pane2");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text().toStdString(), "15.7480 × 14.2520 × 3.2677 [inch]");
    EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(pane->text()));
    EXPECT_GE(pane->width(), CMainFrame::kModelSizePaneWidth);
}

TEST_F(CMainFrameTest, TheNextStartShowsTheWindowAsItWasLeft)
{
    {
        SCOPED_TRACE("a first start");
        app::test::RecordingDocument firstDocument;
        CMainFrame first(&firstDocument);
        first.ShowPlaced();
        EXPECT_FALSE(first.isMaximized());
        first.setGeometry(40, 50, 700, 500); // within the 800 x 600 screen of the tests
        first.showMaximized();
        first.SavePlacement();
    }
    app::test::RecordingDocument nextDocument;
    CMainFrame next(&nextDocument);
    next.ShowPlaced();
    EXPECT_TRUE(next.isMaximized());
    EXPECT_EQ(next.normalGeometry().size(), QSize(700, 500)) << "un-maximising goes back to the size it had";

    next.showNormal();
    next.SavePlacement();
    CMainFrame third(&nextDocument);
    third.ShowPlaced();
    EXPECT_FALSE(third.isMaximized());
}

TEST(WindowPlacement, AStoredPlacementIsFittedToTheScreens)
{
    // Two screens side by side, the primary one first; the second starts at x 1920.
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        const char* stored;
        std::optional<QRect> placed;
    };
    const Case cases[] = {
        {"as it was left", "0040 0050 0940 0750", QRect(40, 50, 900, 700)},
        {"on the second screen", "2000 100 2800 700", QRect(2000, 100, 800, 600)},
        {"larger than any screen", "99999 99999 199999 199999", QRect(0, 0, 1920, 1040)},
        {"the whole int range", "-2147483648 -2147483648 2147483647 2147483647", QRect(0, 0, 1920, 1040)},
        {"off every screen", "-5000 -5000 -3000 -3000", QRect(0, 0, 1920, 1040)},
        {"half over the right edge", "2900 900 3500 1300", QRect(2600, 624, 600, 400)},
        {"beyond what a number holds", "0 0 99999999999999999999 800", std::nullopt},
        {"too small", "10 10 100 100", std::nullopt},
        {"not four numbers", "10 10 900", std::nullopt},
        {"text after the numbers", "10 10 900 900 x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell::fitPlacement(c.stored, screens), c.placed);
    }
    EXPECT_EQ(shell::fitPlacement("0 0 900 700", {}), std::nullopt) << "no screen";

    // With the window manager's frame (a title bar of 20 and sides of 2), the frame too lies on
    // the screen: a huge placement leaves room above for the title bar.
    const QMargins frame(2, 20, 2, 2);
    EXPECT_EQ(shell::fitPlacement("-100 -100 99999 99999", screens, frame), QRect(2, 20, 1916, 1018));
    EXPECT_EQ(shell::fitPlacement("0040 0050 0940 0750", screens, frame), QRect(40, 50, 900, 700));
    EXPECT_EQ(shell::fitPlacement("2000 0 2800 600", screens, frame), QRect(2000, 20, 800, 600));
}

TEST_F(CMainFrameTest, APlacementBeyondTheScreensOpensOnOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* stored : {"99999 99999 199999 199999", "-5000 -5000 -3000 -3000"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(RegWriteString("Software\\Velmor Corporation\\Carvona 1.1\\Window size", "Rect", stored));
        app::test::RecordingDocument document;
        CMainFrame placed(&document);
        placed.ShowPlaced();
        // The window's own frame may stand a few pixels beyond its client area.
        const QRect shown = placed.geometry();
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_LE(shown.height(), screen.height());
        EXPECT_GE(screen.intersected(shown).width(), shown.width() - 10) << shown.x();
        EXPECT_GE(screen.intersected(shown).height(), shown.height() - 40) << shown.y();
    }
}

TEST_F(CMainFrameTest, MachinePaneNamesTheMachineAndItsUnits)
{
    CMachineConfig machine;
    frame.SetMachinePane(machine);
    EXPECT_EQ(frame.MachinePaneText(), "") << "an empty name leaves the pane";
    machine.machine_name = "Poplar";
    machine.atc_id = 1;
    frame.SetMachinePane(machine);
    EXPECT_EQ(frame.MachinePaneText().toStdString(), "Poplar, ATC有り, 回転軸ユニット無し");
    machine.atc_id = 0;
    machine.rotation_id = 2;
    frame.SetMachinePane(machine);
    EXPECT_EQ(frame.MachinePaneText().toStdString(), "Poplar, ATC無し, 回転軸ユニット有り");
    EXPECT_EQ(frame.windowTitle().toStdString(), "無題 - Carvona");
}

TEST_F(CMainFrameTest, StepPageHintSwitchesOnlyForSteps0To4)
{
    ASSERT_EQ(set().GetActiveName(), "1st");
    for (int step : {5, -1}) {
        document.m_bPageSwitched = false;
        document.m_nStepPageToSelect = step;
        document.UpdateAllViews(kHintSelectStepPage);
        EXPECT_FALSE(document.m_bPageSwitched) << step << ": not even the result changes";
        EXPECT_EQ(set().GetActiveName(), "1st");
    }
    document.m_nStepPageToSelect = 2;
    document.UpdateAllViews(kHintSelectStepPage);
    EXPECT_TRUE(document.m_bPageSwitched);
    EXPECT_EQ(set().GetActiveName(), "3rd");

    // A page that refuses to be left keeps the panel where it is.
    static_cast<app::test::RecordingPP3*>(set().GetPage("3rd"))->allowLeave = false;
    document.m_nStepPageToSelect = 3;
    document.UpdateAllViews(kHintSelectStepPage);
    EXPECT_FALSE(document.m_bPageSwitched);
    EXPECT_EQ(set().GetActiveName(), "3rd");
    static_cast<app::test::RecordingPP3*>(set().GetPage("3rd"))->allowLeave = true;

    // On "Detail" its detail page is asked first.
    ASSERT_TRUE(set().SetActive("Detail"));
    app::test::RecordingDetailPage page;
    page.allowLeave = false;
    detail().detail = &page;
    document.m_nStepPageToSelect = 0;
    document.UpdateAllViews(kHintSelectStepPage);
    EXPECT_FALSE(document.m_bPageSwitched);
    EXPECT_EQ(set().GetActiveName(), "Detail");
    detail().detail = nullptr;
}

TEST_F(CMainFrameTest, CloseRequestByActivePage)
{
    ASSERT_TRUE(set().SetActive("4th"));
    set().GetPage("4th")->m_bCommitted = true;
    document.m_bCloseAllowed = 0;
    document.UpdateAllViews(kHintCloseRequest);
    EXPECT_FALSE(set().GetPage("4th")->m_bCommitted) << "the ready flag is cleared";
    EXPECT_EQ(document.m_bCloseAllowed, 1);
    EXPECT_EQ(set().GetActiveName(), "4th");

    ASSERT_TRUE(set().SetActive("Support"));
    document.UpdateAllViews(kHintCloseRequest);
    EXPECT_EQ(set().GetActiveName(), "2nd");
    EXPECT_EQ(document.m_bCloseAllowed, 1);

    ASSERT_TRUE(set().SetActive("Detail"));
    app::test::RecordingDetailPage page;
    detail().detail = &page;
    set().SetCurrentSubItem(&page);
    page.allowLeave = false;
    document.UpdateAllViews(kHintCloseRequest);
    EXPECT_EQ(document.m_bCloseAllowed, 0);
    EXPECT_EQ(set().GetCurrentSubItem(), nullptr);
    page.allowLeave = true;
    document.UpdateAllViews(kHintCloseRequest);
    EXPECT_EQ(document.m_bCloseAllowed, 1);
    EXPECT_EQ(set().GetActiveName(), "3rd");
    detail().detail = nullptr;
}

TEST_F(CMainFrameTest, CommitAndOtherHintsReachTheirPages)
{
    ASSERT_TRUE(set().SetActive("2nd"));
    static_cast<app::test::RecordingPP2*>(set().GetPage("2nd"))->allowLeave = false;
    document.UpdateAllViews(kHintCommitPage);
    EXPECT_FALSE(document.m_bCommitOk);
    EXPECT_EQ(log.count("3rd.StoreModelOffset"), 0) << "a refusal ends the hint";
    static_cast<app::test::RecordingPP2*>(set().GetPage("2nd"))->allowLeave = true;
    document.m_bCommitOk = true;
    document.UpdateAllViews(kHintCommitPage);
    EXPECT_TRUE(set().GetPage("2nd")->m_bCommitted);
    EXPECT_EQ(log.count("3rd.StoreModelOffset"), 1);

    document.m_nCurrentStep = 7;
    document.UpdateAllViews(kHintJobReset);
    EXPECT_EQ(log.count("1st.JobReset"), 1);
    EXPECT_EQ(log.count("3rd.JobReset"), 1);
    EXPECT_EQ(document.m_nCurrentStep, 7);

    document.UpdateAllViews(kHintAddProcess);
    EXPECT_EQ(log.count("Detail.AddProcess"), 0) << "only on the detail page";
    document.UpdateAllViews(kHintStartPreview);
    EXPECT_EQ(set().GetActiveName(), "4th");
    EXPECT_EQ(log.count("4th.StartPreview"), 1);
    document.UpdateAllViews(kHintStartCut);
    EXPECT_EQ(log.count("5th.Cut"), 1);
    document.UpdateAllViews(kHintCuttingDBChanged);
    EXPECT_EQ(log.count("5th.CuttingDBChanged"), 1);
}

TEST_F(CMainFrameTest, DeleteKeyDeletesOnlyInTheProcessTreeStepWithTheTreeFocused)
{
    frame.show();
    ASSERT_TRUE(set().SetActive("Detail"));
    struct Case {
        int step;
        bool treeFocused;
        int deletions;
    };
    const Case cases[] = {{31, true, 1}, {31, false, 0}, {30, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.treeFocused);
        log.calls.clear();
        document.m_nCurrentStep = c.step;
        document.m_bDetailTreeFocused = c.treeFocused;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &frame;
        QApplication::sendEvent(target, &press);
        EXPECT_EQ(log.count("Detail.DeleteProcess"), c.deletions);
    }
}

class DropTest : public CMainFrameTest {
protected:
    /// Sends a whole drag of `paths` onto the frame; whether it was accepted at the drop.
    bool drop(const std::vector<std::string>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    }
};

TEST_F(DropTest, OneModelFileIsTakenAndEverythingElseRefused)
{
    const fs::path folder = hives.root() / "models";
    fs::create_directories(folder);
    for (const char* name : {"a.stl", "b.STL", "part.igs", "notes.txt"})
        std::ofstream(folder / name) << "x";
    fs::create_symlink(folder / "part.igs", folder / "part-link");
    const fs::path trash = platform::knownFolderLocation(platform::KnownFolder::UserAppData) / "Trash" / "files";
    fs::create_directories(trash);
    std::ofstream(trash / "old.stl") << "x";
    const std::string longName = (folder / (std::string(260, 'm') + ".stl")).string();

    struct Case {
        std::vector<std::string> paths;
        bool taken;
    };
    const Case cases[] = {
        {{(folder / "a.stl").string()}, true},
        {{(folder / "b.STL").string()}, true},
        {{(folder / "part-link").string()}, true},
        {{(folder / "a.stl").string(), (folder / "b.STL").string()}, false},
        {{(folder / "notes.txt").string()}, false},
        {{(trash / "old.stl").string()}, false},
        {{longName}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front());
        const std::size_t before = document.OpenedFiles().size();
        EXPECT_EQ(drop(c.paths), c.taken);
        EXPECT_EQ(document.OpenedFiles().size(), before + (c.taken ? 1 : 0));
    }
    EXPECT_EQ(document.OpenedFiles().front(), (folder / "a.stl").string());

    DisableDropOpen();
    EXPECT_FALSE(drop({(folder / "a.stl").string()})) << "no drop while a modal box is up";
    EnableDropOpen();
    EXPECT_TRUE(drop({(folder / "a.stl").string()}));
}

TEST_F(CMainFrameTest, AFileHandedOverWhileABoxIsUpWaitsForItAndSaysSo)
{
    EXPECT_TRUE(frame.OnCopyData(MakeHandOverFrame("/models/x.stl")));
    EXPECT_TRUE(document.OpenedFiles().empty()) << "opened after the sender has its answer";
    EXPECT_FALSE(frame.OnCopyData(MakeHandOverFrame("/models/z.stl"))) << "one hand-over open at a time";
    QApplication::processEvents();
    EXPECT_EQ(document.OpenedFiles(), std::vector<std::string>{"/models/x.stl"});

    DisableDropOpen();
    EXPECT_TRUE(frame.OnCopyData(MakeHandOverFrame("/models/y.stl"))) << "kept, not dropped";
    QApplication::processEvents();
    EXPECT_EQ(frame.WaitingOpenText().toStdString(), "開いている画面を閉じると、次のファイルを開きます: /models/y.stl");
    EXPECT_EQ(frame.statusBar()->currentMessage(), frame.WaitingOpenText());
    EXPECT_FALSE(frame.OnCopyData(MakeHandOverFrame("/models/w.stl"))) << "one waits at a time";
    const auto spin = [](int ms) {
        for (int waited = 0; waited < ms; waited += 10) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    };
    spin(500);
    EXPECT_EQ(document.OpenedFiles().size(), 1u) << "not while the box is up";
    EnableDropOpen();
    spin(500);
    ASSERT_EQ(document.OpenedFiles().size(), 2u);
    EXPECT_EQ(document.OpenedFiles().back(), "/models/y.stl");
    EXPECT_TRUE(frame.WaitingOpenText().isEmpty());
    EXPECT_TRUE(frame.statusBar()->currentMessage().isEmpty());
}

TEST_F(CMainFrameTest, HandOverFramesHoldOnePathWithItsNul)
{
    EXPECT_TRUE(MakeHandOverFrame(std::string(1023, 'p')).size() == kHandOverFrameBytes);
    EXPECT_TRUE(MakeHandOverFrame(std::string(1024, 'p')).isEmpty()) << "no room for the NUL: not sent";
    std::string path;
    EXPECT_FALSE(ReadHandOverFrame(QByteArray(1024, 'p'), path)) << "no NUL: never read past the frame";
    EXPECT_FALSE(ReadHandOverFrame(QByteArray(100, '\0'), path));
}

TEST_F(CMainFrameTest, SocketFramesAreTakenWholeOrNotAtAll)
{
    ASSERT_TRUE(frame.ListenForHandOver());
    const auto send = [](const QByteArray& bytes) {
        std::atomic<bool> done = false;
        char answer = -1;
        std::thread client([&] {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(HandOverSocketPath()));
            if (socket.waitForConnected(2000)) {
                socket.write(bytes);
                socket.waitForBytesWritten(2000);
                if (bytes.size() < kHandOverFrameBytes)
                    socket.disconnectFromServer();
                else if (socket.waitForReadyRead(3000))
                    socket.read(&answer, 1);
            }
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        client.join();
        QApplication::processEvents();
        return answer;
    };
    QByteArray oversized = MakeHandOverFrame("/models/big.stl");
    oversized.append(100, 'x');
    EXPECT_EQ(send(oversized), 0);
    EXPECT_EQ(send(MakeHandOverFrame("/models/short.stl").left(300)), -1);
    EXPECT_TRUE(document.OpenedFiles().empty());
    EXPECT_EQ(send(MakeHandOverFrame("/models/x.stl")), 1);
    EXPECT_EQ(document.OpenedFiles(), std::vector<std::string>{"/models/x.stl"});
    const fs::path socket = HandOverSocketPath();
    EXPECT_EQ(fs::status(socket).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(CMainFramePowerTest, SuspendIsRefusedOnlyWhileOutputRuns)
{
    EXPECT_EQ(CMainFrame::OnPowerBroadcast(CMainFrame::kSuspendQuery, 0), 1u);
    SetOutputRunning(true);
    EXPECT_EQ(CMainFrame::OnPowerBroadcast(CMainFrame::kSuspendQuery, 0), CMainFrame::kBroadcastQueryDeny);
    EXPECT_EQ(CMainFrame::OnPowerBroadcast(7, 0), 1u) << "resume and other events pass";
    SetOutputRunning(false);
}

} // namespace

namespace {

TEST_F(CMainFrameTest, TheDocumentEnablesItsCommandsAndLeavesTheOthers)
{
    frame.UpdateCommandStates();
    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {
        {57601, true},  // open: no pick running
        {57603, false}, // save: no job
        {32843, true},  // settings
        {32845, true},  // materials
        {32870, false}, // the magazine: its dialog comes later
        {32841, true},  // help is not the document's
        {57664, true},  // about
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(frame.Command(c.id), nullptr);
        EXPECT_EQ(frame.Command(c.id)->isEnabled(), c.enabled);
    }
}

} // namespace

namespace {

TEST_F(CMainFrameTest, TheToolBarShowsAPictureOnEachButton)
{
    // Eight buttons, each a picture of its own with the command's tip; a disabled button is drawn
    // in its own grey picture.
    auto* bar = frame.findChild<QToolBar*>("128");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    std::vector<QImage> seen;
    for (const int id : {57603, 32784, 32786, 32821, 32822, 32823, 32788, 32790}) {
        SCOPED_TRACE(id);
        auto* button = bar->findChild<QAction*>(QString::number(id) + "-button");
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->toolTip().isEmpty());
        const QIcon icon = button->icon();
        ASSERT_FALSE(icon.isNull());
        const QSize size(CMainFrame::kToolButtonSize, CMainFrame::kToolButtonSize);
        const QImage normal = icon.pixmap(size, QIcon::Normal).toImage();
        EXPECT_NE(normal, icon.pixmap(size, QIcon::Disabled).toImage());
        for (const QImage& other : seen)
            EXPECT_NE(normal, other) << "each button its own picture";
        seen.push_back(normal);
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0) << "the yellow around the picture is see-through";
    }
}

TEST_F(CMainFrameTest, TheColumnFillsItsPlaceFromTheFirstShow)
{
    // The splitter gives the column its width while the window first lays itself out; the
    // scroll area inside it must follow, or the rest of the column stays unpainted behind the
    // first-run wizard.
    frame.show();
    QApplication::processEvents();
    QApplication::processEvents();
    auto* scroll = frame.Panel()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(frame.Panel()->width(), frame.Panel()->WantedWidth());
    EXPECT_EQ(scroll->width(), frame.Panel()->width() - CMainPanel::kMarginWidth);
}

TEST(CMainPanelTest, TheColumnIsAsWideAsTheWidestPageNeeds)
{
    // The "2nd" page's answers beside their pictures need more than the narrowest column.
    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    CMainPanel panel(nullptr);
    (void)panel.OnInitialUpdate([](const std::string& name) -> CPanelPage* {
        return name == "2nd" ? new CMainPP2 : new CPanelPage(nullptr, /*stepButtons=*/true);
    });
    auto* column = gui::control<QStackedWidget>(&panel, CMainPanel::kPageHostId);
    QWidget* second = panel.GetPanelSet()->GetPage("2nd");
    column->setCurrentWidget(second);
    panel.show();
    QApplication::processEvents();
    EXPECT_GT(column->width(), CMainPanel::kPageHostWidth);
    app::test::expectTidyLayout(second);
}

} // namespace
