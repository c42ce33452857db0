// Offset patch sets: every patch cut into (nu - 1) x (nw - 1) sub-patches, each interpolating
// offset points on a uniform grid, joints made equal from the flatter side.
#include "iges/base/PmBezier.h"
#include "iges/convert/SgBezierSurface.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace igespm;

namespace {

// Builds a new patch set at a given distance from this one, measured along the surface normal.
// offset cuts each patch in uniform steps, loads one piece at a time into a scratch surface and
// samples it on an nu x nw grid. tangent supplies the two directions whose cross product is the
// normal, even where a plain first derivative vanishes. The shifted samples are interpolated to
// control points, and a last pass over the finished result works on the joints between
// neighbouring pieces. A missing normal or a failed interpolation gives null, not a partial
// surface.
constexpr double kNullSquared = 1e-12;

// The first derivative (1, k) (or (k, 1)) that is not null, as a unit vector; false when none.
bool tangent(const SgBezierSurface& one, double s, double t, bool alongU, double* out)
{
    // The loop raises the derivative order in the other direction, which has n control points.
    // From order n on, the derivatives of a polynomial vanish, so k can stop at n - 1.
    const int n = alongU ? one.getnw() : one.getnu();
    for (int k = 0; k < n; ++k) {
        double v[3];
        if (alongU)
            SgBezierSurface::pm_patch_surface__get_a_differential_vector(&one, s, t, v, 1, k);
        else
            SgBezierSurface::pm_patch_surface__get_a_differential_vector(&one, s, t, v, k, 1);
        if (pm_vector__dot_product(v, v) > kNullSquared) {
            const double across = alongU ? t : s;
            // A mixed derivative stands in where an edge has shrunk to a point. Near t = 1 the u
            // derivative is about (t - 1) times the mixed one, so for k = 1 the sign is turned to
            // agree with the surface just inside. Near t = 0 the factor is t, and the vector stays
            // as it is.
            if (k > 0 && across >= 0.5)
                for (double& c : v)
                    c = -c;
            pm_vector__normalize(v);
            pm_vector__copy(v, out);
            return true;
        }
    }
    return false;
}

} // namespace

