// The patch grid class: evaluation at global parameters, frames, iso curves, nearest points,
// closure, collapsed edges and orientation changes.
#include "kernel/values/SpBezPatch.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/tests/NetFixtures.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <GeomLProp_SLProps.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <functional>
#include <vector>

namespace {

using Shape = std::function<SpCoord3(double, double)>;

// A grid whose patch (i, j) has control point (k, l) at shape(u, w), u and w spread evenly
// over the patch's knot spans; with a shape linear in u and w the surface is that shape.
SpBezPatch gridOf(int nu, int nw, const std::vector<double>& uk, const std::vector<double>& wk, const Shape& shape)
{
    // n knots bound n - 1 patches, so a knot vector needs at least two values; nu and nw must be
    // at least 2 as well, because the spacing below divides by nu - 1 and nw - 1.
    const int npu = static_cast<int>(uk.size()) - 1, npw = static_cast<int>(wk.size()) - 1;
    std::vector<double> pts;
    for (int i = 0; i < npu; ++i) {
        for (int j = 0; j < npw; ++j) {
            // The points are stored patch by patch, w index fastest: point (k, l) of patch (i, j)
            // starts at 3 * (((i * npw + j) * nu + k) * nw + l). The tests that index getcvp()
            // directly rely on this order.
            for (int k = 0; k < nu; ++k) {
                for (int l = 0; l < nw; ++l) {
                    // With uk = {0, 0.25, 1}, nu = 4 and i = 1, the rows lie at u = 0.25, 0.5,
                    // 0.75 and 1. Neighbouring patches repeat their common row, so they join
                    // without a gap.
                    const double u = uk[i] + (uk[i + 1] - uk[i]) * k / (nu - 1);
                    const double w = wk[j] + (wk[j + 1] - wk[j]) * l / (nw - 1);
                    const SpCoord3 p = shape(u, w);
                    pts.insert(pts.end(), {p.xcd(), p.ycd(), p.zcd()});
                }
            }
        }
    }
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch g;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns the grid.
    EXPECT_EQ(g.initialize(type, navel, nu, nw, pts.data(), npu, npw, uk.data(), wk.data()), 0);
    return g;
}

SpCoord3 plane(double u, double w)
{
    return SpCoord3(u, 2 * w, u + w);
}

TEST(SpBezPatchGrid, KnotsPickPatchesAndShortSpansHaveNoDerivatives)
{
    // Each patch is bent differently so the chosen patch shows; the plane parts are exact.
    const SpBezPatch g = gridOf(4, 3, {0, 0.25, 1}, {0, 1}, plane);
    double p[3];
    EXPECT_EQ(g.getPointVector(0.25, 0.5, p), 1);
    EXPECT_NEAR(p[0], 0.25, 1e-15);
    EXPECT_NEAR(p[1], 1.0, 1e-15);
    EXPECT_EQ(g.getPointVector(0.0, 0.0, p), 1);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(g.getPointVector(1.0, 1.0, p), 1);
    EXPECT_EQ(p[0], 1.0);
    // Beyond the last knot the last patch is extrapolated.
    g.getPointVector(1.5, 0.5, p);
    EXPECT_NEAR(p[0], 1.5, 1e-12);
    // At the inner knot the lower patch is used: perturb its last row and look.
    SpBezPatch marked(g);
    // Three rows of three points with three coordinates come first, so the last row starts at
    // double 27; the loop then raises the z of its three points.
    const int rowStart = 3 * (3 * 3); // patch (0, 0), row 3
    for (int l = 0; l < 3; ++l)
        marked.getcvp()[rowStart + 3 * l + 2] += 1.0;
    marked.getPointVector(0.25, 0.5, p);
    // At the end of a patch its last row alone decides the point, so lifting that row by 1 lifts z
    // by the full 1. The upper patch was not touched and would still give 0.75.
    EXPECT_NEAR(p[2], 0.25 + 0.5 + 1.0, 1e-12);

    double d[12];
    // Four vectors of three doubles come back: the point at d[0], dP/dw at d[3], dP/du at d[6] and
    // the mixed derivative at d[9].
    g.getDifferentialVectors(0.5, 0.5, d, 1, 1);
    // The derivative is taken by the global parameter: across the patch from 0.25 to 1, x grows by
    // 0.75 over a span of 0.75, which gives 1.
    EXPECT_NEAR(d[3 * 2 + 0], 1.0, 1e-12); // dP/du = (1, 0, 1)
    EXPECT_NEAR(d[3 * 1 + 1], 2.0, 1e-12); // dP/dw = (0, 2, 1)

    // The middle span is 5e-7 wide. Inside it the point is taken at the span's start, and the two
    // derivatives that involve u come back as 0, while dP/dw keeps its value.
    const SpBezPatch thin = gridOf(4, 3, {0, 0.5, 0.5 + 5e-7, 1}, {0, 1}, plane);
    thin.getDifferentialVectors(0.5 + 2e-7, 0.5, d, 1, 1);
    EXPECT_NEAR(d[0], 0.5, 1e-12); // the span's start
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d[6 + c], 0.0);
        EXPECT_EQ(d[9 + c], 0.0);
    }
    EXPECT_NEAR(d[3 + 1], 2.0, 1e-12);
}

