/*
 * Checks two circle constructions against distances measured independently of the tools. The
 * GtCirCLine tests look for circles centred on a first entity, the locus, that pass through or
 * touch two others; inputs are given in plane coordinates, placed flat or tilted in space, solved
 * by run(), and the gap of each circle is measured with violation(). The CirTouchThreePack test
 * looks for circles touching three entities, laid out in a fixed tilted plane through placed(),
 * and measures with touchGap(). Entities are held by the tests and released after the tool that
 * used them.
 */
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCirCLine.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

/// One input in the plane z = 0 before the test's placement: a point, a line or a circle.
struct Item {
    char kind;         // 'p', 'l', 'c'
    double a, b, c, d; // point (a, b); line (a, b)-(c, d); circle centre (a, b), radius c
};

/// Places the plane: identity, or a turn about (1, 1, 0) and a shift.
struct Placement {
    SpMat44 m;
    explicit Placement(bool tilted)
    {
        // Set before the early return, so the flat placement has a usable matrix as well.
        m.unit();
        if (!tilted)
            return;
        SpCoord3 axis(1, 1, 0);
        axis.unit();
        m.createRotateMatrix(SpCoord3(2, -1, 3), axis, SpAngle(0.7, 0));
    }
    SpCoord3 point(double x, double y) const
    {
        SpCoord3 p(x, y, 0);
        m.affineConvertPointVector(p);
        return p;
    }
    SpCoord3 normal() const
    {
        // A normal is a direction, so it goes through the direction conversion and not the one for
        // points, which includes the shift. It is brought back to length 1 because the tests use
        // it in scalar products.
        SpCoord3 n(0, 0, 1);
        m.affineConvertDirectionVector(n);
        n.unit();
        return n;
    }
};

// The entity comes back held, so the caller owes it one unref(). Kinds other than 'p' and 'l' are
// built as circles.
PmGeom* makeEntity(const Item& it, const Placement& at)
{
    switch (it.kind) {
    case 'p':
        return held(new PmPoint(at.point(it.a, it.b)));
    case 'l':
        return held(new PmLine(at.point(it.a, it.b), at.point(it.c, it.d)));
    default:
        return held(new PmCircle(at.point(it.a, it.b), it.c, at.normal()));
    }
}

// Takes away the part of d that runs along the line and measures the rest. For p = (0, 5) and the
// x axis from (-10, 0), d is (10, 5), the part along it is (10, 0) and 5 remains. The line counts
// as endless, and s and e must differ.
double distanceToLine(const SpCoord3& p, const SpCoord3& s, const SpCoord3& e)
{
    SpCoord3 u = e - s;
    u.unit();
    const SpCoord3 d = p - s;
    return (d - u * d.scalarProduct(u)).length();
}

/// How far circle (centre, r) is from meeting the condition on the item: on the locus for the
/// first entity, through or touching for the others.
double violation(const Item& it, const Placement& at, const SpCoord3& centre, double r, bool locus)
{
    // The result is 0 when the condition is met. The locus flag changes the test for lines and
    // circles only; a point has the single meaning of being passed through.
    switch (it.kind) {
    case 'p':
        return std::fabs(centre.distance(at.point(it.a, it.b)) - r);
    case 'l': {
        const double d = distanceToLine(centre, at.point(it.a, it.b), at.point(it.c, it.d));
        // A locus line must contain the centre, so the distance itself is the error; a touched
        // line must be exactly r away.
        return locus ? d : std::fabs(d - r);
    }
    default: {
        const double d = centre.distance(at.point(it.a, it.b));
        if (locus)
            return std::fabs(d - it.c);
        // Two circles touch from outside at the sum of their radii or from inside at the
        // difference. For r = 3 and an item of radius 1 the centres are 4 or 2 apart, and the
        // nearer condition counts.
        return std::min(std::fabs(d - (r + it.c)), std::fabs(d - std::fabs(r - it.c)));
    }
    }
}

// These items are shared by the combination table, so moving one changes several cases. Each case
// must keep at least one solution, since an empty list fails the test.
const Item kLocusLine{'l', -10, 0, 10, 0};
const Item kLocusCircle{'c', 0, 0, 5, 0};
const Item kP1{'p', 1, 3, 0, 0};
const Item kP2{'p', -2, 4, 0, 0};
const Item kL1{'l', -10, 6, 10, 6};
const Item kL2{'l', 7, -10, 7, 10};
const Item kC1{'c', 4, 2, 1, 0};
const Item kC2{'c', -4, 3, 1.5, 0};

