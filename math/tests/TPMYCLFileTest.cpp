// CL (YCL) files: the exact bytes written, the values read back, and damaged files refused.
#include "math/TPMYCLFile.h"
#include "platform/ScratchFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "math/TPMCLPath.h"

namespace {

namespace fs = std::filesystem;

// Little-endian byte builder for expected files.
class Bytes {
public:
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v) { return i32(std::bit_cast<std::int32_t>(v)); }
    Bytes& f64(double v)
    {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        i32(static_cast<std::int32_t>(bits & 0xffffffffu));
        return i32(static_cast<std::int32_t>(bits >> 32));
    }
    Bytes& raw(const std::string& text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& param(std::int32_t sub, std::int32_t value) { return i32(630).i32(8).i32(sub).i32(value); }
    Bytes& code(std::int32_t sub) { return i32(630).i32(4).i32(sub); }
    // A comment record: the text zero-padded to a multiple of 4.
    Bytes& comment(const std::string& text)
    {
        const std::size_t padded = (text.size() + 3) / 4 * 4;
        i32(610).i32(static_cast<std::int32_t>(padded)).raw(text);
        bytes_.resize(bytes_.size() + padded - text.size(), 0);
        return *this;
    }
    Bytes& endBlock() { return code(610).i32(230).i32(400).i32(0).i32(910).i32(900); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

std::tm fixedTime()
{
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_wday = 2;
    when.tm_hour = 9;
    when.tm_min = 7;
    return when;
}

// A path of one cutting element: from (0, 0, 50) down to (1.1, 2, 3) and on to (4, 5, 6).
TPMCLPath oneElementPath()
{
    TPMCLPath path;
    path.SetFromPoint(0, 0, 50);
    path.SetToolDia(6);
    path.SetToolConerR(0.5);
    path.SetCode(3, 3, 3, 0);
    path.SetSpindle(12000);
    path.SetFeed(500.0f, 0);
    path.SetClearanceZ(30);
    TPMCLPathElm elm;
    elm.SetFeed(0, 600.0f);
    elm.AddPoint(TPMVec3D(0, 0, 50));
    elm.AddPoint(TPMVec3D(1.1, 2, 3));
    elm.AddPoint(TPMVec3D(4, 5, 6));
    path.AddElm(elm);
    return path;
}

TEST(TPMYCLFileTest, OneElementPathIsWrittenRecordByRecord)
{
    Bytes want;
    want.param(301, -1) // CL version
        .param(750, 1)  // cutting type; no index angle for the default -1
        .param(302, 0)  // path position
        .i32(630)
        .i32(16)
        .i32(201)
        .i32(-1)
        .raw(std::string("UnDef\0\0\0", 8))
        .i32(630)
        .i32(104)
        .i32(704)
        .i32(12);
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (double v : identity)
        want.f64(v);
    want.comment("F CLFILE=one.ycl")
        .comment("F DATE=2024/03/05 Tue 09:07")
        .comment("F DIAM=6.0000,RADI=0.5000,BALL")
        .comment("F T=3")
        .comment("F H=3")
        .comment("F D=3")
        .comment("F S=12000")
        .comment("F F=500.00")
        .comment("F ALLOWANCE=0.000MM")
        .comment("F CLEAR=30.000")
        .comment("F INIT-POS=0.000,0.000,50.000")
        .comment("F CLEAR-BOTTOM=27.000")
        .comment("F INIT-POS-BOTTOM=0.000,0.000,47.000")
        .param(9, -1)
        .param(8, -1)
        .i32(100)
        .f32(0)
        .f32(0)
        .f32(50)
        .i32(151)
        .i32(-1)
        .i32(130)
        .i32(3)
        .i32(3)
        .i32(3)
        .i32(0)
        .i32(0)
        .i32(300)
        .i32(12000)
        .i32(310)
        .i32(0)
        .f32(500)
        .i32(400)
        .i32(1);
    const std::size_t headerSize = want.size();
    want.i32(630)
        .i32(12)
        .i32(600)
        .i32(0)
        .f32(0) // first segment
        .code(550)
        .i32(410)
        .i32(1)
        .i32(-1) // coolant on
        .i32(310)
        .i32(0)
        .f32(600) // the element's own feed
        .i32(200)
        .i32(1)
        .f32(1.1f)
        .f32(2)
        .f32(3) // the first point is not written
        .i32(200)
        .i32(1)
        .f32(4)
        .f32(5)
        .f32(6);
    const std::size_t movesEnd = want.size();
    want.endBlock();
    ASSERT_EQ(want.size() - movesEnd, 32u);

    const std::vector<std::uint8_t> got = TPMYCLFile::Encode(oneElementPath(), "/tmp/job\\one.ycl", fixedTime());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want.bytes()[i]) << "byte " << i
                                           << (i < headerSize ? " (header)"
                                               : i < movesEnd ? " (moves)"
                                                              : " (end)");
    }
}

TEST(TPMYCLFileTest, OneElementPathReadsBack)
{
    const TPMCLPath written = oneElementPath();
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(written, "one.ycl", fixedTime());

    TPMCLPath read;
    read.SetTol(0.05); // kept by the reader
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetTol(), 0.05);
    EXPECT_EQ(read.GetFromPoint(), TPMVec3D(0, 0, 50));
    EXPECT_EQ(read.GetToolDia(), 6.0);
    EXPECT_EQ(read.GetToolConerR(), 0.5);
    EXPECT_EQ(read.GetMainSpindle(), 12000);
    float feed = 0;
    int unit = -1;
    read.GetMainFeed(feed, unit);
    // The main feed reads back as written, although the first element cuts at 600.
    EXPECT_EQ(feed, 500.0f);
    EXPECT_EQ(unit, 0);
    int c1, c2, c3, c4;
    read.GetToolCode(c1, c2, c3, c4);
    EXPECT_EQ(c1, 3);
    EXPECT_EQ(c4, 0);
    EXPECT_EQ(read.GetClearanceZ(), 0.0); // not carried by the file

