// Topology of a patch grid: closure in u and w, collapsed edges, orientation changes, and the
// queries about its edges, its knots from the control legs and its small pieces near a point.
#include "kernel/values/SpBezPatch.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmPatchTwist.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/NumericState.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Points closer than this close a grid or collapse an edge.
constexpr double kSnap = 1e-6;
// Millimetres: a point this close to a collapsed edge's point lies at it; a tenth of the
// 0.001 mm a machine resolves, the rounding the collapsed edge's own points may carry.
constexpr double kAtNavel = 0.0001;
// Start value for the minimum searches below. A distance still at this value means no edge
// produced a foot.
constexpr double kFar = 1e20;
// The foot that picks the side of an open grid is searched to the kernel's point equality (mm).
constexpr double kFootToleranceMm = 1e-6;

} // namespace

// Decides closure by comparing first and last rows of control points, then makes a closed seam
// exact by copying the first row over the last. type[0] stands for closure in u, type[1] for
// closure in w. An empty grid keeps its old flags.
void SpBezPatch::setType()
{
    if (numberOfPoint() < 1)
        return;
    // P(i, j, k, l): point l of row k of patch (i, j).
    auto at = [&](int i, int j, int k, int l) { return points.data + 3 * ((((npw * i + j) * nu + k) * nw) + l); };
    type[1] = 1;
    for (int i = 0; i < npu && type[1] == 1; ++i) {
        for (int k = 0; k < nu; ++k) {
            if (pm_vector__distance(at(i, 0, k, 0), at(i, npw - 1, k, nw - 1)) > kSnap)
                type[1] = 0;
        }
    }
    // Snapping waits until every row has passed, so a grid that turns out open keeps its points
    // untouched.
    if (type[1] == 1) {
        for (int i = 0; i < npu; ++i) {
            for (int k = 0; k < nu; ++k)
                pm_vector__copy(at(i, 0, k, 0), at(i, npw - 1, k, nw - 1));
        }
    }
    // The u test runs on points already snapped in w. Copying the whole first u row onto the last
    // keeps the w seam exact too, because that first row already starts and ends on the same
    // point; a grid closed both ways ends with four identical corners.
    type[0] = 1;
    for (int j = 0; j < npw && type[0] == 1; ++j) {
        for (int l = 0; l < nw; ++l) {
            if (pm_vector__distance(at(0, j, 0, l), at(npu - 1, j, nu - 1, l)) > kSnap)
                type[0] = 0;
        }
    }
    if (type[0] == 1) {
        for (int j = 0; j < npw; ++j) {
            for (int l = 0; l < nw; ++l)
                pm_vector__copy(at(0, j, 0, l), at(npu - 1, j, nu - 1, l));
        }
    }
}

// Marks each boundary edge whose control points all coincide and then makes them identical. Flags
// 0 and 1 are the edges w = 0 and w = 1, flags 2 and 3 the edges u = 0 and u = 1.
void SpBezPatch::setNavel()
{
    if (numberOfPoint() < 1)
        return;
    auto at = [&](int i, int j, int k, int l) { return points.data + 3 * ((((npw * i + j) * nu + k) * nw) + l); };
    // Each edge: its reference point and its points, patch by patch.
    for (int edge = 0; edge < 4; ++edge) {
        std::vector<double*> pts;
        // The edge's first point is held as a copy, since the collapse below writes through
        // pointers into the same grid. Distances are taken to this point and not between pairs, so
        // two points of an accepted edge may have been up to twice kSnap apart.
        double ref[3];
        if (edge < 2) {
            const int j = edge == 0 ? 0 : npw - 1, l = edge == 0 ? 0 : nw - 1;
            pm_vector__copy(at(0, j, 0, l), ref);
            for (int i = 0; i < npu; ++i) {
                for (int k = 0; k < nu; ++k)
                    pts.push_back(at(i, j, k, l));
            }
        } else {
            const int i = edge == 2 ? 0 : npu - 1, k = edge == 2 ? 0 : nu - 1;
            pm_vector__copy(at(i, 0, k, 0), ref);
            for (int j = 0; j < npw; ++j) {
                for (int l = 0; l < nw; ++l)
                    pts.push_back(at(i, j, k, l));
            }
        }
        navel[edge] = 1;
        for (const double* q : pts) {
            if (pm_vector__distance(q, ref) > kSnap) {
                navel[edge] = 0;
                break;
            }
        }
        // Edges share corners, so a collapse here can move a corner that a later edge in the loop
        // tests. The edges are therefore judged one after another on the current points.
        if (navel[edge] == 1) {
            for (double* q : pts)
                pm_vector__copy(ref, q);
        }
    }
}

