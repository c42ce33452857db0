// The pair dispatcher and the intersection tool: every cell of the table reaches its own
// handler, the pair cases with their status codes, crossings and nearest pairs, the Bezier and
// surface pairs, the result queries and guarded accessors.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/surfaces/PmPolyline.h"
#include "kernel/tools/GtGeom2.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A tool reference that is dropped at the end of the scope.
struct Tool {
    // Takes over a tool that was made elsewhere, such as the one an entity's intersect returns.
    explicit Tool(GtIntersect* t) : tool(held(t)) { }
    // Entity order matters: the first argument fills the EntF results and the second the EntS
    // results. Mode 0 gives crossings and nearest points, mode 2 nearest points only.
    Tool(PmGeom* a, PmGeom* b, int mode = 0) : tool(held(new GtIntersect(a, b, mode))) { }
    ~Tool() { tool->unref(); }
    // A copy would drop the same reference a second time.
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;
    GtIntersect* operator->() const { return tool; }
    GtIntersect* tool;
};

// The curve comes back with one reference already taken, which the caller must release.
PmBezier* bezierOf(const std::vector<SpCoord3>& pts)
{
    return held(new PmBezier(curveOf(static_cast<int>(pts.size()), pts)));
}

const SpCoord3 kZ(0, 0, 1);

/// One entity of each kind of the pair table, in the order of the kind index.
struct Kinds {
    // The position in this list is the index used by the tests, such as 1 for the line and 7 for
    // the polyline, so it must stay in step with kKindWords. Every entry carries one reference,
    // and the destructor gives it back.
    Kinds()
    {
        // Three points of three coordinates each, matching the count passed to the polyline.
        const double poly[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
        all = {held(new PmPoint(SpCoord3(1, 2, 3))),
               held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0))),
               held(new PmArc(SpCoord3(0, 0, 0), 2.0, kZ, 0.0, kPi / 2)),
               held(new PmCircle(SpCoord3(0, 0, 0), 2.0, kZ)),
               held(new PmEllipse(SpCoord3(0, 0, 0), 3.0, 1.0, 0.0, kZ)),
               held(new PmEllArc(SpCoord3(0, 0, 0), 3.0, 1.0, 0.0, kZ, 0.0, kPi)),
               bezierOf({SpCoord3(0, 0, 1), SpCoord3(1, 1, 1), SpCoord3(2, 0, 1)}),
               held(new PmPolyline(3, poly)),
               held(new PmPlane(SpCoord3(0, 0, 0), kZ, 10, 10)),
               flatPatch()};
    }
    ~Kinds()
    {
        for (PmGeom* g : all)
            g->unref();
    }
    std::vector<PmGeom*> all;
};

// Also the building blocks of the handler names, so the spelling must match them apart from the
// first letter.
const char* const kKindWords[] = {"point",         "line",   "arc",      "circle", "ellipse",
                                  "ellipticalArc", "bezier", "polyline", "plane",  "surface"};

// Records the name of the handler that ran.
class Recorder : public GtGeom2 {
public:
    // The dispatch runs from this constructor because virtual calls made inside the base
    // constructor would not reach the overrides below. The string ran is already built when the
    // body starts.
    Recorder(PmGeom* a, PmGeom* b) : GtGeom2(a, b) { toolsDoCalcrate(); }
    std::string ran;

private:
// Appends the name instead of assigning it, so a cell that ran two handlers would show both names
// and fail the comparison.
#define RECORD(name)                                                                                                   \
    void name() override                                                                                               \
    {                                                                                                                  \
        ran += #name;                                                                                                  \
    }
    GT_GEOM2_HANDLERS(RECORD)
#undef RECORD
};

// Goes through all 100 ordered pairs, so a handler reached with its sides swapped is noticed too.
TEST(GtGeom2, EveryCellReachesItsOwnHandler)
{
    Kinds kinds;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            auto* r = held(new Recorder(kinds.all[i], kinds.all[j]));
            std::string word = kKindWords[j];
            // Raises the first letter to join the words: kinds 1 and 2 give "line" + "And" +
            // "Arc", so lineAndArc.
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
            EXPECT_EQ(r->ran, std::string(kKindWords[i]) + "And" + word) << i << "," << j;
            // Recorder supplies only the pair handlers and no calculation of its own, and doit
            // then answers -1.
            EXPECT_EQ(r->doit(), -1);
            r->unref();
        }
    }
}

