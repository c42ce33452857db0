// Arc and circle entities: division and trimming at angles, extension, offsets, points on and
// along the curve, stretching and the chunks.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpMat44.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using kqtest::expectSpans;
using kqtest::held;
using kqtest::Spans;
constexpr double kPi = std::numbers::pi;

// The caller must unref() the arc. With nz = -1 the normal is reversed, so the same angles run the
// other way round as seen from +z.
PmArc* unitArc(double start, double end, double radius = 1.0, double nz = 1.0)
{
    return held(new PmArc(SpCoord3(0, 0, 0), radius, SpCoord3(0, 0, nz), start, end));
}

// Reduces a list of arcs to their start and end angles, so that a division can be compared with a
// plain table, order included.
kqtest::Spans arcSpans(PmList* list)
{
    return kqtest::spansOf<PmArc>(list, &PmArc::arcData);
}

// An r other than 1 shifts the point radially off the circle while its angle stays, which
// separates a wrong radius from a wrong angle.
SpCoord3 onUnitCircle(double a, double r = 1.0)
{
    return SpCoord3(r * std::cos(a), r * std::sin(a), 0);
}

TEST(PmArc, DivisionOrdersTheAnglesAlongTheArc)
{
    // The second arc runs from 3*pi/2 (about 4.71) through 0 to pi/2. Along it 5.0 comes before
    // 0.2, so sorting the cuts by plain value would give wrong pieces.
    const struct {
        double start, end;
        std::vector<double> cuts;
        Spans pieces;
    } cases[] = {
        {0, kPi / 2, {1.0, 0.5}, {{0, 0.5}, {0.5, 1.0}, {1.0, kPi / 2}}},
        {3 * kPi / 2, kPi / 2, {0.2, 5.0}, {{3 * kPi / 2, 5.0}, {5.0, 0.2}, {0.2, kPi / 2}}},
        // A cut at the start gives no empty piece.
        {0, kPi, {0.0, 1.0}, {{0, 1.0}, {1.0, kPi}}},
    };
    for (const auto& c : cases) {
        PmArc* a = unitArc(c.start, c.end);
        SpArrayD cuts;
        // The array must have its size before the loop writes by index.
        cuts.resize(static_cast<int>(c.cuts.size()));
        for (std::size_t i = 0; i < c.cuts.size(); ++i)
            cuts[static_cast<int>(i)] = c.cuts[i];
        expectSpans(arcSpans(a->divideByparam(cuts)), c.pieces);
        a->unref();
    }
    PmArc* a = unitArc(0, 1);
    SpArrayD none;
    // No cuts means null, not a list holding the whole arc, so callers have to check before they
    // walk the result.
    EXPECT_EQ(a->divideByparam(none), nullptr);
    a->unref();
}

TEST(PmArc, TrimmingAndExtension)
{
    PmArc* a = unitArc(0, kPi);
    // Both on the arc: its pieces; equal angles cut once.
    expectSpans(arcSpans(a->divideByParamForTrimBoth(2.0, 1.0, nullptr, nullptr)), {{0, 1}, {1, 2}, {2, kPi}});
    // Without merging the equal angles there would be an empty piece from 1 to 1 in the middle.
    expectSpans(arcSpans(a->divideByParamForTrimBoth(1.0, 1.0, nullptr, nullptr)), {{0, 1}, {1, kPi}});
    // One off the arc: the two complementary arcs between them.
    expectSpans(arcSpans(a->divideByParamForTrimBoth(4.0, 1.0, nullptr, nullptr)), {{1, 4}, {4, 1}});
    // Extension: the piece away from t2 comes first.
    double t = 1.0, nearEnd = 3.0, nearStart = 0.1;
    // 3.0 lies in the piece from 1 to pi, so the other piece, 0 to 1, leads the list; with 0.1 the
    // order is reversed.
    expectSpans(arcSpans(a->expand(nullptr, t, nearEnd)), {{0, 1}, {1, kPi}});
    expectSpans(arcSpans(a->expand(nullptr, t, nearStart)), {{1, kPi}, {0, 1}});
    a->unref();
}