TEST(SpBezPatchGrid, IsoCurvesNormalsAndFrames)
{
    const SpBezPatch g = gridOf(4, 3, {0, 0.25, 1}, {0, 0.5, 1}, plane);
    SpBezier iso = SpBezier();
    const SpBezier before(iso);
    // A selector other than 0 or 1 also returns 0 but leaves the curve as it was, so the result
    // alone does not tell whether a curve was produced.
    EXPECT_EQ(g.getIsoCurve(iso, 2, 0.5), 0);
    EXPECT_EQ(iso.equ(before), 1);
    // Selector 0 fixes u and lets the curve run along w: two patches in w give two segments of nw
    // = 3 points, and the curve's parameter is the global w.
    ASSERT_EQ(g.getIsoCurve(iso, 0, 0.6), 0);
    ASSERT_EQ(iso.getns(), 2);
    EXPECT_EQ(iso.getnc(), 3);
    SpCoord3 q;
    iso.getPointByParam(0.75, q);
    EXPECT_NEAR(q.distance(plane(0.6, 0.75)), 0.0, 1e-12);
    // Selector 1 fixes w, so the two patches in u give two segments of nu = 4 points.
    ASSERT_EQ(g.getIsoCurve(iso, 1, 0.3), 0);
    ASSERT_EQ(iso.getns(), 2);
    EXPECT_EQ(iso.getnc(), 4);
    iso.getPointByParam(0.6, q);
    EXPECT_NEAR(q.distance(plane(0.6, 0.3)), 0.0, 1e-12);

    SpCoord3 n, point, tu, tw;
    ASSERT_EQ(g.getNormalVector(0.4, 0.4, n), 1);
    // (1, 0, 1) x (0, 2, 1) = (-2, -1, 2), of length 3.
    const SpCoord3 expected = SpCoord3::vectorProduct(SpCoord3(1, 0, 1), SpCoord3(0, 2, 1));
    // The absolute value accepts a normal of either sign here; the frame's normal further down has
    // to point along dP/du x dP/dw.
    EXPECT_NEAR(std::fabs(n.scalarProduct(expected) / expected.length()), 1.0, 1e-12);
    ASSERT_EQ(g.getFrameData(0.4, 0.4, point, tu, tw, n), 0);
    EXPECT_NEAR(n.scalarProduct(expected) / expected.length(), 1.0, 1e-12);

    // A cone: the edge w = 0 collapses to its apex; the frame there borrows the u tangent from
    // beside the edge.
    auto cone = [](double u, double w) { return SpCoord3(w * (1 - u), w * u, 1 - w); };
    SpBezPatch apex = gridOf(4, 4, {0, 1}, {0, 1}, cone);
    // gridOf passes zero flags, so the collapsed edge is known only once setNavel has looked at
    // the points. On that edge dP/du is zero, and the plain cross product would give no normal.
    apex.setNavel();
    ASSERT_EQ(apex.getnavel()[0], 1);
    ASSERT_EQ(apex.getFrameData(0.3, 0.0, point, tu, tw, n), 0);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(tu.scalarProduct(n), 0.0, 1e-9);
    EXPECT_NEAR(tw.scalarProduct(n), 0.0, 1e-9);
}

