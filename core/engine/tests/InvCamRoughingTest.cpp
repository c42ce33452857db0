// The Z-level roughing of real areas: level contours of the offset mesh of a box on the
// stock, its cut zones and the CL data file read back.
#include "core/engine/InvCamProc.h"

#include "core/engine/IofClFile.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/contour/ContourRecords.h"
#include "core/engine/tests/BoxRoughing.h"
#include "core/engine/tests/CuttingClearance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <regex>
#include <algorithm>
#include <set>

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
    EXPECT_GE(approaches, 8); // four levels of each area at least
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

TEST(InvCamRoughingTest, PathsMadeBesideTheTraceGiveTheFileOfOneThread)
{
    // A ring of walls 6 high (outside 10 to 30, 2 thick) on a 40 x 40 area, roughed from 8
    // down to 0: below its top every level has a zone outside the ring and one inside it, and
    // the zones hang in two branches, taken in another order by levels than depth first.
    std::vector<std::vector<double>> ring;
    for (const auto& wall : {boxTriangles(20, 2, 6, 10, 10, 0), boxTriangles(20, 2, 6, 10, 28, 0),
                             boxTriangles(2, 16, 6, 10, 12, 0), boxTriangles(2, 16, 6, 28, 12, 0)})
        ring.insert(ring.end(), wall.begin(), wall.end());
    std::string area;
    for (const char* key : {"CAM_Z_START 0 8", "CAM_Z_END 0 0", "CAM_WORKAREA_MINX 0 0", "CAM_WORKAREA_MINY 0 0",
                            "CAM_WORKAREA_MAXX 0 40", "CAM_WORKAREA_MAXY 0 40"})
        area += std::string(" ") + key + "\n";
    // The header's time of the run ("Tue Dec 29 23:42:39 2026") may differ by a second.
    const auto withoutDate = [](const std::string& bytes) {
        static const std::regex kDate("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}");
        return std::regex_replace(bytes, kDate, "", std::regex_constants::format_first_only);
    };
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(std::string("CUT_Z_CUT_MODE ") + mode);
        const std::string link = boxRunLink(std::string(" CUT_Z_CUT_MODE ") + mode + "\n", 1, area);
        // Each path made as the trace reaches its zone, the paths made ahead on one thread, and
        // made beside the trace on every core.
        std::string files[3];
        int zones = 0;
        for (const int threads : {-1, 1, 0}) {
            BoxRun run(std::string("rough-ring-") + mode + "-" + std::to_string(threads + 1), "", ring, "", link);
            run.engine.m_nPathThreads = threads;
            ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
            files[threads + 1] = withoutDate(readText(run.f.cl));
            zones = run.engine.m_nZoneCount;
        }
        EXPECT_GE(zones, 7) << "a zone above the ring and two at each level below its top";
        EXPECT_FALSE(files[0].empty());
        EXPECT_TRUE(files[1] == files[0]) << "the paths made ahead on one thread differ";
        EXPECT_TRUE(files[2] == files[0]) << "the paths made beside the trace differ";
    }
}

/// A roughing that builds each area's cut zones once before its calculation and compares the
/// tree with one built from the same zones by Insert, one zone at a time.
struct ZoneTreeCheckingRoughing : InvCamZLScRoughing {
    int compared = 0;
    void Compare(const InvCutZoneTree& built, const InvCutZoneTree& plain)
    {
        ASSERT_EQ(built.ChildCount(), plain.ChildCount()) << "level " << built.m_nLevel;
        for (int c = 0; c < built.ChildCount(); ++c) {
            ASSERT_EQ(built.Child(c)->m_pZone->m_pRegion, plain.Child(c)->m_pZone->m_pRegion);
            ++compared;
            Compare(*built.Child(c), *plain.Child(c));
        }
    }
    bool DoCalc(bool first, bool last) override
    {
        if (CreateMillingArea() && CreateMeshModel() && CreateContour() && CreateCutZone() && m_pZoneTree) {
            InvCutZoneTree plain;
            for (const LevelZones& level : m_zones)
                for (const auto& region : level.regions->regions) {
                    if (!region || !region->outerPolygon)
                        continue;
                    auto node = std::make_unique<InvCutZoneTree>();
                    node->SetZone(*region, level.level, level.regions->z, 0);
                    if (!plain.Insert(node))
                        (void)plain.InsertUnderLargestShare(node);
                }
            plain.SortChildren();
            Compare(*m_pZoneTree, plain);
        }
        FreeLevelContours();
        m_pZoneTree.reset();
        m_zones.clear();
        return InvCamZLScRoughing::DoCalc(first, last);
    }
};

