// The Bezier patch set: construction, evaluation, closure and collapsed-edge detection, knots.
#include "iges/convert/SgBezierSurface.h"

#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace igespm;

int SgBezierSurface::last_error = 0;

namespace {

// Points this close count as one in setType and setNavel, which then make them exactly equal.
constexpr double kSeamTolerance = 1e-6;
// A knot span no wider than this is treated as empty by locate, which would otherwise divide by
// it.
constexpr double kSpanTolerance = 1e-6;

} // namespace

SgBezierSurface::SgBezierSurface(const SgBezierSurface& other) : SgGeometry(other)
{
    // copy() looks at iso_cache before it replaces it, so that member must already have its
    // initial value here.
    copy(other);
}

void SgBezierSurface::operator=(const SgBezierSurface& other)
{
    // Returns at once on self-assignment, where copy() would otherwise drop this surface's own
    // cache for nothing.
    if (this == &other)
        return;
    SgGeometry::operator=(other);
    copy(other);
}

SgBezierSurface::~SgBezierSurface()
{
    if (iso_cache)
        iso_cache->unref();
}

// Takes over shape, knots and flags but not the cache, which belongs to the other surface. The old
// cache described the old shape, so it is released; setting the pointer to null keeps it from
// being released twice.
void SgBezierSurface::copy(const SgBezierSurface& other)
{
    control_points = other.control_points;
    uknots = other.uknots;
    wknots = other.wknots;
    nu = other.nu;
    nw = other.nw;
    npu = other.npu;
    npw = other.npw;
    std::copy(other.type, other.type + 2, type);
    std::copy(other.navel, other.navel + 4, navel);
    if (iso_cache)
        iso_cache->unref();
    iso_cache = nullptr;
}

void SgBezierSurface::clear()
{
    control_points.resize(0);
    uknots.resize(0);
    wknots.resize(0);
    // Zero orders and patch counts make isEvaluable() false, so the evaluation and repair methods
    // turn a cleared surface away.
    nu = nw = npu = npw = 0;
    type[0] = type[1] = 0;
    std::fill(navel, navel + 4, 0);
    if (iso_cache)
        iso_cache->unref();
    iso_cache = nullptr;
}

// Points are stored patch by patch, the w patch index running faster than the u one, and within a
// patch the w point index faster than the u one. Each knot array has one value more than its patch
// count.
void SgBezierSurface::initialize(const int typeIn[2], const int navelIn[2][2], int nuIn, int nwIn, const double* points,
                                 int npuIn, int npwIn, const double* uk, const double* wk)
{
    type[0] = typeIn[0];
    type[1] = typeIn[1];
    // The first pair holds the flags of the edges at the start and end of w, the second pair those
    // at the start and end of u. setNavel fills them in the same order.
    navel[0] = navelIn[0][0];
    navel[1] = navelIn[0][1];
    navel[2] = navelIn[1][0];
    navel[3] = navelIn[1][1];
    nu = static_cast<std::int16_t>(nuIn);
    nw = static_cast<std::int16_t>(nwIn);
    npu = static_cast<std::int16_t>(npuIn);
    npw = static_cast<std::int16_t>(npwIn);
    // A zero or negative product asks for no points at all, so the array is never copied with a
    // negative length.
    const int count = nuIn * nwIn * npuIn * npwIn * 3;
    control_points.copy(points, count > 0 ? count : 0);
    uknots.copy(uk, npuIn >= 0 ? npuIn + 1 : 0);
    wknots.copy(wk, npwIn >= 0 ? npwIn + 1 : 0);
    if (iso_cache)
        iso_cache->unref();
    iso_cache = nullptr;
}

// The test to make before indexing points or knots: orders from 1 to kMaxOrder, at least one patch
// each way, and arrays at least as long as those counts call for.
bool SgBezierSurface::isEvaluable() const
{
    return nu >= 1 && nw >= 1 && nu <= kMaxOrder && nw <= kMaxOrder && npu >= 1 && npw >= 1 &&
           control_points.arraySize() >= numberOfPoint() * 3 && uknots.arraySize() >= npu + 1 &&
           wknots.arraySize() >= npw + 1;
}