TEST(SpBezPatchGrid, NearestPoints)
{
    // The sine is not linear in u, so the surface only comes near this shape. The checks therefore
    // measure against points of the grid itself and not against the formula.
    auto bump = [](double u, double w) { return SpCoord3(u, w, 0.2 * std::sin(3 * u) * w); };
    const SpBezPatch g = gridOf(4, 4, {0, 0.8, 1}, {0, 0.4, 1}, bump);
    double u = -1, w = -1, uw[2];
    SpCoord3 near;
    ASSERT_EQ(g.getNearestPointOfPatch(SpCoord3(0.3, 0.6, 2), &u, &w, near, 1e-9, 1), 1);
    // No sample of the grid is nearer.
    const SpCoord3 above(0.3, 0.6, 2);
    double p[3];
    g.getPointVector(u, w, p);
    EXPECT_NEAR(SpCoord3(p[0], p[1], p[2]).distance(near), 0.0, 1e-12);
    // 51 x 51 samples, 0.02 apart in both parameters, can show a nearer point but cannot prove the
    // minimum; the margin of 1e-12 covers rounding.
    for (int i = 0; i <= 50; ++i) {
        for (int j = 0; j <= 50; ++j) {
            g.getPointVector(i / 50.0, j / 50.0, p);
            EXPECT_GE(above.distance(SpCoord3(p[0], p[1], p[2])), above.distance(near) - 1e-12);
        }
    }
    double found[3];
    const double q[3] = {0.3, 0.6, 2};
    // The array form must find the same distance; the points themselves are not compared.
    ASSERT_EQ(g.getNearestPoint(1e-9, q, 0, 0.0, uw, found), 1);
    EXPECT_NEAR(above.distance(SpCoord3(found[0], found[1], found[2])), above.distance(near), 1e-9);
    // Beside the grid the nearest point is on an edge.
    ASSERT_EQ(g.getNearestPointOfPatch(SpCoord3(1.5, 0.6, 0), &u, &w, near, 1e-9, 1), 1);
    // On this grid x equals u, so a query at x = 1.5 lies beyond the edge u = 1 and the parameter
    // stops there.
    EXPECT_NEAR(u, 1.0, 1e-12);

    // A flat ring sector whose inner edge u = 0 waves with equal troughs towards its centre:
    // the edge gives more than ten nearest points; ten come back with result 3.
    auto wave = [](double u, double w) {
        const double pi = 3.141592653589793;
        // cos(28 * pi * w) runs through 14 periods for w from 0 to 1, so the edge u = 0 has 14
        // troughs of radius 0.9, more than the ten places in pts.
        const double r = (1 + u) * (1 + 0.1 * std::cos(28 * pi * w));
        return SpCoord3(r * std::cos(pi * w), r * std::sin(pi * w), 0);
    };
    std::vector<double> wk;
    // 42 spans make exactly three per wave. The control points then sample every wave alike, which
    // keeps the troughs equally far from the centre; an uneven split would make some of them
    // nearer than others.
    for (int i = 0; i <= 42; ++i)
        wk.push_back(i / 42.0);
    SpBezPatch many = gridOf(4, 4, {0, 1}, wk, wave);
    int count = 0;
    SpArrayD us, ws;
    SpCoord3 pts[10];
    EXPECT_EQ(many.getNearestPointOfPatchMany(SpCoord3(0, 0, 0), &count, us, ws, pts, 1e-3), 3);
    EXPECT_EQ(count, 10);
}

