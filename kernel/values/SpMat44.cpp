// The kernel's 4x4 transformation matrix.
#include "kernel/values/SpMat44.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmScalar.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// A point of the plane this near the origin (in the units of its coordinates: mm, or the unit
/// entries of a rotation) has no polar angle, and the caller chooses one: the point tolerance,
/// under which the direction of the point from the origin is rounding.
constexpr double kPolarOrigin = 1e-6;

// w fills the fourth column: 0 for an axis row, 1 for the origin row of an affine matrix.
void setRow(double (*m)[4], int row, const SpCoord3& v, double w)
{
    m[row][0] = v.xcd();
    m[row][1] = v.ycd();
    m[row][2] = v.zcd();
    m[row][3] = w;
}

SpCoord3 row(const double (*m)[4], int r)
{
    return {m[r][0], m[r][1], m[r][2]};
}

} // namespace

SpMat44::SpMat44()
{
    unit();
}

SpMat44::SpMat44(const double* v)
{
    copyMat(v);
}

SpMat44::SpMat44(double angle, int axis)
{
    createRotateMatrix(angle, axis);
}

SpMat44::SpMat44(double s)
{
    createScaleMatrix(s);
}

SpMat44::SpMat44(const SpCoord3& t)
{
    createMoveMatrix(t);
}

SpMat44& SpMat44::operator=(const double* v)
{
    copyMat(v);
    return *this;
}

void SpMat44::copyMat(const SpMat44& o)
{
    *this = o;
}

void SpMat44::copyMat(const double* v)
{
    std::copy(v, v + 16, &m[0][0]);
}

int SpMat44::operator==(const SpMat44& o) const
{
    return std::equal(&m[0][0], &m[0][0] + 16, &o.m[0][0]) ? 1 : 0;
}

int SpMat44::isUnit() const
{
    // The comparison has no tolerance: a rotation by 2 pi is not the unit matrix, because its
    // computed sine is about -2.4e-16 rather than 0.
    return *this == SpMat44() ? 1 : 0;
}

void SpMat44::unit()
{
    pm_matrix__identity4(&m[0][0]);
}

void SpMat44::setData(int r, int c, double v)
{
    m[r][c] = v;
}

void SpMat44::getMatrix(double* out) const
{
    std::copy(&m[0][0], &m[0][0] + 16, out);
}

void SpMat44::getMatrix(float* out) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>((&m[0][0])[i]);
}

void SpMat44::setOrigin(const SpCoord3& o)
{
    // The present m[3][3] is passed back in, so only the translation changes.
    setRow(m, 3, o, m[3][3]);
}

void SpMat44::getOrigin(SpCoord3& o) const
{
    o = row(m, 3);
}

void SpMat44::transformVector(const SpCoord3& v)
{
    m[3][0] += v.xcd();
    m[3][1] += v.ycd();
    m[3][2] += v.zcd();
}

void SpMat44::directionX(double* out) const
{
    std::copy(m[0], m[0] + 3, out);
}
void SpMat44::directionY(double* out) const
{
    std::copy(m[1], m[1] + 3, out);
}
void SpMat44::normalVector(double* out) const
{
    std::copy(m[2], m[2] + 3, out);
}

void SpMat44::makeFortMatrix(double* out) const
{
    // Element (r, c) lands at 4c + r, so the translation m[3][0..2] goes to out[3], out[7] and
    // out[11]. out must not be this matrix's storage, or elements would be overwritten before they
    // are read.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = m[r][c];
    }
}

void SpMat44::fortranToC(const double* in)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] = in[4 * c + r];
    }
}

void SpMat44::print() const
{
    std::printf("---- matrix 4x4 ----------------------------------\n");
    for (const auto& r : m)
        std::printf("%lf\t%lf\t%lf\t%lf\n", r[0], r[1], r[2], r[3]);
    std::printf("--------------------------------------------------\n");
}

void SpMat44::affineConvertPointVector(SpCoord3& p) const
{
    pm_matrix__transform_point(p, &m[0][0], p);
}

void SpMat44::affineConvertPointVector(double* xyz) const
{
    pm_matrix__transform_point(xyz, &m[0][0], xyz);
}

void SpMat44::affineConvertDirectionVector(SpCoord3& v) const
{
    pm_matrix__transform_vector(v, &m[0][0], v);
}

