// Vector, segment, box and matrix primitives of the evaluation core.
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmVector.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>

namespace {

// Runs the small geometry helpers on inputs whose answers can be worked out by hand and compares
// results, status codes and outputs. Success is not coded alike throughout: some helpers return 1
// for yes and -1 for no, while the matrix solvers return 0 on success. Where a refusal must leave
// its output alone, the output is first filled with a marker such as 9, 99 or 7 and read back
// afterwards. The tests share only this constant and can run in any order.
constexpr double kPi = 3.141592653589793;

TEST(PmVector, NormalizeLeavesZeroVectorsAndComparisonsAreStrictWhereDocumented)
{
    // u starts at 5 so that the zero read back below can only come from unit_of writing it.
    double z[3] = {0, 0, 0}, u[3] = {5, 5, 5};
    EXPECT_EQ(pm_vector__normalize(z), 0.0);
    EXPECT_EQ(pm_vector__unit_of(z, u), 0.0);
    EXPECT_EQ(u[0], 0.0);

    const double a[3] = {0, 0, 0}, b[3] = {0.5, 0, 0}, p1[3] = {1, 0, 0};
    // End points at distances 1.0 and 1.0000005 from p tie; 1.0 and 1.00001 do not.
    const double far1[3] = {0, 1.0, 0};
    const double bTie[3] = {0, 0, 1.0000005}, bFar[3] = {0, 0, 1.00001};
    EXPECT_EQ(pm_vector__nearer_end(far1, bTie, a), 0);
    // The first end is nearer by 1e-5, so 1 stands for the first end and 0 for a tie. The tie
    // tolerance must therefore lie between 5e-7 and 1e-5.
    EXPECT_EQ(pm_vector__nearer_end(far1, bFar, a), 1);

    // Exactly tol apart on one axis: accepted by equal_within, rejected by find_within.
    EXPECT_EQ(pm_vector__equal_within(a, b, 0.5), 1);
    int index = -1;
    EXPECT_EQ(pm_vector__find_within(a, b, 1, 0.5, &index), 0);
    const double pts[6] = {3, 3, 3, 0.4, 0, 0};
    // Point 0 is 3 away on every axis and point 1 is 0.4 away, inside 0.5. The index counts points
    // from zero, not coordinates.
    EXPECT_EQ(pm_vector__find_within(a, pts, 2, 0.5, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(pm_vector__angle_between_units(p1, p1), 0.0);
}

TEST(PmVector2, SignedAngles)
{
    const double x[2] = {1, 0}, mx[2] = {-1, 0}, below[2] = {-1, -1e-20}, zero[2] = {0, 0};
    EXPECT_EQ(pm_vector2__angle_between(x, mx), kPi);
    // A cross product of -1e-20 is enough to flip the result from pi to -pi, so callers meet both
    // signs for nearly opposite vectors.
    EXPECT_NEAR(pm_vector2__angle_between(x, below), -kPi, 1e-15);
    EXPECT_LT(pm_vector2__angle_between(x, below), 0.0);
    EXPECT_EQ(pm_vector2__angle_between(x, zero), 0.0);
    const double v[2] = {1, 1}, a[2] = {2, 1}, b[2] = {1, 2};
    // The middle argument is the vertex: the arms are (1, 0) and (0, 1), a positive quarter turn
    // from a to b.
    EXPECT_NEAR(pm_vector2__angle_at(a, v, b), kPi / 2, 1e-15);
}

TEST(PmSegment2d, CrossingsAndTheEndPointFallback)
{
    double out[2] = {};
    const double a0[2] = {0, 0}, a1[2] = {2, 0}, b0[2] = {1, 0}, b1[2] = {3, 0};
    // Collinear overlap: b1 is not on a, a1 is on b.
    EXPECT_EQ(pm_segment2d__intersect(1e-6, a0, a1, b0, b1, out), 1);
    // The overlap runs from x = 1 to x = 2 and b0 also lies on a, so this pins which end is
    // reported: taking b0 instead would give 1.
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[1], 0.0);
    const double c0[2] = {1, -1}, c1[2] = {1, 1};
    EXPECT_EQ(pm_segment2d__intersect(1e-6, a0, a1, c0, c1, out), 1);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    const double d0[2] = {5, -1}, d1[2] = {5, 1};
    // The carrier lines cross at (5, 0), but segment a ends at x = 2, so there is no crossing.
    EXPECT_EQ(pm_segment2d__intersect(1e-6, a0, a1, d0, d1, out), -1);
}

TEST(PmSegment2d, PointWithinIsStrictWithCheck)
{
    const double s0[2] = {0, 0}, s1[2] = {4, 0}, q[2] = {2, 1};
    double foot[2] = {9, 9};
    // q is exactly 1 above the segment, and a distance equal to the tolerance is refused with foot
    // left unwritten.
    EXPECT_EQ(pm_segment2d__point_within(s0, s1, q, 1, 1.0, foot), -1);
    EXPECT_EQ(foot[0], 9.0);
    EXPECT_EQ(pm_segment2d__point_within(s0, s1, q, 1, 1.0001, foot), 1);
    EXPECT_EQ(foot[0], 2.0);
    EXPECT_EQ(pm_segment2d__point_within(s0, s1, s0, 1, 0.1, foot), 1);
    EXPECT_EQ(foot[0], 0.0);
    const double beyond[2] = {9, 3};
    // With the check flag at 0 the tolerance of 0 is ignored, and the foot is clamped to the end:
    // x = 9 comes back as 4.
    EXPECT_EQ(pm_segment2d__point_within(s0, s1, beyond, 0, 0.0, foot), 1);
    EXPECT_EQ(foot[0], 4.0);
}

TEST(PmBox, DisjointWithMarginAndClipLine)
{
    const double a[6] = {0, 0, 0, 1, 1, 1};
    const double m = 0.25;
    const double touching[6] = {1.25, 0, 0, 2, 1, 1};
    const double apart[6] = {1.25 + 1e-9, 0, 0, 2, 1, 1};
    EXPECT_EQ(pm_box__disjoint_with_margin(a, touching, m), 1);
    // The margin counts once for the pair: 1 + 0.25 = 1.25 still touches, and 1e-9 more is apart.
    // Growing both boxes by it would make this case overlap. Note that -1 means disjoint.
    EXPECT_EQ(pm_box__disjoint_with_margin(a, apart, m), -1);

    const double p[3] = {-1, 0.5, 0.5}, d[3] = {1, 0, 0};
    double t0 = 0, t1 = 0;
    ASSERT_EQ(pm_box__clip_line(a, p, d, 0.5, &t0, &t1), 1);
    // The margin of 0.5 widens x to -0.5..1.5, so from x = -1 the line enters at t = 0.5 and
    // leaves at 2.5.
    EXPECT_EQ(t0, 0.5);
    EXPECT_EQ(t1, 2.5);
    const double above[3] = {0.5, 0.5, 3}, dz[3] = {0, 0, 1e-7};
    // Followed exactly, this line would meet the box at t between -3e7 and -2e7, yet a miss is
    // expected, so a hit that far back along so small a z component must not be reported.
    EXPECT_EQ(pm_box__clip_line(a, above, dz, 0.0, &t0, &t1), -1);
    // A line through the corner (1, 1, 0) in the plane z = 0 touches the box: t0 = t1.
    const double corner[3] = {2, 0, 0}, diag[3] = {-1, 1, 0};
    ASSERT_EQ(pm_box__clip_line(a, corner, diag, 0.0, &t0, &t1), 1);
    EXPECT_EQ(t0, 1.0);
    EXPECT_EQ(t1, 1.0);
}

TEST(PmBox, TransformBoundsTheTurnedCorners)
{
    const double box[6] = {0, 0, 0, 2, 1, 1};
    double m[16];
    pm_matrix__identity4(m);
    // Quarter turn about z under the row-vector rule: (x, y) -> (-y, x), then move by 10 in z.
    m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0, m[14] = 10;
    double out[6];
    pm_box__transform(box, m, out);
    // The new x is -y, so 0..1 becomes -1..0; the new y is the old x, 0..2; z moves to 10..11.
    // Mapping just the two stored corners would leave the x limits in the wrong order.
    const double expected[6] = {-1, 0, 10, 0, 2, 11};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]);
}