// Finds the patch that holds value, its position inside that patch, and the factor that turns a
// local derivative into one by the surface parameter. For knots 0, 0.25, 1 and value 0.5: index 1,
// local 1/3, factor 4/3.
void SgBezierSurface::locate(const UtDoubleArray& knots, int patches, double value, int& index, double& local,
                             double& factor)
{
    // Stays in force when value lies beyond the last knot. Values outside the range thus use the
    // nearest end patch, with a local parameter below 0 or above 1. A value on an inner knot goes
    // to the patch that ends there.
    index = patches - 1;
    for (int i = 0; i < patches; ++i)
        if (value <= knots[i + 1]) {
            index = i;
            break;
        }
    const double width = knots[index + 1] - knots[index];
    // An empty span has no usable width. The factor 0 makes its derivatives zero, while the point
    // itself is still evaluated at the patch start.
    if (width <= kSpanTolerance) {
        local = 0.0;
        factor = 0.0;
        return;
    }
    local = (value - knots[index]) / width;
    factor = 1.0 / width;
}

int SgBezierSurface::get_point_vectorp(double u, double w, double* point) const
{
    return pm_patch_surface__get_point_vector(this, u, w, point);
}

int SgBezierSurface::get_differential_vectorsp(double u, double w, double* out, int du, int dw) const
{
    return pm_patch_surface__get_differential_vectors(this, u, w, out, du, dw);
}

int SgBezierSurface::get_a_differential_vectorp(double u, double w, double* out, int i, int j) const
{
    return pm_patch_surface__get_a_differential_vector(this, u, w, out, i, j);
}

int SgBezierSurface::navel_existp() const
{
    return pm_patch_surface__navel_exist(this);
}

// Returns 1 on success and -1 when the surface cannot be evaluated, in which case point is not
// written. The two derivative functions below use the same codes.
int SgBezierSurface::pm_patch_surface__get_point_vector(const SgBezierSurface* s, double u, double w, double* point)
{
    if (!s->isEvaluable())
        return -1;
    int i, j;
    double ls, lt, fu, fw;
    locate(s->uknots, s->npu, u, i, ls, fu);
    locate(s->wknots, s->npw, w, j, lt, fw);
    pm_bezier_patch__point(s->pointAt(i, j, 0, 0), s->nu, s->nw, 3, ls, lt, point);
    return 1;
}

// Writes (du + 1) * (dw + 1) vectors, the w order running fastest. With du = dw = 1, the first
// derivative by u starts at out[6].
int SgBezierSurface::pm_patch_surface__get_differential_vectors(const SgBezierSurface* s, double u, double w,
                                                                double* out, int du, int dw)
{
    if (!s->isEvaluable() || du < 0 || dw < 0)
        return -1;
    int i, j;
    double ls, lt, fu, fw;
    locate(s->uknots, s->npu, u, i, ls, fu);
    locate(s->wknots, s->npw, w, j, lt, fw);
    // Orders above the degree come out as zero vectors in the requested layout.
    pm_bezier_patch__derivatives(s->pointAt(i, j, 0, 0), s->nu, s->nw, 3, ls, lt, out, du, dw);
    // Chain rule: the patch is differentiated by its local parameter, so each order brings in one
    // more factor of 1 / width. In a patch 0.25 wide, first derivatives grow by 4 and second ones
    // by 16. su holds the power for u, scale the product with the power for w.
    double su = 1.0;
    for (int a = 0; a <= du; ++a, su *= fu) {
        double scale = su;
        for (int b = 0; b <= dw; ++b, scale *= fw)
            for (int d = 0; d < 3; ++d)
                out[(a * (dw + 1) + b) * 3 + d] *= scale;
    }
    return 1;
}

