// The QCL-1 reader and command set, seen through the head's moves and the interpreter state.
#include "PredictTestSupport.h"

#include "predict/CPredictSpindleDriver.h"

namespace predict::testing {
namespace {

TEST(QCL1, ParametersAndLetters)
{
    struct Case {
        const char* program;
        int x;
        int y;
    };
    const Case cases[] = {
        {"PA 10.5,2.25;", 105, 22},         // one decimal of a command unit, the second dropped
        {"p a 100 , 200 ;", 1000, 2000},    // lower case, blanks around the comma
        {"PA\r\n100,\r\n200;", 1000, 2000}, // line ends inside the parameter list
        {"PR 100,0;PR 100,0;", 2000, 0},    // relative moves add up
        {"!IO 1000,0;PA 10,0;", 10100, 0},  // a user origin shifts every coordinate
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(tc.program);
        ASSERT_FALSE(r.failed) << r.error;
        ASSERT_FALSE(r.moves.empty());
        EXPECT_EQ(r.moves.back().target[kAxisX], tc.x);
        EXPECT_EQ(r.moves.back().target[kAxisY], tc.y);
    }
}

TEST(QCL1, Errors)
{
    struct Case {
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"1PA;", 1},
        {"XX;", 1},
        {"PA 100,200,300;", 2},
        {"PA 100,200", 2}, // the last number is the last byte of the file
        {"!ZE X1000X2000;", 2},
        {"!ZE X1000 Q;", 2},
        {"SP 7;", 3},
        {"PA 20000000,0;", 3},
        {"!IO 100;", 2},
        {"!RC -1;", 3},
        {"!PZ 10,0;", 3},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(tc.program);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, tc.error);
    }
}

TEST(QCL1, CommandsThatRunWithoutError)
{
    const char* programs[] = {
        "H\n",                 // single letter before a line end
        "! Z Z 100,100,-100;", // blank between '!' and the letters
        "(a comment (nested) here)PA 10,10;",
        "(@QCL SET JOBNAME=   my job)(@QCL UNKNOWN)(@QCX SET TOTALTIME=1,2)PA;",
        "!ZE X1000Y2000:X3000;",
        "AA 0,0,90;AR 100,0,-45,5;CI 500;",
        "IN;DF;VS 100;!VZ 10;!DW 100;!MC 0;!MC;!RC 15;!RC 0;!RC 8000;!NR;!OA;!OH;J6;",
        "@ -100,500;M 100,100;D 200,200;R 10,10;I 10,10;F 5;V 5;W 0;Z 10,10,-10;",
        "(@QCL SET TOTALTIME=5)PA;", // one number: not a total
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        const RunResult r = predictText(p);
        EXPECT_FALSE(r.failed) << r.error;
    }
}

TEST(QCL1, SpeedsAndSpindle)
{
    CPredictMachine* machine = nullptr;
    ASSERT_FALSE(predictText("VS 100;", true, &machine).failed);
    EXPECT_EQ(machine->interpreter().xySpeed(), 6000);
    ASSERT_FALSE(predictText("VS 40000;!VZ -5;", true, &machine).failed);
    EXPECT_EQ(machine->interpreter().xySpeed(), 32767 * 60);
    EXPECT_EQ(machine->interpreter().zSpeed(), 0);
    ASSERT_FALSE(predictText("VS 0E999;!VZ 1E999;", true, &machine).failed); // zero, and beyond float
    EXPECT_EQ(machine->interpreter().xySpeed(), 0);
    EXPECT_EQ(machine->interpreter().zSpeed(), 32767 * 60);
    ASSERT_FALSE(predictText("!RC 15;", true, &machine).failed);
    EXPECT_EQ(machine->head().tool().GetSpindle().setSpeed, 15000);
    ASSERT_FALSE(predictText("!RC 8000;", true, &machine).failed);
    EXPECT_EQ(machine->head().tool().GetSpindle().setSpeed, 8000);
}

TEST(QCL1, CircleEndsUpAtTheCentreWithThePenStateKept)
{
    CPredictMachine* machine = nullptr;
    const RunResult r = predictText("PA 1000,1000;CI 500;", true, &machine);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.moves.back().target[kAxisX], 10000);
    EXPECT_EQ(r.moves.back().target[kAxisY], 10000);
    EXPECT_FALSE(r.moves.back().cutting);
}

TEST(QCL1, ArcOfNinetyDegreesWithUnitChordIsNinetyParts)
{
    // Centre 10000 units to the left of the start: radius 10000, a chord angle of 1 degree.
    const RunResult r = predictText("PA 1000,0;PD;AA 0,0,90,1;");
    ASSERT_FALSE(r.failed) << r.error;
    int arcMoves = 0;
    for (const Move& m : r.moves)
        if (m.cutting)
            ++arcMoves;
    EXPECT_EQ(arcMoves, 1 + 90 + 1); // pen down, the 90 points (the first is the start), the end
    EXPECT_EQ(r.moves.back().target[kAxisX], 0);
    EXPECT_EQ(r.moves.back().target[kAxisY], 10000);
}

} // namespace
} // namespace predict::testing
