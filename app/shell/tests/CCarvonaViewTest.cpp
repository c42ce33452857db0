// The view's hint and input logic without a drawing surface: presets, fits, what counts for a
// fit, modifier keys and the wheel; and the overlay records of the document.
#include "app/shell/CCarvonaView.h"

#include "app/document/tests/DocumentTestSupport.h"

#include "core/job/TAVFile.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMPntsLine.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class CCarvonaViewTest : public testing::Test {
protected:
    CCarvonaViewTest() : view(&rig.document) { view.Viewer()->OnSize(&view, 0, 800, 600); }

    /// A job whose model is a 10 mm cube (its twelve facets).
    void giveCube()
    {
        auto job = std::make_unique<TAVFile>();
        const fs::path workSpace = rig.hives.root() / "ws";
        fs::create_directories(workSpace);
        job->SetTargetWorkSpaceName(workSpace.string(), true);
        TAVTriSurface cube;
        cube.MakeSurfaceByBox(TPMBox3D(TPMVec3D(0.0, 0.0, 0.0), TPMVec3D(10.0, 10.0, 10.0)));
        TAVTriModel model;
        model.AddTriSurface(cube);
        ASSERT_TRUE(model.WriteModel((workSpace / "cube.mdl").c_str()));
        ASSERT_EQ(job->OpenTavMdlFile((workSpace / "cube.mdl").string(), true), 0);
        ASSERT_TRUE(job->GetModel()->CreateAISObject(0.0));
        rig.document.AdoptJob(std::move(job));
    }

    app::test::DocumentRig rig;
    CCarvonaView view;
};

TEST_F(CCarvonaViewTest, NewJobFitsAnIsometricViewInRotateMode)
{
    giveCube();
    view.Viewer()->OnViewTop(&view, true);
    rig.document.UpdateAllViews(kHintNewJob);
    EXPECT_EQ(view.GetViewType(), 3);
    EXPECT_EQ(view.GetViewPreset(), 3);
    EXPECT_EQ(view.GetManipulationMode(), 1);
    TPMBox3D scene;
    ASSERT_TRUE(view.ComputeSceneBox(scene));
    const double* fitted = view.Viewer()->m_MinMax;
    EXPECT_EQ(fitted[0], scene.GetMin().x);
    EXPECT_EQ(fitted[5], scene.GetMax().z);
    EXPECT_GT(scene.GetMax().x - scene.GetMin().x, 9.99);
}

TEST_F(CCarvonaViewTest, PresetHints)
{
    giveCube();
    struct Case {
        int hint;
        int type;
    };
    for (const Case& c : {Case{kHintViewSide, 2}, Case{kHintViewTop, 0}, Case{kHintViewRight, 2},
                          Case{kHintViewBack, 4}, Case{kHintViewLeft, 5}, Case{kHintViewFront, 1}}) {
        SCOPED_TRACE(c.hint);
        rig.document.UpdateAllViews(c.hint);
        EXPECT_EQ(view.GetViewType(), c.type);
    }
    // 109 applies only presets 0 to 3; 114 reads back any of the six.
    for (int preset : {4, 5}) {
        rig.document.m_nViewPreset = preset;
        rig.document.UpdateAllViews(kHintApplyPreset);
        EXPECT_EQ(view.GetViewType(), 1) << "unchanged by " << preset;
    }
    rig.document.ViewLeft();
    EXPECT_EQ(rig.document.GetViewPreset(), 5);
    rig.document.SetViewPreset(0);
    EXPECT_EQ(view.GetViewType(), 0);
}

TEST_F(CCarvonaViewTest, OverlaysAloneNeverFit)
{
    giveCube();
    const std::uint8_t red[3] = {255, 0, 0};
    TPMPntsLine line;
    line.AddPoint(TPMVec3D(-500.0, 0.0, 0.0));
    line.AddPoint(TPMVec3D(500.0, 0.0, 0.0));
    rig.document.AddOverlayPolyline(2001, line, red, 1.0, false);
    rig.document.ShowModel(false);
    if (TAVWorkModel* work = rig.document.GetTAVFile()->GetWorkModel(); work != nullptr)
        work->SetIsDisplay(false);
    TPMBox3D scene;
    EXPECT_FALSE(view.ComputeSceneBox(scene));
    const double before = view.Viewer()->m_MinMax[0];
    rig.document.FitView();
    EXPECT_EQ(view.Viewer()->m_MinMax[0], before) << "nothing to fit: the camera stays";

    rig.document.ShowModel(true);
    ASSERT_TRUE(view.ComputeSceneBox(scene));
    EXPECT_EQ(scene.GetMin().x, -500.0) << "with the model shown, the overlay widens the box";
    rig.document.RemoveAllOverlays(false);
}