// Gives one mixed derivative without the rest of the table. Each row of control points is
// differentiated dj times along w; the resulting vectors then serve as control points of a curve
// in u, which is differentiated di times.
int SgBezierSurface::pm_patch_surface__get_a_differential_vector(const SgBezierSurface* s, double u, double w,
                                                                 double* out, int di, int dj)
{
    if (!s->isEvaluable() || di < 0 || dj < 0)
        return -1;
    int i, j;
    double ls, lt, fu, fw;
    locate(s->uknots, s->npu, u, i, ls, fu);
    locate(s->wknots, s->npw, w, j, lt, fw);
    const double* patch = s->pointAt(i, j, 0, 0);
    std::vector<double> rows(static_cast<std::size_t>(s->nu) * 3);
    // Used by both passes, so it is sized for the higher of the two orders.
    std::vector<double> derivs(static_cast<std::size_t>(std::max(di, dj) + 1) * 3);
    for (int a = 0; a < s->nu; ++a) {
        pm_bezier__derivatives_dim(patch + a * s->nw * 3, s->nw, 3, lt, derivs.data(), dj);
        std::copy(derivs.data() + dj * 3, derivs.data() + dj * 3 + 3, rows.data() + a * 3);
    }
    pm_bezier__derivatives_dim(rows.data(), s->nu, 3, ls, derivs.data(), di);
    // std::pow(0, 0) is 1, so with an order of zero an empty span does not wipe out the result.
    const double scale = std::pow(fu, di) * std::pow(fw, dj);
    for (int d = 0; d < 3; ++d)
        out[d] = derivs[di * 3 + d] * scale;
    return 1;
}

int SgBezierSurface::pm_patch_surface__navel_exist(const SgBezierSurface* s)
{
    return (s->navel[0] || s->navel[1] || s->navel[2] || s->navel[3]) ? 1 : 0;
}

// Exchanges the two directions throughout: flags, point order, knots and counts. The flags are
// swapped even when there are no usable points.
void SgBezierSurface::SwapUW()
{
    std::swap(type[0], type[1]);
    std::swap(navel[0], navel[2]);
    std::swap(navel[1], navel[3]);
    if (isEvaluable()) {
        // Source and target positions overlap, so the points are read from a copy.
        const UtDoubleArray old = control_points;
        for (int i = 0; i < npu; ++i)
            for (int j = 0; j < npw; ++j)
                for (int a = 0; a < nu; ++a)
                    for (int b = 0; b < nw; ++b) {
                        // In a single patch with nu = 2 and nw = 3, the point a = 1, b = 0 moves
                        // from position 3 to position 1.
                        const double* from = old.data + (((i * npw + j) * nu + a) * nw + b) * 3;
                        double* to = control_points.data + (((j * npu + i) * nw + b) * nu + a) * 3;
                        std::copy(from, from + 3, to);
                    }
    }
    std::swap(uknots.data, wknots.data);
    std::swap(uknots.count, wknots.count);
    // The counts may change only now, since the loops above index with the old ones.
    std::swap(nu, nw);
    std::swap(npu, npw);
    if (iso_cache)
        iso_cache->unref();
    iso_cache = nullptr;
}

// Moving the control points moves the surface in the same way, because Bezier weights sum to one.
// Knots and flags are kept: points that coincide still do so after the transform. The cache holds
// the old position and is dropped.
void SgBezierSurface::affineConvert(const double* m)
{
    const int count = control_points.arraySize() / 3;
    for (int k = 0; k < count; ++k) {
        double out[3];
        pm_matrix__transform_point(control_points.data + k * 3, m, out);
        std::copy(out, out + 3, control_points.data + k * 3);
    }
    if (iso_cache)
        iso_cache->unref();
    iso_cache = nullptr;
}

// The box of the control points encloses the surface, since each patch lies in the convex hull of
// its net, but it can be larger than the surface itself. A surface that cannot be evaluated gives
// a box of zeros.
void SgBezierSurface::get_bound(Pm_bound* bound) const
{
    if (!isEvaluable()) {
        std::fill(bound->box, bound->box + 6, 0.0);
        return;
    }
    for (int p = 0; p < npu * npw; ++p) {
        double box[6];
        pm_points__bounding_box_grid(control_points.data + p * nu * nw * 3, nu, nw, box);
        for (int d = 0; d < 3; ++d) {
            // The first patch sets the box unconditionally, so the caller need not prepare it.
            // Values 0 to 2 are the minimum, 3 to 5 the maximum.
            if (p == 0 || box[d] < bound->box[d])
                bound->box[d] = box[d];
            if (p == 0 || box[3 + d] > bound->box[3 + d])
                bound->box[3 + d] = box[3 + d];
        }
    }
}

