// Micro-segment removal: group counting and search, cuts at the ends, seam bridges.
#include "kernel/values/CurveReformPack.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A smooth curve through the point function f with one cubic Hermite segment per knot span;
// closed curves get termination type 1.
template <class F, class D> SpBezier hermite(const std::vector<double>& knots, F f, D df, int type)
{
    std::vector<double> p;
    const int ns = static_cast<int>(knots.size()) - 1;
    for (int i = 0; i < ns; ++i) {
        // A cubic Bezier's end derivative is three times its end leg divided by the span, so the
        // inner points sit a third of the span along the derivatives. Neighbouring segments share
        // the derivative at their joint, which makes the curve smooth there.
        const double a = knots[i], b = knots[i + 1], h = (b - a) / 3.0;
        const SpCoord3 pa = f(a), pb = f(b), da = df(a), db = df(b);
        for (const SpCoord3& q : {pa, pa + da * h, pb - db * h, pb}) {
            p.insert(p.end(), {q.xcd(), q.ycd(), q.zcd()});
        }
    }
    SpBezier c;
    EXPECT_EQ(c.initialize(4, ns, knots.data(), p.data(), type), 0);
    return c;
}

// An open wave y = sin(x), x = 10 t.
SpBezier wave(const std::vector<double>& knots)
{
    // The derivative is taken by t, not by x, hence the factor 10 in both components. Without it
    // the control legs would have the wrong length for the knots.
    return hermite(
        knots, [](double t) { return SpCoord3(10 * t, std::sin(10 * t), 0); },
        [](double t) { return SpCoord3(10, 10 * std::cos(10 * t), 0); }, 0);
}

// A closed circle of radius 5.
SpBezier ring(const std::vector<double>& knots)
{
    // One full turn over t from 0 to 1, so the last point meets the first up to rounding.
    const double w = 2 * kPi;
    return hermite(
        knots, [&](double t) { return SpCoord3(5 * std::cos(w * t), 5 * std::sin(w * t), 0); },
        [&](double t) { return SpCoord3(-5 * w * std::sin(w * t), 5 * w * std::cos(w * t), 0); }, 1);
}

// Knots of equal spans with micro spans inserted: runs of (position, count, span).
std::vector<double> knotsWith(int plain, const std::vector<std::vector<double>>& runs)
{
    // Plain spans are first stored as -1, because their length is known only once all micro spans
    // are summed. A run's position is the number of plain spans before it, so a position equal to
    // plain puts the run at the very end. For 6 plain spans and a run of 7 at 0.002, the micro
    // spans take 0.014 and each plain one gets 0.986 / 6, about 0.1643.
    std::vector<double> spans;
    double micro = 0;
    for (int i = 0; i <= plain; ++i) {
        for (const auto& r : runs) {
            if (static_cast<int>(r[0]) != i)
                continue;
            for (int k = 0; k < static_cast<int>(r[1]); ++k)
                spans.push_back(r[2]);
            micro += r[1] * r[2];
        }
        if (i < plain)
            spans.push_back(-1);
    }
    std::vector<double> knots{0};
    for (double s : spans)
        knots.push_back(knots.back() + (s < 0 ? (1 - micro) / plain : s));
    // Summing the spans leaves a rounding error, so the last knot is set to exactly 1.
    knots.back() = 1;
    return knots;
}

