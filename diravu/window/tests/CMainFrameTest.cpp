// The optimiser's window, headless: when the worker's drawing runs, the title while minimised,
// the saved placement and the view-point dialog.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/ClFile.h"
#include "diravu/lib/CutMove.h"
#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/ToolAssembly.h"
#include "diravu/window/CDiravu5View.h"
#include "diravu/window/CMainFrame.h"
#include "diravu/window/CViewPointDlg.h"
#include "diravu/window/Diravu5Drawing.h"

#include "app/gui/ControlMap.h"
#include "platform/Registry.h"
#include "platform/ScratchFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A 40 x 40 mm block at 0.25 mm, 10 high.
struct Grid : Op5Sol3 {
    // 161 points have 160 steps between them, and 160 x 0.25 gives the 40 mm. The low bits of code
    // 2 make the drawing use its colour 2 for the untouched top.
    Grid()
    {
        header.cols = header.rows = 161;
        header.pitchX = header.pitchY = 0.25f;
        (void)AllocCells(true);
        std::fill(top.begin(), top.end(), 10.0f);
        std::fill(code.begin(), code.end(), std::uint8_t{2});
        header.maxZ = 10.0f;
    }
};

// The order of the members matters: registry_ needs folder_ for its paths, and drawing_ holds a
// reference to switch_, so both of these come first.
class MainFrameTest : public ::testing::Test {
protected:
    // The process id in the name keeps test runs at the same time apart. The comma expression
    // creates the folder before the Registry is constructed with paths inside it.
    MainFrameTest() :
        folder_(fs::temp_directory_path() / ("diravu-frame-" + std::to_string(platform::currentProcessId()))),
        registry_((fs::create_directories(folder_), folder_ / "user.reg"), folder_ / "machine.reg")
    {
        solid_.header.cols = solid_.header.rows = 40;
        solid_.header.pitchX = solid_.header.pitchY = 0.5f;
        (void)solid_.AllocCells(true);
        std::fill(solid_.top.begin(), solid_.top.end(), 10.0f);
        std::fill(solid_.code.begin(), solid_.code.end(), std::uint8_t{2});
        solid_.header.maxZ = 10.0f;
    }
    ~MainFrameTest() override { fs::remove_all(folder_); }

    // One move of the worker, after the drawing's rate limit has passed.
    void move()
    {
        // 40 ms is longer than the 33 ms the drawing demands between images, so a missing image is
        // due to the drawing mode and not to the rate limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        tavdiravu::ClRecord r;
        r.bytes.assign(20, 0);
        r.setType(200);
        r.setWord(1, 1);
        const float from[3] = {1, 1, 9}, to[3] = {5, 5, 9};
        drawing_.moved(from, to, r, 500, 3000, 0);
        // Lets an image handed over by a queued signal reach the view before the test reads its
        // count.
        QApplication::processEvents();
    }

    fs::path folder_;
    platform::Registry registry_;
    Op5Sol3 solid_;
    tavdiravu::ToolAssembly tool_;
    DrawingSwitch switch_;
    Diravu5Drawing drawing_{switch_};
};

