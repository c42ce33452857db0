// Surface of revolution: the sweep's angle range, its spans and handles, cones, refused guides
// and steps, the closing seam of a full turn, and the patches against the outside modeller's
// surface of revolution.
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtSrevS.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"

#include <Geom_BezierCurve.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// Packs the points as x, y, z triples into a single span over 0 to 1, with as many control points
// as are passed. The check inside is an EXPECT because gtest's ASSERT macros can only be used in
// functions returning void.
SpBezier cubic(const std::vector<SpCoord3>& p)
{
    std::vector<double> xyz;
    for (const SpCoord3& q : p)
        xyz.insert(xyz.end(), {q.xcd(), q.ycd(), q.zcd()});
    const double knots[2] = {0.0, 1.0};
    SpBezier c;
    EXPECT_EQ(c.initialize(static_cast<int>(p.size()), 1, knots, xyz.data(), 0), 0);
    return c;
}

// A tool about the axis through origin along axis, with the guide and the step set.
struct Sweep {
    // Takes over one reference to the guide, so callers pass a held one. The tool must have the
    // guide before that reference is dropped, or the guide could be deleted in between. The step
    // travels as the tolerance of the settings.
    Sweep(PmGeom* guide, double step, SpCoord3 origin = {0, 0, 0}, SpCoord3 axis = {0, 0, 1})
    {
        CaGenSurf settings;
        settings.tolerance(step);
        tool = new GtSrevS(settings);
        tool->ref();
        tool->setGuideEntity(guide);
        guide->unref(); // the tool holds the guide now
        tool->setOrigin(origin);
        tool->setVector(axis);
    }
    ~Sweep() { tool->unref(); }
    // A copied Sweep would release the same tool a second time in its destructor.
    Sweep(const Sweep&) = delete;
    Sweep& operator=(const Sweep&) = delete;

    // Both angles are in radians and have to be set before doit() to shape the surface.
    void angles(double s, double e) { tool->setAngle(SpAngle(s, 0), SpAngle(e, 0)); }
    // Needs a run that succeeded: refused runs leave the list empty, and the cast does not check
    // what it gets. The reference points into the tool's result.
    SpBezPatch& patch()
    {
        PmList* list = tool->surafceList();
        return static_cast<PmBezPatch*>(list->topItem())->bezierPatchData();
    }
    // Control point (row i of u, column j of w) of patch (pu, pw).
    SpCoord3 cp(int pu, int pw, int i, int j)
    {
        SpBezPatch& p = patch();
        const int nu = p.getnu(), nw = p.getnw();
        // Patches are stored with u as the outer index, then the points of a patch row by row,
        // three doubles each. With one patch along w and 4 by 4 points, cp(2, 0, 1, 3) is point 2
        // * 16 + 4 + 3 = 39, at offset 117.
        const double* c = p.getcvp() + 3 * ((pu * p.getnpw() + pw) * nu * nw + i * nw + j);
        return {c[0], c[1], c[2]};
    }
    GtSrevS* tool = nullptr;
};

PmGeom* held(PmGeom* g)
{
    g->ref();
    return g;
}

// Parallel to the default axis at distance 1, so each of its points traces a unit circle and the
// expected x and y are plain cosines and sines.
PmGeom* unitLine()
{
    return held(new PmLine(SpCoord3(1, 0, 0), SpCoord3(1, 0, 1)));
}

