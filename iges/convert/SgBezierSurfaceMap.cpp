// Iso-parameter curves, nearest points of patch sets and curves, and the mapping of model-space
// loops and faces into a patch set's parameter space.
#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace igespm;

namespace {

// Tolerance of the nearest-point searches of the point conversion.
constexpr double kNearestTolerance = 0.0001;

// The state of a loop or face conversion, read by the point callback.
struct MappingState {
    // Borrowed: no reference is taken, so the caller keeps the set alive during the conversion.
    SgBezierSurface* patches = nullptr;
    // Greatest distance at which a point counts as lying on a navel or a corner.
    double navelTolerance = 0.0;
    // Bounds the nearest-point searches when positive; zero or less means no bound.
    double limit = 0.0;
    // Borders in the order w = 0, w = 1, u = 0, u = 1, each with a reference held while a
    // conversion runs, or null.
    SgBezierCurve* edges[4] = {nullptr, nullptr, nullptr, nullptr};
};
// The callbacks have no parameter for context, so the state is global. Conversions must not be
// nested or run in parallel.
MappingState mapping;

} // namespace

SgBezierSurfaceIsoCurve::SgBezierSurfaceIsoCurve(int d, double v, SgBezierCurve* c) : direction(d), value(v)
{
    setIsoCurve(c);
}

SgBezierSurfaceIsoCurve::~SgBezierSurfaceIsoCurve()
{
    if (curve)
        curve->unref();
}

// The new curve is referenced before the old one is released, so setting the same curve again
// cannot destroy it in between.
void SgBezierSurfaceIsoCurve::setIsoCurve(SgBezierCurve* c)
{
    if (c)
        c->ref();
    if (curve)
        curve->unref();
    curve = c;
}

// Finds the row of patches that holds value and evaluates their control points across the curve at
// that parameter. The results are the control points of the curve, one segment per patch along it.
// The caller gets a new curve on which no reference has been taken here.
SgBezierCurve* SgBezierSurface::get_iso_curvep(int direction, double value) const
{
    if ((direction != 0 && direction != 1) || !isEvaluable())
        return nullptr;
    // Direction 1: along u at w = value; direction 0: along w at u = value.
    const bool alongU = direction == 1;
    const UtDoubleArray& knots = alongU ? wknots : uknots;
    const int patches = alongU ? npw : npu;
    // A value past the last knot keeps the last patch and one before the first knot takes patch 0,
    // so the local parameter then leaves [0, 1]. A value on an inner knot goes to the lower patch:
    // with knots 0, 0.5, 1 the value 0.5 gives index 0 and t = 1.
    int index = patches - 1;
    if (value <= knots[0])
        index = 0;
    else
        for (int k = 0; k < patches; ++k)
            if (knots[k] <= value && value <= knots[k + 1]) {
                index = k;
                break;
            }
    const double width = knots[index + 1] - knots[index];
    const double t = width > 0.0 ? (value - knots[index]) / width : 0.0;
    const int order = alongU ? nu : nw;
    const int segments = alongU ? npu : npw;
    const int across = alongU ? nw : nu;
    static std::vector<double> scratch;
    if (scratch.size() < static_cast<std::size_t>(order) * segments * 3)
        scratch.resize(static_cast<std::size_t>(order) * segments * 3);
    std::vector<double> line(static_cast<std::size_t>(across) * 3);
    for (int seg = 0; seg < segments; ++seg)
        for (int a = 0; a < order; ++a) {
            for (int b = 0; b < across; ++b) {
                const double* p = alongU ? pointAt(seg, index, a, b) : pointAt(index, seg, b, a);
                std::copy(p, p + 3, line.data() + b * 3);
            }
            pm_bezier__point(line.data(), across, t, scratch.data() + (seg * order + a) * 3);
        }
    auto* curve = new SgBezierCurve();
    curve->initialize(order, segments, alongU ? uknots.data : wknots.data, scratch.data(), alongU ? type[0] : type[1]);
    return curve;
}

// Returns a curve owned by the cache; a caller that keeps it must take its own reference. Values
// are compared exactly, so one that differs by rounding gets a record of its own. Records are not
// checked against the present points, so a change to points or knots requires dropping the cache.
SgBezierCurve* SgBezierSurface::get_iso_curvep_using_cahce(int direction, double value)
{
    if (!iso_cache) {
        iso_cache = new SgList();
        iso_cache->ref();
    }
    for (SgList_Cell* cell = iso_cache->getTop(); cell; cell = cell->next()) {
        auto* record = static_cast<SgBezierSurfaceIsoCurve*>(cell->item());
        if (record->direction == direction && record->value == value) // EXACT: cache key
            return record->curve;
    }
    SgBezierCurve* curve = get_iso_curvep(direction, value);
    if (!curve)
        return nullptr;
    // The cache's cursor always stands on its last record, so this appends at the end.
    iso_cache->append(new SgBezierSurfaceIsoCurve(direction, value, curve));
    return curve;
}

int SgBezierSurface::get_nearest_pointp(double tol, const double* point, int has_limit, double limit, double* uw,
                                        double* nearest)
{
    return pm_patch_surface__get_nearest_point(this, tol, point, has_limit, limit, uw, nearest);
}