TEST(InvCamRoughingTest, ZonesOfEveryLevelHangWhereInsertingOneByOneHangsThem)
{
    // Two rings of walls 2 thick on a 60 x 60 area: the outer one (outside 10 to 50) 6 high,
    // the inner one (outside 20 to 40) 4 high: a level below a ring's top has a zone each side
    // of it, and each zone must hang under its own zone of the level above, not the first.
    std::vector<std::vector<double>> rings;
    for (const double lo : {10.0, 20.0}) {
        const double side = 60 - 2 * lo, height = lo < 15 ? 6 : 4;
        for (const auto& wall :
             {boxTriangles(side, 2, height, lo, lo, 0), boxTriangles(side, 2, height, lo, lo + side - 2, 0),
              boxTriangles(2, side - 4, height, lo, lo + 2, 0),
              boxTriangles(2, side - 4, height, lo + side - 2, lo + 2, 0)})
            rings.insert(rings.end(), wall.begin(), wall.end());
    }
    std::string area;
    for (const char* key : {"CAM_Z_START 0 8", "CAM_Z_END 0 0", "CAM_WORKAREA_MINX 0 0", "CAM_WORKAREA_MINY 0 0",
                            "CAM_WORKAREA_MAXX 0 60", "CAM_WORKAREA_MAXY 0 60"})
        area += std::string(" ") + key + "\n";
    RunFiles f("rough-zone-tree");
    writeFile("rough-zone-tree/proc.ylk", boxRunLink("", 1, area));
    writeFile("rough-zone-tree/part.stl", binaryStl(rings));
    TAVCAMCommon::UseObjectNames("carvona-rough-test-no-block", "carvona-rough-test-no-sem");
    ZoneTreeCheckingRoughing engine;
    engine.SetConfigPath(f.config);
    engine.SetLinkFileName(f.link);
    engine.SetTargetShapeName(f.shape);
    engine.SetClFileName(f.cl);
    ASSERT_TRUE(InvCamRunRoughing(engine)) << readText(f.log);
    EXPECT_GE(engine.compared, 10);
}

