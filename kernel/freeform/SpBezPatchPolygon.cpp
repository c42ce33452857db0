// Patch polygonisation: division counts from the net, quads evaluated on the patch, and the
// class-wide list of convex display polygons they end in.
#include "kernel/values/SpBezPatch.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/freeform/FreeformState.h"
#include "kernel/freeform/PmPolygonBudget.h"
#include "kernel/values/SpAllocCtrl.h"
#include "kernel/values/SpDoublePolyg3v.h"
#include "kernel/values/SpPolyg3v.h"

#include <algorithm>
#include <cmath>

namespace {

// The diagonal bound's constant, as the counts have always used it (not sqrt 2).
constexpr double kCountConstant = 1.41421256;
// Below this distance a vertex counts as a repeat of the one before it in its loop, and
// `polygonSet` leaves it out.
constexpr double kSameVertex = 1e-16;
// A cross product with no component above this comes from edges that are parallel or too short to
// give a normal.
constexpr double kNormalComponentMin = 1e-12;

// The net holds three doubles per point with the second index running fastest: for nw = 4, point
// (1, 2) starts at 3 * (1 * 4 + 2) = 18.
const double* pointAt(const double* p, int nw, int k, int l)
{
    return p + 3 * (k * nw + l);
}

double l1(const double* a, const double* b)
{
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// 0, or the code for a resolution, net or order the counts cannot work with.
int checkInput(const double* p, int nu, int nw, double tol)
{
    // Written as a negated comparison so that a NaN fails here too.
    if (!(tol > 0.0) || !std::isfinite(tol))
        return SpBezPatch::kBadResolution;
    // The product is formed only once both orders are within their own limits, and the loop below
    // may rely on it as the size of the net.
    if (nu < 1 || nw < 1 || nu > kPatchMaxOrder || nw > kPatchMaxOrder || nu * nw > kPatchMaxPoints) {
        return SpBezPatch::kBadOrder;
    }
    // A NaN has to be stopped here: `std::max(m, s)` in the counts keeps m when s is NaN, so the
    // bad point would vanish from the bound unnoticed.
    for (int i = 0; i < 3 * nu * nw; ++i) {
        if (!std::isfinite(p[i]))
            return SpBezPatch::kBadPoints;
    }
    return 0;
}

// Count along one direction from the largest L1 second difference of its lines.
int secondDifferenceCount(const double* p, int nu, int nw, double tol, bool alongU)
{
    const int order = alongU ? nu : nw;
    // Two points span a straight line, which has no second difference and needs no division.
    if (order <= 2)
        return 1;
    double m = 0.0;
    const int lines = alongU ? nw : nu;
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k + 2 < order; ++k) {
            const double* a = alongU ? pointAt(p, nw, k, line) : pointAt(p, nw, line, k);
            const double* b = alongU ? pointAt(p, nw, k + 1, line) : pointAt(p, nw, line, k + 1);
            const double* c = alongU ? pointAt(p, nw, k + 2, line) : pointAt(p, nw, line, k + 2);
            double s = 0.0;
            for (int i = 0; i < 3; ++i)
                s += std::fabs((c[i] - b[i]) - (b[i] - a[i]));
            m = std::max(m, s);
        }
    }
    // Halving the step quarters the distance between curve and chord, hence the division by 4 for
    // each doubling. With order 4, m = 1 and tol = 0.01, v starts near 106 and falls to 26.5, 6.6,
    // 1.7 and 0.4, which gives 16 divisions.
    double v = (order - 2) * kCountConstant * (order - 1) * m / 8.0 / tol;
    int count = 1;
    while (v > 1.0 && count < SpBezPatch::kMaxDivisions) {
        v /= 4.0;
        count *= 2;
    }
    return count;
}

