// The process layer: start-up from Config.iof, the roughing run over scripted area results, the
// failure lines of the log, the result texts and the progress write without a progress block.
#include "core/engine/InvCamProc.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/tests/EngineRunFixture.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

// Area results given by the test; the target shape is taken as loaded.
class ScriptedRoughing : public InvCamZLScRoughing {
public:
    // Codes handed out by DoCalc, one a call from the front; once they are used up, a call counts
    // as a success (0).
    std::deque<int> results;
    std::vector<int> ran;
    std::vector<std::pair<int, int>> windows;
    int lastArea = -1;
    bool SetTargetShape() override { return true; }
    bool DoCalc(bool first, bool last) override
    {
        // Area and first flag in one number: 11 is area 1 still called as the first, 10 the same
        // area after an earlier one was cut.
        ran.push_back(m_nCurrentArea * 10 + (first ? 1 : 0));
        windows.emplace_back(TAVCAMCommon::GetProgressMin(), TAVCAMCommon::GetProgressMax());
        if (last)
            lastArea = m_nCurrentArea;
        // The return value alone does not tell the run what to do: code 2 means nothing was cut
        // and lets it go on, while 1 and 21 end it.
        m_nResultCode = results.empty() ? 0 : results.front();
        if (!results.empty())
            results.pop_front();
        return m_nResultCode == 0;
    }
};

