// The stock and its clamps drawn in a real (off-screen) context: the clamp lists hold the clamp
// blocks at the stock's X ends, the stock list the part between them.
#include "core/model/TAVWorkModel.h"
#include "core/view/TAVOpenGL.h"

#include "OffscreenHost.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class WorkModelFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.InitialSetup(&host);
        ASSERT_TRUE(viewer.m_HasContext) << host.error();
        viewer.OnSize(&host, 0, kWidth, kHeight);
        viewer.PreDrawGL();
        viewer.PostDrawGL();
    }
    void TearDown() override { viewer.OnDestroy(&host); }

    /// Window position (y from the top) of a model point under the current matrices.
    static std::pair<int, int> screenOf(const TPMVec3D& p)
    {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
        return {static_cast<int>(x), kHeight - 1 - static_cast<int>(y)};
    }

    static bool isRed(const std::array<int, 3>& c) { return c[0] > 150 && c[1] < 40 && c[2] < 40; }
    static bool isGreen(const std::array<int, 3>& c) { return c[1] > 150 && c[0] < 40 && c[2] < 40; }

    viewtest::OffscreenHost host{kWidth, kHeight};
    TAVOpenGL viewer;
};

TEST_F(WorkModelFrame, ClampsAreDrawnAtBothEndsOfTheBlock)
{
    // A 40 x 20 x 10 block with 10 mm clamps at both X ends: free part X -10 .. 10, clamps
    // -20 .. -10 and 10 .. 20.
    TAVWorkModel work;
    work.SetWorkSize(TPMVec3D(40.0, 20.0, 10.0));
    work.SetIsClamp(true);
    work.SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
    work.SetClampLength(10.0);
    work.UpdateDisplay(nullptr, 0.0);
    ASSERT_TRUE(work.IsCreate());

    TPMBox3D whole;
    work.GetWorkModelRange(whole);
    viewer.OnViewTop(&host, true);
    viewer.OnViewFit(&host, whole);
    viewer.PreDrawGL();
    glColor3f(0.0f, 1.0f, 0.0f);
    work.Display();
    glColor3f(1.0f, 0.0f, 0.0f);
    work.DisplayClamp();
    const auto left = screenOf({-15.0, 0.0, 5.0});
    const auto right = screenOf({15.0, 0.0, 5.0});
    const auto middle = screenOf({0.0, 0.0, 5.0});
    const auto outside = screenOf({-15.0, 15.0, 5.0});
    viewer.PostDrawGL();

    EXPECT_TRUE(isRed(host.pixel(left.first, left.second)));
    EXPECT_TRUE(isRed(host.pixel(right.first, right.second)));
    EXPECT_TRUE(isGreen(host.pixel(middle.first, middle.second)));
    EXPECT_FALSE(isRed(host.pixel(outside.first, outside.second)));

    // Without the clamp flag the clamp lists are not called.
    work.SetIsClamp(false);
    viewer.PreDrawGL();
    glColor3f(0.0f, 1.0f, 0.0f);
    work.Display();
    glColor3f(1.0f, 0.0f, 0.0f);
    work.DisplayClamp();
    viewer.PostDrawGL();
    EXPECT_FALSE(isRed(host.pixel(left.first, left.second)));
}

} // namespace
