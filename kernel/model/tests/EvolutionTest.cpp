// Entity evolutions: a geometry, attribute and auxiliary-object change applied, undone and
// applied again.
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfCompCurveSet.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfEvolution.h"
#include "kernel/model/SfPicture.h"
#include "kernel/model/tests/ConicTestKit.h"

#include <gtest/gtest.h>

namespace {

using kqtest::held;

// Applies a stored change to an entity and its picture, takes it back and applies it again,
// checking the state after each step. The fixture gives both tests the same start: a line with
// colour 2, layer 7 and visibility 255, and a picture made from that entity. An evolution is
// filled first, then driven through do, undo and redo, and it is released before the fixture lets
// go of the picture and the entity.
struct Fixture {
    Fixture()
    {
        entity = held(new SfEntity(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0))));
        entity->lineColor(2);
        entity->layerNo(7);
        entity->setVisible(255);
        picture = held(new SfPicture(entity));
    }
    ~Fixture()
    {
        picture->unref();
        entity->unref();
    }
    SfEntity* entity;
    SfPicture* picture;
};

TEST(SfEvolution, GeometryChangeAppliesOnceAndUndoes)
{
    Fixture f;
    // Borrowed pointers: the test takes no reference on the old geometry or on the replacement and
    // compares them by address.
    PmGeom* before = f.entity->geometry();
    auto* replacement = new PmLine(SpCoord3(0, 0, 0), SpCoord3(0, 5, 0));
    auto* e = held(new SfEvolution(7, replacement, f.picture));
    // Undo before any do answers 0 and leaves the entity as it is.
    EXPECT_EQ(e->undoEvolution(f.entity), 0);
    EXPECT_EQ(f.entity->geometry(), before);
    e->doEvolution(f.entity);
    EXPECT_EQ(f.entity->geometry(), replacement);
    f.entity->geometry(before); // a second do must not re-apply
    e->doEvolution(f.entity);
    EXPECT_EQ(f.entity->geometry(), before);
    // The original was put back by hand above, so the replacement is set again to give undo
    // something to take back.
    f.entity->geometry(replacement);
    e->undoEvolution(f.entity);
    EXPECT_EQ(f.entity->geometry(), before);
    EXPECT_FALSE(e->isApplied());
    // Redo installs the replacement but does not mark the evolution as applied, unlike the state a
    // do leaves behind.
    e->redoEvolution(f.entity);
    EXPECT_EQ(f.entity->geometry(), replacement);
    EXPECT_FALSE(e->isApplied());
    e->unref();
    // The evolution's references are gone with it; the entity still holds its geometry.
    EXPECT_EQ(replacement->refCount(), 1);
}

TEST(SfEvolution, AttributesAndAuxiliaryObjectComeBack)
{
    Fixture f;
    // Selected beforehand, so that the change to 0 and the return to 1 can both be seen.
    f.picture->select(1);
    auto* old = new SfCompCurveSet(2);
    f.entity->addAux(old);
    auto* fresh = new SfCompCurveSet(3);

    auto* e = held(new SfEvolution(1, f.picture));
    e->setAttributes(5, -1, 3, 0, 0);
    e->setAuxObject(fresh);
    EXPECT_EQ(e->parts(), SfEvolution::kAttributes | SfEvolution::kAuxObject);
    e->doEvolution(f.entity);
    EXPECT_EQ(f.entity->lineColor(), 5);
    EXPECT_EQ(f.picture->lineColor(), 5);
    EXPECT_EQ(f.entity->layerNo(), 3);
    EXPECT_EQ(f.picture->isSelect(), 0);
    EXPECT_EQ(f.picture->visible(2), 0);
    EXPECT_EQ(f.entity->getAux()->searchItem(kSfCompCurveSetId), fresh);
    // The new curve set takes the place of the old one with the same class id, so the count stays
    // 1 and does not grow to 2.
    EXPECT_EQ(f.entity->getAux()->itemCount(), 1);

    e->undoEvolution(f.entity);
    EXPECT_EQ(f.entity->lineColor(), 2);
    EXPECT_EQ(f.picture->lineColor(), 2);
    EXPECT_EQ(f.entity->layerNo(), 7);
    EXPECT_EQ(f.picture->isSelect(), 1);
    EXPECT_EQ(f.picture->visible(2), 1);
    EXPECT_EQ(f.entity->getAux()->searchItem(kSfCompCurveSetId), old);
    EXPECT_EQ(f.entity->getAux()->itemCount(), 1);

    // The second redo must not add the curve set again.
    e->redoEvolution(f.entity);
    e->redoEvolution(f.entity);
    EXPECT_EQ(f.entity->getAux()->itemCount(), 1);
    EXPECT_EQ(f.entity->getAux()->searchItem(kSfCompCurveSetId), fresh);
    e->unref();
}

} // namespace
