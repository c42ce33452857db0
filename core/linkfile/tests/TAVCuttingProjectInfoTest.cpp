// The YLK link file: the common sections, the records of the cutting modes, and the helpers the
// strategies share.
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "math/TPMCLPath.h"
#include "LinkFileTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <regex>
#include <stdexcept>

using linkfiletest::lines;
using linkfiletest::readText;
using linkfiletest::ScratchFolder;
using linkfiletest::writeText;

namespace {

// A minimal link file around one CONDITION section body.
std::string fileWithCondition(const std::string& conditionItems)
{
    // ENDSECTION is appended directly, so the last item passed in must bring its own line end. The
    // tool diameter of 6 is what a record reads when the test adds no other.
    return "HEADER\n  MODEL         target.mdl\nENDHEADER\n\n"
           "SECTION TOOL\n   TOOL_DIAM                    6.000000\nENDSECTION\n\n"
           "SECTION CONDITION\n" +
           conditionItems + "ENDSECTION\n";
}

// Fills a record without writing it. The two paths hold blanks, so a value cut at a blank would
// show up in the comparisons.
TAVCalcFixedCycleCLCPInfo drillingRecord(const std::string& ylk)
{
    TAVCalcFixedCycleCLCPInfo record(ylk.c_str());
    record.SetYCLFileName("/tmp/a folder/drill.ycl");
    record.SetProcessName("drill 1");
    record.SetTargetMdlName("/tmp/a folder/target model.mdl");
    record.SetToolDia(3.5);
    record.SetToolConerR(0.25);
    record.SetSpindle(12000);
    // 450.5 and 120.25 are exact in binary, so their float values print as six decimals without a
    // rounding error.
    record.SetFeed(450.5f, 0);
    record.SetAppFeed(120.25f);
    record.SetCoolKind(2);
    record.SetTol(0.02);
    record.SetClearanceZ(12.5);
    record.SetFromPoint(1.5, -2.25, 30.0);
    record.SetTAVIndexCuttingAngle(-1.0);
    record.SetRHeight(2.0);
    record.SetDowelTime(0.5);
    record.SetShiftPitch(3.0);
    TPMHoleInfo hole;
    // Chosen because it does not survive single precision: the nearest float is 1234.56787109375,
    // which the file shows as 1234.567871.
    hole.SetPoint(1234.56789, -7.5, 0.0);
    hole.SetDia(3.5);
    hole.SetDepth(10.0);
    record.GetHoleList().push_back(hole);
    // The same object is changed and added again, so the second hole keeps the diameter of 3.5
    // while its point and depth differ.
    hole.SetPoint(20.0, 30.0, -1.0);
    hole.SetDepth(4.0);
    record.GetHoleList().push_back(hole);
    return record;
}

// Sets a decimal-comma process locale for the test and restores "C" afterwards.
class CommaLocale {
public:
    // setlocale returns null when the system lacks the locale and then changes nothing, so ok
    // tells the test whether a decimal comma is really in force.
    CommaLocale() { ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok = false;
};

class LinkFileTest : public ::testing::Test {
protected:
    // Just a name: no file exists there until a test writes one, which the tests of failing reads
    // and writes rely on.
    std::string ylk() const { return folder.file("process001.ylk"); }
    ScratchFolder folder;
};

TEST_F(LinkFileTest, DrillingRecordRoundTripsUnderADecimalCommaLocale)
{
    // Stays in scope to the end of the test, so both the writing and the reading below run with a
    // decimal comma.
    CommaLocale locale;
    // With the C locale still active the period checks would pass without proving anything, so a
    // missing locale fails the test.
    ASSERT_TRUE(locale.ok) << "the de_DE.UTF-8 locale is missing (Debian package locales-all)";

    TAVCalcFixedCycleCLCPInfo written = drillingRecord(ylk());
    ASSERT_TRUE(written.WriteYLK());
    const std::string text = readText(ylk());

    // Every number has a period, whatever the locale says.
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9],[0-9]"))) << text;
    const auto fileLines = lines(text);
    // Whole lines are compared, so the padding between key and value is part of the check.
    EXPECT_NE(std::find(fileLines.begin(), fileLines.end(), "   HOLE_POS_X                   1234.567871"),
              fileLines.end());
    EXPECT_NE(std::find(fileLines.begin(), fileLines.end(), "   TOOL_FEED_RATE               450.500000"),
              fileLines.end());
    // The file ends with the holes, without an empty line after them.
    ASSERT_GE(fileLines.size(), 2u);
    EXPECT_EQ(fileLines.back(), "ENDSECTION");
    // lines() cannot tell whether the last line has a line end, so the raw text is checked as
    // well: ENDSECTION with a line end on both sides makes 12 characters.
    EXPECT_EQ(text.substr(text.size() - 12), "\nENDSECTION\n");
    // Has to come before the order check: npos is larger than any position, so a missing section
    // would pass that one.
    EXPECT_NE(text.find("SECTION FEATUREINFO"), std::string::npos);
    EXPECT_GT(text.find("SECTION FEATUREINFO"), text.find("SECTION OPTIMIZE"));

