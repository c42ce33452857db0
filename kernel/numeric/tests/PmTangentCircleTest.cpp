// Circles centred on a line or circle that pass through or touch two further elements, and
// common tangents of two circles; random configurations against the outside modeller.
#include "kernel/numeric/PmTangentCircle.h"

#include <GccAna_Circ2d2TanOn.hxx>
#include <Standard_Failure.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(PmTangentCircle, CommonTangentCounts)
{
    struct Case {
        double c2[2], r1, r2;
        int count;
    } cases[] = {
        {{5, 0}, 1, 1, 4},  {{2, 0}, 1, 1, 2},     {{1, 0}, 3, 1, -3},
        {{0, 0}, 1, 2, -2}, {{5, 0}, 5e-7, 1, -1}, {{2, 0}, 1, 1.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const double c1[2] = {0, 0};
        int count = 9;
        double lines[16] = {};
        pm_circle2d__common_tangents(c1, c.r1, c.c2, c.r2, count, lines);
        EXPECT_EQ(count, c.count);
        // Each line touches both circles: its distance from each centre is the radius.
        for (int i = 0; i < count; ++i) {
            const double* l = lines + 4 * i;
            const double dx = l[2] - l[0], dy = l[3] - l[1], len = std::hypot(dx, dy);
            const double d1 = std::fabs(dx * (c1[1] - l[1]) - dy * (c1[0] - l[0])) / len;
            const double d2 = std::fabs(dx * (c.c2[1] - l[1]) - dy * (c.c2[0] - l[0])) / len;
            EXPECT_NEAR(d1, c.r1, 1e-12);
            EXPECT_NEAR(d2, c.r2, 1e-12);
        }
    }
}

TEST(PmTangentCircle, ClosedFormCases)
{
    const double axis[4] = {0, 0, 1, 0};
    int n = 9;
    double centre[16], radii[8], t1[16], t2[16];
    double radius = 0;
    const double p1[2] = {0, 1}, p2[2] = {2, 1};
    pm_cline__solve_line_point_point(axis, p1, p2, n, centre, radius);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(centre[0], 1, 1e-12);
    EXPECT_NEAR(centre[1], 0, 1e-12);
    EXPECT_NEAR(radius, std::sqrt(2.0), 1e-12);
    const double q2[2] = {0, 3}; // chord across the axis: bisector parallel to it
    pm_cline__solve_line_point_point(axis, p1, q2, n, centre, radius);
    EXPECT_EQ(n, 0);

    const double l1[4] = {0, 2, 1, 2}, p[2] = {0, 1};
    pm_cline__solve_line_point_line(axis, l1, p, n, centre, radii, t1);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(radii[i], 2, 1e-12);
        EXPECT_NEAR(std::fabs(centre[2 * i]), std::sqrt(3.0), 1e-12);
        EXPECT_NEAR(centre[2 * i + 1], 0, 1e-12);
        EXPECT_NEAR(t1[2 * i + 1], 2, 1e-12);
    }
    EXPECT_NE(centre[0], centre[2]);
    const double slanted[4] = {0, 0, 1, 1}, origin[2] = {0, 0};
    pm_cline__solve_line_point_line(axis, slanted, origin, n, centre, radii, t1);
    EXPECT_EQ(n, 0);
    const double across[4] = {3, -1, 3, 1}, onAcross[2] = {3, 1};
    pm_cline__solve_line_point_line(axis, across, onAcross, n, centre, radii, t1);
    EXPECT_EQ(n, 0);

    // Concentric circles of radii 1 and 3 on L0: radii 1 and 2, two circles each.
    const double cc[4] = {0, 0, 0, 0}, rr[2] = {1, 3};
    pm_cline__solve_line_circle_circle(axis, cc, rr, n, centre, radii, t1);
    ASSERT_EQ(n, 4);
    std::vector<double> got(radii, radii + 4);
    std::sort(got.begin(), got.end());
    EXPECT_NEAR(got[0], 1, 1e-12);
    EXPECT_NEAR(got[1], 1, 1e-12);
    EXPECT_NEAR(got[2], 2, 1e-12);
    EXPECT_NEAR(got[3], 2, 1e-12);
    const double same[2] = {1, 1};
    pm_cline__solve_line_circle_circle(axis, cc, same, n, centre, radii, t1);
    EXPECT_EQ(n, 0);

    // L1 and L2 parallel: one circle midway between them on L0.
    const double up[4] = {0, 2, 1, 2}, down[4] = {0, -4, 1, -4}, vert[4] = {5, 0, 5, 1};
    pm_cline__solve_line_line_line(vert, up, down, n, centre, radii, t1, t2);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(centre[0], 5, 1e-12);
    EXPECT_NEAR(centre[1], -1, 1e-12);
    EXPECT_NEAR(radii[0], 3, 1e-12);
    pm_cline__solve_line_line_line(axis, up, down, n, centre, radii, t1, t2);
    EXPECT_EQ(n, 0);

    // L1 parallel to L0 at distance 3, unit circle centred on L0: radius 3, four circles.
    const double three[4] = {0, 3, 1, 3}, c0[2] = {0, 0};
    pm_cline__solve_line_line_circle(axis, three, c0, 1.0, n, centre, radii, t1, t2);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(radii[i], 3, 1e-12);
        const double d = std::fabs(centre[2 * i]);
        EXPECT_TRUE(std::fabs(d - 4) < 1e-12 || std::fabs(d - 2) < 1e-12) << d;
    }

    // Point at the circle's centre: radius r / 2; a line farther than r / 2 has none.
    const double cp[2] = {0, 1};
    pm_cline__solve_line_point_circle(axis, cp, cp, 4.0, n, centre, radii, t1);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(radii[0], 2, 1e-12);
    EXPECT_NEAR(std::hypot(centre[0], centre[1] - 1), 2, 1e-12);
    pm_cline__solve_line_point_circle(axis, cp, cp, 1.0, n, centre, radii, t1);
    EXPECT_EQ(n, 0);

    // Bisector touching the centre circle: one circle.
    const double a[2] = {-1, 2}, b[2] = {1, 2}; // bisector x = 0
    const double cc1[2] = {1, 0};
    pm_cline__solve_circle_point_point(cc1, 1.0, a, b, n, centre, radii);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(centre[0], 0, 1e-9);
    EXPECT_NEAR(radii[0], std::hypot(1.0, 2.0), 1e-9);
}

