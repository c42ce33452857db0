// Points, angles and their tolerant comparisons.
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpScalar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Pins down the small conventions that other geometry code relies on: when an angle wraps, whether
// a tolerance counts its own limit, and which calls rewrite their operands. The tests share
// nothing but kPi, so they can run in any order. Most walk a table of inputs and expected results.
// Vectors are copied before calls that normalise in place, so one check does not feed altered
// values to the next.
constexpr double kPi = 3.141592653589793;

TEST(SpAngle, NormalFormAndComparisons)
{
    // The second constructor argument selects the unit: 1 for degrees, 0 for radians. Construction
    // wraps by whole turns, so 7pi becomes pi, but a value 5e-9 short of a turn becomes -5e-9, so
    // the normal form can be slightly negative. The operators differ too: 0.1 - 0.3 wraps to 2pi -
    // 0.2, while -= leaves -0.2.
    struct Case {
        const char* name;
        std::function<double()> value;
        double expected;
    } cases[] = {
        {"SpAngle(-90, 1)", [] { return SpAngle(-90, 1).radian(); }, 3 * kPi / 2},
        {"SpAngle(7pi, 0)", [] { return SpAngle(7 * kPi, 0).radian(); }, kPi},
        {"SpAngle(2pi - 5e-9, 0)", [] { return SpAngle(2 * kPi - 5e-9, 0).radian(); }, -5e-9},
        {"SpAngle(-5e-9, 0)", [] { return SpAngle(-5e-9, 0).radian(); }, -5e-9},
        {"a -= b",
         [] {
             SpAngle a(0.1, 0), b(0.3, 0);
             a -= b;
             return a.radian();
         },
         -0.2},
        {"a - b", [] { return (SpAngle(0.1, 0) - SpAngle(0.3, 0)).radian(); }, 2 * kPi - 0.2},
        {"a += 2pi - 0.1",
         [] {
             SpAngle a(0.1, 0);
             a += 2 * kPi - 0.1;
             return a.radian();
         },
         0.0},
        {"normalize -pi/2",
         [] {
             // Writing the field skips the constructor's wrapping. normalize() is a different
             // reduction: -pi/2 ends at pi/2 here, while constructing from -90 degrees gives
             // 3pi/2.
             SpAngle a;
             a.value = -kPi / 2;
             a.normalize();
             return a.radian();
         },
         kPi / 2},
        {"normalize 3pi/2",
         [] {
             SpAngle a;
             a.value = 3 * kPi / 2;
             a.normalize();
             return a.radian();
         },
         kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.value(), c.expected, 1e-15);
    }
    // Exact comparisons against the normal form of the number; equality has no wrap-around.
    EXPECT_TRUE(SpAngle(0.5, 0) < 2 * kPi + 0.6);
    EXPECT_FALSE(SpAngle(0.5, 0) < 0.5);
    EXPECT_TRUE(SpAngle(0.5, 0) >= 0.5);
    SpAngle nearTurn;
    nearTurn.value = 2 * kPi - 1e-7;
    EXPECT_EQ(nearTurn == SpAngle(0.0, 0), 0);
}

