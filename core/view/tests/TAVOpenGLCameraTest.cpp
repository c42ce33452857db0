// Camera and mouse arithmetic of the 3D view, without an OpenGL context.
#include "core/view/TAVOpenGL.h"

#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Drives the viewer through its window handlers and checks the camera state they leave in its
// public members. The fixture gives each camera test a fresh viewer with an 800 x 600 viewport,
// and the expected numbers depend on that size. Handlers get either the recording host, which
// counts redraw and capture requests, or null where no window matters. Most mouse tests set a
// mode, press, move and release in that order, since a drag is measured from earlier positions.
// The tests at the end check grid rounding, the colour list and the border test on their own.
class Camera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateContext returns false here, and the camera tests rely on the viewer remaining
        // usable after that.
        viewer.InitialSetup(&host); // the recording host makes no context
        viewer.OnSize(&host, 0, 800, 600);
        // Setup may ask for redraws itself; clearing the count lets each test count just its own.
        host.invalidations = 0;
    }

    /// Eye-plane position of a window pixel with the current pan and scale.
    TPMVec3D eyeAt(int x, int y) const
    {
        // The scale is half the visible height, so 600 pixels span 2 * vs. At scale 100, pixel
        // (600, 200) lies 66.7 right of the pan position and 33.3 above it; Y is subtracted
        // because window rows grow downwards.
        const double vs = viewer.m_ViewScale;
        return {viewer.m_PanX + (x - 400) * vs / 600.0 * 2.0, viewer.m_PanY - (y - 300) * vs / 600.0 * 2.0, 0.0};
    }

    // Declared before the viewer, so it is destroyed after it and outlives it.
    viewtest::RecordingHost host;
    TAVOpenGL viewer;
};

TEST_F(Camera, FitScalesToTheEyePlaneExtentTimesTheAspectOfALandscapeViewport)
{
    viewer.OnViewTop(nullptr, true);
    viewer.OnViewFit(&host, TPMBox3D({0.0, 0.0, 0.0}, {100.0, 100.0, 0.0}));
    // Half the extent, 50, times the aspect 800 / 600 gives 66.667. The pan goes to the middle of
    // the box.
    EXPECT_NEAR(viewer.m_ViewScale, 50.0 * 800.0 / 600.0, 1e-3);
    EXPECT_FLOAT_EQ(viewer.m_PanX, 50.0f);
    EXPECT_FLOAT_EQ(viewer.m_PanY, 50.0f);
    EXPECT_EQ(host.invalidations, 1);

    // With width and height exchanged the same box expects the same scale, 66.667.
    viewer.OnSize(nullptr, 0, 600, 800);
    viewer.OnViewFit(nullptr, TPMBox3D({0.0, 0.0, 0.0}, {100.0, 100.0, 0.0}));
    EXPECT_NEAR(viewer.m_ViewScale, 66.6667, 1e-3);
}

TEST_F(Camera, FitOfAPointGivesScaleOneAndPansToIt)
{
    // A box without extent would lead to a scale of zero, so the fit uses 1 instead. Y, here 4, is
    // the depth direction of the front view and does not affect the pan.
    viewer.OnViewFront(nullptr, true);
    viewer.OnViewFit(nullptr, TPMBox3D(TPMVec3D(3.0, 4.0, 5.0), TPMVec3D(3.0, 4.0, 5.0)));
    EXPECT_FLOAT_EQ(viewer.m_ViewScale, 1.0f);
    // The front view shows +X to the right and +Z up.
    EXPECT_FLOAT_EQ(viewer.m_PanX, 3.0f);
    EXPECT_FLOAT_EQ(viewer.m_PanY, 5.0f);
}

TEST_F(Camera, FitDoesNothingWhileTheMainWindowIsMinimised)
{
    // The minimised state is asked of the host, so the fit below has to be given one.
    host.minimized = true;
    const float before = viewer.m_ViewScale;
    viewer.OnViewFit(&host, TPMBox3D({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}));
    EXPECT_EQ(viewer.m_ViewScale, before);
}