// Decides for each direction whether the surface closes on itself: type[1] compares the first and
// last columns in w, type[0] the first and last rows in u. One pair of points too far apart is
// enough to make it open.
void SgBezierSurface::setType()
{
    if (!isEvaluable())
        return;
    type[1] = 1;
    for (int i = 0; i < npu && type[1]; ++i)
        for (int a = 0; a < nu; ++a)
            if (pm_vector__distance(pointAt(i, 0, a, 0), pointAt(i, npw - 1, a, nw - 1)) > kSeamTolerance) {
                type[1] = 0;
                break;
            }
    // The far side is overwritten with the near one, so that the seam matches exactly and not just
    // within tolerance.
    if (type[1])
        for (int i = 0; i < npu; ++i)
            for (int a = 0; a < nu; ++a)
                pm_vector__copy(pointAt(i, 0, a, 0), pointAt(i, npw - 1, a, nw - 1));
    type[0] = 1;
    for (int j = 0; j < npw && type[0]; ++j)
        for (int b = 0; b < nw; ++b)
            if (pm_vector__distance(pointAt(0, j, 0, b), pointAt(npu - 1, j, nu - 1, b)) > kSeamTolerance) {
                type[0] = 0;
                break;
            }
    // Copying the u seam second does not undo the w seam: the last row becomes a copy of the
    // first, whose two ends already agree.
    if (type[0])
        for (int j = 0; j < npw; ++j)
            for (int b = 0; b < nw; ++b)
                pm_vector__copy(pointAt(0, j, 0, b), pointAt(npu - 1, j, nu - 1, b));
}

// Flags each of the four edges that has shrunk to a single point, and pulls the points of such an
// edge onto exactly the same position.
void SgBezierSurface::setNavel()
{
    if (!isEvaluable())
        return;
    // Each edge: the patches along it and the point index inside each patch.
    struct Edge {
        int fixedPatch, fixedPoint; // the patch row/column and point row/column held fixed
        bool alongU;                // the edge runs along u (w fixed)
    };
    // The order of this table fixes the meaning of navel[0] to navel[3]: start of w, end of w,
    // start of u, end of u. SwapUW and initialize depend on it.
    const Edge edges[4] = {{0, 0, true}, {npw - 1, nw - 1, true}, {0, 0, false}, {npu - 1, nu - 1, false}};
    for (int k = 0; k < 4; ++k) {
        const Edge& e = edges[k];
        const double* ref =
            e.alongU ? pointAt(0, e.fixedPatch, 0, e.fixedPoint) : pointAt(e.fixedPatch, 0, e.fixedPoint, 0);
        // All points are measured against the edge's first point and not against their neighbours,
        // so many tiny steps cannot add up to a long edge that still passes as collapsed.
        double reference[3];
        pm_vector__copy(ref, reference);
        const int patches = e.alongU ? npu : npw;
        const int points = e.alongU ? nu : nw;
        navel[k] = 1;
        for (int p = 0; p < patches && navel[k]; ++p)
            for (int q = 0; q < points; ++q) {
                const double* x =
                    e.alongU ? pointAt(p, e.fixedPatch, q, e.fixedPoint) : pointAt(e.fixedPatch, p, e.fixedPoint, q);
                if (pm_vector__distance(x, reference) > kSeamTolerance) {
                    navel[k] = 0;
                    break;
                }
            }
        if (navel[k])
            for (int p = 0; p < patches; ++p)
                for (int q = 0; q < points; ++q)
                    pm_vector__copy(reference, e.alongU ? pointAt(p, e.fixedPatch, q, e.fixedPoint)
                                                        : pointAt(e.fixedPatch, p, e.fixedPoint, q));
    }
}

// Makes the border points shared by neighbouring patches identical; the patch with the lower index
// wins. Going upwards in both directions matters at corners: where four patches meet, the value of
// patch (i, j) reaches (i + 1, j) and (i, j + 1) first, and from them (i + 1, j + 1).
void SgBezierSurface::matchPatch()
{
    if (!isEvaluable())
        return;
    for (int i = 0; i < npu; ++i)
        for (int j = 0; j < npw; ++j) {
            if (i < npu - 1)
                for (int b = 0; b < nw; ++b)
                    pm_vector__copy(pointAt(i + 1, j, 0, b), pointAt(i, j, nu - 1, b));
            if (j < npw - 1)
                for (int a = 0; a < nu; ++a)
                    pm_vector__copy(pointAt(i, j + 1, a, 0), pointAt(i, j, a, nw - 1));
        }
}