// A composite has no row or column in the pair table. It is tried on either side, since each
// entity's kind has to be checked, and the tool itself must then report empty results and status
// 0.
TEST(GtGeom2, IllegalKindsRunNothing)
{
    Kinds kinds;
    auto* composite = held(new PmComposit());
    for (auto* r : {held(new Recorder(kinds.all[1], composite)), held(new Recorder(composite, kinds.all[1]))}) {
        EXPECT_EQ(r->ran, "");
        r->unref();
    }
    Tool t(kinds.all[1], composite);
    EXPECT_EQ(t->result(), 0);
    EXPECT_EQ(t->status(), 0);
    EXPECT_EQ(t->numOfNearPoint(), 0);
    composite->unref();
}

TEST(GtGeom2, HoldersKeepTheirEntity)
{
    auto* p = held(new PmPoint(SpCoord3(1, 2, 3)));
    auto* eno = held(new GtGeomEno(p, 7));
    // One reference belongs to the test and one to the holder.
    EXPECT_EQ(p->refCount(), 2);
    auto* copy = held(static_cast<GtGeomEno*>(eno->duplicate()));
    EXPECT_EQ(copy->getNumber(), 7);
    // Duplicating copies the entity as well: the copy holds another object with equal coordinates
    // and keeps the number 7.
    ASSERT_NE(copy->getGeom(), p);
    EXPECT_EQ(static_cast<PmPoint*>(copy->getGeom())->pointData(), SpCoord3(1, 2, 3));
    eno->unref();
    copy->unref();
    EXPECT_EQ(p->refCount(), 1);
    auto* holder = held(new GtGeomHolder(p, SpCoord3(4, 5, 6)));
    // Setting another entity gives back the old one at once, so the count is 1 again while the
    // holder still exists.
    holder->setGeom(nullptr);
    EXPECT_EQ(p->refCount(), 1);
    holder->unref();
    p->unref();
}

// ---------------------------------------------------------------------------------------------

