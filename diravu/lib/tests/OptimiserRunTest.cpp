/*
 * Runs whole optimiser jobs in a temporary folder and checks what they leave behind: run code,
 * error stream, list file, output solid and settled parameters. The fixture writes a small link
 * file, CL file and solid before each test; a test then swaps in other files or adds KEY=VALUE
 * arguments and calls run(). Registry values live in two files of the same folder, so tests do not
 * share them. Two tests steer a run through process signals, whose handlers are global and so are
 * removed again in the same test. Message texts and code mappings are checked without a run.
 */
#include "diravu/lib/OptimiserRun.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/ControlSignals.h"
#include "diravu/lib/Messages.h"
#include "platform/ByteWriter.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include "diravu/lib/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace tavdiravu {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToolSafetyKey = "SOFTWARE\\pellmark inc.\\TOOLS\\process";

using tavdiravu::testfiles::readAll;

// Each test gets a new fixture object, but within one test the streams keep collecting over
// several runs, so a test that compares errors_ for a later run has to empty it first.
class OptimiserRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tavdiravu::testfiles::freshFolder("tavdiravu-run-");
        registry_ = std::make_unique<platform::Registry>(folder_ / "user.reg", folder_ / "machine.reg");
        // The safety of 5 must not reach the run: RunSettlesTheValuesItWorksWith expects 0 in
        // spite of it.
        write("job.ylk", "SECTION TOOL\nTOOL_SAFETY 5\nOPT_TOOL_DIAM 6\nENDSECTION\n");
        write("in.ycl", tavdiravu::testfiles::kEndOnlyCl);
        Op5Sol3 solid;
        solid.header.version = Op5Sol3::kVersion;
        solid.header.cols = solid.header.rows = 2;
        solid.header.pitchX = solid.header.pitchY = 0.5f;
        solid.header.mergeCount = 4;
        // The header is filled in first because the cells are allocated from its cols and rows. A
        // fatal failure here keeps the test body from running.
        ASSERT_EQ(solid.AllocCells(true), 1);
        solid.code.assign(4, 0x31);
        ASSERT_EQ(solid.WriteSolidFile(path("in.ys3")), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    void write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so it is
        // closed at the end of this statement, before a run opens the file.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // The five fixed arguments in the order run() takes them: link file, input CL, input solid,
    // output CL, output solid. Overrides go after them. The list file is not named here: it takes
    // the output CL's name with .lst, so Opt.ycl gives Opt.lst.
    std::vector<std::string> arguments(const std::string& ylk = "job.ylk", const std::string& solid = "in.ys3") const
    {
        return {path(ylk), path("in.ycl"), path(solid), path("Opt.ycl"), path("out.ys3")};
    }

    fs::path folder_;
    std::unique_ptr<platform::Registry> registry_;
    std::ostringstream console_;
    std::ostringstream errors_;
};

TEST_F(OptimiserRunTest, ErrorsEndTheRunWithTheirLineAndCode)
{
    {
        // With a readable link file, the missing solid is reported in the same words on the error
        // stream and in Opt.lst. The list is read while run is still alive, so the line must have
        // reached the file by then.
        OptimiserRun run(console_, errors_, *registry_);
        EXPECT_EQ(run.run(arguments("job.ylk", "missing.ys3")), kRunParameterError);
        const std::string line =
            "ERROR : パラメータファイル：入力SOLIDファイルでエラーが発生しました。 [ " + path("missing.ys3") + " ] \n";
        EXPECT_EQ(errors_.str(), line);
        EXPECT_EQ(readAll(path("Opt.lst")), line);
    }
    // The first run's list file has to go, or the check below that a missing link file leaves none
    // would fail on the old one.
    fs::remove(path("Opt.lst"));
    errors_.str("");
    OptimiserRun run(console_, errors_, *registry_);
    EXPECT_EQ(run.run(arguments("none.ylk")), kRunParameterError);
    EXPECT_EQ(errors_.str(), "ERROR : パラメータファイルでエラーが発生しました。 [ " + path("none.ylk") + " ] \n");
    EXPECT_FALSE(fs::exists(path("Opt.lst")));
    EXPECT_EQ(console_.str(), "");
}