// Searches the patches first, then the iso curves at all knots, so that a closer point on a patch
// border wins. A set of 2 x 3 patches has 3 + 4 such curves, which stay in the cache for later
// searches. Returns 1 when a point was found and -1 otherwise, with uw and nearest then untouched.
int SgBezierSurface::pm_patch_surface__get_nearest_point(SgBezierSurface* s, double tol, const double* point,
                                                         int has_limit, double limit, double* uw, double* nearest)
{
    if (!s->isEvaluable())
        return -1;
    int found = -1;
    double bestUw[2], best[3];
    if (pm_bezier_patch__nearest_point(s->control_points.data, s->nu, s->nw, s->npu, s->npw, s->uknots.data,
                                       s->wknots.data, tol, point, has_limit, limit, bestUw, best) == 1) {
        // The first hit becomes the limit, so the curves below compete with it even when the
        // caller gave none.
        found = 1;
        has_limit = 1;
        limit = pm_vector__distance(best, point);
    }
    for (int direction = 0; direction <= 1; ++direction) {
        const int count = direction == 0 ? s->npu : s->npw;
        const UtDoubleArray& knots = direction == 0 ? s->uknots : s->wknots;
        for (int k = 0; k <= count; ++k) {
            SgBezierCurve* iso = s->get_iso_curvep_using_cahce(direction, knots[k]);
            double t, q[3];
            if (!iso || iso->get_nearest_pointp(tol, point, has_limit, limit, &t, q) != 1)
                continue;
            const double d = pm_vector__distance(q, point);
            // An equal distance does not replace the earlier result.
            if (has_limit && !(d < limit))
                continue;
            has_limit = 1;
            limit = d;
            found = 1;
            // The knot is the constant parameter of the curve and t runs along the other: for
            // direction 0, u is the knot and w is t.
            bestUw[direction == 0 ? 0 : 1] = knots[k];
            bestUw[direction == 0 ? 1 : 0] = t;
            pm_vector__copy(q, best);
        }
    }
    if (found == 1) {
        uw[0] = bestUw[0];
        uw[1] = bestUw[1];
        pm_vector__copy(best, nearest);
    }
    return found;
}

// Maps one point to (u, w) and reports the navel, corner and edge it lies on, or -1 for each. The
// surface search supplies the parameters; if it finds nothing, the first match among navels,
// corners and edges does. The result is 1 if any of them gave parameters.
int SgBezierSurface::pm_patch_surface__convert_xyz_to_uw_ver2(double (*xyz)[3], double (*uw)[3], double (*nearest)[3],
                                                              int index, int* navelOut, int* corner, int* edge)
{
    SgBezierSurface* s = mapping.patches;
    if (!s || !s->isEvaluable())
        return -1;
    double P[3];
    pm_vector__copy(*xyz, P);
    bool found = false;
    double foundUw[2];
    if (s->get_nearest_pointp(kNearestTolerance, P, mapping.limit > 0.0 ? 1 : 0, mapping.limit, foundUw, *nearest) ==
        1) {
        (*uw)[0] = foundUw[0];
        (*uw)[1] = foundUw[1];
        (*uw)[2] = 0.0;
        // The tests below measure from the surface point once there is one, and from the given
        // point otherwise.
        pm_vector__copy(*nearest, P);
        found = true;
    }
    if (index >= 1) {
        std::printf("pm_patch_surface__convert_xyz_to_uw parameter error\n");
        return -1;
    }
    const int nu = s->nu, nw = s->nw, npu = s->npu, npw = s->npw;
    *navelOut = -1;
    // Entries 0 and 2 are the same corner under two flags. The loop does not stop at a match, so
    // if both flags are set and the point is there, 2 is reported.
    const double* poles[4] = {s->pointAt(0, 0, 0, 0), s->pointAt(0, npw - 1, 0, nw - 1), s->pointAt(0, 0, 0, 0),
                              s->pointAt(npu - 1, 0, nu - 1, 0)};
    const double poleUw[4][2] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}};
    for (int k = 0; k < 4; ++k)
        if (s->navel[k] && pm_vector__distance(poles[k], P) <= mapping.navelTolerance) {
            *navelOut = k;
            if (!found) {
                (*uw)[0] = poleUw[k][0];
                (*uw)[1] = poleUw[k][1];
                (*uw)[2] = 0.0;
                pm_vector__copy(poles[k], *nearest);
                found = true;
            }
        }
    *corner = -1;
    // Bit 1 of c selects the u end and bit 0 the w end, so corner 2 is u = 1, w = 0. Where corners
    // coincide, the highest matching number is kept.
    for (int c = 0; c < 4; ++c) {
        const int a = c >> 1, b = c & 1;
        const double* p = s->pointAt(a * (npu - 1), b * (npw - 1), a * (nu - 1), b * (nw - 1));
        if (pm_vector__distance(p, P) <= mapping.navelTolerance) {
            *corner = c;
            if (!found) {
                (*uw)[0] = a;
                (*uw)[1] = b;
                (*uw)[2] = 0.0;
                pm_vector__copy(p, *nearest);
                found = true;
            }
        }
    }
    *edge = -1;
    // Edges are bounded by the limit and not by the navel tolerance, and the last curve that
    // yields a point sets the number.
    for (int e = 0; e < 4; ++e) {
        SgBezierCurve* curve = mapping.edges[e];
        double t, q[3];
        if (!curve ||
            curve->get_nearest_pointp(kNearestTolerance, P, mapping.limit > 0.0 ? 1 : 0, mapping.limit, &t, q) != 1)
            continue;
        *edge = e;
        if (!found) {
            // Edges 0 and 1 run along u, so t is u; edges 2 and 3 run along w. For e = 3 the pair
            // is (1, t).
            const double u[4] = {t, t, 0, 1}, w[4] = {0, 1, t, t};
            (*uw)[0] = u[e];
            (*uw)[1] = w[e];
            (*uw)[2] = 0.0;
            pm_vector__copy(q, *nearest);
            found = true;
        }
    }
    return found ? 1 : -1;
}

