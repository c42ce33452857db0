// The NC-code interpreter's geometry, seen through the head's commanded moves, and its errors.
#include "PredictTestSupport.h"

#include <cmath>

namespace predict::testing {
namespace {

// Work Z0 is the top of the travel; these programs cut below it. Head X and Y equal work X and
// Y (no offsets), so targets read directly in micrometres.
std::vector<Move> cuts(const RunResult& r)
{
    std::vector<Move> out;
    for (const Move& m : r.moves)
        if (m.cutting)
            out.push_back(m);
    return out;
}

TEST(NCCode, IncrementalMovesAddUp)
{
    const RunResult r = predictText("%\nG91 G01 X10. F600.\nG01 X10.\nG90 G01\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].target[kAxisX], 10000);
    EXPECT_EQ(c[1].target[kAxisX], 20000);
}

TEST(NCCode, DecimalPointDecidesTheUnit)
{
    const RunResult r = predictText("%\nG01 X10 F600.\nG01 X10.\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].target[kAxisX], 10);
    EXPECT_EQ(c[1].target[kAxisX], 10000);
}

TEST(NCCode, ArcByRadiusPassesItsMidpoint)
{
    // Half circles of radius 5 mm from (0,0) to (10,0) in G17: clockwise over (5,5),
    // counter-clockwise under (5,-5). Every chord point lies on the circle around (5,0).
    struct Case {
        const char* program;
        int midY;
    };
    const Case cases[] = {{"%\nG17 G02 X10. Y0 R5. F600.\n", 5000}, {"%\nG17 G03 X10. Y0 R5. F600.\n", -5000}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(tc.program);
        ASSERT_FALSE(r.failed) << r.error;
        const auto c = cuts(r);
        ASSERT_GT(c.size(), 10u);
        bool passedMid = false;
        for (const Move& m : c) {
            const double d = std::hypot(m.target[kAxisX] - 5000.0, m.target[kAxisY]);
            EXPECT_NEAR(d, 5000.0, 2.0);
            if (std::abs(m.target[kAxisX] - 5000) <= 150 && std::abs(m.target[kAxisY] - tc.midY) <= 5)
                passedMid = true;
        }
        EXPECT_TRUE(passedMid);
        EXPECT_NEAR(c.back().target[kAxisX], 10000, 1);
        EXPECT_NEAR(c.back().target[kAxisY], 0, 1);
    }
}

TEST(NCCode, PositiveRadiusIsTheShorterArcInEveryPlane)
{
    // A quarter of a 10 mm circle in each plane, below the top of the travel: with R10. the arc
    // never gets farther from its start than the chord (14.1 mm), with R-10. it is the
    // three-quarter arc and reaches across the diameter (20 mm).
    struct Case {
        const char* program;
        double farthestMm;
    };
    const Case cases[] = {
        {"G17 G02 X10. Y10. R10.", 14.142},  {"G17 G03 X10. Y10. R10.", 14.142},  {"G17 G02 X10. Y10. R-10.", 20.0},
        {"G18 G02 X10. Z-40. R10.", 14.142}, {"G18 G03 X10. Z-40. R10.", 14.142}, {"G18 G03 X10. Z-40. R-10.", 20.0},
        {"G19 G02 Y10. Z-40. R10.", 14.142}, {"G19 G03 Y10. Z-40. R10.", 14.142}, {"G19 G02 Y10. Z-40. R-10.", 20.0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(std::string("%\nG00 Z-50.\n") + tc.program + " F600.\n");
        ASSERT_FALSE(r.failed) << r.error;
        double farthest = 0;
        for (const Move& m : cuts(r))
            farthest = std::max(farthest, std::hypot(m.target[kAxisX], m.target[kAxisY], m.target[kAxisZ] + 50000.0));
        EXPECT_NEAR(farthest / 1000.0, tc.farthestMm, 0.05);
    }
}

TEST(NCCode, FullCircleWhenTargetIsStart)
{
    const RunResult r = predictText("%\nG01 X10. F600.\nG02 I5.\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_GT(c.size(), 20u);
    double minX = 1e9;
    double maxX = -1e9;
    for (const Move& m : c) {
        minX = std::min(minX, static_cast<double>(m.target[kAxisX]));
        maxX = std::max(maxX, static_cast<double>(m.target[kAxisX]));
    }
    EXPECT_NEAR(maxX, 20000, 5);
    EXPECT_NEAR(c.back().target[kAxisX], 10000, 1);
}

TEST(NCCode, DrillCycleRepeatsHolesTenMillimetresApart)
{
    // G91 G81: increments of 10 mm per hole, bottom 5 mm below the start level, R 2 mm below.
    const RunResult r = predictText("%\nG00 Z-20.\nG91 G81 X10. Z-5. R-2. K3 F120.\nG80\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_EQ(c.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i].target[kAxisX], 10000 * (i + 1));
        EXPECT_EQ(c[i].target[kAxisZ], -25000);
    }
}

TEST(NCCode, PeckDrillingMakesTwoPecksThenTheFinalCut)
{
    // Depth 6 mm from R with Q 2 mm: an exact multiple, so two pecks and the final cut.
    const RunResult r = predictText("%\nG00 Z-10.\nG90 G83 X0 Y0 Z-18. R-12. Q2. F120.\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_EQ(c.size(), 3u);
    const int top = 0; // work Z0 is head Z0, the top of the travel
    EXPECT_EQ(c[0].target[kAxisZ], top - 14000);
    EXPECT_EQ(c[1].target[kAxisZ], top - 16000);
    EXPECT_EQ(c[2].target[kAxisZ], top - 18000);
}

TEST(NCCode, CycleBlockWithoutZMovesNothing)
{
    const RunResult r = predictText("%\nG00 Z-10.\nG91 G81 X10. Z-5. R-2. F120.\nX10. Y10.\n");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(cuts(r).size(), 1u);
}

TEST(NCCode, LowerCaseAddressesReadAsCapitals)
{
    const RunResult upper = predictText("%\nG91 G01 X10. Y5. F300.\nG00 Z-2.\nS2000 M03\nG04 P500\n");
    const RunResult lower = predictText("%\ng91 g01 x10. y5. f300.\ng00 z-2.\ns2000 m03\ng04 p500\n");
    ASSERT_FALSE(upper.failed) << upper.error;
    ASSERT_FALSE(lower.failed) << lower.failure;
    ASSERT_EQ(lower.moves.size(), upper.moves.size());
    ASSERT_FALSE(cuts(lower).empty());
    EXPECT_EQ(cuts(lower).back().target[kAxisX], 10000);
    EXPECT_EQ(lower.clockMs, upper.clockMs);
}

TEST(NCCode, FileFormsOfOtherProgramsReadAlike)
{
    const RunResult plain = predictText("%\nG01 X10. Y5. F300.\nG00 Z-2.\nG01 X0 Y0\n");
    ASSERT_FALSE(plain.failed) << plain.failure;
    const char* forms[] = {
        "%\r\nG01 X10. Y5. F300.\r\nG00 Z-2.\r\nG01 X0 Y0\r\n",                     // CR LF
        "%\nG01 X10. Y5. F300.\nG00 Z-2.\nG01 X0 Y0",                               // no end on the last line
        "%\nG01 X10. Y5. F300.\nG00 Z-2.\nG01 X0 Y0\n%\n",                          // tape end
        "%\n(POCKET 1 (ROUGH))\nG01 X10. Y5. F300. (ENTRY)\nG00 Z-2.\nG01 X0 Y0\n", // comments
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const RunResult r = predictText(form);
        ASSERT_FALSE(r.failed) << r.failure;
        EXPECT_EQ(r.moves.size(), plain.moves.size());
        EXPECT_EQ(r.clockMs, plain.clockMs);
    }
}

TEST(NCCode, ErrorsOfTheDialect)
{
    struct Case {
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"\n%\nG01 X1.\n", 1},                   // a blank line first: QCL-1, and '%' is no command
        {"%\nG01 1.\n", 8},                      // number without address
        {"%\nG01 X\n", 9},                       // address without number
        {"%\nN0 G01 X1.\n", 10},                 // N0
        {"%\nN123456789 G01 X1.\n", 10},         // nine digits
        {"%\nM03 M05\n", 10},                    // M-pair in one block
        {"%\nM06\n", 9},                         // tool change without T
        {"%\nM06 T7\n", 9},                      // T beyond the stocker
        {"%\nG04\n", 10},                        // dwell without X or P
        {"%\nS1.5\n", 10},                       // S with a point
        {"%\nG00 Z-10.\nG84 Z-15. R-12.\n", 10}, // tapping cycle: not on this machine
        {"%\nG83 Z-5. R-1. Q0\n", 10},           // peck depth below 1
        {"%\nG81 Z-5. K10000\n", 10},            // repeat count out of range
        {"%\nG91 G53 X1.\n", 10},                // machine coordinates need G90
        {"%\nG10 L3 P1 X1.\n", 10},              // only L2
        {"%\nX123456789.\n", 10},                // beyond eight digits
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(tc.program);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, tc.error);
    }
}

TEST(NCCode, AcceptedForms)
{
    const char* programs[] = {
        "%\nG01 X10. F300. /Y5.\n/G01 X99.\n",     // block skip
        "%\nG41 D1 G01 X10. F300.\nG40\n",         // compensation is accepted, without effect
        "%\nG10 L2 P1 X10. Y20.\nG54 G00 X0 Y0\n", // work offsets
        "%\nG28 X0 Y0\nG92 X5. Y5.\nG53 G00 Z0\n", // reference point, coordinate setting
        "%\nS40 M03\nS99\nS2000\nM05\nM06 T3\n",   // spindle codes, tool change
        "%\nG18 G02 X10. Z-10. R10. F300.\nG19 G03 Y10. Z0 J5. F300.\n",
        "(@QCL ENTER LANGUAGE=NCCODE)\nG01 X1. F300.\n",
        "PA;(@QCL ENTER LANGUAGE=NCCODE)\nG01 X1. F300.\n(@QCL ENTER LANGUAGE=QCL-1)PA 10,10;",
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        const RunResult r = predictText(p);
        EXPECT_FALSE(r.failed) << r.error;
    }
}

TEST(NCCode, WorkOffsetMovesTheOrigin)
{
    const RunResult r = predictText("%\nG10 L2 P1 X10. Y20.\nG54 G01 X0 Y0 F300.\n");
    ASSERT_FALSE(r.failed) << r.error;
    const auto c = cuts(r);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].target[kAxisX], 10000);
    EXPECT_EQ(c[0].target[kAxisY], 20000);
}

} // namespace
} // namespace predict::testing
