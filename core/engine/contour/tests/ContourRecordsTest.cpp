// Records of the contour library: growth rules, polygons, regions and the companion sort.
#include "core/engine/contour/ContourRecords.h"

#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace contour {
namespace {

TEST(ContourRecords, ListsStartAtFourAndDouble)
{
    // A requested capacity of 0, like the -3 given to the set below, falls back to 4 slots, so no
    // caller gets a list without room.
    auto list = NewElemList(0);
    EXPECT_EQ(list->recordCode, 1);
    EXPECT_EQ(list->capacity, 4);
    // Five adds go one past the four slots, which forces one growth from 4 to 8. Each add hands
    // back the tag it was given, here 0, 1, 0, 1, 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(AddElem(*list, ContElem::Line({double(i), 0}, {double(i) + 1, 0}), i % 2), i % 2);
    EXPECT_EQ(list->capacity, 8);
    ASSERT_EQ(list->count, 5);
    // Elements and tags sit in parallel arrays, so growth has to carry both over in step.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->elems[i].v[0], double(i));
        EXPECT_EQ(list->tags[i], i % 2);
    }
    auto set = NewElemListSet(-3);
    EXPECT_EQ(set->recordCode, 3);
    EXPECT_EQ(set->capacity, 4);
    for (int i = 0; i < 5; ++i)
        AddElemList(set.get(), NewElemList(1));
    EXPECT_EQ(set->capacity, 8);
    EXPECT_EQ(set->count, 5);
    // Slots from count up to capacity stay empty: 5 of the 8 are filled, so slot 5 holds no list.
    EXPECT_FALSE(set->lists[5]);
    // No expectation follows: the call only has to return when there is no set to add to.
    AddElemList(nullptr, NewElemList(1));
}

TEST(ContourRecords, PolygonOfUnitSquare)
{
    auto sq = test::Rect(0, 0, 1, 1);
    auto poly = NewOuterPolygon();
    const int tags[] = {0, 1, 1, 1};
    FillOuterPolygon(*poly, 4, sq.elems.data(), tags);
    EXPECT_EQ(poly->recordCode, 11);
    // Four sides give five points, because the polygon stores its first point again at the end.
    // Loops over its sides therefore stop at pointCount - 1.
    ASSERT_EQ(poly->pointCount, 5);
    EXPECT_EQ(poly->points[4].x, poly->points[0].x);
    EXPECT_EQ(poly->points[4].y, poly->points[0].y);
    EXPECT_EQ(poly->minX, 0.0);
    EXPECT_EQ(poly->maxX, 1.0);
    EXPECT_EQ(poly->minY, 0.0);
    EXPECT_EQ(poly->maxY, 1.0);
    EXPECT_DOUBLE_EQ(poly->perimeter, 4.0);
    ASSERT_EQ(poly->tags.size(), 5u);
    // The closing point repeats the first point's position but not its tag: it carries 1, as the
    // last side does, and not the first side's 0.
    EXPECT_EQ(poly->tags[4], 1);
}

