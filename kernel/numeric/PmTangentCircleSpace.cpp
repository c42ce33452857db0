// Circle constructions in space: each case brings its entities into one plane, solves in the
// plane and turns the solutions back.
#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmRelation.h"
#include "kernel/numeric/PmTangentCircle.h"

#include <cmath>
#include <initializer_list>

namespace {

// Solves each circle construction in three steps: a setup helper checks the spatial input and
// leaves the construction plane in g_plane, a planar solver fills g_sol, and finish carries the
// result into the caller's arrays. Setup has to succeed first, because the mappings read whatever
// plane g_plane last held. Rejected input leaves the solution count at zero while the return value
// is still 0, so callers must read the count. Both globals are shared by the constructions, so one
// has to end before the next begins.
double eps()
{
    return pm_num__constants().epsilon;
}

double len3(const double* a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

void sub3(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] - b[i];
}

void mid3(const double* a, const double* b, double* m)
{
    for (int i = 0; i < 3; ++i)
        m[i] = (a[i] + b[i]) / 2.0;
}

// Status 2 means parallel or opposite, 1 perpendicular, 0 neither, and -1 a vector too short to
// have a direction. The initial 0 satisfies neither wrapper below.
int relation(const double* a, const double* b)
{
    int status = 0;
    pm_vector__direction_relation(a, b, status);
    return status;
}

// Opposite directions count as parallel, so (1, 0, 0) and (-3, 0, 0) pass, while a degenerate
// vector fails.
bool parallel(const double* a, const double* b)
{
    return relation(a, b) == 2;
}

// A degenerate vector fails here too, so an offset that may rightly be zero needs its own length
// test first, as in twoCirclesPlane.
bool perpendicular(const double* a, const double* b)
{
    return relation(a, b) == 1;
}

/// The construction plane: local-to-world F and world-to-local G.
struct Plane {
    // Stored by rows with the translation in entries 3, 7 and 11; the columns are the u axis, the
    // v axis and the normal.
    double f[16] = {};
    double g[16] = {};

