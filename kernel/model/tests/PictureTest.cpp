// Pictures of entities and free geometry, the draw model's lists and the detector's ray and
// rubber-band tests.
#include "kernel/model/SfDrawModel.h"
#include "kernel/model/SfPicture.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfWorkC.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kqtest::Held;

// Returns the entity by raw pointer; the tests put it straight into a Held, which keeps it for the
// scope of the test.
SfEntity* entityOf(PmGeom* g, int number)
{
    auto* e = new SfEntity(g);
    e->entityNo(number);
    return e;
}

TEST(SfPicture, EndPointsOfCircleClosedCurveAndLine)
{
    // A value no geometry here can produce, so an output argument that still equals it was never
    // written.
    const SpCoord3 far(99, 99, 99);
    {
        Held<SfEntity> e(entityOf(new PmCircle(SpCoord3(0, 0, 0), 5.0, SpCoord3(0, 0, 1)), 4));
        Held<SfPicture> p(new SfPicture(e.p));
        EXPECT_EQ(p->entityId(), 3);
        EXPECT_EQ(p->entityNo(), 4);
        SpCoord3 s = far, t = far;
        // A full circle has no ends: the call reports -1 and leaves both arguments as they came
        // in.
        EXPECT_EQ(p->getEndPoints(s, t), -1);
        EXPECT_TRUE(s == far && t == far);
    }
    {
        const double knots[2] = {0.0, 1.0};
        // The first and last control points are both (0, 0, 0), which makes this one-segment cubic
        // closed.
        const double pts[12] = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 0, 0};
        Held<SfEntity> e(entityOf(new PmBezier(4, 1, knots, pts, 0), 5));
        Held<SfPicture> p(new SfPicture(e.p));
        SpCoord3 s = far, t = far;
        // Also -1, but unlike the circle case both points are written. The return value alone
        // therefore doesn't tell a caller whether s and t hold something new.
        EXPECT_EQ(p->getEndPoints(s, t), -1);
        EXPECT_TRUE(s == SpCoord3(0, 0, 0));
        EXPECT_TRUE(t == SpCoord3(0, 0, 0));
    }
    {
        Held<SfEntity> e(entityOf(new PmLine(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6)), 6));
        // Colour and layer go onto the entity before the picture is built, because the picture
        // takes them over in its constructor.
        e->lineColor(3);
        e->layerNo(9);
        Held<SfPicture> p(new SfPicture(e.p));
        EXPECT_EQ(p->lineColor(), 3);
        EXPECT_EQ(p->layerNo(), 9);
        EXPECT_EQ(p->markerType(), 4);
        SpCoord3 s, t;
        EXPECT_EQ(p->getEndPoints(s, t), 0);
        EXPECT_TRUE(s == SpCoord3(1, 2, 3));
        EXPECT_TRUE(t == SpCoord3(4, 5, 6));
    }
}

