// Grid-solid files: ys3, ys4 (current and older form), ys5 round trips, and the cell rules
// that the files and the merge depend on.
#include "core/sim/Op5Sol3.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"

#include "core/sim/tests/SimTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The pitch of 0.5 gives each cell an area of 0.25, which the volume test relies on. Op5Sol4 grids
// are passed in too, as an Op5Sol3 reference.
void makeGrid(Op5Sol3& s, int cols, int rows)
{
    s.header.cols = cols;
    s.header.rows = rows;
    s.header.pitchX = s.header.pitchY = 0.5f;
    ASSERT_EQ(s.AllocCells(true), 1);
}

} // namespace

TEST(Op5Sol3File, EmptyYs3ReadsAtTheCommonLevelAndSizeIsHeaderPlusNineBytesPerCell)
{
    SimTempFolder dir;
    Op5Sol3 s;
    makeGrid(s, 4, 3);
    const std::string path = dir.file("a.ys3");
    ASSERT_EQ(s.WriteSolidFile(path), 1);
    // Each cell takes a 4-byte top, a 4-byte bottom and a 1-byte code, so 12 cells need 108 bytes
    // after the header, 1132 in total.
    EXPECT_EQ(fileSize(path), 1024u + 9u * 12u);
    EXPECT_EQ(s.GetFileSize(), 1024 + 9 * 12);

    Op5Sol3 r;
    ASSERT_EQ(r.ReadSolidFile(path), 1);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(r.GetTop(col, row), 10000.0f);
            EXPECT_EQ(r.GetBottom(col, row), 10000.0f);
        }
    EXPECT_EQ(r.GetMinZ(), 10000.0f);
}

TEST(Op5Sol3File, InvertedCellReadsAsEmptyAtTheLowestBottom)
{
    SimTempFolder dir;
    // Cell 0: material 5..1; cell 1: bottom 7 above top 3 (not material).
    Bytes b;
    // Each quantity is stored for the whole grid in turn: tops 5 and 3, bottoms 1 and 7, then
    // codes 2 and 2.
    b.header(4000, 2, 1).f32(5).f32(3).f32(1).f32(7).u8(2).u8(2);
    b.save(dir.file("b.ys3"));
    Op5Sol3 r;
    ASSERT_EQ(r.ReadSolidFile(dir.file("b.ys3")), 1);
    EXPECT_EQ(r.codeAt(1, 0), 0);
    // The emptied cell takes the lowest bottom of the material, 1, and neither its own 3 nor its
    // 7.
    EXPECT_EQ(r.GetTop(1, 0), 1.0f);
    EXPECT_EQ(r.GetMinZ(), 1.0f);
}

