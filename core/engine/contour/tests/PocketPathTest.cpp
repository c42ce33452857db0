// Whole pocket paths of cut zones, as properties over a table of zones, pitches and
// directions, and the entry's checks and point codes.
#include "core/engine/contour/PocketPath.h"

#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/PocketStart.h"
#include "core/engine/contour/ScanChords.h"
#include "core/engine/contour/tests/ContourShapeGen.h"
#include "core/engine/contour/tests/PocketTestZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace contour {
namespace {

using test::Polygon;
using test::Rect;

// Builds cut zones, runs each through CalcPocketPath and through the entry CreateZonePocketPath,
// and checks the moves by properties rather than by stored paths. A zone description becomes a
// region, the region becomes flat contour arrays for the direct call, and the same region goes to
// the entry, whose coded points must match the direct moves one by one. Scan chords are computed
// separately to count the passes over them. The outer contour has to come first in the arrays,
// because the helpers treat contour 0 as the outline and the later ones as islands. Smaller tests
// pin down error codes, ramp heights, list growth and single moves.
struct ZoneSpec {
    std::string name;
    std::vector<Pnt> outer;                // counter-clockwise
    std::vector<std::vector<Pnt>> islands; // clockwise
    std::vector<int> open;                 // outer elements on an open side
};

// Common settings on which the expected numbers below rest. LevelZ -3 and zPitch 1.5 put the
// ramp's start at -1.5, and a slant of 0.1 rad needs a run of about 14.95 to descend that far.
ZonePathParams Params(double pitch, int direction)
{
    ZonePathParams p;
    p.direction = direction;
    p.toolDiameter = 6.0;
    p.toolRadius = 3.0;
    p.levelZ = -3.0;
    p.pitch = pitch;
    p.zPitch = 1.5;
    p.slantAngleRad = 0.1;
    p.minimumLength = 0.05;
    p.horAppLength = 2.0;
    p.horEscLength = 2.0;
    p.basePoint = {-20, -20};
    p.openContourLength = 5.0;
    p.contourAppLength = 3.3;
    p.contourEscLength = 0.6;
    p.transferJudgementLength = 20.0;
    p.approachClearance = 3.0;
    p.minimumApproachClearance = 1.0;
    p.shortcutCapacity = 10;
    return p;
}

std::unique_ptr<ZoneRegion> Region(const ZoneSpec& z)
{
    auto region = NewZoneRegion();
    test::Shape o = Polygon(z.outer);
    std::vector<int> tags(o.n(), 1);
    // Tag 0 marks an element on an open side and 1 a wall; index 0 of a rectangle is the bottom
    // edge from (0, 0) to (100, 0).
    for (int i : z.open)
        tags[i] = 0;
    SetRegionOuter(*region, o.n(), o.elems.data(), tags.data());
    // The class has to agree with the tags: 2 for a zone walled all round, 1 as soon as one
    // element is open.
    region->outerPolygon->zoneClass = z.open.empty() ? 2 : 1;
    for (const auto& isl : z.islands) {
        test::Shape s = Polygon(isl);
        AddRegionIsland(*region, s.n(), s.elems.data());
    }
    return region;
}

// Expects the lower corner first; swapping x0 and x1 alone would turn the order counter-clockwise,
// which is the outline's direction and not an island's.
std::vector<Pnt> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; // clockwise
}