// With radius 2 and normal +z, side 1 goes inwards: 2 - 0.5 = 1.5, and 2 - 3 = -1 gives radius 1
// on the far side of the centre. Side 2 yields both, inner first: 1 and 5. Reversing the normal
// swaps the direction, so side 1 then gives 2 + 3 = 5.
TEST(PmArc, OffsetsFollowTheSideAndTheNormal)
{
    const struct {
        double nz, distance;
        int side;
        std::vector<double> radii;
        bool turned; // the inner arc's angles turned by pi
    } cases[] = {
        {1, 3, 1, {1}, true},   {1, 3, 2, {1, 5}, true}, {1, 0.5, 1, {1.5}, false},
        {-1, 3, 1, {5}, false}, {1, 2, 1, {}, false}, // radius 0: no arc, null
    };
    for (const auto& c : cases) {
        // The product differs for every row (3, 6, 0.5, -3, 2), so it is enough to name the
        // failing one.
        SCOPED_TRACE(c.distance * c.side * c.nz);
        PmArc* a = unitArc(0.5, 2.0, 2.0, c.nz);
        double d = c.distance;
        SpMat44 unused;
        PmList* list = a->offsetEntity(unused, nullptr, d, c.side, 0);
        if (c.radii.empty()) {
            EXPECT_EQ(list, nullptr);
        } else {
            const auto got = kqtest::mapList<PmArc, double>(list, [](PmArc* p) { return p->arcData().radius(); });
            // Compared exactly; 1, 1.5 and 5 have exact binary values, as do the sums and
            // differences that lead to them.
            EXPECT_EQ(got, c.radii);
        }
        a->unref();
    }
    PmArc* a = unitArc(0.5, 2.0, 2.0);
    double d = 3;
    SpMat44 unused;
    // The inner radius is 2 - 3 = -1. A point at angle 0.5 with radius -1 is the point at 0.5 + pi
    // with radius 1, hence the shifted angles on the first arc only.
    expectSpans(arcSpans(a->offsetEntity(unused, nullptr, d, 2, 0)), {{0.5 + kPi, 2.0 + kPi}, {0.5, 2.0}});
    a->unref();
}

TEST(PmArc, PointsOnAndAlongTheArc)
{
    // This arc passes through angle 0, so its start angle is greater than its end angle; a simple
    // test of start <= a <= end would reject every point on it.
    PmArc* wrap = unitArc(3 * kPi / 2, kPi / 2);
    const struct {
        SpCoord3 p;
        int on;
    } cases[] = {
        {onUnitCircle(kPi), 0}, {onUnitCircle(0.1), 1}, {onUnitCircle(kPi / 2), 1}, {onUnitCircle(0.1, 1.5), 0}};
    for (const auto& c : cases) {
        SpCoord3 p = c.p;
        EXPECT_EQ(wrap->isOnEntity(p), c.on) << p.xcd() << "," << p.ycd();
    }
    // The plain mean of 3*pi/2 and pi/2 is pi, which is not on the arc at all; the middle must be
    // taken along the arc and lies at 0.
    kqtest::expectNear(wrap->middleP(), onUnitCircle(0));
    // 7.0 is beyond a full turn (about 6.283) and gives null, while 2*pi itself is still accepted
    // and lands on the seam.
    EXPECT_EQ(wrap->getPointByParam(7.0, 0), nullptr);
    PmPoint* seam = held(wrap->getPointByParam(2 * kPi, 0));
    kqtest::expectNear(seam->pointData(), onUnitCircle(0));
    seam->unref();
    SpCoord3 start = onUnitCircle(3 * kPi / 2);
    EXPECT_EQ(wrap->isStart(start), 1);
    wrap->unref();

    PmArc* half = unitArc(0, kPi);
    kqtest::expectNear(half->middleP(), onUnitCircle(kPi / 2));
    const auto third = kqtest::pointsOf(half->getPointsByDivideCount(3));
    // Three parts need four points, as both ends of an open arc are included.
    ASSERT_EQ(third.size(), 4u);
    kqtest::expectNear(third[1], onUnitCircle(kPi / 3));
    kqtest::expectNear(third[3], onUnitCircle(kPi));
    // Measured from the end nearer the reference point.
    SpCoord3 nearEnd = onUnitCircle(kPi, 2);
    // The half circle is pi long, so steps of 1.0 fit three times and give four points with the
    // starting end. The reference point lies off the arc at radius 2 and only decides from which
    // end to measure.
    const auto stepped = kqtest::pointsOf(half->getPointsByDistance(1.0, nearEnd));
    ASSERT_EQ(stepped.size(), 4u);
    kqtest::expectNear(stepped[1], onUnitCircle(kPi - 1.0));
    // A step longer than the arc gives null, not a list with just the end point.
    EXPECT_EQ(half->getPointsByDistance(4.0, nearEnd), nullptr);
    half->unref();
}