// Quads of the patch into the list, when the budget allows them all.
int emitQuads(const double* p, int nu, int nw, int countU, int countW)
{
    // The whole patch is asked for before the first quad, so a refused patch leaves no partial set
    // of quads in the list. The product is taken in 64 bits.
    if (!PmPolygonBudget::take(std::int64_t{countU} * countW))
        return kPolygonBudgetExceeded;
    double pts[4][3], nrm[4][3];
    int flags[4];
    for (int i = 0; i < countU; ++i) {
        // The upper parameter of one quad and the lower one of the next come from the same
        // division, so neighbouring quads get identical corners and no gap opens between them.
        const double u0 = static_cast<double>(i) / countU, u1 = static_cast<double>(i + 1) / countU;
        for (int j = 0; j < countW; ++j) {
            const double w0 = static_cast<double>(j) / countW, w1 = static_cast<double>(j + 1) / countW;
            // The corners go round the quad, not row by row, since `polygonSet` reads them as a
            // closed loop.
            const double uv[4][2] = {{u0, w0}, {u1, w0}, {u1, w1}, {u0, w1}};
            for (int k = 0; k < 4; ++k) {
                pm_bezier_patch__point(p, nu, nw, uv[k][0], uv[k][1], pts[k]);
                // Where the patch has no unit normal, for example at a collapsed edge, the flag
                // stays 0 and `polygonSet` derives a normal from the neighbouring corners.
                flags[k] = pm_bezier_patch__unit_normal(p, nu, nw, uv[k][0], uv[k][1], nrm[k]) == 1 ? 1 : 0;
                if (flags[k] == 0)
                    std::fill(nrm[k], nrm[k] + 3, 0.0);
            }
            SpBezPatch::polygonSet(4, pts, nrm, flags, nullptr, nullptr);
        }
    }
    return 0;
}

// Appends a chain of display polygons to the finished list.
void appendDisplay(SpPolyg3v_list* chain)
{
    if (chain == nullptr)
        return;
    SpPolygonListState& s = sp_freeform__polygon_state();
    if (s.polygonHead == nullptr) {
        s.polygonHead = chain;
    } else {
        s.polygonTail->link(chain);
    }
    // A chain may hold several polygons, and the next one is linked behind `polygonTail`, so the
    // tail must be the true last node.
    SpPolyg3v_list* last = chain;
    while (last->next() != nullptr)
        last = last->next();
    s.polygonTail = last;
}

} // namespace

// The finished polygons are only detached from the class, not deleted: their nodes remain for
// whoever fetched the list. The pending loops are deleted.
void SpBezPatch::clearPolygonList()
{
    SpPolygonListState& s = sp_freeform__polygon_state();
    s.polygonHead = s.polygonTail = nullptr;
    // The loops of an unfinished region belong to the class, not to a caller.
    SpDoublePolyg3v_list::deleteList(s.pendingLoopHead);
    s.pendingLoopHead = s.pendingLoopTail = nullptr;
}

SpPolyg3v_list* SpBezPatch::getPolygonList()
{
    return sp_freeform__polygon_state().polygonHead;
}

// A rejected value leaves the earlier resolution in force.
int SpBezPatch::setPolygonResol(double resolution)
{
    if (!(resolution > 0.0) || !std::isfinite(resolution))
        return kBadResolution;
    sp_freeform__polygon_state().polygonResol = resolution;
    return 0;
}

// Starts a new list, then runs the patches in storage order until one reports a status other than
// 0. A bad resolution skips the loops altogether. On failure the caller gets null, while polygons
// made so far stay in the class list until the next clear.
SpPolyg3v_list* SpBezPatch::surfaceToPolygon(double resolution, int* status) const
{
    clearPolygonList();
    int result = setPolygonResol(resolution);
    const int size = 3 * nu * nw;
    for (int i = 0; i < npu && result == 0; ++i) {
        for (int j = 0; j < npw && result == 0; ++j) {
            // Patches lie one after the other with j running fastest. For npw = 3 and 4 x 4 nets,
            // the size is 48 doubles and patch (1, 2) starts at (1 * 3 + 2) * 48 = 240.
            result = patchToPolygon(points.data + static_cast<long>(i * npw + j) * size, nu, nw);
        }
    }
    if (status != nullptr)
        *status = result;
    return result == 0 ? getPolygonList() : nullptr;
}

// Takes the resolution from the shared state, so `setPolygonResol` must have run first: the
// initial 0 is rejected as a bad resolution. The net is checked once here, before
// `pm_bezier_patch__subdivide` gets it together with the callback that emits the quads.
int SpBezPatch::patchToPolygon(const double* p, int nu, int nw)
{
    const int status = checkInput(p, nu, nw, sp_freeform__polygon_state().polygonResol);
    if (status != 0)
        return status;
    return pm_bezier_patch__subdivide(polygonPatchCheck, p, nu, nw);
}

