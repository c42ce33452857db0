// The shape model and its companions: numbering, defaults, the entity table, compaction,
// selection flags, groups, layer names, geometry masks, parameters, views and work coordinates.
#include "kernel/model/SfModel.h"

#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfGeomMask.h"
#include "kernel/model/SfGroup.h"
#include "kernel/model/SfLayerAtr.h"
#include "kernel/model/SfParam.h"
#include "kernel/model/SfView.h"
#include "kernel/model/SfWorkC.h"
#include "kernel/model/tests/ObjectStream.h"

#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kqtest::Held;

// setupList() comes before any entity is added. The result is a raw pointer, which the tests put
// straight into a Held.
SfModel* prepared()
{
    auto* m = new SfModel();
    m->setupList();
    return m;
}

TEST(SfModel, NumbersDefaultsAndTemplate)
{
    Held<SfModel> m(prepared());
    // Number 0 belongs to the template, which is why the last number is 0 in an empty model and
    // the first entity added becomes number 1.
    EXPECT_EQ(m->getSfEntity(0), m->getTemplate());
    EXPECT_EQ(m->lastEntityNo(), 0u);
    SfEntity* e = m->newEntity();
    EXPECT_EQ(e->lineColor(), 7);
    EXPECT_EQ(e->lineStyle(), 1);
    EXPECT_EQ(e->fillColor(), 7);
    EXPECT_EQ(e->fillStyle(), 1);
    EXPECT_EQ(e->penNo(), 0);
    EXPECT_EQ(e->layerNo(), 1);
    EXPECT_EQ(e->group(), 0);
    EXPECT_EQ(e->isEffective(), 1);
    EXPECT_EQ(e->visibleFlag(), 255);
    EXPECT_EQ(e->isDetectable(), 1);
    // The number is given when the entity enters the list; newEntity() alone does not enter it
    // there.
    EXPECT_EQ(m->addList(e), 0);
    EXPECT_EQ(e->entityNo(), 1);
    EXPECT_EQ(m->getSfEntity(1), e);
    EXPECT_EQ(e->refCount(), 1); // the list is its first owner

    // Changing the template changes later entities only.
    m->getTemplate()->lineColor(3);
    SfEntity* later = m->newEntity();
    EXPECT_EQ(later->lineColor(), 3);
    EXPECT_EQ(e->lineColor(), 7);
    later->unref();

    // Setters keep the low byte (or 16 bits) and return the argument.
    EXPECT_EQ(e->lineColor(0x1FF), 0x1FF);
    EXPECT_EQ(e->lineColor(), 0xFF);
    // A layer number keeps 16 bits, so 0x12345 loses its leading digit and reads back as 0x2345.
    e->layerNo(0x12345);
    EXPECT_EQ(e->layerNo(), 0x2345);
    e->pendingLayer(5);
    // The pending layer takes precedence over the stored 0x2345. Asking twice shows that the
    // question does not use the pending value up.
    EXPECT_EQ(e->CheckLayerNumber(), 5);
    EXPECT_EQ(e->CheckLayerNumber(), 5);
}

TEST(SfModel, TableGrowsInBlocksAndCompacts)
{
    Held<SfEntityTable> table(new SfEntityTable());
    // Reading beyond the table gives null and does not make it grow: the block count is still 1
    // after the first write below.
    EXPECT_EQ(table->entity(5000), nullptr);
    Held<SfEntity> e(new SfEntity());
    // A block holds 2048 entries. Number 2047 is the last one of the first block, and 2048 opens
    // the second.
    table->setEntity(2047, e.p);
    EXPECT_EQ(table->blockCount(), 1);
    table->setEntity(2048, e.p);
    EXPECT_EQ(table->blockCount(), 2);
    EXPECT_EQ(table->entity(2048), e.p);
    EXPECT_EQ(table->entity(5000), nullptr);

    Held<SfModel> m(prepared());
    SfEntity* five[5];
    for (SfEntity*& x : five) {
        x = m->newEntity();
        m->addList(x);
    }
    // removeList() takes entity 2 out at once, while removeSet() only marks entity 3. That is why
    // removeNoEffectEntity() afterwards finds just one to remove.
    EXPECT_EQ(m->removeList(five[1]), 0);
    m->removeSet(five[2]);
    EXPECT_EQ(m->removeNoEffectEntity(), 1);
    // Entities 1, 4 and 5 are left and are renumbered 1, 2 and 3 in their old order, which closes
    // the gaps. Entity numbers noted before this call no longer fit, and the slots above the new
    // last number read as null.
    EXPECT_EQ(m->compact(), 3);
    EXPECT_EQ(five[3]->entityNo(), 2);
    EXPECT_EQ(five[4]->entityNo(), 3);
    EXPECT_EQ(m->getSfEntity(3), five[4]);
    EXPECT_EQ(m->getSfEntity(4), nullptr);
    EXPECT_EQ(m->lastEntityNo(), 3u);
    EXPECT_EQ(m->modelList()->countItem(), 3);
}

