// tavdiravu5 run as a child, the way the stock simulation starts it.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/Process.h"

#include "diravu/lib/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using tavdiravu::testfiles::readAll;

// Runs the built program in a fresh folder that holds the smallest complete input: a link file
// with a tool of 6, a CL file of end records alone and a solid of one cell. The environment set
// here is inherited by the children.
class Diravu5Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tavdiravu::testfiles::freshFolder("tavdiravu5-proc-");
        // No machine hive: the tool safety value is missing for the child.
        setenv("CARVONA_MACHINE_HIVE", path("machine.reg").c_str(), 1);
        // Moves the per-user configuration folder into the test's own, so that settings of the
        // account running the tests neither reach the child nor get changed by it.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        std::ofstream(path("job.ylk")) << "SECTION TOOL\nOPT_TOOL_DIAM 6\nENDSECTION\n";
        std::ofstream(path("in.ycl"), std::ios::binary) << tavdiravu::testfiles::kEndOnlyCl;
        Op5Sol3 solid;
        solid.header.version = Op5Sol3::kVersion;
        solid.header.cols = solid.header.rows = 1;
        solid.header.pitchX = solid.header.pitchY = 1.0f;
        // The header has to be filled first: the call gets no sizes, so the columns and rows can
        // only come from there.
        ASSERT_EQ(solid.AllocCells(true), 1);
        ASSERT_EQ(solid.WriteSolidFile(path("in.ys3")), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // Returns the raw exit status, which callers turn back into a run code where they expect one
    // other than 0. The checks are EXPECT because the ASSERT forms need a function returning void.
    // A child that hangs shows as a wrong wait result after 30 seconds.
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
    // The cases below keep only a pointer into this text, so it must stay alive and unchanged
    // until the loop has ended.
    const std::string missingSolidLine =
        "ERROR : パラメータファイル：入力SOLIDファイルでエラーが発生しました。 [ " + path("none.ys3") + " ] \n";
    // In listText, nullptr means that no list file may exist and "" that an empty one must. A
    // finished run without messages leaves an empty file, and a run that never got its parameters
    // leaves none.
    const std::vector<Case> cases = {
        {"no arguments", {}, tavdiravu::kRunParameterError, nullptr},
        {"four file arguments",
         {path("job.ylk"), path("in.ycl"), path("in.ys3"), path("Opt.ycl")},
         tavdiravu::kRunParameterError,
         nullptr},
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
        // Removed so that a list file found below was written by this case and not by the one
        // before.
        fs::remove(path("Opt.lst"));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // An exit status holds the run code modulo 256, so a code of 321 would arrive as 65. The
        // conversion gives back the full code to compare.
        EXPECT_EQ(tavdiravu::runCodeForExitStatus(runChild(c.arguments)), c.runCode);
        // The capture redirects the file descriptors themselves, so it also takes in what the
        // child writes. It is read after the child has ended.
        const std::string errors = ::testing::internal::GetCapturedStderr();
        const std::string output = ::testing::internal::GetCapturedStdout();
        if (c.listText == nullptr) {
            EXPECT_FALSE(fs::exists(path("Opt.lst")));
        } else
            EXPECT_EQ(readAll(path("Opt.lst")), c.listText);
        // Errors, and the usage of a program started without its files, go to the error stream.
        EXPECT_EQ(errors.find("usage: tavdiravu5 ") != std::string::npos, c.arguments.size() < 5) << errors;
        // The word ERROR is expected only from a failed run that had all five files; with fewer,
        // the usage text stands alone.
        EXPECT_EQ(errors.find("ERROR : ") != std::string::npos, c.runCode != 0 && c.arguments.size() == 5) << errors;
        EXPECT_EQ(output.find("ERROR : "), std::string::npos) << output;
        // A finished run writes the cut stock; a failed one leaves nothing.
        EXPECT_EQ(fs::exists(path("out.ys3")), c.runCode == 0 && c.arguments.size() == 5);
        // Clears the way for the next case, whose check for a missing solid would otherwise find
        // this one.
        fs::remove(path("out.ys3"));
    }
}

// --- A whole run: a slot through a block ---------------------------------------------------

// CL records, little-endian.
struct Cl {
    // The bytes of the records so far, in the order of the calls. The methods return the builder
    // itself, so that a path can be written as one chain.
    platform::ByteWriter out;
    // A record 630 carries its data length in bytes ahead of the data: here 8, for the sub-code
    // and one value. hole() uses the same record with 16, for the sub-code and three coordinates.
    Cl& param(int sub, int value)
    {
        out.i32(630);
        out.i32(8);
        out.i32(sub);
        out.i32(value);
        return *this;
    }
    Cl& start(float x, float y, float z)
    {
        out.i32(100);
        out.f32(x);
        out.f32(y);
        out.f32(z);
        return *this;
    }
    // Motion 0 is a rapid and 1 a feed move. The record's data is 16 bytes, the motion and three
    // coordinates, and carries no length, so both readers below have to know its size.
    Cl& move(int motion, float x, float y, float z)
    {
        out.i32(200);
        out.i32(motion);
        out.f32(x);
        out.f32(y);
        out.f32(z);
        return *this;
    }
    // Two integers and nine floats make the 44 bytes that scanCl skips for this type: the end
    // point, the centre and a third triple of 0, 0, 1.
    Cl& arc(float ex, float ey, float ez, float cx, float cy, float cz)
    {
        out.i32(210);
        out.i32(0);
        out.i32(0);
        out.f32(ex);
        out.f32(ey);
        out.f32(ez);
        out.f32(cx);
        out.f32(cy);
        out.f32(cz);
        out.f32(0);
        out.f32(0);
        out.f32(1);
        return *this;
    }
    Cl& hole(float x, float y, float z)
    {
        out.i32(630);
        out.i32(16);
        out.i32(101);
        out.f32(x);
        out.f32(y);
        out.f32(z);
        return *this;
    }
    Cl& comment(const std::string& text)
    {
        // Rounds the length up to a multiple of 4 and fills up with zeros: "F CLEAR=15.000" has 14
        // characters and takes 16 bytes. A text whose length is already a multiple of 4 gets no
        // zero at its end, so readers must also stop at the record's length.
        const std::size_t padded = (text.size() + 3) / 4 * 4;
        out.i32(610);
        out.i32(static_cast<std::int32_t>(padded));
        out.bytes(text.data(), text.size());
        out.zeros(padded - text.size());
        return *this;
    }
    Cl& feed(float f)
    {
        out.i32(310);
        out.i32(1);
        out.f32(f);
        return *this;
    }
    Cl& end()
    {
        out.i32(230);
        out.i32(900);
        return *this;
    }
    void save(const std::string& file) const
    {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a child is started on it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data().data()), static_cast<std::streamsize>(out.data().size()));
    }
};

