// The optimiser's CL reader and writer on hand-made record streams.
#include "diravu/lib/ClFile.h"

#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/ToolAssembly.h"
#include "diravu/lib/ToolComments.h"
#include "diravu/lib/tests/TestFiles.h"
#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace tavdiravu;

namespace {

// Builds CL input record by record. Every record begins with a 4-byte type: a start point takes 16
// bytes, a move 20, an arc 48 and the end record 4. The byte addresses expected in the error texts
// below follow from these sizes. The methods return the stream itself so that records can be
// chained.
struct Stream : platform::ByteWriter {
    Stream& start(float x, float y, float z)
    {
        i32(100);
        pt(x, y, z);
        return *this;
    }
    Stream& move(int motion, float x, float y, float z)
    {
        i32(200);
        i32(motion);
        pt(x, y, z);
        return *this;
    }
    // Direction 1 runs counter-clockwise and 0 clockwise. The end point comes before the centre,
    // so in the finished record the end point's X and Y are words 3 and 4.
    Stream& arc(int dir, float ex, float ey, float ez, float cx, float cy, float cz)
    {
        i32(210);
        i32(dir);
        i32(1);
        pt(ex, ey, ez);
        pt(cx, cy, cz);
        pt(0, 0, 1);
        return *this;
    }
    Stream& end()
    {
        i32(900);
        return *this;
    }
    void pt(float x, float y, float z)
    {
        f32(x);
        f32(y);
        f32(z);
    }
};

// Collects records until the reader returns something other than 1: 0 at a regular end, -1 after
// an error. The start point and the end record come out as records too, so the expected counts
// below include them.
std::vector<ClRecord> readAllMoves(OpsCLR& reader, double maxLength, int* status = nullptr)
{
    std::vector<ClRecord> out;
    ClRecord r;
    int got = 0;
    while ((got = reader.ReadNextMove(r, maxLength)) == 1)
        out.push_back(r);
    if (status != nullptr)
        *status = got;
    return out;
}

// The text begins after the type and length words, 8 bytes in, and word 1 is its padded length.
// Cutting at the first zero byte removes the padding; a text that fills its words has none and is
// returned whole.
std::string recordText(const ClRecord& c)
{
    std::string t(reinterpret_cast<const char*>(c.bytes.data()) + 8, static_cast<std::size_t>(c.word(1)));
    return t.substr(0, t.find('\0'));
}

// Callers often pass a temporary vector and go on reading after it is gone, so these tests also
// need openBytes() to keep its own bytes.
OpsCLR readerOf(const std::vector<std::uint8_t>& bytes, ClReaderSettings settings = {})
{
    OpsCLR reader(settings);
    reader.openBytes(bytes);
    return reader;
}

} // namespace

