// Line and arrow entities: division, trimming, extension, offsets, points along the segment,
// stretching, the fence and pick tests and the chunks.
#include "kernel/evalcore/PmPick.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the first reference on a new object and hands back the same pointer with its own type, so
// creation and ownership fit in one expression. The object must not be null, and each test pairs
// the call with an unref().
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

// With the default ends the line runs 10 along X, so parameter t lies at x = 10 t: 0.3 is x = 3
// and -0.5 is x = -5. The expected values below rest on this. The caller holds one reference.
PmLine* xLine(double from = 0, double to = 10)
{
    return held(new PmLine(SpCoord3(from, 0, 0), SpCoord3(to, 0, 0)));
}

// The pieces of a result list as (start x, end x) pairs; the list is released.
std::vector<std::pair<double, double>> pieces(PmList* list)
{
    std::vector<std::pair<double, double>> out;
    // A null result reads as no pieces. A test that has to tell null from an empty list must
    // compare the pointer itself.
    if (list == nullptr)
        return out;
    // The reference spans the walk and the unref() after it drops the list. Only copied doubles
    // leave the function, so they outlive the line items they were read from.
    list->ref();
    if (list->top() != 0) {
        do {
            auto* l = static_cast<PmLine*>(list->item());
            out.emplace_back(l->lineData().s.xcd(), l->lineData().e.xcd());
        } while (list->next() != 0);
    }
    list->unref();
    return out;
}

// The same walk as pieces(), for point items, but without the null check: a call that may return
// null has to be compared with nullptr before it comes here.
std::vector<double> xs(PmList* list)
{
    std::vector<double> out;
    list->ref();
    if (list->top() != 0) {
        do
            out.push_back(static_cast<PmPoint*>(list->item())->pointData().xcd());
        while (list->next() != 0);
    }
    list->unref();
    return out;
}

using Spans = std::vector<std::pair<double, double>>;

void expectSpans(const Spans& got, const Spans& want)
{
    // A failed ASSERT leaves only this helper, not the calling test. It keeps the loop from
    // reading past the end of the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The coordinates are computed from parameters such as 0.3, so they are compared with a
        // tolerance and not bit for bit. The index is printed to tell which piece failed.
        EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << i;
    }
}

// The repeated 0.3 would give a piece from 3 to 3, which is left out: three parameters yield three
// pieces here, not four.
TEST(PmLine, DivideSkipsZeroLengthPieces)
{
    PmLine* l = xLine();
    SpArrayD params;
    params.resize(3);
    params[0] = 0.3, params[1] = 0.3, params[2] = 0.7;
    expectSpans(pieces(l->divideByparam(params)), {{0, 3}, {3, 7}, {7, 10}});
    // With 0.7 before 0.3 the middle piece runs backwards, from 7 to 3, so a caller that wants
    // pieces in one direction has to sort the parameters first.
    params.resize(2);
    params[0] = 0.7, params[1] = 0.3; // taken in the order given
    expectSpans(pieces(l->divideByparam(params)), {{0, 7}, {7, 3}, {3, 10}});
    params.resize(0);
    // No parameters give null and not a list with the whole line. The pointer is compared directly
    // because pieces() would show null and an empty list alike.
    EXPECT_EQ(l->divideByparam(params), nullptr);
    l->unref();
}