TEST(PmMatrix, InvertPivotsRowExchangesAndRefusesAtTheTolerance)
{
    double singular[4] = {1, 2, 2, 4}, x[4];
    EXPECT_EQ(pm_matrix__invert(singular, 2, 1e-12, x), -1);
    // The zero in the first pivot place forces a row exchange; the inverse is {0, 0.25, 0.5, 0}.
    double swap[4] = {0, 2, 4, 0}, inv[4];
    ASSERT_EQ(pm_matrix__invert(swap, 2, 1e-12, inv), 0);
    EXPECT_EQ(inv[1], 0.25);
    EXPECT_EQ(inv[2], 0.5);
    double tiny[4] = {1e-12, 0, 0, 1};
    // The best pivot in the first column equals the tolerance, and equality is refused.
    EXPECT_EQ(pm_matrix__invert(tiny, 2, 1e-12, x), -1);
    double a[4] = {2, 1, 1, 3}, b[2] = {3, 5}, det = 0;
    // The solution replaces b: the determinant is 2 * 3 - 1 * 1 = 5, x = (9 - 5) / 5 = 0.8 and y =
    // (10 - 3) / 5 = 1.4.
    ASSERT_EQ(pm_matrix__solve_det(a, 2, 1e-12, b, 1, &det), 0);
    EXPECT_DOUBLE_EQ(det, 5.0);
    EXPECT_DOUBLE_EQ(b[0], 0.8);
    EXPECT_DOUBLE_EQ(b[1], 1.4);
}

