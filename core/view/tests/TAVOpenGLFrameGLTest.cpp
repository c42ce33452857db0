// Real frames of the 3D view rendered off screen (Mesa through EGL, no display server), and the
// display primitives in a real context.
#include "core/view/TAVOpenGL.h"
#include "core/model/TAVOpenGLAPI.h"

#include "OffscreenHost.h"
#include "PngWriter.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.InitialSetup(&host);
        ASSERT_TRUE(viewer.m_HasContext) << host.error();
        viewer.OnSize(&host, 0, kWidth, kHeight);
    }

    /// The window's first paint, before any model is loaded: it fixes the reference projection
    /// that the orientation triad keeps its screen size against.
    void firstFrame()
    {
        viewer.PreDrawGL();
        viewer.PostDrawGL();
    }
    void TearDown() override { viewer.OnDestroy(&host); }

    static void expectNear(const std::array<int, 3>& actual, double r, double g, double b, double tol)
    {
        EXPECT_NEAR(actual[0], r, tol);
        EXPECT_NEAR(actual[1], g, tol);
        EXPECT_NEAR(actual[2], b, tol);
    }

    /// A unit cube of one colour, as a model's display list would hold it.
    static void drawCube(float red, float green, float blue)
    {
        TAVTriModel model;
        glColor3f(red, green, blue);
        TAVOpenGLAPI::RectangularSolid({-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}, 0.0,
                                       {0.0, 0.0, 1.0}, /*noDraw=*/false, model);
    }

    viewtest::OffscreenHost host{kWidth, kHeight};
    TAVOpenGL viewer;
};

TEST_F(Frame, DefaultBackgroundRunsFromDarkBlueAtTheTopToLightGreyBelow)
{
    viewer.PreDrawGL();
    viewer.PostDrawGL();
    EXPECT_EQ(host.swaps, 1);
    // Away from the origin axes and the triad (bottom left).
    expectNear(host.pixel(kWidth - 20, 0), 0, 0, 100, 3);
    // The gradient quad reaches 100 pixels below the bottom edge, so the bottom row sits
    // (h - 0.5) / (h + 100) of the way from the top colour to the bottom colour.
    const double t = (kHeight - 0.5) / (kHeight + 100.0);
    expectNear(host.pixel(kWidth - 20, kHeight - 1), 200.0 * t, 200.0 * t, 100.0 + 100.0 * t, 3);
    // Brighter downwards all the way.
    EXPECT_GT(host.pixel(kWidth - 20, kHeight - 1)[0], host.pixel(kWidth - 20, kHeight / 2)[0]);
}

