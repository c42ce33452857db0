#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtTangent.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void expectAt(const SpCoord3& p, double x, double y, double z = 0)
{
    EXPECT_NEAR(p.xcd(), x, 1e-6);
    EXPECT_NEAR(p.ycd(), y, 1e-6);
    EXPECT_NEAR(p.zcd(), z, 1e-6);
}

/// The line's distance from the centre, in the plane z = const.
double distanceFromLine(PmLine* line, const SpCoord3& c)
{
    const SpCoord3 s = line->startP();
    const SpCoord3 e = line->endP();
    const double dx = e.xcd() - s.xcd();
    const double dy = e.ycd() - s.ycd();
    return std::fabs(dx * (c.ycd() - s.ycd()) - dy * (c.xcd() - s.xcd())) / std::hypot(dx, dy);
}

/// A tool run on held elements, its line held.
struct TangentRun {
    GtTangent* tool;
    PmLine* line;
    explicit TangentRun(GtTangent* t) : tool(held(t)), line(t->getLine())
    {
        if (line != nullptr)
            line->ref();
    }
    ~TangentRun()
    {
        if (line != nullptr)
            line->unref();
        tool->unref();
    }
};

} // namespace

TEST(GtTangent, TwoPointsGiveTheLineFromTheFirst)
{
    SpCoord3 a(1, 2, 3);
    auto* b = held(new PmPoint(SpCoord3(4, 5, 6)));
    SpCoord3 pick(4, 5, 6);
    TangentRun r(new GtTangent(a, b, pick));
    ASSERT_EQ(r.tool->isFound(), 1);
    expectAt(r.line->startP(), 1, 2, 3);
    expectAt(r.line->endP(), 4, 5, 6);
    b->unref();
    auto* idle = held(new GtTangent());
    EXPECT_EQ(idle->isFound(), 2);
    idle->unref();
}

TEST(GtTangent, PointAndCircleTouchesOnThePickedSide)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    auto* point = held(new PmPoint(SpCoord3(2, 0, 0)));
    SpCoord3 p(2, 0, 0);
    SpCoord3 up(0.5, 1, 0);
    SpCoord3 down(0.5, -1, 0);
    const double y = std::sqrt(0.75);
    {
        TangentRun r(new GtTangent(point, circle, p, up));
        ASSERT_EQ(r.tool->isFound(), 1);
        expectAt(r.line->startP(), 2, 0);
        expectAt(r.line->endP(), 0.5, y);
    }
    {
        TangentRun r(new GtTangent(circle, point, down, p));
        ASSERT_EQ(r.tool->isFound(), 1);
        expectAt(r.line->startP(), 0.5, -y);
        expectAt(r.line->endP(), 2, 0);
    }
    {
        SpCoord3 on(1, 0, 0);
        TangentRun r(new GtTangent(on, circle, up));
        EXPECT_EQ(r.tool->isFound(), 0);
        EXPECT_EQ(r.line, nullptr);
    }
    circle->unref();
    point->unref();
}

TEST(GtTangent, EqualCirclesGiveTheOuterTangentOnThePickedSide)
{
    auto* a = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    auto* b = held(new PmCircle(SpCoord3(5, 0, 3), 1.0, SpCoord3(0, 0, 1))); // a plane higher
    SpCoord3 pa(0, 1.2, 0);
    SpCoord3 pb(5, 1.2, 3);
    TangentRun r(new GtTangent(a, b, pa, pb));
    ASSERT_EQ(r.tool->isFound(), 1);
    expectAt(r.line->startP(), 0, 1);
    expectAt(r.line->endP(), 5, 1);
    auto* tilted = held(new PmCircle(SpCoord3(5, 0, 0), 1.0, SpCoord3(1, 0, 0)));
    TangentRun none(new GtTangent(a, tilted, pa, pb));
    EXPECT_EQ(none.tool->isFound(), 0);
    a->unref();
    b->unref();
    tilted->unref();
}

