// Parametric spline (114) and rational B-spline (128) surfaces to bicubic patch sets.
#include "iges/base/PmBezier.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/entities/IgSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

using namespace igespm;

namespace {

// The matrix is applied before setType and setNavel, so both work on the control points in their
// final place.
void finishConversion(SgBezierSurface* patch, IgEntity* entity)
{
    if (const double* m = entity->getMatrix())
        patch->affineConvert(m);
    patch->setType();
    patch->setNavel();
    patch->directorySeq(entity->directorySequenceNumber());
}

} // namespace

// Horner evaluation of a power-basis patch, the powers of t inside and those of s outside. Entry
// c[4 * p + q] belongs to s^p t^q; the row stride stays 4 whatever nw is, so nw must not exceed 4.
// With nu = nw = 2 the result is c[0] + c[1]t + s(c[4] + c[5]t).
void SgBezierSurface::cadtool_convert__calc_coons(const double (*c)[3], int nu, int nw, double s, double t,
                                                  double* point)
{
    double sum[3] = {0, 0, 0};
    for (int p = nu - 1; p >= 0; --p) {
        double inner[3] = {0, 0, 0};
        for (int q = nw - 1; q >= 0; --q)
            for (int d = 0; d < 3; ++d)
                inner[d] = inner[d] * t + c[4 * p + q][d];
        for (int d = 0; d < 3; ++d)
            sum[d] = sum[d] * s + inner[d];
    }
    std::copy(sum, sum + 3, point);
}

// Samples the bicubic at nu x nw evenly spaced parameters of rect and interpolates the samples as
// a Bezier net. rect[0] holds the low (s, t) corner and rect[1] the high one. Both counts must be
// at least 2, as the spacing divides by nu - 1 and nw - 1. The static buffer is shared between
// calls, so two calls must not run at the same time.
void SgBezierSurface::cadtool_convert__coons_to_bezier(const double* coefficients, int nu, int nw,
                                                       const double rect[2][2], double* out)
{
    static std::vector<double> grid;
    grid.resize(static_cast<std::size_t>(nu) * nw * 3);
    const auto* c = reinterpret_cast<const double(*)[3]>(coefficients);
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nw; ++b) {
            const double s = rect[0][0] + a * (rect[1][0] - rect[0][0]) / (nu - 1);
            const double t = rect[0][1] + b * (rect[1][1] - rect[0][1]) / (nw - 1);
            // The 4, 4 here is the size of the coefficient table; nu and nw only set how many
            // samples are taken.
            cadtool_convert__calc_coons(c, 4, 4, s, t, grid.data() + (a * nw + b) * 3);
        }
    pm_bezier_patch__interpolate_grid(grid.data(), nu, nw, 3, out);
}

SgBezierSurface* SgBezierSurface::pspline2bezier(IgParametricSplineSurface* e)
{
    last_error = 0;
    // One patch takes 48 doubles, 16 coefficients of three coordinates. With m = 2 and n = 3 the
    // entity needs 3 and 4 breaks and 288 doubles.
    if (e->m < 0 || e->n < 0 || !e->ubreaks.data || !e->vbreaks.data || !e->coefficients.data ||
        e->ubreaks.arraySize() < e->m + 1 || e->vbreaks.arraySize() < e->n + 1 ||
        e->coefficients.arraySize() < 48 * e->m * e->n || e->m == 0 || e->n == 0) {
        last_error = 2004;
        return nullptr;
    }
    std::vector<double> nets;
    try {
        nets.resize(static_cast<std::size_t>(e->m) * e->n * 48);
    } catch (const std::bad_alloc&) {
        last_error = 1000;
        return nullptr;
    }
    for (int i = 0; i < e->m; ++i)
        for (int j = 0; j < e->n; ++j) {
            // The polynomials are evaluated in the distance from the patch's lower break, so the
            // rectangle starts at 0 and not at the break itself. Breaks 2 and 5 give du = 3 and
            // samples at s = 0, 1, 2 and 3.
            const double du = e->ubreaks[i + 1] - e->ubreaks[i];
            const double dv = e->vbreaks[j + 1] - e->vbreaks[j];
            const double rect[2][2] = {{0.0, 0.0}, {du, dv}};
            cadtool_convert__coons_to_bezier(e->coefficients.data + (i * e->n + j) * 48, 4, 4, rect,
                                             nets.data() + (i * e->n + j) * 48);
        }
    // Breaks and coefficients are not tested for NaN or infinity above. Testing the finished nets
    // catches such input, and overflow on the way, before a patch set is created.
    for (double v : nets)
        if (!std::isfinite(v)) {
            last_error = 2004;
            return nullptr;
        }
    auto* patch = new SgBezierSurface();
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    patch->initialize(type, navel, 4, 4, nets.data(), e->m, e->n, e->ubreaks.data, e->vbreaks.data);
    patch->matchPatch();
    patch->redistributeKnot();
    finishConversion(patch, e);
    return patch;
}