    // The normal may have any length, but a zero normal also yields a frame instead of an error,
    // so it has to be refused beforehand. f is filled first because g is derived from it.
    void build(const double* normal, const double* origin)
    {
        pm_frame__from_normal(normal, origin, f);
        pm_frame__inverse(f, origin, g);
    }
    /// (u, v) of a world point, and its height.
    double local(const double* p, double* uv) const
    {
        // The height is returned, not judged: uv is the foot of the perpendicular even for a point
        // far off the plane, so a caller that needs p in the plane must test the result.
        uv[0] = g[0] * p[0] + g[1] * p[1] + g[2] * p[2] + g[3];
        uv[1] = g[4] * p[0] + g[5] * p[1] + g[6] * p[2] + g[7];
        return g[8] * p[0] + g[9] * p[1] + g[10] * p[2] + g[11];
    }
    // There is no height term, so the result lies in the plane; a point that was slightly off it
    // does not return to its old position.
    void world(const double* uv, double* p) const
    {
        p[0] = f[0] * uv[0] + f[1] * uv[1] + f[3];
        p[1] = f[4] * uv[0] + f[5] * uv[1] + f[7];
        p[2] = f[8] * uv[0] + f[9] * uv[1] + f[11];
    }
    void normal(double* n) const
    {
        n[0] = f[2];
        n[1] = f[6];
        n[2] = f[10];
    }
};

// Setup helpers overwrite this, some of them twice, and a failed setup may leave it changed.
// Planar coordinates belong to the frame they were taken in and must be mapped again after a
// rebuild.
Plane g_plane;

/// Plane through three points that are neither coincident nor collinear (within 0.01).
bool planeOf3Points(const double* p1, const double* p2, const double* p3, double* q1, double* q2, double* q3)
{
    double d12[3], d13[3], d23[3];
    sub3(p2, p1, d12);
    sub3(p3, p1, d13);
    sub3(p3, p2, d23);
    // Coincident points go first, since a vanishing difference gives the line tests below no
    // direction.
    if (len3(d12) < eps() || len3(d13) < eps() || len3(d23) < eps())
        return false;
    // Each vertex is tested against the opposite side, because a single test can miss a flat
    // triangle. With p1 = (0, 0), p2 = (1, 0) and p3 = (100, 0.5), p3 is 0.5 away from line p1 p2,
    // yet p2 is only about 0.005 away from line p1 p3.
    const double* bases[3] = {p1, p1, p2};
    const double* dirs[3] = {d12, d13, d23};
    const double* tested[3] = {p3, p2, p1};
    for (int i = 0; i < 3; ++i) {
        int flag = 0;
        double dist = 0.0;
        pm_rel__point_on_line(bases[i], dirs[i], tested[i], flag, dist);
        if (flag == 1)
            return false;
    }
    double origin[3], normal[3];
    for (int i = 0; i < 3; ++i)
        origin[i] = (p1[i] + p2[i] + p3[i]) / 3.0;
    // The product keeps its raw length, which build accepts; it cannot vanish once collinear
    // points have been refused.
    pm_vector__cross_unscaled(d12, d13, normal);
    g_plane.build(normal, origin);
    g_plane.local(p1, q1);
    g_plane.local(p2, q2);
    g_plane.local(p3, q3);
    return true;
}

/// Plane of two lines (A and B, six doubles each) and their 2-D forms: the common plane when
/// they are not parallel, else the plane through A and the midpoint of B.
bool planeOfTwoLines(const double* a, const double* b, double* a2, double* b2)
{
    double da[3], db[3];
    sub3(a + 3, a, da);
    sub3(b + 3, b, db);
    if (len3(da) < eps() || len3(db) < eps())
        return false;
    if (!parallel(da, db)) {
        int status = 0;
        double centre[3], normal[3], coords[8];
        // Both matrices of g_plane are filled by this call, the inverse before the frame, so build
        // is not used on this branch. Any status but 0 is taken as no common plane.
        pm_rel__two_lines(a, a + 3, b, b + 3, status, centre, normal, g_plane.g, g_plane.f, coords);
        if (status != 0)
            return false;
        // coords holds the two ends of A in entries 0 to 3 and those of B in 4 to 7.
        for (int i = 0; i < 4; ++i) {
            a2[i] = coords[i];
            b2[i] = coords[4 + i];
        }
        return true;
    }
    // Parallel directions have no cross product to serve as normal, so a point of B and the ends
    // of A span the plane. If the lines coincide, that midpoint falls on A and the points are
    // refused as collinear.
    double m[3], q[2];
    mid3(b, b + 3, m);
    if (!planeOf3Points(m, a, a + 3, q, a2, a2 + 2))
        return false;
    // B needs no height test: its midpoint is in the plane and its direction is parallel to A
    // within the tolerance of that relation.
    g_plane.local(b, b2);
    g_plane.local(b + 3, b2 + 2);
    return true;
}

/// Unit mean of two directions, or their half difference when they are opposite.
void meanDirection(const double* a, const double* b, double* m)
{
    // Both lengths must be non-zero. Scaling gives the two directions equal weight: a = (0, 0, 2)
    // and b = (0, 0, -3) cancel in the mean, and the half difference then yields (0, 0, 1), which
    // follows a.
    const double la = len3(a), lb = len3(b);
    for (int i = 0; i < 3; ++i)
        m[i] = (a[i] / la + b[i] / lb) / 2.0;
    if (len3(m) < eps())
        for (int i = 0; i < 3; ++i)
            m[i] = (a[i] / la - b[i] / lb) / 2.0;
}

/// Heights of points against the plane all below tol.
bool inPlane(const double* const* points, int count, double tol)
{
    // Heights refer to the plane held at this moment, so the plane must be built first. The planar
    // coordinates are discarded, and an empty list passes.
    for (int i = 0; i < count; ++i) {
        double uv[2];
        if (std::fabs(g_plane.local(points[i], uv)) >= tol)
            return false;
    }
    return true;
}

/// Point P, lines L0 and L1.
bool setupPointLines(const double* p, const double* l0, const double* l1, double* p2, double* l02, double* l12)
{
    if (!planeOfTwoLines(l0, l1, l02, l12))
        return false;
    // The point has no part in placing the plane. p2 is written even when the height is too large,
    // so the outputs count only after a true result.
    return std::fabs(g_plane.local(p, p2)) < eps();
}

/// A circle (centre, normal) and a line: the line must run across the normal and both lie in
/// one plane.
bool setupConicLine(const double* c, const double* normal, const double* line, double* c2, double* line2)
{
    double d[3];
    sub3(line + 3, line, d);
    // A normal too short to have a direction fails the perpendicular test as well, so it never
    // reaches build.
    if (len3(d) < eps() || !perpendicular(d, normal))
        return false;
    double origin[3];
    // With the mean of the three points as origin, an offset is shared out: a line parallel to the
    // plane at distance s from the centre gives heights of size 2s/3 for the centre and s/3 for
    // its ends, and passes while 2s/3 is below eps().
    for (int i = 0; i < 3; ++i)
        origin[i] = (c[i] + line[i] + line[3 + i]) / 3.0;
    g_plane.build(normal, origin);
    const double* pts[3] = {c, line, line + 3};
    if (!inPlane(pts, 3, eps()))
        return false;
    g_plane.local(c, c2);
    g_plane.local(line, line2);
    g_plane.local(line + 3, line2 + 2);
    return true;
}

/// A circle, a line and a point in the circle's plane (within the global epsilon).
bool setupConicLinePoint(const double* r, const double* c, const double* normal, const double* line, const double* p,
                         double* c2, double* line2, double* p2)
{
    if (r[0] < eps())
        return false;
    if (!setupConicLine(c, normal, line, c2, line2))
        return false;
    // The plane is already fixed by circle and line, so this height is the point's whole distance
    // from it.
    return std::fabs(g_plane.local(p, p2)) < eps();
}

// Writes four doubles per line to out, start before end. A first plane through l0 and l1 serves
// the checks; a second one, centred on all three lines, replaces it for the final coordinates.
bool setupLines(const double* l0, const double* l1, const double* l2, double* out)
{
    double d0[3], d1[3], d2[3];
    sub3(l0 + 3, l0, d0);
    sub3(l1 + 3, l1, d1);
    sub3(l2 + 3, l2, d2);
    if (len3(d0) < eps() || len3(d1) < eps() || len3(d2) < eps())
        return false;
    // Comparing both neighbours with d1 catches three parallel directions; two parallel lines with
    // a third across them go on.
    if (parallel(d0, d1) && parallel(d1, d2))
        return false;
    if (!planeOfTwoLines(l0, l1, out, out + 4))
        return false;
    const double* ends[2] = {l2, l2 + 3};
    if (!inPlane(ends, 2, eps()))
        return false;
    // Only crossing lines have a point to test. When l0 and l1 are parallel, no point can be
    // common to all three.
    if (!parallel(d0, d1)) {
        int cross = 0, kind = 0, third = 0;
        double dist, f1[3], f2[3], gap[3], mid[3], t1, t2, angle;
        pm_rel__line_line(l0, l0 + 3, l1, l1 + 3, cross, kind, third, dist, f1, f2, gap, mid, t1, t2, angle);
        if (cross == 1) {
            double m[3];
            // The midpoint of the two returned points stands for the crossing. A third line that
            // coincides with l0 or l1 also contains it and is refused here.
            mid3(f1, f2, m);
            int flag = 0;
            pm_rel__point_on_line(l2, d2, m, flag, dist);
            if (flag == 1)
                return false; // three lines through one point
        }
    }
    double normal[3], origin[3] = {};
    // The normal is copied out because build is about to overwrite the frame it is read from.
    g_plane.normal(normal);
    for (const double* l : {l0, l1, l2})
        for (int i = 0; i < 3; ++i)
            origin[i] += (l[i] + l[3 + i]) / 6.0;
    g_plane.build(normal, origin);
    const double* lines[3] = {l0, l1, l2};
    // The first eight entries still hold coordinates of the earlier plane, so all three lines are
    // mapped again.
    for (int k = 0; k < 3; ++k) {
        g_plane.local(lines[k], out + 4 * k);
        g_plane.local(lines[k] + 3, out + 4 * k + 2);
    }
    return true;
}

/// Two lines and a circle (centre, normal).
bool setupLinesCircle(const double* la, const double* lb, const double* c, const double* n, double* la2, double* lb2,
                      double* c2)
{
    if (!planeOfTwoLines(la, lb, la2, lb2))
        return false;
    double a[3], d[3], origin[3];
    g_plane.normal(a);
    // The length test protects the division in meanDirection further down, where n is scaled to
    // unit length.
    if (len3(n) < eps() || !parallel(a, n))
        return false;
    // The plane's origin is its frame's translation.
    origin[0] = g_plane.f[3];
    origin[1] = g_plane.f[7];
    origin[2] = g_plane.f[11];
    sub3(origin, c, d);
    // A centre outside the lines' plane gives an offset that leans towards the normal. An offset
    // shorter than eps() has no usable direction, so the centre is then accepted without the angle
    // test.
    if (len3(d) >= eps() && !(perpendicular(d, a) && perpendicular(d, n)))
        return false;
    double normal[3];
    // The frame is rebuilt about a normal shared by lines and circle and the mean of five points,
    // which makes the first la2 and lb2 obsolete.
    meanDirection(a, n, normal);
    for (int i = 0; i < 3; ++i)
        origin[i] = (c[i] + la[i] + la[3 + i] + lb[i] + lb[3 + i]) / 5.0;
    g_plane.build(normal, origin);
    // The perpendicular test limits an angle, so a distant centre could pass it with a noticeable
    // height. This check limits the heights themselves, a hundred times tighter than eps().
    const double* pts[5] = {la, la + 3, lb, lb + 3, c};
    if (!inPlane(pts, 5, eps() / 100.0))
        return false;
    g_plane.local(la, la2);
    g_plane.local(la + 3, la2 + 2);
    g_plane.local(lb, lb2);
    g_plane.local(lb + 3, lb2 + 2);
    g_plane.local(c, c2);
    return true;
}

/// Two circles with parallel normals whose centres lie in one plane across them.
bool twoCirclesPlane(const double* c1, const double* n1, const double* c2, const double* n2)
{
    if (len3(n1) < eps() || len3(n2) < eps() || !parallel(n1, n2))
        return false;
    double d[3];
    sub3(c1, c2, d);
    // Concentric circles are accepted: their offset is too short for a direction, and the normals
    // alone fix the plane.
    if (len3(d) > eps() && !(perpendicular(d, n1) && perpendicular(d, n2)))
        return false;
    double normal[3], origin[3];
    meanDirection(n1, n2, normal);
    // Halfway between the centres, any remaining height difference is split evenly between the two
    // circles.
    mid3(c1, c2, origin);
    g_plane.build(normal, origin);
    return true;
}

// c and n hold one triple per circle, and the plane comes from the circles alone; the line is only
// measured against it.
bool setupLineCircles(const double* line, const double* c, const double* n, double* line2, double* c2)
{
    double d[3];
    sub3(line + 3, line, d);
    if (len3(d) < eps())
        return false;
    if (!twoCirclesPlane(c, n, c + 3, n + 3))
        return false;
    const double band = eps() / 100.0;
    const double hs = g_plane.local(line, line2), he = g_plane.local(line + 3, line2 + 2);
    if (std::fabs(hs) >= band && std::fabs(he) >= band)
        return false;
    g_plane.local(c, c2);
    g_plane.local(c + 3, c2 + 2);
    return true;
}

// Takes centres and normals as three consecutive triples each and writes three planar pairs. The
// normal is found in two steps, first from circles 1 and 2, then blended with the third.
bool setupCircles(const double* c, const double* n, double* c2)
{
    const double* c1 = c;
    const double* cc2 = c + 3;
    const double* c3 = c + 6;
    double d12[3], d23[3], d31[3];
    sub3(cc2, c1, d12);
    sub3(c3, cc2, d23);
    sub3(c1, c3, d31);
    // Only three centres in one place are refused here; two concentric circles with a third
    // elsewhere get past this test.
    if (len3(d12) < eps() && len3(d23) < eps() && len3(d31) < eps())
        return false;
    for (int k = 0; k < 3; ++k)
        if (len3(n + 3 * k) < eps())
            return false;
    const double* e1 = n;
    const double* e2 = n + 3;
    const double* e3 = n + 6;
    if (!parallel(e1, e2))
        return false;
    if (len3(d12) >= eps() && !(perpendicular(d12, e1) && perpendicular(d12, e2)))
        return false;
    double m[3], normal[3];
    meanDirection(e1, e2, m);
    if (!parallel(m, e3))
        return false;
    // The second averaging gives e3 half the weight, while e1 and e2 have a quarter each.
    meanDirection(m, e3, normal);
    double mid[3], d[3];
    mid3(c1, cc2, mid);
    sub3(c3, mid, d);
    if (!perpendicular(d, normal))
        return false;
    double origin[3];
    for (int i = 0; i < 3; ++i)
        origin[i] = (c1[i] + cc2[i] + c3[i]) / 3.0;
    g_plane.build(normal, origin);
    for (int k = 0; k < 3; ++k)
        g_plane.local(c + 3 * k, c2 + 2 * k);
    return true;
}

/// 2-D results of one call, up to eight solutions.
struct Solutions {
    // Solvers write straight into these arrays, so eight solutions is a hard limit. first has room
    // for two points per solution: 8 x 2 points x 2 coordinates = 32.
    int n = 0;
    double centres[16] = {};
    double radii[8] = {};
    double first[32] = {}; // tangent points on the first touched entity, or pairs
    double second[16] = {};
};

// Not cleared between constructions, so entries beyond the current n are leftovers.
Solutions g_sol;

// Runs before any check, so every early return already reports no solutions and no choice.
void begin(int& n, int& chosen)
{
    n = 0;
    chosen = 0;
}

void toWorld(int count, const double* points2, double* points3)
{
    for (int i = 0; i < count; ++i)
        g_plane.world(points2 + 2 * i, points3 + 3 * i);
}

/// Centres, radii and tangent points (perSolution of them in `first`) into the caller's
/// arrays; frame; choice by picks.
void finish(const double* views, const double* picks, int& n, int* chosen, double* centres, double* radii,
            double* frame, double* first = nullptr, double* second = nullptr, int perSolution = 1)
{
    // The caller's arrays need three doubles per point: with eight solutions that is 24 for
    // centres, and 48 for first when perSolution is 2.
    n = g_sol.n;
    toWorld(n, g_sol.centres, centres);
    for (int i = 0; i < n; ++i)
        radii[i] = g_sol.radii[i];
    if (first != nullptr)
        toWorld(perSolution * n, g_sol.first, first);
    if (second != nullptr)
        toWorld(n, g_sol.second, second);
    // The caller gets the local-to-world matrix in row order. It is written even when there are no
    // solutions, but not when setup has failed.
    for (int i = 0; i < 16; ++i)
        frame[i] = g_plane.f[i];
    // The choice is made on planar data with the world-to-local matrix. A null chosen means views
    // and picks are never read, which lets pm_cline__line_point_point pass null for them.
    if (chosen != nullptr && n > 0)
        pm_cline__select_by_picks(n, g_sol.centres, g_sol.radii, g_plane.g, views, picks, *chosen);
}

} // namespace