    // A second record, so that no value left in the written one can satisfy the checks.
    TAVCalcFixedCycleCLCPInfo read(ylk().c_str());
    ASSERT_TRUE(read.ReadYLK());
    EXPECT_EQ(read.GetCuttingMode(), TAV_CUTTING_FIXED_CYCLE);
    EXPECT_EQ(read.GetYCLFileName(), "/tmp/a folder/drill.ycl");
    EXPECT_EQ(read.GetTargetMdlName(), "/tmp/a folder/target model.mdl");
    EXPECT_DOUBLE_EQ(read.GetToolDia(), 3.5);
    EXPECT_DOUBLE_EQ(read.GetToolConerR(), 0.25);
    EXPECT_EQ(read.GetMainSpindle(), 12000);
    float feed = 0.0f;
    int unit = -1;
    read.GetMainFeed(feed, unit);
    EXPECT_FLOAT_EQ(feed, 450.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(read.GetAppFeed()), 120.25f);
    EXPECT_DOUBLE_EQ(read.GetClearanceZ(), 12.5);
    EXPECT_DOUBLE_EQ(read.GetFromPoint().x, 1.5);
    EXPECT_DOUBLE_EQ(read.GetFromPoint().y, -2.25);
    EXPECT_DOUBLE_EQ(read.GetFromPoint().z, 30.0);
    EXPECT_DOUBLE_EQ(read.GetRHeight(), 2.0);
    EXPECT_DOUBLE_EQ(read.GetDowelTime(), 0.5);
    EXPECT_DOUBLE_EQ(read.GetShiftPitch(), 3.0);
    // The tolerance given to SetTol comes back here by way of the CUT_RUREZIION item.
    EXPECT_DOUBLE_EQ(read.GetReadRureziion(), 0.02);
    int codes[4];
    read.GetToolCode(codes[0], codes[1], codes[2], codes[3]);
    EXPECT_EQ(codes[0], 1);
    ASSERT_EQ(read.GetHoleList().size(), 2u);
    // The expected value is the six-decimal text of the file and not the 1234.56789 that was set.
    EXPECT_DOUBLE_EQ(read.GetHoleList()[0].GetPoint().x, 1234.567871);
    EXPECT_DOUBLE_EQ(read.GetHoleList()[0].GetDepth(), 10.0);
    // Values that the second hole does not repeat carry over.
    EXPECT_DOUBLE_EQ(read.GetHoleList()[1].GetPoint().z, -1.0);
    EXPECT_DOUBLE_EQ(read.GetHoleList()[1].GetDia(), 3.5);
}

TEST_F(LinkFileTest, CommonSectionsHaveTheirFixedLayout)
{
    TAVCalcFixedCycleCLCPInfo record = drillingRecord(ylk());
    ASSERT_TRUE(record.WriteYLK());
    const auto fileLines = lines(readText(ylk()));
    // The fixed indices below reach up to 12, so a short file has to stop the test here before
    // they are used.
    ASSERT_GT(fileLines.size(), 60u);
    EXPECT_EQ(fileLines[0], "HEADER");
    // The date changes from day to day, so its shape is checked and not its value.
    EXPECT_TRUE(std::regex_match(fileLines[1], std::regex("  DATE          [0-9]{4}/[0-9]{2}/[0-9]{2}")))
        << fileLines[1];
    EXPECT_EQ(fileLines[2], "  VERSION       2.1");
    EXPECT_EQ(fileLines[5], "  PROFILE_NAME  drill 1");
    EXPECT_EQ(fileLines[6], "  MODEL         /tmp/a folder/target model.mdl");
    EXPECT_EQ(fileLines[7], "ENDHEADER");
    EXPECT_EQ(fileLines[8], "");
    EXPECT_EQ(fileLines[9], "SECTION ATRIB 3");
    EXPECT_EQ(fileLines[12], "    COLOR        0 0 0");
    // Each run must appear as an unbroken stretch of lines, so the order of the items and the
    // blank lines count too: one follows CONDITION and PRECISION, none stands between OPTIMIZE and
    // FEATUREINFO. Some setters and keys differ in name: SetAppFeed ends up in CUT_Z_RATE and
    // SetFromPoint in CAM_TOOL_X, CAM_TOOL_Y and CAM_TOOL_Z.
    const std::vector<std::string> expectedRuns[] = {
        {"SECTION CUTENTITY", "   CUTMODE                      3060", "    PURAL CUT_ORIGIN",
         "    1.000000 0.000000 0.000000 0.000000", "    0.000000 1.000000 0.000000 0.000000",
         "    0.000000 0.000000 1.000000 0.000000", "    0.000000 0.000000 0.000000 1.000000", "    ENDPURAL",
         "   WORK_ORIGIN                  TOP", "ENDSECTION", ""},
        {"SECTION CONDITION",
         "   YCLFILE_NAME                 \"/tmp/a folder/drill.ycl\"",
         "   CUTTING_MODE                 4",
         "   TAV_INDEX_ANGLE              -1.000000",
         "   CAM_CLEARANCE_Z              12.500000",
         "   CAM_TOOL_X                   1.500000",
         "   CAM_TOOL_Y                   -2.250000",
         "   CAM_TOOL_Z                   30.000000",
         "   CUT_Z_RATE                   120.250000",
         "   CUT_SHIFT_PITCH              3.000000",
         "   CUT_R_HEIGHT                 2.000000",
         "   CUT_DOWEL_TIME               0.500000",
         "ENDSECTION",
         "",
         "SECTION PRECISION",
         "   CUT_POL_TEXTURE              0.010000",
         "   CUT_RUREZIION                0.020000",
         "ENDSECTION",
         "",
         "SECTION OPTIMIZE",
         "   OPT_TOOL_CL_INFO             1f",
         "   OPT_TOOL_DIAM                3.500000",
         "   OPT_TOOL_RADI                0.250000",
         "ENDSECTION",
         "SECTION FEATUREINFO"},
    };
    for (const auto& run : expectedRuns) {
        SCOPED_TRACE(run.front());
        auto start = std::find(fileLines.begin(), fileLines.end(), run.front());
        ASSERT_NE(start, fileLines.end());
        // Guards the range built in the next line, which would run past the end of the file's
        // lines if the section were cut short.
        ASSERT_LE(run.size(), static_cast<std::size_t>(fileLines.end() - start));
        EXPECT_EQ(std::vector<std::string>(start, start + static_cast<long>(run.size())), run);
    }
}

TEST_F(LinkFileTest, WriteFailsWithoutNameWithoutConditionOrWithoutHoles)
{
    TAVCuttingProjectInfo unnamed;
    EXPECT_FALSE(unnamed.WriteYLK());

    // This one has a file name, so the refusal comes from the plain record having no condition
    // part to write.
    TAVCuttingProjectInfo plain(ylk().c_str());
    EXPECT_FALSE(plain.WriteYLK());
    EXPECT_FALSE(std::filesystem::exists(ylk()));

    // The name and the cutting mode are there, but a drilling record with an empty hole list is
    // refused too.
    TAVCalcFixedCycleCLCPInfo noHoles(ylk().c_str());
    EXPECT_FALSE(noHoles.WriteYLK());
    EXPECT_FALSE(std::filesystem::exists(ylk()));
    // Looks at the whole folder, so a partly written file under another name would be noticed as
    // well.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LinkFileTest, TaperedToolIsWrittenAndReadBack)
{
    TAVCalcFixedCycleCLCPInfo record = drillingRecord(ylk());
    // Bottom diameter 1, top diameter 3, half angle 10 degrees.
    record.SetToolTaper(1.0, 3.0, 10.0, true);
    ASSERT_TRUE(record.WriteYLK());
    const std::string text = readText(ylk());
    EXPECT_NE(text.find("   TOOL_TAPER_ANG               10.000000\n"), std::string::npos);
    EXPECT_NE(text.find("   TOOL_TAPER_DIAM              3.000000\n"), std::string::npos);
    EXPECT_NE(text.find("   TOOL_TAPER_BOTTOM_DIAM       1.000000\n"), std::string::npos);
    EXPECT_NE(text.find("   OPT_TOOL_DIAM                1.000000\n"), std::string::npos);

    TAVCalcFixedCycleCLCPInfo read(ylk().c_str());
    ASSERT_TRUE(read.ReadYLK());
    EXPECT_TRUE(read.IsTipTaper());
    EXPECT_DOUBLE_EQ(read.GetToolDia(), 3.0);
    EXPECT_DOUBLE_EQ(read.GetToolConerR(), 0.0);
    EXPECT_NEAR(read.GetToolTaper().lowerRad, 0.5, 1e-9);
}

TEST_F(LinkFileTest, ToolAndPrecisionValuesAreCleanedOnReading)
{
    struct Case {
        const char* tool;
        const char* rureziion;
        int spindle;
        float feed;
        double readRureziion;
        double toolDia;
    };
    // Row by row: negative speed and feed become 0, and a precision of 0.001 is read as 0.003
    // while 0.002 stays. Without the two items the spindle is -1 and the feed 0. A precision that
    // is no number gives 0. A taper angle of 0 leaves the diameter at 6, an angle of 15 replaces
    // it by the upper diameter of 9.
    const Case cases[] = {
        {"   TOOL_ROTATION_RATE -100\n   TOOL_FEED_RATE -5\n", "0.001000", 0, 0.0f, 0.003, 6.0},
        {"   TOOL_ROTATION_RATE 8000\n   TOOL_FEED_RATE 300.5\n", "0.002000", 8000, 300.5f, 0.002, 6.0},
        {"   TOOL_TAPER_ANG 0\n   TOOL_TAPER_DIAM 9\n   TOOL_TAPER_BOTTOM_DIAM 1\n", "abc", -1, 0.0f, 0.0, 6.0},
        {"   TOOL_TAPER_ANG 15\n   TOOL_TAPER_DIAM 9\n   TOOL_TAPER_BOTTOM_DIAM 1\n", "0.01", -1, 0.0f, 0.01, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // The COMMENT section repeats TOOL_DIAM with 99. The expected diameters of 6 and 9 show
        // that a key counts only inside its own section. The text mixes both kinds of line end on
        // purpose of the same check: either must be accepted.
        writeText(ylk(), std::string("SECTION TOOL\r\n   TOOL_DIAM 6.0\r\n") + c.tool +
                             "ENDSECTION\r\n# a comment\r\nSECTION COMMENT\r\n   TOOL_DIAM 99\r\n"
                             "ENDSECTION\r\nSECTION PRECISION\r\n   CUT_RUREZIION " +
                             c.rureziion + "\r\nENDSECTION\r\n");
        TAVCuttingProjectInfo record(ylk().c_str());
        ASSERT_TRUE(record.ReadYLK());
        EXPECT_EQ(record.GetMainSpindle(), c.spindle);
        // Starts at a value that no row expects, so GetMainFeed has to store one.
        float feed = -1.0f;
        int unit = 0;
        record.GetMainFeed(feed, unit);
        EXPECT_FLOAT_EQ(feed, c.feed);
        EXPECT_DOUBLE_EQ(record.GetReadRureziion(), c.readRureziion);
        EXPECT_DOUBLE_EQ(record.GetToolDia(), c.toolDia);
    }
}

TEST_F(LinkFileTest, ReadingFailsForMissingFileAndLongLines)
{
    TAVCuttingProjectInfo unnamed;
    EXPECT_FALSE(unnamed.ReadYLK());
    TAVCuttingProjectInfo missing(ylk().c_str());
    EXPECT_FALSE(missing.ReadYLK());

    // The valid mode item before the long line does not save the file: a read error makes the
    // whole ReadYLK call fail.
    writeText(ylk(), fileWithCondition("   CUTTING_MODE 4\n   X " + std::string(300, '9') + "\n"));
    TAVCuttingProjectInfo longLine(ylk().c_str());
    EXPECT_FALSE(longLine.ReadYLK());
}

TEST_F(LinkFileTest, CuttingModeComesFromTheFirstConditionSection)
{
    // Created before the file exists and used for two different files: the name is fixed here, the
    // content is read anew by each ReadCuttingMode call.
    TAVCuttingProjectInfo record(ylk().c_str());
    writeText(ylk(), fileWithCondition("   CUT_STOCK 0.5\n"));
    // A file without the item is still a successful read. Callers have to look at the mode itself,
    // which is then TAV_CUTTING_NONE.
    ASSERT_TRUE(record.ReadCuttingMode());
    EXPECT_EQ(record.GetCuttingMode(), TAV_CUTTING_NONE);

    // The two sections disagree, 4 against 3. The result must be the fixed cycle, mode 4, so the
    // later section may not overwrite the first.
    writeText(ylk(), fileWithCondition("   CUTTING_MODE                 4\n") +
                         "SECTION CONDITION\n   CUTTING_MODE 3\nENDSECTION\n");
    ASSERT_TRUE(record.ReadCuttingMode());
    EXPECT_EQ(record.GetCuttingMode(), TAV_CUTTING_FIXED_CYCLE);
}

TEST_F(LinkFileTest, IndexAngleTurnsThePathAboutXOnlyWhenPositive)
{
    struct Case {
        const char* angle;
        bool rotated;
    };
    const Case cases[] = {{"0.0", false}, {"-1.0", false}, {"90.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        writeText(ylk(), fileWithCondition(std::string("   TAV_INDEX_ANGLE ") + c.angle + "\n"));
        TAVCalcFixedCycleCLCPInfo record(ylk().c_str());
        ASSERT_TRUE(record.ReadYLK());
        // Compares two flags: the matrix has to be the unit matrix exactly in the rows that do not
        // turn the path. Zero and negative angles both count as no turn.
        EXPECT_EQ(record.GetTrsfMatrix().IsEqualUnit(), !c.rotated);
        if (c.rotated) {
            // A rotation of -90 degrees about X takes +Y to -Z.
            TPMVec3D y(0.0, 1.0, 0.0);
            record.GetTrsfMatrix().TransformVec(y);
            // The file's angle is applied with its sign reversed: for 90, z becomes sin(-90) = -1
            // and y becomes cos(-90) = 0. The cosine is not exactly 0 in floating point, hence the
            // tolerance.
            EXPECT_NEAR(y.z, -1.0, 1e-12);
            EXPECT_NEAR(y.y, 0.0, 1e-12);
        }
    }
}

TEST_F(LinkFileTest, QuotedYclNameLosesItsQuotes)
{
    struct Case {
        const char* value;
        const char* name;
    };
    // The quoted name holds blanks and must arrive as one value. A name without quotes passes
    // unchanged, and a lone quote leaves an empty name.
    const Case cases[] = {
        {"\"/tmp/my dir/out put.ycl\"", "/tmp/my dir/out put.ycl"}, {"plain.ycl", "plain.ycl"}, {"\"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeText(ylk(), fileWithCondition(std::string("   YCLFILE_NAME ") + c.value + "\n"));
        TAVCalcFixedCycleCLCPInfo record(ylk().c_str());
        ASSERT_TRUE(record.ReadYLK());
        EXPECT_EQ(record.GetYCLFileName(), c.name);
    }
}

TEST_F(LinkFileTest, ZLevelRecordWritesGrownWorkAreasAndReadsItsAreasBack)
{
    TAVZLScRoughingCPInfo written(ylk().c_str());
    // The two boxes have different limits on each side, so a value written for the wrong area or
    // axis does not match.
    written.AddCuttingBox(TPMBox3D(TPMVec3D(-10.0, -20.0, -5.0), TPMVec3D(10.0, 20.0, 0.0)));
    written.AddCuttingBox(TPMBox3D(TPMVec3D(1.5, 2.5, -1.0), TPMVec3D(3.5, 4.5, 0.0)));
    written.AddStartEndHeight(0.0, -5.0);
    written.AddStartEndHeight(-1.0, -2.0);
    written.SetCutXYRate(250.0);
    ASSERT_TRUE(written.WriteYLK());
    const std::string text = readText(ylk());
    EXPECT_NE(text.find("   CAM_AREA_COUNT               2\n"), std::string::npos);
    // The work area is the milling area grown by 2 on each side: -10 gives -12 for area 0, and 4.5
    // gives 6.5 for area 1. The milling area itself is written as it was set. The number between
    // key and value is the area's index, counted from 0.
    EXPECT_NE(text.find("   CAM_WORKAREA_MINX            0   -12.000000\n"), std::string::npos);
    EXPECT_NE(text.find("   CAM_WORKAREA_MAXY            1   6.500000\n"), std::string::npos);
    EXPECT_NE(text.find("   CAM_MILLINGAREA_MINX         1   1.500000\n"), std::string::npos);
    EXPECT_NE(text.find("   CAM_Z_END                    0   -5.000000\n"), std::string::npos);
    EXPECT_NE(text.find("SECTION APPROAH\n   APP_Z_FLAG                   1\n"), std::string::npos);
    EXPECT_NE(text.find("   CON_XY_RATE                  250.000000\n"), std::string::npos);

    TAVZLScRoughingCPInfo read(ylk().c_str());
    ASSERT_TRUE(read.ReadYLK());
    ASSERT_EQ(read.GetCuttingBoxCount(), 2);
    TPMBox3D box;
    ASSERT_TRUE(read.GetCuttingBox(1, box));
    EXPECT_DOUBLE_EQ(box.min.x, 1.5);
    EXPECT_DOUBLE_EQ(box.max.y, 4.5);
    // The box was added with a lower z of -1, which does not come back: after reading, the depth
    // of an area is found in its start and end heights.
    EXPECT_DOUBLE_EQ(box.min.z, 0.0);
    EXPECT_DOUBLE_EQ(read.GetStartHeight(1), -1.0);
    EXPECT_DOUBLE_EQ(read.GetEndHeight(0), -5.0);
    // Height and box lookups treat a bad index differently: a height gives 0.0, which is also a
    // possible height, while a box gives false.
    EXPECT_DOUBLE_EQ(read.GetStartHeight(5), 0.0);
    EXPECT_FALSE(read.GetCuttingBox(-1, box));
    EXPECT_FALSE(read.GetCuttingBox(2, box));
    TPMBox3D total;
    read.GetTotalCuttingBox(total);
    // The total spans both areas, so its lower y is the smaller of -20 and 2.5.
    EXPECT_DOUBLE_EQ(total.min.y, -20.0);
}

TEST_F(LinkFileTest, AreaIndexOutsideTheAreasIsAnError)
{
    // With two areas the indices are 0 and 1, so this is the highest one that is accepted.
    writeText(ylk(), fileWithCondition("   CAM_AREA_COUNT 2\n   CAM_MILLINGAREA_MINX 1 -3.5\n"));
    TAVZLScRoughingCPInfo two(ylk().c_str());
    ASSERT_TRUE(two.ReadYLK());
    TPMBox3D box;
    ASSERT_TRUE(two.GetCuttingBox(1, box));
    EXPECT_DOUBLE_EQ(box.min.x, -3.5);

    struct Bad {
        const char* items;
        const char* why;
    };
    // The message names the item, the index and the count, with "area" in the singular for a count
    // of 1. Both ends of the range are covered, -1 as well as the count itself. The last row needs
    // no area item: the count alone is refused.
    const Bad bad[] = {
        {"   CAM_AREA_COUNT 1\n   CAM_MILLINGAREA_MINX 1 -3.5\n",
         "CAM_MILLINGAREA_MINX names area 1, but CAM_AREA_COUNT makes 1 area"},
        {"   CAM_AREA_COUNT 1\n   CAM_Z_START -1 2.0\n", "CAM_Z_START names area -1, but CAM_AREA_COUNT makes 1 area"},
        // A file that says it has no area and goes on to describe one.
        {"   CAM_AREA_COUNT 0\n   CAM_MILLINGAREA_MINX 0 -3.5\n",
         "CAM_MILLINGAREA_MINX names area 0, but CAM_AREA_COUNT makes 0 areas"},
        {"   CAM_AREA_COUNT 0\n   CAM_Z_END 0 -3.5\n", "CAM_Z_END names area 0, but CAM_AREA_COUNT makes 0 areas"},
        {"   CAM_AREA_COUNT 99999999\n", "CAM_AREA_COUNT larger than the link file can describe"},
    };
    // Takes any record type, temporaries included, so both kinds of record share the check.
    // Returning from ReadYLK is a failure whatever the result was: a bad index has to be reported
    // by the exception and not by false.
    const auto refusal = [&](auto&& record, const Bad& b) {
        SCOPED_TRACE(b.items);
        writeText(ylk(), fileWithCondition(b.items));
        try {
            static_cast<void>(record.ReadYLK());
            ADD_FAILURE() << "read without a word";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), b.why);
        }
    };
    for (const Bad& b : bad)
        refusal(TAVZLScRoughingCPInfo(ylk().c_str()), b);
    // The finishing record's areas alike.
    const Bad finishing[] = {
        {"   CAM_AREA_COUNT 0\n   FIN_MINX 0 -3.5\n", "FIN_MINX names area 0, but CAM_AREA_COUNT makes 0 areas"},
        {"   CAM_AREA_COUNT 2\n   FIN_DEPTH_TYPE 2 1\n",
         "FIN_DEPTH_TYPE names area 2, but CAM_AREA_COUNT makes 2 areas"},
    };
    for (const Bad& b : finishing)
        refusal(TAVCalcFinishCLCPInfo(ylk().c_str()), b);

    // Unlike an index without an area, a count of zero or below is no error: the file is read and
    // leaves no areas.
    writeText(ylk(), fileWithCondition("   CAM_AREA_COUNT 0\n   CAM_AREA_COUNT -4\n"));
    TAVZLScRoughingCPInfo none(ylk().c_str());
    // Added before the read, so the count of 0 below also shows that reading the area count drops
    // what the record held.
    none.AddStartEndHeight(1.0, 2.0);
    ASSERT_TRUE(none.ReadYLK());
    EXPECT_EQ(none.GetCuttingBoxCount(), 0);
    EXPECT_EQ(none.GetStartEndHeightCount(), 0);
    // With no box there is nothing to span, so the call throws instead of handing back an empty
    // box. Callers check the count first or catch the exception.
    EXPECT_THROW(none.GetTotalCuttingBox(box), std::out_of_range);
}

TEST_F(LinkFileTest, FinishingRecordRoundTrips)
{
    TAVCalcFinishCLCPInfo written(ylk().c_str());
    written.AddCuttingBox(TPMBox3D(TPMVec3D(0.0, 0.0, -3.0), TPMVec3D(40.0, 30.0, 0.0)));
    // The first argument is the depth type of the area. It is written as FIN_DEPTH_TYPE with the
    // area's index in front, here 0 and 2, and GetCutDepth returns it.
    written.AddStartEndHeight(2, 0.5, -3.0);
    written.SetCalcType(4);
    written.SetDirX(0.5);
    written.SetDivideAngle(45.0);
    written.SetCuttingWayConst(1);
    written.SetToolDiamRateColCheck(1.25);
    written.SetXYPitch(0.3);
    ASSERT_TRUE(written.WriteYLK());
    const std::string text = readText(ylk());
    EXPECT_NE(text.find("   FIN_DEPTH_TYPE               0   2\n"), std::string::npos);
    // SetCuttingWayConst is stored under this key, whose name does not resemble the setter's.
    EXPECT_NE(text.find("   CUT_UP_DOWN                  1\n"), std::string::npos);

    TAVCalcFinishCLCPInfo read(ylk().c_str());
    ASSERT_TRUE(read.ReadYLK());
    EXPECT_EQ(read.GetCuttingMode(), TAV_CUTTING_FINISH);
    EXPECT_EQ(read.GetCutDepth(0), 2);
    // An index outside the areas gives -1 here instead of an exception. The exceptions belong to
    // reading a file, not to the lookups.
    EXPECT_EQ(read.GetCutDepth(-1), -1);
    double start = 0.0, end = 0.0;
    ASSERT_TRUE(read.GetStartEndHeight(0, start, end));
    EXPECT_DOUBLE_EQ(start, 0.5);
    EXPECT_DOUBLE_EQ(end, -3.0);
    TPMBox3D box;
    ASSERT_TRUE(read.GetCuttingBox(0, box));
    EXPECT_DOUBLE_EQ(box.max.x, 40.0);
    EXPECT_EQ(read.GetCalcType(), 4);
    EXPECT_DOUBLE_EQ(read.GetDirX(), 0.5);
    EXPECT_DOUBLE_EQ(read.GetDivideAngle(), 45.0);
    EXPECT_EQ(read.GetCuttingWayConst(), 1);
    EXPECT_DOUBLE_EQ(read.GetToolDiamRateColCheck(), 1.25);
    // 0.3 has no exact binary form, but its text 0.300000 is parsed to the same double, so the
    // exact comparison holds.
    EXPECT_DOUBLE_EQ(read.GetXYPitch(), 0.3);
}

TEST_F(LinkFileTest, RotaryScanRecordRoundTrips)
{
    TAVCalc4AxisScanCPInfo written(ylk().c_str());
    // Selects the mode that is stored in the file; the record read back reports
    // TAV_CUTTING_4AXIS_ROUGH from it.
    written.SetRoughMode();
    written.SetStartAngle(-30.0);
    written.SetEndAngle(210.0);
    written.SetXMaxRange(55.5);
    written.SetCuttingDir(0);
    written.SetMgn(0.2);
    ASSERT_TRUE(written.WriteYLK());
    // The rotary record writes no such section, unlike the Z-level record, whose test looks for
    // it.
    EXPECT_EQ(readText(ylk()).find("SECTION APPROAH"), std::string::npos);

    TAVCalc4AxisScanCPInfo read(ylk().c_str());
    // Asked before ReadYLK, so the type comes from the record's class and not from the file.
    EXPECT_EQ(read.GetTAVCuttingType(), 2);
    ASSERT_TRUE(read.ReadYLK());
    EXPECT_EQ(read.GetCuttingMode(), TAV_CUTTING_4AXIS_ROUGH);
    EXPECT_DOUBLE_EQ(read.GetStartAngle(), -30.0);
    EXPECT_DOUBLE_EQ(read.GetEndAngle(), 210.0);
    EXPECT_DOUBLE_EQ(read.GetXMaxRange(), 55.5);
    EXPECT_EQ(read.GetCuttingDir(), 0);
    EXPECT_DOUBLE_EQ(read.GetMgn(), 0.2);
}

TEST(LinkFileHelpersTest, VerticalApproachLength)
{
    // The length does not simply follow the diameter: 3 and 4 both give 3, and it has grown to 5.2
    // at a diameter of 10.
    const std::pair<double, double> cases[] = {{3.0, 3.0}, {4.0, 3.0}, {10.0, 5.2}};
    for (const auto& [dia, length] : cases)
        EXPECT_DOUBLE_EQ(TAVCuttingProjectInfo::GetVerticalApprochG01Length(dia), length) << dia;
}

TEST(LinkFileHelpersTest, LineElementFeedsFollowTheCode)
{
    TPMCLPath path;
    path.SetFeed(600.0f, 1);
    path.SetSpindle(9000);
    const TPMVec3D a(0.0, 0.0, 5.0), b(0.0, 0.0, 0.0);
    // Code 410 without an approach feed takes half of the path's feed: 600 gives 300.
    TAVCuttingProjectInfo::SetClPathLineElement(path, a, b, 410, 0.0);
    // Code 550 keeps the full feed of 600 and stores the last argument as the dwell time.
    TAVCuttingProjectInfo::SetClPathLineElement(path, a, b, 550, 0.5);
    // Code 451 gives an element with spindle 0, although the path's spindle is 9000.
    TAVCuttingProjectInfo::SetClPathLineElement(path, a, b, 451, 0.0);
    // Set between the elements on purpose: the same code 410 now yields 150, while the first
    // element keeps the 300 it was given.
    path.SetAppFeed(150.0f);
    TAVCuttingProjectInfo::SetClPathLineElement(path, a, b, 410, 0.0);
    ASSERT_EQ(path.GetSize(), 4);
    float feed = 0.0f;
    ASSERT_TRUE(path.GetElm(0).GetFeed(feed));
    EXPECT_FLOAT_EQ(feed, 300.0f);
    EXPECT_EQ(path.GetElm(0).GetSpindle(), 9000);
    // The path was set up with unit 1, yet the element reports 0, so the unit is not taken over
    // from the path.
    EXPECT_EQ(path.GetElm(0).GetUnitFeed(), 0);
    ASSERT_TRUE(path.GetElm(1).GetFeed(feed));
    EXPECT_FLOAT_EQ(feed, 600.0f);
    EXPECT_DOUBLE_EQ(path.GetElm(1).GetDwellTime(), 0.5);
    EXPECT_EQ(path.GetElm(2).GetSpindle(), 0);
    EXPECT_DOUBLE_EQ(path.GetElm(2).GetDwellTime(), 0.0);
    ASSERT_TRUE(path.GetElm(3).GetFeed(feed));
    EXPECT_FLOAT_EQ(feed, 150.0f);
    EXPECT_EQ(path.GetElm(1).GetPointNumber(), 2);
}

TEST(LinkFileHelpersTest, DeleteClFileRemovesOneMatch)
{
    ScratchFolder folder;
    writeText(folder.file("job001.ycl"), "x");
    writeText(folder.file("job002.ycl"), "x");
    writeText(folder.file("other.txt"), "x");
    EXPECT_FALSE(TAVCuttingProjectInfo::DeleteCLFile(""));
    EXPECT_FALSE(TAVCuttingProjectInfo::DeleteCLFile(folder.file("*.prn")));
    // The pattern fits job001 and job002, but one call deletes a single file. An empty name and a
    // pattern without a match return false.
    EXPECT_TRUE(TAVCuttingProjectInfo::DeleteCLFile(folder.file("job00?.ycl")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("job001.ycl")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("job002.ycl")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("other.txt")));
}

TEST(LinkFileHelpersTest, CopiesOwnTheirBoxes)
{
    TAVZLScRoughingCPInfo a;
    a.AddCuttingBox(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(1, 1, 1)));
    a.AddStartEndHeight(0.0, -1.0);
    // Copied while the source still has its box. Resetting the source afterwards must leave the
    // copy's counts at 1, which would fail if both shared one list.
    TAVZLScRoughingCPInfo b(a);
    a.ResetCuttingBox();
    EXPECT_EQ(b.GetCuttingBoxCount(), 1);
    EXPECT_EQ(b.GetStartEndHeightCount(), 1);
    // Two calls have to give the same address: there is one shared record, and what one user sets
    // in it the next one sees.
    EXPECT_EQ(&TAVZLScRoughingCPInfo::Instance(), &TAVZLScRoughingCPInfo::Instance());
}

} // namespace
