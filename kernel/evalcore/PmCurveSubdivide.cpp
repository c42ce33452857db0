// Curve subdivision drivers and the planar curve queries.
#include "kernel/evalcore/PmCurveSubdivide.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMax2dOrder = 24;

// Halves n points of dim doubles into a table of 2n - 1 points.
void halveInto(const double* p, int n, int dim, double* table) {
    for (int i = 0; i < n; ++i) std::copy(p + dim * i, p + dim * i + dim, table + dim * 2 * i);
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int q = pass; q + 2 <= 2 * n - 2 - pass; q += 2) {
            for (int c = 0; c < dim; ++c) table[dim * (q + 1) + c] = (table[dim * q + c] + table[dim * (q + 2) + c]) / 2;
        }
    }
}

void subdivide3(PmCurveTest test, const double* p, int n, int level) {
    CurveQueryState& s = curveQueryState();
    if (test(p, n, s.depth) == 0 || level >= kCurveMaxDepth) return;
    ++s.depth;
    double table[3 * (2 * kBezierMaxOrder - 1)];
    halveInto(p, n, 3, table);
    subdivide3(test, table, n, level + 1);
    subdivide3(test, table + 3 * (n - 1), n, level + 1);
    --s.depth;
}

void subdivide2(PmCurve2dTest test, const double* p, int n, int level) {
    if (test(p, n) == 0 || level >= kCurveMaxDepth) return;
    double table[2 * (2 * kMax2dOrder - 1)];
    halveInto(p, n, 2, table);
    subdivide2(test, table, n, level + 1);
    subdivide2(test, table + 2 * (n - 1), n, level + 1);
}

void subdivideRanged(PmCurveRangedTest test, const double* p, int n, const double* iv, int level) {
    if (test(p, n, iv) == 0 || level >= kCurveMaxDepth) return;
    double table[3 * (2 * kBezierMaxOrder - 1)];
    halveInto(p, n, 3, table);
    const double m = (iv[0] + iv[1]) / 2;
    const double left[2] = {iv[0], m}, right[2] = {m, iv[1]};
    subdivideRanged(test, table, n, left, level + 1);
    subdivideRanged(test, table + 3 * (n - 1), n, right, level + 1);
}

void box2d(const double* p, int n, double* box) { pm_points2d__bounding_box(p, n, box); }

// The crossing test on one axis (0 for x = c, 1 for y = c).
template <int Axis>
int crossTest(const double* piece, int n) {
    CurveQueryState& s = curveQueryState();
    double box[4];
    box2d(piece, n, box);
    const double lo = box[Axis], hi = box[2 + Axis];
    if (s.high < lo || s.low > hi) return 0;
    if (hi - lo > s.tol) return 1;
    auto* node = static_cast<PmCrossingNode*>(std::malloc(sizeof(PmCrossingNode)));
    if (node == nullptr) return 0;
    std::copy(box, box + 4, node->box);
    node->next = static_cast<PmCrossingNode*>(s.crossings);
    s.crossings = node;
    return 0;
}

template <int Axis>
PmCrossingNode* crossWith(const double* p, int n, double c, double tol) {
    CurveQueryState& s = curveQueryState();
    s.tol = tol;
    s.low = c - tol;
    s.high = c + tol;
    s.crossings = nullptr;
    pm_bezier2d__subdivide(crossTest<Axis>, p, n);
    return static_cast<PmCrossingNode*>(s.crossings);
}

int angleTest(const double* piece, int n) {
    CurveQueryState& s = curveQueryState();
    if (s.flag == 0) return 0;
    double box[4];
    box2d(piece, n, box);
    const double* q = s.point;
    const bool meets = !(q[0] + s.tol < box[0] || q[0] - s.tol > box[2] || q[1] + s.tol < box[1] ||
                         q[1] - s.tol > box[3]);
    if (meets) {
        if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol) return 1;
        s.flag = 0;
        return 0;
    }
    double a[2], b[2];
    pm_vector2__subtract(piece, q, a);
    pm_vector2__subtract(piece + 2 * (n - 1), q, b);
    s.angleSum += pm_vector2__angle_between(a, b);
    return 0;
}

