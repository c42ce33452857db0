// Trimming records: defaults, shapes turned round, loop counts and the references a loop
// record and its copies hold.
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/tools/TrimPacks.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

namespace {

// Takes the test's own reference on a new object and hands the pointer back, so creation and ref
// fit in one expression. The test owes an unref for it.
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

TEST(IsectPack, DefaultsAndCopies)
{
    auto* none = held(new IsectPack());
    EXPECT_EQ(none->getIsectNum(), -1);
    EXPECT_EQ(none->getIsectBezNum()[0], -1);
    EXPECT_EQ(none->getIsectBezNum()[1], -1);
    EXPECT_EQ(none->getIsectParam()[1], 0.0);
    none->unref();

    auto* p = held(new IsectPack(SpCoord3(0.25, 0.5, 0), 4));
    const double params[2] = {0.1, 0.9};
    const int shapes[2] = {2, 5};
    p->setIsectParam(params);
    p->setIsectBezNum(shapes);
    auto* copy = held(static_cast<IsectPack*>(p->duplicate()));
    // The original goes before the copy is read, so the checks below hold only if the copy keeps
    // its own values. Its count of 1 is the reference taken by held; a count carried over from p
    // would make it 2.
    p->unref();
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(copy->getIsectNum(), 4);
    EXPECT_EQ(copy->getIsectPoint(), SpCoord3(0.25, 0.5, 0));
    EXPECT_EQ(copy->getIsectParam()[1], 0.9);
    EXPECT_EQ(copy->getIsectBezNum()[0], 2);
    copy->unref();
}

TEST(ShapePack, DirectionInvertTurnsCurveAndEnds)
{
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0.5, 0)));
    auto* shape = held(new ShapePack(line, 3, ShapePack::kAttrUser));
    EXPECT_EQ(shape->getBezNum(), 3);
    EXPECT_EQ(shape->getAttr(), ShapePack::kAttrUser);
    EXPECT_EQ(shape->getEndPointNum()[0], -1);
    const int ends[2] = {3, 7};
    shape->setEndPointNum(ends);
    shape->setFlag(0x20);
    // Curve and end numbers must turn together: ends {3, 7} become {7, 3}, and the start moves to
    // the line's former end (1, 0.5, 0).
    shape->directionInvert();
    EXPECT_EQ(shape->getEndPointNum()[0], 7);
    EXPECT_EQ(shape->getEndPointNum()[1], 3);
    SpCoord3 start;
    shape->getBezier().startPoint(start);
    EXPECT_EQ(start, SpCoord3(1, 0.5, 0));
    EXPECT_EQ(shape->getFlag(), 0x20); // the caller toggles the reversed bit
    // Copied while inverted, so turning the original back must leave the copy's first end at 7.
    auto* copy = held(static_cast<ShapePack*>(shape->duplicate()));
    shape->directionInvert();
    EXPECT_EQ(shape->getEndPointNum()[0], 3);
    shape->getBezier().startPoint(start);
    EXPECT_EQ(start, SpCoord3(0, 0, 0));
    EXPECT_EQ(copy->getEndPointNum()[0], 7); // the copy owns its values
    copy->unref();
    shape->unref();
}

TEST(LoopPack, CountsDirectionAndSeam)
{
    auto* loop = held(new LoopPack());
    EXPECT_EQ(loop->isOuter(), 0);
    EXPECT_EQ(loop->isOk(), 1);
    loop->countUp();
    EXPECT_EQ(loop->isOk(), 0);
    loop->setDirec(0);
    EXPECT_EQ(loop->isOuter(), 1);
    loop->setInnerFlag();
    EXPECT_EQ(loop->getInnerFlag(), 1);
    loop->clearInnerFlag();
    EXPECT_EQ(loop->getInnerFlag(), 0);
    EXPECT_EQ(loop->isClose(), 0); // no shapes

    auto* shapes = held(new PmList());
    shapes->appendLast(new ShapePack(SpBezier(), 0, ShapePack::kAttrUser));
    shapes->appendLast(new ShapePack(SpBezier(), 1, ShapePack::kAttrBaseEdge));
    loop->setShapeList(shapes);
    EXPECT_EQ(loop->isClose(), 0);
    const int seamEdge = ShapePack::kAttrBaseEdge | ShapePack::kAttrSeam;
    // The seam bit closes the loop here: a user shape and a plain base edge gave 0 above.
    shapes->appendLast(new ShapePack(SpBezier(), 2, seamEdge));
    EXPECT_EQ(loop->isClose(), 1);
    shapes->unref();
    loop->unref();
}

TEST(LoopPack, CopiesReleaseEachReferenceOnce)
{
    auto* shapes = held(new PmList());
    auto* pmLoop = held(new PmLoop(0));
    {
        auto* a = held(new LoopPack());
        a->setLoop(pmLoop);
        a->setDirec(1);
        a->setShapeList(shapes);
        auto* b = held(new LoopPack(a));
        // One reference each for the test, a and b.
        EXPECT_EQ(shapes->refCount(), 3);
        EXPECT_EQ(pmLoop->refCount(), 3);
        EXPECT_EQ(b->getLoop(), pmLoop);
        EXPECT_EQ(b->isOuter(), 0);
        auto* c = held(new LoopPack());
        c->setShapeList(held(new PmList())); // replaced below: released by the assignment
        // Drops the test's reference, so that c alone decides how long this list lives.
        c->getShapeList()->unref();
        *c = *b;
        *c = *c;
        // c adds the fourth reference. Assigning c to itself must leave the counts unchanged,
        // neither falling to 3 nor rising to 5.
        EXPECT_EQ(shapes->refCount(), 4);
        EXPECT_EQ(pmLoop->refCount(), 4);
        // duplicate gives null for a loop record; copies come from the copy constructor and
        // assignment.
        EXPECT_EQ(a->duplicate(), nullptr);
        a->unref();
        b->unref();
        c->unref();
    }
    // With the three records gone only the test's reference may remain; a missed release would
    // leave 2 or more.
    EXPECT_EQ(shapes->refCount(), 1);
    EXPECT_EQ(pmLoop->refCount(), 1);
    pmLoop->unref();
    shapes->unref();
}

} // namespace
