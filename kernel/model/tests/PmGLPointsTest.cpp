// Display points and polygons, the work grid, the key hash set, and display points met in a
// file, which the loader passes over.
#include "kernel/evalcore/PmPick.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPolyg3v.h"
#include "kernel/values/SpRelation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes a reference on the new object and hands back the same pointer, so it can wrap the `new`
// expression itself. A test that holds an object this way gives that reference back with unref()
// when it has finished with it.
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

// Each vertex is six floats, position then normal: a right triangle in the plane z = 0 with its
// normals along +z. It is returned without a reference taken, and the callers pass it straight to
// setPolygonList.
SpPolyg3v_list* oneTriangle()
{
    const float v[3][6] = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}};
    auto* e = new SpPolyg3v_list(0);
    e->polygonData().setVertex(3, v);
    return e;
}

TEST(PmGLPoints, PointsAndTheirTransform)
{
    PmGLPoints* g = held(new PmGLPoints());
    // The result counts coordinates, not points: 2 points of 3 give 6. Point 1 therefore starts at
    // index 3 of pointData().
    EXPECT_EQ(g->resizePoints(2), 6);
    g->setPoint(1, 1.5, 2.5, 3.5);
    EXPECT_EQ(g->pointData()[3], 1.5f);
    EXPECT_EQ(g->pointData()[5], 3.5f);
    SpMat44 move(SpCoord3(1, 0, 0));
    // Point 0 was never set, yet reads 1.0 after a move by 1 along x, so resizing must leave new
    // points at the origin. Point 1 goes from 1.5 to 2.5.
    g->transform(&move, 0);
    EXPECT_EQ(g->pointData()[0], 1.0f);
    EXPECT_EQ(g->pointData()[3], 2.5f);
    SpBox box;
    EXPECT_EQ(g->getBoundary(box), -1);
    EXPECT_EQ(g->geometryId(), 220);
    g->unref();
}

// The points are sized before they are filled, since setPoint writes by index. The caller owns the
// returned reference.
PmGLPoints* polyline(const std::vector<SpCoord3>& points)
{
    PmGLPoints* g = held(new PmGLPoints(PmGLPoints::kPolyline));
    g->resizePoints(static_cast<int>(points.size()));
    int i = 0;
    for (const SpCoord3& p : points)
        g->setPoint(i++, p.xcd(), p.ycd(), p.zcd());
    return g;
}

