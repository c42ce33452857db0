// Bezier patches as plain arrays.
#include "kernel/evalcore/PmBezierPatch.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

/// Squared model units per squared unit parameter: a tangent or normal whose squared length is
/// below this has no direction. The square of the point tolerance, so what vanishes as a length
/// vanishes squared (the value of kNumVanishing).
constexpr double kTangentSquaredMin = 1e-12;

bool ordersOk(int m, int n)
{
    // The product is formed last, when both orders are known to be 1 to 16, so it cannot overflow.
    // Local arrays are sized by these limits, so the test has to run before any is filled.
    return m >= 1 && n >= 1 && m <= kPatchMaxOrder && n <= kPatchMaxOrder && m * n <= kPatchMaxPoints;
}

// Point k of a line of points with the given stride (in points).
double* at(double* p, int stride, int k)
{
    // Three doubles a point: with stride 4, point 2 starts at double 24.
    return p + 3 * stride * k;
}
const double* at(const double* p, int stride, int k)
{
    return p + 3 * stride * k;
}

// Evaluates one row at w with the exact shortcuts.
void rowPoint(const double* row, int n, double w, double* out)
{
    // The ends are compared exactly and copied, so patches storing the same corner return the same
    // bits there.
    if (w == 0.0 || n == 1) { // EXACT: the edge
        std::copy(row, row + 3, out);
    } else if (w == 1.0) { // EXACT
        std::copy(row + 3 * (n - 1), row + 3 * n, out);
    } else {
        pm_bezier__point(row, n, w, out);
    }
}

// Splits count lines of k points (stride between points `stride`, between lines `lineStep`)
// at t into low and high nets of the same layout.
void splitLines(const double* p, int k, int stride, int lines, int lineStep, double t, double* low, double* high)
{
    // Holds the de Casteljau triangle of one line in 2k - 1 points. Each line is read completely
    // before its results are written, which is what lets low or high be p.
    double work[3 * (2 * kPatchMaxOrder - 1)];
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < k; ++i) {
            const double* src = at(p + 3 * lineStep * line, stride, i);
            std::copy(src, src + 3, work + 3 * 2 * i);
        }
        for (int l = 0; l < k; ++l) {
            // Round l stores each blend in the slot between its two parents, so the finished outer
            // slots stay untouched. For k = 3, t = 1/2 and values 0, 4, 0 the slots become 0, 2,
            // 4, 2, 0 and then 0, 2, 2, 2, 0.
            for (int q = l; q < 2 * k - 2 - l; q += 2) {
                for (int c = 0; c < 3; ++c) {
                    work[3 * (q + 1) + c] = (1.0 - t) * work[3 * q + c] + t * work[3 * (q + 2) + c];
                }
            }
        }
        // The first k slots are the low net, the last k the high net. Slot k - 1, the point at t,
        // goes to both, so the parts meet without a gap.
        for (int i = 0; i < k; ++i) {
            std::copy(work + 3 * i, work + 3 * i + 3, at(low + 3 * lineStep * line, stride, i));
            std::copy(work + 3 * (k - 1 + i), work + 3 * (k + i), at(high + 3 * lineStep * line, stride, i));
        }
    }
}