    ASSERT_EQ(read.GetSize(), 1);
    const TPMCLPathElm& elm = read.GetElm(0);
    EXPECT_EQ(elm.GetElmMode(), 550);
    float elmFeed = 0;
    ASSERT_TRUE(elm.GetFeed(elmFeed));
    EXPECT_EQ(elmFeed, 600.0f);
    ASSERT_EQ(elm.GetSize(), 3);
    EXPECT_EQ(elm.GetPoint(0).z, 50.0);
    EXPECT_EQ(elm.GetPoint(1).x, 1.100000023841858); // stored as a float
    EXPECT_EQ(elm.GetPoint(2).z, 6.0);
    EXPECT_EQ(read.GetMax(), TPMVec3D(4, 5, 50));
}

TEST(TPMYCLFileTest, ClosingCommentsPrecedeTheEndRecordsAndReadBackInOrder)
{
    const std::vector<std::string> closing{"T CW LARGE-R=2.000,SMALL-R=1.000", "T TOTAL CUT-LENGTH=123MM"};
    const std::vector<std::uint8_t> plain = TPMYCLFile::Encode(oneElementPath(), "one.ycl", fixedTime());
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(oneElementPath(), "one.ycl", fixedTime(), closing);
    // The same file with the comments put in just before records 910 and 900.
    std::vector<std::uint8_t> expected(plain.begin(), plain.end() - 8);
    const Bytes tail = Bytes().comment(closing[0]).comment(closing[1]).i32(910).i32(900);
    expected.insert(expected.end(), tail.bytes().begin(), tail.bytes().end());
    EXPECT_EQ(bytes, expected);

    TPMCLPath read;
    std::vector<std::string> comments{"stale"};
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size(), &comments));
    ASSERT_GE(comments.size(), 3u);
    EXPECT_EQ(comments.front(), "F CLFILE=one.ycl");
    EXPECT_EQ(std::vector<std::string>(comments.end() - 2, comments.end()), closing);
    EXPECT_EQ(read.GetSize(), 1);

    // A file that does not decode gives no comments.
    EXPECT_FALSE(TPMYCLFile::Decode(read, bytes.data(), bytes.size() - 4, &comments));
    EXPECT_TRUE(comments.empty());
}

TEST(TPMYCLFileTest, WithoutThePathsFeedRecordTheFirstElementsFeedIsTheMainFeed)
{
    std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(oneElementPath(), "one.ycl", fixedTime());
    // Take out the path's own feed record (310, unit 0, 500), as a writer without one would.
    const std::vector<std::uint8_t> pathFeed{0x36, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFA, 0x43};
    const auto at = std::search(bytes.begin(), bytes.end(), pathFeed.begin(), pathFeed.end());
    ASSERT_NE(at, bytes.end());
    bytes.erase(at, at + static_cast<std::ptrdiff_t>(pathFeed.size()));

    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    float feed = 0;
    int unit = -1;
    read.GetMainFeed(feed, unit);
    EXPECT_EQ(feed, 600.0f);
}

TEST(TPMYCLFileTest, TransformZAxisIsStoredAtFloatPrecision)
{
    TPMCLPath path;
    TPMTrsf trsf(TPMVec3D(0.1, 0, 0), TPMVec3D(0, 1, 0), TPMVec3D(0, 0.1, 0.99498743710662), TPMVec3D(0, 0, 0));
    path.SetTrsfMatrix(trsf);
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "m.ycl", fixedTime());

    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetTrsfMatrix().GetX().x, 0.1);
    EXPECT_EQ(read.GetTrsfMatrix().GetZ().y, 0.10000000149011612);
    EXPECT_EQ(read.GetTrsfMatrix().GetZ().z, 0.994987428188324);
}

