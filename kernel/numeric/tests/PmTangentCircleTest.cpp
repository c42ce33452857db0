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
#include <optional>
#include <random>
#include <vector>

namespace {

TEST(PmTangentCircle, CommonTangentCounts) {
    struct Case {
        double c2[2], r1, r2;
        int count;
    } cases[] = {
        {{5, 0}, 1, 1, 4},  {{2, 0}, 1, 1, 2},  {{1, 0}, 3, 1, -3},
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

TEST(PmTangentCircle, ClosedFormCases) {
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
    const double q2[2] = {0, 3};  // chord across the axis: bisector parallel to it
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
    const double a[2] = {-1, 2}, b[2] = {1, 2};  // bisector x = 0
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

double distToLine(const double* l, double x, double y) {
    const double dx = l[2] - l[0], dy = l[3] - l[1];
    return std::fabs(dx * (y - l[1]) - dy * (x - l[0])) / std::hypot(dx, dy);
}

bool touchesCircle(const Circle& s, const double* c, double r, double tol) {
    const double d = std::hypot(s.x - c[0], s.y - c[1]);
    return std::fabs(d - (s.r + r)) < tol || std::fabs(d - std::fabs(s.r - r)) < tol;
}

// The modeller's solver is built lazily so that a configuration it cannot handle (it throws on
// some) is left out of the comparison; ours is then still checked on its own.
template <class Make>
void expectSameSet(const char* what, const std::vector<Circle>& ours, Make make,
                   bool theirsMayMiss = false) {
    SCOPED_TRACE(what);
    std::optional<GccAna_Circ2d2TanOn> built;
    try {
        built.emplace(make());
    } catch (const Standard_Failure&) {
        return;
    }
    const GccAna_Circ2d2TanOn& occt = *built;
    ASSERT_TRUE(occt.IsDone());
    std::vector<Circle> theirs;
    for (int i = 1; i <= occt.NbSolutions(); ++i) {
        const gp_Circ2d c = occt.ThisSolution(i);
        if (c.Radius() > 1e-6 && c.Radius() < 1e6)
            theirs.push_back({c.Location().X(), c.Location().Y(), c.Radius()});
    }
    auto found = [](const Circle& a, const std::vector<Circle>& set) {
        for (const Circle& b : set) {
            const double tol = 1e-7 * (1.0 + b.r);
            if (std::hypot(a.x - b.x, a.y - b.y) < tol && std::fabs(a.r - b.r) < tol)
                return true;
        }
        return false;
    };
    for (const Circle& a : ours)
        if (!theirsMayMiss && a.r < 1e6) EXPECT_TRUE(found(a, theirs)) << a.x << " " << a.y << " " << a.r;
    for (const Circle& b : theirs) EXPECT_TRUE(found(b, ours)) << b.x << " " << b.y << " " << b.r;
}

TEST(PmTangentCircle, RandomConfigurationsAgreeWithModeller) {
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(-10, 10), rad(0.5, 5);
    auto line = [&](double* l) {
        for (int i = 0; i < 4; ++i) l[i] = u(rng);
    };
    auto lin2d = [](const double* l) {
        return gp_Lin2d(gp_Pnt2d(l[0], l[1]), gp_Dir2d(l[2] - l[0], l[3] - l[1]));
    };
    const double tol = 1e-9;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        double l0[4], l1[4], p[2] = {u(rng), u(rng)}, c[4] = {u(rng), u(rng), u(rng), u(rng)};
        double r[2] = {rad(rng), rad(rng)};
        line(l0);
        line(l1);
        const gp_Circ2d circ1(gp_Ax2d(gp_Pnt2d(c[0], c[1]), gp_Dir2d(1, 0)), r[0]);
        const gp_Circ2d circ2(gp_Ax2d(gp_Pnt2d(c[2], c[3]), gp_Dir2d(1, 0)), r[1]);
        int n = 0;
        double centres[16], radii[8], t1[16], t2[16];
        std::vector<Circle> ours;
        auto collect = [&](auto check) {
            ours.clear();
            for (int i = 0; i < n; ++i) {
                const Circle s{centres[2 * i], centres[2 * i + 1], radii[i]};
                if (s.r > 1e6) continue;
                EXPECT_LT(distToLine(l0, s.x, s.y), tol);
                check(s);
                ours.push_back(s);
            }
        };

        pm_cline__solve_line_point_line(l0, l1, p, n, centres, radii, t1);
        collect([&](const Circle& s) {
            EXPECT_NEAR(std::hypot(s.x - p[0], s.y - p[1]), s.r, tol);
            EXPECT_NEAR(distToLine(l1, s.x, s.y), s.r, tol);
        });
        expectSameSet("point-line", ours, [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(lin2d(l1)),
                                                gp_Pnt2d(p[0], p[1]), lin2d(l0), 1e-9); });

        pm_cline__solve_line_point_circle(l0, p, c, r[0], n, centres, radii, t1);
        collect([&](const Circle& s) {
            EXPECT_NEAR(std::hypot(s.x - p[0], s.y - p[1]), s.r, tol);
            EXPECT_TRUE(touchesCircle(s, c, r[0], tol));
        });
        expectSameSet("point-circle", ours, [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1),
                                                gp_Pnt2d(p[0], p[1]), lin2d(l0), 1e-9); });

        pm_cline__solve_line_line_circle(l0, l1, c, r[0], n, centres, radii, t1, t2);
        collect([&](const Circle& s) {
            EXPECT_NEAR(distToLine(l1, s.x, s.y), s.r, tol);
            EXPECT_TRUE(touchesCircle(s, c, r[0], tol));
        });
        expectSameSet("line-circle", ours, [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1),
                                                GccEnt::Unqualified(lin2d(l1)), lin2d(l0),
                                                1e-9); });

        pm_cline__solve_line_circle_circle(l0, c, r, n, centres, radii, t1);
        collect([&](const Circle& s) {
            EXPECT_TRUE(touchesCircle(s, c, r[0], tol));
            EXPECT_TRUE(touchesCircle(s, c + 2, r[1], tol));
        });
        expectSameSet("circle-circle", ours, [&] { return GccAna_Circ2d2TanOn(GccEnt::Unqualified(circ1),
                                                GccEnt::Unqualified(circ2), lin2d(l0), 1e-9); },
                      true);
        EXPECT_FALSE(pm_cline__candidates_dropped());
    }
}

}  // namespace
