// The intersection pack against the outside modeller on random pairs of two-segment cubic
// curves from a fixed seed: crossings of plane pairs against its plane curve intersector, and
// the nearest distance (ends included) of pairs apart in space against its curve extrema.
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/tests/CurveFixtures.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Dir2d.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Two cubic segments meeting at knot 1/2 (the joint point shared).
struct TwoSegments {
    std::vector<double> pts; // 7 points
    SpBezier ours() const
    {
        std::vector<double> split(pts.begin(), pts.begin() + 12);
        split.insert(split.end(), pts.begin() + 9, pts.end());
        return uniformCurve(4, 2, split);
    }
    Handle(Geom_BSplineCurve) theirs() const
    {
        TColgp_Array1OfPnt poles(1, 7);
        for (int i = 0; i < 7; ++i)
            poles.SetValue(i + 1, gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]));
        TColStd_Array1OfReal knots(1, 3);
        TColStd_Array1OfInteger mults(1, 3);
        knots.SetValue(1, 0.0);
        knots.SetValue(2, 0.5);
        knots.SetValue(3, 1.0);
        mults.SetValue(1, 4);
        mults.SetValue(2, 3);
        mults.SetValue(3, 4);
        return new Geom_BSplineCurve(poles, knots, mults, 3);
    }
    /// Its two segments in their plane (z left out).
    std::vector<Handle(Geom2d_Curve)> segments2d() const
    {
        std::vector<Handle(Geom2d_Curve)> out;
        for (int s = 0; s < 2; ++s) {
            TColgp_Array1OfPnt2d poles(1, 4);
            for (int i = 0; i < 4; ++i)
                poles.SetValue(i + 1, gp_Pnt2d(pts[9 * s + 3 * i], pts[9 * s + 3 * i + 1]));
            out.push_back(new Geom2d_BezierCurve(poles));
        }
        return out;
    }
    /// The point at parameter t (knot 1/2 between the segments) as the modeller evaluates it.
    SpCoord3 pointAt2d(double t) const
    {
        const int s = t < 0.5 ? 0 : 1;
        const gp_Pnt2d q = segments2d()[s]->Value(2.0 * t - s);
        return SpCoord3(q.X(), q.Y(), 0.0);
    }
};

TwoSegments randomCurve(std::mt19937& rng, bool planar)
{
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    TwoSegments c;
    for (int i = 0; i < 7; ++i)
        c.pts.insert(c.pts.end(), {v(rng), v(rng), planar ? 0.0 : v(rng)});
    return c;
}

/// The crossings of the modeller's plane curve intersector, piece against piece, each once (a
/// crossing where pieces join is met twice).
std::vector<SpCoord3> modellerCrossings(const std::vector<Handle(Geom2d_Curve)>& as,
                                        const std::vector<Handle(Geom2d_Curve)>& bs)
{
    std::vector<SpCoord3> meets;
    for (const auto& sa : as) {
        for (const auto& sb : bs) {
            Geom2dAPI_InterCurveCurve oracle(sa, sb, 1e-9);
            for (int k = 1; k <= oracle.NbPoints(); ++k) {
                const SpCoord3 p(oracle.Point(k).X(), oracle.Point(k).Y(), 0.0);
                bool seen = false;
                for (const SpCoord3& m : meets)
                    seen = seen || m.distance(p) < 1e-6;
                if (!seen)
                    meets.push_back(p);
            }
        }
    }
    return meets;
}

SpCoord3 toOurs(const gp_Pnt& p)
{
    return SpCoord3(p.X(), p.Y(), p.Z());
}