TEST(TPMYCLFileTest, RicherPathRoundTrip)
{
    TPMCLPath path;
    path.SetCLVer(3);
    path.SetPathPos(1);
    path.SetProfileMode(2);
    path.SetCLInfoKey(7);
    path.SetCoolKind(1);
    path.SetGCode(17);
    path.SetTAVIndexCuttingAngle(0.0);
    path.SetToolTaper(2.0, 6.0, 30, true);
    path.SetMgn(0.25);
    path.SetFromPoint(0, 0, 20);

    TPMCLPathElm approach;
    approach.SetElmMode(401);
    approach.SetSegmentID(5);
    approach.AddPoint(TPMVec3D(0, 0, 20));
    approach.AddPoint(TPMVec3D(10, 0, 20));
    path.AddElm(approach);
    TPMCLPathElm cut;
    cut.SetSegmentID(5);
    cut.SetFeed(0, 300.0f);
    cut.AddPoint(TPMVec3D(10, 0, 20));
    cut.AddPoint(TPMVec3D(10, 0, 0));
    cut.SetDwellTime(1.5);
    path.AddElm(cut);
    TPMCircleInfo quarter; // a quarter circle about (0, 0, 0) from (10, 0, 0) to (0, 10, 0)
    quarter.endPos[1] = 10.0f;
    quarter.startPos[0] = 10.0f;
    quarter.radius = 10.0;
    quarter.direction = 1;
    quarter.normal[2] = 1.0f;
    TPMCLPathElm arc;
    arc.SetSegmentID(9);
    arc.SetFeed(0, 300.0f);
    arc.SetCircleElm(quarter, 0.01);
    path.AddElm(arc);

    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "r.ycl", fixedTime());
    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetCLVer(), 3);
    EXPECT_EQ(read.GetPathPos(), 1);
    EXPECT_EQ(read.GetProfileMode(), 2);
    EXPECT_EQ(read.GetCLInfoKey(), 7);
    EXPECT_EQ(read.GetCoolKind(), 1);
    EXPECT_EQ(read.GetGCode(), 17);
    EXPECT_EQ(read.GetTAVIndexCuttingAngle(), 0.0);
    EXPECT_EQ(read.GetMgn(), 0.25);
    EXPECT_TRUE(read.IsTipTaper());
    EXPECT_EQ(read.GetToolDia(), 6.0);
    EXPECT_NEAR(read.GetToolTaper().lowerRad, 1.0, 1e-9);

    ASSERT_EQ(read.GetSize(), 3);
    EXPECT_EQ(read.GetElm(0).GetElmMode(), 401);
    EXPECT_EQ(read.GetElm(1).GetElmMode(), 550);
    EXPECT_EQ(read.GetElm(1).GetDwellTime(), 1.5);
    // Segment ids come back renumbered in order of appearance.
    EXPECT_EQ(read.GetElm(0).GetSegmentID(), 0);
    EXPECT_EQ(read.GetElm(1).GetSegmentID(), 0);
    EXPECT_EQ(read.GetElm(2).GetSegmentID(), 1);
    const TPMCLPathElm& readArc = read.GetElm(2);
    EXPECT_EQ(readArc.GetElmType(), TPMCLPathElm::kTypeCircle);
    EXPECT_EQ(readArc.GetCircleInfo().radius, 10.0);
    EXPECT_EQ(readArc.GetCircleInfo().startPos[0], 10.0f);
    EXPECT_EQ(readArc.GetFirst(), TPMVec3D(10, 0, 0));
    EXPECT_NEAR(readArc.GetLength(), arc.GetLength(), 1e-6);
}

TEST(TPMYCLFileTest, FourAxisPathsComeBackAsFourAxisElements)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.AddElm(TPMCLPathElm());
    path.GetElm(0).AddPoint(TPMVec3D(0, 5, 0));
    path.GetElm(0).AddPoint(TPMVec3D(1, 5, 1));
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "x.ycl", fixedTime());
    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetTAVIndexCuttingAngle(), -1.0); // written for a 4-axis path even at -1
    ASSERT_EQ(read.GetSize(), 1);
    EXPECT_EQ(read.GetElm(0).GetElmType(), TPMCLPathElm::kTypePolyLine4Axis);
}

TEST(TPMYCLFileTest, CommentFormsOfTheTool)
{
    struct Case {
        const char* name;
        double dia;
        double corner;
        const char* text;
    };
    const Case cases[] = {
        {"ball form", 6, 0.5, "F DIAM=6.0000,RADI=0.5000,BALL"},
        {"tiny corner radius is flat", 6, 5e-8, "F DIAM=6.0000,FLAT"},
        {"flat", 3, 0, "F DIAM=3.0000,FLAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path;
        path.SetToolDia(c.dia);
        path.SetToolConerR(c.corner);
        const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "t.ycl", fixedTime());
        const std::string all(bytes.begin(), bytes.end());
        EXPECT_NE(all.find(c.text), std::string::npos);
        EXPECT_EQ(all.find("CUTTER-LOC"), std::string::npos);
    }
}

TEST(TPMYCLFileTest, ChamferCommentAndLongEditComment)
{
    TPMCLPath path;
    path.SetToolTaper(2.0, 6.0, 30, true);
    path.SetEditMode(1, std::string(1023, 'e').c_str());
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "t.ycl", fixedTime());
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_NE(all.find("F DIAM=6.0000,ANG=30.00,DIAM2=2.0000,CHAMFER"), std::string::npos);
    // The edit comment is cut so that its record stays readable.
    TPMCLPath read;
    EXPECT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
}

