// The curve-segment intersection engine, its resultants and its root finder.
#include "kernel/numeric/PmBicubic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// A bicubic array from terms (coefficient, power of s, power of t).
struct Term {
    double c;
    int s, t;
};
struct Bicubic {
    double a[16] = {};
    Bicubic(std::initializer_list<Term> terms)
    {
        for (const Term& x : terms)
            a[4 * x.s + x.t] += x.c;
    }
};

struct Zeros {
    int status = 9, count = -1, surplus = -1;
    double s[64] = {}, t[64] = {};
    Zeros(const Bicubic& f, const Bicubic& g, double lo, double hi, int capacity = 64)
    {
        pm_bicubic__common_zeros(f.a, g.a, lo, hi, lo, hi, status, count, s, t, capacity, surplus);
    }
};

double value(const Bicubic& f, double s, double t)
{
    double v = 0.0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i)
            v += f.a[4 * j + i] * std::pow(s, j) * std::pow(t, i);
    }
    return v;
}

TEST(PmBicubic, CrossingsNearTheBoxEnd)
{
    // s - t = 0 and s + t = 2c cross at (c, c).
    struct Case {
        double c;
        int status;
        double expected;
    } cases[] = {{0.25, 1, 0.25}, {1.0 + 5e-11, 1, 1.0}, {1.0 + 1e-9, 0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        Zeros z(Bicubic{{1, 1, 0}, {-1, 0, 1}}, Bicubic{{1, 1, 0}, {1, 0, 1}, {-2 * k.c, 0, 0}}, 0, 1);
        EXPECT_EQ(z.status, k.status);
        if (k.status == 1) {
            ASSERT_EQ(z.count, 1);
            EXPECT_NEAR(z.s[0], k.expected, 1e-15);
            EXPECT_NEAR(z.t[0], k.expected, 1e-15);
            if (k.c > 1) {
                EXPECT_EQ(z.s[0], 1.0); // snapped exactly onto the end
            }
        }
    }
}

TEST(PmBicubic, CircleAgainstCurvesOfEveryDegreeClass)
{
    // The circle about (0.2, 0.1) with radius^2 0.5; counts of crossings in [-1, 1]^2 were
    // found by sampling each curve.
    const Bicubic circle{{1, 2, 0}, {-0.4, 1, 0}, {1, 0, 2}, {-0.2, 0, 1}, {-0.45, 0, 0}};
    struct Case {
        const char* name;
        Bicubic other;
        int count;
    } cases[] = {
        {"line s = t", Bicubic{{1, 1, 0}, {-1, 0, 1}}, 2},
        {"cubic s = 2 t^3", Bicubic{{2, 0, 3}, {-1, 1, 0}}, 2},
        {"parabola t = s^2 - 0.5", Bicubic{{1, 0, 1}, {-1, 2, 0}, {0.5, 0, 0}}, 2},
        {"hyperbola s t = 0.3", Bicubic{{1, 1, 1}, {-0.3, 0, 0}}, 2},
        {"t (s - t^2), with the line t = 0", Bicubic{{1, 1, 1}, {-1, 0, 3}}, 4},
        {"t^2 (s - t), both lines through t = 0", Bicubic{{1, 1, 2}, {-1, 0, 3}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int order = 0; order < 2; ++order) {
            Zeros z = order == 0 ? Zeros(circle, c.other, -1, 1) : Zeros(c.other, circle, -1, 1);
            ASSERT_EQ(z.status, 1);
            EXPECT_EQ(z.count, c.count);
            for (int i = 0; i < z.count; ++i) {
                EXPECT_NEAR(value(circle, z.s[i], z.t[i]), 0.0, 1e-9);
                EXPECT_NEAR(value(c.other, z.s[i], z.t[i]), 0.0, 1e-9);
            }
        }
    }
    // The unit circle and a line through its centre.
    Zeros unit(Bicubic{{1, 2, 0}, {1, 0, 2}, {-1, 0, 0}}, Bicubic{{1, 1, 0}, {-2, 0, 1}}, -1, 1);
    EXPECT_EQ(unit.count, 2);
}

TEST(PmBicubic, SeparableSharedFactorsAndIdenticalEquations)
{
    // (s - 0.5)(t + 0.25) and (s - 0.6)(t - 0.75): each one's s line crosses the other's t
    // line. With s - 0.5 in both, the common line gives only the two points where it meets
    // the other factors, never the line itself.
    Zeros sep(Bicubic{{1, 1, 1}, {0.25, 1, 0}, {-0.5, 0, 1}, {-0.125, 0, 0}},
              Bicubic{{1, 1, 1}, {-0.75, 1, 0}, {-0.6, 0, 1}, {0.45, 0, 0}}, -1, 1);
    ASSERT_EQ(sep.status, 1);
    ASSERT_EQ(sep.count, 2);
    EXPECT_NEAR(sep.s[0], 0.5, 1e-15);
    EXPECT_NEAR(sep.t[0], 0.75, 1e-15);
    EXPECT_NEAR(sep.s[1], 0.6, 1e-15);
    EXPECT_NEAR(sep.t[1], -0.25, 1e-15);
    Zeros common(Bicubic{{1, 1, 1}, {0.25, 1, 0}, {-0.5, 0, 1}, {-0.125, 0, 0}},
                 Bicubic{{1, 1, 1}, {-0.75, 1, 0}, {-0.5, 0, 1}, {0.375, 0, 0}}, -1, 1);
    EXPECT_EQ(common.count, 2);
    // (t - 0.5)(s + t) and (t - 0.5)(s - t): the transposed pass finds (0, 0).
    Zeros shared(Bicubic{{1, 1, 1}, {1, 0, 2}, {-0.5, 1, 0}, {-0.5, 0, 1}},
                 Bicubic{{1, 1, 1}, {-1, 0, 2}, {-0.5, 1, 0}, {0.5, 0, 1}}, -1, 1);
    ASSERT_EQ(shared.status, 1);
    ASSERT_EQ(shared.count, 1);
    EXPECT_NEAR(shared.s[0], 0.0, 1e-12);
    EXPECT_NEAR(shared.t[0], 0.0, 1e-12);
    const Bicubic f{{1, 1, 1}, {1, 1, 0}, {1, 0, 1}, {-1, 0, 0}};
    Zeros same(f, f, -1, 1);
    EXPECT_EQ(same.status, -1);
    EXPECT_EQ(same.count, 0);
}

TEST(PmBicubic, SurplusBeyondTheCallersRoomIsDroppedAndFlagged)
{
    const Bicubic circle{{1, 2, 0}, {1, 0, 2}, {-1, 0, 0}};
    const Bicubic hyperbola{{1, 1, 1}, {-0.3, 0, 0}};
    Zeros z(circle, hyperbola, -1, 1, 3);
    EXPECT_EQ(z.status, 1);
    EXPECT_EQ(z.count, 3);
    EXPECT_EQ(z.surplus, 1);
    EXPECT_EQ(z.s[3], 0.0); // nothing written past the room
    Zeros roomy(circle, hyperbola, -1, 1, 4);
    EXPECT_EQ(roomy.surplus, 0);
}

TEST(PmBicubic, RootFinderAndRankOneTest)
{
    struct Case {
        double c[4];
        int n;
        double hi;
        int count;
        double roots[3];
    } cases[] = {
        {{-0.25, 0, 1}, 3, 1.0, 2, {-0.5, 0.5}},
        {{0.09, -0.6, 1}, 3, 1.0, 1, {0.3}},
        {{0, 0, 0}, 3, 1.0, 2, {-1, 1}},
        {{6, -11, 6, -1}, 4, 0.99, 0, {}}, // roots 1, 2, 3 all beyond the interval
        {{6, -11, 6, -1}, 4, 2.5, 2, {1, 2}},
        {{-0.006, 0.11, -0.6, 1}, 4, 1.0, 3, {0.1, 0.2, 0.3}},
        // -s (s - 1/2)^2: the simple root at 0 has no term left to measure a zero against.
        {{0, -0.25, 1, -1}, 4, 1.0, 2, {0, 0.5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c[1] << " up to " << k.hi);
        double c[4];
        std::copy(k.c, k.c + 4, c);
        int count = -1;
        double roots[kRootFinderMaxRoots];
        pm_polynomial__roots_in_interval(c, k.n, -1.0, k.hi, count, roots);
        ASSERT_EQ(count, k.count);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(roots[i], k.roots[i], 1e-12);
    }
    double c[4] = {0.09, -0.6, 1, 0};
    int nr = 0, ne = 0;
    double roots[kRootFinderMaxRoots], extrema[kRootFinderMaxRoots];
    pm_polynomial__roots_and_extrema_in_interval(c, 3, -1.0, 1.0, nr, roots, ne, extrema);
    ASSERT_EQ(ne, 1);
    EXPECT_NEAR(extrema[0], 0.3, 1e-15);

    const double oneRow[6] = {0, 2, 0, 4, 0, -1}; // 2 x 3, only row 2 non-zero
    const double diagonal[4] = {1, 0, 0, 2};
    int flag = -1;
    double r[3], q[2];
    pm_matrix__rank_one_split(oneRow, 2, 3, flag, r, q);
    EXPECT_EQ(flag, 0);
    pm_matrix__rank_one_split(diagonal, 2, 2, flag, r, q);
    EXPECT_EQ(flag, 1);
}

} // namespace
