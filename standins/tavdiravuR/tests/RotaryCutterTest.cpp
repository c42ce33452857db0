// The fast rotary cutter against the plain one it replaced and against its own twin without the
// bounds that leave cells out, its independence of the number of workers, and a progress that
// moves inside one long move.
#include "standins/tavdiravuR/RotaryCutter.h"
#include "standins/tavdiravuR/RotaryCutterPlain.h"
#include "standins/tavdiravuR/tests/RotaryShell.h"

#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace {

/// A shell of radii 6 to 12 over x 0 to 20 at 0.2 mm, 3 degrees a row.
void makeShell(Op5Sol4& s)
{
    ASSERT_TRUE(rotary_test::fillShell(s, 100, 120, 0.2f, 6.0f, 12.0f));
}

/// One element winding `turns` times around the axis from x 2 to 18 at a tip distance that
/// waves between 7 and 11, a point every 2 degrees.
TPMCLPath spiral(double diameter, double corner, double turns)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(diameter);
    path.SetToolConerR(corner);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    const int points = int(turns * 180.0);
    for (int k = 0; k <= points; ++k) {
        const double t = double(k) / points;
        const double a = t * turns * 2.0 * std::numbers::pi;
        elm.AddPoint(2.0 + 16.0 * t, 9.0 + 2.0 * std::sin(3.0 * a + 1.0), a);
    }
    path.AddElm(elm);
    return path;
}

/// Passes along X at a few angles, each entered and left radially from outside the stock, one
/// dipping to the core so that cells empty.
TPMCLPath passes(double diameter, double corner)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(diameter);
    path.SetToolConerR(corner);
    for (const double deg : {0.0, 50.0, 100.0, 181.5, 270.0}) {
        const double a = deg * std::numbers::pi / 180.0;
        const double depth = deg == 270.0 ? 5.0 : 8.0 + deg / 100.0;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        elm.AddPoint(3.0, 14.0, a);
        elm.AddPoint(3.0, depth, a);
        elm.AddPoint(17.0, depth + 1.5, a);
        elm.AddPoint(17.0, 14.0, a);
        path.AddElm(elm);
    }
    return path;
}

