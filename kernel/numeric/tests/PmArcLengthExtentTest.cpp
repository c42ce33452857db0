// Arc lengths of ellipses against the outside modeller, the angle at a length, the
// trigonometric equation, and boxes of arcs in space against dense sampling.
#include "kernel/numeric/PmArcExtent.h"
#include "kernel/numeric/PmArcLength.h"
#include "kernel/numeric/PmNumMatrix.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Checks arc lengths, the inverse search for an angle, a trigonometric equation solver and arc
// boxes against independent references. Lengths are compared with Open CASCADE, and boxes with the
// extremes of densely sampled points. The routines under test take polar angles, while the
// references run on the ellipse parameter, so angles are converted and unwrapped before any
// comparison.
constexpr double kPi = 3.141592653589793;

// u0 and u1 are ellipse parameters, not polar angles, and u1 must already lie beyond u0.
// Geom_Ellipse refuses a major radius smaller than the minor one, so a has to be at least b.
double occtLength(double a, double b, double u0, double u1)
{
    Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(), a, b);
    GeomAdaptor_Curve curve(e);
    return GCPnts_AbscissaPoint::Length(curve, u0, u1, 1e-12);
}

TEST(PmArcLength, CircleQuartersEllipsePerimeterAndEmptyArcs)
{
    const double circle[2] = {3, 3};
    const double quarter[2] = {0, kPi / 2};
    EXPECT_NEAR(pm_curve__arc_length(circle, quarter), 3 * kPi / 2, 1e-10);
    const double turn[2] = {1, 1 + 2 * kPi};
    EXPECT_NEAR(pm_curve__arc_length(circle, turn), 6 * kPi, 1e-10);
    // A span of 5e-9 counts as empty, and the length must then be exactly zero.
    const double empty[2] = {2, 2 + 5e-9};
    EXPECT_EQ(pm_curve__arc_length(circle, empty), 0.0);

    const double ellipse[2] = {2, 1};
    const double full[2] = {0, 2 * kPi};
    const double perimeter = pm_curve__arc_length(ellipse, full);
    EXPECT_NEAR(perimeter, 9.6884482205, 1e-10);
    EXPECT_NEAR(perimeter, occtLength(2, 1, 0, 2 * kPi), 1e-9);

    // Across 0: from polar 3pi/2 to pi/4, parameters wrapped by 2pi.
    const double across[2] = {3 * kPi / 2, kPi / 4};
    // The polar angle pi/4 on radii 2 and 1 belongs to parameter atan2(2 sin, cos), about 1.107.
    // The start 3 pi/2 lies on an axis, where both angles agree, so it needs no conversion.
    const double phiEnd = std::atan2(2 * std::sin(kPi / 4), std::cos(kPi / 4));
    EXPECT_NEAR(pm_curve__arc_length(ellipse, across), occtLength(2, 1, 3 * kPi / 2, 2 * kPi + phiEnd), 1e-9);
}

TEST(PmArcLength, EccentricArcsToOnePartInABillion)
{
    // Flat ellipses bend sharply at the ends of the long axis; arcs start and end anywhere.
    struct Case {
        double a, b, start, end;
    } const cases[] = {
        {5, 0.05, 0, 2 * kPi},     {5, 0.05, 0.1, 3.3}, {40, 0.4, 3 * kPi / 2, 0.01},
        {3, 2.9, 1.0, 1.0 + 1e-7}, {1000, 7, 2.5, 6.2}, {0.02, 0.001, 5.9, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a / c.b);
        const double radii[2] = {c.a, c.b};
        const double angles[2] = {c.start, c.end};
        double phi[3];
        // The converter works on three values; slot 0 is filled with 0 and its result is not used.
        const double in[3] = {0, c.start, c.end};
        pm_ellipse__polar_to_param(radii, in, phi);
        // An arc that ends at a smaller parameter than it starts passes through 0, as from 5.9 to
        // 0.3, so its end moves on by one turn.
        if (phi[2] < phi[1])
            phi[2] += 2 * kPi;
        // After conversion the two ends of a full turn may no longer be a turn apart, so the end
        // is set from the start.
        if (c.end - c.start == 2 * kPi)
            phi[2] = phi[1] + 2 * kPi;
        const double expected = occtLength(c.a, c.b, phi[1], phi[2]);
        // The tolerance scales with the length, so the arc of 1e-7 radians is held to the same
        // relative accuracy as the ellipse with radius 1000.
        EXPECT_NEAR(pm_curve__arc_length(radii, angles), expected, 1e-9 * expected);
    }
}

