/*
 * Checks the geometry of the facing and pin-hole paths against fixed coordinates and general
 * properties, without dialogs, documents or files. Two builders, one for facing and one for holes,
 * fill in a complete set of conditions, and each test changes the few values it is about. The
 * paths come back as lines of points or as elements with a mode code, and the tests pick elements
 * by code to look at cutting passes, descents and links separately. Conditions that could never
 * finish must give a null path.
 */
#include "app/output/QuickOperationPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct XY {
    double x, y;
};

std::vector<XY> Points(const TPMPntsLine& line)
{
    std::vector<XY> out;
    // The count is held at 0 or above, because a negative one turned into an unsigned size would
    // ask for an enormous block of memory.
    out.reserve(static_cast<std::size_t>(std::max(line.GetPointNumber(), 0)));
    for (int i = 0; i < line.GetPointNumber(); ++i)
        out.push_back({line[i].x, line[i].y});
    return out;
}

// Compares only the first count points, so a test can check how a long pattern starts. The wanted
// list must hold at least that many.
void ExpectPoints(const TPMPntsLine& line, const std::vector<XY>& want, std::size_t count)
{
    const auto got = Points(line);
    ASSERT_GE(got.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

// The conditions are filled in by position: the third value is the step down, the fourth the step
// over. Direction 0 runs counter-clockwise and starts along x, 1 runs clockwise and starts along
// y.
CCutFacePath Facing(double x, double y, double stepOver, int direction = 0)
{
    CCutFacePath f;
    f.sizeX = x, f.sizeY = y, f.direction = direction;
    f.cond = {600.0, 8000, 0.3, stepOver};
    f.tool.diameter = 6.0;
    return f;
}

// Projects p onto the line through a and b and clamps the foot to the segment. For p (5, 3) and a
// segment from (0, 0) to (10, 0), t is 50 / 100 = 0.5 and the distance 3. A segment without length
// gives t = 0, which is the distance to a.
double SegmentDistance(XY p, XY a, XY b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The pointers lead into the path itself, so the path must outlive the result and must not be
// changed meanwhile.
std::vector<const TPMCLPathElm*> WithCode(const TPMCLPath& path, int code)
{
    std::vector<const TPMCLPathElm*> out;
    for (int i = 0; i < path.GetSize(); ++i)
        if (path.GetElm(i).GetElmMode() == code)
            out.push_back(&path.GetElm(i));
    return out;
}

// Starts from the first point, so the line must not be empty.
double MinZ(const TPMPntsLine& l)
{
    double z = l[0].z;
    for (int i = 1; i < l.GetPointNumber(); ++i)
        z = std::min(z, l[i].z);
    return z;
}

} // namespace

TEST(CutFacePattern, CounterClockwiseSpiralRunsInwardLegByLeg)
{
    // The first round follows the edge and stops at (0, 10), one step over short of the start.
    // From then on each leg runs half a step over, 5, past the line of the next one and a short
    // diagonal joins them: y = 10 is followed to x = 95, then (90, 5) starts the climb along x =
    // 90. Each round lies 10 further in.
    const std::vector<XY> want = {{0, 0},   {100, 0}, {100, 60}, {0, 60},  {0, 10},  {95, 10}, {90, 5},  {90, 55},
                                  {95, 50}, {5, 50},  {10, 55},  {10, 15}, {5, 20},  {85, 20}, {80, 15}, {80, 45},
                                  {85, 40}, {15, 40}, {20, 45},  {20, 25}, {15, 30}, {75, 30}, {70, 25}};
    const TPMPntsLine line = Facing(100, 60, 10).BuildPattern();
    EXPECT_EQ(line.GetPointNumber(), static_cast<int>(want.size()));
    ExpectPoints(line, want, want.size());
}

TEST(CutFacePattern, ClockwiseStartsAlongY)
{
    ExpectPoints(Facing(100, 60, 10, 1).BuildPattern(), {{0, 0}, {0, 60}, {100, 60}, {100, 0}, {10, 0}, {10, 55}}, 6);
}

TEST(CutFacePattern, StepOverBeyondTheFirstEdgesSideGivesOneRectangle)
{
    struct Case {
        double x, y, s;
        int dir;
        std::vector<XY> want;
    };
    // The step over is measured against the side across the first edge: 61 against y = 60 for
    // direction 0, 51 against x = 50 for direction 1. No second round fits, and the rectangle
    // stays open, without a return to its start.
    const Case cases[] = {
        {100, 60, 61, 0, {{0, 0}, {100, 0}, {100, 60}, {0, 60}}},
        {50, 100, 51, 1, {{0, 0}, {0, 100}, {50, 100}, {50, 0}}},
    };
    for (const Case& c : cases) {
        const TPMPntsLine line = Facing(c.x, c.y, c.s, c.dir).BuildPattern();
        EXPECT_EQ(line.GetPointNumber(), 4);
        ExpectPoints(line, c.want, 4);
    }
}

TEST(CutFacePattern, EveryPointOfTheAreaLiesWithinHalfAStepOver)
{
    struct Size {
        double x, y;
    };
    // The size 12.5 x 9 with a step over of 10 also covers the single rectangle: in direction 0
    // its middle lies 4.5 from the nearest leg, within the allowed 5.
    for (const Size size : {Size{100, 60}, Size{37, 23}, Size{20, 80}, Size{55, 55}, Size{12.5, 9}})
        for (const double s : {3.0, 7.5, 10.0})
            for (const int dir : {0, 1}) {
                const auto pts = Points(Facing(size.x, size.y, s, dir).BuildPattern());
                // For each grid point the nearest leg is searched, and worst keeps the largest of
                // these distances. More than half a step over would mean a strip that two
                // neighbouring legs leave between them.
                double worst = 0.0;
                for (double x = 0; x <= size.x + 1e-9; x += 0.25)
                    for (double y = 0; y <= size.y + 1e-9; y += 0.25) {
                        double best = 1e300;
                        for (std::size_t i = 1; i < pts.size(); ++i)
                            best = std::min(best, SegmentDistance({x, y}, pts[i - 1], pts[i]));
                        worst = std::max(worst, best);
                    }
                EXPECT_LE(worst, s / 2 + 1e-9)
                    << size.x << " x " << size.y << " step over " << s << " direction " << dir;
            }
}

TEST(CutFacePath, DepthPassesAndDescentHeights)
{
    struct Case {
        double depth, step, r;
        std::vector<double> passes;
    };
    // The first pass runs at the surface and the last one is shortened to end at the depth: 1.0 by
    // 0.3 ends with a step of 0.1. With 0.9 rounding must not add a fifth pass, and depth 0 still
    // gives one. The corner radius lifts every height, so 0.5 deep with radius 0.5 runs at 0.5 and
    // 0.0.
    const Case cases[] = {
        {1.0, 0.3, 0.0, {0.0, -0.3, -0.6, -0.9, -1.0}},
        {0.9, 0.3, 0.0, {0.0, -0.3, -0.6, -0.9}},
        {0.0, 0.3, 0.0, {0.0}},
        {0.5, 0.5, 0.5, {0.5, 0.0}},
    };
    for (const Case& c : cases) {
        CCutFacePath f = Facing(100, 60, 10);
        f.depth = c.depth, f.cond.stepDown = c.step, f.tool.cornerRadius = c.r;
        const auto path = f.BuildPath();
        ASSERT_NE(path, nullptr);
        const auto passes = WithCode(*path, 550);
        ASSERT_EQ(passes.size(), c.passes.size()) << "depth " << c.depth;
        for (std::size_t i = 0; i < passes.size(); ++i)
            for (int k = 0; k < passes[i]->GetPointNumber(); ++k)
                ASSERT_NEAR((*passes[i])[k].z, c.passes[i], 1e-9);
        const auto descents = WithCode(*path, 401);
        ASSERT_EQ(descents.size(), c.passes.size());
        // Only the first descent comes from the start height, 10 above the radius. The later ones
        // begin at the clearance height, 1 above it.
        EXPECT_NEAR(descents[0]->GetFirst().z, c.r + 10.0, 1e-9);
        for (std::size_t i = 1; i < descents.size(); ++i)
            EXPECT_NEAR(descents[i]->GetFirst().z, c.r + 1.0, 1e-9);
        EXPECT_NEAR(path->GetClearanceZ(), c.r + 1.0, 1e-12);
        EXPECT_NEAR(path->GetFromPoint().z, c.r + 10.0, 1e-12);
        // The path is one continuous move: links close every gap.
        EXPECT_TRUE(path->IsConect(1e-12));
    }
}

TEST(CutFacePath, ApproachIsAFiveDegreeRampOnALongFirstEdgeAndAPlungeOnAShortOne)
{
    struct Case {
        double x, y, step;
        int dir;
        XY top;
        double topZ;
    };
    const double z0 = -1.5;
    // At five degrees a ramp rises 1.7498 over a length of 20, so a step of 0.5 starts 20 × 0.5 /
    // 1.7498 = 5.715 from the corner. The step of 2.0 is more than 1.7498 and is divided by twice
    // that, which puts its start at 11.43 and makes the ramp steeper. An edge of 15 is too short
    // and gets a plunge straight above the corner.
    const Case cases[] = {
        {30, 60, 0.5, 0, {20 * 0.5 / 1.7498, 0}, z0 + 0.5},
        {60, 30, 0.5, 1, {0, 20 * 0.5 / 1.7498}, z0 + 0.5},
        {15, 60, 0.5, 0, {0, 0}, z0 + 0.5},
        {100, 60, 2.0, 0, {20 * 2.0 / 3.4996, 0}, z0 + 2.0},
    };
    for (const Case& c : cases) {
        CCutFacePath f = Facing(c.x, c.y, 10, c.dir);
        f.cond.stepDown = c.step;
        const TPMPntsLine a = f.MakeApproach(0, z0);
        ASSERT_EQ(a.GetPointNumber(), 2);
        EXPECT_NEAR(a[0].x, c.top.x, 1e-9);
        EXPECT_NEAR(a[0].y, c.top.y, 1e-9);
        EXPECT_NEAR(a[0].z, c.topZ, 1e-9);
        EXPECT_NEAR(a[1].x, 0.0, 1e-12);
        EXPECT_NEAR(a[1].y, 0.0, 1e-12);
        EXPECT_NEAR(a[1].z, z0, 1e-12);
    }
    // A later pass whose ramp top would rise over the clearance height starts there.
    CCutFacePath f = Facing(100, 60, 10);
    // The ramp would start at 0.0 + 1.5, but with radius 0 the clearance height is 1.0, so the top
    // is cut off there.
    f.cond.stepDown = 1.5;
    EXPECT_NEAR(f.MakeApproach(1, 0.0)[0].z, 1.0, 1e-9);
}

TEST(CutFacePath, ZeroPitchConditionIsRefused)
{
    // With a step over of 0 the spiral would never move inward, and with a step down of 0 the
    // passes below would never reach the depth of 1.0. Both must be refused before any loop
    // starts.
    CCutFacePath f = Facing(100, 60, 0.0);
    EXPECT_EQ(f.BuildPath(), nullptr);
    f = Facing(100, 60, 10);
    f.cond.stepDown = 0.0;
    f.depth = 1.0;
    EXPECT_EQ(f.BuildPath(), nullptr);
}

namespace {

CMakeHolePath Holes(double depth, double step, int count = 2, int direction = 0)
{
    CMakeHolePath h;
    h.tool.diameter = 3.0;
    h.cond = {300.0, 9000, step, 0.5};
    h.pinDiameter = 6.0, h.adjustment = -0.1;
    h.depth = depth, h.holeCount = count, h.direction = direction;
    h.hx = 20, h.hy = 15;
    return h;
}

// Signed area in plan: positive for counter-clockwise.
double PlanArea(const TPMPntsLine& l, int from, int to)
{
    double a = 0.0;
    // Adds up the pairs within from and to - 1 and does not join the last point to the first. For
    // an open arc this is the area swept as seen from the origin, so its sign tells the turn only
    // when the hole is centred there.
    for (int i = from; i + 1 < to; ++i)
        a += l[i].x * l[i + 1].y - l[i + 1].x * l[i].y;
    return a / 2.0;
}

} // namespace

TEST(MakeHolePath, RadiiFromToolAndPin)
{
    const CMakeHolePath h = Holes(5, 2);
    // The tool centre runs at (6.0 - 0.1 - 3.0) / 2 = 1.45: the pin with its adjustment, less the
    // tool, halved.
    EXPECT_NEAR(h.OuterRadius(), 1.45, 1e-12);
    EXPECT_NEAR(h.InnerRadius(), 0.6, 1e-12);
}

TEST(MakeHolePath, CentresInCuttingOrder)
{
    struct Case {
        int count;
        std::vector<XY> want;
    };
    // hx and hy are distances from the middle, so the holes lie at plus and minus these values.
    // Two holes share x = 20; four go counter-clockwise from (-20, 15).
    const Case cases[] = {{2, {{20, 15}, {20, -15}}}, {4, {{-20, 15}, {-20, -15}, {20, -15}, {20, 15}}}};
    for (const Case& c : cases) {
        const auto centres = Holes(5, 2, c.count).HoleCentres();
        ASSERT_EQ(centres.size(), c.want.size());
        for (std::size_t i = 0; i < centres.size(); ++i) {
            EXPECT_EQ(centres[i].x, c.want[i].x);
            EXPECT_EQ(centres[i].y, c.want[i].y);
        }
    }
}

TEST(MakeHolePath, LevelsDescendByTheStepDownAndAreLinkedFlat)
{
    struct Case {
        double depth;
        std::vector<double> levels;
    };
    // A depth of 5 by 2 ends with a shortened level. The 0.004 left over at 4.004 is too little
    // for a level of its own and is not cut.
    const Case cases[] = {{5.0, {-2, -4, -5}}, {4.0, {-2, -4}}, {4.004, {-2, -4}}, {1.0, {-1}}};
    for (const Case& c : cases) {
        const CMakeHolePath h = Holes(c.depth, 2.0);
        TPMCLPath one;
        h.MakeHole({20, 15, 0}, one);
        ASSERT_EQ(one.GetSize(), static_cast<int>(c.levels.size())) << "depth " << c.depth;
        double top = 0.0;
        for (int i = 0; i < one.GetSize(); ++i) {
            const TPMCLPathElm& level = one.GetElm(i);
            EXPECT_NEAR(MinZ(level), c.levels[i], 1e-9);
            // Each level comes down from where the previous one ended.
            EXPECT_NEAR(level.GetFirst().z, top, 1e-6);
            EXPECT_NEAR(level.GetLast().z, c.levels[i], 1e-9);
            top = c.levels[i];
            // The finishing turn lies on the outer radius.
            EXPECT_NEAR(std::hypot(level.GetLast().x - 20, level.GetLast().y - 15), 1.45, 1e-6);
        }

        const auto path = Holes(c.depth, 2.0, 4).BuildHelicalPath();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(WithCode(*path, 550).size(), 4 * c.levels.size());
        const auto links = WithCode(*path, 521);
        // Links of this code join the levels within a hole, one fewer than there are levels, so a
        // hole with a single level has none. The way from hole to hole is not counted here.
        EXPECT_EQ(links.size(), 4 * (c.levels.size() - 1));
        for (const TPMCLPathElm* link : links) {
            ASSERT_EQ(link->GetPointNumber(), 2);
            EXPECT_EQ(link->GetFirst().z, link->GetLast().z);
        }
        EXPECT_TRUE(path->IsConect(1e-12));
    }
}

TEST(MakeHolePath, DirectionTurnsEveryPartTheOtherWay)
{
    for (const int dir : {0, 1}) {
        TPMCLPath one;
        // Depth and step down are both 2, so the hole has one level, and its centre at the origin
        // is what PlanArea needs.
        Holes(2, 2, 2, dir).MakeHole({0, 0, 0}, one);
        ASSERT_EQ(one.GetSize(), 1);
        const TPMCLPathElm& level = one.GetElm(0);
        const int n = level.GetPointNumber();
        // The helix opens the level, the finishing turn closes it.
        const double helix = PlanArea(level, 0, n / 4);
        // The first and the last quarter of the points stand for the helix and the finishing turn.
        // Direction 0 is clockwise here, the other way round than in facing.
        const double finish = PlanArea(level, 3 * n / 4, n);
        if (dir == 0) {
            EXPECT_LT(helix, 0.0);
            EXPECT_LT(finish, 0.0);
        } else {
            EXPECT_GT(helix, 0.0);
            EXPECT_GT(finish, 0.0);
        }
    }
}

TEST(MakeHolePath, ZeroPitchConditionIsRefused)
{
    EXPECT_EQ(Holes(5, 0.0).BuildHelicalPath(), nullptr);
}