TEST(GtIntersect, PointsLinesAndPlanes)
{
    auto* p0 = held(new PmPoint(SpCoord3(1, 1, 1)));
    // The two offsets, 5e-7 and 2e-6, lie on either side of the distance up to which points count
    // as coincident. The first must give a crossing, the second a nearest pair.
    auto* pNear = held(new PmPoint(SpCoord3(1 + 5e-7, 1, 1)));
    auto* pFar = held(new PmPoint(SpCoord3(1 + 2e-6, 1, 1)));
    {
        Tool t(p0, pNear);
        EXPECT_EQ(t->result(), 1);
        EXPECT_EQ(t->numOfCorssPoint(), 1);
        // The true gap is reported even when the pair counts as a crossing.
        EXPECT_NEAR(t->dist_of_Ent(), 5e-7, 1e-12);
        Tool u(p0, pFar);
        EXPECT_EQ(u->result(), 0);
        EXPECT_EQ(u->numOfNearPoint(), 1);
        EXPECT_NEAR(u->dist_of_Ent(), 2e-6, 1e-12);
    }
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    // Lies past the line's end but on its infinite extension, so it still counts as a crossing,
    // with parameter 15 / 10 = 1.5.
    auto* beyond = held(new PmPoint(SpCoord3(15, 0, 0)));
    {
        Tool t(beyond, line); // point first: the line parameter sits on the second side
        EXPECT_EQ(t->result(), 1);
        EXPECT_NEAR(t->param_of_cross_EntS(), 1.5, 1e-9);
        // A point has no parameter, so its side reads 0.
        EXPECT_EQ(t->param_of_cross_EntF(), 0.0);
    }
    auto* parallel = held(new PmLine(SpCoord3(0, 3, 0), SpCoord3(10, 3, 0)));
    auto* same = held(new PmLine(SpCoord3(2, 0, 0), SpCoord3(5, 0, 0)));
    auto* across = held(new PmLine(SpCoord3(4, -5, 0), SpCoord3(4, 5, 0)));
    {
        Tool t(line, parallel);
        // Status 3 marks parallel lines. Every place is equally near, and the pair reported is the
        // first line's start with its foot on the second.
        EXPECT_EQ(t->status(), 3);
        EXPECT_EQ(t->numOfNearPoint(), 1);
        EXPECT_NEAR(t->dist_of_Ent(), 3.0, 1e-9);
        EXPECT_EQ(t->nearPoint_EntF(0), SpCoord3(0, 0, 0));
        EXPECT_EQ(t->nearPoint_EntS(0), SpCoord3(0, 3, 0));
        Tool c(line, same);
        // Lines on the same carrier give status -1 and no nearest pair, even though the second
        // covers only x from 2 to 5 of the first.
        EXPECT_EQ(c->status(), -1);
        EXPECT_EQ(c->numOfNearPoint(), 0);
        Tool x(line, across);
        EXPECT_EQ(x->result(), 1);
        EXPECT_EQ(x->crossPoint(0), SpCoord3(4, 0, 0));
        // Each side measures along its own line: x = 4 of 10 gives 0.4, and y = 0 on the way from
        // -5 to 5 gives 0.5.
        EXPECT_NEAR(x->param_of_cross_EntF(), 0.4, 1e-9);
        EXPECT_NEAR(x->param_of_cross_EntS(), 0.5, 1e-9);
        // Nearest points only: the pair at the crossing, no crossing recorded.
        Tool n(line, across, 2);
        EXPECT_EQ(n->result(), 0);
        EXPECT_EQ(n->numOfCorssPoint(), 0);
        ASSERT_EQ(n->numOfNearPoint(), 1);
        EXPECT_EQ(n->nearPoint_EntF(0), SpCoord3(4, 0, 0));
        EXPECT_EQ(n->nearPoint_EntS(0), SpCoord3(4, 0, 0));
    }
    auto* ground = held(new PmPlane(SpCoord3(0, 0, 0), kZ, 10, 10));
    auto* lifted = held(new PmPlane(SpCoord3(1, 1, 5), kZ, 10, 10));
    auto* slanted = held(new PmPlane(SpCoord3(0, 0, 0), SpCoord3(1, 0, 1), 10, 10));
    auto* riser = held(new PmLine(SpCoord3(2, 3, -1), SpCoord3(2, 3, 1)));
    {
        Tool t(ground, lifted);
        // The same status as for parallel lines. The distance is measured along the normal, so the
        // sideways shift of the base point by (1, 1) does not count.
        EXPECT_EQ(t->status(), 3);
        EXPECT_EQ(t->numOfNearPoint(), 1);
        EXPECT_NEAR(t->dist_of_Ent(), 5.0, 1e-9);
        Tool s(ground, slanted);
        EXPECT_EQ(s->result(), 1);
        Tool r(ground, riser); // plane first
        EXPECT_EQ(r->result(), 1);
        EXPECT_EQ(r->crossPoint(0), SpCoord3(2, 3, 0));
        // Halfway from z = -1 to z = 1. The line is the second entity here, so its parameter is on
        // the second side.
        EXPECT_NEAR(r->param_of_cross_EntS(), 0.5, 1e-9);
        // From (1, 1, 1) straight up to the plane z = 5, hence distance 4 and the foot (1, 1, 5).
        Tool on(p0, lifted, 2);
        EXPECT_NEAR(on->dist_of_Ent(), 4.0, 1e-9);
        EXPECT_EQ(on->nearPoint_EntS(0), SpCoord3(1, 1, 5));
        Tool same(ground, ground);
        // A plane against itself behaves like coinciding lines: status -1 and no pair.
        EXPECT_EQ(same->status(), -1);
        EXPECT_EQ(same->numOfNearPoint(), 0);
    }
    for (PmGeom* g :
         std::vector<PmGeom*>{p0, pNear, pFar, line, beyond, parallel, same, across, ground, lifted, slanted, riser})
        g->unref();
}