TEST(GtSrevS, AngleRanges)
{
    struct Case {
        double start, end;
        int full;
        double wantStart, wantEnd;
    };
    // Angles that nearly coincide, or lie a whole turn apart, count as a full turn, reported with
    // the end one turn below the start. When the start is larger than the end otherwise, the start
    // drops by a turn: 5 becomes -1.2832. An ordinary range stays as given.
    const Case cases[] = {
        {1.0, 1.0 + 5e-7, 1, 1.0, 1.0 + 5e-7 - kTwoPi},
        {0.0, kTwoPi, 1, 0.0, -kTwoPi},
        {5.0, 1.0, 0, 5.0 - kTwoPi, 1.0},
        {0.0, kPi / 2, 0, 0.0, kPi / 2},
    };
    for (const Case& c : cases) {
        Sweep s(unitLine(), 0.1);
        s.angles(c.start, c.end);
        EXPECT_EQ(s.tool->isFullTurn(), c.full) << c.start << " " << c.end;
        EXPECT_NEAR(s.tool->getStartAngle(), c.wantStart, 1e-7) << c.start << " " << c.end;
        EXPECT_NEAR(s.tool->getEndAngle(), c.wantEnd, 1e-7) << c.start << " " << c.end;
    }
    Sweep s(unitLine(), 0.1);
    s.angles(5.0, 1.0);
    // 1 - 5 + 6.2832: the sweep runs forward through zero, not back over the 4 radians between the
    // two numbers.
    EXPECT_NEAR(s.tool->getEndAngle() - s.tool->getStartAngle(), 2.2832, 1e-4);
}

TEST(GtSrevS, QuarterTurnSpansAndHandles)
{
    Sweep s(unitLine(), 0.1);
    s.angles(0.0, kPi / 2);
    ASSERT_EQ(s.tool->doit(), 0);
    EXPECT_EQ(s.tool->getStatus(), 2);
    EXPECT_EQ(s.tool->isSucess(), 1);
    SpBezPatch& p = s.patch();
    // A quarter turn is 15.7 steps of 0.1, which gives 16 spans. The straight guide still comes
    // out with four control points along w.
    ASSERT_EQ(p.getnpu(), 16);
    EXPECT_EQ(p.getnu(), 4);
    EXPECT_EQ(p.getnpw(), 1);
    EXPECT_EQ(p.getnw(), 4);
    for (int r = 0; r <= 16; ++r)
        EXPECT_NEAR(p.getuknotp()[r], r / 16.0, 1e-15);
    // Zero for a sweep that stays open in u; the full turn in the next test reports 1.
    EXPECT_EQ(p.gettype()[0], 0);
    const double span = (kPi / 2) / 16;
    // The usual handle length for a cubic approximating a circular arc of radius 1. A span of
    // 0.0982 radians gives about 0.0327, close to a third of the arc.
    const double handle = 4.0 / 3.0 * std::tan(span / 4);
    // The end of one span and the start of the next are both compared with the same angle, so this
    // also shows that neighbouring spans meet.
    for (int r = 0; r < 16; ++r) {
        for (int j = 0; j < 4; ++j) {
            const SpCoord3 p0 = s.cp(r, 0, 0, j), h0 = s.cp(r, 0, 1, j);
            const SpCoord3 h1 = s.cp(r, 0, 2, j), p1 = s.cp(r, 0, 3, j);
            const double a0 = r * span, a1 = (r + 1) * span;
            EXPECT_NEAR(p0.xcd(), std::cos(a0), 1e-12);
            EXPECT_NEAR(p0.ycd(), std::sin(a0), 1e-12);
            EXPECT_NEAR(p1.xcd(), std::cos(a1), 1e-12);
            EXPECT_NEAR(p1.ycd(), std::sin(a1), 1e-12);
            // Handles on the tangents of the traced circle (radius 1), along the sweep.
            const SpCoord3 t0(-std::sin(a0), std::cos(a0), 0), t1(-std::sin(a1), std::cos(a1), 0);
            // Both differences point forward along the sweep, so a handle of the right length on
            // the wrong side would fail as well.
            const SpCoord3 d0 = h0 - p0, d1 = p1 - h1;
            EXPECT_NEAR(d0.distance(t0 * handle), 0.0, 1e-12) << r << " " << j;
            EXPECT_NEAR(d1.distance(t1 * handle), 0.0, 1e-12) << r << " " << j;
        }
    }
}

TEST(GtSrevS, SpanCountOfTheImportStep)
{
    // The step comes to about 0.09107, and a full turn of 6.2832 holds 68.99 of those, hence 69
    // spans. Equal angles ask for the full turn.
    Sweep s(unitLine(), 7 * std::fabs(0.01 * std::log10(0.05)));
    s.angles(0.0, 0.0);
    ASSERT_EQ(s.tool->doit(), 0);
    EXPECT_EQ(s.patch().getnpu(), 69);
    EXPECT_EQ(s.patch().gettype()[0], 1);
}

