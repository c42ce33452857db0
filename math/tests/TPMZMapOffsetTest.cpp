// Height-map offsets: the fast stamps must equal the plain full stamps on every node, on random
// and on smooth surfaces, with empty cells and grid edges; plus the corner-radius and cutting maps.
#include "math/TPMZMapOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "math/TPMTool.h"

namespace {

enum class Surface { Random, Smooth, Terraces };

void makeMap(TPMZMap& map, int ni, int nj, double dx, double dy, Surface s, unsigned seed, double emptyShare)
{
    ASSERT_TRUE(map.SetParam(TPMVec2D(-1.0, 2.0), dx, dy, ni, nj));
    ASSERT_TRUE(map.AllocZMap());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < ni; ++i) {
        for (int j = 0; j < nj; ++j) {
            double h = 0.0;
            switch (s) {
            case Surface::Random:
                h = 4.0 * u(rng) - 2.0;
                break;
            case Surface::Smooth:
                h = std::sin(i * dx * 0.7) * 2.0 + std::cos(j * dy * 0.4) * 1.5 + 0.1 * i * dx;
                break;
            case Surface::Terraces:
                h = std::floor(std::sin(i * dx * 0.5) * 3.0 + j * dy * 0.3);
                break;
            }
            if (u(rng) < emptyShare)
                h = map.GetNoZPos();
            map.SetZ(i, j, static_cast<float>(h));
        }
    }
}

// Output filled with a copy of the source, as callers do.
void startOutput(const TPMZMap& src, TPMZMap& out)
{
    ASSERT_TRUE(out.Copy(src, false));
}

::testing::AssertionResult sameNodes(const TPMZMap& a, const TPMZMap& b)
{
    for (int i = 0; i < a.GetNi(); ++i)
        for (int j = 0; j < a.GetNj(); ++j)
            if (a.GetZ(i, j) != b.GetZ(i, j)) // exact: the fast stamp must not differ at all
                return ::testing::AssertionFailure()
                       << "node (" << i << ", " << j << "): " << a.GetZ(i, j) << " vs " << b.GetZ(i, j);
    return ::testing::AssertionSuccess();
}

enum class Kind { Ball, Flat, Taper };

struct OffsetCase {
    const char* name;
    Kind kind;
    Surface surface;
    int ni, nj;
    double dx, dy;
    double r1, r2, l;
    double emptyShare;
    int workers;
};

class OffsetMatchesReference : public ::testing::TestWithParam<OffsetCase> { };

TEST_P(OffsetMatchesReference, NodeForNode)
{
    const OffsetCase& c = GetParam();
    TPMZMap src;
    makeMap(src, c.ni, c.nj, c.dx, c.dy, c.surface, 1234u + c.ni, c.emptyShare);
    TPMZMap fast, plain;
    startOutput(src, fast);
    startOutput(src, plain);
    TPMZMapOffset::SetWorkerCount(c.workers);
    bool fastOk = false, plainOk = false;
    switch (c.kind) {
    case Kind::Ball:
        fastOk = src.OffsetBall(c.r1, fast);
        plainOk = TPMZMapOffset::ReferenceBall(src, c.r1, plain);
        break;
    case Kind::Flat:
        fastOk = src.OffsetFlat(c.r1, fast);
        plainOk = TPMZMapOffset::ReferenceFlat(src, c.r1, plain);
        break;
    case Kind::Taper:
        fastOk = src.OffsetTaper(c.r1, c.r2, c.l, fast);
        plainOk = TPMZMapOffset::ReferenceTaper(src, c.r1, c.r2, c.l, plain);
        break;
    }
    TPMZMapOffset::SetWorkerCount(0);
    ASSERT_TRUE(fastOk);
    ASSERT_TRUE(plainOk);
    EXPECT_TRUE(sameNodes(fast, plain));
}

