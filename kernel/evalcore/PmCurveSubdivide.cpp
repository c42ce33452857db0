// Curve subdivision drivers and the planar curve queries.
#include "kernel/evalcore/PmCurveSubdivide.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Halves a Bezier curve again and again under the control of a test function, and builds the
// planar queries and the view pick as such tests. The tests take no context argument, so each
// query first stores its inputs and clears its results in the shared state, then runs a driver and
// reads the answer back. A test returns nonzero to have both halves visited, lower parameters
// first, and 0 when the piece is settled or the answer is already known. Since the queries share
// fields such as the tolerance, one must end before the next begins.
constexpr int kMax2dOrder = 24;

// Halves n points of dim doubles into a table of 2n - 1 points.
void halveInto(const double* p, int n, int dim, double* table)
{
    for (int i = 0; i < n; ++i)
        std::copy(p + dim * i, p + dim * i + dim, table + dim * 2 * i);
    // The points sit in the even slots and each pass fills the slots between two neighbours with
    // their midpoint. In one dimension 0, 4, 2 becomes 0 2 _ 3 2 after the first pass and 0 2 2.5
    // 3 2 after the second: slots 0 to n - 1 are the left half, n - 1 to 2n - 2 the right, sharing
    // the joint.
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int q = pass; q + 2 <= 2 * n - 2 - pass; q += 2) {
            for (int c = 0; c < dim; ++c)
                table[dim * (q + 1) + c] = (table[dim * q + c] + table[dim * (q + 2) + c]) / 2;
        }
    }
}

void subdivide3(PmCurveTest test, const double* p, int n, int level)
{
    CurveQueryState& s = curveQueryState();
    // The test runs before the level check, so a piece at the deepest level is still tested but no
    // longer split.
    if (test(p, n, s.depth) == 0 || level >= kCurveMaxDepth)
        return;
    // Raised for both halves and lowered after them, so the test and pm_bezier__subdivide_depth
    // see the depth of the current piece and the counter is back at its old value on return.
    ++s.depth;
    double table[3 * (2 * kBezierMaxOrder - 1)];
    halveInto(p, n, 3, table);
    subdivide3(test, table, n, level + 1);
    subdivide3(test, table + 3 * (n - 1), n, level + 1);
    --s.depth;
}

void subdivide2(PmCurve2dTest test, const double* p, int n, int level)
{
    if (test(p, n) == 0 || level >= kCurveMaxDepth)
        return;
    double table[2 * (2 * kMax2dOrder - 1)];
    halveInto(p, n, 2, table);
    subdivide2(test, table, n, level + 1);
    subdivide2(test, table + 2 * (n - 1), n, level + 1);
}

void subdivideRanged(PmCurveRangedTest test, const double* p, int n, const double* iv, int level)
{
    if (test(p, n, iv) == 0 || level >= kCurveMaxDepth)
        return;
    double table[3 * (2 * kBezierMaxOrder - 1)];
    halveInto(p, n, 3, table);
    // The points are halved at the local parameter 1/2, so the interval is cut in its middle:
    // [0.5, 1] gives [0.5, 0.75] and [0.75, 1].
    const double m = (iv[0] + iv[1]) / 2;
    const double left[2] = {iv[0], m}, right[2] = {m, iv[1]};
    subdivideRanged(test, table, n, left, level + 1);
    subdivideRanged(test, table + 3 * (n - 1), n, right, level + 1);
}

void box2d(const double* p, int n, double* box)
{
    pm_points2d__bounding_box(p, n, box);
}

// The crossing test on one axis (0 for x = c, 1 for y = c).
template <int Axis> int crossTest(const double* piece, int n)
{
    CurveQueryState& s = curveQueryState();
    double box[4];
    box2d(piece, n, box);
    const double lo = box[Axis], hi = box[2 + Axis];
    if (s.high < lo || s.low > hi)
        return 0;
    // Only the extent across the line counts, so a long piece running along the line is recorded
    // whole. With c = 5 and tol = 0.01, a piece from 4.98 to 5.2 reaches the band 4.99 to 5.01 but
    // is 0.22 wide, so it is split.
    if (hi - lo > s.tol)
        return 1;
    auto* node = static_cast<PmCrossingNode*>(std::malloc(sizeof(PmCrossingNode)));
    if (node == nullptr)
        return 0;
    std::copy(box, box + 4, node->box);
    // Pieces arrive in rising parameter order and each goes to the front, which gives the list its
    // falling order.
    node->next = static_cast<PmCrossingNode*>(s.crossings);
    s.crossings = node;
    return 0;
}