TEST(PmGLPoints, PolylinePickedOnTheSegmentTheRayMeets)
{
    // Identity view: the ray runs along z through the origin.
    Pm_project_a_point pick;
    pick.aperture = 0.05;
    pick.leaf_size = 0.001;
    SpMat44 view, frame;
    double t = -1, hit[3] = {};
    int index = -1;
    // Only the last segment comes within the aperture: it passes the ray at 0.02, under 0.05,
    // while the others stay about 1 or more away. Its index is 2, counted from 0, and the ray
    // crosses x = 0 halfway between x = -1 and 1, hence t = 0.5.
    PmGLPoints* g = polyline({{-2, 1, 5}, {-1, 1, 5}, {-1, 0.02, 5}, {1, 0.02, 5}});
    EXPECT_EQ(g->pickUpCheck(&pick, &view, &frame, &t, hit, index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(t, 0.5, 1e-3);
    g->unref();

    PmGLPoints* away = polyline({{-1, 1, 5}, {1, 1, 5}, {1, 2, 5}});
    EXPECT_EQ(away->pickUpCheck(&pick, &view, &frame, &t, hit, index), -1);
    away->unref();
    // The point lies exactly on the ray, but one point makes no segment, so nothing is picked. The
    // polygon case below misses too, although a corner of its triangle is on the ray.
    PmGLPoints* single = polyline({{0, 0, 5}});
    EXPECT_EQ(single->pickUpCheck(&pick, &view, &frame, &t, hit, index), -1);
    single->unref();
    PmGLPoints* shaded = held(new PmGLPoints(PmGLPoints::kPolygons));
    shaded->setPolygonList(oneTriangle());
    EXPECT_EQ(shaded->pickUpCheck(&pick, &view, &frame, &t, hit, index), -1);
    shaded->unref();
}

TEST(PmGLPoints, PolylineFenceTakesEveryPoint)
{
    // Scale 2 and the identity matrix: the fence frame is (x, -y), the window 10 x 10.
    CaFencePara fence;
    fence.s = 2.0;
    fence.width = 10;
    fence.height = 10;
    const struct {
        const char* name;
        std::vector<SpCoord3> points;
        // The code tells which part is inside: 1 the whole polyline, 4 its start, 3 its end, 0
        // only something between two outside ends, -1 nothing. For example (-5, -5), (5, -5), (15,
        // -5) becomes x = -5, 5, 15 at y = 5 in a window of 10, so only the middle point is in.
        int expected;
    } cases[] = {
        {"all inside", {{1, -1, 0}, {5, -5, 0}, {9, -9, 0}}, 1},
        {"outside", {{11, -1, 0}, {20, -1, 0}, {20, -20, 0}}, -1},
        {"start inside", {{1, -1, 0}, {20, -1, 0}, {30, -1, 0}}, 4},
        {"end inside", {{30, -1, 0}, {20, -1, 0}, {1, -1, 0}}, 3},
        {"middle inside only", {{-5, -5, 0}, {5, -5, 0}, {15, -5, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PmGLPoints* g = polyline(c.points);
        EXPECT_EQ(g->fenceCheck(fence), c.expected);
        g->unref();
    }
}

TEST(PmGLPoints, DuplicateLeavesThePolygonsWithTheSource)
{
    PmGLPoints* g = held(new PmGLPoints(PmGLPoints::kPolygons));
    g->setPolygonList(oneTriangle());
    // The copy keeps the kind but gets no polygon list, so code using a duplicate must expect null
    // there.
    PmGLPoints* copy = held(static_cast<PmGLPoints*>(g->duplicate()));
    EXPECT_EQ(copy->kind, PmGLPoints::kPolygons);
    EXPECT_EQ(copy->GetPolygonList(), nullptr);
    ASSERT_NE(g->GetPolygonList(), nullptr);
    copy->unref();

    // Polygons: positions move, normals turn as directions.
    SpMat44 turn(SpCoord3(0, 0, 5));
    // The matrix now negates z and then adds 5. Vertex 1 at z = 0 lands on 5, while its normal
    // goes from 1 to -1; had the translation been applied to it as well, it would read 4.
    turn.setData(2, 2, -1.0);
    g->transform(&turn, 0);
    const SpPolyg3v_format* v = g->GetPolygonList()->polygonData().vertexData();
    EXPECT_EQ(v[1].x, 1.0f);
    EXPECT_EQ(v[1].z, 5.0f);
    EXPECT_EQ(v[1].nz, -1.0f);
    g->unref();
}

TEST(PmGLPoints, AListHoldingDisplayPointsLoadsWithoutThem)
{
    PmList* list = held(new PmList());
    // The display points go in first, so the loader has to step over their record correctly to
    // reach the point behind it.
    list->appendLast(new PmGLPoints(PmGLPoints::kPolyline));
    list->appendLast(new PmPoint(SpCoord3(1, 2, 3)));
    const auto stream = kqtest::saveObjects({list});
    // The loader reports the skipped object on standard output, so capture must begin before the
    // load and end right after it.
    testing::internal::CaptureStdout();
    kqtest::LoadedObjects loaded(stream);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR : PrPtr::newObject id=1361"), std::string::npos) << out;
    auto* back = dynamic_cast<PmList*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    // The skipped object leaves no empty entry behind: the list holds just the point.
    ASSERT_EQ(back->itemCount(), 1);
    EXPECT_EQ(static_cast<PmPoint*>(back->topItem())->pointData(), SpCoord3(1, 2, 3));
    list->unref();
}

TEST(PmGrid, RoundTripKeepsTheRecordBitForBit)
{
    // 0.1, 1/3 and 2/7 have no exact binary form, so a detour through single precision would
    // change their bits and show in the comparison.
    PmGrid* grid = held(new PmGrid(SpCoord3(0.1, 0.2, 0.3), SpCoord3(1.0 / 3, 0, 0), SpCoord3(0, 2.0 / 7, 0), 12, 34));
    const auto stream = kqtest::saveObjects({grid});
    const auto w = kqtest::words(stream);
    // Two words open the stream, two head the record, and 22 words of 4 bytes form its body, which
    // is the 88 stored in w[3].
    ASSERT_EQ(w.size(), 2u + 2u + 22u);
    EXPECT_EQ(w[2], 1302);
    EXPECT_EQ(w[3], 88);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmGrid*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    // NOLINTBEGIN(bugprone-suspicious-memory-comparison): bit for bit, as written
    EXPECT_EQ(std::memcmp(&back->xStep(), &grid->xStep(), sizeof(SpCoord3)), 0);
    EXPECT_EQ(std::memcmp(&back->yStep(), &grid->yStep(), sizeof(SpCoord3)), 0);
    // NOLINTEND(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(back->xCount(), 12);
    EXPECT_EQ(back->yCount(), 34);
    EXPECT_EQ(back->geometryId(), 111);
    grid->unref();
}

TEST(PmHashPtr, BucketsAndTheTakeCycle)
{
    PmHashPtr* h = held(new PmHashPtr(4u));
    // With 4 buckets the low four bits of a key do not count: 15 falls in bucket 0, 16 in 1, and
    // 64 / 16 = 4 wraps to 0. A negative key must still give a valid index: -16 gives 3, where a
    // signed remainder would give -1.
    const struct {
        std::int32_t key;
        int bucket;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {31, 1}, {64, 0}, {-16, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(h->bucketOf(c.key), c.bucket) << c.key;

    // A key counts as taken from the moment it is added, so nothing is pending until a release.
    for (std::int32_t key : {16, 32, 48})
        h->add(key);
    EXPECT_EQ(h->isTaken(32), 1);
    EXPECT_EQ(h->pendingCount(), 0);
    // Only a taken key can be released: the second try on 32 and the unknown key 99 both return 0.
    EXPECT_EQ(h->release(32), 1);
    EXPECT_EQ(h->release(32), 0);
    EXPECT_EQ(h->release(99), 0);
    // Keys 16 and 48 were still taken, so the 1 returned is not the number of keys freed. Entries
    // stay in the set throughout; only their state changes.
    EXPECT_EQ(h->resetAll(), 1);
    EXPECT_EQ(h->pendingCount(), 3);
    EXPECT_EQ(h->entryCount(), 3);
    std::vector<std::int32_t> taken;
    taken.reserve(3);
    for (int i = 0; i < 3; ++i)
        taken.push_back(h->takeNext());
    // Sorted because the order in which takeNext hands out keys is not part of what is checked.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::int32_t>{16, 32, 48}));
    // Zero means that no key is pending any more.
    EXPECT_EQ(h->takeNext(), 0);

    // The copy carries over the taken state as well as the keys: 48 was taken just before and is
    // taken in the copy.
    PmHashPtr* copy = held(new PmHashPtr(h));
    EXPECT_EQ(copy->entryCount(), 3);
    EXPECT_EQ(copy->isTaken(48), 1);
    copy->unref();
    h->unref();
}

} // namespace