TEST(PmArcLength, AngleAtALength)
{
    const double unit[2] = {1, 1};
    const double ellipse[2] = {2, 1};
    const double perimeter = 9.6884482205;
    struct Case {
        const double* radii;
        double start, length, expected, tol;
    } cases[] = {
        {unit, 0, 0, 0, 0},
        {unit, 0.3, 5e-7, 0.3, 0},
        {unit, 0, kPi / 2, kPi / 2, 0},
        {unit, 0, kPi / 4, kPi / 4, 1e-6},
        {unit, 1.0, 2 * kPi, 1.0, 0},
        {unit, 5.0, 2.0, 7.0 - 2 * kPi, 1e-6},
        {ellipse, 0.2, perimeter, 0.2, 0},
        {ellipse, 0.2, perimeter + 1e-3, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.length);
        EXPECT_NEAR(pm_curve__param_at_length(c.radii, c.start, c.length), c.expected, c.tol);
    }
    // Round trip on the ellipse: the length to the angle found is the length asked for.
    for (double length : {0.4, 2.0, 4.5, 7.9}) {
        SCOPED_TRACE(length);
        const double theta = pm_curve__param_at_length(ellipse, 0.7, length);
        // Failure is reported as -1, so a negative angle must stop the test before it is used as
        // an arc end.
        ASSERT_GE(theta, 0.0);
        const double angles[2] = {0.7, theta};
        EXPECT_NEAR(pm_curve__arc_length(ellipse, angles), length, 1e-6);
    }
    const double tiny[2] = {5e-7, 1};
    EXPECT_EQ(pm_curve__param_at_length(tiny, 0, 1), -1.0);
}

TEST(PmTrig, SolveSinCos)
{
    struct Case {
        double a, b, c, lo, hi;
        int count;
        double x[2];
    } cases[] = {
        {1, 0, -1, -kPi, kPi, 1, {kPi / 2}},
        {1, 0, -(1 + 5e-7), -kPi, kPi, 1, {kPi / 2}},
        {0, 1, 2, -kPi, kPi, 0, {}},
        {1, 1, 0, -kPi, kPi, 2, {-kPi / 4, 3 * kPi / 4}},
        {1, 1, 0, 0, 2 * kPi, 2, {7 * kPi / 4, 3 * kPi / 4}},
        {0, 0, 0, 0, 1, -1, {}},
        {3, 4, -5, 0, 2 * kPi, 1, {std::atan2(3.0, 4.0)}},
        {1, 1, -1, 0, 2 * kPi, 2, {0, kPi / 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " sin + " << k.b << " cos + " << k.c);
        double a = k.a, b = k.b, c = k.c, x[2] = {99, 99};
        int count = 9;
        pm_trig__solve_sin_cos(a, b, c, k.lo, k.hi, count, x);
        ASSERT_EQ(count, k.count);
        // With a count of 0 or -1 the loop does not run, so x is not examined.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(x[i], k.x[i], 1e-7);
    }
}

// The box of the arc as dense samples see it.
void sampledBox(const double* centre, const double* radii, const double* triple, const double* normal, double* lo,
                double* hi)
{
    double g[16], f[16];
    // triple holds the turn about the normal, then the start and end polar angles. The frame is
    // first placed by the normal and then turned, so the angles are measured from the turned x
    // axis.
    pm_frame__from_normal(normal, centre, g);
    pm_frame__rotate_about_z(triple[0], g, f);
    const double in[3] = {0, triple[1], triple[2]};
    double params[3];
    pm_ellipse__polar_to_param(radii, in, params);
    double p0 = params[1], p1 = params[2];
    // The comparison includes equality, so a full turn whose end converts to the start's parameter
    // is sampled all the way round, not as a single point.
    if (p1 <= p0)
        p1 += 2 * kPi;
    for (int k = 0; k < 3; ++k)
        lo[k] = 1e30, hi[k] = -1e30;
    // Over a full turn the step is about 3.1e-4, so a sampled extreme misses the true one by at
    // most about 1.2e-8 times the larger radius, well inside the tolerances used. Both arc ends
    // are samples themselves.
    for (int i = 0; i <= 20000; ++i) {
        const double phi = p0 + (p1 - p0) * i / 20000.0;
        for (int k = 0; k < 3; ++k) {
            const double v = centre[k] + radii[0] * std::cos(phi) * f[4 * k] + radii[1] * std::sin(phi) * f[4 * k + 1];
            lo[k] = std::fmin(lo[k], v);
            hi[k] = std::fmax(hi[k], v);
        }
    }
}

void expectBox(const double* centre, const double* radii, const double* triple, const double* normal, double tol)
{
    float box[6] = {-7, -7, -7, -7, -7, -7};
    pm_arc__axis_range(centre, radii, triple, normal, box);
    double lo[3], hi[3];
    sampledBox(centre, radii, triple, normal, lo, hi);
    // The box stores min and max pairs in the order z, x, y, while the samples are in x, y, z
    // order.
    const int axis[3] = {2, 0, 1}; // z, x, y
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box[2 * i], lo[axis[i]], tol) << "min of axis " << axis[i];
        EXPECT_NEAR(box[2 * i + 1], hi[axis[i]], tol) << "max of axis " << axis[i];
    }
}