template <int Axis> PmCrossingNode* crossWith(const double* p, int n, double c, double tol)
{
    CurveQueryState& s = curveQueryState();
    s.tol = tol;
    s.low = c - tol;
    s.high = c + tol;
    // Drops the previous list without freeing it, because those nodes belong to the caller of the
    // earlier query.
    s.crossings = nullptr;
    pm_bezier2d__subdivide(crossTest<Axis>, p, n);
    return static_cast<PmCrossingNode*>(s.crossings);
}

int angleTest(const double* piece, int n)
{
    CurveQueryState& s = curveQueryState();
    // Once q was found on the curve the sum no longer matters, so the remaining pieces are passed
    // over.
    if (s.flag == 0)
        return 0;
    double box[4];
    box2d(piece, n, box);
    const double* q = s.point;
    const bool meets =
        !(q[0] + s.tol < box[0] || q[0] - s.tol > box[2] || q[1] + s.tol < box[1] || q[1] - s.tol > box[3]);
    if (meets) {
        if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol)
            return 1;
        s.flag = 0;
        return 0;
    }
    // The piece lies in the box of its control points and q lies outside that box, so the piece
    // cannot run round q. The angle between its two end directions is therefore the whole angle it
    // sweeps, and these angles add up along the curve.
    double a[2], b[2];
    pm_vector2__subtract(piece, q, a);
    pm_vector2__subtract(piece + 2 * (n - 1), q, b);
    s.angleSum += pm_vector2__angle_between(a, b);
    return 0;
}

void mergeVerdict(CurveQueryState& s, int v)
{
    // 0 absorbs everything after it: 1 followed by -1 gives 0, and a later 1 differs from 0 and
    // gives 0 again.
    if (!s.seen) {
        s.seen = true;
        s.verdict = v;
    } else if (s.verdict != v) {
        s.verdict = 0;
    }
}

int fenceTest(const double* piece, int n)
{
    CurveQueryState& s = curveQueryState();
    if (s.seen && s.verdict == 0)
        return 0;
    const double* r = s.rect;
    auto inside = [r](const double* q) { return r[0] <= q[0] && q[0] <= r[2] && r[1] <= q[1] && q[1] <= r[3]; };
    const bool firstIn = inside(piece), lastIn = inside(piece + 2 * (n - 1));
    // One end inside and one outside already prove a crossing, so no further halving is needed.
    if (firstIn != lastIn) {
        s.seen = true;
        s.verdict = 0;
        return 0;
    }
    // The rectangle is convex and the piece stays within the hull of its control points, so all
    // points inside means the whole piece is inside.
    bool all = true;
    for (int i = 0; i < n && all; ++i)
        all = inside(piece + 2 * i);
    if (all) {
        mergeVerdict(s, 1);
        return 0;
    }
    double box[4];
    box2d(piece, n, box);
    if (r[2] < box[0] || r[3] < box[1] || r[0] > box[2] || r[1] > box[3]) {
        mergeVerdict(s, -1);
        return 0;
    }
    if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol)
        return 1;
    // Still undecided at a size within tol: the piece runs along or touches the border, which
    // counts as crossing.
    s.seen = true;
    s.verdict = 0;
    return 0;
}

int pickTest(const double* piece, int n)
{
    CurveQueryState& s = curveQueryState();
    // 1 is final, while a -1 from one piece can still be replaced by a later piece's 1.
    if (s.pick == 1)
        return 0;
    const double* r = s.rect;
    auto strictlyInside = [r](const double* q) { return r[0] < q[0] && q[0] < r[2] && r[1] < q[1] && q[1] < r[3]; };
    if (strictlyInside(piece) || strictlyInside(piece + 2 * (n - 1))) {
        s.pick = 1;
        return 0;
    }
    double box[4];
    box2d(piece, n, box);
    if (box[0] < r[2] && box[1] < r[3] && box[2] > r[0] && box[3] > r[1]) {
        if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol)
            return 1;
        s.pick = 1;
        return 0;
    }
    s.pick = -1;
    return 0;
}

} // namespace

int pm_bezier__subdivide(PmCurveTest test, const double* p, int n)
{
    // The bound protects the fixed tables of the recursion, which hold 2 * kBezierMaxOrder - 1
    // points.
    if (n < 1 || n > kBezierMaxOrder)
        return -1;
    subdivide3(test, p, n, 0);
    return 0;
}

int pm_bezier2d__subdivide(PmCurve2dTest test, const double* p, int n)
{
    if (n < 1 || n > kMax2dOrder)
        return -1;
    subdivide2(test, p, n, 0);
    return 0;
}

