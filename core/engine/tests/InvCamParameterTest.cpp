// The keyed parameter table and the per-area set-up taken from it: Z levels, tolerances,
// shortcut capacity, target-shape kind and the boundary rectangles.
#include "core/engine/InvCamParameter.h"

#include "core/engine/InvCamProc.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/tests/EngineRunFixture.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace enginetest;

TEST(InvCamParameterTest, LookupsNeedTheExactAreaAndKind)
{
    InvCamParameter table;
    int i = -1;
    double d = -1;
    EXPECT_TRUE(table.GetInt("CAM_AREA_COUNT", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(table.GetDouble("CAM_AREA_COUNT", d)); // registered as an integer
    EXPECT_FALSE(table.SetGlobalValue("NOT_A_KEY", "1"));
    EXPECT_FALSE(table.SetValue("CAM_Z_START", 0, "abc"));
    // The rejected "abc" left no entry behind, so area 0 still has no value to find.
    EXPECT_FALSE(table.GetDouble("CAM_Z_START", 0, d));
    EXPECT_TRUE(table.SetValue("CAM_Z_START", 0, "12.5"));
    EXPECT_TRUE(table.SetValue("CAM_Z_START", 0, "7"));
    EXPECT_TRUE(table.GetDouble("CAM_Z_START", 0, d));
    EXPECT_EQ(d, 7.0);
    // The 7 belongs to area 0 alone: area 1 has none, and the lookup without an area reads the
    // process-wide value, which is still 0, so d goes from 7 to 0.
    EXPECT_FALSE(table.GetDouble("CAM_Z_START", 1, d));
    EXPECT_TRUE(table.GetDouble("CAM_Z_START", d));
    EXPECT_EQ(d, 0.0);
}

TEST(InvCamParameterTest, ZLevels)
{
    struct Case {
        double top, bottom, pitch;
        std::vector<double> levels;
    };
    // Levels run down from the top by the pitch and end on the bottom itself: after 10, 7, 4, 1
    // the next step would be -2, so 0 closes the list. A pitch of 2.5 lands on 0 exactly and must
    // not list it twice. Pitch 0 is accepted when top equals bottom, and refused below where there
    // is a depth to cover.
    const Case cases[] = {
        {10, 0, 3, {10, 7, 4, 1, 0}},
        {10, 0, 2.5, {10, 7.5, 5, 2.5, 0}},
        {10, 0, 20, {10, 0}},
        {5, 5, 1, {5}},
        {5, 5, 0, {5}},
    };
    for (const Case& c : cases) {
        std::vector<double> levels;
        EXPECT_TRUE(InvCamZLScRoughing::ComputeZLevels(c.top, c.bottom, c.pitch, levels));
        ASSERT_EQ(levels.size(), c.levels.size()) << c.pitch;
        for (std::size_t k = 0; k < levels.size(); ++k)
            EXPECT_NEAR(levels[k], c.levels[k], 1e-12);
    }
    std::vector<double> levels;
    EXPECT_FALSE(InvCamZLScRoughing::ComputeZLevels(10, 0, 0, levels));
    EXPECT_FALSE(InvCamZLScRoughing::ComputeZLevels(10, 0, -1, levels));
}

// An engine set up on a link file, ready for SetCondition on area 0.
struct Prepared {
    Prepared(const std::string& name, const std::string& condition, const std::string& areas) : files(name)
    {
        writeFile(name + "/proc.ylk", linkFile(condition, areas));
        engine.SetConfigPath(files.config);
        engine.SetLinkFileName(files.link);
        engine.SetTargetShapeName(files.shape);
        engine.SetClFileName(files.cl);
        engine.Initialize();
        engine.SetMillingArea(0);
    }
    std::string log()
    {
        // EndCalc closes the log before it is read, and lines logged afterwards are dropped, so
        // take the log as the last step of a case.
        engine.EndCalc(false);
        std::ifstream in(files.log);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    RunFiles files;
    InvCamZLScRoughing engine;
};

TEST(InvCamParameterTest, SetConditionCases)
{
    const std::string count = " CAM_AREA_COUNT 1\n";
    {
        Prepared p("cond-levels",
                   count + " CUT_Z_PITCH 3\n CUT_RUREZIION 0\n CUT_PLANE_PITCH 1\n"
                           " TOOL_COOLING 3\n",
                   areaLines(0, 10, 0));
        // The tool's corner radius (3) raises every level.
        ASSERT_TRUE(p.engine.SetCondition());
        // Z 10 to 0 at pitch 3 gives 10, 7, 4, 1, 0; adding the radius of 3 gives this list.
        EXPECT_EQ(p.engine.m_zLevels, (std::vector<double>{13, 10, 7, 4, 3}));
        EXPECT_EQ(p.engine.m_pathTol, 0.01);
        EXPECT_EQ(p.engine.m_nShortcutCapacity, 5);
        // TOOL_COOLING 3 from the link file is held as 2, not as it was written.
        EXPECT_EQ(p.engine.m_nCoolant, 2);
        // Milling-area flag 0: the work area grown by 2.
        const IofHoPolyline& m = *p.engine.m_pMillingArea;
        // Five points make a closed rectangle, so 0 and 2 are opposite corners: 0..10 by 0..20
        // becomes -2..12 by -2..22. The count is asserted first because the points are read by
        // index.
        ASSERT_EQ(m.m_nCount, 5);
        EXPECT_EQ(m.m_pPoints[0].x, -2.0);
        EXPECT_EQ(m.m_pPoints[0].y, -2.0);
        EXPECT_EQ(m.m_pPoints[2].x, 12.0);
        EXPECT_EQ(m.m_pPoints[2].y, 22.0);
        EXPECT_EQ(p.engine.m_pWorkArea->m_pPoints[2].x, 10.0);
    }
    {
        Prepared p("cond-tol", count + " CUT_Z_PITCH 3\n CUT_RUREZIION -1\n CUT_PLANE_PITCH 80\n", areaLines(0, 10, 0));
        ASSERT_TRUE(p.engine.SetCondition());
        EXPECT_EQ(p.engine.m_pathTol, 1e-6);
        EXPECT_EQ(p.engine.m_nShortcutCapacity, 100);
    }
    {
        // The area is 10 deep, and for such a depth ComputeZLevels refuses pitch 0 too; here the
        // refusal shows as code -1 and a log line.
        Prepared p("cond-pitch0", count + " CUT_Z_PITCH 0\n", areaLines(0, 10, 0));
        EXPECT_FALSE(p.engine.SetCondition());
        EXPECT_EQ(p.engine.m_nResultCode, -1);
        EXPECT_NE(p.log().find("SetCondition : bad CUT_Z_PITCH"), std::string::npos);
    }
    {
        // Two tokens: a process-wide value only, so the area's lookup fails.
        Prepared p("cond-global", count + " CUT_Z_PITCH 3\n CAM_Z_START 10\n",
                   " CAM_Z_END 0 0\n CAM_WORKAREA_MINX 0 0\n CAM_WORKAREA_MINY 0 0\n"
                   " CAM_WORKAREA_MAXX 0 10\n CAM_WORKAREA_MAXY 0 20\n");
        // The area lookup does not fall back on the process-wide 10. The other area keys carry
        // their area number, so CAM_Z_START is the one missing.
        EXPECT_FALSE(p.engine.SetCondition());
        EXPECT_NE(p.log().find("no CAM_Z_START for area 0"), std::string::npos);
    }
}

TEST(InvCamParameterTest, TargetShapeKind)
{
    struct Case {
        const char* name;
        bool modelFile;
        int kind;
    };
    // Without the model-file flag the extension decides, in upper or lower case: stl gives 2, ims
    // gives 1. With the flag set, a name without extension gives 1, while the stl and tri names
    // give -99.
    const Case cases[] = {
        {"part.stl", false, 2}, {"part.STL", false, 2},  {"part.ims", false, 1},
        {"abc", true, 1},       {"part.stl", true, -99}, {"part.tri", true, -99},
    };
    for (const Case& c : cases) {
        InvCamZLScRoughing engine;
        engine.SetTargetShapeName(c.name);
        engine.m_bModelFile = c.modelFile;
        EXPECT_EQ(engine.TargetShapeKind(), c.kind) << c.name;
    }
}

} // namespace

namespace {

// An IMS file holding polylines only: entity 302 with its point count, kind and point array.
std::string imsPolylines(const std::vector<std::pair<int, std::vector<IofPoint2d>>>& curves)
{
    // Records point at each other by absolute offset, so whatever is pointed at is written first:
    // a curve's points, then its entity, then the entry naming the entity. The list of entries and
    // its count close the file. With the two five-point curves of the test below, the first array
    // starts at 4096, its entity at 4232, its entry at 4268, the second curve at 4300 and the list
    // at 4504.
    std::string data;
    auto i32 = [&](std::int32_t v) { enginetest::putU32(data, static_cast<std::uint32_t>(v)); };
    auto f64 = [&](double d) {
        const auto u = std::bit_cast<std::uint64_t>(d);
        i32(static_cast<std::int32_t>(u & 0xffffffffu));
        i32(static_cast<std::int32_t>(u >> 32));
    };
    auto here = [&] { return static_cast<std::int32_t>(data.size()); };
    auto header = [&](std::int32_t count, std::int32_t type, std::int32_t length) {
        // A record opens with its own offset, taken before any of it is written. The length counts
        // these 16 bytes too: 16 + 5 words of 4 = 36 for the entity, 16 + 24 a point for the
        // array.
        i32(here());
        i32(count);
        i32(type);
        i32(length);
    };
    for (std::int32_t v : {0x696d7366, 12345, 2, 1, 0, 0})
        i32(v);
    data.resize(4096, '\0');
    std::vector<std::int32_t> dir;
    std::int32_t key = 1;
    for (const auto& [kind, pts] : curves) {
        const std::int32_t arr = here();
        header(static_cast<std::int32_t>(3 * pts.size()), 2, 16 + 24 * static_cast<std::int32_t>(pts.size()));
        for (const IofPoint2d& p : pts) {
            f64(p.x);
            f64(p.y);
            f64(0);
        }
        const std::int32_t ent = here();
        header(1, 302, 36);
        i32(static_cast<std::int32_t>(pts.size()));
        // The test below uses kind 1 for the work area and 2 for the milling area.
        i32(kind);
        i32(0);
        i32(0);
        i32(arr);
        const std::int32_t at = here();
        header(1, 103, 32);
        i32(key++);
        i32(1);
        i32(ent);
        i32(0);
        dir.push_back(at);
    }
    // With no curves nothing is added here, and the file ends in a count of 0 right after the
    // padding.
    for (std::int32_t d : dir) {
        i32(d);
        i32(103);
    }
    i32(static_cast<std::int32_t>(dir.size()));
    return data;
}

TEST(InvCamParameterTest, BoundariesFromAnAreaFile)
{
    const std::vector<IofPoint2d> work = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const std::vector<IofPoint2d> mill = {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}};
    Prepared p("area-file", " CAM_AREA_COUNT 1\n CAM_MILLINGAREA_FLAG 1\n CUT_Z_PITCH 3\n", areaLines(0, 10, 0));
    p.engine.m_areaFileName = writeFile("area-file/area.ims", imsPolylines({{1, work}, {2, mill}}));
    ASSERT_TRUE(p.engine.SetCondition());
    ASSERT_TRUE(p.engine.m_pWorkArea && p.engine.m_pMillingArea);
    EXPECT_EQ(p.engine.m_pWorkArea->m_pPoints[2].x, 10.0);
    EXPECT_EQ(p.engine.m_pMillingArea->m_pPoints[2].x, 11.0);

    // Only a work area: the milling area is a copy of it.
    p.engine.m_areaFileName = writeFile("area-file/work.ims", imsPolylines({{1, work}}));
    // The same engine is set up again, so the milling area's 11 from the previous file must give
    // way to 10.
    ASSERT_TRUE(p.engine.SetCondition());
    EXPECT_EQ(p.engine.m_pMillingArea->m_pPoints[2].x, 10.0);

    // No curve: the table's rectangles; no file: the boundaries stay as they were.
    p.engine.m_areaFileName = writeFile("area-file/none.ims", imsPolylines({}));
    ASSERT_TRUE(p.engine.SetCondition());
    EXPECT_EQ(p.engine.m_pMillingArea->m_pPoints[2].x, 10.0); // flag 1 gives the table's own
    EXPECT_EQ(p.engine.m_pMillingArea->m_nCount, 5);
    p.engine.m_areaFileName = (enginetest::scratchDir() / "area-file" / "absent.ims").string();
    // Cleared first so that a boundary made by the call would show. A missing file is no error:
    // the call returns true and leaves the pointer empty.
    p.engine.m_pWorkArea.reset();
    EXPECT_TRUE(p.engine.GetMillingAreaFromIMS());
    EXPECT_FALSE(p.engine.m_pWorkArea);
}

} // namespace