// Large maps (> 65536 nodes) run on several workers; small ones on one.
const OffsetCase kOffsetCases[] = {
    {"BallRandom", Kind::Ball, Surface::Random, 40, 33, 0.5, 0.5, 2.0, 0, 0, 0.0, 0},
    {"BallRandomEmpty", Kind::Ball, Surface::Random, 37, 41, 0.3, 0.45, 1.7, 0, 0, 0.2, 0},
    {"BallSmooth", Kind::Ball, Surface::Smooth, 300, 260, 0.05, 0.05, 3.0, 0, 0, 0.0, 0},
    {"BallSmoothOneWorker", Kind::Ball, Surface::Smooth, 300, 260, 0.05, 0.05, 3.0, 0, 0, 0.0, 1},
    {"BallTerracesEmpty", Kind::Ball, Surface::Terraces, 290, 250, 0.1, 0.07, 1.5, 0, 0, 0.05, 3},
    {"BallRadiusBelowPitch", Kind::Ball, Surface::Random, 20, 20, 1.0, 1.0, 0.6, 0, 0, 0.0, 0},
    {"BallNegativeRadius", Kind::Ball, Surface::Smooth, 30, 30, 0.2, 0.2, -1.1, 0, 0, 0.1, 0},
    {"FlatRandom", Kind::Flat, Surface::Random, 40, 35, 0.5, 0.4, 2.2, 0, 0, 0.1, 0},
    {"FlatTerraces", Kind::Flat, Surface::Terraces, 280, 270, 0.1, 0.1, 1.0, 0, 0, 0.02, 0},
    {"TaperRandom", Kind::Taper, Surface::Random, 40, 40, 0.25, 0.25, 0.5, 2.0, 3.0, 0.1, 0},
    {"TaperSmooth", Kind::Taper, Surface::Smooth, 300, 250, 0.05, 0.05, 0.5, 1.5, 0.8, 0.0, 0},
    {"TaperEqualRadiiIsFlat", Kind::Taper, Surface::Random, 30, 30, 0.3, 0.3, 1.0, 1.0, 2.0, 0.0, 0},
};

INSTANTIATE_TEST_SUITE_P(Shapes, OffsetMatchesReference, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

class OffsetShapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(flat.SetParam(TPMVec2D(0, 0), 0.25, 0.25, 41, 41));
        ASSERT_TRUE(flat.AllocZMap());
        flat.AllSetZ(0.0f);
    }
    TPMZMap flat;
};

TEST_F(OffsetShapes, BallOverAnIsolatedPeak)
{
    // One cell of height 1 at the centre of a flat map of height 0, ball radius 2: within 2 of
    // the peak the ball centre rides at 1 + sqrt(4 - d^2) where that exceeds 2.
    flat.SetZ(20, 20, 1.0f);
    TPMZMap out;
    ASSERT_TRUE(out.Copy(flat, false));
    ASSERT_TRUE(flat.OffsetBall(2.0, out));
    for (int i = 0; i < 41; ++i) {
        for (int j = 0; j < 41; ++j) {
            const double dx = (i - 20) * 0.25, dy = (j - 20) * 0.25;
            const double d2 = dx * dx + dy * dy;
            const double expected = d2 <= 4.0 ? std::max(2.0, 1.0 + std::sqrt(4.0 - d2)) : 2.0;
            ASSERT_NEAR(out.GetZ(i, j), expected, 1e-6) << i << "," << j;
        }
    }
}

// A radius far beyond the map (20,000 on 21 x 21 nodes took an 8 GB table and ended in an
// uncaught allocation failure): every node gets the plain definition, the height of the highest
// cap over it, with a table no larger than the map.
TEST(OffsetHugeRadius, EveryNodeIsTheHighestCapOverIt)
{
    TPMZMap src;
    makeMap(src, 21, 21, 1.0, 1.0, Surface::Random, 77u, 0.1);
    for (const double r : {20000.0, 1e9}) {
        SCOPED_TRACE(r);
        TPMZMap out;
        ASSERT_TRUE(out.Copy(src, false));
        ASSERT_TRUE(src.OffsetBall(r, out));
        for (int i = 0; i < 21; ++i) {
            for (int j = 0; j < 21; ++j) {
                float expected = src.GetZ(i, j);
                for (int si = 0; si < 21; ++si) {
                    for (int sj = 0; sj < 21; ++sj) {
                        const float h = src.GetZ(si, sj);
                        if (!src.IsEffectiveZ(h))
                            continue;
                        const double a = (i - si) * 1.0, b = (j - sj) * 1.0;
                        expected = std::max(expected, static_cast<float>(h + std::sqrt(r * r - a * a - b * b)));
                    }
                }
                ASSERT_EQ(out.GetZ(i, j), expected) << i << "," << j; // exact: the same sums
            }
        }
        TPMZMap flatOut;
        ASSERT_TRUE(flatOut.Copy(src, false));
        ASSERT_TRUE(src.OffsetFlat(r, flatOut));
        ASSERT_TRUE(src.OffsetTaper(1.0, r, 1.0, flatOut));
    }
}