// Returns 2002 for a coordinate beyond the limit, and also when all points lie within 0.001 of the
// first one in every coordinate, which leaves no surface to convert. A single point therefore
// counts as collapsed. Weights are not looked at.
int SgBezierSurface::legalCheck(const IgRationalBSplineSurface* e)
{
    const int count = e->numberOfCvp();
    bool collapsed = true;
    for (int k = 0; k < count; ++k)
        for (int d = 0; d < 3; ++d) {
            // The range test is negated so that a NaN, which fails both comparisons, is refused
            // too.
            const double v = e->control_points[k * 3 + d];
            if (!(v >= -kIgesCoordinateLimit && v <= kIgesCoordinateLimit))
                return 2002;
            if (k > 0 && std::abs(v - e->control_points[d]) > 0.001)
                collapsed = false;
        }
    return collapsed ? 2002 : 0;
}

// Evaluates one span's tensor product: de Boor along w for uorder rows of the net, then along u on
// the row results. The w index runs fastest in net. With dim 4 the output stays homogeneous, with
// no division by the weight. For an order or dimension out of range, out is left untouched.
void SgBezierSurface::cal_spline_surface(const double* uk, int nuk, int uorder, const double* wk, int nwk, int worder,
                                         const double* net, int dim, int uspan, int wspan, double u, double w,
                                         double* out)
{
    if (dim < 1 || dim > 4 || uorder < 1 || uorder > kMaxOrder || worder < 1 || worder > kMaxOrder)
        return;
    const int ucount = nuk - uorder; // control points along u
    const int wcount = nwk - worder;
    // A span number is the index of its first control point. Ten knots of order 4 carry 6 points
    // and spans 0 to 2; span 2 uses points 2 to 5.
    uspan = std::clamp(uspan, 0, std::max(0, nuk - 2 * uorder));
    wspan = std::clamp(wspan, 0, std::max(0, nwk - 2 * worder));
    // de Boor on the local control points, knot indices offset by the span.
    auto deBoor = [](const double* knots, int order, int span, double* pts, int dimension, double x) {
        const int degree = order - 1;
        // i runs downwards because point i blends with point i - 1 of the previous round, which an
        // upward loop would already have overwritten. After the last round the result stands in
        // the last point.
        for (int r = 1; r <= degree; ++r)
            for (int i = degree; i >= r; --i) {
                const int k = span + i; // knot index of the blend
                const double left = knots[k];
                const double right = knots[k + order - r];
                const double denom = right - left;
                // Repeated knots can make the interval empty; alpha 0 then avoids a division by
                // zero.
                const double alpha = denom > 0.0 ? (x - left) / denom : 0.0;
                for (int d = 0; d < dimension; ++d)
                    pts[i * dimension + d] =
                        (1.0 - alpha) * pts[(i - 1) * dimension + d] + alpha * pts[i * dimension + d];
            }
    };
    double rows[kMaxOrder * 4];
    double local[kMaxOrder * 4];
    for (int a = 0; a < uorder; ++a) {
        const int ui = std::min(uspan + a, ucount - 1);
        for (int b = 0; b < worder; ++b) {
            const int wi = std::min(wspan + b, wcount - 1);
            std::copy(net + (ui * wcount + wi) * dim, net + (ui * wcount + wi) * dim + dim, local + b * dim);
        }
        deBoor(wk, worder, wspan, local, dim, w);
        std::copy(local + (worder - 1) * dim, local + worder * dim, rows + a * dim);
    }
    deBoor(uk, uorder, uspan, rows, dim, u);
    std::copy(rows + (uorder - 1) * dim, rows + uorder * dim, out);
}

