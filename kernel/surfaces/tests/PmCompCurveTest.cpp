// Composite curves: chain orientation, rotation of closed chains, mirroring, the loop flag's
// repair, persistence and the rectangle and spiral builders.
#include "kernel/surfaces/PmCompCurve.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpMat44.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kqtest::Held;

PmLine* seg(double ax, double ay, double bx, double by)
{
    return new PmLine(SpCoord3(ax, ay, 0), SpCoord3(bx, by, 0));
}

// Walks the list with its own cursor, so a call moves that cursor and must not be made inside
// another walk of the same list. top() already stands on the first item, hence the do loop. The
// pointers are borrowed and no references are taken; a missing or empty list gives an empty
// vector.
std::vector<PmGeom*> members(PmCompCurve* c)
{
    std::vector<PmGeom*> out;
    PmList* l = c->memberList();
    if (l && l->top())
        do
            out.push_back(static_cast<PmGeom*>(l->item()));
        while (l->next());
    return out;
}

/// Each member starts where the previous ended, the first at the contour start.
void expectChained(PmCompCurve* c)
{
    SpCoord3 at = c->contourStartPoint();
    for (PmGeom* g : members(c)) {
        EXPECT_TRUE(g->startP() == at);
        at = g->endP();
    }
}

/// The closed triangle A (0,0)-(4,0), B (4,0)-(0,3), C (0,3)-(0,0).
PmCompCurve* triangle(PmGeom** abc)
{
    // The addresses go into abc so that tests can check the order of members by identity. Contour
    // points and loop flag are set by hand here, as a closed chain needs all three to agree: both
    // points at (0,0) and the flag at 1.
    auto* c = new PmCompCurve();
    abc[0] = seg(0, 0, 4, 0);
    abc[1] = seg(4, 0, 0, 3);
    abc[2] = seg(0, 3, 0, 0);
    for (int i = 0; i < 3; ++i)
        c->addMember(abc[i]);
    c->contourStartPoint(SpCoord3(0, 0, 0));
    c->contourEndPoint(SpCoord3(0, 0, 0));
    c->loopFlag(1);
    return c;
}

TEST(PmCompCurve, DefaultsAndBackwardMemberReoriented)
{
    Held<PmCompCurve> c(new PmCompCurve());
    EXPECT_EQ(c->arrowLength(), 10.0);
    EXPECT_EQ(c->arrowAngle(), 0.3);
    EXPECT_EQ(c->loopFlag(), 0);
    EXPECT_EQ(c->loopDirection(), 0);

    c->addMember(seg(0, 0, 1, 0));
    // The first line ends at (1,0) and the third starts at (1,1), so this one has to be turned to
    // run (1,0)-(1,1) for the chain to hold.
    c->addMember(seg(1, 1, 1, 0)); // stored backwards
    c->addMember(seg(1, 1, 2, 1));
    c->contourStartPoint(SpCoord3(0, 0, 0));
    c->loopDirection(1);
    c->atomListNormalize();
    // Normalizing a chain of several members resets the direction to 0; the single circle in the
    // next test keeps its 1.
    EXPECT_EQ(c->loopDirection(), 0);
    expectChained(c.p);
    EXPECT_TRUE(members(c.p)[1]->endP() == SpCoord3(1, 1, 0));
}