TEST(PmArc, StretchTurnsAndScalesAboutTheFixedEnd)
{
    PmArc* a = unitArc(0, kPi / 2);
    // The pick is nearer to the end (0, 1) than to the start (1, 0), so the end moves and the
    // start stays fixed.
    SpCoord3 pick(0, 1.1, 0), target(-1, 1, 0);
    EXPECT_EQ(a->stretchEnt(pick, target), a);
    kqtest::expectNear(a->startP(), SpCoord3(1, 0, 0), 1e-9);
    kqtest::expectNear(a->endP(), target, 1e-9);
    // The chord grows from sqrt(2) to sqrt(5), the distance from (1, 0) to (-1, 1). The radius
    // scales with it: sqrt(5/2) = sqrt(2.5).
    EXPECT_NEAR(a->arcData().radius(), std::sqrt(2.5), 1e-9);
    // The moving end dragged onto the fixed one: nothing left.
    SpCoord3 back(1, 0, 0), onEnd = a->endP();
    // A chord of length zero leaves no direction or scale to work with, so the result is null.
    EXPECT_EQ(a->stretchEnt(onEnd, back), nullptr);
    a->unref();
}

TEST(PmArc, DrawsThroughItsRationalForm)
{
    PmArc* a = unitArc(0, kPi / 2);
    auto* drawn = dynamic_cast<PmRBezier*>(held(a->drawingGeom()));
    ASSERT_NE(drawn, nullptr);
    SpCoord3 mid;
    drawn->rbezierData().getDifferentialVectorsFromPara(0.5, &mid, 0);
    // A rational curve can follow a circle exactly, which is why the tolerance is this tight; a
    // plain polynomial cubic would miss the radius by far more.
    EXPECT_NEAR(mid.length(), 1.0, 1e-12);
    drawn->unref();
    a->unref();
}

// A circle has no start to sort from, so the pieces follow the cuts as given, and the last one
// closes back to the first cut.
TEST(PmCircle, DivisionWrapsInTheGivenOrder)
{
    PmCircle* c = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    SpArrayD cuts = kqtest::doubles({0, kPi});
    expectSpans(arcSpans(c->divideByparam(cuts)), {{0, kPi}, {kPi, 0}});
    cuts = kqtest::doubles({kPi, 0});
    expectSpans(arcSpans(c->divideByparam(cuts)), {{kPi, 0}, {0, kPi}});
    cuts = kqtest::doubles({1.0});
    // One cut cannot split a closed curve; two are needed before there are pieces.
    EXPECT_TRUE(arcSpans(c->divideByparam(cuts)).empty());
    expectSpans(arcSpans(c->divideByParamForTrimBoth(1.0, 2.0, nullptr, nullptr)), {{1, 2}, {2, 1}});
    c->unref();
}