// Each fault is a record whose framing does not fit the bytes it claims; the reader stops with
// the record error and no record of it comes out.
TEST(ClReader, MalformedRecordsFailWithTheRecordError)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        Stream s;
        s.start(0, 0, 0).i32(200);
        s.i32(1);
        s.f32(1); // two of the three coordinates missing
        cases.push_back({"truncated move", s.take()});
    }
    {
        Stream s;
        s.i32(610);
        s.i32(12);
        s.bytes("ABCD", 4); // claims 12 text bytes, holds 4
        cases.push_back({"comment past the end", s.take()});
    }
    {
        Stream s;
        s.i32(610);
        s.i32(-4);
        s.end();
        cases.push_back({"negative length", s.take()});
    }
    {
        Stream s;
        s.i32(610);
        // All 2000 bytes are present, so it is the length itself that must be refused and not a
        // shortage of data.
        s.i32(2000);
        s.zeros(2000);
        s.end();
        cases.push_back({"oversized comment", s.take()});
    }
    {
        Stream s;
        // The first word after the length of a 630 record is its subcode; a length of 0 leaves no
        // room for it.
        s.i32(630);
        s.i32(0);
        s.end();
        cases.push_back({"parameter without subcode", s.take()});
    }
    {
        Stream s;
        s.i32(240);
        // The record length agrees with the bytes that follow, 4 + 4 + 16 = 24, so only a check of
        // the point count against that length can find the fault.
        s.i32(24);
        s.i32(50);
        s.i32(1);
        s.zeros(16);
        s.end();
        cases.push_back({"spline with more points than its record", s.take()});
    }
    {
        Stream s;
        s.i32(240);
        s.i32(24);
        // The counts are 3 and 2, and 3 is no multiple of 2.
        s.i32(3);
        s.i32(2);
        s.zeros(16);
        s.end();
        cases.push_back({"spline spans that do not divide", s.take()});
    }
    {
        Stream s;
        s.start(0, 0, 0);
        // Two bytes remain after a complete start point. The reader must neither take them for a
        // type word nor treat them as a regular end.
        s.u16(200);
        cases.push_back({"half a type word", s.take()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsCLR reader = readerOf(c.bytes);
        int status = 0;
        readAllMoves(reader, 10.0, &status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(reader.error(), kClRecordError);
    }
}

TEST(ClReader, UnknownTypeNamesItsAddress)
{
    Stream s;
    s.start(0, 0, 0);
    s.i32(777);
    s.end();
    OpsCLR reader = readerOf(s.take());
    int status = 0;
    // The start point before the fault is still delivered; only the unknown record ends the
    // reading.
    EXPECT_EQ(readAllMoves(reader, 10.0, &status).size(), 1u);
    EXPECT_EQ(status, -1);
    // The start point fills bytes 0 to 15, so the unknown type stands at 16, and 777 is 3 * 256 +
    // 9 = 0x309.
    EXPECT_EQ(reader.errorDetail(), "CL data error [ADDRESS 0x10 = 16  0x00000309 = 777]");
}

// A file ends with its end record; records that stop without it are a file cut short, which
// is refused rather than read as a shorter path. An input without any record has nothing to cut.
TEST(ClReader, EndsAtTheEndRecordAndRefusesRecordsCutShortOfIt)
{
    for (bool withEnd : {true, false}) {
        SCOPED_TRACE(withEnd ? "with the end record" : "cut short of it");
        Stream s;
        s.start(0, 0, 0).move(0, 1, 0, 0);
        if (withEnd)
            s.end().i32(12345); // nothing after the end record is read
        OpsCLR reader = readerOf(s.take());
        int status = 0;
        // With the end record three records come out: start, move and end. Without it the first
        // two are still delivered, and the error follows only when the next record is asked for.
        EXPECT_EQ(readAllMoves(reader, 10.0, &status).size(), withEnd ? 3u : 2u);
        EXPECT_EQ(status, withEnd ? 0 : -1);
        EXPECT_EQ(reader.error() != 0, !withEnd);
        if (!withEnd) {
            EXPECT_EQ(reader.errorDetail(), "the file ends after record 2 without the end record 900: it is cut short");
        }
    }
    OpsCLR empty = readerOf({});
    // Set to 1 so that the 0 checked below must come from the reader.
    int status = 1;
    EXPECT_TRUE(readAllMoves(empty, 10.0, &status).empty());
    EXPECT_EQ(status, 0);
    OpsCLR reader = readerOf({});
    ClRecord r;
    // The input is empty, which alone would give 0; the -1 shows that the dividing length is
    // checked first.
    EXPECT_EQ(reader.ReadNextMove(r, 0.00001), -1); // a dividing length that small is refused
}

TEST(ClReader, LongFeedMovesComeOutInNumberedPieces)
{
    Stream s;
    // The length used for splitting is the sum of the coordinate differences: 10 + 5 = 15 for the
    // first move and 3 + 2 = 5 for the last. By straight distance the last one, about 3.6, would
    // stay below 4 and not be split.
    s.start(0, 0, 0).move(1, 10, 5, 0).move(1, 10, 6, 0).move(1, 13, 8, 0).end();
    OpsCLR reader = readerOf(s.take());
    const auto moves = readAllMoves(reader, 4.0);
    // 15 / 4 + 1 → 4 pieces of number 11, then a short move left whole, then 5 / 4 + 1 → 2
    // pieces of number 12.
    ASSERT_EQ(moves.size(), 1u + 4 + 1 + 2 + 1);
    // Word 1 of a piece no longer holds the motion 1 but 11 for the first split move and 12 for
    // the next, which tells neighbouring moves apart when the writer joins pieces again. The piece
    // ends lie at even steps, at X 2.5, 5, 7.5 and 10.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(moves[i].word(1), 11);
        EXPECT_FLOAT_EQ(moves[i].real(2), 10.0f * i / 4);
        EXPECT_FLOAT_EQ(moves[i].real(3), 5.0f * i / 4);
    }
    EXPECT_EQ(moves[5].word(1), 1);
    EXPECT_EQ(moves[6].word(1), 12);
    EXPECT_FLOAT_EQ(moves[7].real(2), 13.0f);
    EXPECT_FLOAT_EQ(moves[7].real(3), 8.0f);
}

// All moves are written with motion 1; the 630 record before them decides what they become. Those
// records are delivered as well, so the moves stand at 2, 4 and 5 of the seven records.
TEST(ClReader, VerticalMovesTakePlungeAndRetractFromTheClCode)
{
    Stream s;
    s.start(0, 0, 10);
    s.i32(630);
    s.i32(4);
    s.i32(410); // the following moves are plunges
    s.move(1, 0, 0, 0);
    s.i32(630);
    s.i32(4);
    s.i32(460);
    s.move(1, 0, 0, 50);
    s.move(1, 0, 0, 49).end();
    OpsCLR reader = readerOf(s.take());
    const auto moves = readAllMoves(reader, 4.0);
    ASSERT_EQ(moves.size(), 7u);
    // The plunge is 10 long with a dividing length of 4, yet it comes out whole and with motion 2.
    EXPECT_EQ(moves[2].word(1), 2);
    EXPECT_EQ(moves[4].word(1), 3); // long, but vertical moves are not split
    // The last move goes down by 1 after the code 460, so it is no retract and keeps motion 1.
    EXPECT_EQ(moves[5].word(1), 1);
}

// The dividing length of 100 exceeds both arcs, about 15.7 and 47.1, so the number of pieces
// depends on the tolerance alone.
TEST(ClReader, ArcsAreSplitByTheirChordTolerance)
{
    ClReaderSettings settings;
    settings.arcTolerance = 0.01;
    for (int dir : {0, 1}) {
        Stream s;
        s.start(10, 0, 0).arc(dir, 0, 10, 0, 0, 0, 0).end();
        OpsCLR reader = readerOf(s.take(), settings);
        const auto moves = readAllMoves(reader, 100.0);
        // The same end points give a quarter circle counter-clockwise and three quarters
        // clockwise.
        const double sweep = dir == 1 ? std::acos(-1.0) / 2 : 3 * std::acos(-1.0) / 2;
        // A chord that strays 0.01 from a radius of 10 spans 2 * acos(0.999), about 0.0895
        // radians. The quarter gives 17.56 + 1, cut to 18 pieces, and the three quarters 52.68 +
        // 1, cut to 53.
        const auto pieces = static_cast<std::size_t>(std::floor(sweep / (2 * std::acos((10 - 0.01) / 10)) + 1));
        ASSERT_EQ(moves.size(), pieces + 2);
        for (std::size_t i = 1; i <= pieces; ++i) {
            // Counter-clockwise pieces change their type to 211 while clockwise ones keep 210,
            // since word 1 now holds the piece number in place of the direction.
            EXPECT_EQ(moves[i].type(), dir == 1 ? 211 : 210);
            EXPECT_EQ(moves[i].word(1), 11);
            EXPECT_NEAR(std::hypot(moves[i].real(3), moves[i].real(4)), 10.0, 1e-4);
        }
        // Counter-clockwise the first piece end lies in the first quadrant, clockwise in the
        // fourth.
        EXPECT_GT(moves[1].real(4) * (dir == 1 ? 1 : -1), 0.0f);
        // The last piece must end on the programmed end point, so that rounding along the arc does
        // not carry over into the next move.
        EXPECT_FLOAT_EQ(moves[pieces].real(4), 10.0f);
        EXPECT_EQ(reader.arcWarnings(), 0);
    }
}

TEST(ClReader, DrillingCycleAndSplineBecomeStraightMoves)
{
    ClReaderSettings settings;
    settings.nurbsDivision = 4;
    Stream s;
    s.start(0, 0, 20);
    s.i32(250);
    s.pt(5, 6, 0);
    s.f32(3);
    s.f32(-2);
    s.i32(1);
    // The fields so far take 4 + 12 + 4 + 4 + 4 = 28 bytes; zeros fill the record up to its fixed
    // 64.
    s.zeros(64 - 28);
    // A degree-1 spline of two spans through (0,0,0), (4,0,0), (4,4,0), weights 1.
    s.i32(240);
    // The length counts 24 bytes of header and then 17 doubles: 5 knots, 3 weights and 3 points of
    // three coordinates. The knot count is points + degree + 1 = 3 + 1 + 1.
    s.i32(24 + 8 * (5 + 3 + 9));
    s.i32(2);
    s.i32(1);
    s.zeros(8);
    s.i32(0);
    s.i32(0);
    for (double k : {0.0, 0.0, 0.5, 1.0, 1.0})
        s.f64(k);
    for (int i = 0; i < 3; ++i)
        s.f64(1);
    for (double c : {0.0, 0.0, 0.0, 4.0, 0.0, 0.0, 4.0, 4.0, 0.0})
        s.f64(c);
    s.end();
    OpsCLR reader = readerOf(s.take(), settings);
    const auto moves = readAllMoves(reader, 100.0);
    // One start point, two moves for the drilling cycle, 2 spans * 4 divisions = 8 for the spline,
    // and the end record.
    ASSERT_EQ(moves.size(), 1u + 2 + 8 + 1);
    // The cycle turns into a rapid move to height 3 and a feed down to -2, both taken from the two
    // values after its point.
    EXPECT_EQ(moves[1].word(1), 0);
    EXPECT_FLOAT_EQ(moves[1].real(4), 3.0f);
    EXPECT_EQ(moves[2].word(1), 1);
    EXPECT_FLOAT_EQ(moves[2].real(4), -2.0f);
    // The first span runs from X 0 to 4 in four steps, so its first point is at 1 and its fourth,
    // record 6, is the corner (4, 0). The second span ends at record 10.
    EXPECT_FLOAT_EQ(moves[3].real(2), 1.0f);
    EXPECT_FLOAT_EQ(moves[6].real(2), 4.0f);
    EXPECT_FLOAT_EQ(moves[6].real(3), 0.0f);
    EXPECT_FLOAT_EQ(moves[10].real(3), 4.0f);
}

TEST(ClFile, CutPlaneMapsPointsAndTheWriterMapsThemBack)
{
    ClReaderSettings settings;
    settings.plane = 1;
    settings.origin[0] = 100;
    settings.origin[1] = 200;
    settings.origin[2] = 300;
    Stream s;
    s.start(1, 2, 3).move(0, 1, 2, 3).end();
    const std::vector<std::uint8_t> input = s.take();
    OpsCLR reader = readerOf(input, settings);
    const auto moves = readAllMoves(reader, 10.0);
    ASSERT_EQ(moves.size(), 3u);
    // In plane 1 the file's Z counts along +X and its X along -Z: 100 + 3, 200 + 2 and 300 - 1.
    EXPECT_FLOAT_EQ(moves[0].real(1), 103.0f);
    EXPECT_FLOAT_EQ(moves[0].real(2), 202.0f);
    EXPECT_FLOAT_EQ(moves[0].real(3), 299.0f);

    OpsCLW writer(settings.plane, settings.origin);
    for (const ClRecord& r : moves)
        writer.WriteMove(r);
    // The comparison is byte for byte. It can hold because the shifted coordinates are small whole
    // numbers, which a float stores exactly.
    EXPECT_EQ(writer.bytes(), input);

    // Every plane round-trips.
    for (int plane = 0; plane <= 4; ++plane) {
        float p[3] = {1, 2, 3};
        planeFromFile(plane, settings.origin, p);
        planeToFile(plane, settings.origin, p);
        EXPECT_FLOAT_EQ(p[0], 1.0f);
        EXPECT_FLOAT_EQ(p[1], 2.0f);
        EXPECT_FLOAT_EQ(p[2], 3.0f);
    }
}

// Eight characters fill two words and get no padding; nine are extended by three zero bytes to 12,
// and the length word holds the padded size.
TEST(ClWriter, CommentsArePaddedToWholeWords)
{
    const double origin[3] = {0, 0, 0};
    OpsCLW writer(0, origin);
    writer.WriteComment("ABCDEFGH", true);
    writer.WriteComment("ABCDEFGHI", true);
    // With false the text goes into a 630 record under subcode 200, after four spaces. Those 6
    // characters are padded to 8, and with the subcode the length is 12.
    writer.WriteComment("XY", false);
    Stream expected;
    expected.i32(610);
    expected.i32(8);
    expected.bytes("ABCDEFGH", 8);
    expected.i32(610);
    expected.i32(12);
    expected.bytes("ABCDEFGHI\0\0\0", 12);
    expected.i32(630);
    expected.i32(12);
    expected.i32(200);
    expected.bytes("    XY\0\0", 8);
    EXPECT_EQ(writer.bytes(), expected.data());
}

TEST(ClWriter, HeaderAndSavedFileReadBack)
{
    const double origin[3] = {0, 0, 0};
    std::tm when{};
    // A tm counts years from 1900 and months from 0, so 126 and 11 appear as 2026 and DEC in the
    // date line. Passing a fixed time keeps that line predictable.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 4;
    when.tm_wday = 5;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    // A negative version leaves out two of the opening parameter records, so one remains instead
    // of three.
    for (int version : {10, -1}) {
        OpsCLW writer(0, origin);
        writer.WriteHeader(1, version, 0x810003, "/some/folder/out.ycl", when);
        ClRecord retract;
        retract.bytes = Stream{}.move(3, 1, 2, 3).take();
        writer.WriteMove(retract);
        writer.WriteSummary(0.0, 0.0, 0.0);
        const auto folder = testfiles::freshFolder("clwriter");
        ASSERT_TRUE(writer.save(folder / "out.ycl"));

        OpsCLR reader({});
        ASSERT_TRUE(reader.open(folder / "out.ycl"));
        std::vector<ClRecord> records;
        ClRecord r;
        // readRecord() returns the stored records one by one; going through ReadNextMove() could
        // split or renumber them and hide what was written.
        while (reader.readRecord(r) == 1)
            records.push_back(r);
        ASSERT_EQ(reader.error(), 0) << reader.errorDetail();
        const std::size_t params = version >= 0 ? 3 : 1;
        // The summary's texts, 910 and the end record 900 follow.
        ASSERT_GE(records.size(), params + 3);
        EXPECT_EQ(records.back().word(0), 900);
        EXPECT_EQ(records[params - 1].word(2), 9);
        EXPECT_EQ(records[params - 1].word(3), 0x810003);
        // Only the file name goes into the line; the folder of the path given to WriteHeader() is
        // dropped.
        EXPECT_EQ(recordText(records[params]), "F CLFILE=out.ycl");
        EXPECT_EQ(recordText(records[params + 1]), "F DATE=FRI DEC  4 09:05:07 2026");
        EXPECT_EQ(records[params + 2].word(1), 1); // retract written as a feed
        std::filesystem::remove_all(folder);
    }
}

// Input → reader → WriteRecord → file: the split pieces join again, repeated feeds and the
// header and summary of an earlier run drop out, the optimiser's own records come in.
TEST(ClWriter, BodyJoinsPiecesAndSummarisesTheRun)
{
    Stream s;
    auto comment = [&s](std::string_view text) {
        s.i32(610);
        // Rounds the length up to whole words: "T CHANGE=3" has 10 characters, (10 + 3) / 4 * 4 =
        // 12, so two zero bytes follow the text.
        s.i32(static_cast<std::int32_t>((text.size() + 3) / 4 * 4));
        s.bytes(text.data(), text.size());
        s.zeros((text.size() + 3) / 4 * 4 - text.size());
    };
    comment("F CLFILE=old.ycl");
    comment("T CHANGE=3");
    s.start(10, 0, 10);
    s.i32(310);
    s.i32(1);
    s.f32(600);
    s.move(0, 10, 0, 0);
    s.arc(1, 0, 10, 0, 0, 0, 0); // quarter circle counter-clockwise, R 10
    // The same feed as before; it must not appear a second time in the output.
    s.i32(310);
    s.i32(1);
    s.f32(600);
    s.move(1, 0, 30, 0); // 20 long, split at 4
    s.i32(910);
    s.end();
    OpsCLR reader = readerOf(s.take());
    const double origin[3] = {0, 0, 0};
    OpsCLW writer(0, origin);
    ClSettingsBlock block;
    block.banner = "Optimiser Version 7.8 Release 1.0 Pass 0 2004/06/30";
    block.lineDiv = 4;
    writer.setSettingsBlock(block);
    // Reading with a dividing length of 4 cuts the line into 20 / 4 + 1 = 6 pieces and the arc by
    // its tolerance, so the writer receives many more moves than it may write.
    for (const ClRecord& r : readAllMoves(reader, 4.0))
        writer.WriteRecord(r);
    writer.WriteFinal();
    writer.WriteSummary(10, 50, 1);

    OpsCLR back = readerOf(writer.bytes());
    std::vector<ClRecord> records;
    ClRecord r;
    while (back.readRecord(r) == 1)
        records.push_back(r);
    ASSERT_EQ(back.error(), 0);
    std::vector<std::int32_t> types;
    types.reserve(records.size());
    for (const ClRecord& c : records)
        types.push_back(c.type());
    // One comment and five parameter records for the optimiser, then the start point, a single
    // feed, the rapid move, one arc and one line. Eight summary comments, 910 and the end record
    // close the file; the old file name and tool change comments are gone.
    const std::vector<std::int32_t> expected = {610, 630, 630, 630, 630, 630, 100, 310, 200, 210, 200,
                                                610, 610, 610, 610, 610, 610, 610, 610, 910, 900};
    ASSERT_EQ(types, expected);
    EXPECT_EQ(recordText(records[0]), "F OPTCUT");
    EXPECT_EQ(records[8].word(1), 0);
    EXPECT_FLOAT_EQ(records[8].real(4), 0.0f);
    // The joined arc has its type 210 and direction 1 back in place of type 211 and a piece
    // number.
    EXPECT_EQ(records[9].word(1), 1); // joined arc, counter-clockwise
    EXPECT_FLOAT_EQ(records[9].real(4), 10.0f);
    EXPECT_EQ(records[10].word(1), 1); // joined line
    EXPECT_FLOAT_EQ(records[10].real(3), 30.0f);
    std::vector<std::string> summary;
    for (std::size_t i = 11; i < 19; ++i)
        summary.push_back(recordText(records[i]));
    // The cut length is the quarter arc of about 15.7 plus the line of 20, rounded to 36; the
    // rapid move makes the 10. The path itself only rises to 10, so 50 comes from the second
    // argument of WriteSummary(), and the third, 1, is taken off both heights for the bottom line:
    // -1 and 49. No clockwise arc was written, hence UNDEF.
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "T CW LARGE-R=UNDEF,SMALL-R=UNDEF",
                           "T CCW LARGE-R=10.000,SMALL-R=10.000",
                           "T TOTAL CUT-LENGTH=36MM",
                           "T TOTAL FEED-LENGTH=10MM",
                           "T LOWEST=0.000,HIGHEST=50.000",
                           "T LOWEST-BOTTOM=-1.000,HIGHEST-BOTTOM=49.000",
                           "T TIME=000:00:04SEC",
                           "T CHANGE=0",
                       }));
}