TEST(SpBezPatchGrid, CurvatureTable)
{
    // Biquadratic patches: x = u, y = w exactly; z from Bernstein coefficients of u^2 and w^2.
    const double squares[3] = {0, 0, 1};
    auto quadratic = [&](double fu, double fw) {
        std::vector<double> pts;
        for (int k = 0; k < 3; ++k) {
            for (int l = 0; l < 3; ++l) {
                // The surface is z = (fu * u^2 + fw * w^2) / 2. At the origin both slopes vanish
                // and the second derivatives are fu and fw, so these are the principal curvatures:
                // 1 gives radius 1, and 0 is reported as radius 0.
                pts.insert(pts.end(), {k / 2.0, l / 2.0, (fu * squares[k] + fw * squares[l]) / 2});
            }
        }
        const int type[2] = {0, 0};
        const int navel[2][2] = {{0, 0}, {0, 0}};
        const double unit[2] = {0, 1};
        SpBezPatch g;
        EXPECT_EQ(g.initialize(type, navel, 3, 3, pts.data(), 1, 1, unit, unit), 0);
        return g;
    };
    struct Case {
        const char* name;
        double fu, fw;
        double radius[2]; // 0 where the curvature vanishes
        double alongU;    // radius of the normal curvature along u
    } cases[] = {{"bowl", 1, 1, {1, 1}, 1}, {"trough", 0, 1, {1, 0}, 0}, {"flat", 0, 0, {0, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpBezPatch g = quadratic(c.fu, c.fw);
        // Starting at -1, which no case expects, shows an entry that was left unwritten.
        double radius[2] = {-1, -1};
        SpCoord3 centre[2], dir[2];
        ASSERT_EQ(g.getCurvatureVector(0, 0, radius, centre, dir), 0);
        // The order of the two principal directions is left open, so both lists are sorted before
        // they are compared.
        std::vector<double> got = {radius[0], radius[1]}, want = {c.radius[0], c.radius[1]};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-12);
        for (int k = 0; k < 2; ++k) {
            // For a curved direction the centre is one radius up the z axis from the surface point
            // at the origin; for a flat one (0, 0, 0) is expected.
            const SpCoord3 expected = radius[k] > 0 ? SpCoord3(0, 0, 1) : SpCoord3(0, 0, 0);
            EXPECT_NEAR(centre[k].distance(expected), 0.0, 1e-12);
        }
        double r = -1;
        SpCoord3 cu, du;
        // The trough bends along w only, so its radius along u is 0 although one principal radius
        // is 1.
        ASSERT_EQ(g.getMaxCurvatureVector(0, 0, 0, &r, cu, du), 0);
        EXPECT_NEAR(r, c.alongU, 1e-12);
    }
}

TEST(SpBezPatchGrid, CurvaturesAgreeWithTheOutsideModeller)
{
    // The fixed seed repeats the same 30 surfaces on every run with the same standard library.
    std::mt19937 rng(4912);
    std::uniform_real_distribution<double> bend(-0.6, 0.6), at(0.05, 0.95);
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> pts;
        TColgp_Array2OfPnt poles(1, 4, 1, 4);
        for (int k = 0; k < 4; ++k) {
            for (int l = 0; l < 4; ++l) {
                // One draw serves both nets; a second call to bend would give the modeller a
                // different surface.
                const double z = bend(rng);
                pts.insert(pts.end(), {k / 3.0, l / 3.0, z});
                // The modeller's array was declared with bounds 1 to 4, hence the shift by one.
                poles.SetValue(k + 1, l + 1, gp_Pnt(k / 3.0, l / 3.0, z));
            }
        }
        const int type[2] = {0, 0};
        const int navel[2][2] = {{0, 0}, {0, 0}};
        const double unit[2] = {0, 1};
        SpBezPatch g;
        ASSERT_EQ(g.initialize(type, navel, 4, 4, pts.data(), 1, 1, unit, unit), 0);
        const double u = at(rng), w = at(rng);
        // Order 2 asks for second derivatives, without which no curvature is defined.
        GeomLProp_SLProps props(new Geom_BezierSurface(poles), u, w, 2, 1e-9);
        ASSERT_TRUE(props.IsCurvatureDefined());
        double radius[2];
        SpCoord3 centre[2], dir[2];
        ASSERT_EQ(g.getCurvatureVector(u, w, radius, centre, dir), 0);
        // The modeller's curvatures carry a sign and the radii compared here do not. Taking
        // absolute values can swap the order, as with 0.5 and -2, so both lists are sorted
        // afterwards.
        const double kMax = std::fabs(props.MaxCurvature()), kMin = std::fabs(props.MinCurvature());
        std::vector<double> got, want;
        // Radius 0 stands for no curvature and must not be inverted.
        for (int k = 0; k < 2; ++k)
            got.push_back(radius[k] > 0 ? 1 / radius[k] : 0.0);
        want = {kMax, kMin};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-7 * (1 + want[k]));
    }
}

