// Height-map cutting: every cutter against a plain per-node evaluation of its lower surface on
// small random maps and moves, the ball by the exact minimum over each swept segment; plus the
// interference checks, marking and the whole-tool update.
#include "math/TPMZMapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "math/TPMTool.h"

namespace {

void makeRandomMap(TPMZMap& map, unsigned seed, double lo = -1.0, double hi = 3.0)
{
    ASSERT_TRUE(map.SetParam(TPMVec2D(-0.3, 0.7), 0.21, 0.17, 60, 70));
    ASSERT_TRUE(map.AllocZMap());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    for (int i = 0; i < map.GetNi(); ++i)
        for (int j = 0; j < map.GetNj(); ++j)
            map.SetZ(i, j, static_cast<float>(u(rng)));
}

void makeFlatMap(TPMZMap& map, double dx, int ni, int nj, float z, TPMVec2D origin = {0.0, 0.0})
{
    ASSERT_TRUE(map.SetParam(origin, dx, dx, ni, nj));
    ASSERT_TRUE(map.AllocZMap());
    map.AllSetZ(z);
}

// Lowers every node to the least of `lower(x, y, z)` (which returns false where the cutter does
// not cover the node).
void applyReference(TPMZMap& map, const std::function<bool(double, double, double&)>& lower)
{
    for (int i = 0; i < map.GetNi(); ++i) {
        for (int j = 0; j < map.GetNj(); ++j) {
            double z;
            if (lower(map.GetX(i), map.GetY(j), z))
                map.GetZ(i, j) = std::min(map.GetZ(i, j), static_cast<float>(z));
        }
    }
}

// A cutter by its lower surface: the height above the path point at plan distance d from the
// axis, for d up to its reach, and the cutting update that should leave exactly that surface.
struct Cutter {
    const char* name;
    double reach;
    std::function<double(double)> surface;
    std::function<void(TPMZMap&, const TPMPntsLine&)> cut;
};

Cutter ballCutter(double r)
{
    return {"ball", r, [=](double d) { return -std::sqrt(std::max(0.0, r * r - d * d)); },
            [=](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByBall(p, r, false, 0); }};
}

// Least height of the cutter's lower surface over plan point (x, y) while its path point moves
// from a to b, by brute force: the tool placed at 100 even steps over the part of the move that
// covers the point, the best step refined by golden section between its neighbours, and both
// ends. False when the tool never covers the point.
bool bruteLower(const Cutter& c, const TPMVec3D& a, const TPMVec3D& b, double x, double y, double& z)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double fx = a.x - x, fy = a.y - y;
    const double qa = ex * ex + ey * ey, qb = 2.0 * (fx * ex + fy * ey);
    const double qc = fx * fx + fy * fy - c.reach * c.reach;
    double u0 = 0.0, u1 = 1.0;
    if (qa < 1e-20) {
        if (qc > 0.0)
            return false;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return false;
        u0 = std::max(0.0, (-qb - std::sqrt(disc)) / (2.0 * qa));
        u1 = std::min(1.0, (-qb + std::sqrt(disc)) / (2.0 * qa));
        if (u0 > u1)
            return false;
    }
    auto height = [&](double u) {
        const double d = std::hypot(fx + u * ex, fy + u * ey);
        return a.z + u * (b.z - a.z) + c.surface(std::min(d, c.reach));
    };
    constexpr int kSteps = 100;
    int best = 0;
    double bestZ = height(u0);
    for (int k = 1; k <= kSteps; ++k) {
        const double zk = height(u0 + (u1 - u0) * k / kSteps);
        if (zk < bestZ) {
            bestZ = zk;
            best = k;
        }
    }
    double lo = u0 + (u1 - u0) * std::max(best - 1, 0) / kSteps;
    double hi = u0 + (u1 - u0) * std::min(best + 1, kSteps) / kSteps;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 200 && hi - lo > 1e-16; ++k) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (height(m1) < height(m2))
            hi = m2;
        else
            lo = m1;
    }
    z = std::min({bestZ, height(lo), height(hi), height(u0), height(u1)});
    return true;
}

