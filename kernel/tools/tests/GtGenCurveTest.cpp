#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/tools/GtGenCurve.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class BlendProbe : public GtBlendCv {
public:
    using GtBlendCv::blendInput;
    using GtBlendCv::GtBlendCv;
};

/// A held Bezier curve entity through four control points.
PmBezier* cubic(const SpCoord3& a, const SpCoord3& b, const SpCoord3& c, const SpCoord3& d)
{
    return held(new PmBezier(curveOf(4, {a, b, c, d})));
}

/// A held probe; the tool's destructor is not public.
BlendProbe* blend(PmBezier* c1, PmBezier* c2, const SpCoord3& p1, const SpCoord3& p2, int code)
{
    return held(new BlendProbe(c1, c2, p1, p2, code));
}

void expectNear(const SpCoord3& got, const SpCoord3& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.xcd(), want.xcd(), tol);
    EXPECT_NEAR(got.ycd(), want.ycd(), tol);
    EXPECT_NEAR(got.zcd(), want.zcd(), tol);
}

struct Curves {
    // A quarter-circle-like bend ending at (10, 0) heading +x, and a straight curve along y.
    PmBezier* bend = cubic({0, -10, 0}, {0, -4, 0}, {4, 0, 0}, {10, 0, 0});
    PmBezier* straight = cubic({13, 3, 0}, {13, 5, 0}, {13, 7, 0}, {13, 9, 0});
    ~Curves()
    {
        bend->unref();
        straight->unref();
    }
};

TEST(GtBlendCv, CoincidingEndsAndRefusalsCreateNothing)
{
    Curves c;
    PmBezier* touching = cubic({10, 0, 0}, {11, 1, 0}, {12, 1, 0}, {13, 0, 0});
    BlendProbe* tool = blend(c.bend, touching, {10, 0, 0}, {10, 0, 0}, 0);
    EXPECT_EQ(tool->doit(), -1);
    EXPECT_EQ(tool->createdGeom(), nullptr);
    EXPECT_EQ(tool->getStatus(), 1);
    tool->unref();
    touching->unref();

    BlendProbe* idle = held(new BlendProbe);
    EXPECT_EQ(idle->doit(), -1);
    EXPECT_EQ(idle->getStatus(), 0);
    idle->unref();
}

TEST(GtBlendCv, TieChoosesStartAndStartTangentIsNegated)
{
    Curves c;
    // (5, -5) is as far from (0, -10) as from (10, 0): the start of the bend is chosen.
    BlendProbe* tool = blend(c.bend, c.straight, {5, -5, 0}, {13, 100, 0}, 0);
    TpArray<SpCoord3> pts, d1, d2;
    ASSERT_EQ(tool->blendInput(pts, d1, d2), 0);
    ASSERT_EQ(pts.arraySize(), 2);
    expectNear(pts[0], {0, -10, 0});
    expectNear(pts[1], {13, 9, 0});
    expectNear(d1[0], {0, -1, 0}); // the bend starts along +y: the blend leaves along -y
    expectNear(d1[1], {0, -1, 0}); // arriving at the end of curve2 runs into it, against +y
    expectNear(d2[1], {0, 0, 0});  // a straight curve has no curvature
    tool->unref();
}