// Damaged link files, solids and CL files end the run with an error that names the file and
// what is wrong in it, instead of a run that cuts nothing, or for good, and passes for a good one.
TEST_F(OptimiserRunTest, DamagedInputsAreRefusedNamingFileAndFault)
{
    write("empty.ylk", "");
    write("garbage.ylk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01", 19));
    // As values, nan and 1e30 are refused outright, whereas 0 is a legal diameter for a tapered
    // tool and is reported only at the first move. That is why the diam-0 case runs with move.ycl.
    for (const char* value : {"nan", "0", "1e30"})
        write(std::string("diam-") + value + ".ylk",
              std::string("SECTION TOOL\nOPT_TOOL_DIAM ") + value + "\nENDSECTION\n");
    write("no-diam.ylk", "SECTION TOOL\nTOOL_EDGE_NUM 2\nENDSECTION\n");
    // A pointed engraving tool: no diameter at its tip, 6 across where its 30-degree cone ends.
    write("v-bit.ylk", "SECTION TOOL\nOPT_TOOL_DIAM 0\nTOOL_TAPER_DIAM 6\nTOOL_TAPER_ANG 30\nTOOL_EDGE_LENG 10\n"
                       "TOOL_LENGTH 30\nENDSECTION\n");

    auto solid = [&](const std::string& name, int cols, int rows, float pitch) {
        Op5Sol3 s;
        s.header.cols = cols;
        s.header.rows = rows;
        s.header.pitchX = s.header.pitchY = pitch;
        ASSERT_EQ(s.AllocCells(true), 1);
        ASSERT_EQ(s.WriteSolidFile(path(name)), 1);
    };
    solid("pitch-nan.ys3", 2, 2, std::numeric_limits<float>::quiet_NaN());
    solid("pitch-0.ys3", 2, 2, 0);
    // A header that claims 65535 x 65535 cells over the bytes of 2 x 2.
    solid("claims.ys3", 2, 2, 0.5f);
    // Bytes 8 to 15 hold cols and rows as little-endian 32-bit integers. At 9 bytes a cell the
    // header then claims 65535 x 65535 x 9 = 38653526025 bytes, while 2 x 2 x 9 = 36 are there.
    std::string claims = readAll(path("claims.ys3"));
    claims.replace(8, 8, std::string("\xff\xff\0\0\xff\xff\0\0", 8));
    write("claims.ys3", claims);
    write("short.ys3", std::string(100, '\0'));

    // Builds a CL file of the records 100, 200 and 900, with a 610 comment record in front if
    // comment is not empty; x, y and z go into the 200 record. Without a comment the first record
    // takes 4 + 3 x 4 = 16 bytes, so the error for far.ycl names record 2 at byte 16.
    auto cl = [&](const std::string& name, const std::string& comment, float x, float y, float z) {
        platform::ByteWriter w;
        if (!comment.empty()) {
            w.i32(610);
            // The length written is the padded one, rounded up to a multiple of 4. The 15
            // characters of F DIAM=nan,FLAT give (15 + 3) / 4 * 4 = 16, so one zero byte follows
            // them.
            w.i32(static_cast<std::int32_t>((comment.size() + 3) / 4 * 4));
            w.bytes(comment.data(), comment.size());
            w.zeros((comment.size() + 3) / 4 * 4 - comment.size());
        }
        w.i32(100);
        w.f32(0);
        w.f32(0);
        w.f32(20);
        w.i32(200);
        w.i32(1);
        w.f32(x);
        w.f32(y);
        w.f32(z);
        w.i32(900);
        write(name, std::string(reinterpret_cast<const char*>(w.data().data()), w.data().size()));
    };
    cl("move.ycl", "", 0.5f, 0.5f, -1);
    // 3e38 is still a finite float, below the largest of about 3.4e38, so a test for nan or
    // infinity alone would let it through.
    cl("far.ycl", "", 3e38f, 3e38f, -3e38f);
    cl("comment-nan.ycl", "F DIAM=nan,FLAT", 0.5f, 0.5f, -1);

    struct Case {
        const char* ylk;
        const char* ycl;
        const char* ys3;
        const char* override;
        int runCode;
        std::string detail; // the text between "[ " and " ]", from its start; empty for a run that finishes
    };
    // Faults in the link file, the override or the solid end with kRunParameterError, faults
    // inside the CL records with kRunOtherError.
    const Case cases[] = {
        {"empty.ylk", "in.ycl", "in.ys3", "", kRunParameterError,
         path("empty.ylk") + ": no value of the sections TOOL, CONDITION, APPROAH or OPTIMIZE"},
        {"garbage.ylk", "in.ycl", "in.ys3", "", kRunParameterError, path("garbage.ylk") + ": no value"},
        {"diam-nan.ylk", "in.ycl", "in.ys3", "", kRunParameterError, path("diam-nan.ylk") + ": OPT_TOOL_DIAM nan"},
        {"diam-0.ylk", "move.ycl", "in.ys3", "", kRunParameterError,
         path("diam-0.ylk") + ": the tool has no size at the first move: OPT_TOOL_DIAM 0, and no taper"},
        {"diam-1e30.ylk", "in.ycl", "in.ys3", "", kRunParameterError, path("diam-1e30.ylk") + ": OPT_TOOL_DIAM 1e30"},
        {"job.ylk", "in.ycl", "in.ys3", "OPT_TOOL_DIAM=inf", kRunParameterError, "the command line: OPT_TOOL_DIAM inf"},
        {"no-diam.ylk", "move.ycl", "in.ys3", "", kRunParameterError,
         path("no-diam.ylk") + ": the tool has no size at the first move: OPT_TOOL_DIAM not given"},
        {"v-bit.ylk", "move.ycl", "in.ys3", "", kRunFinished, ""},
        {"no-diam.ylk", "comment-nan.ycl", "in.ys3", "", kRunOtherError,
         path("comment-nan.ycl") + ": comment \"F DIAM=nan,FLAT\" holds an unusable value"},
        {"job.ylk", "far.ycl", "in.ys3", "", kRunOtherError,
         path("far.ycl") + ": record 2 (type 200) at byte 16: coordinate 3e+38 lies beyond any machine's reach"},
        {"job.ylk", "in.ycl", "pitch-nan.ys3", "", kRunParameterError,
         path("pitch-nan.ys3") + ": has a cell pitch of nan"},
        {"job.ylk", "in.ycl", "pitch-0.ys3", "", kRunParameterError,
         path("pitch-0.ys3") + ": has a cell pitch of 0 x 0"},
        {"job.ylk", "in.ycl", "claims.ys3", "", kRunParameterError,
         path("claims.ys3") + ": claims 65535 x 65535 cells, 38653526025 bytes, but holds 36 bytes after its header"},
        {"job.ylk", "in.ycl", "short.ys3", "", kRunParameterError,
         path("short.ys3") + ": holds 100 bytes, less than its 1024-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ylk) + " " + c.ycl + " " + c.ys3 + " " + c.override);
        errors_.str("");
        // An empty override can be passed as it is, because an empty argument ends the overrides.
        std::vector<std::string> a = {path(c.ylk),     path(c.ycl),     path(c.ys3),
                                      path("Opt.ycl"), path("out.ys3"), c.override};
        OptimiserRun run(console_, errors_, *registry_);
        EXPECT_EQ(run.run(a), c.runCode) << errors_.str();
        if (c.detail.empty()) {
            EXPECT_EQ(errors_.str(), "");
            EXPECT_TRUE(fs::exists(path("out.ys3")));
            // The next refused case is checked by out.ys3 being absent, so a finished run must not
            // leave it behind.
            fs::remove(path("out.ys3"));
            continue;
        }
        EXPECT_NE(errors_.str().find("ERROR : "), std::string::npos);
        EXPECT_NE(errors_.str().find(" [ " + c.detail), std::string::npos) << errors_.str();
        EXPECT_FALSE(fs::exists(path("out.ys3")));
    }
}