// The brute-force lower surface of the whole path: every move, ends included.
void bruteCut(TPMZMap& map, const Cutter& c, const TPMPntsLine& path)
{
    for (int k = 0; k < path.GetPointNumber(); ++k) {
        const TPMVec3D a = path[k];
        const TPMVec3D b = k + 1 < path.GetPointNumber() ? path[k + 1] : a;
        applyReference(map, [&](double x, double y, double& z) { return bruteLower(c, a, b, x, y, z); });
    }
}

void referenceBallPath(TPMZMap& map, const TPMPntsLine& path, double r)
{
    bruteCut(map, ballCutter(r), path);
}

::testing::AssertionResult nearNodes(const TPMZMap& a, const TPMZMap& b, double tol)
{
    for (int i = 0; i < a.GetNi(); ++i)
        for (int j = 0; j < a.GetNj(); ++j)
            if (std::fabs(a.GetZ(i, j) - b.GetZ(i, j)) > tol)
                return ::testing::AssertionFailure()
                       << "node (" << i << ", " << j << "): " << a.GetZ(i, j) << " vs " << b.GetZ(i, j);
    return ::testing::AssertionSuccess();
}

TPMPntsLine randomPath(std::mt19937& rng, int n, int planeAxis)
{
    std::uniform_real_distribution<double> ux(1.0, 11.0), uy(1.5, 12.0), uz(-0.5, 3.5);
    TPMPntsLine path;
    const double shared = planeAxis == 0 ? ux(rng) : uy(rng);
    std::vector<double> along;
    along.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k)
        along.push_back(planeAxis == 0 ? uy(rng) : ux(rng));
    if (planeAxis >= 0)
        std::sort(along.begin(), along.end());
    for (int k = 0; k < n; ++k) {
        if (planeAxis == 0)
            path.AddPoint(shared, along[k], uz(rng));
        else if (planeAxis == 1)
            path.AddPoint(along[k], shared, uz(rng));
        else
            path.AddPoint(ux(rng), uy(rng), uz(rng));
    }
    return path;
}

TEST(ZMapCutting, BallMatchesExactSweepOnRandomPaths)
{
    std::mt19937 rng(7);
    // Plane axis -1: a free 3-D path (stamp and sweeps); 0 and 1: paths in a vertical plane
    // (slice method), ascending and reversed.
    for (int planeAxis : {-1, 0, 1}) {
        for (int trial = 0; trial < 6; ++trial) {
            TPMZMap map, ref;
            makeRandomMap(map, 100 + trial);
            ASSERT_TRUE(ref.Copy(map, false));
            TPMPntsLine path = randomPath(rng, 1 + trial, planeAxis);
            if (trial % 2 == 1)
                path.Reverse();
            const double r = 0.8 + 0.3 * trial;
            map.CuttingUpdateMapByBall(path, r, false, 0);
            referenceBallPath(ref, path, r);
            EXPECT_TRUE(nearNodes(map, ref, 2e-5)) << "axis " << planeAxis << " trial " << trial;
        }
    }
}

// Node-for-node equality of heights and, when both maps have them, flags.
::testing::AssertionResult sameNodes(const TPMZMap& a, const TPMZMap& b)
{
    for (int i = 0; i < a.GetNi(); ++i) {
        for (int j = 0; j < a.GetNj(); ++j) {
            const bool flags = a.IsEffectiveFlagMap() && b.IsEffectiveFlagMap();
            if (a.GetZ(i, j) != b.GetZ(i, j) || (flags && a.GetMode(i, j) != b.GetMode(i, j)))
                return ::testing::AssertionFailure()
                       << "node (" << i << ", " << j << "): " << a.GetZ(i, j) << " vs " << b.GetZ(i, j);
        }
    }
    return ::testing::AssertionSuccess();
}