TEST(RotaryCutter, CutsAsThePlainCutterDoes)
{
    struct Case {
        const char* name;
        TPMCLPath path;
    };
    const Case cases[] = {
        {"a ball winding round", spiral(3.0, 1.5, 2.0)},
        {"a flat end winding round", spiral(2.0, 0.0, 2.0)},
        {"a corner-radius end winding round", spiral(4.0, 0.5, 2.0)},
        {"a ball along X", passes(3.0, 1.5)},
        {"a flat end along X", passes(2.0, 0.0)},
        {"a corner-radius end along X", passes(4.0, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Op5Sol4 fast, plain;
        makeShell(fast);
        makeShell(plain);
        EXPECT_GT(cutRotarySolid(fast, c.path), 0);
        EXPECT_GT(cutRotarySolidPlain(plain, c.path), 0);
        // Both cutters place the tool at steps: the fast one at half a column of its tip's arc
        // (0.1 mm), the plain one at 0.1 mm of the path, each at its own places. Where the tool's
        // distance falls steeply while it turns, the rim of a flat end leaves a few hundredths
        // of a millimetre more or less between places, a quarter of a column at most. The plain
        // scan in turn steps over entries thinner than its 64 steps, such as a ray that grazes
        // the rim of a ball.
        constexpr double kCloseMm = 0.05;
        int cut = 0, far = 0, codeDiffers = 0;
        for (std::size_t i = 0; i < fast.top.size(); ++i) {
            if (plain.top[i] < 12.0f)
                ++cut;
            if (std::fabs(double(fast.top[i]) - plain.top[i]) > kCloseMm)
                ++far;
            if ((fast.code[i] == 0) != (plain.code[i] == 0))
                ++codeDiffers;
        }
        EXPECT_GT(cut, 500);
        EXPECT_LE(far, cut / 100) << "of " << cut << " cells cut";
        EXPECT_LE(codeDiffers, cut / 100);
    }
}

/// Levels around the axis from the stock's radius down, as a rotary roughing cuts them: a pass
/// along X at each angle step at each level, the angles running on over `turns` turns from
/// `startTurn` (negative: below 0).
TPMCLPath levels(double diameter, double corner, double startTurn, int turns, double from, double to)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(diameter);
    path.SetToolConerR(corner);
    int pass = 0;
    for (double h = from; h >= to; h -= 1.5) {
        for (int step = 0; step < 36 * turns; ++step, ++pass) {
            const double a = 2.0 * std::numbers::pi * (startTurn + step / 36.0);
            TPMCLPathElm elm;
            elm.SetElmMode(550);
            const bool back = pass % 2 == 1;
            elm.AddPoint(back ? 18.0 : 2.0, h + 0.7 * std::sin(3.0 * a), a);
            elm.AddPoint(back ? 2.0 : 18.0, h + 0.7 * std::sin(3.0 * a + 1.0), a);
            path.AddElm(elm);
        }
    }
    return path;
}

TEST(RotaryCutter, TheBoundsLeaveOutOnlyCellsTheToolCannotLower)
{
    // Each job cuts a full shell, then cuts on into what it left (uneven radii, empty cells),
    // with and without the bounds: the results must be the same to the bit.
    struct Case {
        const char* name;
        int rows;
        TPMCLPath first;
        TPMCLPath then;
        bool empties = true; // some cells are cut down to the core
    };
    const Case cases[] = {
        {"a ball: levels, then a spiral", 120, levels(3.0, 1.5, 0.0, 1, 11.0, 5.0), spiral(3.0, 1.5, 2.0)},
        {"a flat end: levels, then passes to the core", 120, levels(2.0, 0.0, 0.0, 1, 11.0, 6.5), passes(2.0, 0.0)},
        {"a corner radius: passes, then levels", 120, passes(4.0, 1.0), levels(4.0, 1.0, 0.0, 1, 10.0, 7.0)},
        {"angles many turns below and above 0", 120, levels(3.0, 1.5, -7.0, 2, 11.0, 8.0),
         levels(3.0, 1.5, 40.0, 2, 9.0, 5.0)},
        {"rows that fill no whole tile", 100, levels(3.0, 1.5, 0.0, 1, 11.0, 6.0), spiral(4.0, 0.5, 2.0)},
        {"fewer rows than a tile", 9, levels(3.0, 1.5, 0.0, 1, 11.0, 7.0), passes(3.0, 1.5)},
        {"one row: the tool reaches round to itself", 1, passes(3.0, 1.5), levels(3.0, 1.5, 0.0, 1, 9.0, 7.0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Op5Sol4 fast, plain;
        ASSERT_TRUE(rotary_test::fillShell(fast, 100, c.rows, 0.2f, 6.0f, 12.0f));
        ASSERT_TRUE(rotary_test::fillShell(plain, 100, c.rows, 0.2f, 6.0f, 12.0f));
        for (const TPMCLPath* path : {&c.first, &c.then}) {
            const long long changed = cutRotarySolid(fast, *path, {}, 3);
            EXPECT_EQ(changed, cutRotarySolidUnfiltered(plain, *path, 3));
            EXPECT_GT(changed, 0);
            EXPECT_EQ(fast.top, plain.top);
            EXPECT_EQ(fast.code, plain.code);
        }
        EXPECT_EQ(std::count(fast.code.begin(), fast.code.end(), 0) > 0, c.empties);
    }
}

TEST(RotaryCutter, TheResultIsTheSameOnAnyNumberOfWorkers)
{
    const TPMCLPath paths[] = {spiral(3.0, 1.5, 3.0), passes(4.0, 1.0)};
    for (const TPMCLPath& path : paths) {
        Op5Sol4 one;
        makeShell(one);
        const long long changedOne = cutRotarySolid(one, path, {}, 1);
        for (const int workers : {2, 7, 15, 200}) {
            SCOPED_TRACE(workers);
            Op5Sol4 many;
            makeShell(many);
            EXPECT_EQ(cutRotarySolid(many, path, {}, workers), changedOne);
            EXPECT_EQ(many.top, one.top);
            EXPECT_EQ(many.code, one.code);
        }
    }
}

TEST(RotaryCutter, TheProgressMovesInsideOneLongMove)
{
    // The whole spiral is one element: the progress must still move along it.
    const TPMCLPath path = spiral(3.0, 1.5, 400.0);
    Op5Sol4 solid;
    makeShell(solid);
    std::vector<int> heard;
    (void)cutRotarySolid(solid, path, [&](int done, int total) {
        EXPECT_EQ(total, 1000);
        heard.push_back(done);
    });
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0);
    EXPECT_EQ(heard.back(), 1000);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GE(std::set<int>(heard.begin(), heard.end()).size(), 5u);
}

TEST(RotaryCutter, NothingIsCutWithoutATool)
{
    TPMCLPath path = passes(0.0, 0.0);
    Op5Sol4 solid;
    makeShell(solid);
    EXPECT_EQ(cutRotarySolid(solid, path), 0);
    EXPECT_TRUE(std::all_of(solid.top.begin(), solid.top.end(), [](float r) { return r == 12.0f; }));
}

} // namespace
