// Transformation matrices, planes, groups and subfigures.
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgGroup.h"
#include "iges/entities/IgMatrix.h"
#include "iges/entities/IgPlane.h"
#include "iges/entities/IgSubfigure.h"
#include "iges/file/Directory.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

using namespace igestest;

namespace {

// The twelve numbers are the matrix row by row, three coefficients and then that row's
// translation, so the 10 in fourth place moves x by 10.
const char* kShiftX10 = "124,1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;";
// 90 degrees about z: x goes to y.
const char* kQuarterTurn = "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;";
// y mirrored, then 30 down: a form 1 matrix (determinant -1).
const char* kMirrorYDown30 = "124,1.,0.,0.,0.,0.,-1.,0.,0.,0.,0.,1.,-30.;";

// The argument order differs from the Entity order: parent comes before form here, so
// (kMirrorYDown30, 0, 1) has no parent and form 1. A parent is the sequence number of a further
// matrix, 0 for none.
Entity matrixEntity(const char* params, int parent = 0, int form = 0)
{
    Entity e{124, form, params, parent};
    e.use = 2;
    e.subordinate = 1;
    return e;
}

// The first control point of the line's curve.
std::array<double, 3> firstPoint(IgEntity* line)
{
    // The list must outlive the read, because the curve pointer is borrowed from it; the three
    // coordinates are copied out before the reference is dropped. Pass an entity that yields a
    // curve, as no step here tests for null.
    Ref<SgList> list(line->getBezierCurve(nullptr, nullptr));
    const auto* curve = static_cast<SgBezierCurve*>(list->topItem());
    return {curve->getcvp()[0], curve->getcvp()[1], curve->getcvp()[2]};
}

// Entities are looked up by sequence number alone, with no file passed, so each test has to parse
// its built file before the first lookup. The members are destroyed in reverse order, the file
// before the directory.
class StructureEntities : public ::testing::Test {
protected:
    int parse(const IgesBuilder& b) { return parseBuilt(dir, b, file); }
    TempDir dir;
    Ref<SgIgesFile> file{new SgIgesFile()};
};

} // namespace

TEST_F(StructureEntities, MatrixMovesItsEntityAndChainsToItsParent)
{
    IgesBuilder b;
    // An entity takes two directory lines, so the numbers run 1, 3, 5 and so on. Inserting an
    // entity shifts the later ones and breaks the parent numbers written below.
    b.add(matrixEntity(kShiftX10));                // 1
    b.add({110, 0, "110,1.,2.,3.,4.,5.,6.;", 1});  // 3
    b.add(matrixEntity(kShiftX10, 7));             // 5: shift, then the quarter turn
    b.add(matrixEntity(kQuarterTurn));             // 7
    b.add({110, 0, "110,1.,0.,0.,2.,0.,0.;", 5});  // 9
    b.add(matrixEntity(kMirrorYDown30, 0, 1));     // 11
    b.add({110, 0, "110,1.,2.,3.,4.,5.,6.;", 11}); // 13
    ASSERT_EQ(parse(b), 0);

    Ref<IgEntity> shifted(IgEntity::createInstanceFromDirectorySequence(3));
    EXPECT_EQ(firstPoint(shifted.get()), (std::array<double, 3>{11, 2, 3}));
    Ref<IgEntity> chained(IgEntity::createInstanceFromDirectorySequence(9));
    const auto p = firstPoint(chained.get());
    // The start (1, 0, 0) is shifted to (11, 0, 0) by matrix 5 and then turned to (0, 11, 0) by
    // its parent 7. The other order would give (10, 1, 0).
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 11, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-12);

    Ref<IgEntity> mirrored(IgEntity::createInstanceFromDirectorySequence(13));
    // y goes from 2 to -2 and z from 3 to 3 - 30 = -27. Whole numbers like these are exact in
    // doubles, so no tolerance is needed.
    EXPECT_EQ(firstPoint(mirrored.get()), (std::array<double, 3>{1, -2, -27}));

    double* once = IgMatrix::getApplyMatrix(5);
    ASSERT_NE(once, nullptr);
    // Compares addresses, not values: a second request must return the same array instead of
    // building the chain again.
    EXPECT_EQ(IgMatrix::getApplyMatrix(5), once);
    EXPECT_EQ(IgMatrix::getApplyMatrix(3), nullptr); // a line is no matrix
}