void SpMat44::affineConvertPointVector2d(SpCoord3& p) const
{
    affineConvertPointVector(p);
    // z is cleared after the full transformation, so the incoming z still contributes to x' and
    // y'.
    p.z() = 0.0;
}

void SpMat44::affineConvertPoint2d(const double* in, double* out) const
{
    // The full result goes to a local array, so out needs room for just two doubles, while in must
    // still hold three.
    double q[3];
    pm_matrix__transform_point(in, &m[0][0], q);
    out[0] = q[0];
    out[1] = q[1];
}

void SpMat44::affineConvertPoint2d(const float* in, double* out) const
{
    const double p[3] = {in[0], in[1], in[2]};
    affineConvertPoint2d(p, out);
}

void SpMat44::createRotateMatrix(double angle, int axis)
{
    // Starting from the identity lets each case write just its four elements. With axis 2 and a
    // quarter turn, (1,0,0) maps to (0,-1,0), the opposite sense to the overload that takes a
    // point and an axis.
    unit();
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 0:
        m[1][1] = c, m[1][2] = -s, m[2][1] = s, m[2][2] = c;
        break;
    case 1:
        m[0][0] = c, m[0][2] = s, m[2][0] = -s, m[2][2] = c;
        break;
    case 2:
        m[0][0] = c, m[0][1] = -s, m[1][0] = s, m[1][1] = c;
        break;
    default:
        break; // any other axis leaves the identity
    }
}

void SpMat44::createRotateMatrix(const SpCoord3& point, const SpCoord3& axis, const SpAngle& angle)
{
    double column[16];
    pm_matrix__rotation_about_axis(point, axis, angle.radian(), column);
    // The numeric layer delivers the matrix column by column; copying it straight into m would
    // store the transpose.
    fortranToC(column);
}

void SpMat44::createScaleMatrix(double s)
{
    unit();
    m[0][0] = m[1][1] = m[2][2] = s;
}

void SpMat44::createScaleMatrix(const SpCoord3& c, const SpCoord3& s)
{
    unit();
    m[0][0] = s.xcd();
    m[1][1] = s.ycd();
    m[2][2] = s.zcd();
    // This translation keeps c fixed: with c = 10 and s = 2 it is -10, so x = 10 maps to 20 - 10 =
    // 10 and x = 12 maps to 14.
    m[3][0] = c.xcd() - c.xcd() * s.xcd();
    m[3][1] = c.ycd() - c.ycd() * s.ycd();
    m[3][2] = c.zcd() - c.zcd() * s.zcd();
}

void SpMat44::createScaleMatrix(const SpCoord3& c, const double& s)
{
    createScaleMatrix(c, SpCoord3(s, s, s));
}

void SpMat44::createMoveMatrix(const SpCoord3& t)
{
    unit();
    setRow(m, 3, t, 1.0);
}

void SpMat44::createMirrorMatrix(const SpCoord3& point, const SpCoord3& normal)
{
    double column[16];
    pm_matrix__mirror_plane(point, normal, column);
    fortranToC(column);
}

int SpMat44::create3pMatrix(const SpCoord3& o, const SpCoord3& px, const SpCoord3& pp)
{
    const SpCoord3 b = px - o;
    const SpCoord3 c = pp - o;
    // The normal vanishes when the three points are in line or px or pp coincides with o. The test
    // must precede getPlaneMatrix, which overwrites this matrix. The order b, c puts pp on the
    // positive y side.
    SpCoord3 n = SpCoord3::vectorProduct(b, c);
    if (n.isZero(kPmPointTol))
        return 0;
    getPlaneMatrix(o, n);
    // px - o is perpendicular to n, so px has local z = 0 and, once normalised, q holds the cosine
    // and sine of its angle to the local x axis.
    SpCoord3 q = px;
    affineConvertPointVector(q);
    q.unit();
    // Turn the local direction of px onto the local +x axis.
    SpMat44 r;
    // With q = (0.6, 0.8) the row-vector product gives x' = 0.36 + 0.64 = 1 and y' = -0.48 + 0.48
    // = 0.
    r.m[0][0] = q.xcd();
    r.m[0][1] = -q.ycd();
    r.m[1][0] = q.ycd();
    r.m[1][1] = q.xcd();
    // The turn is multiplied on the right so that it applies after the world-to-local step.
    concat(r);
    return 1;
}

