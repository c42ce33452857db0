// Plane and polyline entities: membership, corners and drawing of a plane; parameter, length,
// nearest point, reversal and drawing of a polyline; both through the object file.
#include "kernel/evalcore/PmPick.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/surfaces/PmPolyline.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kqtest::held;

// Comes back with a reference that the calling test gives up through unref().
PmPlane* zPlane(double z, double width = 4, double height = 2)
{
    return held(new PmPlane(SpCoord3(0, 0, z), SpCoord3(0, 0, 1), width, height));
}

TEST(PmPlane, MembershipIgnoresTheExtent)
{
    PmPlane* p = zPlane(5);
    // The first point lies far outside the 4 x 2 extent and still counts as on the plane. An
    // offset of 0.01 along the normal is refused and one of 1e-7 accepted, so the tolerance lies
    // between them.
    const struct {
        SpCoord3 point;
        int on;
    } cases[] = {{{1000, -1000, 5}, 1}, {{0, 0, 5.01}, 0}, {{0, 0, 5 + 1e-7}, 1}};
    for (const auto& c : cases) {
        SpCoord3 q = c.point;
        EXPECT_EQ(p->isOnEntity(q), c.on) << q.zcd();
    }
    SpCoord3 any, origin, normal;
    EXPECT_EQ(p->getPlane(any, origin, normal), 1);
    kqtest::expectNear(origin, SpCoord3(0, 0, 5));
    kqtest::expectNear(normal, SpCoord3(0, 0, 1));
    int index = 0;
    // Every pointer is null and the answer is still 1, so the plane's own pick check must not read
    // its arguments.
    EXPECT_EQ(p->pickUpCheck(nullptr, nullptr, nullptr, nullptr, nullptr, index), 1);
    p->unref();

    // A tilted plane from three points.
    PmPlane* tilted = held(new PmPlane(SpCoord3(1, 0, 0), SpCoord3(2, 0, 1), SpCoord3(1, 1, 0), 1, 1));
    // The three points span the plane z = x - 1. At x 3 that is z 2, whatever y is, so the second
    // point lies one unit off in z.
    SpCoord3 inside(3, 7, 2), outside(3, 7, 1);
    EXPECT_EQ(tilted->isOnEntity(inside), 1);
    EXPECT_EQ(tilted->isOnEntity(outside), 0);
    tilted->unref();
}

TEST(PmPlane, CornersDrawingAndMoves)
{
    PmPlane* p = zPlane(0);
    const auto corners = kqtest::pointsOf(p->endPoint());
    ASSERT_EQ(corners.size(), 4u);
    // The corners run round the rectangle, starting at plus x, plus y. Half extents of 2 and 1 put
    // each of them sqrt(5) from the origin.
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // The corners in the frame's own axes.
    SpCoord3 x, y;
    // A normal alone does not settle how x and y turn about it, so the axes are read from the
    // plane and the corners projected onto them, not compared with fixed coordinates.
    double xd[3], yd[3];
    p->planeData().directionX(xd);
    p->planeData().directionY(yd);
    x.set(xd), y.set(yd);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(corners[k].length(), std::sqrt(5.0), 1e-12);
        EXPECT_NEAR(corners[k].scalarProduct(x), 2 * signs[k][0], 1e-12) << k;
        EXPECT_NEAR(corners[k].scalarProduct(y), signs[k][1], 1e-12) << k;
    }
    SpCoord3 rect[6];
    p->planeGetPoint(rect);
    for (int k = 0; k < 4; ++k)
        kqtest::expectNear(rect[k], corners[k], 1e-12);
    // After the four corners come the two ends of a short mark, 0.05 * 4 = 0.2 long. The drawing
    // has it too, as its fifth member after the four sides.
    EXPECT_NEAR(rect[4].distance(rect[5]), 0.2, 1e-12);

    auto* drawing = dynamic_cast<PmComposit*>(held(p->drawingGeom()));
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->memberCount(), 5);
    // Moves the list's cursor to the fifth member, counted from 0, for item() to return.
    drawing->memberList()->current(4);
    EXPECT_NEAR(static_cast<PmLine*>(drawing->memberList()->item())->length(), 0.05 * 4, 1e-12);
    drawing->unref();

    // Scaling leaves width() and height() at 4 and 2 while the corners move out to twice the
    // distance. The stored extent is therefore unscaled, and the real size has to be taken from
    // the corners.
    SpMat44 scale(2.0);
    p->transform(&scale, 5);
    EXPECT_EQ(p->width(), 4.0);
    EXPECT_EQ(p->height(), 2.0);
    EXPECT_NEAR(kqtest::pointsOf(p->endPoint())[0].length(), 2 * std::sqrt(5.0), 1e-12);
    p->unref();

    PmPlane* moved = held(new PmPlane(SpCoord3(1, 2, 3), SpCoord3(0, 0, 1), 1, 1));
    moved->changeArrangement(1, nullptr); // x and z exchanged
    kqtest::expectNear(moved->origin(), SpCoord3(3, 2, 1));
    kqtest::expectNear(moved->normal(), SpCoord3(1, 0, 0), 1e-12);
    moved->unref();
}

