// The target model and the stock without OpenGL: milling model, sizes, data part, file ownership,
// stock ranges and clamps.
#include "core/model/TAVModel.h"
#include "core/model/TAVWorkModel.h"

#include "core/TAVCoreObjectFile.h"
#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

/// A model whose display box and mesh a test can set directly.
class ProbeModel : public TAVModel {
public:
    void setMesh(const TAVTriModel& mesh) { m_TriMdl = mesh; }
    void setDisplayBox(const TPMBox3D& box) { m_DspMinMax = box; }
};

// Two triangles that share the diagonal from lo to hi. They do not enclose a volume, but their
// bounding box is exactly lo to hi, which is all that centreOf looks at.
TAVTriModel boxMesh(const TPMVec3D& lo, const TPMVec3D& hi)
{
    TAVTriSurface surface;
    surface.AddTriangle(lo, {hi.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    surface.AddTriangle(lo, {hi.x, hi.y, hi.z}, {lo.x, lo.y, hi.z});
    TAVTriModel mesh;
    mesh.AddTriSurface(surface);
    return mesh;
}

// Centre of the bounding box, not the centroid of the triangles.
TPMVec3D centreOf(const TAVTriModel& model)
{
    const TPMBox3D box = model.GetBox3D();
    return (box.GetMin() + box.GetMax()) * 0.5;
}

// The three calls share one model and one output mesh. Each expected centre follows from the
// original mesh, so a call must replace the earlier result and not add to it.
TEST(TAVModel, MillingModelAppliesTheMoveVectorOnlyForTheBoxReferenceOrigin)
{
    ProbeModel model;
    model.setMesh(boxMesh({1.0, 2.0, 3.0}, {5.0, 6.0, 7.0})); // centred at (3, 4, 5)
    model.SetMoveMatrix({10.0, 0.0, 0.0});
    TAVTriModel milling;

    model.AdjustModelOrigin(TAVModelOrigin::KEEP_COORDINATES);
    ASSERT_TRUE(model.GetMillingMdl(milling, 0.0));
    EXPECT_TRUE(centreOf(milling).IsEqual({3.0, 4.0, 5.0}, 1e-12));

    // The box centre (3, 4, 5) goes to the origin and the move vector is then subtracted, which
    // gives (-10, 0, 0).
    model.AdjustModelOrigin(TAVModelOrigin::BOX_REFERENCE);
    model.GetMillingMdl(milling, 1e-8); // below the angle threshold: no turn
    EXPECT_TRUE(centreOf(milling).IsEqual({-10.0, 0.0, 0.0}, 1e-12));

    // The move vector is still set but must have no effect again. A quarter turn about X maps (x,
    // y, z) to (x, -z, y), so (3, 4, 5) becomes (3, -5, 4).
    model.AdjustModelOrigin(TAVModelOrigin::KEEP_COORDINATES);
    model.GetMillingMdl(milling, 90.0); // +Y turns into +Z about the X axis
    EXPECT_TRUE(centreOf(milling).IsEqual({3.0, -5.0, 4.0}, 1e-9));
}

TEST(TAVModel, CalculationSizeAndSupportHeightFollowTheDisplayBox)
{
    struct Case {
        TPMVec3D extent;
        double calcSize;
        double supportHeight;
    };
    // The sizes fit a tenth of the Z extent held between 5 and 10 and then capped by a smaller X
    // extent: 60 gives 6, 10 gives 5, 200 gives 10, and an X extent of 4 brings 6 down to 4. The
    // support height is 5 or the Z extent, whichever is smaller, hence 3 for the flat box.
    const Case cases[] = {
        {{100, 30, 60}, 6.0, 5.0}, {{4, 30, 60}, 4.0, 5.0},      {{100, 100, 10}, 5.0, 5.0},
        {{100, 100, 3}, 5.0, 3.0}, {{100, 100, 200}, 10.0, 5.0},
    };
    // One model serves all cases, so both values must follow the current box and not keep an
    // earlier answer.
    ProbeModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent.x << " x " << c.extent.y << " x " << c.extent.z);
        model.setDisplayBox(TPMBox3D({0, 0, 0}, c.extent));
        EXPECT_DOUBLE_EQ(model.GetCalcrateSize(), c.calcSize);
        EXPECT_DOUBLE_EQ(model.GetInitalSupportHeight(), c.supportHeight);
    }
}