SpCoord3 at(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

SpCoord3 unitTangent(const SpBezier& c, double t)
{
    // Order 1 fills two entries, and the first derivative is in d[1]. It is scaled to unit length
    // because the tests compare directions, not speeds.
    SpCoord3 d[2];
    c.getDifferentialVectorsFromPara(t, d, 1);
    d[1].unit();
    return d[1];
}

double shortestSpan(const SpBezier& c)
{
    // The knots run from 0 to 1, so no span can exceed this starting value.
    double s = 1;
    for (int i = 0; i < c.getns(); ++i)
        s = std::min(s, c.getknotp()[i + 1] - c.getknotp()[i]);
    return s;
}

SpCoord3 controlPoint(const SpBezier& c, int i)
{
    SpCoord3 p;
    c.getPoint(i, p);
    return p;
}

TEST(CurveReformPack, WithoutMicroSegmentsTheReducedCurveComesBack)
{
    // Ten spans of 0.1 leave nothing to bridge, and the curve is open, so mode 1 finds no seam
    // either. What remains must equal plain segment reduction with the same tolerance.
    const SpBezier c = wave(knotsWith(10, {}));
    SpBezier reduced, out;
    c.reduceSegment(1e-9, reduced);
    ASSERT_EQ(c.reformCurve(1e-9, 1, out), 0);
    EXPECT_EQ(out.equ(reduced), 1);
}

TEST(CurveReformPack, CountsAndFindsGroups)
{
    // The pack's own curve stays empty; counting and finding both work on the curve passed to
    // them.
    CurveReformPack pack(SpBezier(), 0.01, 0);
    struct Case {
        const char* name;
        std::vector<double> knots;
        int count, first, length, kind;
    };
    // A span of exactly 0.01 in floating point (possible only near 0).
    const std::vector<double> exact{0, 0.01, 0.3, 0.6, 1};
    // After the knots come the expected group count, then the first segment, length and kind of
    // the first group found. A run of seven counts as two groups, the first taking five segments.
    // Kind is 0 inside the curve, 1 at its start and 2 at its end. A span of exactly 0.01 still
    // counts as micro.
    const Case cases[] = {
        {"run of seven", knotsWith(6, {{3, 7, 0.002}}), 2, 3, 5, 0},
        {"run at the start", knotsWith(6, {{0, 3, 0.003}}), 1, 0, 3, 1},
        {"run at the end", knotsWith(6, {{6, 2, 0.004}}), 1, 6, 2, 2},
        {"one span of exactly 0.01", exact, 1, 0, 1, 1},
        {"none", knotsWith(6, {}), 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SpBezier c = wave(k.knots);
        // Starting from -1 shows whether both calls write their result even when there is no
        // group.
        int count = -1, found = -1;
        pack.countMicroGroups(c, &count);
        EXPECT_EQ(count, k.count);
        MicroGroup g;
        CurveReformPack::findMicroGroup(c, g, &found, CurveReformPack::kMicroInterval);
        EXPECT_EQ(found, k.count > 0 ? 1 : 0);
        EXPECT_EQ(g.first, k.first);
        EXPECT_EQ(g.count, k.length);
        EXPECT_EQ(g.kind, k.kind);
    }
}

TEST(CurveReformPack, RunsAtTheEndsOfAnOpenCurveAreBridgedAlongTheEndTangents)
{
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "start" : "end");
        // Three spans of 0.003 cover 0 to 0.009, or 0.991 to 1. The cuts expected below, 0.011 and
        // 0.989, therefore lie just beyond the run, inside the neighbouring plain span.
        const SpBezier c = wave(knotsWith(6, {{atStart ? 0.0 : 6.0, 3, 0.003}}));
        MicroGroup g;
        int found = 0;
        CurveReformPack::findMicroGroup(c, g, &found, CurveReformPack::kMicroInterval);
        ASSERT_EQ(found, 1);
        ReformWindow w;
        // The three steps build on each other: the group found selects the window, and the
        // replacement needs both.
        CurveReformPack::gatherGroupWindow(c, g, w);
        SpBezier out;
        ASSERT_EQ(CurveReformPack::replaceGroup(c, g, w, out), 0);
        // The bridge is the first (last) segment: from the curve's end along its tangent to
        // the curve point at 0.011 (0.989).
        const int n = out.numberOfPoint();
        const SpCoord3 end = at(c, atStart ? 0.0 : 1.0), cut = at(c, atStart ? 0.011 : 0.989);
        const SpCoord3 bridgeEnd = controlPoint(out, atStart ? 0 : n - 1);
        const SpCoord3 bridgeCut = controlPoint(out, atStart ? 3 : n - 4);
        EXPECT_LT(bridgeEnd.distance(end), 1e-12);
        EXPECT_LT(bridgeCut.distance(cut), 1e-9);
        // Both differences point in the direction of rising parameter, so they compare with the
        // curve's tangent without a change of sign.
        SpCoord3 leg = atStart ? controlPoint(out, 1) - bridgeEnd : bridgeEnd - controlPoint(out, n - 2);
        leg.unit();
        EXPECT_LT(leg.distance(unitTangent(c, atStart ? 0.0 : 1.0)), 1e-9);
        // The rest of the curve is untouched.
        const SpCoord3 mid = at(c, 0.5);
        double t = 0;
        SpCoord3 foot;
        // Searching for the nearest point tests the shape alone; the rebuilt curve need not reach
        // this point at the same parameter.
        ASSERT_EQ(out.getNearestPointOfCurve(mid, &t, foot), 1);
        EXPECT_LT(foot.distance(mid), 1e-7);

        SpBezier reformed;
        ASSERT_EQ(c.reformCurve(1e-9, 0, reformed), 0);
        // The comparison is strict because a span of exactly 0.01 would itself still be micro.
        EXPECT_GT(shortestSpan(reformed), 0.01);
        EXPECT_LT(at(reformed, 0).distance(at(c, 0)), 1e-12);
        EXPECT_LT(at(reformed, 1).distance(at(c, 1)), 1e-12);
    }
}