// Counts images through minimised, restored, fast mode and back, then checks the arrow buttons and
// the dialog's reaction to minimising. The counts build on each other, so the order of the steps
// matters.
TEST_F(MainFrameTest, DrawsOnlyWhileRestoredAndNotInFastMode)
{
    CMainFrame frame(switch_, drawing_, registry_);
    frame.activate();
    // Has to come before the first move: without the allocated image nothing would be drawn in any
    // mode, and the count of 0 below would prove nothing.
    drawing_.started(solid_, tool_, 0x2154367, 0);
    ASSERT_TRUE(frame.isMinimized());
    move();
    EXPECT_EQ(drawing_.imagesDrawn(), 0);

    frame.showNormal();
    // Delivers the window's state change, on which the drawing mode checked next depends.
    QApplication::processEvents();
    EXPECT_EQ(switch_.animMode.load(), 1);
    move();
    EXPECT_EQ(drawing_.imagesDrawn(), 1);
    EXPECT_EQ(frame.view()->imagesShown(), 1);

    frame.showViewPoint();
    auto* fast = gui::control<QCheckBox>(frame.viewPointDialog(), CViewPointDlg::IDC_FAST);
    ASSERT_NE(fast, nullptr);
    EXPECT_FALSE(fast->isChecked());
    // click has to be used here, as the dialog listens to clicked and setChecked would leave the
    // switch unchanged.
    fast->click();
    move();
    EXPECT_EQ(drawing_.imagesDrawn(), 1);
    fast->click();
    move();
    EXPECT_EQ(drawing_.imagesDrawn(), 2);

    // The arrows turn the view by 5 degrees.
    gui::control<QPushButton>(frame.viewPointDialog(), CViewPointDlg::IDC_LEFT)->click();
    // The switch starts at a turn of 45 and a tilt of 35, so one step each gives 50 and 40.
    EXPECT_DOUBLE_EQ(switch_.turnDeg.load(), 50.0);
    gui::control<QPushButton>(frame.viewPointDialog(), CViewPointDlg::IDC_UP)->click();
    EXPECT_DOUBLE_EQ(switch_.tiltDeg.load(), 40.0);

    // Minimising shows the flag in the open dialog and stops the drawing again.
    frame.showMinimized();
    QApplication::processEvents();
    // Fast mode was switched off before, so the tick can come from the minimising alone.
    EXPECT_TRUE(fast->isChecked());
    EXPECT_EQ(switch_.animMode.load(), 0);
    frame.allowClose();
}

TEST_F(MainFrameTest, TitleShowsTheProgressOnlyWhileMinimised)
{
    CMainFrame frame(switch_, drawing_, registry_);
    frame.activate();
    // The frame has not been restored yet, so the percentage is expected at the end of the title;
    // after showNormal the bare title must be back.
    frame.showProgress(37);
    EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral("  37 %"))) << frame.windowTitle().toStdString();
    frame.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("diravu5"));
    frame.allowClose();
}