TEST(TPMYCLFileTest, DamagedFilesAreRefusedWithoutCrashing)
{
    const std::vector<std::uint8_t> good = TPMYCLFile::Encode(oneElementPath(), "g.ycl", fixedTime());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
    };
    std::vector<Case> cases = {
        {"empty file", {}, false},
        {"only the end record", Bytes().i32(900).bytes(), true},
        {"code cut short", {0x84, 0x03}, false},
        {"cut inside the moves", std::vector<std::uint8_t>(good.begin(), good.end() - 40), false},
        {"no end record", std::vector<std::uint8_t>(good.begin(), good.end() - 4), false},
        {"record longer than the buffer", Bytes().i32(610).i32(2000).bytes(), false},
        {"record of 1017 bytes", Bytes().i32(610).i32(1017).raw(std::string(1017, 'x')).i32(900).bytes(), false},
        {"record of 1016 bytes", Bytes().i32(610).i32(1016).raw(std::string(1016, 'x')).i32(900).bytes(), true},
        {"negative record length", Bytes().i32(630).i32(-4).i32(900).bytes(), false},
        {"length beyond the end", Bytes().i32(610).i32(64).raw("F DIAM=1").bytes(), false},
        {"parameter without sub-code", Bytes().i32(630).i32(0).i32(900).bytes(), false},
        {"transform record too short", Bytes().i32(630).i32(8).i32(704).i32(12).i32(900).bytes(), false},
        {"unknown codes are 4-byte records", Bytes().i32(12345).i32(900).bytes(), true},
        {"arc before any move",
         Bytes()
             .i32(210)
             .i32(1)
             .i32(0)
             .f32(0)
             .f32(10)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(1)
             .i32(900)
             .bytes(),
         true},
        {"arc of absurd radius",
         Bytes()
             .i32(210)
             .i32(1)
             .i32(0)
             .f32(3e30f)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(0)
             .f32(1)
             .i32(900)
             .bytes(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path = oneElementPath();
        EXPECT_EQ(TPMYCLFile::Decode(path, c.bytes.data(), c.bytes.size()), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(path.IsEmpty());
        }
    }
}

// Two decodings of one file give the same path: its settings, and every element's values and
// points, each in storage of its own size.
void expectSamePath(const TPMCLPath& a, const TPMCLPath& b)
{
    EXPECT_EQ(a.GetFromPoint(), b.GetFromPoint());
    EXPECT_EQ(a.GetCoolKind(), b.GetCoolKind());
    EXPECT_EQ(a.GetTAVCuttingType(), b.GetTAVCuttingType());
    float feedA = 0.0f, feedB = 0.0f;
    int unitA = 0, unitB = 0;
    a.GetMainFeed(feedA, unitA);
    b.GetMainFeed(feedB, unitB);
    EXPECT_EQ(feedA, feedB);
    EXPECT_EQ(unitA, unitB);
    EXPECT_EQ(a.GetMinMax().IsEmpty(), b.GetMinMax().IsEmpty());
    if (!a.GetMinMax().IsEmpty() && !b.GetMinMax().IsEmpty()) {
        EXPECT_EQ(a.GetMinMax().GetMin(), b.GetMinMax().GetMin());
        EXPECT_EQ(a.GetMinMax().GetMax(), b.GetMinMax().GetMax());
    }
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const TPMCLPathElm &x = a.GetElm(i), &y = b.GetElm(i);
        ASSERT_EQ(x.GetElmMode(), y.GetElmMode());
        ASSERT_EQ(x.GetElmType(), y.GetElmType());
        ASSERT_EQ(x.GetSegmentID(), y.GetSegmentID());
        ASSERT_EQ(x.GetGroupID(), y.GetGroupID());
        ASSERT_EQ(x.GetFeedValue(), y.GetFeedValue());
        ASSERT_EQ(x.GetUnitFeed(), y.GetUnitFeed());
        ASSERT_EQ(x.GetSpindle(), y.GetSpindle());
        ASSERT_EQ(x.GetDwellTime(), y.GetDwellTime());
        ASSERT_EQ(x.GetCircleInfo().radius, y.GetCircleInfo().radius);
        ASSERT_EQ(x.GetSize(), y.GetSize());
        ASSERT_EQ(x.GetCapcity(), y.GetCapcity());
        for (int k = 0; k < x.GetSize(); ++k)
            ASSERT_EQ(x[k], y[k]);
    }
}

// A runner that takes the pieces last first, one at a time: any order must give the same path.
void lastFirst(int count, const std::function<void(int, int)>& body)
{
    for (int k = count - 1; k >= 0; --k)
        body(k, k + 1);
}