std::vector<ZoneSpec> Zones()
{
    std::vector<ZoneSpec> z{
        {"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {}},
        {"L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}, {}, {}},
        {"annulus", {{0, 0}, {60, 0}, {60, 60}, {0, 60}}, {Square(20, 20, 40, 40)}, {}},
        {"comb", test::CombPoints(4, 10, 8, 20), {}, {}},
        {"two islands", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {Square(20, 10, 35, 30), Square(60, 5, 80, 20)}, {}},
        {"open bottom", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {0}},
        {"open bottom with an island", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {Square(40, 15, 60, 25)}, {0}},
        {"open L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}, {}, {0, 1}},
        {"open comb", test::CombPoints(3, 12, 8, 16), {}, {0}},
    };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // The four seeds cover each pairing of island count and openness: 1 is closed with one
        // island, 2 closed with two, 3 open with one and 4 open with two.
        ZoneSpec r{"random " + std::to_string(seed), test::RandomPoints(14, 32, 50, seed), {}, {}};
        r.islands.push_back(Square(-12, -6, -4, 4));
        if (seed % 2 == 0)
            r.islands.push_back(Square(6, 2, 14, 9));
        if (seed >= 3)
            r.open = {2, 3};
        z.push_back(r);
    }
    return z;
}

// The zone's arrays as the entry builds them.
struct Arrays {
    std::vector<int> counts, kinds, tags;
    std::vector<ContElem> elems;
    // The set only points into these vectors, so it is valid while this object lives and its
    // vectors are not resized. A copied Arrays needs its own call to set().
    ContSet set() { return {static_cast<int>(counts.size()), counts.data(), kinds.data(), elems.data()}; }
};

// The outline is added before the islands, so counts[0] and the first tags belong to it;
// CloseShortOpenRuns is given just that part.
Arrays ArraysOf(const ZoneRegion& region, const PocketParams& prm)
{
    Arrays a;
    auto add = [&](const ZonePolygon& p, bool island) {
        // Lines join consecutive points, so the polygon must repeat its first point at the end to
        // close: a rectangle has 5 points and gives 4 lines.
        a.counts.push_back(p.pointCount - 1);
        for (int i = 1; i < p.pointCount; ++i) {
            a.kinds.push_back(kKindLine);
            a.elems.push_back(ContElem::Line(p.points[i - 1], p.points[i]));
            // Islands have no open sides, so their elements are all tagged as walls.
            a.tags.push_back(island ? 1 : p.tags[i - 1]);
        }
    };
    add(*region.outerPolygon, false);
    for (int i = 0; i < region.islandCount; ++i)
        add(*region.islands[i], true);
    CloseShortOpenRuns(prm, a.counts[0], a.kinds.data(), a.elems.data(), a.tags.data());
    return a;
}

// Chords of the zone in zone coordinates, computed the way the pipeline does.
std::vector<std::pair<Pnt, Pnt>> ZoneChords(int direction, const PocketParams& prm, Arrays a)
{
    // Works on the by-value copy of the arrays, because the steps below change them in place and
    // the caller still needs its zone unrotated and untransformed.
    ContSet set = a.set();
    bool open = false;
    for (int i = 0; i < a.counts[0]; ++i)
        open = open || a.tags[i] == 0;
    if (open) {
        RotateContToOpenStart(a.counts[0], a.kinds.data(), a.elems.data(), a.tags.data());
        CloseShortOpenRuns(prm, a.counts[0], a.kinds.data(), a.elems.data(), a.tags.data());
    }
    Pnt q, r;
    if (ChooseStartPnt(direction, open, prm, set, a.tags.data(), q, r) != 0)
        return {};
    double fwd[16], inv[16];
    // Direction 1 scans along y and direction 0 along x; r becomes the origin of the scan frame.
    MakeScanFrame({0, 0}, direction == 1 ? Pnt{0, 1} : Pnt{1, 0}, r, fwd, inv);
    TransformConts(set, fwd);
    ChordSet ch;
    PathStart start;
    if (CalcScanChords(open, prm, set, ch, start) != 0)
        return {};
    std::vector<std::pair<Pnt, Pnt>> out;
    for (int i = 0; i < ch.count(); ++i) {
        // A chord is listed once under each of its ends. Taking it only at the lower index gives
        // one entry: ends 2 and 5 are joined at 2 and skipped at 5.
        if (ch.ends[i].partner < i)
            continue;
        Pnt a0, b0;
        // The moves are in zone coordinates, so both ends go back through the inverse frame before
        // they can be compared.
        TransformPnt(ch.pnt(i), inv, a0);
        TransformPnt(ch.pnt(ch.ends[i].partner), inv, b0);
        out.push_back({a0, b0});
    }
    return out;
}

// A tag describes the move that arrives at its point. kTagLift is not listed although a chain's
// last pass can carry it, so the chord count looks at moves of every tag instead.
bool IsCutting(int tag)
{
    return tag == kTagCut || tag == kTagLink || tag == kTagFarLink || tag == kTagContourCut ||
           tag == kTagContourEntry || tag == kTagContourPrePoint;
}

// Asked of the point a move starts from: after one of these tags the next move need not stay
// inside the zone, even if its own tag is a cutting one.
bool AfterLift(int tag)
{
    return tag == kTagLift || tag == kTagLiftAfterEscape || tag == kTagContourLift || tag == kTagEscape ||
           tag == kTagEscapeBeforeEntry || tag == kTagBeforeConnect || tag == kTagBeforeConnectEscaped ||
           tag == kTagReposition || tag == kTagOpenApproach;
}

// Where p lies: 1 inside the zone, 0 on its boundary (within 1e-6), -1 outside.
int ZonePlace(Pnt p, ContSet set)
{
    int place = 1;
    for (int c = 0; c < set.n; ++c) {
        int s = set.start(c), m = set.size(c);
        int code = 0, index = 0;
        Pnt near;
        double d = 0.0;
        GetNearestContPnt(p, m, set.kinds + s, set.elems + s, code, index, near, d);
        // Distance is tested before location, so points within 1e-6 of a contour count as on it.
        // The loop then goes on, since a point on one contour may still lie outside the zone by
        // another.
        if (d <= 1e-6) {
            place = 0;
            continue;
        }
        int loc = LocatePntInCont(p, m, set.kinds + s, set.elems + s);
        // Code 0 means inside and 1 outside: a point has to be inside the outline and outside each
        // island. In the annulus, (30, 30) passes the outline but fails at the island from 20 to
        // 40.
        if (c == 0 ? loc != 0 : loc != 1)
            return -1;
    }
    return place;
}

TEST(PocketPath, ZoneTableProperties)
{
    const double slope = std::tan(0.1);
    for (const ZoneSpec& zs : Zones()) {
        for (double pitch : {2.5, 4.0}) {
            // The low bit of the cell is the direction and the upper two cells add shortcuts, so 0
            // to 3 run through each combination.
            for (int cell = 0; cell < 4; ++cell) {
                const int direction = cell % 2;
                const bool shortcut = cell >= 2;
                SCOPED_TRACE(zs.name + " pitch " + std::to_string(pitch) + " direction " + std::to_string(direction) +
                             (shortcut ? " with shortcuts" : ""));
                ZonePathParams zp = Params(pitch, direction);
                zp.shortcutFlag = shortcut ? 1 : 0;
                zp.shortcutLength = 1.0;
                const PocketParams prm = PocketParamsOf(zp);
                auto region = Region(zs);
                Arrays a = ArraysOf(*region, prm);
                // Copied before the path is calculated, since that call gets pointers into a. The
                // checks below need the zone as it was, in its own coordinates.
                Arrays original = a;
                Pnt q, r;
                PathBuffer moves;
                ContSet set = a.set();
                ASSERT_EQ(CalcPocketPath(direction, prm, set, a.tags.data(), q, r, moves), 0);
                ASSERT_GT(moves.count(), 0);
                auto m = test::MovePnts(moves);
                ContSet zone = original.set();

                // Cutting moves at the zone height stay in the zone and cross no contour.
                for (std::size_t i = 1; i < m.size(); ++i) {
                    // Moves that start at a lift or at a ramp point are left out, because these
                    // two checks only concern cutting from point to point at the zone height.
                    if (!IsCutting(m[i].tag) || AfterLift(m[i - 1].tag) || m[i - 1].code == kMoveRamp)
                        continue;
                    Pnt p0{m[i - 1].x, m[i - 1].y}, p1{m[i].x, m[i].y};
                    EXPECT_GE(ZonePlace(p1, zone), 0) << i << " tag " << m[i].tag << " at " << p1.x << "," << p1.y;
                    // An end inside the zone is not enough: in the L a straight move between two
                    // arms could have both ends inside and still cut through the corner.
                    EXPECT_EQ(SegCrossesConts(p0, p1, zone), 0) << i << " tag " << m[i].tag;
                }
                // Ramps descend at the ramp angle and reach the zone's height.
                for (std::size_t i = 0; i < m.size(); ++i) {
                    if (m[i].code != kMoveRamp)
                        continue;
                    // A ramp may take several points; only the last of a run has to be at height
                    // 0, measured from LevelZ.
                    if (i + 1 == m.size() || m[i + 1].code != kMoveRamp) {
                        EXPECT_EQ(m[i].h, 0.0) << i;
                    }
                    if (i == 0 || m[i - 1].code != kMoveRamp)
                        continue;
                    double drop = m[i - 1].h - m[i].h;
                    double run = std::hypot(m[i].x - m[i - 1].x, m[i].y - m[i - 1].y);
                    // Level moves within a ramp are allowed. Otherwise the drop follows from the
                    // length: a run of 10 descends 10 * tan(0.1), about 1.003.
                    if (drop != 0.0) {
                        EXPECT_NEAR(drop, run * slope, 1e-9) << i;
                    }
                }
                // Every chord is passed from one end to the other exactly once (whatever the
                // tag: the last pass of a chain carries the lift's). Shortcuts shorten passes.
                std::vector<std::pair<Pnt, Pnt>> chords;
                if (!shortcut)
                    chords = ZoneChords(direction, prm, original);
                for (const auto& [c0, c1] : chords) {
                    if (PntDist(c0, c1) < 1e-6)
                        continue;
                    int passes = 0;
                    for (std::size_t i = 1; i < m.size(); ++i) {
                        Pnt p0{m[i - 1].x, m[i - 1].y}, p1{m[i].x, m[i].y};
                        // A pass may run either way along its chord. The 1e-9 allows for the
                        // rounding of the trip into the scan frame and back.
                        bool same = (PntDist(p0, c0) < 1e-9 && PntDist(p1, c1) < 1e-9) ||
                                    (PntDist(p0, c1) < 1e-9 && PntDist(p1, c0) < 1e-9);
                        passes += same;
                    }
                    // A chord along an open side coincides with the boundary link that
                    // can run over it as well.
                    const bool onBoundary = ZonePlace(0.5 * (c0 + c1), zone) == 0;
                    // The midpoint decides, since a chord's ends lie on contours in any case; at
                    // the middle only a chord that runs along a contour is on the boundary.
                    if (onBoundary) {
                        EXPECT_GE(passes, 1) << c0.x << "," << c0.y << " - " << c1.x << "," << c1.y;
                    } else {
                        EXPECT_EQ(passes, 1) << c0.x << "," << c0.y << " - " << c1.x << "," << c1.y;
                    }
                }
                // The entry writes the same moves as coded points.
                auto pair = NewPathPntListPair(100);
                ASSERT_EQ(CreateZonePocketPath(zp, *region, *pair), 0);
                const PathPntList& list = *pair->first;
                const bool approach = PntDist(q, r) > kDegenerate;
                // When q and r differ, the entry puts an approach point ahead of the moves, so the
                // list is one longer and move i sits at index i + 1.
                ASSERT_EQ(list.count, moves.count() + (approach ? 1 : 0));
                if (approach) {
                    EXPECT_EQ(list.codes[0], 10);
                    EXPECT_EQ(list.points[2], zp.levelZ);
                }
                for (int i = 0; i < moves.count(); ++i) {
                    int at = i + (approach ? 1 : 0);
                    int expected = PathPointCode(m[i].tag);
                    // Without an approach point the first move opens the path itself, so its code
                    // depends on whether it starts a ramp and not on the usual table.
                    if (i == 0 && !approach)
                        expected = m[i].tag == kTagRamp ? 20 : 10;
                    EXPECT_EQ(list.codes[at], expected) << i;
                    EXPECT_EQ(list.points[3 * at], m[i].x);
                    // Coordinates are packed as x, y, z per point, and a move's h is relative: h
                    // 1.5 over LevelZ -3 is written as -1.5.
                    EXPECT_EQ(list.points[3 * at + 2], zp.levelZ + m[i].h);
                }
            }
        }
    }
}

TEST(PocketPath, EntryChecks)
{
    ZoneSpec closed{"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {}};
    ZoneSpec open = closed;
    open.open = {0};
    struct Case {
        const char* name;
        ZoneSpec zone;
        double tool, slant;
        int status;
    };
    // The ramp angle 0.001 is refused for the closed pocket but accepted for the open zone, which
    // can be entered from its side; at 0.00001 the open zone fails too, with a different status.
    const Case cases[] = {
        {"tool below 0.002", closed, 0.001, 0.1, kZonePathBadTool},
        {"closed pocket, ramp angle 0.001", closed, 6.0, 0.001, kZonePathNoRamp},
        {"open zone, ramp angle 0.001", open, 6.0, 0.001, kZonePathOk},
        {"open zone, ramp angle 0.00001", open, 6.0, 0.00001, kZonePathFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZonePathParams zp = Params(3.0, 0);
        zp.toolDiameter = c.tool;
        zp.slantAngleRad = c.slant;
        auto pair = NewPathPntListPair(100);
        // A marker point with code 7 goes in first. It shows that a refused call leaves the list
        // as it was, and that a successful one appends after existing points instead of
        // overwriting them.
        ASSERT_EQ(AddPathPntToPair(*pair, 7, 1, 2, 3), 0);
        EXPECT_EQ(CreateZonePocketPath(zp, *Region(c.zone), *pair), c.status);
        if (c.status != 0) {
            EXPECT_EQ(pair->first->count, 1); // nothing appended
        }
        EXPECT_EQ(pair->first->codes[0], 7);
    }
}

TEST(PocketPath, RampHeightAndFirstMoves)
{
    // A closed zone: the first point is a ramp point 1.5 above LevelZ -3; the first zigzag
    // move (the reposition to the start chord's midpoint) is written as a link.
    ZonePathParams zp = Params(4.0, 0);
    ZoneSpec closed{"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {}};
    auto pair = NewPathPntListPair(100);
    ASSERT_EQ(CreateZonePocketPath(zp, *Region(closed), *pair), 0);
    const PathPntList& l = *pair->first;
    EXPECT_EQ(l.codes[0], 20);
    EXPECT_NEAR(l.points[2], -1.5, 1e-12);
    int firstFlat = 0;
    // Counts the leading ramp points, so the last of them is at firstFlat - 1 and has to be
    // exactly at LevelZ.
    while (l.codes[firstFlat] == 20)
        ++firstFlat;
    EXPECT_EQ(l.points[3 * (firstFlat - 1) + 2], -3.0);
    EXPECT_EQ(l.codes[firstFlat], 1);

    // An open zone: the approach point (code 10), then the first move keeps code 0.
    ZoneSpec open = closed;
    open.open = {0};
    // Starts with room for two points only, so writing the path has to enlarge the list on the
    // way.
    pair = NewPathPntListPair(2);
    ASSERT_EQ(CreateZonePocketPath(zp, *Region(open), *pair), 0);
    EXPECT_EQ(pair->first->codes[0], 10);
    EXPECT_EQ(pair->first->codes[1], 0);
    EXPECT_GE(pair->first->capacity, pair->first->count);
}

// The roughing makes the paths of closed zones ahead of the trace, wherever the tool stands:
// a zone that says its path does not depend on the base point must give the same points from
// any; an open zone chooses its approach by it, and says so.
TEST(PocketPath, AClosedZoneSaysItsPathIsTheSameFromAnyBasePoint)
{
    struct Case {
        const char* name;
        ZoneSpec zone;
        bool basePointUsed;
    };
    const Case cases[] = {
        {"closed rectangle", {"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {}}, false},
        {"closed L", {"L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}, {}, {}}, false},
        {"open rectangle", {"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> points[2];
        std::vector<int> codes[2];
        // The two base points lie beyond opposite corners of the zones, so an approach that
        // follows the base point has to differ between them.
        const Pnt bases[2] = {{-30, -30}, {130, 70}};
        for (int k = 0; k < 2; ++k) {
            ZonePathParams zp = Params(4.0, 0);
            zp.basePoint = bases[k];
            auto pair = NewPathPntListPair(100);
            // Starts as the opposite of the expected answer, so a call that never wrote the flag
            // would fail the check.
            bool used = !c.basePointUsed;
            ASSERT_EQ(CreateZonePocketPath(zp, *Region(c.zone), *pair, &used), 0);
            EXPECT_EQ(used, c.basePointUsed);
            const PathPntList& l = *pair->first;
            // Only the first count entries are path points; the vectors may be longer because they
            // are sized ahead.
            points[k].assign(l.points.begin(), l.points.begin() + 3 * l.count);
            codes[k].assign(l.codes.begin(), l.codes.begin() + l.count);
        }
        if (!c.basePointUsed) {
            EXPECT_EQ(points[0], points[1]); // EXACT
            EXPECT_EQ(codes[0], codes[1]);
        } else {
            EXPECT_NE(points[0], points[1]) << "the approach does not follow the base point";
        }
    }
}

TEST(PocketPath, PointListGrowth)
{
    struct Case {
        int capacity, grown;
    };
    // Below a capacity of 5 the list grows to 50, and from 5 on it doubles; 4 and 5 stand on
    // either side of that change.
    const Case cases[] = {{0, 50}, {4, 50}, {5, 10}, {100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        auto list = NewPathPntList(c.capacity);
        // Adds one point more than fits, so the last one forces a single growth. At capacity 5 the
        // sixth point lands at index 5, with its y of 10 at points[16].
        for (int i = 0; i <= c.capacity; ++i)
            ASSERT_EQ(AddPathPnt(*list, i, i, 2.0 * i, -1.0), 0);
        EXPECT_EQ(list->capacity, c.grown);
        ASSERT_EQ(list->count, c.capacity + 1);
        EXPECT_EQ(list->codes[c.capacity], c.capacity);
        EXPECT_EQ(list->points[3 * c.capacity + 1], 2.0 * c.capacity);
    }
}

TEST(PocketPath, ScanFrameRoundTrip)
{
    double fwd[16], inv[16];
    ASSERT_EQ(MakeScanFrame({0, 0}, {0, 1}, {10, 5}, fwd, inv), 0);
    Pnt p, back;
    // The x axis of the frame runs from the first point to the second and its origin is the third:
    // (10, 8) is 3 along y from (10, 5), so it becomes (3, 0).
    TransformPnt({10, 8}, fwd, p);
    EXPECT_NEAR(p.x, 3.0, 1e-15);
    EXPECT_NEAR(p.y, 0.0, 1e-15);
    TransformPnt(p, inv, back);
    EXPECT_EQ(back.x, 10.0);
    EXPECT_EQ(back.y, 8.0);
    // Two equal points give no direction for the axis.
    EXPECT_EQ(MakeScanFrame({0, 0}, {0, 0}, {10, 5}, fwd, inv), -10);
}

// Moves of the closed 100 x 40 rectangle at pitch 4.
std::vector<test::MovePnt> RectanglePath(int direction)
{
    ZonePathParams zp = Params(4.0, direction);
    PocketParams prm = PocketParamsOf(zp);
    ZoneSpec closed{"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}, {}};
    Arrays a = ArraysOf(*Region(closed), prm);
    ContSet set = a.set();
    Pnt q, r;
    PathBuffer buf;
    // A fatal assertion needs a function that returns void, so a failure here is only recorded and
    // the moves are still returned.
    EXPECT_EQ(CalcPocketPath(direction, prm, set, a.tags.data(), q, r, buf), 0);
    return test::MovePnts(buf);
}

TEST(PocketPath, LiftAndReentryOverACutChord)
{
    // Passes along y in the 100 x 40 rectangle, entered at the middle of the bottom edge: the
    // chain up to x = 98 ends with a lift, and the tool comes back in over the cut chord at
    // x = 18, one diameter in from its end, to cut on towards x = 2.
    auto m = RectanglePath(1);
    std::size_t i = 0;
    while (i < m.size() && m[i].tag != kTagConnect)
        ++i;
    ASSERT_LT(i + 1, m.size());
    EXPECT_EQ(m[i - 1].tag, kTagLift);
    // The passes lie 4 apart from the entry at x = 50, so 98 is 50 + 12 * 4 and 18 is 50 - 8 * 4.
    // The y of 6 is the tool diameter above the edge at 0.
    EXPECT_NEAR(m[i].x, 18.0, 1e-9);
    EXPECT_NEAR(m[i].y, 6.0, 1e-9);
    EXPECT_EQ(m[i + 1].tag, kTagCut);
    EXPECT_NEAR(m[i + 1].y, 0.0, 1e-9);
}

TEST(PocketPath, RectangleZigzagAlternatesWithAdjacentLinks)
{
    auto m = RectanglePath(0);
    int lastSign = 0, passes = 0;
    for (std::size_t i = 1; i < m.size(); ++i) {
        double dx = m[i].x - m[i - 1].x, dy = m[i].y - m[i - 1].y;
        // Only passes over nearly the whole width of 100 count, which leaves out shorter cuts.
        // lastSign starts at 0, so the first pass may go either way.
        if (m[i].tag == kTagCut && std::fabs(dx) > 90.0) {
            int sign = dx > 0 ? 1 : -1;
            EXPECT_NE(sign, lastSign) << i;
            lastSign = sign;
            ++passes;
        }
        if (m[i].tag == kTagLink && m[i - 1].tag == kTagCut && std::fabs(dx) > 90.0) {
            EXPECT_EQ(dx, 0.0) << i;
            EXPECT_LE(std::fabs(dy), 4.0 + 1e-9) << i;
        }
    }
    // A lower bound, not an exact count, because a full-width pass tagged as a lift is not
    // counted.
    EXPECT_GE(passes, 9);
}

} // namespace
} // namespace contour
