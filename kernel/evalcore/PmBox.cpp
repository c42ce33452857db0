// Axis-aligned boxes of the evaluation core.
#include "kernel/evalcore/PmBox.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"

#include <cmath>
#include <limits>
#include <utility>

void pm_box__union(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i) {
        // fmin and fmax return the other operand when one is NaN, so a NaN bound gives way to the
        // other box's.
        c[i] = std::fmin(a[i], b[i]);
        c[i + 3] = std::fmax(a[i + 3], b[i + 3]);
    }
}

int pm_box__disjoint_with_margin(const double* a, const double* b, double m)
{
    for (int i = 0; i < 3; ++i) {
        // On one axis, with a ending at 1 and b starting at 3, m = 2 still touches and m = 1.9
        // gives -1.
        if (b[i + 3] + m < a[i] || b[i] - m > a[i + 3])
            return -1;
    }
    return 1;
}

int pm_box__clip_line(const double* box, const double* p, const double* d, double m, double* t0, double* t1)
{
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        const double lo = box[i] - m;
        const double hi = box[i + 3] + m;
        // Dividing by so small a component would give no usable bound, so the position of p alone
        // decides.
        if (std::fabs(d[i]) <= kPmParallelTol) { // the line runs along this slab
            if (!(lo <= p[i] && p[i] <= hi))
                return -1;
            continue;
        }
        // Parameters where the line meets the two planes: for a slab 0 to 1, p = -1 and d = 2 they
        // are 0.5 and 1. A negative d meets hi first, hence the swap.
        double a = (lo - p[i]) / d[i];
        double b = (hi - p[i]) / d[i];
        if (d[i] < 0.0)
            std::swap(a, b);
        if (first) {
            lower = a;
            upper = b;
            first = false;
        } else {
            lower = std::fmax(lower, a);
            upper = std::fmin(upper, b);
            if (upper < lower)
                return -1;
        }
    }
    *t0 = lower;
    *t1 = upper;
    return 1;
}

void pm_box__corners(const double* box, double* pts)
{
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the sides: k = 5 gives xmax, ymin, zmax.
        pts[3 * k] = (k & 1) ? box[3] : box[0];
        pts[3 * k + 1] = (k & 2) ? box[4] : box[1];
        pts[3 * k + 2] = (k & 4) ? box[5] : box[2];
    }
}

void pm_box__transform(const double* box, const double* m, double* out)
{
    double corners[24];
    pm_box__corners(box, corners);
    for (int k = 0; k < 8; ++k)
        pm_matrix__transform_point(corners + 3 * k, m, corners + 3 * k);
    pm_points__bounding_box_grid(corners, 8, 1, out);
}

void pm_points__bounding_box_grid(const double* pts, int m, int n, double* box)
{
    const int count = m * n;
    // Starting from the first point means at least one is required.
    for (int i = 0; i < 3; ++i)
        box[i] = box[i + 3] = pts[i];
    for (int k = 1; k < count; ++k) {
        for (int i = 0; i < 3; ++i) {
            const double v = pts[3 * k + i];
            if (v < box[i]) {
                box[i] = v;
            } else if (v > box[i + 3]) {
                box[i + 3] = v;
            }
        }
    }
}