// A path of many pieces' worth of points (elements of 1 to 40 points, rapids, cuts, arcs, dwells,
// segments and feeds that change), followed by records that the writer never makes but files
// hold: a from record in the middle, a comment and a coolant record among the moves, a dwell
// and a spindle record, an arc after an element of one point. Decoded with the points put in
// afterwards in pieces, it is the path of the one-pass decoding; cut short anywhere (inside a
// piece, at its edge, in the last records) both refuse it alike.
TEST(TPMYCLFileTest, DecodedInPiecesTheFileGivesThePathOfOnePass)
{
    TPMCLPath path = oneElementPath();
    TPMVec3D at(0, 0, 50);
    for (int e = 0; e < 5000; ++e) {
        TPMCLPathElm elm;
        elm.SetSegmentID(e / 7);
        elm.SetFeed(0, 300.0f + static_cast<float>(e % 4));
        if (e % 97 == 0) {
            TPMCircleInfo half; // half a circle of radius 2 about the point 2 mm along x
            half.direction = e % 2;
            half.startPos[0] = static_cast<float>(at.x);
            half.startPos[1] = static_cast<float>(at.y);
            half.centerPos[0] = static_cast<float>(at.x + 2);
            half.centerPos[1] = static_cast<float>(at.y);
            half.endPos[0] = static_cast<float>(at.x + 4);
            half.endPos[1] = static_cast<float>(at.y);
            half.radius = 2.0;
            half.normal[2] = 1.0f;
            elm.SetCircleElm(half, 0.01);
            at = elm.GetLast();
            path.AddElm(std::move(elm));
            continue;
        }
        elm.SetElmMode(e % 5 == 0 ? 451 : (e % 11 == 0 ? 401 : 550));
        if (e % 13 == 0)
            elm.SetDwellTime(0.25 * (e % 3 + 1));
        elm.AddPoint(at);
        for (int k = 1; k <= 1 + (e * 7) % 40; ++k) {
            at = TPMVec3D(at.x + 0.125, (e % 50) * 0.5 + k * 0.0625, 3 - 0.125 * (k % 4));
            elm.AddPoint(at);
        }
        path.AddElm(std::move(elm));
    }
    std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(path, "pieces.ycl", fixedTime(), {"T TIME=1"});
    bytes.resize(bytes.size() - 4); // the end record follows the odd records
    const std::vector<std::uint8_t> odd = Bytes()
                                              .i32(100)
                                              .f32(1)
                                              .f32(2)
                                              .f32(40)
                                              .i32(200)
                                              .i32(0)
                                              .f32(5)
                                              .f32(5)
                                              .f32(40)
                                              .comment("F ALLOWANCE=0.500MM")
                                              .i32(200)
                                              .i32(0)
                                              .f32(6)
                                              .f32(5)
                                              .f32(40)
                                              .code(550)
                                              .i32(310)
                                              .i32(0)
                                              .f32(250)
                                              .i32(200)
                                              .i32(1)
                                              .f32(6)
                                              .f32(6)
                                              .f32(10)
                                              .i32(410)
                                              .i32(1)
                                              .i32(2)
                                              .i32(200)
                                              .i32(1)
                                              .f32(7)
                                              .f32(6)
                                              .f32(10)
                                              .i32(600)
                                              .f32(0.5f)
                                              .i32(301)
                                              .i32(9000)
                                              .code(451)
                                              .i32(200)
                                              .i32(0)
                                              .f32(7)
                                              .f32(6)
                                              .f32(30)
                                              .i32(100)
                                              .f32(7)
                                              .f32(6)
                                              .f32(50)
                                              .i32(210)
                                              .i32(1)
                                              .i32(0)
                                              .f32(9)
                                              .f32(6)
                                              .f32(50)
                                              .f32(8)
                                              .f32(6)
                                              .f32(50)
                                              .f32(0)
                                              .f32(0)
                                              .f32(1)
                                              .code(550)
                                              .i32(200)
                                              .i32(1)
                                              .f32(9)
                                              .f32(7)
                                              .f32(50)
                                              .i32(900)
                                              .bytes();
    bytes.insert(bytes.end(), odd.begin(), odd.end());

    TPMCLPath once, inPieces;
    std::vector<std::string> onceComments, piecesComments;
    ASSERT_TRUE(TPMYCLFile::Decode(once, bytes.data(), bytes.size(), &onceComments));
    ASSERT_GT(once.GetSize(), 5000);
    ASSERT_TRUE(TPMYCLFile::Decode(inPieces, bytes.data(), bytes.size(), &piecesComments, lastFirst));
    EXPECT_EQ(piecesComments, onceComments);
    expectSamePath(inPieces, once);

    // Each piece holds about 16,384 points: cuts inside the first piece, near the edges of the
    // pieces that follow (a move record is 20 bytes), and among the odd records at the end.
    const std::size_t cuts[] = {12,
                                100'003,
                                16'384 * 20,
                                16'384 * 20 + 7,
                                3 * 16'384 * 20 - 2,
                                bytes.size() - odd.size() / 2,
                                bytes.size() - 4,
                                bytes.size() - 1};
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_LT(cut, bytes.size());
        TPMCLPath shortOnce = oneElementPath(), shortPieces = oneElementPath();
        std::vector<std::string> comments = {"left over"};
        EXPECT_FALSE(TPMYCLFile::Decode(shortOnce, bytes.data(), cut));
        EXPECT_FALSE(TPMYCLFile::Decode(shortPieces, bytes.data(), cut, &comments, lastFirst));
        EXPECT_TRUE(shortPieces.IsEmpty());
        EXPECT_TRUE(comments.empty());
    }
}

class TPMYCLFileDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("tpmycl-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(platform::currentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TPMYCLFileDiskTest, WriteAndReadThroughThePath)
{
    const std::string name = (dir_ / "p.ycl").string();
    ASSERT_TRUE(oneElementPath().WriteYCLFormat(name.c_str()));
    TPMCLPath read;
    ASSERT_TRUE(read.ReadYCLFormat(name.c_str()));
    EXPECT_EQ(read.GetSize(), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    TPMCLPath untouched = oneElementPath();
    EXPECT_FALSE(untouched.ReadYCLFormat((dir_ / "missing.ycl").string().c_str()));
    EXPECT_EQ(untouched.GetSize(), 1);
}

// A file of many read blocks, its end inside the last: every point comes back from the disk.
TEST_F(TPMYCLFileDiskTest, AFileOfManyBlocksReadsBackWhole)
{
    TPMCLPath path = oneElementPath();
    TPMCLPathElm longCut;
    longCut.SetFeed(0, 600.0f);
    constexpr int kPoints = 30001;
    for (int i = 0; i < kPoints; ++i)
        longCut.AddPoint(TPMVec3D(i * 0.25, (i % 7) * 0.5, 3));
    path.AddElm(longCut);
    const std::string name = (dir_ / "long.ycl").string();
    ASSERT_TRUE(path.WriteYCLFormat(name.c_str()));
    ASSERT_GT(fs::file_size(name), 5u * 65536u);
    TPMCLPath read;
    ASSERT_TRUE(read.ReadYCLFormat(name.c_str()));
    ASSERT_EQ(read.GetSize(), 2);
    const TPMCLPathElm& elm = read.GetElm(1);
    ASSERT_EQ(elm.GetSize(), kPoints);
    EXPECT_EQ(elm.GetPoint(kPoints - 1), TPMVec3D((kPoints - 1) * 0.25, ((kPoints - 1) % 7) * 0.5, 3));
}

// A path of a few megabytes goes to the disk and comes back in pieces: the file is the bytes
// Encode makes, and reading it gives what decoding those bytes gives, although records (the
// variable-length code records among them) straddle the pieces.
TEST_F(TPMYCLFileDiskTest, AFileOfManyPiecesIsTheEncodedBytesAndReadsBackAsDecoded)
{
    TPMCLPath path = oneElementPath();
    for (int e = 0; e < 4000; ++e) {
        TPMCLPathElm elm;
        elm.SetElmMode(e % 3 == 0 ? 451 : 550);
        elm.SetFeed(0, 500.0f + static_cast<float>(e % 5));
        elm.SetSegmentID(e / 10);
        for (int k = 0; k < 40; ++k)
            elm.AddPoint(TPMVec3D(e * 0.5, k * 0.25 + (e % 7), 3 - 0.001 * k));
        path.AddElm(std::move(elm));
    }
    const std::string name = (dir_ / "pieces.ycl").string();
    ASSERT_TRUE(TPMYCLFile::Write(path, name.c_str(), fixedTime()));
    const std::vector<std::uint8_t> encoded = TPMYCLFile::Encode(path, name, fixedTime());
    ASSERT_GT(encoded.size(), 3u << 20);
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    ASSERT_TRUE(bytesOf(name) == encoded);

    TPMCLPath decoded, read;
    std::vector<std::string> decodedComments, readComments;
    ASSERT_TRUE(TPMYCLFile::Decode(decoded, encoded.data(), encoded.size(), &decodedComments));
    ASSERT_TRUE(TPMYCLFile::Read(read, name.c_str(), &readComments));
    EXPECT_EQ(readComments, decodedComments);
    ASSERT_EQ(read.GetSize(), decoded.GetSize());
    for (int i = 0; i < read.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const TPMCLPathElm &a = read.GetElm(i), &b = decoded.GetElm(i);
        ASSERT_EQ(a.GetElmMode(), b.GetElmMode());
        ASSERT_EQ(a.GetSegmentID(), b.GetSegmentID());
        ASSERT_EQ(a.GetSize(), b.GetSize());
        for (int k = 0; k < a.GetSize(); ++k)
            ASSERT_EQ(a[k], b[k]);
    }
}

// A path of many short elements, as the roughing writes them (a code and a feed record and a
// few moves each), comes back from the disk element for element in order, each element's
// points in storage of their own size rather than the room a growing list leaves; the same
// file cut short anywhere is refused and leaves the path cleared.
TEST_F(TPMYCLFileDiskTest, APathOfManyRecordsReadsBackAsWrittenInOrder)
{
    TPMCLPath path = oneElementPath();
    path.EraseLast();
    TPMVec3D at = path.GetFromPoint();
    for (int e = 0; e < 30000; ++e) {
        TPMCLPathElm elm;
        elm.SetElmMode(e % 9 == 0 ? 451 : 550);
        elm.SetFeed(0, 400.0f + static_cast<float>(e % 3));
        elm.AddPoint(at);
        for (int k = 1; k <= 1 + (e * 7) % 23; ++k) {
            at = TPMVec3D(at.x + 0.25, (e % 50) * 0.5 + k * 0.125, 3 - 0.25 * (k % 4));
            elm.AddPoint(at);
        }
        path.AddElm(std::move(elm));
    }
    const std::string name = (dir_ / "many.ycl").string();
    ASSERT_TRUE(TPMYCLFile::Write(path, name.c_str(), fixedTime()));
    ASSERT_GT(fs::file_size(name), 3u << 20);

    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Read(read, name.c_str()));
    ASSERT_EQ(read.GetSize(), path.GetSize());
    for (int i = 0; i < read.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const TPMCLPathElm &a = read.GetElm(i), &b = path.GetElm(i);
        ASSERT_EQ(a.GetElmMode(), b.GetElmMode());
        float fa = 0.0f, fb = 0.0f;
        ASSERT_EQ(a.GetFeed(fa), b.GetFeed(fb));
        ASSERT_EQ(fa, fb);
        ASSERT_EQ(a.GetSize(), b.GetSize());
        for (int k = 0; k < a.GetSize(); ++k)
            ASSERT_EQ(a[k], b[k]);
        ASSERT_EQ(a.GetCapcity(), a.GetSize());
    }

    std::ifstream in(name, std::ios::binary);
    const std::vector<char> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t cuts[] = {whole.size() - 4, whole.size() - 40, (1u << 20) + 3, whole.size() / 2, 12};
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string shorter = (dir_ / "short.ycl").string();
        std::ofstream(shorter, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(cut));
        TPMCLPath damaged = oneElementPath();
        std::vector<std::string> comments = {"left over"};
        EXPECT_FALSE(TPMYCLFile::Read(damaged, shorter.c_str(), &comments));
        EXPECT_TRUE(damaged.IsEmpty());
        EXPECT_TRUE(comments.empty());
    }
}