TEST(CurveReformPack, RunsAndExactIntervalsAreRemoved)
{
    struct Case {
        const char* name;
        std::vector<double> knots;
    };
    const std::vector<double> exact{0, 0.01, 0.3, 0.6, 1};
    // Subtracting 0 is exact, so this span sits right on the limit. If it did not, the case would
    // no longer test the boundary.
    ASSERT_EQ(exact[1] - exact[0], 0.01);
    // The first two cases need more than one replacement: seven segments exceed one group of five,
    // and the second curve has two separate runs. Stopping after the first group would leave short
    // spans behind.
    const Case cases[] = {
        {"run of seven", knotsWith(8, {{4, 7, 0.002}})},
        {"two runs", knotsWith(8, {{2, 2, 0.004}, {6, 1, 0.005}})},
        {"one span of exactly 0.01", exact},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SpBezier c = wave(k.knots);
        SpBezier out;
        ASSERT_EQ(c.reformCurve(1e-9, 0, out), 0);
        EXPECT_GT(shortestSpan(out), 0.01);
        EXPECT_LT(at(out, 0).distance(at(c, 0)), 1e-12);
        EXPECT_LT(at(out, 1).distance(at(c, 1)), 1e-12);
        // Still the wave away from the bridges, and tangent-continuous at every joint.
        for (double t : {0.05, 0.95}) {
            // The parameters 0.05 and 0.95 stay clear of the micro runs, which lie near a quarter,
            // half and three quarters of the range, or before 0.01 in the exact case.
            double u = 0;
            SpCoord3 foot;
            ASSERT_EQ(out.getNearestPointOfCurve(at(c, t), &u, foot), 1);
            EXPECT_LT(foot.distance(at(c, t)), 1e-6);
        }
        EXPECT_EQ(out.checkSplineConnection(1e-6), 0);
    }
}