// Holds copies of the circle data, which stay valid after the tool and its list are released.
struct Outcome {
    int state = 0;
    std::vector<SpCircle3> circles;
};

// Solves one configuration from start to end and leaves nothing held. The parameter is a reference
// to an array of exactly three items, with the locus first.
Outcome run(const Item (&items)[3], bool tilted)
{
    const Placement at(tilted);
    PmGeom* e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = makeEntity(items[i], at);
    auto* tool = held(new GtCirCLine(e[0], e[1], e[2]));
    tool->execute();
    Outcome out;
    out.state = tool->getState();
    // The circles must be read before the tool is released below, as they are reached through its
    // list.
    for (PmCircle* c : pmListItems<PmCircle>(tool->circleList()))
        out.circles.push_back(c->circleData());
    tool->unref();
    for (PmGeom* g : e)
        g->unref();
    return out;
}

} // namespace

// Two kinds of locus with the six unordered pairs of point, line and circle give twelve cases, and
// each is solved flat and tilted. The tilted run shows that the result does not lean on the plane
// being z = 0.
TEST(GtCirCLine, EveryCombinationGivesCirclesOnTheLocusMeetingBothEntities)
{
    struct Case {
        const char* name;
        Item items[3];
    };
    const Case cases[] = {
        {"line point point", {kLocusLine, kP1, kP2}},      {"line point line", {kLocusLine, kP1, kL1}},
        {"line point circle", {kLocusLine, kP1, kC1}},     {"line line line", {kLocusLine, kL1, kL2}},
        {"line line circle", {kLocusLine, kL1, kC1}},      {"line circle circle", {kLocusLine, kC1, kC2}},
        {"circle point point", {kLocusCircle, kP1, kP2}},  {"circle point line", {kLocusCircle, kP1, kL1}},
        {"circle point circle", {kLocusCircle, kP1, kC1}}, {"circle line line", {kLocusCircle, kL1, kL2}},
        {"circle line circle", {kLocusCircle, kL1, kC1}},  {"circle circle circle", {kLocusCircle, kC1, kC2}},
    };
    for (const Case& c : cases) {
        for (const bool tilted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tilted ? ", tilted plane" : ""));
            const Outcome out = run(c.items, tilted);
            ASSERT_EQ(out.state, 1);
            ASSERT_FALSE(out.circles.empty());
            const Placement at(tilted);
            for (const SpCircle3& k : out.circles) {
                const SpCoord3& centre = k.corigin();
                EXPECT_NEAR(violation(c.items[0], at, centre, k.cradius(), true), 0.0, 1e-7);
                EXPECT_NEAR(violation(c.items[1], at, centre, k.cradius(), false), 0.0, 1e-7);
                EXPECT_NEAR(violation(c.items[2], at, centre, k.cradius(), false), 0.0, 1e-7);
                SpCoord3 n = k.cnormal();
                // The sign is dropped because the circle's normal may point to either side of the
                // plane.
                EXPECT_NEAR(std::fabs(n.scalarProduct(at.normal())), 1.0, 1e-9) << "circle in the plane";
            }
        }
    }
}

// The locus keeps its place and only the two touched entities are exchanged. An arc in their place
// is solved as its whole circle.
TEST(GtCirCLine, KindsAreBroughtIntoTableOrderAndArcsCountAsCircles)
{
    // (circle, circle, point) solves as (circle, point, circle).
    const Item swapped[3] = {kLocusCircle, kC1, kP1};
    const Item ordered[3] = {kLocusCircle, kP1, kC1};
    const Outcome a = run(swapped, false), b = run(ordered, false);
    ASSERT_EQ(a.state, 1);
    ASSERT_EQ(a.circles.size(), b.circles.size());
    // Compared index by index, so both input orders must also list the circles in the same order.
    for (size_t i = 0; i < a.circles.size(); ++i)
        EXPECT_NEAR(a.circles[i].corigin().distance(b.circles[i].corigin()), 0.0, 1e-12);

    // A short arc of the touched circle gives the full circle's solutions.
    auto* locus = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    auto* point = held(new PmPoint(SpCoord3(1, 3, 0)));
    // Spans only 0.2 radians of the circle with centre (4, 2) and radius 1, so equal counts show
    // that the solutions are not cut down to the arc.
    auto* arc = held(new PmArc(SpCoord3(4, 2, 0), 1.0, SpCoord3(0, 0, 1), 3.0, 3.2));
    auto* tool = held(new GtCirCLine(locus, point, arc));
    tool->execute();
    // Must describe the same geometry as the locus, point and arc above; a change to kP1 or kC1
    // has to be made there too.
    const Item full[3] = {kLocusLine, kP1, kC1};
    const Outcome withCircle = run(full, false);
    EXPECT_EQ(tool->getState(), 1);
    EXPECT_EQ(tool->circleList()->countItem(), static_cast<int>(withCircle.circles.size()));
    EXPECT_EQ(arc->refCount(), 1) << "the arc was replaced and released";
    tool->unref();
    for (PmGeom* g : {static_cast<PmGeom*>(locus), static_cast<PmGeom*>(point), static_cast<PmGeom*>(arc)})
        g->unref();
}