int SpBezPatch::polygonPatchCheck(const double* p, int nu, int nw)
{
    (void)polygonPatchByForwardDifference(p, nu, nw);
    return 0;
}

// Uses the stored resolution and the counts that include the diagonal test.
int SpBezPatch::polygonPatchByForwardDifference(const double* p, int nu, int nw)
{
    int countU = 0, countW = 0;
    const int status =
        polygonPatchD3CalcDividingNo(p, nu, nw, sp_freeform__polygon_state().polygonResol, &countU, &countW);
    if (status != 0)
        return status;
    return emitQuads(p, nu, nw, countU, countW);
}

// Differs from `polygonPatchByForwardDifference` in taking the resolution as an argument and in
// leaving out the diagonal test, so a twisted patch can come out coarser. The quads still end in
// the class-wide list.
int SpBezPatch::renderByForwardDifferential(const double* p, int nu, int nw, double resolution)
{
    int countU = 0, countW = 0;
    const int status = calcDividingNo(p, nu, nw, resolution, &countU, &countW);
    if (status != 0)
        return status;
    return emitQuads(p, nu, nw, countU, countW);
}

// Writes the two counts only when the input passes the check.
int SpBezPatch::calcDividingNo(const double* p, int nu, int nw, double tol, int* countU, int* countW)
{
    const int status = checkInput(p, nu, nw, tol);
    if (status != 0)
        return status;
    *countU = secondDifferenceCount(p, nu, nw, tol, true);
    *countW = secondDifferenceCount(p, nu, nw, tol, false);
    return 0;
}

int SpBezPatch::polygonPatchD3CalcDividingNo(const double* p, int nu, int nw, double tol, int* countU, int* countW)
{
    int nu0 = 1, nw0 = 1;
    const int status = calcDividingNo(p, nu, nw, tol, &nu0, &nw0);
    if (status != 0)
        return status;
    // Diagonal test: halve the diagonal until every middle point lies within tol of its chord.
    int g = 1;
    double s[kMaxDivisions + 1][3];
    // The diagonal catches twist that second differences along the net lines miss. A 2 x 2 net
    // with heights 0, 0, 0, 4 gets counts of 1, yet its diagonal is at height 1 halfway, where the
    // chord is at 2. With tol = 0.5 that fails, the next round is off by 0.25 and passes, and g
    // ends at 2.
    while (g < kMaxDivisions) {
        const int c = 2 * g;
        for (int q = 0; q <= c; ++q) {
            pm_bezier_patch__point(p, nu, nw, static_cast<double>(q) / c, static_cast<double>(q) / c, s[q]);
        }
        double d = 0.0;
        // Each run of three neighbouring samples is tested, the middle one against the midpoint of
        // the outer two. The distances stay squared and are compared with tol * tol.
        for (int q = 2; q <= c; ++q) {
            double mid[3];
            pm_vector__midpoint(s[q - 2], s[q], mid);
            d = std::max(d, pm_vector__distance_squared(s[q - 1], mid));
        }
        // Leaves before g is raised: the chords just tested span two samples each, so the present
        // g is already fine enough.
        if (tol * tol > d)
            break;
        g = c;
    }
    *countU = std::max(nu0, g);
    *countW = std::max(nw0, g);
    return 0;
}

// Derives the counts from length, not curvature: the longest control polyline in each direction,
// in L1 measure, divided by tol. A length of 2.5 with tol = 1 gives 3.5, cut to 3. The limit is
// applied while the value is still a double, because converting a huge one to int would be
// undefined.
int SpBezPatch::polygonPatchD3CalcDividingNoAtParamc(const double* p, int nu, int nw, double tol, int* countU,
                                                     int* countW)
{
    const int status = checkInput(p, nu, nw, tol);
    if (status != 0)
        return status;
    double lu = 0.0, lw = 0.0;
    for (int l = 0; l < nw; ++l) {
        double sum = 0.0;
        for (int k = 0; k + 1 < nu; ++k)
            sum += l1(pointAt(p, nw, k + 1, l), pointAt(p, nw, k, l));
        lu = std::max(lu, sum);
    }
    for (int k = 0; k < nu; ++k) {
        double sum = 0.0;
        for (int l = 0; l + 1 < nw; ++l)
            sum += l1(pointAt(p, nw, k, l + 1), pointAt(p, nw, k, l));
        lw = std::max(lw, sum);
    }
    *countU = static_cast<int>(std::min(lu / tol + 1.0, static_cast<double>(kMaxDivisions)));
    *countW = static_cast<int>(std::min(lw / tol + 1.0, static_cast<double>(kMaxDivisions)));
    return 0;
}

