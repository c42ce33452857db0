// The 4x4 matrix: rotations, products, inverse, frames and the numeric layer's storage order.
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void expectNear(const SpCoord3& a, const SpCoord3& b, double tol = 1e-15)
{
    EXPECT_NEAR(a.xcd(), b.xcd(), tol);
    EXPECT_NEAR(a.ycd(), b.ycd(), tol);
    EXPECT_NEAR(a.zcd(), b.zcd(), tol);
}

TEST(SpMat44, RotationsTurnOppositeWays)
{
    SpCoord3 p(1, 0, 0);
    SpMat44(kPi / 2, 2).affineConvertPointVector(p);
    expectNear(p, {0, -1, 0});
    SpMat44 about;
    about.createRotateMatrix(SpCoord3(0, 0, 0), SpCoord3(0, 0, 1), SpAngle(kPi / 2, 0));
    p = SpCoord3(1, 0, 0);
    about.affineConvertPointVector(p);
    expectNear(p, {0, 1, 0});
}

TEST(SpMat44, MovesApplyToPointsOnlyAndProductsComposeLeftToRight)
{
    const SpMat44 move(SpCoord3(1, 0, 0));
    SpCoord3 d(0, 0, 1), p(0, 0, 1);
    move.affineConvertDirectionVector(d);
    move.affineConvertPointVector(p);
    expectNear(d, {0, 0, 1}, 0.0);
    expectNear(p, {1, 0, 1}, 0.0);

    const SpMat44 scale(2.0);
    SpCoord3 o;
    SpMat44::concat(move, scale).affineConvertPointVector(o);
    expectNear(o, {2, 0, 0}, 0.0);
    o = SpCoord3();
    SpMat44::concat(scale, move).affineConvertPointVector(o);
    expectNear(o, {1, 0, 0}, 0.0);
    SpMat44 self = move;
    self.concat(self); // the argument may be the matrix itself
    o = SpCoord3();
    self.affineConvertPointVector(o);
    expectNear(o, {2, 0, 0}, 0.0);
}

TEST(SpMat44, InverseLeavesASingularMatrixAndTheStaticFormReturnsZeros)
{
    SpMat44 m;
    m.setData(1, 0, 0), m.setData(1, 1, 0), m.setData(1, 2, 0), m.setData(1, 3, 0);
    const SpMat44 before = m;
    m.inverse(1e-12);
    EXPECT_EQ(m == before, 1);
    const SpMat44 zeros = SpMat44::inverse(before, 1e-12);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<const double*>(zeros)[i], 0.0);

    SpMat44 t(SpCoord3(1, 2, 3));
    t.concat(SpMat44(0.3, 0));
    SpMat44 product = SpMat44::concat(t, SpMat44::inverse(t, 1e-12));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0 : 0.0, 1e-15);
    }
}

TEST(SpMat44, RectangularToPolar)
{
    double r = 0, theta = -1;
    EXPECT_EQ(SpMat44::Racnvp(0, -1, r, theta), 0);
    EXPECT_DOUBLE_EQ(theta, 3 * kPi / 2);
    EXPECT_EQ(SpMat44::Racnvp(1, -1e-12, r, theta), 0);
    EXPECT_EQ(theta, 0.0); // snapped from just below a whole turn
    theta = 9;
    EXPECT_EQ(SpMat44::Racnvp(1e-7, 0, r, theta), 1);
    EXPECT_EQ(theta, 9.0);
}

TEST(SpMat44, NumericLayerOrderRoundTrips)
{
    SpMat44 m(SpCoord3(4, 5, 6));
    m.concat(SpMat44(0.7, 1));
    m.setData(0, 3, 0.25);
    double column[16];
    m.makeFortMatrix(column);
    EXPECT_EQ(column[3], m.m[3][0]); // the origin's x: row 4, column 1 of the numeric layer
    EXPECT_EQ(column[12], m.m[0][3]);
    SpMat44 back;
    back.fortranToC(column);
    EXPECT_EQ(back == m, 1);
}

