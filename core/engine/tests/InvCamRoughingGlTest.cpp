// The Z-level roughing of the box with the OpenGL height map (Z-map type 0), where an EGL
// display can be made.
#include "core/engine/IofGlContext.h"
#include "core/engine/tests/BoxRoughing.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace enginetest;

TEST(InvCamRoughingGlTest, BoxIsRoughedWithTheOpenGlHeightMap)
{
    if (!IofGlContext::Available())
        GTEST_SKIP() << "no EGL display";
    BoxRun run("rough-box-gl", "", boxTriangles(4, 4, 5, 3, 8, 0), "Zmap_type 0\n");
    ASSERT_TRUE(InvCamRunRoughing(run.engine)) << readText(run.f.log);
    EXPECT_EQ(run.engine.m_nZmapType, 0);
    EXPECT_FALSE(std::filesystem::exists(run.f.log));
    EXPECT_TRUE(boxKeptClear(cuttingMoveEnds(run.f.cl)));
}

} // namespace
