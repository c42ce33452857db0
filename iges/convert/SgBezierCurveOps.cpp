// Curve operations for trimming: mapping into a patch set's parameter space, signed plane
// area, sub-curves, merging of cubic segments and the nearest point.
#include "iges/base/PmBezier.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace igespm;

namespace {

// The state of one mapping call (the mapping is not re-entrant).
struct MapState {
    SgBezierSurface* patches = nullptr;
    SgBezierCurve::XyzToUw mapping = nullptr;
    SgBezierCurve::PieceAction action = nullptr;
    double tol = 0.0;
    // The tolerance for searches on the cubic in parameter space; acceptance is decided with tol,
    // in model units.
    double tolUw = 0.0;
    // Kept squared so that the root is taken once, after the whole curve is done.
    double maxSquared = 0.0;
    // Once set, each further check stops at once, which unwinds the recursion and skips the
    // remaining segments.
    bool failed = false;
    int dimension = 3;
    std::vector<std::array<double, 12>> pieces;
};
// Carries one mapping through the recursion, since the callbacks are plain function pointers
// without a context argument. map_then_create sets patches and tolUw and empties pieces;
// map_then_action resets the error fields and sets the callbacks, tol and dimension. Calling
// map_then_action directly with the ver2 check therefore requires the first group to be set
// beforehand.
MapState state;

void pieceAt(const double* points, int n, double t, double out[3])
{
    if (state.dimension == 4)
        pm_rbezier__point(points, n, t, out);
    else
        pm_bezier__point(points, n, t, out);
}

// A check result of 0 ends this branch, whether the piece was accepted or the mapping failed; any
// other value halves the piece.
void subdivide(SgBezierCurve::PieceCheck check, double* points, int n, int depth)
{
    if (!check(points, n, depth))
        return;
    std::vector<double> left(static_cast<std::size_t>(n) * state.dimension), right(left.size());
    pm_bezier__split_dim(points, n, state.dimension, 0.5, left.data(), right.data());
    // The left half is finished before the right one, so accepted pieces are appended in curve
    // order and need no sorting.
    subdivide(check, left.data(), n, depth + 1);
    subdivide(check, right.data(), n, depth + 1);
}

} // namespace

SgBezierCurve* SgBezierCurve::map_then_create_xyz_to_uwp(SgBezierSurface* patches, XyzToUw mapping, XyzToUw nearest,
                                                         double tol, double* deviation)
{
    return pm_bezier_segment__map_then_create_xyz_to_uw(patches, this, mapping, nearest, tol, deviation);
}

SgBezierCurve* SgBezierCurve::pm_bezier_segment__map_then_create_xyz_to_uw(SgBezierSurface* patches,
                                                                           SgBezierCurve* curve, XyzToUw mapping,
                                                                           XyzToUw, double tol, double* deviation)
{
    Pm_bound bound;
    patches->get_bound(&bound);
    const double extent = (bound.box[3] - bound.box[0]) + (bound.box[4] - bound.box[1]) + (bound.box[5] - bound.box[2]);
    state.patches = patches;
    state.mapping = mapping;
    state.tol = tol;
    // Scales the model tolerance by the summed sides of the bounding box: sides 100, 50 and 10
    // with tol 0.016 give 0.0001. A box without extent keeps tol as it is.
    state.tolUw = extent > 0.0 ? tol / extent : tol;
    state.pieces.clear();
    pm_bezier_segment__map_then_action(curve, mapping, pm_bezier_segment__map_then_create_action,
                                       pm_bezier_segment__map_then_action_check_xyz_to_uw_ver2, tol, deviation);
    *deviation = std::sqrt(state.maxSquared);
    // Pieces accepted before a failure are dropped, so a partly mapped curve is never returned.
    // The deviation has been written by then in either case.
    if (state.pieces.empty() || state.failed) {
        state.pieces.clear();
        return nullptr;
    }
    const int n = static_cast<int>(state.pieces.size());
    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(n) * 12);
    for (const auto& piece : state.pieces)
        points.insert(points.end(), piece.begin(), piece.end());
    // Knots by the ratio of the control legs at each joint.
    std::vector<double> knots(n + 1, 0.0);
    // The speed at a cubic's end is proportional to its end leg divided by the knot interval.
    // Scaling each interval by first / last makes the speeds equal across the joint: legs of 0.1
    // before and 0.2 after turn interval 1 into 2, so knots 0, 1, 3 become 0, 1/3, 1.
    double interval = 1.0;
    knots[1] = 1.0;
    for (int i = 1; i < n; ++i) {
        const double first = pm_vector__distance(points.data() + i * 12, points.data() + i * 12 + 3);
        const double last = pm_vector__distance(points.data() + (i - 1) * 12 + 6, points.data() + (i - 1) * 12 + 9);
        if (first > 0.0 && last > 0.0)
            interval *= first / last;
        // A ratio that overflows or shrinks to zero would spoil all later knots, so the chain
        // starts again from 1.
        if (!std::isfinite(interval) || interval <= 0.0)
            interval = 1.0;
        knots[i + 1] = knots[i] + interval;
    }
    // The divisor is itself the last element visited, so the others are divided by its old value
    // before it becomes 1.
    for (double& k : knots)
        k /= knots[n];
    knots[n] = 1.0;
    state.pieces.clear();
    auto* result = new SgBezierCurve();
    result->initialize(4, n, knots.data(), points.data(), 0);
    return result;
}

