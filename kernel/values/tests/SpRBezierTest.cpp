// Rational curves: exact conics, evaluation, weights, nearest points and picks.
#include "kernel/values/SpRBezier.h"

#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"
#include "kernel/evalcore/PmPick.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(SpRBezier, CircleIsExact)
{
    const SpRBezier c(SpCircle3(SpCoord3(1, 2, 3), 2, SpCoord3(0, 0, 1)));
    ASSERT_EQ(c.numberOfPoint(), 12);
    EXPECT_EQ(c.getnc(), 3);
    EXPECT_EQ(c.terminationType(), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c.weight()[i], i % 3 == 1 ? 0.7071067811865476 : 1.0);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(c.knot()[i], i / 4.0);
    for (int i = 0; i <= 64; ++i) {
        SpCoord3 p[1];
        ASSERT_EQ(c.getDifferentialVectorsFromPara(i / 64.0, p, 0), 1);
        EXPECT_NEAR(p[0].distance(SpCoord3(1, 2, 3)), 2.0, 1e-14);
    }
    // Half way in angle between the first two joints at t = 0.125.
    SpCoord3 a[1], b[1], m[1];
    c.getDifferentialVectorsFromPara(0, a, 0);
    c.getDifferentialVectorsFromPara(0.25, b, 0);
    c.getDifferentialVectorsFromPara(0.125, m, 0);
    EXPECT_NEAR(m[0].distance(a[0]), m[0].distance(b[0]), 1e-14);
    SpCoord3 out[2] = {SpCoord3(7, 7, 7), SpCoord3()};
    EXPECT_EQ(c.getDifferentialVectorsFromPara(1.2, out, 1), -1);
    EXPECT_EQ(out[0].xcd(), 7.0);
}

TEST(SpRBezier, ArcsBySweep)
{
    struct Case {
        double end;
        int segments, type;
    } cases[] = {{kPi / 2, 1, 0}, {91 * kPi / 180, 2, 0}, {2 * kPi - 0.0005, 4, 1}, {2 * kPi - 0.01, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        const SpArc3 arc(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 0, c.end);
        const SpRBezier r(arc);
        EXPECT_EQ(r.getns(), c.segments);
        EXPECT_EQ(r.terminationType(), c.type);
        EXPECT_EQ(r.knot()[r.getns()], 1.0);
        SpCoord3 s, want;
        r.startPoint(s);
        arc.startPoint(want);
        EXPECT_NEAR(s.distance(want), 0.0, 1e-14);
        for (int i = 0; i <= 20; ++i) {
            SpCoord3 p[1];
            r.getDifferentialVectorsFromPara(i / 20.0, p, 0);
            EXPECT_NEAR(p[0].length(), 1.0, 1e-14);
        }
        if (c.type == 0) {
            SpCoord3 e;
            r.endPoint(e);
            arc.endPoint(want);
            EXPECT_NEAR(e.distance(want), 0.0, 1e-12);
        }
    }
}

TEST(SpRBezier, EllipsesAreExact)
{
    const SpEllipse3 e(SpCoord3(0, 0, 0), 3, 1, 0.4, SpCoord3(0, 0, 1));
    auto onEllipse = [](const SpCoord3& p) {
        const double a = p.xcd() * std::cos(0.4) + p.ycd() * std::sin(0.4);
        const double b = -p.xcd() * std::sin(0.4) + p.ycd() * std::cos(0.4);
        return a * a / 9 + b * b;
    };
    const SpRBezier full(e);
    EXPECT_EQ(full.getns(), 4);
    const SpEllArc3 arc(e, 0.3, 2.0);
    const SpRBezier part(arc);
    EXPECT_EQ(part.terminationType(), 0);
    EXPECT_EQ(part.getns(), 1); // the parameter angle sweeps 0.97 of the polar 1.7
    for (const SpRBezier* r : {&full, &part}) {
        for (int i = 0; i <= 40; ++i) {
            SpCoord3 p[1];
            r->getDifferentialVectorsFromPara(i / 40.0, p, 0);
            EXPECT_NEAR(onEllipse(p[0]), 1.0, 1e-12);
        }
    }
    SpCoord3 s, want;
    part.startPoint(s);
    arc.startPoint(want);
    EXPECT_NEAR(s.distance(want), 0.0, 1e-12);
    part.endPoint(s);
    arc.endPoint(want);
    EXPECT_NEAR(s.distance(want), 0.0, 1e-12);
}

TEST(SpRBezier, WeightsAreCheckedAndApplied)
{
    const double knots[2] = {0, 1};
    const double pts[9] = {0, 0, 0, 1, 2, 0, 2, 0, 0};
    SpRBezier r;
    const double good[3] = {1, 0.5, 1};
    ASSERT_EQ(r.initialize(3, 1, knots, pts, good, 0), 0);
    SpArrayD weighted;
    ASSERT_EQ(r.getWeightedCvp(weighted, 2), 0);
    EXPECT_EQ(weighted[3], 0.5);
    EXPECT_EQ(weighted[4], 1.0);
    ASSERT_EQ(r.getWeightedCvp(weighted, 3), 0);
    EXPECT_EQ(weighted[7], 0.5);
    EXPECT_EQ(r.getWeightedCvp(weighted, 4), -1);
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        const double w[3] = {1, bad, 1};
        EXPECT_EQ(r.initialize(3, 1, knots, pts, w, 0), SpRBezier::kBadWeight);
        EXPECT_EQ(r.weight()[1], 0.5);
    }
    // A plain curve comes over with unit weights.
    SpBezier two = SpBezier(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    const SpRBezier plain(two);
    EXPECT_EQ(plain.weight().arraySize(), 4);
    EXPECT_EQ(plain.weight()[2], 1.0);
}

TEST(SpRBezier, TangentsNearestPointsAndPicks)
{
    const SpRBezier c(SpCircle3(SpCoord3(0, 0, 0), 2, SpCoord3(0, 0, 1)));
    SpCoord3 v;
    ASSERT_EQ(c.directionVectorOfStart(v, 1), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, 1, 0)), 0.0, 1e-14); // the circle starts on +x
    ASSERT_EQ(c.directionVectorOfStart(v, 0), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, -1, 0)), 0.0, 1e-14);
    ASSERT_EQ(c.directionVectorOfEnd(v, 0), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, 1, 0)), 0.0, 1e-14);

    double t = -1;
    SpCoord3 q;
    ASSERT_EQ(c.getNearestPointOfCurve(SpCoord3(-3, 3, 1), &t, q, 1e-6), 0);
    EXPECT_NEAR(q.distance(SpCoord3(-std::sqrt(2.0), std::sqrt(2.0), 0)), 0.0, 1e-9);
    EXPECT_NEAR(t, 0.375, 1e-9);
    EXPECT_EQ(c.pickCheck(SpCoord3(0, -2.0005, 0), 1e-3), 1);
    EXPECT_EQ(c.pickCheck(SpCoord3(0, -2.1, 0), 1e-3), 0);
}

} // namespace