// Progress of these runs goes to a channel of their own, which no one creates: the writes fail
// and the runs go on.
void isolateProgress()
{
    TAVCAMCommon::UseObjectNames("carvona-engine-test-no-block", "carvona-engine-test-no-sem");
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void prepare(ScriptedRoughing& engine, const RunFiles& f, const std::string& name, const std::string& link)
{
    // The name must be the one f was made with, so that the link file lands in f's folder.
    // Initialize is left to the caller or to InvCamRunRoughing.
    writeFile(name + "/proc.ylk", link);
    engine.SetConfigPath(f.config);
    engine.SetLinkFileName(f.link);
    engine.SetTargetShapeName(f.shape);
    engine.SetClFileName(f.cl);
}

TEST(InvCamProcTest, MissingClNameFailsBeforeStartUp)
{
    isolateProgress();
    RunFiles f("proc-bits");
    ScriptedRoughing engine;
    engine.SetLinkFileName(f.link);
    engine.SetTargetShapeName(f.shape);
    // The link and shape names set so far give these bits. With no CL name the run must stop
    // before Initialize opens the log and before an area is calculated.
    EXPECT_EQ(engine.m_nFileBits, 0x011u);
    EXPECT_FALSE(InvCamRunRoughing(engine));
    EXPECT_FALSE(fs::exists(f.log));
    EXPECT_TRUE(engine.ran.empty());
}

TEST(InvCamProcTest, ConfigValuesAreClamped)
{
    struct Case {
        const char* config;
        int cache, zmap;
    };
    // The cache size is held within 100 to 2000, and a Zmap_type of 7 becomes 1. Keys are matched
    // with their case, so Cache_size is not taken and the default of 500 stays, as it does with an
    // empty file.
    const Case cases[] = {
        {"cache_size 50\nZmap_type 0\n", 100, 0},
        {"cache_size 5000\nZmap_type 7\n", 2000, 1},
        {"Cache_size 700\n", 500, 1},
        {"", 500, 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "proc-config" + std::to_string(i++);
        RunFiles f(name);
        writeFile(name + "/Config.iof", c.config);
        ScriptedRoughing engine;
        prepare(engine, f, name, linkFile("", ""));
        engine.Initialize();
        EXPECT_EQ(engine.m_nCacheSize, c.cache) << c.config;
        EXPECT_EQ(engine.m_nZmapType, c.zmap) << c.config;
        EXPECT_EQ(engine.m_pagingFileName, (fs::path(f.cl).replace_extension(".pgf")).string());
    }
}

TEST(InvCamProcTest, RoughingRuns)
{
    // Four areas are described in every case; CAM_AREA_COUNT sets how many of them the run takes
    // up.
    const std::string areas =
        areaLines(0, 10, 0) + areaLines(1, 10, 0) + areaLines(2, 10, 0) + areaLines(3, 10, 0) + " CUT_Z_PITCH 3\n";
    struct Case {
        const char* name;
        std::string condition;
        std::deque<int> results;
        bool ok;
        std::vector<int> ran; // area x 10 + first flag
        std::vector<const char*> logLines;
    };
    // A run succeeds when at least one area is cut and none fails. Code 2 skips an area and keeps
    // the first flag up for the next, so 2, 2, 0 is recorded as 1, 11, 21, while 0, 0, 0 gives 1,
    // 10, 20. Codes 1 and 21 end the run at once, and the later areas are not calculated.
    const Case cases[] = {
        {"no area count", "", {}, false, {}, {"Failure in all areas...\n", "ResultCode =0\n"}},
        {"negative area count", " CAM_AREA_COUNT -2\n", {}, false, {}, {"Failure in all areas...\n"}},
        {"nothing cut in the first area", " CAM_AREA_COUNT 2\n", {2, 0}, true, {1, 11}, {}},
        {"every area empty", " CAM_AREA_COUNT 2\n", {2, 2}, false, {1, 11}, {"Failure in all areas...\n"}},
        {"contour failure stops the run",
         " CAM_AREA_COUNT 3\n",
         {21, 0, 0},
         false,
         {1},
         {"### InvCamZLScRoughing::MainProc(bool,bool) [0] Terminated! (DoCalc ResultCode = 21)\n",
          "A fatal error occurs...\n", "ResultCode =0\n"}},
        {"three good areas", " CAM_AREA_COUNT 3\n", {0, 0, 0}, true, {1, 10, 20}, {}},
        {"two areas skipped, the last cut", " CAM_AREA_COUNT 3\n", {2, 2, 0}, true, {1, 11, 21}, {}},
        {"failure in area 1 of 4", " CAM_AREA_COUNT 4\n", {0, 1, 0, 0}, false, {1, 10}, {"A fatal error occurs...\n"}},
    };
    isolateProgress();
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "proc-run" + std::to_string(i++);
        RunFiles f(name);
        ScriptedRoughing engine;
        engine.results = c.results;
        prepare(engine, f, name, linkFile(c.condition, areas));
        EXPECT_EQ(InvCamRunRoughing(engine), c.ok);
        EXPECT_EQ(engine.ran, c.ran);
        if (c.ran.size() == 3) {
            // The bounds match 5 to 90 divided from its start, not rounded steps added up: 5 +
            // 85/3 gives 33, 5 + 170/3 gives 61, and the last window ends on 90. A skipped area
            // uses up its share as well.
            EXPECT_EQ(engine.windows, (std::vector<std::pair<int, int>>{{5, 33}, {33, 61}, {61, 90}}));
            EXPECT_EQ(engine.lastArea, 2);
        }
        // A log left on disk is the mark of a failed run; a successful one leaves none.
        EXPECT_EQ(fs::exists(f.log), !c.ok);
        const std::string log = readText(f.log);
        for (const char* line : c.logLines)
            EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST(InvCamProcTest, ResultMessagesAndLogLines)
{
    char buffer[64];
    InvCamProc::GetResultMessage(21, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Error!! Failed to Create Contour!!\n");
    InvCamProc::GetResultMessage(3, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Another Error!!\n");
    // Size 8 leaves room for seven characters and the terminating zero, so the text is cut short.
    InvCamProc::GetResultMessage(2, buffer, 8);
    EXPECT_STREQ(buffer, "Warning");

    RunFiles f("proc-writelog");
    ScriptedRoughing engine;
    prepare(engine, f, "proc-writelog", linkFile("", ""));
    engine.WriteLog("before"); // no log yet: dropped
    engine.Initialize();
    engine.WriteLog("end line");
    engine.EndCalc(true);
    engine.WriteLog("after");
    const std::string log = readText(f.log);
    EXPECT_NE(log.find("### InvCamProc::Initialize() Start \n"), std::string::npos);
    // WriteLog ends its line itself and EndCalc puts the result straight after it; once the log is
    // closed, "after" is dropped.
    EXPECT_NE(log.find("end line\nResultCode =1\n"), std::string::npos);
    EXPECT_EQ(log.find("before"), std::string::npos);
    EXPECT_EQ(log.find("after"), std::string::npos);
}

TEST(InvCamProcTest, ProgressWithoutABlockGoesOn)
{
    isolateProgress();
    // The failed write shows in the return value here; the step call below, on an engine that was
    // not initialized, simply has to come back.
    EXPECT_FALSE(IofWriteProgressRatio(40));
    InvCamZLScRoughing engine;
    engine.SetStepProgress(50); // must not block or throw
}

} // namespace