// The reset clears the flag and leaves the opposite angle behind, -30 after 30. The second reset
// finds the flag clear and must not flip the sign back.
TEST(TAVModel, GLRotateResetNegatesOnce)
{
    TAVModel model;
    model.SetGLRotate(30.0);
    EXPECT_TRUE(model.IsGLRotate());
    model.ResetGLRotate();
    EXPECT_FALSE(model.IsGLRotate());
    EXPECT_DOUBLE_EQ(model.GetGLRotateAngle(), -30.0);
    model.ResetGLRotate();
    EXPECT_DOUBLE_EQ(model.GetGLRotateAngle(), -30.0);
    // An angle this small does not count as a rotation, so the flag stays clear.
    model.SetGLRotate(1e-8);
    EXPECT_FALSE(model.IsGLRotate());
}

TEST(TAVModel, MeshlessModelRefusesItsMeasurements)
{
    TAVModel model;
    // The sevens are markers: a refused measurement must leave the caller's values as they were.
    // The -1 values below serve the same purpose.
    double centre[3] = {7, 7, 7};
    EXPECT_FALSE(model.GetBoundaryCenter(centre));
    EXPECT_EQ(centre[0], 7);
    double inner = -1.0, outer = -1.0;
    model.GetDspBoundaryInOutR(inner, outer, 0.0);
    EXPECT_EQ(inner, -1.0);
    EXPECT_FALSE(model.IsTransformMdl());
    // A shift of 1e-6 on one axis is already enough to count as a transform.
    model.SetMoveMatrix({0.0, 1e-6, 0.0});
    EXPECT_TRUE(model.IsTransformMdl());
}