// A parameter inside the segment cuts it, one outside extends it: -0.5 and 0.4 move the start to
// -5 and cut at 4. In the equal case 0.5 and 0.5 + 1e-7 lie 1e-6 apart in x, yet count as one cut.
// Both pieces meet at 5 within 1e-12, so the first parameter sets the place.
TEST(PmLine, TrimAtTwoParameters)
{
    PmLine* l = xLine();
    const struct {
        const char* name;
        double a, b;
        Spans expected;
    } cases[] = {
        {"both on", 0.2, 0.6, {{0, 2}, {2, 6}, {6, 10}}},
        {"both on, equal", 0.5, 0.5 + 1e-7, {{0, 5}, {5, 10}}},
        {"only b on", -0.5, 0.4, {{-5, 4}, {4, 10}}},
        {"only a on", 0.4, 1.5, {{0, 4}, {4, 15}}},
        {"neither on", -0.5, 1.5, {{-5, 15}}},
        {"neither on, equal: extension", 1.5, 1.5, {{0, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSpans(pieces(l->divideByParamForTrimBoth(c.a, c.b, nullptr, nullptr)), c.expected);
    }
    l->unref();
}

// The sign of the overshoot picks the end that moves: 1.5 lies past the end and moves it to 15,
// -0.5 lies before the start and moves that to -5. The other end stays.
TEST(PmLine, ExpandFromTheNearerEnd)
{
    PmLine* l = xLine();
    double t = 1.5, t2 = 0;
    expectSpans(pieces(l->expand(nullptr, t, t2)), {{0, 15}});
    t = -0.5;
    expectSpans(pieces(l->expand(nullptr, t, t2)), {{-5, 10}});
    EXPECT_EQ(l->lineData().e.xcd(), 10.0); // the entity itself is unchanged
    l->unref();
}

TEST(PmLine, OffsetsToTheLeftAndRightInPlan)
{
    PmLine* l = xLine();
    double distance = 1.0;
    SpMat44 unused;
    // Side 2 asks for both offsets in one list, the left one first. The line runs along +X, so
    // left is y = 1 and right is y = -1.
    PmList* both = held(l->offsetEntity(unused, nullptr, distance, 2, 0));
    // The count is asserted before the cursor moves, because the items are cast and dereferenced
    // without a check.
    ASSERT_EQ(both->itemCount(), 2);
    both->top();
    EXPECT_EQ(static_cast<PmLine*>(both->item())->lineData().s, SpCoord3(0, 1, 0));
    both->next();
    EXPECT_EQ(static_cast<PmLine*>(both->item())->lineData().e, SpCoord3(10, -1, 0));
    both->unref();
    // Side -1 asks for one side only, so the list has a single item.
    PmList* right = held(l->offsetEntity(unused, nullptr, distance, -1, 0));
    EXPECT_EQ(right->itemCount(), 1);
    right->unref();
    l->unref();
    // No side in plan: a segment of no length and one along Z give no offset at all.
    for (PmLine* flat :
         {new PmLine(SpCoord3(1, 2, 3), SpCoord3(1, 2, 3)), new PmLine(SpCoord3(1, 2, 3), SpCoord3(1, 2, 9))}) {
        held(flat);
        // The answer is null and not an empty list, so there is no list to release here.
        EXPECT_EQ(flat->offsetEntity(unused, nullptr, distance, 2, 0), nullptr);
        flat->unref();
    }
}

TEST(PmLine, PointsAlongTheSegment)
{
    PmLine* l = xLine();
    SpCoord3 nearStart(-1, 0, 0), nearEnd(11, 0, 0), middle(5, 3, 0);
    // Steps of 3 start at the end nearer to the given point and stop at the last one that fits: 0,
    // 3, 6, 9 leaves a rest of 1 at the far end. Counted from the other end the same step gives
    // 10, 7, 4, 1.
    EXPECT_EQ(xs(l->getPointsByDistance(3, nearStart)), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(xs(l->getPointsByDistance(3, nearEnd)), (std::vector<double>{10, 7, 4, 1}));
    EXPECT_EQ(xs(l->getPointsByDistance(3, middle)), (std::vector<double>{0, 3, 6, 9})); // tie: from the start
    // A step longer than the segment gives null, not a list with just the start point.
    EXPECT_EQ(l->getPointsByDistance(11, middle), nullptr);
    // Four divisions give five points, since both ends are included.
    EXPECT_EQ(xs(l->getPointsByDivideCount(4)), (std::vector<double>{0, 2.5, 5, 7.5, 10}));

    // A value the line cannot produce, so an unchanged result shows that nothing was written. The
    // call has no return value checked here; the caller has to set the point beforehand to notice
    // a miss.
    SpCoord3 out(-7, -7, -7);
    l->getPointByDistance(11, out, 1);
    EXPECT_EQ(out, SpCoord3(-7, -7, -7)); // beyond the segment: unchanged
    // With 0 as the last argument the distance counts back from the end: 10 - 2 = 8.
    l->getPointByDistance(2, out, 0);
    EXPECT_EQ(out, SpCoord3(8, 0, 0));
    // Unlike the trim and expand calls, this one does not extend the line: a parameter just past 1
    // gives null.
    EXPECT_EQ(l->getPointByParam(1.01, 0), nullptr);
    PmPoint* p = held(l->getPointByParam(0.25, 0));
    EXPECT_EQ(p->pointData(), SpCoord3(2.5, 0, 0));
    p->unref();
    EXPECT_EQ(l->middleP(), SpCoord3(5, 0, 0));
    l->unref();
}

TEST(PmLine, RelationsOfPointsToTheSegment)
{
    PmLine* l = xLine();
    // The point beyond lies on the endless line through the segment but past its end at 10, so it
    // tests the limits, while off tests the sideways distance.
    SpCoord3 on(4, 0, 0), beyond(12, 0, 0), off(4, 1, 0), nearEnd(9, 0, 0);
    EXPECT_EQ(l->isOnEntity(on), 1);
    EXPECT_EQ(l->isOnEntity(beyond), 0);
    EXPECT_EQ(l->isOnEntity(off), 0);
    EXPECT_EQ(l->isNearEndPoint(nearEnd), 1);
    // Here the end is asked for by parameter and not by position: 1 is the end and not the start.
    double t = 1.0;
    EXPECT_EQ(l->isEnd(t), 1);
    EXPECT_EQ(l->isStart(t), 0);

    SpCoord3 origin, normal;
    // The line along X and a point at y = 1 span the XY plane, which gives the normal along +Z.
    EXPECT_EQ(l->getPlane(off, origin, normal), 1);
    EXPECT_EQ(normal, SpCoord3(0, 0, 1));
    EXPECT_EQ(l->getPlane(on, origin, normal), 0); // the point lies on the line
    {
        // A slanted line and points on it up to rounding: no plane, and no unit noise normal.
        PmLine* slant = held(new PmLine(SpCoord3(0.1, 0.2, 0.3), SpCoord3(7.3, -2.9, 5.7)));
        for (double t : {0.1, 0.37, 0.5, 0.93}) {
            // The factors 7.2, -3.1 and 5.4 are the end minus the start of the slanted line, so p
            // lies on it except for rounding. Normalizing the tiny cross product left by that
            // rounding would give a unit vector of arbitrary direction.
            const SpCoord3 p(0.1 + 7.2 * t, 0.2 - 3.1 * t, 0.3 + 5.4 * t);
            const SpCoord3 nudged(p.xcd(), p.ycd() + 1e-9, p.zcd());
            for (SpCoord3 q : {p, nudged}) {
                // Starts with a length of about 15.6, so the check for a length below 1e-6 also
                // shows that getPlane() overwrites the normal when it returns 0.
                SpCoord3 n(9, 9, 9);
                EXPECT_EQ(slant->getPlane(q, origin, n), 0) << t;
                EXPECT_LT(n.length(), 1e-6) << t;
            }
        }
        // The start point shifted by 1e-3 is far enough off the line to define a plane, whereas
        // the shift of 1e-9 above was not.
        SpCoord3 off2(0.1, 0.2 + 1e-3, 0.3);
        EXPECT_EQ(slant->getPlane(off2, origin, normal), 1);
        EXPECT_NEAR(normal.length(), 1.0, 1e-12);
        slant->unref();
    }

    SpCoord3 dir;
    // Both directions point into the segment: from the start towards +X and from the end towards
    // -X.
    l->directionVectorOfStart(dir, 1);
    EXPECT_EQ(dir, SpCoord3(1, 0, 0));
    l->directionVectorOfEnd(dir, 1);
    EXPECT_EQ(dir, SpCoord3(-1, 0, 0));
    l->unref();
}

TEST(PmLine, StretchMovesTheNearerEndOrRefuses)
{
    PmLine* l = xLine();
    // The point has the same distance to both ends, so it checks which one wins when neither is
    // nearer.
    SpCoord3 tie(5, 1, 0), target(-2, 0, 0);
    EXPECT_EQ(l->stretchEnt(tie, target), l); // a tie moves the start
    EXPECT_EQ(l->lineData().s, SpCoord3(-2, 0, 0));
    // Reading the box after the move shows that the boundary follows the new start and does not
    // stay at 0.
    SpBox box;
    l->getBoundary(box);
    EXPECT_EQ(box.xmin(), -2.0);
    // The end is now the nearer one, and its target is the place of the start. The refused stretch
    // returns null and must leave the end at 10.
    SpCoord3 nearEnd(9, 0, 0), onStart(-2, 0, 0);
    EXPECT_EQ(l->stretchEnt(nearEnd, onStart), nullptr); // would be degenerate
    EXPECT_EQ(l->lineData().e, SpCoord3(10, 0, 0));
    l->unref();
}

TEST(PmLine, FenceAnswersFromTheEndsWhenTheSegmentCrosses)
{
    // Scale 2 and the identity matrix: the fence frame is (x, -y), the window 10 x 10.
    CaFencePara fence;
    fence.s = 2.0;
    fence.width = 10;
    fence.height = 10;
    const struct {
        const char* name;
        SpCoord3 a, b;
        int expected;
    } cases[] = {
        {"inside", {1, -1, 0}, {9, -9, 0}, 1},
        {"outside", {11, -1, 0}, {20, -1, 0}, -1},
        {"start inside", {1, -1, 0}, {20, -1, 0}, 4},
        {"end inside", {20, -1, 0}, {1, -1, 0}, 3},
        {"across, both ends out", {-5, -5, 0}, {15, -5, 0}, 0},
    };
    // In the fence frame the y signs flip, so (1, -1) becomes (1, 1) and lies inside. The last
    // case becomes a run from (-5, 5) to (15, 5): it crosses the window although both ends are
    // out, and gets 0, distinct from the -1 for a line wholly outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PmLine* l = held(new PmLine(c.a, c.b));
        EXPECT_EQ(l->fenceCheck(fence), c.expected);
        l->unref();
    }
}

TEST(PmLine, PickAlongTheViewDirection)
{
    PmLine* l = held(new PmLine(SpCoord3(-1, 0.02, 5), SpCoord3(1, 0.02, 5)));
    // The near line passes the view axis at 0.02, within the aperture of 0.05, while the far one
    // passes at 1. The axis meets the near line halfway, hence t = 0.5.
    Pm_project_a_point pick;
    pick.aperture = 0.05;
    pick.leaf_size = 0.001;
    SpMat44 view, frame;
    double t = -1, hit[3] = {};
    int index = 0;
    EXPECT_EQ(l->pickUpCheck(&pick, &view, &frame, &t, hit, index), 1);
    EXPECT_NEAR(t, 0.5, 1e-3);
    PmLine* far = held(new PmLine(SpCoord3(-1, 1, 5), SpCoord3(1, 1, 5)));
    EXPECT_EQ(far->pickUpCheck(&pick, &view, &frame, &t, hit, index), -1);
    // Without the second matrix the pick is decided along the view alone; without a view there
    // is nothing to pick along.
    t = -1;
    // The parameter was put back to -1 first, as the 0.5 of the earlier pick would otherwise
    // satisfy the next check.
    EXPECT_EQ(l->pickUpCheck(&pick, &view, nullptr, &t, hit, index), 1);
    EXPECT_NEAR(t, 0.5, 1e-3);
    EXPECT_EQ(far->pickUpCheck(&pick, &view, nullptr, &t, hit, index), -1);
    EXPECT_EQ(l->pickUpCheck(&pick, nullptr, nullptr, &t, hit, index), -1);
    far->unref();
    l->unref();
}

TEST(PmLine, ChunksAndDrawingPoints)
{
    PmArrow* a = held(new PmArrow(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6)));
    const auto stream = kqtest::saveObjects({a});
    // The stream is checked as 32-bit words. A chunk has two words of head, so 48 bytes of doubles
    // make 2 + 12 = 14 words. The line chunk thus starts at 2 + 14 = 16 and the style chunk at 30.
    const auto w = kqtest::words(stream);
    // {1311, id}, box {1002, 48, ...}, line {1111, 48, ...}, style {1311, 8, 8 4 5 0, 0}.
    ASSERT_EQ(w.size(), 2u + 14u + 14u + 4u);
    EXPECT_EQ(w[16], 1111);
    EXPECT_EQ(w[17], 48);
    EXPECT_EQ(w[30], 1311);
    EXPECT_EQ(w[31], 8);
    // The shifts bind tighter than the ors, so the word holds the bytes 8, 4, 5, 0 from the lowest
    // up. The style()[2] check further down reads the third of them.
    EXPECT_EQ(w[32], 8 | 4 << 8 | 5 << 16);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmArrow*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lineData().e, SpCoord3(4, 5, 6));
    EXPECT_EQ(back->style()[2], 5);
    EXPECT_EQ(back->geometryType(), 400);
    EXPECT_EQ(back->isCurve(), 1);
    EXPECT_EQ(back->isParametricCurve(), 0);

    auto* drawn = static_cast<PmGLPoints*>(held(a->drawingGeom()));
    EXPECT_EQ(drawn->kind, 2);
    // Two ends with three floats each; index 5 is the z of the second end.
    ASSERT_EQ(drawn->pointData().arraySize(), 6);
    EXPECT_EQ(drawn->pointData()[5], 6.0f);
    drawn->unref();
    a->unref();
}

// The code sits at byte 4 of the record and the size argument limits what may be used: 'A' gives a
// letter with size 2 but an empty label with size 1. The codes 144 and 153 give two characters.
TEST(AxisLabel, KeyCodesGiveOneOrTwoCharacters)
{
    const struct {
        int code, size;
        const char* label;
        int length;
    } cases[] = {{'A', 2, "A", 1},  {'A', 1, "", 0}, {144, 3, "U+", 2},
                 {153, 3, "Z-", 2}, {150, 2, "", 0}, {200, 8, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::uint8_t record[8] = {0, 0, 0, 0, static_cast<std::uint8_t>(c.code), 0, 0, 0};
        // Zeroed before each case, so the buffer reads as an empty string when the call writes
        // nothing.
        char out[8] = {};
        EXPECT_EQ(pm_axis__direction_label(record, c.size, out), c.length);
        EXPECT_STREQ(out, c.label);
    }
}

} // namespace