int SpBezPatch::isNavel() const
{
    for (int f : navel) {
        if (f != 0)
            return 1;
    }
    return 0;
}

// Applies one of seven reorientations as a chain of at most three basic steps. Kind 0 and kinds
// outside 1 to 7 change nothing, and the return value is 0 either way.
int SpBezPatch::directChange(int kind)
{
    // Reverse u, reverse w, exchange u and w.
    static constexpr bool kSteps[8][3] = {{false, false, false}, {true, false, false}, {true, false, true},
                                          {true, true, true},    {true, true, false},  {false, true, false},
                                          {false, true, true},   {false, false, true}};
    if (kind < 1 || kind > 7 || numberOfPoint() < 1)
        return 0;
    // The order matters because the exchange comes last. Kind 2 reverses u and then exchanges, so
    // the new surface at (u, w) is the old one at (1 - w, u); kind 4 reverses both and gives the
    // old one at (1 - u, 1 - w).
    for (int op = 0; op < 3; ++op) {
        if (kSteps[kind][op])
            directChangeProc(op);
    }
    return 0;
}

int SpBezPatch::directChangeProc(int op)
{
    const int size = 3 * nu * nw;
    // The result is built in a second array because source and target patches change places within
    // the grid; writing in place would overwrite patches not yet read.
    SpArrayD next(points.arraySize());
    if (op == 0 || op == 1) {
        for (int i = 0; i < npu; ++i) {
            for (int j = 0; j < npw; ++j) {
                // A reversal acts at two levels: the patches swap places along the direction here,
                // and the rows inside each patch are reversed by the call below.
                const int si = op == 0 ? npu - 1 - i : i, sj = op == 1 ? npw - 1 - j : j;
                double* to = next.data + size * (npw * i + j);
                if (op == 0) {
                    pm_bezier_patch__reverse_u(patchPoints(si, sj), nu, nw, to);
                } else {
                    pm_bezier_patch__reverse_w(patchPoints(si, sj), nu, nw, to);
                }
            }
        }
        SpArrayD& k = op == 0 ? uknots : wknots;
        const int n = op == 0 ? npu : npw;
        // Mirroring writes from the far end while reading from the near one, so the old knots are
        // needed as a copy. Knots 0, 0.3, 1 become 0, 0.7, 1, which stay ascending on [0, 1].
        const SpArrayD old(k);
        for (int i = 0; i <= n; ++i)
            k[n - i] = 1.0 - old[i];
        if (op == 0) {
            std::swap(navel[2], navel[3]);
        } else {
            std::swap(navel[0], navel[1]);
        }
        // After a reversal both closure flags read 0; setType() derives them again from the
        // points.
        type[0] = type[1] = 0;
    } else {
        for (int i = 0; i < npu; ++i) {
            for (int j = 0; j < npw; ++j) {
                // The target index already uses the exchanged layout, where npu is the number of
                // patches per row. With npu = 2 and npw = 3, patch (0, 2) moves from index 2 to
                // index 2 * 2 + 0 = 4.
                pm_bezier_patch__transpose(patchPoints(i, j), nu, nw, next.data + size * (npu * j + i));
            }
        }
        std::swap(uknots, wknots);
        // The counts change only after the loop, which still addresses the old layout through
        // them.
        std::swap(nu, nw);
        std::swap(npu, npw);
        // The edges w = 0 and w = 1 become u = 0 and u = 1 and the reverse, so the two pairs of
        // flags trade places.
        const int old[4] = {navel[0], navel[1], navel[2], navel[3]};
        navel[0] = old[2];
        navel[1] = old[3];
        navel[2] = old[0];
        navel[3] = old[1];
        std::swap(type[0], type[1]);
    }
    points = next;
    return 0;
}

int SpBezPatch::checkPatchSurf(double tol) const
{
    if (numberOfPoint() < 1)
        return -1;
    double b[6];
    pm_points__bounding_box(points.data, numberOfPoint(), b);
    const double corner[3] = {b[3], b[1], b[5]};
    const double other[3] = {b[0], b[4], b[5]};
    if (pm_vector__distance(b, corner) < tol || pm_vector__distance(corner, other) < tol)
        return -1;
    return 0;
}