// Read with the points put in afterwards in pieces, a file on disk gives the path that reading it
// record by record gives; the same file cut short is refused and leaves the path and comments
// cleared, and a file that is not there leaves the path as it was.
TEST_F(TPMYCLFileDiskTest, AFileReadInPiecesIsThePathReadInOnePass)
{
    TPMCLPath path = oneElementPath();
    for (int e = 0; e < 3000; ++e) {
        TPMCLPathElm elm;
        elm.SetElmMode(e % 4 == 0 ? 451 : 550);
        elm.SetFeed(0, 500.0f + static_cast<float>(e % 3));
        for (int k = 0; k < 2 + e % 30; ++k)
            elm.AddPoint(TPMVec3D(e * 0.5, k * 0.25, 3 - 0.01 * k));
        path.AddElm(std::move(elm));
    }
    const std::string name = (dir_ / "pieces.ycl").string();
    ASSERT_TRUE(TPMYCLFile::Write(path, name.c_str(), fixedTime(), {"T TIME=1"}));
    TPMCLPath once, inPieces;
    std::vector<std::string> onceComments, piecesComments;
    ASSERT_TRUE(TPMYCLFile::Read(once, name.c_str(), &onceComments));
    ASSERT_TRUE(TPMYCLFile::Read(inPieces, name.c_str(), &piecesComments, lastFirst));
    EXPECT_EQ(piecesComments, onceComments);
    expectSamePath(inPieces, once);

    const auto size = static_cast<std::uintmax_t>(fs::file_size(name));
    fs::resize_file(name, size / 2);
    TPMCLPath damaged = oneElementPath();
    std::vector<std::string> comments = {"left over"};
    EXPECT_FALSE(TPMYCLFile::Read(damaged, name.c_str(), &comments, lastFirst));
    EXPECT_TRUE(damaged.IsEmpty());
    EXPECT_TRUE(comments.empty());

    TPMCLPath untouched = oneElementPath();
    EXPECT_FALSE(TPMYCLFile::Read(untouched, (dir_ / "missing.ycl").string().c_str(), nullptr, lastFirst));
    EXPECT_EQ(untouched.GetSize(), 1);
}

// Encoded in pieces by a runner that takes them last first, one at a time, or by one that runs
// them on four threads at once, the file is still the bytes of one encoding in order: the feed,
// coolant and segment records in force at each piece's start are those the elements before it
// left, and each piece reaches the file after those before it. The path is long enough for
// several rounds of pieces.
TEST_F(TPMYCLFileDiskTest, AFileEncodedInPiecesOutOfOrderIsTheEncodedBytes)
{
    TPMCLPath path = oneElementPath();
    for (int e = 0; e < 2800; ++e) {
        TPMCLPathElm elm;
        elm.SetElmMode(e % 11 == 0 ? 451 : (e % 13 == 0 ? 450 : 550));
        // Pairs of one feed: the second of a pair writes no feed record, at a piece's start too.
        elm.SetFeed(0, 500.0f + static_cast<float>((e / 2) % 4));
        elm.SetSegmentID(e / 3);
        for (int k = 0; k < 400; ++k)
            elm.AddPoint(TPMVec3D(e * 0.5, k * 0.25, 3 - 0.001 * (k % 9)));
        if (e % 17 == 0)
            elm.SetDwellTime(0.5);
        path.AddElm(std::move(elm));
    }
    const TPMYCLFile::ParallelFor lastFirst = [](int count, const std::function<void(int, int)>& body) {
        for (int k = count - 1; k >= 0; --k)
            body(k, k + 1);
    };
    const TPMYCLFile::ParallelFor fourThreads = [](int count, const std::function<void(int, int)>& body) {
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int k = next++; k < count; k = next++)
                    body(k, k + 1);
            });
        for (std::thread& thread : threads)
            thread.join();
    };
    const std::string name = (dir_ / "parallel.ycl").string();
    const std::vector<std::uint8_t> encoded = TPMYCLFile::Encode(path, name, fixedTime(), {"T TIME=1"});
    for (const auto& [runner, parallel] :
         {std::pair{"last first", lastFirst}, std::pair{"four threads", fourThreads}}) {
        SCOPED_TRACE(runner);
        ASSERT_TRUE(TPMYCLFile::Write(path, name.c_str(), fixedTime(), {"T TIME=1"}, parallel));
        std::ifstream in(name, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(file.size(), encoded.size());
        EXPECT_TRUE(file == encoded);
    }
}