TEST(SpMat44, FramesOfPointsPlanesAndAxes)
{
    SpMat44 m;
    EXPECT_EQ(m.create3pMatrix(SpCoord3(0, 0, 0), SpCoord3(2, 0, 0), SpCoord3(0, 3, 0)), 1);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, 1e-15);
    }
    const SpMat44 kept(SpCoord3(7, 7, 7));
    m = kept;
    EXPECT_EQ(m.create3pMatrix(SpCoord3(0, 0, 0), SpCoord3(1, 1, 1), SpCoord3(2, 2, 2)), 0);
    EXPECT_EQ(m == kept, 1);

    // A turned frame: world points go to local coordinates with x towards px.
    EXPECT_EQ(m.create3pMatrix(SpCoord3(1, 1, 0), SpCoord3(1, 3, 0), SpCoord3(0, 1, 0)), 1);
    SpCoord3 p(1, 2, 0), q(0, 1, 0);
    m.affineConvertPointVector(p);
    m.affineConvertPointVector(q);
    expectNear(p, {1, 0, 0});
    expectNear(q, {0, 1, 0});

    SpCoord3 n(0, 0, 5);
    m.getPlaneMatrix(SpCoord3(1, 2, 3), n);
    expectNear(n, {0, 0, 1}, 0.0);
    SpCoord3 o(1, 2, 3);
    m.affineConvertPointVector(o);
    expectNear(o, {0, 0, 0}, 0.0);

    m = kept;
    EXPECT_EQ(m.projectionMatrix(SpCoord3(), SpCoord3(0, 0, 0)), -1);
    EXPECT_EQ(m == kept, 1);
    ASSERT_EQ(m.projectionMatrix(SpCoord3(1, 2, 3), SpCoord3(0, 0, 2)), 0);
    SpCoord3 corner(1, 1, 0); // local (1, 1, 0): x axis (1, 0, 0), y axis (0, 1, 0)
    m.affineConvertPointVector(corner);
    expectNear(corner, {2, 3, 3}, 0.0);

    SpCoord3 z(0, 0, 2);
    EXPECT_EQ(m.createZAndXMatrix(SpCoord3(1, 0, 0), z, SpCoord3(0, 1, 0)), 1);
    SpCoord3 local(1, 0, 0);
    m.affineConvertPointVector(local); // local x maps to o + xdir
    expectNear(local, {1, 1, 0});
}