TEST(SpBezPatchTopology, ClosureCollapseAndOrientation)
{
    // A half cylinder closed up to 5e-7: the last column moves onto the first.
    auto tube = [](double u, double w) {
        const double a = 2 * 3.141592653589793 * w;
        // The shift applies only at w == 1 exactly, which the last column reaches as 0.5 + 0.5 * 3
        // / 3.
        return SpCoord3(std::cos(a) + (w == 1 ? 5e-7 : 0), std::sin(a), u);
    };
    SpBezPatch closed = gridOf(4, 4, {0, 1}, {0, 0.5, 1}, tube);
    closed.setType();
    EXPECT_EQ(closed.gettype()[1], 1);
    EXPECT_EQ(closed.gettype()[0], 0);
    const double* p = closed.getcvp();
    // Patch (0, 1) starts at double 48 = 16 points * 3. Its last column must equal the first
    // column of patch (0, 0) bit for bit, so setType moves points as well as setting the flag.
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(p[48 + 3 * (4 * k + 3) + c], p[3 * (4 * k) + c]);
    }
    // Collapsed edge w = 0 within 1e-6.
    auto cone = [](double u, double w) { return SpCoord3(w * (1 - u) + (w == 0 ? 4e-7 * u : 0), w * u, 1 - w); };
    SpBezPatch apex = gridOf(4, 4, {0, 0.5, 1}, {0, 1}, cone);
    apex.setNavel();
    EXPECT_EQ(apex.getnavel()[0], 1);
    EXPECT_EQ(apex.getnavel()[1], 0);
    EXPECT_EQ(apex.isNavel(), 1);
    // The collapsed edge spans both patches in u, and its eight points must share one x exactly
    // after being up to 4e-7 apart.
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(apex.getcvp()[48 * i + 3 * 4 * k], apex.getcvp()[0]);
        }
    }
    EXPECT_EQ(apex.navelPositionForCoord(SpCoord3(0.7, 0, 0), 0), 0);

    // 2 x 3 patches of 4 x 3 points.
    const SpBezPatch base = gridOf(4, 3, {0, 0.25, 1}, {0, 0.2, 0.6, 1}, plane);
    SpBezPatch turned(base);
    // Kind 3 exchanges the parameters and reverses both: (0.1, 0.2) on the turned grid is (0.8,
    // 0.9) on the base. Patch counts and orders change places, and the old inner u knot 0.25
    // becomes the w knot 1 - 0.25 = 0.75.
    EXPECT_EQ(turned.directChange(3), 0);
    EXPECT_EQ(turned.getnpu(), 3);
    EXPECT_EQ(turned.getnpw(), 2);
    EXPECT_EQ(turned.getnu(), 3);
    EXPECT_EQ(turned.getnw(), 4);
    EXPECT_EQ(turned.getwknotp()[1], 0.75);
    for (double a : {0.1, 0.5, 0.9}) {
        for (double b : {0.2, 0.7}) {
            double x[3], y[3];
            turned.getPointVector(a, b, x);
            base.getPointVector(1 - b, 1 - a, y);
            EXPECT_NEAR(std::hypot(std::hypot(x[0] - y[0], x[1] - y[1]), x[2] - y[2]), 0, 1e-12);
        }
    }
    struct Case {
        int kind, type0, type1;
    } cases[] = {{1, 0, 0}, {7, 0, 1}, {8, 1, 0}, {-1, 1, 0}, {0, 1, 0}};
    // Each case starts with the flags (1, 0), set by hand. Kind 7 exchanges them and kind 1
    // expects both at 0, while 8, 0 and -1 leave flags and control points alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SpBezPatch g(base);
        g.gettype()[0] = 1;
        EXPECT_EQ(g.directChange(c.kind), 0);
        EXPECT_EQ(g.gettype()[0], c.type0);
        EXPECT_EQ(g.gettype()[1], c.type1);
        if (c.kind == 8 || c.kind <= 0) {
            EXPECT_EQ(g.getnpu(), 2);
            for (int i = 0; i < g.controlPoint().arraySize(); ++i) {
                ASSERT_EQ(g.getcvp()[i], base.getcvp()[i]);
            }
        }
    }
    SpBezPatch one = gridOf(4, 4, {0, 1}, {0, 1}, plane);
    EXPECT_EQ(one.dataSize(), 448);
}