// Halves lines of k values of `dim` doubles each (closed form for k = 4).
void halveLines(const double* p, int k, int stride, int lines, int lineStep, int dim, double* low, double* high)
{
    double work[3 * (2 * kPatchMaxOrder - 1)];
    for (int line = 0; line < lines; ++line) {
        const double* src = p + dim * lineStep * line;
        double* lo = low + dim * lineStep * line;
        double* hi = high + dim * lineStep * line;
        for (int c = 0; c < dim; ++c) {
            // v reads the source anew at every use. In the closed form v(3) is fetched after low
            // has been written, so low must not lie over p.
            auto v = [&](int i) { return src[dim * stride * i + c]; };
            if (k == 4 && dim == 3) {
                // Sums stay undivided until they are stored. Values 0, 8, 8, 0 give a = 8, b = 16,
                // cc = 24, d = 8, e = 24, f = 48, hence low 0, 4, 6, 6 and high 6, 6, 4, 0.
                const double a = v(0) + v(1), b = v(1) + v(2), cc = a + b, d = v(2) + v(3), e = b + d, f = cc + e;
                lo[c] = v(0), lo[dim * stride + c] = a / 2, lo[2 * dim * stride + c] = cc / 4,
                lo[3 * dim * stride + c] = f / 8;
                hi[c] = f / 8, hi[dim * stride + c] = e / 4, hi[2 * dim * stride + c] = d / 2,
                hi[3 * dim * stride + c] = v(3);
                continue;
            }
            for (int i = 0; i < k; ++i)
                work[2 * i] = v(i);
            // The triangle of splitLines with plain averages, for one component. Scalar grids of
            // order 4 come here too, since the closed form asks for dim 3.
            for (int l = 0; l < k; ++l) {
                for (int q = l; q < 2 * k - 2 - l; q += 2)
                    work[q + 1] = (work[q] + work[q + 2]) / 2;
            }
            for (int i = 0; i < k; ++i) {
                lo[dim * stride * i + c] = work[i];
                hi[dim * stride * i + c] = work[k - 1 + i];
            }
        }
    }
}

} // namespace

int pm_bezier_patch__patch_at_param(const double* points, int nu, int nw, int npu, int npw, const double* uknots,
                                    const double* wknots, double u, double w, double* rect, double* out)
{
    if (!ordersOk(nu, nw) || npu < 1 || npw < 1)
        return -1;
    // The knots must ascend and number one more than the patches. A parameter on an inner knot
    // belongs to the patch below it, one out of range to the nearest end patch: with knots 0, 1, 2
    // the value 1 gives patch 0, 1.5 gives 1 and 5 gives 1.
    auto span = [](const double* knots, int patches, double t) {
        for (int i = 0; i <= patches; ++i) {
            if (t <= knots[i])
                return i == 0 ? 0 : i - 1;
        }
        return patches - 1;
    };
    const int iu = span(uknots, npu, u);
    const int iw = span(wknots, npw, w);
    rect[0] = uknots[iu];
    rect[1] = wknots[iw];
    rect[2] = uknots[iu + 1];
    rect[3] = wknots[iw + 1];
    const int size = 3 * nu * nw;
    // The w patch index runs fastest: with npw = 3, patch (1, 2) starts 5 nets into the array.
    const double* src = points + static_cast<long>(iu * npw + iw) * size;
    std::copy(src, src + size, out);
    return 0;
}

int pm_bezier_patch__patch_at_param_transposed(const double* points, int nu, int nw, int npu, int npw,
                                               const double* uknots, const double* wknots, double u, double w,
                                               double* rect, double* out)
{
    // A local net is needed because the transposition cannot work in place. rect keeps the order
    // u0, w0, u1, w1 although the net's directions are exchanged.
    double net[3 * kPatchMaxPoints];
    if (pm_bezier_patch__patch_at_param(points, nu, nw, npu, npw, uknots, wknots, u, w, rect, net) < 0) {
        return -1;
    }
    pm_bezier_patch__transpose(net, nu, nw, out);
    return 0;
}

// Reduces the patch to a curve: the rows evaluated at w give m control points of a curve in u,
// which is then evaluated at u.
int pm_bezier_patch__point(const double* p, int m, int n, double u, double w, double* out)
{
    if (!ordersOk(m, n))
        return -1;
    // An edge is computed from its own row alone, so neighbours storing the same edge row agree on
    // it exactly.
    if (u == 0.0) { // EXACT: the edge rows
        rowPoint(p, n, w, out);
        return 0;
    }
    if (u == 1.0) { // EXACT
        rowPoint(at(p, n, m - 1), n, w, out);
        return 0;
    }
    double column[3 * kPatchMaxOrder];
    for (int i = 0; i < m; ++i)
        rowPoint(at(p, n, i), n, w, column + 3 * i);
    pm_bezier__point(column, m, u, out);
    return 0;
}

