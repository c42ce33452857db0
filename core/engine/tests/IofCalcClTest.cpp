// The parameter block read from a link file and its ".add" companion: defaults, the tool check,
// the approach normalisation, the plural CUT_ORIGIN block, and the failure statuses.
#include "core/engine/IofCalcCl.h"

#include "core/engine/IofLinkFile.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using enginetest::writeFile;

struct Case {
    const char* name;
    std::string link;
    std::string add; // written as "<link>.add" when not empty
    int status;
    // Left null in rows that expect a failure, where only the status is compared.
    std::function<void(const IofCalcCl&)> check;
};

// The sizes are passed as text so that the file holds exactly the digits under test; formatting a
// double could round 2.99996 or 0.00005.
std::string tool(const char* diam, const char* radi)
{
    return std::string("SECTION TOOL\n TOOL_DIAM ") + diam + "\n TOOL_RADI " + radi + "\nENDSECTION\n";
}

int run(const Case& c, IofCalcCl& calc, const std::string& tag)
{
    const std::string path = writeFile(tag + ".ylk", c.link);
    // A companion file left from an earlier run would override values of this link file, so it is
    // removed before the optional new one is written.
    std::filesystem::remove(path + ".add");
    if (!c.add.empty())
        writeFile(tag + ".ylk.add", c.add);
    // The reader is handed over to calc; the test keeps no pointer to it and does not delete it.
    calc.SetLinkFile(new IofLinkFile(path.c_str()));
    return calc.SetCalcParam();
}

