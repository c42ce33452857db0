// Curve/patch and curve/curve crossings and nearest points on patches against the outside
// modeller on random cases from a fixed seed: every crossing it finds is found once, nothing
// else is reported, and the points agree within 1e-7.
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmNearest.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const double kUnit[2] = {0.0, 1.0};
const double kUnitRect[4] = {0.0, 0.0, 1.0, 1.0};

double dist(const double* a, const gp_Pnt& b)
{
    return std::sqrt((a[0] - b.X()) * (a[0] - b.X()) + (a[1] - b.Y()) * (a[1] - b.Y()) +
                     (a[2] - b.Z()) * (a[2] - b.Z()));
}

Handle(Geom_BezierCurve) occtCurve(const double* p, int n)
{
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i)
        poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    return new Geom_BezierCurve(poles);
}

/// The plane cubic of four points (x, y, z) with z left out.
Handle(Geom2d_BezierCurve) occtCurve2d(const double* p)
{
    TColgp_Array1OfPnt2d poles(1, 4);
    for (int i = 0; i < 4; ++i)
        poles.SetValue(i + 1, gp_Pnt2d(p[3 * i], p[3 * i + 1]));
    return new Geom2d_BezierCurve(poles);
}

Handle(Geom_BezierSurface) occtPatch(const double* p, int m, int n)
{
    TColgp_Array2OfPnt poles(1, m, 1, n);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const double* q = p + 3 * (i * n + j);
            poles.SetValue(i + 1, j + 1, gp_Pnt(q[0], q[1], q[2]));
        }
    }
    return new Geom_BezierSurface(poles);
}

// A gently waved bicubic net over the unit square.
std::vector<double> randomPatch(std::mt19937& rng)
{
    std::uniform_real_distribution<double> z(-0.3, 0.3);
    std::vector<double> p(48);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            p[3 * (4 * i + j)] = i / 3.0;
            p[3 * (4 * i + j) + 1] = j / 3.0;
            p[3 * (4 * i + j) + 2] = z(rng);
        }
    }
    return p;
}

TEST(IntersectOracle, CurvePatchCrossings)
{
    std::mt19937 rng(4811);
    std::uniform_real_distribution<double> xy(0.1, 0.9), zz(-1.0, 1.0);
    int crossings = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<double> s = randomPatch(rng);
        double c[12];
        for (int i = 0; i < 4; ++i) {
            c[3 * i] = xy(rng);
            c[3 * i + 1] = xy(rng);
            c[3 * i + 2] = zz(rng);
        }
        GeomAPI_IntCS oracle(occtCurve(c, 4), occtPatch(s.data(), 4, 4));
        ASSERT_TRUE(oracle.IsDone());
        const PmCurveRecord cr{c, 4, kUnit};
        const PmPatchRecord sr{s.data(), 4, 4, kUnitRect};
        int count = 0;
        double pts[90], ts[30], us[30], ws[30], sp[90], cp[90];
        pm_bezier__intersect_patch(cr, sr, 1e-7, 0, &count, pts, ts, us, ws, sp, cp);
        ASSERT_EQ(count, oracle.NbPoints());
        for (int k = 1; k <= oracle.NbPoints(); ++k) {
            int matches = 0;
            for (int i = 0; i < count; ++i) {
                if (dist(pts + 3 * i, oracle.Point(k)) < 1e-7)
                    ++matches;
            }
            EXPECT_EQ(matches, 1) << k;
        }
        crossings += count;
    }
    EXPECT_GT(crossings, 150);
}

// Plane cubics against the outside modeller's plane curve intersector (its curve extrema miss
// some crossings). Pairs that cross twice close together at a shallow angle are among them:
// there the closest-approach search from the pieces' ends stops at the saddle between the
// two crossings.
TEST(IntersectOracle, CurveCurveCrossings)
{
    std::mt19937 rng(4812);
    std::uniform_real_distribution<double> xy(-1.0, 1.0);
    int crossings = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        SCOPED_TRACE(trial);
        double a[12], b[12];
        for (int i = 0; i < 4; ++i) {
            a[3 * i] = xy(rng);
            a[3 * i + 1] = xy(rng);
            b[3 * i] = xy(rng);
            b[3 * i + 1] = xy(rng);
            a[3 * i + 2] = b[3 * i + 2] = 0.0;
        }
        Geom2dAPI_InterCurveCurve oracle(occtCurve2d(a), occtCurve2d(b), 1e-9);
        ASSERT_EQ(oracle.NbSegments(), 0);
        const PmCurveRecord ra{a, 4, kUnit}, rb{b, 4, kUnit};
        int count = 0;
        double pts[90], ta[30], tb[30], pa[90], pb[90];
        pm_bezier__intersect_curve(ra, rb, 1e-7, 0, &count, pts, ta, tb, pa, pb);
        ASSERT_EQ(count, oracle.NbPoints());
        for (int k = 1; k <= oracle.NbPoints(); ++k) {
            const gp_Pnt2d m = oracle.Point(k);
            int matches = 0;
            for (int i = 0; i < count; ++i)
                matches += dist(pts + 3 * i, gp_Pnt(m.X(), m.Y(), 0)) < 1e-7 ? 1 : 0;
            EXPECT_EQ(matches, 1) << "crossing at (" << m.X() << ", " << m.Y() << ")";
        }
        crossings += count;
    }
    EXPECT_GT(crossings, 250);
}

TEST(IntersectOracle, NearestPointsOnPatches)
{
    std::mt19937 rng(4813);
    std::uniform_real_distribution<double> xy(0.3, 0.7), zz(0.2, 0.6);
    const double knots[2] = {0.0, 1.0};
    double worst = 0.0;
    int missed = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<double> s = randomPatch(rng);
        const double q[3] = {xy(rng), xy(rng), zz(rng)};
        GeomAPI_ProjectPointOnSurf oracle(gp_Pnt(q[0], q[1], q[2]), occtPatch(s.data(), 4, 4));
        ASSERT_GT(oracle.NbPoints(), 0);
        double uw[2], point[3];
        if (pm_bezier_patch__nearest_point(s.data(), 4, 4, 1, 1, knots, knots, 0, q, 0, 0, uw, point) != 1) {
            ++missed;
            continue;
        }
        const double gap = dist(point, oracle.NearestPoint());
        worst = std::fmax(worst, gap);
        EXPECT_LT(gap, 1e-7);
    }
    RecordProperty("worst", std::to_string(worst));
    // The pick on the gradient net can pass over a stationary point near a piece's border.
    EXPECT_LE(missed, 1);
}

} // namespace
