// Editing the Bezier curve entity: division, trimming, extension, offsets, stretching,
// re-starting and mapping.
#include "kernel/model/PmBezier.h"

#include "kernel/model/tests/BezierFixtures.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpMat44.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace bezier_fixtures;

// Gives expected points from the source curve itself, so the tests need no hand-computed
// coordinates for a parameter such as 0.3.
SpCoord3 pointAt(PmBezier* c, double t)
{
    SpCoord3 p;
    c->bezierData().getPointByParam(t, p);
    return p;
}

SpArrayD params(std::initializer_list<double> values)
{
    SpArrayD a(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values)
        a[i++] = v;
    return a;
}

// Compares each coordinate on its own; a tolerance of 0 demands exact equality.
void expectNear(const SpCoord3& a, const SpCoord3& b, double tol)
{
    EXPECT_NEAR(a.xcd(), b.xcd(), tol);
    EXPECT_NEAR(a.ycd(), b.ycd(), tol);
    EXPECT_NEAR(a.zcd(), b.zcd(), tol);
}

TEST(PmBezierEdit, DivisionOfOpenAndClosedCurves)
{
    Owned<PmBezier> open(sCurve());
    Owned<PmBezier> ring(circle(5));
    struct Case {
        const char* name;
        PmBezier* curve;
        SpArrayD cuts;
        int operation;                                // 0 divideByparam, 1 divideByParamTrimSurf, 2 getDivideList
        std::vector<std::pair<double, double>> spans; // each piece's ends as parameters of the source
    };
    // Cuts 0.3 and 0.7 split the ring into three raw pieces, one more than there are entries, and
    // the two that meet at the seam are joined into 0.7 to 0.3. Cuts 0.0 and 0.4 give two pieces
    // for two entries; the seam is itself a cut there, so nothing is joined.
    Case cases[] = {
        {"open, two cuts", open.get(), params({0.3, 0.7}), 0, {{0, 0.3}, {0.3, 0.7}, {0.7, 1}}},
        {"open, ends and a near-duplicate dropped",
         open.get(),
         params({0.0, 0.3, 0.3000001, 1.0}),
         0,
         {{0, 0.3}, {0.3, 1}}},
        {"closed: the seam piece merged, first", ring.get(), params({0.3, 0.7}), 0, {{0.7, 0.3}, {0.3, 0.7}}},
        {"closed, for trimming", ring.get(), params({0.3, 0.7}), 1, {{0.7, 0.3}, {0.3, 0.7}}},
        {"closed, the plain list is not merged", ring.get(), params({0.3, 0.7}), 2, {{0, 0.3}, {0.3, 0.7}, {0.7, 1}}},
        {"closed, as many pieces as entries", ring.get(), params({0.0, 0.4}), 0, {{0, 0.4}, {0.4, 1}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmList* made = c.operation == 0   ? c.curve->divideByparam(c.cuts)
                       : c.operation == 1 ? c.curve->divideByParamTrimSurf(c.cuts)
                                          : c.curve->getDivideList(c.cuts);
        Owned<PmList> pieces(made);
        // These pointers are borrowed from the list, so pieces has to outlive them.
        const std::vector<PmBezier*> curves = itemsOf<PmBezier>(pieces.get());
        // An assertion, since the loop below indexes spans by the number of curves.
        ASSERT_EQ(curves.size(), c.spans.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            EXPECT_EQ(curves[i]->refCount(), 1); // held by the list alone
            // Holds for the pieces of the ring as well: even the one joined across the seam is an
            // open curve.
            EXPECT_EQ(curves[i]->isClose(), 0);
            expectNear(curves[i]->startP(), pointAt(c.curve, c.spans[i].first), 1e-9);
            expectNear(curves[i]->endP(), pointAt(c.curve, c.spans[i].second), 1e-9);
        }
    }
}

TEST(PmBezierEdit, TrimBothEndsBetweenInnerParameters)
{
    Owned<PmBezier> s(sCurve());
    Owned<PmList> pieces(s->divideByParamForTrimBoth(0.3, 0.7, nullptr, nullptr));
    // Both parameters are inside the curve and no target is given, so this is a plain division at
    // two places.
    EXPECT_EQ(itemsOf<PmBezier>(pieces.get()).size(), 3u);
    Owned<PmBezier> ring(circle(5));
    // On a closed curve 0 and 1 are the same point, so there is nothing to separate.
    EXPECT_EQ(ring->divideByParamForTrimBoth(0.0, 1.0, nullptr, nullptr), nullptr);
}

// expand() reads t to learn which end to extend and writes it back: a value very near 0 or 1 is
// snapped onto the end. Each case therefore sets t again before the call.
TEST(PmBezierEdit, ExtensionAlongTheTangent)
{
    Owned<PmBezier> line(unevenLine()); // (0, 0, 0) to (10, 0, 0)
    Owned<PmLine> wallBefore(new PmLine(SpCoord3(-5, -10, 0), SpCoord3(-5, 10, 0)));
    Owned<PmLine> wallInside(new PmLine(SpCoord3(5, -10, 0), SpCoord3(5, 10, 0)));
    Owned<PmPoint> atEnd(new PmPoint(SpCoord3(10, 0, 0)));

    double t = 0.5, unused = 0.0;
    // A parameter in the middle names no end, so the call gives null and t keeps its value.
    EXPECT_EQ(line->expand(wallBefore.get(), t, unused), nullptr);
    EXPECT_EQ(t, 0.5);

    t = 1e-7;
    Owned<PmList> longer(line->expand(wallBefore.get(), t, unused));
    EXPECT_EQ(t, 0.0);
    std::vector<PmBezier*> curves = itemsOf<PmBezier>(longer.get());
    ASSERT_EQ(curves.size(), 1u);
    // The tangent at the start runs along the x axis and meets the wall at x = -5; the other end
    // must not move.
    expectNear(curves[0]->startP(), SpCoord3(-5, 0, 0), 1e-9);
    expectNear(curves[0]->endP(), SpCoord3(10, 0, 0), 1e-12);

    t = 1.0; // the wall lies behind the end
    // The extension only runs forward from the end at x = 10, so a wall at x = 5 is never met.
    EXPECT_EQ(line->expand(wallInside.get(), t, unused), nullptr);

    t = 1.0; // the target is the end itself: a copy
    Owned<PmList> same(line->expand(atEnd.get(), t, unused));
    curves = itemsOf<PmBezier>(same.get());
    ASSERT_EQ(curves.size(), 1u);
    // A distinct object with equal data, so the caller can change or release the result without
    // touching the source.
    EXPECT_NE(curves[0], line.get());
    EXPECT_EQ(curves[0]->bezierData().equ(line->bezierData()), 1);

    // Toward a curve across the tangent line, and toward a curve that only its own tangent
    // line reaches: both extensions end at (15, 0, 0).
    Owned<PmBezier> across(cubic({15, -5, 0, 16, -2, 0, 14, 2, 0, 15, 5, 0}));
    // Starts at (15, 5, 0) and rises, so it never comes down to y = 0. Its start tangent, the
    // vertical line x = 15, does cross the x axis.
    Owned<PmBezier> aside(cubic({15, 5, 0, 15, 6, 0, 15, 8, 0, 15, 10, 0}));
    for (PmBezier* target : {across.get(), aside.get()}) {
        // Reset on every pass because the call before has overwritten it with 1.0.
        t = 1.0 - 1e-7;
        Owned<PmList> reached(line->expand(target, t, unused));
        EXPECT_EQ(t, 1.0);
        curves = itemsOf<PmBezier>(reached.get());
        ASSERT_EQ(curves.size(), 1u);
        expectNear(curves[0]->endP(), SpCoord3(15, 0, 0), 1e-6);
        expectNear(curves[0]->startP(), SpCoord3(0, 0, 0), 1e-12);
    }

    // Toward a circle about (20, 0, 0) of radius 5: the nearer crossing, (15, 0, 0).
    Owned<PmCircle> ring(new PmCircle(SpCoord3(20, 0, 0), 5.0, SpCoord3(0, 0, 1)));
    t = 1.0;
    Owned<PmList> toRing(line->expand(ring.get(), t, unused));
    curves = itemsOf<PmBezier>(toRing.get());
    ASSERT_EQ(curves.size(), 1u);
    // Checked more loosely than the straight walls above, where the crossing is matched to 1e-9.
    expectNear(curves[0]->endP(), SpCoord3(15, 0, 0), 1e-5);

    // Trimming at 0.5 and extending the start: the piece after the cut, then the extended one.
    Owned<PmList> trimmed(line->divideByParamForTrimBoth(1e-7, 0.5, wallBefore.get(), nullptr));
    curves = itemsOf<PmBezier>(trimmed.get());
    // The first target belongs to 1e-7, which counts as the start and is extended to the wall. The
    // second is null, so 0.5 is just a cut.
    ASSERT_EQ(curves.size(), 2u);
    expectNear(curves[0]->endP(), SpCoord3(10, 0, 0), 1e-9);
    expectNear(curves[1]->startP(), SpCoord3(-5, 0, 0), 1e-9);
    expectNear(curves[1]->endP(), pointAt(line.get(), 0.5), 1e-9);
}

TEST(PmBezierEdit, OffsetsToEitherSide)
{
    // Control points at equal thirds make a straight line of constant speed, so every sampled
    // offset point has a known y.
    Owned<PmBezier> line(cubic({0, 0, 0, 10.0 / 3, 0, 0, 20.0 / 3, 0, 0, 10, 0, 0}));
    SpMat44 unused;
    double tol = 0.01, zero = 0.0, one = 1.0;
    // A distance of 0 is no error: the list holds one unchanged copy.
    Owned<PmList> copy(line->offsetEntity(unused, &tol, zero, 1, 0));
    std::vector<PmBezier*> curves = itemsOf<PmBezier>(copy.get());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->bezierData().equ(line->bezierData()), 1);

    // Side 2 asks for both sides at once. The line travels towards +x, so its left is +y.
    Owned<PmList> both(line->offsetEntity(unused, &tol, one, 2, 1));
    curves = itemsOf<PmBezier>(both.get());
    ASSERT_EQ(curves.size(), 2u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(pointAt(curves[0], k / 10.0).ycd(), 1.0, 1e-6); // left of the travel first
        EXPECT_NEAR(pointAt(curves[1], k / 10.0).ycd(), -1.0, 1e-6);
    }
}

TEST(PmBezierEdit, OffsetLoopsAreCutAway)
{
    // A V with a round bottom offset inwards by 3: the offsets of its arms cross above the
    // bottom and the loop between the crossings goes; every point kept stands 3 from the V.
    Owned<PmBezier> u(cubic({-10, 10, 0, -7,   7,   0, -4,  4,   0, -1, 1,  0, //
                             -1,  1,  0, -0.5, 0.5, 0, 0.5, 0.5, 0, 1,  1,  0, //
                             1,   1,  0, 4,    4,   0, 7,   7,   0, 10, 10, 0}));
    SpMat44 unused;
    double tol = 0.01, distance = 3.0;
    Owned<PmList> cut(u->offsetEntity(unused, &tol, distance, 1, 1));
    const std::vector<PmBezier*> curves = itemsOf<PmBezier>(cut.get());
    // Only a lower bound: each arm has to leave at least one piece, but how finely they are
    // divided is left open.
    ASSERT_GE(curves.size(), 2u);
    for (PmBezier* c : curves) {
        for (int i = 0; i <= 20; ++i) {
            const SpCoord3 p = pointAt(c, i / 20.0);
            double t = 0.0;
            SpCoord3 foot;
            // Looks for the nearest point on the whole V, not just on the arm a piece came from.
            // The arms follow y = |x|, so their offsets cross near (0, 4.24), and points on a
            // remaining loop below would lie closer than 3 to the other arm.
            ASSERT_EQ(u->bezierData().getNearestPointOfCurve(p, &t, foot), 1);
            EXPECT_NEAR(foot.distance(p), 3.0, 0.02);
        }
    }
}

TEST(PmBezierEdit, VaryingOffsetOfAClosedCurveStaysClosed)
{
    // The ring offset by 1 everywhere to its left (inwards, it runs counter-clockwise).
    Owned<PmBezier> ring(circle(5));
    SpArrayD at = params({0.0, 1.0});
    // The distances at parameters 0 and 1 are equal; on a ring both belong to the same point, and
    // different values there would pull the ends apart.
    SpArrayD distances = params({1.0, 1.0});
    Owned<PmList> inner(ring->offsetEntityV(at, distances, 0.01, 1, 1, 0));
    const std::vector<PmBezier*> curves = itemsOf<PmBezier>(inner.get());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->isClose(), 1);
    // Stops before 16, since parameter 1 is the start point again. The expected radius is 5 - 1 =
    // 4.
    for (int k = 0; k < 16; ++k) {
        const SpCoord3 p = pointAt(curves[0], k / 16.0);
        EXPECT_NEAR(std::hypot(p.xcd(), p.ycd()), 4.0, 0.01);
    }
}