TEST(SpCoord3, EqualityIsStrictAndZeroTestsInclusive)
{
    // The tolerance applies to each coordinate, not to the distance: (9e-7, -9e-7, 0) is about
    // 1.27e-6 from the origin and still equal. A difference of exactly 1e-6 is already unequal.
    struct Case {
        SpCoord3 a, b;
        int equal;
    } cases[] = {
        {{0, 0, 0}, {9e-7, -9e-7, 0}, 1},
        {{0, 0, 0}, {1e-6, 0, 0}, 0},
        {{1, 2, 3}, {1, 2, 3 + 2e-6}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal);
    SpCoord3 p(1e-6, 0, 0);
    EXPECT_EQ(p.isZero(1e-6), 1);
    // isZero accepts a value equal to the tolerance, but zeroRound leaves that same value alone,
    // so passing the first does not mean the second will clear it.
    p.zeroRound(1e-6);
    EXPECT_EQ(p.xcd(), 1e-6);
    EXPECT_EQ(SpCoord3(1e6, -1e6, 0).rangeCheck(-1e6, 1e6), 1);
    EXPECT_EQ(sp_near_equal(0.0, 1e-6, 1e-6), 0);
}

TEST(SpCoord3, UnitReturnsTheLengthAndLeavesZeroVectors)
{
    SpCoord3 v(3, 0, 4);
    EXPECT_EQ(v.unit(), 5.0);
    // Exact on purpose: 3.0 / 5.0 rounds to the double 0.6, whereas multiplying by a reciprocal, 3
    // * 0.2, gives 0.6000000000000001.
    EXPECT_EQ(v.xcd(), 0.6);
    EXPECT_EQ(v.ycd(), 0.0);
    EXPECT_EQ(v.zcd(), 0.8);
    SpCoord3 z;
    // A zero vector has no direction; it must stay zero instead of turning into NaN through a
    // division by its length.
    EXPECT_EQ(z.unit(), 0.0);
    EXPECT_EQ(z.length(), 0.0);
}

TEST(SpCoord3, AnglesBetweenDirections)
{
    SpCoord3 x(1, 0, 0), y(0, 1, 0), zUp(0, 0, 1), zDown(0, 0, -1);
    SpCoord3 a = x, t = y;
    EXPECT_NEAR(a.angleToTarget(t, zUp), kPi / 2, 1e-15);
    // Both operands are set again because angleToTarget may have normalised them.
    a = x, t = y;
    EXPECT_NEAR(a.angleToTarget(t, zDown), 3 * kPi / 2, 1e-15);
    a = SpCoord3(2, 0, 0), t = SpCoord3(0, 0, 3);
    EXPECT_NEAR(a.angleToTarget(t), kPi / 2, 1e-15);
    EXPECT_EQ(a.xcd(), 1.0); // normalised in place
    a = x, t = SpCoord3(-2, 0, 0);
    EXPECT_EQ(a.angleToTarget(t), kPi); // opposite, whatever the lengths
    EXPECT_EQ(t.xcd(), -2.0);           // parallel: not normalised
    SpCoord3 mx(-1, 0, 0);
    a = x;
    EXPECT_EQ(a.angleToTarget(mx), kPi);
    EXPECT_NEAR(x.angleByTwoDirection(SpCoord3(0.5, std::sqrt(3.0) / 2, 0)), kPi / 3, 1e-15);
    EXPECT_NEAR(x.angleByTwoDirection(SpCoord3(-0.5, std::sqrt(3.0) / 2, 0)), 2 * kPi / 3, 1e-15);
    EXPECT_NEAR(x.vector_angle(SpCoord3(-1, 0, 0)), kPi, 1e-15);

    const SpCoord3 origin;
    // The result flags opposition: 0 for the same direction, 1 for the reverse, with lengths
    // ignored.
    EXPECT_EQ(origin.direction_check(SpCoord3(1, 1, 0), SpCoord3(3, 3, 0)), 0);
    EXPECT_EQ(origin.direction_check(SpCoord3(1, 1, 0), SpCoord3(-3, -3, 0)), 1);
}

// The angle between two directions against the arc cosine of their unit dot product, on
// parallel, opposite, short and long vectors; the two-argument form counts it about the axis.
TEST(SpCoord3, AngleToTargetIsTheAngleOfTheUnitDirections)
{
    struct Case {
        const char* name;
        SpCoord3 from, to;
    };
    const Case cases[] = {
        {"parallel", {1, 0, 0}, {3, 0, 0}},
        {"opposite, unit", {1, 0, 0}, {-1, 0, 0}},
        {"opposite, longer target", {1, 0, 0}, {-2, 0, 0}},
        {"opposite, both long", {0, 5, 5}, {0, -7, -7}},
        {"opposite, short", {0, 0, 1e-4}, {0, 0, -3e-4}},
        {"right angle, short", {1e-3, 0, 0}, {0, 1e-3, 0}},
        {"right angle, long", {1e4, 0, 0}, {0, 0, 2e4}},
        {"tilt 1e-4, short", {1e-3, 0, 0}, {1e-3, 1e-7, 0}},
        {"nearly opposite", {1, 0, 0}, {-1, 1e-5, 0}},
        {"oblique", {1, 2, 3}, {-3, 1, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpCoord3 ua = c.from, ub = c.to;
        ua.unit();
        ub.unit();
        // Rounding can push the dot product of two unit vectors just past 1 in magnitude, where
        // acos returns NaN, hence the clamp.
        const double expected = std::acos(std::clamp(ua.scalarProduct(ub), -1.0, 1.0));
        SpCoord3 from = c.from, to = c.to;
        EXPECT_NEAR(from.angleToTarget(to), expected, 1e-9);
    }

    struct AxisCase {
        const char* name;
        SpCoord3 from, to, axis;
        double turn;
    };
    // Makes (r, 0, r) a unit vector tilted 45 degrees from z. It is perpendicular to (-r, 0, r),
    // and their cross product is (0, -1, 0). About z the angle stays pi/2, although the
    // projections onto the xy plane are opposite; about +y the cross product points against the
    // axis, giving 2pi - pi/2 = 3pi/2.
    const double r = std::sqrt(0.5);
    const AxisCase about[] = {
        {"in plane, a quarter", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2},
        {"in plane, opposite", {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, kPi},
        {"in plane, same", {2, 0, 0}, {5, 0, 0}, {0, 0, 3}, 0.0},
        {"tilted: the angle in space", {r, 0, r}, {-r, 0, r}, {0, 0, 1}, kPi / 2},
        {"tilted, turned back about the axis", {r, 0, r}, {-r, 0, r}, {0, 1, 0}, 3 * kPi / 2},
    };
    for (const AxisCase& c : about) {
        SCOPED_TRACE(c.name);
        SpCoord3 from = c.from, to = c.to, axis = c.axis;
        EXPECT_NEAR(from.angleToTarget(to, axis), c.turn, 1e-9);
    }
}

TEST(SpAngle, XAxisFromANormal)
{
    struct Case {
        SpCoord3 normal, unitNormal, xaxis;
    } cases[] = {
        {{0, 0, -5}, {0, 0, -1}, {1, 0, 0}},
        {{0, 2, 0}, {0, 1, 0}, {-1, 0, 0}},
    };
    // Taken by non-const reference because the call also scales the normal to unit length.
    for (Case& c : cases) {
        SpCoord3 x;
        SpAngle::getXaxisFromNormalVector(c.normal, x);
        EXPECT_EQ(c.normal == c.unitNormal, 1);
        // For the normal (0, 1, 0) the result matches z cross normal, (-1, 0, 0). That product
        // vanishes for a normal along z, where the expected axis is (1, 0, 0), even when the
        // normal points down.
        EXPECT_EQ(x == c.xaxis, 1);
    }
}

TEST(SpCoord3, PointAsACurveAnswersFixedDirections)
{
    const SpCoord3 p(1, 2, 3);
    SpCoord3 v;
    EXPECT_EQ(p.directionVectorOfStart(v, 1), 1);
    EXPECT_EQ(v.zcd(), 1.0);
    p.directionVectorOfStart(v, 0);
    EXPECT_EQ(v.zcd(), -1.0);
    p.directionVectorOfEnd(v, 0);
    EXPECT_EQ(v.zcd(), -1.0);
    // The flag has the opposite sense here: 1 gives -z, while directionVectorOfStart gives +z for
    // 1.
    p.tangentVector(0.3, v, 1);
    EXPECT_EQ(v.zcd(), -1.0);
}

} // namespace