// The record types of a CL file in order, and its comment texts.
void scanCl(const std::string& bytes, std::vector<int>& types, std::vector<std::string>& comments)
{
    platform::ByteCursor in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    while (in.left() >= 4) {
        const int type = in.i32();
        types.push_back(type);
        int length = 0;
        switch (type) {
        case 610:
        case 630: {
            const int n = in.i32();
            std::string text(static_cast<std::size_t>(n), '\0');
            in.bytes(text.data(), static_cast<std::size_t>(n));
            if (type == 630) {
                // Gives the record a number of its own from the low two bytes of its sub-code: 460
                // is stored as 204 and 1, and becomes 630000 + 204 + 256 = 630460. Without the
                // casts, a byte of 204 would be negative where char is signed.
                types.back() = 630000 + static_cast<int>(static_cast<unsigned char>(text[0]) |
                                                         (static_cast<unsigned char>(text[1]) << 8));
                // Sub-code 200 also carries a text, which starts after 8 bytes. The length 4 is
                // spelt out because the literal contains zeros and would otherwise end after its
                // first byte. If the text has no closing zero, it runs to the end of the record.
                if (text.size() >= 8 && text.substr(0, 4) == std::string("\xc8\0\0\0", 4))
                    comments.push_back(text.substr(8, text.find('\0', 8) - 8));
            } else {
                comments.push_back(text.substr(0, text.find('\0')));
            }
            // The data of 610 and 630 has been read already, so the skip below must not run for
            // them.
            continue;
        }
        case 100:
            length = 12;
            break;
        case 200:
            length = 16;
            break;
        case 210:
            length = 44;
            break;
        case 310:
        case 410:
        case 500:
            length = 8;
            break;
        // Types not listed are taken to have no data, as with the end records. A type that has
        // data needs a case here, or its data would be read as further record types.
        default:
            length = 0;
            break;
        }
        in.skip(static_cast<std::size_t>(length));
    }
}

// The records of a CL file as short texts: "630/411", "310 50", "200 0 5.000 5.000 15.000",
// "610 M LIFE=10M".
std::vector<std::string> tokens(const std::string& bytes)
{
    std::vector<std::string> out;
    platform::ByteCursor in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    char text[200];
    while (in.left() >= 4) {
        const int type = in.i32();
        switch (type) {
        case 610:
        case 630: {
            const int n = in.i32();
            // A negative length is read as an empty text instead of turning into a huge size.
            std::string payload(static_cast<std::size_t>(std::max(n, 0)), '\0');
            in.bytes(payload.data(), payload.size());
            if (type == 610) {
                out.push_back("610 " + payload.substr(0, payload.find('\0')));
            } else {
                std::int32_t sub = 0;
                std::memcpy(&sub, payload.data(), 4);
                out.push_back("630/" + std::to_string(sub));
            }
            break;
        }
        case 100:
            in.skip(12);
            out.push_back("100");
            break;
        case 200: {
            const int motion = in.i32();
            const float x = in.f32(), y = in.f32(), z = in.f32();
            // Fixed decimals make moves comparable as text, and the coordinates come in the order
            // x, y, z, so "200 1 10.000" finds a feed move to x = 10 at any y and z.
            std::snprintf(text, sizeof text, "200 %d %.3f %.3f %.3f", motion, x, y, z);
            out.push_back(text);
            break;
        }
        case 310: {
            in.skip(4);
            // %g prints up to six significant digits: 800 becomes "310 800" and 180000 stays "310
            // 180000", but a feed of 1000000 would turn into "1e+06".
            std::snprintf(text, sizeof text, "310 %g", in.f32());
            out.push_back(text);
            break;
        }
        case 410:
        case 500:
            in.skip(8);
            out.push_back(std::to_string(type));
            break;
        default:
            out.push_back(std::to_string(type));
            break;
        }
    }
    return out;
}

// True when every wanted text begins one of the tokens, in this order.
bool inOrder(const std::vector<std::string>& got, const std::vector<std::string>& wanted, std::string& missing)
{
    // Each search goes on behind the last match, so one token cannot serve two wanted texts, while
    // other tokens may lie between them. The text that was not found goes to missing, which is
    // left alone on success.
    auto at = got.begin();
    for (const std::string& w : wanted) {
        at = std::find_if(at, got.end(), [&](const std::string& t) { return t.starts_with(w); });
        if (at == got.end()) {
            missing = w;
            return false;
        }
        ++at;
    }
    return true;
}