// An output named as an input (or as another output) would destroy it: the list file is created
// before anything is read, the outputs replace their names at the end. Such a run is refused
// before it writes a byte, however the names are spelt, and every input stays as it was; so is
// an input that is no file to read, also when an override names it.
TEST_F(OptimiserRunTest, OutputsNeverReplaceInputsOrEachOther)
{
    // The folder sub has to exist for sub/../job.ylk to resolve to the link file.
    fs::create_directory(path("sub"));
    fs::create_directory(path("folder"));
    // Opening a FIFO that has no writer blocks a plain reader, so the run has to look at the
    // file's type before it opens the file, or this test would hang rather than fail.
    platform::Process mkfifo;
    ASSERT_TRUE(mkfifo.start("mkfifo", {path("fifo")})) << mkfifo.error();
    ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
    write("empty.ycl", "");
    const std::string clBytes = readAll(path("in.ycl"));
    const std::string solidBytes = readAll(path("in.ys3"));
    // The input CL and the input solid under the list file's name, and the default list file.
    fs::copy_file(path("in.ycl"), path("o.lst"));
    // The cases that use these two copies do not name a list file: the output CL o.ycl gives o.lst
    // and s.ycl gives s.lst, which are the inputs as well.
    fs::copy_file(path("in.ys3"), path("s.lst"));
    const std::string linkBytes = readAll(path("job.ylk"));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int runCode;
        std::string detail; // the text between "[ " and " ]", from its start
    };
    const std::string ylk = path("job.ylk");
    // A clash with the list file ends with kRunOtherError, the other refusals with
    // kRunParameterError. The INPUT- overrides replace good files from the fixed arguments, so the
    // checks have to look at the names that hold after the overrides.
    const Case cases[] = {
        {"input CL under the list file's name",
         {ylk, path("o.lst"), path("in.ys3"), path("o.ycl"), path("o.ys3")},
         kRunOtherError,
         "the list file \"" + path("o.lst") + "\" is the input CL file \"" + path("o.lst") + "\""},
        {"input solid under the list file's name",
         {ylk, path("in.ycl"), path("s.lst"), path("s.ycl"), path("s.ys3")},
         kRunOtherError,
         "the list file \"" + path("s.lst") + "\" is the input solid \"" + path("s.lst") + "\""},
        {"OUTPUT-LIST= naming the link file",
         {ylk, path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3"), "OUTPUT-LIST=" + ylk},
         kRunOtherError,
         "the list file \"" + ylk + "\" is the link file \"" + ylk + "\""},
        {"output CL over the link file",
         {ylk, path("in.ycl"), path("in.ys3"), path("sub/../job.ylk"), path("out.ys3")},
         kRunParameterError,
         "the output CL file \"" + path("sub/../job.ylk") + "\" is the link file"},
        {"output solid over the input CL",
         {ylk, path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("./in.ycl")},
         kRunParameterError,
         "the output solid \"" + path("./in.ycl") + "\" is the input CL file"},
        {"one output in two spellings",
         {ylk, path("in.ycl"), path("in.ys3"), path("t.x"), path("./t.x")},
         kRunParameterError,
         "the output CL file \"" + path("t.x") + "\" is the output solid"},
        {"one output in two relative spellings",
         {ylk, path("in.ycl"), path("in.ys3"), "r.x", "./r.x"},
         kRunParameterError,
         "the output CL file \"r.x\" is the output solid \"./r.x\""},
        {"INPUT-CL= a FIFO",
         {ylk, path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3"), "INPUT-CL=" + path("fifo")},
         kRunParameterError,
         "the input CL file \"" + path("fifo") + "\" is not a regular file (it is a FIFO)"},
        {"INPUT-CL= a folder",
         {ylk, path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3"), "INPUT-CL=" + path("folder")},
         kRunParameterError,
         "the input CL file \"" + path("folder") + "\" is not a regular file (it is a folder)"},
        {"INPUT-SOLID= a device",
         {ylk, path("in.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3"), "INPUT-SOLID=/dev/zero"},
         kRunParameterError,
         "the input solid \"/dev/zero\" is not a regular file (it is a device)"},
        {"an input CL of no bytes",
         {ylk, path("empty.ycl"), path("in.ys3"), path("Opt.ycl"), path("out.ys3")},
         kRunParameterError,
         path("empty.ycl") + ": the file is empty (0 bytes)"},
    };
    // Relative names are the working folder's.
    const fs::path workingFolder = fs::current_path();
    // The r.x case names its outputs without a folder. If a run did write one, it would land where
    // the loop looks for it and where TearDown() removes it.
    fs::current_path(folder_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.str("");
        OptimiserRun run(console_, errors_, *registry_);
        EXPECT_EQ(run.run(c.arguments), c.runCode) << errors_.str();
        EXPECT_NE(errors_.str().find(" [ " + c.detail), std::string::npos) << errors_.str();
        EXPECT_EQ(readAll(path("in.ycl")), clBytes);
        EXPECT_EQ(readAll(path("o.lst")), clBytes);
        EXPECT_EQ(readAll(path("in.ys3")), solidBytes);
        EXPECT_EQ(readAll(path("s.lst")), solidBytes);
        EXPECT_EQ(readAll(ylk), linkBytes);
        for (const char* output : {"t.x", "r.x", "o.ycl", "o.ys3", "s.ycl", "s.ys3", "Opt.ycl", "out.ys3"})
            EXPECT_FALSE(fs::exists(path(output))) << output;
    }
    // Go back before TearDown() deletes the folder, which should not be the working folder by
    // then. The loop uses only EXPECT checks, so a failed case still gets here.
    fs::current_path(workingFolder);
}

TEST_F(OptimiserRunTest, RunSettlesTheValuesItWorksWith)
{
    OptimiserRun run(console_, errors_, *registry_);
    std::vector<std::string> args = arguments();
    args.push_back("OPT_CHECK_DEPTH=0");
    args.push_back("ERROR-CLEAR=1");
    ASSERT_EQ(run.run(args), kRunFinished) << console_.str();
    const ParameterStore& p = run.parameters();
    EXPECT_DOUBLE_EQ(p.real("TOOL_SAFETY"), 0); // no registry value: the link file's 5 is not used
    // COLOR follows from the input solid's mergeCount of 4: 4 % 3 + 5 = 6. In the finished solid
    // the count is one higher, and the code byte that went in as 0x31 has lost its 0x30 bits.
    EXPECT_EQ(p.integer("COLOR"), 4 % 3 + 5);
    ASSERT_NE(run.solid(), nullptr);
    EXPECT_EQ(run.solid()->header.mergeCount, 5);
    EXPECT_EQ(run.solid()->code[0], 0x01);
    EXPECT_DOUBLE_EQ(p.real("ARC-TOL"), 0.1);
    EXPECT_DOUBLE_EQ(p.real("LINE-DIV"), 1000000);
    EXPECT_EQ(p.text("OUTPUT-LIST"), path("Opt.lst"));
    EXPECT_TRUE(fs::exists(path("Opt.lst")));
}

TEST_F(OptimiserRunTest, ToolSafetyComesFromTheRegistry)
{
    struct Case {
        const char* text;
        double safety;
    };
    // A negative or unreadable text counts as 0, and the run still finishes. Each case overwrites
    // the registry value of the one before.
    for (const Case& c : {Case{"2.5", 2.5}, Case{"-1", 0}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(registry_->setString(platform::Hive::LocalMachine, kToolSafetyKey, "ToolSafety", c.text),
                  platform::RegistryStatus::Ok);
        OptimiserRun run(console_, errors_, *registry_);
        ASSERT_EQ(run.run(arguments()), kRunFinished) << console_.str();
        EXPECT_DOUBLE_EQ(run.parameters().real("TOOL_SAFETY"), c.safety);
        // The shank and the holder each get half the safety, so 2.5 gives 1.25. The radius of the
        // tool's first body stays at 3, half of OPT_TOOL_DIAM 6: the safety is not added to it.
        EXPECT_DOUBLE_EQ(run.shankSafetyMm(), c.safety * 0.5);
        EXPECT_DOUBLE_EQ(run.tool().holderSafetyMm(), c.safety * 0.5);
        EXPECT_DOUBLE_EQ(run.tool().body(0).radius, 3);
    }
}

TEST(OptimiserMessages, TextsAndCodes)
{
    EXPECT_EQ(messageText(10041), "エラー番号： 10041 はサポートされていません。");
    EXPECT_EQ(messageText(5024), "刃長が短い");
    struct Case {
        int message;
        int run;
        int status;
    };
    // Several messages share one run code, so that step has no way back, while run code and exit
    // status map both ways. Messages 5001 and 5999 both give run code 322 and status 66, and 66
    // gives 322 again.
    for (const Case& c :
         {Case{321, 321, 65}, Case{5001, 322, 66}, Case{5999, 322, 66}, Case{311, 7, 7}, Case{11101, 7, 7}}) {
        EXPECT_EQ(runCodeForError(c.message), c.run) << c.message;
        EXPECT_EQ(exitStatusForRunCode(c.run), c.status);
        EXPECT_EQ(runCodeForExitStatus(c.status), c.run);
    }
    EXPECT_EQ(exitStatusForRunCode(kRunStopped), 67);
    EXPECT_EQ(runCodeForExitStatus(67), kRunStopped);
    EXPECT_EQ(runCodeForExitStatus(0), 0);
    EXPECT_EQ(runCodeForExitStatus(6), 6);
}

TEST(OptimiserControl, RequestsAreSeenByTheWorker)
{
    std::ostringstream console;
    platform::Registry registry(fs::temp_directory_path() / "tavdiravu-none-u.reg",
                                fs::temp_directory_path() / "tavdiravu-none-m.reg");
    OptimiserRun run(console, console, registry);
    EXPECT_EQ(run.control(), ControlRequest::None);
    installControlSignals(run);
    // std::raise() returns only after the handler has run in this thread, so the request can be
    // read at once without waiting.
    std::raise(SIGUSR1);
    EXPECT_EQ(static_cast<int>(run.control()), 2);
    std::raise(SIGUSR2);
    EXPECT_EQ(static_cast<int>(run.control()), 10);
    uninstallControlSignals();
}

TEST_F(OptimiserRunTest, PauseHoldsTheLoopUntilResumedWithTheSameOutput)
{
    platform::ByteWriter cl;
    cl.i32(100);
    cl.f32(0);
    cl.f32(0);
    cl.f32(20);
    cl.i32(200);
    cl.i32(1);
    cl.f32(0.5f);
    cl.f32(0.5f);
    cl.f32(-1);
    cl.i32(900);
    write("in.ycl", std::string(reinterpret_cast<const char*>(cl.data().data()), cl.data().size()));
    write("job.ylk", "SECTION TOOL\nOPT_TOOL_DIAM 1\nTOOL_EDGE_LENG 5\nTOOL_LENGTH 20\nENDSECTION\n"
                     "SECTION OPTIMIZE\nOPT_AIRCUT_FLAG 2\nENDSECTION\n");
    {
        // A run without a pause gives the reference. Its out.ys3 is removed once read, so the
        // comparison at the end cannot pass on the old file.
        OptimiserRun straight(console_, errors_, *registry_);
        ASSERT_EQ(straight.run(arguments()), kRunFinished) << console_.str();
    }
    const std::string solidBytes = testfiles::readAll(path("out.ys3"));
    fs::remove(path("out.ys3"));

    OptimiserRun run(console_, errors_, *registry_);
    installControlSignals(run);
    // The pause is requested before the worker starts. A signal sent later could arrive when this
    // short job is already over.
    std::raise(SIGUSR1);
    // Atomic because this thread reads it while the worker may be writing it; code is a plain int
    // and is read only after join().
    std::atomic<bool> done{false};
    int code = -1;
    std::thread worker([&] {
        code = run.run(arguments());
        done = true;
    });
    // The wait gives a run that ignores the pause time to finish and set done. A slow machine
    // cannot make the check fail, as a paused run stays unfinished however long the wait is.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    // The resume has to come before join(), which would otherwise wait for ever on the paused
    // worker.
    std::raise(SIGUSR2);
    worker.join();
    uninstallControlSignals();
    EXPECT_EQ(code, kRunFinished);
    EXPECT_EQ(testfiles::readAll(path("out.ys3")), solidBytes);
}

} // namespace
} // namespace tavdiravu