int pm_bezier_patch__derivatives(const double* p, int m, int n, double u, double w, double* out, int du, int dw)
{
    if (!ordersOk(m, n) || du < 0 || dw < 0)
        return -1;
    // The row length of out follows the reduced dw, so callers must index with it: for n = 4 and
    // dw = 5 it is 4, not 6.
    du = std::min(du, m - 1);
    dw = std::min(dw, n - 1);
    if ((dw + 1) * m > kPatchMaxPoints)
        return -1;
    if (du == 0 && dw == 0)
        return pm_bezier_patch__point(p, m, n, u, w, out);
    // A derivative of order j at an end depends on the j + 1 nearest control points. For m = 4 and
    // du = 1 these are rows 0 and 1 at u = 0, rows 2 and 3 at u = 1.
    int first = 0, last = m - 1;
    if (u == 0.0)
        last = du; // EXACT: at an end only the end rows count
    if (u == 1.0)
        first = m - du - 1;                 // EXACT
    // The zero fill matters: rows skipped at an end are still handed to the second pass, which
    // needs defined values there.
    double table[3 * kPatchMaxPoints] = {}; // column k: w-derivatives of order k of each row
    double rowDerivs[3 * kPatchMaxOrder];
    for (int i = first; i <= last; ++i) {
        pm_bezier__derivatives(at(p, n, i), n, w, rowDerivs, dw);
        for (int k = 0; k <= dw; ++k) {
            // Grouped by order, so the m values of one order lie side by side and serve as control
            // points in u.
            std::copy(rowDerivs + 3 * k, rowDerivs + 3 * k + 3, table + 3 * (k * m + i));
        }
    }
    double uDerivs[3 * kPatchMaxOrder];
    for (int k = 0; k <= dw; ++k) {
        pm_bezier__derivatives(table + 3 * k * m, m, u, uDerivs, du);
        for (int j = 0; j <= du; ++j) {
            std::copy(uDerivs + 3 * j, uDerivs + 3 * j + 3, out + 3 * (j * (dw + 1) + k));
        }
    }
    return 0;
}

int pm_bezier_patch__partial_derivative(const double* p, int m, int n, double u, double w, double* out, int ku, int kw)
{
    if (!ordersOk(m, n) || ku < 0 || kw < 0)
        return -1;
    // Beyond the degree the derivative is zero, which counts as success. The test also keeps ku
    // and kw within the 16 points of d.
    if (ku > m - 1 || kw > n - 1) {
        std::fill(out, out + 3, 0.0);
        return 0;
    }
    double column[3 * kPatchMaxOrder], d[3 * kPatchMaxOrder];
    for (int i = 0; i < m; ++i) {
        pm_bezier__derivatives(at(p, n, i), n, w, d, kw);
        std::copy(d + 3 * kw, d + 3 * kw + 3, column + 3 * i);
    }
    pm_bezier__derivatives(column, m, u, d, ku);
    std::copy(d + 3 * ku, d + 3 * ku + 3, out);
    return 0;
}

