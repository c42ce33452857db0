// Relations in the plane: feet on lines and circles, crossings of lines and circles, touching
// tests and bisectors. Points and vectors are two doubles; outputs of two points four doubles
// (x1, y1, x2, y2). Routines that test a tolerance follow the two-level rule (level 0, then
// level 1 unless the outcome named in each comment was reached). Each returns 0.
#pragma once

/// Foot F of P on the line A + t d (d not zero); flag 1 and onLine = F when P is on the line.
/// Ends on flag 1.
int pm_rel2__point_line_project(const double* a, const double* d, const double* p, int& flag, double& dist,
                                double* foot, double* onLine);
/// Nearest point of the circle to P: status 0 on the circle, 1 off it, -1 P at the centre
/// (gap = r, point not written). Ends on status 0.
int pm_rel2__point_circle_project(const double* c, const double& r, const double* p, int& status, double& gap,
                                  double* nearest);
/// Lines A1-A2 and B1-B2: status -2 degenerate, -1 the same line, 0 parallel (dist), 1
/// crossing, 2 crossing at a right angle (point, parameters t1, t2). Ends on status -1.
int pm_rel2__line_line(const double* a1, const double* a2, const double* b1, const double* b2, int& status,
                       double& dist, double* cross, double& t1, double& t2);
/// flag 1 with the touching point when the line A-B touches the circle. Ends on flag 1.
int pm_rel2__line_circle_touch(const double* c, const double& r, const double* a, const double* b, int& flag,
                               double* touch);
/// Line A-B against the circle: status 0 none, 1 touching (one point), 2 two crossings.
/// Ends on status 1.
int pm_rel2__line_circle(const double* c, const double& r, const double* a, const double* b, int& status,
                         double* points);
/// Two circles: status 0 none or concentric, 1 touching, 2 two crossings. Ends on status 1.
int pm_rel2__circle_circle(const double* c1, const double& r1, const double* c2, const double& r2, int& status,
                           double* points);
/// Two circles touching from outside or inside: status -1 the same circle, 0 not touching, 1
/// touching (point). Ends on status 1.
int pm_rel2__circle_circle_touch(const double* c1, const double& r1, const double* c2, const double& r2, int& status,
                                 double* point);
/// Bisectors of two lines: kind 0 none, 1 one middle line of parallels (first line), 2 two
/// bisectors through the crossing (both lines, each as two points).
int pm_rel2__bisector_lines(const double* a1, const double* a2, const double* b1, const double* b2, int& kind,
                            double* first, double* second);