TEST(SfEntity, SelectionFlagsFollowMasksAndKinds)
{
    auto* line = new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    Held<SfEntity> e(new SfEntity(line));
    EXPECT_EQ(e->isChainSelectable(), 1);
    EXPECT_EQ(e->pictureType(), 0);
    // The flag starts at 255 and loses the bit worth 2, giving 253. One cleared bit is enough to
    // make the entity unselectable until it is set again.
    EXPECT_EQ(e->setVisible(2, 0), 0);
    EXPECT_EQ(e->visibleFlag(), 253);
    EXPECT_EQ(e->isSelectable(), 0);
    EXPECT_EQ(e->setVisible(2, 1), 1);
    e->setEffective(2);
    EXPECT_EQ(e->isSelectable(), 1); // marked for removal still counts as effective
    // Mark 3 is kept, but 9 is out of range and is dropped without an error, so it reads back as
    // 0.
    e->appMarking(3);
    e->appMarking(9);
    EXPECT_EQ(e->isAppMarking(3), 1);
    EXPECT_EQ(e->isAppMarking(9), 0);

    // The picture type follows the geometry: 0 for the line above, 2 for a point, and -1 when the
    // entity has no geometry.
    Held<SfEntity> point(new SfEntity(new PmPoint(SpCoord3(1, 2, 3))));
    EXPECT_EQ(point->pictureType(), 2);
    EXPECT_EQ(point->isChainSelectable(), 0);
    Held<SfEntity> none(new SfEntity());
    EXPECT_EQ(none->pictureType(), -1);

    // A duplicate holds its own copy of the geometry.
    Held<SfEntity> copy(static_cast<SfEntity*>(e->duplicate()));
    EXPECT_NE(copy->geometry(), e->geometry());
    // The state is copied along with the geometry: the duplicate of an entity marked for removal
    // is marked too.
    EXPECT_EQ(copy->isEffective(), 2);
}

TEST(SfGroupList, NumbersNamesAndCounts)
{
    Held<SfGroupList> groups(new SfGroupList());
    EXPECT_EQ(groups->newGroup("a")->number(), 1);
    groups->newGroup("b");
    SfGroup* third = groups->newGroup("c");
    groups->newGroup("d");
    groups->removeGroup(third);
    EXPECT_EQ(groups->newGroup("e")->number(), 3); // groups 1, 2, 4 held: the gap first

    Held<SfGroupList> full(new SfGroupList());
    for (const char* n : {"1", "2", "3", "4", "5"})
        full->newGroup(n);
    // Numbers 1 to 5 are all held, so with no gap to fill the next group gets the number after the
    // last.
    EXPECT_EQ(full->newGroup("6")->number(), 6);

    // "ab" and "ba" share a bucket and are both found.
    EXPECT_EQ(SfGroupList::hashName("ab"), SfGroupList::hashName("ba"));
    groups->newGroup("ab");
    groups->newGroup("ba");
    ASSERT_NE(groups->findGroup("ab"), nullptr);
    EXPECT_STREQ(groups->findGroup("ba")->getString(), "ba");

    // Members counted by the model; purging removes the groups without members.
    Held<SfModel> m(prepared());
    SfGroupList* g = m->groupList();
    g->newGroup("used");
    g->newGroup("unused");
    // The entity refers to its group by number; 1 is "used", the first group made in this list,
    // and no entity names number 2.
    SfEntity* e = m->newEntity();
    e->group(1);
    m->addList(e);
    EXPECT_EQ(m->countGroup(), 1);
    EXPECT_EQ(g->group(1)->memberCount(), 1);
    EXPECT_EQ(g->purgeGroups(), 1);
    EXPECT_EQ(g->findGroup("unused"), nullptr);
    EXPECT_NE(g->findGroup("used"), nullptr);
    // Names are found through the bucket of their hash, so a rename has to move the group to the
    // bucket of its new name as well as change the text. The number stays 1.
    g->renameGroup(g->group(1), "renamed");
    EXPECT_EQ(g->findGroup("used"), nullptr);
    EXPECT_EQ(g->findGroup("renamed"), g->group(1));
}