TEST(GtTangent, PointAndEllipseTouchesTheEllipse)
{
    auto* ellipse = held(new PmEllipse(SpEllipse3(SpCoord3(0, 0, 0), 2.0, 1.0, 0.0, SpCoord3(0, 0, 1))));
    SpCoord3 p(4, 0, 0);
    SpCoord3 pick(1, 1, 0);
    TangentRun r(new GtTangent(p, ellipse, pick));
    ASSERT_EQ(r.tool->isFound(), 1);
    expectAt(r.line->startP(), 4, 0);
    const SpCoord3 t = r.line->endP();
    EXPECT_GT(t.ycd(), 0);
    EXPECT_NEAR(t.xcd() * t.xcd() / 4 + t.ycd() * t.ycd(), 1.0, 1e-4);
    // Tangent: the line's direction is along the ellipse's tangent (-y/1, x/4 scaled) there.
    const SpCoord3 d = r.line->endP() - r.line->startP();
    EXPECT_NEAR(d.xcd() * (t.xcd() / 4) + d.ycd() * t.ycd(), 0.0, 1e-3);
    ellipse->unref();
}

TEST(GtTangent, CircleAndEllipseHaveACommonTangent)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    auto* ellipse = held(new PmEllipse(SpEllipse3(SpCoord3(6, 0, 0), 2.0, 1.0, 0.0, SpCoord3(0, 0, 1))));
    SpCoord3 p1(0, 1.2, 0);
    SpCoord3 p2(6, 1.2, 0);
    TangentRun r(new GtTangent(circle, ellipse, p1, p2));
    ASSERT_EQ(r.tool->isFound(), 1);
    expectAt(r.line->startP(), 0, 1);
    expectAt(r.line->endP(), 6, 1);
    EXPECT_NEAR(distanceFromLine(r.line, SpCoord3(0, 0, 0)), 1.0, 1e-6);
    circle->unref();
    ellipse->unref();
}

TEST(GtTangent, TangentAtFootRunsFromTheTouchPointToTheFurtherPointsFoot)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 5.0, SpCoord3(0, 0, 1)));
    SpCoord3 p(10, 0, 0);
    SpCoord3 further(7, 3, 0);
    SpLine3 out;
    ASSERT_EQ(gt_tangent_line_at_foot(circle, p, further, out), 1);
    expectAt(out.start(), 5, 0);
    expectAt(out.end(), 5, 3);
    // A further point on the touch point itself leaves no line.
    SpCoord3 atTouch(5, 0, 0);
    EXPECT_EQ(gt_tangent_line_at_foot(circle, p, atTouch, out), 0);
    circle->unref();

    // An elliptic arc counts as its full ellipse: the nearest point lies off the arc.
    auto* arc =
        held(new PmEllArc(SpEllArc3(SpCoord3(0, 0, 0), 2.0, 1.0, 0.0, SpCoord3(0, 0, 1), 0.0, std::acos(-1.0) / 2)));
    SpCoord3 left(-5, 0, 0);
    SpCoord3 above(0, 1, 0);
    ASSERT_EQ(gt_tangent_line_at_foot(arc, left, above, out), 1);
    expectAt(out.start(), -2, 0);
    expectAt(out.end(), -2, 1);
    arc->unref();
}