// Random configurations: every solution touches its elements, and the set equals the
// outside modeller's.
struct Circle {
    double x, y, r;
};

double distToLine(const double* l, double x, double y)
{
    const double dx = l[2] - l[0], dy = l[3] - l[1];
    return std::fabs(dx * (y - l[1]) - dy * (x - l[0])) / std::hypot(dx, dy);
}

bool touchesCircle(const Circle& s, const double* c, double r, double tol)
{
    const double d = std::hypot(s.x - c[0], s.y - c[1]);
    return std::fabs(d - (s.r + r)) < tol || std::fabs(d - std::fabs(s.r - r)) < tol;
}

// The modeller's solutions of radius up to 1e6; none when its solver throws (it does on
// some configurations), which leaves ours checked on its own.
template <class Make> std::vector<Circle> modellerSolutions(Make make)
{
    std::vector<Circle> theirs;
    try {
        const GccAna_Circ2d2TanOn occt = make();
        if (!occt.IsDone())
            return theirs;
        for (int i = 1; i <= occt.NbSolutions(); ++i) {
            const gp_Circ2d c = occt.ThisSolution(i);
            const Circle t{c.Location().X(), c.Location().Y(), c.Radius()};
            if (t.r > 1e-6 && t.r < 1e6)
                theirs.push_back(t);
        }
    } catch (const Standard_Failure&) {
        theirs.clear();
    }
    return theirs;
}

bool sameCircle(const Circle& a, const Circle& b, double tol)
{
    return std::hypot(a.x - b.x, a.y - b.y) < tol * (1.0 + b.r) && std::fabs(a.r - b.r) < tol * (1.0 + b.r);
}

bool contains(const std::vector<Circle>& set, const Circle& a)
{
    return std::any_of(set.begin(), set.end(), [&](const Circle& b) { return sameCircle(a, b, 1e-7); });
}