// Finds each tangent direction by itself and crosses the two. Where a tangent vanishes, as on an
// edge shrunk to a point, the first mixed derivative long enough to have a direction replaces it.
// Success is 1 here, not 0.
int pm_bezier_patch__unit_normal(const double* p, int m, int n, double u, double w, double* out)
{
    if (!ordersOk(m, n) || m < 2 || n < 2)
        return -1;
    double tu[3], tw[3], d[3];
    bool found = false;
    for (int k = 0; k < n && !found; ++k) {
        pm_bezier_patch__partial_derivative(p, m, n, u, w, d, 1, k);
        if (pm_vector__dot_product(d, d) > kTangentSquaredMin) {
            pm_vector__unit_of(d, tu);
            // The mixed derivative of order 1 in w shows how the u tangent grows toward larger w.
            // Seen from the edge w = 1 the patch lies toward smaller w, where that direction is
            // reversed.
            if (k > 0 && w >= 0.5)
                pm_vector__negate(tu);
            found = true;
        }
    }
    if (!found)
        return -1;
    found = false;
    for (int j = 0; j < m && !found; ++j) {
        pm_bezier_patch__partial_derivative(p, m, n, u, w, d, j, 1);
        if (pm_vector__dot_product(d, d) > kTangentSquaredMin) {
            pm_vector__unit_of(d, tw);
            if (j > 0 && u >= 0.5)
                pm_vector__negate(tw);
            found = true;
        }
    }
    if (!found)
        return -1;
    double normal[3];
    pm_vector__cross_product(tu, tw, normal);
    // Both inputs are unit vectors, so this is the squared sine of their angle: tangents within
    // about 1e-6 radians of parallel or opposite are refused. The negated comparison refuses NaN
    // too.
    if (!(pm_vector__dot_product(normal, normal) > kTangentSquaredMin))
        return -1;
    pm_vector__unit_of(normal, out);
    return 1;
}

void pm_points__transform_grid(const double* p, int m, int n, const double* a, double* out)
{
    for (int i = 0; i < m * n; ++i) {
        // Loading the point before storing anything is what permits out = p. Elements 3, 7, 11 and
        // 15 of the matrix are not read, so there is no perspective division.
        const double x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
        out[3 * i] = x * a[0] + y * a[4] + z * a[8] + a[12];
        out[3 * i + 1] = x * a[1] + y * a[5] + z * a[9] + a[13];
        out[3 * i + 2] = x * a[2] + y * a[6] + z * a[10] + a[14];
    }
}

int pm_bezier_patch__split_u(const double* p, int m, int n, double t, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    splitLines(p, m, n, n, 1, t, low, high); // columns: stride n, one column per w index
    return 0;
}

int pm_bezier_patch__split_w(const double* p, int m, int n, double t, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    splitLines(p, n, 1, m, n, t, low, high); // rows
    return 0;
}

int pm_bezier_patch__halve_u(const double* p, int m, int n, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    halveLines(p, m, n, n, 1, 3, low, high);
    return 0;
}

int pm_bezier_patch__halve_w(const double* p, int m, int n, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    halveLines(p, n, 1, m, n, 3, low, high);
    return 0;
}

int pm_scalar_grid__halve_u(const double* s, int m, int n, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    halveLines(s, m, n, n, 1, 1, low, high);
    return 0;
}

int pm_scalar_grid__halve_w(const double* s, int m, int n, double* low, double* high)
{
    if (!ordersOk(m, n))
        return -1;
    halveLines(s, n, 1, m, n, 1, low, high);
    return 0;
}

int pm_bezier_patch__sub_patch(const double* p, int m, int n, const double* rect, double* out)
{
    if (!ordersOk(m, n))
        return -1;
    double a[3 * kPatchMaxPoints], b[3 * kPatchMaxPoints];
    // The second cut works on the part above u0, so u1 is re-expressed there: u0 = 0.25, u1 = 0.75
    // gives 0.5 / 0.75 = 2/3. With u0 at 1 that part has no width and the division is avoided.
    const double su = rect[0] >= 1.0 ? 1.0 : (rect[2] - rect[0]) / (1.0 - rect[0]);
    pm_bezier_patch__split_u(p, m, n, rect[0], a, b);
    pm_bezier_patch__split_u(b, m, n, su, a, b); // a: the strip [u0, u1]
    const double sw = rect[1] >= 1.0 ? 1.0 : (rect[3] - rect[1]) / (1.0 - rect[1]);
    // a is source and high output at once, which splitLines allows because it buffers each line; b
    // takes the unwanted part below w0.
    pm_bezier_patch__split_w(a, m, n, rect[1], b, a);
    pm_bezier_patch__split_w(a, m, n, sw, out, b);
    return 0;
}