TEST(SfGroupList, StoredSlotsGiveTheNumbers)
{
    Held<SfGroupList> groups(new SfGroupList());
    // Slot 2 is left empty on purpose. Loading has to preserve the gap, because entities refer to
    // groups by number: closing it would turn "three" into group 2.
    auto* g1 = new SfGroup("one", 1);
    auto* g3 = new SfGroup("three", 3);
    groups->addGroup(g1, 3);
    groups->addGroup(g3, 3);
    const auto stream = kqtest::saveObjects({groups.p});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfGroupList*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->findGroup("one"), nullptr);
    EXPECT_EQ(back->findGroup("one")->number(), 1);
    EXPECT_EQ(back->findGroup("three")->number(), 3);
    EXPECT_EQ(back->group(2), nullptr);
}

TEST(SfLayerAtr, NamesAndStoredLength)
{
    Held<SfLayerAtr> layers(new SfLayerAtr());
    const auto empty = kqtest::words(kqtest::saveObjects({layers.p}));
    ASSERT_GE(empty.size(), 4u);
    // Word 2 is the chunk's id and word 3 its length. With no names set, 1280 bytes come to 5 for
    // each of the 256 layers.
    EXPECT_EQ(empty[2], 136);
    EXPECT_EQ(empty[3], 1280);

    // Layers run from 0 to 255, so 256 is refused. Reading is more lenient than writing: the
    // number -1 below returns the name of layer 0.
    EXPECT_EQ(layers->setName(256, "x"), 0);
    EXPECT_EQ(layers->setName(0, "zero"), 1);
    EXPECT_EQ(layers->setName(42, "contour"), 1);
    EXPECT_STREQ(layers->name(-1), "zero");
    const auto stream = kqtest::saveObjects({layers.p});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfLayerAtr*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name(42), "contour");
    EXPECT_STREQ(back->name(41), "");
}

TEST(SfGeomMask, AcceptRejectAndCombine)
{
    // A new mask accepts every kind in the table, so rejecting 7 leaves the rest accepted, and the
    // untouched mask below serves as "all".
    Held<SfGeomMask> reject7(new SfGeomMask());
    reject7->reject(7);
    EXPECT_EQ(reject7->accepts(7), 0);
    EXPECT_EQ(reject7->accepts(1), 1);
    Held<SfGeomMask> all(new SfGeomMask());
    Held<SfGeomMask> result(new SfGeomMask());
    // A union accepts what either mask accepts, so the second mask brings kind 7 back.
    result->unite(*reject7.p, *all.p);
    for (int i = 0; i < SfGeomMask::kGeometryIdCount; ++i)
        EXPECT_EQ(result->accepts(SfGeomMask::kGeometryIds[i]), 1) << SfGeomMask::kGeometryIds[i];
    // The result object still holds the union, so the intersection must replace its contents and
    // not add to them: kind 7 goes from accepted to rejected.
    result->intersect(*reject7.p, *all.p);
    EXPECT_EQ(result->accepts(7), 0);
    EXPECT_EQ(result->accepts(9), 1);
    EXPECT_EQ(result->accepts(999), 0); // not a kind of the table: rejected by the reset
}