TEST(CurveReformPack, SeamRunsOfAClosedCurve)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> runs;
        int kind;
    };
    // Seam kinds are numbered differently from group kinds: 1 means micro runs on both sides of
    // the seam, 2 only at the start, 3 only at the end. The second case also has a run inside the
    // curve, from about 0.5035, which is no part of the seam but must go as well.
    const Case cases[] = {
        {"both sides", {{0, 2, 0.003}, {8, 2, 0.004}}, 1},
        {"start only", {{0, 3, 0.003}, {4, 1, 0.002}}, 2},
        {"end only", {{8, 2, 0.004}}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SpBezier c = ring(knotsWith(8, k.runs));
        SeamGroups groups;
        ASSERT_EQ(CurveReformPack::findSeamGroups(c, groups, 0.01), 1);
        EXPECT_EQ(groups.kind, k.kind);

        // Mode 1: one bridge across the seam; the curve is closed again and the old start
        // point is gone.
        SpBezier across;
        ASSERT_EQ(c.reformCurve(1e-9, 1, across), 0);
        EXPECT_EQ(across.terminationType(), 1);
        EXPECT_GT(shortestSpan(across), 0.01);
        EXPECT_LT(at(across, 0).distance(at(across, 1)), 1e-6);
        // The new start must have moved; a curve still starting at the old point would have kept
        // the seam instead of bridging over it.
        EXPECT_GT(at(across, 0).distance(at(c, 0)), 1e-3);
        EXPECT_EQ(across.checkSplineConnection(1e-6), 0);
        // Away from the seam it is still the circle.
        double t = 0;
        SpCoord3 foot;
        ASSERT_EQ(across.getNearestPointOfCurve(at(c, 0.5), &t, foot), 1);
        EXPECT_LT(foot.distance(at(c, 0.5)), 1e-6);

        // Mode 0: the runs are bridged like those of an open curve; start and end stay.
        SpBezier apart;
        // Closedness is kept as well: the termination type stays 1 although no bridge crosses the
        // seam.
        ASSERT_EQ(c.reformCurve(1e-9, 0, apart), 0);
        EXPECT_GT(shortestSpan(apart), 0.01);
        EXPECT_LT(at(apart, 0).distance(at(c, 0)), 1e-12);
        EXPECT_LT(at(apart, 1).distance(at(c, 1)), 1e-12);
        EXPECT_EQ(apart.terminationType(), 1);
    }
    // The seam window runs from the end group's first knot across the seam.
    const SpBezier c = ring(knotsWith(8, {{0, 2, 0.003}, {8, 2, 0.004}}));
    SeamGroups groups;
    ASSERT_EQ(CurveReformPack::findSeamGroups(c, groups, 0.01), 1);
    EXPECT_EQ(groups.start.count, 2);
    // Two start segments and eight plain ones come first, so the end group begins at segment 10 of
    // 12.
    EXPECT_EQ(groups.end.first, 10);
    ReformWindow w;
    CurveReformPack::gatherSeamWindow(c, groups, w);
    // Two end segments and two start segments make four, bounded by five knots. The knots keep
    // their values from the curve, so they do not rise throughout: they begin at 0.992, restart at
    // 0 on the seam (index 2) and finish at 0.006.
    ASSERT_EQ(w.count, 4);
    EXPECT_DOUBLE_EQ(w.knots[0], c.getknotp()[10]);
    EXPECT_EQ(w.knots[2], 0.0);
    EXPECT_DOUBLE_EQ(w.knots[4], c.getknotp()[2]);
}

TEST(CurveReformPack, FailureLeavesTheOutputAlone)
{
    // Bridges are cubic: a quadratic curve with a micro run cannot be chained.
    const std::vector<double> knots = knotsWith(4, {{2, 2, 0.004}});
    std::vector<double> p;
    // Each segment is an exact piece of the parabola y = x * x, whose middle control point is ((a
    // + b) / 2, a * b). Three points per segment make the curve quadratic.
    for (size_t i = 0; i + 1 < knots.size(); ++i) {
        const double a = knots[i], b = knots[i + 1];
        p.insert(p.end(), {a, a * a, 0, (a + b) / 2, a * b, 0, b, b * b, 0});
    }
    SpBezier quadratic;
    ASSERT_EQ(quadratic.initialize(3, static_cast<int>(knots.size()) - 1, knots.data(), p.data(), 0), 0);
    // The output starts as a valid, unrelated curve, so comparing it with its copy shows that a
    // failed call wrote nothing into it.
    SpBezier out = wave(knotsWith(3, {})), before = out;
    EXPECT_EQ(quadratic.reformCurve(1e-9, 0, out), -1);
    EXPECT_EQ(out.equ(before), 1);
    // Run directly, the pack reports through its status the same -1 that reformCurve returned.
    CurveReformPack pack(quadratic, 1e-9, 0);
    pack.execute();
    EXPECT_EQ(pack.status(), -1);
}

} // namespace
