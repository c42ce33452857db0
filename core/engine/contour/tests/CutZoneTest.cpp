// Cut-zone regions of one Z level from the area loops and the level's contours.
#include "core/engine/contour/CutZone.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/MillingArea.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

namespace contour {
namespace {

using test::Rect;
using test::Shape;

std::unique_ptr<ElemListSet> SetOf(const std::vector<Shape>& shapes, int tag)
{
    auto set = NewElemListSet(0);
    for (const Shape& s : shapes) {
        auto list = NewElemList(0);
        for (const ContElem& e : s.elems)
            AddElem(*list, e, tag);
        AddElemList(set.get(), std::move(list));
    }
    return set;
}

// Polygon area from the zone polygon's points (positive counter-clockwise).
double PolyArea(const ZonePolygon& p)
{
    double a = 0.0;
    for (int i = 0; i + 1 < p.pointCount; ++i)
        a += Cross(p.points[i], p.points[i + 1]);
    return a / 2.0;
}

struct Expect {
    double outerArea;
    int zoneClass;
    std::vector<double> islandAreas; // signed: islands run clockwise
};

TEST(CutZone, RegionsTable)
{
    // The area: a 20 x 10 rectangle, all work-area stretches (tag 0).
    const Shape area = Rect(0, 0, 20, 10);
    struct Case {
        const char* name;
        std::vector<Shape> contours;
        std::vector<Expect> regions;
    };
    const Case cases[] = {
        {"no contour", {}, {{200.0, 1, {}}}},
        {"part section inside", {Rect(5, 3, 8, 6, /*cw=*/true)}, {{200.0, 1, {-9.0}}}},
        {"part section across the boundary", {Rect(15, 3, 25, 6, /*cw=*/true)}, {{200.0 - 15.0, 1, {}}}},
        {"pocket", {Rect(5, 3, 8, 6)}, {{9.0, 2, {}}}},
        {"pocket outside", {Rect(25, 3, 28, 6)}, {}},
        // Below the top of a part larger than the area: the section's outline encloses the
        // area and only a pocket in it is free.
        {"part section around the area", {Rect(-3, -3, 23, 13, true)}, {}},
        {"pocket in a part section around the area", {Rect(-3, -3, 23, 13, true), Rect(5, 3, 8, 6)}, {{9.0, 2, {}}}},
        // A pocket holding material that holds a smaller pocket with an island: the island
        // belongs to the smaller pocket only, the material to the larger one.
        {"island in the smaller pocket",
         {Rect(1, 1, 19, 9), Rect(2, 2, 10, 8, true), Rect(3, 3, 9, 7), Rect(4, 4, 5, 5, true)},
         {{24.0, 2, {-1.0}}, {144.0, 2, {-48.0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto areaSet = SetOf({area}, 0);
        auto contSet = SetOf(c.contours, 1);
        auto regions = NewZoneRegionSet();
        ASSERT_EQ(CreateCutZoneRegions(*areaSet, *contSet, *regions), 0);
        ASSERT_EQ(regions->count, static_cast<int>(c.regions.size()));
        for (std::size_t r = 0; r < c.regions.size(); ++r) {
            const ZoneRegion& z = *regions->regions[r];
            EXPECT_EQ(z.owner, regions.get());
            EXPECT_NEAR(PolyArea(*z.outerPolygon), c.regions[r].outerArea, 1e-9);
            EXPECT_EQ(z.outerPolygon->zoneClass, c.regions[r].zoneClass);
            ASSERT_EQ(z.islandCount, static_cast<int>(c.regions[r].islandAreas.size()));
            for (int i = 0; i < z.islandCount; ++i)
                EXPECT_NEAR(PolyArea(*z.islands[i]), c.regions[r].islandAreas[i], 1e-9);
        }
    }
}

TEST(CutZone, MergedIslandIsAWallAndTheLoopStartsAtAnOpenSide)
{
    auto areaSet = SetOf({Rect(0, 0, 20, 10)}, 0);
    auto contSet = SetOf({Rect(15, 3, 25, 6, /*cw=*/true)}, 1);
    auto regions = NewZoneRegionSet();
    ASSERT_EQ(CreateCutZoneRegions(*areaSet, *contSet, *regions), 0);
    ASSERT_EQ(regions->count, 1);
    const ZonePolygon& outer = *regions->regions[0]->outerPolygon;
    int walls = 0;
    for (int i = 0; i + 1 < outer.pointCount; ++i) {
        Pnt a = outer.points[i], b = outer.points[i + 1];
        bool inside =
            a.x > 14.999 && b.x > 14.999 && a.x < 20.001 && a.y > 2.999 && a.y < 6.001 && b.y > 2.999 && b.y < 6.001;
        EXPECT_EQ(outer.tags[i], inside ? 1 : 0) << i;
        walls += outer.tags[i];
    }
    EXPECT_EQ(walls, 3);
    EXPECT_EQ(outer.tags[0], 0);
    EXPECT_EQ(outer.tags[outer.pointCount - 2], 1); // rotated: a wall runs into the first open side
}

TEST(CutZone, GroupsIslandsWithTheSmallestPocket)
{
    std::vector<Shape> shapes = {Rect(0, 0, 10, 10), Rect(1, 1, 4, 4), Rect(2, 2, 3, 3, true),
                                 Rect(20, 20, 21, 21, true)};
    MultiLoop flat;
    for (const Shape& s : shapes)
        flat.appendLoop(s.n(), s.kinds.data(), s.elems.data(), nullptr);
    LoopGroups groups;
    ASSERT_EQ(GroupContsByNesting(flat.loopCount(), flat.counts.data(), flat.kinds.data(), flat.elems.data(), groups),
              0);
    EXPECT_EQ(groups.loopsPerGroup, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(groups.loops.elems[4].v[0], 2.0); // the small pocket's island follows it
    EXPECT_EQ(GroupContsByNesting(0, flat.counts.data(), flat.kinds.data(), flat.elems.data(), groups), -10);
}

TEST(CutZone, AreaFromMillingAreaFeedsTheZones)
{
    // A milling area over part of the work area: tag-1 sides are walls, the work-area ones open.
    auto work = NewElemList(0), milling = NewElemList(0);
    for (const ContElem& e : Rect(0, 0, 20, 10).elems)
        AddElem(*work, e, 1);
    for (const ContElem& e : Rect(10, -5, 30, 15).elems)
        AddElem(*milling, e, 1);
    auto areaSet = NewElemListSet(0);
    ASSERT_EQ(CreateMillingAreaLists({6.0, 3.0, 0.0}, *work, *milling, *areaSet), 0);
    auto contSet = SetOf({Rect(12, 2, 14, 4, true)}, 1);
    auto regions = NewZoneRegionSet();
    ASSERT_EQ(CreateCutZoneRegions(*areaSet, *contSet, *regions), 0);
    ASSERT_EQ(regions->count, 1);
    const ZoneRegion& z = *regions->regions[0];
    EXPECT_NEAR(PolyArea(*z.outerPolygon), 100.0, 1e-9);
    EXPECT_EQ(z.islandCount, 1);
    EXPECT_EQ(z.outerPolygon->zoneClass, 1);
    EXPECT_EQ(CreateCutZoneRegions(*NewElemListSet(0), *contSet, *regions), -10);
}

} // namespace
} // namespace contour