TEST(GtSrevS, CoarseStepsKeepEverySpanUnderHalfATurn)
{
    // A step of half a turn or more would give spans whose handles the half-angle formula cannot
    // tell: the surface must still run round its circles, within a cubic's error of them.
    struct Case {
        double start, end, step;
        int spans;
    };
    // A span of exactly half a turn is already too long. Two spans over a full turn would be just
    // that, so three are expected; a half turn needs two for the same reason, while a quarter turn
    // fits in one.
    for (const Case& c :
         {Case{0.0, 0.0, 4.0, 3}, Case{0.0, 0.0, 7.0, 3}, Case{0.0, kPi, 4.0, 2}, Case{0.0, kPi / 2, 4.0, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.start << " -> " << c.end << " step " << c.step);
        Sweep s(unitLine(), c.step);
        s.angles(c.start, c.end);
        ASSERT_EQ(s.tool->doit(), 0);
        SpBezPatch& patch = s.patch();
        EXPECT_EQ(patch.getnpu(), c.spans);
        for (int iu = 0; iu <= 60; ++iu) {
            double xyz[3];
            // The guide is one unit from the z axis, so at every u the distance from that axis has
            // to stay near 1. Spans that cut across the circle would fall well short.
            patch.getPointVector(iu / 60.0, 0.5, xyz);
            EXPECT_NEAR(std::hypot(xyz[0], xyz[1]), 1.0, 0.02) << iu;
        }
    }
}

TEST(GtSrevS, FullTurnFromOneRadianClosesItsSeam)
{
    // The axis is tilted and does not pass through the origin, so the seam has to survive both the
    // shift and the rotation.
    Sweep s(held(new PmBezier(cubic({{1, 0, 0}, {2, 0, 1}, {1.5, 0.5, 2}, {3, 1, 3}}))), 0.3, SpCoord3(0.5, -0.2, 0),
            SpCoord3(0.1, 0.2, 1));
    s.angles(1.0, 1.0);
    ASSERT_EQ(s.tool->doit(), 0);
    const int last = s.patch().getnpu() - 1;
    for (int j = 0; j < 4; ++j) {
        // Row 0 of the first span against row 3 of the last: the two edges that meet after the
        // full turn.
        EXPECT_LT(s.cp(0, 0, 0, j).distance(s.cp(last, 0, 3, j)), 1e-12) << j;
    }
}

TEST(GtSrevS, ConeFromAGuideOnTheAxis)
{
    // The guide starts at the origin, which lies on the axis, so its first point has radius zero
    // and stays put at every angle.
    Sweep s(held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 1))), 0.5);
    s.angles(0.0, kPi);
    ASSERT_EQ(s.tool->doit(), 0);
    SpBezPatch& p = s.patch();
    EXPECT_EQ(p.getnavel()[0], 1); // w = 0 collapsed
    EXPECT_EQ(p.getnavel()[1], 0);
    for (int r = 0; r < p.getnpu(); ++r) {
        // The comparison is exact, without a tolerance: the whole edge has to be one point, with
        // the handles in it.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.cp(r, 0, i, 0).length(), 0.0) << r << " " << i;
    }
}