void SgBezierCurve::pm_bezier_segment__map_then_action(SgBezierCurve* curve, XyzToUw mapping, PieceAction action,
                                                       PieceCheck check, double tol, double*)
{
    state.maxSquared = 0.0;
    state.failed = false;
    state.mapping = mapping;
    state.action = action;
    state.tol = tol;
    // Rational curves are split with all four components, so the halves stay exact; only pieceAt
    // divides by the weight.
    state.dimension = curve->point_dimension == 4 ? 4 : 3;
    const int n = curve->nc;
    for (int s = 0; s < curve->ns; ++s) {
        std::vector<double> segment(curve->points.data + s * n * state.dimension,
                                    curve->points.data + (s + 1) * n * state.dimension);
        subdivide(check, segment.data(), n, 0);
    }
}

// Fits a parameter-space cubic to four samples of the piece, then tests it on the surface at 14
// further parameters. A point that cannot be mapped or lies too far off asks for a split, so a
// lasting problem ends at the depth limit.
int SgBezierCurve::pm_bezier_segment__map_then_action_check_xyz_to_uw_ver2(double* points, int n, int depth)
{
    if (depth > kMaxMapDepth) {
        state.failed = true;
        return 0;
    }
    if (state.failed)
        return 0;
    double uw[4][3], foot[3];
    int navel[4];
    for (int k = 0; k < 4; ++k) {
        double xyz[3];
        pieceAt(points, n, k / 3.0, xyz);
        int corner, edge;
        if (state.mapping(&xyz, &uw[k], &foot, 0, &navel[k], &corner, &edge) == -1)
            return 1;
    }
    // A pole at one end has no parameter of its own along the collapsed edge: take it from
    // the neighbouring sample.
    auto fixPole = [&](int k, int from) {
        // Edges 0 and 1 fix the second parameter at 0 or 1, edges 2 and 3 the first. With navel 3
        // the sample gets u = 3 - 2 = 1 and takes w from its neighbour.
        if (navel[k] == 0 || navel[k] == 1) {
            uw[k][0] = uw[from][0];
            uw[k][1] = navel[k];
        } else if (navel[k] == 2 || navel[k] == 3) {
            uw[k][0] = navel[k] - 2;
            uw[k][1] = uw[from][1];
        }
    };
    // The repair applies only when one end alone is on a collapsed edge, because the neighbour
    // must supply a meaningful parameter.
    if (navel[0] >= 0 && navel[1] < 0 && navel[2] < 0 && navel[3] < 0)
        fixPole(0, 1);
    else if (navel[3] >= 0 && navel[0] < 0 && navel[1] < 0 && navel[2] < 0)
        fixPole(3, 2);
    double through[12], cubic[12];
    for (int k = 0; k < 4; ++k) {
        through[k * 3] = uw[k][0];
        through[k * 3 + 1] = uw[k][1];
        through[k * 3 + 2] = 0.0;
    }
    pm_bezier__interpolate_points(through, 4, 3, cubic);
    for (int i = 1; i <= 14; ++i) {
        const double t = i / 15.0;
        double xyz[3], m[3], f[3];
        pieceAt(points, n, t, xyz);
        int nv, corner, edge;
        if (state.mapping(&xyz, reinterpret_cast<double(*)[3]>(m), reinterpret_cast<double(*)[3]>(f), 0, &nv, &corner,
                          &edge) == -1)
            return 1;
        // The cubic was built with z = 0, so a leftover third value would distort the distance in
        // the parameter plane.
        m[2] = 0.0;
        double tp, onCubic[3], dist;
        // The projection starts from t, as the cubic should run at nearly the same pace as the
        // piece. If it does not succeed, the whole cubic is searched.
        if (pm_bezier__project_point(cubic, 4, t, m, state.tolUw, &tp, onCubic, &dist) != 0) {
            const double knots[2] = {0.0, 1.0};
            if (pm_bezier__nearest_point_segments(cubic, 4, 1, knots, state.tolUw, m, 0, 0.0, &tp, onCubic) != 1)
                return 1;
        }
        double s[3];
        state.patches->get_point_vectorp(onCubic[0], onCubic[1], s);
        // Compares two surface points, the one under the cubic and the foot of the sample, so the
        // distance from the curve to the surface does not count.
        const double squared =
            (s[0] - f[0]) * (s[0] - f[0]) + (s[1] - f[1]) * (s[1] - f[1]) + (s[2] - f[2]) * (s[2] - f[2]);
        if (std::sqrt(squared) > state.tol)
            return 1;
        // Reached only by samples within tol, so the maximum stays within it too, although it may
        // include samples of a piece that is split later.
        state.maxSquared = std::max(state.maxSquared, squared);
    }
    state.action(cubic, 4);
    return 0;
}