TEST(SpBezPatchTopology, EdgesKnotsAndThinBoxes)
{
    const SpBezPatch g = gridOf(4, 4, {0, 0.5, 1}, {0, 1}, plane);
    SpBezier edge;
    double s = -1;
    // The nearest point is the corner (0, 0, 0), at squared distance 0.25 + 1 + 0.25 = 1.5. The
    // edge u = 0 shares that corner, so the expected number also settles which edge wins the tie.
    EXPECT_EQ(g.getNearestEdgeCurve(SpCoord3(0.5, -1, -0.5), edge, s), 1); // w = 0
    SpCoord3 uw, at;
    double dist = 0;
    EXPECT_GT(g.getNearestEdgeCurve(SpCoord3(1.2, 1.0, 2.2), uw, at, &dist, 0), 0);
    // On the edge u = 1 the nearest point has w = 0.64 and squared distance 0.432; the edge w = 1
    // stays more than 1 away.
    EXPECT_NEAR(uw.xcd(), 1.0, 1e-12);
    EXPECT_EQ(g.checkPatchSurf(1e-3), 0);
    // This shape ignores w, so the patch shrinks to the segment from (0, 0, 0) to (0, 1, 0), with
    // no extent in x or z.
    const SpBezPatch flat = gridOf(4, 4, {0, 1}, {0, 1}, [](double u, double) { return SpCoord3(0, u, 0); });
    EXPECT_EQ(flat.checkPatchSurf(1e-3), -1);
    SpArrayD uk, wk;
    // No knots are passed in, just the points; both patches cover the same length in u, which puts
    // the inner knot at 0.5.
    EXPECT_EQ(SpBezPatch::getKnotArrayFromCvpArray(g.getcvp(), 4, 4, 2, 1, uk, wk), 0);
    ASSERT_EQ(uk.arraySize(), 3);
    EXPECT_NEAR(uk[1], 0.5, 1e-12);
    EXPECT_EQ(wk[1], 1.0);
}

} // namespace