// Derives both knot rows from two border lines of the net only: the w = 0 edge gives the u knots
// and the u = 0 edge gives the w knots. Inner control points have no influence.
int SpBezPatch::getKnotArrayFromCvpArray(const double* p, int orderU, int orderW, int patchesU, int patchesW,
                                         SpArrayD& uKnots, SpArrayD& wKnots)
{
    if (uKnots.arraySize() != patchesU + 1)
        uKnots.resize(patchesU + 1);
    if (wKnots.arraySize() != patchesW + 1)
        wKnots.resize(patchesW + 1);
    const int size = 3 * orderU * orderW;
    std::vector<double> alongU, alongW;
    for (int i = 0; i < patchesU; ++i) {
        const double* net = p + size * (patchesW * i);
        // Consecutive points along u lie a full row of orderW points apart, so they are gathered
        // one at a time; along w they are contiguous and copied as a block.
        for (int k = 0; k < orderU; ++k)
            alongU.insert(alongU.end(), net + 3 * k * orderW, net + 3 * k * orderW + 3);
    }
    for (int j = 0; j < patchesW; ++j) {
        const double* net = p + size * j;
        alongW.insert(alongW.end(), net, net + 3 * orderW);
    }
    pm_knots__from_control_points(alongU.data(), orderU, patchesU, uKnots.data);
    pm_knots__from_control_points(alongW.data(), orderW, patchesW, wKnots.data);
    return 0;
}

// Tells which collapsed edge a position lies at, as the index into navel, or -1. With isPoint 0, x
// and y of p are the parameters u and w; otherwise p is a point in space.
int SpBezPatch::navelPositionForCoord(const SpCoord3& p, int isPoint) const
{
    double test[3];
    if (isPoint == 0) {
        getDifferentialVectors(p.xcd(), p.ycd(), test, 0, 0);
    } else {
        pm_vector__copy(p, test);
    }
    auto near = [&](double u, double w) {
        double q[3];
        getDifferentialVectors(u, w, q, 0, 0);
        return pm_vector__distance(q, test) <= kAtNavel;
    };
    // One evaluation per edge is enough, since a collapsed edge is a single point. Later matches
    // replace earlier ones, so where edges 0 and 2 both qualify the answer is 2.
    int result = -1;
    if (navel[0] != 0 && near(0, 0))
        result = 0;
    if (navel[1] != 0 && near(0, 1))
        result = 1;
    if (navel[2] != 0 && near(0, 0))
        result = 2;
    if (navel[3] != 0 && near(1, 0))
        result = 3;
    return result;
}

int SpBezPatch::getNearestEdgeCurve(const SpCoord3& p, SpBezier& edge, double& s) const
{
    // Edges 1 w = 0, 2 w = 1, 3 u = 0, 4 u = 1.
    const int direction[4] = {1, 1, 0, 0};
    const double value[4] = {0, 1, 0, 1};
    // A tie keeps the lower edge number because only a strictly smaller distance replaces the
    // best. If no edge yields a foot, the result is 0 and edge and s keep the caller's values.
    double best = kFar;
    int result = 0;
    for (int e = 0; e < 4; ++e) {
        SpBezier curve;
        getIsoCurve(curve, direction[e], value[e]);
        double t = 0.0;
        SpCoord3 q;
        if (curve.getNearestPointOfCurve(p, &t, q) != 1)
            continue;
        const double d = p.distance(q);
        if (d < best) {
            best = d;
            result = e + 1;
            edge = curve;
            s = t;
        }
    }
    return result;
}

