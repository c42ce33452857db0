// Carrying Bezier curves through point mappings as cubic chains.
#include "kernel/model/BezierMapping.h"

#include "kernel/model/tests/BezierFixtures.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bezier_fixtures::flatSquare;

SpBezier wave()
{
    const double knots[3] = {0.0, 0.4, 1.0};
    const double pts[24] = {0, 0, 0, 2, 3,  0, 4,  3,  0, 6,  0, 0, //
                            6, 0, 0, 8, -3, 0, 10, -3, 0, 12, 0, 0};
    SpBezier c;
    EXPECT_EQ(c.initialize(4, 2, knots, pts, 0), 0);
    return c;
}

SpCoord3 pointAt(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

double distanceToCurve(const SpBezier& c, const SpCoord3& p)
{
    double t = 0.0;
    SpCoord3 foot;
    EXPECT_EQ(c.getNearestPointOfCurve(p, &t, foot), 1);
    return foot.distance(p);
}

int shift(const double* in, double* out, int)
{
    out[0] = in[0] + 1.0;
    out[1] = in[1] + 2.0;
    out[2] = in[2] + 3.0;
    return 0;
}

// Bends the plane into a trough along x: the wave maps to a curve of degree six.
int trough(const double* in, double* out, int)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = 0.05 * in[1] * in[1];
    return 0;
}

int nowhere(const double*, double*, int)
{
    return -1;
}

void startRun(BezierPointMapping mapp, double resol)
{
    bezierMappingState().emitted.clear();
    bezierMapStart(mapp, nullptr, bezierMapCollect, resol);
}

TEST(BezierMapping, ModelSpaceMappingWithinResolution)
{
    const SpBezier curve = wave();
    struct Case {
        const char* name;
        BezierPointMapping mapp;
        double resol;
        bool halves;
    };
    const Case cases[] = {
        {"a translation keeps one cubic per segment", shift, 1e-6, false},
        {"a trough needs halving", trough, 1e-6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun(c.mapp, c.resol);
        const double error = bezierMapRun(curve, bezierMapCheck);
        BezierMappingState& s = bezierMappingState();
        EXPECT_EQ(s.failed, 0);
        EXPECT_EQ(s.emitted.size() > 2, c.halves);
        EXPECT_LE(error, c.resol);
        SpBezier mapped;
        ASSERT_TRUE(bezierFromMappedSegments(s.emitted, true, mapped));
        EXPECT_EQ(mapped.terminationType(), 0);
        for (int i = 0; i <= 40; ++i) {
            double in[3], out[3];
            const SpCoord3 p = pointAt(curve, i / 40.0);
            for (int k = 0; k < 3; ++k)
                in[k] = static_cast<const double*>(p)[k];
            c.mapp(in, out, 0);
            EXPECT_LT(distanceToCurve(mapped, SpCoord3(out[0], out[1], out[2])), 2 * c.resol);
        }
    }
}

TEST(BezierMapping, UnmappableCurveGivesUpInsteadOfHalvingForever)
{
    startRun(nowhere, 1e-3);
    (void)bezierMapRun(wave(), bezierMapCheck);
    EXPECT_EQ(bezierMappingState().failed, 1);
    EXPECT_TRUE(bezierMappingState().emitted.empty());
}

TEST(BezierMapping, KnotsKeepTheSpeedAcrossJoints)
{
    // The first segment arrives with a leg of 1, the second leaves with a leg of 2: the second
    // interval is twice the first.
    std::vector<std::array<double, 12>> segments = {
        {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0},
        {3, 0, 0, 5, 0, 0, 7, 0, 0, 9, 0, 0},
    };
    SpBezier c;
    ASSERT_TRUE(bezierFromMappedSegments(segments, true, c));
    ASSERT_EQ(c.getns(), 2);
    EXPECT_NEAR(c.getknotp()[1], 1.0 / 3.0, 1e-15);
    EXPECT_EQ(c.getknotp()[2], 1.0);
    EXPECT_FALSE(bezierFromMappedSegments({}, true, c));

    // A closed smooth chain is marked closed when asked, and only then.
    segments = {{0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, {3, 0, 0, 4, -1, 0, -1, -1, 0, 0, 0, 0}};
    ASSERT_TRUE(bezierFromMappedSegments(segments, true, c));
    EXPECT_EQ(c.terminationType(), 1);
    ASSERT_TRUE(bezierFromMappedSegments(segments, false, c));
    EXPECT_EQ(c.terminationType(), 0);
}

// Model point to (u, w) on the flat square; a point at x = 0 is reported on the boundary
// u = 0 with a wrong (u, w), which the mapping must complete from its neighbour.
int onSquare(double* xyz, double* uw, double* onPatch, int, int* edge, int*, int*)
{
    uw[0] = xyz[0] / 10.0;
    uw[1] = xyz[1] / 10.0;
    uw[2] = 0.0;
    onPatch[0] = xyz[0];
    onPatch[1] = xyz[1];
    onPatch[2] = 0.0;
    *edge = -1;
    if (xyz[0] == 0.0) { // EXACT: the curve starts on the boundary
        *edge = 2;
        uw[0] = 0.9;
        uw[1] = 0.123;
    }
    return 0;
}

int offSquare(double*, double*, double*, int, int*, int*, int*)
{
    return -1;
}

void startUwRun(BezierUwMapping mapp, const SpBezPatch& patch, double resol)
{
    BezierMappingState& s = bezierMappingState();
    s.emitted.clear();
    bezierMapStart(nullptr, mapp, bezierMapCollect, resol);
    s.patch = &patch;
    s.uwTolerance = resol / 20.0;
}

TEST(BezierMapping, PatchSpaceMapping)
{
    const SpBezPatch patch = flatSquare();
    double probe[3];
    patch.getPointVector(0.25, 0.5, probe);
    ASSERT_NEAR(probe[0], 2.5, 1e-12);
    ASSERT_NEAR(probe[1], 5.0, 1e-12);

    // A line across the square from its left edge: the start sample is completed to u = 0 and
    // the second sample's w.
    const double knots[2] = {0.0, 1.0};
    const double pts[12] = {0, 5, 0, 3, 5, 0, 6, 5, 0, 9, 5, 0};
    SpBezier line;
    ASSERT_EQ(line.initialize(4, 1, knots, pts, 0), 0);
    startUwRun(onSquare, patch, 1e-4);
    (void)bezierMapRun(line, bezierMapCheckXyzToUw);
    BezierMappingState& s = bezierMappingState();
    ASSERT_EQ(s.failed, 0);
    SpBezier uw;
    ASSERT_TRUE(bezierFromMappedSegments(s.emitted, false, uw));
    const SpCoord3 start = pointAt(uw, 0.0), end = pointAt(uw, 1.0);
    EXPECT_NEAR(start.xcd(), 0.0, 1e-12);
    EXPECT_NEAR(start.ycd(), 0.5, 1e-12);
    EXPECT_NEAR(end.xcd(), 0.9, 1e-12);

    // Nothing maps: the subdivision gives up past 30 levels with the failure flag set.
    startUwRun(offSquare, patch, 1e-4);
    (void)bezierMapRun(line, bezierMapCheckXyzToUw);
    EXPECT_EQ(bezierMappingState().failed, 1);
    EXPECT_TRUE(bezierMappingState().emitted.empty());
}

} // namespace