// Free 3-D polylines of several kinds: dense scan-like moves with a small climb (mostly under the
// end ball), long random moves, near-vertical and vertical moves, level moves, moves along the
// grid axes, and moves running off the grid.
TPMPntsLine freePolyline(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<double> ux(-1.0, 13.0), uy(-0.5, 13.5), uz(-0.5, 3.5);
    std::uniform_real_distribution<double> sm(-1.0, 1.0);
    TPMPntsLine path;
    TPMVec3D p(ux(rng), uy(rng), uz(rng));
    path.AddPoint(p);
    for (int k = 0; k < 40; ++k) {
        switch (kind) {
        case 0: // scan-like: short steps, slight skew, gentle climb
            p += TPMVec3D(0.1, 0.002 + 0.01 * sm(rng), 0.03 * sm(rng));
            break;
        case 1:
            p = TPMVec3D(ux(rng), uy(rng), uz(rng));
            break;
        case 2: // steep: tiny plan steps or none
            p += TPMVec3D(k % 3 == 0 ? 0.0 : 1e-6 * sm(rng), k % 3 == 0 ? 0.0 : 0.05 * sm(rng), 0.4 * sm(rng));
            break;
        case 3: // level, and along one grid axis
            p += k % 2 == 0 ? TPMVec3D(0.3 * sm(rng), 0.0, 0.0) : TPMVec3D(0.0, 0.3 * sm(rng), 0.0);
            break;
        default: // climbing steeply along the steps, off the grid on every side
            p = TPMVec3D(-4.0 + 22.0 * (k % 2), -3.0 + 0.5 * k, sm(rng) * 2.0);
            break;
        }
        path.AddPoint(p);
    }
    return path;
}

TEST(ZMapCutting, FastBallSweepMatchesThePlainSweepNodeForNode)
{
    using Sweep = bool (TPMZMapCheck::*)(const TPMVec3D&, const TPMVec3D&, double);
    std::mt19937 rng(23);
    for (int kind = 0; kind < 5; ++kind) {
        for (int trial = 0; trial < 4; ++trial) {
            TPMZMap fast, plain;
            makeRandomMap(fast, 300 + trial, 0.0, 2.5);
            ASSERT_TRUE(fast.AllocFlagMap());
            fast.InitalizeFlagMap(0);
            ASSERT_TRUE(plain.Copy(fast, true));
            const TPMPntsLine path = freePolyline(rng, kind);
            const double r = trial < 2 ? 0.6 + 0.5 * trial : 3.0;
            // Twice over the same path: the second pass meets heights the first one left, where
            // the tool surface and the node nearly tie.
            for (int pass = 0; pass < 2; ++pass) {
                for (int k = 0; k + 1 < path.GetPointNumber(); ++k) {
                    const TPMVec3D a = path[k], b = path[k + 1];
                    bool checked[2], cut[2];
                    int m = 0;
                    for (auto [map, sweep] : {std::pair<TPMZMap*, Sweep>{&fast, &TPMZMapCheck::SweepBall},
                                              {&plain, &TPMZMapCheck::SweepBallReference}}) {
                        TPMZMapCheck op(*map);
                        op.SetMode(TPMZMapCheck::kModeCheck);
                        checked[m] = (op.*sweep)(a, b, r);
                        op.SetMode(TPMZMapCheck::kModeCut);
                        op.SetMarking(true);
                        op.RegisterId(TPMZMapCheck::kKeyBall, 1 + k % 200);
                        op.SetCurrentKey(TPMZMapCheck::kKeyBall);
                        if (k == 0 && pass == 0)
                            op.StampBall(a, r);
                        cut[m++] = (op.*sweep)(a, b, r);
                    }
                    EXPECT_EQ(checked[0], checked[1]) << "kind " << kind << " move " << k;
                    EXPECT_EQ(cut[0], cut[1]) << "kind " << kind << " move " << k;
                    ASSERT_TRUE(sameNodes(fast, plain))
                        << "kind " << kind << " trial " << trial << " pass " << pass << " move " << k;
                }
            }
        }
    }
}

TEST(ZMapCutting, BallInPlaneThatDoublesBackIsCutExactly)
{
    // Forward, back and forward again in the plane Y = 5: not a single sweep direction.
    TPMPntsLine path;
    path.AddPoint(2.0, 5.0, 1.0);
    path.AddPoint(8.0, 5.0, 0.0);
    path.AddPoint(4.0, 5.0, -0.5);
    path.AddPoint(9.0, 5.0, 2.0);
    TPMZMap map, ref;
    makeRandomMap(map, 3);
    ASSERT_TRUE(ref.Copy(map, false));
    map.CuttingUpdateMapByBall(path, 1.5, false, 0);
    referenceBallPath(ref, path, 1.5);
    EXPECT_TRUE(nearNodes(map, ref, 2e-5));
}