TEST(PmPlane, SavesItsFrameAndExtent)
{
    // A tilted normal and unequal sides, so that a lost axis or exchanged extents would not go
    // unnoticed.
    PmPlane* p = held(new PmPlane(SpCoord3(1, 2, 3), SpCoord3(0, 0.6, 0.8), 7, 3));
    kqtest::expectRoundTrip(p, {144}); // 8 + 144 bytes
    const auto stream = kqtest::saveObjects({p});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmPlane*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->planeData(), p->planeData());
    EXPECT_EQ(back->width(), 7.0);
    EXPECT_EQ(back->height(), 3.0);
    p->unref();
}

// Runs 3 along x and then 4 along y, 7 in all, which puts the corner at parameter 3/7. The caller
// releases the reference.
PmPolyline* lShape()
{
    const double v[9] = {0, 0, 0, 3, 0, 0, 3, 4, 0};
    return held(new PmPolyline(3, v));
}

TEST(PmPolyline, ParameterRunsAlongTheLength)
{
    PmPolyline* l = lShape();
    EXPECT_EQ(l->length(), 7.0);
    // The parameter is a share of the length, not of the segment count: 0.5 means 3.5 along, 3 on
    // the first segment and 0.5 up the second, hence (3, 0.5, 0).
    const struct {
        double t;
        SpCoord3 at;
    } cases[] = {
        {0.5, {3, 0.5, 0}}, {3.0 / 7.0, {3, 0, 0}}, {1.0, {3, 4, 0}}, {0.0, {0, 0, 0}}, {1.0 / 7.0, {1, 0, 0}}};
    for (const auto& c : cases) {
        PmPoint* p = held(l->getPointByParam(c.t, 0));
        kqtest::expectNear(p->pointData(), c.at, 1e-12);
        p->unref();
    }
    // Beyond the end there is no point and the result is null, so callers have to check it before
    // use.
    EXPECT_EQ(l->getPointByParam(1.5, 0), nullptr);
    // 0.8 * 7 = 5.6 lies past the corner at 3 and gives the second segment's direction; 0.1 * 7 =
    // 0.7 lies before it.
    kqtest::expectNear(l->getTangent(0.8), SpCoord3(0, 1, 0));
    kqtest::expectNear(l->getTangent(0.1), SpCoord3(1, 0, 0));
    EXPECT_EQ(kqtest::pointsOf(l->endPoint()).size(), 3u);
    double t = 1.0;
    EXPECT_EQ(l->isEnd(t), 1);
    t = 2.0;
    EXPECT_EQ(l->isEnd(t), 0);
    l->unref();
}