namespace {

TEST(SpRBezier, TangentsFromAPointAndPicks)
{
    const SpRBezier c(SpCircle3(SpCoord3(0, 0, 0), 2, SpCoord3(0, 0, 1)));
    int count = 0;
    TpArray<SpLine3> lines;
    EXPECT_EQ(c.getTantCurveAndPoint(SpCoord3(4, 0, 0), &count, lines), 0);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(lines[i].cstart().xcd(), 1.0, 1e-9);
        EXPECT_NEAR(std::fabs(lines[i].cstart().ycd()), std::sqrt(3.0), 1e-9);
        EXPECT_EQ(lines[i].cend().xcd(), 4.0);
    }
    EXPECT_NE(lines[0].cstart().ycd() > 0, lines[1].cstart().ycd() > 0);

    // Looking down -z onto (0, 2): the view moves that point to the origin.
    SpMat44 view, frame;
    view.m[3][1] = -2.0;
    frame.m[3][0] = 0.0, frame.m[3][1] = 2.0, frame.m[3][2] = 5.0;
    Pm_project_a_point pick;
    pick.aperture = 1e-3;
    pick.leaf_size = 1e-3;
    double t = -1, p[3];
    ASSERT_EQ(c.projectApointAtWorkc(&pick, &t, p, &view, &frame, nullptr), 1);
    EXPECT_NEAR(t, 0.25, 1e-3);
    EXPECT_NEAR(p[1], 2.0, 1e-6);
    frame.m[3][0] = 9.0;
    EXPECT_EQ(c.projectApointAtWorkc(&pick, &t, p, &view, &frame, nullptr), -1);
}

} // namespace

namespace {

TEST(SpRBezier, CommonTangentsOfTwoCircles)
{
    const SpRBezier a(SpCircle3(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1)));
    const SpRBezier b(SpCircle3(SpCoord3(4, 0, 0), 1, SpCoord3(0, 0, 1)));
    int count = 0;
    TpArray<SpLine3> lines;
    EXPECT_EQ(a.getTantCurveAndCurve(b, &count, lines), 0);
    ASSERT_EQ(count, 4);
    // Two outer tangents (y = +-1) and two crossing at (2, 0); each touches both circles.
    int outer = 0, inner = 0;
    for (int i = 0; i < count; ++i) {
        const SpCoord3& s = lines[i].cstart();
        const SpCoord3& e = lines[i].cend();
        EXPECT_NEAR(s.length(), 1.0, 1e-6);
        EXPECT_NEAR(e.distance(SpCoord3(4, 0, 0)), 1.0, 1e-6);
        if (std::fabs(s.ycd() - e.ycd()) < 1e-6) {
            ++outer;
        } else {
            ++inner;
        }
    }
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
}

} // namespace