TEST(TAVModel, DataPartRoundTripsAndRefusesAnotherClass)
{
    coretest::TempDir dir;
    const std::string path = dir.file("model.bin");
    ProbeModel source;
    // A quarter turn about Z with Z doubled. The matrix is not symmetric, so swapping rows and
    // columns while saving or loading would show up in the comparison.
    TPMTrsf base({0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {});
    source.SetBaseMatrix(base);
    // The numbers here have exact binary forms, which allows the exact comparisons after loading.
    source.SetMoveMatrix({1.5, -2.5, 3.5});
    source.SetTempRadius(12.25);
    source.SetMdlFileName("TavMdl.Mdl");
    source.setDisplayBox(TPMBox3D({-1, -2, -3}, {4, 5, 6}));
    source.SetIsSupport(true);
    source.SetGLRotate(45.0);
    source.SetAISColor(0x123456u);
    {
        // The inner scope and Close() finish the file before it is opened again for reading.
        TAVCoreObjectFile file;
        ASSERT_TRUE(file.OpenWrite(path));
        ASSERT_TRUE(source.SaveObject(file));
        file.Close();
    }
    {
        TAVCoreObjectFile file;
        ASSERT_TRUE(file.OpenRead(path));
        // LoadObjectDataPart starts after the class id, so the caller has to read the id first.
        std::int32_t id = 0;
        ASSERT_TRUE(file.ReadInt(id));
        EXPECT_EQ(id, 1001);
        TAVModel loaded;
        ASSERT_TRUE(loaded.LoadObjectDataPart(file));
        // Finding the end mark as the very next integer shows that the loader consumed exactly
        // what the data part wrote, no more and no less.
        std::int32_t end = 0;
        ASSERT_TRUE(file.ReadInt(end));
        EXPECT_EQ(end, 0x0F0F0F0F);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(loaded.GetBaseMatrix().GetArrayValue(row, col), base.GetArrayValue(row, col));
        EXPECT_TRUE(loaded.GetMoveMatrix() == TPMVec3D(1.5, -2.5, 3.5));
        EXPECT_EQ(loaded.GetTempRadius(), 12.25);
        EXPECT_EQ(loaded.GetMdlFileName(), "TavMdl.Mdl");
        EXPECT_TRUE(loaded.GetDspMinMax().GetMax() == TPMVec3D(4, 5, 6));
        EXPECT_TRUE(loaded.IsSupport());
        EXPECT_TRUE(loaded.IsGLRotate());
        EXPECT_EQ(loaded.GetGLRotateAngle(), 45.0);
        EXPECT_EQ(loaded.GetAISColor(), 0x123456u);
    }
    // Presentable part, then the id of another class.
    coretest::writeAll(dir.file("other.bin"), coretest::ints({0, 9, 1009, 200, 1, 0, 0, 0, 1007, 100}));
    TAVCoreObjectFile file;
    ASSERT_TRUE(file.OpenRead(dir.file("other.bin")));
    TAVModel wrong;
    // The ninth integer is 1007 here and 1001 in the stream below. A foreign class id is refused
    // by returning false, whereas a truncated stream throws.
    EXPECT_FALSE(wrong.LoadObjectDataPart(file));
    // A stream cut short inside the matrix: the stream's own error passes through.
    coretest::writeAll(dir.file("short.bin"), coretest::ints({0, 9, 1009, 200, 1, 0, 0, 0, 1001, 200, 0}));
    TAVCoreObjectFile shortFile;
    ASSERT_TRUE(shortFile.OpenRead(dir.file("short.bin")));
    EXPECT_ANY_THROW(static_cast<void>(wrong.LoadObjectDataPart(shortFile))); // throws: no result comes
}

TEST(TAVModel, DestructionDeletesTheModelFileOnlyInsideTheWorkSpace)
{
    coretest::TempDir workSpace;
    coretest::TempDir elsewhere;
    const auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
    const std::string inside = workSpace.file("TavMdl.Mdl");
    const std::string outside = elsewhere.file("user.mdl");
    // This path begins with the work space directory but climbs out through "..", and with both
    // temporary directories under one parent it names the same file as outside. Comparing path
    // prefixes alone would take it for an inside file.
    const std::string escaping =
        workSpace.file("../" + std::filesystem::path(outside).parent_path().filename().string() + "/user.mdl");
    touch(inside);
    touch(outside);
    {
        // Locals are destroyed in reverse order, the copy first and then the owner. The file is
        // checked after both are gone.
        TAVModel owned;
        owned.SetMdlWorkSpace(workSpace.file(""));
        owned.SetMdlFileName(inside);
        TAVModel copy(owned); // a copy never owns the file
    }
    EXPECT_FALSE(std::filesystem::exists(inside));
    for (const std::string& path : {outside, escaping}) {
        SCOPED_TRACE(path);
        // The model dies at the end of each pass, so its decision about deleting the file is made
        // inside the loop. The one check at the end covers both paths and the model without a work
        // space.
        TAVModel model;
        model.SetMdlWorkSpace(workSpace.file(""));
        model.SetMdlFileName(path);
    }
    {
        TAVModel loadedFromProject; // no work space: nothing is deleted
        loadedFromProject.SetMdlFileName(outside);
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST(TAVModel, CopyDrawsFreshListNames)
{
    TAVModel model;
    TAVModel copy(model); // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    // Both indices must differ, so that the copy and its source do not refer to the same lists.
    EXPECT_NE(copy.GetAISIndex(), model.GetAISIndex());
    EXPECT_NE(copy.GetAISIndex2(), model.GetAISIndex2());
}

// ---------------------------------------------------------------------------------------------

class BlockWithClamps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clamps take 10 + 15 = 25 of the 100 mm length, which leaves 75 mm free. The tests
        // below build on these numbers.
        work.SetWorkSize({100.0, 50.0, 30.0});
        work.SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
        work.SetClampLength(10.0, 15.0);
        work.SetIsClamp(true);
    }
    TAVWorkModel work;
};

// The free length of 75 is centred on zero, giving -37.5 to 37.5. The clamps are added outside it,
// so the whole stock runs from -47.5 to 52.5 and is not symmetric when the clamps differ.
TEST_F(BlockWithClamps, RangesLeaveTheClampZonesOutside)
{
    double min = 0.0, max = 0.0;
    work.GetWorkXRange(min, max);
    EXPECT_DOUBLE_EQ(min, -37.5);
    EXPECT_DOUBLE_EQ(max, 37.5);
    TPMBox3D whole;
    work.GetWorkModelRange(whole);
    EXPECT_DOUBLE_EQ(whole.GetMin().x, -47.5);
    EXPECT_DOUBLE_EQ(whole.GetMax().x, 52.5);
    TPMBox3D left, right;
    ASSERT_TRUE(work.GetLeftClampRange(left));
    ASSERT_TRUE(work.GetRightClampRange(right));
    EXPECT_DOUBLE_EQ(left.GetMin().x, -47.5);
    EXPECT_DOUBLE_EQ(left.GetMax().x, -37.5);
    EXPECT_DOUBLE_EQ(right.GetMin().x, 37.5);
    EXPECT_DOUBLE_EQ(right.GetMax().x, 52.5);
    EXPECT_DOUBLE_EQ(work.GetClampLegth(), 25.0);
}

TEST_F(BlockWithClamps, CollisionReportsTheNearestAllowedX)
{
    struct Case {
        double x;
        bool collides;
        double limit;
    };
    // The reported limit lies 0.001 inside the free range: 37.5 - 0.001 = 37.499. For positions
    // that do not collide the limit is not checked.
    const Case cases[] = {{-37.6, true, -37.499}, {37.6, true, 37.499}, {37.45, false, 0.0}, {0.0, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        double limit = 0.0;
        EXPECT_EQ(work.IsCollisionClamp(c.x, limit), c.collides);
        if (c.collides) {
            EXPECT_NEAR(limit, c.limit, 1e-12);
        }
    }
    // The stock now ends 1 beyond the target's largest X: 36.5 + 1 = 37.5, and 75 less is -37.5.
    // The range is the same as before, but in this position mode only the left side reports a
    // collision.
    work.SetModelPosition(TAVWorkModel::TAV_POSITION_MODEL_MAX_XY);
    work.SetTargetModelBox(TPMBox3D({-10, -10, -10}, {36.5, 10, 10})); // free X range [-37.5, 37.5]
    EXPECT_FALSE(work.IsCollisionClamp(100.0));
    EXPECT_TRUE(work.IsCollisionClamp(-100.0));
    work.SetIsClamp(false);
    EXPECT_FALSE(work.IsCollisionClamp(-100.0));
}

// Lengths may be set for both sides, but only those the clamp type allows are reported. With the
// left type the right length reads 0 and its range is refused; with no clamps the total is 0 as
// well.
TEST(TAVWorkModel, ClampTypeDecidesWhichLengthsCount)
{
    TAVWorkModel work;
    work.SetWorkClampType(TAVWorkModel::TAV_CLAMP_LEFT);
    work.SetClampLength(10.0, 15.0);
    EXPECT_EQ(work.GetLeftClampLegth(), 10.0);
    EXPECT_EQ(work.GetRightClampLegth(), 0.0);
    TPMBox3D box;
    EXPECT_FALSE(work.GetRightClampRange(box));
    work.SetWorkClampType(TAVWorkModel::TAV_CLAMP_NONE);
    work.SetClampLength(8.0);
    EXPECT_EQ(work.GetClampLegth(), 0.0);
    EXPECT_FALSE(work.GetLeftClampRange(box));
}

TEST(TAVWorkModel, ModelPositionsPlaceTheStockAgainstTheTarget)
{
    TAVWorkModel work;
    work.SetWorkSize({100.0, 50.0, 30.0});
    work.SetTargetModelBox(TPMBox3D({-20, -10, -5}, {40, 20, 12}));
    TPMBox3D box;
    // The top of the stock lies 1 above the target: 12 + 1 = 13, and the bottom follows from the
    // height, 13 - 30 = -17.
    work.SetModelPosition(TAVWorkModel::TAV_POSITION_TOP_ABOVE_MODEL);
    work.GetWorkRange(box);
    EXPECT_DOUBLE_EQ(box.GetMin().z, -17.0);
    EXPECT_DOUBLE_EQ(box.GetMax().z, 13.0);

    // The same margin of 1 applies at the largest X and Y: 40 + 1 = 41 and 41 - 100 = -59, then 20
    // + 1 = 21 and 21 - 50 = -29.
    work.SetModelPosition(TAVWorkModel::TAV_POSITION_MODEL_MAX_XY);
    double min = 0.0, max = 0.0;
    work.GetWorkXRange(min, max);
    EXPECT_DOUBLE_EQ(min, -59.0);
    EXPECT_DOUBLE_EQ(max, 41.0);
    work.GetWorkYRange(min, max);
    EXPECT_DOUBLE_EQ(min, -29.0);
    EXPECT_DOUBLE_EQ(max, 21.0);
}

// The two queries differ on Y for a cylinder: GetWorkYRange gives half the length, 80 / 2 = 40,
// while the box from GetWorkRange uses the radius, 10, and puts the half length on X. Callers
// cannot swap one for the other.
TEST(TAVWorkModel, CylinderReportsYWithItsLengthButBoxesWithItsRadius)
{
    TAVWorkModel work;
    work.SetIs4Axis(true);
    work.SetWorkRadius(10.0);
    work.SetWorkLength(80.0);
    double min = 0.0, max = 0.0;
    work.GetWorkYRange(min, max);
    EXPECT_DOUBLE_EQ(min, -40.0);
    TPMBox3D box;
    work.GetWorkRange(box);
    EXPECT_DOUBLE_EQ(box.GetMin().y, -10.0);
    EXPECT_DOUBLE_EQ(box.GetMax().x, 40.0);
    // With a file that was never opened, both calls return false and do not throw.
    TAVCoreObjectFile unopened;
    EXPECT_FALSE(work.SaveObjectDataPart(unopened));
    EXPECT_FALSE(work.LoadObjectDataPart(unopened));
}

} // namespace
