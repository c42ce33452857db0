// Circles in a plane whose centre lies on a given line L0 (or circle) and which pass through or
// touch two further points, lines or circles; and the common tangent lines of two circles.
// Points are two doubles (u, v), lines four (start, end; taken as infinite), circles a centre
// and a radius, several centres one array of consecutive points. Every solver sets n to 0 on
// entry and writes its solutions from the start of the caller's arrays, which hold the case's
// maximum count (named with each solver); tangent points are one point per solution per
// touched entity, or one pair per solution where a solver says so. Tangency checks follow the
// two-level tolerance rule of the plane relations, so a circle passes when it touches within
// 0.01. Each routine returns 0.
#pragma once

/// Common tangent lines of two circles: count 0 to 4 and up to four lines (touching point on
/// circle 1, then on circle 2); count -1 for a radius below 1e-6, -2 for the same centre, -3
/// for one circle inside the other (touching included). Overlapping or outside-touching
/// circles have only the two outer tangents.
int pm_circle2d__common_tangents(const double* c1, const double& r1, const double* c2, const double& r2, int& count,
                                 double* lines);

/// Centre on L0, through P1 and P2; at most 1.
int pm_cline__solve_line_point_point(const double* l0, const double* p1, const double* p2, int& n, double* centre,
                                     double& radius);
/// Centre on L0, through P, touching L1; at most 2.
int pm_cline__solve_line_point_line(const double* l0, const double* l1, const double* p, int& n, double* centres,
                                    double* radii, double* onL1);
/// Centre on L0, through P, touching the circle (C, r); at most 4.
int pm_cline__solve_line_point_circle(const double* l0, const double* p, const double* c, const double& r, int& n,
                                      double* centres, double* radii, double* onCircle);
/// Centre on L0, touching L1 and L2; at most 2.
int pm_cline__solve_line_line_line(const double* l0, const double* l1, const double* l2, int& n, double* centres,
                                   double* radii, double* onL1, double* onL2);
/// Centre on L0, touching L1 and the circle (C, r); at most 8.
int pm_cline__solve_line_line_circle(const double* l0, const double* l1, const double* c, const double& r, int& n,
                                     double* centres, double* radii, double* onL1, double* onCircle);
/// Centre on L0, touching the circles (C1, r1) and (C2, r2) (centres and radii as arrays of
/// two); at most 8; pairs holds the point on C1 then the point on C2 of each solution.
int pm_cline__solve_line_circle_circle(const double* l0, const double* centres2, const double* radii2, int& n,
                                       double* centres, double* radii, double* pairs);
/// Centre on the circle (C, r), through P1 and P2; at most 2.
int pm_cline__solve_circle_point_point(const double* c, const double& r, const double* p1, const double* p2, int& n,
                                       double* centres, double* radii);

/// True when the last solver produced more candidates than its case can have (rounding); the
/// surplus was dropped.
bool pm_cline__candidates_dropped();

/// Centre on the circle (C0, R0), through P, touching the line; at most 4.
int pm_cline__solve_circle_point_line(const double* c0, const double& r0, const double* p, const double* line, int& n,
                                      double* centres, double* radii, double* onLine);
/// The solvers centred on a circle that touch two lines, a line and a circle, or two circles
/// polish every candidate by Newton's method on its three conditions and return only circles
/// that meet them to 1e-7 of their size: closed forms that lose digits near special
/// configurations neither give circles that touch nothing nor miss one.
/// Centre on the circle (C0, R0), touching two lines; at most 4.
int pm_cline__solve_circle_line_line(const double* c0, const double& r0, const double* l1, const double* l2, int& n,
                                     double* centres, double* radii, double* onL1, double* onL2);
/// Centre on the circle (C0, R0), through P, touching the circle (C1, R1); centres and radii
/// as arrays of two, the centre circle first; at most 4.
int pm_cline__solve_circle_point_circle(const double* centres2, const double* radii2, const double* p, int& n,
                                        double* centres, double* radii, double* onCircle);
