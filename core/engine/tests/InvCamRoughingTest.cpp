// The Z-level roughing of real areas: level contours of the offset mesh of a box on the
// stock, its cut zones and the CL data file read back.
#include "core/engine/InvCamProc.h"

#include "core/engine/contour/ContourRecords.h"
#include "core/engine/tests/BoxRoughing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

TEST(InvCamRoughingTest, BoxIsRoughedLevelByLevelAndKeptClear)
{
    BoxRun run("rough-box");
    ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
    EXPECT_FALSE(fs::exists(run.f.log));
    EXPECT_TRUE(boxKeptClear(cuttingMoveEnds(run.f.cl)));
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

TEST(InvCamRoughingTest, AreasWithNothingToCut)
{
    // The part covers the whole work area up to 5: an area from 4 down has nothing to cut.
    const auto part = boxTriangles(30, 40, 5, -10, -10, 0);
    {
        SCOPED_TRACE("the first of two areas empty");
        BoxRun run("rough-skip", "", part, "", boxRunLink("", 2, areaLines(0, 4, 0) + areaLines(1, 8, 0)));
        ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
        const std::vector<TPMVec3D> ends = cuttingMoveEnds(run.f.cl);
        EXPECT_FALSE(ends.empty());
        for (const TPMVec3D& p : ends)
            EXPECT_GE(p.z, 5 - 1e-6);
    }
    {
        SCOPED_TRACE("one empty area");
        BoxRun run("rough-empty", "", part, "", boxRunLink("", 1, areaLines(0, 4, 0)));
        EXPECT_FALSE(InvCamRunRoughing(run.engine));
        EXPECT_NE(readText(run.f.log).find("Failure in all areas..."), std::string::npos);
        // The file is closed normally: it reads back, without moves below the part's top and
        // without the abort records.
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(run.f.cl.c_str()));
        EXPECT_TRUE(cuttingMoveEnds(run.f.cl).empty());
        EXPECT_EQ(readText(run.f.cl).find("Error.DISP-CLM."), std::string::npos);
    }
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

TEST(InvCamRoughingTest, TwoStageZApproachAndTheModesOfLaterAreas)
{
    // Approach lengths 2 and 1 from the clearance: rapid to 3 above the level, feed to 1 above,
    // then feed to the level. The second area starts its first zone from the clearance (500),
    // only the first zone of the run opens with 400.
    const std::string extra = " APP_Z_FLAG 1\n APP_Z_LENG1 2\n APP_Z_RATE1 100\n"
                              " APP_Z_FLAG2 1\n APP_Z_LENG2 1\n APP_Z_RATE2 50\n";
    BoxRun run("rough-approach", "", boxTriangles(4, 4, 5, 3, 8, 0), "",
               boxRunLink(extra, 2, areaLines(0, 8, 0) + areaLines(1, 8, 0)));
    ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(run.f.cl.c_str()));
    int approaches = 0, opens = 0, fromClearance = 0;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        opens += e.GetElmMode() == 400;
        fromClearance += e.GetElmMode() == 500;
        if (e.GetElmMode() != 411 || i < 2)
            continue;
        ++approaches;
        const double level = e.GetLast().z;
        ASSERT_EQ(path.GetElm(i - 1).GetElmMode(), 410);
        EXPECT_NEAR(path.GetElm(i - 1).GetLast().z, level + 1, 1e-6);
        ASSERT_EQ(path.GetElm(i - 2).GetElmMode(), 401);
        EXPECT_NEAR(path.GetElm(i - 2).GetLast().z, level + 3, 1e-6);
    }
    EXPECT_GE(approaches, 8);  // four levels of each area at least
    EXPECT_EQ(opens, 1);
    EXPECT_GE(fromClearance, 1);
}