TEST_F(Frame, FittedUnitCubeInTheTopViewCoversTheCentre)
{
    firstFrame();
    viewer.OnViewTop(&host, true);
    viewer.OnViewFit(&host, TPMBox3D({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
    viewer.PreDrawGL();
    drawCube(1.0f, 0.0f, 0.0f);
    viewer.PostDrawGL();
    // Just off the centre, where the origin's Z axis shows as a point.
    expectNear(host.pixel(kWidth / 2 + 20, kHeight / 2 + 20), 255, 0, 0, 2);
    // The fit leaves room left and right of the cube in a landscape viewport.
    EXPECT_NE(host.pixel(5, kHeight / 2)[0], 255);
    const double fitted = 0.5 * kWidth / kHeight;
    EXPECT_NEAR(viewer.GetZoomScaleWidth(), fitted / 535.898, 1e-5);
    EXPECT_DOUBLE_EQ(viewer.GetPreZoomScaleWidth(), viewer.GetZoomScaleWidth());
}

TEST_F(Frame, PanMovesTheCubeOffCentre)
{
    firstFrame();
    viewer.OnViewTop(&host, true);
    viewer.OnViewFit(&host, TPMBox3D({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
    viewer.SetPanVec(TPMVec3D(2.0, 0.0, 0.0));
    viewer.PreDrawGL();
    drawCube(1.0f, 0.0f, 0.0f);
    viewer.PostDrawGL();
    // Off the origin's X axis, which now runs through the centre.
    EXPECT_NE(host.pixel(kWidth / 2, kHeight / 2 + 20)[0], 255);
}

TEST_F(Frame, BitmapTextLeavesPixelsAtItsRasterPosition)
{
    ASSERT_GT(viewer.m_BitmapFontBase, 0u);
    viewer.OnViewTop(&host, true);
    viewer.OnViewFit(&host, TPMBox3D({-10.0, -10.0, 0.0}, {10.0, 10.0, 0.0}));
    viewer.PreDrawGL();
    glDisable(GL_DEPTH_TEST);
    viewer.Display3DString(TPMVec3D(0.0, 0.0, 0.0), "HH", std::uint32_t{0x00FF00});
    glFinish();
    int green = 0;
    for (int y = kHeight / 2 - 10; y < kHeight / 2 + 2; ++y)
        for (int x = kWidth / 2; x < kWidth / 2 + 12; ++x)
            if (host.pixel(x, y)[1] == 255 && host.pixel(x, y)[0] == 0)
                ++green;
    // Two 'H' glyphs: 2 x (7 + 7 + 3) lit pixels.
    EXPECT_EQ(green, 34);
}

TEST_F(Frame, GridIsRebuiltInAxisViewsAndKeptOrRefusedInObliqueOnes)
{
    const int list = static_cast<int>(glGenLists(1));
    viewer.OnViewTop(&host, true);
    viewer.OnViewFit(&host, TPMBox3D({-100.0, -100.0, 0.0}, {100.0, 100.0, 0.0}));
    viewer.PreDrawGL();
    EXPECT_TRUE(viewer.GridDisplay(list));
    EXPECT_EQ(glIsList(static_cast<GLuint>(list)), GL_TRUE);
    viewer.PostDrawGL();

    viewer.OnViewIso(&host, true);
    viewer.PreDrawGL();
    viewer.SetIsGridAsoDisplay(false);
    EXPECT_FALSE(viewer.GridDisplay(list));
    viewer.SetIsGridAsoDisplay(true);
    EXPECT_TRUE(viewer.GridDisplay(list));
    viewer.PostDrawGL();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Frame, RotateDragComposesTheIncrementIntoTheStoredMatrix)
{
    viewer.OnViewTop(&host, true);
    viewer.SetEventMode(VXR_MANIPUL_ROTATE);
    viewer.SetRotationCenterType(VXR_CENTER_ORIGIN);
    viewer.PreDrawGL();
    viewer.PostDrawGL();
    viewer.OnLButtonDown(&host, 1, {200, 150});
    viewer.m_LastManipulMode = VXR_MANIPUL_ROTATE;
    // Half the height downwards: about 78.5 degrees about the model X axis.
    viewer.OnMouseMove(&host, 1, {200, 300});
    viewer.PreDrawGL();
    viewer.PostDrawGL();
    viewer.OnLButtonUp(&host, 0, {200, 300});
    const double angle = 78.5398 * 3.141592653589793 / 180.0;
    EXPECT_NEAR(viewer.m_ViewMatrix[5], std::cos(angle), 1e-4);
    EXPECT_NEAR(viewer.m_ViewMatrix[6], std::sin(angle), 1e-4);
    EXPECT_NEAR(viewer.m_ViewMatrix[0], 1.0, 1e-6);
}

TEST_F(Frame, SpiderModelInTheIsoViewIsWrittenAsAnImage)
{
    const char* path = "/usr/share/assimp/models/STL/Spider_binary.stl";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    TAVTriModel spider;
    ASSERT_TRUE(spider.ReadBinarySTLModel(path));
    ASSERT_GT(spider.GetTriNumber(), 0);

    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    TAVOpenGLAPI::MakeTriangles(spider);
    glEndList();

    firstFrame();
    viewer.OnViewIso(&host, true);
    viewer.OnViewFit(&host, spider.GetBox3D());
    viewer.PreDrawGL();
    // The main program's shaded-lighting set-up.
    glEnable(GL_LIGHTING);
    for (GLenum light = GL_LIGHT1; light <= GL_LIGHT4; ++light)
        glEnable(light);
    glEnable(GL_NORMALIZE);
    glColor3f(0.8f, 0.6f, 0.3f);
    glCallList(list);
    viewer.PostDrawGL();

    const auto rgb = host.frame();
    const std::string out = std::string(VIEW_ARTIFACT_DIR) + "/spider_iso.png";
    ASSERT_TRUE(viewtest::writePng(out, kWidth, kHeight, rgb));
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    // The model covers the middle of the view: count pixels whose red exceeds blue (the
    // background is never redder than it is blue).
    int model = 0;
    for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y)
        for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
            const auto p = host.pixel(x, y);
            if (p[0] > p[2] + 20)
                ++model;
        }
    EXPECT_GT(model, kWidth * kHeight / 40);
}

// -------------------------------------------------------------------------------------------
// Display primitives

class Primitives : public Frame { };

TEST_F(Primitives, RotationMatricesTurnTheAxesAsDocumented)
{
    const auto near = [](const TPMVec3D& a, const TPMVec3D& b) { return a.IsEqual(b, 1e-12); };
    EXPECT_TRUE(near(TAVOpenGLAPI::GetZRotateMatrix(90.0).GetTransformPoint({1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetYRotateMatrix(90.0).GetTransformPoint({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetXRotateMatrix(-90.0).GetTransformPoint({0, 0, 1}), {0, 1, 0}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetYZPlaneMatrix().GetTransformPoint({1, 2, 3}), {2, 3, 1}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetZXPlaneMatrix().GetTransformPoint({1, 2, 3}), {1, 3, -2}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetMoveMatrix(1, 2, 3).GetTransformPoint({0, 0, 0}), {1, 2, 3}));
    EXPECT_TRUE(near(TAVOpenGLAPI::GetPntOnCircle({1, 1, 1}, 5.0, TPMTrsf(), {2, 2, 2}), {0, 0, 0}));
}

TEST_F(Primitives, MakeSolidAddsFansOnTheAxisAndQuadsElsewhere)
{
    // Profile from the axis out and along: the first quad of every sector degenerates to a fan.
    TPMPntsLine profile;
    profile.AddPoint(0.0, 0.0, 0.0);
    profile.AddPoint(5.0, 0.0, 0.0);
    profile.AddPoint(5.0, 0.0, 10.0);
    TAVTriModel drawn;
    TAVOpenGLAPI::MakeSolid({}, profile, 2, TPMTrsf(), drawn, false);
    ASSERT_EQ(drawn.GetSurfaceNumber(), 1);
    const int sectors = drawn.GetTriNumber() / 3;
    EXPECT_GE(sectors, 60);
    EXPECT_LE(sectors, 61);
    EXPECT_EQ(drawn.GetTriNumber(), sectors * 3);
    // Every vertex stays on the cylinder of radius 5 or on the axis.
    for (const TPMTriangle& t : drawn.GetSurface(0).GetTriangles())
        for (const TPMVec3D& v : {t.V0, t.V1, t.V2}) {
            const double r = std::hypot(v.x, v.y);
            EXPECT_TRUE(std::fabs(r) < 1e-9 || std::fabs(r - 5.0) < 1e-9) << r;
        }

    TAVTriModel silent;
    TAVOpenGLAPI::MakeSolid({}, profile, 2, TPMTrsf(), silent, true);
    EXPECT_EQ(silent.GetTriNumber(), drawn.GetTriNumber());

    TPMPntsLine single;
    single.AddPoint(1.0, 0.0, 0.0);
    TAVOpenGLAPI::MakeSolid({}, single, 2, TPMTrsf(), silent, false);
    EXPECT_EQ(silent.GetSurfaceNumber(), 1);
}

TEST_F(Primitives, RectangularSolidOfAUnitSquareGivesSixFacesFacingOut)
{
    TAVTriModel model;
    TAVOpenGLAPI::RectangularSolid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0.0, {0, 0, 1}, false, model);
    ASSERT_EQ(model.GetSurfaceNumber(), 6);
    EXPECT_EQ(model.GetTriNumber(), 12);
    EXPECT_TRUE(model.GetBox3D().IsEqual(TPMBox3D({0, 0, 0}, {1, 1, 1})));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Primitives, MakeTrianglesSkipsDegenerateTrianglesAndLeavesTheListOpen)
{
    TAVTriSurface surface;
    surface.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    surface.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); // collinear
    TAVTriModel model;
    model.AddTriSurface(surface);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    TAVOpenGLAPI::MakeTriangles(model);
    GLint open = 0;
    glGetIntegerv(GL_LIST_INDEX, &open);
    EXPECT_EQ(static_cast<GLuint>(open), list);
    glEndList();

    // Feedback mode counts the polygons the list emits.
    GLfloat buffer[256];
    glFeedbackBuffer(256, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(list);
    const GLint values = glRenderMode(GL_RENDER);
    int polygons = 0;
    for (GLint i = 0; i < values;) {
        if (buffer[i] == GL_POLYGON_TOKEN) {
            ++polygons;
            i += 2 + static_cast<GLint>(buffer[i + 1]) * 3;
        } else {
            ++i;
        }
    }
    EXPECT_EQ(polygons, 1);
}

} // namespace