// A span is one polynomial, so uorder x worder samples of it determine its Bezier net. All samples
// use the given span, even at the upper end where the next one begins. Returns 0, or -1 for bad
// orders, dimension or span, an empty interval, or a failed interpolation.
int SgBezierSurface::cal_spline_surface__get_bezier_control_points(const double* uk, int nuk, int uorder,
                                                                   const double* wk, int nwk, int worder,
                                                                   const double* net, int dim, int uspan, int wspan,
                                                                   double* out, const double* urange,
                                                                   const double* wrange)
{
    // Order 1 has no sample spacing; such surfaces are refused before they get here.
    if (dim < 1 || dim > 4 || uorder < 2 || uorder > kMaxOrder || worder < 2 || worder > kMaxOrder)
        return -1;
    if (uspan < 0 || uspan > nuk - 2 * uorder || wspan < 0 || wspan > nwk - 2 * worder)
        return -1;
    // Without a range the whole span is taken: for order 4 and span 1, from uk[4] to uk[5].
    const double ua = urange ? urange[0] : uk[uspan + uorder - 1];
    const double ub = urange ? urange[1] : uk[uspan + uorder];
    const double wa = wrange ? wrange[0] : wk[wspan + worder - 1];
    const double wb = wrange ? wrange[1] : wk[wspan + worder];
    if (!(ub - ua > 0.0) || !(wb - wa > 0.0))
        return -1;
    std::vector<double> samples(static_cast<std::size_t>(uorder) * worder * dim);
    for (int p = 0; p < uorder; ++p)
        for (int q = 0; q < worder; ++q)
            cal_spline_surface(uk, nuk, uorder, wk, nwk, worder, net, dim, uspan, wspan,
                               ua + p * (ub - ua) / (uorder - 1), wa + q * (wb - wa) / (worder - 1),
                               samples.data() + (p * worder + q) * dim);
    return pm_bezier_patch__interpolate_grid(samples.data(), uorder, worder, dim, out) ? 0 : -1;
}

