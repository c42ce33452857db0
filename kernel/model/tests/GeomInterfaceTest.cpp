// The geometry interface's defaults, the box chunk of bounded geometry, the curve bases'
// crossing lists, the polyline fence test and the small holders around the entities.
#include "kernel/evalcore/PmPolylineFence.h"
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/GtPickHolder.h"
#include "kernel/model/PmCurve.h"
#include "kernel/model/PmD2Result.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpRelation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A bounded geometry that can copy itself and counts its deletions.
struct Boxed : PmGeomB {
    // Shared by all tests in the program, so a test that counts deletions sets it to 0 first.
    static inline int deleted = 0;
    Boxed() = default;
    explicit Boxed(const Boxed* other) : PmGeomB(other) { }
    ~Boxed() override { ++deleted; }
    PmObject* duplicate() const override { return new Boxed(this); }
    int geometryId() override { return 77; }
};

TEST(PmGeom, DefaultsAnswerNeutrallyAndReportMissingPickAndFence)
{
    auto* g = new Boxed();
    g->ref();
    SpBox box(SpCoord3(1, 1, 1), SpCoord3(2, 2, 2));
    // The qualified call goes past the override in the bounded class to the interface's own
    // default, which answers -1. The plain call below reaches the override.
    EXPECT_EQ(g->PmGeom::getBoundary(box), -1);
    EXPECT_EQ(box.xmax(), 2.0); // untouched
    EXPECT_EQ(g->getBoundary(box), 0);
    EXPECT_EQ(box.xmax(), 0.0); // a new bounded geometry has a zero box

    CaFencePara fence;
    testing::internal::CaptureStdout();
    // The fence and pick defaults each print one line with the geometry's id, here the 77 from
    // Boxed, and answer -1.
    EXPECT_EQ(g->fenceCheck(fence), -1);
    int index = 0;
    double t = 0, hit[3] = {};
    EXPECT_EQ(g->pickUpCheck(nullptr, nullptr, nullptr, &t, hit, index), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " sorry ... not yet created this class(77)\n sorry ... not yet created this class(77)\n");

    EXPECT_EQ(g->changeArrangement(3, nullptr), -1);
    // The pick geometry is the object itself, so there is nothing extra to release; the drawing
    // geometry further down is a separate copy.
    EXPECT_EQ(g->createPickTestGeometry(), g);
    SpCoord3 p(1, 2, 3);
    EXPECT_EQ(g->intersect(p), nullptr); // no tool installed
    EXPECT_EQ(g->intersect(g), nullptr);
    EXPECT_EQ(g->endPoint(), nullptr);
    EXPECT_EQ(g->startP().length(), 0.0);
    EXPECT_EQ(g->geomType(), -1);
    // Four questions in one check: with answers of 0 or 1, a sum of 0 means that none of them
    // holds.
    EXPECT_EQ(g->isCurve() + g->isPoint() + g->isComposit() + g->isSurface(), 0);

    Boxed::deleted = 0;
    PmGeom* drawn = g->drawingGeom();
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn, g);
    EXPECT_EQ(drawn->refCount(), 0);
    // The copy arrives with a count of 0, and a single unref without a ref before it deletes it. A
    // caller that wants to keep it must take a reference first.
    drawn->unref();
    EXPECT_EQ(Boxed::deleted, 1);
    g->unref();
}

TEST(PmGeomB, BoxChunkRoundTrip)
{
    auto* g = static_cast<PmGeomB*>(PmGeomB::newObject());
    g->ref();
    g->setBoundary(SpBox(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6)));
    const auto stream = kqtest::saveObjects({g});
    // Two words of record head, two of chunk head and six doubles of two words each make 16.
    const auto w = kqtest::words(stream);
    // Record head {1002, identity}, then the box chunk {1002, 48, six doubles}.
    ASSERT_EQ(w.size(), 2u + 2u + 12u);
    EXPECT_EQ(w[0], 1002);
    // The table hands out the identity, so only its lower bound is checked and not an exact value.
    EXPECT_GE(w[1], 0x00C00000);
    EXPECT_EQ(w[2], 1002);
    EXPECT_EQ(w[3], 48);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmGeomB*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    SpBox box;
    EXPECT_EQ(back->getBoundary(box), 0);
    EXPECT_EQ(box, SpBox(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6)));
    g->unref();
}

