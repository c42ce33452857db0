// Transform composition, the frame builders, inverses and the matrix forms of files and OpenGL.
#include "math/TPMTrsf.h"

#include "math/TPMAnimTrsf.h"
#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

using tavmath::kEqualTol;

void TPMTrsf::ViewFront()
{
    *this = TPMTrsf(TPMVec3D(1, 0, 0), TPMVec3D(0, 0, -1), TPMVec3D(0, 1, 0), TPMVec3D());
}

void TPMTrsf::ViewRight()
{
    *this = TPMTrsf(TPMVec3D(0, 0, 1), TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0), TPMVec3D());
}

void TPMTrsf::ViewIso()
{
    // The stored iso view: these six-digit values are what saved views were written with.
    *this = TPMTrsf(TPMVec3D(0.544677, -0.362249, 0.756375), TPMVec3D(0.838644, 0.233635, -0.492026),
                    TPMVec3D(0.00152, 0.902324, 0.431054), TPMVec3D());
}

bool TPMTrsf::IsEqualUnit() const
{
    const TPMTrsf unit;
    return X.IsEqual(unit.X, kEqualTol) && Y.IsEqual(unit.Y, kEqualTol) && Z.IsEqual(unit.Z, kEqualTol) &&
           origin.IsEqual(TPMVec3D(), kEqualTol);
}

TPMTrsf TPMTrsf::operator*(const TPMTrsf& t) const
{
    return TPMTrsf(mapDirection(t.X), mapDirection(t.Y), mapDirection(t.Z), GetTransformPoint(t.origin));
}

TPMTrsf TPMTrsf::operator*=(const TPMTrsf& t)
{
    *this = *this * t;
    return *this;
}

void TPMTrsf::Scale(double s)
{
    X *= s;
    Y *= s;
    Z *= s;
}

void TPMTrsf::Scale(double s, const TPMVec3D& c)
{
    Scale(s, s, s, c);
}

void TPMTrsf::Scale(double sx, double sy, double sz, const TPMVec3D& c)
{
    Translate(c);
    X *= sx;
    Y *= sy;
    Z *= sz;
    Translate(-c);
}

void TPMTrsf::MakeXYMirror(double z0)
{
    origin = Z * (2.0 * z0);
    Z = -Z;
}

void TPMTrsf::MakeYZMirror(double x0)
{
    origin = X * (2.0 * x0);
    X = -X;
}

void TPMTrsf::MakeZXMirror(double y0)
{
    origin = Y * (2.0 * y0);
    Y = -Y;
}

bool TPMTrsf::MakeRotate(const TPMVec3D& axis, double angle)
{
    if (std::fabs(angle) < kEqualTol) {
        Unit();
        return true;
    }
    TPMVec3D a;
    if (!axis.GetUnitVec(a))
        return false;
    // Rodrigues' rotation, written column by column.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    X.Set(c + t * a.x * a.x, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y);
    Y.Set(t * a.x * a.y - s * a.z, c + t * a.y * a.y, t * a.y * a.z + s * a.x);
    Z.Set(t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, c + t * a.z * a.z);
    return true;
}

bool TPMTrsf::MakeRotate(const TPMVec3D& axis, double angle, const TPMVec3D& p)
{
    if (!MakeRotate(axis, angle))
        return false;
    // Rotating about p: p must stay where it is, so origin = p - R p.
    origin = p - mapDirection(p);
    return true;
}

bool TPMTrsf::MakeUxUy(const TPMVec3D& ux, const TPMVec3D& uy, const TPMVec3D& o)
{
    X = ux;
    if (!X.Normalize())
        return false;
    Z = X.Cross(uy);
    if (!Z.Normalize())
        return false;
    Y = Z.Cross(X);
    (void)Y.Normalize();
    origin = o;
    return true;
}

bool TPMTrsf::MakeNor(const TPMVec3D& n, const TPMVec3D& o)
{
    Z = n;
    if (!Z.Normalize())
        return false;
    // An auxiliary direction away from Z: y near the poles, otherwise the z pole on Z's side.
    TPMVec3D h;
    if (1.0 - Z.z <= kEqualTol)
        h.Set(0.0, 1.0, 0.0);
    else if (Z.z + 1.0 <= kEqualTol)
        h.Set(0.0, -1.0, 0.0);
    else if (Z.z >= 0.0)
        h.Set(0.0, 0.0, 1.0);
    else
        h.Set(0.0, 0.0, -1.0);
    X = h.Cross(Z);
    (void)X.Normalize();
    Y = Z.Cross(X);
    (void)Y.Normalize();
    origin = o;
    return true;
}

void TPMTrsf::MakeToolBC(double b, double c)
{
    // A turn by beta about y followed by the turn about z that maps x to (-cos g, sin g, 0).
    const double beta = -tavmath::degToRad(b);
    const double gamma = -tavmath::degToRad(c);
    const double cb = std::cos(beta);
    const double sb = std::sin(beta);
    const double cg = std::cos(gamma);
    const double sg = std::sin(gamma);
    X.Set(-cb * cg, cb * sg, -sb);
    Y.Set(-sg, -cg, 0.0);
    Z.Set(-sb * cg, sb * sg, cb);
    origin.SetZero();
}