void pm_bezier_patch__reverse_u(const double* p, int m, int n, double* out)
{
    // In place, the last row would be overwritten before it is read.
    for (int i = 0; i < m; ++i)
        std::copy(at(p, n, i), at(p, n, i + 1), at(out, n, m - 1 - i));
}

void pm_bezier_patch__reverse_w(const double* p, int m, int n, double* out)
{
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            std::copy(at(p, 1, i * n + j), at(p, 1, i * n + j + 1), at(out, 1, i * n + n - 1 - j));
    }
}

void pm_bezier_patch__transpose(const double* p, int m, int n, double* out)
{
    for (int i = 0; i < m; ++i) {
        // Point (i, j) moves from i n + j to j m + i: in a 2 x 3 net, (0, 2) goes from element 2
        // to element 4.
        for (int j = 0; j < n; ++j)
            std::copy(at(p, 1, i * n + j), at(p, 1, i * n + j + 1), at(out, 1, j * m + i));
    }
}

void pm_param_rect__halve_u(const double* r, double* low, double* high)
{
    const double um = (r[0] + r[2]) / 2.0;
    // low must not be r, because low[2] is stored before high[2] reads r[2].
    low[0] = r[0], low[1] = r[1], low[2] = um, low[3] = r[3];
    high[0] = um, high[1] = r[1], high[2] = r[2], high[3] = r[3];
}

void pm_param_rect__halve_w(const double* r, double* low, double* high)
{
    const double wm = (r[1] + r[3]) / 2.0;
    low[0] = r[0], low[1] = r[1], low[2] = r[2], low[3] = wm;
    high[0] = r[0], high[1] = wm, high[2] = r[2], high[3] = r[3];
}

void pm_param_rect__split_u(const double* r, double t, double* low, double* high)
{
    std::copy(r, r + 4, low);
    std::copy(r, r + 4, high);
    // One value is stored in both, so the parts share their boundary. From 2 to 6 with t = 0.25 it
    // is 3.
    low[2] = high[0] = r[2] * t + (1.0 - t) * r[0];
}

void pm_param_rect__split_w(const double* r, double t, double* low, double* high)
{
    std::copy(r, r + 4, low);
    std::copy(r, r + 4, high);
    low[3] = high[1] = r[3] * t + (1.0 - t) * r[1];
}

// Depth-first recursion without a depth limit: test decides where it ends. Nets below the top live
// in buffers freed on return, so test must not keep their pointers.
int pm_bezier_patch__subdivide(PmPatchTest test, const double* p, int m, int n)
{
    if (!ordersOk(m, n))
        return -1;
    const int f = test(p, m, n);
    if (f == 0)
        return 0;
    const int size = 3 * m * n;
    double* pair = new (std::nothrow) double[2 * size];
    if (pair == nullptr)
        return -1;
    int status = 0;
    double* a = pair;
    double* b = pair + size;
    // A failure below is only noted, so the sibling pieces are still visited.
    auto recurse = [&](const double* net) {
        if (pm_bezier_patch__subdivide(test, net, m, n) < 0)
            status = -1;
    };
    if ((f & 1) != 0) {
        pm_bezier_patch__halve_u(p, m, n, a, b);
        if ((f & 2) != 0) {
            double* quad = new (std::nothrow) double[2 * size];
            if (quad == nullptr) {
                delete[] pair;
                return -1;
            }
            // quad is reused for the second half, which works because both recursions on the first
            // half have returned by then.
            for (const double* half : {static_cast<const double*>(a), static_cast<const double*>(b)}) {
                pm_bezier_patch__halve_w(half, m, n, quad, quad + size);
                recurse(quad);
                recurse(quad + size);
            }
            delete[] quad;
        } else {
            recurse(a);
            recurse(b);
        }
    } else if ((f & 2) != 0) {
        pm_bezier_patch__halve_w(p, m, n, a, b);
        recurse(a);
        recurse(b);
    }
    delete[] pair;
    return status;
}