SpCoord3 rowOf(const SpMat44& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The rotation part is orthonormal and right-handed (x × y = z) and column 3 is (0, 0, 0, 1).
void expectRightHandedFrame(const SpMat44& m)
{
    const SpCoord3 x = rowOf(m, 0), y = rowOf(m, 1), z = rowOf(m, 2);
    EXPECT_NEAR(x.length(), 1.0, 1e-12);
    EXPECT_NEAR(y.length(), 1.0, 1e-12);
    EXPECT_NEAR(z.length(), 1.0, 1e-12);
    expectNear(SpCoord3::vectorProduct(x, y), z, 1e-12);
    EXPECT_EQ(m.m[0][3], 0.0);
    EXPECT_EQ(m.m[1][3], 0.0);
    EXPECT_EQ(m.m[2][3], 0.0);
    EXPECT_EQ(m.m[3][3], 1.0);
}

// Plane frames for normals along each axis either way, nearly along z and of any length: the
// local-to-world frame puts local z on the unit normal, the world-to-local one takes the
// origin to 0 and origin + normal to the local z axis, and both are rigid.
TEST(SpMat44, PlaneFramesAreRigidForEveryNormal)
{
    const SpCoord3 normals[] = {{0, 0, 1},     {0, 0, -1},     {1, 0, 0}, {-1, 0, 0},   {0, 1, 0},     {0, -7, 0},
                                {1e-13, 0, 1}, {0, 1e-13, -1}, {1, 1, 1}, {1e-9, 0, 0}, {3e5, -2e5, 1}};
    const SpCoord3 origin(4, -5, 6);
    for (const SpCoord3& normal : normals) {
        SCOPED_TRACE(testing::Message() << normal.xcd() << ' ' << normal.ycd() << ' ' << normal.zcd());
        SpCoord3 unitNormal = normal;
        unitNormal.unit();

        SpMat44 toWorld;
        ASSERT_EQ(toWorld.projectionMatrix(origin, normal), 0);
        expectRightHandedFrame(toWorld);
        expectNear(rowOf(toWorld, 2), unitNormal, 1e-12);
        expectNear(rowOf(toWorld, 3), origin, 0.0);

        SpMat44 toLocal;
        SpCoord3 n = normal;
        EXPECT_EQ(toLocal.getPlaneMatrix(origin, n), 0);
        expectNear(n, unitNormal, 1e-15);
        SpCoord3 o = origin, tip = origin + unitNormal * 2.0, side = origin + SpCoord3(1, 2, 3);
        toLocal.affineConvertPointVector(o);
        toLocal.affineConvertPointVector(tip);
        toLocal.affineConvertPointVector(side);
        expectNear(o, {0, 0, 0}, 1e-12);
        expectNear(tip, {0, 0, 2}, 1e-12);
        EXPECT_NEAR(side.length(), std::sqrt(14.0), 1e-12); // lengths are kept
        // Its inverse is a frame too: the rotation part is the transpose of a rigid one.
        const SpMat44 back = SpMat44::inverse(toLocal, 1e-12);
        expectRightHandedFrame(back);
        expectNear(rowOf(back, 3), origin, 1e-12);
    }
}

// Three points in line (the second along the first, away from it or on it) give no frame and
// leave the matrix; a frame that is given keeps px on local +x and pp on the +y side.
TEST(SpMat44, ThreePointFramesRefuseCollinearPointsAndKeepTheirSides)
{
    struct Case {
        const char* name;
        SpCoord3 o, px, pp;
        bool made;
    };
    const Case cases[] = {
        {"along", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, false},
        {"opposite", {0, 0, 0}, {1, 0, 0}, {-5, 0, 0}, false},
        {"px on o", {1, 1, 1}, {1, 1, 1}, {2, 3, 4}, false},
        {"pp on o", {1, 1, 1}, {2, 3, 4}, {1, 1, 1}, false},
        {"all one point", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, false},
        {"pp on px", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, false},
        {"plain", {0, 0, 0}, {3, 0, 0}, {1, 2, 0}, true},
        {"below", {0, 0, 0}, {3, 0, 0}, {1, -2, 0}, true},
        {"upright", {1, 2, 3}, {1, 2, 8}, {1, -4, 5}, true},
        {"slender", {0, 0, 0}, {100, 0, 0}, {50, 1e-3, 0}, true},
    };
    const SpMat44 kept(SpCoord3(7, 8, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpMat44 m = kept;
        ASSERT_EQ(m.create3pMatrix(c.o, c.px, c.pp), c.made ? 1 : 0);
        if (!c.made) {
            EXPECT_EQ(m == kept, 1);
            continue;
        }
        SpCoord3 o = c.o, px = c.px, pp = c.pp;
        m.affineConvertPointVector(o);
        m.affineConvertPointVector(px);
        m.affineConvertPointVector(pp);
        expectNear(o, {0, 0, 0}, 1e-12);
        expectNear(px, {c.px.distance(c.o), 0, 0}, 1e-12);
        EXPECT_NEAR(pp.zcd(), 0.0, 1e-12);
        EXPECT_GT(pp.ycd(), 0.0);
        EXPECT_NEAR(pp.distance(o), c.pp.distance(c.o), 1e-12);
    }
}

// A singular transform (a flattening, a zero column, a projection onto a line) has no inverse:
// the member form keeps the matrix and the static form gives zeros; a small but regular scale
// inverts to within rounding.
TEST(SpMat44, SingularTransformsHaveNoInverse)
{
    SpMat44 flatten;
    flatten.createScaleMatrix(SpCoord3(1, 1, 1), SpCoord3(1, 1, 0));
    SpMat44 zeroColumn;
    zeroColumn.setData(0, 0, 0.0);
    zeroColumn.setData(1, 0, 0.0);
    SpMat44 ontoLine(0.0);
    ontoLine.setData(0, 0, 1.0);
    ontoLine.setData(1, 0, 2.0);
    for (const SpMat44& singular : {flatten, zeroColumn, ontoLine}) {
        SpMat44 m = singular;
        m.inverse(1e-12);
        EXPECT_EQ(m == singular, 1);
        const SpMat44 none = SpMat44::inverse(singular, 1e-12);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<const double*>(none)[i], 0.0);
    }
    SpMat44 small;
    small.createScaleMatrix(SpCoord3(3, -2, 1), 1e-6);
    const SpMat44 product = SpMat44::concat(small, SpMat44::inverse(small, 1e-12));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0 : 0.0, 1e-9);
    }
}

