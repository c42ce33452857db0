// Contour passes of a cut zone: the crossing tests, the ways onto a contour, the ramp builder,
// the wall runs of an outer contour with open sides, and the three drivers.
#include "core/engine/contour/ContourPasses.h"

#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/OpenSidePasses.h"
#include "core/engine/contour/tests/PocketTestZones.h"

#include <gtest/gtest.h>

#include <cmath>

namespace contour {
namespace {

using test::MovePnts;
using test::Polygon;
using test::Rect;
using test::Zone;

TEST(ContourEntry, NearestContourTiesGoToTheLowerIndex)
{
    Zone z;
    z.add(Rect(0, 0, 2, 2)).add(Rect(6, 0, 8, 2));
    Pnt near;
    EXPECT_EQ(PickNearestCont({4, 1}, z.set(), near), 0);
    EXPECT_NEAR(near.x, 2.0, 1e-12);
    EXPECT_EQ(PickNearestCont({4.5, 1}, z.set(), near), 1);
    z.counts[0] = -z.counts[0]; // done
    EXPECT_EQ(PickNearestCont({1, 1}, z.set(), near), 1);
}

TEST(ContourEntry, CrossingTests)
{
    // A diamond with vertices at (5, 0), (10, 5), (5, 10), (0, 5).
    Zone z;
    z.add(Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}}));
    struct Case {
        const char* name;
        Pnt a, b;
        int crosses;
    };
    const Case cases[] = {
        {"through an edge", {5, 5}, {12, 5.5}, 1},
        {"through a vertex from inside to outside", {5, 5}, {15, 5}, 2},
        {"touching a vertex from outside", {10, -1}, {10, 11}, 0},
        {"shorter than 0.002", {9.999, 5}, {10.0005, 5}, 0},
        {"inside only", {4, 5}, {6, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegCrossesConts(c.a, c.b, z.set()), c.crosses);
    }
    // The touch at (10, 5) is nearer than the real crossing of the far edge: it is reported.
    z.add(Rect(20, 0, 22, 10));
    int contour = 0;
    Pnt at;
    ASSERT_EQ(FindFirstCrossing({10, -5}, {10, 15}, z.set(), contour, at), 0);
    ASSERT_EQ(FindFirstCrossing({8, 5}, {21, 5}, z.set(), contour, at), 1);
    EXPECT_EQ(contour, 0);
    EXPECT_NEAR(at.x, 10.0, 1e-9);
}

double RampTop(const Contour& r)
{
    return r.elems.back().v[5];
}

TEST(ContourEntry, RampBuilder)
{
    PocketParams prm = test::SixMillParams(); // rises 1 over 1 / tan 0.1 = 9.967 mm
    const double need = 1.0 / std::tan(0.1);
    struct Case {
        const char* name;
        test::Shape path;
        bool open;
        int minElems;
    };
    const Case cases[] = {
        {"one slope along a long line", Polygon({{0, 0}, {100, 0}}), true, 1},
        {"back and forth on a short line", Polygon({{0, 0}, {3, 0}}), true, 4},
        {"helix round a small square", Rect(0, 0, 1, 1), false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Shape path = c.path;
        if (c.open)
            path = {{kKindLine}, {path.elems[0]}};
        const test::Shape before = path;
        Contour ramp;
        ASSERT_EQ(BuildRampOnCont(prm, path.n(), path.kinds.data(), path.elems.data(), ramp), 0);
        ASSERT_GE(ramp.size(), c.minElems);
        EXPECT_NEAR(RampTop(ramp), 1.0, 1e-12);
        double run = 0.0;
        for (int i = 0; i < ramp.size(); ++i) {
            const ContElem& e = ramp.elems[i];
            double len = PntDist(e.p0(), e.p1());
            run += len;
            EXPECT_NEAR(e.v[5] - e.v[2], len * std::tan(0.1), 1e-9); // the ramp angle
            if (i > 0) {
                EXPECT_EQ(PntsDiffer(ramp.elems[i - 1].p1(), e.p0()), 0);
            }
        }
        EXPECT_NEAR(run, need, 1e-9);
        for (int i = 0; i < path.n(); ++i) // the path is left as it came
            for (int v = 0; v < 6; ++v)
                EXPECT_EQ(path.elems[i].v[v], before.elems[i].v[v]);
    }
    test::Shape point{{kKindLine}, {ContElem::Line({1, 1}, {1, 1})}};
    Contour ramp;
    EXPECT_EQ(BuildRampOnCont(prm, 1, point.kinds.data(), point.elems.data(), ramp), 10);
    prm.slantAngleRad = 0.001;
    EXPECT_EQ(BuildRampOnCont(prm, 1, point.kinds.data(), point.elems.data(), ramp), -20);
}

TEST(ContourEntry, DirectEntryFromTheNearestPoint)
{
    const PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 40)).add(Rect(40, 10, 60, 30, /*cw=*/true));
    PathBuffer buf;
    buf.addLine(kTagLift, {30, 20});
    Pnt cur{30, 20};
    ASSERT_EQ(EnterContDirect(1, cur, prm, z.set(), buf), 0);
    auto m = MovePnts(buf);
    ASSERT_EQ(m.size(), 2u + 5u); // the link to (40, 20) and the loop cut in two there
    EXPECT_EQ(m[0].tag, kTagBeforeEntry);
    EXPECT_EQ(m[1].tag, kTagCut);
    EXPECT_NEAR(m[1].x, 40.0, 1e-12);
    EXPECT_NEAR(m.back().x, 40.0, 1e-12);
    EXPECT_NEAR(m.back().y, 20.0, 1e-12);
    // Already on the contour: no link, the last move becomes a boundary cut.
    buf = {};
    buf.addLine(kTagLift, {40, 20});
    cur = {40, 20};
    ASSERT_EQ(EnterContDirect(1, cur, prm, z.set(), buf), 0);
    EXPECT_EQ(buf.moves[0].tag, kTagLink);
    // Blocked by another island: not this way.
    buf = {};
    Zone blocked;
    blocked.add(Rect(0, 0, 100, 40)).add(Rect(40, 10, 60, 30, true)).add(Rect(33, 5, 36, 35, true));
    cur = {30, 20};
    EXPECT_EQ(EnterContDirect(1, cur, prm, blocked.set(), buf), 10);
}