TEST(GtBlendCv, EndConditionsShapeTheEndVectors)
{
    Curves c;
    const SpCoord3 pick1(10, 0, 0), pick2(13, 3, 0);
    SpBezier bend = c.bend->bezierData();
    SpCoord3 raw[3];
    bend.getDifferentialVectorsFromPara(1.0, raw, 2);
    const double h = std::hypot(3.0, 3.0) / 3.0;

    struct Case {
        int code;
        double firstLength;
    };
    for (const Case k : {Case{0, 1.0}, Case{4, h}, Case{6, h}, Case{7, raw[1].length()}, Case{8, h}}) {
        SCOPED_TRACE(k.code);
        BlendProbe* tool = blend(c.bend, c.straight, pick1, pick2, k.code);
        TpArray<SpCoord3> pts, d1, d2;
        ASSERT_EQ(tool->blendInput(pts, d1, d2), 0);
        expectNear(pts[0], {10, 0, 0});
        expectNear(pts[1], {13, 3, 0});
        EXPECT_NEAR(d1[0].length(), k.firstLength, 1e-9);
        EXPECT_NEAR(d1[0].xcd(), d1[0].length(), 1e-9); // the bend ends heading +x
        EXPECT_GT(d1[1].ycd(), 0.0);                    // and curve2 starts heading +y
        if (k.code == 7)
            expectNear(d2[0], raw[2]);
        if (k.code == 8) {
            const double s = h / raw[1].length();
            expectNear(d2[0], raw[2] * (s * s));
        }
        if (k.code == 0) {
            // The curvature vector points into the bend (which turns right, towards -y, at
            // its end) with length 1 / radius of curvature.
            SpCoord3 p, t, nrm, b, centre;
            double r = 0.0;
            bend.frenetFrame(1.0, p, t, nrm, b, &r, centre);
            EXPECT_LT(d2[0].ycd(), 0.0);
            EXPECT_NEAR(d2[0].length(), 1.0 / r, 1e-9);
        }
        EXPECT_EQ(tool->doit(), 0);
        ASSERT_NE(tool->createdGeom(), nullptr);
        EXPECT_EQ(tool->getStatus(), 2);
        EXPECT_EQ(tool->isSucess(), 1);
        PmGeom* made = tool->createdGeom();
        made->ref();
        SpCoord3 s, e;
        static_cast<PmBezier*>(made)->bezierData().startPoint(s);
        static_cast<PmBezier*>(made)->bezierData().endPoint(e);
        expectNear(s, {10, 0, 0}, 1e-6);
        expectNear(e, {13, 3, 0}, 1e-6);
        EXPECT_EQ(tool->doit(), -1);
        tool->unref();
        EXPECT_EQ(made->refCount(), 1); // the created curve outlives the tool
        made->unref();
    }
}

class ReformProbe : public GtReformCv {
public:
    using GtReformCv::GtReformCv;
};

TEST(GtReformCv, ReformsOnlyBezierCurves)
{
    // A curve with a short middle segment between two ordinary ones.
    SpBezier c;
    const double knots[] = {0.0, 0.495, 0.505, 1.0};
    const double xyz[] = {0,    0,     0, 1,    1, 0, 2,    1, 0, 3, 0, 0, 3, 0, 0, 3.01, -0.01, 0,
                          3.02, -0.01, 0, 3.03, 0, 0, 3.03, 0, 0, 4, 1, 0, 5, 1, 0, 6,    0,     0};
    ASSERT_EQ(c.initialize(4, 3, knots, xyz, 0), 0);
    PmBezier* curve = held(new PmBezier(c));
    ReformProbe* tool = held(new ReformProbe(curve, 0.05, 0));
    tool->reform();
    EXPECT_EQ(tool->getStatus(), 2);
    ASSERT_EQ(tool->getResult(), 0);
    auto* made = static_cast<PmBezier*>(tool->createdGeom());
    ASSERT_NE(made, nullptr);
    made->ref();
    // A new curve with the same ends.
    EXPECT_NE(made, curve);
    SpCoord3 s, e;
    made->bezierData().startPoint(s);
    made->bezierData().endPoint(e);
    expectNear(s, {0, 0, 0}, 1e-6);
    expectNear(e, {6, 0, 0}, 1e-6);
    tool->unref();
    made->unref();
    curve->unref();

    PmLine* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    ReformProbe* refused = held(new ReformProbe(line, 0.05, 0));
    refused->reform();
    EXPECT_EQ(refused->getStatus(), 1);
    EXPECT_EQ(refused->createdGeom(), nullptr);
    refused->unref();
    line->unref();
}

} // namespace