void SgBezierCurve::pm_bezier_segment__map_then_create_action(double* points, int)
{
    std::array<double, 12> piece;
    std::copy(points, points + 12, piece.begin());
    state.pieces.push_back(piece);
}

double SgBezierCurve::d2_calc_areap(const double* origin) const
{
    return pm_bezier_segment__d2_calc_area(this, origin);
}

double SgBezierCurve::pm_bezier_segment__d2_calc_area(const SgBezierCurve* c, const double* o)
{
    const int dim = c->point_dimension == 4 ? 4 : 3;
    std::vector<double> plane(static_cast<std::size_t>(c->nc) * 2);
    double area = 0.0;
    for (int s = 0; s < c->ns; ++s) {
        for (int i = 0; i < c->nc; ++i) {
            const double* p = c->points.data + (s * c->nc + i) * dim;
            const double w = dim == 4 ? p[3] : 1.0;
            // Homogeneous points are divided out before the origin is subtracted: (3, 1, 0, 0.5)
            // with origin (2, 0) gives (4, 2). The z coordinate plays no part.
            plane[i * 2] = p[0] / w - o[0];
            plane[i * 2 + 1] = p[1] / w - o[1];
        }
        area += pm_bezier__d2_calc_area(reinterpret_cast<const double(*)[2]>(plane.data()), c->nc);
    }
    return area;
}

SgBezierCurve* SgBezierCurve::abstract_by_def_area(const double* range) const
{
    return pm_segment_curve__abstract_by_def_area(this, range);
}