// Turns three picks, one per view, into points of the construction plane and ranks the solutions
// by them. The first pick is measured to the centre, the other two to the circumference. chosen
// counts from 1, and 0 means no solutions or a view ray that runs along the plane.
int pm_cline__select_by_picks(const int& n, const double* centres2, const double* radii, const double* inverse,
                              const double* views, const double* picks, int& chosen)
{
    chosen = 0;
    double q[3][2];
    for (int k = 0; k < 3; ++k) {
        const double* v = views + 9 * k; // row r, column c at 3 r + c
        const double x = picks[2 * k], y = picks[2 * k + 1];
        // Ray: world coordinate r = V(r,1) x + V(r,2) y + V(r,3) t.
        double base[3], dir[3];
        // A pick fixes only two view coordinates. The third column of the view matrix is the line
        // of sight, along which the depth t is still free.
        for (int r = 0; r < 3; ++r) {
            base[r] = v[3 * r] * x + v[3 * r + 1] * y;
            dir[r] = v[3 * r + 2];
        }
        double loc0[3], locd[3];
        for (int row = 0; row < 3; ++row) {
            const double* g = inverse + 4 * row;
            // The base is a point and takes the translation g[3]; the direction on the next line
            // must leave it out.
            loc0[row] = g[0] * base[0] + g[1] * base[1] + g[2] * base[2] + g[3];
            locd[row] = g[0] * dir[0] + g[1] * dir[1] + g[2] * dir[2];
        }
        // A ray along the plane has no single crossing, and the division below would blow up, so
        // no solution is chosen.
        if (std::fabs(locd[2]) < kNumVanishing)
            return 0;
        // Solves for height zero: loc0[2] = 6 and locd[2] = -2 give t = 3.
        const double t = -loc0[2] / locd[2];
        q[k][0] = loc0[0] + t * locd[0];
        q[k][1] = loc0[1] + t * locd[1];
    }
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* x = centres2 + 2 * i;
        const double d1 = std::hypot(q[0][0] - x[0], q[0][1] - x[1]);
        const double d2 = std::fabs(std::hypot(q[1][0] - x[0], q[1][1] - x[1]) - radii[i]);
        const double d3 = std::fabs(std::hypot(q[2][0] - x[0], q[2][1] - x[1]) - radii[i]);
        // For centre (0, 0), radius 5 and plane points (0, 1), (5, 0) and (0, 7), the misses are
        // 1, 0 and 2, so the score is 1.
        const double score = (d1 + d2 + d3) / 3.0;
        // The test on chosen lets the first solution in whatever its score; the strict comparison
        // keeps the earlier of two equal ones.
        if (chosen == 0 || score < best) {
            chosen = i + 1;
            best = score;
        }
    }
    return 0;
}

