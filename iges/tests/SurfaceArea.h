// Area and volume of a trimmed patch set, for the tests and the benchmark: by Green's theorem
// in the unit parameter square, each loop contributes the integral of F dw, where F(u, w) is
// the integral of the integrand from 0 to u along w (Gauss-Legendre on every knot span).
#pragma once

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"

#include <cmath>
#include <functional>

namespace igestest {

inline constexpr double kGaussX[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                      -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                      0.7966664774136267,  0.9602898564975363};
inline constexpr double kGaussW[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066678789763, 0.3626837833783620,
                                      0.3626837833783620, 0.3137066678789763, 0.2223810344533745, 0.1012285362903763};

/// Integrand at (u, w): |Su x Sw| for the area, P . (Su x Sw) / 3 for the volume.
using PatchIntegrand = std::function<double(const SgBezierSurface&, double, double)>;

inline double areaElement(const SgBezierSurface& s, double u, double w)
{
    double d[12];
    s.get_differential_vectorsp(u, w, d, 1, 1);
    const double* su = d + 6;
    const double* sw = d + 3;
    const double n[3] = {su[1] * sw[2] - su[2] * sw[1], su[2] * sw[0] - su[0] * sw[2], su[0] * sw[1] - su[1] * sw[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

inline double volumeElement(const SgBezierSurface& s, double u, double w)
{
    double d[12];
    s.get_differential_vectorsp(u, w, d, 1, 1);
    const double* p = d;
    const double* su = d + 6;
    const double* sw = d + 3;
    const double n[3] = {su[1] * sw[2] - su[2] * sw[1], su[2] * sw[0] - su[0] * sw[2], su[0] * sw[1] - su[1] * sw[0]};
    return (p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / 3.0;
}

/// The integral of f from u = 0 to u along the line w.
inline double integralAlongU(const SgBezierSurface& s, const PatchIntegrand& f, double u, double w)
{
    const double* k = const_cast<SgBezierSurface&>(s).getuknotp();
    double sum = 0.0;
    for (int i = 0; i < s.getnpu(); ++i) {
        const double a = k[i], b = std::min(k[i + 1], u);
        if (b <= a)
            break;
        for (int g = 0; g < 8; ++g)
            sum += 0.5 * (b - a) * kGaussW[g] * f(s, 0.5 * (a + b) + 0.5 * (b - a) * kGaussX[g], w);
    }
    return sum;
}

/// The integral of F dw around one loop in the unit square.
inline double loopIntegral(const SgBezierSurface& s, const PatchIntegrand& f, const SgLoop& loop)
{
    double sum = 0.0;
    for (SgList_Cell* c = loop.contourList()->getTop(); c; c = c->next()) {
        const auto* curve = static_cast<const SgBezierCurve*>(c->item());
        const int nc = curve->getnc();
        for (int seg = 0; seg < curve->getns(); ++seg) {
            const double* pts = curve->getcvp() + seg * nc * 3;
            for (int piece = 0; piece < 2; ++piece)
                for (int g = 0; g < 8; ++g) {
                    const double t = (piece + 0.5 + 0.5 * kGaussX[g]) / 2.0;
                    // Point and derivative by de Casteljau on the control points.
                    double p[16][3], q[16][3];
                    for (int i = 0; i < nc; ++i)
                        for (int d = 0; d < 3; ++d)
                            p[i][d] = pts[i * 3 + d];
                    for (int i = 0; i + 1 < nc; ++i)
                        for (int d = 0; d < 3; ++d)
                            q[i][d] = (nc - 1) * (p[i + 1][d] - p[i][d]);
                    for (int level = nc - 1; level > 0; --level)
                        for (int i = 0; i < level; ++i)
                            for (int d = 0; d < 3; ++d)
                                p[i][d] = (1 - t) * p[i][d] + t * p[i + 1][d];
                    for (int level = nc - 2; level > 0; --level)
                        for (int i = 0; i < level; ++i)
                            for (int d = 0; d < 3; ++d)
                                q[i][d] = (1 - t) * q[i][d] + t * q[i + 1][d];
                    const double dw = nc > 1 ? q[0][1] : 0.0;
                    sum += kGaussW[g] / 4.0 * integralAlongU(s, f, p[0][0], p[0][1]) * dw;
                }
        }
    }
    return sum;
}

/// The integral over the region of a face in parameter space: outer loop counter-clockwise,
/// inner loops clockwise.
inline double faceIntegral(const SgBezierSurface& s, const PatchIntegrand& f, SgList* loops)
{
    double sum = 0.0;
    for (SgList_Cell* c = loops->getTop(); c; c = c->next())
        sum += loopIntegral(s, f, *static_cast<SgLoop*>(c->item()));
    return sum;
}

} // namespace igestest