TEST(ClReader, HeaderValuesComeFromTheOpeningBlock)
{
    for (bool withUnit : {true, false}) {
        Stream s;
        if (withUnit) {
            s.i32(630);
            s.i32(8);
            s.i32(301);
            s.i32(1);
            s.i32(630);
            s.i32(8);
            s.i32(302);
            s.i32(10);
        }
        s.i32(630);
        s.i32(8);
        s.i32(9);
        s.i32(3);
        s.start(0, 0, 0).end();
        const OpsCLR reader = readerOf(s.take());
        // The values are available without reading a record first. A missing unit or version is
        // reported as -1.
        const ClHeaderValues values = reader.headerValues();
        EXPECT_EQ(values.unit, withUnit ? 1 : -1);
        EXPECT_EQ(values.version, withUnit ? 10 : -1);
        // The stored value is 3, but the reader reports it with 0x810000 added.
        EXPECT_EQ(values.flags, 0x810003);
    }
}

TEST(ClWriter, CopyPassesRecordsAndRewritesToolComments)
{
    ParameterStore parameters;
    ToolAssembly tool;
    ToolComments comments{parameters, tool, 0};
    const double origin[3] = {0, 0, 0};
    Stream s;
    s.start(1, 2, 3).move(2, 4, 5, 6);
    // Copied before the comment is added, so that it holds just the 16 + 20 bytes of the two
    // motion records.
    const std::vector<std::uint8_t> moves = s.data();
    s.i32(610);
    s.i32(4);
    s.bytes("ABC", 3);
    s.zeros(1);
    s.end();
    OpsCLR reader = readerOf(s.take());
    // The writer has plane 1 while the points must come out unchanged, which shows that copying
    // does not map them.
    OpsCLW writer(1, origin); // the copy leaves points as they stand
    EXPECT_EQ(writer.CopyInputToOutput(reader, comments), 0);
    // Keeps the comparison below from running past the end of a short output.
    ASSERT_GE(writer.bytes().size(), moves.size());
    EXPECT_TRUE(std::equal(moves.begin(), moves.end(), writer.bytes().begin()));
    // "ABC" matches no key of ToolComments and stays as it is: 4 + 4 + 4 = 12 bytes, followed by
    // the 4 of the end record.
    EXPECT_EQ(writer.bytes().size(), moves.size() + 12 + 4);

    Stream broken;
    // A move that breaks off after its type word; the copy must hand the reader's error back to
    // its caller.
    broken.start(0, 0, 0).i32(200);
    OpsCLR bad = readerOf(broken.take());
    OpsCLW other(0, origin);
    EXPECT_EQ(other.CopyInputToOutput(bad, comments), kClRecordError);
}