// Adds a block to cut: 100 by 100 cells of 0.1, so 10 by 10 in size, with its top at 10. Tests
// write a link file with link(), build a path and run it with runSlot().
class Diravu5Run : public Diravu5Process {
protected:
    void SetUp() override
    {
        // Comes first, since it creates the folder that the block is written to.
        Diravu5Process::SetUp();
        Op5Sol3 block;
        block.header.version = Op5Sol3::kVersion;
        block.header.cols = block.header.rows = 100;
        block.header.pitchX = block.header.pitchY = 0.1f;
        block.header.mergeCount = 4;
        ASSERT_EQ(block.AllocCells(true), 1);
        std::fill(block.top.begin(), block.top.end(), 10.0f);
        std::fill(block.code.begin(), block.code.end(), std::uint8_t{2});
        block.UpdateZRange();
        ASSERT_EQ(block.WriteSolidFile(path("block.ys3")), 1);
    }

    // Replaces job.ylk with a flat tool of 6, a flute of 20 and a length of 50. The extra text
    // lands inside the OPTIMIZE section, so each of its lines must end with a newline. The tests
    // put tool keys such as TOOL_LIFE there as well.
    void link(const std::string& extra)
    {
        std::ofstream(path("job.ylk")) << "SECTION TOOL\nOPT_TOOL_DIAM 6\nOPT_TOOL_RADI 0\nTOOL_EDGE_LENG 20\n"
                                          "TOOL_LENGTH 50\nENDSECTION\nSECTION OPTIMIZE\nOPT_AIRCUT_FLAG 2\n"
                                       << extra << "ENDSECTION\n";
    }

    // Saves the path as slot.ycl, where later runs in the same test can find it, and runs it on
    // the block. Overrides are KEY=VALUE texts and must follow the five file names.
    int runSlot(const Cl& cl, std::vector<std::string> overrides = {})
    {
        cl.save(path("slot.ycl"));
        std::vector<std::string> a = {path("job.ylk"), path("slot.ycl"), path("block.ys3"), path("Opt.ycl"),
                                      path("out.ys3")};
        a.insert(a.end(), overrides.begin(), overrides.end());
        return runChild(a);
    }
};

TEST_F(Diravu5Run, SlotThroughABlockCutsTheStockAndWritesTheOptimisedFile)
{
    link("");
    Cl cl;
    // The tool goes down beside the block at x = -5 and crosses it to x = 15, so with a radius of
    // 3 it enters and leaves the stock completely.
    cl.param(301, 10).start(0, 0, 20).move(0, -5, 5, 20).move(1, -5, 5, 9).move(1, 15, 5, 9).end();
    EXPECT_EQ(runSlot(cl), 0) << readAll(path("Opt.lst"));

    Op5Sol3 cut;
    ASSERT_EQ(cut.ReadSolidFile(path("out.ys3")), 1);
    int wrong = 0;
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i) {
            // The slot is as wide as the tool, 3 to either side of y = 5, and 10 - 9 = 1 deep.
            // Both heights are whole numbers that a float holds exactly, so the plain comparison
            // below is enough.
            const float want = std::fabs(cut.cellY(j) - 5.0f) <= 3.0f ? 9.0f : 10.0f;
            wrong += cut.GetTop(i, j) != want;
        }
    EXPECT_EQ(wrong, 0);
    const std::string bytes = readAll(path("out.ys3"));
    ASSERT_GE(bytes.size(), 44u);
    std::int32_t counter = 0;
    std::memcpy(&counter, bytes.data() + 40, 4);
    // One more than the mergeCount of 4 that the block was saved with.
    EXPECT_EQ(counter, 5);

    std::vector<int> types;
    std::vector<std::string> comments;
    scanCl(readAll(path("Opt.ycl")), types, comments);
    ASSERT_GE(types.size(), 3u);
    // The output closes with 910 and 900, where the input path has 230 and 900.
    EXPECT_EQ(types[types.size() - 2], 910);
    EXPECT_EQ(types.back(), 900);
    auto has = [&](const std::string& prefix) {
        return std::any_of(comments.begin(), comments.end(),
                           [&](const std::string& c) { return c.starts_with(prefix); });
    };
    EXPECT_TRUE(has("F OPTCUT"));
    for (const char* prefix : {"AP/ESC=", "OPT1=SAFETY:", "OPT2=NOCUT:", "T TOTAL CUT-LENGTH=", "T CHANGE="})
        EXPECT_TRUE(has(prefix)) << prefix;
    EXPECT_TRUE(has(path("job.ylk")));
}

