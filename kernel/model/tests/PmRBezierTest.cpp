// The rational Bezier entity: its codes, the queries on its polynomial form, the moves that
// keep or drop the weights, the fence test and its refusal to be saved.
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/PrFactory.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using kqtest::held;
constexpr double kPi = std::numbers::pi;

// The unit arc about the origin in the xy plane, running counter-clockwise from (1, 0, 0) to (0,
// 1, 0). Each caller gives its reference back with unref() at the end of the test.
PmRBezier* quarterCircle()
{
    return held(new PmRBezier(SpRBezier(SpArc3(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1), 0.0, kPi / 2))));
}

// The comparison is exact, since the weights are expected to be set to w and not computed. An
// empty weight array counts as a failure, so a curve without weights cannot pass just because the
// loop found nothing to reject.
bool allWeights(PmRBezier* r, double w)
{
    const SpArrayD& weights = r->rbezierData().weight();
    for (int i = 0; i < weights.arraySize(); ++i) {
        if (weights[i] != w)
            return false;
    }
    return weights.arraySize() > 0;
}

TEST(PmRBezier, CodesAndPointQueries)
{
    PmRBezier* r = quarterCircle();
    EXPECT_EQ(r->isA(), 1152);
    EXPECT_EQ(r->geometryId(), 8);
    EXPECT_EQ(r->geometryType(), -1);
    EXPECT_EQ(r->isClose(), 0);
    kqtest::expectNear(r->startP(), SpCoord3(1, 0, 0));
    kqtest::expectNear(r->endP(), SpCoord3(0, 1, 0));
    SpCoord3 end(0, 1, 0);
    EXPECT_EQ(r->isEnd(end), 1);
    EXPECT_EQ(r->isStart(end), 0);
    // Two divisions give three points, because both ends are included; points[2] is therefore the
    // end of the arc.
    const auto points = kqtest::pointsOf(r->getPointsByDivideCount(2));
    ASSERT_EQ(points.size(), 3u);
    kqtest::expectNear(points[2], end);
    SpCoord3 near(0, 2, 0);
    // A spacing of twice the curve's length fits nowhere on it, and the answer is a null pointer
    // instead of an empty result.
    EXPECT_EQ(r->getPointsByDistance(r->length() * 2, near), nullptr);
    // The angle 0.3 lies between 0 and pi/2, so the point is on the arc itself and its nearest
    // point must be the same point again.
    SpCoord3 onCurve(std::cos(0.3), std::sin(0.3), 0), foot;
    double t = -1;
    EXPECT_EQ(r->getNearestPointAndParam(onCurve, &t, foot, 1e-9), 0);
    kqtest::expectNear(foot, onCurve, 1e-7);

    PmCircle* c = held(new PmCircle(SpCoord3(0, 0, 0), 2.0, SpCoord3(0, 0, 1)));
    auto* full = dynamic_cast<PmRBezier*>(held(c->drawingGeom()));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->isClose(), 1);
    full->unref();
    c->unref();
    r->unref();
}

TEST(PmRBezier, TransformKeepsTheWeightsAndStretchDropsThem)
{
    PmRBezier* r = quarterCircle();
    // Taken as an object of its own and not as a reference like the one below, because the
    // comparison needs the weights from before the move.
    const SpArrayD before = r->rbezierData().weight();
    SpMat44 move(SpCoord3(1, 2, 3));
    r->transform(&move, 0);
    kqtest::expectNear(r->startP(), SpCoord3(2, 2, 3));
    const SpArrayD& after = r->rbezierData().weight();
    ASSERT_EQ(after.arraySize(), before.arraySize());
    for (int i = 0; i < after.arraySize(); ++i)
        EXPECT_EQ(after[i], before[i]);
    // The unit quarter arc moved by (1, 2, 3) covers x from 1 to 2 and y from 2 to 3, and stays
    // flat at z = 3.
    SpBox box;
    r->getBoundary(box);
    EXPECT_EQ(box, SpBox(SpCoord3(1, 2, 3), SpCoord3(2, 3, 3)));

    // The pick is the arc's moved end, (0, 1, 0) + (1, 2, 3) = (1, 3, 3). That makes the stretch
    // pull the end to the target while the start has to stay at (2, 2, 3).
    SpCoord3 pick(1, 3, 3), target(1, 4, 3);
    EXPECT_EQ(r->stretchEnt(pick, target), r);
    kqtest::expectNear(r->endP(), target, 1e-9);
    kqtest::expectNear(r->startP(), SpCoord3(2, 2, 3), 1e-9);
    EXPECT_TRUE(allWeights(r, 1.0));
    r->unref();
}