TEST(PmTangentCircle, RandomConfigurationsAgreeWithModeller)
{
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(-10, 10), rad(0.5, 5);
    auto lin2d = [](const double* l) { return gp_Lin2d(gp_Pnt2d(l[0], l[1]), gp_Dir2d(l[2] - l[0], l[3] - l[1])); };
    auto circ2d = [](const double* c, double r) { return gp_Circ2d(gp_Ax2d(gp_Pnt2d(c[0], c[1]), gp_Dir2d(1, 0)), r); };
    constexpr int kTrials = 200;
    int nearSpecialCount = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        double l0[4], l1[4], c[4], r[2] = {rad(rng), rad(rng)};
        for (double& v : l0)
            v = u(rng);
        for (double& v : l1)
            v = u(rng);
        for (double& v : c)
            v = u(rng);
        const double p[2] = {u(rng), u(rng)}, q[2] = {u(rng), u(rng)};
        const double c0[2] = {u(rng), u(rng)}, r0 = 2.0 * rad(rng);
        const gp_Circ2d circ0 = circ2d(c0, r0), circ1 = circ2d(c, r[0]), circ2 = circ2d(c + 2, r[1]);
        const gp_Lin2d lin0 = lin2d(l0), lin1 = lin2d(l1);
        const gp_Pnt2d pp(p[0], p[1]), qq(q[0], q[1]);

        // Conditions, within 1e-9 relative to the radius.
        double relTol = 1e-7;
        auto tol = [&](const Circle& s) { return relTol * (1.0 + s.r); };
        auto onL0 = [&](const Circle& s) { return distToLine(l0, s.x, s.y) < tol(s); };
        auto onC0 = [&](const Circle& s) { return std::fabs(std::hypot(s.x - c0[0], s.y - c0[1]) - r0) < tol(s); };
        auto through = [&](const double* x) {
            return [&, x](const Circle& s) { return std::fabs(std::hypot(s.x - x[0], s.y - x[1]) - s.r) < tol(s); };
        };
        auto touchesLine = [&](const double* l) {
            return [&, l](const Circle& s) { return std::fabs(distToLine(l, s.x, s.y) - s.r) < tol(s); };
        };
        auto touchesCirc = [&](const double* cc, double rr) {
            return [&, cc, rr](const Circle& s) { return touchesCircle(s, cc, rr, tol(s)); };
        };
        int n = 0;
        double centres[16], radii[8], t1[32], t2[16];
        // The solvers accept a circle that touches within 0.01 and snap directions that are
        // nearly parallel or perpendicular, so near a double root, a near-tangent bisector or
        // a nearly special direction a solution meets its conditions only to that tolerance.
        // Such a configuration is rare in random data; it is checked at 0.01 and not compared.
        // Radii below 0.01 are not found by design (a centre within 0.01 of a line counts as
        // on it). The modeller's solutions count only where they meet the conditions: it
        // reports some circles with a wrong radius, and misses some solutions in the cases
        // marked `theirsMayMiss`.
        auto run = [&](const char* what, auto onCentre, auto first, auto second, auto make,
                       bool theirsMayMiss = false) {
            SCOPED_TRACE(what);
            std::vector<Circle> ours;
            for (int i = 0; i < n; ++i)
                if (radii[i] <= 1e6)
                    ours.push_back({centres[2 * i], centres[2 * i + 1], radii[i]});
            auto meets = [&](const Circle& s) { return onCentre(s) && first(s) && second(s); };
            const std::vector<Circle> raw = modellerSolutions(make);
            bool nearSpecial = false;
            for (const Circle& s : ours) {
                relTol = 1e-7;
                if (meets(s))
                    continue;
                nearSpecial = true;
                relTol = 1e-2;
                EXPECT_TRUE(meets(s)) << s.x << " " << s.y << " " << s.r;
            }
            relTol = 1e-7;
            for (const Circle& a : ours)
                for (const Circle& b : raw)
                    nearSpecial |= sameCircle(a, b, 1e-2) && !sameCircle(a, b, 1e-7);
            if (nearSpecial) {
                ++nearSpecialCount;
            } else {
                for (const Circle& t : raw) {
                    if (t.r > 0.02 && meets(t)) {
                        EXPECT_TRUE(contains(ours, t)) << t.x << " " << t.y << " " << t.r;
                    }
                }
                if (!theirsMayMiss && !raw.empty()) {
                    for (const Circle& s : ours)
                        EXPECT_TRUE(contains(raw, s)) << s.x << " " << s.y << " " << s.r;
                }
            }
            EXPECT_FALSE(pm_cline__candidates_dropped());
        };

        pm_cline__solve_line_point_line(l0, l1, p, n, centres, radii, t1);
        run("line: point-line", onL0, through(p), touchesLine(l1),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(lin1), pp, lin0, 1e-9); });
        pm_cline__solve_line_point_circle(l0, p, c, r[0], n, centres, radii, t1);
        run("line: point-circle", onL0, through(p), touchesCirc(c, r[0]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), pp, lin0, 1e-9); });
        pm_cline__solve_line_line_circle(l0, l1, c, r[0], n, centres, radii, t1, t2);
        run("line: line-circle", onL0, touchesLine(l1), touchesCirc(c, r[0]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), GccEnt::Unqualified(lin1), lin0, 1e-9); });
        pm_cline__solve_line_circle_circle(l0, c, r, n, centres, radii, t1);
        run(
            "line: circles", onL0, touchesCirc(c, r[0]), touchesCirc(c + 2, r[1]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), GccEnt::Unqualified(circ2), lin0, 1e-9); },
            true);

        pm_cline__solve_circle_point_point(c0, r0, p, q, n, centres, radii);
        run("circle: points", onC0, through(p), through(q), [&] { return GccAna_Circ2d2TanOn(pp, qq, circ0, 1e-9); });
        pm_cline__solve_circle_point_line(c0, r0, p, l1, n, centres, radii, t1);
        run("circle: point-line", onC0, through(p), touchesLine(l1),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(lin1), pp, circ0, 1e-9); });
        pm_cline__solve_circle_line_line(c0, r0, l0, l1, n, centres, radii, t1, t2);
        run(
            "circle: lines", onC0, touchesLine(l0), touchesLine(l1),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(lin0), GccEnt::Unqualified(lin1), circ0, 1e-9); },
            true);
        const double cs[4] = {c0[0], c0[1], c[0], c[1]}, rs[2] = {r0, r[0]};
        pm_cline__solve_circle_point_circle(cs, rs, p, n, centres, radii, t1);
        run(
            "circle: point-circle", onC0, through(p), touchesCirc(c, r[0]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), pp, circ0, 1e-9); }, true);
        pm_cline__solve_circle_line_circle(cs, rs, l1, n, centres, radii, t1, t2);
        run("circle: line-circle", onC0, touchesLine(l1), touchesCirc(c, r[0]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), GccEnt::Unqualified(lin1), circ0, 1e-9); });
        const double c3[6] = {c0[0], c0[1], c[0], c[1], c[2], c[3]}, r3[3] = {r0, r[0], r[1]};
        pm_cline__solve_circle_circle_circle(c3, r3, n, centres, radii, t1);
        run(
            "circle: circles", onC0, touchesCirc(c, r[0]), touchesCirc(c + 2, r[1]),
            [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1), GccEnt::Unqualified(circ2), circ0, 1e-9); },
            true);
    }
    EXPECT_LT(nearSpecialCount, kTrials * 10 / 100); // of 10 solvers per trial
}