int& pm_bezier_patch__depth()
{
    return patchSubdivisionState().depth;
}

namespace {

// One level of the ranged subdivision; false when the cancel flag stopped it.
bool rangedLevel(PmPatchRangedTest test, const double* p, int m, int n, const double* rect)
{
    // The counter is shared by all levels: each raises it after a split request and lowers it on
    // normal return. A stop skips the lowering in every open level, hence the reset to 0.
    int& depth = patchSubdivisionState().depth;
    if (PmInterrupt::IsStop() != 0) {
        depth = 0;
        return false;
    }
    const int f = test(p, m, n, rect);
    if (f == 0)
        return true;
    ++depth;
    // nets[0] and nets[1] hold the halves, nets[2] and nets[3] the quarters of the half being
    // visited. This puts 3072 doubles on the stack for every open level.
    double nets[4][3 * kPatchMaxPoints];
    double rects[4][4];
    const int size = 3 * m * n;
    (void)size;
    // The higher half (by the z of its first control point) goes first.
    auto ordered = [](const double* lowNet, const double* highNet) { return highNet[2] > lowNet[2]; };
    auto visit = [&](const double* net, const double* r) {
        if (!rangedLevel(test, net, m, n, r))
            return false;
        // Asked again after the subtree, so a flag raised during its last test keeps the sibling
        // from starting.
        if (PmInterrupt::IsStop() != 0) {
            depth = 0;
            return false;
        }
        return true;
    };
    auto visitPair = [&](const double* lowNet, const double* lowRect, const double* highNet, const double* highRect) {
        // On equal z the low half goes first.
        const bool highFirst = ordered(lowNet, highNet);
        if (!visit(highFirst ? highNet : lowNet, highFirst ? highRect : lowRect))
            return false;
        return visit(highFirst ? lowNet : highNet, highFirst ? lowRect : highRect);
    };
    if ((f & 1) != 0) {
        pm_bezier_patch__halve_u(p, m, n, nets[0], nets[1]);
        pm_param_rect__halve_u(rect, rects[0], rects[1]);
        if ((f & 2) != 0) {
            // The order is chosen here between the u halves and in visitPair between the quarters
            // of each, so the four pieces are sorted in pairs, not as a whole.
            const bool highFirst = ordered(nets[0], nets[1]);
            for (int h = 0; h < 2; ++h) {
                const int half = highFirst ? 1 - h : h;
                pm_bezier_patch__halve_w(nets[half], m, n, nets[2], nets[3]);
                pm_param_rect__halve_w(rects[half], rects[2], rects[3]);
                if (!visitPair(nets[2], rects[2], nets[3], rects[3]))
                    return false;
            }
        } else if (!visitPair(nets[0], rects[0], nets[1], rects[1])) {
            return false;
        }
    } else if ((f & 2) != 0) {
        pm_bezier_patch__halve_w(p, m, n, nets[0], nets[1]);
        pm_param_rect__halve_w(rect, rects[0], rects[1]);
        if (!visitPair(nets[0], rects[0], nets[1], rects[1]))
            return false;
    }
    --depth;
    return true;
}

// Returns 0 to discard a piece or after recording it as a leaf, otherwise the directions to split.
// Query and best leaf travel in patchSubdivisionState() because a plain function pointer carries
// no data.
int crossAreaTest(const double* net, int m, int n, const double* rect)
{
    PatchSubdivisionState& s = patchSubdivisionState();
    double box[6];
    pm_points__bounding_box_grid(net, m, n, box);
    const double tol = s.tolerance;
    for (int k = 0; k < 3; ++k) {
        // A Bezier patch lies inside the box of its control points, so a point more than tol
        // outside that box is more than tol from the piece as well.
        if (s.point[k] < box[k] - tol || s.point[k] > box[3 + k] + tol)
            return 0;
    }
    if (!(box[3] - box[0] > tol) && !(box[4] - box[1] > tol) && !(box[5] - box[2] > tol)) {
        // A leaf: measured at the centre of its rectangle applied to its own net.
        double q[3];
        pm_bezier_patch__point(net, m, n, std::clamp((rect[0] + rect[2]) / 2.0, 0.0, 1.0),
                               std::clamp((rect[1] + rect[3]) / 2.0, 0.0, 1.0), q);
        const double d = pm_vector__distance(q, s.point);
        // found is tested first because bestDistance is not reset between searches. On equal
        // distance the leaf visited first stays.
        if (s.found == -1 || d < s.bestDistance) {
            s.found = 1;
            s.bestDistance = d;
            std::copy(box, box + 6, s.bestBox);
            std::copy(rect, rect + 4, s.bestRect);
        }
        return 0;
    }
    auto l1 = [](const double* a, const double* b) {
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
    };
    // Size estimate from the first leg alone: its L1 length times the number of legs. With one
    // row, index and factor both fall to 0, so nothing beyond the net is read.
    double lu = (m - 1) * l1(at(net, n, 1 < m ? 1 : 0), net);
    double lw = (n - 1) * l1(net + 3 * (1 < n ? 1 : 0), net);
    // A first leg of almost no length says nothing about the rest, so the polygon lengths in u are
    // averaged over the n columns.
    if (lu < kPmPointTol) {
        double sum = 0.0;
        for (int i = 0; i + 1 < m; ++i) {
            for (int j = 0; j < n; ++j)
                sum += l1(at(net, 1, (i + 1) * n + j), at(net, 1, i * n + j));
        }
        lu = sum / n;
    }
    if (lw < kPmPointTol) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j + 1 < n; ++j)
                sum += l1(at(net, 1, i * n + j + 1), at(net, 1, i * n + j));
        }
        lw = sum / m;
    }
    // A piece more than twice as long one way is cut only that way, which evens out its shape: lu
    // = 10, lw = 3 gives 1, while 5 and 3 with tol = 0.1 give 3.
    if (lu > 2 * lw)
        return 1;
    if (lw > 2 * lu)
        return 2;
    // The box still exceeds tol here, so a piece whose estimates are both small must be split
    // anyway; returning 0 would drop it unrecorded.
    const int f = (lu > tol ? 1 : 0) + (lw > tol ? 2 : 0);
    return f == 0 ? 3 : f;
}

} // namespace

int pm_bezier_patch__subdivide_ranged(PmPatchRangedTest test, const double* p, int m, int n, const double* rect)
{
    if (!ordersOk(m, n))
        return -1;
    // The result is dropped, so a cancelled run also returns 0.
    rangedLevel(test, p, m, n, rect);
    return 0;
}

int pm_bezier_patch__cross_area_with_point(const double* p, int m, int n, const double* rect, const double* point,
                                           double tol, double* box, double* outRect)
{
    // The query must be stored before the subdivision starts, since crossAreaTest reads it from
    // this state.
    PatchSubdivisionState& s = patchSubdivisionState();
    std::copy(point, point + 3, s.point);
    s.tolerance = tol;
    s.found = -1;
    if (pm_bezier_patch__subdivide_ranged(crossAreaTest, p, m, n, rect) < 0)
        return -1;
    // Leaves recorded before a cancel still count, so a stopped search can return 1 with the best
    // so far.
    if (s.found != 1)
        return -1;
    std::copy(s.bestBox, s.bestBox + 6, box);
    std::copy(s.bestRect, s.bestRect + 4, outRect);
    return 1;
}
