// The Z-level roughing of real areas: level contours of the offset mesh of a box on the
// stock, its cut zones and the CL data file read back.
#include "core/engine/InvCamProc.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/contour/ContourRecords.h"
#include "core/engine/tests/EngineRunFixture.h"
#include "math/TPMCLPath.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// End points of the cutting moves of a CL data file; empty when it cannot be read.
std::vector<TPMVec3D> cuttingMoveEnds(const std::string& cl)
{
    TPMCLPath path;
    std::vector<TPMVec3D> ends;
    if (!path.ReadYCLFormat(cl.c_str()))
        return ends;
    for (int i = 0; i < path.GetSize(); ++i)
        if (path.GetElm(i).GetElmMode() == 550)
            ends.push_back(path.GetElm(i).GetLast());
    return ends;
}

// A 4 x 4 x 5 box in the middle of a 10 x 20 stock, roughed from 8 down to 0 with a flat D 6
// tool at a Z pitch of 2.
std::string boxRunLink(const std::string& extra = "")
{
    std::string areas;
    for (const char* key : {"CAM_Z_START 0 8", "CAM_Z_END 0 0", "CAM_WORKAREA_MINX 0 0",
                            "CAM_WORKAREA_MINY 0 0", "CAM_WORKAREA_MAXX 0 10", "CAM_WORKAREA_MAXY 0 20"})
        areas += std::string(" ") + key + "\n";
    return "HEADER\n UNIT mm\nENDHEADER\n"
           "SECTION TOOL\n TOOL_DIAM 6\n TOOL_RADI 0\n TOOL_FEED_RATE 500\nENDSECTION\n"
           "SECTION CONDITION\n CAM_AREA_COUNT 1\n CAM_TOOL_X 0\n CAM_TOOL_Y 0\n CAM_TOOL_Z 30\n"
           " CAM_CLEARANCE_Z 20\n CUT_Z_PITCH 2\n CUT_PLANE_PITCH 3\n CUT_STOCK 0\n"
           " CUT_XY_RATE 400\n CUT_CONT_RATE 300\n CUT_SLANT_FLAG 1\n CUT_SLANT_ANG 10\n"
           " CUT_SLANT_RATE 200\n" +
           extra + areas + "ENDSECTION\n";
}

struct BoxRun {
    explicit BoxRun(const std::string& name, const std::string& extra = "",
                    const std::vector<std::vector<double>>& box = boxTriangles(4, 4, 5, 3, 8, 0))
        : f(name)
    {
        TAVCAMCommon::UseObjectNames("carvona-rough-test-no-block", "carvona-rough-test-no-sem");
        writeFile(name + "/proc.ylk", boxRunLink(extra));
        writeFile(name + "/part.stl", binaryStl(box));
        engine.SetConfigPath(f.config);
        engine.SetLinkFileName(f.link);
        engine.SetTargetShapeName(f.shape);
        engine.SetClFileName(f.cl);
    }
    RunFiles f;
    InvCamZLScRoughing engine;
};

TEST(InvCamRoughingTest, BoxIsRoughedLevelByLevelAndKeptClear)
{
    BoxRun run("rough-box");
    ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
    EXPECT_FALSE(fs::exists(run.f.log));
    const std::vector<TPMVec3D> ends = cuttingMoveEnds(run.f.cl);
    EXPECT_FALSE(ends.empty());
    for (const TPMVec3D& p : ends) {
        // A flat D 6 tool below the box top stays 3 mm clear of its sides.
        if (p.z < 5 - 1e-6) {
            const double dx = std::max({3 - p.x, p.x - 7, 0.0});
            const double dy = std::max({8 - p.y, p.y - 12, 0.0});
            EXPECT_GE(std::hypot(dx, dy), 3 - 0.02) << p.x << " " << p.y << " " << p.z;
        }
        EXPECT_GE(p.z, -1e-6);
    }
}

TEST(InvCamRoughingTest, AreaInsideThePartSectionIsNotCutBelowItsTop)
{
    // The 5 mm high part reaches 10 mm beyond the work area on every side: above 5 the whole
    // area is free, below it the section's outline encloses the area and nothing is free.
    BoxRun run("rough-inside", "", boxTriangles(30, 40, 5, -10, -10, 0));
    ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
    const std::vector<TPMVec3D> ends = cuttingMoveEnds(run.f.cl);
    EXPECT_FALSE(ends.empty());
    for (const TPMVec3D& p : ends)
        EXPECT_GE(p.z, 5 - 1e-6) << p.x << " " << p.y;
}

TEST(InvCamRoughingTest, LevelThatNeverJoinsFailsTheAreaWithItsLevel)
{
    BoxRun run("rough-open");
    run.engine.m_nForceOpenLevel = 2;
    EXPECT_FALSE(InvCamRunRoughing(run.engine));
    const std::string log = readText(run.f.log);
    EXPECT_NE(log.find("level 2 could not be contoured"), std::string::npos) << log;
    EXPECT_NE(log.find("(DoCalc ResultCode = 21)"), std::string::npos) << log;
    EXPECT_NE(log.find("A fatal error occurs..."), std::string::npos);
    const std::string cl = readText(run.f.cl);
    EXPECT_NE(cl.find("Error!! Failed to Create Contour!!"), std::string::npos);
}

TEST(InvCamRoughingTest, LevelsOnAFlatFaceAreSlicedJustAboveIt)
{
    struct Case {
        double level, expected;
    };
    // Faces at 5 and 2, highest first.
    const Case cases[] = {{5.0005, 5.0055}, {4.9995, 5.0045}, {5.002, 5.002}, {3, 3}, {2.0, 2.005}, {1, 1}};
    for (const Case& c : cases) {
        std::vector<double> work{c.level};
        InvCamZLScRoughing::ShiftOffHorizontalFaces({5.0, 2.0}, work);
        EXPECT_NEAR(work[0], c.expected, 1e-12) << c.level;
    }
}

} // namespace
