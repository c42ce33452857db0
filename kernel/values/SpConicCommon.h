// Helpers the circle and arc classes share. Private to kernel/values.
#pragma once

class SpBox;
class SpCoord3;
class SpMat44;

/// -2 for an origin outside [-1e6, 1e6], -3 for a radius below 5e-7, else 0.
int sp_conic__check(const SpCoord3& origin, double radius);
/// Box of the circular arc from start to end about the normal; returns 0.
int sp_conic__box(const SpCoord3& origin, double radius, const SpCoord3& normal, double start, double end, SpBox& box);
/// true with |m00| when m scales uniformly (m00 = m11 = m22 within 1e-6, m00 not near 0).
bool sp_conic__uniform_scale(const SpMat44* m, double& factor);
/// out = v turned about the axis through the origin along the unit normal by angle (radians,
/// normalised first).
void sp_conic__turn_about(const SpCoord3& normal, const SpCoord3& v, double angle, SpCoord3& out);
/// 1 when the angle a of a foot lies on the arc from start to end (counter-clockwise, through 0
/// when end is not above start; the ends within 1e-6 count), else 0.
int sp_conic__angle_on_arc(double start, double end, double a);
