// Fillet base: arcs cut out of a circle between two points, curves trimmed back to a fillet
// arc, and the three-element fillet refusing to run without its reference frames.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtFilletGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectPoint(const SpCoord3& got, double x, double y)
{
    EXPECT_NEAR(got.xcd(), x, 1e-9);
    EXPECT_NEAR(got.ycd(), y, 1e-9);
}

/// A fillet tool given its arc directly, to exercise the shared trimming.
class GivenArc : public GtFilletGeom {
public:
    GivenArc(PmGeom* c1, PmGeom* c2, PmGeom* arc, int keep) : GtFilletGeom(c1, c2, keep) { holdArc(arc); }
};

} // namespace

TEST(GtFilletGeom, ArcBetweenTwoPointsOfACircle)
{
    auto* circle = held(new PmCircle(SpCoord3(2, 2, 0), 2.0, SpCoord3(0, 0, 1)));
    { // a quarter from (2, 0) to (0, 2)
        auto* arc = held(GtFilletGeom::arcBetween(circle, SpCoord3(2, 0, 0), SpCoord3(0, 2, 0)));
        expectPoint(arc->startP(), 2, 0);
        expectPoint(arc->endP(), 0, 2);
        EXPECT_NEAR(arc->length(), M_PI, 1e-9);
        arc->unref();
    }
    { // opposite points: the half circle from p to q
        auto* arc = held(GtFilletGeom::arcBetween(circle, SpCoord3(4, 2, 0), SpCoord3(0, 2, 0)));
        expectPoint(arc->startP(), 4, 2);
        expectPoint(arc->endP(), 0, 2);
        EXPECT_NEAR(arc->length(), 2 * M_PI, 1e-9);
        arc->unref();
    }
    // Coinciding as seen from the centre, or not a circle: no arc.
    EXPECT_EQ(GtFilletGeom::arcBetween(circle, SpCoord3(4, 2, 0), SpCoord3(5, 2, 0)), nullptr);
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    EXPECT_EQ(GtFilletGeom::arcBetween(line, SpCoord3(4, 2, 0), SpCoord3(0, 2, 0)), nullptr);
    line->unref();
    circle->unref();
}

TEST(GtFilletGeom, CurvesTrimmedBackToTheArc)
{
    // Corner at the origin, fillet of radius 2 about (2, 2) touching (2, 0) and (0, 2).
    auto* along = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* up = held(new PmLine(SpCoord3(0, 10, 0), SpCoord3(0, 0, 0)));
    auto* circle = held(new PmCircle(SpCoord3(2, 2, 0), 2.0, SpCoord3(0, 0, 1)));
    auto* arc = held(GtFilletGeom::arcAtCrossings(circle, along, up));
    ASSERT_NE(arc, nullptr);
    auto* tool = held(new GivenArc(along, up, arc, 1));
    SpCoord3 pick1(8, 0, 0), pick2(0, 8, 0);
    struct Case {
        PmGeom* curve;
        SpCoord3* pick;
        SpCoord3 from, to;
    };
    for (const Case& c : {Case{along, &pick1, {2, 0, 0}, {10, 0, 0}}, Case{up, &pick2, {0, 10, 0}, {0, 2, 0}}}) {
        PmGeom* piece = tool->trimToFillet(*c.pick, c.curve, nullptr);
        ASSERT_NE(piece, nullptr);
        piece->ref();
        expectPoint(piece->startP(), c.from.xcd(), c.from.ycd());
        expectPoint(piece->endP(), c.to.xcd(), c.to.ycd());
        piece->unref();
    }
    // A full circle is kept whole: no piece.
    auto* ring = held(new PmCircle(SpCoord3(2, -3, 0), 3.0, SpCoord3(0, 0, 1)));
    SpCoord3 onRing(2, -6, 0);
    EXPECT_EQ(tool->trimToFillet(onRing, ring, along), nullptr);
    for (PmGeom* g : std::initializer_list<PmGeom*>{ring, along, up, circle, arc})
        g->unref();
    tool->unref();
}