TEST(GtIntersect, PointsAgainstConics)
{
    const double r = 4.0, d = 3.0;
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), r, kZ));
    auto* ellipse = held(new PmEllipse(SpCoord3(0, 0, 0), 5.0, 2.0, 0.3, kZ));
    struct Case {
        SpCoord3 p;
        PmGeom* conic;
        int status, numNear;
        double dist;
    };
    // The status tells where the point lies: 2 at the centre, where two of the equally near points
    // are reported, 4 elsewhere on the axis, 5 in the circle's plane and 0 in general position. On
    // the axis the distance is sqrt(16 + 9) = 5. For (0, 7, 2) the gap in the plane is 7 - 4 = 3
    // and the height 2, so sqrt(13).
    const Case cases[] = {
        {SpCoord3(0, 0, 0), circle, 2, 2, r},
        {SpCoord3(0, 0, d), circle, 4, 1, std::sqrt(r * r + d * d)},
        {SpCoord3(7, 0, 0), circle, 5, 1, 3.0},
        {SpCoord3(0, 7, 2), circle, 0, 1, std::sqrt(9.0 + 4.0)},
    };
    for (const Case& c : cases) {
        auto* p = held(new PmPoint(c.p));
        Tool t(p, c.conic);
        EXPECT_EQ(t->result(), 0);
        EXPECT_EQ(t->status(), c.status) << c.p.xcd() << "," << c.p.zcd();
        ASSERT_EQ(t->numOfNearPoint(), c.numNear);
        EXPECT_NEAR(t->dist_of_Ent(), c.dist, 1e-9);
        for (int k = 0; k < c.numNear; ++k) {
            // Every foot lies on the curve at the stated distance.
            EXPECT_NEAR(t->nearPoint_EntS(k).distance(c.p), c.dist, 1e-9);
            // Compares with the circle's radius, which fits because every row of the table uses
            // the circle.
            EXPECT_NEAR(t->nearPoint_EntS(k).distance(SpCoord3(0, 0, 0)), r, 1e-9);
        }
        p->unref();
    }
    // A point on the circle crosses it, with the angle a point query reports; the same point
    // on the ellipse with its parameter.
    SpCoord3 on;
    circle->circleData().getPointByParam(1.0, on);
    auto* p = held(new PmPoint(on));
    // The conic comes first here and second in the ellipse check below, so both orders are
    // covered.
    Tool t(circle, p);
    EXPECT_EQ(t->result(), 1);
    EXPECT_LT(t->crossPoint(0).distance(on), 1e-9);
    SpCoord3 back;
    SpCircle3 frame(SpCoord3(0, 0, 0), r, kZ);
    EXPECT_EQ(NearPointPack(frame, on, 0).classCode, 5);
    // Reuses the variable for a point on the ellipse. The circle's tool has done its work by now
    // and is not affected.
    ellipse->ellipseData().getPointByParam(2.0, on);
    auto* q = held(new PmPoint(on));
    Tool e(q, ellipse);
    EXPECT_EQ(e->result(), 1);
    EXPECT_LT(e->crossPoint(0).distance(on), 1e-6);
    p->unref();
    q->unref();
    circle->unref();
    ellipse->unref();
}