std::vector<Cutter> cutters()
{
    const double r = 1.3, rc = 0.4, r1 = 0.5, r2 = 1.6, l = 2.0;
    return {
        ballCutter(r),
        {"flat", r, [](double) { return 0.0; },
         [=](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByFlat(p, r, false, 0); }},
        {"corner radius", r,
         [=](double d) {
             const double e = std::max(0.0, d - (r - rc));
             return -std::sqrt(std::max(0.0, rc * rc - e * e));
         },
         [=](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByRadius(p, r, rc, false, 0, 0); }},
        // A corner radius above the tool radius: a spherical cap of radius 1.6 cut off at 1.0.
        {"cap", 1.0, [](double d) { return -std::sqrt(1.6 * 1.6 - d * d); },
         [](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByRadius(p, 1.0, 1.6, false, 0, 0); }},
        {"taper", r2, [=](double d) { return std::max(0.0, d - r1) * l / (r2 - r1); },
         [=](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByTaper(p, r1, r2, l, false, 0); }},
        // A pointed cone rising 0.5 per unit of radius: steep moves outrun it.
        {"pointed taper", 1.2, [](double d) { return 0.5 * d; },
         [](TPMZMap& m, const TPMPntsLine& p) { m.CuttingUpdateMapByTaper(p, 0.0, 1.2, 0.6, false, 0); }},
    };
}

TEST(ZMapCutting, EveryCutterLeavesTheBruteForceSurfaceOfASingleMove)
{
    struct Move {
        const char* name;
        TPMVec3D a, b;
    };
    const Move moves[] = {
        {"vertical down", {6.0, 6.3, 3.0}, {6.0, 6.3, 0.0}},
        {"vertical up", {6.0, 6.3, 0.0}, {6.0, 6.3, 3.0}},
        {"slanted down", {3.0, 4.0, 2.5}, {8.5, 9.1, -0.5}},
        {"slanted up", {8.5, 9.1, -0.5}, {3.0, 4.0, 2.5}},
        {"steep", {5.1, 5.2, 3.0}, {5.4, 5.3, -0.6}},
        {"near vertical", {6.0, 6.3, 3.0}, {6.0 + 1e-6, 6.3 - 2e-6, 0.2}},
        {"horizontal", {2.0, 6.0, 0.5}, {10.0, 7.1, 0.5}},
        {"nearly level", {2.0, 9.0, 0.5}, {10.0, 3.0, 0.5004}},
        // Chords of a helix of radius 3 about (6, 6) falling 0.3 per 30 degrees.
        {"helical down", {9.0, 6.0, 1.0}, {6.0 + 3.0 * std::cos(0.5236), 6.0 + 3.0 * std::sin(0.5236), 0.7}},
        {"helical up",
         {6.0 + 3.0 * std::cos(2.0944), 6.0 + 3.0 * std::sin(2.0944), 0.1},
         {6.0 + 3.0 * std::cos(2.618), 6.0 + 3.0 * std::sin(2.618), 0.4}},
    };
    for (const Cutter& c : cutters()) {
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            TPMZMap map, ref;
            makeRandomMap(map, 41, -1.5, 3.0);
            ASSERT_TRUE(ref.Copy(map, false));
            c.cut(map, TPMPntsLine(m.a, m.b));
            bruteCut(ref, c, TPMPntsLine(m.a, m.b));
            EXPECT_TRUE(nearNodes(map, ref, 1e-6));
        }
    }
}