TEST_F(Diravu5Run, RunLoopRules)
{
    struct Case {
        const char* name;
        std::string link;
        Cl cl;
        int runCode;
        const char* listPart;      // text the list file holds
        std::vector<int> sequence; // record types that must appear in this order in the output
    };
    // A second cut joined by a long air stretch: up out of the slot, across, down again.
    Cl twoCuts;
    // The link between the cuts goes up 3, across 6 and down 3 at x = 15, clear of the block.
    // These 12 are well over the limit of 2 that the case sets.
    twoCuts.param(301, 10)
        .start(0, 0, 20)
        .move(0, -5, 2, 20)
        .move(1, -5, 2, 9)
        .move(1, 15, 2, 9)
        .move(1, 15, 2, 12)
        .move(1, 15, 8, 12)
        .move(1, 15, 8, 9)
        .move(1, -5, 8, 9)
        .end();
    Cl shortAir;
    // The step between the two cuts is only 1 long, below the limit of 5 in its case.
    shortAir.param(301, 10)
        .start(0, 0, 20)
        .move(0, -5, 2, 20)
        .move(1, -5, 2, 9)
        .move(1, 12, 2, 9)
        .move(1, 12, 3, 9)
        .move(1, -5, 3, 9)
        .end();
    Cl cuttingRapid;
    // The second rapid goes down to 8 at the middle of the block, 2 below its top, and so cuts.
    cuttingRapid.param(301, 10).start(0, 0, 20).move(0, 5, 5, 20).move(0, 5, 5, 8).end();
    const std::vector<Case> cases = {
        {"a long air stretch is rewritten",
         "OPT_APP_CUT_LENG 1\nOPT_AIRCUT_LENG 2\n",
         twoCuts,
         0,
         nullptr,
         {630460, 630451, 200, 630500, 200, 630401, 200, 630550}},
        {"a short one stays", "OPT_APP_CUT_LENG 1\nOPT_AIRCUT_LENG 5\n", shortAir, 0, nullptr, {}},
        {"a cutting rapid stops the run",
         "OPT_CHECK_G00 1\nWARN-MODE 1\n",
         cuttingRapid,
         tavdiravu::kRunStopped,
         "WARNING : G00 干渉 (5.000, 5.000, 20.000) - (5.000, 5.000, 8.000)",
         {}},
        {"checks without a warning are listed",
         "OPT_CHECK_SHANK 1\n",
         shortAir,
         0,
         "干渉ありませんでした。項目：  ﾎﾙﾀﾞ\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link(c.link);
        fs::remove(path("Opt.lst"));
        EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(c.cl)), c.runCode) << readAll(path("Opt.lst"));
        if (c.listPart) {
            EXPECT_NE(readAll(path("Opt.lst")).find(c.listPart), std::string::npos) << readAll(path("Opt.lst"));
        }
        // A run that was stopped is judged by its code and list file alone; the checks on the
        // optimised file are for runs that finished.
        if (c.runCode != 0)
            continue;
        std::vector<int> types;
        std::vector<std::string> comments;
        scanCl(readAll(path("Opt.ycl")), types, comments);
        // The position is not moved past a match, so two equal types next to each other in a
        // sequence would be met by a single record. Keep neighbours different, as the listed
        // sequence does.
        auto at = types.begin();
        for (int want : c.sequence) {
            at = std::find(at, types.end(), want);
            EXPECT_NE(at, types.end()) << "missing " << want;
        }
        // Only the final escape when the stretch stays as it was.
        if (c.sequence.empty()) {
            EXPECT_EQ(std::count(types.begin(), types.end(), 630460), 1);
        }
    }
}