// Adds one loop to the region being collected. While `moreLoops` is set the loops wait in the
// shared state; a call with null closes the region and turns them all into display polygons.
// Returns -1 for a bad vertex count or when the pool gives no memory.
int SpBezPatch::polygonSet(int n, const double (*pts)[3], const double (*normals)[3], const int* flags,
                           const float (*)[6], const char* moreLoops)
{
    if (n < 1 || n > SpPolyg3v::kMaxVertices)
        return -1;
    SpAllocCtrl& pool = sp_freeform__scratch_pool();
    auto* v = static_cast<SpDoublePolyg3v_format*>(pool.sp_alloc(static_cast<int>(sizeof(SpDoublePolyg3v_format)) * n));
    if (v == nullptr)
        return -1;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        // The first vertex is compared with the last, so a loop that repeats its start at the end
        // loses the repeat. When corners 0 and 3 of a quad coincide, corner 0 is skipped and 1, 2,
        // 3 remain.
        const int prev = i == 0 ? n - 1 : i - 1;
        if (pm_vector__distance(pts[i], pts[prev]) < kSameVertex)
            continue;
        SpDoublePolyg3v_format& f = v[m++];
        f = SpDoublePolyg3v_format();
        f.x = pts[i][0], f.y = pts[i][1], f.z = pts[i][2];
        if (flags[i] != 0)
            f.nx = normals[i][0], f.ny = normals[i][1], f.nz = normals[i][2];
    }
    for (int k = 0; k < m && m > 2; ++k) {
        SpDoublePolyg3v_format& f = v[k];
        if (f.nx != 0.0 || f.ny != 0.0 || f.nz != 0.0)
            continue; // EXACT: no normal given
        const SpDoublePolyg3v_format& prev = v[(k + m - 1) % m];
        double d[3] = {f.x - prev.x, f.y - prev.y, f.z - prev.z};
        int next = (k + 1) % m;
        // Steps past vertices that are collinear with the incoming edge. The m - 2 tries cover
        // each vertex but f and prev: for m = 4 and k = 0 these are 1 and 2. If none serves, the
        // normal stays zero.
        for (int tries = 0; tries < m - 2; ++tries, next = (next + 1) % m) {
            const double e[3] = {v[next].x - f.x, v[next].y - f.y, v[next].z - f.z};
            double c[3];
            pm_vector__cross_product(d, e, c);
            if (std::fabs(c[0]) > kNormalComponentMin || std::fabs(c[1]) > kNormalComponentMin ||
                std::fabs(c[2]) > kNormalComponentMin) {
                pm_vector__normalize(c);
                f.nx = c[0], f.ny = c[1], f.nz = c[2];
                break;
            }
        }
    }
    SpPolygonListState& s = sp_freeform__polygon_state();
    if (m >= 3) {
        // A loop whose vertices collapsed to fewer than three is no polygon and is dropped.
        auto* node = new SpDoublePolyg3v_list(moreLoops != nullptr ? 1 : 0);
        node->polygonData().setVertex(m, v);
        if (s.pendingLoopHead == nullptr) {
            s.pendingLoopHead = node;
        } else {
            s.pendingLoopTail->link(node);
        }
        s.pendingLoopTail = node;
    }
    // Tested apart from m, so a last loop that collapsed still closes a region with earlier loops
    // pending.
    if (moreLoops == nullptr && s.pendingLoopHead != nullptr) {
        // Close the region: the loops become convex display polygons.
        SpDoublePolyg3v_list* pieces = s.pendingLoopHead->convexPieces();
        if (pieces != nullptr) {
            // The display chain is taken out before the pieces are deleted, and it has to outlive
            // them.
            appendDisplay(pieces->displayList());
            SpDoublePolyg3v_list::deleteList(pieces);
        }
        SpDoublePolyg3v_list::deleteList(s.pendingLoopHead);
        s.pendingLoopHead = s.pendingLoopTail = nullptr;
    }
    pool.sp_free(v);
    return 0;
}