TEST(SpMat44, FrameOfTwoCrossingLines)
{
    SpMat44 m;
    const SpLine3 l1(SpCoord3(-1, 0, 0), SpCoord3(1, 0, 0));
    const SpLine3 l2(SpCoord3(0, -1, 0), SpCoord3(0, 1, 0));
    ASSERT_EQ(m.createLineAndLine(l1, SpCoord3(-0.5, 0, 0), l2, SpCoord3(0, 0.5, 0)), 0);
    // x towards the start of l1 (p1's side), l2's end on the +y side.
    expectNear(SpCoord3(m.m[0][0], m.m[0][1], m.m[0][2]), {-1, 0, 0});
    expectNear(SpCoord3(m.m[1][0], m.m[1][1], m.m[1][2]), {0, 1, 0});
    expectNear(SpCoord3(m.m[2][0], m.m[2][1], m.m[2][2]), {0, 0, -1});
    const SpMat44 kept = m;
    const SpLine3 parallel(SpCoord3(-1, 1, 0), SpCoord3(1, 1, 0));
    EXPECT_EQ(m.createLineAndLine(l1, SpCoord3(), parallel, SpCoord3()), -1);
    EXPECT_EQ(m == kept, 1);
}

// The three angles of a rotation rebuild it: turns by -ax, -ay, -az about x, y and z in that
// order give the matrix back, in the gimbal lock (y turned a quarter either way) as well. Angles
// within 7e-9 of a whole turn come back as 0, so the matrix is rebuilt to 1e-8.
TEST(SpMat44, RotateAnglesRebuildTheRotation)
{
    const double turns[][3] = {{0.3, 0.5, 0.7},     {1.2, -0.4, 2.0},     {3.0, 0.2, -2.5}, {0, 0, 0},
                               {0.1, kPi / 2, 0.2}, {0.4, -kPi / 2, 0.9}, {kPi, 0, kPi},    {-1e-9, 1e-9, 0}};
    for (const auto& t : turns) {
        SCOPED_TRACE(testing::Message() << t[0] << ' ' << t[1] << ' ' << t[2]);
        const SpMat44 m = SpMat44::concat(SpMat44::concat(SpMat44(t[0], 0), SpMat44(t[1], 1)), SpMat44(t[2], 2));
        SpAngle ax, ay, az;
        m.getRotateAngle(ax, ay, az);
        const SpMat44 back = SpMat44::concat(SpMat44::concat(SpMat44(-ax.radian(), 0), SpMat44(-ay.radian(), 1)),
                                             SpMat44(-az.radian(), 2));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(back.m[r][c], m.m[r][c], 1e-8) << r << ' ' << c;
        }
    }
}

TEST(SpMat44, RotateAnglesOfAPlainTurnAboutZ)
{
    SpAngle ax, ay, az;
    SpMat44(0.0, 2).getRotateAngle(ax, ay, az);
    EXPECT_NEAR(az.radian(), 0.0, 1e-12);
    SpMat44 turn;
    turn.createRotateMatrix(-0.5, 2); // m00 = cos, m01 = sin 0.5
    turn.getRotateAngle(ax, ay, az);
    EXPECT_NEAR(az.radian(), 0.5, 1e-12);
}

} // namespace
