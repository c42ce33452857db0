// The correction parameter file: what loads, with which numbers, and which step lines read.
#include "machine/CorrectionParameters.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using machine::CorrectionParameters;

// Writes small parameter texts to files in a temporary folder, loads them for version 1.0 and
// checks the result code, the parsed numbers and the step lists. This section is the shared valid
// part that cases join to a [jig] header. Its 15.9 and its empty REPEAT are test data as well:
// NumbersAndDefaults expects 15 and the default 3 from them.
constexpr const char* kPin = "[detection_pin]\nDIAMETER=3000\nMOVE_SPEED=2000\nTOUCH_SPEED=100\n"
                             "RELEASE_SPEED=50\nRELEASE_LENGTH=15.9\nREPEAT=\n";

class CorrectionParametersTest : public testing::Test {
protected:
    std::string write(const std::string& text)
    {
        const auto file = folder.path() / ("p" + std::to_string(++count) + ".ini");
        // Binary mode keeps the \r\n of the mixed-case version case as written on every platform.
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load() opens it.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    platform::test::TempFolder folder;
    int count = 0;
};

TEST_F(CorrectionParametersTest, LoadResults)
{
    const struct {
        const char* name;
        std::string text;
        int result;
    } cases[] = {
        {"nominal", std::string("[jig]\nVERSION=1.0\nMACHINE=Cedar\n") + kPin, 0},
        {"version in any case", std::string("[JIG]\r\nversion=1.0\r\n") + kPin, 0},
        {"other version", std::string("[jig]\nVERSION=1.1\n") + kPin, 10},
        {"unknown key in jig", std::string("[jig]\nVERSION=1.0\nOWNER=x\n") + kPin, 9},
        {"jig line without =", std::string("[jig]\nVERSION=1.0\nCedar\n") + kPin, 9},
        {"no detection_pin", "[jig]\nVERSION=1.0\n", 9},
        {"unknown key in detection_pin", "[jig]\nVERSION=1.0\n[detection_pin]\nSPEED=1\n", 9},
        {"no jig", kPin, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectionParameters parameters;
        // A wrong version has its own result, 10; a missing section, an unknown key, a line
        // without = and an absent file all give 9.
        EXPECT_EQ(parameters.load(write(c.text), "1.0"), c.result);
    }
    CorrectionParameters missing;
    EXPECT_EQ(missing.load((folder.path() / "none.ini").string(), "1.0"), 9);
}

TEST_F(CorrectionParametersTest, NumbersAndDefaults)
{
    CorrectionParameters parameters;
    ASSERT_EQ(parameters.load(write(std::string("[jig]\nVERSION=1.0\n") + kPin), "1.0"), 0);
    EXPECT_EQ(parameters.probeDiameter, 3000);
    EXPECT_EQ(parameters.moveSpeedValue, 2000);
    EXPECT_EQ(parameters.touchSpeedValue, 100);
    EXPECT_EQ(parameters.releaseSpeedValue, 50);
    EXPECT_EQ(parameters.releaseLengthValue, 15) << "truncated";
    EXPECT_EQ(parameters.repeatCount, 3) << "empty keeps the default";

    // The same object is loaded again. Decimals are cut toward zero, so -2.5 becomes -2 and not
    // -3.
    ASSERT_EQ(parameters.load(write("[jig]\nVERSION=1.0\n[detection_pin]\nDIAMETER=12ab\nREPEAT=-2.5\n"), "1.0"), 0);
    EXPECT_EQ(parameters.probeDiameter, 12) << "a leading number, the rest ignored";
    EXPECT_EQ(parameters.repeatCount, -2);
    EXPECT_EQ(machine::leadingInt("x"), 0);
    EXPECT_EQ(machine::leadingDecimal("-7.9mm"), -7);
}

TEST_F(CorrectionParametersTest, StepSections)
{
    CorrectionParameters parameters;
    ASSERT_EQ(parameters.load(write(std::string("[jig]\nVERSION=1.0\n") + kPin +
                                    "[M1_X1]\nMOVE_ABSOLUTE=Z10\nscan_relative=x-5.5 y2 ; approach\nROTATE_SPINDLE=\n"
                                    "[bad_axis]\nSCAN_RELATIVE=X-5.5 Y;approach\n"
                                    "[comment_only]\n; nothing\n[no_equals]\nMOVE_ABSOLUTE Z10\n[empty]\n"),
                              "1.0"),
              0);
    // The section is written [M1_X1], so labels are matched in any case, as are the type and axis
    // letters of the second step.
    const auto steps = parameters.readSteps("m1_x1");
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].type, "MOVE_ABSOLUTE");
    EXPECT_EQ((*steps)[0].axes[2], "10");
    for (const int axis : {0, 1, 3, 4, 5, 6})
        EXPECT_TRUE((*steps)[0].axes[axis].empty()) << axis;
    EXPECT_EQ((*steps)[1].type, "SCAN_RELATIVE");
    EXPECT_EQ((*steps)[1].axes[0], "-5.5");
    EXPECT_EQ((*steps)[1].axes[1], "2");
    EXPECT_EQ((*steps)[2].type, "ROTATE_SPINDLE");
    // One bad word rejects the whole section: bad_axis has a valid X-5.5, but the Y without a
    // number leaves no steps at all.
    for (const char* label : {"bad_axis", "comment_only", "no_equals", "empty", "absent"}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(parameters.readSteps(label));
    }
}

} // namespace
