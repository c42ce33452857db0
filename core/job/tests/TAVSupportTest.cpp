// The support bars without OpenGL: sizing and placement from the job's model, building, mouse and
// spin editing, undo and hit test.
#include "core/job/TAVSupport.h"

#include "core/job/TAVFile.h"
#include "core/tests/TestFiles.h"
#include "math/TPMBox3D.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Retrieved {
    double size = 0, depth = 0, left = 0, right = 0, front = 0, back = 0;
    TPMVec3D pos[4];
    double length[4] = {};
};

Retrieved retrieve(const TAVSupport& support)
{
    Retrieved r;
    support.GetRetriveData(r.size, r.depth, r.left, r.right, r.front, r.back, r.pos, r.length);
    return r;
}

/// A job whose target model is a box centred on the origin, its display box measured.
class SupportJob : public testing::Test {
protected:
    void load(const TPMVec3D& extent)
    {
        job = std::make_unique<TAVFile>();
        TAVTriSurface box;
        box.MakeSurfaceByBox(TPMBox3D(extent * -0.5, extent * 0.5));
        TAVTriModel mesh;
        mesh.AddTriSurface(box);
        ASSERT_TRUE(mesh.WriteModel(dir.file("box.mdl").c_str()));
        ASSERT_EQ(job->OpenTavMdlFile(dir.file("box.mdl"), true), 0);
        double inner = 0.0, outer = 0.0;
        job->GetModel()->GetDspBoundaryInOutR(inner, outer, 0.0);
        ASSERT_TRUE(job->GetModel()->GetDspMinMax().IsEqual(TPMBox3D(extent * -0.5, extent * 0.5)));
    }

    coretest::TempDir dir;
    std::unique_ptr<TAVFile> job;
};

TEST_F(SupportJob, FirstSetUpSizesAndPlacesTheBarsFromTheModel)
{
    struct Case {
        const char* name;
        TPMVec3D extent;
        double size;
        double depth;
    };
    const Case cases[] = {
        {"ordinary", {40, 30, 8}, 5, 5}, // b = 4 < 5, but the model is wide: 5
        {"small", {4, 3, 2}, 1, 1},      // b = 1, not wide
        {"flat", {40, 30, 2}, 5, 2},     // depth limited by the height
        {"large", {200, 150, 60}, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.extent);
        TAVSupport support;
        support.SetUpDisplay(job.get(), nullptr);
        const Retrieved r = retrieve(support);
        EXPECT_DOUBLE_EQ(r.size, c.size);
        EXPECT_DOUBLE_EQ(r.depth, c.depth);
        // The faces stand half the model's extent beyond it; the bars start at its centre.
        EXPECT_DOUBLE_EQ(r.left, -c.extent.x);
        EXPECT_DOUBLE_EQ(r.right, c.extent.x);
        EXPECT_DOUBLE_EQ(r.front, -c.extent.y);
        EXPECT_DOUBLE_EQ(r.back, c.extent.y);
        for (const TPMVec3D& p : r.pos)
            EXPECT_TRUE(p.IsEqual({0, 0, 0}, 1e-12));
        EXPECT_EQ(support.GetTriMdl().GetTriNumber(), 4 * 12);

        // Later set-ups keep the sizes.
        support.SetSupportSize(3.0);
        support.SetUpDisplay(job.get(), nullptr);
        EXPECT_DOUBLE_EQ(support.GetSupportSize(), 3.0);
    }
}

TEST_F(SupportJob, RotaryJobsBuildOnlyTheBarsInXAndNeverHitTheOthers)
{
    load({40, 30, 8});
    TAVSupport support;
    support.Set4AxisMode(true);
    support.SetUpDisplay(job.get(), nullptr);
    EXPECT_EQ(support.GetTriMdl().GetTriNumber(), 2 * 12);
    // (0, 20, 0) is where bar 2 would stand; seen along Z no built bar is there.
    EXPECT_EQ(support.GetInOut(nullptr, {0, 20, 0}, 0, true), -1);
    EXPECT_EQ(support.GetInOut(nullptr, {0, 0, 0}, 0, true), 0);
}

TEST_F(SupportJob, HitTestNamesTheBarAndWhatADragChanges)
{
    load({40, 30, 8});
    TAVSupport support;
    support.SetUpDisplay(job.get(), nullptr);
    // Bars of width and height 5 from the faces at x = -40 and 40 (y = -30 and 30) to the centre.
    struct Case {
        TPMVec3D point;
        unsigned view;
        bool barsMode;
        int result;
    };
    const Case cases[] = {
        {{-20, 0, 0}, 0, true, 1},    // bar 0, far from its inner end
        {{-0.5, 0, 0}, 0, true, 0},   // bar 0, within 2/3 of its inner end
        {{-20, 0, 0}, 4, true, 2},    // bar 0 seen end-on
        {{-20, 0, 0}, 5, true, 2},    // bar 0 is left out in view 5; bar 1 covers the point end-on
        {{20, 0, 0}, 0, true, 1},     // bar 1
        {{0.5, 1, 0}, 0, true, 0},    // bar 1, near its inner end
        {{0, 20, 0}, 0, true, 0},     // bar 2 in view 0, far from its end: 0
        {{0, 0.3, 0}, 2, true, 0},    // along Y bar 0 is tested first and covers x = 0, its end
        {{0, -20, 0}, 0, true, 0},    // bar 3
        {{0, -20, 0}, 3, true, 1},    // bar 3 tested on all axes, far from its end: 1 off view 0
        {{100, 100, 0}, 0, true, -1}, // nothing there
        {{100, 0, 0}, 1, false, 1},   // along X the support covers any X
        {{100, 0, 0}, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " view " << c.view);
        EXPECT_EQ(support.GetInOut(nullptr, c.point, c.view, c.barsMode), c.result);
    }
}