TEST(GtFilletCLine, RefusesWithoutReferenceFrames)
{
    auto* a = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* b = held(new PmLine(SpCoord3(0, 5, 0), SpCoord3(10, 5, 0)));
    auto* c = held(new PmLine(SpCoord3(0, -5, 0), SpCoord3(10, -5, 0)));
    auto* tool = held(new GtFilletCLine(a, b, c));
    tool->calculate();
    EXPECT_EQ(tool->getState(), 2);
    EXPECT_EQ(tool->getFilletArc(), nullptr);
    EXPECT_EQ(tool->trimCurve(1), nullptr);
    tool->unref();
    for (PmGeom* g : std::initializer_list<PmGeom*>{a, b, c})
        g->unref();
}

TEST(GtFillet, RightAngleCornerOfTwoLines)
{
    // Lines meeting at the origin; picks on each, radius 2: centre (2, 2), touching (2, 0)
    // and (0, 2), each line cut back to the arc.
    auto* along = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* up = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(0, 10, 0)));
    auto* tool = held(new GtFillet(along, up, 2.0, SpCoord3(0, 0, 1), 1));
    SpCoord3 p1(6, 0, 0), p2(0, 6, 0);
    tool->setPickPoints(p1, p2);
    tool->calculate();
    ASSERT_EQ(tool->getState(), 1);
    PmGeom* arc = tool->getFilletArc();
    ASSERT_NE(arc, nullptr);
    const bool forward = arc->startP().equ(SpCoord3(2, 0, 0), 1e-9) != 0;
    expectPoint(forward ? arc->startP() : arc->endP(), 2, 0);
    expectPoint(forward ? arc->endP() : arc->startP(), 0, 2);
    EXPECT_NEAR(arc->length(), M_PI, 1e-9);
    PmGeom* cut1 = tool->trimCurve(1);
    PmGeom* cut2 = tool->trimCurve(2);
    ASSERT_NE(cut1, nullptr);
    ASSERT_NE(cut2, nullptr);
    expectPoint(cut1->startP(), 2, 0);
    expectPoint(cut1->endP(), 10, 0);
    expectPoint(cut2->startP(), 0, 2);
    expectPoint(cut2->endP(), 0, 10);
    cut1->unref();
    cut2->unref();
    tool->unref();
    along->unref();
    up->unref();
}

namespace {

/// Distance of p from the infinite line through a and b.
double distanceFromLine(const SpCoord3& p, const SpCoord3& a, const SpCoord3& b)
{
    SpCoord3 d = b - a;
    d.unit();
    return SpCoord3::vectorProduct(d, p - a).length();
}

/// The foot of p on the line through a and b.
SpCoord3 footOnLine(const SpCoord3& p, const SpCoord3& a, const SpCoord3& b)
{
    SpCoord3 d = b - a;
    d.unit();
    return a + d * (p - a).scalarProduct(d);
}

} // namespace

