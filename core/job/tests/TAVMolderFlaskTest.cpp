// The frame of a process without OpenGL: faces, triangles and extent of 3-axis and rotary frames.
#include "core/job/TAVMolderFlask.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/tests/TestFiles.h"
#include "math/TPMBox3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void makePlain(TAVProcess& process, double toolDia)
{
    process.SetMgnFlag(false);
    process.SetSlopeFlag(false);
    process.SetToolDia(toolDia);
}

TEST(TAVMolderFlask, BeforeSetUpTheExtentIsTheDefaultBox)
{
    TAVMolderFlask flask;
    EXPECT_TRUE(flask.GetUnderMinMax().IsEqual(TPMBox3D({0, 0, 0}, {10, 10, 10})));
    EXPECT_EQ(flask.GetUnderSurfaceIndex(), -1);
    TAVTriSurface bottom;
    EXPECT_FALSE(flask.GetUnderSurface(bottom));
    EXPECT_FALSE(flask.IsDisplay());
    EXPECT_EQ(flask.GetAISColor(), 0xFFFF00u);
}

TEST(TAVMolderFlask, ThreeAxisFrameWithoutMarginsStandsOnTheAreaWithARimAndTheBottomLast)
{
    TAVProcess process;
    makePlain(process, 6.0);
    TAVMolderFlask flask;
    flask.SetUpDisplay(&process);

    // Area (-10, -10, -10) to (10, 10, 10): four walls and four rim faces in one surface, the
    // bottom in a second one.
    const TAVTriModel& mesh = flask.GetTriMdl();
    ASSERT_EQ(mesh.GetSurfaceNumber(), 2);
    EXPECT_EQ(mesh.GetSurface(0).GetTriNumber(), 8 * 2);
    EXPECT_EQ(mesh.GetSurface(1).GetTriNumber(), 2);
    EXPECT_EQ(flask.GetUnderSurfaceIndex(), 1);
    TAVTriSurface bottom;
    ASSERT_TRUE(flask.GetUnderSurface(bottom));
    EXPECT_TRUE(bottom.GetMinMax().IsEqual(TPMBox3D({-10, -10, -10}, {10, 10, -10})));

    // The walls are vertical and the compiled faces give the extent; the rim (half the tool
    // diameter) lies outside it, at the top.
    EXPECT_TRUE(flask.GetUnderMinMax().IsEqual(TPMBox3D({-10, -10, -10}, {10, 10, 10})));
    EXPECT_TRUE(mesh.GetSurface(0).GetMinMax().IsEqual(TPMBox3D({-13, -13, -10}, {13, 13, 10})));
}

TEST(TAVMolderFlask, SlopeMovesTheTopCornersOutwards)
{
    TAVProcess process;
    makePlain(process, 0.0);
    process.SetSlopeFlag(true);
    process.SetSlopeAngle(10.0);
    TAVMolderFlask flask;
    flask.SetUpDisplay(&process);
    const double d = std::tan(10.0 * kPi / 180.0) * 20.0; // area height 20
    EXPECT_TRUE(flask.GetUnderMinMax().IsEqual(TPMBox3D({-10 - d, -10 - d, -10}, {10 + d, 10 + d, 10})));
}

TEST(TAVMolderFlask, MarginsWidenTheBottom)
{
    TAVProcess process;
    makePlain(process, 0.0);
    process.SetMgnFlag(true);
    process.SetMgnLeft(1.0);
    process.SetMgnRight(2.0);
    process.SetMgnTop(3.0);
    process.SetMgnBtm(4.0);
    TAVMolderFlask flask;
    flask.SetUpDisplay(&process);
    TAVTriSurface bottom;
    ASSERT_TRUE(flask.GetUnderSurface(bottom));
    EXPECT_TRUE(bottom.GetMinMax().IsEqual(TPMBox3D({-11, -14, -10}, {12, 13, -10})));
}

TEST(TAVMolderFlask, CopiesKeepTheFrameButNotTheListNames)
{
    TAVProcess process;
    makePlain(process, 6.0);
    TAVMolderFlask flask;
    flask.SetIsDisplay(true);
    flask.SetUpDisplay(&process);

    const TAVMolderFlask copy(flask);
    EXPECT_NE(copy.GetAISIndex(), flask.GetAISIndex());
    EXPECT_EQ(copy.GetUnderSurfaceIndex(), 1);
    EXPECT_TRUE(copy.GetUnderMinMax().IsEqual(flask.GetUnderMinMax())); // same process

    TAVMolderFlask hidden(&flask);
    EXPECT_FALSE(hidden.IsDisplay());
    EXPECT_EQ(hidden.GetTriMdl().GetTriNumber(), flask.GetTriMdl().GetTriNumber());
}

/// A job whose target model is the box (-15, -8, -6) to (15, 8, 6).
class RotaryFrame : public testing::Test {
protected:
    void SetUp() override
    {
        TAVTriSurface box;
        box.MakeSurfaceByBox(TPMBox3D({-15, -8, -6}, {15, 8, 6}));
        TAVTriModel mesh;
        mesh.AddTriSurface(box);
        ASSERT_TRUE(mesh.WriteModel(dir.file("box.mdl").c_str()));
        ASSERT_EQ(job.OpenTavMdlFile(dir.file("box.mdl"), true), 0);
        process.SetMgnFlag(false);
        process.SetSlopeFlag(false);
        process.Set4AxisMode();
    }

    coretest::TempDir dir;
    TAVFile job;
    TAVProcess process;
};

TEST_F(RotaryFrame, RegionWithoutOwnDepthGivesEndFacesOnly)
{
    process.SetCutDepth(TAVProcess::CUTDEPTH_BOTTOM, 0);
    process.SetEndHeight(4.0, 0);
    TAVMolderFlask flask;
    flask.SetUpDisplay(&job, &process);
    // Two end faces, no core; without slope the faces stand at the area's X ends.
    EXPECT_EQ(flask.GetTriMdl().GetSurfaceNumber(), 2);
    const TPMBox3D extent = flask.GetUnderMinMax();
    EXPECT_NEAR(extent.GetMin().x, -15.0, 1e-9);
    EXPECT_NEAR(extent.GetMax().x, 15.0, 1e-9);
    EXPECT_TRUE(flask.GetBaseMinMax().IsEqual(TPMBox3D({-15, -8, -6}, {15, 8, 6})));
}

TEST_F(RotaryFrame, RegionWithItsOwnDepthAddsTheCore)
{
    process.SetCutDepth(TAVProcess::CUTDEPTH_OWN, 0);
    process.SetEndHeight(4.0, 0);
    process.SetSlopeFlag(true);
    process.SetSlopeAngle(30.0);
    TAVMolderFlask flask;
    flask.SetUpDisplay(&job, &process);
    EXPECT_EQ(flask.GetTriMdl().GetSurfaceNumber(), 3);
    // The end faces lean out by (outer - inner) / tan(90 - 30) along X.
    double inner = 0.0, outer = 0.0;
    job.GetModel()->GetDspInOutR(inner, outer);
    const double l = (outer - 4.0) / std::tan(60.0 * kPi / 180.0);
    EXPECT_NEAR(flask.GetUnderMinMax().GetMin().x, -15.0 - l, 1e-9);
    EXPECT_NEAR(flask.GetUnderMinMax().GetMax().x, 15.0 + l, 1e-9);
}

} // namespace