TEST(SfPicture, SelectionVisibilityAndViews)
{
    Held<PmLine> line(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    Held<SfPicture> p(new SfPicture(line.p, 1, 1, 7, 1));
    struct Step {
        int n;
        int count;
    };
    // The steps share one running count, so their order matters: 0+1=1, 1+1=2, 2-1=1, then 1-5
    // stops at 0, 0+300 stops at 255, and a step of 0 clears the count instead of leaving it at
    // 255.
    for (const Step& s : {Step{1, 1}, Step{1, 2}, Step{-1, 1}, Step{-5, 0}, Step{300, 255}, Step{0, 0}})
        EXPECT_EQ(p->select(s.n), s.count) << s.n;

    EXPECT_EQ(p->viewVisible(2), 95);
    // Views are switched one by one: view 2 drops from 95 to 94, which clears the lowest bit,
    // while view 3 stays at 95.
    EXPECT_EQ(p->setViewVisible(2, 0), 0);
    EXPECT_EQ(p->viewVisible(2), 94);
    EXPECT_EQ(p->viewVisible(3), 95);
    p->setViewVisible(-1, 0);
    // View 7 was never named in a call, so its 94 shows that index -1 reaches beyond a single
    // view.
    EXPECT_EQ(p->viewVisible(7), 94);

    EXPECT_EQ(p->visible(8), 1);
    // setVisible() returns the resulting state, not the previous one. With 8 switched off,
    // visible() without an argument reads 0 too.
    EXPECT_EQ(p->setVisible(8, 0), 0);
    EXPECT_EQ(p->visible(8), 0);
    EXPECT_EQ(p->visible(), 0);
    EXPECT_EQ(p->setVisible(8, 1), 1);
}

TEST(SfPicture, CalculationGeometryOfRationalAndPlainDrawings)
{
    Held<PmArc> arc(new PmArc(SpCoord3(0, 0, 0), 2.0, SpCoord3(0, 0, 1), 0.0, 1.0));
    Held<SfPicture> a(new SfPicture(arc.p, 1, 1, 7, 1));
    EXPECT_EQ(a->drawingGeom()->geometryId(), 8);
    // For an arc the drawing geometry is a separate object of another kind, and calculations get
    // the very arc that was passed in. The count of 2 is the test's hold plus the picture's.
    EXPECT_EQ(a->calcGeom(), arc.p);
    EXPECT_EQ(arc->refCount(), 2);

    Held<PmLine> line(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    Held<SfPicture> l(new SfPicture(line.p, 1, 1, 7, 1));
    // A line needs no second form: calculation and drawing share one object, and that object is
    // not the caller's line.
    EXPECT_EQ(l->calcGeom(), l->drawingGeom());
    EXPECT_NE(l->calcGeom(), line.p);

    // A duplicate draws its own copy and keeps no calculation geometry.
    a->select(2);
    Held<SfPicture> d(static_cast<SfPicture*>(a->duplicate()));
    EXPECT_NE(d->drawingGeom(), a->drawingGeom());
    EXPECT_EQ(d->calcGeom(), d->drawingGeom());
    // The count was raised on the source before duplicating, so 2 here shows that the selection
    // state is copied along.
    EXPECT_EQ(d->selectionFlag(), 2);
}

TEST(SfPicture, UpdateEntityTakesGeometryAndLayerOnly)
{
    Held<SfEntity> e(entityOf(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)), 2));
    Held<SfPicture> p(new SfPicture(e.p));
    // All three properties change after the picture was built; updateEntity() then has to pick out
    // the ones it carries over.
    e->geometry(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    e->layerNo(5);
    e->lineColor(6);
    EXPECT_EQ(p->updateEntity(e.p), 0);
    EXPECT_EQ(p->entityId(), 3);
    EXPECT_EQ(p->layerNo(), 5);
    // The entity now has colour 6, but the picture keeps the 7 it got when it was built. A change
    // of colour needs another route than updateEntity().
    EXPECT_EQ(p->lineColor(), 7);
    // The same pointer, not an equal copy: calculations on the picture run on the entity's own
    // circle.
    EXPECT_EQ(p->calcGeom(), e->geometry());
}

TEST(SfPicData, SavesItsValuesButNotItsLocation)
{
    Held<SfPicData> d(new SfPicData());
    d->setPosition(SpCoord3(1, 2, 3));
    // Wider than a byte on purpose: only the low eight bits are kept, so 0x1ff reads back as 0xff.
    d->setCode(0x1ff);
    d->setValue1(7);
    d->setValue2(-8);
    d->setValue3(9);
    d->setByteValue(300);
    EXPECT_EQ(d->code(), 0xff);
    kqtest::LoadedObjects loaded(kqtest::saveObjects({d.p}));
    // Saved objects are numbered from 1. The dynamic cast also checks that the loader rebuilt the
    // right class, and the assertion stops the test before a null is dereferenced.
    auto* back = dynamic_cast<SfPicData*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value1(), 7);
    EXPECT_EQ(back->value2(), -8);
    EXPECT_EQ(back->value3(), 9);
    EXPECT_EQ(back->byteValue(), 300 & 0xff);
    // Position and code come back as defaults although both were set before saving. SfLocData
    // below does store them, so the two classes are not interchangeable in a saved stream.
    EXPECT_TRUE(back->position() == SpCoord3(0, 0, 0));
    EXPECT_EQ(back->code(), 0);

    Held<SfLocData> loc(new SfLocData());
    loc->setPosition(SpCoord3(-1, 0.5, 4));
    loc->setCode(3);
    kqtest::LoadedObjects locBack(kqtest::saveObjects({loc.p}));
    auto* l = dynamic_cast<SfLocData*>(locBack.object(1));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->position() == SpCoord3(-1, 0.5, 4));
    EXPECT_EQ(l->code(), 3);
}