TEST(PmBezierEdit, LoopsAndBrokenJoints)
{
    Owned<PmBezier> s(sCurve()); // smooth at its joint, no self-crossing
    // Null means that no joint has a break in its tangent, so there is nothing to split.
    EXPECT_EQ(s->offsetGetUnmatchTant(), nullptr);
    Owned<PmList> whole(s->gauziCut(0.01));
    ASSERT_EQ(itemsOf<PmBezier>(whole.get()).size(), 1u);
    // With no crossing to cut away the result is still a list, holding the curve with the same
    // data.
    EXPECT_EQ(itemsOf<PmBezier>(whole.get())[0]->bezierData().equ(s->bezierData()), 1);

    // Three segments with a right-angle corner after the second.
    Owned<PmBezier> corner(cubic({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, //
                                  3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, //
                                  6, 0, 0, 6, 1, 0, 6, 2, 0, 6, 3, 0}));
    Owned<PmList> runs(corner->offsetGetUnmatchTant());
    const std::vector<PmBezier*> curves = itemsOf<PmBezier>(runs.get());
    // The joint at (3, 0, 0) is smooth because both neighbours run along x, so it does not split.
    // Only the turn at (6, 0, 0) does, which leaves runs of two segments and one.
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->bezierData().getns(), 2);
    EXPECT_EQ(curves[1]->bezierData().getns(), 1);
    expectNear(curves[1]->startP(), SpCoord3(6, 0, 0), 0);
}