TEST(PmRBezier, ReversalKeepsTheShape)
{
    // One quadratic segment with uneven weights: the reversed curve passes the same points.
    const double knots[2] = {0, 1}, points[9] = {0, 0, 0, 1, 2, 0, 3, 0, 0}, weights[3] = {1, 4, 0.5};
    SpRBezier curve;
    ASSERT_EQ(curve.initialize(3, 1, knots, points, weights, 0), 0);
    PmRBezier* r = held(new PmRBezier(curve));
    SpCoord3 before[2], after[2];
    // The knots run from 0 to 1, so parameter 0.3 on the curve becomes 1 - 0.3 = 0.7 once it is
    // reversed. With the weights 1, 4, 0.5, a reversal that swapped the points but left the
    // weights in place would give a different point here.
    r->rbezierData().getDifferentialVectorsFromPara(0.3, before, 0);
    r->reverseGeom();
    r->rbezierData().getDifferentialVectorsFromPara(0.7, after, 0);
    kqtest::expectNear(after[0], before[0], 1e-12);
    kqtest::expectNear(r->startP(), SpCoord3(3, 0, 0));
    r->unref();
}

TEST(PmRBezier, FenceOfTheWeightedCurve)
{
    PmRBezier* r = quarterCircle();
    CaFencePara fence;
    fence.s = 2.0; // the frame is the model's x and -y
    fence.width = 3.0;
    fence.height = 3.0;
    fence.tolerance = 1e-3;
    fence.m[13] = -2.0; // y' = 2 - y: the curve lies in [1, 2] along y'
    // Along x' the curve covers 0 to 1 and along y' 1 to 2, so it lies wholly in the 3 by 3 window
    // and the result is 1.
    EXPECT_EQ(r->fenceCheck(fence), 1);
    fence.m[12] = -0.5; // x' = x - 0.5: the start inside, the end outside
    // The start is now at x' = 0.5 and the end at x' = -0.5, so the curve crosses the window's
    // edge, which is reported as 4.
    EXPECT_EQ(r->fenceCheck(fence), 4);
    fence.m[12] = 5.0;
    // With m[12] = 5 the curve covers x' from 5 to 6, beyond the width of 3, and nothing of it is
    // left in the window.
    EXPECT_EQ(r->fenceCheck(fence), -1);
    r->unref();
}

TEST(PmRBezier, IsNeverSavedAndLoadsEmpty)
{
    const std::string notice = "Ｒベジェは保存しません\n";
    PmRBezier* r = quarterCircle();
    PmList* list = held(new PmList());
    list->append(r);
    testing::internal::CaptureStdout();
    // The output is captured around this one save and compared as a whole, so the notice has to be
    // printed exactly once for the single curve in the list.
    const auto words = kqtest::words(kqtest::saveObjects({list}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), notice);
    // The list names the curve's type; no record of the curve follows.
    EXPECT_EQ(std::count(words.begin(), words.end(), 1152), 1);
    testing::internal::CaptureStdout();
    // A null file is enough here because the call only prints the notice and reports success with
    // 1; loadPart() further down behaves the same way.
    EXPECT_EQ(r->savePart(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), notice);
    list->unref();
    r->unref();

    PmObject* made = PrFactory::make(1152);
    ASSERT_NE(made, nullptr);
    made->ref();
    testing::internal::CaptureStdout();
    EXPECT_EQ(made->loadPart(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), notice);
    auto* loaded = dynamic_cast<PmRBezier*>(made);
    ASSERT_NE(loaded, nullptr);
    // Loading succeeds without reading anything, so the object made by the factory is a curve with
    // no points, and code that receives one has to allow for that.
    EXPECT_EQ(loaded->rbezierData().numberOfPoint(), 0);
    made->unref();
}

} // namespace