TEST(ContourRecords, ZoneRegionClassAndIslands)
{
    auto outer = test::Rect(0, 0, 10, 10);
    auto i1 = test::Rect(1, 1, 2, 2, true);
    auto i2 = test::Rect(3, 3, 4, 4, true);
    std::vector<ContElem> elems = outer.elems;
    elems.insert(elems.end(), i1.elems.begin(), i1.elems.end());
    elems.insert(elems.end(), i2.elems.begin(), i2.elems.end());
    // Loops lie end to end in one element array, the outer one first. These counts split the 12
    // elements into an outline and two islands.
    const int counts[] = {4, 4, 4};
    struct Case {
        std::vector<int> tags;
        int zoneClass;
    };
    // One side tagged 0 in the outline is enough for class 1; class 2 needs all four tagged 1.
    const Case cases[] = {{{1, 1, 0, 1}, 1}, {{1, 1, 1, 1}, 2}};
    for (const Case& c : cases) {
        std::vector<int> tags = c.tags;
        // Tags run parallel to all 12 elements, so the outline's four are padded with eight for
        // the islands, whose polygons nevertheless end up with none.
        tags.resize(12, 1);
        auto set = NewZoneRegionSet();
        auto region = NewZoneRegion();
        ASSERT_EQ(MakeZoneRegion(*region, 3, counts, elems.data(), tags.data()), 0);
        EXPECT_EQ(region->outerPolygon->zoneClass, c.zoneClass);
        ASSERT_EQ(region->islandCount, 2);
        EXPECT_EQ(region->islands[1]->minX, 3.0);
        EXPECT_TRUE(region->islands[0]->tags.empty());
        // Taken before the move, which leaves `region` empty; the set then keeps the object alive
        // for the owner check.
        ZoneRegion* raw = region.get();
        AddZoneRegion(*set, std::move(region));
        EXPECT_EQ(raw->owner, set.get());
        EXPECT_EQ(set->count, 1);
    }
    auto region = NewZoneRegion();
    EXPECT_EQ(MakeZoneRegion(*region, 0, counts, elems.data(), nullptr), -10);
}

