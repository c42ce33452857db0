// Axis-aligned boxes of the evaluation core: six doubles xmin, ymin, zmin, xmax, ymax, zmax.
#pragma once

/// c = the smallest box holding a and b; c may be a or b.
void pm_box__union(const double* a, const double* b, double* c);
/// -1 when the boxes are more than m apart on some axis, else 1 (boxes exactly m apart touch).
int pm_box__disjoint_with_margin(const double* a, const double* b, double m);
/// Interval [t0, t1] of t where p + t d lies in the box widened by m: 1, or -1 when the line
/// misses. A direction component of at most 1e-6 counts as parallel to that slab. With a
/// direction that is parallel on all three axes and p inside, the interval is unbounded.
int pm_box__clip_line(const double* box, const double* p, const double* d, double m, double* t0, double* t1);
/// The eight corners as 24 doubles, x varying fastest, then y, then z.
void pm_box__corners(const double* box, double* pts);
/// out = the box of the eight corners mapped as points by the row-vector 4x4 transform M.
void pm_box__transform(const double* box, const double* m, double* out);
/// Box of m x n points read three values at a time.
void pm_points__bounding_box_grid(const double* pts, int m, int n, double* box);