// The nearest point of a curve to a point, against a dense walk of what the tool measures
// against: a line's carrier, an arc's or elliptic arc's whole conic, a Bezier curve itself.
// Past a line's or an arc's end, on an arc's axis, at an ellipse's centre or on its long axis,
// at and past a Bezier curve's cusp and end: the tool's foot is on that carrier and no sample
// is nearer than it.
TEST(GtIntersect, NearestPointsOfAPointAreTheNearestOfTheCarrier)
{
    const double knots[2] = {0, 1};
    // The curve stops at t = 0.5 because the first two control points and the last two have the
    // same sum, (3, 3), which makes the derivative vanish there. A search that relies on the
    // tangent has nothing to go by at that place.
    const double cusp[12] = {0, 0, 0, 3, 3, 0, 0, 3, 0, 3, 0, 0}; // a cusp at t = 0.5, (1.5, 2.25)
    using Walk = std::function<SpCoord3(double)>;
    // Runs from x = -20 to 30, well past both ends of the line from 0 to 10, so the feet at x = 13
    // and x = -1 lie inside the walk.
    const Walk lineCarrier = [](double f) { return SpCoord3(-20 + 50 * f, 0, 0); };
    const Walk circle2 = [](double f) { return SpCoord3(2 * std::cos(2 * kPi * f), 2 * std::sin(2 * kPi * f), 0); };
    const Walk ellipse52 = [](double f) { return SpCoord3(5 * std::cos(2 * kPi * f), 2 * std::sin(2 * kPi * f), 0); };
    struct Case {
        const char* name;
        // A maker instead of an entity, so each curve is created and released within its own
        // round.
        std::function<PmGeom*()> curve;
        Walk carrier; // null: the curve itself
        SpCoord3 p;
    };
    // Two rows by numbers. Past the line's end, (13, 4) has its foot at (13, 0) at distance 4, not
    // at the end (10, 0) at distance 5. On the ellipse's long axis, (3, 0) is nearest to x = 25 *
    // 3 / 21 = 3.571, y = +-1.400 at distance 1.512, while the tip (5, 0) is 2 away, so a foot
    // found by staying on the axis would be wrong.
    const Case cases[] = {
        {"past a line's end",
         [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)); },
         lineCarrier,
         {13, 4, 0}},
        {"before a line's start",
         [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)); },
         lineCarrier,
         {-1, -1, 2}},
        {"past an arc's end", [] { return new PmArc(SpCoord3(0, 0, 0), 2, kZ, 0, 1); }, circle2, {-1, 3, 0}},
        {"behind an arc", [] { return new PmArc(SpCoord3(0, 0, 0), 2, kZ, 0, 1); }, circle2, {-3, -0.5, 0}},
        {"on an arc's axis", [] { return new PmArc(SpCoord3(0, 0, 0), 2, kZ, 0, 1); }, circle2, {0, 0, 5}},
        {"an ellipse's centre", [] { return new PmEllipse(SpCoord3(0, 0, 0), 5, 2, 0, kZ); }, ellipse52, {0, 0, 0}},
        {"an ellipse's long axis", [] { return new PmEllipse(SpCoord3(0, 0, 0), 5, 2, 0, kZ); }, ellipse52, {3, 0, 0}},
        {"beside an elliptic arc's end",
         [] { return new PmEllArc(SpCoord3(0, 0, 0), 5, 2, 0, kZ, 0.2, 1.2); },
         ellipse52,
         {-4, 1, 0}},
        {"at a cusp", [&] { return new PmBezier(4, 1, knots, cusp, 0); }, nullptr, {1.5, 2.25, 0}},
        {"above a cusp", [&] { return new PmBezier(4, 1, knots, cusp, 0); }, nullptr, {1.5, 3, 0}},
        {"past a curve's end", [&] { return new PmBezier(4, 1, knots, cusp, 0); }, nullptr, {4, -1, 0}},
    };
    constexpr int kSteps = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmGeom* curve = held(c.curve());
        // Without a carrier the walk follows the curve itself by arc length, which keeps the
        // samples evenly spaced even near the cusp, where equal parameter steps would bunch up.
        const Walk walk = c.carrier ? c.carrier : Walk([&](double f) {
            SpCoord3 q;
            curve->getPointByDistance(f * curve->length(), q, 1);
            return q;
        });
        double sampled = 1e300, spacing = 0.0;
        SpCoord3 previous = walk(0.0);
        // Walks the whole carrier again for every foot, to prove that the foot lies on it and is
        // not merely at a plausible distance.
        const auto distanceToWalk = [&](const SpCoord3& q) {
            double d = 1e300;
            for (int i = 0; i <= kSteps; ++i)
                d = std::min(d, walk(static_cast<double>(i) / kSteps).distance(q));
            return d;
        };
        for (int i = 0; i <= kSteps; ++i) {
            const SpCoord3 q = walk(static_cast<double>(i) / kSteps);
            sampled = std::min(sampled, q.distance(c.p));
            // The largest gap between neighbouring samples serves as the tolerance of the checks
            // below. On the circle of radius 2 it is about 4 pi / 20000 = 0.00063.
            spacing = std::max(spacing, q.distance(previous));
            previous = q;
        }
        // Takes the point as bare coordinates. The curve is the first entity, so its feet are read
        // from the EntF side.
        auto* tool = held(new GtIntersect(curve, c.p));
        double best = 1e300;
        // A point on the curve, such as the one at the cusp, is reported as a crossing and not as
        // a nearest pair.
        if (tool->result() == 1) {
            best = tool->crossPoint(0).distance(c.p); // the point lies on the curve
        } else {
            ASSERT_GT(tool->numOfNearPoint(), 0) << "status " << tool->status();
            for (int k = 0; k < tool->numOfNearPoint(); ++k) {
                const SpCoord3 foot = tool->nearPoint_EntF(k);
                EXPECT_LT(distanceToWalk(foot), spacing) << "foot " << k;
                best = std::min(best, foot.distance(c.p));
            }
        }
        // Curve feet are found to the kernel's tolerance; the walk's spacing bounds how far its
        // nearest sample can stand off the true foot.
        EXPECT_LE(best, sampled + 1e-6);
        // Some sample lies within one spacing of the true foot, so the true distance cannot be
        // below this bound. A smaller one would mean a foot off the carrier.
        EXPECT_GE(best, sampled - spacing);
        tool->unref();
        curve->unref();
    }
}