// Works like the other overload but skips collapsed edges and returns the foot as surface
// parameters and a point. With no edge collapsed, the results 1 to 4 mean u = 0, u = 1, w = 0, w =
// 1, a different numbering from that overload. In mode 1, p carries u and w instead of a point.
int SpBezPatch::getNearestEdgeCurve(const SpCoord3& p, SpCoord3& uw, SpCoord3& point, double* distance, int mode) const
{
    SpCoord3 test = p;
    if (mode == 1) {
        double q[3];
        getDifferentialVectors(p.xcd(), p.ycd(), q, 0, 0);
        test.set(q);
    }
    *distance = kFar;
    int examined = 0, result = -1;
    for (int r = 0; r < 2; ++r) {
        for (int e = 0; e < 2; ++e) {
            if (navel[r == 0 ? 2 + e : e] != 0)
                continue;
            SpBezier edge;
            getIsoCurve(edge, r, e);
            double s = 0.0;
            SpCoord3 q;
            if (edge.getNearestPointOfCurve(test, &s, q) != 1) {
                ++examined;
                continue;
            }
            // Each corner belongs to one edge only.
            SpCoord3 corner;
            // With all four edges present, u = 0 gives up its end, u = 1 its start, w = 0 its
            // start and w = 1 its end. Corner (0, 0) then counts for u = 0 alone and corner (1, 0)
            // for w = 0 alone.
            if (examined == 1 || examined == 2) {
                edge.startPoint(corner);
            } else {
                edge.endPoint(corner);
            }
            if (q.distance(corner) < kSnap) {
                ++examined;
                continue;
            }
            const double d = test.distance(q);
            if (d < *distance) {
                *distance = d;
                result = examined + 1;
                uw.set(r == 0 ? e : s, r == 0 ? s : e, 0.0);
                point = q;
            }
            ++examined;
        }
    }
    return *distance < kFar ? result : -1;
}

int SpBezPatch::getCrossAreaWithPoint(const SpCoord3& p, double tol, SpBox& box, double (*rect)[2]) const
{
    // The first patch that reports a hit ends the search, with u as the outer direction; later
    // patches are not compared. On -1, box and rect are left as they were.
    for (int i = 0; i < npu; ++i) {
        for (int j = 0; j < npw; ++j) {
            const double r[4] = {uknots[i], wknots[j], uknots[i + 1], wknots[j + 1]};
            double b[6], found[4];
            if (pm_bezier_patch__cross_area_with_point(patchPoints(i, j), nu, nw, r, p, tol, b, found) == 1) {
                box.initialize(b, b + 3);
                rect[0][0] = found[0];
                rect[0][1] = found[1];
                rect[1][0] = found[2];
                rect[1][1] = found[3];
                return 1;
            }
        }
    }
    return -1;
}

int SpBezPatch::checkConnection() const
{
    return pm_bezier_patch__check_connection(points.data, nu, nw, npu, npw, type, 1, 1);
}

int SpBezPatch::checkConnection(SpCoord3* point, int a, int b) const
{
    return pm_bezier_patch__check_connection_at(points.data, nu, nw, npu, npw, type, a, b, *point);
}

int SpBezPatch::matchTwist(double /*tol*/)
{
    // Only grids of 4 by 4 points per patch are handled. The closure and collapse flags go into
    // the call, so they must match the current points; the tolerance argument is not used.
    if (nu != 4 || nw != 4 || numberOfPoint() < 1)
        return -1;
    return pm_bezier_patch__match_twist(points.data, uknots.data, wknots.data, type, navel, npu, npw);
}

int SpBezPatch::checkMicroKnot() const
{
    return pm_bezier_patch__check_micro_knots(npu, npw, uknots.data, wknots.data);
}

namespace {

// The side of x against the tangent plane of g at (u, w).
int sideOfTangentPlane(const SpBezPatch& g, double u, double w, const SpCoord3& x)
{
    SpCoord3 s, tu, tw, n;
    if (g.getFrameData(u, w, s, tu, tw, n) != 0)
        return -1;
    // Positive when x lies on the side the normal points away from, negative on the side it points
    // to. For s at the origin, n = (0, 0, 1) and x = (0, 0, 2) it is -2.
    const double a = n.scalarProduct(s - x);
    if (std::fabs(a) < pm_tolerance__get(0))
        return 0;
    // Points along n for a positive and against it for a negative, so the angle test that follows
    // depends on the sign of a.
    const SpCoord3 offset = n * a;
    double angle = 0.0;
    int status = 0;
    pm_vector__angle_if_acute(n, offset, &angle, &status);
    return status == -1 ? 1 : -1;
}

} // namespace

int SpBezPatch::decideAskOfOpened(const SpCoord3& x) const
{
    return sideOfTangentPlane(*this, 0.5, 0.5, x);
}

int SpBezPatch::decideAskOfOpened(const SpCoord3& x, const SpCoord3& q) const
{
    double u = 0.5, w = 0.5;
    SpCoord3 near;
    // q only chooses where the tangent plane is taken; the side is still that of x. When the
    // search fails, both parameters return to the patch middle, which matches the overload without
    // q.
    if (getNearestPointOfPatch(q, &u, &w, near, kFootToleranceMm, 1) != 1)
        u = w = 0.5;
    return sideOfTangentPlane(*this, u, w, x);
}