SgBezierSurface* SgBezierSurface::offset(double distance, double) const
{
    if (!isEvaluable() || nu < 2 || nw < 2)
        return nullptr;
    // With nu = 4 and npu = 2 this gives su = 3 and npu2 = 6. An order below 2 would make su or sw
    // zero and break the divisions below, hence the test above.
    const int su = nu - 1, sw = nw - 1;
    const int npu2 = su * npu, npw2 = sw * npw;
    // 16-bit patch counts, and no more points than a few hundred megabytes hold.
    if (npu2 > 32000 || npw2 > 32000 || static_cast<long long>(npu2) * npw2 * nu * nw > (1LL << 22))
        return nullptr;
    std::vector<double> points, uk, wk;
    try {
        points.resize(static_cast<std::size_t>(npu2) * npw2 * nu * nw * 3);
        uk.resize(npu2 + 1);
        wk.resize(npw2 + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int i = 0; i < npu; ++i)
        for (int k = 0; k < su; ++k)
            uk[i * su + k] = uknots[i] + static_cast<double>(k) / su * (uknots[i + 1] - uknots[i]);
    // The loop writes only the start of each piece, so the closing knot is set here. Source knots
    // 0, 0.5, 1 with su = 3 become 0, 1/6, 1/3, 1/2, 2/3, 5/6, 1.
    uk[npu2] = 1.0;
    for (int j = 0; j < npw; ++j)
        for (int k = 0; k < sw; ++k)
            wk[j * sw + k] = wknots[j] + static_cast<double>(k) / sw * (wknots[j + 1] - wknots[j]);
    wk[npw2] = 1.0;

    // One sub-patch as a patch set of its own, so the evaluation rules apply unscaled.
    auto* one = new SgBezierSurface();
    SgHeld<SgBezierSurface> holdOne(one);
    const double unit[2] = {0.0, 1.0};
    const int type0[2] = {0, 0};
    const int navel0[2][2] = {{0, 0}, {0, 0}};
    std::vector<double> sub(static_cast<std::size_t>(nu) * nw * 3), grid(sub.size());
    const double* base = control_points.data;
    for (int i = 0; i < npu; ++i)
        for (int a = 0; a < su; ++a)
            for (int j = 0; j < npw; ++j)
                for (int b = 0; b < sw; ++b) {
                    const double rect[4] = {static_cast<double>(a) / su, static_cast<double>(b) / sw,
                                            static_cast<double>(a + 1) / su, static_cast<double>(b + 1) / sw};
                    pm_bezier_patch__sub_patch(base + (i * npw + j) * nu * nw * 3, nu, nw, 3, rect, sub.data());
                    // The same scratch object is loaded again for each piece, so s and t below run
                    // from 0 to 1 over the piece, not over the source patch.
                    one->initialize(type0, navel0, nu, nw, sub.data(), 1, 1, unit, unit);
                    for (int p = 0; p < nu; ++p)
                        for (int q = 0; q < nw; ++q) {
                            const double s = static_cast<double>(p) / (nu - 1);
                            const double t = static_cast<double>(q) / (nw - 1);
                            double P[3], tu[3], tw[3], n[3];
                            one->get_point_vectorp(s, t, P);
                            if (!tangent(*one, s, t, true, tu) || !tangent(*one, s, t, false, tw))
                                return nullptr;
                            pm_vector__cross_product(tu, tw, n);
                            // Both tangents have unit length, so this is the squared sine of their
                            // angle. Directions within about 1e-6 radians of parallel are refused,
                            // as their normal would be mostly rounding noise.
                            if (pm_vector__dot_product(n, n) <= kNullSquared)
                                return nullptr;
                            pm_vector__normalize(n);
                            for (int d = 0; d < 3; ++d)
                                grid[(p * nw + q) * 3 + d] = P[d] + distance * n[d];
                        }
                    // Pieces are numbered through the whole set, in step with uk and wk: i = 1, a
                    // = 2 and su = 3 give I = 5.
                    const int I = i * su + a, J = j * sw + b;
                    if (!pm_bezier_patch__interpolate_grid(grid.data(), nu, nw, 3,
                                                           points.data() +
                                                               (static_cast<std::size_t>(I) * npw2 + J) * nu * nw * 3))
                        return nullptr;
                }

    auto* result = new SgBezierSurface();
    int navelPairs[2][2] = {{navel[0], navel[1]}, {navel[2], navel[3]}};
    result->initialize(type, navelPairs, nu, nw, points.data(), npu2, npw2, uk.data(), wk.data());
    // Joints: the point of the side with the shorter last leg wins (the later one on a tie).
    for (int I = 0; I < npu2; ++I)
        for (int J = 0; J < npw2; ++J) {
            if (I < npu2 - 1)
                for (int b = 0; b < nw; ++b) {
                    double* p = result->pointAt(I, J, nu - 1, b);
                    double* q = result->pointAt(I + 1, J, 0, b);
                    // Both legs are measured before the copy, which moves an end of one of them.
                    // With d1 = 2 and d2 = 1, q overwrites p.
                    const double d1 = pm_vector__distance(p, result->pointAt(I, J, nu - 2, b));
                    const double d2 = pm_vector__distance(result->pointAt(I + 1, J, 1, b), q);
                    if (d1 >= d2)
                        pm_vector__copy(q, p);
                    else
                        pm_vector__copy(p, q);
                }
            if (J < npw2 - 1)
                for (int a = 0; a < nu; ++a) {
                    double* p = result->pointAt(I, J, a, nw - 1);
                    double* q = result->pointAt(I, J + 1, a, 0);
                    const double d1 = pm_vector__distance(p, result->pointAt(I, J, a, nw - 2));
                    const double d2 = pm_vector__distance(result->pointAt(I, J + 1, a, 1), q);
                    if (d1 >= d2)
                        pm_vector__copy(q, p);
                    else
                        pm_vector__copy(p, q);
                }
        }
    return result;
}