// The caller may let go of the path once its last record is written: that is before the file
// takes its name (the earlier file still stands), after every piece is encoded, whether the
// pieces are encoded on one thread or out of order, and the file put in place is the whole path.
TEST_F(TPMYCLFileDiskTest, ThePathCanGoOnceItsLastRecordIsWritten)
{
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const TPMYCLFile::ParallelFor lastFirst = [](int count, const std::function<void(int, int)>& body) {
        for (int k = count - 1; k >= 0; --k)
            body(k, k + 1);
    };
    const std::string name = (dir_ / "letgo.ycl").string();
    for (const TPMYCLFile::ParallelFor& parallel : {TPMYCLFile::ParallelFor(), lastFirst}) {
        SCOPED_TRACE(parallel ? "in pieces" : "in one pass");
        TPMCLPath path = oneElementPath();
        for (int e = 0; e < 1500; ++e) {
            TPMCLPathElm elm;
            elm.SetElmMode(e % 5 == 0 ? 451 : 550);
            elm.SetFeed(0, 500.0f + static_cast<float>(e % 3));
            for (int k = 0; k < 300; ++k)
                elm.AddPoint(TPMVec3D(e * 0.5, k * 0.25, 3 - 0.001 * (k % 9)));
            path.AddElm(std::move(elm));
        }
        ASSERT_TRUE(TPMYCLFile::Write(oneElementPath(), name.c_str(), fixedTime()));
        const std::vector<std::uint8_t> earlier = bytesOf(name);
        const std::vector<std::uint8_t> encoded = TPMYCLFile::Encode(path, name, fixedTime());
        ASSERT_GT(encoded.size(), 3u << 20);
        int calls = 0;
        const auto letGo = [&] {
            ++calls;
            EXPECT_TRUE(bytesOf(name) == earlier);
            [[maybe_unused]] const TPMCLPathElmSet gone = path.TakeElms();
        };
        ASSERT_TRUE(TPMYCLFile::Write(path, name.c_str(), fixedTime(), {}, parallel, letGo));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_TRUE(bytesOf(name) == encoded);
    }
}

// Whether a file cuts is read only up to its first cutting element: a file cut short after it
// still cuts, one broken before it, or holding rapids alone, does not.
TEST_F(TPMYCLFileDiskTest, ACutIsFoundAtTheFirstCuttingElement)
{
    const auto withCodes = [](std::initializer_list<int> codes) {
        TPMCLPath path = oneElementPath();
        path.EraseLast();
        float x = 0.0f;
        for (const int code : codes) {
            TPMCLPathElm elm;
            elm.SetElmMode(code);
            elm.SetFeed(0, 300.0f);
            elm.AddPoint(TPMVec3D(x, 0, 5));
            elm.AddPoint(TPMVec3D(x + 1, 0, 5));
            x += 1;
            path.AddElm(std::move(elm));
        }
        return TPMYCLFile::Encode(path, "c.ycl", fixedTime());
    };
    const std::vector<std::uint8_t> cuts = withCodes({400, 410, 550, 451, 450});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool cut;
    };
    const Case cases[] = {
        {"a cut between rapids", cuts, true},
        {"a cut, the end record missing", {cuts.begin(), cuts.end() - 4}, true},
        {"cut short before the cut", {cuts.begin(), cuts.begin() + 100}, false},
        {"rapids, approaches and links", withCodes({400, 410, 552, 451, 450}), false},
        {"no element", withCodes({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = (dir_ / "c.ycl").string();
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(TPMYCLFile::HasCuttingMove(name.c_str()), c.cut);
    }
    EXPECT_FALSE(TPMYCLFile::HasCuttingMove((dir_ / "missing.ycl").string().c_str()));
}

TEST_F(TPMYCLFileDiskTest, EmptyFileReadsAsFalse)
{
    const std::string name = (dir_ / "empty.ycl").string();
    std::ofstream(name).close();
    TPMCLPath read = oneElementPath();
    EXPECT_FALSE(read.ReadYCLFormat(name.c_str()));
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(TPMYCLFileDiskTest, FailedWritesReportFalseAndLeaveNoPartialFile)
{
    EXPECT_FALSE(oneElementPath().WriteYCLFormat((dir_ / "no" / "such" / "dir.ycl").string().c_str()));

    // The final name is taken by a folder: the data cannot be put in place.
    const fs::path blocked = dir_ / "blocked.ycl";
    fs::create_directory(blocked);
    EXPECT_FALSE(oneElementPath().WriteYCLFormat(blocked.string().c_str()));
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

} // namespace