// Fillets of two lines on degenerate corners, judged by what a fillet is: an arc of the radius
// whose centre stands that far from both lines and whose ends are its feet on them, so that it
// touches each; or no arc at all. Parallel lines 2r apart have the touching half circle;
// parallel lines farther apart, one line twice, a line of no length, have none.
TEST(GtFillet, FilletsTouchBothLinesOrThereIsNone)
{
    struct Case {
        const char* name;
        SpCoord3 a0, a1, b0, b1, pickA, pickB;
        double radius;
        bool made;
    };
    const double t = std::tan(1e-3);
    const Case cases[] = {
        {"right angle", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {6, 0, 0}, {0, 6, 0}, 2, true},
        {"acute, 10 degrees",
         {0, 0, 0},
         {10, 0, 0},
         {0, 0, 0},
         {10, std::tan(10 * M_PI / 180) * 10, 0},
         {8, 0, 0},
         {8, std::tan(10 * M_PI / 180) * 8, 0},
         0.5,
         true},
        {"nearly straight on", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {-10, 1, 0}, {5, 0, 0}, {-5, 0.5, 0}, 0.5, true},
        {"lines that stop short", {2, 0, 0}, {10, 0, 0}, {0, 2, 0}, {0, 10, 0}, {6, 0, 0}, {0, 6, 0}, 1, true},
        {"parallel, 2r apart", {0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}, {5, 0, 0}, {5, 4, 0}, 2, true},
        {"parallel, farther apart", {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {5, 0, 0}, {5, 5, 0}, 2, false},
        // they meet 5 m off; the fillet is there, far down both lines
        {"nearly parallel", {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5 + 10 * t, 0}, {5, 0, 0}, {5, 5, 0}, 2, true},
        {"one line twice", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {7, 0, 0}, 1, false},
        {"collinear apart", {0, 0, 0}, {4, 0, 0}, {6, 0, 0}, {10, 0, 0}, {3, 0, 0}, {7, 0, 0}, 1, false},
        {"a line of no length", {0, 0, 0}, {10, 0, 0}, {3, 3, 0}, {3, 3, 0}, {5, 0, 0}, {3, 3, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = held(new PmLine(c.a0, c.a1));
        auto* b = held(new PmLine(c.b0, c.b1));
        auto* tool = held(new GtFillet(a, b, c.radius, SpCoord3(0, 0, 1), 1));
        SpCoord3 pickA = c.pickA, pickB = c.pickB;
        tool->setPickPoints(pickA, pickB);
        tool->calculate();
        PmGeom* arc = tool->getState() == 1 ? tool->getFilletArc() : nullptr;
        EXPECT_EQ(arc != nullptr, c.made) << "state " << tool->getState();
        if (auto* fillet = dynamic_cast<PmArc*>(arc); fillet != nullptr) {
            const SpCoord3 centre = fillet->arcData().corigin();
            EXPECT_NEAR(fillet->arcData().cradius(), c.radius, 1e-9);
            EXPECT_NEAR(distanceFromLine(centre, c.a0, c.a1), c.radius, 1e-9);
            EXPECT_NEAR(distanceFromLine(centre, c.b0, c.b1), c.radius, 1e-9);
            // The ends are the feet of the centre on the two lines, one on each.
            const SpCoord3 footA = footOnLine(centre, c.a0, c.a1), footB = footOnLine(centre, c.b0, c.b1);
            const SpCoord3 s = fillet->startP(), e = fillet->endP();
            const double direct = s.distance(footA) + e.distance(footB);
            const double crossed = s.distance(footB) + e.distance(footA);
            EXPECT_LT(std::min(direct, crossed), 1e-9);
        }
        tool->unref();
        a->unref();
        b->unref();
    }
}

TEST(GtFillet, OffsetMethodPutsTheCentreOnThePicksSide)
{
    // Two lines crossing at right angles at c, in a plane given by its axes u and v; the picks
    // choose the quadrant. The plane normal handed in is deliberately wrong: the method takes
    // the lines' own plane.
    struct Case {
        const char* name;
        SpCoord3 c, u, v;
        double su, sv; // signs of the picks along u (on line 1) and v (on line 2)
    };
    const double k = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"xy, first quadrant", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1},
        {"xy, third quadrant", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, -1},
        {"xy, mixed", {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 1, -1},
        {"tilted plane", {5, -1, 2}, {k, k, 0}, {0, 0, 1}, -1, 1},
        {"plane facing down", {0, 0, 4}, {0, 1, 0}, {1, 0, 0}, 1, 1},
    };
    const double r = 1.5;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const SpCoord3 a1 = tc.c - tc.u * 10, b1 = tc.c + tc.u * 10;
        const SpCoord3 a2 = tc.c - tc.v * 10, b2 = tc.c + tc.v * 10;
        auto* line1 = held(new PmLine(a1, b1));
        auto* line2 = held(new PmLine(a2, b2));
        // Each pick lies on its own line, on the side of the other line it selects.
        const SpCoord3 pick1 = tc.c + tc.u * (6 * tc.su);
        const SpCoord3 pick2 = tc.c + tc.v * (6 * tc.sv);
        auto* tool = held(new GtFillet(line1, line2, r, SpCoord3(0, 0, 1), pick1, pick2, 1));
        tool->calculate();
        ASSERT_EQ(tool->getState(), 1);
        auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
        ASSERT_NE(arc, nullptr);
        const SpCoord3 m = arc->arcData().origin();
        EXPECT_NEAR(arc->arcData().radius(), r, 1e-9);
        EXPECT_NEAR(distanceFromLine(m, a1, b1), r, 1e-9);
        EXPECT_NEAR(distanceFromLine(m, a2, b2), r, 1e-9);
        EXPECT_NEAR((m - tc.c).scalarProduct(tc.u), r * tc.su, 1e-9);
        EXPECT_NEAR((m - tc.c).scalarProduct(tc.v), r * tc.sv, 1e-9);
        // The quarter arc from the touching point on line 1 to the one on line 2.
        EXPECT_TRUE(arc->startP().equ(footOnLine(m, a1, b1), 1e-9));
        EXPECT_TRUE(arc->endP().equ(footOnLine(m, a2, b2), 1e-9));
        EXPECT_NEAR(arc->length(), M_PI * r / 2, 1e-9);
        // The line keeps the piece on its pick's side.
        PmGeom* cut1 = tool->trimCurve(1);
        ASSERT_NE(cut1, nullptr);
        EXPECT_TRUE((tc.su > 0 ? cut1->endP() : cut1->startP()).equ(tc.su > 0 ? b1 : a1, 1e-9));
        cut1->unref();
        tool->unref();
        line1->unref();
        line2->unref();
    }
}

TEST(GtFillet, OffsetMethodFailures)
{
    struct Case {
        const char* name;
        SpCoord3 a1, b1, a2, b2;
        int state;
    };
    const Case cases[] = {
        // Offsets 1 apart sideways, their boxes apart by far more than 0.01.
        {"offsets apart", {0, 0, 0}, {1, 0, 0}, {100, 5, 0}, {100, 10, 0}, 0},
        {"skew lines", {0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 3}, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* line1 = held(new PmLine(tc.a1, tc.b1));
        auto* line2 = held(new PmLine(tc.a2, tc.b2));
        SpCoord3 p1 = SpCoord3::middlePoint(tc.a1, tc.b1), p2 = SpCoord3::middlePoint(tc.a2, tc.b2);
        auto* tool = held(new GtFillet(line1, line2, 1.0, SpCoord3(0, 0, 1), p1, p2, 1));
        tool->calculate();
        EXPECT_EQ(tool->getState(), tc.state);
        EXPECT_EQ(tool->getFilletArc(), nullptr);
        tool->unref();
        line1->unref();
        line2->unref();
    }
}

TEST(GtFillet, OffsetMethodWithAPointInput)
{
    // A line along x and a point 2 above it, radius 2: the circle through the point touching
    // the line has its centre at (1, 2) or (5, 2); the pick on the line at x = 6 takes (5, 2).
    // The point given 3 out of any plane of the line is still in the plane through the line.
    struct Case {
        const char* name;
        SpCoord3 point;
        bool pointFirst;
    };
    const Case cases[] = {
        {"point second", {3, 2, 0}, false},
        {"point first", {3, 2, 0}, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
        auto* point = held(new PmPoint(tc.point));
        const SpCoord3 onLine(6, 0, 0);
        auto* tool = held(tc.pointFirst ? new GtFillet(point, line, 2.0, SpCoord3(0, 0, 1), tc.point, onLine, 1)
                                        : new GtFillet(line, point, 2.0, SpCoord3(0, 0, 1), onLine, tc.point, 1));
        tool->calculate();
        ASSERT_EQ(tool->getState(), 1);
        auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
        ASSERT_NE(arc, nullptr);
        expectPoint(arc->arcData().origin(), 5, 2);
        EXPECT_NEAR(arc->arcData().origin().zcd(), 0, 1e-9);
        const SpCoord3 first = tc.pointFirst ? SpCoord3(3, 2, 0) : SpCoord3(5, 0, 0);
        const SpCoord3 second = tc.pointFirst ? SpCoord3(5, 0, 0) : SpCoord3(3, 2, 0);
        EXPECT_TRUE(arc->startP().equ(first, 1e-9));
        EXPECT_TRUE(arc->endP().equ(second, 1e-9));
        tool->unref();
        line->unref();
        point->unref();
    }
    {
        // A point 3 above the plane of a circle is taken onto it: the fillet circle of radius 2
        // through (0, 7, 0) inside the circle of radius 10, its centre nearest the pick.
        auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 10.0, SpCoord3(0, 0, 1)));
        auto* point = held(new PmPoint(SpCoord3(0, 7, 3)));
        const SpCoord3 pick(10 * std::cos(1.4), 10 * std::sin(1.4), 0);
        auto* tool = held(new GtFillet(circle, point, 2.0, SpCoord3(1, 0, 0), pick, SpCoord3(0, 7, 3), 1));
        tool->calculate();
        ASSERT_EQ(tool->getState(), 1);
        auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
        ASSERT_NE(arc, nullptr);
        const SpCoord3 m = arc->arcData().origin();
        EXPECT_NEAR(m.zcd(), 0, 1e-9);
        EXPECT_NEAR(m.length(), 8, 1e-9);
        EXPECT_NEAR(m.distance(SpCoord3(0, 7, 0)), 2, 1e-9);
        EXPECT_GT(m.xcd(), 0);
        EXPECT_TRUE(arc->startP().equ(m * (10.0 / 8.0), 1e-9));
        EXPECT_TRUE(arc->endP().equ(SpCoord3(0, 7, 0), 1e-9));
        tool->unref();
        circle->unref();
        point->unref();
    }
    // A point on the line spans no plane.
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* point = held(new PmPoint(SpCoord3(3, 0, 0)));
    auto* tool = held(new GtFillet(line, point, 2.0, SpCoord3(0, 0, 1), SpCoord3(6, 0, 0), SpCoord3(3, 0, 0), 1));
    tool->calculate();
    EXPECT_EQ(tool->getState(), 2);
    tool->unref();
    line->unref();
    point->unref();
}

TEST(GtFillet, OffsetMethodBetweenALineAndACircle)
{
    // The line y = 0 and the circle of radius 3 about (0, 5); a fillet of radius 2 outside the
    // circle has its centre at (+-4, 2); the picks on the right take (4, 2).
    auto* line = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    auto* circle = held(new PmCircle(SpCoord3(0, 5, 0), 3.0, SpCoord3(0, 0, 1)));
    auto* tool = held(new GtFillet(line, circle, 2.0, SpCoord3(0, 0, 1), SpCoord3(6, 0, 0), SpCoord3(2.4, 3.2, 0), 1));
    tool->calculate();
    ASSERT_EQ(tool->getState(), 1);
    auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
    ASSERT_NE(arc, nullptr);
    expectPoint(arc->arcData().origin(), 4, 2);
    EXPECT_TRUE(arc->startP().equ(SpCoord3(4, 0, 0), 1e-9));
    EXPECT_TRUE(arc->endP().equ(SpCoord3(2.4, 3.2, 0), 1e-9));
    tool->unref();
    line->unref();
    circle->unref();
}