// A point cannot serve as locus, and an ellipse is refused here although GtCir2Tan accepts one.
// Both give state 2, an empty list and no chosen circle.
TEST(GtCirCLine, UnsupportedKindsFailAndStayFailed)
{
    auto* point = held(new PmPoint(SpCoord3(1, 3, 0)));
    auto* line = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    auto* other = held(new PmPoint(SpCoord3(-2, 4, 0)));
    auto* ellipse = held(new PmEllipse(SpCoord3(0, 0, 0), 3.0, 1.0, 0.0, SpCoord3(0, 0, 1)));
    struct Case {
        const char* name;
        PmGeom *a, *b, *c;
    };
    for (const Case& c : {Case{"point as locus", point, line, other}, Case{"ellipse", line, point, ellipse}}) {
        SCOPED_TRACE(c.name);
        auto* tool = held(new GtCirCLine(c.a, c.b, c.c));
        tool->execute();
        EXPECT_EQ(tool->getState(), 2);
        // Runs the failed tool again: a second execute() must neither clear the state nor add
        // circles.
        tool->execute();
        EXPECT_EQ(tool->getState(), 2);
        EXPECT_EQ(tool->circleList()->countItem(), 0);
        EXPECT_EQ(tool->getCircle(), nullptr);
        tool->unref();
    }
    for (PmGeom* g : {static_cast<PmGeom*>(point), static_cast<PmGeom*>(line), static_cast<PmGeom*>(other),
                      static_cast<PmGeom*>(ellipse)})
        g->unref();
}

TEST(GtCirCLine, NoSolutionLeavesStateZeroAndNoChoice)
{
    // The points' bisector x = 21 misses the locus circle.
    auto* locus = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    auto* p1 = held(new PmPoint(SpCoord3(20, 0, 0)));
    auto* p2 = held(new PmPoint(SpCoord3(22, 0, 0)));
    auto* tool = held(new GtCirCLine(locus, p1, p2));
    tool->execute();
    // The input is of a supported kind but has no answer, as the locus circle reaches only to x =
    // 1. That is state 0, distinct from the 2 given for unsupported kinds.
    EXPECT_EQ(tool->getState(), 0);
    EXPECT_EQ(tool->circleList()->countItem(), 0);
    EXPECT_EQ(tool->getCircle(), nullptr);
    tool->unref();
    for (PmGeom* g : {static_cast<PmGeom*>(locus), static_cast<PmGeom*>(p1), static_cast<PmGeom*>(p2)})
        g->unref();
}

// A centre on y = 0 is 6 from the line y = 6, so the radius is 6. Passing through (1, 3) then
// needs (x - 1)^2 + 9 = 36, which gives x = 1 +- sqrt(27), about 6.196 and -4.196.
TEST(GtCirCLine, TheRoutinesPreferenceIsTheChosenCircle)
{
    // Centre on the x axis through (1, 3), touching y = 6: centres at 1 +- sqrt(27). The
    // picks, seen from above, lie at the right-hand solution.
    auto* locus = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    auto* point = held(new PmPoint(SpCoord3(1, 3, 0)));
    auto* line = held(new PmLine(SpCoord3(-10, 6, 0), SpCoord3(10, 6, 0)));
    for (const double side : {1.0, -1.0}) {
        const double cx = 1 + side * std::sqrt(27.0);
        auto* tool = held(new GtCirCLine(locus, point, line));
        SpMat44 views[3];
        for (SpMat44& v : views)
            v.unit();
        // One pair for each entity in constructor order: the wanted centre on the locus, the point
        // itself, and the place where the wanted circle touches the line. The unit views let the
        // numbers be read as x and y, and they are set before execute().
        const double pairs[3][2] = {{cx, 0}, {1, 3}, {cx, 6}};
        tool->setReferenceFrames(views, pairs);
        tool->execute();
        ASSERT_EQ(tool->getState(), 1);
        // The preference does not thin out the list; both circles stay in it and only getCircle()
        // differs between the two passes.
        EXPECT_EQ(tool->circleList()->countItem(), 2);
        auto* chosen = static_cast<PmCircle*>(tool->getCircle());
        ASSERT_NE(chosen, nullptr);
        EXPECT_NEAR(chosen->circleData().corigin().distance(SpCoord3(cx, 0, 0)), 0.0, 1e-9);
        EXPECT_NEAR(chosen->circleData().cradius(), 6.0, 1e-9);
        tool->unref();
    }
    for (PmGeom* g : {static_cast<PmGeom*>(locus), static_cast<PmGeom*>(point), static_cast<PmGeom*>(line)})
        g->unref();
}

