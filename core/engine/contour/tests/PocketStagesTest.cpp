// Stages of a zone's pocket path: chords, entry point and approach, start chord and ramp,
// shortcut links and the escape through an open side.
#include "core/engine/contour/ContOptLink.h"
#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/OpenSideEscape.h"
#include "core/engine/contour/PocketPath.h"
#include "core/engine/contour/PocketStart.h"
#include "core/engine/contour/RampEntry.h"
#include "core/engine/contour/ScanChords.h"
#include "core/engine/contour/tests/PocketTestZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace contour {
namespace {

using test::MovePnts;
using test::Polygon;
using test::Rect;
using test::Zone;

// Collects the distinct heights of the scan lines. Both ends of a chord, and chords sharing a
// line, merge into one set entry. Rounding to three decimals turns a computed height into the same
// double as a literal such as 21.098, so the tests can compare whole sets exactly.
std::set<double> LineYs(const ChordSet& c)
{
    std::set<double> ys;
    for (int r = 0; r < c.count(); ++r)
        ys.insert(std::round(c.pnt(r).y * 1000.0) / 1000.0);
    return ys;
}

// Checks the links between chord records: the partner of a record's partner is the record itself,
// both ends have exactly the same y, and the record index falls in the range of the contour it
// names.
void ExpectConsistent(const ChordSet& c)
{
    for (int r = 0; r < c.count(); ++r) {
        const ChordEnd& e = c.ends[r];
        EXPECT_EQ(c.ends[e.partner].partner, r);
        EXPECT_EQ(c.pnt(r).y, c.pnt(e.partner).y);
        // Each contour has two entries in ranges, its first and last record index, both inclusive.
        // Contour 1 therefore uses ranges[2] and ranges[3].
        EXPECT_GE(r, c.ranges[2 * e.contour]);
        EXPECT_LE(r, c.ranges[2 * e.contour + 1]);
    }
}

TEST(ScanChords, LinesChordsAndRecords)
{
    PocketParams prm = test::SixMillParams();
    prm.pitch = 6.0;
    prm.toolDiameter = 10.0;
    prm.pitchRemainderPct = 30.0;
    struct Case {
        const char* name;
        Zone zone;
        int open;
        int chords;
        std::set<double> ys;
    };
    // The 100 x 40 rectangle with the entry point at the middle of its left edge.
    Zone plain, tall, island;
    plain.add(Rect(0, -20, 100, 20));
    tall.add(Rect(0, -20, 100, 21.1));
    // The island spans y from -5 to 5, so of the seven lines only y = 0 meets it. That line gives
    // two chords, which makes eight chords on seven heights.
    island.add(Rect(0, -20, 100, 20)).add(Rect(40, -5, 60, 5, /*cw=*/true));
    const Case cases[] = {
        {"closed", plain, 0, 7, {-18, -12, -6, 0, 6, 12, 18}},
        {"open, remainder 20 %", plain, 1, 7, {-18, -12, -6, 0, 6, 12, 18}},
        {"open, remainder 31 %", tall, 1, 8, {-18, -12, -6, 0, 6, 12, 18, 21.098}},
        {"island splits the start line", island, 0, 8, {-18, -12, -6, 0, 6, 12, 18}},
    };
    // The case is copied because set() is not const and cannot be called on the zone of a const
    // Case. The ContSet it returns points into the vectors of that copy, which lives until the end
    // of the pass.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        ChordSet out;
        PathStart start;
        ASSERT_EQ(CalcScanChords(c.open, prm, c.zone.set(), out, start), 0);
        EXPECT_EQ(out.count(), 2 * c.chords);
        EXPECT_EQ(LineYs(out), c.ys);
        ExpectConsistent(out);
        EXPECT_EQ(start.kind, 1); // the origin ends a chord, it does not lie inside one
    }
    // The island's chord ends lie on contour 1.
    ChordSet out;
    PathStart start;
    ASSERT_EQ(CalcScanChords(0, prm, island.set(), out, start), 0);
    // The range is inclusive, hence the + 1. The two records are the ends on the island's left and
    // right edges on the line y = 0.
    EXPECT_EQ(out.ranges[3] - out.ranges[2] + 1, 2);
}