TEST(GtTangent, LineAtAngleTouchesTheCircleOnThePickedSide)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 5.0, SpCoord3(0, 0, 1)));
    const SpLine3 reference(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
    const SpCoord3 pivot(0, 0, 0);
    SpCoord3 further(3, 8, 0);
    SpLine3 out;
    // At 0 degrees the line runs along x, through the circle's point across from the pick.
    ASSERT_EQ(gt_line_at_angle(circle, reference, pivot, SpCoord3(0, 4, 0), further, 0.0, out), 1);
    expectAt(out.start(), 0, 5);
    expectAt(out.end(), 3, 5);
    ASSERT_EQ(gt_line_at_angle(circle, reference, pivot, SpCoord3(0, -4, 0), further, 0.0, out), 1);
    expectAt(out.start(), 0, -5);
    expectAt(out.end(), 3, -5);
    // At 90 degrees it runs along y and touches at x = -5 nearest the pick.
    SpCoord3 high(-1, 7, 0);
    ASSERT_EQ(gt_line_at_angle(circle, reference, pivot, SpCoord3(-4, 0, 0), high, 90.0, out), 1);
    expectAt(out.start(), -5, 0);
    expectAt(out.end(), -5, 7);
    circle->unref();
    // An entity without a plane gives no line.
    auto* point = held(new PmPoint(SpCoord3(0, 0, 0)));
    EXPECT_EQ(gt_line_at_angle(point, reference, pivot, SpCoord3(0, 4, 0), further, 0.0, out), 0);
    point->unref();
}

// Common tangents of two circles in degenerate places, judged by what a tangent is: a line at
// each circle's radius from its centre, from a touch point on the first to one on the second;
// or none. Circles apart, touching outside or inside, crossing, one inside the other, on one
// centre, the same circle twice, and of very different sizes.
TEST(GtTangent, CommonTangentsTouchBothCirclesOrThereIsNone)
{
    struct Case {
        const char* name;
        SpCoord3 c1;
        double r1;
        SpCoord3 c2;
        double r2;
        SpCoord3 pick1, pick2;
        bool found;
    };
    const Case cases[] = {
        {"apart", {0, 0, 0}, 1, {5, 0, 0}, 2, {0, 1.1, 0}, {5, 2.1, 0}, true},
        {"apart, crossed picks", {0, 0, 0}, 1, {5, 0, 0}, 2, {0, 1.1, 0}, {5, -2.1, 0}, true},
        {"touching outside", {0, 0, 0}, 1, {3, 0, 0}, 2, {0, 1.1, 0}, {3, 2.1, 0}, true},
        // the one common tangent touches both at one point: a segment of no length
        {"touching inside", {0, 0, 0}, 3, {1, 0, 0}, 2, {3.1, 0, 0}, {3.1, 0, 0}, false},
        {"crossing", {0, 0, 0}, 2, {3, 0, 0}, 2, {0, 2.1, 0}, {3, 2.1, 0}, true},
        {"one inside the other", {0, 0, 0}, 3, {0.5, 0, 0}, 1, {0, 3.1, 0}, {0.5, 1.1, 0}, false},
        {"on one centre", {0, 0, 0}, 3, {0, 0, 0}, 1, {0, 3.1, 0}, {0, 1.1, 0}, false},
        {"the same circle", {0, 0, 0}, 2, {0, 0, 0}, 2, {0, 2.1, 0}, {2.1, 0, 0}, false},
        {"a tiny and a huge one", {0, 0, 0}, 1e-3, {1e3, 0, 0}, 500, {0, 1e-3, 0}, {1e3, 500, 0}, true},
    };
    const SpCoord3 up(0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = held(new PmCircle(c.c1, c.r1, up));
        auto* b = held(new PmCircle(c.c2, c.r2, up));
        SpCoord3 pick1 = c.pick1, pick2 = c.pick2;
        TangentRun r(new GtTangent(a, b, pick1, pick2));
        EXPECT_EQ(r.tool->isFound() == 1 && r.line != nullptr, c.found) << "found " << r.tool->isFound();
        if (r.line != nullptr && r.tool->isFound() == 1) {
            const double scale = 1 + std::max(c.r1, c.r2);
            EXPECT_NEAR(distanceFromLine(r.line, c.c1), c.r1, 1e-9 * scale);
            EXPECT_NEAR(distanceFromLine(r.line, c.c2), c.r2, 1e-9 * scale);
            EXPECT_NEAR(r.line->startP().distance(c.c1), c.r1, 1e-9 * scale);
            EXPECT_NEAR(r.line->endP().distance(c.c2), c.r2, 1e-9 * scale);
        }
        a->unref();
        b->unref();
    }
}