TEST(SfDrawModel, ListsPicturesAndWorkCoordinates)
{
    Held<SfDrawModel> dm(new SfDrawModel());
    // All five lists exist from construction on, with the system list first and, as checked at the
    // end, the temporary pick list last.
    EXPECT_EQ(dm->drawingListList()->countItem(), 5);
    EXPECT_EQ(dm->drawingListList()->topItem(), dm->systemList());

    Held<SfWorkC> wc(new SfWorkC());
    Held<SfWorkCStat> st(new SfWorkCStat());
    dm->setWorkC(wc.p, st.p, 2);
    // The second call replaces the first picture instead of adding one, so the system list stays
    // at one item. The last argument becomes the line colour.
    SfPicture* second = dm->setWorkC(wc.p, st.p, 3);
    ASSERT_EQ(dm->systemList()->countItem(), 1);
    EXPECT_EQ(dm->systemList()->topItem(), second);
    EXPECT_EQ(second->entityId(), 1001);
    EXPECT_EQ(second->lineColor(), 3);
    EXPECT_EQ(second->layerNo(), 0);

    Held<SfEntity> a(entityOf(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)), 1));
    Held<SfEntity> b(entityOf(new PmLine(SpCoord3(0, 1, 0), SpCoord3(1, 1, 0)), 2));
    dm->appendList(a.p);
    SfPicture* pb = dm->appendList(b.p);
    // Replacing by an entity with the same number keeps the picture object, so a pointer from
    // appendList() stays usable afterwards.
    EXPECT_EQ(dm->replaceList(b.p), pb);
    EXPECT_EQ(dm->removeList(1), 0);
    // Entities are found by number; once number 1 is gone, a second removal finds nothing and
    // returns -1.
    EXPECT_EQ(dm->removeList(1), -1);
    pb->setVisible(8, 0);
    // Picture 1 is already removed and pb has just been hidden, so dropping the invisible pictures
    // empties the model list.
    dm->removeNoEffect();
    EXPECT_EQ(dm->modelList()->countItem(), 0);

    Held<PmLine> g(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    auto* t = new SfPicture(g.p, 1, 1, 1, 1);
    EXPECT_EQ(dm->addTemporaryList(t, 5), t); // no list of that type: nothing kept
    // The refused call above returned t as well, so the return value does not show whether a list
    // took the picture; the item count does.
    EXPECT_EQ(dm->addTemporaryList(t, 4), t);
    EXPECT_EQ(dm->temporaryPickList()->countItem(), 1);
    auto* u = new SfPicture(g.p, 2, 1, 1, 1);
    EXPECT_EQ(dm->replaceTemporaryList(t, u, 4), u);
    // The first call put u in the place of t. Now t is in no list, and the replacement fails with
    // null.
    EXPECT_EQ(dm->replaceTemporaryList(t, u, 4), nullptr);
    // u sits in list 4, so looking for it in list 3 fails and leaves it where it is.
    EXPECT_EQ(dm->removeTemporaryList(u, 3), -1);

    dm->removeTemporaryList(4);
    // Removing by type empties the pick list but the model still has five lists, with the pick
    // list in its last place.
    EXPECT_EQ(dm->drawingListList()->countItem(), 5);
    EXPECT_EQ(dm->drawingListList()->lastItem(), dm->temporaryPickList());
    EXPECT_EQ(dm->temporaryPickList()->countItem(), 0);
}

// Screen pixels are model units, screen y up, viewed along -z.
SfDetector bandDetector(int x1, int y1, int x2, int y2, int* status = nullptr)
{
    SfDetector d;
    const int r = d.setPickRegion(x1, y1, x2, y2, SpMat44(), SpMat44(), 1.0, 3);
    // The status is optional because the region tests need only the detector.
    if (status)
        *status = r;
    return d;
}