TEST_F(Diravu5Run, FeedsApproachesAndToolLife)
{
    struct Case {
        const char* name;
        std::string link;
        Cl cl;
        std::vector<std::string> sequence;
        std::vector<std::string> absent;
    };
    // Variable feed by cut ratio (feed mode 2).
    const std::string feeds =
        "OPT_VARI_FEED 1\nOPT_VARI_SUBJECT 1\nOPT_VARI_STEP1 20\nOPT_VARI_FEED1 800\nOPT_VARI_FEED2 400\n";
    // Slots along the whole block: 2 deep cuts 10 % of the flute's section (EDGE 20), 10 deep 50 %.
    Cl shallow, deep;
    // The first cut, 10 %, lies below the OPT_VARI_STEP1 of 20 and gets the feed 800; the second,
    // 50 %, lies above it and gets 400.
    shallow.param(301, 10).start(0, 0, 20).move(0, 0, 5, 20).move(1, 0, 5, 8).move(1, 10, 5, 8).end();
    deep.param(301, 10).start(0, 0, 20).move(0, 0, 5, 20).move(1, 0, 5, 0).move(1, 10, 5, 0).end();
    // A cutting plunge of 7 at the start: of the two approach lengths of 5 only 3 of the second
    // are left.
    Cl plunge;
    plunge.param(301, 10).start(0, 0, 20).move(0, 5, 5, 12).param(410, 0).move(1, 5, 5, 5).end();
    // The plunge of 7 uses up the first length of 5 and 2 of the second. The remaining 3 put the
    // end of the rapid at 12 + 3 = 15, from where the feed is 50, and the first length's feed of
    // 100 must not appear at all.
    const std::string approach = "APP_Z_FLAG 1\nAPP_Z_LENG1 5\nAPP_Z_RATE1 100\nAPP_Z_FLAG2 1\nAPP_Z_LENG2 5\n"
                                 "APP_Z_RATE2 50\n";
    // More than 10 m cut, then a long air stretch: back to the start and a machine block.
    Cl life;
    // The long cut runs from x = -5000 to 5005, which is 10005 mm or just over the 10 m of
    // TOOL_LIFE. The change is expected at the air stretch that follows, not in the middle of the
    // cut.
    life.param(301, 10)
        .start(0, 0, 20)
        .move(0, -5000, 2, 20)
        .move(1, -5000, 2, 9)
        .move(1, 5005, 2, 9)
        .move(1, 5005, 2, 12)
        .move(1, 15, 8, 12)
        .move(1, 15, 8, 9)
        .move(1, -5, 8, 9)
        .end();
    // A connecting move (CL code 520) that cuts is lifted over: escape, across at the safe height,
    // approach again.
    Cl connecting;
    // The move between the two parameters 520 and 550 goes from (15, 2, 9) to (5, 8, 9) through
    // the block. Its feed record must vanish from the output, and its end point is reached from
    // above instead.
    connecting.param(301, 10)
        .start(0, 0, 20)
        .move(0, -5, 2, 20)
        .param(550, 0)
        .move(1, -5, 2, 9)
        .move(1, 15, 2, 9)
        .param(520, 0)
        .move(1, 5, 8, 9)
        .param(550, 0)
        .move(1, -5, 8, 9)
        .end();
    // The same two cuts with the clearance height from the file's tool comment.
    Cl cleared;
    // The comment brings the rapid height down from the start point's 20 to 15, so the same rapid
    // at 20 is listed as absent.
    cleared.param(301, 10)
        .start(0, 0, 20)
        .comment("F CLEAR=15.000")
        .move(0, -5, 2, 20)
        .move(1, -5, 2, 9)
        .move(1, 15, 2, 9)
        .move(1, 15, 2, 12)
        .move(1, 15, 8, 12)
        .move(1, 15, 8, 9)
        .move(1, -5, 8, 9)
        .end();
    // The sequence holds beginnings of tokens: "610 M CUT-LENGTH=" leaves the measured length
    // open. Feed by angle is written in thousandths of a degree, so 180 degrees give 180000.
    const std::vector<Case> cases = {
        {"the rapid height is the comment's clearance below the start point",
         "OPT_APP_CUT_LENG 1\nOPT_AIRCUT_LENG 2\n",
         cleared,
         {"610 F CLEAR=15.000", "630/451", "200 0 15.000 2.000 15.000", "630/500", "200 0 15.000 8.000 15.000"},
         {"200 0 15.000 2.000 20.000"}},
        {"a cutting connecting move is lifted",
         "CONNECT-CLEAR 1\n",
         connecting,
         {"200 1 15.000 2.000 9.000", "630/460", "630/451", "200 0 15.000 2.000 20.000", "630/500",
          "200 0 5.000 8.000 20.000", "630/401", "200 0 5.000 8.000 9.000", "200 1 -5.000 8.000 9.000"},
         {"200 1 5.000 8.000 9.000"}},
        {"a move cutting 10 % gets the first band's feed", feeds, shallow, {"310 800", "200 1 10.000"}, {"310 400"}},
        {"one cutting 50 % the second's", feeds, deep, {"310 400", "200 1 10.000"}, {"310 800"}},
        {"feed by engagement angle: a full-width slot engages 180 degrees",
         "FEED-MODE 4\n",
         shallow,
         {"310 180000", "200 1 10.000"},
         {}},
        {"feed by cut volume, held at CUT-FEED",
         "FEED-MODE 3\nOPT_VARI_100PER_FEED 700\nOPT_VARI_CUT_VOLUME 100\n"
         "TOOL_EDGE_NUM 2\nTOOL_ROTATION_RATE 1000\n",
         shallow,
         {"310 700", "200 1 10.000"},
         {}},
        {"approach lengths shortened by the plunge",
         approach,
         plunge,
         {"630/400", "200 0 5.000 5.000 20.000", "630/401", "200 0 5.000 5.000 15.000", "630/411", "310 50",
          "200 1 5.000 5.000 12.000", "630/550", "200 1 5.000 5.000 5.000"},
         {"310 100"}},
        {"tool life used up",
         "TOOL_LIFE 10\nOPT_APP_CUT_LENG 1\nOPT_AIRCUT_LENG 2\n",
         life,
         {"200 1 5005.000", "630/460", "630/451", "200 0 0.000 0.000 20.000", "610 M LIFE=10M",
          "610 M CUT-LENGTH=", "610 M INIT-POS=0.000,0.000,20.000", "200 1 -5.000 8.000 9.000", "610 T CHANGE=1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link(c.link);
        ASSERT_EQ(runSlot(c.cl), 0) << readAll(path("Opt.lst"));
        const std::vector<std::string> got = tokens(readAll(path("Opt.ycl")));
        std::string missing;
        std::string all;
        for (const std::string& t : got)
            all += t + "\n";
        EXPECT_TRUE(inOrder(got, c.sequence, missing)) << "missing " << missing << " in\n" << all;
        // With a single wanted text inOrder is a plain search, so an absent token is looked for in
        // the whole output, wherever it might stand.
        for (const std::string& a : c.absent)
            EXPECT_FALSE(inOrder(got, {a}, missing)) << a << " in\n" << all;
    }
}

TEST_F(Diravu5Run, ReadAndWriteFaultsReachTheListFile)
{
    link("");
    // An arc whose end lies 0.5 off its start's radius: a warning, and the run goes on.
    Cl arc;
    // The start lies 12 - 5 = 7 from the centre and the end 12.5 - 5 = 7.5, the two radii that the
    // warning prints.
    arc.param(301, 10).start(0, 0, 20).move(0, 12, 5, 20).move(1, 12, 5, 9).arc(5, 12.5f, 9, 5, 5, 9).end();
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(arc)), tavdiravu::kRunWarned);
    EXPECT_NE(readAll(path("Opt.lst"))
                  .find("WARNING : 円弧の始終点 START(12.000, 5.000, 9.000) CENTER(5.000, 5.000, 9.000) "
                        "END(5.000 12.500 9.000)\n          半径7.000 7.500\n"),
              std::string::npos)
        << readAll(path("Opt.lst"));

    // An output CL that cannot be written ends the run with its own error.
    const std::string unwritable = path("no-such-folder/Opt.ycl");
    // The list file normally stands beside the output CL, here in a folder that does not exist, so
    // the override moves it to where it can be written and read. The input slot.ycl is the one
    // that the run above saved.
    std::vector<std::string> a = {path("job.ylk"), path("slot.ycl"), path("block.ys3"),
                                  unwritable,      path("out.ys3"),  "OUTPUT-LIST=" + path("Opt.lst")};
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runChild(a)), tavdiravu::kRunParameterError);
    EXPECT_NE(readAll(path("Opt.lst")).find("[ " + unwritable + " ]"), std::string::npos) << readAll(path("Opt.lst"));

    // A record cut short ends the run with the read error, the input's path and the fault.
    Cl cut;
    cut.param(301, 10).start(0, 0, 20).move(0, 12, 5, 20);
    // Writes the type of a move and its motion but no coordinates: 4 of the 16 bytes that the
    // record needs.
    cut.out.i32(200);
    cut.out.i32(1);
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(cut)), tavdiravu::kRunOtherError);
    EXPECT_NE(readAll(path("Opt.lst"))
                  .find("ERROR : ファイル読込み途中でエラーが発生しました。 [ " + path("slot.ycl") +
                        ": record of type 200 runs past the end of the file ] "),
              std::string::npos)
        << readAll(path("Opt.lst"));

    // Whole records without the end record: cut short too, not a shorter path.
    Cl unended;
    // The parameter, the start and two moves are the four records that the message counts.
    unended.param(301, 10).start(0, 0, 20).move(0, 12, 5, 20).move(1, 12, 5, 9);
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(unended)), tavdiravu::kRunOtherError);
    EXPECT_NE(readAll(path("Opt.lst"))
                  .find("[ " + path("slot.ycl") +
                        ": the file ends after record 4 without the "
                        "end record 900: it is cut short ] "),
              std::string::npos)
        << readAll(path("Opt.lst"));
}