// Sets new knots in proportion to the chord lengths across the patches. It reads the closure
// flags, so setType has to run first if the points have changed.
void SgBezierSurface::redistributeKnot()
{
    // Besides being too low for a chord, an order of 1 would make the step below zero when there
    // are several patches across, and the loop would not end.
    if (!isEvaluable() || nu < 2 || nw < 2)
        return;
    // Chord sums along u: columns 0 and nw-1 of each w patch (all columns for one w patch);
    // a patch's last column counts only on the last open patch.
    auto chords = [&](bool alongU, UtDoubleArray& knots) {
        const int patches = alongU ? npu : npw;
        const int across = alongU ? npw : npu;
        const int n = alongU ? nw : nu; // points across
        const int last = alongU ? nu - 1 : nw - 1;
        const int closedAcross = alongU ? type[1] : type[0];
        const int step = across > 1 ? n - 1 : 1;
        std::vector<double> c(patches, 0.0);
        for (int p = 0; p < patches; ++p)
            for (int q = 0; q < across; ++q)
                for (int r = 0; r < n; r += step) {
                    // A patch's last column is also the first column of the next patch, or of the
                    // first patch on a closed surface. It is passed over there so that the border
                    // is not counted twice.
                    if (r == n - 1 && !(q == across - 1 && closedAcross == 0))
                        continue;
                    const double* a = alongU ? pointAt(p, q, 0, r) : pointAt(q, p, r, 0);
                    const double* b = alongU ? pointAt(p, q, last, r) : pointAt(q, p, r, last);
                    c[p] += pm_vector__distance(a, b);
                }
        double total = 0.0;
        for (double v : c)
            total += v;
        knots.resize(patches + 1);
        knots[0] = 0.0;
        // Chord sums of 1 and 3 give the knots 0, 0.25, 1. If all chords have zero length the
        // knots are spaced evenly. The end knot is then set to exactly 1, free of summing errors.
        for (int p = 0; p < patches; ++p)
            knots[p + 1] = total > 0.0 ? knots[p] + c[p] / total : static_cast<double>(p + 1) / patches;
        knots[patches] = 1.0;
    };
    chords(true, uknots);
    chords(false, wknots);
}

