// Z-level roughing strategy run in process: the progress it leaves, the settings it stamps into
// the YCL file, and the log it keeps after a failure.
#include "core/strategy/TAVCLZLScRoughCP.h"

#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/tests/RoughingLinkFile.h"
#include "math/TPMCLPath.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Runs the roughing strategy in this process on a small model and checks what it leaves behind. A
// test writes a model and a link file that names it into its own folder, executes the strategy,
// then examines the progress channel, the YCL file and the log. The channel is shared by the suite
// and must exist under its own names before a strategy runs. The log is the sign of the outcome:
// absent after success, kept after failure.
class RoughingStrategyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string tag = std::to_string(std::random_device{}());
        names() = {"RoughStrategyTest_Mem_" + tag, "RoughStrategyTest_Sem_" + tag};
        TAVCAMCommon::UseObjectNames(names().first, names().second);
        EXPECT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    }
    static void TearDownTestSuite()
    {
        TAVCAMCommon::CloseCommonShareMem();
        platform::NamedSemaphore::remove(names().second);
        platform::SharedMemory::remove(names().first);
    }
    // Holds the block name first and the semaphore name second. It is a function static because
    // the static suite setup and teardown both need it.
    static std::pair<std::string, std::string>& names()
    {
        static std::pair<std::string, std::string> n;
        return n;
    }

    RoughingStrategyTest()
    {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("carvona-rough-strategy-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
    }
    ~RoughingStrategyTest() override
    {
        // Errors are swallowed so that a folder that cannot be deleted does not throw out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string file(const char* name) const { return (folder / name).string(); }

    // A square frustum 20 x 20 at its foot, 10 x 10 at its top 6 high, standing at the origin.
    void writeFrustum() const
    {
        const TPMVec3D foot[4] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
        const TPMVec3D top[4] = {{5, 5, 6}, {15, 5, 6}, {15, 15, 6}, {5, 15, 6}};
        TAVTriSurface surface;
        for (int i = 0; i < 4; ++i) {
            // Wraps round so that the fourth side joins corner 3 to corner 0.
            const int j = (i + 1) % 4;
            // Each side is two triangles, with corners ordered so that the normals point outwards.
            // For side 0 the normal leans towards negative y and up. The foot is left open, giving
            // 10 triangles in all.
            surface.AddTriangle(foot[i], foot[j], top[j]);
            surface.AddTriangle(foot[i], top[j], top[i]);
        }
        surface.AddTriangle(top[0], top[1], top[2]);
        surface.AddTriangle(top[0], top[2], top[3]);
        TAVTriModel model;
        model.AddTriSurface(surface);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(model.WriteModel(file("part.mdl").c_str()));
    }

    void writeLinkFile(double cornerRadius) const
    {
        // The box reaches 10 beyond the foot of the frustum on each side and 2 above its top.
        ASSERT_TRUE(writeRoughingLinkFile(file("rough.ylk"), file("rough.ycl"), file("part.mdl"), cornerRadius,
                                          TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 8)), 8.0, 1.0));
    }

    std::filesystem::path folder;
};

TEST_F(RoughingStrategyTest, SuccessLeavesProgress95AndRaisedHeights)
{
    writeFrustum();
    // Both radii use the same channel and the same file names, so the second run replaces the link
    // file and output of the first.
    for (const double r : {0.0, 1.5}) {
        SCOPED_TRACE(r);
        writeLinkFile(r);
        TAVCLZLScRoughCP strategy(file("rough.ylk").c_str());
        ASSERT_TRUE(strategy.Execute());
        std::int32_t progress = -1;
        // Reading takes the value out of the channel, so the 95 seen in the second round must come
        // from the second run.
        ASSERT_TRUE(TAVCAMCommon::GetProgressRatio(progress));
        EXPECT_EQ(progress, 95);
        EXPECT_FALSE(std::filesystem::exists(file("rough.log")));
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(file("rough.ycl").c_str()));
        // The corner radius is added to the heights: with 1.5 the from point is at 41.5 and the
        // clearance at 21.5.
        EXPECT_NEAR(path.GetFromPoint().z, 40.0 + r, 1e-6);
        std::ifstream in(file("rough.ycl"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Searches the raw text, because this check is also about the three decimals with which
        // the height is written.
        EXPECT_NE(bytes.str().find(r == 0 ? "F CLEAR=20.000" : "F CLEAR=21.500"), std::string::npos);
        // Only a loose lower bound, so that the test does not depend on the exact number of moves.
        EXPECT_GT(path.GetSize(), 10);
    }
}

TEST_F(RoughingStrategyTest, UnreadableModelFailsAndKeepsTheLog)
{
    writeLinkFile(0.0);
    // The link file is valid and the model file exists, so the failure has to come from reading
    // the model's content.
    std::ofstream(file("part.mdl")) << "not a model";
    TAVCLZLScRoughCP strategy(file("rough.ylk").c_str());
    EXPECT_FALSE(strategy.Execute());
    std::ifstream in(file("rough.log"));
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("### InvCamProc::SetTargetShape [0] Fail !!!"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("A fatal error occurs..."), std::string::npos);
}

} // namespace
