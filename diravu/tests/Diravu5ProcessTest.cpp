// tavdiravu5 run as a child, the way the stock simulation starts it.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "platform/Process.h"

#include "diravu/lib/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using tavdiravu::testfiles::readAll;

class Diravu5Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tavdiravu::testfiles::freshFolder("tavdiravu5-proc-");
        // No machine hive: the tool safety value is missing for the child.
        setenv("CARVONA_MACHINE_HIVE", path("machine.reg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        std::ofstream(path("job.ylk")) << "SECTION TOOL\nOPT_TOOL_DIAM 6\nENDSECTION\n";
        std::ofstream(path("in.ycl")) << "";
        Op5Sol3 solid;
        solid.header.version = Op5Sol3::kVersion;
        solid.header.cols = solid.header.rows = 1;
        solid.header.pitchX = solid.header.pitchY = 1.0f;
        ASSERT_EQ(solid.AllocCells(true), 1);
        ASSERT_EQ(solid.WriteSolidFile(path("in.ys3")), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    int runChild(const std::vector<std::string>& arguments)
    {
        platform::Process child;
        EXPECT_TRUE(child.start(TAVDIRAVU5_PATH, arguments)) << child.error();
        EXPECT_EQ(child.wait(30000), platform::Process::WaitResult::Exited);
        return child.exitCode();
    }


    fs::path folder_;
};

TEST_F(Diravu5Process, ExitStatusAndListFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int runCode;
        const char* listText; // nullptr: no list file
    };
    const std::string missingSolidLine = "ERROR : パラメータファイル：入力SOLIDファイルでエラーが発生しました。 [ "
                                         + path("none.ys3") + " ] \n";
    const std::vector<Case> cases = {
        {"four file arguments", {path("job.ylk"), path("in.ycl"), path("in.ys3"), path("Opt.ycl")}, 0, nullptr},
        {"finished", {path("job.ylk"), path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3")}, 0, ""},
        {"missing input solid",
         {path("job.ylk"), path("in.ycl"), path("none.ys3"), path("Opt.ycl"), path("out.ys3")},
         tavdiravu::kRunParameterError,
         missingSolidLine.c_str()},
        {"unreadable link file",
         {path("none.ylk"), path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3")},
         tavdiravu::kRunParameterError,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path("Opt.lst"));
        EXPECT_EQ(tavdiravu::runCodeForExitStatus(runChild(c.arguments)), c.runCode);
        if (c.listText == nullptr)
            EXPECT_FALSE(fs::exists(path("Opt.lst")));
        else
            EXPECT_EQ(readAll(path("Opt.lst")), c.listText);
        EXPECT_FALSE(fs::exists(path("out.ys3")));
    }
}

} // namespace