TEST(InvCamRoughingTest, ZoneWhosePathFailsEndsTheFileWithTheWarning)
{
    // No plane pitch: the pocket path of the first zone fails.
    std::string link = boxRunLink();
    link.replace(link.find("CUT_PLANE_PITCH 3"), 17, "CUT_PLANE_PITCH 0");
    BoxRun run("rough-zone-fails", "", boxTriangles(4, 4, 5, 3, 8, 0), "", link);
    EXPECT_FALSE(InvCamRunRoughing(run.engine));
    const std::string log = readText(run.f.log);
    EXPECT_NE(log.find("(DoCalc ResultCode = 1)"), std::string::npos) << log;
    const std::string cl = readText(run.f.cl);
    EXPECT_NE(cl.find("Warning!! Failed to Create CL Data!!"), std::string::npos);
    EXPECT_NE(cl.find("Error.DISP-CLM."), std::string::npos);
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

/// A closed counter-clockwise square at z, clockwise when `cw`.
IofHoPolyline* squareContour(double x0, double y0, double x1, double y1, double z, bool cw)
{
    auto* poly = new IofHoPolyline(z, 0);
    const IofPoint2d ccw[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    const IofPoint2d clockwise[] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    poly->AddPoints(cw ? clockwise : ccw, 5, false, 0);
    poly->SetBox();
    return poly;
}

TEST(InvCamRoughingTest, NoZonesBelowALevelWithoutContour)
{
    // Five levels, the part's section at every level but level 2: zones for levels 0 and 1.
    BoxRun run("rough-gap");
    InvCamZLScRoughing& e = run.engine;
    e.Initialize();
    ASSERT_TRUE(e.SetMillingArea(0));
    ASSERT_TRUE(e.PreProc());
    ASSERT_TRUE(e.CreateMillingArea());
    e.m_levelHeights = {8, 6, 4, 2, 0};
    e.m_levelContours.assign(5, nullptr);
    for (int i : {0, 1, 3, 4})
        e.m_levelContours[static_cast<std::size_t>(i)] =
            new std::list<IofHoPolyline*>{squareContour(0, 5, 10, 15, e.m_levelHeights[static_cast<std::size_t>(i)], true)};
    ASSERT_TRUE(e.CreateCutZone());
    e.FreeLevelContours();
    ASSERT_NE(e.m_pZoneTree, nullptr);
    int deepest = -1;
    std::vector<const InvCutZoneTree*> open{e.m_pZoneTree.get()};
    while (!open.empty()) {
        const InvCutZoneTree* node = open.back();
        open.pop_back();
        deepest = std::max(deepest, node->m_nLevel);
        for (int k = 0; k < node->ChildCount(); ++k)
            open.push_back(node->Child(k));
    }
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(e.m_nZoneCount, 2);  // one zone around the section per level
    e.EndCalc(true);
}

TEST(InvCamRoughingTest, FailedZoneIsDumpedOnlyIntoTheNamedFolder)
{
    const fs::path folder = scratchDir() / "rough-dump";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto region = contour::NewZoneRegion();
    const contour::ContElem sides[] = {contour::ContElem::Line({0, 0}, {4, 0}), contour::ContElem::Line({4, 0}, {4, 3}),
                                       contour::ContElem::Line({4, 3}, {0, 0})};
    const int tags[] = {0, 1, 1};
    contour::SetRegionOuter(*region, 3, sides, tags);
    contour::AddRegionIsland(*region, 3, sides);
    InvCutZoneTree node;
    node.SetZone(*region, 0, 2.5, 0);
    contour::ZonePathParams prm;
    prm.direction = 1;
    prm.toolDiameter = 6;
    prm.basePoint = {1.5, -2};
    prm.shortcutFlag = 1;
    InvCamZLScRoughing engine;
    char name[32];
    std::snprintf(name, sizeof name, "CutZone%4.4d.txt", node.m_pZone->m_nNumber);

    unsetenv("CARVONA_DIAG_DIR");
    engine.DumpCutZone(node, prm);
    EXPECT_TRUE(fs::is_empty(folder));

    ASSERT_EQ(setenv("CARVONA_DIAG_DIR", folder.c_str(), 1), 0);
    engine.DumpCutZone(node, prm);
    const std::string dump = readText((folder / name).string());
    const std::string dashes(54, '-');
    EXPECT_EQ(dump.rfind(dashes + "\nDirection         = 1\nTool radius       = 6.000000\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("BasePoint         = 1.500000 ,-2.000000\n"), std::string::npos);
    EXPECT_NE(dump.find("Shoutcut Flag = 1\nShoutcut Length = 0.000000\n" + dashes + "\nline\n"), std::string::npos);
    EXPECT_NE(dump.find("line\nX4.000000Y3.000000Z2.500000\nX0.000000Y0.000000Z2.500000\n\nline\n"), std::string::npos);
    std::size_t edges = 0;
    for (std::size_t at = dump.find("line\n"); at != std::string::npos; at = dump.find("line\n", at + 1))
        ++edges;
    EXPECT_EQ(edges, 6u);

    // An existing file (or a link planted in its place) is never written through.
    writeFile("rough-dump/" + std::string(name), "kept");
    fs::create_symlink(folder / "elsewhere.txt", folder / "CutZone9999.txt");
    engine.DumpCutZone(node, prm);
    EXPECT_EQ(readText((folder / name).string()), "kept");
    unsetenv("CARVONA_DIAG_DIR");
}

} // namespace