TEST(PmMatrix, FramesMapLocalToWorldAndBack)
{
    const double o[3] = {1, 2, 3}, n[3] = {0, 0, 2};
    double f[16], inv[16];
    ASSERT_EQ(pm_matrix__plane_frame(o, n, nullptr, f), 1);
    EXPECT_EQ(f[12], 1.0);
    // The normal came in with length 2, so a 1 here shows that the frame's z axis was normalized.
    EXPECT_EQ(f[10], 1.0);
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    ASSERT_EQ(pm_matrix__frame_inverse(o, z, x, inv, f), 1);
    const double p[3] = {4, 5, 6};
    double w[3], back[3];
    // f takes local to world and inv takes it back; frame_inverse lists the inverse before the
    // frame, so swapping the two arguments is easy to do.
    pm_matrix__transform_point(p, f, w);
    pm_matrix__transform_point(w, inv, back);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(back[i], p[i]);
    double g[16] = {};
    EXPECT_EQ(pm_matrix__normal_frame(0, 0, 0, 0, 0, 0, g), 0);
    EXPECT_EQ(g[0], 0.0); // untouched
    const double up[3] = {0, 2, 0};
    double xAxis[3];
    pm_frame__x_axis(up, xAxis);
    // This agrees with the cross product of +z and the normal, brought to unit length: (0, 0, 1) x
    // (0, 1, 0) = (-1, 0, 0).
    EXPECT_EQ(xAxis[0], -1.0);
    EXPECT_EQ(xAxis[1], 0.0);
}