TEST_F(CCarvonaViewTest, ModifierCodesPreferPanThenRotateThenZoom)
{
    struct Case {
        int code, pan, rotate, zoom, action;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 3}, {2, 0, 2, 2, 1}, {3, 0, 0, 3, 2}, {2, 1, 3, 3, 0}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CCarvonaView::ModifierAction(c.code, c.pan, c.rotate, c.zoom), c.action);
    }
}

TEST_F(CCarvonaViewTest, WheelWithoutAJobDoesNotZoom)
{
    const float before = view.Viewer()->GetViewScale();
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_EQ(view.Viewer()->GetViewScale(), before);
    giveCube();
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_NE(view.Viewer()->GetViewScale(), before);
}

TEST_F(CCarvonaViewTest, PointerCursorFollowsThePickModeThenTheViewerMode)
{
    giveCube();
    struct Case {
        int pickMode, kind, cursor;
    };
    const Case cases[] = {
        {1, 0, CCarvonaView::kCursorPan},    {3, 2, 220}, {3, 3, 221},
        {3, 5, CCarvonaView::kCursorCross},  {4, 0, 219}, {4, 1, CCarvonaView::kCursorCross},
        {0, 0, CCarvonaView::kCursorRotate},
    };
    view.SetRotateMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pickMode) + "/" + std::to_string(c.kind));
        rig.document.m_nPickMode = c.pickMode;
        rig.document.m_nCursorKind = c.kind;
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        EXPECT_EQ(view.CurrentCursor(), c.cursor);
    }
}

TEST(DocumentOverlays, CircleRecordAndRemoval)
{
    app::test::DocumentRig rig;
    CCarvonaDoc& doc = rig.document;
    const std::uint8_t colour[4] = {1, 2, 3, 4};
    doc.AddOverlayCircles(3001, TPMVec3D(0.0, 0.0, 0.0), 10.0, 0.01, 2.0, TPMTrsf(), TPMTrsf(), colour, false);
    DocOverlay circle;
    ASSERT_TRUE(doc.GetOverlay(0, circle));
    EXPECT_EQ(circle.kind, 2);
    EXPECT_EQ(circle.color, 0x04030201u);
    EXPECT_EQ(circle.factor, 1.0);
    EXPECT_NEAR(circle.box.GetMax().x, 10.0, 1e-9) << "starts at (10, 0, 0)";
    EXPECT_GE(circle.box.GetMin().x, -10.0 - 1e-9);
    EXPECT_GE(circle.box.GetMin().y, -10.0 - 1e-9);
    EXPECT_LE(circle.box.GetMax().y, 10.0 + 1e-9);
    EXPECT_EQ(circle.box.GetMin().z, 0.0);
    EXPECT_EQ(circle.box.GetMax().z, 0.0);

    DocOverlay untouched;
    untouched.listId = 77;
    EXPECT_FALSE(doc.GetOverlay(-1, untouched));
    EXPECT_FALSE(doc.GetOverlay(1, untouched));
    EXPECT_EQ(untouched.listId, 77u);

    // Two records in one list: the first goes, the second stays.
    const double point[3] = {1.0, 2.0, 3.0};
    doc.AddOverlayPoint(3001, point, 5.0f, colour, false);
    app::test::HintRecorder view(doc);
    doc.RemoveOverlay(3001, true);
    ASSERT_EQ(doc.Overlays().size(), 1u);
    EXPECT_EQ(doc.Overlays()[0].kind, 3);
    EXPECT_EQ(view.hints, std::vector<int>{kHintRedraw});
    doc.RemoveOverlay(9999, true);
    EXPECT_EQ(view.hints.size(), 1u) << "no match, no hint";
    doc.RemoveAllOverlays(false);
    EXPECT_TRUE(doc.Overlays().empty());
}

} // namespace
