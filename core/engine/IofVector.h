// The kernel's small vector functions on double arrays (x, y[, z]).
#pragma once

/// c = a x b.
void IofCross3d(const double a[3], const double b[3], double c[3]);
/// Normalises v in place when its length exceeds ioftol::kUnitLengthMm; returns the length.
double IofUnitize3d(double v[3]);
/// The same for (x, y).
double IofUnitize2d(double v[2]);
/// Writes the normalised (x, y) of v into out when the length exceeds ioftol::kUnitLengthMm.
double IofUnitize2dTo(const double v[2], double out[2]);
/// As IofUnitize3d / IofUnitize2d with the threshold ioftol::kShortMm.
double IofUnitize3dCoarse(double v[3]);
double IofUnitize2dCoarse(double v[2]);
/// plane = (n.x, n.y, n.z, -(n . p)).
void IofPlaneFromNormal(const double n[3], const double p[3], double plane[4]);
/// n = (p2 - p1) x (p3 - p1), normalised when longer than ioftol::kUnitLengthMm; true when
/// longer than ioftol::kShortMm.
bool IofTriangleNormal(const double p1[3], const double p2[3], const double p3[3], double n[3]);
void IofMidPoint2d(const double a[2], const double b[2], double m[2]);
/// Lines P + tD and Q + sE: 1 with the crossing point, -1 when parallel.
int IofIntersectLines2d(const double P[2], const double D[2], const double Q[2], const double E[2], double out[2]);
/// Line P + tD (D unit) against the circle (C, r): 0, 1 or 2 points.
int IofLineCircle2d(const double P[2], const double D[2], const double C[2], double r, double out1[2], double out2[2]);
/// Line P + tD against a plane: false when parallel within 1e-10 (the .cpp's kParallelDot).
bool IofLinePlane(const double D[3], const double P[3], const double plane[4], double out[3]);
/// Box (min x, y, z, max x, y, z) of `count` points, grown by `margin` when it is not 0.
void IofPointsBox(const double (*points)[3], int count, double margin, double box[6]);

/// Unsigned angle 0..pi between two 2D unit vectors.
double IofVectorAngle2d(const double u[2], const double v[2]);
/// Unsigned angle 0..pi between two 3D unit vectors.
double IofVectorAngle3d(const double u[3], const double v[3]);
/// Counter-clockwise angle 0..2pi turning u into v about `axis`.
double IofVectorAngleAround(const double u[3], const double v[3], const double axis[3]);
/// Counter-clockwise angle 0..2pi of a 2D unit direction from the +X axis.
double IofDirectionAngle2d(double x, double y);