TEST(Op5Sol3File, CountsBeyondTheFileAreRefusedBeforeAllocation)
{
    SimTempFolder dir;
    // The body written below holds 8 cells, 72 bytes. 3 by 3 needs 81, one cell too many; 100000
    // by 100000 is 1e10 cells, more than 32 bits can count; -3 by 4 gives a negative number.
    struct Case {
        const char* name;
        std::int32_t cols, rows;
    } cases[] = {{"huge", 100000, 100000}, {"negative", -3, 4}, {"oneMore", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.header(4000, c.cols, c.rows);
        b.b.resize(b.b.size() + 9 * 8, 0); // body of 8 cells
        b.save(dir.file("c.ys3"));
        Op5Sol3 r;
        // A marker value: a refused read must leave the header as it was, so the file's counts may
        // be taken over only once they have been checked.
        r.header.cols = 7;
        EXPECT_EQ(r.ReadSolidFile(dir.file("c.ys3")), 0);
        EXPECT_FALSE(r.hasCells());
        EXPECT_EQ(r.header.cols, 7); // old header kept
    }
    Op5Sol5N n(false);
    EXPECT_EQ(n.ReadSolidFile(dir.file("missing.ys5")), 0);
}

TEST(Op5Sol3File, WritersRefuseAnEmptyGridWithoutCreatingTheFile)
{
    SimTempFolder dir;
    Op5Sol3 s;
    // AllocCells was not called, so there are no cells. The refusal has to come before the file is
    // opened, as opening it for writing would create it.
    EXPECT_EQ(s.WriteSolidFile(dir.file("e.ys3")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("e.ys3")));
}

TEST(Op5Sol4File, CurrentVersionReadsUnchanged)
{
    SimTempFolder dir;
    Op5Sol4 s;
    makeGrid(s, 6, 8);
    s.header.minZ = 2.0f;
    for (std::size_t i = 0; i < s.top.size(); ++i) {
        s.top[i] = 5.0f + float(i) * 0.01f;
        s.code[i] = 2;
    }
    ASSERT_EQ(s.WriteSolidFile(dir.file("s.ys4")), 1);
    // Five bytes per cell, a float top and a code byte. No bottoms are stored, so GetBottom below
    // returns the header's minZ.
    EXPECT_EQ(fileSize(dir.file("s.ys4")), 1024u + 5u * 48u);
    Op5Sol4 r;
    ASSERT_EQ(r.ReadSolidFile(dir.file("s.ys4")), 1);
    EXPECT_EQ(r.header.cols, 6);
    EXPECT_EQ(r.top, s.top);
    EXPECT_EQ(r.GetBottom(3, 3), 2.0f);
}

TEST(Op5Sol4File, OlderFormIsShiftedCroppedAndCoversOneTurn)
{
    SimTempFolder dir;
    const int n = 14 * 14;
    Bytes b;
    b.header(4003, 14, 14);
    for (int i = 0; i < n; ++i)
        b.f32(-90.0f); // radius 10 after the shift
    for (int i = 0; i < n; ++i)
        b.f32(0.0f); // bottoms of the older layout
    for (int i = 0; i < n; ++i)
        b.u8(i % 2 ? 2 : 0);
    b.save(dir.file("old.ys4"));
    Op5Sol4 r;
    ASSERT_EQ(r.ReadSolidFile(dir.file("old.ys4")), 1);
    EXPECT_EQ(r.header.cols, 5);
    EXPECT_EQ(r.header.rows, 5);
    // Five rows of 2 * pi / 5, about 1.2566, make up the full turn, in place of the pitch of 1 in
    // the file.
    EXPECT_FLOAT_EQ(r.header.pitchY, float(2 * std::numbers::pi / 5));
    EXPECT_FLOAT_EQ(r.GetTop(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(r.header.minZ, 5.0f);
    for (auto c : r.code)
        EXPECT_NE(c, 0);
}

TEST(Op5Sol5NFile, RoundTripKeepsCountsAndPointsAndWritesVersion4100)
{
    SimTempFolder dir;
    Op5Sol5N s(false);
    s.header.cols = 3;
    s.header.rows = 2;
    // Differs from 4100, so the version seen after writing must come from WriteSolidFile, which
    // changes the object's own header as well.
    s.header.version = 4000;
    ASSERT_EQ(s.AllocCells(false), 1);
    s.SetPointCount(0, 2);
    s.pointsOf(0)[0] = {2, 10.0f};
    s.pointsOf(0)[1] = {2, 0.0f};
    s.SetPointCount(4, 4);
    for (int k = 0; k < 4; ++k)
        s.pointsOf(4)[k] = {k + 1, 8.0f - float(k)};
    ASSERT_EQ(s.WriteSolidFile(dir.file("m.ys5")), 1);
    EXPECT_EQ(s.header.version, 4100);
    EXPECT_EQ(fileSize(dir.file("m.ys5")), std::uintmax_t(s.GetFileSize()));
    // Two bytes of count for each of the 6 cells, then 8 bytes for each of the 2 + 4 = 6 points:
    // 1084 bytes.
    EXPECT_EQ(s.GetFileSize(), 1024 + 2 * 6 + 8 * 6);

    Op5Sol5N r(false);
    ASSERT_EQ(r.ReadSolidFile(dir.file("m.ys5")), 1);
    EXPECT_EQ(r.header.version, 4100);
    EXPECT_EQ(r.count, s.count);
    for (int cell = 0; cell < 6; ++cell)
        for (int k = 0; k < s.pointCount(cell); ++k)
            EXPECT_EQ(r.pointsOf(cell)[k], s.pointsOf(cell)[k]);
}

TEST(Op5Sol5NFile, OlderFormGivesEveryPointTheCellCode)
{
    SimTempFolder dir;
    Bytes b;
    // Counts 2 and 0, then heights 9 and 1, then one code byte per cell. The first cell's code 3
    // goes to both of its points.
    b.header(4000, 2, 1).i16(2).i16(0).f32(9).f32(1).u8(3).u8(0);
    b.save(dir.file("o.ys5"));
    Op5Sol5N r(false);
    ASSERT_EQ(r.ReadSolidFile(dir.file("o.ys5")), 1);
    ASSERT_EQ(r.pointCount(0), 2);
    EXPECT_EQ(r.pointsOf(0)[0], (Op5Point{3, 9.0f}));
    EXPECT_EQ(r.pointsOf(0)[1], (Op5Point{3, 1.0f}));
}

TEST(Op5Sol5NFile, PointCountsBeyondTheFileOrNegativeAreRefused)
{
    SimTempFolder dir;
    for (std::int16_t bad : {std::int16_t(30000), std::int16_t(-2)}) {
        Bytes b;
        // After the count the body has room for one 8-byte point, while 30000 points would take
        // 240000 bytes.
        b.header(4100, 1, 1).i16(bad).i32(2).f32(1.0f);
        b.save(dir.file("p.ys5"));
        Op5Sol5N r(false);
        EXPECT_EQ(r.ReadSolidFile(dir.file("p.ys5")), 0);
    }
}

TEST(Op5Sol3File, ZMapLayoutRoundTripsTopCodeAndBaseLevel)
{
    SimTempFolder dir;
    Op5Sol3 s;
    makeGrid(s, 3, 3);
    s.header.minZ = -4.0f;
    s.header.maxZ = 6.0f;
    s.header.mergeCount = 7;
    for (std::size_t i = 0; i < 9; ++i) {
        s.top[i] = float(i);
        s.code[i] = 2;
    }
    ASSERT_EQ(s.WriteZMapFile(dir.file("z.yso")), 1);
    Op5Sol3 r;
    ASSERT_EQ(r.ReadZMapFile(dir.file("z.yso")), 1);
    EXPECT_EQ(r.top, s.top);
    EXPECT_EQ(r.GetBottom(1, 1), -4.0f);
    EXPECT_EQ(r.header.maxZ, 6.0f);
    EXPECT_EQ(r.header.mergeCount, 7);
    Op5Sol5N n(false);
    ASSERT_EQ(n.ReadZMapFile(dir.file("z.yso")), 1);
    // The same file read as segments: the cell with top 4 becomes a pair of points, 4 and the base
    // level -4.
    EXPECT_EQ(n.pointCount(4), 2);
    EXPECT_EQ(n.GetTop(1, 1), 4.0f);
    EXPECT_EQ(n.GetBottom(1, 1), -4.0f);
}

TEST(Op5Sol3Cells, CropUpperLowerAndVolume)
{
    Op5Sol3 s;
    makeGrid(s, 10, 10);
    // Bounds are inclusive: columns 5..5 are a single column and refused, while 1..4 by 1..3 below
    // gives 4 by 3 cells.
    EXPECT_EQ(s.Crop(5, 5, 5, 9, nullptr), 0); // one column
    s.AddUpper(2, 2, 5.0f, 2);
    s.AddLower(2, 2, 1.0f, 7);
    EXPECT_EQ(s.codeAt(2, 2), 2); // AddLower keeps the code
    s.AddUpper(2, 2, 5.0f, 6);    // equal height changes nothing
    EXPECT_EQ(s.codeAt(2, 2), 2);
    // One cell of height 5 - 1 = 4 on an area of 0.25; the empty cells add nothing.
    EXPECT_DOUBLE_EQ(s.GetVolume(), 4.0 * 0.25);
    Op5Sol3 t;
    ASSERT_EQ(s.Crop(1, 1, 4, 3, &t), 1);
    EXPECT_EQ(t.header.cols, 4);
    EXPECT_EQ(t.header.rows, 3);
    // Starting at column 1 moves the origin by one pitch, and source cell (2, 2) becomes (1, 1).
    EXPECT_FLOAT_EQ(t.header.originX, 0.5f);
    EXPECT_EQ(t.GetTop(1, 1), 5.0f);
}

TEST(Op5Sol5NCells, VolumeReplaceCodesAndFillHoles)
{
    Op5Sol5N s(false);
    s.header.cols = s.header.rows = 3;
    s.header.pitchX = s.header.pitchY = 1.0f;
    ASSERT_EQ(s.AllocCells(false), 1);
    s.SetPointCount(0, 3);
    s.pointsOf(0)[0] = {1, 10.0f};
    s.pointsOf(0)[1] = {5, 4.0f};
    s.pointsOf(0)[2] = {10, 1.0f};
    EXPECT_DOUBLE_EQ(s.GetVolume(), 6.0); // the unpaired third point is ignored
    s.ReplaceCodes(2);
    EXPECT_EQ(s.pointsOf(0)[0].code, 2);
    EXPECT_EQ(s.pointsOf(0)[1].code, 2);
    EXPECT_EQ(s.pointsOf(0)[2].code, 10);

    // Centre empty, four neighbours with one segment each: filled with the average.
    for (int cell : {1, 3, 5, 7}) {
        // The heights are the cell numbers, so the average of 1, 3, 5 and 7 is 4, over a bottom of
        // 0.
        s.SetPointCount(cell, 2);
        s.pointsOf(cell)[0] = {2, float(cell)};
        s.pointsOf(cell)[1] = {2, 0.0f};
    }
    EXPECT_EQ(s.FillHoles(), 1);
    ASSERT_EQ(s.pointCount(4), 2);
    EXPECT_FLOAT_EQ(s.pointsOf(4)[0].z, 4.0f);
}
