// The cutting core on hand-made grids: what one move does to the cells, its volume, length,
// engagement and hit bits, the side kernels, and the height and touch queries.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/CutMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace tavdiravu {
namespace {

constexpr float kCell = 0.1f;

// A cols x rows grid of 0.1 mm cells from (0, 0), flat at `top` over a bottom of 0.
struct Grid : Op5Sol3 {
    Grid(int cols, int rows, float topZ, std::uint8_t cellCode = 2)
    {
        header.cols = cols;
        header.rows = rows;
        header.pitchX = header.pitchY = kCell;
        (void)AllocCells(true);
        std::fill(top.begin(), top.end(), topZ);
        std::fill(bottom.begin(), bottom.end(), 0.0f);
        std::fill(code.begin(), code.end(), cellCode);
        header.maxZ = topZ;
    }
};

ToolBody flat(double R)
{
    ToolBody b;
    b.shape = ToolBody::kFlat;
    b.radius = b.outerRadius = R;
    b.radiusSquared = R * R;
    b.length = 100;
    return b;
}

ToolBody ball(double R)
{
    ToolBody b = flat(R);
    b.shape = ToolBody::kBall;
    b.cornerRadius = R;
    return b;
}

ToolBody corner(double R, double r)
{
    ToolBody b = flat(R);
    b.shape = ToolBody::kCornerRadius;
    b.cornerRadius = r;
    return b;
}

ToolBody cone(double R, double Rout, double H)
{
    ToolBody b = flat(R);
    b.shape = ToolBody::kCone;
    b.outerRadius = Rout;
    b.coneHeight = H;
    b.lengthRadius = Rout;
    return b;
}

struct Outcome {
    int hits;
    double volume, length;
    double engagement[2];
};

Outcome cut(Op5Sol3& s, ToolBody& body, std::array<float, 3> a, std::array<float, 3> b, int flags = 0, int pass = 2,
            double tol = 0, CutState* state = nullptr)
{
    CutState local;
    Outcome o{};
    o.hits = CutMove(flags, s, a.data(), b.data(), body, pass, tol, o.volume, o.length, o.engagement,
                     state ? *state : local);
    return o;
}

int cellsBelow(const Op5Sol3& s, float z)
{
    return static_cast<int>(std::count_if(s.top.begin(), s.top.end(), [&](float t) { return t < z; }));
}

float topAt(const Op5Sol3& s, double x, double y)
{
    return s.top[static_cast<std::size_t>(s.index(int(std::lround(x / kCell)), int(std::lround(y / kCell))))];
}

TEST(CutMove, LevelFlatMoveLowersItsFootprintAndCountsTheVolume)
{
    // A D2 flat end moving 2 mm along X through a stock 1 above its bottom face.
    Grid s(60, 40, 6);
    ToolBody body = flat(1.0);
    const Outcome o = cut(s, body, {1.5f, 2.0f, 5.0f}, {3.5f, 2.0f, 5.0f});
    const int met = cellsBelow(s, 5.5f);
    EXPECT_GT(met, 0);
    for (std::size_t i = 0; i < s.top.size(); ++i)
        EXPECT_TRUE(s.top[i] == 6.0f || s.top[i] == 5.0f) << i << " " << s.top[i];
    EXPECT_NEAR(o.volume, met * 1.0 * kCell * kCell, 1e-6);
    EXPECT_NEAR(o.length, 2.0, 1e-6);
    EXPECT_NEAR(o.engagement[0], 180.0, 1.0);
    EXPECT_EQ(o.hits, 0);
    // The cut's class is written into every met cell.
    EXPECT_EQ(s.codeAt(25, 20), 2);

    // With the start-cut flag the half disc behind the start stays.
    Grid s2(60, 40, 6);
    (void)cut(s2, body, {1.5f, 2.0f, 5.0f}, {3.5f, 2.0f, 5.0f}, kFlagStartCut);
    EXPECT_EQ(topAt(s2, 1.0, 2.0), 6.0f);
    EXPECT_EQ(topAt(s2, 1.5, 2.0), 5.0f);
    EXPECT_EQ(topAt(s2, 4.0, 2.0), 5.0f);
}

TEST(CutMove, CutToleranceLeavesShallowCellsUntilOneCellIsDeep)
{
    // A ball of R 1 whose lowest point lies 0.005 below the top: nothing exceeds 0.01.
    Grid s(50, 50, 5.0f);
    ToolBody body = ball(1.0);
    // The point is the sphere's centre: its lowest point lies 0.005 below the top.
    const std::array<float, 3> pa{1.0f, 2.5f, 5.995f}, pb{4.0f, 2.5f, 5.995f};
    Outcome o = cut(s, body, pa, pb, 0, 2, 0.01);
    EXPECT_EQ(o.hits, 0);
    EXPECT_EQ(cellsBelow(s, 5.0f), 0);
    EXPECT_EQ(o.volume, 0.0);

    // One tall cell makes the move cut deeper than the tolerance; then the shallow cells go too.
    s.top[static_cast<std::size_t>(s.index(25, 25))] = 5.015f;
    o = cut(s, body, pa, pb, 0, 2, 0.01);
    EXPECT_LT(topAt(s, 2.5, 2.5), 5.0f);
    EXPECT_LT(topAt(s, 1.5, 2.5), 5.0f);
    EXPECT_GT(o.volume, 0.0);
}

TEST(CutMove, CornerLevelMoveGivesTheRadialRatio)
{
    // R 1, r 0.5, moving along +X; v is positive on the right of the path (y below it).
    struct Case {
        const char* name;
        float stripLo, stripHi; // rows of material (y), the rest is below the tool
        bool negativeSide;
    };
    const Case cases[] = {{"right side only", 0.0f, 1.95f, false}, {"one row left of the path", 0.0f, 2.15f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid s(50, 50, 0.0f);
        for (int j = 0; j < 50; ++j)
            for (int i = 0; i < 50; ++i)
                if (j * kCell >= c.stripLo && j * kCell <= c.stripHi)
                    s.top[static_cast<std::size_t>(s.index(i, j))] = 5.0f;
        s.header.maxZ = 5.0f;
        ToolBody body = corner(1.0, 0.5);
        const Outcome o = cut(s, body, {1.0f, 2.0f, 4.8f}, {4.0f, 2.0f, 4.8f});
        ASSERT_GT(o.volume, 0.0);
        if (c.negativeSide) {
            EXPECT_DOUBLE_EQ(o.engagement[1], 1.0);
        } else {
            // The met cell nearest the left side decides: here v_min = 0.1 (the row at y 1.9).
            const double vmin = 0.1;
            EXPECT_NEAR(o.engagement[1], 0.5 * std::sqrt(1 - vmin * vmin), 1e-4);
        }
    }
}

TEST(CutMove, PassesReportTheirBitsAndOnlyCuttingPassesCut)
{
    struct Case {
        const char* name;
        int flags, pass;
        std::uint8_t code;
        int expected;
        bool cuts;
    };
    const Case cases[] = {
        {"interference 0.3 deep", 0, kPassInterference, 2, kHitInterference, false},
        {"touch", 0, kPassTouch, 2, kHitTouch, false},
        {"jig and flute checks on a cutting pass", kFlagJigCheck | kFlagFluteCheck, 2, 3, kHitJig | kHitFlute, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid s(30, 30, 5.0f, c.code);
        ToolBody body = flat(0.5);
        body.length = 0.1; // the flute ends 0.1 above the tip
        const Outcome o = cut(s, body, {1.5f, 1.5f, 4.7f}, {1.6f, 1.5f, 4.7f}, c.flags, c.pass);
        EXPECT_EQ(o.hits, c.expected);
        EXPECT_EQ(cellsBelow(s, 5.0f) > 0, c.cuts);
        if (c.pass == kPassInterference) {
            EXPECT_NEAR(body.interferenceDepth, 0.3, 1e-5);
        }
    }
    // A pass with both role bits cleared and the jig check marks the jig cell 0x80.
    Grid s(30, 30, 5.0f, 3);
    ToolBody body = flat(0.5);
    (void)cut(s, body, {1.5f, 1.5f, 4.7f}, {1.6f, 1.5f, 4.7f}, kFlagJigCheck, 2);
    EXPECT_EQ(s.codeAt(15, 15), 0x82);
}

TEST(CutMove, SkippedMovesReportOnlyTheirLength)
{
    Grid s(30, 30, 5.0f);
    ToolBody body = flat(0.5);
    // An upward vertical move inside the stock.
    Outcome o = cut(s, body, {1.5f, 1.5f, 4.0f}, {1.5f, 1.5f, 4.7f});
    EXPECT_EQ(o.hits, 0);
    EXPECT_NEAR(o.length, 0.7, 1e-6);
    EXPECT_EQ(cellsBelow(s, 5.0f), 0);
    // Above the highest top: the 3D length.
    o = cut(s, body, {1.0f, 1.0f, 6.0f}, {1.3f, 1.4f, 6.0f});
    EXPECT_NEAR(o.length, 0.5, 1e-6);

    // The rapid clearance test: r + 0.0001 above the stock passes, lower returns the pass code.
    CutState state;
    state.autoClG00 = 1;
    ToolBody b = ball(0.5);
    o = cut(s, b, {1.0f, 1.0f, 5.5001f + 0.0001f}, {2.0f, 1.0f, 5.5002f}, 0, kPassTouch | 2, 0, &state);
    EXPECT_EQ(o.hits, 0);
    EXPECT_NEAR(o.length, 1.0, 1e-6);
    o = cut(s, b, {1.0f, 1.0f, 5.45f}, {2.0f, 1.0f, 5.45f}, 0, kPassTouch | 2, 0, &state);
    EXPECT_EQ(o.hits, kPassTouch | 2);
    EXPECT_EQ(cellsBelow(s, 5.0f), 0);
}

TEST(CutMove, PointsThatAreNotNumbersOrFarAwayChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::array<float, 3> far[] = {
        {nan, 1.0f, 4.5f}, {1.0f, inf, 4.5f}, {3e37f, 1.0f, 4.5f}, {-3e37f, -3e37f, 4.5f}};
    for (int shape : {ToolBody::kFlat, ToolBody::kBall, ToolBody::kCornerRadius, ToolBody::kCone, ToolBody::kInsert}) {
        for (int plane : {0, 1, 4}) {
            for (const auto& p : far) {
                SCOPED_TRACE(std::to_string(shape) + " plane " + std::to_string(plane));
                Grid s(30, 30, 5.0f);
                ToolBody body = corner(0.5, 0.2);
                body.shape = shape;
                body.outerRadius = 0.8;
                body.coneHeight = 0.5;
                body.insertRadius = 0.2;
                body.insertHeight = 0.3;
                CutState state;
                state.plane = plane;
                (void)cut(s, body, {1.5f, 1.5f, 4.5f}, p, 0, 2, 0, &state);
                (void)cut(s, body, p, {1.5f, 1.5f, 4.5f}, 0, 2, 0, &state);
                EXPECT_TRUE(std::all_of(s.top.begin(), s.top.end(), [](float t) { return t <= 5.0f; }));
                (void)StockHeightUnderMove(s, p.data(), p.data(), body, state);
                float out = 0;
                (void)BodyTouchesStock(s, p.data(), body, 0.0, &out, state);
            }
        }
    }
}

TEST(CutMove, InsertCutterIsStampedOncePerCellAndOnceMoreForAPartCell)
{
    struct Case {
        double dx, dy;
        int stamps;
    };
    const Case cases[] = {{1.05, 0.0, 12}, {1.0, 0.3, 11}, {0.2, 1.0, 11}, {0.0, 0.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(InsertStampSteps(c.dx, c.dy, 0.1, 0.1, 0.0001) + 1, c.stamps);
    }
}

// --- Exactness against a brute-force sweep -------------------------------------------------

// The lower surface of a body rho from its axis, relative to its point; infinite outside.
double surface(const ToolBody& b, double rho)
{
    const double R = b.radius;
    switch (b.shape) {
    case ToolBody::kFlat:
        return rho <= R ? 0 : INFINITY;
    case ToolBody::kBall:
        return rho <= R ? -std::sqrt(R * R - rho * rho) : INFINITY;
    case ToolBody::kCornerRadius: {
        const double r = b.cornerRadius, inner = R - r;
        if (rho <= inner)
            return -r;
        if (rho >= R)
            return INFINITY;
        return -std::sqrt(r * r - (rho - inner) * (rho - inner));
    }
    default:
        if (rho <= R)
            return 0;
        if (rho > b.outerRadius)
            return INFINITY;
        return (rho - R) / (b.outerRadius - R) * b.coneHeight;
    }
}

// The body's lowest height over (x, y) at `samples` positions along a-b; with `slack` the body is
// widened by it and lowered by the vertical step, which bounds what the sampling can miss.
double bruteEnvelope(const ToolBody& b, const float a[3], const float e[3], double x, double y, int samples,
                     double slack, double dropZ)
{
    double best = INFINITY;
    for (int k = 0; k <= samples; ++k) {
        const double t = double(k) / samples;
        const double px = a[0] + (e[0] - a[0]) * t, py = a[1] + (e[1] - a[1]) * t, pz = a[2] + (e[2] - a[2]) * t;
        const double rho = std::max(0.0, std::hypot(x - px, y - py) - slack);
        best = std::min(best, pz + surface(b, rho) - dropZ);
    }
    return best;
}

TEST(CutMove, EveryCellEndsAtTheBodysLowerEnvelope)
{
    struct Kind {
        const char* name;
        ToolBody body;
        bool level, plunge;
    };
    const Kind kinds[] = {
        {"flat", flat(0.8), false, false},
        {"flat level", flat(0.8), true, false},
        {"flat plunge", flat(0.8), false, true},
        {"ball", ball(0.7), false, false},
        {"ball level", ball(0.7), true, false},
        {"ball plunge", ball(0.7), false, true},
        {"corner level", corner(0.9, 0.3), true, false},
        {"corner plunge", corner(0.9, 0.3), false, true},
        {"cone level", cone(0.4, 0.9, 0.6), true, false},
        {"cone plunge", cone(0.4, 0.9, 0.6), false, true},
    };
    std::mt19937 random(41);
    std::uniform_real_distribution<float> xy(1.2f, 3.8f), z(4.2f, 5.6f);
    constexpr int kSamples = 10000;
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(kind.name) + " round " + std::to_string(round));
            Grid s(50, 50, 5.0f);
            // Some relief so the envelope is met at many heights.
            for (int j = 0; j < 50; ++j)
                for (int i = 0; i < 50; ++i)
                    s.top[static_cast<std::size_t>(s.index(i, j))] =
                        5.0f + 0.4f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
            s.header.maxZ = 5.4f;
            const std::vector<float> before = s.top;
            float a[3] = {xy(random), xy(random), z(random)};
            float b[3] = {xy(random), xy(random), z(random)};
            if (kind.level)
                b[2] = a[2];
            if (kind.plunge) {
                // Downwards: a plunge upwards only backs away along the axis.
                b[0] = a[0];
                b[1] = a[1];
                if (b[2] > a[2])
                    std::swap(a[2], b[2]);
            }
            ToolBody body = kind.body;
            CutState state;
            double volume = 0, length = 0, eng[2];
            (void)CutMove(0, s, a, b, body, 2, 0.0, volume, length, eng, state);
            // Which end is lower does not matter to the swept body.
            const double step = std::hypot(b[0] - a[0], b[1] - a[1]) / kSamples * 1.01 + 1e-7;
            const double stepZ = std::fabs(b[2] - a[2]) / kSamples * 1.01;
            int mismatches = 0;
            for (int j = 0; j < 50; ++j) {
                for (int i = 0; i < 50; ++i) {
                    const std::size_t at = static_cast<std::size_t>(s.index(i, j));
                    const double x = s.cellX(i), y = s.cellY(j);
                    const double T0 = before[at];
                    // Cells beyond the body's reach from the path keep their top.
                    const double px = b[0] - a[0], py = b[1] - a[1];
                    const double len2 = px * px + py * py;
                    const double t = len2 > 0 ? std::clamp(((x - a[0]) * px + (y - a[1]) * py) / len2, 0.0, 1.0) : 0.0;
                    if (std::hypot(x - a[0] - t * px, y - a[1] - t * py) > body.outerRadius + 0.01) {
                        ASSERT_EQ(s.top[at], before[at]);
                        continue;
                    }
                    const double exact = std::min(T0, bruteEnvelope(body, a, b, x, y, kSamples, 0, 0));
                    const double loose = std::min(T0, bruteEnvelope(body, a, b, x, y, kSamples, step, stepZ));
                    const double got = s.top[at];
                    ASSERT_LE(got, T0) << "a cell rose at " << i << "," << j;
                    if (got > exact + 1e-5 || got < loose - 1e-5) {
                        if (mismatches < 3)
                            ADD_FAILURE() << i << "," << j << " got " << got << " exact " << exact << " loose " << loose
                                          << " T0 " << T0 << " a " << a[0] << "," << a[1] << "," << a[2] << " b "
                                          << b[0] << "," << b[1] << "," << b[2];
                        ++mismatches;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(CutMove, InclinedCornerFollowsTheEllipseApproximation)
{
    // A corner body climbing 1 over 2 along X: on the path's centre line beyond the start's
    // ellipse the envelope is A.z + m s - W.
    Grid s(60, 40, 9.0f);
    s.header.maxZ = 9.0f;
    ToolBody body = corner(1.0, 0.4);
    const float a[3] = {1.0f, 2.0f, 5.0f}, b[3] = {3.0f, 2.0f, 6.0f};
    CutState state;
    double volume = 0, length = 0, eng[2];
    (void)CutMove(0, s, a, b, body, 2, 0.0, volume, length, eng, state);
    const double h = 2, dz = 1, l3 = std::sqrt(5.0), m = dz / h;
    const double W = ((l3 - dz) * 0.4 + dz * 1.0) / h;
    const double sAlong = 1.5; // the cell at x 2.5 on the centre line
    EXPECT_NEAR(topAt(s, 2.5, 2.0), 5.0 + m * sAlong - W, 1e-5);
    EXPECT_NEAR(length, l3, 1e-6);
}

// --- Horizontal tool axis --------------------------------------------------------------------

TEST(SideCut, FlatToolAlongTheAxisLowersRowsFromTheTip)
{
    CutState state;
    state.plane = 1;
    Grid s(100, 60, 5.0f);
    ToolBody body = flat(1.0);
    // Along -X into the stock at y 3, z 5 (the axis height): rows within R drop to z - sqrt(R^2 - dy^2).
    const Outcome o = cut(s, body, {9.0f, 3.0f, 5.0f}, {4.0f, 3.0f, 5.0f}, 0, 2, 0, &state);
    EXPECT_GT(o.volume, 0.0);
    for (const double dy : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(dy);
        const double want = 5.0 - std::sqrt(1.0 - dy * dy);
        EXPECT_NEAR(topAt(s, 4.0, 3.0 + dy), want, 1e-5);
        EXPECT_NEAR(topAt(s, 9.9, 3.0 - dy), want, 1e-5);
        EXPECT_EQ(topAt(s, 3.8, 3.0 + dy), 5.0f);
    }
    EXPECT_EQ(topAt(s, 6.0, 4.2), 5.0f);

    // Across the axis only: the rows are lowered from the tip to the end, with no volume.
    Grid s2(100, 60, 5.0f);
    const Outcome across = cut(s2, body, {4.0f, 2.0f, 5.0f}, {4.0f, 4.0f, 5.0f}, 0, 2, 0, &state);
    EXPECT_EQ(across.volume, 0.0);
    EXPECT_NEAR(topAt(s2, 6.0, 3.0), 4.0, 1e-5);
    EXPECT_EQ(topAt(s2, 3.5, 3.0), 5.0f);
}

TEST(SideCut, BallWithAHorizontalAxisCutsTheSphereThenTheShank)
{
    CutState state;
    state.plane = 3; // the body towards +Y
    Grid s(60, 100, 5.0f);
    ToolBody body = ball(1.0);
    (void)cut(s, body, {3.0f, 4.0f, 5.0f}, {3.0f, 4.0f, 4.9f}, 0, 2, 0, &state);
    // The sphere's bottom under its centre, and the shank behind it down the whole column.
    EXPECT_NEAR(topAt(s, 3.0, 4.0), 3.9, 1e-5);
    EXPECT_NEAR(topAt(s, 3.0, 9.0), 3.9, 1e-5);
    EXPECT_EQ(topAt(s, 3.0, 2.5), 5.0f);
}

// --- Queries ----------------------------------------------------------------------------------

TEST(StockQuery, HeightUnderAMoveAndTouchTests)
{
    Grid s(100, 100, 5.0f);
    ToolBody f = flat(1.0);
    CutState state;
    const float a[3] = {3.0f, 5.0f, 8.0f}, b[3] = {7.0f, 7.0f, 8.0f};
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(s, a, b, f, state), 5.0);

    // A tall cell in a corner of the footprint box, about 2 from the path, counts only for the
    // box sweep.
    s.top[static_cast<std::size_t>(s.index(78, 52))] = 9.0f;
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(s, a, b, f, state), 5.0);
    state.autoClG00 = 1;
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(s, a, b, f, state), 9.0);
    state.autoClG00 = 0;

    // A point query gives the highest top under the body's disc standing above it.
    Grid flatStock(100, 100, 3.0f);
    const float p[3] = {5.0f, 5.0f, 2.5f};
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(flatStock, p, p, f, state), 3.0);
    const float high[3] = {5.0f, 5.0f, 3.5f};
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(flatStock, high, high, f, state), -10000.0);
    ToolBody ballBody = ball(1.0);
    const float ballPoint[3] = {5.0f, 5.0f, 3.5f}; // lowest point 0.5 into the stock
    EXPECT_DOUBLE_EQ(StockHeightUnderMove(flatStock, ballPoint, ballPoint, ballBody, state), 3.0);

    float out = 0;
    EXPECT_EQ(BodyTouchesStock(flatStock, ballPoint, ballBody, 0.0, &out, state), 1);
    EXPECT_NEAR(out, 0.5, 1e-5);
    EXPECT_EQ(BodyTouchesStock(flatStock, p, f, 0.0, &out, state), 1);
    EXPECT_FLOAT_EQ(out, 3.0f);
    const float clear[3] = {5.0f, 5.0f, 4.1f};
    EXPECT_EQ(BodyTouchesStock(flatStock, clear, ballBody, 0.0, nullptr, state), 0);
}

} // namespace
} // namespace tavdiravu
