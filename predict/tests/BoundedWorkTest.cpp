// Waits, long moves and repeated motion: the short cuts of the simulation against the run
// that takes none, a clock that outlasts 32 bits, and commands whose work is bounded.
#include "PredictTestSupport.h"

#include "predict/CAnnotatedCopy.h"

namespace predict::testing {
namespace {

struct StepByStepRun {
    explicit StepByStepRun(bool on) : saved(StepByStep) { StepByStep = on; }
    ~StepByStepRun() { StepByStep = saved; }
    bool saved;
};

RunResult predictWith(const std::string& text, bool stepByStep)
{
    StepByStepRun mode(stepByStep);
    return predictText(text);
}

// `replays`: the short cut leaves out moves, which the run that takes none makes.
void expectSameRun(const std::string& text, bool replays = false)
{
    SCOPED_TRACE(text);
    const RunResult fast = predictWith(text, false);
    const RunResult slow = predictWith(text, true);
    ASSERT_FALSE(slow.failed) << slow.error;
    EXPECT_FALSE(fast.failed) << fast.error;
    EXPECT_EQ(fast.total, slow.total);
    EXPECT_EQ(fast.clockMs, slow.clockMs);
    EXPECT_TRUE(fast.records == slow.records);
    EXPECT_EQ(fast.copy, slow.copy);
    if (replays) {
        EXPECT_LT(fast.moves.size(), slow.moves.size());
    }
}

// Tool changes, dwells and spindle waits, alone and overlapping queued motion, in both
// languages: every record and every byte of the copy as the pass-by-pass run gives them.
TEST(IdleStretches, GiveTheSameRunAsPassByPass)
{
    const char* programs[] = {
        "J3;",
        "PA;PD 1000,0;J2;PU 0,0;J5;PA 500,500;",
        "!RC 15;!MC 1;PD;PA 20000,0;!RC 0;PA 0,0;!MC 0;!DW 2500;PD 100,100;PA 200,200;",
        "VS 1;PD;PA 10000,0;J1;PA 0,0;W 40000;PA 3000,0;",
        "%\nS15000 M03\nG01 X10. F600.\nG04 P65000\nM06 T2\nS4500\nG00 X0\nM05\nG04 P1\n",
        "%\nT1 M06\nG00 X5.\nT2 M06\nG04 P20000\nS9000 M03\nG01 Y5. F100.\nM05\nT3 M06\n",
        "%\nS8000 M03\nG00 X50. Y20.\nG83 Z-6. R2. Q2. F300. K3\nG80\nG82 Z-3. R1. P1500 F200.\nG80\nM05\n",
        "%\nS4500 M03\nS15000\nG04 P3000\nS6000\nG04 P700\nG01 X1. F60.\n", // ramps during dwells
    };
    for (const char* text : programs)
        expectSameRun(text);
}

TEST(LongRuns, TheClockDoesNotWrapAfterFortyNineDays)
{
    // 499,995 mm of A travel at 6 per minute (0.1 mm/s): about 4,999,950 s.
    const RunResult r = predictText("%\nG1 A99999. F0.001\nG1 A-99999.\nG1 A99999.\n");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_GT(r.total, 4'999'000u);
    EXPECT_LT(r.total, 5'001'000u);
    for (std::size_t i = 1; i < r.records.size(); ++i)
        EXPECT_GE(r.records[i].seconds, r.records[i - 1].seconds);
    EXPECT_EQ(r.copy.substr(0, 42), CAnnotatedCopy::FormatHeader(r.total, r.copy.size()));
    // A copy of the copy reads its total back in full.
    const RunResult again = predictText(r.copy);
    ASSERT_FALSE(again.failed);
    EXPECT_EQ(again.total, r.total);
    const RunResult carried = predictText("(@QCL SET TOTALTIME=2000000000,0)PA;");
    ASSERT_FALSE(carried.failed);
    EXPECT_EQ(carried.total, 2'000'000'000u);
}

TEST(LongRuns, ATotalBeyondWhatAPredictionReportsFailsWithAMessage)
{
    // Each total is past the 2147483647 s (68 years) that the caller's int holds: it must fail
    // with its reason, with or without the copy, never pass as that largest int.
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        // Twenty million turns of a 20-mm circle at 0.1 mm/s: about 1.3e10 s.
        {"circles", "PA 1000,0;VS 0;PD;AA 0,0,7.2E9;"},
        // A hole 100 m deep in pecks of a micrometre: some 1e8 pecks, each back up to R.
        {"pecks", "%\nG90 G83 X0 Y0 Z-99999. R1. Q0.001 F600.\nG80\n"},
        {"carried in the file", "(@QCL SET TOTALTIME=5000000000,0)PA;"},
        {"carried past the header", "(@QCL SET TOTALTIME=99999999999,0)PA;"},
    };
    for (const Case& c : cases) {
        for (const bool wantCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (wantCopy ? " with the copy" : " without the copy"));
            ::testing::internal::CaptureStderr();
            const RunResult r = predictText(c.text, wantCopy);
            const std::string message = ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(r.failed);
            EXPECT_FALSE(r.copyExists);
            EXPECT_NE(r.failure.find("s is longer than the 2147483647 s a prediction can report"), std::string::npos)
                << r.failure;
            EXPECT_EQ(message, "") << "the library reports through FailureText, not standard error";
        }
    }
}

// Increments carry the rotary axis out to 2.1e9 thousandths of a degree, where no single word
// reaches; the move back travels 2.2e9, more than 32 bits hold, and is timed in full, as the
// same travel in two pieces is.
TEST(LongRuns, TravelAcrossTheWholeRangeIsTimedInFull)
{
    std::string out = "%\nG91 F600.\n";
    for (int i = 0; i < 21; ++i)
        out += "G1 A99999.\n";
    const RunResult outward = predictText(out);
    const RunResult whole = predictText(out + "G90 G1 A-99999.\n");
    const RunResult pieces = predictText(out + "G90 G1 A0.\nG1 A-99999.\n");
    ASSERT_FALSE(whole.failed) << whole.error;
    ASSERT_FALSE(pieces.failed) << pieces.error;
    ASSERT_GT(pieces.total, outward.total);
    const double back = static_cast<double>(pieces.total - outward.total);
    EXPECT_NEAR(static_cast<double>(whole.total) - static_cast<double>(outward.total), back, 0.001 * back);
}

// Arcs of many turns and drilling cycles repeated in place: replayed after a few turns or
// holes, to the same result as moving through all of them.
TEST(RepeatedMotion, GivesTheSameRunAsMovingThroughEveryRepeat)
{
    const char* programs[] = {
        "PA 2000,0;VS 20;PD;AA 0,0,1800;PU;",
        "PA 0,50000;!RC 8000;!MC 1;VS 5;PD;AA 0,0,-2000,3;PA 0,0;",
        "PA 300,0;PD;AA 0,0,3600,30;",
        "%\nS6000 M03\nG90 G00 X20. Y20.\nG99 G83 Z-10. R1. Q0.5 F400. K40\nG80\nG00 Z0\n",
        "%\nG98 G81 Z-3. R-1. F200. K25\nG89 Z-2. R0 P700 F100. K12\nG80\n",
    };
    for (const char* text : programs)
        expectSameRun(text, /*replays=*/true);
}

TEST(RepeatedMotion, HolesThatLeaveTheTravelAreNotTimedAsDrilled)
{
    // Fifteen holes 10 mm apart from x = 300 mm: the travel ends at 400 mm, so the last five
    // are cut off and cost next to nothing, while each hole inside takes its 9800 pecks.
    const std::string row = "%\nG00 X300. Z-1.\nG91 G83 X10. Z-50. R-1. Q0.005 K15 F3000.\nG80\n";
    const RunResult fast = predictWith(row, false);
    const RunResult slow = predictWith(row, true);
    ASSERT_FALSE(fast.failed) << fast.error;
    ASSERT_FALSE(slow.failed) << slow.error;
    EXPECT_NEAR(static_cast<double>(fast.total), static_cast<double>(slow.total), 0.0005 * slow.total);
    EXPECT_LT(fast.moves.size(), slow.moves.size());
}

TEST(RepeatedMotion, HugeSweepsAndPeckSeriesGiveTheMultipliedTotals)
{
    // 1e11 degrees (99,999,997,952 in single precision) of a 10-mm circle: 277,777,772 turns
    // and a bit, each as long as one more turn of a shorter arc adds.
    const RunResult ten = predictText("PA 1000,0;PD;AA 0,0,3600;");
    const RunResult eleven = predictText("PA 1000,0;PD;AA 0,0,3960;");
    const RunResult huge = predictText("PA 1000,0;PD;AA 0,0,1E11;");
    ASSERT_FALSE(huge.failed) << huge.failure;
    const double perTurn = static_cast<double>(eleven.clockMs - ten.clockMs);
    EXPECT_GT(perTurn, 0.0);
    EXPECT_NEAR(static_cast<double>(huge.total), perTurn * 277'777'772.0 / 1000.0, 0.0001 * huge.total);

    // 100,000 pecks of 1 micrometre: the pecks between the first and the last few are timed
    // from the measured ones, within a few seconds of moving through all of them.
    const std::string pecks = "%\nG83 Z-100. Q0.001 R0 K1 F600.\n";
    const RunResult fast = predictWith(pecks, false);
    const RunResult slow = predictWith(pecks, true);
    ASSERT_FALSE(fast.failed);
    ASSERT_FALSE(slow.failed);
    EXPECT_NEAR(static_cast<double>(fast.total), static_cast<double>(slow.total), 0.0005 * slow.total);

    // Beyond the travel limits every peck is clipped alike; holes in place repeat exactly.
    const RunResult one = predictText("%\nG83 Z-1000. Q0.01 R0 K1 F600.\n");
    const RunResult three = predictText("%\nG83 Z-1000. Q0.01 R0 K3 F600.\n");
    ASSERT_FALSE(three.failed);
    EXPECT_NEAR(static_cast<double>(three.total), 3.0 * static_cast<double>(one.total), 3.0);

    // 9999 holes of 17.7 million seconds each: 5600 years, too long to report.
    ::testing::internal::CaptureStderr();
    const RunResult all = predictText("%\nG83 Z-1000. Q0.001 R0 K9999 F600.\n");
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(all.failed);
    EXPECT_NE(all.failure.find("a prediction can report"), std::string::npos) << all.failure;
    EXPECT_EQ(message, "");
}

} // namespace
} // namespace predict::testing