TEST(ClWriter, MachineBlockResetsTheCutLength)
{
    const double origin[3] = {0, 0, 0};
    OpsCLW writer(0, origin);
    Stream s;
    s.start(0, 0, 10);
    s.i32(310);
    s.i32(1);
    s.f32(100);
    s.move(1, 30, 0, 10);
    OpsCLR reader = readerOf(s.take());
    for (const ClRecord& r : readAllMoves(reader, 100.0))
        writer.WriteRecord(r);
    EXPECT_DOUBLE_EQ(writer.cutSinceLastBlock(), 30.0);
    // Marks where the block begins, so that only its own bytes are read back below.
    const std::size_t before = writer.bytes().size();
    const float here[3] = {30, 0, 10}, start[3] = {0, 0, 10};
    writer.WriteMachineBlock(here, start, 0.02, 12000, 100);
    // The block first reports the 30 cut so far and then starts the count again, so both this 0
    // and the 30MM line are needed to show the order.
    EXPECT_EQ(writer.cutSinceLastBlock(), 0.0);
    // The block holds comments and no end record. The loop therefore ends on a result other than
    // 1, and the reader's error is not checked here.
    OpsCLR back = readerOf({writer.bytes().begin() + static_cast<std::ptrdiff_t>(before), writer.bytes().end()});
    std::vector<std::string> lines;
    ClRecord r;
    while (back.readRecord(r) == 1)
        lines.push_back(recordText(r));
    // The life of 0.02 is printed without decimals and so appears as 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"M LIFE=0M", "M CUT-LENGTH=30MM", "M CURRENT-POS=30.000,0.000,10.000",
                                               "M INIT-POS=0.000,0.000,10.000", "M S=12000", "M F=100"}));
}