TEST(IofCalcClTest, LinkFileCases)
{
    // The key with its blanks takes 13 characters and the digits 250, so the line is 263 long
    // before its line break. Inside a section that is read, such a line ends the run with -3.
    const std::string longLine = " CAM_Z_START " + std::string(250, '1') + "\n";
    const Case cases[] = {
        {"no TOOL section keeps a ball of diameter 0", "SECTION PRECISION\nENDSECTION\n", "", 0,
         [](const IofCalcCl& c) {
             // The tool check is tied to the TOOL section: without one, diameter 0 is accepted,
             // while a section giving 0.05 fails with -7.
             EXPECT_EQ(c.m_toolShape, IofCalcCl::kBall);
             EXPECT_EQ(c.m_toolDiam, 0.0);
             EXPECT_EQ(c.m_toolRadi, 0.0);
             EXPECT_EQ(c.m_unit, "mm");
             EXPECT_EQ(c.m_toolOrigin.z, 100.0);
             EXPECT_EQ(c.m_conMaxLeng, 10000.0);
         }},
        {"R = D/2 within 1e-4 is a ball with R exactly D/2", tool("6", "2.99996"), "", 0,
         [](const IofCalcCl& c) {
             // 2.99996 is snapped to 3, but 2.99992 in a later row is refused. That fits a limit
             // of 1e-4 on the diameter: 2R is short of 6 by 0.00008 in the first case and by
             // 0.00016 in the second.
             EXPECT_EQ(c.m_toolShape, IofCalcCl::kBall);
             EXPECT_EQ(c.m_toolRadi, 3.0);
         }},
        {"tiny R is flat", tool("6", "0.00005"), "", 0,
         [](const IofCalcCl& c) {
             EXPECT_EQ(c.m_toolShape, IofCalcCl::kFlat);
             EXPECT_EQ(c.m_toolRadi, 0.0);
         }},
        {"corner radius just too large", tool("6", "2.99992"), "", -7, nullptr},
        {"diameter below 0.1", tool("0.05", "0"), "", -7, nullptr},
        {"corner radius tool raises start and clearance by R",
         tool("6", "1") + "SECTION CONDITION\n CAM_TOOL_Z 50\n CAM_CLEARANCE_Z 20\nENDSECTION\n", "", 0,
         [](const IofCalcCl& c) {
             EXPECT_EQ(c.m_toolShape, IofCalcCl::kRadius);
             // Both heights are stored one corner radius above the values in the file: 50 + 1 and
             // 20 + 1.
             EXPECT_EQ(c.m_toolOrigin.z, 51.0);
             EXPECT_EQ(c.m_clearanceZ, 21.0);
         }},
        {"horizontal approach method 1 with a tiny radius",
         "SECTION APPROAH\n APP_XY3_FLAG 1\n APP_XY3_METHOD4 1\n APP_XY3_RADI 0.01\n"
         " APP_XY3_RATE4 300\nENDSECTION\n",
         "", 0,
         [](const IofCalcCl& c) {
             // The APP_XY3 keys fill the same fields as the APP_XY keys of the next row. Method 1
             // keeps the approach on, and its radius of 0.01 is raised to 0.05.
             EXPECT_EQ(c.m_appXyFlag, 1);
             EXPECT_EQ(c.m_appXyRadi, 0.05);
             EXPECT_EQ(c.m_appXyRate, 300.0);
         }},
        {"horizontal approach method 2 is switched off",
         "SECTION APPROAH\n APP_XY_FLAG 1\n APP_XY_METHOD 2\n APP_XY_RADI 1\n APP_XY_LENG 2\n"
         " APP_XY_RATE 300\nENDSECTION\n",
         "", 0,
         [](const IofCalcCl& c) {
             // Switching the approach off also clears its radius, length and rate, so later code
             // cannot pick up values the file gave for it.
             EXPECT_EQ(c.m_appXyFlag, 0);
             EXPECT_EQ(c.m_appXyRadi, 0.0);
             EXPECT_EQ(c.m_appXyLeng, 0.0);
             EXPECT_EQ(c.m_appXyRate, 0.0);
         }},
        {"vertical approach flag 2 is off with its values",
         "SECTION APPROAH\n APP_Z_FLAG 2\n APP_Z_LENG1 5\n APP_Z_RATE1 100\n ESC_Z_FLAG 1\n"
         " ESC_Z_LENG 3\nENDSECTION\n",
         "", 0,
         [](const IofCalcCl& c) {
             // Only 1 counts as on here; the flag 2 becomes 0 and takes its length and rate with
             // it. The escape move has its own flag and keeps its length.
             EXPECT_EQ(c.m_appZFlag, 0);
             EXPECT_EQ(c.m_appZLeng1, 0.0);
             EXPECT_EQ(c.m_appZRate1, 0.0);
             EXPECT_EQ(c.m_escZFlag, 1);
             EXPECT_EQ(c.m_escZLeng, 3.0);
         }},
        {"CUT_ORIGIN of three lines replaces rows 0..2",
         "SECTION CUTENTITY\n CUTMODE 3060\n PURAL CUT_ORIGIN\n 1 2 3 4\n 5 6 7 8\n"
         " 9 10 11 12\n ENDPURAL\nENDSECTION\n",
         "", 0,
         [](const IofCalcCl& c) {
             EXPECT_EQ(c.m_cutMode, 3060);
             // Each line fills one row, so the third value of the second line, 7, lands in [1][2].
             // Row 3 is not in the file and stays 0 0 0 1. A line must give four values; the next
             // row, with three, fails with -5.
             EXPECT_EQ(c.m_cutOrigin[0][0], 1.0);
             EXPECT_EQ(c.m_cutOrigin[1][2], 7.0);
             EXPECT_EQ(c.m_cutOrigin[2][3], 12.0);
             EXPECT_EQ(c.m_cutOrigin[3][3], 1.0);
             EXPECT_EQ(c.m_cutOrigin[3][0], 0.0);
         }},
        {"CUT_ORIGIN line of three values",
         "SECTION CUTENTITY\n PURAL CUT_ORIGIN\n 1 2 3\n"
         " ENDPURAL\nENDSECTION\n",
         "", -5, nullptr},
        {"the .add value wins, other keys stay",
         tool("6", "3") + "SECTION CONDITION\n CUT_STOCK 0.5\n CAM_Z_END -4\nENDSECTION\n",
         "SECTION CONDITION\n CUT_STOCK 0.25\nENDSECTION\n", 0,
         [](const IofCalcCl& c) {
             // The companion is applied key by key: it replaces the stock, and the Z end it does
             // not mention keeps the link file's -4.
             EXPECT_EQ(c.m_stock, 0.25);
             EXPECT_EQ(c.m_zEnd, -4.0);
         }},
        {"a 256-character line in CONDITION", "SECTION CONDITION\n" + longLine + "ENDSECTION\n" + tool("6", "3"), "",
         -3, nullptr},
        {"an unknown section is passed over", "SECTION FEATURE POLYLINE 2\n 1 2 3\nENDSECTION\n" + tool("6", "3"), "",
         0, [](const IofCalcCl& c) { EXPECT_EQ(c.m_toolDiam, 6.0); }},
        {"header, quotes removed from MODEL, lenient numbers",
         "HEADER\n DATE 2026/12/18\n UNIT inch\n MODEL \"C:\\a b\\part.stl\"\nENDHEADER\n"
         "SECTION TOOL\n TOOL_DIAM 6\n TOOL_RADI 3\n TOOL_EDGE_NUM -2\n TOOL_NUMBER x\n"
         "ENDSECTION\nSECTION OPTIMIZE\n TOOL_EDGE_WIDTH 1\n TOOL_EDGE_LENG 10\n"
         " HOLD_CHUCK2_HEIGHT 7\n TOOL_TAPER_ORIGIN 5\nENDSECTION\n",
         "", 0,
         [](const IofCalcCl& c) {
             EXPECT_EQ(c.m_date, "2026/12/18");
             EXPECT_EQ(c.m_unit, "inch");
             // The quotes go, but the blank inside the path stays, so the value is not cut at the
             // first blank.
             EXPECT_EQ(c.m_model, "C:\\a b\\part.stl");
             // Bad numbers do not stop the run: a negative edge count and the non-numeric tool
             // number both become 0.
             EXPECT_EQ(c.m_edgeNum, 0);
             EXPECT_EQ(c.m_toolNumber, 0);
             // The inside diameter is the tool diameter less the edge width on both sides, 6 - 2 *
             // 1 = 4.
             EXPECT_EQ(c.m_insideDiam, 4.0);
             // Chucks are numbered from 1 in the file and from 0 in the array, so CHUCK2 is entry
             // 1.
             EXPECT_EQ(c.m_chucks[1].height, 7.0);
             EXPECT_EQ(c.m_taperOrigin, 0);
         }},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IofCalcCl calc;
        // The running number gives each row files of its own.
        EXPECT_EQ(run(c, calc, "calc" + std::to_string(i++)), c.status);
        // Calling an empty std::function throws, so rows without a check must be skipped.
        if (c.check)
            c.check(calc);
    }
}

TEST(IofCalcClTest, MissingReaderOrFileFailsWithLogLines)
{
    enginetest::CapturedLog log("calc-missing.log");
    IofCalcCl calc;
    log.attach(calc);
    // With no reader set the call fails with -1; with a reader whose file is absent it fails with
    // -2. The same object is used for both, so the first failure must not block a later try, and
    // each failure adds one log line.
    EXPECT_EQ(calc.SetCalcParam(), -1);
    calc.SetLinkFile(new IofLinkFile((enginetest::scratchDir() / "absent.ylk").string().c_str()));
    EXPECT_EQ(calc.SetCalcParam(), -2);
    EXPECT_EQ(log.text(), "### IofCalcCl::SetCalcParam : status = -1\n"
                          "### IofCalcCl::SetCalcParam : LinkFile open error\n");
}

} // namespace
