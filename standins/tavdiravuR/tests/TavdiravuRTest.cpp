// The rotary cutter as the simulated stock starts it: files it must not read or write are
// refused at once, naming the file, and nothing is written; a tube's shell is cut along a whole
// finishing path in a time of the order of a block's simulation.
#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"
#include "platform/Process.h"
#include "platform/tests/SlowBuild.h"
#include "platform/tests/TestSupport.h"
#include "standins/tavdiravuR/tests/RotaryShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TavdiravuR, FilesItMustNotReadOrWriteAreRefused)
{
    platform::test::TempFolder folder;
    const fs::path& dir = folder.path();
    std::ofstream(dir / "sol.ycl") << "a CL file";
    std::ofstream(dir / "in.ys4") << "a solid";
    fs::create_directory(dir / "folder");
    platform::Process mkfifo;
    ASSERT_TRUE(mkfifo.start("mkfifo", {(dir / "fifo").string()})) << mkfifo.error();
    ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
    struct Case {
        const char* name;
        fs::path cl;
        fs::path input;
        fs::path output;
        int exitCode;
        std::string said;
    };
    const std::string cl = (dir / "sol.ycl").string();
    const std::string in = (dir / "in.ys4").string();
    const Case cases[] = {
        {"a FIFO for the CL file", dir / "fifo", in, dir / "out.ys4", 1,
         "tavdiravuR: the CL file \"" + (dir / "fifo").string() + "\" is not a regular file (it is a FIFO)\n"},
        {"a device for the solid", cl, "/dev/zero", dir / "out.ys4", 1,
         "tavdiravuR: the solid \"/dev/zero\" is not a regular file (it is a device)\n"},
        {"a folder for the CL file", dir / "folder", in, dir / "out.ys4", 1,
         "tavdiravuR: the CL file \"" + (dir / "folder").string() + "\" is not a regular file (it is a folder)\n"},
        {"a missing solid", cl, dir / "none.ys4", dir / "out.ys4", 1,
         "tavdiravuR: the solid \"" + (dir / "none.ys4").string() + "\" cannot be opened: No such file or directory\n"},
        {"a FIFO for the result", cl, in, dir / "fifo", 2,
         "tavdiravuR: the result \"" + (dir / "fifo").string() + "\" is not a regular file (it is a FIFO)\n"},
        {"the result over the solid", cl, in, dir / "folder/../in.ys4", 2,
         "tavdiravuR: the result \"" + (dir / "folder/../in.ys4").string() + "\" would be written over the solid \"" +
             in + "\"\n"},
        {"the result over the CL file", cl, in, cl, 2,
         "tavdiravuR: the result \"" + cl + "\" would be written over the CL file \"" + cl + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Process child;
        ASSERT_TRUE(
            child.start(TAVDIRAVUR_PATH, {c.cl.string(), c.input.string(), c.output.string()}, dir, dir / "errors.txt"))
            << child.error();
        if (child.wait(platform::test::slowBuildMs(10000)) != platform::Process::WaitResult::Exited) {
            child.terminate(-1);
            FAIL() << "still running";
        }
        EXPECT_EQ(child.exitCode(), c.exitCode);
        EXPECT_EQ(readAll(dir / "errors.txt"), c.said);
        EXPECT_EQ(readAll(dir / "sol.ycl"), "a CL file");
        EXPECT_EQ(readAll(dir / "in.ys4"), "a solid");
        EXPECT_FALSE(fs::exists(dir / "out.ys4"));
        EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    }
}

TEST(TavdiravuR, CutsATubesShellAlongAWholeFinishingPathInTime)
{
    // The inner shell (radii 0 to 4) of a tube of 40 mm by 60 mm as the simulated stock makes
    // it, and an X-scan finish with a 3 mm ball, a pass per degree that dips to 3 mm from the
    // axis. The cutter used to take many minutes over each shell of such a job.
    platform::test::TempFolder folder;
    const fs::path& dir = folder.path();
    Op5Sol4 shell;
    ASSERT_TRUE(rotary_test::fillShell(shell, 300, 480, 0.2f, 0.0f, 4.0f));
    ASSERT_EQ(shell.WriteSolidFile((dir / "in.ys4").string()), 1);
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(3.0);
    path.SetToolConerR(1.5);
    for (int pass = 0; pass < 360; ++pass) {
        const double a = pass * std::numbers::pi / 180.0;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        elm.AddPoint(0.0, 22.0, a);
        for (int k = 0; k <= 120; ++k)
            elm.AddPoint(0.5 * k, 3.0 + 0.5 * std::sin(0.1 * k + a), a);
        elm.AddPoint(60.0, 22.0, a);
        path.AddElm(elm);
    }
    ASSERT_TRUE(path.WriteYCLFormat((dir / "sol.ycl").string().c_str()));
    platform::Process child;
    ASSERT_TRUE(child.start(TAVDIRAVUR_PATH,
                            {(dir / "sol.ycl").string(), (dir / "in.ys4").string(), (dir / "out.ys4").string()}, dir,
                            dir / "errors.txt"))
        << child.error();
    if (child.wait(platform::test::slowBuildMs(60000)) != platform::Process::WaitResult::Exited) {
        child.terminate(-1);
        FAIL() << "the cut took more than a minute";
    }
    ASSERT_EQ(child.exitCode(), 0) << readAll(dir / "errors.txt");
    Op5Sol4 cut;
    ASSERT_EQ(cut.ReadSolidFile((dir / "out.ys4").string()), 1);
    // Between x 2 and 58 every cell lies at the tip's distance, 2.5 to 3.5 from the axis.
    for (int col = 10; col < 290; col += 7) {
        for (int row = 0; row < 480; row += 11) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            EXPECT_GE(cut.GetTop(col, row), 2.5f - 0.01f);
            EXPECT_LE(cut.GetTop(col, row), 3.5f + 0.01f);
        }
    }
}

} // namespace