TEST_F(Diravu5Run, TheOutputPairIsReplacedWholeOrNotAtAll)
{
    // An earlier run's pair stands under the output names. The same file named for both
    // outputs, or a FIFO for one, is refused; a disk that fills while the solid is written (the CL file fits, the
    // solid does not) leaves both earlier files, not a new CL file beside an old solid.
    link("");
    Cl cl;
    cl.param(301, 10).start(0, 0, 20).move(0, -5, 5, 20).move(1, -5, 5, 9).move(1, 15, 5, 9).end();
    cl.save(path("slot.ycl"));
    struct Case {
        const char* name;
        std::string outputCl;
        std::string outputSolid;
        const char* limit; // the shell's file size limit, in blocks of 512 bytes
        std::string fault;
        bool noEarlierSolid = false; // one file for both, or no file for the solid to stand in
        // The signal a write past the limit sends stays as the shell leaves it, fatal: a quota
        // or `ulimit -f` ended the run by SIGXFSZ without a word, its temporaries left.
        bool fileSizeSignal = false;
    };
    // A limit of 64 blocks is 64 * 512 = 32768 bytes for any one file. In the cases with
    // noEarlierSolid the solid's content is not checked, because it is the CL file itself or a
    // FIFO.
    const Case cases[] = {
        {"one name for both", path("pair.out"), path("pair.out"), "unlimited",
         "the output CL file \"" + path("pair.out") + "\" is the output solid \"" + path("pair.out") + "\"", true},
        {"one file spelt two ways", path("pair.out"), path("sub/../pair.out"), "unlimited",
         "the output CL file \"" + path("pair.out") + "\" is the output solid \"" + path("sub/../pair.out") + "\"",
         true},
        {"a disk that fills", path("Opt.ycl"), path("out.ys3"), "64", "[ " + path("out.ys3") + " ]"},
        {"a file-size limit", path("Opt.ycl"), path("out.ys3"), "64", "[ " + path("out.ys3") + " ]", false, true},
        {"a FIFO for the solid", path("Opt.ycl"), path("pipe.ys3"), "unlimited",
         path("pipe.ys3") + ": is not a regular file (it is a FIFO)", true},
    };
    platform::Process mkfifo;
    ASSERT_TRUE(mkfifo.start("mkfifo", {path("pipe.ys3")})) << mkfifo.error();
    ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.outputCl) << "earlier CL";
        // For a shared name this write would replace the earlier CL text, and opening the FIFO for
        // writing would wait for a reader that never comes.
        if (!c.noEarlierSolid)
            std::ofstream(c.outputSolid) << "earlier solid";
        const std::vector<std::string> files = {path("job.ylk"), path("slot.ycl"), path("block.ys3"),
                                                c.outputCl,      c.outputSolid,    "OUTPUT-LIST=" + path("Opt.lst")};
        platform::Process child;
        // The shell puts the program path in $0 and the files in "$@". The limit and an ignored
        // signal both survive exec, so with the trap a write past the limit fails with an error
        // instead of a signal. As exec replaces the shell, the exit code is the program's own.
        std::vector<std::string> arguments = {"-c",
                                              std::string(c.fileSizeSignal ? "" : "trap '' XFSZ; ") + "ulimit -f " +
                                                  c.limit + "; exec \"$0\" \"$@\"",
                                              TAVDIRAVU5_PATH};
        arguments.insert(arguments.end(), files.begin(), files.end());
        ASSERT_TRUE(child.start("/bin/sh", arguments)) << child.error();
        ASSERT_EQ(child.wait(30000), platform::Process::WaitResult::Exited);
        EXPECT_EQ(tavdiravu::runCodeForExitStatus(child.exitCode()), tavdiravu::kRunParameterError);
        const std::string list = readAll(path("Opt.lst"));
        EXPECT_NE(list.find(c.fault), std::string::npos) << list;
        EXPECT_EQ(readAll(c.outputCl), "earlier CL");
        if (!c.noEarlierSolid) {
            EXPECT_EQ(readAll(c.outputSolid), "earlier solid");
        }
        // Whichever way a case fails, no temporary file of the outputs may be left in the folder.
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_EQ(entry.path().string().find(".writing"), std::string::npos) << entry.path();
    }
    // The refused run must leave the FIFO itself in place, not a regular file under its name.
    EXPECT_TRUE(fs::is_fifo(path("pipe.ys3")));
}