void TPMTrsf::VirtualInverse()
{
    const TPMTrsf old = *this;
    X.Set(old.X.x, old.Y.x, old.Z.x);
    Y.Set(old.X.y, old.Y.y, old.Z.y);
    Z.Set(old.X.z, old.Y.z, old.Z.z);
    origin.Set(-old.X.Dot(old.origin), -old.Y.Dot(old.origin), -old.Z.Dot(old.origin));
}

void TPMTrsf::Inverse33()
{
    // M has the columns X, Y, Z; M^-1 = adj(M) / det(M), the adjugate being the transposed
    // cofactor matrix. With columns a, b, c the rows of M^-1 are (b x c, c x a, a x b) / det.
    const TPMVec3D r0 = Y.Cross(Z);
    const TPMVec3D r1 = Z.Cross(X);
    const TPMVec3D r2 = X.Cross(Y);
    const double det = X.Dot(r0);
    const double inv = 1.0 / det;
    X.Set(r0.x * inv, r1.x * inv, r2.x * inv);
    Y.Set(r0.y * inv, r1.y * inv, r2.y * inv);
    Z.Set(r0.z * inv, r1.z * inv, r2.z * inv);
    origin.SetZero();
}

void TPMTrsf::GetOpenGLMatrix(double m[16]) const
{
    const TPMVec3D* columns[4] = {&X, &Y, &Z, &origin};
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = columns[c]->x;
        m[c * 4 + 1] = columns[c]->y;
        m[c * 4 + 2] = columns[c]->z;
        m[c * 4 + 3] = c == 3 ? 1.0 : 0.0;
    }
}

void TPMTrsf::GetOpenGLMatrix(float m[16]) const
{
    double d[16];
    GetOpenGLMatrix(d);
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(d[i]);
}

void TPMTrsf::SetOpenGLMatrix(const double m[16])
{
    TPMVec3D* columns[4] = {&X, &Y, &Z, &origin};
    for (int c = 0; c < 4; ++c) {
        columns[c]->Set(m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2]);
        const double w = m[c * 4 + 3];
        if (std::fabs(w) >= kEqualTol)
            *columns[c] /= w;
    }
}

void TPMTrsf::SetMatrix(const double m[16])
{
    TPMVec3D* columns[4] = {&X, &Y, &Z, &origin};
    for (int c = 0; c < 4; ++c)
        columns[c]->Set(m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2]);
}

double TPMTrsf::GetArrayValue(int row, int col) const
{
    if (row == 3)
        return col >= 3 ? 1.0 : 0.0;
    switch (col) {
    case 0:
        return X[row];
    case 1:
        return Y[row];
    case 2:
        return Z[row];
    default:
        return 0.0;
    }
}

void TPMTrsf::GetYCLMatrix(double m[12]) const
{
    m[0] = X.x;
    m[1] = X.y;
    m[2] = X.z;
    m[3] = origin.x;
    m[4] = Y.x;
    m[5] = Y.y;
    m[6] = Y.z;
    m[7] = origin.y;
    // The cutter-location files have always carried the tool axis at float precision.
    m[8] = static_cast<double>(static_cast<float>(Z.x));
    m[9] = static_cast<double>(static_cast<float>(Z.y));
    m[10] = static_cast<double>(static_cast<float>(Z.z));
    m[11] = origin.z;
}

void TPMTrsf::SetYCLMatrix(const double m[12])
{
    X.Set(m[0], m[1], m[2]);
    origin.x = m[3];
    Y.Set(m[4], m[5], m[6]);
    origin.y = m[7];
    Z.Set(m[8], m[9], m[10]);
    origin.z = m[11];
}

void TPMTrsf::CalcAnimTrsf(const TPMTrsf& target, TPMAnimTrsf& anim, int count) const
{
    anim.frames.clear();
    if (count > 0) {
        // Straight-line steps of the X axis, Y axis and origin; Z follows from the frame.
        const TPMVec3D* from[3] = {&X, &Y, &origin};
        const TPMVec3D* to[3] = {&target.X, &target.Y, &target.origin};
        TPMVec3D dir[3];
        double step[3];
        for (int k = 0; k < 3; ++k) {
            dir[k] = *to[k] - *from[k];
            const double len = dir[k].Length();
            step[k] = len / count;
            if (len > 0.0)
                dir[k] /= len;
        }
        for (int i = 0; i < count; ++i) {
            TPMVec3D x = X + dir[0] * (i * step[0]);
            const TPMVec3D y = Y + dir[1] * (i * step[1]);
            const TPMVec3D o = origin + dir[2] * (i * step[2]);
            (void)x.Normalize();
            TPMTrsf frame;
            (void)frame.MakeUxUy(x, y, o);
            anim.frames.push_back(frame);
        }
    }
    anim.frames.push_back(target);
}

void TPMTrsf::CalcAnimTrsf(const TPMTrsf& target, TPMAnimTrsf& anim, double step) const
{
    const double n = std::max({(target.X - X).Length(), (target.Y - Y).Length(), (target.Z - Z).Length()});
    const int count = static_cast<int>(std::ceil(n / step)) + 1;
    CalcAnimTrsf(target, anim, count);
}