TEST(SfParam, ValuesFormattedAndListed)
{
    Held<SfParamList> list(new SfParamList());
    auto* p = new SfParam();
    p->set("depth", 2.5);
    // A double is written with six decimals, while the integer 42 set further down is stored
    // without a decimal point.
    EXPECT_STREQ(p->value(), "2.500000");
    list->appendLast(p);
    auto* big = new SfParam();
    big->set("far", 1e300); // more digits than a 32-byte text holds
    // 1e300 has 301 digits before the decimal point; the point and six decimals add 7, for 308
    // characters in all.
    EXPECT_EQ(std::string(big->value()).size(), 301u + 7);
    list->appendLast(big);
    auto* count = new SfParam();
    count->set("depth", 42);
    // The replacement goes by name: both parameters are called "depth", so the new one takes the
    // place of the old one.
    EXPECT_EQ(list->replace(count), 1);
    EXPECT_EQ(list->contains(p), 0);
    EXPECT_EQ(list->contains(count), 1);
    EXPECT_EQ(list->removeByName("far"), 1);
    EXPECT_EQ(list->removeByName("far"), 0);

    const auto stream = kqtest::saveObjects({list.p});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfParamList*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    // "far" was removed before saving, which leaves "depth" as the only item and therefore the top
    // one.
    auto* first = dynamic_cast<SfParam*>(back->list()->topItem());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), "depth");
    EXPECT_STREQ(first->value(), "42");
}

TEST(SfView, DefaultsSettersAndShortChunk)
{
    Held<SfView> v(new SfView());
    const double s = 1.0 / 400;
    EXPECT_DOUBLE_EQ(v->viewMatrix(0).view.m[0][0], s);
    EXPECT_DOUBLE_EQ(v->viewMatrix(1).view.m[1][2], -s); // front: y goes to -z
    EXPECT_DOUBLE_EQ(v->viewMatrix(2).view.m[2][0], -s); // right
    EXPECT_NEAR(v->viewMatrix(3).view.m[2][1], 0.81649658 * s, 1e-15);
    // There are always eight view slots, and only the first four start out effective and visible.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v->viewStatus(i).isEffective(), i < 4 ? 1 : 0);
        EXPECT_EQ(v->viewStatus(i).isVisible(), i < 4 ? 1 : 0);
    }
    EXPECT_TRUE(v->viewMatrix(5).view.isUnit());
    SfViewMat half;
    half.setAllMatrix(0.5);
    EXPECT_TRUE(half.view.isUnit());
    // 8 is one past the last view, and the current number is 0 afterwards, whereas 7 is accepted.
    // The layout number is checked in the same way: asking for 5 leaves it at 1.
    v->currentViewNo(8);
    EXPECT_EQ(v->currentViewNo(), 0);
    v->currentViewNo(7);
    EXPECT_EQ(v->currentViewNo(), 7);
    v->viewLayout(5);
    EXPECT_EQ(v->viewLayout(), 1);

    // A chunk without centre and layout name keeps the defaults.
    v->layoutName("quad");
    v->centerX(0.25);
    v->viewStatus(2).name("side");
    auto stream = kqtest::saveObjects({v.p});
    auto w = kqtest::words(stream);
    ASSERT_EQ(w[2], 141);
    // A state takes 101 bytes with an empty name, and the four letters of "side" add 4: 808 + 4 =
    // 812.
    const int statesBytes = 8 * 101 + 4; // one state named "side"
    // 8 + 2048 + 812 = 2868 bytes, the part of the chunk that comes before the centre and the
    // layout name.
    const int fixed = 8 + 8 * 256 + statesBytes;
    EXPECT_EQ(w[3], fixed + 4 + 21);
    {
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfView*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->layoutName(), "quad");
        EXPECT_DOUBLE_EQ(back->centerX(), 0.25);
        EXPECT_STREQ(back->viewStatus(2).name(), "side");
        EXPECT_EQ(back->currentViewNo(), 7);
    }
    // The chunk's data starts at byte 16, behind the words for id and length, so the stream is cut
    // to 16 + 2868 = 2884 bytes. The length word at byte 12 has to be lowered to match, or it
    // would still promise the bytes that were cut off.
    stream.resize(16 + static_cast<std::size_t>(fixed));
    platform::storeI32(stream.data() + 12, fixed);
    kqtest::LoadedObjects shortened(stream);
    auto* back = dynamic_cast<SfView*>(shortened.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->layoutName(), "");
    // This is the default of 0.5 and not the 0.25 that was saved, while the name of view 2 lies
    // ahead of the cut and survives.
    EXPECT_DOUBLE_EQ(back->centerX(), 0.5);
    EXPECT_STREQ(back->viewStatus(2).name(), "side");
}