TEST(ZMapCutting, EveryCutterLeavesTheBruteForceSurfaceOfAPath)
{
    // Free polylines with plunges and retracts between level, slanted and steep moves, and a
    // plunge followed by a level move in one vertical plane.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ux(0.0, 12.0), uy(0.5, 12.5), uz(-1.0, 2.5);
    std::vector<TPMPntsLine> paths;
    for (int trial = 0; trial < 3; ++trial) {
        TPMPntsLine path;
        TPMVec3D p(ux(rng), uy(rng), uz(rng));
        path.AddPoint(p);
        for (int k = 0; k < 12; ++k) {
            if (k % 4 == 1)
                p.z = uz(rng); // vertical
            else if (k % 4 == 3)
                p = TPMVec3D(ux(rng), uy(rng), p.z); // level
            else
                p = TPMVec3D(ux(rng), uy(rng), uz(rng));
            path.AddPoint(p);
        }
        paths.push_back(path);
    }
    TPMPntsLine plunge;
    plunge.AddPoint(4.0, 6.0, 3.0);
    plunge.AddPoint(4.0, 6.0, 0.0);
    plunge.AddPoint(10.0, 6.0, 0.0);
    paths.push_back(plunge);
    for (const Cutter& c : cutters()) {
        for (std::size_t k = 0; k < paths.size(); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", path " + std::to_string(k));
            TPMZMap map, ref;
            makeRandomMap(map, 50 + static_cast<unsigned>(k), -1.5, 3.0);
            ASSERT_TRUE(ref.Copy(map, false));
            c.cut(map, paths[k]);
            bruteCut(ref, c, paths[k]);
            EXPECT_TRUE(nearNodes(map, ref, 1e-6));
        }
    }
}

TEST(ZMapCutting, APlungeCutsTheWholeBallAtItsFoot)
{
    // Down from 5 to 0, then on along X with a slight turn in Y, so that the path leaves its
    // vertical plane and is cut by stamp and sweeps: the ball at the foot of the plunge is
    // whole, behind the later move as well.
    TPMZMap map;
    makeFlatMap(map, 0.5, 33, 13, 0.0f, TPMVec2D(-3.0, -3.0));
    TPMPntsLine path;
    path.AddPoint(0.0, 0.0, 5.0);
    path.AddPoint(0.0, 0.0, 0.0);
    path.AddPoint(10.0, 0.001, 0.0);
    map.CuttingUpdateMapByBall(path, 2.0, false, 0);
    EXPECT_NEAR(map.GetZ(5, 6), -std::sqrt(4.0 - 0.25), 1e-6); // (-0.5, 0)
    EXPECT_NEAR(map.GetZ(4, 6), -std::sqrt(4.0 - 1.0), 1e-6);  // (-1, 0)
}

TEST(ZMapCutting, FlatCutAlongALineLeavesABandAtItsHeight)
{
    TPMZMap map;
    makeFlatMap(map, 0.5, 41, 31, 20.0f);
    const TPMVec3D a(4.0, 7.25, 10.0), b(16.0, 7.25, 10.0);
    map.CuttingUpdateMapByFlat(TPMPntsLine(a, b), 3.0, false, 0);
    for (int i = 0; i < map.GetNi(); ++i) {
        for (int j = 0; j < map.GetNj(); ++j) {
            const double x = map.GetX(i), y = map.GetY(j);
            const double cx = std::clamp(x, a.x, b.x);
            const bool inside = std::hypot(x - cx, y - a.y) <= 3.0;
            EXPECT_EQ(map.GetZ(i, j), inside ? 10.0f : 20.0f) << i << ", " << j;
        }
    }
}

TEST(ZMapCutting, TaperWithEqualRadiiCutsAsFlat)
{
    TPMZMap a, b;
    makeRandomMap(a, 5);
    ASSERT_TRUE(b.Copy(a, false));
    const TPMPntsLine path(TPMVec3D(2, 3, 1), TPMVec3D(9, 8, 0.5));
    a.CuttingUpdateMapByTaper(path, 1.2, 1.2, 3.0, false, 0);
    b.CuttingUpdateMapByFlat(path, 1.2, false, 0);
    EXPECT_TRUE(nearNodes(a, b, 0.0));
}

