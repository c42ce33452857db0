// Vector tolerances, normalising guards, angles and the rapid-move knee point.
#include "math/TPMVec3D.h"

#include "math/TPMVec2D.h"
#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tavmath::kPi;

// Pins the limits at which vector operations change their answer, then checks angles, line
// distances and the knee point on small hand-worked cases. The equality operators accept
// differences below 1e-7 per component, so EXPECT_EQ on vectors throughout is a tolerant
// comparison. Where a finer result matters, single components or lengths are compared instead.
TEST(TPMVec3D, EqualityIsStrictlyWithinOneTenMillionth)
{
    struct Case {
        const char* name;
        TPMVec3D other;
        bool equal;
    };
    const Case cases[] = {
        {"well inside", {9e-8, 0, 0}, true},
        {"at the tolerance", {1e-7, 0, 0}, false},
        {"on z only", {0, 0, -2e-7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TPMVec3D() == c.other, c.equal);
        EXPECT_EQ(TPMVec3D() != c.other, !c.equal);
    }
}

TEST(TPMVec3D, IsZeroComparesTheSquaredLength)
{
    // The limit applies to the squared length: 0.0009 squared is 8.1e-7 and passes, 0.0011 squared
    // is 1.21e-6 and does not.
    EXPECT_TRUE(TPMVec3D(0.0009, 0, 0).IsZero(1e-6));
    EXPECT_FALSE(TPMVec3D(0.0011, 0, 0).IsZero(1e-6));
}

TEST(TPMVec3D, NormalisingRefusesLengthsUpToOneTenBillionth)
{
    struct Case {
        double x;
        bool ok;
        TPMVec3D expected;
    };
    // The limit itself is refused, so a vector must be longer than 1e-10 to be normalised.
    const Case cases[] = {
        {5e-11, false, {5e-11, 0, 0}},
        {1e-10, false, {1e-10, 0, 0}},
        {2e-10, true, {1, 0, 0}},
        {-3.0, true, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TPMVec3D v(c.x, 0, 0);
        // The length is reported on refusal too; starting from -1 shows that it was really
        // written.
        double length = -1.0;
        EXPECT_EQ(v.Normalize(&length), c.ok);
        EXPECT_DOUBLE_EQ(length, std::fabs(c.x));
        EXPECT_EQ(v, c.expected);

        // The output starts with sevens because a refused GetUnitVec must overwrite it with zero,
        // not leave it as it was.
        TPMVec3D out(7, 7, 7);
        EXPECT_EQ(TPMVec3D(c.x, 0, 0).GetUnitVec(out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : TPMVec3D());
        EXPECT_EQ(TPMVec3D(c.x, 0, 0).UnitVec(), c.ok ? c.expected : TPMVec3D());
    }
}

TEST(TPMVec3D, ResizeAndExpandKeepTheDirection)
{
    EXPECT_EQ(TPMVec3D(0, 3, 4).GetReSizeVec(10), TPMVec3D(0, 6, 8));
    // Expanding adds to the length while resizing sets it: 5 + 5 = 10 gives the same vector as a
    // resize to 10.
    EXPECT_EQ(TPMVec3D(0, 3, 4).GetExpandVec(5), TPMVec3D(0, 6, 8));
    EXPECT_EQ(TPMVec3D().GetReSizeVec(10), TPMVec3D());
}

TEST(TPMVec3D, AnglesBetweenVectors)
{
    struct Case {
        const char* name;
        TPMVec3D a, b;
        double degrees;
    };
    const Case cases[] = {
        {"parallel", {1, 1, 0}, {2, 2, 0}, 0.0},
        {"opposite", {1, 1, 0}, {-3, -3, 0}, 180.0},
        {"perpendicular", {0, 0, 2}, {5, 0, 0}, 90.0},
        {"zero vector", {0, 0, 0}, {5, 0, 0}, 90.0}, // cos reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // acos loses half the digits near 0 and 180 degrees.
        EXPECT_NEAR(c.a.GetBetweenAng(c.b), c.degrees, 1e-5);
    }
    EXPECT_DOUBLE_EQ(TPMVec3D().GetSin(TPMVec3D(1, 0, 0)), 0.0);
}

TEST(TPMVec3D, DistancesFromALine)
{
    const TPMVec3D p(3, 4, 0);
    const TPMVec3D along(2, 0, 0);
    EXPECT_NEAR(p.GetHeight(along), 4.0, 1e-12);
    EXPECT_NEAR(p.GetHeight2(along), 16.0, 1e-12);
    // Despite its name the result is the projection onto the line, not a mirror image.
    EXPECT_EQ(p.GetReflectionVector(along), TPMVec3D(3, 0, 0));
    // This is the triangle area, half of 2 * 4.
    EXPECT_DOUBLE_EQ(p.GetBetweenArea(along), 4.0);
    // Opposite directions count as parallel.
    EXPECT_TRUE(TPMVec3D(1, 0, 0).IsParallel(TPMVec3D(-5, 0, 0), 1e-9));
    EXPECT_FALSE(TPMVec3D(1, 0, 0).IsParallel(TPMVec3D(1, 1e-3, 0), 1e-6));
}

TEST(TPMVec3D, AngleBetweenPositionsInPlanView)
{
    const TPMVec3D apex(0, 0, 0);
    // In space the two legs are 90 degrees apart only once the z of each is dropped.
    EXPECT_NEAR(apex.GetAngleBetPos(TPMVec3D(1, 0, 5), TPMVec3D(0, 1, 5), 1), 90.0, 1e-9);
    // With z kept, the cosine is 25 / 26, about 16 degrees.
    EXPECT_LT(apex.GetAngleBetPos(TPMVec3D(1, 0, 5), TPMVec3D(0, 1, 5), 0), 30.0);
}

TEST(TPMVec3D, FourAxisCoordinates)
{
    // Here y is a radius and z an angle in radians, giving y = 5 * sin and z = 5 * cos, so a
    // quarter turn lands on y.
    const TPMVec3D p = TPMVec3D(10, 5, kPi / 2).GetPosFrom4AxisMode();
    EXPECT_EQ(p, TPMVec3D(10, 5, 0));
    // The given tolerance applies to y, 0.05 against 0.1. The x values must agree far more
    // closely, 5e-7 passing and 2e-6 failing, and the angle is not compared.
    EXPECT_TRUE(TPMVec3D(1, 2, 0).IsOnLine4AxisMode(TPMVec3D(1 + 5e-7, 2.05, 3), 0.1));
    EXPECT_FALSE(TPMVec3D(1, 2, 0).IsOnLine4AxisMode(TPMVec3D(1 + 2e-6, 2, 0), 0.1));
}

TEST(TPMVec3D, HighSpeedKneePoint)
{
    struct Case {
        TPMVec3D a, b, rates, knee;
    };
    // Both axes start together at their own rates, and the knee is where the first one arrives. In
    // the last case x needs 10 / 2 = 5 and y needs 10, so y is at 5 when x is done. The knee takes
    // the higher z of the two ends.
    const Case cases[] = {
        {{0, 0, 5}, {10, 4, 0}, {1, 1, 1}, {4, 4, 5}},
        {{10, 4, 0}, {0, 0, 5}, {1, 1, 1}, {6, 0, 5}},
        {{0, 0, 0}, {10, 10, 1}, {2, 1, 1}, {10, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        EXPECT_EQ(TPMVec3D().GetHighSpeedPoint(c.a, c.b, c.rates), c.knee);
    }
}

TEST(TPMVec3D, ArithmeticAndElements)
{
    // Two points give the vector from the first to the second.
    TPMVec3D v(TPMVec3D(1, 1, 1), TPMVec3D(2, 3, 4));
    EXPECT_EQ(v, TPMVec3D(1, 2, 3));
    EXPECT_EQ(v.Cross(TPMVec3D(0, 0, 1)), TPMVec3D(2, -1, 0));
    v.Set(2, 9.0);
    EXPECT_DOUBLE_EQ(v[2], 9.0);
    v /= 2.0;
    EXPECT_EQ(v, TPMVec3D(0.5, 1, 4.5));
    v = -v;
    // ModSize3D makes each component positive, which undoes the negation above.
    v.ModSize3D();
    EXPECT_EQ(v, TPMVec3D(0.5, 1, 4.5));
    const float f[3] = {1.5f, 2.5f, 3.5f};
    EXPECT_EQ(TPMVec3D(f), TPMVec3D(1.5, 2.5, 3.5));
}

TEST(TPMVec2D, CrossNormaliseAndSet)
{
    EXPECT_DOUBLE_EQ(TPMVec2D(1, 0).Cross(TPMVec2D(0, 1)), 1.0);
    TPMVec2D v(5e-11, 0);
    double length = 0;
    // The plan vector refuses the same tiny lengths and also reports the length it found.
    EXPECT_FALSE(v.Normalize(&length));
    EXPECT_DOUBLE_EQ(length, 5e-11);
    TPMVec2D w(0, -4);
    EXPECT_TRUE(w.Normalize());
    EXPECT_TRUE(w.IsEqual(TPMVec2D(0, -1), 1e-12));
    w.Set(7, 3.0); // any index but 0 sets y
    EXPECT_DOUBLE_EQ(w.y, 3.0);
    EXPECT_TRUE(TPMVec2D(TPMVec3D(1, 2, 3)).IsEqual(TPMVec2D(1, 2), 1e-12));
}

} // namespace