TEST(InvCamRoughingTest, CLFileThatCannotBeMadeFailsTheRunBeforeItsWork)
{
    BoxRun run("rough-no-cl");
    run.engine.SetClFileName((fs::path(run.f.cl).parent_path() / "no-such-folder" / "proc.ycl").string());
    EXPECT_FALSE(InvCamRunRoughing(run.engine));
    EXPECT_EQ(run.engine.m_nResultCode, InvCamProc::kClWriteFailed);
    EXPECT_EQ(run.engine.m_pMesh, nullptr); // no offset mesh was built for a path with no file
    ASSERT_NE(run.engine.GetClFile(), nullptr);
    EXPECT_TRUE(run.engine.GetClFile()->IsFailed());
    EXPECT_NE(run.engine.GetClFile()->GetError().find("no-such-folder"), std::string::npos);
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
        e.m_levelContours[static_cast<std::size_t>(i)] = new std::list<IofHoPolyline*>{
            squareContour(0, 5, 10, 15, e.m_levelHeights[static_cast<std::size_t>(i)], true)};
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
    EXPECT_EQ(e.m_nZoneCount, 2); // one zone around the section per level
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

namespace {

/// The engine with its progress values kept in order instead of written.
class RecordingRoughing : public InvCamZLScRoughing {
public:
    std::vector<int> ratios;

protected:
    void WriteProgress(int ratio) override { ratios.push_back(ratio); }
};

/// The corners of assimp's spider (a model nobody here made) `scale` times its size, of the
/// triangles that reach into |x| <= halfWidth: a strip across its length. Empty when the
/// model is not installed.
std::vector<double> spiderStrip(double scale, double halfWidth)
{
    const char* const spider = "/usr/share/assimp/models/STL/Spider_binary.stl";
    std::vector<double> strip;
    IofTargetShape shape;
    if (!fs::exists(spider) || shape.SetShape(spider, 2) != 0)
        return strip;
    const std::vector<double> tris = shapeTriangles(shape);
    for (std::size_t k = 0; k + 9 <= tris.size(); k += 9) {
        const double x0 = scale * std::min({tris[k], tris[k + 3], tris[k + 6]});
        const double x1 = scale * std::max({tris[k], tris[k + 3], tris[k + 6]});
        if (x1 < -halfWidth || x0 > halfWidth)
            continue;
        for (int i = 0; i < 9; ++i)
            strip.push_back(scale * tris[k + static_cast<std::size_t>(i)]);
    }
    return strip;
}

} // namespace

TEST(InvCamRoughingTest, LevelsAcrossMeshBlocksOfARealModelAreJoinedAndKeepTheStock)
{
    // A strip 16 mm wide across the spider twelve times its size (about 91 mm long, 35 high):
    // at the finest precision the tool-centre surface of a flat D 6 with a stock of 0.05 needs
    // two mesh blocks along it, and every level's contours run through both.
    const std::vector<double> tris = spiderStrip(12, 8);
    if (tris.empty())
        GTEST_SKIP() << "assimp-testmodels is not installed";
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (std::size_t k = 0; k < tris.size(); ++k) {
        lo[k % 3] = std::min(lo[k % 3], tris[k]);
        hi[k % 3] = std::max(hi[k % 3], tris[k]);
    }
    constexpr double kStock = 0.05;
    const std::string area = " CAM_Z_START 0 " + std::to_string(hi[2] + 1) + "\n CAM_Z_END 0 " +
                             std::to_string(lo[2] + 1) + "\n CAM_WORKAREA_MINX 0 " + std::to_string(lo[0] - 4) +
                             "\n CAM_WORKAREA_MINY 0 " + std::to_string(lo[1] - 4) + "\n CAM_WORKAREA_MAXX 0 " +
                             std::to_string(hi[0] + 4) + "\n CAM_WORKAREA_MAXY 0 " + std::to_string(hi[1] + 4) + "\n";
    std::string link = boxRunLink("", 1, area);
    link.replace(link.find(" CUT_STOCK 0\n"), 13, " CUT_STOCK 0.05\n");
    RunFiles f("rough-strip");
    writeFile("rough-strip/proc.ylk", link);
    writeFile("rough-strip/part.stl", binaryStl(splitTriangles(tris)));
    TAVCAMCommon::UseObjectNames("carvona-rough-test-no-block", "carvona-rough-test-no-sem");
    const std::int32_t precision = GetPathPrecision();
    SetPathPrecision(0);
    RecordingRoughing engine;
    engine.SetConfigPath(f.config);
    engine.SetLinkFileName(f.link);
    engine.SetTargetShapeName(f.shape);
    engine.SetClFileName(f.cl);
    const bool ok = InvCamRunRoughing(engine);
    SetPathPrecision(precision);
    ASSERT_TRUE(ok) << readText(f.log);
    EXPECT_GT(engine.m_nBlockX * engine.m_nBlockY, 1);

    // The contour stage's values: 15 before slicing, 20 after it, then on with the levels and
    // the contours, never outside the stage, before it ends at 70.
    const int levels = static_cast<int>(engine.m_levelHeights.size());
    ASSERT_GT(levels, 10);
    const auto at = std::find(engine.ratios.begin(), engine.ratios.end(), 15);
    ASSERT_NE(at, engine.ratios.end()) << ::testing::PrintToString(engine.ratios);
    const auto end = std::find(at, engine.ratios.end(), 70);
    ASSERT_NE(end, engine.ratios.end()) << ::testing::PrintToString(engine.ratios);
    EXPECT_NE(std::find(at, end, 20), end) << ::testing::PrintToString(engine.ratios);
    const std::set<int> within(at, end);
    EXPECT_GE(*within.begin(), 15);
    EXPECT_LT(*within.rbegin(), 70);
    // Each level moves the bar a step of 25 / levels between 20 and 45. The steps after 45 come
    // as the calling thread finishes its share of the contours, which depends on how the
    // machine schedules the threads, so they are not counted.
    const int levelSteps = std::min(levels, 25) - 1;
    EXPECT_GE(std::count_if(within.begin(), within.end(), [](int v) { return v > 20 && v < 45; }), levelSteps)
        << "the bar moves with the levels: " << ::testing::PrintToString(engine.ratios);

    // No cutting move comes nearer the model than the stock less 0.02, at every level.
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(f.cl.c_str()));
    EXPECT_TRUE(keepsClearance(path, TriangleCells(tris, 3.0 + kStock, 1.0), 3.0, 0.0, kStock - 0.02));
    std::set<long> cutLevels;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        for (int k = 1; k < e.GetSize() && e.GetElmMode() == 550; ++k)
            if (std::fabs(e.GetPoint(k - 1).z - e.GetPoint(k).z) < 1e-6)
                cutLevels.insert(std::lround(e.GetPoint(k).z * 100));
    }
    EXPECT_GE(static_cast<int>(cutLevels.size()), levels - 1);
}