TEST(ScanChords, StartLineThatOnlyTouchesTheZone)
{
    // A triangle hanging from the origin: the start line meets it in its apex only.
    PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Polygon({{-10, -10}, {10, -10}, {0, 0}}));
    ChordSet out;
    PathStart start;
    ASSERT_EQ(CalcScanChords(0, prm, z.set(), out, start), 0);
    // The pitch is 3 here, and the triangle reaches down to -10, so the lines below the origin are
    // -3, -6 and -9. The apex line counts as well, although its chord has no length.
    EXPECT_EQ(LineYs(out), (std::set<double>{-9, -6, -3, 0}));
    int zeroLength = 0;
    // Counts records, not chords: the one zero-length chord at the apex is seen from both of its
    // ends, which gives 2.
    for (int r = 0; r < out.count(); ++r)
        zeroLength += out.pnt(r).y == 0.0 && out.pnt(r).x == 0.0 && out.pnt(out.ends[r].partner).x == 0.0;
    EXPECT_EQ(zeroLength, 2);
    ExpectConsistent(out);
    // Outside the box: refused.
    Zone away;
    away.add(Rect(5, 5, 10, 10));
    EXPECT_EQ(CalcScanChords(0, prm, away.set(), out, start), -30);
}

TEST(ScanChords, ZeroLengthStartChordLiesOnItsElement)
{
    // The origin is a vertex whose start line only touches the zone; another element farther
    // along the line also has ends on both sides of x = 0. The zero-length chord belongs to an
    // element through the origin, so that the zigzag can link from it.
    PocketParams prm = test::SixMillParams();
    Zone z;
    // Both neighbours of the origin, (12, -8) and (-9, -0.25), lie below y = 0, so the start line
    // only touches this vertex. The edge from (-9, -0.25) to (0.2, 35) is the other element with
    // ends on both sides of x = 0.
    z.add(Polygon({{12, -8}, {0, 0}, {-9, -0.25}, {0.2, 35}, {-30, 40}, {-40, -20}}));
    ChordSet out;
    PathStart start;
    ASSERT_EQ(CalcScanChords(0, prm, z.set(), out, start), 0);
    // Without this check an empty result would pass, as the loop below would have nothing to test.
    ASSERT_GT(out.count(), 0);
    for (int r = 0; r < out.count(); ++r) {
        const ContElem& e = z.elems[out.ends[r].elem];
        int code = 0, index = 0;
        Pnt near;
        double d = 0.0;
        // The count of 1 limits the search to the element named by the record. A point lying on
        // some other element of the contour would therefore fail.
        GetNearestContPnt(out.pnt(r), 1, &z.kinds[out.ends[r].elem], &e, code, index, near, d);
        EXPECT_LT(d, 1e-9) << r;
    }
}

TEST(ScanChords, StartInsideAChord)
{
    PocketParams prm = test::SixMillParams();
    Zone z;
    // The origin is the middle of this rectangle, strictly inside the chord from x = -50 to 50, so
    // the start kind is 0 and v[1] and v[2] hold the two records of that chord.
    z.add(Rect(-50, -20, 50, 20));
    ChordSet out;
    PathStart start;
    ASSERT_EQ(CalcScanChords(0, prm, z.set(), out, start), 0);
    ASSERT_EQ(start.kind, 0);
    EXPECT_EQ(out.ends[start.v[1]].partner, start.v[2]);
    EXPECT_EQ(out.pnt(start.v[1]).y, 0.0);
}