TEST_F(MainFrameTest, PlacementComesFromRectOrTheDefault)
{
    CMainFrame frame(switch_, drawing_, registry_);
    // QRect built from two points includes both corners, so the default is 491 wide and 391 high.
    EXPECT_EQ(frame.savedRect(), QRect(QPoint(10, 10), QPoint(500, 400)));
    ASSERT_EQ(
        registry_.setString(platform::Hive::CurrentUser, CMainFrame::kPlacementKey, "Rect", "0020 0030 0400 0300"),
        platform::RegistryStatus::Ok);
    // The four numbers are left, top, right and bottom. Leading zeros must not mean octal: 0020
    // has to read as 20, not 16.
    EXPECT_EQ(frame.savedRect(), QRect(QPoint(20, 30), QPoint(400, 300)));
    // Blanks, not character positions, separate the numbers.
    ASSERT_EQ(registry_.setString(platform::Hive::CurrentUser, CMainFrame::kPlacementKey, "Rect", "-8 -8 1288 1000"),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(frame.savedRect(), QRect(QPoint(-8, -8), QPoint(1288, 1000)));
    frame.allowClose();
}

// The picture of the restored window for the documentation: taken only when
// CARVONA_DIRAVU_SCREENSHOT names the file (scripts/screenshot-diravu runs it under Xvfb).
TEST_F(MainFrameTest, ScreenshotOfTheRestoredWindow)
{
    const char* out = std::getenv("CARVONA_DIRAVU_SCREENSHOT");
    if (!out)
        GTEST_SKIP() << "no screenshot asked for";
    // The drawing keeps pointers to the block and the tool, so both must live until the last call
    // of moved.
    Grid block;
    tavdiravu::ParameterStore parameters;
    parameters.setReal("DIAM", 6);
    parameters.setReal("RADIUS", 1);
    parameters.setReal("EDGE", 20);
    tavdiravu::ToolAssembly tool;
    tool.build(parameters, 0);
    CMainFrame frame(switch_, drawing_, registry_);
    frame.activate();
    frame.resize(1000, 720);
    frame.showNormal();
    // Waits up to 50 x 10 ms for the restore and goes on in either case.
    for (int i = 0; i < 50 && frame.isMinimized(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QApplication::processEvents();
    // Xvfb has no window manager to report the restore; the picture wants the drawing on.
    switch_.animMode = 1;
    drawing_.started(block, tool, 0x2154367, 0);
    drawing_.setViewSize(frame.view()->width(), frame.view()->height());
    // A pocket cleared in zig-zag passes, one level deep, then a slot.
    tavdiravu::CutState state;
    tavdiravu::ToolBody& cutter = tool.mutableBody(0);
    float from[3] = {5, 5, 8};
    // Cuts from the current position to the given one and then moves from there, so successive
    // calls form a connected path. The measured volume, length and engagement are not used.
    auto cutTo = [&](float x, float y, float z, int colour) {
        const float to[3] = {x, y, z};
        double volume = 0, length = 0, engagement[2];
        (void)tavdiravu::CutMove(1, block, from, to, cutter, colour, 0.0, volume, length, engagement, state);
        std::copy(to, to + 3, from);
    };
    // y takes the six values 5 to 25 in steps of 4. Each round goes right, steps over by 2, comes
    // back and steps over again, which makes 24 cuts and ends at y = 29.
    for (float y = 5; y <= 25; y += 4) {
        cutTo(35, y, 8, 5);
        cutTo(35, y + 2, 8, 5);
        cutTo(5, y + 2, 8, 5);
        cutTo(5, y + 4, 8, 5);
    }
    // Setting the position directly jumps to the start of the slot without cutting a path to it.
    from[0] = 10;
    from[1] = 32;
    from[2] = 6;
    cutTo(32, 32, 6, 6);
    tavdiravu::ClRecord r;
    r.bytes.assign(20, 0);
    r.setType(200);
    r.setWord(1, 1);
    const float last[3] = {10, 32, 6};
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // from now holds the slot's end (32, 32, 6), so the picture shows a type 200 move of length
    // 22.
    drawing_.moved(last, from, r, 800, 12000, 0);
    EXPECT_EQ(drawing_.imagesDrawn(), 1) << "anim mode " << switch_.animMode.load();
    // Gives the window about 400 ms of event handling to receive and paint the image before it is
    // grabbed.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(frame.grab().save(QString::fromLocal8Bit(out)));
    frame.allowClose();
}

// 0x2154367 gives the map 0, 2, 1, 5, 4, 3, 6, 7. Index 8 checks that higher colours bypass the
// map, and 20 that an index out of range falls back to entry 15.
TEST(Diravu5DrawingColours, AnimationColourMapsTheEightDrawingColours)
{
    DrawingSwitch s;
    Diravu5Drawing drawing(s);
    Op5Sol3 solid;
    tavdiravu::ToolAssembly tool;
    drawing.started(solid, tool, 0x2154367, 0);
    struct Case {
        int index;
        QColor colour;
    };
    // Palette values are 0x00BBGGRR: colour 1 takes entry 2 (red), colour 2 entry 1 (blue).
    const Case cases[] = {{0, QColor(0, 0, 0)},       {1, QColor(0xff, 0, 0)},       {2, QColor(0, 0, 0xff)},
                          {3, QColor(0, 0xff, 0xff)}, {8, QColor(0xa8, 0xa8, 0xa8)}, {20, QColor(0x7f, 0x7f, 0x7f)}};
    for (const Case& c : cases) {
        // Adds the index to a failure message, since all cases share one EXPECT line.
        SCOPED_TRACE(c.index);
        EXPECT_EQ(drawing.colour(c.index), c.colour);
    }
}

} // namespace