// classifyBox() answers 1 for a box inside the band, -1 for one outside and 2 for one that crosses
// it. With the band at 0 to 10, a box from x 8 to 12 crosses.
TEST(SfDetector, RubberBandFenceAndBoxes)
{
    // Starts at a value the call doesn't return here, so the 0 below proves that it was written.
    int status = 9;
    SfDetector d = bandDetector(0, 0, 10, 10, &status);
    EXPECT_EQ(status, 0);
    struct Case {
        SpBox box;
        int expected;
    };
    const Case cases[] = {
        {SpBox(SpCoord3(2, 2, -1), SpCoord3(8, 8, 1)), 1},
        {SpBox(SpCoord3(12, 2, 0), SpCoord3(15, 8, 0)), -1},
        {SpBox(SpCoord3(8, 2, 0), SpCoord3(12, 8, 0)), 2},
        {SpBox(SpCoord3(2, 12, 0), SpCoord3(8, 14, 0)), -1}, // within x, beyond y
        {SpBox(SpCoord3(-5, 2, 0), SpCoord3(15, 8, 0)), 2},  // spans the band
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.classifyBox(c.box), c.expected) << c.box.xmin() << "," << c.box.ymin();

    // A zero-width band still builds a fence; one edge is made from the other and the normal.
    SfDetector thin = bandDetector(5, 0, 5, 10, &status);
    EXPECT_EQ(status, 0);
    // Exactly one of the two edges had no length of its own, yet both end up as unit vectors.
    EXPECT_EQ(thin.fence().degenerate[0] + thin.fence().degenerate[1], 1);
    EXPECT_NEAR(thin.fence().edgeU.length(), 1.0, 1e-12);
    EXPECT_NEAR(thin.fence().edgeV.length(), 1.0, 1e-12);

    // With neither width nor height there is no edge to derive the other from, so the region is
    // refused.
    bandDetector(5, 5, 5, 5, &status);
    EXPECT_EQ(status, -1);
}

/// A line that counts how often its fence test runs.
class CountingLine : public PmLine {
public:
    CountingLine(const SpCoord3& a, const SpCoord3& b) : PmLine(a, b) { }
    int fenceCheck(CaFencePara& fence) override
    {
        ++calls;
        // Forwards to the real test, so counting does not alter any result.
        return PmLine::fenceCheck(fence);
    }
    int calls = 0;
};

TEST(SfDetector, RegionTestsBoxFirstThenFence)
{
    SfDetector d = bandDetector(0, 0, 10, 10);
    Held<CountingLine> inside(new CountingLine(SpCoord3(2, 2, 0), SpCoord3(8, 3, 0)));
    EXPECT_EQ(d.detectInRegion(inside.p, 1, 1), 1);
    // The box lies wholly within the band, which settles the answer; the costlier fence test must
    // not run.
    EXPECT_EQ(inside->calls, 0);

    Held<CountingLine> outside(new CountingLine(SpCoord3(20, 2, 0), SpCoord3(28, 3, 0)));
    EXPECT_EQ(d.detectInRegion(outside.p, 1, 1), 0);
    // The last argument chooses what counts as a hit: 1 accepts what is inside, 2 what is outside.
    EXPECT_EQ(d.detectInRegion(outside.p, 1, 2), 1);

    // Runs from x 5 to 15 and so cuts the band's edge at x 10. Being partly inside is not enough
    // for 1, but 5 and 8 both accept it.
    Held<CountingLine> across(new CountingLine(SpCoord3(5, 5, 0), SpCoord3(15, 5, 0)));
    EXPECT_EQ(d.detectInRegion(across.p, 1, 1), 0);
    EXPECT_GT(d.detectInRegion(across.p, 1, 5), 0);
    EXPECT_EQ(d.detectInRegion(across.p, 1, 8), 1);
    EXPECT_EQ(d.detectInRegion(nullptr, 1, 15), 0);
}

TEST(SfDetector, RayPicksALineAndMissesBeside)
{
    Held<PmLine> line(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    // The ray passes 0.01 beside the line, well within 0.1; the second detector passes 2 beside it
    // and misses.
    SfDetector on(SpCoord3(5, 0.01, 5), SpCoord3(0, 0, 1), 0.1, 3);
    EXPECT_EQ(on.detect(line.p, 1), 1);
    // The hit point is where the ray's frame sees the line: on its axis within the aperture.
    EXPECT_LT(std::hypot(on.hitPoint().xcd(), on.hitPoint().ycd()), 0.3);
    SfDetector off(SpCoord3(5, 2, 5), SpCoord3(0, 0, 1), 0.1, 3);
    EXPECT_NE(off.detect(line.p, 1), 1);
    EXPECT_EQ(off.detect(nullptr, 1), -1);
    // The count is held in sixteen bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(off.setPixelCount(70000), static_cast<std::int16_t>(70000));
}

} // namespace