namespace {

TEST(SpBezPatchReduce, GridsBecomeFewLowOrderPatches)
{
    // Quarters of one bicubic: the corner data rebuild it exactly as one patch.
    const BicubicQuarters cut;
    const double* net = cut.net;
    const std::vector<double>& pts = cut.set;
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double half[3] = {0, 0.5, 1};
    SpBezPatch quarters;
    ASSERT_EQ(quarters.initialize(type, navel, 4, 4, pts.data(), 2, 2, half, half), 0);
    double error = -1;
    ASSERT_EQ(quarters.reducePatch(1e-6, 0, 0, 0.01, &error), 0);
    EXPECT_EQ(error, 0.0);
    ASSERT_EQ(quarters.getnpu(), 1);
    ASSERT_EQ(quarters.getnpw(), 1);
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(quarters.getcvp()[i], net[i], 1e-12);

    // Orders below 3 stay linear in their direction.
    const SpBezPatch ruled =
        gridOf(2, 4, {0, 0.5, 1}, {0, 1}, [](double u, double w) { return SpCoord3(u, w, u * w * w); });
    SpBezPatch reduced(ruled);
    ASSERT_EQ(reduced.reducePatch(1e-6, 0, 0, 0.01, &error), 0);
    // The grid is linear in u with order 2 and keeps that order, while w has order 4.
    EXPECT_EQ(reduced.getnu(), 2);
    EXPECT_EQ(reduced.getnw(), 4);

    // A wave along u: minSpan 0.3 allows halving 1 but not 0.5.
    const SpBezPatch wave = gridOf(4, 4, {0, 0.25, 0.5, 0.75, 1}, {0, 1},
                                   [](double u, double w) { return SpCoord3(u, w, 0.3 * std::sin(9 * u)); });
    SpBezPatch stopped(wave);
    // The first halving leaves spans of 0.5, above 0.3; the next would leave 0.25 and is not made.
    // The call still returns 0, so a caller has to read error to learn that the tolerance was
    // missed.
    ASSERT_EQ(stopped.reducePatch(1e-6, 0, 0, 0.3, &error), 0);
    EXPECT_EQ(stopped.getnpu(), 2);
    EXPECT_GT(error, 1e-6);

    // One quintic patch in u cannot become two cubic ones: refused, the grid kept.
    SpBezPatch single =
        gridOf(6, 4, {0, 1}, {0, 1}, [](double u, double w) { return SpCoord3(u, w, 0.3 * std::sin(9 * u)); });
    // reducePatch works on the grid itself, so a copy is needed to show that a refusal changes
    // nothing.
    const SpBezPatch before(single);
    EXPECT_EQ(single.reducePatch(1e-6, 0, 0, 0.01, &error), -1);
    EXPECT_EQ(single.getnu(), 6);
    for (int i = 0; i < before.controlPoint().arraySize(); ++i) {
        ASSERT_EQ(single.getcvp()[i], before.getcvp()[i]);
    }
    // A tolerance of zero is refused too.
    EXPECT_EQ(single.reducePatch(0.0, 0, 0, 0.01, &error), -1);
}

} // namespace

namespace {

TEST(SpBezPatchTopology, SideOfTheMiddleTangentPlane)
{
    // z = 0 plane with normal +z (u along x, w along y).
    const SpBezPatch flat = gridOf(4, 4, {0, 1}, {0, 1}, [](double u, double w) { return SpCoord3(u, w, 0); });
    // The result is the sign of the height over the plane: 1 on the normal's side, -1 on the
    // other, 0 on the plane.
    EXPECT_EQ(flat.decideAskOfOpened(SpCoord3(0.2, 0.3, 1)), 1);
    EXPECT_EQ(flat.decideAskOfOpened(SpCoord3(0.2, 0.3, -1)), -1);
    EXPECT_EQ(flat.decideAskOfOpened(SpCoord3(0.2, 0.3, 0)), 0);
    // The tangent plane has no border: (5, 5, 2) lies far outside the unit square and still gets a
    // side.
    EXPECT_EQ(flat.decideAskOfOpened(SpCoord3(5, 5, 2), SpCoord3(0.9, 0.9, 0)), 1);
}

} // namespace