int SpMat44::createZAndXMatrix(const SpCoord3& o, SpCoord3& z, const SpCoord3& xdir)
{
    if (z.isZero(kPmPointTol))
        return 0;
    z.unit();
    SpMat44 frame;
    frame.setFrame(z, o);
    // Turn the frame in its plane so that its x axis points along the in-plane part of xdir;
    // an xdir along z keeps the frame's own x axis.
    const SpCoord3 x0 = row(frame.m, 0);
    const SpCoord3 y0 = row(frame.m, 1);
    // These are the components of xdir along the two in-plane axes; its part along z drops out.
    SpCoord3 q(xdir.scalarProduct(x0), xdir.scalarProduct(y0), 0.0);
    if (q.unit() > 0.0) {
        const SpCoord3 x = x0 * q.xcd() + y0 * q.ycd();
        // z is a unit vector by now, so z cross x is one too and the frame stays right-handed.
        // Rows 2 and 3 remain as setFrame made them.
        const SpCoord3 y = SpCoord3::vectorProduct(z, x);
        setRow(frame.m, 0, x, 0.0);
        setRow(frame.m, 1, y, 0.0);
    }
    *this = frame;
    return 1;
}

int SpMat44::projectionMatrix(const SpCoord3& o, const SpCoord3& n)
{
    // The negated comparison also turns away a length that is NaN.
    if (!(n.length() > 0.0))
        return -1;
    double frame[16];
    pm_matrix__normal_frame(o.xcd(), o.ycd(), o.zcd(), n.xcd(), n.ycd(), n.zcd(), frame);
    // This frame is taken over row by row without conversion, unlike the pm_frame results, which
    // pass through fortranToC.
    copyMat(frame);
    return 0;
}

int SpMat44::getZXaxisSpecified(const SpCoord3& o, const SpCoord3& z, const SpCoord3& x)
{
    // Only y is computed and normalised, so the frame is orthonormal just when x and z arrive as
    // perpendicular unit vectors.
    SpCoord3 y = SpCoord3::vectorProduct(z, x);
    y.unit();
    setRow(m, 0, x, 0.0);
    setRow(m, 1, y, 0.0);
    setRow(m, 2, z, 0.0);
    setRow(m, 3, o, 1.0);
    return 0;
}

int SpMat44::getPlaneMatrix(const SpCoord3& o, SpCoord3& n)
{
    n.unit();
    double frame[16], inverse[16];
    pm_frame__from_normal(n, o, frame);
    // The frame by itself maps local to world, which is what setFrame stores; here its inverse is
    // stored instead.
    pm_frame__inverse(frame, o, inverse);
    fortranToC(inverse);
    return 0;
}

void SpMat44::setFrame(SpCoord3& z, const SpCoord3& origin)
{
    z.unit();
    double frame[16];
    pm_frame__from_normal(z, origin, frame);
    fortranToC(frame);
}

void SpMat44::getXaxisFromZaxis(SpCoord3& z, SpCoord3& x)
{
    SpAngle::getXaxisFromNormalVector(z, x);
}

namespace {

enum class FrameFlip { None, ZAxis, YAxis };

// Moves the frame held in m by t, optionally reversing one axis, and re-normalises the axes.
void moveFrame(double (*m)[4], const SpMat44* t, FrameFlip flip)
{
    // All four rows are copied and converted before any is written back, so t may be the very
    // matrix being moved.
    SpCoord3 o = row(m, 3);
    SpCoord3 x = row(m, 0), y = row(m, 1), z = row(m, 2);
    t->affineConvertPointVector(o);
    t->affineConvertDirectionVector(x);
    t->affineConvertDirectionVector(y);
    t->affineConvertDirectionVector(z);
    // A mirroring t turns a right-handed frame into a left-handed one; reversing a single axis
    // restores the handedness.
    if (flip == FrameFlip::ZAxis)
        z.directionInvert();
    if (flip == FrameFlip::YAxis)
        y.directionInvert();
    // Normalising removes the scale of t from the axes but not from the origin: a scaling by 2
    // doubles the origin's coordinates and leaves the axes at length 1.
    x.unit();
    y.unit();
    z.unit();
    setRow(m, 0, x, 0.0);
    setRow(m, 1, y, 0.0);
    setRow(m, 2, z, 0.0);
    setRow(m, 3, o, 1.0);
}

} // namespace

