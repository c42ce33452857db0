#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtGenEnt.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

class Probe : public GtGenEnt {
public:
    using GtGenEnt::GtGenEnt;
    Probe() = default;
    using GtGenEnt::r0devp;
    using GtGenEnt::r0devq;
    using GtGenEnt::r0devy;
    using GtGenEnt::rgtang;
    using GtGenEnt::rround;
    using GtGenEnt::setData;
    using GtGenEnt::work;
};

/// One chain as the kernel returns it.
struct Chain {
    int n = 0;
    int kinds[GtGenEnt::kKindStride * GtGenEnt::kMaxNodes] = {};
    double nodes[GtGenEnt::kNodeStride * GtGenEnt::kMaxNodes] = {};
    int kind(int i) const { return kinds[GtGenEnt::kKindStride * i]; }
    SpCoord3 point(int i) const
    {
        return SpCoord3(nodes[GtGenEnt::kNodeStride * i + 2], nodes[GtGenEnt::kNodeStride * i + 3], 0);
    }
    double angle(int i) const { return nodes[GtGenEnt::kNodeStride * i + 4]; }
    double radius(int i) const { return nodes[GtGenEnt::kNodeStride * i + 5]; }
    /// Adds a node with its kind, angle in degrees and signed radius (tangent filled).
    void add(double x, double y, double deg, int k, double r)
    {
        double* q = nodes + GtGenEnt::kNodeStride * n;
        q[2] = x, q[3] = y, q[4] = deg, q[5] = r;
        q[6] = std::cos(deg * kPi / 180), q[7] = std::sin(deg * kPi / 180);
        kinds[GtGenEnt::kKindStride * n] = k;
        ++n;
    }
    void close() { --n; } // the last node starts no element
};

SpCoord3 dir(double deg)
{
    return SpCoord3(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), 0);
}

int fit(double drmax, double dround, const SpCoord3& P0, const SpCoord3& T0, const SpCoord3& P1, const SpCoord3& T1,
        Chain& c)
{
    return Probe::r0devy(drmax, dround, P0, T0, P1, T1, &c.n, c.kinds, c.nodes);
}

TEST(GtGenEntKernel, ChainsBetweenTwoEnds)
{
    Chain c;
    EXPECT_EQ(fit(100, 0, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, c), GtGenEnt::kSamePoints);
    EXPECT_EQ(c.n, 0);

    EXPECT_EQ(fit(100, 0, {0, 0, 0}, {0, 1, 0}, {10, 0, 0}, {1, 0, 0}, c), GtGenEnt::kTangentAcross);

    // Both tangents along the chord: one line between the rounded ends.
    ASSERT_EQ(fit(100, 0.1, {0.123, 0, 0}, {2, 0, 0}, {5.678, 0, 0}, {1, 0, 0}, c), 0);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.kind(0), 1);
    EXPECT_NEAR(c.point(0).xcd(), 0.1, 1e-12);
    EXPECT_NEAR(c.point(1).xcd(), 5.6, 1e-12);

    // Symmetric tangents turning right by 30 degrees each: one arc of radius -10.
    ASSERT_EQ(fit(100, 0, {0, 0, 0}, dir(30), {10, 0, 0}, dir(-30), c), 0);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.kind(0), 0);
    EXPECT_NEAR(c.radius(0), -10, 1e-6);

    // ... with a smaller radius limit: line, arc of the limit, line of the same length.
    ASSERT_EQ(fit(8, 0, {0, 0, 0}, dir(30), {10, 0, 0}, dir(-30), c), 0);
    ASSERT_EQ(c.n, 3);
    EXPECT_EQ(c.kind(0), 1);
    EXPECT_EQ(c.kind(1), 0);
    EXPECT_EQ(c.kind(2), 1);
    EXPECT_NEAR(c.radius(1), -8, 1e-9);
    EXPECT_GT(c.point(0).distance(c.point(1)), 0.1);
    EXPECT_NEAR(c.point(0).distance(c.point(1)), c.point(2).distance(c.point(3)), 1e-9);
    // The arc joins both lines: its centre is 8 from both joints.
    const SpCoord3 centre = c.point(1) + SpCoord3(-std::sin(30 * kPi / 180), std::cos(30 * kPi / 180), 0) * -8.0;
    EXPECT_NEAR(centre.distance(c.point(2)), 8, 1e-6);

    // A derivative shorter than 1e-6 takes the chord's own direction.
    ASSERT_EQ(fit(100, 0, {0, 0, 0}, {1e-7, 0, 0}, {3, 4, 0}, {0.6, 0.8, 0}, c), 0);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.kind(0), 1);
    EXPECT_DOUBLE_EQ(c.angle(0), std::atan2(4.0, 3.0) * 180 / kPi);
}