TEST(PocketStart, ClosedZoneEntry)
{
    PocketParams prm = test::SixMillParams();
    struct Case {
        const char* name;
        test::Shape outer;
        int direction;
        Pnt r;
    };
    const Case cases[] = {
        {"first edge across the passes", Rect(0, 0, 100, 40), 0, {100, 20}},
        {"passes along y", Rect(0, 0, 100, 40), 1, {50, 0}},
        {"too thin for any edge: the widest chord", Rect(0, 0, 100, 5), 0, {50, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zone z;
        z.add(c.outer);
        // A tag of 1 marks a wall. With all elements tagged so, the zone has no open side to come
        // in through.
        std::vector<int> tags(z.elems.size(), 1);
        Pnt q, r;
        ASSERT_EQ(ChooseStartPnt(c.direction, 0, prm, z.set(), tags.data(), q, r), 0);
        EXPECT_NEAR(r.x, c.r.x, 1e-9);
        EXPECT_NEAR(r.y, c.r.y, 1e-9);
        // A closed zone gets no approach from outside, so both returned points must coincide
        // exactly.
        EXPECT_EQ(PntDist(q, r), 0.0);
    }
}

TEST(PocketStart, OpenApproachIsOutsideAndClear)
{
    PocketParams prm = test::SixMillParams();
    prm.basePoint = {0, -30};
    struct Case {
        const char* name;
        std::vector<int> open;
        double appLength;
    };
    const Case cases[] = {
        {"open run of two edges", {0, 1}, 2.0},
        {"single open edge", {0}, 2.0},
        {"approach length 0", {0, 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prm.horAppLength = c.appLength;
        Zone z;
        z.add(Rect(0, 0, 100, 40), c.open).add(Rect(40, 10, 60, 30, true));
        // Tags cover the elements of both loops in one flat list. Those of the open edges are then
        // set to 0, while the island keeps its walls.
        std::vector<int> tags(z.elems.size(), 1);
        for (int o : c.open)
            tags[o] = 0;
        Pnt q, r;
        ASSERT_EQ(ChooseStartPnt(0, 1, prm, z.set(), tags.data(), q, r), 0);
        EXPECT_NEAR(PntDist(q, r), c.appLength, 1e-9);
        EXPECT_EQ(SegCrossesConts(q, r, z.set()), 0);
        // With length 0 the two points coincide and there is no outside point to check. Otherwise
        // the location test takes only the first four elements, which are the outer loop without
        // the island.
        if (c.appLength > 0.0) {
            EXPECT_EQ(LocatePntInCont(q, 4, z.kinds.data(), z.elems.data()), 1);
        }
    }
}

TEST(PocketPath, CloseShortOpenRuns)
{
    // Tags {1, 0, 0, 1, 0, 1}: run A = elements 1 and 2 (length 5), run B = element 4.
    struct Case {
        const char* name;
        double lengthB, app;
        bool bOpen, aOpen;
    };
    const Case cases[] = {
        {"B is short", 3.0, 2.0, false, true},
        {"B is longer than 4", 4.5, 2.0, true, true},
        {"B is the longest, A stays as it is longer than 4", 6.0, 2.0, true, true},
        {"no approach or escape", 0.5, 0.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PocketParams prm;
        prm.horAppLength = c.app;
        prm.horEscLength = c.app;
        // Element 4 runs down the left side from (0, 7) and is lengthB long. With both lengths at
        // 2, a run of 3 becomes wall and one of 4.5 stays open; with both at 0, even 0.5 stays
        // open.
        test::Shape s = Polygon({{0, 0}, {10, 0}, {10, 2}, {10, 7}, {0, 7}, {0, 7 - c.lengthB}});
        std::vector<int> tags{1, 0, 0, 1, 0, 1};
        ASSERT_EQ(CloseShortOpenRuns(prm, 6, s.kinds.data(), s.elems.data(), tags.data()), 0);
        for (int i = 0; i < 6; ++i) {
            // The call may rotate the loop, so an index no longer names the same element. The runs
            // are found by their start points instead: (0, 7) for B and (10, 0) for A.
            Pnt p = s.elems[i].p0();
            if (p.x == 0.0 && p.y == 7.0) {
                EXPECT_EQ(tags[i] == 0, c.bOpen);
            }
            if (p.x == 10.0 && p.y == 0.0) {
                EXPECT_EQ(tags[i] == 0, c.aOpen);
            }
        }
        EXPECT_EQ(tags[0], 0); // the loop starts at an open stretch after a wall
        // A wall at the end means that no open run wraps past the end of the list. When B is
        // closed, the tags 1, 0, 0, 1, 1, 1 become 0, 0, 1, 1, 1, 1.
        EXPECT_EQ(tags[5], 1);
    }
}

TEST(RampEntry, StartChordChoice)
{
    // Chords of length 10 on lines 0 .. k, the top one and the middle one 20 long.
    auto build = [](int lines, const std::vector<int>& longOnes) {
        ChordSet c;
        for (int l = 0; l < lines; ++l) {
            bool isLong = false;
            for (int k : longOnes)
                isLong = isLong || k == l;
            double w = isLong ? 20.0 : 10.0;
            // A record stores the offset of its x in coords, so the second end sits at base + 2.
            // The index r is taken before the two records are added, which makes r and r + 1 each
            // other's partners.
            int base = static_cast<int>(c.coords.size());
            c.coords.insert(c.coords.end(), {0.0, double(l), w, double(l)});
            int r = c.count();
            c.ends.push_back({base, 0, 0, r + 1, 0});
            c.ends.push_back({base + 2, 0, 0, r, 0});
        }
        return c;
    };
    PathStart start;
    ChordSet nine = build(9, {8, 4});
    ASSERT_EQ(ChooseStartChord(1.0, nine, start), 0);
    EXPECT_EQ(start.kind, 2);
    EXPECT_EQ(nine.pnt(start.v[1]).y, 4.0);
    EXPECT_EQ(nine.pnt(start.v[1]).x, 20.0);
    // v[2] is an offset into coords, not a record index. It leads to the middle of the chosen
    // chord, x = 10 on the chord from 0 to 20.
    EXPECT_EQ(nine.coords[start.v[2]], 10.0);
    // With only three lines the long chord on the top line is taken, although the middle line has
    // one of the same length.
    ChordSet three = build(3, {1, 2});
    ASSERT_EQ(ChooseStartChord(1.0, three, start), 0);
    EXPECT_EQ(three.pnt(start.v[1]).y, 2.0);
    ChordSet none;
    EXPECT_EQ(ChooseStartChord(1.0, none, start), -10);
}

// Checks a ramp: code 10 moves, heights falling at the ramp angle to 0 at the last point.
void ExpectRamp(const std::vector<test::MovePnt>& m, double slope, double top)
{
    // A failed ASSERT leaves only this helper, not the calling test. It still keeps front() and
    // back() from being used on an empty list.
    ASSERT_FALSE(m.empty());
    EXPECT_NEAR(m.front().h, top, 1e-9);
    EXPECT_EQ(m.back().h, 0.0);
    for (std::size_t i = 1; i < m.size(); ++i) {
        EXPECT_EQ(m[i].tag, kTagRamp);
        double run = std::hypot(m[i].x - m[i - 1].x, m[i].y - m[i - 1].y);
        // A move that climbs gives a negative drop and fails the comparison below, since run times
        // slope cannot be negative.
        double drop = m[i - 1].h - m[i].h;
        if (drop == 0.0)
            continue; // the way from a plunge point to the ramp
        EXPECT_NEAR(drop, run * slope, 1e-9) << i;
    }
}

TEST(RampEntry, AlongTheChordOrAroundTheLoop)
{
    PocketParams prm = test::SixMillParams();
    // A single chord of 40: back and forth on its half, 5 high at 0.1 rad (49.8 of run).
    prm.zPitch = 5.0;
    Zone z;
    z.add(Rect(-20, -1, 20, 1));
    ChordSet c;
    c.coords = {-20, 0, 20, 0};
    // Record 0 is the left end on element 3 and record 1 the right end on element 1, each naming
    // the other as partner.
    c.ends = {{0, 0, 3, 1, 0}, {2, 0, 1, 0, 0}};
    c.ranges = {0, 1};
    PathStart start;
    ASSERT_EQ(ChooseStartChord(3.0, c, start), 0);
    PathBuffer buf;
    ASSERT_EQ(CreateRampEntry(prm, z.set(), start, c, buf), 0);
    auto m = MovePnts(buf);
    ExpectRamp(m, std::tan(0.1), 5.0);
    // The half chord offers 19.998 of run, so 49.8 needs three legs, which with the starting point
    // makes at least four points.
    EXPECT_GT(m.size(), 3u);
    for (const auto& p : m) {
        EXPECT_GE(p.x, -1e-9); // towards the partner of record 0
        EXPECT_LE(p.x, 19.998 + 1e-9);
        EXPECT_EQ(p.y, 0.0);
    }
    EXPECT_EQ(m.back().x, 0.0);

    // A start chord of half length 0.04: around the strip from its end, then along the chord.
    prm.zPitch = 1.0;
    Zone strip;
    strip.add(Rect(-0.04, -1, 0.04, 1));
    ChordSet s;
    s.coords = {-0.04, 0, 0.04, 0};
    s.ends = {{0, 0, 3, 1, 0}, {2, 0, 1, 0, 0}};
    s.ranges = {0, 1};
    ASSERT_EQ(ChooseStartChord(0.5, s, start), 0);
    // The buffer is emptied so that the moves of the first ramp are not checked again with the
    // second.
    buf = {};
    ASSERT_EQ(CreateRampEntry(prm, strip.set(), start, s, buf), 0);
    m = MovePnts(buf);
    ExpectRamp(m, std::tan(0.1), 1.0);
    ASSERT_GE(m.size(), 3u);
    // The last leg runs 0.04 from the right end of the chord to its middle, so at the slope of 0.1
    // rad about 0.004 of height is left for it.
    EXPECT_NEAR(m[m.size() - 2].h, 0.04 * std::tan(0.1), 1e-12);
    EXPECT_NEAR(m[m.size() - 2].x, 0.04, 1e-12);
    // The last point is left out because it is the chord middle, 0.04 away from the walls. The
    // others must lie on the strip's contour. A drop of 1 needs 9.97 of run against a loop length
    // of 4.16, so the ramp goes round more than twice.
    for (std::size_t i = 0; i + 1 < m.size(); ++i) {
        int code = 0, index = 0;
        Pnt near;
        double d = 0.0;
        GetNearestContPnt({m[i].x, m[i].y}, 4, strip.kinds.data(), strip.elems.data(), code, index, near, d);
        EXPECT_LT(d, 1e-9) << i;
    }
}

TEST(RampEntry, ExtractSubCont)
{
    Zone z;
    z.add(Rect(0, 0, 10, 10));
    Contour piece;
    // p = q inside line 2 (the right edge): the whole loop in five pieces.
    ASSERT_EQ(ExtractSubCont(0, z.set(), 0, 1, {10, 4}, 1, {10, 4}, piece), 0);
    // The point (10, 4) cuts the right edge into pieces of 6 and 4, and the other three edges stay
    // whole.
    EXPECT_EQ(piece.size(), 5);
    EXPECT_NEAR(GetContLength(piece.size(), piece.kinds.data(), piece.elems.data()), 40.0, 1e-12);
    // The same two points with the first argument 1 give an empty piece instead of the full loop.
    ASSERT_EQ(ExtractSubCont(1, z.set(), 0, 1, {10, 4}, 1, {10, 4}, piece), 0);
    EXPECT_EQ(piece.size(), 0);
    ASSERT_EQ(ExtractSubCont(0, z.set(), 0, 1, {10, 4}, 2, {5, 10}, piece), 0);
    // From (10, 4) it is 6 up to the corner and 5 more along the top edge to (5, 10).
    EXPECT_NEAR(GetContLength(piece.size(), piece.kinds.data(), piece.elems.data()), 11.0, 1e-12);
    // The point (9, 4) does not lie on element 1, which gives -40. An element index of 7 in a loop
    // of four gives -20.
    EXPECT_EQ(ExtractSubCont(0, z.set(), 0, 1, {9, 4}, 2, {5, 10}, piece), -40);
    EXPECT_EQ(ExtractSubCont(0, z.set(), 0, 7, {10, 4}, 2, {5, 10}, piece), -20);
}

TEST(ContOptLink, ShortcutAlongAStraightWall)
{
    PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 40));
    Contour wall;
    wall.push(kKindLine, ContElem::Line({100, 0}, {100, 3}));
    struct Case {
        const char* name;
        double d;
        int result;
    };
    const Case cases[] = {{"d = 1", 1.0, 0}, {"d below 0.002", 0.001, 10}, {"off", 0.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prm.shortcutLength = c.d;
        PathBuffer buf;
        buf.addLine(kTagCut, {100, 0});
        // On success the end of the pass already in the buffer is pulled back from x = 100 to 99
        // and one link move is added. A result of 10 means that no shortcut was made and the
        // buffer still holds its single move.
        ASSERT_EQ(CreateContOptLink(prm, {100 - c.d, 0}, {100 - c.d, 3}, 0, 0, wall, z.set(), buf), c.result);
        auto m = MovePnts(buf);
        if (c.result != 0) {
            ASSERT_EQ(m.size(), 1u);
            continue;
        }
        ASSERT_EQ(m.size(), 2u); // the pass now ends at V, one line V -> N
        EXPECT_EQ(m[0].x, 99.0);
        EXPECT_EQ(m[1].tag, kTagLink);
        EXPECT_EQ(m[1].x, 99.0);
        EXPECT_EQ(m[1].y, 3.0);
    }
    // A link that would cut through an island is refused.
    prm.shortcutLength = 1.0;
    // The island covers x = 98.5 to 99.5 and y = 1 to 2, right across the link at x = 99 from y =
    // 0 to 3. Adding a loop can move the zone's vectors, so set() has to be called afresh
    // afterwards.
    z.add(Rect(98.5, 1, 99.5, 2, true));
    PathBuffer buf;
    buf.addLine(kTagCut, {100, 0});
    EXPECT_EQ(CreateContOptLink(prm, {99, 0}, {99, 3}, 0, 0, wall, z.set(), buf), 10);
}

TEST(ContOptLink, SimplifyPolyline)
{
    std::vector<Pnt> p{{0, 0}, {1, 0.001}, {2, 0}};
    std::vector<Pnt> q = p;
    // The middle point lies 0.001 off the line between its neighbours: within the tolerance 0.01
    // it is dropped, with 0.0001 it stays. The list is changed in place, hence the copy made
    // beforehand.
    SimplifyPolyline(0.01, p);
    EXPECT_EQ(p.size(), 2u);
    SimplifyPolyline(0.0001, q);
    EXPECT_EQ(q.size(), 3u);
}

TEST(OpenSideEscape, StraightOnOrAlongTheNormal)
{
    PocketParams prm = test::SixMillParams();
    Zone z;
    z.add(Rect(0, 0, 100, 40), {0}).add(Rect(40, 10, 60, 30, true));
    struct Case {
        const char* name;
        Pnt from, to;
        double esc;
        int added;
        Pnt target;
    };
    // The move from (50, 5) already heads out through the bottom edge and is carried on by 2. The
    // one from (40, 0) runs along that edge, so the escape turns to the outward normal. Both end
    // at (50, -2).
    const Case cases[] = {
        {"straight on through the open side", {50, 5}, {50, 0}, 2.0, 1, {50, -2}},
        {"along the outward normal", {40, 0}, {50, 0}, 2.0, 1, {50, -2}},
        {"on a wall", {95, 10}, {100, 10}, 2.0, 0, {}},
        {"escape off", {50, 5}, {50, 0}, 0.0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prm.horEscLength = c.esc;
        PathBuffer buf;
        buf.addLine(kTagCut, c.from);
        buf.addLine(kTagLift, c.to);
        Pnt cur = c.to;
        // The result is 0 whether or not an escape is added, so the move count has to tell the
        // cases apart.
        EXPECT_EQ(AddOpenSideEscape(prm, cur, z.set(), z.wall.data(), buf), 0);
        ASSERT_EQ(buf.count(), 2 + c.added);
        if (c.added == 0) {
            EXPECT_EQ(buf.moves[1].tag, kTagLift);
            continue;
        }
        // The lift move that reached the edge becomes a cutting move once an escape follows it,
        // and cur advances to the end of the escape.
        EXPECT_EQ(buf.moves[1].tag, kTagCut);
        EXPECT_EQ(buf.moves[2].tag, kTagEscapeBeforeEntry);
        EXPECT_NEAR(cur.x, c.target.x, 1e-12);
        EXPECT_NEAR(cur.y, c.target.y, 1e-12);
    }
}

} // namespace
} // namespace contour