/// Centre on the circle (C0, R0), touching the circle (C1, R1) and the line; at most 8.
int pm_cline__solve_circle_line_circle(const double* centres2, const double* radii2, const double* line, int& n,
                                       double* centres, double* radii, double* onCircle, double* onLine);
/// Centre on the circle (C0, R0), touching the circles (C1, R1) and (C2, R2); centres and
/// radii as arrays of three; at most 8; pairs holds the point on C1 then the point on C2.
int pm_cline__solve_circle_circle_circle(const double* centres3, const double* radii3, int& n, double* centres,
                                         double* radii, double* pairs);

// Entry points in space. Lines are two points (six doubles), points three doubles, circles a
// centre, a radius and a normal of any length (several circles: arrays of centres, radii and
// normals, the centre circle first). views holds for each entity (centre entity, second,
// third) the 3x3 rotation of the view it was picked in, row by row; picks the pick position
// (x, y) of each in its view. Results: n (0 for degenerate input or no solution), chosen (the
// solution nearest the picks, from 1; 0 when no choice was made, as when a view looks along
// the plane), world centres, radii and tangent points (three doubles each; pairs six), and
// the plane's local-to-world frame (16 doubles, stored column by column).

int pm_cline__line_point_point(const double* l0, const double* points, int& n, double* centres, double* radii,
                               double* frame);
int pm_cline__line_point_line(const double* l0, const double* l1, const double* p, const double* views,
                              const double* picks, int& n, int& chosen, double* centres, double* radii, double* onL1,
                              double* frame);
int pm_cline__line_point_circle(const double* l0, const double* p, const double* c, const double* r,
                                const double* normal, const double* views, const double* picks, int& n, int& chosen,
                                double* centres, double* radii, double* onCircle, double* frame);
int pm_cline__line_line_line(const double* l0, const double* l1, const double* l2, const double* views,
                             const double* picks, int& n, int& chosen, double* centres, double* radii, double* onL1,
                             double* onL2, double* frame);
int pm_cline__line_line_circle(const double* l0, const double* l1, const double* c, const double* r,
                               const double* normal, const double* views, const double* picks, int& n, int& chosen,
                               double* centres, double* radii, double* onL1, double* onCircle, double* frame);
int pm_cline__line_circle_circle(const double* l0, const double* c, const double* r, const double* normals,
                                 const double* views, const double* picks, int& n, int& chosen, double* centres,
                                 double* radii, double* pairs, double* frame);
int pm_cline__circle_point_point(const double* c, const double* r, const double* normal, const double* p1,
                                 const double* p2, const double* views, const double* picks, int& n, int& chosen,
                                 double* centres, double* radii, double* frame);
int pm_cline__circle_point_line(const double* c, const double* r, const double* normal, const double* p,
                                const double* l1, const double* views, const double* picks, int& n, int& chosen,
                                double* centres, double* radii, double* onL1, double* frame);
int pm_cline__circle_point_circle(const double* c, const double* r, const double* normals, const double* p,
                                  const double* views, const double* picks, int& n, int& chosen, double* centres,
                                  double* radii, double* onCircle, double* frame);
int pm_cline__circle_line_line(const double* c, const double* r, const double* normal, const double* l1,
                               const double* l2, const double* views, const double* picks, int& n, int& chosen,
                               double* centres, double* radii, double* onL1, double* onL2, double* frame);
int pm_cline__circle_line_circle(const double* c, const double* r, const double* normals, const double* l1,
                                 const double* views, const double* picks, int& n, int& chosen, double* centres,
                                 double* radii, double* onCircle, double* onL1, double* frame);
int pm_cline__circle_circle_circle(const double* c, const double* r, const double* normals, const double* views,
                                   const double* picks, int& n, int& chosen, double* centres, double* radii,
                                   double* pairs, double* frame);

/// The solution (from 1) whose circle lies nearest the three picks: the centre entity's pick
/// against the centre, the others against the circle. 0 when a view looks along the plane.
int pm_cline__select_by_picks(const int& n, const double* centres2, const double* radii, const double* inverse,
                              const double* views, const double* picks, int& chosen);
