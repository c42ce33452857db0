// The engine's CL data file: exact record bytes, refused arguments, the statistics comment
// lines, the exception wrapper, and a header-and-end run read back with the YCL reader.
#include "core/engine/IofClFile.h"

#include "core/engine/InvCamCLFile.h"
#include "core/engine/InvCamException.h"
#include "core/engine/IofCalcCl.h"
#include "core/engine/PmCld.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "math/TPMCLPath.h"
#include "math/TPMYCLFile.h"
#include "platform/LittleEndian.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string scratch(const std::string& name)
{
    const auto path = enginetest::scratchDir() / name;
    fs::remove(path);
    return path.string();
}

Bytes readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string asText(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Writes through `write` into a fresh file and returns the bytes once closed.
template <class Write> Bytes written(const std::string& name, Write write)
{
    const std::string path = scratch(name);
    IofClFile cl(path.c_str());
    EXPECT_TRUE(cl.Open());
    write(cl);
    EXPECT_TRUE(cl.Close());
    return readAll(path);
}

TEST(IofClFileTest, CommentRecordsArePaddedToFourBytes)
{
    EXPECT_EQ(written("c4.ycl", [](IofClFile& cl) { EXPECT_TRUE(cl.WriteComment("ABCD")); }),
              (Bytes{0x62, 0x02, 0, 0, 4, 0, 0, 0, 'A', 'B', 'C', 'D'}));
    EXPECT_EQ(written("c5.ycl", [](IofClFile& cl) { EXPECT_TRUE(cl.WriteComment("ABCDE")); }),
              (Bytes{0x62, 0x02, 0, 0, 8, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 0, 0, 0}));
}

TEST(IofClFileTest, LongCommentIsCutOnACharacterBoundary)
{
    // 254 ASCII bytes, then a three-byte character that would end past byte 255.
    const std::string text = std::string(254, 'x') + "\xE3\x81\x82" + "tail";
    const Bytes b = written("long.ycl", [&](IofClFile& cl) { EXPECT_TRUE(cl.WriteComment(text)); });
    ASSERT_EQ(b.size(), 8u + 256u);
    EXPECT_EQ(b[4], 0); // n = 256 = 0x100
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(asText(b).substr(8, 254), std::string(254, 'x'));
    EXPECT_EQ(b[8 + 254], 0);
    EXPECT_EQ(b[8 + 255], 0);
}

// The records of text at their longest fill the CL file's record buffer to its last byte and
// are written whole, each as long as its length word says: a record is built in room of that
// size, and none of the writer's texts may reach past it.
TEST(IofClFileTest, LongestTextRecordsAreWrittenWhole)
{
    const std::string longText(3000, 'q');
    struct Case {
        const char* name;
        std::function<bool(IofClFile&)> write;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"edit comment", [&](IofClFile& cl) { return cl.WriteEditComment(7, longText); }, engine::PmCld::kRecordBuffer},
        {"error", [&](IofClFile& cl) { return cl.WriteError(2000, 5, longText); }, engine::PmCld::kRecordBuffer},
        {"message", [](IofClFile& cl) { return cl.WriteMessage(3, std::string(215, 'm')); }, 12u + 4u + 216u},
        {"comment", [&](IofClFile& cl) { return cl.WriteComment(longText); }, 8u + 256u},
        {"transform",
         [](IofClFile& cl) {
             const double m[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
             return cl.WriteTransform(m);
         },
         12u + 4u + 96u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = written("longest.ycl", [&](IofClFile& cl) { EXPECT_TRUE(c.write(cl)); });
        ASSERT_EQ(b.size(), c.bytes);
        const std::int32_t code = platform::loadI32(b.data());
        const std::int32_t length = platform::loadI32(b.data() + (code == 999 ? 12 : 4));
        EXPECT_EQ(static_cast<std::size_t>(length) + (code == 999 ? 16u : 8u), b.size());
    }
}

TEST(IofClFileTest, CommentLinesAndRefusedArguments)
{
    const Bytes b = written("comments.ycl", [](IofClFile& cl) {
        EXPECT_TRUE(cl.WriteTime(61.5));
        EXPECT_TRUE(cl.WriteTime(-3));
        EXPECT_TRUE(cl.WriteToolShape(6, 3));
        EXPECT_TRUE(cl.WriteToolShape(6, 1));
        EXPECT_FALSE(cl.WriteToolShape(0.005, 0.0025));
        EXPECT_FALSE(cl.WriteTaper(true, 4, 0, 2));
        EXPECT_FALSE(cl.WriteMessage(0, std::string(216, 'm')));
        EXPECT_TRUE(cl.WriteMessage(0, std::string(215, 'm')));
        EXPECT_FALSE(cl.WriteMode400(450));
        EXPECT_TRUE(cl.WriteMode400(449));
        EXPECT_FALSE(cl.WriteComment(""));
        EXPECT_FALSE(cl.WriteToolChange(1, 1, 1, 2, 0));
        EXPECT_FALSE(cl.WriteFeed(2, 100));
        EXPECT_FALSE(cl.WritePoint(3, {}));
    });
    const std::string text = asText(b);
    for (const char* line : {"T TIME=001:01:30SEC", "T TIME=000:00:00SEC", "F DIAM=6.0000,RADI=3.0000,BALL",
                             "F DIAM=6.0000,RADI=1.0000,RADI", "F TAPER-ORIGIN=LOWER", "F TAPER-LOC-Z=4.000"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("TAPER-ANGLE"), std::string::npos);
    EXPECT_EQ(text.find("DIAM=0.0050"), std::string::npos);
}

TEST(IofClFileTest, StatisticsCountMovesAfterTheStartPoint)
{
    const std::string path = scratch("stats.ycl");
    IofClFile cl(path.c_str());
    ASSERT_TRUE(cl.Open());
    cl.ResetStatistics(1000);
    cl.ResetExtents();
    EXPECT_TRUE(cl.WriteMove(0, {5, 0, 0})); // before the start point: not counted
    EXPECT_EQ(cl.GetRapidLength(), 0.0);
    EXPECT_TRUE(cl.WriteFromPoint({0, 0, 10}));
    EXPECT_TRUE(cl.WriteFeed(0, 100));
    EXPECT_TRUE(cl.WriteMove(1, {0, 0, 4}));
    EXPECT_TRUE(cl.WriteMove(1, {0, 0.005, 4})); // shorter than 0.01: not counted
    EXPECT_TRUE(cl.WriteMove(1, {30, 0.005, 4}));
    EXPECT_TRUE(cl.WriteMove(0, {30, 0.005, 2})); // a rapid move leaves the extremes alone
    EXPECT_NEAR(cl.GetCutLength(), 36.0, 1e-9);
    EXPECT_NEAR(cl.GetCutTime(), 0.36, 1e-9);
    EXPECT_EQ(cl.GetLowest(), 4.0);
    EXPECT_EQ(cl.GetHighest(), 4.0);
    EXPECT_TRUE(cl.WriteReturnHome()); // 2 down, then up 8, then 30 across
    EXPECT_NEAR(cl.GetRapidLength(), 40.0, 1e-5);
    EXPECT_NEAR(cl.GetRapidTime(), 0.040, 1e-8);
    EXPECT_TRUE(cl.Close());
}

TEST(IofClFileTest, FileTakesItsNameOnlyWhenClosed)
{
    const std::string path = scratch("late.ycl");
    IofClFile cl(path.c_str());
    ASSERT_TRUE(cl.Open());
    EXPECT_TRUE(cl.WriteDataEnd());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(cl.Close());
    EXPECT_EQ(readAll(path), (Bytes{0x84, 0x03, 0, 0}));
    EXPECT_FALSE(cl.WriteDataEnd());

    IofClFile nowhere((enginetest::scratchDir() / "no-such-dir" / "x.ycl").string().c_str());
    EXPECT_FALSE(nowhere.Open());
    EXPECT_FALSE(nowhere.WriteDataEnd());
}

TEST(IofClFileTest, OnlyARecordTheFileDidNotTakeFailsTheWriter)
{
    // A file that cannot be made: every record and the close fail, and the reason names it.
    const std::string nowhere = (enginetest::scratchDir() / "no-such-dir" / "x.ycl").string();
    IofClFile lost(nowhere.c_str());
    EXPECT_FALSE(lost.Open());
    EXPECT_TRUE(lost.IsFailed());
    EXPECT_NE(lost.GetError().find("no-such-dir"), std::string::npos) << lost.GetError();
    EXPECT_FALSE(lost.Close());

    // Records refused for their arguments write nothing and leave the file sound.
    const std::string path = scratch("sound.ycl");
    IofClFile cl(path.c_str());
    ASSERT_TRUE(cl.Open());
    EXPECT_FALSE(cl.WriteMode450(449));
    EXPECT_FALSE(cl.WriteFeedComment(-1));
    EXPECT_FALSE(cl.IsFailed());
    EXPECT_TRUE(cl.Close());
    EXPECT_FALSE(cl.WriteDataEnd()); // after the close: the next Open starts sound again
    EXPECT_TRUE(cl.IsFailed());
    ASSERT_TRUE(cl.Open());
    EXPECT_FALSE(cl.IsFailed());
    EXPECT_TRUE(cl.Close());
}

TEST(IofClFileTest, TriangleIsDrawnWithItsNormalWhisker)
{
    const IofPoint3d p1{0, 0, 0}, p2{3, 0, 0}, p3{0, 3, 0};
    IofObject object;
    EXPECT_FALSE(object.WriteTriangle(p1, p2, p3, 1)); // no CL file
    const Bytes plain = written("tri0.ycl", [&](IofClFile& cl) {
        object.m_pClFile = &cl;
        EXPECT_TRUE(object.WriteTriangle(p1, p2, p3, 0));
    });
    EXPECT_EQ(plain.size(), 2 * 12u + 4 * 20u); // two modes, a rapid and three cutting moves
    const Bytes whisker = written("tri1.ycl", [&](IofClFile& cl) {
        object.m_pClFile = &cl;
        EXPECT_TRUE(object.WriteTriangle(p1, p2, p3, 2));
        EXPECT_NEAR(cl.GetCurrentPoint().x, 1, 1e-12);
        // (p3 - p2) x (p1 - p2) points up for this counter-clockwise triangle.
        EXPECT_NEAR(cl.GetCurrentPoint().z, 2, 1e-12);
    });
    EXPECT_EQ(whisker.size(), plain.size() + 12 + 2 * 20);
}

TEST(PmCldTest, RecordsOutsideTheTableAreRefused)
{
    const std::string path = scratch("pmcld.ycl");
    engine::PmCld cld(path.c_str());
    const Bytes unknown{0x0B, 0, 0, 0}; // type 11
    const Bytes end{0x84, 0x03, 0, 0};
    const Bytes shortComment{0x62, 0x02, 0, 0, 8, 0, 0, 0, 'A'};
    EXPECT_EQ(cld.writeCld(end), 0);
    EXPECT_EQ(cld.error(), engine::PmCld::kNotOpen);
    ASSERT_EQ(cld.openCld(0), 1);
    EXPECT_EQ(cld.openCld(0), 0);
    EXPECT_EQ(cld.error(), engine::PmCld::kAlreadyOpen);
    EXPECT_EQ(cld.writeCld(unknown), 0);
    EXPECT_EQ(cld.error(), engine::PmCld::kBadRecord);
    EXPECT_EQ(cld.writeCld(shortComment), 0);
    EXPECT_EQ(cld.dataSize(Bytes{0xFA, 0, 0, 0}), 64); // 250
    EXPECT_EQ(cld.dataSize(Bytes{0xE7, 0x03, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0}), 24);
    EXPECT_EQ(cld.writeCld(end), 1);
    EXPECT_EQ(cld.closeCld(), 1);
    EXPECT_EQ(cld.closeCld(), 0);
    EXPECT_EQ(readAll(path), end);

    ASSERT_EQ(cld.openCld(1), 1);
    EXPECT_EQ(cld.writeCld(end), 0);
    EXPECT_EQ(cld.error(), engine::PmCld::kReadMode);
}

TEST(PmCldTest, WhatStandsUnderTheOldTemporaryNameIsLeftAlone)
{
    // "<name>.part" is a link to someone else's file, or a file of the user's: the CL file is
    // written beside its name under a name of its own, and nothing else is touched or left.
    struct Case {
        const char* what;
        bool link;
    };
    const Bytes end{0x84, 0x03, 0, 0};
    for (const Case c : {Case{"a link", true}, Case{"a file", false}}) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch("planted.ycl");
        const std::string victim = scratch("victim.txt");
        const std::string part = scratch("planted.ycl.part");
        std::ofstream(victim) << "someone else's";
        if (c.link)
            fs::create_symlink(victim, part);
        else
            std::ofstream(part) << "the user's";
        engine::PmCld cld(path.c_str());
        ASSERT_EQ(cld.openCld(0), 1);
        EXPECT_EQ(cld.writeCld(end), 1);
        EXPECT_EQ(cld.closeCld(), 1);
        EXPECT_EQ(readAll(path), end);
        EXPECT_EQ(asText(readAll(victim)), "someone else's");
        EXPECT_EQ(asText(readAll(part)), c.link ? "someone else's" : "the user's");
        EXPECT_EQ(fs::is_symlink(part), c.link);
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            EXPECT_EQ(entry.path().filename().string().rfind("planted.ycl.part.", 0), std::string::npos)
                << entry.path();
        fs::remove(part);
    }
}

TEST(InvCamCLFileTest, RefusedWritesThrowCodeFour)
{
    const std::string path = scratch("wrapper.ycl");
    IofClFile cl(path.c_str());
    ASSERT_TRUE(cl.Open());
    InvCamCLFile out(&cl);
    EXPECT_TRUE(out.WriteMode450(450));
    EXPECT_THROW(out.WriteMode450(449), InvCamExceptionCLFile);
    EXPECT_TRUE(out.WriteMove(1, {1, 2, 3}));
    EXPECT_TRUE(cl.Close()); // a record refused for its arguments does not fail the file
    try {
        out.WriteFeed(0, 100);
        FAIL() << "a write after close must throw";
    } catch (const InvCamException& e) {
        EXPECT_EQ(e.GetCode(), 4);
    }
}

TEST(IofCalcClClTest, HeaderAndEndOfAnEmptyRunReadBack)
{
    const std::string path = scratch("empty-run.ycl");
    IofCalcCl calc;
    calc.m_toolDiam = 6;
    calc.m_toolRadi = 3;
    calc.m_toolShape = IofCalcCl::kBall;
    calc.m_rotationRate = 12000;
    calc.m_feedRate = 500;
    calc.m_clearanceZ = 23;
    calc.m_toolOrigin = {0, 0, 103};
    calc.m_date = "2026/12/18";
    calc.m_taperDiam = 2; // angle 0: location lines only
    calc.SetClFile(new IofClFile(path.c_str()));
    ASSERT_TRUE(calc.GetClFile()->Open());
    calc.WriteClHeader(3060, 52, 15, "Fri Dec 18 00:30:20 2026\n");
    EXPECT_EQ(calc.WriteClEnd(), 0);
    ASSERT_TRUE(calc.GetClFile()->Close());

    const std::string text = asText(readAll(path));
    for (const char* line :
         {"F DIAM=6.0000,RADI=3.0000,BALL", "F CLFILE=empty-run.ycl", "F DATE=2026/12/18", "F CLEAR=23.000",
          "F CLEAR-BOTTOM=20.000", "F INIT-POS-BOTTOM=0.000,0.000,100.000", "F ALLOWANCE=UNDEF",
          "T LOWEST=0.000,HIGHEST=0.000", "T LOWEST-BOTTOM=-3.000,HIGHEST-BOTTOM=-3.000",
          "T CW LARGE-R=UNDEF,SMALL-R=UNDEF", "T TIME=000:00:00SEC", "T CHANGE=0", "F TAPER-LOC-Z=0.000"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("F TAPER-ANGLE"), std::string::npos);

    TPMCLPath read;
    EXPECT_TRUE(TPMYCLFile::Read(read, path.c_str()));
}

} // namespace