TEST_F(StructureEntities, MatrixCyclesAreCutWith2004)
{
    IgesBuilder b;
    b.add(matrixEntity(kShiftX10, 3)); // 1 -> 3
    b.add(matrixEntity(kShiftX10, 1)); // 3 -> 1
    b.add(matrixEntity(kShiftX10, 5)); // 5 -> itself
    b.add({110, 0, "110,1.,2.,3.,4.,5.,6.;", 1});
    // Parsing accepts the cycles; they show up when a matrix is asked for.
    ASSERT_EQ(parse(b), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(IgMatrix::getApplyMatrix(1), nullptr);
    EXPECT_EQ(IgMatrix::getLastErrorStatic(), 2004);
    // The error is static and stays set, so it is cleared to prove that the next 2004 comes from
    // the self-reference.
    IgMatrix::last_error = 0;
    EXPECT_EQ(IgMatrix::getApplyMatrix(5), nullptr);
    EXPECT_EQ(IgMatrix::getLastErrorStatic(), 2004);
    // The line on the cyclic chain is read untransformed.
    Ref<IgEntity> line(IgEntity::createInstanceFromDirectorySequence(7));
    EXPECT_EQ(firstPoint(line.get()), (std::array<double, 3>{1, 2, 3}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(StructureEntities, PlaneNormal)
{
    IgesBuilder b;
    b.add(matrixEntity(kShiftX10));
    // The normal is (0, 0, 2), then the plane's constant 1, a zero pointer, the symbol position
    // (1, 2, 3) and the symbol size 4. Scaled to unit length the normal is (0, 0, 1).
    b.add({108, 0, "108,0.,0.,2.,1.,0,1.,2.,3.,4.;", 1});
    // A normal of length 1e-7 counts as no direction, so the plane must return null for it.
    b.add({108, 0, "108,0.,0.,1.E-7,0.,0,0.,0.,0.,0.;"});
    ASSERT_EQ(parse(b), 0);
    Ref<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(3));
    auto* plane = static_cast<IgPlane*>(entity.get());
    EXPECT_EQ(plane->symbolSize(), 4.0);
    const double* n = plane->normalVectorWithoutMatrix();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ((std::array<double, 3>{n[0], n[1], n[2]}), (std::array<double, 3>{0, 0, 1}));
    // The matrix is a pure shift, and a shift leaves directions alone, so both normals agree.
    n = plane->normalVector();
    EXPECT_EQ((std::array<double, 3>{n[0], n[1], n[2]}), (std::array<double, 3>{0, 0, 1}));
    Ref<IgEntity> flat(IgEntity::createInstanceFromDirectorySequence(5));
    EXPECT_EQ(static_cast<IgPlane*>(flat.get())->normalVector(), nullptr);
}

TEST_F(StructureEntities, GroupsAndSubfigures)
{
    IgesBuilder b;
    Entity member{110, 0, "110,0.,0.,0.,1.,0.,0.;"};
    member.subordinate = 2;
    b.add(member);                                 // 1
    b.add({402, 7, "402,2,1,3;", 0, 0, 2});        // 3: a member is itself
    b.add(matrixEntity(kShiftX10));                // 5
    // Two counts lead, one matrix and one member, followed by matrix 5 and member 1.
    b.add({402, 16, "402,1,1,5,1;", 0, 0, 2});     // 7
    b.add({402, 7, "402,0;", 0, 0, 2});            // 9
    b.add({402, 7, "402,5,1,1;", 0, 0, 2});        // 11: claims 5, holds 2
    b.add({308, 0, "308,0,4HPART,1,1;", 0, 1, 2}); // 13
    // Instance of definition 13 at (1, 2, 3). The scale field is left empty and reads as 0.0
    // below.
    b.add({408, 0, "408,13,1.,2.,3.,;"});          // 15
    ASSERT_EQ(parse(b), 0);

    Ref<IgEntity> g7(IgEntity::createInstanceFromDirectorySequence(3));
    auto* group = static_cast<IgGroup*>(g7.get());
    ASSERT_EQ(group->numberOfMember(), 2);
    Ref<IgEntity> first(group->getTranslateEntity(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entityType(), 110);
    // A group member passes as a group; walking into it again is the translator's to stop.
    Ref<IgEntity> self(group->getTranslateEntity(1));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->directorySequenceNumber(), 3);
    // Index 2 is one past the last member and gives null.
    EXPECT_EQ(group->getTranslateEntity(2), nullptr);
    EXPECT_EQ(group->applyGroupMatrix(), nullptr);

    Ref<IgEntity> g16(IgEntity::createInstanceFromDirectorySequence(7));
    auto* planar = static_cast<IgGroupPlanar*>(g16.get());
    EXPECT_EQ(planar->numberOfMatrics(), 1);
    EXPECT_EQ(planar->transformMatrics(), 5);
    // The group hands out the matrix entity's own array, the same address and not a copy.
    EXPECT_EQ(planar->applyGroupMatrix(), IgMatrix::getApplyMatrix(5));

    IgGroup::last_error = 0;
    Ref<IgEntity> empty(IgEntity::createInstanceFromDirectorySequence(9));
    // An empty group still becomes an entity; the problem is reported through the class's error
    // alone.
    ASSERT_TRUE(empty);
    EXPECT_EQ(IgGroup::getLastErrorStatic(), 2004);
    IgGroup::last_error = 0;
    Ref<IgEntity> overclaimed(IgEntity::createInstanceFromDirectorySequence(11));
    // The count is cut from the claimed 5 to the members really present, which keeps later index
    // loops within the data.
    EXPECT_EQ(static_cast<IgGroup*>(overclaimed.get())->numberOfMember(), 2);
    EXPECT_EQ(IgGroup::getLastErrorStatic(), 2004);

    Ref<IgEntity> instance(IgEntity::createInstanceFromDirectorySequence(15));
    auto* singular = static_cast<IgSingularSubfigureInstance*>(instance.get());
    EXPECT_EQ(singular->scale, 0.0);
    EXPECT_EQ(singular->z, 3.0);
    Ref<IgEntity> definition(singular->GetSubFigureDefinition());
    ASSERT_TRUE(definition);
    auto* def = static_cast<IgSubfigureDefinition*>(definition.get());
    EXPECT_STREQ(def->name, "PART");
    ASSERT_EQ(def->number_of_entities, 1);
    Ref<IgEntity> defMember(def->getTranslateEntity(0));
    // Instance 15 leads to definition 13, and its single member leads back to the line at 1.
    EXPECT_EQ(defMember->directorySequenceNumber(), 1);
}