TEST(PmBezierEdit, StretchMovesTheNearerEnd)
{
    Owned<PmBezier> ring(circle(5));
    // The pick is exactly the ring's start point at (5, 0, 0), which is moved to the target.
    SpCoord3 pick(5, 0, 0), target(6, 1, 0);
    EXPECT_EQ(ring->stretchEnt(pick, target), ring.get());
    expectNear(ring->startP(), SpCoord3(6, 1, 0), 1e-12);

    Owned<PmBezier> s(sCurve());
    const SpCoord3 fixed = s->startP();
    const double before = s->length();
    // Close to the end of the curve, so that end follows the target while the start has to stay
    // where it was.
    SpCoord3 nearEnd(11, 0, 2), far(12, 6, 2);
    EXPECT_EQ(s->stretchEnt(nearEnd, far), s.get());
    expectNear(s->endP(), far, 1e-9);
    expectNear(s->startP(), fixed, 1e-9);
    EXPECT_GT(s->length(), before);

    SpCoord3 onFixed = fixed;
    // A copy by value, taken before the call, so the comparison shows that a refused stretch
    // leaves the curve as it was.
    const SpBezier unchanged = s->bezierData();
    EXPECT_EQ(s->stretchEnt(nearEnd, onFixed), nullptr);
    EXPECT_EQ(s->bezierData().equ(unchanged), 1);

    // Pulling the end back past the start turns the curve half round.
    Owned<PmBezier> line(unevenLine());
    // The end goes from 10 to -4 while the start stays at 0, so the direction reverses and the
    // length falls to 4/10.
    SpCoord3 pickEnd(10, 0, 0), behind(-4, 0, 0);
    EXPECT_EQ(line->stretchEnt(pickEnd, behind), line.get());
    expectNear(line->endP(), behind, 1e-9);
    expectNear(line->startP(), SpCoord3(0, 0, 0), 1e-9);
}