int pm_cline__line_point_point(const double* l0, const double* points, int& n, double* centres, double* radii,
                               double* frame)
{
    n = 0;
    const double* p1 = points;
    const double* p2 = points + 3;
    double d1[3], d2[3], q1[2], q2[2], line2[4];
    sub3(p2, p1, d1);
    sub3(l0 + 3, l0, d2);
    if (len3(d1) < eps() || len3(d2) < eps())
        return 0;
    if (!parallel(d1, d2)) {
        // The two points are treated as a line so that the general two-line setup can find the
        // plane. Its planar form is dropped, as both points are mapped separately below.
        const double chord[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
        double unused[4];
        if (!planeOfTwoLines(chord, l0, unused, line2))
            return 0;
        g_plane.local(p1, q1);
        g_plane.local(p2, q2);
    } else {
        double m[3], qm[2];
        // With the chord parallel to l0, its midpoint and the ends of l0 span the plane; points
        // lying on l0 itself are refused as collinear.
        mid3(p1, p2, m);
        if (!planeOf3Points(m, l0, l0 + 3, qm, line2, line2 + 2))
            return 0;
        g_plane.local(p1, q1);
        g_plane.local(p2, q2);
    }
    // The count left by the previous construction is cleared before the solver runs.
    g_sol.n = 0;
    pm_cline__solve_line_point_point(line2, q1, q2, g_sol.n, g_sol.centres, g_sol.radii[0]);
    finish(nullptr, nullptr, n, nullptr, centres, radii, frame);
    return 0;
}

int pm_cline__line_point_line(const double* l0, const double* l1, const double* p, const double* views,
                              const double* picks, int& n, int& chosen, double* centres, double* radii, double* onL1,
                              double* frame)
{
    begin(n, chosen);
    double p2[2], l02[4], l12[4];
    if (!setupPointLines(p, l0, l1, p2, l02, l12))
        return 0;
    // The solver takes the point after both lines, unlike the order in the name. Only l1 gets
    // tangent points back.
    pm_cline__solve_line_point_line(l02, l12, p2, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    finish(views, picks, n, &chosen, centres, radii, frame, onL1);
    return 0;
}

int pm_cline__line_point_circle(const double* l0, const double* p, const double* c, const double* r,
                                const double* normal, const double* views, const double* picks, int& n, int& chosen,
                                double* centres, double* radii, double* onCircle, double* frame)
{
    begin(n, chosen);
    double c2[2], l02[4], p2[2];
    // This setup also refuses a radius below eps(), so r needs no test here.
    if (!setupConicLinePoint(r, c, normal, l0, p, c2, l02, p2))
        return 0;
    pm_cline__solve_line_point_circle(l02, p2, c2, r[0], g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    finish(views, picks, n, &chosen, centres, radii, frame, onCircle);
    return 0;
}

int pm_cline__line_line_line(const double* l0, const double* l1, const double* l2, const double* views,
                             const double* picks, int& n, int& chosen, double* centres, double* radii, double* onL1,
                             double* onL2, double* frame)
{
    begin(n, chosen);
    double lines[12];
    if (!setupLines(l0, l1, l2, lines))
        return 0;
    // The three lines sit at offsets 0, 4 and 8. Tangent points come back for l1 in first and for
    // l2 in second, none for l0.
    pm_cline__solve_line_line_line(lines, lines + 4, lines + 8, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first,
                                   g_sol.second);
    finish(views, picks, n, &chosen, centres, radii, frame, onL1, onL2);
    return 0;
}

int pm_cline__line_line_circle(const double* l0, const double* l1, const double* c, const double* r,
                               const double* normal, const double* views, const double* picks, int& n, int& chosen,
                               double* centres, double* radii, double* onL1, double* onCircle, double* frame)
{
    begin(n, chosen);
    double l02[4], l12[4], c2[2];
    if (!setupLinesCircle(l0, l1, c, normal, l02, l12, c2))
        return 0;
    pm_cline__solve_line_line_circle(l02, l12, c2, r[0], g_sol.n, g_sol.centres, g_sol.radii, g_sol.first,
                                     g_sol.second);
    finish(views, picks, n, &chosen, centres, radii, frame, onL1, onCircle);
    return 0;
}

int pm_cline__line_circle_circle(const double* l0, const double* c, const double* r, const double* normals,
                                 const double* views, const double* picks, int& n, int& chosen, double* centres,
                                 double* radii, double* pairs, double* frame)
{
    begin(n, chosen);
    double l02[4], c2[4];
    if (!setupLineCircles(l0, c, normals, l02, c2))
        return 0;
    pm_cline__solve_line_circle_circle(l02, c2, r, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    // Two points per solution are taken from first, so the pair of solution i starts at pairs + 6
    // * i.
    finish(views, picks, n, &chosen, centres, radii, frame, pairs, nullptr, 2);
    return 0;
}

int pm_cline__circle_point_point(const double* c, const double* r, const double* normal, const double* p1,
                                 const double* p2, const double* views, const double* picks, int& n, int& chosen,
                                 double* centres, double* radii, double* frame)
{
    begin(n, chosen);
    // build would accept a zero normal and return some default plane, so it has to be caught here.
    if (len3(normal) < eps())
        return 0;
    double origin[3];
    for (int i = 0; i < 3; ++i)
        origin[i] = (p1[i] + p2[i] + c[i]) / 3.0;
    g_plane.build(normal, origin);
    // Any three points share a plane, but here the normal is dictated by the circle, so the
    // heights decide whether they share this one.
    const double* pts[3] = {p1, p2, c};
    if (!inPlane(pts, 3, eps() / 100.0))
        return 0;
    double q1[2], q2[2], c2[2];
    g_plane.local(p1, q1);
    g_plane.local(p2, q2);
    g_plane.local(c, c2);
    pm_cline__solve_circle_point_point(c2, r[0], q1, q2, g_sol.n, g_sol.centres, g_sol.radii);
    finish(views, picks, n, &chosen, centres, radii, frame);
    return 0;
}

int pm_cline__circle_point_line(const double* c, const double* r, const double* normal, const double* p,
                                const double* l1, const double* views, const double* picks, int& n, int& chosen,
                                double* centres, double* radii, double* onL1, double* frame)
{
    begin(n, chosen);
    double c2[2], l12[4], p2[2];
    if (!setupConicLinePoint(r, c, normal, l1, p, c2, l12, p2))
        return 0;
    pm_cline__solve_circle_point_line(c2, r[0], p2, l12, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    finish(views, picks, n, &chosen, centres, radii, frame, onL1);
    return 0;
}

int pm_cline__circle_point_circle(const double* c, const double* r, const double* normals, const double* p,
                                  const double* views, const double* picks, int& n, int& chosen, double* centres,
                                  double* radii, double* onCircle, double* frame)
{
    begin(n, chosen);
    if (r[0] < eps() || r[1] < eps())
        return 0;
    if (!twoCirclesPlane(c, normals, c + 3, normals + 3))
        return 0;
    double p2[2], c2[4];
    // The plane comes from the two circles alone, and the point must lie in it before the centres
    // are mapped.
    if (std::fabs(g_plane.local(p, p2)) >= eps())
        return 0;
    g_plane.local(c, c2);
    g_plane.local(c + 3, c2 + 2);
    pm_cline__solve_circle_point_circle(c2, r, p2, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    finish(views, picks, n, &chosen, centres, radii, frame, onCircle);
    return 0;
}

int pm_cline__circle_line_line(const double* c, const double* r, const double* normal, const double* l1,
                               const double* l2, const double* views, const double* picks, int& n, int& chosen,
                               double* centres, double* radii, double* onL1, double* onL2, double* frame)
{
    begin(n, chosen);
    double l12[4], l22[4], c2[2];
    if (!setupLinesCircle(l1, l2, c, normal, l12, l22, c2))
        return 0;
    // Uses the same setup as pm_cline__line_line_circle, but the solver takes the circle first
    // here.
    pm_cline__solve_circle_line_line(c2, r[0], l12, l22, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first,
                                     g_sol.second);
    finish(views, picks, n, &chosen, centres, radii, frame, onL1, onL2);
    return 0;
}

int pm_cline__circle_line_circle(const double* c, const double* r, const double* normals, const double* l1,
                                 const double* views, const double* picks, int& n, int& chosen, double* centres,
                                 double* radii, double* onCircle, double* onL1, double* frame)
{
    begin(n, chosen);
    if (r[0] < eps() || r[1] < eps())
        return 0;
    double l12[4], c2[4];
    if (!setupLineCircles(l1, c, normals, l12, c2))
        return 0;
    // Points on the circle arrive in first and those on l1 in second, so the circle comes before
    // the line in the outputs.
    pm_cline__solve_circle_line_circle(c2, r, l12, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first, g_sol.second);
    finish(views, picks, n, &chosen, centres, radii, frame, onCircle, onL1);
    return 0;
}

int pm_cline__circle_circle_circle(const double* c, const double* r, const double* normals, const double* views,
                                   const double* picks, int& n, int& chosen, double* centres, double* radii,
                                   double* pairs, double* frame)
{
    begin(n, chosen);
    double c2[6];
    if (!setupCircles(c, normals, c2))
        return 0;
    pm_cline__solve_circle_circle_circle(c2, r, g_sol.n, g_sol.centres, g_sol.radii, g_sol.first);
    // As with a line and two circles, each solution brings two points, written as six consecutive
    // doubles.
    finish(views, picks, n, &chosen, centres, radii, frame, pairs, nullptr, 2);
    return 0;
}