TEST(SfWorkC, MatricesDisplayAndSnapping)
{
    SpMat44 m(0.3, 2);
    m.setOrigin(SpCoord3(5, -2, 1));
    Held<SfWorkC> w(new SfWorkC(m));
    EXPECT_EQ(w->isOk(), 1);
    SpCoord3 p(1.5, 2.5, -3.5), q = p;
    // There and back again must give the starting point, which holds only if the two stored
    // matrices are inverse to each other.
    w->modelToWork(q);
    w->workToModel(q);
    EXPECT_NEAR(q.px, p.px, 1e-6);
    EXPECT_NEAR(q.py, p.py, 1e-6);
    EXPECT_NEAR(q.pz, p.pz, 1e-6);
    // The three points lie on one line and span no plane, so no work coordinates can be built and
    // isOk() reports 0.
    Held<SfWorkC> line(new SfWorkC(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0), SpCoord3(2, 0, 0)));
    EXPECT_EQ(line->isOk(), 0);

    // Every change keeps the two matrices inverse to each other.
    Held<SfWorkC> edited(new SfWorkC());
    // The order matters for the origin checked below. The move puts it at (3, 4, 5), the rotation
    // turns about it without shifting it, and setMatrix() with 0 takes only the directions of the
    // new matrix, so its (9, 9, 9) is ignored.
    edited->move(SpCoord3(3, 4, 5));
    edited->rotate(0.7, 2);
    SpMat44 turned(0.2, 0);
    turned.setOrigin(SpCoord3(9, 9, 9));
    edited->setMatrix(turned, 0); // keeps the origin (3, 4, 5)
    EXPECT_EQ(edited->isOk(), 1);
    // The origin in work coordinates maps to the place of the work system in the model.
    SpCoord3 o(0, 0, 0);
    edited->workToModel(o);
    EXPECT_NEAR(o.px, 3.0, 1e-9);
    EXPECT_NEAR(o.pz, 5.0, 1e-9);
    // This is the round trip in the other direction, from work to model and back, after all three
    // changes.
    SpCoord3 r(1, -2, 0.5), t = r;
    edited->workToModel(t);
    edited->modelToWork(t);
    EXPECT_NEAR(t.px, r.px, 1e-6);
    EXPECT_NEAR(t.py, r.py, 1e-6);
    EXPECT_NEAR(t.pz, r.pz, 1e-6);
    SpCoord3 axes[3];
    edited->getWorkDirAxis(axes);
    EXPECT_NEAR(axes[0].length(), 1.0, 1e-9);
    EXPECT_NEAR(axes[0].scalarProduct(axes[1]), 0.0, 1e-9);

    Held<SfWorkCStat> state(new SfWorkCStat());
    // The results fit a default pitch of 5. 7.4 / 5 = 1.48 rounds to 1 and gives 5; -2.6 / 5 =
    // -0.52 rounds to -1 and gives -5. The height is dropped, which puts the point on the work
    // plane.
    SpCoord3 s(7.4, -2.6, 3);
    EXPECT_EQ(state->snapToGrid(s), 1);
    EXPECT_DOUBLE_EQ(s.px, 5.0);
    EXPECT_DOUBLE_EQ(s.py, -5.0);
    EXPECT_DOUBLE_EQ(s.pz, 0.0);

    Held<SfWorkC> plain(new SfWorkC());
    plain->move(SpCoord3(1, 1, 0));
    Held<PmComposit> all(plain->createDrawingGeom(state.p));
    auto* c = dynamic_cast<PmCompWorkC*>(all.p);
    ASSERT_NE(c, nullptr);
    auto* x = dynamic_cast<PmArrow*>(c->getAxis(0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->style()[4], 'X');
    EXPECT_NE(c->getPlaneLines(), nullptr);
    EXPECT_NE(c->getGrid(), nullptr);
    // A pitch of 0 means that there is no grid: snapping returns 0, and the drawing built below
    // has no grid part but keeps its axes and plane lines. Code that uses getGrid() must therefore
    // expect null.
    state->setGridPitch(0.0);
    EXPECT_EQ(state->snapToGrid(s), 0);
    Held<PmComposit> noGrid(plain->createDrawingGeom(state.p));
    auto* c2 = dynamic_cast<PmCompWorkC*>(noGrid.p);
    EXPECT_NE(c2->getAxis(2), nullptr);
    EXPECT_NE(c2->getPlaneLines(), nullptr);
    EXPECT_EQ(c2->getGrid(), nullptr);
}

} // namespace