// Cuts the surface into span pieces, finds a homogeneous Bezier net for each piece and has
// raitolalBezierToBeizer turn the rational nets into polynomial patches. The entity is only read,
// and the checks come first because the later steps index its arrays without testing them.
SgBezierSurface* SgBezierSurface::nurbs2bezier(IgRationalBSplineSurface* e)
{
    last_error = 0;
    if (e->k1 < 0 || e->k2 < 0 || e->m1 < 0 || e->m2 < 0) {
        last_error = 2004;
        return nullptr;
    }
    if (!e->uknots.data || !e->vknots.data || !e->weights.data || !e->control_points.data ||
        e->uknots.arraySize() < e->numberOfUKnot() || e->vknots.arraySize() < e->numberOfVKnot() ||
        e->weights.arraySize() < e->numberOfCvp() || e->control_points.arraySize() < 3 * e->numberOfCvp()) {
        last_error = 2004;
        return nullptr;
    }
    // Degree 0 has no Bezier form here; weights must be positive and every value finite.
    if (e->m1 < 1 || e->m2 < 1 || e->m1 + 1 > kMaxOrder || e->m2 + 1 > kMaxOrder || e->k1 < e->m1 || e->k2 < e->m2) {
        last_error = 2004;
        return nullptr;
    }
    for (int k = 0; k < e->numberOfCvp(); ++k)
        if (!(e->weights[k] > 0.0) || !std::isfinite(e->weights[k])) {
            last_error = 2004;
            return nullptr;
        }
    // Equal neighbours are allowed, since they only make empty spans; a falling knot is refused.
    for (int k = 0; k < e->numberOfUKnot(); ++k)
        if (!std::isfinite(e->uknots[k]) || (k > 0 && e->uknots[k] < e->uknots[k - 1])) {
            last_error = 2004;
            return nullptr;
        }
    for (int k = 0; k < e->numberOfVKnot(); ++k)
        if (!std::isfinite(e->vknots[k]) || (k > 0 && e->vknots[k] < e->vknots[k - 1])) {
            last_error = 2004;
            return nullptr;
        }
    // Must follow the array size checks, as legalCheck reads all control points without testing
    // the array.
    if (const int code = legalCheck(e)) {
        last_error = code;
        return nullptr;
    }
    const int K1 = e->k1, K2 = e->k2, M1 = e->m1, M2 = e->m2;
    const double* S = e->uknots.data;
    const double* T = e->vknots.data;
    int nU = 0, nW = 0;
    // The valid range runs from S[M1] to S[K1 + 1]. With M1 = 3, K1 = 4 and knots 0 0 0 0 1 2 2 2
    // 2, i = 3 and i = 4 both count, so nU is 2.
    for (int i = M1; i <= K1; ++i)
        if (S[i + 1] > S[i])
            ++nU;
    for (int i = M2; i <= K2; ++i)
        if (T[i + 1] > T[i])
            ++nW;
    if (nU == 0 || nW == 0)
        return nullptr;
    const int uo = M1 + 1, wo = M2 + 1;
    SgBezierSurface* patch = nullptr;
    try {
        std::vector<double> ubreaks, wbreaks;
        // The span pieces in patch order (a periodic window may start inside a span).
        const std::vector<IgPatchPiece> upieces = e->patchPieces(0), wpieces = e->patchPieces(1);
        // Turns piece lengths into breaks from 0 to 1. Lengths 1, 1 and 2 give 0, 0.25, 0.5 and 1.
        // The last break is set outright so that rounding cannot leave it beside 1.
        auto breaks = [](const std::vector<IgPatchPiece>& pieces, std::vector<double>& out) {
            double period = 0.0;
            for (const IgPatchPiece& p : pieces)
                period += p.to - p.from;
            double done = 0.0;
            out.push_back(0.0);
            for (const IgPatchPiece& p : pieces) {
                done += p.to - p.from;
                out.push_back(done / period);
            }
            out.back() = 1.0;
        };
        // From here the counts are of pieces, which can differ from the span counts above when a
        // span is cut in two.
        nU = static_cast<int>(upieces.size());
        nW = static_cast<int>(wpieces.size());
        if (nU == 0 || nW == 0)
            return nullptr;
        breaks(upieces, ubreaks);
        breaks(wpieces, wbreaks);
        std::vector<double> homogeneous(static_cast<std::size_t>(K1 + 1) * (K2 + 1) * 4);
        // The entity stores points with u running fastest, the net needs w fastest. With K1 = 3
        // and K2 = 2, point (1, 2) moves from index 9 to index 5. Coordinates are multiplied by
        // the weight so that the four components are plain splines.
        for (int i = 0; i <= K1; ++i)
            for (int j = 0; j <= K2; ++j) {
                const int from = (K1 + 1) * j + i;
                const double w = e->weights[from];
                double* h = homogeneous.data() + (i * (K2 + 1) + j) * 4;
                for (int d = 0; d < 3; ++d)
                    h[d] = e->control_points[from * 3 + d] * w;
                h[3] = w;
            }
        const std::size_t netSize = static_cast<std::size_t>(uo) * wo * 4;
        std::vector<double> nets;
        nets.reserve(netSize * nU * nW);
        std::vector<double> net(netSize);
        for (const IgPatchPiece& a : upieces)
            for (const IgPatchPiece& b : wpieces) {
                const double urange[2] = {a.from, a.to}, wrange[2] = {b.from, b.to};
                // A piece without a net is skipped, which leaves nets too short.
                if (cal_spline_surface__get_bezier_control_points(S, e->numberOfUKnot(), uo, T, e->numberOfVKnot(), wo,
                                                                  homogeneous.data(), 4, a.span, b.span, net.data(),
                                                                  urange, wrange) != 0)
                    continue;
                if (nets.size() >= netSize * nU * nW) {
                    std::printf("ERROR over loop : get_bezier_control_points ");
                    break;
                }
                nets.insert(nets.end(), net.begin(), net.end());
            }
        // The patches are found by position, so a missing net would shift those after it. An
        // incomplete set is not converted, and patch stays null.
        if (nets.size() == netSize * nU * nW)
            patch = raitolalBezierToBeizer(uo, wo, nU, nW, ubreaks.data(), wbreaks.data(), nets.data());
    } catch (const std::bad_alloc&) {
        patch = nullptr;
    }
    if (patch && IgEntity::use_trim_curve_type == 0) {
        patch->matchPatch();
        patch->redistributeKnot();
    }
    // Reached after an allocation failure, an incomplete set of nets or a failed approximation;
    // all three report 2010.
    if (!patch) {
        std::printf("CALL 2\n");
        last_error = 2010;
        return nullptr;
    }
    finishConversion(patch, e);
    return patch;
}