TEST(ContourEntry, ChordLinkAfterZigzagMustNotCrossAnIsland)
{
    // The tool stands at (45, 19), far from the outer contour. The straight way down to it is
    // clear and crosses the chord y = 10, whose left end lies on the outer contour; but the way
    // from the tool to that end runs through the island (20..30, 12..17): not this way.
    const PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 100)).add(Rect(20, 12, 30, 17, /*cw=*/true));
    ChordSet chords;
    chords.coords = {0, 10, 100, 10};
    chords.ends = {{0, 0, 3, 1, -1}, {2, 0, 1, 0, -1}};
    chords.ranges = {0, 1, 3, -1};
    PathBuffer buf;
    buf.addLine(kTagLift, {45, 19});
    Pnt cur{45, 19};
    EXPECT_EQ(EnterContAfterZigzag(0, cur, prm, z.set(), chords, buf), 10);
    EXPECT_EQ(buf.count(), 1);
    // Without the island the chord link is taken: to one diameter in from the chord's end,
    // then onto the contour there.
    Zone free;
    free.add(Rect(0, 0, 100, 100));
    ASSERT_EQ(EnterContAfterZigzag(0, cur, prm, free.set(), chords, buf), 0);
    auto m = MovePnts(buf);
    EXPECT_EQ(m[0].tag, kTagBeforeEntry);
    EXPECT_NEAR(m[1].x, 6.0, 1e-9);
    EXPECT_NEAR(m[1].y, 10.0, 1e-9);
    EXPECT_EQ(m[2].tag, kTagContourEntry);
    EXPECT_NEAR(m[2].x, 0.0, 1e-9);
}

TEST(ContourEntry, RampEntryEndsAtTheLongestElementAndCutsTheLoop)
{
    const PocketParams prm = test::SixMillParams();
    test::Shape r = Rect(0, 0, 100, 40);
    PathBuffer buf;
    Pnt cur;
    ASSERT_EQ(EnterContByRamp(prm, r.n(), r.kinds.data(), r.elems.data(), buf, cur), 0);
    auto m = MovePnts(buf);
    // Ramp down the bottom edge towards (100, 0), then the whole loop from there.
    ASSERT_EQ(m.size(), 2u + 4u);
    EXPECT_EQ(m[0].code, kMoveRamp);
    EXPECT_NEAR(m[0].h, 1.0, 1e-12);
    EXPECT_NEAR(m[0].x, 100.0 - 1.0 / std::tan(0.1), 1e-9);
    EXPECT_NEAR(m[1].h, 0.0, 1e-12);
    EXPECT_NEAR(m[1].x, 100.0, 1e-12);
    EXPECT_EQ(m.back().tag, kTagLift);
    EXPECT_NEAR(cur.x, 100.0, 1e-12);
    EXPECT_NEAR(cur.y, 0.0, 1e-12);
}

