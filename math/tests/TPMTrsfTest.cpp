// Transforms: composition order, the frame builders, inverses and the stored matrix forms.
#include "math/TPMTrsf.h"

#include "math/TPMAnimTrsf.h"
#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tavmath::kPi;

// Compares two transforms axis by axis and then by origin, and prints the axes that differ. The
// tests build a transform, then either map points with it, which shows the order in which its
// parts act, or hand the frame to this helper. A transform maps a point as X, Y and Z weighted by
// the point's coordinates, plus the origin. Callers that pass 1e-300 as tolerance ask for equal
// values in effect, since a tolerance of plain zero could not be met by a strict comparison.
void expectTrsfNear(const TPMTrsf& a, const TPMTrsf& b, double tol)
{
    EXPECT_TRUE(a.X.IsEqual(b.X, tol)) << a.X.x << " " << a.X.y << " " << a.X.z;
    EXPECT_TRUE(a.Y.IsEqual(b.Y, tol)) << a.Y.x << " " << a.Y.y << " " << a.Y.z;
    EXPECT_TRUE(a.Z.IsEqual(b.Z, tol)) << a.Z.x << " " << a.Z.y << " " << a.Z.z;
    EXPECT_TRUE(a.origin.IsEqual(b.origin, tol));
}

TEST(TPMTrsf, RotationsMapPoints)
{
    struct Case {
        const char* name;
        TPMVec3D axis;
        double angle;
        TPMVec3D through;
        TPMVec3D p, expected;
    };
    // For the axis through (1,1,0), the point (2,1,0) lies at (1,0,0) from it, turns to (0,1,0)
    // and lands on (1,2,0). A third turn about the diagonal moves x onto y.
    const Case cases[] = {
        {"x axis, quarter turn", {1, 0, 0}, kPi / 2, {}, {0, 1, 0}, {0, 0, 1}},
        {"unnormalised axis", {2, 0, 0}, kPi / 2, {}, {0, 1, 0}, {0, 0, 1}},
        {"z axis through (1,1,0)", {0, 0, 1}, kPi / 2, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
        {"y axis, right hand", {0, 1, 0}, kPi / 2, {}, {0, 0, 1}, {1, 0, 0}},
        {"diagonal third turn", {1, 1, 1}, 2 * kPi / 3, {}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMTrsf t;
        ASSERT_TRUE(t.MakeRotate(c.axis, c.angle, c.through));
        EXPECT_EQ(t * c.p, c.expected);
    }
}

TEST(TPMTrsf, RotateKeepsTheOriginAndTinyAnglesGiveTheIdentity)
{
    TPMTrsf t;
    t.origin.Set(1, 2, 3);
    ASSERT_TRUE(t.MakeRotate(TPMVec3D(1, 0, 0), kPi / 2));
    EXPECT_EQ(t.origin, TPMVec3D(1, 2, 3));
    // The new angle replaces the quarter turn instead of adding to it, and 5e-8 is small enough to
    // count as no turn.
    ASSERT_TRUE(t.MakeRotate(TPMVec3D(1, 0, 0), 5e-8));
    EXPECT_TRUE(t.IsEqualUnit());
}

TEST(TPMTrsf, RotateAboutAZeroAxisFailsAndChangesNothing)
{
    TPMTrsf t;
    t.ViewFront();
    const TPMTrsf before = t;
    EXPECT_FALSE(t.MakeRotate(TPMVec3D(0, 0, 0), 1.0));
    expectTrsfNear(t, before, 0.0 + 1e-300);
}

TEST(TPMTrsf, CompositionOrder)
{
    TPMTrsf a;
    ASSERT_TRUE(a.MakeRotate(TPMVec3D(0, 0, 1), kPi / 2));
    a.origin.Set(10, 0, 0);
    TPMTrsf b;
    b.Scale(2.0);
    b.origin.Set(0, 0, 1);
    const TPMVec3D p(1, 2, 3);

    // The right-hand factor acts first: b takes (1,2,3) to (2,4,7) and a takes that to (6,2,7).
    EXPECT_EQ((a * b) * p, a * (b * p));
    TPMTrsf next = a;
    // NextTransform appends instead, so a acts first: (1,2,3) goes to (8,1,3) and b takes that to
    // (16,2,7).
    next.NextTransform(b);
    EXPECT_EQ(next * p, b * (a * p));
    TPMTrsf product = a;
    // The returned value and the changed object are both checked, since either may be used after
    // the compound product.
    const TPMTrsf copy = (product *= b);
    EXPECT_EQ(copy * p, a * (b * p));
    EXPECT_EQ(product * p, a * (b * p));
}

TEST(TPMTrsf, TranslateAndScaleWorkInTheInputFrame)
{
    TPMTrsf t;
    ASSERT_TRUE(t.MakeRotate(TPMVec3D(0, 0, 1), kPi / 2));
    // The shift is applied before the rotation already there, so a step along x comes out along y.
    t.Translate(TPMVec3D(1, 0, 0));
    EXPECT_EQ(t * TPMVec3D(), TPMVec3D(0, 1, 0));

    TPMTrsf s;
    // The given centre stays fixed and other points move away from it: (2,1,1) is 1 from the
    // centre in x and ends 2 from it.
    s.Scale(2.0, TPMVec3D(1, 1, 1));
    EXPECT_EQ(s * TPMVec3D(1, 1, 1), TPMVec3D(1, 1, 1));
    EXPECT_EQ(s * TPMVec3D(2, 1, 1), TPMVec3D(3, 1, 1));
    TPMTrsf s3;
    s3.Scale(1, 2, 3, TPMVec3D(1, 1, 1));
    EXPECT_EQ(s3 * TPMVec3D(2, 2, 2), TPMVec3D(2, 3, 4));
}

TEST(TPMTrsf, Mirrors)
{
    TPMTrsf t;
    // The argument is the position of the mirror plane along its normal, so z = 3 becomes 2 * 5 -
    // 3 = 7.
    t.MakeXYMirror(5);
    EXPECT_EQ(t * TPMVec3D(1, 2, 3), TPMVec3D(1, 2, 7));
    t.Unit();
    t.MakeYZMirror(1);
    EXPECT_EQ(t * TPMVec3D(0, 2, 3), TPMVec3D(2, 2, 3));
    t.Unit();
    t.MakeZXMirror(-1);
    EXPECT_EQ(t * TPMVec3D(0, 0, 0), TPMVec3D(0, -2, 0));
}

TEST(TPMTrsf, FrameBuilders)
{
    TPMTrsf t;
    // X is kept and Y is flipped along with Z, so the frame stays right-handed.
    ASSERT_TRUE(t.MakeNor(TPMVec3D(0, 0, -1), TPMVec3D(1, 2, 3)));
    expectTrsfNear(t, TPMTrsf({1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 2, 3}), 1e-12);
    ASSERT_TRUE(t.MakeNor(TPMVec3D(0, 0, 5), TPMVec3D()));
    EXPECT_TRUE(t.IsEqualUnit());
    EXPECT_FALSE(t.MakeNor(TPMVec3D(), TPMVec3D()));

    // X is normalised and keeps its direction. The second vector only loses its part along X,
    // (-1,1,0) becoming (-1,0,0), and Z is their cross product. That is why parallel or zero
    // inputs fail below.
    ASSERT_TRUE(t.MakeUxUy(TPMVec3D(0, 2, 0), TPMVec3D(-1, 1, 0), TPMVec3D(4, 5, 6)));
    expectTrsfNear(t, TPMTrsf({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {4, 5, 6}), 1e-12);
    EXPECT_FALSE(t.MakeUxUy(TPMVec3D(1, 0, 0), TPMVec3D(3, 0, 0), TPMVec3D()));
    EXPECT_FALSE(t.MakeUxUy(TPMVec3D(), TPMVec3D(0, 1, 0), TPMVec3D()));
}

TEST(TPMTrsf, ToolAngles)
{
    TPMTrsf t;
    // Zero angles do not give the identity but a half turn about z.
    t.MakeToolBC(0, 0);
    expectTrsfNear(t, TPMTrsf({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {}), 1e-12);
    t.MakeToolBC(90, 0);
    // beta = -90 degrees: the tool axis lies along -x.
    EXPECT_TRUE(t.Z.IsEqual(TPMVec3D(1, 0, 0), 1e-12));
    EXPECT_TRUE(t.X.IsEqual(TPMVec3D(0, 0, 1), 1e-12));
}

TEST(TPMTrsf, Inverses)
{
    TPMTrsf rigid;
    ASSERT_TRUE(rigid.MakeRotate(TPMVec3D(1, 2, 3), 0.7));
    rigid.origin.Set(1, 2, 3);
    TPMTrsf inv = rigid;
    inv.VirtualInverse();
    expectTrsfNear(inv * rigid, TPMTrsf(), 1e-12);
    expectTrsfNear(rigid * inv, TPMTrsf(), 1e-12);

    TPMTrsf sheared({2, 0, 0}, {1, 3, 0}, {0, 1, 4}, {9, 9, 9});
    TPMTrsf inv33 = sheared;
    // Inverse33 also handles scale and shear, but it inverts the axes alone and zeroes the origin.
    // The origin of the source is therefore cleared before the product is compared with the
    // identity.
    inv33.Inverse33();
    EXPECT_EQ(inv33.origin, TPMVec3D());
    sheared.origin.SetZero();
    expectTrsfNear(inv33 * sheared, TPMTrsf(), 1e-12);
}

TEST(TPMTrsf, OpenGLAndArrayForms)
{
    TPMTrsf t({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {5, 6, 7});
    double m[16];
    t.GetOpenGLMatrix(m);
    const double expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;

    EXPECT_EQ(t.GetArrayValue(0, 3), 0.0);
    EXPECT_EQ(t.GetArrayValue(3, 3), 1.0);
    EXPECT_EQ(t.GetArrayValue(3, 1), 0.0);
    EXPECT_EQ(t.GetArrayValue(2, 1), 6.0);

    m[15] = 2.0; // halves the origin
    m[3] = 0.0;  // X taken as is
    TPMTrsf back;
    back.SetOpenGLMatrix(m);
    expectTrsfNear(back, TPMTrsf({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {2.5, 3, 3.5}), 0.0 + 1e-15);

    m[7] = 4.0; // ignored by SetMatrix
    back.SetMatrix(m);
    // The weight m[15] is still 2, yet the origin comes back as (5,6,7): SetMatrix divides by
    // nothing.
    expectTrsfNear(back, t, 1e-15);
}

TEST(TPMTrsf, YCLMatrixStoresTheToolAxisAtFloatPrecision)
{
    TPMTrsf t({0.1, 0, 0}, {0, 1, 0}, {0, 0.1, 0.99498743710662}, {1, 2, 3});
    double m[12];
    // The twelve values are three groups of four, each an axis followed by one origin coordinate.
    // Only the Z axis passes through float, so 0.1 in X survives exactly while 0.1 in Z becomes
    // 0.10000000149011612.
    t.GetYCLMatrix(m);
    EXPECT_EQ(m[0], 0.1);
    EXPECT_EQ(m[3], 1.0);
    EXPECT_EQ(m[7], 2.0);
    EXPECT_EQ(m[9], 0.10000000149011612);
    EXPECT_EQ(m[10], 0.994987428188324);
    EXPECT_EQ(m[11], 3.0);
    TPMTrsf back;
    back.SetYCLMatrix(m);
    EXPECT_EQ(back.Z.y, m[9]);
    EXPECT_EQ(back.origin, TPMVec3D(1, 2, 3));
}

TEST(TPMTrsf, AnimationFrames)
{
    TPMTrsf from;
    TPMTrsf to;
    ASSERT_TRUE(to.MakeRotate(TPMVec3D(0, 0, 1), kPi / 2));
    to.origin.Set(4, 0, 0);
    TPMAnimTrsf anim;
    // An integer argument is the number of steps, giving 4 frames and then the target; the 0.5
    // used further down is the largest change per step.
    from.CalcAnimTrsf(to, anim, 4);
    ASSERT_EQ(anim.frames.size(), 5u);
    expectTrsfNear(anim.frames.front(), from, 1e-12);
    expectTrsfNear(anim.frames.back(), to, 0.0 + 1e-300);
    EXPECT_TRUE(anim.frames[2].origin.IsEqual(TPMVec3D(2, 0, 0), 1e-12));
    // A plain average of the two X axes would be about 0.707 long, so the axes between must be
    // normalised.
    EXPECT_NEAR(anim.frames[2].X.Length(), 1.0, 1e-12);

    // Axes differ by sqrt(2) here; the origin does not count.
    from.CalcAnimTrsf(to, anim, 0.5);
    EXPECT_EQ(anim.frames.size(), 5u); // ceil(1.414 / 0.5) + 1 = 4 frames, then the target

    TPMTrsf half;
    // The largest axis change is 1.0, which gives ceil(1.0 / 0.5) + 1 = 3 frames and then the
    // target. The origin 50 away adds none.
    half.X.Set(1, 1, 0); // axes differ by at most 1.0
    half.origin.Set(50, 0, 0);
    from.CalcAnimTrsf(half, anim, 0.5);
    EXPECT_EQ(anim.frames.size(), 4u);

    // Zero steps still leave one frame.
    from.CalcAnimTrsf(to, anim, 0);
    ASSERT_EQ(anim.frames.size(), 1u);
}

TEST(TPMTrsf, ViewPresets)
{
    TPMTrsf t;
    t.ViewFront();
    EXPECT_EQ(t * TPMVec3D(0, 1, 0), TPMVec3D(0, 0, -1));
    t.ViewRight();
    EXPECT_EQ(t * TPMVec3D(1, 0, 0), TPMVec3D(0, 0, 1));
    t.ViewIso();
    EXPECT_EQ(t.GetZ().x, 0.00152);
    // The identity comes back straight after another view, so a preset sets the frame and does not
    // turn the current one.
    t.ViewTop();
    EXPECT_TRUE(t.IsEqualUnit());
}

} // namespace