TEST(ClFile, ReaderSettingsFromTheParameters)
{
    ParameterStore parameters;
    parameters.setInteger("CUT-PLANE", 3, true);
    parameters.setReal("ORIGIN-Z", 5, true);
    parameters.setReal("ARC-TOL", 0.02, true);
    ClReaderSettings settings = clReaderSettings(parameters);
    EXPECT_EQ(settings.plane, 3);
    EXPECT_EQ(settings.origin[2], 5.0);
    EXPECT_EQ(settings.arcTolerance, 0.02);
    EXPECT_EQ(settings.nurbsDivision, 100); // not given
    // Divisions below 2 are raised to 2, while larger values such as 7 are taken as they are.
    for (const auto& [value, expected] : {std::pair{1.0, 2}, std::pair{0.0, 2}, std::pair{7.0, 7}}) {
        parameters.setReal("NURBS-DIV", value, true);
        EXPECT_EQ(clReaderSettings(parameters).nurbsDivision, expected);
    }
    const auto folder = testfiles::freshFolder("clopen");
    // The folder has just been made, so the file cannot exist; a null pointer reports the failed
    // opening.
    EXPECT_EQ(OpenInput(parameters, folder / "missing.ycl"), nullptr);
    std::filesystem::remove_all(folder);
}

// A coordinate beyond any machine's reach, or no number at all, is a damaged record: reading
// stops there with the record error, naming the record; one just within reach reads.
TEST(ClReader, CoordinatesBeyondAnyMachineEndTheReadingAtTheirRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* detail; // empty: read to the end
    };
    std::vector<Case> cases;
    // Adds the end record itself, so the coordinate is the only fault in a case. It takes the
    // stream by reference, which is why every case has a named stream of its own.
    auto add = [&](const char* name, Stream& s, const char* detail) {
        cases.push_back({name, s.end().take(), detail});
    };
    Stream a, b, c, d, e, f;
    add("move to 3e38", a.start(0, 0, 0).move(1, 3e38f, 3e38f, -3e38f),
        "record 2 (type 200) at byte 16: coordinate 3e+38");
    // A NaN makes every ordered comparison false, so a limit check of the form "greater than the
    // limit" alone would let it pass.
    add("move to no number", b.start(0, 0, 0).move(1, nan, 0, 0), "record 2 (type 200) at byte 16: coordinate nan");
    add("arc ending at infinity", c.start(0, 0, 0).arc(1, 0, inf, 0, 0, 0, 0),
        "record 2 (type 210) at byte 16: coordinate inf");
    // The end point is harmless here; the centre of an arc has to be checked as well.
    add("arc about a far centre", d.start(0, 0, 0).arc(1, 1, 0, 0, -2e5f, 0, 0),
        "record 2 (type 210) at byte 16: coordinate -200000");
    add("start point 1 km away", e.start(0, 1e6f, 0), "record 1 (type 100) at byte 0: coordinate 1e+06");
    // Together with the far centre this places the limit between 99999 and 200000, for either
    // sign.
    add("move just within reach", f.start(0, 0, 0).move(0, 99999, -99999, 0), "");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OpsCLR reader = readerOf(k.bytes);
        int status = 0;
        readAllMoves(reader, 1e6, &status);
        if (*k.detail == '\0') {
            EXPECT_EQ(status, 0);
            continue;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(reader.error(), kClRecordError);
        // rfind with position 0 tests only the beginning, so the message may go on after the
        // expected part.
        EXPECT_EQ(reader.errorDetail().rfind(k.detail, 0), 0u) << reader.errorDetail();
    }
}