TEST(ZMapCutting, InterferenceAtTheBoundaries)
{
    TPMZMap map;
    makeFlatMap(map, 0.5, 21, 21, 2.0f);
    // A ball whose lowest point is above every node: no interference, nothing cut.
    EXPECT_TRUE(map.CollisionCheckBall(TPMVec3D(5, 5, 3.5), 1.0));
    map.CuttingUpdateMapByBall(TPMPntsLine(TPMVec3D(5, 5, 3.5), TPMVec3D(6, 6, 3.5)), 1.0, false, 0);
    EXPECT_EQ(map.GetZ(10, 10), 2.0f);
    // Touching exactly: the ball does not interfere, a flat end does (equality counts).
    EXPECT_TRUE(map.CollisionCheckBall(TPMVec3D(5, 5, 3.0), 1.0));
    EXPECT_FALSE(map.CollisionCheckBall(TPMVec3D(5, 5, 2.9), 1.0));
    TPMZMapCheck flat(map);
    flat.SetMode(TPMZMapCheck::kModeCheck);
    EXPECT_FALSE(flat.StampFlat(TPMVec3D(5, 5, 2.0), 1.0));
    EXPECT_TRUE(flat.StampFlat(TPMVec3D(5, 5, 2.0001), 1.0));
    // Segment checks, free and in a vertical plane.
    EXPECT_TRUE(map.CollisionLineCheckBall(TPMVec3D(1, 1, 3.1), TPMVec3D(8, 9, 3.2), 1.0));
    EXPECT_FALSE(map.CollisionLineCheckBall(TPMVec3D(1, 1, 3.1), TPMVec3D(8, 9, 2.5), 1.0));
    TPMPntsLine inPlane(TPMVec3D(1, 5, 3.1), TPMVec3D(8, 5, 2.5));
    EXPECT_FALSE(map.CollisionBallCheck(inPlane, 1.0));
    EXPECT_FALSE(map.CollisionSpeedLineCheck(inPlane, 1.0, 1));
    inPlane[1].z = 3.05;
    EXPECT_TRUE(map.CollisionBallCheck(inPlane, 1.0));
    // Checks leave the map alone.
    EXPECT_EQ(map.GetZ(10, 10), 2.0f);
}

TEST(ZMapCutting, CollectedPointsInAPlaneComeOnceEach)
{
    TPMZMap map;
    makeFlatMap(map, 0.25, 41, 41, 0.0f);
    for (int j = 19; j <= 21; ++j)
        map.SetZ(20, j, 1.0f); // a short ridge across the plane at x = 5
    TPMPntsLine path;
    for (double x : {1.0, 3.0, 5.0, 5.2, 7.0, 9.0})
        path.AddPoint(x, 5.0, x == 5.0 ? 1.5 : 2.0);
    TPMPntsLine hits;
    EXPECT_FALSE(map.CollisionBallCheck(path, 1.0, hits));
    // Three slices meet the ridge under the arc of point 2 alone: it is reported once.
    ASSERT_EQ(hits.GetPointNumber(), 1);
    EXPECT_TRUE(hits[0].IsEqual(TPMVec3D(5.0, 5.0, 1.5), 1e-9));
    // A free path reports segment ends without repeating a shared point.
    TPMPntsLine free;
    free.AddPoint(1.0, 4.0, 2.0);
    free.AddPoint(5.0, 5.0, 1.5);
    free.AddPoint(9.0, 6.0, 1.5);
    EXPECT_FALSE(map.CollisionBallCheck(free, 1.0, hits));
    ASSERT_EQ(hits.GetPointNumber(), 3);
    EXPECT_TRUE(map.CollisionBallCheck(TPMPntsLine(TPMVec3D(1, 1, 3), TPMVec3D(2, 2, 3)), 1.0, hits));
    EXPECT_TRUE(hits.IsEmpty());
}