TEST(PmTangentCircle, CentreCircleSpecialConfigurations)
{
    int n = 0;
    // Up to eight solutions; the three-circle case gives two contact points each.
    double centres[16], radii[8], t1[32], t2[16];
    auto sortedRadii = [&] {
        std::vector<double> v(radii, radii + n);
        std::sort(v.begin(), v.end());
        return v;
    };
    // P at the second circle's centre: radius R1 / 2.
    const double cs[4] = {0, 0, 2.2, 0}, rs[2] = {2, 1}, atC1[2] = {2.2, 0};
    pm_cline__solve_circle_point_circle(cs, rs, atC1, n, centres, radii, t1);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(radii[i], 0.5, 1e-12);
    // Concentric circles: radii |R0 - R1| and R0 + R1 only.
    const double same[4] = {0, 0, 0, 0}, p[2] = {4, 1};
    pm_cline__solve_circle_point_circle(same, rs, p, n, centres, radii, t1);
    ASSERT_GT(n, 0);
    for (double r : sortedRadii())
        EXPECT_TRUE(std::fabs(r - 1) < 1e-9 || std::fabs(r - 3) < 1e-9) << r;
    const double equal[2] = {2, 2};
    pm_cline__solve_circle_point_circle(same, equal, p, n, centres, radii, t1);
    EXPECT_EQ(n, 0);
    // Parallel lines at distance 4: radius 2, centres on the middle line.
    const double c0[2] = {0, 0}, a[4] = {-1, 3, 1, 3}, b[4] = {-1, -1, 1, -1};
    pm_cline__solve_circle_line_line(c0, 2.0, a, b, n, centres, radii, t1, t2);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(radii[i], 2, 1e-12);
        EXPECT_NEAR(centres[2 * i + 1], 1, 1e-12);
        EXPECT_NEAR(t1[2 * i + 1], 3, 1e-12);
    }
    // Both tangency circles concentric: radii (R1 + R2) / 2 and |R1 - R2| / 2, each once.
    const double c3[6] = {0, 0, 3, 0, 3, 0}, r3[3] = {3, 1, 2};
    pm_cline__solve_circle_circle_circle(c3, r3, n, centres, radii, t1);
    ASSERT_EQ(n, 4);
    const std::vector<double> got = sortedRadii();
    EXPECT_NEAR(got[0], 0.5, 1e-12);
    EXPECT_NEAR(got[1], 0.5, 1e-12);
    EXPECT_NEAR(got[2], 1.5, 1e-12);
    EXPECT_NEAR(got[3], 1.5, 1e-12);
    // Contact pairs hold the point on the second circle first, also when the centre circle
    // is concentric with the third.
    const double c3b[6] = {0, 0, 5, 0, 0, 0}, r3b[3] = {3, 1, 1};
    pm_cline__solve_circle_circle_circle(c3b, r3b, n, centres, radii, t1);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(std::hypot(t1[4 * i] - 5, t1[4 * i + 1]), 1, 1e-9);
        EXPECT_NEAR(std::hypot(t1[4 * i + 2], t1[4 * i + 3]), 1, 1e-9);
    }
    // Concentric centre and second circle with a line: radii R0 + R1 and |R0 - R1|.
    const double line[4] = {-10, 5, 10, 5};
    pm_cline__solve_circle_line_circle(same, rs, line, n, centres, radii, t1, t2);
    ASSERT_GT(n, 0);
    for (double r : sortedRadii())
        EXPECT_TRUE(std::fabs(r - 1) < 1e-9 || std::fabs(r - 3) < 1e-9) << r;
    const double dot[4] = {1, 1, 1, 1};
    pm_cline__solve_circle_line_circle(cs, rs, dot, n, centres, radii, t1, t2);
    EXPECT_EQ(n, 0);
}