TEST_F(Camera, PresetIsSkippedWhenAlreadyCurrentUnlessForcedOrReset)
{
    viewer.OnViewTop(&host, false);
    EXPECT_EQ(viewer.m_ViewType, VXR_VIEW_TOP);
    EXPECT_EQ(host.invalidations, 1);
    // A 7 is no value of the top view and serves as a marker: if it survives, the preset did not
    // rebuild the matrix. The skipped call must not ask for a redraw either.
    viewer.m_ViewMatrix[0] = 7.0f;
    viewer.OnViewTop(&host, false);
    EXPECT_EQ(viewer.m_ViewMatrix[0], 7.0f);
    EXPECT_EQ(host.invalidations, 1);
    // -1 matches no preset, so even an unforced call has to rebuild the matrix.
    viewer.m_ViewType = static_cast<VXR_VIEW_TYPE>(-1);
    viewer.OnViewTop(&host, false);
    EXPECT_EQ(viewer.m_ViewMatrix[0], 1.0f);
    viewer.m_ViewMatrix[0] = 7.0f;
    viewer.OnViewTop(&host, true);
    EXPECT_EQ(viewer.m_ViewMatrix[0], 1.0f);
}

TEST_F(Camera, ViewChangeTransposesTheTransformIntoTheViewMatrix)
{
    // The X axis (0, 1, 0) lands in elements 0, 4 and 8, which form row 0 in OpenGL's column-major
    // storage, so element 4 is 1. The Y axis (-1, 0, 0) puts its -1 in element 1.
    TPMTrsf t({0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {});
    viewer.OnViewTop(nullptr, true);
    viewer.ViewChange(nullptr, t);
    EXPECT_EQ(viewer.m_ViewType, VXR_VIEW_ISO);
    // Column 0 of the transform (its X axis) becomes row 0 of the view matrix.
    EXPECT_FLOAT_EQ(viewer.m_ViewMatrix[0], 0.0f);
    EXPECT_FLOAT_EQ(viewer.m_ViewMatrix[4], 1.0f);
    EXPECT_FLOAT_EQ(viewer.m_ViewMatrix[1], -1.0f);
}

TEST_F(Camera, ZoomWindowCentresOnTheRectangleAndScalesByItsTighterSide)
{
    struct Case {
        TAVPoint press;
        TAVPoint release;
        double divisor;
    };
    // In the first case 800 / 200 and 600 / 150 are both 4. In the second, 800 / 200 = 4 but 600 /
    // 200 = 3, and the smaller factor keeps the whole rectangle visible.
    const Case cases[] = {
        {{100, 100}, {300, 250}, 4.0},
        {{100, 100}, {300, 300}, 3.0},
        {{300, 300}, {100, 100}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y << " -> " << c.release.x << ","
                                        << c.release.y);
        viewer.m_ViewScale = 100.0f;
        viewer.m_PanX = 10.0f;
        viewer.m_PanY = -20.0f;
        viewer.SetEventMode(VXR_MANIPUL_ZOOMRECT);
        viewer.StartDrawRubber();
        // Taken before the drag, because the release changes the pan and scale that eyeAt uses.
        const TPMVec3D centre = eyeAt((c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
        viewer.OnLButtonDown(&host, 1, c.press);
        viewer.OnMouseMove(&host, 1, c.release);
        EXPECT_TRUE(viewer.m_IsRubberShown);
        viewer.OnLButtonUp(&host, 0, c.release);
        EXPECT_NEAR(viewer.m_ViewScale, 100.0 / c.divisor, 1e-4);
        EXPECT_NEAR(viewer.m_PanX, centre.x, 1e-3);
        EXPECT_NEAR(viewer.m_PanY, centre.y, 1e-3);
        EXPECT_FALSE(viewer.m_IsRubberShown);
        EXPECT_FALSE(viewer.m_IsButtonDown);
    }
    // Each press that captured the mouse must have released it again.
    EXPECT_EQ(host.captures, host.releases);
}

TEST_F(Camera, ZoomWindowClickZoomsInOneStepAndIsRefusedAtTinyZoomWidths)
{
    viewer.SetEventMode(VXR_MANIPUL_ZOOMRECT);
    viewer.StartDrawRubber();
    // A press and release on the same pixel is one zoom step: 110 / 1.1 = 100. At the viewport
    // centre it leaves the pan alone.
    viewer.m_ViewScale = 110.0f;
    viewer.OnLButtonDown(&host, 1, {400, 300});
    viewer.OnLButtonUp(&host, 0, {400, 300});
    EXPECT_NEAR(viewer.m_ViewScale, 100.0, 1e-3);
    EXPECT_FLOAT_EQ(viewer.m_PanX, 0.0f);

    // At this width a real rectangle is refused and the scale stays at 100, yet the rubber band
    // must still be removed.
    viewer.m_ZoomScaleWidth = 1e-7;
    viewer.OnLButtonDown(&host, 1, {100, 100});
    viewer.OnLButtonUp(&host, 0, {300, 250});
    EXPECT_NEAR(viewer.m_ViewScale, 100.0, 1e-3);
    EXPECT_FALSE(viewer.m_IsRubberShown);
}

TEST_F(Camera, WheelZoomsOneStepPerMessageAndRespectsItsLimits)
{
    viewer.m_ViewScale = 100.0f;
    viewer.OnMouseMove(&host, 0, {400, 300}); // cursor at the centre: no pan
    // A delta of 240 is two wheel notches but still gives one step of 1.1. The zoom centre comes
    // from the last mouse move, not from the wheel message's own point (0, 0), so the pan stays
    // zero.
    EXPECT_EQ(viewer.OnMouseWheel(&host, 0, 240, {0, 0}), 1);
    EXPECT_FLOAT_EQ(viewer.m_ViewScale, 100.0f * 1.1f);
    EXPECT_FLOAT_EQ(viewer.m_PanX, 0.0f);
    viewer.OnMouseWheel(&host, 0, -120, {0, 0});
    EXPECT_NEAR(viewer.m_ViewScale, 100.0, 1e-4);

    // Each limit is tested with the direction it blocks: a large width refuses a positive delta,
    // which zooms out, and a tiny one refuses a negative delta, which zooms in.
    viewer.m_ZoomScaleWidth = 36.0;
    viewer.OnMouseWheel(&host, 0, 120, {0, 0});
    EXPECT_NEAR(viewer.m_ViewScale, 100.0, 1e-4);
    viewer.m_ZoomScaleWidth = 1e-7;
    viewer.OnMouseWheel(&host, 0, -120, {0, 0});
    EXPECT_NEAR(viewer.m_ViewScale, 100.0, 1e-4);
}

TEST_F(Camera, WheelKeepsThePointUnderTheCursorNearlyInPlace)
{
    viewer.m_ViewScale = 100.0f;
    viewer.OnMouseMove(&host, 0, {600, 200});
    const TPMVec3D before = eyeAt(600, 200);
    viewer.OnMouseWheel(&host, 0, -120, {0, 0});
    const TPMVec3D after = eyeAt(600, 200);
    // One step changes the scale from 100 to 90.9. Without a pan correction the point would shift
    // by about 6.1 in X and 3.0 in Y, well beyond this tolerance.
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);
}

TEST_F(Camera, ZoomDragScalesByTheVerticalMoveWithAFloor)
{
    viewer.SetEventMode(VXR_MANIPUL_ZOOM);
    viewer.m_ViewScale = 10.0f;
    viewer.OnLButtonDown(&host, 1, {400, 100});
    // Moving down 300 of 600 pixels gives the factor 1 + 3 * 0.5 = 2.5, so 10 becomes 25. The next
    // move is measured from this position, not from the press, and its negative factor ends at the
    // floor of 0.05.
    viewer.OnMouseMove(&host, 1, {400, 400});
    EXPECT_FLOAT_EQ(viewer.m_ViewScale, 25.0f);
    viewer.OnMouseMove(&host, 1, {400, 0}); // 1 + 3 * (-400 / 600) < 0
    EXPECT_FLOAT_EQ(viewer.m_ViewScale, 0.05f);
}

TEST_F(Camera, PanFollowsTheCursorAndARightDragDoesNothing)
{
    viewer.SetEventMode(VXR_MANIPUL_PAN);
    viewer.m_ViewScale = 300.0f; // one pixel is one model unit
    viewer.OnLButtonDown(&host, 1, {400, 300});
    // Ten pixels right and ten up. The pan moves against the cursor so that the model appears to
    // follow it, which makes both values -10.
    viewer.OnMouseMove(&host, 1, {410, 290});
    EXPECT_FLOAT_EQ(viewer.m_PanX, -10.0f);
    EXPECT_FLOAT_EQ(viewer.m_PanY, -10.0f);
    viewer.OnLButtonUp(&host, 0, {410, 290});

    viewer.OnRButtonDown(&host, 2, {400, 300});
    viewer.OnMouseMove(&host, 2, {500, 100});
    EXPECT_FLOAT_EQ(viewer.m_PanX, -10.0f);
    EXPECT_FLOAT_EQ(viewer.m_PanY, -10.0f);
}

TEST_F(Camera, RotateIncrementsFollowTheViewType)
{
    viewer.SetEventMode(VXR_MANIPUL_ROTATE);
    viewer.m_LastManipulMode = VXR_MANIPUL_ROTATE;
    // Top view: a vertical drag of half the height turns about the model X axis by 45 * pi / 180 * 100.
    viewer.OnViewTop(nullptr, true);
    // No frame is drawn in this test, so the matrix that the rotation axis is taken from has to be
    // filled by hand.
    for (int i = 0; i < 16; ++i)
        viewer.m_FrameModelview[i] = viewer.m_ViewMatrix[i];
    viewer.OnLButtonDown(&host, 1, {400, 100});
    viewer.OnMouseMove(&host, 1, {400, 400});
    // 300 of 600 pixels is half of a 90 degree turn; 45 degrees is 0.785398 radians, and the
    // stored angle is 100 times that.
    EXPECT_NEAR(viewer.m_RotAngle, 78.5398, 1e-3);
    EXPECT_FLOAT_EQ(viewer.m_RotAxis[0], 1.0f);
    EXPECT_FLOAT_EQ(viewer.m_RotAxis[1], 0.0f);
    viewer.OnLButtonUp(&host, 0, {400, 400});

    // Iso view, right button alone: a horizontal drag spins about the model Z axis.
    viewer.OnViewIso(nullptr, true);
    for (int i = 0; i < 16; ++i)
        viewer.m_FrameModelview[i] = viewer.m_ViewMatrix[i];
    viewer.OnRButtonDown(&host, 2, {400, 300});
    viewer.OnMouseMove(&host, 2, {300, 300});
    const double* m = viewer.m_FrameModelview;
    // Elements 8 to 10 are the third column, the model's Z axis as seen in eye space. For this
    // leftward drag the axis is reversed and the angle stays positive: 100 * 90 / 800 = 11.25
    // degrees, stored as about 19.635.
    const TPMVec3D modelZ = TPMVec3D(m[8], m[9], m[10]).UnitVec();
    EXPECT_NEAR(viewer.m_RotAxis[0], -modelZ.x, 1e-5);
    EXPECT_NEAR(viewer.m_RotAxis[1], -modelZ.y, 1e-5);
    EXPECT_NEAR(viewer.m_RotAxis[2], -modelZ.z, 1e-5);
    EXPECT_NEAR(viewer.m_RotAngle, (100.0 * 90.0 / 800.0) * 3.141592653589793 / 180.0 * 100.0, 1e-3);
}

TEST_F(Camera, TrackballOfTheViewportCentreIsTheDiagonal)
{
    viewer.OnLButtonDown(&host, 1, {400, 300});
    EXPECT_FLOAT_EQ(viewer.m_TrackPrev[0], 0.0f);
    EXPECT_FLOAT_EQ(viewer.m_TrackPrev[1], 0.0f);
    // At the centre the point has only depth, equal to the viewport diagonal: the square root of
    // 800 * 800 + 600 * 600 is 1000.
    EXPECT_FLOAT_EQ(viewer.m_TrackPrev[2], 1000.0f);
}

TEST_F(Camera, FrustumMeasuresTheZoomWidthAgainstTheFirstFrame)
{
    viewer.m_ViewScale = 100.0f;
    // The first call sets the reference for the later ones, so its own ratio is 1. Doubling the
    // scale to 200 then gives 2, and the pick widths below are still divided by 100.
    viewer.SetupViewingFrustum();
    EXPECT_DOUBLE_EQ(viewer.GetZoomScaleWidth(), 1.0);
    viewer.m_ViewScale = 200.0f;
    viewer.SetupViewingFrustum();
    EXPECT_NEAR(viewer.GetZoomScaleWidth(), 2.0, 1e-6);

    // A point pick narrows the box to vs / 160 half height, raised to 0.05.
    viewer.StartPick(VXR_PICK_POINT);
    viewer.m_ViewScale = 100.0f;
    viewer.SetupViewingFrustum();
    EXPECT_NEAR(viewer.GetZoomScaleWidth(), 0.625 / 100.0, 1e-9);
    // 2 / 160 = 0.0125 lies below the floor and is raised to 0.05. The region pick further down
    // keeps the 0.0125.
    viewer.m_ViewScale = 2.0f;
    viewer.SetupViewingFrustum();
    EXPECT_NEAR(viewer.GetZoomScaleWidth(), 0.05 / 100.0, 1e-9);
    // A region of equal corners is a point pick without the floor.
    viewer.StartPick(VXR_PICK_REGION);
    viewer.SetRegionRect({50, 50}, {50, 50});
    viewer.SetupViewingFrustum();
    EXPECT_NEAR(viewer.GetZoomScaleWidth(), 2.0 / 160.0 / 100.0, 1e-9);
}

TEST(GridBounds, RoundOutwardsToThePitch)
{
    struct Case {
        int value;
        int lower;
        int upper;
    };
    // Exact multiples of the pitch are the edge cases. The upper bound moves on to the next line,
    // so 100 gives 150 and 0 gives 50. The lower bound stays put for 0 and 100, but -100 goes out
    // to -150.
    const Case cases[] = {{-120, -150, -100}, {-100, -150, -50}, {120, 100, 150}, {100, 100, 150}, {0, 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TAVOpenGL::GridLowerBound(c.value, 50), c.lower);
        EXPECT_EQ(TAVOpenGL::GridUpperBound(c.value, 50), c.upper);
    }
}

TEST(SystemColors, CycleThroughTheListAndFailBeforeItIsFilled)
{
    TAVOpenGL viewer;
    EXPECT_THROW(viewer.GetSystemColor(), std::out_of_range);
    viewer.SetSystemColor();
    // Seven colours, then the first again, which shows the list wrapping round.
    const std::uint32_t expected[] = {0x00FF00, 0xB8AEFF, 0xED6779, 0x800080, 0xFFFF00, 0xFFFFFF, 0xFF0000, 0x00FF00};
    for (std::uint32_t colour : expected)
        EXPECT_EQ(viewer.GetSystemColor(), colour);
}

TEST(Overlays, IsOutSideKeepsAFivePixelBorder)
{
    TAVOpenGL viewer;
    // In a 100 x 80 viewport the border itself counts as outside: x = 5 is out, and so is y = 75,
    // which is 80 - 5, while (6, 6) is in.
    viewer.OnSize(nullptr, 0, 100, 80);
    EXPECT_FALSE(viewer.IsOutSide({6, 6}));
    EXPECT_TRUE(viewer.IsOutSide({5, 40}));
    EXPECT_TRUE(viewer.IsOutSide({50, 75}));
}

} // namespace
