// The rotary cutter as the simulated stock starts it: files it must not read or write are
// refused at once, naming the file, and nothing is written.
#include "platform/Process.h"
#include "platform/tests/SlowBuild.h"
#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

} // namespace