namespace {

// The plane z = 0 of the cases placed tilted in space, so the record must find the plane.
const SpCoord3 kOrigin(1, -2, 3);
const SpCoord3 kU(1, 0, 0);
// Has length 1, as 0.5 + 0.5 = 1, and is perpendicular to kU. Distances and radii given in the
// plane therefore keep their size in space.
const SpCoord3 kV(0, std::sqrt(0.5), std::sqrt(0.5));
// Turns plane coordinates into a point in space: (0, 2) becomes (1, -2 + sqrt(2), 3 + sqrt(2)).
SpCoord3 placed(double x, double y)
{
    return kOrigin + kU * x + kV * y;
}
// Of length 1 because kU and kV are perpendicular unit vectors; its value is (0, -sqrt(0.5),
// sqrt(0.5)).
SpCoord3 tiltedNormal()
{
    return SpCoord3::vectorProduct(kU, kV);
}

struct Touch {
    // The numbers also serve as decimal digits of the key in run(), so the case labels there
    // depend on them.
    int kind;              // 0 point, 1 line, 3 circle
    double x1, y1, x2, y2; // point; line ends; circle centre and radius in x2
};

/// Gap between the circle and what it must pass through or touch.
double touchGap(const SpCircle3& c, const Touch& t)
{
    const double r = c.cradius();
    if (t.kind == 0)
        return std::fabs(c.corigin().distance(placed(t.x1, t.y1)) - r);
    if (t.kind == 1) {
        SpCoord3 d = placed(t.x2, t.y2) - placed(t.x1, t.y1);
        d.unit();
        const SpCoord3 v = c.corigin() - placed(t.x1, t.y1);
        // With d of length 1, the length of the vector product is the distance from the centre to
        // the endless line, whatever the positions of its two ends.
        const double dist = SpCoord3::vectorProduct(v, d).length();
        return std::fabs(dist - r);
    }
    const double dist = c.corigin().distance(placed(t.x1, t.y1));
    return std::min(std::fabs(dist - (r + t.x2)), std::fabs(dist - std::fabs(r - t.x2)));
}

// The types in each returned list select the matching CirTouchThreePack constructor, so this
// switch is what covers the different combinations.
CirTouchThreePack run(const Touch (&in)[3], const SpCoord3 (&refs)[3])
{
    auto P = [](const Touch& t) { return placed(t.x1, t.y1); };
    auto L = [](const Touch& t) { return SpLine3(placed(t.x1, t.y1), placed(t.x2, t.y2)); };
    auto C = [](const Touch& t) { return SpCircle3(placed(t.x1, t.y1), t.x2, tiltedNormal()); };
    // Point, line, circle gives 0 * 100 + 1 * 10 + 3 = 13.
    const int key = in[0].kind * 100 + in[1].kind * 10 + in[2].kind;
    switch (key) {
    case 0:
        return {P(in[0]), P(in[1]), P(in[2]), refs};
    case 1:
        return {P(in[0]), P(in[1]), L(in[2]), refs};
    case 3:
        return {P(in[0]), P(in[1]), C(in[2]), refs};
    case 11:
        return {P(in[0]), L(in[1]), L(in[2]), refs};
    case 13:
        return {P(in[0]), L(in[1]), C(in[2]), refs};
    case 33:
        return {P(in[0]), C(in[1]), C(in[2]), refs};
    case 111:
        return {L(in[0]), L(in[1]), L(in[2]), refs};
    case 113:
        return {L(in[0]), L(in[1]), C(in[2]), refs};
    case 133:
        return {L(in[0]), C(in[1]), C(in[2]), refs};
    // Expects key 333. Keys not listed also arrive here and would be read as circles, so the
    // entities of a case must be in rising order of kind.
    default:
        return {C(in[0]), C(in[1]), C(in[2]), refs};
    }
}

TEST(CirTouchThreePack, EverySolutionTouchesAllThreeAndTheNearestToTheReferencesIsKept)
{
    struct Case {
        const char* name;
        Touch in[3];
        // Plane coordinates of one reference point for each entity, in the same order as in.
        double refs[3][2];
        int count;      // -1: any number above 0
        double kept[3]; // centre x, y and radius; radius 0: not checked
    };
    // The triangle has sides 3, 4 and 5. Its incircle has radius (3 + 4 - 5) / 2 = 1 and touches
    // at (1, 0), (0, 1) and (1.8, 1.6), the references of that case. The excircle of radius 6
    // touches at (6, 0) and (0, 6), beyond the ends of the sides, so lines count as endless. Three
    // circles give 2 * 2 * 2 = 8, each being touched from inside or outside.
    const Case cases[] = {
        {"three points",
         {{0, 0, 0, 0, 0}, {0, 4, 0, 0, 0}, {0, 0, 3, 0, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         1,
         {2, 1.5, 2.5}},
        {"collinear points",
         {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         0,
         {0, 0, 0}},
        {"triangle sides, incircle picked",
         {{1, 0, 0, 3, 0}, {1, 0, 0, 0, 4}, {1, 3, 0, 0, 4}},
         {{1, 0}, {0, 1}, {1.8, 1.6}},
         4,
         {1, 1, 1}},
        {"triangle sides, an excircle picked",
         {{1, 0, 0, 3, 0}, {1, 0, 0, 0, 4}, {1, 3, 0, 0, 4}},
         {{6, 0}, {0, 6}, {1.2, 2.4}},
         4,
         {6, 6, 6}},
        {"parallel lines and a point",
         {{0, 1, 1, 0, 0}, {1, 0, 0, 5, 0}, {1, 0, 4, 5, 4}},
         {{1, 1}, {0, 0}, {0, 0}},
         2,
         {0, 0, 0}},
        {"three circles",
         {{3, 0, 0, 1, 0}, {3, 6, 0, 1.5, 0}, {3, 1, 5, 0.5, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         8,
         {0, 0, 0}},
        {"point, line, circle",
         {{0, 0, 3, 0, 0}, {1, -5, 0, 5, 0}, {3, 5, 2, 1, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         -1,
         {0, 0, 0}},
        {"two points and a circle",
         {{0, -1, 4, 0, 0}, {0, 1, 4, 0, 0}, {3, 0, 0, 2, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         2,
         {0, 0, 0}},
        {"line and two circles",
         {{1, -9, 0, 9, 0}, {3, 0, 3, 1, 0}, {3, 4, 2, 1, 0}},
         {{0, 0}, {0, 0}, {0, 0}},
         -1,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpCoord3 refs[3] = {placed(c.refs[0][0], c.refs[0][1]), placed(c.refs[1][0], c.refs[1][1]),
                                  placed(c.refs[2][0], c.refs[2][1])};
        const CirTouchThreePack pack = run(c.in, refs);
        if (c.count >= 0)
            EXPECT_EQ(pack.count, c.count);
        else
            EXPECT_GT(pack.count, 0);
        // Having no solution, as with the collinear points, is reported as -1; otherwise the
        // status is 0.
        EXPECT_EQ(pack.status, pack.count > 0 ? 0 : -1);
        // Checks all solutions and not only the kept one; the choice by reference points must not
        // hide a wrong circle.
        for (int i = 0; i < pack.count; ++i) {
            const SpCircle3& s = pack.solutions[i];
            EXPECT_NEAR(std::fabs(s.cnormal().scalarProduct(tiltedNormal())), 1.0, 1e-12);
            for (const Touch& t : c.in)
                EXPECT_LT(touchGap(s, t), 1e-9) << "solution " << i;
        }
        // circle is the solution nearest to the references. Cases that leave the radius at 0 make
        // no demand on which one is kept.
        if (c.kept[2] > 0) {
            EXPECT_LT(pack.circle.corigin().distance(placed(c.kept[0], c.kept[1])), 1e-9);
            EXPECT_NEAR(pack.circle.cradius(), c.kept[2], 1e-9);
        }
    }
}

} // namespace