TEST(GtGenEntKernel, RoundingAndAngles)
{
    EXPECT_DOUBLE_EQ(Probe::rround(7.0, 0.5), 7.0);
    EXPECT_DOUBLE_EQ(Probe::rround(-0.75, 0.5), -0.5);
    EXPECT_DOUBLE_EQ(Probe::rround(1.2345, 1e-9), 1.2345);
    EXPECT_NEAR(Probe::rround(1.25, 0.1), 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(Probe::rround(3e9, 0.5), 3e9);
    EXPECT_NEAR(Probe::rgtang({1, 0, 0}, {0, 1, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(Probe::rgtang({1, 0, 0}, {-1, 0, 0}), kPi, 1e-12);
    EXPECT_NEAR(Probe::rgtang({1, 0, 0}, {0, -1, 0}), -kPi / 2, 1e-12);
    EXPECT_NEAR(Probe::rgtang({1, 0, 0}, dir(-135)), -135 * kPi / 180, 1e-9);
}

TEST(GtGenEntKernel, EveryConstructionMeetsItsEndConditions)
{
    // Pairs of end tangents that reach each construction; every chain must start at A along
    // T0, end at B along T1, and join its elements tangentially.
    struct Case {
        double th0, th1;
    };
    const Case cases[] = {{20, 50},   {-20, -60}, {40, -10}, {-35, 15}, {30, 30},
                          {-25, -25}, {10, 0},    {0, 25},   {60, -30}, {5, 85}};
    for (const Case k : cases) {
        SCOPED_TRACE(::testing::Message() << k.th0 << " " << k.th1);
        Chain c;
        ASSERT_EQ(fit(50, 0, {0, 0, 0}, dir(k.th0), {10, 0, 0}, dir(k.th1), c), 0);
        ASSERT_GE(c.n, 1);
        EXPECT_NEAR(c.angle(0), k.th0, 1e-5);
        EXPECT_NEAR(c.angle(c.n), k.th1, 1e-5);
        EXPECT_NEAR(c.point(c.n).distance({10, 0, 0}), 0, 1e-5);
        for (int i = 0; i < c.n; ++i) {
            const SpCoord3 a = c.point(i), b = c.point(i + 1);
            const SpCoord3 t = dir(c.angle(i)), u = dir(c.angle(i + 1));
            if (c.kind(i) == 1) {
                // a line leaves and arrives along its own direction
                SpCoord3 d = b - a;
                if (d.unit() < 1e-9)
                    continue;
                EXPECT_NEAR(d.scalarProduct(t), 1, 1e-6);
                EXPECT_NEAR(d.scalarProduct(u), 1, 1e-6);
            } else {
                // an arc has one centre for both of its ends
                const double r = c.radius(i);
                const SpCoord3 c0 = a + SpCoord3(-t.ycd(), t.xcd(), 0) * r;
                const SpCoord3 c1 = b + SpCoord3(-u.ycd(), u.xcd(), 0) * r;
                EXPECT_LT(c0.distance(c1), 1e-4 * std::max(1.0, std::fabs(r)));
                EXPECT_LE(std::fabs(r), 50 + 1e-9);
            }
        }
    }
}

TEST(GtGenEntKernel, DeviationAndBand)
{
    // A line from (0,0) to (10,0), tangents +x: a point above it deviates by its height (sign
    // aside); a point behind the start measures from the start's tangent line.
    Chain c;
    c.add(0, 0, 0, 1, 0);
    c.add(10, 0, 0, 1, 0);
    c.close();
    EXPECT_NEAR(std::fabs(Probe::r0devp({5, 0.3, 0}, &c.n, c.kinds, c.nodes)), 0.3, 1e-12);
    EXPECT_NEAR(std::fabs(Probe::r0devp({-2, 0.4, 0}, &c.n, c.kinds, c.nodes)), 0.4, 1e-12);

    // An arc of radius 5 about the origin from (5,0) to (0,5).
    Chain a;
    a.add(5, 0, 90, 0, 5);
    a.add(0, 5, 180, 1, 0);
    a.close();
    EXPECT_NEAR(Probe::r0devp(SpCoord3(3, 3, 0), &a.n, a.kinds, a.nodes), 5 - std::hypot(3, 3), 1e-12);

    // The band check rejects nodes outside the curve's control box, however close the curve.
    PmBezier* flat = held(new PmBezier(curveOf(4, {{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0}})));
    Probe* tool = held(new Probe(flat, SpCoord3(0, 0, 1), 0.1, 100, 0, 0, 0));
    const double band[2] = {0.045, -0.045};
    const SpBezier& curve = flat->bezierData();
    EXPECT_EQ(tool->r0devq(band, curve, 0, 1, &c.n, c.kinds, c.nodes), 0);
    Chain beyond;
    beyond.add(0, 0, 0, 1, 0);
    beyond.add(10.5, 0, 0, 1, 0);
    beyond.close();
    EXPECT_EQ(tool->r0devq(band, curve, 0, 1, &beyond.n, beyond.kinds, beyond.nodes), 1);
    Chain lifted;
    lifted.add(0, 0.05, 0, 1, 0);
    lifted.add(10, 0.05, 0, 1, 0);
    lifted.close();
    EXPECT_EQ(tool->r0devq(band, curve, 0, 1, &lifted.n, lifted.kinds, lifted.nodes), 1);
    tool->unref();
    flat->unref();
}

// ---- the tool ----

/// A held tool over a held copy of the curve (the tool holds its own reference).
Probe* toolFor(const SpBezier& curve, double tol, int lineOnly, double drmax = 1000, double drmin = 0,
               const SpCoord3& normal = SpCoord3(0, 0, 1))
{
    PmBezier* entity = new PmBezier(curve);
    return held(new Probe(entity, normal, tol, drmax, drmin, 0, lineOnly));
}

std::vector<PmObject*> items(PmList* list)
{
    return pmListItems<PmObject>(list);
}

SpBezier sCurve()
{
    return curveOf(4, {{0, 0, 0}, {4, 6, 0}, {8, -6, 0}, {12, 0, 0}});
}

TEST(GtGenEnt, RunsOnceAndReportsThroughStatus)
{
    Probe* tool = toolFor(sCurve(), 0.01, 0);
    EXPECT_EQ(tool->doit(), 0);
    EXPECT_EQ(tool->getStatus(), 2);
    EXPECT_EQ(tool->getResult(), -1);
    EXPECT_EQ(tool->isSucess(), 0);
    PmList* list = tool->solutionList();
    ASSERT_NE(list, nullptr);
    const int count = list->countItem();
    EXPECT_GT(count, 0);
    EXPECT_EQ(tool->doit(), -1);
    EXPECT_EQ(tool->getStatus(), 2);
    EXPECT_EQ(tool->solutionList(), list);
    EXPECT_EQ(list->countItem(), count);

    // The list outlives the tool for a caller that holds it.
    list->ref();
    tool->unref();
    EXPECT_EQ(list->countItem(), count);
    for (PmObject* o : items(list))
        EXPECT_GE(o->refCount(), 1);
    list->unref();

    Probe* idle = held(new Probe);
    EXPECT_EQ(idle->doit(), -1);
    EXPECT_EQ(idle->getStatus(), 0);
    idle->unref();
}

TEST(GtGenEnt, RefusesSettingsWithoutABound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tol, drmax, drmin, dround;
    };
    for (const Case k : {Case{0, 100, 0, 0}, Case{-0.1, 100, 0, 0}, Case{nan, 100, 0, 0}, Case{inf, 100, 0, 0},
                         Case{0.01, 1, 2, 0}, Case{0.01, nan, 0, 0}, Case{0.01, 100, 0, inf}}) {
        for (int lineOnly : {0, 1}) {
            SCOPED_TRACE(::testing::Message()
                         << k.tol << " " << k.drmax << " " << k.drmin << " " << k.dround << " " << lineOnly);
            Probe* tool = toolFor(sCurve(), 0.01, lineOnly);
            tool->setTol(k.tol);
            tool->setDrmax(k.drmax);
            tool->setDrmin(k.drmin);
            tool->setDround(k.dround);
            EXPECT_EQ(tool->doit(), -1);
            EXPECT_EQ(tool->getStatus(), 1);
            EXPECT_EQ(tool->solutionList(), nullptr);
            tool->unref();
        }
    }
    // Not a Bezier curve entity.
    PmLine* line = new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    Probe* tool = held(new Probe(line, SpCoord3(0, 0, 1), 0.01, 100, 0, 0, 0));
    EXPECT_EQ(tool->doit(), -1);
    EXPECT_EQ(tool->getStatus(), -1);
    tool->unref();
}

TEST(GtGenEnt, ListsLinesThenArcsThenCircles)
{
    Probe* lines = toolFor(sCurve(), 0.01, 1);
    ASSERT_EQ(lines->doit(), 0);
    for (PmObject* o : items(lines->solutionList()))
        EXPECT_NE(dynamic_cast<PmLine*>(o), nullptr);
    EXPECT_GT(lines->solutionList()->countItem(), 3);
    lines->unref();

    // A straight start, then a bend: lines and arcs.
    Probe* mixed = toolFor(
        curveOf(4, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {12, 0, 0}, {14, 0, 0}, {16, 2, 0}, {16, 4, 0}}, 2),
        0.01, 0);
    ASSERT_EQ(mixed->doit(), 0);
    int rank = 0, ranks[3] = {0, 0, 0};
    for (PmObject* o : items(mixed->solutionList())) {
        const int r = dynamic_cast<PmLine*>(o) ? 0 : dynamic_cast<PmArc*>(o) ? 1 : dynamic_cast<PmCircle*>(o) ? 2 : 3;
        ASSERT_LT(r, 3);
        EXPECT_GE(r, rank);
        rank = r;
        ++ranks[r];
    }
    EXPECT_GT(ranks[0], 0);
    EXPECT_GT(ranks[1], 0);
    mixed->unref();
}

/// The z of every element's points.
std::vector<double> heights(PmList* list)
{
    std::vector<double> z;
    for (PmObject* o : items(list)) {
        if (auto* l = dynamic_cast<PmLine*>(o)) {
            z.push_back(l->lineData().cstart().zcd());
            z.push_back(l->lineData().cend().zcd());
        } else if (auto* a = dynamic_cast<PmArc*>(o)) {
            z.push_back(a->arcData().corigin().zcd());
        }
    }
    return z;
}

TEST(GtGenEnt, WorksInThePlaneOfTheCurve)
{
    const SpBezier lifted = curveOf(4, {{0, 0, 5}, {4, 6, 5}, {8, -6, 5}, {12, 0, 5}});
    for (int lineOnly : {0, 1}) {
        Probe* tool = toolFor(lifted, 0.01, lineOnly);
        ASSERT_EQ(tool->doit(), 0);
        for (double z : heights(tool->solutionList()))
            EXPECT_NEAR(z, 5, 1e-9);
        tool->unref();
    }
    // Without the plane's offset the chords still come from the curve, at z = 5, while the
    // fits at z = 0 lie 5 away from the curve.
    Probe* chords = toolFor(lifted, 0.01, 1);
    chords->setZisZero();
    ASSERT_EQ(chords->doit(), 0);
    for (double z : heights(chords->solutionList()))
        EXPECT_NEAR(z, 5, 1e-9);
    chords->unref();
    for (double tol : {0.01, 6.0}) {
        Probe* arcs = toolFor(lifted, tol, 0);
        arcs->setZisZero();
        EXPECT_EQ(arcs->doit(), tol > 5 ? 0 : -1) << tol;
        arcs->unref();
    }
}

// ---- element assembly ----

TEST(GtGenEntAssembly, StraightCurveGivesOneLine)
{
    // One segment, or three: the chord walk carries a chord that holds over a whole segment
    // into the next, and the arc walk merges lines that continue one another.
    const SpBezier one = curveOf(4, {{1, 1, 0}, {2, 2, 0}, {5, 5, 0}, {9, 9, 0}});
    const SpBezier three = curveOf(4,
                                   {{1, 1, 0},
                                    {2, 2, 0},
                                    {3, 3, 0},
                                    {4, 4, 0},
                                    {4, 4, 0},
                                    {5, 5, 0},
                                    {6, 6, 0},
                                    {7, 7, 0},
                                    {7, 7, 0},
                                    {7.5, 7.5, 0},
                                    {8, 8, 0},
                                    {9, 9, 0}},
                                   3);
    for (const SpBezier* curve : {&one, &three}) {
        for (int lineOnly : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << curve->numberOfSegment() << " " << lineOnly);
            Probe* tool = toolFor(*curve, 0.001, lineOnly);
            ASSERT_EQ(tool->doit(), 0);
            const auto all = items(tool->solutionList());
            ASSERT_EQ(all.size(), 1u);
            auto* line = dynamic_cast<PmLine*>(all[0]);
            ASSERT_NE(line, nullptr);
            EXPECT_LT(line->lineData().cstart().distance({1, 1, 0}), 1e-5);
            EXPECT_LT(line->lineData().cend().distance({9, 9, 0}), 1e-5);
            tool->unref();
        }
    }
}

TEST(GtGenEntAssembly, ArcsMergeCloseAndTurnIntoChords)
{
    Probe* tool = toolFor(sCurve(), 0.1, 0, /*drmax*/ 100, /*drmin*/ 0);
    DivideArc_data& w = tool->work;

    // Two quarter arcs of radius 5 about the origin, meeting end to start: one arc.
    Chain c;
    c.add(5, 0, 90, 0, 5);
    c.add(0, 5, 180, 0, 5.0000004);
    c.add(-5, 0, -90, 1, 0);
    c.close();
    tool->setData(&c.n, c.kinds, c.nodes);
    ASSERT_EQ(w.arcCount, 1);
    EXPECT_NEAR(w.arcs[0].cradius(), 5.0000002, 1e-9);
    SpCoord3 s, e;
    w.arcs[0].startPoint(s);
    w.arcs[0].endPoint(e);
    EXPECT_LT(s.distance({5, 0, 0}), 1e-6);
    EXPECT_LT(e.distance({-5, 0, 0}), 1e-6);

    // Continuing round to where the arc began closes a full circle.
    Chain back;
    back.add(-5, 0, -90, 0, 5);
    back.add(5, 0, 90, 1, 0);
    back.close();
    tool->setData(&back.n, back.kinds, back.nodes);
    EXPECT_EQ(w.arcCount, 0);
    ASSERT_EQ(w.circleCount, 1);
    EXPECT_NEAR(w.circles[0].cradius(), 5, 1e-6);
    EXPECT_LT(w.circles[0].corigin().length(), 1e-6);

    // A clockwise arc is stored about the downward normal, starting where the element starts.
    Chain cw;
    cw.add(20, 0, -90, 0, -5);
    cw.add(15, -5, 180, 1, 0);
    cw.close();
    tool->setData(&cw.n, cw.kinds, cw.nodes);
    ASSERT_EQ(w.arcCount, 1);
    EXPECT_NEAR(w.arcs[0].cnormal().zcd(), -1, 1e-12);
    EXPECT_EQ(w.arcSenses[0], -1);
    w.arcs[0].startPoint(s);
    EXPECT_LT(s.distance({20, 0, 0}), 1e-6);
    tool->unref();

    // Below drmin: one chord when the sagitta allows, else the fewest equal chords.
    struct Case {
        double tol;
        int chords;
    };
    for (const Case k : {Case{1.0, 1}, Case{0.1, 3}}) {
        SCOPED_TRACE(k.tol);
        Probe* small = toolFor(sCurve(), k.tol, 0, 100, /*drmin*/ 2);
        Chain q;
        q.add(1, 0, 90, 0, 1);
        q.add(0, 1, 180, 1, 0);
        q.close();
        small->setData(&q.n, q.kinds, q.nodes);
        DivideArc_data& d = small->work;
        EXPECT_EQ(d.arcCount, 0);
        ASSERT_EQ(d.lineCount, k.chords);
        EXPECT_LT(d.lines[0].cstart().distance({1, 0, 0}), 1e-9);
        EXPECT_LT(d.lines[k.chords - 1].cend().distance({0, 1, 0}), 1e-9);
        for (int i = 0; i < k.chords; ++i) {
            EXPECT_NEAR(d.lines[i].length(), d.lines[0].length(), 1e-9);
            if (i > 0) {
                EXPECT_LT(d.lines[i].cstart().distance(d.lines[i - 1].cend()), 1e-12);
            }
        }
        small->unref();
    }
}

// ---- the approximation as a whole ----

/// Distance from p to the segment ab.
double toSegment(const SpCoord3& p, const SpCoord3& a, const SpCoord3& b)
{
    const SpCoord3 d = b - a;
    const double l2 = d.scalarProduct(d);
    double t = l2 > 0 ? (p - a).scalarProduct(d) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distance(a + d * t);
}

double toPolyline(const SpCoord3& p, const std::vector<std::vector<SpCoord3>>& runs)
{
    double best = 1e300;
    for (const auto& run : runs)
        for (size_t i = 0; i + 1 < run.size(); ++i)
            best = std::min(best, toSegment(p, run[i], run[i + 1]));
    return best;
}

/// Each element sampled finely, with its two ends.
std::vector<std::vector<SpCoord3>> sampled(PmList* list, std::vector<SpCoord3>& ends)
{
    std::vector<std::vector<SpCoord3>> runs;
    for (PmObject* o : pmListItems<PmObject>(list)) {
        std::vector<SpCoord3> run;
        if (auto* l = dynamic_cast<PmLine*>(o)) {
            run = {l->lineData().cstart(), l->lineData().cend()};
        } else if (auto* a = dynamic_cast<PmArc*>(o)) {
            const SpArc3& arc = a->arcData();
            for (int i = 0; i <= 64; ++i) {
                SpCoord3 p;
                arc.getPointByParam(arc.cangleS().radian() + arc.angle() * i / 64, p);
                run.push_back(p);
            }
        } else if (auto* c = dynamic_cast<PmCircle*>(o)) {
            for (int i = 0; i <= 64; ++i) {
                SpCoord3 p;
                c->circleData().getPointByParam(2 * kPi * i / 64, p);
                run.push_back(p);
            }
        }
        ends.push_back(run.front());
        ends.push_back(run.back());
        runs.push_back(run);
    }
    return runs;
}

TEST(GtGenEnt, RandomCubicsStayWithinTolerance)
{
    std::mt19937 rng(5606);
    std::uniform_real_distribution<double> coord(0.0, 10.0);
    for (double tol : {0.01, 0.001}) {
        for (int lineOnly : {0, 1}) {
            for (int trial = 0; trial < 12; ++trial) {
                // One cubic, or three joined smoothly (each joint's handles on one line) so
                // that fits are carried from segment to segment.
                const int segments = trial % 2 == 0 ? 1 : 3;
                std::vector<SpCoord3> pts;
                pts.reserve(static_cast<std::size_t>(4 * segments));
                for (int i = 0; i < 4; ++i)
                    pts.emplace_back(coord(rng), coord(rng), 0);
                for (int s = 1; s < segments; ++s) {
                    const SpCoord3 joint = pts[pts.size() - 1];
                    const SpCoord3 handle = joint + (joint - pts[pts.size() - 2]) * 0.7;
                    pts.push_back(joint);
                    pts.push_back(handle);
                    pts.emplace_back(coord(rng), coord(rng), 0);
                    pts.emplace_back(coord(rng), coord(rng), 0);
                }
                const SpBezier curve = curveOf(4, pts, segments);
                SCOPED_TRACE(::testing::Message() << "tol " << tol << " lines " << lineOnly << " trial " << trial);
                Probe* tool = toolFor(curve, tol, lineOnly);
                ASSERT_EQ(tool->doit(), 0);
                EXPECT_EQ(tool->walkCut(), 0);
                std::vector<SpCoord3> ends;
                const auto elements = sampled(tool->solutionList(), ends);
                double worst = 0;
                for (int i = 0; i <= 1000; ++i) {
                    SpCoord3 p;
                    curve.getPointByParam(i / 1000.0, p);
                    worst = std::max(worst, toPolyline(p, elements));
                }
                for (const auto& run : elements) {
                    for (const SpCoord3& p : run) {
                        double t = 0;
                        SpCoord3 foot;
                        ASSERT_EQ(curve.getNearestPointOfCurve(p, &t, foot), 1);
                        worst = std::max(worst, p.distance(foot));
                    }
                }
                EXPECT_LE(worst, tol);
                // The elements form one path: every end meets another element's end, except
                // the two ends of the curve.
                int loose = 0;
                for (size_t i = 0; i < ends.size(); ++i) {
                    bool met = false;
                    for (size_t j = 0; j < ends.size() && !met; ++j)
                        met = j / 2 != i / 2 && ends[i].distance(ends[j]) <= 1e-6;
                    if (!met)
                        ++loose;
                }
                EXPECT_LE(loose, 2);
                tool->unref();
            }
        }
    }
}

// A curve whose segments meet at corners is approximated, not refused: the walk fits each
// segment between its own end tangents, so the corner stays a joint of the elements. The
// distance of the elements from the curve is measured by the outside modeller's projection.
TEST(GtGenEnt, CurvesWithCornersAreApproximated)
{
    struct Case {
        const char* name;
        std::vector<SpCoord3> pts; // three cubic segments
    };
    const Case cases[] = {
        // A right-angle corner, then a corner of 45 degrees.
        {"right angle",
         {{0, 0, 0},
          {3, 2, 0},
          {6, 2, 0},
          {10, 0, 0},
          {10, 3, 0},
          {12, 6, 0},
          {10, 10, 0},
          {12, 12, 0},
          {16, 12, 0},
          {18, 10, 0}}},
        // A hairpin: the second segment leaves almost straight back (a turn of 170 degrees).
        {"hairpin",
         {{0, 0, 0},
          {4, 1, 0},
          {8, 1, 0},
          {12, 0, 0},
          {8, -0.7, 0},
          {4, -3, 0},
          {0, -4, 0},
          {-2, -2, 0},
          {-4, 0, 0},
          {-6, 0, 0}}},
    };
    for (const Case& k : cases) {
        std::vector<SpCoord3> pts;
        for (size_t i = 0; i < k.pts.size(); ++i) {
            pts.push_back(k.pts[i]);
            if (i == 3 || i == 6)
                pts.push_back(k.pts[i]); // each joint starts the next segment
        }
        const SpBezier curve = curveOf(4, pts, 3);
        ASSERT_EQ(SpBezier(curve).checkSplineConnection(1e-3), -2);
        std::vector<Handle(Geom_BezierCurve)> reference;
        for (int s = 0; s < 3; ++s) {
            TColgp_Array1OfPnt poles(1, 4);
            for (int j = 0; j < 4; ++j) {
                const SpCoord3& q = pts[4 * s + j];
                poles(j + 1) = gp_Pnt(q.xcd(), q.ycd(), q.zcd());
            }
            reference.push_back(new Geom_BezierCurve(poles));
        }
        for (double tol : {0.05, 0.001}) {
            for (int lineOnly : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << k.name << " tol " << tol << " lines " << lineOnly);
                Probe* tool = toolFor(curve, tol, lineOnly);
                ASSERT_EQ(tool->doit(), 0);
                std::vector<SpCoord3> ends;
                const auto elements = sampled(tool->solutionList(), ends);
                double worst = 0;
                for (const auto& run : elements) {
                    for (const SpCoord3& p : run) {
                        double nearest = 1e300;
                        for (const auto& seg : reference) {
                            const gp_Pnt q(p.xcd(), p.ycd(), p.zcd());
                            GeomAPI_ProjectPointOnCurve proj(q, seg);
                            if (proj.NbPoints() > 0)
                                nearest = std::min(nearest, proj.LowerDistance());
                            nearest = std::min({nearest, q.Distance(seg->StartPoint()), q.Distance(seg->EndPoint())});
                        }
                        worst = std::max(worst, nearest);
                    }
                }
                for (int i = 0; i <= 3000; ++i) {
                    SpCoord3 p;
                    curve.getPointByParam(i / 3000.0, p);
                    worst = std::max(worst, toPolyline(p, elements));
                }
                EXPECT_LE(worst, tol);
                tool->unref();
            }
        }
    }
}

} // namespace