TEST(GtSrevS, RefusedRuns)
{
    { // an inner control point on the axis
        // Only the second control point is on the axis. An end point there is accepted, as the
        // cone shows, but an inner one stops the run, and the result list then exists and is
        // empty.
        Sweep s(held(new PmBezier(cubic({{1, 0, 0}, {0, 0, 0.5}, {1, 0, 1}, {2, 0, 2}}))), 0.1);
        s.angles(0.0, 1.0);
        EXPECT_EQ(s.tool->doit(), -1);
        EXPECT_EQ(s.tool->getStatus(), -1);
        EXPECT_EQ(s.tool->getResult(), -1);
        ASSERT_NE(s.tool->surafceList(), nullptr);
        EXPECT_EQ(s.tool->surafceList()->itemCount(), 0);
    }
    { // a guide that is no curve
        Sweep s(held(new PmPoint(SpCoord3(1, 0, 0))), 0.1);
        s.angles(0.0, 1.0);
        EXPECT_EQ(s.tool->doit(), -1);
        EXPECT_EQ(s.tool->surafceList()->itemCount(), 0);
    }
    { // a second run without a new guide
        Sweep s(unitLine(), 0.1);
        s.angles(0.0, 1.0);
        ASSERT_EQ(s.tool->doit(), 0);
        // The guide has been used up by the first run. The refusal leaves the status at 2, the
        // value of the successful run before it.
        EXPECT_EQ(s.tool->doit(), -1);
        EXPECT_EQ(s.tool->getStatus(), 2);
    }
    struct Step {
        double step;
        int result;
    };
    // NaN needs its own row because it compares false with everything, so a test for step <= 0
    // alone would let it through. The step 1e-9 is a valid number, but a full turn would take
    // about 6.3 billion spans.
    for (const Step& c :
         {Step{0.0, GtSrevS::kBadStep}, Step{-0.1, GtSrevS::kBadStep},
          Step{std::numeric_limits<double>::quiet_NaN(), GtSrevS::kBadStep},
          Step{std::numeric_limits<double>::infinity(), GtSrevS::kBadStep}, Step{1e-9, GtSrevS::kTooManySpans}}) {
        Sweep s(unitLine(), c.step);
        s.angles(0.0, 0.0);
        EXPECT_EQ(s.tool->doit(), -1) << c.step;
        EXPECT_EQ(s.tool->getResult(), c.result) << c.step;
        EXPECT_EQ(s.tool->surafceList()->itemCount(), 0);
    }
    // Guide and step are fine here; a vector of length zero gives no direction to turn about.
    Sweep s(unitLine(), 0.1, SpCoord3(0, 0, 0), SpCoord3(0, 0, 0));
    s.angles(0.0, 1.0);
    EXPECT_EQ(s.tool->doit(), -1);
    EXPECT_EQ(s.tool->getResult(), GtSrevS::kNoAxis);
}

TEST(GtSrevS, CopiesHoldTheGuideAndResults)
{
    auto* line = held(new PmLine(SpCoord3(1, 0, 0), SpCoord3(1, 0, 1)));
    {
        Sweep s(held(line), 0.2);
        s.angles(0.0, 1.0);
        ASSERT_EQ(s.tool->doit(), 0);
        PmList* list = s.tool->surafceList();
        auto* copy = new GtSrevS(*s.tool);
        copy->ref();
        // One reference each for this test, the tool and its copy; the run has not released the
        // guide.
        EXPECT_EQ(line->refCount(), 3);
        // The copy shares the result list itself, not a duplicate of it.
        EXPECT_EQ(copy->surafceList(), list);
        EXPECT_EQ(copy->getEndAngle(), 1.0);
        // The caller may keep the result past the tool.
        list->ref();
        copy->unref();
        // Setting a guide again, even the same one, allows another run. The extra reference from
        // held() is dropped right after, once the tool has its own.
        s.tool->setGuideEntity(held(line));
        line->unref();
        ASSERT_EQ(s.tool->doit(), 0);
        // A new run builds a new list and leaves the old one untouched. Holding the old list also
        // keeps its address from being reused, so the two pointers can be compared.
        EXPECT_NE(s.tool->surafceList(), list);
        EXPECT_EQ(list->itemCount(), 1);
        list->unref();
    }
    // With the tool and its copy gone, only this test's own reference may remain.
    EXPECT_EQ(line->refCount(), 1);
    line->unref();
}