TEST_F(Diravu5Run, AKillBetweenTheRenamesOfThePairIsCompletedByTheNextRun)
{
    // A run stopped right after its first output is renamed and killed there left the new CL
    // file beside the earlier solid; the next run on the same names puts the rest of the pair
    // in place before anything else, even one that then fails.
    link("");
    Cl cl;
    cl.param(301, 10).start(0, 0, 20).move(0, -5, 5, 20).move(1, -5, 5, 9).move(1, 15, 5, 9).end();
    // An undisturbed run gives the pair that the later states are compared with.
    ASSERT_EQ(tavdiravu::runCodeForExitStatus(runSlot(cl)), 0);
    const std::string newCl = readAll(path("Opt.ycl"));
    const std::string newSolid = readAll(path("out.ys3"));
    ASSERT_NE(newSolid, "");
    std::ofstream(path("Opt.ycl")) << "earlier CL";
    std::ofstream(path("out.ys3")) << "earlier solid";
    ::setenv("CARVONA_STOP_AT", "renamed Opt.ycl", 1);
    platform::Process killed;
    // The variable is set around the start alone, so the child inherits it and the next run does
    // not stop at the same point.
    const bool started = killed.start(
        TAVDIRAVU5_PATH, {path("job.ylk"), path("slot.ycl"), path("block.ys3"), path("Opt.ycl"), path("out.ys3")});
    ::unsetenv("CARVONA_STOP_AT");
    ASSERT_TRUE(started) << killed.error();
    // The child has to be standing still before it is killed; otherwise it could have finished the
    // second rename already.
    ASSERT_TRUE(killed.waitUntilStopped(30000));
    ASSERT_TRUE(killed.terminate(-1));
    // The killed run's CL file differs from the first run's by its date alone.
    const std::string killedCl = readAll(path("Opt.ycl"));
    // The size alone is compared, because the two runs may have written different dates.
    EXPECT_EQ(killedCl.size(), newCl.size());
    EXPECT_TRUE(readAll(path("out.ys3")) == "earlier solid");

    // A tool of no size ends the run before anything is cut.
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(cl, {"OPT_TOOL_DIAM=-1"})), tavdiravu::kRunParameterError);
    // This run failed before cutting, so the new solid can only be the one that the killed run had
    // ready. The CL file was in place already and stays byte for byte the same.
    EXPECT_TRUE(readAll(path("Opt.ycl")) == killedCl);
    EXPECT_TRUE(readAll(path("out.ys3")) == newSolid);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".writing"), std::string::npos) << entry.path();
        EXPECT_EQ(entry.path().string().find(".set."), std::string::npos) << entry.path();
    }
}

TEST_F(Diravu5Run, HolderCheckReportsTheProjectionTheToolNeeds)
{
    // An 8 deep slot with the holder check on: the shank (5 above the tool point) or the chuck (6
    // above it) runs 3 or 2 into the block.
    Cl cl;
    // The slot goes down to z = 2 in a block 10 high, with the tool entering at x = -5, the
    // position that the shank warning names.
    cl.param(301, 10).start(0, 0, 20).move(0, -5, 5, 20).move(1, -5, 5, 2).move(1, 15, 5, 2).end();
    struct Case {
        const char* name;
        std::string tool;
        std::vector<std::string> lines;
        const char* ls2; // nullptr: no file
    };
    // The shank starts at 10 - 5 = 5 above the point, at z = 7, and so runs 10 - 7 = 3 into the
    // block; the tool needs 10 + 3 = 13. The chuck starts at 6, at z = 8, runs 2 in and needs 6 +
    // 2 = 8. That 8 goes to the ".ls2" file, while the advice in the list says 8.1. The shank case
    // writes no such file.
    const std::vector<Case> cases = {
        {"the shank meets the stock",
         "TOOL_LENGTH 10\nTOOL_SHANK_DIAM 10\nTOOL_SHANK_LENG 5\n",
         {"WARNING : ｼｬﾝｸ1 干渉 (-5.000, 5.000, 2.000)  : 必要突き出し長  13.000 mm\n", "干渉高さ (ｼｬﾝｸ1) 3.000 mm\n",
          "--------------------------------\n干渉高さ (最大値) 3.000 mm\n", "シャンク１が干渉していますので"},
         nullptr},
        {"the chuck meets it",
         "TOOL_LENGTH 6\n",
         {"WARNING : ﾁｬｯｸ1 干渉", "干渉高さ (ﾁｬｯｸ1) 2.000 mm\n", "突き出し長は 8.1 mm 以上必要です\n\n"},
         "NECESSARY_LENGTH 8.00000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path("job.ylk")) << "SECTION TOOL\nOPT_TOOL_DIAM 6\nOPT_TOOL_RADI 0\nTOOL_EDGE_LENG 5\n"
                                       << c.tool
                                       << "HOLD_CHUCK1_TOP_DIAM 20\nHOLD_CHUCK1_USEFUL_LENG 10\nENDSECTION\n"
                                          "SECTION OPTIMIZE\nOPT_AIRCUT_FLAG 2\nOPT_CHECK_SHANK 1\nENDSECTION\n";
        // Removed so that the check for its absence or its text concerns this case only.
        fs::remove(path("Opt.ls2"));
        EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(cl)), tavdiravu::kRunWarned);
        const std::string list = readAll(path("Opt.lst"));
        for (const std::string& line : c.lines)
            EXPECT_NE(list.find(line), std::string::npos) << line << " in\n" << list;
        if (c.ls2) {
            EXPECT_EQ(readAll(path("Opt.ls2")), c.ls2);
        } else
            EXPECT_FALSE(fs::exists(path("Opt.ls2")));
    }

    // A link planted under the ".ls2" name is replaced, its target left alone; the file is never
    // written over the run's input, and a run that cannot write it says so.
    std::ofstream(path("job.ylk"))
        << "SECTION TOOL\nOPT_TOOL_DIAM 6\nOPT_TOOL_RADI 0\nTOOL_EDGE_LENG 5\nTOOL_LENGTH 6\n"
           "HOLD_CHUCK1_TOP_DIAM 20\nHOLD_CHUCK1_USEFUL_LENG 10\nENDSECTION\n"
           "SECTION OPTIMIZE\nOPT_AIRCUT_FLAG 2\nOPT_CHECK_SHANK 1\nENDSECTION\n";
    std::ofstream(path("victim.txt")) << "someone else's";
    fs::remove(path("Opt.ls2"));
    fs::create_symlink(path("victim.txt"), path("Opt.ls2"));
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(runSlot(cl)), tavdiravu::kRunWarned);
    EXPECT_EQ(readAll(path("victim.txt")), "someone else's");
    // The name must now be a regular file: writing through the link would have changed the
    // victim's text.
    EXPECT_FALSE(fs::is_symlink(path("Opt.ls2")));
    EXPECT_EQ(readAll(path("Opt.ls2")), "NECESSARY_LENGTH 8.00000000\n");

    // The projection file takes its name from the output CL, so an output slot.ycl leads to
    // slot.ls2, which is the input here. The content is kept to show that the refused run did not
    // touch it.
    cl.save(path("slot.ls2"));
    const std::string slot = readAll(path("slot.ls2"));
    // The runs above left a solid under this name, which would hide whether the refused run wrote
    // one.
    fs::remove(path("out.ys3"));
    EXPECT_EQ(tavdiravu::runCodeForExitStatus(
                  runChild({path("job.ylk"), path("slot.ls2"), path("block.ys3"), path("slot.ycl"), path("out.ys3")})),
              tavdiravu::kRunOtherError);
    EXPECT_EQ(readAll(path("slot.ls2")), slot);
    EXPECT_NE(readAll(path("slot.lst")).find("the projection file \"" + path("slot.ls2") + "\" is the input CL file"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(path("out.ys3")));
}