void mergeVerdict(CurveQueryState& s, int v) {
    if (!s.seen) {
        s.seen = true;
        s.verdict = v;
    } else if (s.verdict != v) {
        s.verdict = 0;
    }
}

int fenceTest(const double* piece, int n) {
    CurveQueryState& s = curveQueryState();
    if (s.seen && s.verdict == 0) return 0;
    const double* r = s.rect;
    auto inside = [r](const double* q) { return r[0] <= q[0] && q[0] <= r[2] && r[1] <= q[1] && q[1] <= r[3]; };
    const bool firstIn = inside(piece), lastIn = inside(piece + 2 * (n - 1));
    if (firstIn != lastIn) {
        s.seen = true;
        s.verdict = 0;
        return 0;
    }
    bool all = true;
    for (int i = 0; i < n && all; ++i) all = inside(piece + 2 * i);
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
    if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol) return 1;
    s.seen = true;
    s.verdict = 0;
    return 0;
}

int pickTest(const double* piece, int n) {
    CurveQueryState& s = curveQueryState();
    if (s.pick == 1) return 0;
    const double* r = s.rect;
    auto strictlyInside = [r](const double* q) { return r[0] < q[0] && q[0] < r[2] && r[1] < q[1] && q[1] < r[3]; };
    if (strictlyInside(piece) || strictlyInside(piece + 2 * (n - 1))) {
        s.pick = 1;
        return 0;
    }
    double box[4];
    box2d(piece, n, box);
    if (box[0] < r[2] && box[1] < r[3] && box[2] > r[0] && box[3] > r[1]) {
        if (box[2] - box[0] > s.tol || box[3] - box[1] > s.tol) return 1;
        s.pick = 1;
        return 0;
    }
    s.pick = -1;
    return 0;
}

}  // namespace

int pm_bezier__subdivide(PmCurveTest test, const double* p, int n) {
    if (n < 1 || n > kBezierMaxOrder) return -1;
    subdivide3(test, p, n, 0);
    return 0;
}

int pm_bezier2d__subdivide(PmCurve2dTest test, const double* p, int n) {
    if (n < 1 || n > kMax2dOrder) return -1;
    subdivide2(test, p, n, 0);
    return 0;
}

int pm_bezier__subdivide_ranged(PmCurveRangedTest test, const double* p, int n, const double* interval) {
    if (n < 1 || n > kBezierMaxOrder) return -1;
    subdivideRanged(test, p, n, interval, 0);
    return 0;
}

int pm_bezier__subdivide_depth() { return curveQueryState().depth; }

PmCrossingNode* pm_bezier2d__cross_with_horizontal(const double* p, int n, double c, double tol) {
    return crossWith<1>(p, n, c, tol);
}

PmCrossingNode* pm_bezier2d__cross_with_vertical(const double* p, int n, double c, double tol) {
    return crossWith<0>(p, n, c, tol);
}

double pm_bezier2d__angle_around_point(const double* p, int n, const double* q, double tol, int* onCurve) {
    CurveQueryState& s = curveQueryState();
    s.point[0] = q[0];
    s.point[1] = q[1];
    s.tol = tol;
    s.angleSum = 0.0;
    s.flag = 1;
    pm_bezier2d__subdivide(angleTest, p, n);
    *onCurve = s.flag;
    return s.angleSum;
}

int pm_bezier2d__fence_check(const double* p, int n, const double* rect, double tol) {
    CurveQueryState& s = curveQueryState();
    std::copy(rect, rect + 4, s.rect);
    s.tol = tol;
    s.verdict = 0;
    s.seen = false;
    pm_bezier2d__subdivide(fenceTest, p, n);
    return s.verdict;
}

int pm_bezier2d__pick(const double* p, int n, const double* rect, double tol) {
    CurveQueryState& s = curveQueryState();
    std::copy(rect, rect + 4, s.rect);
    s.tol = tol;
    s.pick = 0;
    pm_bezier2d__subdivide(pickTest, p, n);
    return s.pick == 1 ? 1 : -1;
}