TEST(PmArcExtent, BoxesOfNamedArcs)
{
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    const double unit[2] = {1, 1}, ellipse[2] = {2, 1};
    const double full[3] = {0, 0, 2 * kPi}, quarter[3] = {0, 0, kPi / 2};
    // through0 runs from 3 pi/2 across 0 to pi/2, the right half of the circle. turned is a full
    // ellipse whose long axis is rotated onto y.
    const double through0[3] = {0, 3 * kPi / 2, kPi / 2}, turned[3] = {kPi / 2, 0, 2 * kPi};
    float box[6];
    pm_arc__axis_range(o, unit, full, z, box);
    const float circleBox[6] = {0, 0, -1, 1, -1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box[i], circleBox[i], 1e-7);
    pm_arc__axis_range(o, unit, quarter, z, box);
    const float quarterBox[6] = {0, 0, 0, 1, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box[i], quarterBox[i], 1e-7);
    expectBox(o, unit, through0, z, 1e-6);
    const double c[3] = {5, -1, 2};
    pm_arc__axis_range(c, unit, full, x, box);
    // With its normal along x the circle has no extent there, so both limits must equal the centre
    // exactly. Index 0 is the lowest z, 2 - 1 = 1, and index 5 the highest y, -1 + 1 = 0.
    EXPECT_EQ(box[2], 5.0f);
    EXPECT_EQ(box[3], 5.0f);
    EXPECT_NEAR(box[0], 1.0, 1e-6);
    EXPECT_NEAR(box[5], 0.0, 1e-6);
    pm_arc__axis_range(o, ellipse, turned, z, box);
    // Turned by a quarter, radii 2 and 1 give a width of 2 in x and 4 in y.
    EXPECT_NEAR(box[3] - box[2], 2.0, 1e-6);
    EXPECT_NEAR(box[5] - box[4], 4.0, 1e-6);
}

TEST(PmArcExtent, RandomArcsInSpaceMatchDenseSampling)
{
    // The fixed seed makes a failing trial repeatable with the same standard library; the
    // distributions may give other values elsewhere.
    std::mt19937 rng(46);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
    // Normals along the axes and their opposites exercise the direct-range cases.
    const double axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {1, 1, 0}};
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        double n[3];
        // The first 60 trials go through the six listed normals ten times; the later ones use
        // random normals that are not of unit length.
        if (trial < 60) {
            for (int k = 0; k < 3; ++k)
                n[k] = axes[trial % 6][k];
        } else {
            for (double& v : n)
                v = u(rng);
        }
        const double centre[3] = {3 * u(rng), 3 * u(rng), 3 * u(rng)};
        const double a = 0.5 + std::fabs(2 * u(rng));
        // Even trials are unrotated circles and odd ones rotated ellipses, whose second radius may
        // exceed the first: a = 0.5 and a draw of 0.9 give 0.75. As the normals cycle with period
        // six, each listed normal meets just one of the two kinds.
        const double radii[2] = {a, trial % 2 == 0 ? a : 0.3 + std::fabs(u(rng)) * a};
        const double triple[3] = {trial % 2 == 0 ? 0.0 : angle(rng), angle(rng), angle(rng)};
        expectBox(centre, radii, triple, n, 1e-5);
        double s[3], e[3];
        pm_arc__end_points(centre, radii, triple, n, s, e);
        double lo[3], hi[3];
        sampledBox(centre, radii, triple, n, lo, hi);
        for (int k = 0; k < 3; ++k) {
            // The arc ends are among the samples, so 1e-9 only has to cover rounding. The start is
            // held against the lower limits and the end against the upper ones.
            EXPECT_GE(s[k], lo[k] - 1e-9);
            EXPECT_LE(e[k], hi[k] + 1e-9);
        }
    }
}

} // namespace