TEST(PmBezierEdit, TangentLineAndRestart)
{
    Owned<PmBezier> line(unevenLine());
    // As with expand(), only a parameter at an end is accepted; 0.5 gives null while 1e-8 counts
    // as the start.
    EXPECT_EQ(line->getBezierTantLine(0.5), nullptr);
    Owned<PmLine> back(line->getBezierTantLine(1e-8));
    ASSERT_NE(back.get(), nullptr);
    expectNear(back->startP(), SpCoord3(0, 0, 0), 0);
    // The line points out of the curve, against its travel at the start, and has length 1.
    expectNear(back->endP(), SpCoord3(-1, 0, 0), 1e-12);

    SpCoord3 p(0, 5, 0);
    EXPECT_EQ(line->createChangeStartBezier(p), nullptr); // not closed

    Owned<PmBezier> ring(circle(5));
    SpCoord3 atStart(5, 0, 0);
    // Restarting at the present start changes nothing, but the result is still a new object that
    // the caller owns.
    Owned<PmBezier> same(ring->createChangeStartBezier(atStart));
    ASSERT_NE(same.get(), nullptr);
    EXPECT_NE(same.get(), ring.get());
    EXPECT_EQ(same->bezierData().equ(ring->bezierData()), 1);

    // Not on the ring, whose radius is 5: the new start is the nearest point of the ring, (0, 5,
    // 0).
    SpCoord3 top(0, 6, 0);
    Owned<PmBezier> restarted(ring->createChangeStartBezier(top));
    ASSERT_NE(restarted.get(), nullptr);
    expectNear(restarted->startP(), SpCoord3(0, 5, 0), 1e-6);
    expectNear(restarted->endP(), SpCoord3(0, 5, 0), 1e-6);
    EXPECT_EQ(restarted->isClose(), 1);
    // Restarting only moves the seam, so the ring keeps its full length and stays closed.
    EXPECT_NEAR(restarted->length(), ring->length(), 1e-6);
}