TEST(PmMatrix, StretchToPointKeepsTheBaseAndMovesP1OntoP2)
{
    // Seen from base, p1 is at (1, 0, 0) and p2 at (0, 2, 0), so the map has to change direction
    // and double the length.
    const double base[3] = {1, 1, 0}, p1[3] = {2, 1, 0}, p2[3] = {1, 3, 0};
    double m[16];
    ASSERT_EQ(pm_matrix__stretch_to_point(base, p1, p2, m), 0);
    double q[3];
    pm_matrix__transform_point(p1, m, q);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(q[i], p2[i], 1e-14);
    pm_matrix__transform_point(base, m, q);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(q[i], base[i], 1e-14);
    // A target on the base gives no direction to stretch towards; status 1 comes with m[0] = 1
    // rather than a collapsed scale.
    EXPECT_EQ(pm_matrix__stretch_to_point(base, p1, base, m), 1);
    EXPECT_EQ(m[0], 1.0);
    m[0] = 7.0;
    // With p1 on the base there is nothing to stretch, and this refusal leaves the matrix as it
    // was.
    EXPECT_EQ(pm_matrix__stretch_to_point(base, base, p2, m), -1);
    EXPECT_EQ(m[0], 7.0);
}

TEST(PmLine, ClosestPointsOfPerpendicularAndParallelLines)
{
    const double p1[3] = {0, 0, 0}, d1[3] = {1, 0, 0}, p2[3] = {3, -2, 1}, d2[3] = {0, 1, 0};
    double sep = 0, t1 = 0, t2 = 0, q1[3], q2[3];
    ASSERT_EQ(pm_line__closest_points(p1, d1, p2, d2, 1e-4, &sep, &t1, &t2, q1, q2), 0);
    EXPECT_EQ(t1, 3.0); // -a with a = (p1 - p2) . d1
    EXPECT_EQ(t2, 2.0); // b with b = (p1 - p2) . d2
    // The closest points are (3, 0, 0) and (3, 0, 1).
    EXPECT_EQ(sep, 1.0);
    t1 = 99;
    EXPECT_EQ(pm_line__closest_points(p1, d1, p2, d1, 1e-4, &sep, &t1, &t2, q1, q2), -1);
    EXPECT_EQ(t1, 99.0);
}

TEST(PmArc, AnglesFromPointsInTheNormalsFrame)
{
    const double u[3] = {1, 0, 0}, w[3] = {0, -1, 0}, n[3] = {0, 0, 1};
    double out[3];
    pm_arc__angles_from_points(u, w, n, out);
    // The frame of +z has the x axis (1, 0, 0): angles 0 and 3pi/2, sweep 3pi/2.
    EXPECT_EQ(out[0], 0.0);
    // w points along -pi/2 but is reported as 3pi/2, which lets the sweep be end minus start here.
    EXPECT_DOUBLE_EQ(out[1], 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(out[2], 3 * kPi / 2);
}

} // namespace

namespace {

TEST(PmVectorSmallSolvers, TwoByTwoAndAcuteAngles)
{
    double x = 9, y = 9;
    int status = 1;
    const double m[4] = {1, 2, 3, 4}, rhs[2] = {5, 6};
    // Row by row the determinant is 4 - 6 = -2, giving x = -4 and y = 4.5. The status starts at 1
    // so that the 0 must have been written.
    pm_vector2__solve_2x2(m, rhs, &x, &y, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x + 2 * y, 5, 1e-12);
    EXPECT_NEAR(3 * x + 4 * y, 6, 1e-12);
    const double same[4] = {1, 2, 1, 2};
    // The first solve changed x and y, so the marker is set again before the equal rows are
    // refused.
    x = y = 9;
    pm_vector2__solve_2x2(same, rhs, &x, &y, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(x, 9.0);

    struct Case {
        double b[3];
        int status;
        double angle;
    } cases[] = {{{2, 0, 0}, 0, 0}, {{-1, 0, 0}, -1, 0}, {{1, 1, 0}, 0, 0.7853981633974483}, {{-1, 1, 0}, -1, 0}};
    const double a[3] = {1, 0, 0};
    for (const Case& c : cases) {
        double angle = -7;
        pm_vector__angle_if_acute(a, c.b, &angle, &status);
        // The obtuse and opposite directions give -1; their angle is not compared, so only the
        // status may be relied on there.
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_NEAR(angle, c.angle, 1e-15);
        }
    }
}

} // namespace
