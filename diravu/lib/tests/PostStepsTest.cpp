/*
 * Runs the auxiliary programs that follow an optimisation, with stubs in their place, and checks
 * which were called, with what arguments, and what became of the output CL file. The fixture names
 * the stub folder in a registry kept in a fresh folder and passes the stubs their log file and
 * exit status through the environment. Each test sets options in the parameter store, runs the
 * steps, then reads the log back as a list of calls. The options must be in the store before the
 * run.
 */
#include "diravu/lib/PostSteps.h"

#include "diravu/lib/Messages.h"
#include "diravu/lib/ParameterStore.h"
#include "platform/Registry.h"

#include "diravu/lib/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavdiravu {
namespace {

namespace fs = std::filesystem;

using tavdiravu::testfiles::readAll;

class PostStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tavdiravu::testfiles::freshFolder("tavdiravu-post-");
        registry_ = std::make_unique<platform::Registry>(folder_ / "user.reg", folder_ / "machine.reg");
        ASSERT_EQ(registry_->setString(platform::Hive::LocalMachine, "SOFTWARE\\pellmark inc.\\TOOLS\\cmmain", "exec",
                                       AUX_STUB_FOLDER),
                  platform::RegistryStatus::Ok);
        // The stubs are child processes and inherit these two variables, so a test that wants
        // failing stubs has to change AUX_STUB_EXIT before it runs the steps.
        setenv("AUX_STUB_LOG", log().c_str(), 1);
        setenv("AUX_STUB_EXIT", "0", 1);
        std::ofstream(path("in.ycl")) << "input";
        std::ofstream(path("Opt.ycl")) << "optimised";
        p_.setFileArguments(path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3"));
        p_.setInteger("MODE", 2);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string log() const { return path("argv.log"); }
    // The logged calls, each as its program name and arguments.
    std::vector<std::vector<std::string>> calls() const
    {
        // A line "--" closes a call, so the list starts with one open entry and ends with an empty
        // one that is dropped: "slow", "-G2", "--" gives one call of two words. A log that was not
        // written reads as empty text and gives no calls.
        std::vector<std::vector<std::string>> all(1);
        std::istringstream in(readAll(log()));
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                all.emplace_back();
            else
                all.back().push_back(line);
        }
        all.pop_back();
        return all;
    }

    fs::path folder_;
    std::unique_ptr<platform::Registry> registry_;
    ParameterStore p_;
};

TEST_F(PostStepsTest, PathfitAloneWithTheDefaultParameterFile)
{
    p_.setByKey("OPT_COMP_FLAG", "1");
    p_.setByKey("OPT_COMP_TOL", "0.01");
    p_.setByKey("OPT_COMP_MAX_CUR", "50");
    p_.derive();
    // Set again so that the steps see 2, whatever derive() made of it.
    p_.setInteger("MODE", 2);
    {
        // The inner block ends the life of the steps before the check below that their private
        // folder is gone.
        PostSteps steps(p_, *registry_);
        ASSERT_EQ(steps.run(), 0);
    }
    const auto all = calls();
    ASSERT_EQ(all.size(), 1u);
    const std::vector<std::string>& a = all[0];
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[0], "pathfit");
    EXPECT_TRUE(a[1].starts_with("OUTPUT=") && a[1].ends_with(".txt")) << a[1];
    EXPECT_EQ(a[2], path("Opt.ycl"));
    EXPECT_TRUE(a[3].ends_with(".ycl"));
    EXPECT_EQ(a[4], (fs::path(AUX_STUB_FOLDER) / "pathfitDef.para").string());
    EXPECT_EQ((std::vector<std::string>(a.begin() + 5, a.end())),
              (std::vector<std::string>{"0.010000", "ARC", "50.000000", "0"}));
    EXPECT_EQ(readAll(path("Opt.ycl")), "pathfit");         // the result replaced the output
    EXPECT_FALSE(fs::exists(fs::path(a[3]).parent_path())); // the private folder is gone
}

TEST_F(PostStepsTest, SlowAndInchOptionsAndFailures)
{
    p_.setInteger("SLOW-MOD", 35);
    p_.setInteger("REDU-MODE", 1);
    p_.setInteger("INCH-MODE", 1);
    setenv("AUX_STUB_EXIT", "3", 1);
    PostSteps steps(p_, *registry_);
    ASSERT_EQ(steps.run(), 0);
    const auto all = calls();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::vector<std::string>{"Rurezi", path("Opt.ycl"), path("Opt.ycl"), "-I1"}));
    EXPECT_EQ(all[1][0], "slow");
    // Skips the program name and the two arguments after it, and compares the options alone.
    EXPECT_EQ((std::vector<std::string>(all[1].begin() + 3, all[1].end())),
              (std::vector<std::string>{"-G2", "-M1", "-I1"}));
    EXPECT_EQ(readAll(path("Opt.ycl")), "optimised"); // failed steps leave the output alone
    EXPECT_EQ(p_.integer("SLOW-MOD"), 0);
    EXPECT_EQ(p_.integer("REDU-MODE"), 0);
}

TEST_F(PostStepsTest, ProgramsThatCannotRunEndWith321)
{
    for (const char* name : {"missing-program", "../slow", "/bin/sh", "slow; rm -rf x"}) {
        SCOPED_TRACE(name);
        // A copy for each name, since a run writes to its store: the test above finds SLOW-MOD
        // back at 0.
        ParameterStore p = p_;
        p.setInteger("SLOW-MOD", 1);
        p.setText("SLOW-NAME", name);
        PostSteps steps(p, *registry_);
        EXPECT_EQ(steps.run(), kRunAuxiliaryFailed);
    }
    EXPECT_FALSE(fs::exists(log()));
}

} // namespace
} // namespace tavdiravu