// Adds 0.01*x*y to z. Along a cubic this product has degree six, so the image is in general no
// cubic and the mapping has to approximate it. Returns 0 for success.
int lift(const double* in, double* out, int)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2] + 0.01 * in[0] * in[1];
    return 0;
}

// Fails on every call and writes no output, which lets the test reach the failure path of the
// mapping.
int neverOnPatch(double*, double*, double*, int, int*, int*, int*)
{
    return -1;
}

TEST(PmBezierEdit, MappingThroughAFunctionAndIntoAPatch)
{
    Owned<PmBezier> s(sCurve());
    // A negative start value, so the check for at least 0 proves that the error was reported.
    double error = -1.0;
    Owned<PmGeom> lifted(s->mapThenCreate(lift, 1e-4, &error));
    ASSERT_NE(lifted.get(), nullptr);
    EXPECT_GE(error, 0.0);
    EXPECT_LE(error, 1e-4);
    auto* curve = static_cast<PmBezier*>(lifted.get());
    // Four control points per segment: the result is a cubic again although the exact image is
    // not.
    EXPECT_EQ(curve->bezierData().getnc(), 4);
    for (int k = 0; k <= 20; ++k) {
        double in[3], out[3];
        const SpCoord3 p = pointAt(s.get(), k / 20.0);
        in[0] = p.xcd(), in[1] = p.ycd(), in[2] = p.zcd();
        lift(in, out, 0);
        const SpCoord3 q(out[0], out[1], out[2]);
        double t = 0.0;
        SpCoord3 foot;
        // Compares by nearest point, not at equal parameters, since the new curve may run through
        // the same shape at another pace.
        ASSERT_EQ(curve->bezierData().getNearestPointOfCurve(q, &t, foot), 1);
        // Twice the tolerance given to the mapping, which leaves room for the nearest-point
        // search.
        EXPECT_LT(foot.distance(q), 2e-4);
    }

    SpBezPatch patch = flatSquare();
    // When no point can be placed on the patch the whole mapping gives null, not a partial curve.
    EXPECT_EQ(s->mapThenCreateXyzToUw(&patch, neverOnPatch, 1e-3, &error), nullptr);
}

} // namespace