SpMat44& SpMat44::transformUnit(const SpMat44* t)
{
    moveFrame(m, t, FrameFlip::None);
    return *this;
}

SpMat44& SpMat44::transformUnitMirror(const SpMat44* t, int which)
{
    moveFrame(m, t, which == 1 ? FrameFlip::ZAxis : FrameFlip::YAxis);
    return *this;
}

SpMat44& SpMat44::concat(const SpMat44& b)
{
    *this = concat(*this, b);
    return *this;
}

SpMat44 SpMat44::concat(const SpMat44& a, const SpMat44& b)
{
    // The product is built in a separate matrix, so a and b may be the same object, and the member
    // form can assign the result to its own left operand.
    SpMat44 c;
    sp_mat__multiply(&a.m[0][0], 4, 4, &b.m[0][0], 4, &c.m[0][0]);
    return c;
}

SpMat44& SpMat44::inverse(double tol)
{
    double work[16], inv[16];
    getMatrix(work);
    // The work copy is what gets destroyed. On failure this matrix keeps its old values, whereas
    // the static form returns zeros.
    if (sp_mat__invert(work, 4, tol, inv) == 0)
        copyMat(inv);
    return *this;
}

SpMat44 SpMat44::inverse(const SpMat44& a, double tol)
{
    double work[16], inv[16];
    a.getMatrix(work);
    if (sp_mat__invert(work, 4, tol, inv) != 0)
        std::fill(inv, inv + 16, 0.0);
    return SpMat44(inv);
}

void SpMat44::getRotateAngle(SpAngle& ax, SpAngle& ay, SpAngle& az) const
{
    double rho = 0.0, theta = 0.0;
    // An x axis along z has no angle in the xy plane, so az is set to 0 and ax takes up the whole
    // turn.
    if (Racnvp(m[0][0], m[0][1], rho, theta) != 0)
        rho = theta = 0.0;
    az = theta;
    double theta2 = 0.0;
    if (Racnvp(rho, m[0][2], rho, theta2) != 0)
        theta2 = 0.0;
    double phi = -theta2;
    // An angle near 0 becomes about 2 pi: for the identity matrix theta2 is 0 and phi ends as 2
    // pi.
    if (std::fabs(phi) < SpAngle::kEqualTolerance)
        phi += SpAngle::kTwoPi;
    ay = phi;
    const double c3 = std::cos(az.radian()), s3 = std::sin(az.radian());
    const double c2 = std::cos(ay.radian()), s2 = std::sin(ay.radian());
    const double rz[9] = {c3, s3, 0, -s3, c3, 0, 0, 0, 1};
    const double ry[9] = {c2, 0, -s2, 0, 1, 0, s2, 0, c2};
    double c[9];
    // The rows of ry times rz are the axes after the az and ay turns. Expressed in them, the y
    // axis of a rigid frame has no first component, and its polar angle in the other two is ax.
    sp_mat__multiply(ry, 3, 3, rz, 3, c);
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = c[3 * i] * m[1][0] + c[3 * i + 1] * m[1][1] + c[3 * i + 2] * m[1][2];
    double r1 = 0.0, theta1 = 0.0;
    if (Racnvp(v[1], v[2], r1, theta1) != 0)
        theta1 = 0.0;
    ax = theta1;
}

int SpMat44::Racnvp(double a, double b, double& r, double& theta)
{
    const double rr = std::sqrt(a * a + b * b);
    // r is written even when the result is 1; theta is not, so the callers set their own value.
    r = rr;
    if (std::fabs(rr) < kPolarOrigin)
        return 1;
    // The arc cosine covers 0 to pi, and the sign of b selects the other half: a = 0, b = -1 gives
    // pi/2, then 3 pi/2.
    double t = safe_acos(a / rr);
    if (b < 0.0)
        t = SpAngle::kTwoPi - t;
    // An angle just short of a full turn becomes 0, so rounding around the positive a axis does
    // not make the result jump between 0 and almost 2 pi.
    if (std::fabs(SpAngle::kTwoPi - t) < kNumAngleSnapRad)
        t = 0.0;
    theta = t;
    return 0;
}

void sp_mat__multiply(const double* a, int m, int n, const double* b, int k, double* c)
{
    pm_matrix__multiply(a, m, n, b, k, c);
}

int sp_mat__invert(double* a, int n, double tol, double* inv)
{
    return pm_matrix__invert(a, n, tol, inv);
}