TEST(ContourPasses, FinishingOverlapAndLiftOff)
{
    PocketParams prm = test::SixMillParams();
    prm.contourEscLength = 1.0;
    struct Case {
        const char* name;
        bool island;
        Pnt lift;
    };
    // From (100, 0) the overlap runs 1 up the right wall; the lift-off goes 1 inwards, or
    // stops halfway to an island 0.2 from the wall.
    const Case cases[] = {{"free", false, {99, 1}}, {"island in the way", true, {99.9, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zone z;
        z.add(Rect(0, 0, 100, 40));
        if (c.island)
            z.add(Rect(99.5, 0.5, 99.8, 2, true));
        PathBuffer buf;
        buf.addLine(kTagLink, {100, 0});
        Pnt cur{100, 0};
        ASSERT_EQ(FinishContourPass(0, cur, prm, z.set(), buf), 0);
        auto m = MovePnts(buf);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[1].tag, kTagLink);
        EXPECT_NEAR(m[1].y, 1.0, 1e-12);
        EXPECT_EQ(m[2].tag, kTagLift);
        EXPECT_NEAR(m[2].x, c.lift.x, 1e-9);
        EXPECT_NEAR(m[2].y, c.lift.y, 1e-9);
    }
    // No overlap below 0.0002: the last move is the lift.
    prm.contourEscLength = 0.0001;
    Zone z;
    z.add(Rect(0, 0, 100, 40));
    PathBuffer buf;
    buf.addLine(kTagLink, {100, 0});
    Pnt cur{100, 0};
    ASSERT_EQ(FinishContourPass(0, cur, prm, z.set(), buf), 0);
    ASSERT_EQ(buf.count(), 1);
    EXPECT_EQ(buf.moves[0].tag, kTagLift);
}

TEST(ContourPasses, OpenOuterContourWithoutChords)
{
    // The bottom edge is open: one pass from the middle of it, approached and left outwards.
    const PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 40), {0});
    ContourPassInput in{1, &prm, z.set(), z.wall.data(), nullptr};
    PathBuffer buf;
    Pnt cur{};
    ASSERT_EQ(AddContourPasses(in, cur, buf), 0);
    auto m = MovePnts(buf);
    ASSERT_EQ(m.size(), 2u + 5u + 1u);
    EXPECT_EQ(m[0].tag, kTagReposition);
    EXPECT_NEAR(m[0].x, 50.0, 1e-12);
    EXPECT_NEAR(m[0].y, -2.0, 1e-12);
    EXPECT_EQ(m[1].tag, kTagLink);
    EXPECT_NEAR(m[1].y, 0.0, 1e-12);
    EXPECT_EQ(m.back().tag, kTagLift);
    EXPECT_NEAR(m.back().y, -2.0, 1e-12);
}

TEST(ContourPasses, ClosedZoneCutsEveryContourOnce)
{
    const PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 40)).add(Rect(20, 10, 30, 30, true)).add(Rect(70, 10, 80, 30, true));
    ContourPassInput in{0, &prm, z.set(), z.wall.data(), nullptr};
    PathBuffer buf;
    Pnt cur{};
    ASSERT_EQ(AddContourPasses(in, cur, buf), 0);
    // Every corner of every contour is passed, and every move stays in the zone.
    auto m = MovePnts(buf);
    for (const ContElem& e : z.elems) {
        bool seen = false;
        for (const auto& p : m)
            seen = seen || (std::fabs(p.x - e.p0().x) < 1e-9 && std::fabs(p.y - e.p0().y) < 1e-9);
        EXPECT_TRUE(seen) << e.p0().x << "," << e.p0().y;
    }
    for (std::size_t i = 1; i < m.size(); ++i) {
        Pnt a{m[i - 1].x, m[i - 1].y}, b{m[i].x, m[i].y};
        if (m[i].tag == kTagReposition)
            continue;
        EXPECT_EQ(SegCrossesConts(a, b, z.set()), 0) << i;
    }
    // The islands are reached by direct links (no second ramp), which turn the lift before
    // them into a cut.
    int lifts = 0, lateRamps = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        lifts += m[i].tag == kTagLift;
        lateRamps += i > 1 && m[i].code == kMoveRamp;
    }
    EXPECT_EQ(lifts, 1);
    EXPECT_EQ(lateRamps, 0);
    EXPECT_EQ(m.back().tag, kTagLift);
    // Failing parameters leave the buffer as it was.
    PocketParams bad = prm;
    bad.zPitch = 0.001;
    ContourPassInput badIn{0, &bad, z.set(), z.wall.data(), nullptr};
    EXPECT_EQ(AddContourPasses(badIn, cur, buf), -20);
}

