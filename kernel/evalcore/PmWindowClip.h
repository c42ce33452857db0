// Clipping of plane segments against an axis-parallel window by outcodes: a window is
// (xmin, ymin, xmax, ymax) or a size (width, height) for [0, width] x [0, height]. An
// outcode has bit 1 above (y > ymax), 2 below, 4 right (x > xmax), 8 left. The clip routines
// return 1 with the result in the four outputs, or 0 (outputs untouched) when rejected.
#pragma once

int pm_clip__outcode(double x, double y, double xmin, double ymin, double xmax, double ymax);
int pm_clip__outcode_by_size(double x, double y, double width, double height);

/// The part of the segment inside the window, in the order the points came in.
int pm_clip__line_by_window(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax,
                            double ymax, double* ox1, double* oy1, double* ox2, double* oy2);
/// As `pm_clip__line_by_window` against [0, width] x [0, height].
int pm_clip__line_by_size(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                          double* oy1, double* ox2, double* oy2);
/// The chord of the window cut by the infinite line through the two points, from the first
/// point's side to the second's.
int pm_clip__line_through_window(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                                 double* oy1, double* ox2, double* oy2);
/// The first point and where the ray from it through the second leaves the window.
int pm_clip__ray_to_window(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                           double* oy1, double* ox2, double* oy2);

/// Sets the three doubles to 0.
void pm_vector__construct_zero(double* v);