TEST_F(OffsetShapes, TinyRadiiAndBadTapers)
{
    TPMZMap out;
    ASSERT_TRUE(out.Copy(flat, false));
    out.AllSetZ(-5.0f);
    EXPECT_TRUE(flat.OffsetBall(1e-8, out));
    EXPECT_EQ(out.GetZ(3, 3), -5.0f);
    EXPECT_FALSE(flat.OffsetTaper(0.0, 2.0, 1.0, out));
    EXPECT_FALSE(flat.OffsetTaper(2.0, 1.0, 1.0, out));
    EXPECT_FALSE(flat.OffsetTaper(1.0, 2.0, 0.0, out));
    TPMZMap other;
    ASSERT_TRUE(other.SetParam(TPMVec2D(0, 0), 0.5, 0.25, 41, 41));
    ASSERT_TRUE(other.AllocZMap());
    EXPECT_FALSE(flat.OffsetBall(1.0, other));
}

TEST_F(OffsetShapes, CornerRadiusReducesToBallAndFlat)
{
    TPMZMap src;
    makeMap(src, 50, 45, 0.2, 0.2, Surface::Smooth, 7u, 0.0);
    TPMZMap round, ball, flatOut;
    ASSERT_TRUE(round.Copy(src, false));
    ASSERT_TRUE(ball.Copy(src, false));
    ASSERT_TRUE(src.OffsetRound(6.0, 3.0, round));
    ASSERT_TRUE(src.OffsetBall(3.0, ball));
    EXPECT_TRUE(sameNodes(round, ball));

    ASSERT_TRUE(round.Copy(src, false));
    ASSERT_TRUE(flatOut.Copy(src, false));
    ASSERT_TRUE(src.OffsetRound(6.0, 0.0, round));
    ASSERT_TRUE(src.OffsetFlat(3.0, flatOut));
    EXPECT_TRUE(sameNodes(round, flatOut));

    // In place equals into a copy.
    TPMZMap inPlace;
    ASSERT_TRUE(inPlace.Copy(src, false));
    ASSERT_TRUE(inPlace.Offset(1.5));
    ASSERT_TRUE(ball.Copy(src, false));
    ASSERT_TRUE(src.OffsetBall(1.5, ball));
    EXPECT_TRUE(sameNodes(inPlace, ball));
}

TEST_F(OffsetShapes, BallCuttingMapOfAFlatPathSurfaceIsFlatBelowIt)
{
    // The reference-point surface at height 3 of a ball of radius 1 leaves a floor at 2.
    flat.AllSetZ(3.0f);
    TPMZMap out;
    ASSERT_TRUE(flat.CuttingMap(2.0, 1.0, out));
    EXPECT_FLOAT_EQ(out.GetZ(10, 10), 2.0f);
    // A flat end leaves the surface where it is.
    ASSERT_TRUE(flat.CuttingMap(2.0, 0.0, out));
    EXPECT_FLOAT_EQ(out.GetZ(10, 10), 3.0f);
    // A tapered tool has no cutting map.
    TPMTool taper;
    taper.SetToolTipTaper(0.5, 1.0, 20.0, true);
    EXPECT_FALSE(flat.CuttingMap(taper, out));
}

TEST_F(OffsetShapes, AfterCuttingLeavesTheAllowanceOnAFlatFloor)
{
    flat.AllSetZ(1.0f);
    TPMZMap out;
    ASSERT_TRUE(flat.AfterCuttingMap(2.0, 1.0, 0.25, out));
    EXPECT_NEAR(out.GetZ(20, 20), 1.25, 1e-6);
    ASSERT_TRUE(flat.AfterCuttingMap(3.0, 0.0, 0.25, out));
    EXPECT_NEAR(out.GetZ(20, 20), 1.25, 1e-6);
    ASSERT_TRUE(flat.AfterCuttingMap(3.0, 0.5, 0.25, out));
    EXPECT_NEAR(out.GetZ(20, 20), 1.25, 1e-6);
}

} // namespace