// Every point of the generated patches lies on the modeller's surface of revolution of the same
// guide and axis, at the guide's own parameter w.
void expectOnRevolution(const std::vector<SpCoord3>& guidePoints, SpCoord3 origin, SpCoord3 axis, double start,
                        double end, double step)
{
    SCOPED_TRACE(::testing::Message() << "axis (" << axis.xcd() << "," << axis.ycd() << "," << axis.zcd() << ") "
                                      << start << " -> " << end);
    Sweep s(held(new PmBezier(cubic(guidePoints))), step, origin, axis);
    s.angles(start, end);
    ASSERT_EQ(s.tool->doit(), 0);
    SpBezPatch& patch = s.patch();

    // The modeller's array is declared from 1 to the number of points, hence the i + 1 below.
    TColgp_Array1OfPnt poles(1, static_cast<int>(guidePoints.size()));
    for (int i = 0; i < poles.Length(); ++i) {
        const SpCoord3& q = guidePoints[i];
        poles.SetValue(i + 1, gp_Pnt(q.xcd(), q.ycd(), q.zcd()));
    }
    Handle(Geom_BezierCurve) meridian = new Geom_BezierCurve(poles);
    // unit() changes the vector in place, so it works on a copy. The projections further down need
    // length 1: (1, 1, 2) as given would scale them by 6.
    SpCoord3 unitAxis = axis;
    unitAxis.unit();
    const gp_Ax1 ax(gp_Pnt(origin.xcd(), origin.ycd(), origin.zcd()),
                    gp_Dir(unitAxis.xcd(), unitAxis.ycd(), unitAxis.zcd()));
    Handle(Geom_SurfaceOfRevolution) oracle = new Geom_SurfaceOfRevolution(meridian, ax);

    for (int iu = 0; iu <= 40; ++iu) {
        for (int iw = 0; iw <= 10; ++iw) {
            const double u = iu / 40.0, w = iw / 10.0;
            double xyz[3];
            patch.getPointVector(u, w, xyz);
            const SpCoord3 p(xyz[0], xyz[1], xyz[2]);
            const gp_Pnt g = meridian->Value(w);
            const SpCoord3 q(g.X(), g.Y(), g.Z());
            // Radius vectors of the guide point and the patch point about the axis.
            SpCoord3 rq = q - origin, rp = p - origin;
            // Removing the part along the axis leaves the vector from the axis straight out to the
            // point.
            rq = rq - unitAxis * rq.scalarProduct(unitAxis);
            rp = rp - unitAxis * rp.scalarProduct(unitAxis);
            const double radius = rq.length();
            // The angle is read off the patch point because u does not run evenly with the angle
            // inside a cubic span. With the guide point at (1,0) and the patch point at (0,1)
            // about z, the sine part is 1 and the cosine part 0, giving pi/2. What is compared is
            // therefore radius and height, not the speed along the sweep.
            const double angle =
                std::atan2(SpCoord3::vectorProduct(rq, rp).scalarProduct(unitAxis), rq.scalarProduct(rp));
            const gp_Pnt o = oracle->Value(angle, w);
            // The tolerance grows with the radius, but never falls below 1e-6, so points close to
            // the axis are not held to almost nothing.
            EXPECT_LE(p.distance(SpCoord3(o.X(), o.Y(), o.Z())), 1e-6 * std::max(radius, 1.0))
                << "u " << u << " w " << w;
        }
    }
}

TEST(GtSrevS, PatchesLieOnTheModellersSurface)
{
    // Inner points at the thirds make this cubic move evenly along the line, so w equals the
    // height.
    const std::vector<SpCoord3> line = {{1, 0, 0}, {1, 0, 1.0 / 3}, {1, 0, 2.0 / 3}, {1, 0, 1}};
    const std::vector<SpCoord3> cubicGuide = {{2, 0, -1}, {3, 1, 0}, {1, -1, 2}, {2.5, 0.5, 3}};
    expectOnRevolution(line, {0, 0, 0}, {0, 0, 1}, 0.0, kPi / 2, 0.1);
    expectOnRevolution(line, {0, 0, 0}, {0, 0, 1}, 0.0, 0.0, 0.0911);
    // From here on the guide is a real space curve. This call wraps through zero, the next makes a
    // full turn about a tilted axis that is not of unit length, and the last turns about an axis
    // parallel to y.
    expectOnRevolution(cubicGuide, {0, 0, 0}, {0, 0, 1}, 5.0, 1.0, 0.1);
    expectOnRevolution(cubicGuide, {0.5, -1, 0.25}, {1, 1, 2}, 1.0, 1.0, 0.05);
    expectOnRevolution(cubicGuide, {-3, 0, 0}, {0, 1, 0}, 0.3, 2.5, 0.2);
}

} // namespace