TEST(ZMapCutting, MarkingWritesTheIdOfTheCuttingPart)
{
    TPMZMap map;
    makeFlatMap(map, 0.25, 41, 41, 1.0f);
    ASSERT_TRUE(map.AllocFlagMap());
    map.InitalizeFlagMap(0);
    map.CuttingUpdateMapByBall(TPMPntsLine(TPMVec3D(5, 5, 0.5), TPMVec3D(5, 5, 0.5)), 1.0, true, 0x1A7);
    EXPECT_EQ(map.GetMode(20, 20), 0xA7);
    EXPECT_EQ(map.GetMode(0, 0), 0);
    // Corner radius: flat bottom takes the first id, the corner the second.
    map.AllSetZ(1.0f);
    map.InitalizeFlagMap(0);
    map.CuttingUpdateMapByRadius(TPMPntsLine(TPMVec3D(5, 5, 0.5), TPMVec3D(5, 5, 0.5)), 2.0, 1.0, true, 2, 5);
    EXPECT_EQ(map.GetMode(20, 20), 2); // centre
    EXPECT_EQ(map.GetMode(20, 26), 5); // 1.5 from the centre: on the corner
    // Without marking the flags stay.
    map.AllSetZ(1.0f);
    map.InitalizeFlagMap(9);
    map.CuttingUpdateMapByFlat(TPMPntsLine(TPMVec3D(5, 5, 0.0), TPMVec3D(5, 5, 0.0)), 1.0, false, 3);
    EXPECT_EQ(map.GetMode(20, 20), 9);
    EXPECT_EQ(map.GetZ(20, 20), 0.0f);
}

TEST(ZMapCutting, WholeToolCutsShankAndHolderStepsAndHonoursTheReference)
{
    TPMTool tool(2.0, 1.0); // ball, tip length 1
    tool.SetShankLength(5.0);
    tool.AddShank(PmToolTaper(2.0, 2.0, 10.0, /*valueIsLength=*/true));
    tool.SetToolLength(20.0);
    tool.AddHolder(PmToolTaper(6.0, 6.0, 10.0, /*valueIsLength=*/true));
    TPMZMap map;
    makeFlatMap(map, 0.5, 41, 41, 30.0f);
    ASSERT_TRUE(map.AllocFlagMap());
    map.InitalizeFlagMap(0);
    // Reference point at z 1: lowest point 0, shank from 5 (radius 2), holder from 20 (radius 6).
    const TPMPntsLine path(TPMVec3D(10, 10, 1.0), TPMVec3D(10, 10, 1.0));
    EXPECT_TRUE(map.CuttingUpdateMapByTool(path, tool, nullptr, true, 6, 7));
    EXPECT_EQ(map.GetZ(20, 20), 5.0f);  // under the shank
    EXPECT_EQ(map.GetZ(20, 26), 20.0f); // 3 mm out: only the holder reaches
    EXPECT_EQ(map.GetZ(20, 34), 30.0f); // 7 mm out: untouched
    EXPECT_EQ(map.GetMode(20, 20), 6);
    EXPECT_EQ(map.GetMode(20, 26), 7);

    // Points above the reference surface's top are skipped.
    TPMZMap reference;
    makeFlatMap(reference, 0.5, 41, 41, 0.5f);
    map.AllSetZ(30.0f);
    EXPECT_FALSE(map.CuttingUpdateMapByTool(path, tool, &reference, false, 0, 0));
    EXPECT_EQ(map.GetZ(20, 20), 30.0f);
    reference.AllSetZ(2.0f);
    EXPECT_TRUE(map.CuttingUpdateMapByTool(path, tool, &reference, false, 0, 0));
    EXPECT_EQ(map.GetZ(20, 20), 5.0f);
}

TEST(ZMapCutting, CutsAtTheGridEdgesStayInside)
{
    TPMZMap map, ref;
    makeRandomMap(map, 9);
    ASSERT_TRUE(ref.Copy(map, false));
    // Moves that run off every side of the grid.
    TPMPntsLine path;
    path.AddPoint(-3.0, -2.0, 0.5);
    path.AddPoint(20.0, 6.0, 0.0);
    path.AddPoint(5.0, 30.0, 1.0);
    map.CuttingUpdateMapByBall(path, 2.0, false, 0);
    map.CuttingUpdateMapByRadius(path, 2.0, 0.5, false, 0, 0);
    referenceBallPath(ref, path, 2.0);
    // The ball alone is known exactly; the corner-radius cut can only have lowered further.
    for (int i = 0; i < map.GetNi(); ++i)
        for (int j = 0; j < map.GetNj(); ++j)
            EXPECT_LE(map.GetZ(i, j), ref.GetZ(i, j) + 2e-5f);
}

} // namespace