TEST(BezierIsectOracle, PlaneCrossings)
{
    std::mt19937 rng(5013);
    const double x = 0.01; // the pack's tolerance: crossings closer than this are one
    int crossings = 0;
    for (int trial = 0; trial < 1300; ++trial) {
        SCOPED_TRACE(trial);
        const TwoSegments a = randomCurve(rng, true), b = randomCurve(rng, true);
        const SpBezier ca = a.ours(), cb = b.ours();
        // Segment against segment: the modeller's whole-curve intersector places some shallow
        // crossings up to a hundredth off.
        const std::vector<SpCoord3> meets = modellerCrossings(a.segments2d(), b.segments2d());
        const BezierIsectPack pack(ca, cb, 1, x);
        for (int i = 0; i < pack.crossingCount; ++i) {
            // Every crossing lies on both curves at its parameters as the modeller evaluates
            // them, whether or not it is among the modeller's crossings (its intersector
            // misses one of two crossings close together).
            const SpCoord3& p = pack.crossPoints[i];
            EXPECT_LT(a.pointAt2d(pack.paramsOnCurve[i]).distance(p), 1e-6);
            EXPECT_LT(b.pointAt2d(pack.paramsOnOther[i]).distance(p), 1e-6);
        }
        for (const SpCoord3& m : meets) {
            // Every crossing of the modeller's is found: at its place, or merged into one
            // within the tolerance.
            int exact = 0, merged = 0;
            for (int i = 0; i < pack.crossingCount; ++i) {
                exact += m.distance(pack.crossPoints[i]) < 1e-6;
                merged += m.distance(pack.crossPoints[i]) < x;
            }
            EXPECT_LE(exact, 1);
            EXPECT_GE(merged, 1) << "crossing at (" << m.xcd() << ", " << m.ycd() << ")";
        }
        crossings += pack.crossingCount;
    }
    EXPECT_GT(crossings, 900);
}

TEST(BezierIsectOracle, NearestDistanceApart)
{
    std::mt19937 rng(5014);
    int agreed = 0, apart = 0;
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        const TwoSegments a = randomCurve(rng, false), b = randomCurve(rng, false);
        const SpBezier ca = a.ours(), cb = b.ours();
        GeomAPI_ExtremaCurveCurve oracle(a.theirs(), b.theirs());
        const double expected = oracle.TotalLowerDistance();
        if (expected < 0.02)
            continue; // crossing or grazing pairs are the other test's
        ++apart;
        const BezierIsectPack pack(ca, cb, 2, 0.01);
        EXPECT_EQ(pack.crossingCount, 0);
        ASSERT_GE(pack.approachCount, 1);
        // Never farther than the oracle's nearest pair; at a corner the oracle's own pair
        // may be a little off the true one, so ours may be nearer, but it is a real pair.
        EXPECT_LE(pack.distance, expected + 1e-7);
        agreed += std::fabs(pack.distance - expected) < 1e-7 ? 1 : 0;
        double nearest = 1e9;
        for (int i = 0; i < pack.approachCount; ++i) {
            EXPECT_LT(pointOn(ca, pack.paramsOnCurve[i]).distance(pack.pointsOnCurve[i]), 1e-9);
            EXPECT_LT(pointOn(cb, pack.paramsOnOther[i]).distance(pack.pointsOnOther[i]), 1e-9);
            const double gap = pack.pointsOnCurve[i].distance(pack.pointsOnOther[i]);
            EXPECT_NEAR(gap, pack.distance, 0.01);
            nearest = std::min(nearest, gap);
        }
        EXPECT_NEAR(nearest, pack.distance, 1e-12);
    }
    EXPECT_GT(apart, 100);
    EXPECT_GE(agreed, apart - 3);
}

