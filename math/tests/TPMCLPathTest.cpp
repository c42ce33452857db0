// CL paths and elements: code classes, element list editing, machining time and continuity.
#include "math/TPMCLPath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Builds small paths by hand and checks how elements are classed by code, how list edits reorder
// them, and how time, continuity and extents are derived. Elements come from the helper below,
// which sets the code and feed before adding points, and they are then added to a path. The path
// queries read those elements back, but the box has to be computed with SettingMinMax before
// GetMin, GetMax or GetMinMax is read. The last test computes that box in one pass and again in
// pieces, and demands identical bits.
TPMCLPathElm makeElm(int code, std::initializer_list<TPMVec3D> points, float feed = 0.0f)
{
    TPMCLPathElm elm;
    elm.SetElmMode(code);
    elm.SetFeed(0, feed);
    for (const TPMVec3D& p : points)
        elm.AddPoint(p);
    return elm;
}

TEST(TPMCLPathElmTest, NewElementDefaults)
{
    TPMCLPathElm elm;
    // A new element already counts as cutting, because 550 lies in the cutting range of the table
    // in the next test.
    EXPECT_EQ(elm.GetElmMode(), 550);
    EXPECT_EQ(elm.GetElmType(), TPMCLPathElm::kTypePolyLine);
    EXPECT_EQ(elm.GetDwellTime(), 0.0);
    EXPECT_FALSE(elm.IsSetDwell());
    EXPECT_EQ(elm.GetClMode(), PmCLCuttingMode::Cutting);
}