TEST(OpenSidePasses, WallRunsFromAndToTheOpenSides)
{
    // Bottom (0) and top (2) open, both side walls.
    const PocketParams prm = test::SixMillParams();
    test::Shape r = Rect(0, 0, 100, 40);
    short wall[4] = {0, 1, 0, 1};
    PathBuffer buf;
    buf.addLine(kTagEscape, {90, -2});
    Pnt cur{90, -2};
    ASSERT_EQ(WallPassesOpenOuter(4, r.kinds.data(), r.elems.data(), wall, cur, prm, buf), 0);
    auto m = MovePnts(buf);
    EXPECT_EQ(m[0].tag, kTagEscapeBeforeEntry); // an escape followed by a new entry
    EXPECT_EQ(m[1].tag, kTagOpenApproach);      // 2 before the end of the bottom run, 2 outside
    EXPECT_NEAR(m[1].x, 98.0, 1e-12);
    EXPECT_NEAR(m[1].y, -2.0, 1e-12);
    int walls = 0, escapes = 0;
    for (const auto& p : m) {
        walls += p.tag == kTagLink;
        escapes += p.tag == kTagEscape || p.tag == kTagEscapeBeforeEntry;
    }
    EXPECT_EQ(walls, 2);
    EXPECT_EQ(escapes, 3); // the one before and the two of the wall runs
    EXPECT_EQ(m.back().tag, kTagEscape);

    // The tool already stands where a wall run begins: no approach, the last move cuts on.
    buf = {};
    buf.addLine(kTagCut, {100, 0});
    cur = {100, 0};
    ASSERT_EQ(WallPassesOpenOuter(4, r.kinds.data(), r.elems.data(), wall, cur, prm, buf), 0);
    m = MovePnts(buf);
    EXPECT_EQ(m[0].tag, kTagLink);
    EXPECT_EQ(m[1].tag, kTagLink);
    EXPECT_NEAR(m[1].y, 40.0, 1e-12);
}

TEST(OpenSidePasses, LinkFromAnOpenRun)
{
    const PocketParams prm = test::SixMillParams();
    short wall[4] = {0, 1, 1, 1};
    struct Case {
        const char* name;
        test::Shape island;
        int result;
    };
    const Case cases[] = {
        {"near the open side", Rect(45, 10, 55, 20, true), 0},
        {"more than 5 diameters away", Rect(45, 31, 55, 39, true), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zone z;
        z.add(Rect(0, 0, 100, 40), {0}).add(c.island);
        std::vector<Contour> runs = CollectFlagRuns(4, z.kinds.data(), z.elems.data(), wall, 0);
        ASSERT_EQ(runs.size(), 1u);
        PathBuffer buf;
        Pnt cur{50, -2};
        ASSERT_EQ(LinkFromOpenRun(1, prm, runs, z.set(), buf, cur), c.result);
        if (c.result != 0) {
            EXPECT_EQ(buf.count(), 0);
            continue;
        }
        auto m = MovePnts(buf);
        EXPECT_EQ(m[0].tag, kTagReposition);
        EXPECT_NEAR(m[0].y, 0.0, 1e-6);
        EXPECT_EQ(m[1].tag, kTagLink);
        EXPECT_NEAR(m[1].y, 10.0, 1e-6);
    }
}

TEST(OpenSidePasses, ClosestPointsOfTwoContours)
{
    test::Shape a = Rect(0, 0, 10, 10), b = Rect(13, 2, 15, 4), inner = Rect(2, 2, 4, 3);
    ClosestPair p;
    ASSERT_EQ(GetContsClosestPnts(a.n(), a.kinds.data(), a.elems.data(), b.n(), b.kinds.data(), b.elems.data(), p), 0);
    EXPECT_NEAR(p.distance, 3.0, 1e-6);
    EXPECT_NEAR(p.pa.x, 10.0, 1e-9);
    ASSERT_EQ(GetContsClosestPnts(a.n(), a.kinds.data(), a.elems.data(), inner.n(), inner.kinds.data(),
                                  inner.elems.data(), p),
              0);
    EXPECT_NEAR(p.distance, 2.0, 1e-6);
    EXPECT_EQ(GetContsClosestPnts(a.n(), a.kinds.data(), a.elems.data(), a.n(), a.kinds.data(), a.elems.data(), p),
              -20);
}

} // namespace
} // namespace contour