TEST_F(Diravu5Run, HolesThatCutNothingAreDroppedWhenAsked)
{
    // One hole in the block, one beside it.
    Cl cl;
    // The block covers 0 to 10 in x and y, so the hole at (5, 5) cuts and the one at (30, 30) lies
    // 20 outside it.
    cl.param(301, 10).start(0, 0, 20).hole(5, 5, 6).hole(30, 30, 6).move(0, 5, 5, 20).end();
    for (const bool dropping : {true, false}) {
        SCOPED_TRACE(dropping);
        link(dropping ? "OPT_HOLE_FLAG 1\n" : "");
        ASSERT_EQ(runSlot(cl), 0) << readAll(path("Opt.lst"));
        const std::vector<std::string> got = tokens(readAll(path("Opt.ycl")));
        // Counts the hole records: only the one in the block with the option on, both without it.
        EXPECT_EQ(std::count(got.begin(), got.end(), "630/101"), dropping ? 1 : 2);
    }
}

TEST_F(Diravu5Run, CuttingRapidsAndHeightLimits)
{
    // A rapid down into the block becomes a feed move at the approach feed with G00-CHECK 3.
    Cl rapid;
    rapid.param(301, 10).start(0, 0, 20).move(0, 5, 5, 20).move(0, 5, 5, 8).end();
    // The approach feed of 123 appears nowhere else in this job, so finding it shows where the
    // feed of the changed move came from.
    link("OPT_CHECK_G00 3\nAPP_Z_RATE1 123\n");
    ASSERT_EQ(tavdiravu::runCodeForExitStatus(runSlot(rapid)), tavdiravu::kRunWarned) << readAll(path("Opt.lst"));
    std::string missing;
    // The move keeps its end point but its motion goes from 0 to 1, with the feed set just ahead
    // of it. The run still ends as warned.
    EXPECT_TRUE(inOrder(tokens(readAll(path("Opt.ycl"))), {"630/410", "310 123", "200 1 5.000 5.000 8.000"}, missing))
        << missing;

    // A slot below CUT-ZMIN is not cut; above it, it is.
    Cl slot;
    slot.param(301, 10).start(0, 0, 20).move(0, -5, 5, 20).move(1, -5, 5, 8).move(1, 15, 5, 8).end();
    // The slot's floor is at 8: a limit of 9 leaves the block at 10, and a limit of 7 lets the cut
    // through.
    for (const double zmin : {9.0, 7.0}) {
        SCOPED_TRACE(zmin);
        link("CUT-ZMIN " + std::to_string(zmin) + "\n");
        ASSERT_EQ(runSlot(slot), 0) << readAll(path("Opt.lst"));
        Op5Sol3 cut;
        ASSERT_EQ(cut.ReadSolidFile(path("out.ys3")), 1);
        // Cell (50, 50) lies at the middle of the block, on the path of the slot.
        EXPECT_EQ(cut.GetTop(50, 50), zmin > 8 ? 10.0f : 8.0f);
    }
}

TEST_F(Diravu5Run, ALongAirStretchWrittenUnchangedKeepsEveryMove)
{
    // 70 000 short moves beside the block between two cuts; the stretch counts as short.
    link("OPT_AIRCUT_LENG 100000\n");
    Cl cl;
    cl.param(301, 10).start(0, 0, 20).move(0, -5, 2, 20).move(1, -5, 2, 9).move(1, 15, 2, 9);
    // x swings between 15.01 and 15.02, at least 5 from the block with a tool radius of 3, while y
    // climbs from 2 to 9. Each move differs from the one before, and together they are about 700
    // long, far below the limit of 100000.
    for (int i = 1; i <= 70000; ++i)
        cl.move(1, 15 + 0.01f * static_cast<float>(i % 2 ? 1 : 2), 2 + 0.0001f * static_cast<float>(i), 9);
    cl.move(1, 15, 8, 9).move(1, -5, 8, 9).end();
    ASSERT_EQ(runSlot(cl), 0) << readAll(path("Opt.lst"));
    const std::vector<std::string> got = tokens(readAll(path("Opt.ycl")));
    // The cuts' own moves to x = 15 match this beginning too, so the count may be higher than
    // 70000 but never lower.
    EXPECT_GE(std::count_if(got.begin(), got.end(), [](const std::string& t) { return t.starts_with("200 1 15.0"); }),
              70000);
}

} // namespace