int pm_bezier__subdivide_ranged(PmCurveRangedTest test, const double* p, int n, const double* interval)
{
    if (n < 1 || n > kBezierMaxOrder)
        return -1;
    subdivideRanged(test, p, n, interval, 0);
    return 0;
}

int pm_bezier__subdivide_depth()
{
    return curveQueryState().depth;
}

PmCrossingNode* pm_bezier2d__cross_with_horizontal(const double* p, int n, double c, double tol)
{
    return crossWith<1>(p, n, c, tol);
}

PmCrossingNode* pm_bezier2d__cross_with_vertical(const double* p, int n, double c, double tol)
{
    return crossWith<0>(p, n, c, tol);
}

double pm_bezier2d__angle_around_point(const double* p, int n, const double* q, double tol, int* onCurve)
{
    CurveQueryState& s = curveQueryState();
    s.point[0] = q[0];
    s.point[1] = q[1];
    s.tol = tol;
    s.angleSum = 0.0;
    s.flag = 1;
    pm_bezier2d__subdivide(angleTest, p, n);
    *onCurve = s.flag;
    // If q lies on the curve, this sum covers only the pieces settled before it was found.
    return s.angleSum;
}

int pm_bezier2d__fence_check(const double* p, int n, const double* rect, double tol)
{
    CurveQueryState& s = curveQueryState();
    std::copy(rect, rect + 4, s.rect);
    s.tol = tol;
    s.verdict = 0;
    s.seen = false;
    pm_bezier2d__subdivide(fenceTest, p, n);
    return s.verdict;
}

int pm_bezier2d__pick(const double* p, int n, const double* rect, double tol)
{
    CurveQueryState& s = curveQueryState();
    std::copy(rect, rect + 4, s.rect);
    s.tol = tol;
    s.pick = 0;
    pm_bezier2d__subdivide(pickTest, p, n);
    return s.pick == 1 ? 1 : -1;
}

namespace {

const Pm_project_a_point& pickCopy()
{
    return curveQueryState().pickRecord;
}

bool limitsReject(const Pm_project_a_point& pick, double z)
{
    return (pick.use_lower_limit != 0 && z < pick.lower_limit) || (pick.use_upper_limit != 0 && z > pick.upper_limit);
}

int viewPickTest(const double* piece, int n, const double* iv)
{
    CurveQueryState& s = curveQueryState();
    const Pm_project_a_point& pick = pickCopy();
    const double a = pick.aperture;
    double box[6];
    pm_points__bounding_box(piece, n, box);
    if (box[0] - a > 0.0 || box[1] - a > 0.0 || box[3] + a < 0.0 || box[4] + a < 0.0)
        return 0;
    // Larger view z is nearer, so a piece whose highest z lies below the present hit cannot
    // improve it.
    if (s.hit == 1 && s.hitPoint[2] > box[5])
        return 0;
    if (pick.use_lower_limit != 0 && pick.lower_limit > box[5])
        return 0;
    if (pick.use_upper_limit != 0 && pick.upper_limit < box[2])
        return 0;
    if (pick.refine_in_search != 0) {
        double t, q[3];
        const double origin[2] = {0.0, 0.0};
        // When this Newton search fails, the piece goes on to the size test below and may be
        // split.
        if (pm_bezier__project_point_xy(piece, n, iv, (iv[0] + iv[1]) / 2, origin, a, &t, q) == 1) {
            if (limitsReject(pick, q[2]) || (s.hit == 1 && !(q[2] > s.hitPoint[2])))
                return 0;
            s.hit = 1;
            s.hitT = t;
            std::copy(q, q + 3, s.hitPoint);
            return 0;
        }
    }
    if (box[3] - box[0] > pick.leaf_size || box[4] - box[1] > pick.leaf_size)
        return 1;
    if (s.hit == 1 && !(box[5] > s.hitPoint[2]))
        return 0;
    s.hit = 1;
    s.hitT = (iv[0] + iv[1]) / 2;
    // The upper corner of the leaf's box, not a point of the curve, stands for the hit.
    s.hitPoint[0] = box[3], s.hitPoint[1] = box[4], s.hitPoint[2] = box[5];
    return 0;
}

int projectionTest(const double* piece, int n, const double* iv)
{
    CurveQueryState& s = curveQueryState();
    double box[6];
    pm_points__bounding_box(piece, n, box);
    for (int k = 0; k < 3; ++k) {
        if (s.target[k] < box[k] - s.tol || s.target[k] > box[3 + k] + s.tol)
            return 0;
    }
    // Starting from [0, 1], halving goes on down to intervals of 1/16, the first length not above
    // 0.1, so Newton starts close to the foot.
    if (iv[1] - iv[0] > 0.1)
        return 1;
    double t, foot[3], dist;
    if (pm_bezier__project_point(piece, n, 0.5, s.target, s.tol, &t, foot, &dist) == 1) {
        s.hit = 1;
        // From the piece's own 0 to 1 back to the curve: t = 0.5 on [0.25, 0.3125] gives 0.28125.
        // A hit in a later piece replaces an earlier one.
        s.hitT = iv[0] + (iv[1] - iv[0]) * t;
        std::copy(foot, foot + 3, s.hitPoint);
    }
    return 0;
}

} // namespace