// Tries to replace the surface by one with fewer patches. It starts with one cell over the whole
// range and keeps halving the worst row or column until the error is below tol. Returns 0 when the
// surface was replaced; on -1 it is unchanged and error is not written.
int SgBezierSurface::reducePatch(double tol, int, int, double minSpan, double* error)
{
    if (!isEvaluable())
        return -1;
    // Orders above 2 become cubic, with four points; the others stay linear, with two.
    const int tu = nu > 2 ? 4 : 2, tw = nw > 2 ? 4 : 2;
    struct Cell {
        std::vector<double> net;
        // eu is the largest deviation found along the two sides that run in u, ew the same for the
        // two sides that run in w.
        double eu = 0.0, ew = 0.0;
    };
    // One cell over [u0, u1] x [w0, w1]: the patch of the target orders through a sample grid.
    auto approximate = [&](double u0, double u1, double w0, double w1, Cell& cell) {
        std::vector<double> grid(static_cast<std::size_t>(tu) * tw * 3);
        for (int a = 0; a < tu; ++a)
            for (int b = 0; b < tw; ++b)
                get_point_vectorp(u0 + (u1 - u0) * a / (tu - 1), w0 + (w1 - w0) * b / (tw - 1),
                                  grid.data() + (a * tw + b) * 3);
        cell.net.resize(grid.size());
        pm_bezier_patch__interpolate_grid(grid.data(), tu, tw, 3, cell.net.data());
        double eu = 0.0, ew = 0.0;
        // Eleven stations on each side, from 0 to 1 in steps of 0.1, each compared at the same
        // relative position in the cell and on the surface.
        for (int k = 0; k <= 10; ++k) {
            const double x = k / 10.0;
            for (int side = 0; side <= 1; ++side) {
                double p[3], q[3];
                get_point_vectorp(u0 + (u1 - u0) * x, w0 + (w1 - w0) * side, p);
                pm_bezier_patch__point(cell.net.data(), tu, tw, 3, x, side, q);
                eu = std::max(eu, pm_vector__distance(p, q));
                get_point_vectorp(u0 + (u1 - u0) * side, w0 + (w1 - w0) * x, p);
                pm_bezier_patch__point(cell.net.data(), tu, tw, 3, side, x, q);
                ew = std::max(ew, pm_vector__distance(p, q));
            }
        }
        cell.eu = eu;
        cell.ew = ew;
    };
    const double u0 = uknots[0], u1 = uknots[npu], w0 = wknots[0], w1 = wknots[npw];
    std::vector<double> ub{u0, u1}, wb{w0, w1};
    // grid[r][c] covers ub[r] to ub[r + 1] and wb[c] to wb[c + 1]; bounds and cells must grow
    // together.
    std::vector<std::vector<Cell>> grid(1, std::vector<Cell>(1));
    approximate(u0, u1, w0, w1, grid[0][0]);
    double worst = 0.0;
    for (;;) {
        const int rows = static_cast<int>(grid.size()), cols = static_cast<int>(grid[0].size());
        int bestRow = 0, bestCol = 0;
        // Starting below zero lets the first row and column win even when their error is exactly
        // 0.
        double maxU = -1.0, maxW = -1.0;
        for (int r = 0; r < rows; ++r) {
            double mean = 0.0;
            for (int c = 0; c < cols; ++c)
                mean += grid[r][c].eu;
            if (mean / cols > maxU) {
                maxU = mean / cols;
                bestRow = r;
            }
        }
        for (int c = 0; c < cols; ++c) {
            double mean = 0.0;
            for (int r = 0; r < rows; ++r)
                mean += grid[r][c].ew;
            if (mean / rows > maxW) {
                maxW = mean / rows;
                bestCol = c;
            }
        }
        worst = std::max(maxU, maxW);
        if (tol > maxU && tol > maxW)
            break;
        // On a tie the column is split, that is, the w direction.
        const bool column = maxW >= maxU;
        const std::vector<double>& b = column ? wb : ub;
        const int at = column ? bestCol : bestRow;
        // Half a span must not fall below minSpan, so it has to be at least twice as wide to be
        // split. The error reached so far is reported and may be above tol.
        if (b[at + 1] - b[at] < 2.0 * minSpan)
            break; // no narrower cells: keep what was reached
        // Another split would need more patches in this direction than the surface has now, so
        // nothing would be gained. With npw = 3, a fourth column is refused.
        if ((column ? cols : rows) >= (column ? npw : npu))
            return -1;
        // Taken before the insertion, because b refers to the very vector that is about to grow.
        const double mid = 0.5 * (b[at] + b[at + 1]);
        if (column) {
            // The new bound goes between the old two: 0, 1 becomes 0, 0.5, 1. Only the cells on
            // both sides of it are computed again; the others keep their nets.
            wb.insert(wb.begin() + at + 1, mid);
            for (int r = 0; r < rows; ++r) {
                grid[r].insert(grid[r].begin() + at + 1, Cell());
                approximate(ub[r], ub[r + 1], wb[at], wb[at + 1], grid[r][at]);
                approximate(ub[r], ub[r + 1], wb[at + 1], wb[at + 2], grid[r][at + 1]);
            }
        } else {
            ub.insert(ub.begin() + at + 1, mid);
            grid.insert(grid.begin() + at + 1, std::vector<Cell>(cols));
            for (int c = 0; c < cols; ++c) {
                approximate(ub[at], ub[at + 1], wb[c], wb[c + 1], grid[at][c]);
                approximate(ub[at + 1], ub[at + 2], wb[c], wb[c + 1], grid[at + 1][c]);
            }
        }
    }
    *error = worst;
    const int rows = static_cast<int>(grid.size()), cols = static_cast<int>(grid[0].size());
    // Rows outside and columns inside, which is the patch order that initialize expects.
    std::vector<double> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            points.insert(points.end(), grid[r][c].net.begin(), grid[r][c].net.end());
    // The new patches cover the same parameter range, so the closure and collapsed-edge flags
    // carry over. They are copied out first because initialize writes those members, and it takes
    // the edge flags as two pairs.
    const int typeCopy[2] = {type[0], type[1]};
    const int navelCopy[2][2] = {{navel[0], navel[1]}, {navel[2], navel[3]}};
    initialize(typeCopy, navelCopy, tu, tw, points.data(), rows, cols, ub.data(), wb.data());
    return 0;
}