TEST(PmPolyline, NearestPoint)
{
    PmPolyline* l = lShape();
    // Segments are counted from 0. The last two points project beyond the ends of the polyline, so
    // the end vertex is the nearest: (-1,-1) is sqrt(2) from the start, and (5,6) is 2 and 2 away
    // from (3,4), which makes sqrt(8).
    const struct {
        SpCoord3 p;
        int segment;
        SpCoord3 nearest;
        double distance;
    } cases[] = {
        {{1, 1, 0}, 0, {1, 0, 0}, 1},
        {{4, 2, 0}, 1, {3, 2, 0}, 1},
        {{3, 1, 0}, 1, {3, 1, 0}, 0}, // on the second segment
        {{-1, -1, 0}, 0, {0, 0, 0}, std::sqrt(2.0)},
        {{5, 6, 0}, 1, {3, 4, 0}, std::sqrt(8.0)},
    };
    for (const auto& c : cases) {
        // Preset to -1, which no case expects, so an output left unset fails the checks.
        int segment = -1;
        double parameter = -1, distance = -1;
        SpCoord3 nearest;
        EXPECT_EQ(l->getNearestPoint(c.p, segment, parameter, nearest, distance), 0);
        EXPECT_EQ(segment, c.segment);
        kqtest::expectNear(nearest, c.nearest, 1e-12);
        EXPECT_NEAR(distance, c.distance, 1e-12);
    }
    l->unref();
}

TEST(PmPolyline, ReversalAndDegenerateForms)
{
    PmPolyline* l = lShape();
    l->reverseGeom();
    SpCoord3 top(3, 4, 0);
    EXPECT_EQ(l->isStart(top), 1);
    kqtest::expectNear(l->endP(), SpCoord3(0, 0, 0));
    auto* drawing = dynamic_cast<PmPolylineDraw*>(held(l->drawingGeom()));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->memberCount(), 2);
    // segmentLine hands over a reference with the line, so it is released here without going
    // through held() first.
    PmLine* second = drawing->segmentLine(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->isA(), kPmLineId);
    second->unref();
    drawing->unref();
    l->unref();

    const double one[3] = {1, 2, 3};
    // A single vertex has no segment: the length is 0, the drawing is a composite without members
    // rather than null, and the nearest-point search returns -1 with no result to use.
    PmPolyline* dot = held(new PmPolyline(1, one));
    EXPECT_EQ(dot->length(), 0.0);
    auto* empty = dynamic_cast<PmComposit*>(held(dot->drawingGeom()));
    EXPECT_EQ(empty->memberCount(), 0);
    empty->unref();
    int segment = 0;
    double parameter = 0, distance = 0;
    SpCoord3 nearest;
    EXPECT_EQ(dot->getNearestPoint(SpCoord3(0, 0, 0), segment, parameter, nearest, distance), -1);
    dot->unref();

    // A list without points is not taken.
    PmList* lines = held(new PmList());
    lines->append(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    PmPolyline* none = held(new PmPolyline(lines));
    // The list holds a line and no points, so the polyline is left without a member list. length()
    // has to cope with that null and answer 0.
    EXPECT_EQ(none->memberList(), nullptr);
    EXPECT_EQ(none->length(), 0.0);
    none->unref();
    lines->unref();
}

