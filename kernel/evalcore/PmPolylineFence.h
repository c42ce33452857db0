// The fence test of a planar polyline: whether a chain of segments lies inside, outside or
// across the border of an axis-parallel rectangle. Lines and the edges of meshes use it.
#pragma once

/// Points are x, y pairs already in the fence's frame; rect is (xmin, ymin, xmax, ymax).
/// 1 when every point lies inside (borders count as inside), -1 when no segment comes within
/// tol of the rectangle, 0 when the polyline crosses the border. A polyline of fewer than one
/// point answers -1.
int pm_polyline2d__fence_check(const double* xy, int n, const double* rect, double tol);