TEST(PmCompCurve, SingleCircleKeptAndMirrorTogglesSense)
{
    Held<PmCompCurve> c(new PmCompCurve());
    c->addMember(new PmCircle(SpCoord3(0, 0, 0), 2.0, SpCoord3(0, 0, 1)));
    c->loopDirection(1);
    c->atomListNormalize();
    EXPECT_EQ(c->loopDirection(), 1);
    SpMat44 mirror;
    // The mirror plane passes through the origin with its normal along x. Mirroring turns the
    // running sense of a circle round, so the direction goes from 1 to 0.
    mirror.createMirrorMatrix(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    c->transform(&mirror, 3);
    EXPECT_EQ(c->loopDirection(), 0);
}

TEST(PmCompCurve, ClosedChainRotatesEitherWay)
{
    struct Case {
        int flag;
        // Indices into abc in the order expected afterwards. Flag 1 brings the last member to the
        // front, C A B, with the start at (0,3); flag 0 sends the first to the back, B C A, with
        // the start at (4,0).
        int order[3];
    };
    for (const Case& k : {Case{1, {2, 0, 1}}, Case{0, {1, 2, 0}}}) {
        PmGeom* abc[3];
        Held<PmCompCurve> c(triangle(abc));
        EXPECT_EQ(c->geomListForwordBack(k.flag), 1);
        const std::vector<PmGeom*> m = members(c.p);
        ASSERT_EQ(m.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m[i], abc[k.order[i]]) << "flag " << k.flag << " position " << i;
        EXPECT_TRUE(c->contourStartPoint() == m[0]->startP());
        EXPECT_TRUE(c->contourEndPoint() == m[0]->startP());
        expectChained(c.p);
    }

    // An open chain cannot be rotated without breaking it: the call returns 0 and the order stays,
    // while ShiftStart reports the same refusal as -1.
    Held<PmCompCurve> open(new PmCompCurve());
    PmGeom* a = seg(0, 0, 1, 0);
    open->addMember(a);
    open->addMember(seg(1, 0, 2, 0));
    open->contourStartPoint(SpCoord3(0, 0, 0));
    open->contourEndPoint(SpCoord3(2, 0, 0));
    EXPECT_EQ(open->geomListForwordBack(1), 0);
    EXPECT_EQ(members(open.p)[0], a);
    EXPECT_EQ(open->ShiftStart(), -1);
}

TEST(PmCompCurve, ReversalsAndShiftStart)
{
    PmGeom* abc[3];
    Held<PmCompCurve> c(triangle(abc));
    c->contourEndPoint(SpCoord3(0, 3, 0)); // start and end differ to see them swap
    // Both the order and each member are turned: A, B, C becomes C, B, A, and A now runs
    // (4,0)-(0,0). The contour points trade places, so the start is the (0,3) set as the end
    // above.
    c->reverseGeom();
    EXPECT_EQ(members(c.p)[0], abc[2]);
    EXPECT_TRUE(c->contourStartPoint() == SpCoord3(0, 3, 0));
    EXPECT_TRUE(abc[0]->endP() == SpCoord3(0, 0, 0));
    // The arrow follows the new last member, A reversed: towards -x.
    EXPECT_NEAR(c->arrowDirection().xcd(), -1.0, 1e-9);

    // Undoes the reversal. The chain check passes only if the members are turned back as well and
    // the contour start is again (0,0), where A begins.
    c->geomListReverce();
    EXPECT_EQ(members(c.p)[0], abc[0]);
    expectChained(c.p);

    Held<PmCompCurve> d(triangle(abc));
    // Success is 0 here, not 1. The first member goes to the back, as with flag 0 of
    // geomListForwordBack, and both contour points move to the start of B.
    EXPECT_EQ(d->ShiftStart(), 0);
    EXPECT_EQ(members(d.p)[0], abc[1]);
    EXPECT_TRUE(d->contourStartPoint() == SpCoord3(4, 0, 0));
    EXPECT_TRUE(d->contourEndPoint() == SpCoord3(4, 0, 0));
}

TEST(PmCompCurve, OutOfRangeLoopFlagRepairedWithMessage)
{
    Held<PmCompCurve> c(new PmCompCurve());
    c->loopFlag(7);
    // The setter stores 7 as it is and isClose() returns it raw. Reading through loopFlag() does
    // the repair and prints the message, so isClose() has to be checked first.
    EXPECT_EQ(c->isClose(), 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(c->loopFlag(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "コンプカーブのタイプを開に変更しました\n");
}

TEST(PmCompCurve, SavesLoadsAndWritesItsRecord)
{
    PmGeom* abc[3];
    Held<PmCompCurve> c(triangle(abc));
    c->arrowDirection(SpCoord3(0, 1, 0));
    // Length and direction differ from their defaults of 10 and 0, so a value that was not loaded
    // shows up.
    c->arrowLength(4.5);
    c->loopDirection(1);
    kqtest::LoadedObjects loaded(kqtest::saveObjects({c.p}));
    auto* back = dynamic_cast<PmCompCurve*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->memberCount(), 3);
    EXPECT_EQ(back->arrowLength(), 4.5);
    EXPECT_EQ(back->arrowAngle(), 0.3);
    EXPECT_EQ(back->loopFlag(), 1);
    EXPECT_EQ(back->loopDirection(), 1);
    EXPECT_TRUE(back->arrowDirection() == SpCoord3(0, 1, 0));

    // Filled with 0xee so that a byte geomData leaves unwritten cannot pass for an expected zero.
    std::vector<std::uint8_t> record(PmCompCurve::kRecordBytes, 0xee);
    ASSERT_EQ(c->geomData(record.data()), 1);
    EXPECT_EQ(platform::loadI32(record.data()), 3);
    EXPECT_EQ(record[8], 1);
    EXPECT_EQ(record[9], 1);
    EXPECT_EQ(record[10], 0);
    EXPECT_EQ(platform::loadDouble(record.data() + 224), 1.0);
    EXPECT_EQ(platform::loadDouble(record.data() + 232), 0.0);
    EXPECT_EQ(platform::loadDouble(record.data() + 264), 1.0);
    Held<PmCompCurve> fromRecord(new PmCompCurve(record.data()));
    EXPECT_EQ(fromRecord->loopFlag(), 1);
    // The arrow length of 4.5 does not come back through the record; the new object has the
    // default 10. The object stream above does keep it.
    EXPECT_EQ(fromRecord->arrowLength(), 10.0);
    EXPECT_TRUE(fromRecord->contourStartPoint() == SpCoord3(0, 0, 0));
}

TEST(PmCompCurve, RectangleWithCornerArcs)
{
    struct Case {
        double radius;
        int count;
    };
    // Radius 0 gives four sides, radius 2 adds four arcs. Two radii of 2.6 take 5.2, more than the
    // short side of 5, so the list comes back empty, though not null.
    for (const Case& k : {Case{0, 4}, Case{2, 8}, Case{2.6, 0}, Case{6, 0}}) {
        PmList* list = PmCompCurve::createRectList(SpCoord3(0, 0, 0), SpCoord3(10, 5, 3), k.radius);
        ASSERT_NE(list, nullptr);
        Held<PmList> held(list);
        EXPECT_EQ(list->countItem(), k.count) << k.radius;
        if (k.count == 0)
            continue;
        // A closed chain at the first corner's height.
        Held<PmCompCurve> c(new PmCompCurve());
        list->top();
        do
            c->addMember(static_cast<PmGeom*>(list->item()));
        while (list->next());
        c->contourStartPoint(static_cast<PmGeom*>(list->topItem())->startP());
        c->atomListNormalize();
        expectChained(c.p);
        std::vector<PmGeom*> m = members(c.p);
        EXPECT_TRUE(m.back()->endP() == c->contourStartPoint()) << k.radius;
        // The second corner has z 3, which must not reach any member.
        for (PmGeom* g : m)
            EXPECT_EQ(g->startP().zcd(), 0.0);
    }
}

TEST(PmCompCurve, RectangularSpiralPointByPoint)
{
    Held<PmList> list(PmCompCurve::createRectWpList(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 2.0));
    // Each turn stops one pitch short of closing and goes on inside: the first comes back along y
    // 0 only to x 2, the second along y 2 to x 4. The third ends at (6,4), since its way back to x
    // 6 would have no length.
    const double expected[][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {2, 0}, {2, 8},
                                  {8, 8}, {8, 2},  {4, 2},   {4, 6},  {6, 6}, {6, 4}};
    // Twelve points bound eleven lines, and line i runs from point i to point i + 1.
    const int n = static_cast<int>(std::size(expected)) - 1;
    ASSERT_EQ(list->countItem(), n);
    list->top();
    for (int i = 0; i < n; ++i, list->next()) {
        auto* g = static_cast<PmGeom*>(list->item());
        EXPECT_TRUE(g->startP() == SpCoord3(expected[i][0], expected[i][1], 0)) << i;
        EXPECT_TRUE(g->endP() == SpCoord3(expected[i + 1][0], expected[i + 1][1], 0)) << i;
    }
    Held<PmList> flat(PmCompCurve::createRectWpList(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0), 2.0));
    EXPECT_EQ(flat->countItem(), 0);
    // With a pitch of 0 the spiral would never move inwards, so an empty list is expected, as for
    // a rectangle without height.
    Held<PmList> stuck(PmCompCurve::createRectWpList(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 0.0));
    EXPECT_EQ(stuck->countItem(), 0);
}

} // namespace
