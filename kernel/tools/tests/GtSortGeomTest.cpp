/*
 * Lists of points and curves are sorted by their distance to one, two or three reference points,
 * or by geometry id, and the resulting order is compared. A GtSortGeom is built on a source list,
 * and its sorts return lists that the tests read while the sorter is alive and do not release. The
 * distance sorts hand out copies, so results are recognised by coordinates or ids and not by
 * pointer.
 */
#include "kernel/model/PmArc.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtSortGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// With the points on the x axis, the distance from the origin is simply x for the values used
// here. The caller releases the returned list.
PmList* pointsAt(const std::vector<double>& xs)
{
    auto* list = held(new PmList());
    for (double x : xs)
        list->appendLast(new PmPoint(SpCoord3(x, 0, 0)));
    return list;
}

std::vector<double> xsOf(PmList* list)
{
    std::vector<double> out;
    for (PmPoint* p : pmListItems<PmPoint>(list))
        out.push_back(p->pointData().xcd());
    return out;
}

} // namespace

TEST(GtSortGeom, DistanceSortsAreCopiesNearestOrFarthestFirst)
{
    PmList* source = pointsAt({5, 1, 3});
    auto* sort = held(new GtSortGeom(source));
    SpCoord3 origin(0, 0, 0);
    PmList* up = sort->ascendByDistance(origin);
    EXPECT_EQ(xsOf(up), (std::vector<double>{1, 3, 5}));
    for (PmObject* o : pmListItems<PmObject>(up)) {
        for (PmObject* mine : pmListItems<PmObject>(source))
            EXPECT_NE(o, mine);
    }
    // Writing through the nearest copy proves that the point data is separate too, not just the
    // object. The descending sort below must then start from the source again, or 99 would show up
    // in it.
    pmListItems<PmPoint>(up)[0]->pointData() = SpCoord3(99, 0, 0);
    EXPECT_EQ(xsOf(source), (std::vector<double>{5, 1, 3}));
    EXPECT_EQ(xsOf(sort->descendByDistance(origin)), (std::vector<double>{5, 3, 1}));
    sort->unref();
    source->unref();
}

TEST(GtSortGeom, NearlyEqualDistancesAreNeverSwapped)
{
    PmList* source = pointsAt({2 + 5e-7, 2, 1});
    auto* sort = held(new GtSortGeom(source));
    SpCoord3 origin(0, 0, 0);
    // The near pair does end up in the other order here, but no direct swap is needed for that:
    // when 1 changes places with the first entry, 2 + 5e-7 lands behind 2.
    EXPECT_EQ(xsOf(sort->ascendByDistance(origin)), (std::vector<double>{1, 2, 2 + 5e-7}));
    PmList* tie = pointsAt({2 + 5e-7, 2});
    auto* tieSort = held(new GtSortGeom(tie));
    // Alone, the pair differs by 5e-7 and keeps its source order in both directions.
    EXPECT_EQ(xsOf(tieSort->ascendByDistance(origin)), (std::vector<double>{2 + 5e-7, 2}));
    EXPECT_EQ(xsOf(tieSort->descendByDistance(origin)), (std::vector<double>{2 + 5e-7, 2}));
    tieSort->unref();
    tie->unref();
    sort->unref();
    source->unref();
}

TEST(GtSortGeom, TwoReferencePointsSumTheDistances)
{
    PmList* source = pointsAt({0.5, 5});
    auto* sort = held(new GtSortGeom(source));
    SpCoord3 a(0, 0, 0);
    SpCoord3 b(10, 0, 0);
    SpCoord3 c(5, 0, 0);
    EXPECT_EQ(xsOf(sort->ascendByDistance(a)), (std::vector<double>{0.5, 5}));
    // 0.5 + 9.5 = 10 against 5 + 5 = 10: equal, kept in order; a third point near 5 decides.
    EXPECT_EQ(xsOf(sort->ascendByDistance(a, b)), (std::vector<double>{0.5, 5}));
    // The third point adds 4.5 to the first sum and 0 to the second, so 14.5 stands against 10 and
    // the order turns.
    EXPECT_EQ(xsOf(sort->ascendByDistance(a, b, c)), (std::vector<double>{5, 0.5}));
    sort->unref();
    source->unref();
}

TEST(GtSortGeom, OffCurveFootIsMeasuredToTheNearestEnd)
{
    // A quarter arc from (1,0) to (0,1) about the origin; the point (-2,0) has its foot on the
    // circle at (-1,0), off the arc, so the arc is 2.236 away (to (0,1)), farther than a line
    // 2.1 away.
    auto* arc = held(new PmArc(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1), 0, std::numbers::pi / 2));
    auto* line = held(new PmLine(SpCoord3(-2, 2.1, 0), SpCoord3(0, 2.1, 0)));
    SpCoord3 p(-2, 0, 0);
    // Taking the foot on the full circle would give 1 instead, and the arc would then sort before
    // the line.
    EXPECT_NEAR(GtSortGeom::distanceToGeometry(arc, p), std::sqrt(5.0), 1e-9);
    auto* list = held(new PmList());
    // The arc goes in first, so the expected order cannot come from leaving the list as it was.
    list->appendLast(arc);
    list->appendLast(line);
    auto* sort = held(new GtSortGeom(list));
    const std::vector<PmGeom*> sorted = pmListItems<PmGeom>(sort->ascendByDistance(p));
    ASSERT_EQ(sorted.size(), 2u);
    // The sorted entries are copies, so comparing pointers with line would fail; the id tells
    // which curve came first.
    EXPECT_EQ(sorted[0]->geometryId(), line->geometryId());
    sort->unref();
    list->unref();
    arc->unref();
    line->unref();
}

TEST(GtSortGeom, IdSortFollowsTheGeometryId)
{
    auto* list = held(new PmList());
    list->appendLast(new PmArc(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1), 0, 1));
    list->appendLast(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    auto* sort = held(new GtSortGeom(list));
    std::vector<int> ids;
    for (PmGeom* g : pmListItems<PmGeom>(sort->ascendById()))
        ids.push_back(g->geometryId());
    // Checking the order and not fixed numbers keeps the test independent of which kind of curve
    // has the smaller id.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    ids.clear();
    for (PmGeom* g : pmListItems<PmGeom>(sort->descendById()))
        ids.push_back(g->geometryId());
    // Read from the back, a descending list must be ascending.
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
    sort->unref();
    list->unref();
}