// Coincident vertices: a segment of length zero (0/0 in the distance walk gave NaN) stands for
// its vertex, and the parameter runs along the segments that have a length.
TEST(PmPolyline, CoincidentVerticesGiveTheVertex)
{
    const double same[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    // The L shape again with its start and its corner doubled. The length stays 7, so the same
    // parameters must give the same points as without the doubles.
    const double doubled[15] = {0, 0, 0, 0, 0, 0, 3, 0, 0, 3, 0, 0, 3, 4, 0};
    const struct {
        const char* what;
        int n;
        const double* v;
        double t;
        SpCoord3 at;
        SpCoord3 nearFrom, nearest;
    } cases[] = {
        {"three equal vertices", 3, same, 0.5, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
        {"three equal vertices", 3, same, 0.25, {1, 2, 3}, {1, 2, 4}, {1, 2, 3}},
        {"doubled vertices", 5, doubled, 0.0, {0, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
        {"doubled vertices", 5, doubled, 1.0 / 7.0, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}},
        {"doubled vertices", 5, doubled, 3.0 / 7.0, {3, 0, 0}, {4, -1, 0}, {3, 0, 0}},
        {"doubled vertices", 5, doubled, 0.5, {3, 0.5, 0}, {4, 2, 0}, {3, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at " << c.t);
        PmPolyline* l = held(new PmPolyline(c.n, c.v));
        PmPoint* p = held(l->getPointByParam(c.t, 0));
        kqtest::expectNear(p->pointData(), c.at, 1e-12);
        p->unref();
        const SpCoord3 tangent = l->getTangent(c.t);
        // Just finiteness is asked of the tangent, because three equal vertices have no direction
        // to compare with.
        EXPECT_TRUE(std::isfinite(tangent.xcd()) && std::isfinite(tangent.ycd()) && std::isfinite(tangent.zcd()));
        int segment = -1;
        double parameter = -1, distance = -1;
        SpCoord3 nearest;
        SpCoord3 from = c.nearFrom;
        EXPECT_EQ(l->getNearestPoint(from, segment, parameter, nearest, distance), 0);
        kqtest::expectNear(nearest, c.nearest, 1e-12);
        EXPECT_NEAR(distance, from.distance(c.nearest), 1e-12);
        EXPECT_TRUE(std::isfinite(parameter));
        l->unref();
    }
}

// Polylines of repeated, closed, back-tracking and single-segment forms against a plain walk of
// their vertices: the point at t lies t of the length along, and the nearest point is no
// farther than the nearest foot on any segment, worked out here segment by segment.
TEST(PmPolyline, DegenerateFormsAgainstAPlainWalk)
{
    const struct {
        const char* name;
        // Coordinates in threes, x, y, z for each vertex.
        std::vector<double> xyz;
    } cases[] = {
        {"repeated vertices", {0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 3, 0}},
        {"closed", {0, 0, 0, 4, 0, 0, 4, 4, 1, 0, 4, 1, 0, 0, 0}},
        {"back on itself", {0, 0, 0, 5, 0, 0, 1, 0, 0, 3, 0, 0}},
        {"one segment", {1, 2, 3, 4, 6, 3}},
        {"repeated at the ends", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
    };
    auto lerp = [](const SpCoord3& a, const SpCoord3& b, double f) {
        return SpCoord3(a.xcd() + f * (b.xcd() - a.xcd()), a.ycd() + f * (b.ycd() - a.ycd()),
                        a.zcd() + f * (b.zcd() - a.zcd()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.xyz.size() / 3);
        std::vector<SpCoord3> v;
        for (int i = 0; i < count; ++i)
            v.emplace_back(c.xyz[3 * i], c.xyz[3 * i + 1], c.xyz[3 * i + 2]);
        double total = 0.0;
        for (int i = 0; i + 1 < count; ++i)
            total += v[i].distance(v[i + 1]);
        auto* line = new PmPolyline(count, c.xyz.data());
        line->ref();
        EXPECT_NEAR(line->length(), total, 1e-12);
        for (const double t : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
            SCOPED_TRACE(t);
            // The plain walk: the first segment whose end reaches t of the length.
            double goal = t * total, before = 0.0;
            // Stands if no segment reaches the goal, as rounding could cause near t 1.
            SpCoord3 expected = v.back();
            for (int i = 0; i + 1 < count; ++i) {
                const double segment = v[i].distance(v[i + 1]);
                // The length test matters at t 0 with a doubled start: the goal 0 is reached by an
                // empty segment, and the division below would be 0 / 0.
                if (goal <= before + segment && segment > 0.0) {
                    expected = lerp(v[i], v[i + 1], (goal - before) / segment);
                    break;
                }
                before += segment;
            }
            PmPoint* p = line->getPointByParam(t, 0.0);
            ASSERT_NE(p, nullptr);
            p->ref();
            EXPECT_LT(p->pointData().distance(expected), 1e-9);
            p->unref();
        }
        // The segment number is not compared, since it need not be unique: (3,0,0) lies on all
        // three segments of the polyline that goes back on itself.
        for (const SpCoord3& q : {SpCoord3(2, 1, 0), SpCoord3(-1, -1, 5), SpCoord3(3, 0, 0), SpCoord3(4, 6, 2)}) {
            double least = 1e300;
            for (int i = 0; i + 1 < count; ++i) {
                const double dx = v[i + 1].xcd() - v[i].xcd(), dy = v[i + 1].ycd() - v[i].ycd(),
                             dz = v[i + 1].zcd() - v[i].zcd();
                const double l2 = dx * dx + dy * dy + dz * dz;
                // On an empty segment the factor stays 0, which makes its vertex the foot.
                // Otherwise the projection is clamped to 0..1, so a foot beyond an end becomes
                // that end.
                double f = 0.0;
                if (l2 > 0.0)
                    f = std::clamp(
                        ((q.xcd() - v[i].xcd()) * dx + (q.ycd() - v[i].ycd()) * dy + (q.zcd() - v[i].zcd()) * dz) / l2,
                        0.0, 1.0);
                least = std::min(least, lerp(v[i], v[i + 1], f).distance(q));
            }
            int segment = -1;
            double parameter = -1, distance = -1;
            SpCoord3 nearest;
            ASSERT_EQ(line->getNearestPoint(q, segment, parameter, nearest, distance), 0);
            EXPECT_NEAR(distance, least, 1e-9);
            // Ties the two outputs together: the returned point must really lie at the returned
            // distance.
            EXPECT_NEAR(nearest.distance(q), distance, 1e-9);
        }
        line->unref();
    }
}

TEST(PmPolylineDraw, PickReportsTheMemberHit)
{
    // Members far off the pick ray, then one through it (the ray runs along z through the origin).
    PmComposit* lines = held(new PmComposit());
    lines->addMember(new PmLine(SpCoord3(-1, 1, 5), SpCoord3(1, 1, 5)));
    lines->addMember(new PmLine(SpCoord3(-1, 2, 5), SpCoord3(1, 2, 5)));
    // The only line within the aperture of 0.05, passing the ray at a distance of 0.02. It runs
    // from x -1 to 1 and the ray crosses at x 0, hence a parameter of about 0.5 and member index
    // 2.
    lines->addMember(new PmLine(SpCoord3(-1, 0.02, 5), SpCoord3(1, 0.02, 5)));
    PmPolylineDraw* draw = held(new PmPolylineDraw(lines));
    Pm_project_a_point pick;
    pick.aperture = 0.05;
    pick.leaf_size = 0.001;
    SpMat44 view, frame;
    double t = -1, hit[3] = {};
    int path[4] = {-1, -1, -1, -1};
    EXPECT_EQ(draw->pickUpCheckComposit(&pick, &view, &frame, &t, hit, path), 1);
    EXPECT_EQ(path[0], 2);
    EXPECT_NEAR(t, 0.5, 1e-3);
    // Row 3 of the matrix holds the translation, and its second entry is the shift in y.
    frame.m[3][1] = 10.0; // the pick ray moved to y = 10: nothing there
    EXPECT_EQ(draw->pickUpCheckComposit(&pick, &view, &frame, &t, hit, path), -1);
    // A miss writes to path as well: it holds 3, one past the last member. The index therefore
    // means something only when the call returned 1.
    EXPECT_EQ(path[0], 3);
    draw->unref();
    lines->unref();
}

TEST(PmPolyline, SavesAsAComposite)
{
    PmPolyline* l = lShape();
    const auto stream = kqtest::saveObjects({l});
    // A drawing of lines (a polyline's own drawing holds display points, which are not kept).
    PmComposit* lines = held(new PmComposit());
    lines->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0)));
    PmGeom* drawn = held(new PmPolylineDraw(lines));
    // The drawing keeps what it needs from the composite, so this reference can go before the
    // drawing is saved.
    lines->unref();
    const auto drawStream = kqtest::saveObjects({drawn});
    {
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<PmPolyline*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->isA(), 1222);
        EXPECT_EQ(back->length(), 7.0);
        kqtest::expectNear(back->endP(), SpCoord3(3, 4, 0));
        kqtest::LoadedObjects drawBack(drawStream);
        auto* drawnBack = dynamic_cast<PmComposit*>(drawBack.object(1));
        ASSERT_NE(drawnBack, nullptr);
        // The drawing loads as a plain composite: the member survives, the PmPolylineDraw type
        // does not. Code that casts to that type has to expect null after a load.
        EXPECT_EQ(dynamic_cast<PmPolylineDraw*>(drawnBack), nullptr);
        EXPECT_EQ(drawnBack->memberCount(), 1);
    }
    drawn->unref();
    l->unref();
}

} // namespace
