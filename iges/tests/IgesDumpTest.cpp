// The test program over a small file: exit codes, and one log line per translated entity with
// its result, group members one level deeper.
#include "iges/tests/IgesFixture.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace igestest;

namespace {

// Runs the program once and returns its exit code. The checks are EXPECT because the ASSERT macros
// compile only in functions returning void, so after a failed start the wait and the exit code are
// still evaluated.
int runDump(const std::vector<std::string>& arguments)
{
    platform::Process process;
    EXPECT_TRUE(process.start(IGES_DUMP_PROGRAM, arguments, ""));
    EXPECT_EQ(process.wait(10000), platform::Process::WaitResult::Exited);
    return process.exitCode();
}

} // namespace

TEST(IgesDump, TranslatesEveryTopLevelEntityIntoTheLog)
{
    TempDir dir;
    IgesBuilder b;
    Entity member{110, 0, "110,0.,0.,0.,1.,0.,0.;"};
    // With 2 here the line is left out of the top-level pass, so its one log line is the indented
    // one under the group at 7.
    member.subordinate = 2;
    b.add(member);                                                                          // 1
    b.add({100, 0, "100,0.,0.,0.,1.,0.,1.,0.;"});                                           // 3
    // Both control points are (3, 3, 3), so the curve has no extent. Its result 2003 is logged and
    // the pass goes on to the next entity.
    b.add({126, 0, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,3.,3.,3.,3.,3.,3.,0.,1.,0.,0.,1.;"}); // 5
    b.add({402, 7, "402,1,1;", 0, 0, 2});                                                   // 7
    // No log line is expected for sequence 9, and the exit code is still 0.
    b.add({999, 0, "999;"});                                                                // 9
    const std::string file = dir.write("model.igs", b.build());
    const std::string log = dir.path("igeslog");
    ASSERT_EQ(runDump({file, "--log", log}), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // A line is written when a translation ends, not when it starts, so the member at 1 stands
    // before the group at 7 that holds it.
    EXPECT_EQ(text.str(), "<<END DIR [3] Type(100) Result (0) Error level (0)\n"
                          "<<END DIR [5] Type(126) Result (2003) Error level (2)\n"
                          "\t<<END DIR [1] Type(110) Result (0) Error level (0)\n"
                          "<<END DIR [7] Type(402) Result (0) Error level (0)\n");

    std::string broken = b.build();
    // A record is 80 characters plus one line feed, so dropping 81 bytes removes exactly the
    // terminate record.
    broken.resize(broken.size() - 81);
    EXPECT_EQ(runDump({dir.write("broken.igs", broken)}), 13);
    EXPECT_EQ(runDump({}), 2);
}

TEST(IgesDump, CyclesOfReferencesAreCutWithALineInTheLog)
{
    TempDir dir;
    IgesBuilder b;
    b.add({402, 7, "402,1,1;", 0, 0, 2}); // 1: its own member
    b.add({102, 0, "102,1,3;"});          // 3: its own constituent
    // The definition at 5 lists 7 and the instance at 7 places 5, so this cycle runs through two
    // entities, unlike the two above.
    Entity definition{308, 0, "308,0,1HA,1,7;", 0, 1};
    definition.use = 2;
    b.add(definition);                     // 5: places its own instance
    b.add({408, 0, "408,5,0.,0.,0.,1.;"}); // 7
    const std::string log = dir.path("igeslog");
    ASSERT_EQ(runDump({dir.write("cycles.igs", b.build()), "--log", log}), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string again = " is being translated already (a cycle of references): not translated again\n";
    // Each cycle gives three lines: the cut, the refused inner attempt with 2004 one level deeper,
    // and the outer translation, which still ends with 0. The definition at 5 has no line of its
    // own.
    EXPECT_EQ(text.str(), "\t<<CUT DIR [1] Type(402)" + again +
                              "\t<<END DIR [1] Type(402) Result (2004) Error level (2)\n"
                              "<<END DIR [1] Type(402) Result (0) Error level (0)\n"
                              "\t<<CUT DIR [3] Type(102)" +
                              again +
                              "\t<<END DIR [3] Type(102) Result (2004) Error level (2)\n"
                              "<<END DIR [3] Type(102) Result (0) Error level (0)\n"
                              "\t<<CUT DIR [7] Type(408)" +
                              again +
                              "\t<<END DIR [7] Type(408) Result (2004) Error level (2)\n"
                              "<<END DIR [7] Type(408) Result (0) Error level (0)\n");
}

// The log replaces a symbolic link standing under its name, as the programs replace their
// outputs; the file the link pointed to keeps its contents.
TEST(IgesDump, LogReplacesALinkInsteadOfWritingThroughIt)
{
    TempDir dir;
    IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    const std::string target = dir.write("precious.txt", "keep me\n");
    const std::string log = dir.path("igeslog");
    // The link has to exist before the program runs, so that the log's name is already taken when
    // the log is opened.
    std::filesystem::create_symlink(target, log);
    ASSERT_EQ(runDump({dir.write("line.igs", b.build()), "--log", log}), 0);
    std::ifstream kept(target);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "keep me\n");
    // is_symlink looks at the name itself and does not follow it, so this fails if the link was
    // merely written through.
    EXPECT_FALSE(std::filesystem::is_symlink(log));
    std::ifstream written(log);
    std::stringstream lines;
    lines << written.rdbuf();
    EXPECT_EQ(lines.str(), "<<END DIR [1] Type(110) Result (0) Error level (0)\n");
}