int pm_bezier__project_point_xy(const double* p, int n, const double* iv, double tStart, const double* target,
                                double tol, double* t, double* point)
{
    // The search runs in the piece's local parameter, so the interval must not have length 0.
    double s = (tStart - iv[0]) / (iv[1] - iv[0]);
    int stalls = 0;
    for (int it = 0; it < 10; ++it) {
        double d[6];
        pm_bezier__derivatives(p, n, s, d, std::min(1, n - 1));
        if (n < 2)
            std::fill(d + 3, d + 6, 0.0);
        const double dx = d[0] - target[0], dy = d[1] - target[1];
        if (stalls > 1)
            break;
        if (dx * dx + dy * dy <= tol * tol) {
            *t = iv[0] + (iv[1] - iv[0]) * s;
            point[0] = target[0], point[1] = target[1], point[2] = d[2];
            return 1;
        }
        // Squared speed in the view plane; it vanishes where the curve runs along the view axis,
        // and the step below divides by it.
        const double h = d[3] * d[3] + d[4] * d[4];
        if (h <= kNumVanishing)
            break;
        // Step from the first derivative alone: with x = 4s, target x = 1 and s = 0.5, it is 1 * 4
        // / 16 = 0.25, which lands on s = 0.25.
        const double m = (dx * d[3] + dy * d[4]) / h;
        if (std::fabs(m) <= kPmStepTol) {
            ++stalls;
        } else {
            s -= m;
        }
        // Stepping past an end is allowed once, as the root may still lie inside; a second stall
        // ends the search before the tolerance is tested again.
        if (s < 0.0) {
            s = 0.0;
            ++stalls;
        } else if (s > 1.0) {
            s = 1.0;
            ++stalls;
        }
    }
    return -1;
}

int pm_bezier__project_point_at_workc(const double* p, int n, const double* interval, const Pm_project_a_point* pick,
                                      double* t, double* point, const double* m)
{
    if (n < 1 || n > kBezierMaxOrder)
        return -1;
    CurveQueryState& s = curveQueryState();
    s.hit = -1;
    double local[3 * kBezierMaxOrder];
    pm_points__transform(p, n, m, local);
    // The search works on a copy because leaf_size may be changed below and the caller's record is
    // const.
    s.pickRecord = *pick;
    Pm_project_a_point* copy = &s.pickRecord;
    copy->target[0] = copy->target[1] = 0.0;
    pm_bezier__subdivide_ranged(viewPickTest, local, n, interval);
    if (copy->refine_in_search == 0 && s.hit == 1) {
        double rt, q[3];
        const double origin[2] = {0.0, 0.0};
        const double hitT = s.hitT;
        // Without refinement the hit is only a box corner. It is cleared first, so that failure of
        // the Newton search can be told from success, and then the subdivision is repeated with
        // leaves the size of the aperture.
        s.hit = -1;
        if (pm_bezier__project_point_xy(local, n, interval, hitT, origin, copy->aperture, &rt, q) == 1 &&
            !limitsReject(*copy, q[2])) {
            s.hit = 1;
            s.hitT = rt;
            std::copy(q, q + 3, s.hitPoint);
        }
        if (s.hit == -1) {
            copy->leaf_size = copy->aperture;
            pm_bezier__subdivide_ranged(viewPickTest, local, n, interval);
        }
    }
    if (s.hit != 1)
        return -1;
    *t = s.hitT;
    std::copy(s.hitPoint, s.hitPoint + 3, point);
    return 1;
}

int pm_bezier__project_point_by_subdivision(const double* p, int n, const double* target, double tol, double* t,
                                            double* point)
{
    CurveQueryState& s = curveQueryState();
    std::copy(target, target + 3, s.target);
    s.tol = tol;
    s.hit = -1;
    const double whole[2] = {0.0, 1.0};
    if (pm_bezier__subdivide_ranged(projectionTest, p, n, whole) < 0 || s.hit != 1)
        return -1;
    *t = s.hitT;
    std::copy(s.hitPoint, s.hitPoint + 3, point);
    return 1;
}