TEST(TPMCLPathElmTest, CodeClasses)
{
    struct Case {
        int code;
        PmCLCuttingMode mode;
        PmCLCuttingMode mode4X;
        bool hasFeed;
    };
    using M = PmCLCuttingMode;
    // The codes sit on both sides of the range edges: 401 is still rapid while 402 is approach,
    // and 440 is approach while 441 belongs to no class. Code 552 is the one row where the two
    // readings differ, connection in one and four-axis cutting in the other. Rapid and other codes
    // report no feed even though one is set.
    const Case cases[] = {
        {399, M::Other, M::Other, false},          {400, M::Rapid, M::Rapid, false},
        {401, M::Rapid, M::Rapid, false},          {402, M::Approach, M::Approach, true},
        {440, M::Approach, M::Approach, true},     {441, M::Other, M::Other, false},
        {450, M::Rapid, M::Rapid, false},          {451, M::Rapid, M::Rapid, false},
        {452, M::Retract, M::Retract, true},       {490, M::Retract, M::Retract, true},
        {500, M::Rapid, M::Rapid, false},          {501, M::Connection, M::Connection, true},
        {540, M::Connection, M::Connection, true}, {541, M::Other, M::Other, false},
        {550, M::Cutting, M::Cutting, true},       {551, M::Cutting, M::Cutting, true},
        {552, M::Connection, M::Cutting4X, true},  {553, M::Cutting, M::Cutting, true},
        {560, M::Cutting, M::Cutting, true},       {561, M::Other, M::Other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TPMCLPathElm elm;
        elm.SetElmMode(c.code);
        elm.SetFeed(0, 250.0f);
        EXPECT_EQ(elm.GetClMode(), c.mode);
        EXPECT_EQ(elm.GetClMode4X(), c.mode4X);
        // The value is compared only when GetFeed returns true, so the test fixes nothing about
        // the output argument of a refused call.
        float feed = -1.0f;
        EXPECT_EQ(elm.GetFeed(feed), c.hasFeed);
        if (c.hasFeed) {
            EXPECT_EQ(feed, 250.0f);
        }
    }
}

TEST(TPMCLPathElmTest, CopyParamLeavesPointsAndDwell)
{
    TPMCLPathElm source = makeElm(401, {{0, 0, 0}, {1, 0, 0}}, 300.0f);
    source.SetDwellTime(2.0);
    source.SetSegmentID(4);
    source.SetGroupID(7);
    TPMCLPathElm target = makeElm(550, {{5, 5, 5}});
    // The target keeps its single point and zero dwell time while the code and both ids change.
    target.CopyParam(source);
    EXPECT_EQ(target.GetElmMode(), 401);
    EXPECT_EQ(target.GetSegmentID(), 4);
    EXPECT_EQ(target.GetGroupID(), 7);
    EXPECT_EQ(target.GetSize(), 1);
    EXPECT_EQ(target.GetDwellTime(), 0.0);
    // Copy replaces the point list instead of appending to it: the size becomes 2, not 1 + 2 = 3.
    target.Copy(source);
    EXPECT_EQ(target.GetSize(), 2);
}

TEST(TPMCLPathTest, CuttingTimeOfOneTenMillimetreElement)
{
    struct Case {
        const char* name;
        int code;
        float feed;
        double minutes;
    };
    // Time is length divided by feed, in minutes: 10 / 100 = 0.1. The other two rows give 0.001,
    // which means a fast feed of 10 / 0.001 = 10000. Code 500 is rapid, so its own feed of 100
    // must not count.
    const Case cases[] = {
        {"feed 100", 550, 100.0f, 0.1},
        {"feed 0 uses the fast feed", 550, 0.0f, 0.001},
        {"rapid ignores its feed", 500, 100.0f, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path;
        path.AddElm(makeElm(c.code, {{0, 0, 0}, {10, 0, 0}}, c.feed));
        EXPECT_NEAR(path.GetCuttingTime(), c.minutes, 1e-12);
    }
    EXPECT_EQ(TPMCLPath().GetCuttingTime(), 0.0);
}

TEST(TPMCLPathTest, InsertAfterTheLastIndexAppends)
{
    TPMCLPath path;
    path.AddElm(makeElm(400, {}));
    path.AddElm(makeElm(401, {}));
    // The list grows from 400, 401 to 400, 401, 550, then to 400, 451, 401, 550, and the last call
    // puts 500 in front. Each index refers to the list as it stands at that call.
    path.InsertAfterElm(1, makeElm(550, {}));
    path.InsertAfterElm(0, makeElm(451, {}));
    path.InsertBeforeElm(0, makeElm(500, {}));
    ASSERT_EQ(path.GetSize(), 5);
    const int want[] = {500, 400, 451, 401, 550};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(path.GetElm(i).GetElmMode(), want[i]) << i;
}

TEST(TPMCLPathTest, EraseAndSwapMoveWholeElements)
{
    // Every element keeps its own dwell time and circle record when the list is reordered.
    TPMCLPath path;
    for (int i = 0; i < 3; ++i) {
        TPMCLPathElm elm = makeElm(550, {{double(i), 0, 0}, {double(i), 1, 0}});
        elm.SetDwellTime(i + 1.0);
        path.AddElm(elm);
    }
    // Dwell times 1, 2, 3 become 3, 2, 1, and erasing the front leaves 2, 1. The last element must
    // then start at x = 0, which shows that its points travelled with its dwell time.
    path.Swap(0, 2);
    EXPECT_EQ(path.GetElm(0).GetDwellTime(), 3.0);
    EXPECT_EQ(path.GetElm(2).GetDwellTime(), 1.0);
    path.Erase(0);
    ASSERT_EQ(path.GetSize(), 2);
    EXPECT_EQ(path.GetElm(0).GetDwellTime(), 2.0);
    EXPECT_EQ(path.GetElm(1).GetDwellTime(), 1.0);
    EXPECT_EQ(path.GetElm(1).GetFirst(), TPMVec3D(0, 0, 0));
    path.EraseLast();
    path.EraseLast();
    // Two elements were left, so this third call meets an empty list and must do nothing.
    path.EraseLast();
    EXPECT_TRUE(path.IsEmpty());
}

TEST(TPMCLPathTest, EraseConectAndUnCuttingParts)
{
    const int codes[] = {400, 410, 550, 460, 500};
    TPMCLPath path;
    path.SetTol(0.02);
    for (int code : codes)
        path.AddElm(makeElm(code, {}));

    // Works on a copy, so that the second erase below still starts from the full list of five.
    TPMCLPath conect(path);
    // Drops only the rapid codes 400 and 500 here; approach 410 and retract 460 stay.
    // EraseUnCuttingPart removes those two as well.
    conect.EraseConectPart();
    ASSERT_EQ(conect.GetSize(), 3);
    EXPECT_EQ(conect.GetElm(0).GetElmMode(), 410);
    EXPECT_EQ(conect.GetElm(1).GetElmMode(), 550);
    EXPECT_EQ(conect.GetElm(2).GetElmMode(), 460);
    EXPECT_EQ(conect.GetTol(), 0.02);

    path.EraseUnCuttingPart();
    ASSERT_EQ(path.GetSize(), 1);
    EXPECT_EQ(path.GetElm(0).GetElmMode(), 550);
}

TEST(TPMCLPathTest, CloneOfAnEmptyPathKeepsTheSettings)
{
    TPMCLPath path;
    path.SetClearanceZ(30);
    path.SetToolDia(6);
    // Clone hands back a pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<TPMCLPath> clone(path.Clone());
    EXPECT_TRUE(clone->IsEmpty());
    EXPECT_EQ(clone->GetClearanceZ(), 30);
    EXPECT_EQ(clone->GetToolDia(), 6);
}

TEST(TPMCLPathTest, ContinuityBoxAndTransform)
{
    TPMCLPath path;
    path.SetFromPoint(0, 0, 10);
    path.AddElm(makeElm(400, {{0, 0, 10}, {5, 0, 10}}));
    path.AddElm(makeElm(550, {{5, 0, 10}, {5, 5, -2}}));
    path.AddElm(makeElm(450, {{5, 5, -2}, {0, 0, 10}}));
    // Holds because every element begins at the point where the one before it ended.
    EXPECT_TRUE(path.IsConect(1e-6));
    path.GetElm(1).GetPoint(0).x = 5.01; // a gap of 0.01: squared 1e-4
    // The tolerance is compared with the squared gap, so 1e-4 fails against 1e-5 and passes
    // against 2e-4. A caller thinking in lengths has to square the tolerance first.
    EXPECT_FALSE(path.IsConect(1e-5));
    EXPECT_TRUE(path.IsConect(2e-4));

    path.SettingMinMax();
    EXPECT_EQ(path.GetMin(), TPMVec3D(0, 0, -2));
    EXPECT_EQ(path.GetMax(), TPMVec3D(5.01, 5, 10));
    // The path dips to z = -2, below the box floor at 0, and breaks no other bound. The flag alone
    // therefore decides the answer: true lets the z excess pass, false does not.
    EXPECT_TRUE(path.IsInsideBox(TPMBox3D(TPMVec3D(-1, -1, 0), TPMVec3D(6, 6, 11)), true));
    EXPECT_FALSE(path.IsInsideBox(TPMBox3D(TPMVec3D(-1, -1, 0), TPMVec3D(6, 6, 11)), false));

    TPMTrsf move;
    move.Translate(TPMVec3D(1, 2, 3));
    path.Transform(move);
    // The start point moves along with the elements; if it stayed behind, the path would no longer
    // join up with it.
    EXPECT_EQ(path.GetFromPoint(), TPMVec3D(1, 2, 13));
    EXPECT_EQ(path.GetElm(2).GetLast(), TPMVec3D(1, 2, 13));
}

TEST(TPMCLPathTest, CircleElementKeepsItsRecordAndMeasuresTheArc)
{
    TPMCircleInfo quarter;
    quarter.startPos[0] = 10.0f;
    quarter.endPos[1] = 10.0f;
    quarter.radius = 10.0;
    quarter.direction = 1;
    quarter.normal[2] = 1.0f;
    TPMCLPathElm elm;
    elm.SetCircleElm(quarter, 0.01);
    EXPECT_EQ(elm.GetElmType(), TPMCLPathElm::kTypeCircle);
    // The length comes from the arc itself, not from its chords. At a tolerance of 0.01 the chords
    // would fall short by about 0.005, far more than the 1e-9 allowed here.
    EXPECT_NEAR(elm.GetLength(), 10.0 * 3.141592653589793 / 2.0, 1e-9);
    ASSERT_GE(elm.GetSize(), 3);
    EXPECT_EQ(elm.GetFirst(), TPMVec3D(10, 0, 0));
    EXPECT_TRUE(elm.GetLast().IsEqual(TPMVec3D(0, 10, 0), 1e-6));
    EXPECT_GT(elm.GetPoint(1).y, 0.0); // counter-clockwise

    TPMCLPathElm copy;
    // Unlike points and dwell time, the circle record is among the parameters that CopyParam
    // carries over.
    copy.CopyParam(elm);
    EXPECT_EQ(copy.GetCircleInfo().radius, 10.0);
}

} // namespace

namespace {

// Runs the pieces one after another, the last first, as threads may take them.
void piecesBackwards(int count, const std::function<void(int begin, int end)>& body)
{
    // A result that depended on the order in which pieces finish, instead of their position in the
    // path, would show up under this order.
    for (int p = count - 1; p >= 0; --p)
        body(p, p + 1);
}

bool sameBits(double a, double b)
{
    // Plain equality would not do: NaN differs from itself, and -0.0 equals 0.0, so a wrong sign
    // would pass unnoticed.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

TEST(TPMCLPathTest, BoxInPiecesIsTheBoxInOnePass)
{
    // Long enough for several pieces; the values that std::min and std::max keep by their order
    // (a first value not a number, numbers after one, zeros of either sign) sit in later pieces.
    const double nan = std::nan("");
    struct Case {
        const char* what;
        int at;         // the element given the odd point
        TPMVec3D point; // the element's first point
        int emptyUntil; // elements before it without points
    };
    // std::min(a, b) returns a unless b is less, so a NaN held as the first argument stays, while
    // one arriving as the second is dropped. Where the odd point falls, relative to the start of
    // the path and to a piece, therefore decides the result.
    const Case cases[] = {
        {"plain", 5000, {-3, 40, 7}, 0},
        {"not a number first in a later piece", 16384, {nan, 1, nan}, 0},
        {"not a number amid a piece", 9000, {nan, nan, nan}, 0},
        {"not a number first", 0, {nan, -2, 3}, 0},
        {"not a number first after empty elements", 6000, {1, nan, 2}, 6000},
        {"negative zero after zero", 13000, {-0.0, -0.0, -0.0}, 0},
        {"every element empty", -1, {0, 0, 0}, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPMCLPath path;
        for (int i = 0; i < 20000; ++i) {
            TPMCLPathElm elm;
            // The odd point goes in ahead of the regular ones, so with index 0, or 6000 after
            // empty elements, it is the first point of the whole path. Index -1 matches no
            // element.
            if (i == c.at)
                elm.AddPoint(c.point);
            if (i >= c.emptyUntil) {
                elm.AddPoint(0.0, 0.0, 0.0);
                // x climbs to 19.999 and y falls to -39.998 at the last element, so the final
                // piece contributes to the box. In the plain case, min x = -3, max y = 40 and max
                // z = 7 come from element 5000 alone.
                elm.AddPoint(i * 0.001, -i * 0.002, (i % 13) - 6.0);
            }
            path.AddElm(std::move(elm));
        }
        // Copied before the box is computed, so the second run cannot pick up a result from the
        // first.
        TPMCLPath other(path);
        path.SettingMinMax();
        const TPMBox3D one = path.GetMinMax();
        other.SettingMinMax(piecesBackwards);
        const TPMBox3D pieces = other.GetMinMax();
        EXPECT_EQ(pieces.IsEmpty(), one.IsEmpty());
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(sameBits(pieces.min[k], one.min[k])) << k << ": " << pieces.min[k] << " " << one.min[k];
            EXPECT_TRUE(sameBits(pieces.max[k], one.max[k])) << k << ": " << pieces.max[k] << " " << one.max[k];
        }
    }
}