TEST(GtIntersect, LinesConicsAndPlanes)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 5.0, kZ));
    // Covers the angles from -45 to 45 degrees, so of the crossings at x = 5 and x = -5 only the
    // first is on the arc.
    auto* arc = held(new PmArc(SpCoord3(0, 0, 0), 5.0, kZ, -kPi / 4, kPi / 4));
    auto* line = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    for (PmGeom* c : {static_cast<PmGeom*>(circle), static_cast<PmGeom*>(arc)}) {
        Tool t(line, c);
        // Two crossings for the arc as well: the tool works with its whole circle and leaves the
        // ends to isTruecross.
        ASSERT_EQ(t->numOfCorssPoint(), 2);
        EXPECT_EQ(t->result(), 1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(std::fabs(t->crossPoint(i).xcd()), 5.0, 1e-9);
            // The line runs from x = -10 to 10, so x = 5 gives 15 / 20 = 0.75 and x = -5 gives
            // 0.25.
            EXPECT_NEAR(t->param_of_cross_EntF(i), (t->crossPoint(i).xcd() + 10) / 20, 1e-9);
            // In mode 0 a crossing also fills the nearest points of both sides with the same
            // point.
            EXPECT_EQ(t->nearPoint_EntF(i), t->crossPoint(i));
            EXPECT_EQ(t->nearPoint_EntS(i), t->crossPoint(i));
        }
        // Sorted by the line parameter.
        t->SortCrossPointByParam();
        EXPECT_LT(t->param_of_cross_EntF(0), t->param_of_cross_EntF(1));
        // Counts the crossings that lie within the ends of both entities: both for the full
        // circle, one for the arc.
        EXPECT_EQ(t->isTruecross(0) + t->isTruecross(1), c == arc ? 1 : 2);
    }
    // A line ending on the arc's start, crossing the circle elsewhere: the touch is added.
    SpCoord3 start;
    arc->arcData().startPoint(start);
    auto* touching = held(new PmLine(SpCoord3(-8, -1, 0), start));
    {
        Tool t(touching, arc);
        // Only a lower bound, and the loop accepts the touch at any index, because its place in
        // the list is not part of the check.
        EXPECT_GE(t->numOfCorssPoint(), 2);
        bool found = false;
        for (int i = 0; i < t->numOfCorssPoint(); ++i)
            found |= t->crossPoint(i).distance(start) < 1e-6;
        EXPECT_TRUE(found);
    }
    // Line classes without crossings.
    auto* axis = held(new PmLine(SpCoord3(0, 0, -1), SpCoord3(0, 0, 1)));
    auto* above = held(new PmLine(SpCoord3(-10, 0, 2), SpCoord3(10, 0, 2)));
    {
        Tool t(axis, circle);
        // The line is the circle's axis, so every point of the circle is equally near, at the
        // radius. The status matches that of a point on the axis.
        EXPECT_EQ(t->status(), 4);
        EXPECT_EQ(t->result(), 0);
        EXPECT_NEAR(t->dist_of_Ent(), 5.0, 1e-9);
        Tool u(above, circle);
        // Parallel to the circle's plane at height 2 and passing straight over the points x = +-5,
        // so the distance is the height alone.
        EXPECT_EQ(u->status(), 3);
        EXPECT_NEAR(u->dist_of_Ent(), 2.0, 1e-9);
    }
    // Circles and planes: the circle in the plane, crossing, parallel.
    auto* ground = held(new PmPlane(SpCoord3(0, 0, 0), kZ, 10, 10));
    auto* wall = held(new PmPlane(SpCoord3(1, 0, 0), SpCoord3(1, 0, 0), 10, 10));
    auto* lifted = held(new PmPlane(SpCoord3(0, 0, 3), kZ, 10, 10));
    {
        Tool in(circle, ground);
        // A circle lying in the plane would cross it everywhere, so only the status tells and both
        // lists stay empty.
        EXPECT_EQ(in->status(), 5);
        EXPECT_EQ(in->numOfCorssPoint(), 0);
        EXPECT_EQ(in->numOfNearPoint(), 0);
        Tool x(wall, circle);
        ASSERT_EQ(x->numOfCorssPoint(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(x->crossPoint(i).xcd(), 1.0, 1e-9);
        Tool p(circle, lifted);
        // Status 3 again stands for parallel, and the distance is the plane's height over the
        // circle.
        EXPECT_EQ(p->status(), 3);
        EXPECT_NEAR(p->dist_of_Ent(), 3.0, 1e-9);
    }
    // Two circles crossing twice; an ellipse and a circle in one plane crossing four times.
    auto* other = held(new PmCircle(SpCoord3(6, 0, 0), 5.0, kZ));
    // The circle's radius 5 lies between the half-axes 3 and 7, so the ellipse passes through the
    // circle four times.
    auto* ellipse = held(new PmEllipse(SpCoord3(0, 0, 0), 7.0, 3.0, 0.0, kZ));
    {
        Tool t(circle, other);
        ASSERT_EQ(t->numOfCorssPoint(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(t->crossPoint(i).xcd(), 3.0, 1e-7);
        Tool e(ellipse, circle);
        EXPECT_EQ(e->numOfCorssPoint(), 4);
        // Nearest points only of crossing conics: the crossings, at distance 0.
        Tool n(ellipse, circle, 2);
        EXPECT_EQ(n->numOfCorssPoint(), 0);
        EXPECT_EQ(n->numOfNearPoint(), 4);
        EXPECT_EQ(n->dist_of_Ent(), 0.0);
        Tool w(wall, circle, 2);
        EXPECT_EQ(w->numOfNearPoint(), 2);
        EXPECT_EQ(w->dist_of_Ent(), 0.0);
    }
    for (PmGeom* g :
         std::vector<PmGeom*>{circle, arc, line, touching, axis, above, ground, wall, lifted, other, ellipse})
        g->unref();
}

TEST(GtIntersect, BezierCurvesAndSurfaces)
{
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 5.0, kZ));
    // Both ends lie outside the circle, and the middle, at y = (-1 + 2 * 4 - 1) / 4 = 1.5, lies
    // inside, hence exactly two crossings.
    auto* curve = bezierOf({SpCoord3(-8, -1, 0), SpCoord3(0, 4, 0), SpCoord3(8, -1, 0)});
    {
        Tool t(curve, circle);
        ASSERT_EQ(t->numOfCorssPoint(), 2);
        for (int i = 0; i < 2; ++i) {
            // The circle side holds the angle that a point query on the circle reports.
            Tool q(circle->intersect(t->crossPoint(i)));
            ASSERT_EQ(q->numOfCorssPoint(), 1);
            // The point query has the circle as first entity, so the same angle is read from the
            // other side there.
            EXPECT_NEAR(t->param_of_cross_EntS(i), q->param_of_cross_EntF(), 1e-9);
            EXPECT_NEAR(t->crossPoint(i).distance(SpCoord3(0, 0, 0)), 5.0, 1e-6);
        }
        // The pair does cross, yet mode 2 reports it through the nearest points and leaves the
        // result at 0.
        Tool n(circle, curve, 2);
        EXPECT_EQ(n->result(), 0);
        EXPECT_GE(n->numOfNearPoint(), 1);
    }
    auto* patch = flatPatch();
    // Hovers 0.005 over the patch and still counts as a crossing, so surfaces accept a far wider
    // gap than the one between two points.
    auto* hover = held(new PmPoint(SpCoord3(3, 4, 0.005)));
    auto* riser = held(new PmLine(SpCoord3(6, 2, 1), SpCoord3(6, 2, 3)));
    {
        Tool t(hover, patch);
        ASSERT_EQ(t->result(), 1);
        // The patch spans ten units each way, so (3, 4) has the parameters 0.3 and 0.4, stored one
        // after the other on the surface side.
        EXPECT_NEAR(t->param_of_cross_EntS(0), 0.3, 1e-6);
        EXPECT_NEAR(t->param_of_cross_EntS(1), 0.4, 1e-6);
        Tool l(patch, riser);
        ASSERT_EQ(l->numOfCorssPoint(), 1);
        EXPECT_LT(l->crossPoint(0).distance(SpCoord3(6, 2, 0)), 1e-6);
        EXPECT_NEAR(l->param_of_cross_EntF(0), 0.6, 1e-6);
        EXPECT_NEAR(l->param_of_cross_EntF(1), 0.2, 1e-6);
        // The line starts at z = 1 and climbs to 3. It reaches z = 0 only on its extension
        // backwards, at (0 - 1) / 2 = -0.5.
        EXPECT_NEAR(l->param_of_cross_EntS(0), -0.5, 1e-6);
        Tool plane(patch, patch);
        // A pair of two surfaces yields no results at all, not even the status -1 check made for
        // coinciding planes is expected here.
        EXPECT_EQ(plane->result(), 0);
        EXPECT_EQ(plane->numOfNearPoint(), 0);
    }
    curve->unref();
    circle->unref();
    patch->unref();
    hover->unref();
    riser->unref();
}

// Tries the polyline on both sides against every kind, itself included. The results and nearest
// counts are summed so that one comparison covers both orders.
TEST(GtIntersect, PolylinesGiveNothing)
{
    Kinds kinds;
    for (PmGeom* g : kinds.all) {
        Tool t(kinds.all[7], g);
        Tool u(g, kinds.all[7]);
        EXPECT_EQ(t->result() + u->result() + t->numOfNearPoint() + u->numOfNearPoint(), 0);
    }
}

TEST(GtIntersect, QueriesAndGuardedAccessors)
{
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* off = held(new PmPoint(SpCoord3(3, 2, 0)));
    auto* other = held(new PmLine(SpCoord3(0, 1, 0), SpCoord3(10, 1, 5)));
    {
        Tool t(line, off);
        EXPECT_EQ(t->result(), 0);
        // Turns the nearest pair into a crossing at the foot on the line, so the result changes
        // from 0 to 1 and x = 3 of 10 gives the parameter 0.3.
        t->useByTrim();
        EXPECT_EQ(t->result(), 1);
        EXPECT_EQ(t->crossPoint(0), SpCoord3(3, 0, 0));
        EXPECT_NEAR(t->param_of_cross_EntF(), 0.3, 1e-12);
        Tool u(line, other);
        u->useByTrim();
        // For two lines that pass each other at a distance the call makes no crossing.
        EXPECT_EQ(u->numOfCorssPoint(), 0);
        // Outside the results: an error line and neutral values.
        EXPECT_EQ(u->crossPoint(3), SpCoord3(0, 0, 0));
        EXPECT_EQ(u->param_of_cross_EntF(-1), 0.0);
        EXPECT_EQ(u->nearPoint_EntS(1), SpCoord3(0, 0, 0));
        EXPECT_EQ(u->param_of_near_EntS(5), 0.0);
        // Filled with values no result would have, to show that a pick with no crossings returns
        // -1 and leaves the output as it was.
        SpCoord3 out(9, 9, 9);
        EXPECT_EQ(u->getCrossForPick(SpCoord3(0, 0, 0), out, 0), -1);
        EXPECT_EQ(out, SpCoord3(9, 9, 9));
        // With a single nearest pair the answer is index 0, however far away the pick is.
        EXPECT_EQ(u->getNearForTwoPick(SpCoord3(100, 0, 0), SpCoord3()), 0);
    }
    auto* circle = held(new PmCircle(SpCoord3(0, 0, 0), 5.0, kZ));
    auto* chord = held(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
    {
        Tool t(chord, circle);
        SpCoord3 out;
        // The last argument chooses the rank: 0 gives the crossing nearest to the pick, 1 the
        // other one. From (4, 1) the distances are sqrt(2) to x = 5 and sqrt(82) to x = -5.
        ASSERT_EQ(t->getCrossForPick(SpCoord3(4, 1, 0), out, 0), 0);
        EXPECT_NEAR(out.xcd(), 5.0, 1e-9);
        ASSERT_EQ(t->getCrossForPick(SpCoord3(4, 1, 0), out, 1), 0);
        EXPECT_NEAR(out.xcd(), -5.0, 1e-9);
        // Equal sums: the first crossing.
        ASSERT_EQ(t->getCrossForTwoPick(SpCoord3(0, 1, 0), SpCoord3(0, -1, 0), out, 0), 0);
        EXPECT_EQ(out, t->crossPoint(0));
        Tool n(chord, circle, 2);
        ASSERT_EQ(n->numOfNearPoint(), 2);
        // The first pick sits exactly on nearest point 1 and 10 away from point 0, so the answer
        // is an index into the nearest points, not a status.
        const int near = n->getNearForTwoPick(n->nearPoint_EntF(1), SpCoord3());
        EXPECT_EQ(near, 1);
    }
    for (PmGeom* g : std::vector<PmGeom*>{line, off, other, circle, chord})
        g->unref();
}

} // namespace

// A composite's nearest point through the entities' service: off every member, the nearest
// foot comes with its own parameter on that member (a line's t, an arc's angle), not the
// parameter of a crossing there is none of.
TEST(GtIntersect, CompositeNearestPointGivesTheFootsParameter)
{
    auto* composite = held(new PmComposit());
    // The members are passed on without a reference held here, so releasing the composite is all
    // the cleanup needed. The arc has its centre at (10, 5) and starts at 1.5 pi, which is (10,
    // 0), the end of the line.
    composite->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    composite->addMember(new PmArc(SpCoord3(10, 5, 0), 5, kZ, 1.5 * kPi, 2 * kPi));
    struct Case {
        const char* name;
        SpCoord3 p;
        int index;
        double parameter, distance;
    };
    // The points are chosen so that a member's extension is nearer than the right answer. From (4,
    // 3) the arc's full circle is only 1.32 away, but that foot is off the arc, so the line wins
    // with 3. The last point lies 7 from the arc's centre and just 0.05 from the line's extension,
    // yet past its end at x = 10, so the arc wins with 7 - 5 = 2.
    const Case cases[] = {
        {"above the line", {4, 3, 0}, 0, 0.4, 3},
        {"on the line", {7, 0, 0}, 0, 0.7, 0},
        {"beside the arc", {10 + 7 * std::cos(1.75 * kPi), 5 + 7 * std::sin(1.75 * kPi), 0}, 1, 1.75 * kPi, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start values outside the expected results, so an output left unwritten is noticed.
        int index = -1;
        double parameter = -1, distance = -1;
        SpCoord3 nearest;
        ASSERT_EQ(composite->getNearestPoint(c.p, index, parameter, nearest, distance), 0);
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR(distance, c.distance, 1e-9);
        EXPECT_NEAR(nearest.distance(c.p), c.distance, 1e-9);
        EXPECT_NEAR(parameter, c.parameter, 1e-9);
    }
    composite->unref();
}