TEST_F(SupportJob, DraggingSizingAndUndoStayWithinTheModel)
{
    load({40, 30, 8});
    TAVSupport support;
    support.SetUpDisplay(job.get(), nullptr);
    ASSERT_EQ(support.GetInOut(nullptr, {-20, 0, 0}, 0, true), 1); // bar 0 is current
    support.SetUndoItem();
    EXPECT_FALSE(support.IsChange());

    // Drag plane 0 moves bar 0 along Y, within the model's Y range widened by 2.5.
    support.SetUpDisplay_OnMove(job.get(), {0, 0, 0}, {0, 0.001, 0}, 0);
    EXPECT_TRUE(support.IsChange());
    support.SetUpDisplay_OnMove(job.get(), {0, 0, 0}, {0, 17.499, 0}, 0);
    EXPECT_NEAR(retrieve(support).pos[0].y, 17.5, 1e-9);
    support.SetUpDisplay_OnMove(job.get(), {0, 0, 0}, {0, 0.01, 0}, 0); // would leave the box
    EXPECT_NEAR(retrieve(support).pos[0].y, 17.5, 1e-9);

    // The reach follows the point on bar 0's side of the centre, up to the model's half extent.
    support.SetUpDisplay_OnSize(job.get(), {-10, 0, 0});
    EXPECT_DOUBLE_EQ(retrieve(support).length[0], 10.0);
    EXPECT_EQ(support.GetInOut(nullptr, {-12, 17.5, 0}, 0, true), 1);
    EXPECT_EQ(support.GetInOut(nullptr, {-5, 17.5, 0}, 0, true), -1); // the bar now ends at -10
    for (const double x : {5.0, -25.0}) {                             // wrong side of the centre; beyond the model
        support.SetUpDisplay_OnSize(job.get(), {x, 0, 0});
        EXPECT_DOUBLE_EQ(retrieve(support).length[0], 10.0);
    }

    support.Undo();
    EXPECT_FALSE(support.IsChange());
    EXPECT_DOUBLE_EQ(retrieve(support).pos[0].y, 0.0);
    EXPECT_DOUBLE_EQ(retrieve(support).length[0], 0.0);

    // A wider bar pulls every position back inside the model box widened by half of it.
    support.SetUpDisplay_OnMove(job.get(), {0, 0, 0}, {0, 0, 6.4}, 1);
    ASSERT_NEAR(retrieve(support).pos[0].z, 6.4, 1e-9);
    support.SetSupportDepth(2.0);
    support.SetUpDisplay_OnSpnSize(job.get());
    EXPECT_NEAR(retrieve(support).pos[0].z, 5.0, 1e-9);
}

TEST_F(SupportJob, RetrievedDataRestoresTheBarsAndAZeroSizeKeepsTheOld)
{
    load({40, 30, 8});
    TAVSupport support;
    support.SetUpDisplay(job.get(), nullptr);
    Retrieved r = retrieve(support);
    r.length[1] = 7.0;

    TAVSupport restored(2.0, 2.0);
    restored.SetRetriveData(0.0, 3.0, r.left, r.right, r.front, r.back, r.pos, r.length);
    EXPECT_DOUBLE_EQ(restored.GetSupportSize(), 2.0);
    EXPECT_DOUBLE_EQ(restored.GetSupportDepth(), 3.0);
    // The depth was stored, so the next set-up keeps the placement and sizes.
    restored.SetUpDisplay(job.get(), nullptr);
    EXPECT_DOUBLE_EQ(restored.GetSupportSize(), 2.0);
    EXPECT_DOUBLE_EQ(retrieve(restored).length[1], 7.0);
    EXPECT_FALSE(restored.IsEqual(support));

    TAVSupport copy(restored);
    EXPECT_TRUE(copy.IsEqual(restored));
    EXPECT_NE(copy.GetAISIndex(), restored.GetAISIndex());
}

TEST(TAVSupport, TurnedCopyForTheCalculationModel)
{
    TAVSupport support;
    support.SetUpDisplay(static_cast<TAVProcess*>(nullptr));
    TAVTriModel turned;
    support.UpdateDisplay(turned, nullptr, 90.0);
    ASSERT_EQ(turned.GetTriNumber(), support.GetTriMdl().GetTriNumber());
    // A quarter turn about X swaps the Y and Z extents of the bars.
    const TPMBox3D before = support.GetTriMdl().GetBox3D();
    const TPMBox3D after = turned.GetBox3D();
    EXPECT_NEAR(after.GetRange(1), before.GetRange(2), 1e-9);
    EXPECT_NEAR(after.GetRange(2), before.GetRange(1), 1e-9);
}

} // namespace