TEST(PmCircle, PointsOffsetsAndStretch)
{
    PmCircle* c = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    SpCoord3 any;
    // The circumference 2*pi holds pi/2 four times. Nothing is added for an end point, since that
    // would repeat the first.
    EXPECT_EQ(kqtest::pointsOf(c->getPointsByDistance(kPi / 2, any)).size(), 4u);
    const auto quadrants = kqtest::pointsOf(c->getPointsByDivideCount(4));
    ASSERT_EQ(quadrants.size(), 4u);
    kqtest::expectNear(quadrants[3], SpCoord3(0, -1, 0));
    EXPECT_EQ(kqtest::pointsOf(c->endPoint()).size(), 4u);
    SpCoord3 p = onUnitCircle(1.0);
    // The point is on the circle, yet it is not a start, because a full circle has none.
    EXPECT_EQ(c->isStart(p), 0);
    EXPECT_EQ(c->isOnEntity(p), 1);
    SpCoord3 off = onUnitCircle(1.0, 1.1);
    EXPECT_EQ(c->isOnEntity(off), 0);
    EXPECT_EQ(c->getPointByParam(7.0, 0), nullptr);

    c->circleData().setRadius(2.0);
    // The radius was written directly into the data, so the entity has to be brought up to date
    // before it is used. The offsets by 3 then come from radius 2: |2 - 3| = 1 and 2 + 3 = 5.
    c->updateCircleData();
    double d = 3;
    SpMat44 unused;
    const auto radii = kqtest::mapList<PmCircle, double>(c->offsetEntity(unused, nullptr, d, 2, 0),
                                                         [](PmCircle* o) { return o->circleData().radius(); });
    EXPECT_EQ(radii, (std::vector<double>{1, 5}));

    SpCoord3 pick(2, 0, 0), target(5, 1, 0);
    EXPECT_EQ(c->stretchEnt(pick, target), c);
    // Stretching a circle only moves it: the step from pick to target is (3, 1, 0), which carries
    // the centre along and leaves the radius at 2.
    kqtest::expectNear(c->circleData().origin(), SpCoord3(3, 1, 0));
    EXPECT_EQ(c->circleData().radius(), 2.0);
    SpBox box;
    c->getBoundary(box);
    EXPECT_EQ(box, SpBox(SpCoord3(1, -1, 0), SpCoord3(5, 3, 0)));
    c->unref();
}

TEST(ConicEntities, TransformKindsAndArrangementKeepTheBox)
{
    // Kind 5 scales the radius, any other kind moves the circle only.
    const struct {
        int kind;
        double radius;
    } cases[] = {{5, 2.0}, {0, 1.0}};
    for (const auto& c : cases) {
        PmArc* a = unitArc(0, kPi / 2);
        PmCircle* full = held(new PmCircle(SpCoord3(1, 0, 0), 1.0, SpCoord3(0, 0, 1)));
        SpMat44 scale(2.0);
        a->transform(&scale, c.kind);
        full->transform(&scale, c.kind);
        EXPECT_EQ(a->arcData().radius(), c.radius);
        EXPECT_EQ(full->circleData().radius(), c.radius);
        SpBox box;
        full->getBoundary(box);
        // The centre goes from x 1 to x 2 under both kinds; only the radius differs. The box must
        // be refreshed with it, from 0 to 4 for kind 5 and from 1 to 3 for kind 0.
        EXPECT_EQ(box, SpBox(SpCoord3(2 - c.radius, -c.radius, 0), SpCoord3(2 + c.radius, c.radius, 0)));
        a->unref();
        full->unref();
    }
    PmArc* a = held(new PmArc(SpCoord3(1, 2, 3), 1.0, SpCoord3(0, 0, 1), 0.0, kPi / 2));
    EXPECT_EQ(a->changeArrangement(1, nullptr), 0); // x and z exchanged
    kqtest::expectNear(a->arcData().origin(), SpCoord3(3, 2, 1));
    kqtest::expectNear(a->arcData().normal(), SpCoord3(1, 0, 0));
    EXPECT_EQ(a->arcData().angleE().radian(), kPi / 2);
    SpBox box, expected;
    a->getBoundary(box);
    a->arcData().boundingBox(expected);
    // The box the arc hands out must equal one computed afresh from its data, or it would still
    // describe the arc before the exchange.
    EXPECT_EQ(box, expected);
    // With the normal along x the whole arc lies in the plane x = 3.
    EXPECT_NEAR(box.minCoord().xcd(), 3.0, 1e-12);
    a->unref();
}

TEST(ConicEntities, ArcAndCircleSaveAndLoadBackEqual)
{
    // The normal has length 1 (0.36 + 0.64) and is perpendicular to the x axis, so the frame is
    // already orthonormal when it is stored.
    const double centre[3] = {1, 2, 3}, normal[3] = {0, 0.6, 0.8}, xaxis[3] = {1, 0, 0};
    // Start 5.0 and end 1.0 make an arc that wraps past 0, so the order of the two angles has to
    // survive saving.
    PmArc* a = held(new PmArc(centre, 2.5, normal, xaxis, 5.0, 1.0));
    kqtest::expectRoundTrip(a, {48, 96});
    a->unref();
    PmCircle* c = held(new PmCircle(centre, 4.0, normal));
    kqtest::expectRoundTrip(c, {48, 80});
    c->unref();
}

} // namespace