TEST(ContourRecords, ClockwiseAndListArea)
{
    auto ccw = test::Rect(0, 0, 1, 1);
    auto cw = test::Rect(0, 0, 1, 1, true);
    auto flat = test::Polygon({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(IsContClockwise(4, ccw.kinds.data(), ccw.elems.data()), 0);
    EXPECT_EQ(IsContClockwise(4, cw.kinds.data(), cw.elems.data()), 1);
    // A loop folded back on itself encloses nothing and is reported as clockwise.
    EXPECT_EQ(IsContClockwise(3, flat.kinds.data(), flat.elems.data()), 1);
    // An empty contour gives -10, which is also non-zero, so the result must be compared with 1
    // and not used as a plain truth value.
    EXPECT_EQ(IsContClockwise(0, flat.kinds.data(), flat.elems.data()), -10);
    auto list = NewElemList(4);
    AddElem(*list, ccw.elems[0], 0);
    AddElem(*list, ccw.elems[1], 0);
    // Two sides alone count as no area, not as the 0.5 of the triangle they would close to.
    EXPECT_EQ(GetElemListArea(*list), 0.0);
    AddElem(*list, ccw.elems[2], 0);
    AddElem(*list, ccw.elems[3], 0);
    // The sign is negative for a counter-clockwise loop: the unit square gives -1.
    EXPECT_DOUBLE_EQ(GetElemListArea(*list), -1.0);
}

TEST(ContourRecords, SortMovesCompanions)
{
    double values[] = {3.0, -1.0, 2.0, -0.5};
    long long ids[] = {30, 10, 20, 5};
    // Only the order uses the absolute value; the signs survive, so -0.5 and -1 come before 2 and
    // 3, each with its id.
    EXPECT_EQ(SortByAbsValue(4, ids, values), 0);
    const double wantValues[] = {-0.5, -1.0, 2.0, 3.0};
    const long long wantIds[] = {5, 10, 20, 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(values[i], wantValues[i]);
        EXPECT_EQ(ids[i], wantIds[i]);
    }
    CrossRec recs[] = {{0, 0, 2.5}, {1, 1, 0.5}, {2, 2, 1.5}};
    ContPos pos[] = {{2, 0}, {0, 1}, {1, 2}};
    // Lengths 2.5, 0.5, 1.5 put the records in the order 1, 2, 0, and the positions move along to
    // indices 0, 1, 2.
    SortCrossPntsByParam(3, pos, recs);
    EXPECT_EQ(recs[0].length, 0.5);
    EXPECT_EQ(pos[0].index, 0);
    EXPECT_EQ(pos[2].index, 2);
    // Neither sort may leave its comparator behind in the library state.
    EXPECT_EQ(LibraryState().sortComparator, nullptr);
}

TEST(ContourRecords, CrossingSortKeepsTheGeneralSortsOrder)
{
    // The crossing sort against the general sort with its comparator, on lengths in order, in
    // order but for one pair, backwards, and with ties (whose records keep their order), each
    // record told apart by its position.
    const std::vector<std::vector<double>> cases = {{0.5, 1.0, 1.0, 2.0, 7.5},
                                                    {0.5, 2.0, 1.0, 3.0},
                                                    {4.0, 3.0, 2.0, 1.0, 0.0},
                                                    {1.0, 0.0, 1.0, 0.0, 1.0, 1.0},
                                                    {2.0, 2.0, 2.0}};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        const int n = static_cast<int>(cases[c].size());
        std::vector<CrossRec> fast(static_cast<std::size_t>(n)), plain;
        std::vector<ContPos> fastPos(static_cast<std::size_t>(n)), plainPos;
        for (int i = 0; i < n; ++i) {
            // x holds the starting place, the one thing that distinguishes records of equal
            // length.
            fast[static_cast<std::size_t>(i)] = {static_cast<double>(i), 0.0, cases[c][static_cast<std::size_t>(i)]};
            fastPos[static_cast<std::size_t>(i)] = {i, i % 3};
        }
        // Both sorts work in place, so the copies must be taken before the first one runs.
        plain = fast;
        plainPos = fastPos;
        EXPECT_EQ(SortCrossPntsByParam(n, fastPos.data(), fast.data()), 0);
        SortWithCompanions(plain.data(), n, sizeof(CrossRec), CmpThirdAscending, {{plainPos.data(), sizeof(ContPos)}});
        for (int i = 0; i < n; ++i) {
            // For lengths 1, 0, 1, 0, 1, 1 the starting places must come out as 1, 3, 0, 2, 4, 5.
            EXPECT_EQ(fast[static_cast<std::size_t>(i)].x, plain[static_cast<std::size_t>(i)].x) << "record " << i;
            EXPECT_EQ(fastPos[static_cast<std::size_t>(i)].index, plainPos[static_cast<std::size_t>(i)].index);
        }
    }
}

TEST(ContourRecords, StrictPieceScopeAlwaysClears)
{
    {
        // The inner braces end the scope object's life before the switch is read again below.
        StrictPiecesScope scope;
        EXPECT_EQ(LibraryState().strictPieces, 1);
    }
    EXPECT_EQ(LibraryState().strictPieces, 0);
    // A mode of 5 is not stored; it reads back as 0.
    SetContDirectionMode(5);
    EXPECT_EQ(ContDirectionMode(), 0);
    SetContDirectionMode(1);
    EXPECT_EQ(ContDirectionMode(), 1);
    // The mode outlives the test and is shared by all threads, so it is put back for the tests
    // that follow.
    SetContDirectionMode(0);
}

// Levels and zones are worked on all cores: one thread's strict intersection must not reach into
// another's, while the direction mode set before the work reaches them all.
TEST(ContourRecords, EachThreadHasItsOwnSwitchesAndSeesTheDirectionMode)
{
    StrictPiecesScope strict;
    SetContDirectionMode(1);
    // -1 is a value neither switch is expected to have, so a thread that wrote nothing would fail
    // the checks.
    int otherStrict = -1;
    int otherDirection = -1;
    std::thread other([&] {
        otherStrict = LibraryState().strictPieces;
        otherDirection = ContDirectionMode();
    });
    // The thread writes to this function's locals by reference, so they may be read only after the
    // join.
    other.join();
    SetContDirectionMode(0);
    EXPECT_EQ(otherStrict, 0);
    EXPECT_EQ(otherDirection, 1);
    EXPECT_EQ(LibraryState().strictPieces, 1);
}

} // namespace
} // namespace contour