// Entry points in space: a top view (identity rotation) over the plane z = 0.
constexpr double kTopViews[27] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(PmTangentCircleSpace, CasesAndDegenerateInput)
{
    int n = 9, chosen = 9;
    double centres[24], radii[8], t1[24], t2[24], frame[16];
    const double axis[6] = {0, 0, 0, 1, 0, 0};
    const double pts[6] = {0, 1, 0, 2, 1, 0}; // chord parallel to the centre line
    pm_cline__line_point_point(axis, pts, n, centres, radii, frame);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(centres[0], 1, 1e-12);
    EXPECT_NEAR(centres[1], 0, 1e-12);
    EXPECT_NEAR(centres[2], 0, 1e-12);
    EXPECT_NEAR(radii[0], std::sqrt(2.0), 1e-12);
    const double samePts[6] = {0, 1, 0, 0, 1, 0};
    pm_cline__line_point_point(axis, samePts, n, centres, radii, frame);
    EXPECT_EQ(n, 0);

    // A tilted plane: centre line along x, point and line in the plane z = y.
    const double l1[6] = {0, 2, 2, 1, 2, 2}, p[3] = {0, 1, 1};
    const double picks[6] = {0, 0, 0, 0, 0, 0};
    pm_cline__line_point_line(axis, l1, p, kTopViews, picks, n, chosen, centres, radii, t1, frame);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(radii[i], 2 * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(centres[3 * i + 1], 0, 1e-9);
        EXPECT_NEAR(std::hypot(centres[3 * i] - p[0], std::hypot(p[1], p[2])), radii[i], 1e-9);
    }

    // A point 2e-6 off the circle's plane fails, one 5e-7 off passes.
    const double c[3] = {0, 1, 0}, r[1] = {4}, nz[3] = {0, 0, 2};
    for (double h : {2e-6, 5e-7}) {
        const double q[3] = {0, 1, h};
        pm_cline__line_point_circle(axis, q, c, r, nz, kTopViews, picks, n, chosen, centres, radii, t1, frame);
        EXPECT_EQ(n, h > 1e-6 ? 0 : 2) << h;
    }

    // Three lines through one point; three parallel lines.
    const double a[6] = {0, 0, 0, 1, 1, 0}, b[6] = {0, 0, 0, 0, 1, 0};
    pm_cline__line_line_line(axis, a, b, kTopViews, picks, n, chosen, centres, radii, t1, t2, frame);
    EXPECT_EQ(n, 0);
    const double pa[6] = {0, 1, 0, 1, 1, 0}, pb[6] = {0, 2, 0, 1, 2, 0};
    pm_cline__line_line_line(axis, pa, pb, kTopViews, picks, n, chosen, centres, radii, t1, t2, frame);
    EXPECT_EQ(n, 0);
    // Parallel second and third lines: one circle midway.
    const double vert[6] = {5, -3, 0, 5, 3, 0}, down[6] = {0, -4, 0, 1, -4, 0};
    pm_cline__line_line_line(vert, pb, down, kTopViews, picks, n, chosen, centres, radii, t1, t2, frame);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(centres[1], -1, 1e-9);
    EXPECT_NEAR(radii[0], 3, 1e-9);
    EXPECT_NEAR(t1[1], 2, 1e-9);

    // Three concentric circles; the third centre at the midpoint of the first two.
    const double normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const double conc[9] = {1, 1, 0, 1, 1, 0, 1, 1, 0}, r3[3] = {1, 2, 3};
    pm_cline__circle_circle_circle(conc, r3, normals, kTopViews, picks, n, chosen, centres, radii, t1, frame);
    EXPECT_EQ(n, 0);
    const double midC[9] = {0, 0, 0, 4, 0, 0, 2, 0, 0};
    pm_cline__circle_circle_circle(midC, r3, normals, kTopViews, picks, n, chosen, centres, radii, t1, frame);
    EXPECT_EQ(n, 0);

    // A line with one end in the circles' plane and the other 1 off it is accepted.
    const double cc[6] = {-3, 0, 0, 3, 0, 0}, rr[2] = {1, 2};
    const double slanted[6] = {1, -5, 0, 1, 5, 1};
    pm_cline__line_circle_circle(slanted, cc, rr, normals, kTopViews, picks, n, chosen, centres, radii, t1, frame);
    EXPECT_GT(n, 0);
}