// Reports no navel for any point and leaves the other outputs alone; navel may be null.
int SgBezierSurface::pm_patch_surface__navel_check_xyz_to_uw(double (*)[3], double (*)[3], double (*)[3], int,
                                                             int* navel, int*, int*)
{
    if (navel)
        *navel = -1;
    return -1;
}

namespace {

// Sets the mapping state and holds the four edge curves for one conversion.
class MappingScope {
public:
    MappingScope(SgBezierSurface* s, double tol, double limit)
    {
        mapping.patches = s;
        mapping.navelTolerance = tol;
        mapping.limit = limit;
        // Direction 1 holds w constant, so the pairs give w = 0, w = 1, u = 0 and u = 1, the order
        // the callback's edge numbers rely on.
        const int dirs[4] = {1, 1, 0, 0};
        const double values[4] = {0.0, 1.0, 0.0, 1.0};
        for (int e = 0; e < 4; ++e) {
            mapping.edges[e] = s->get_iso_curvep_using_cahce(dirs[e], values[e]);
            if (mapping.edges[e])
                mapping.edges[e]->ref();
        }
    }
    ~MappingScope()
    {
        for (SgBezierCurve*& e : mapping.edges) {
            if (e)
                e->unref();
            e = nullptr;
        }
    }
    // A copy would release the same edge references a second time.
    MappingScope(const MappingScope&) = delete;
    MappingScope& operator=(const MappingScope&) = delete;
};

} // namespace

SgLoop* SgBezierSurface::convert_xyz_loop_to_uw_loop(SgLoop* loop, double tol, double limit)
{
    if (!loop || !isEvaluable())
        return nullptr;
    // The scope has to outlive the mapping call, because the callback reads the global state. tol
    // serves both as the navel tolerance and as the tolerance of the curve mapping.
    MappingScope scope(this, tol, limit);
    double error = 0.0;
    return loop->map_then_create_xyz_to_uwp(this, pm_patch_surface__convert_xyz_to_uw_ver2,
                                            pm_patch_surface__navel_check_xyz_to_uw, tol, &error);
}

SgFace* SgBezierSurface::convert_xyz_face_to_uw_facep(SgFace* face, double tol, double limit)
{
    return pm_patch_surface__convert_xyz_face_to_uw_face_ver2(this, face, tol, limit);
}

SgFace* SgBezierSurface::pm_patch_surface__convert_xyz_face_to_uw_face_ver2(SgBezierSurface* s, SgFace* face,
                                                                            double tol, double limit)
{
    if (!face || !s->isEvaluable())
        return nullptr;
    // One scope covers the whole face, so its loops share the same edge curves.
    MappingScope scope(s, tol, limit);
    double error = 0.0;
    return face->map_then_create_xyz_to_uwp(s, pm_patch_surface__convert_xyz_to_uw_ver2,
                                            pm_patch_surface__navel_check_xyz_to_uw, tol, &error);
}

int SgBezierSurface::navel_positonp(double* point, int mode) const
{
    return pm_patch_surface__navel_positon(this, point, mode);
}

// Returns the flagged navel that point lies on, or -1. In mode 0 point comes in as (u, w) and is
// overwritten with the model-space position, so it needs room for three doubles; in other modes it
// already holds x, y, z.
int SgBezierSurface::pm_patch_surface__navel_positon(const SgBezierSurface* s, double* point, int mode)
{
    if (!s->isEvaluable())
        return -1;
    if (mode == 0) {
        double p[3];
        s->get_point_vectorp(point[0], point[1], p);
        pm_vector__copy(p, point);
    }
    const double uv[4][2] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}};
    int result = -1;
    // The search goes on after a match, so with flags 0 and 2 both set a point at (0, 0) gives 2.
    for (int k = 0; k < 4; ++k) {
        if (!s->navel[k])
            continue;
        double q[3];
        s->get_point_vectorp(uv[k][0], uv[k][1], q);
        if (pm_vector__distance(q, point) <= 0.0001)
            result = k;
    }
    return result;
}
