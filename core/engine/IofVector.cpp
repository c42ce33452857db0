// Vector helpers shared by the whole kernel, with its fixed tolerances.
#include "core/engine/IofVector.h"

#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// None: the cross product of two line directions (the sine of their angle for unit ones).
// Below this the lines are parallel: their crossing would lie beyond any model by 1e14 mm.
constexpr double kParallelCross = 1e-14;
// None: below this the lines are so nearly parallel that the crossing is checked from the
// second line too (kSamePointMm apart at most), since rounding moves it along them.
constexpr double kNearParallelCross = 1e-10;
// mm: a line this close outside a circle, or inside it, touches it in one point; it keeps the
// tangent case from giving two points of the same place by rounding.
constexpr double kTangentMm = 1e-12;
// mm: two crossings of a line with a circle this close are one (a twentieth of the tightest
// bound a path keeps: the chord between them carries no direction a path could use).
constexpr double kOneCrossingMm = 0.0001;
// None: a line whose unit direction meets a plane's normal this nearly square is parallel to
// it; the crossing would lie 1e10 times the line's offset away.
constexpr double kParallelDot = 1e-10;
} // namespace

void IofCross3d(const double a[3], const double b[3], double c[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    c[0] = x;
    c[1] = y;
    c[2] = z;
}

static double unitize3(double v[3], double threshold)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > threshold) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
    return len;
}

static double unitize2(double v[2], double threshold)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len > threshold) {
        v[0] /= len;
        v[1] /= len;
    }
    return len;
}

double IofUnitize3d(double v[3])
{
    return unitize3(v, ioftol::kUnitLengthMm);
}
double IofUnitize2d(double v[2])
{
    return unitize2(v, ioftol::kUnitLengthMm);
}
double IofUnitize3dCoarse(double v[3])
{
    return unitize3(v, ioftol::kShortMm);
}
double IofUnitize2dCoarse(double v[2])
{
    return unitize2(v, ioftol::kShortMm);
}

double IofUnitize2dTo(const double v[2], double out[2])
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len > ioftol::kUnitLengthMm) {
        out[0] = v[0] / len;
        out[1] = v[1] / len;
    }
    return len;
}

void IofPlaneFromNormal(const double n[3], const double p[3], double plane[4])
{
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
}

bool IofTriangleNormal(const double p1[3], const double p2[3], const double p3[3], double n[3])
{
    const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    IofCross3d(a, b, n);
    return IofUnitize3d(n) > ioftol::kShortMm;
}

void IofMidPoint2d(const double a[2], const double b[2], double m[2])
{
    m[0] = (a[0] + b[0]) / 2.0;
    m[1] = (a[1] + b[1]) / 2.0;
}

int IofIntersectLines2d(const double P[2], const double D[2], const double Q[2], const double E[2], double out[2])
{
    const double cross = D[0] * E[1] - D[1] * E[0];
    if (std::fabs(cross) < kParallelCross)
        return -1;
    const double wx = Q[0] - P[0];
    const double wy = Q[1] - P[1];
    const double t = (wx * E[1] - wy * E[0]) / cross;
    const double x = P[0] + t * D[0];
    const double y = P[1] + t * D[1];
    if (std::fabs(cross) < kNearParallelCross) {
        // Nearly parallel: the point must come out the same from the second line.
        const double s = (wx * D[1] - wy * D[0]) / cross;
        const double x2 = Q[0] + s * E[0];
        const double y2 = Q[1] + s * E[1];
        if (std::fabs(x - x2) > ioftol::kSamePointMm || std::fabs(y - y2) > ioftol::kSamePointMm)
            return -1;
    }
    out[0] = x;
    out[1] = y;
    return 1;
}

int IofLineCircle2d(const double P[2], const double D[2], const double C[2], double r, double out1[2], double out2[2])
{
    const double t = (C[0] - P[0]) * D[0] + (C[1] - P[1]) * D[1];
    const double F[2] = {P[0] + t * D[0], P[1] + t * D[1]};
    double fc[2] = {F[0] - C[0], F[1] - C[1]};
    const double f = std::sqrt(fc[0] * fc[0] + fc[1] * fc[1]);
    if (r - f < -ioftol::kSamePointMm)
        return 0;
    if (r - f < kTangentMm) {
        if (f > ioftol::kUnitLengthMm) {
            fc[0] /= f;
            fc[1] /= f;
        }
        out1[0] = C[0] + r * fc[0];
        out1[1] = C[1] + r * fc[1];
        return 1;
    }
    const double h = std::sqrt(r * r - f * f);
    out1[0] = F[0] - h * D[0];
    out1[1] = F[1] - h * D[1];
    out2[0] = F[0] + h * D[0];
    out2[1] = F[1] + h * D[1];
    return 2.0 * h < kOneCrossingMm ? 1 : 2;
}

bool IofLinePlane(const double D[3], const double P[3], const double plane[4], double out[3])
{
    const double dn = D[0] * plane[0] + D[1] * plane[1] + D[2] * plane[2];
    if (std::fabs(dn) < kParallelDot)
        return false;
    const double t = -(plane[0] * P[0] + plane[1] * P[1] + plane[2] * P[2] + plane[3]) / dn;
    out[0] = P[0] + t * D[0];
    out[1] = P[1] + t * D[1];
    out[2] = P[2] + t * D[2];
    return true;
}

void IofPointsBox(const double (*points)[3], int count, double margin, double box[6])
{
    for (int k = 0; k < 3; ++k) {
        box[k] = 1e30;
        box[k + 3] = -1e30;
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], points[i][k]);
            box[k + 3] = std::max(box[k + 3], points[i][k]);
        }
    }
    if (margin != 0.0) {
        for (int k = 0; k < 3; ++k) {
            box[k] -= margin;
            box[k + 3] += margin;
        }
    }
}

double IofVectorAngle2d(const double u[2], const double v[2])
{
    const double c = u[0] * v[0] + u[1] * v[1];
    const double s = std::fabs(u[0] * v[1] - u[1] * v[0]);
    if (c <= -1.0)
        return std::numbers::pi - std::asin(std::min(s, 1.0));
    if (c >= 1.0)
        return std::asin(std::min(s, 1.0));
    return std::acos(c);
}

double IofVectorAngle3d(const double u[3], const double v[3])
{
    const double c = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    if (c <= -1.0 || c >= 1.0) {
        double w[3];
        IofCross3d(u, v, w);
        const double s = std::min(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), 1.0);
        return c >= 1.0 ? std::asin(s) : std::numbers::pi - std::asin(s);
    }
    return std::acos(c);
}

double IofVectorAngleAround(const double u[3], const double v[3], const double axis[3])
{
    const double a = IofVectorAngle3d(u, v);
    double w[3];
    IofCross3d(u, v, w);
    if (w[0] * axis[0] + w[1] * axis[1] + w[2] * axis[2] < 0.0)
        return 2.0 * std::numbers::pi - a;
    return a;
}

double IofDirectionAngle2d(double x, double y)
{
    double a;
    if (x >= 1.0 || x <= -1.0) {
        const double s = std::asin(std::clamp(y, -1.0, 1.0));
        a = x > 0 ? s : std::numbers::pi - s;
    } else {
        a = std::acos(x);
        if (y < 0.0)
            a = 2.0 * std::numbers::pi - a;
    }
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    if (a >= 2.0 * std::numbers::pi)
        a -= 2.0 * std::numbers::pi;
    return a;
}