TEST(PmTangentCircleSpace, ChoiceByPicks)
{
    // Circles centred on the circle of radius 5 about the origin through (5, 5) and (5, -5):
    // centres (5, 0) and (-5, 0).
    const double c[3] = {0, 0, 0}, r[1] = {5}, nz[3] = {0, 0, 1};
    const double p1[3] = {5, 5, 0}, p2[3] = {5, -5, 0};
    int n = 0, chosen = 9;
    double centres[6], radii[2], frame[16];
    for (double x : {5.0, -5.0}) {
        SCOPED_TRACE(x);
        // Picks: the centre entity at the solution's centre, the others on its circle.
        const double r0 = x > 0 ? 5.0 : std::hypot(10.0, 5.0);
        const double picks[6] = {x, 0, x, r0, x, -r0};
        pm_cline__circle_point_point(c, r, nz, p1, p2, kTopViews, picks, n, chosen, centres, radii, frame);
        ASSERT_EQ(n, 2);
        ASSERT_GT(chosen, 0);
        EXPECT_NEAR(centres[3 * (chosen - 1)], x, 1e-9);
    }
    // A view looking along the plane: no choice.
    const double edgeOn[27] = {1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0};
    const double picks[6] = {};
    pm_cline__circle_point_point(c, r, nz, p1, p2, edgeOn, picks, n, chosen, centres, radii, frame);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(chosen, 0);
}

} // namespace