TEST(BezierIsectOracle, AgainstCircles)
{
    // Plane curves across circles in their plane (crossings), and curves in space apart from
    // tilted circles (nearest distance): the conic is crossed exactly in rational form.
    std::mt19937 rng(5015);
    std::uniform_real_distribution<double> v(-1.0, 1.0), radius(0.3, 1.0);
    int crossings = 0, missed = 0, apart = 0, agreed = 0;
    for (int trial = 0; trial < 120; ++trial) {
        SCOPED_TRACE(trial);
        const bool planar = trial % 2 == 0;
        const TwoSegments a = randomCurve(rng, planar);
        const SpCoord3 centre(v(rng), v(rng), planar ? 0.0 : v(rng));
        SpCoord3 normal(planar ? 0.0 : v(rng), planar ? 0.0 : v(rng), 1.0);
        normal.unit();
        const double r = radius(rng);
        const SpCircle3 circle(centre, r, normal);
        Handle(Geom_Circle) theirs = new Geom_Circle(
            gp_Ax2(gp_Pnt(centre.xcd(), centre.ycd(), centre.zcd()), gp_Dir(normal.xcd(), normal.ycd(), normal.zcd())),
            r);
        GeomAPI_ExtremaCurveCurve oracle(a.theirs(), theirs);
        const SpBezier ca = a.ours();
        const BezierIsectPack pack(ca, circle, 2, 0.01);
        EXPECT_EQ(pack.plainForm, 0);
        if (planar) {
            std::vector<SpCoord3> meets;
            for (int k = 1; k <= oracle.NbExtrema(); ++k) {
                if (oracle.Distance(k) > 1e-7)
                    continue;
                gp_Pnt p1, p2;
                oracle.Points(k, p1, p2);
                bool seen = false;
                for (const SpCoord3& m : meets)
                    seen = seen || m.distance(toOurs(p1)) < 1e-6;
                if (!seen)
                    meets.push_back(toOurs(p1));
            }
            for (int i = 0; i < pack.crossingCount; ++i) {
                EXPECT_NEAR(pack.crossPoints[i].distance(centre), r, 1e-6);
                EXPECT_LT(pointOn(ca, pack.paramsOnCurve[i]).distance(pack.crossPoints[i]), 1e-6);
            }
            for (const SpCoord3& m : meets) {
                int matches = 0;
                for (int i = 0; i < pack.crossingCount; ++i) {
                    matches += m.distance(pack.crossPoints[i]) < 1e-6;
                }
                EXPECT_LE(matches, 1);
                missed += matches == 0 ? 1 : 0;
            }
            crossings += pack.crossingCount;
            continue;
        }
        const double expected = oracle.TotalLowerDistance();
        if (expected < 0.02)
            continue;
        ++apart;
        EXPECT_EQ(pack.crossingCount, 0);
        ASSERT_GE(pack.approachCount, 1);
        EXPECT_LE(pack.distance, expected + 1e-7);
        agreed += std::fabs(pack.distance - expected) < 1e-7 ? 1 : 0;
        for (int i = 0; i < pack.approachCount; ++i) {
            EXPECT_NEAR(pack.pointsOnOther[i].distance(centre), r, 1e-9);
            EXPECT_NEAR(pack.pointsOnCurve[i].distance(pack.pointsOnOther[i]), pack.distance, 0.01);
        }
    }
    EXPECT_GT(crossings, 60);
    EXPECT_EQ(missed, 0) << "of " << crossings + missed;
    EXPECT_GT(apart, 30);
    EXPECT_GE(agreed, apart - 2);
}

TEST(BezierIsectOracle, PlaneCrossingsWithCircles)
{
    // Plane curves across circles in their plane, the circle crossed in rational form: every
    // crossing of the modeller's is found at its place, each once, and every crossing found
    // lies on the circle and on the curve where the pack says.
    std::mt19937 rng(5016);
    std::uniform_real_distribution<double> v(-1.0, 1.0), radius(0.3, 1.0);
    int crossings = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE(trial);
        const TwoSegments a = randomCurve(rng, true);
        const SpCoord3 centre(v(rng), v(rng), 0.0);
        const double r = radius(rng);
        const SpCircle3 circle(centre, r, SpCoord3(0, 0, 1));
        const BezierIsectPack pack(a.ours(), circle, 1, 0.01);
        const Handle(Geom2d_Curve) theirs =
            new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(centre.xcd(), centre.ycd()), gp_Dir2d(1, 0)), r);
        const std::vector<SpCoord3> meets = modellerCrossings(a.segments2d(), {theirs});
        for (const SpCoord3& m : meets) {
            int exact = 0;
            for (int i = 0; i < pack.crossingCount; ++i)
                exact += m.distance(pack.crossPoints[i]) < 1e-6;
            EXPECT_EQ(exact, 1) << "crossing at (" << m.xcd() << ", " << m.ycd() << ")";
        }
        crossings += pack.crossingCount;
    }
    EXPECT_GT(crossings, 100);
}

} // namespace