SgBezierCurve* SgBezierCurve::pm_segment_curve__abstract_by_def_area(const SgBezierCurve* c, const double* range)
{
    if (c->point_dimension != 3 || c->nc < 1 || c->ns < 1)
        return nullptr;
    const double t0 = range[0], t1 = range[1];
    // Empty, reversed and NaN ranges all end here.
    if (!(t1 > t0))
        return nullptr;
    const double* k = c->knots.data;
    const int nc = c->nc;
    std::vector<double> kept;
    std::vector<double> left(nc * 3), right(nc * 3), part(nc * 3);
    int segments = 0;
    for (int i = 0; i < c->ns; ++i) {
        // The strict comparisons leave out segments that only touch the range at one knot, which
        // would add pieces of zero length.
        if (!(k[i] < t1 && k[i + 1] > t0))
            continue;
        const double* seg = c->points.data + i * nc * 3;
        const double span = k[i + 1] - k[i];
        if (!(span > 0.0))
            continue;
        if (k[i] >= t0 && k[i + 1] <= t1) {
            part.assign(seg, seg + nc * 3);
        } else if (k[i] <= t0 && t1 <= k[i + 1]) {
            // The range lies inside one segment, so two cuts are needed, and the second is
            // relative to what the first left over. For segment 0 to 1 and range 0.25 to 0.75 the
            // cuts are at 0.25 and 0.5 / 0.75 = 2/3.
            pm_bezier__split(seg, nc, (t0 - k[i]) / span, left.data(), right.data());
            const double rest = k[i + 1] - t0;
            pm_bezier__split(right.data(), nc, rest > 0.0 ? (t1 - t0) / rest : 1.0, part.data(), left.data());
        } else if (k[i] <= t0) {
            pm_bezier__split(seg, nc, (t0 - k[i]) / span, left.data(), part.data());
        } else {
            pm_bezier__split(seg, nc, (t1 - k[i]) / span, part.data(), right.data());
        }
        kept.insert(kept.end(), part.begin(), part.end());
        ++segments;
    }
    if (segments == 0)
        return nullptr;
    // Inner knots are rescaled to the new range: knots 0, 0.5, 1 cut to 0.25 to 1 give 0, 0.25 /
    // 0.75 = 1/3, 1.
    std::vector<double> knots{0.0};
    for (int i = 0; i <= c->ns; ++i)
        if (k[i] > t0 && k[i] < t1)
            knots.push_back((k[i] - t0) / (t1 - t0));
    knots.push_back(1.0);
    // A knot value repeated inside the range adds a knot but no segment; the counts then differ
    // and the result is null.
    if (static_cast<int>(knots.size()) - 1 != segments)
        return nullptr;
    auto* result = new SgBezierCurve();
    result->initialize(nc, segments, knots.data(), kept.data(), 0);
    result->directorySeq(c->directorySeq());
    return result;
}

int SgBezierCurve::reduceSegment(double tol)
{
    if (nc != 4 || point_dimension != 3)
        return 0;
    std::vector<PmSegmentRecord> records(ns);
    for (int s = 0; s < ns; ++s) {
        std::copy(points.data + s * 12, points.data + s * 12 + 12, records[s].points);
        records[s].start = knots[s];
        records[s].end = knots[s + 1];
    }
    pm_bezier__reduce_segments(records, tol);
    const int n = static_cast<int>(records.size());
    std::vector<double> pts, ks;
    for (const auto& r : records) {
        pts.insert(pts.end(), r.points, r.points + 12);
        ks.push_back(r.start);
    }
    // The records follow each other without gaps, so the starts plus the last end make up the full
    // knot list.
    ks.push_back(records.back().end);
    initialize(4, n, ks.data(), pts.data(), termination_type);
    return 0;
}

int SgBezierCurve::get_nearest_pointp(double tol, const double* point, int limited, double limit, double* parameter,
                                      double* out) const
{
    return pm_bezier_segment__get_nearest_point(this, tol, point, limited, limit, parameter, out);
}

int SgBezierCurve::pm_bezier_segment__get_nearest_point(const SgBezierCurve* c, double tol, const double* point,
                                                        int limited, double limit, double* parameter, double* out)
{
    if (c->point_dimension != 3 || c->nc < 1 || c->ns < 1)
        return -1;
    int result = -1;
    const double* first = c->points.data;
    const double* last = c->points.data + (c->nc * c->ns - 1) * 3;
    const double d0 = pm_vector__distance(first, point);
    // Without a limit the start point is always taken. Each hit then becomes the limit for the
    // next candidate: distances 5 to the start and 3 to the end leave 3 for the segment search. If
    // nothing lies within the caller's limit, the outputs stay untouched.
    if (!limited || d0 <= limit) {
        *parameter = 0.0;
        pm_vector__copy(first, out);
        limited = 1;
        limit = d0;
        result = 1;
    }
    const double d1 = pm_vector__distance(last, point);
    // At equal distances the end point wins, so on a closed curve the parameter is 1, not 0.
    if (!limited || d1 <= limit) {
        *parameter = 1.0;
        pm_vector__copy(last, out);
        limited = 1;
        limit = d1;
        result = 1;
    }
    double t, q[3];
    if (pm_bezier__nearest_point_segments(c->points.data, c->nc, c->ns, c->knots.data, tol, point, limited, limit, &t,
                                          q) == 1) {
        *parameter = t;
        pm_vector__copy(q, out);
        result = 1;
    }
    return result;
}