TEST(PmGeomB, WrongChunkHeadFailsTheLoad)
{
    auto* g = static_cast<PmGeomB*>(PmGeomB::newObject());
    g->ref();
    // The bytes 0xEA, 0x03 are 1002 with the low byte first. The id is the expected one, so the
    // length alone, 8 instead of 48, makes the load fail. The 8 payload bytes end the file, which
    // is why nothing is left after the skip.
    PrFile file(std::vector<std::uint8_t>{0xEA, 0x03, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // {1002, 8}
    testing::internal::CaptureStdout();
    EXPECT_EQ(g->loadPart(&file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : ID (1002:1002) : LEN (48:8)\n");
    EXPECT_EQ(file.left(), 0); // the wrong chunk was skipped whole
    g->unref();
}

TEST(PmPCurve, IsAParametricCurveNotAPlainCurve)
{
    auto* c = static_cast<PmPCurve*>(PmPCurve::newObject());
    c->ref();
    EXPECT_EQ(c->isA(), 1003);
    EXPECT_EQ(c->isCurve(), 0);
    EXPECT_EQ(c->isParametricCurve(), 1);
    // The base class has no shape to cross, so it answers an empty list, and an angle of 0 below.
    EXPECT_EQ(c->d2CrossWithVertical(0.5, 1e-6), nullptr);
    int status = -1;
    double q[2] = {0, 0};
    EXPECT_EQ(c->d2AngleWithPoint(q, 1e-6, &status), 0.0);
    // No chunk of its own: the record is the box chunk alone.
    const auto w = kqtest::words(kqtest::saveObjects({c}));
    // The same 16 words as for a plain bounded geometry: record head, chunk head and the six
    // doubles of the box.
    EXPECT_EQ(w.size(), 16u);
    EXPECT_EQ(w[2], 1002);
    c->unref();
}

// Builds the list from the last pair to the first, so putting each node in front leaves them in
// the order given. An empty input gives null. The nodes come from malloc, and the caller releases
// them with node_list__free.
Pm_d2_result_type1* intervals(const std::vector<std::pair<double, double>>& ys)
{
    Pm_d2_result_type1* head = nullptr;
    for (auto it = ys.rbegin(); it != ys.rend(); ++it) {
        auto* n = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
        *n = {head, 0.5, it->first, 0.5, it->second};
        head = n;
    }
    return head;
}

// Reads the y range of each node; x is left out because intervals sets it to 0.5 throughout.
std::vector<std::pair<double, double>> spans(const Pm_d2_result_type1* list)
{
    std::vector<std::pair<double, double>> out;
    for (; list != nullptr; list = list->next)
        out.emplace_back(list->ymin, list->ymax);
    return out;
}

TEST(D2Result, SortMergeGivesDisjointAscendingIntervals)
{
    using Spans = std::vector<std::pair<double, double>>;
    // Intervals that share just an end point merge, 1 to 2 and 2 to 3 giving 1 to 3, while a gap
    // such as 2 to 2.5 keeps them apart. In the row of three, 1 to 2 and 1.5 to 4 become 1 to 4,
    // and 5 to 6 stays alone.
    const struct {
        const char* name;
        Spans in, out;
    } cases[] = {
        {"touching merge", {{1, 2}, {2, 3}}, {{1, 3}}},
        {"apart stay two", {{1, 2}, {2.5, 3}}, {{1, 2}, {2.5, 3}}},
        {"reversed input sorted", {{2.5, 3}, {1, 2}}, {{1, 2}, {2.5, 3}}},
        {"three unsorted with a merge", {{5, 6}, {1, 2}, {1.5, 4}}, {{1, 4}, {5, 6}}},
        {"one node", {{1, 2}}, {{1, 2}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes the list over: only the returned head is used and freed afterwards, since
        // sorting and merging can change which node comes first.
        Pm_d2_result_type1* list = d2_result__sort_merge_vertical(intervals(c.in));
        EXPECT_EQ(spans(list), c.out);
        node_list__free(list);
    }
    // Along x the same rule applies to xmin/xmax.
    auto* a = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
    // The node from 3 to 4 heads the list and the one from 1 to 2 follows, so the sort has to swap
    // them. They do not touch, so two nodes remain.
    auto* b = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
    *b = {nullptr, 1, 0, 2, 0};
    *a = {b, 3, 0, 4, 0};
    Pm_d2_result_type1* h = d2_result__sort_merge_horizon(a);
    EXPECT_EQ(h->xmin, 1);
    EXPECT_EQ(h->next->xmin, 3);
    node_list__free(h);
}

TEST(D2Result, ClipToBoxKeepsOverlapsInOrder)
{
    Pm_d2_result_type1* list = intervals({{0, 1}, {2, 3}, {4, 5}});
    // The box runs from 0.5 to 4.5 in y, and its x range 0 to 1 contains the 0.5 of the nodes. It
    // cuts the first interval to 0.5 to 1 and the last to 4 to 4.5, and keeps 2 to 3 whole.
    const Pm_d2_result_type1 box{nullptr, 0, 0.5, 1, 4.5};
    Pm_d2_result_type1* clipped = d2_result__clip_to_box(list, &box);
    EXPECT_EQ(spans(clipped), (std::vector<std::pair<double, double>>{{0.5, 1}, {2, 3}, {4, 4.5}}));
    EXPECT_EQ(spans(list).size(), 3u); // input unchanged
    // Clipping makes a list of its own, so both lists are freed; null is accepted as an empty
    // list.
    node_list__free(clipped);
    node_list__free(list);
    node_list__free(nullptr);
}

TEST(PolylineFence, InsideOutsideAndAcross)
{
    const double rect[4] = {0, 0, 10, 10};
    // The answer is 1 for inside, -1 for outside and 0 for across. Vertices alone cannot decide
    // it: from (-1, 12) to (12, -1) both ends are out, yet the line passes through (1, 10) and
    // (10, 1). From (-1, 11) to (11, 30) it is already above 12 at x = 0 and misses the rectangle.
    const struct {
        const char* name;
        std::vector<double> xy;
        int expected;
    } cases[] = {
        {"inside", {1, 1, 9, 9}, 1},
        {"on the border counts inside", {0, 0, 10, 10}, 1},
        {"outside", {11, 1, 12, 9}, -1},
        {"one end in", {5, 5, 15, 5}, 0},
        {"both ends out, crossing", {-5, 5, 15, 5}, 0},
        {"both ends out, passing a corner", {-1, 12, 12, -1}, 0},
        {"both ends out, missing the corner", {-1, 11, 11, 30}, -1},
        {"polyline leaving on its last segment", {1, 1, 5, 5, 5, 20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The coordinates are x, y pairs, so the number of points is half the number of values.
        EXPECT_EQ(pm_polyline2d__fence_check(c.xy.data(), static_cast<int>(c.xy.size() / 2), rect, 0.0), c.expected);
    }
}

TEST(CaGenSurf, DefaultsCopiesAndStoredBlock)
{
    CaGenSurf s;
    EXPECT_EQ(s.tolerance(), 0.01);
    EXPECT_EQ(s.toleranceAngle(), 0.5);
    EXPECT_EQ(s.flagG1(), 0);
    EXPECT_EQ(s.umesh(), 3);
    EXPECT_EQ(s.wmesh(), 3);
    // One value sets both directions of the mesh, and tolerance with an argument stores it and
    // answers the new value.
    s.mesh(5);
    EXPECT_EQ(s.tolerance(0.2), 0.2);
    CaGenSurf copy;
    copy.copyGenSurf(&s);
    EXPECT_EQ(copy.umesh(), 5);
    EXPECT_EQ(copy.wmesh(), 5);
    std::uint8_t block[CaGenSurf::kBytes];
    copy.toBytes(block);
    CaGenSurf back;
    back.fromBytes(block);
    // Exact equality holds only if the block keeps the full double; 0.2 taken through a float
    // would come back different.
    EXPECT_EQ(back.tolerance(), 0.2);
    EXPECT_EQ(back.wmesh(), 5);
}

TEST(GtPickHolder, HoldsOneReferenceOnThePickedObject)
{
    Boxed::deleted = 0;
    auto* a = new Boxed();
    auto* b = new Boxed();
    auto* holder = new GtPickHolder(a, SpCoord3(1, 2, 3));
    holder->ref();
    EXPECT_EQ(a->refCount(), 1);
    // Replacing the object drops the holder's reference on a, the last one, so a is deleted here
    // and must not be used again. The point given at construction stays.
    holder->setObject(b); // a had no other holder
    EXPECT_EQ(Boxed::deleted, 1);
    EXPECT_EQ(holder->getObject(), b);
    EXPECT_EQ(holder->getPoint(), SpCoord3(1, 2, 3));
    // Deleting the holder releases b as well, which makes the second deletion.
    holder->unref();
    EXPECT_EQ(Boxed::deleted, 2);
}

} // namespace
