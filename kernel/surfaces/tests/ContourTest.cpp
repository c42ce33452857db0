// Planar, spatial and machining contours and sections: arrow heads, display composites and
// what picking them reports, marks, frames under transforms, records and persistence.
#include "kernel/surfaces/PmContour.h"
#include "kernel/surfaces/PmSection.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfDrawModel.h"
#include "kernel/model/tests/ObjectStream.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kqtest::Held;

// Makes a plain line in the plane z = 0. No reference is taken here, so the result is meant to go
// straight into addMember.
PmLine* seg(double ax, double ay, double bx, double by)
{
    return new PmLine(SpCoord3(ax, ay, 0), SpCoord3(bx, by, 0));
}

/// A straight member whose drawing geometry is pickable.
PmBezier* pickableSeg(double ax, double ay, double bx, double by)
{
    // Two control points with the parameter range 0 to 1 give the straight run from a to b.
    const double knots[2] = {0.0, 1.0};
    const double points[6] = {ax, ay, 0, bx, by, 0};
    return new PmBezier(2, 1, knots, points, 0);
}

/// An open contour along the x axis from 0 to 10 in the plane z = 0, arrow along +x.
template <class T> T* straight(T* c)
{
    // The start, end and arrow direction are set by hand to match the member. Returning the
    // contour lets a test build it and hand it to its holder in one expression.
    c->addMember(pickableSeg(0, 0, 10, 0));
    c->contourStartPoint(SpCoord3(0, 0, 0));
    c->contourEndPoint(SpCoord3(10, 0, 0));
    c->arrowDirection(SpCoord3(1, 0, 0));
    return c;
}

/// The display composite's index reported for a pick at (x, y), or 99 for a miss.
int pickedIndex(PmGeom* display, double x, double y)
{
    // The pick ray runs parallel to z through (x, y), so only the position in the drawing plane
    // matters. 99 is free as the value for a miss because the indices expected here are 0 and
    // small negative numbers.
    SfDetector d(SpCoord3(x, y, 5), SpCoord3(0, 0, 1), 0.02, 2);
    return d.detect(display, display->geometryId()) == 1 ? d.hitIndex2() : 99;
}

TEST(ArrowWingPoints, PlacesWingsOrRefuses)
{
    SpCoord3 w1, w2;
    // With the tip at the origin and the arrow along +x, the wings lie behind the tip: x = -10 cos
    // 0.3, about -9.55, and y = ±10 sin 0.3, about ±2.96.
    ASSERT_EQ(arrowWingPoints(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0), SpCoord3(0, 0, 1), 10, 0.3, w1, w2), 0);
    const double c = 10 * std::cos(0.3), s = 10 * std::sin(0.3);
    // Either wing may come first, so both orders are accepted.
    EXPECT_TRUE((w1 == SpCoord3(-c, s, 0) && w2 == SpCoord3(-c, -s, 0)) ||
                (w1 == SpCoord3(-c, -s, 0) && w2 == SpCoord3(-c, s, 0)));
    EXPECT_NE(w1.ycd(), w2.ycd());
    struct Bad {
        SpCoord3 direction;
        SpCoord3 normal;
        double length;
    };
    // Each row breaks one precondition: a direction that is not perpendicular to the normal (their
    // dot product is 1), a zero length, a zero direction and a zero normal.
    for (const Bad& b : {Bad{SpCoord3(1, 0, 1), SpCoord3(0, 0, 1), 10}, Bad{SpCoord3(1, 0, 0), SpCoord3(0, 0, 1), 0},
                         Bad{SpCoord3(0, 0, 0), SpCoord3(0, 0, 1), 10}, Bad{SpCoord3(1, 0, 0), SpCoord3(0, 0, 0), 10}})
        EXPECT_EQ(arrowWingPoints(SpCoord3(0, 0, 0), b.direction, b.normal, b.length, 0.3, w1, w2), -1);
}

TEST(PmCompCurveContour, DisplayArrowReplacedAndPickedAsMinusOne)
{
    Held<PmCompCurveContour> c(straight(new PmCompCurveContour()));
    EXPECT_EQ(c->geometryId(), 22);
    Held<PmGeom> display(c->drawingGeom());
    auto* d = dynamic_cast<PmCompCurveDrawContour*>(display.p);
    ASSERT_NE(d, nullptr);
    // One member and the two wings of its arrow.
    EXPECT_EQ(d->memberCount(), 3);
    // Setting the arrow again swaps the two wings for new ones. If it only added them, the count
    // would rise to 5.
    d->setArrow(SpCoord3(10, 0, 0), SpCoord3(1, 0, 0), SpCoord3(0, 0, 1), 10, 0.3);
    EXPECT_EQ(d->memberCount(), 3);
    // The direction leaves the plane of the normal, so no wings can be placed. The earlier wings
    // must survive, since the picks below rely on them.
    d->setArrow(SpCoord3(10, 0, 0), SpCoord3(1, 0, 1), SpCoord3(0, 0, 1), 10, 0.3); // refused: kept
    EXPECT_EQ(d->memberCount(), 3);

    // The middle of one wing, 5 back from the tip at (10, 0), is about (5.22, 1.48). That is far
    // enough from the member on the x axis for the two picks not to be confused.
    const double wx = 10 - 5 * std::cos(0.3), wy = 5 * std::sin(0.3);
    EXPECT_EQ(pickedIndex(d, wx, wy), -1);
    EXPECT_EQ(pickedIndex(d, 4, 0), 0);
    // At x = 4 the wing is at y = 6 tan 0.3, about 1.86, so a pick at y = 3 touches neither the
    // wing nor the member.
    EXPECT_EQ(pickedIndex(d, 4, 3), 99);
}

TEST(PmCompCurveContour, MirrorTurnsThePlaneFrameAndKeepsItsInverse)
{
    SpMat44 toWorld;
    toWorld.setOrigin(SpCoord3(0, 0, 2));
    // The constructor takes world-to-plane first and plane-to-world second, and the two must be
    // inverses of each other.
    Held<PmCompCurveContour> c(straight(new PmCompCurveContour(SpMat44::inverse(toWorld, 1e-12), toWorld)));
    SpMat44 mirror;
    // The mirror plane passes through the origin with its normal along x, so x changes sign and y
    // and z stay.
    mirror.createMirrorMatrix(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    c->transform(&mirror, 3);
    // Both matrices have to follow the mirror together. If just one were updated, their product
    // would no longer be the identity.
    const SpMat44 product = SpMat44::concat(c->worldToPlane(), c->planeToWorld());
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(product.m[r][k], r == k ? 1.0 : 0.0, 1e-9);
    EXPECT_TRUE(c->contourEndPoint() == SpCoord3(-10, 0, 0));
    SpCoord3 p, origin, normal;
    EXPECT_EQ(c->getPlane(p, origin, normal), 1);
    // The plane stays parallel to z = 0, but a mirror may turn its normal over, so the sign is
    // left open.
    EXPECT_NEAR(std::fabs(normal.zcd()), 1.0, 1e-12);
    SpCoord3 o;
    c->planeToWorld().getOrigin(o);
    // The frame origin has x = 0 and so lies on the mirror plane, which leaves it where it was.
    EXPECT_TRUE(o == SpCoord3(0, 0, 2));
}

TEST(PmCompCurveContourQ3, MarksAndTheirFallbacks)
{
    Held<PmCompCurveContourQ3> open(straight(new PmCompCurveContourQ3()));
    SpCoord3 p;
    // The return value tells whether a mark was set, not whether p is usable: with 0, p still
    // receives the fallback, here the contour's own start.
    EXPECT_EQ(open->infoStart(p), 0);
    EXPECT_TRUE(p == SpCoord3(0, 0, 0));
    EXPECT_EQ(open->infoEnd(p), 0);
    EXPECT_TRUE(p == SpCoord3(10, 0, 0));
    open->setStart(SpCoord3(3, 0, 0));
    EXPECT_EQ(open->infoStart(p), 1);
    EXPECT_TRUE(p == SpCoord3(3, 0, 0));
    // Clearing brings the fallback back into use, so the query returns 0 again.
    open->clearHoleStartEnd();
    EXPECT_EQ(open->infoStart(p), 0);

    Held<PmCompCurveContourQ3> closed(new PmCompCurveContourQ3());
    closed->addMember(seg(0, 0, 4, 0));
    closed->addMember(seg(4, 0, 0, 3));
    closed->addMember(seg(0, 3, 0, 0));
    // With the loop flag set and no marks, start and end share one fallback, the middle of the
    // first side: (0, 0) to (4, 0) gives (2, 0).
    closed->loopFlag(1);
    EXPECT_EQ(closed->infoStart(p), 0);
    EXPECT_TRUE(p == SpCoord3(2, 0, 0));
    EXPECT_EQ(closed->infoEnd(p), 0);
    EXPECT_TRUE(p == SpCoord3(2, 0, 0));
}

TEST(PmCompCurveContourQ3, HoleMarkDrawnOnlyWithItsFlag)
{
    Held<PmCompCurveContourQ3> c(straight(new PmCompCurveContourQ3()));
    Held<PmGeom> plain(c->drawingGeom());
    EXPECT_EQ(plain->geometryId(), 34);
    EXPECT_EQ(static_cast<PmComposit*>(plain.p)->memberCount(), 3);
    // The hole mark adds three members to the display, so 3 becomes 6. The composite drawn before
    // the mark was set is a separate object.
    c->setHole(SpCoord3(-5, 0, 0));
    Held<PmGeom> marked(c->drawingGeom());
    EXPECT_EQ(static_cast<PmComposit*>(marked.p)->memberCount(), 6);
    Held<PmList> wings(c->makeDrawGeomList());
    // The list has two items even with the hole mark set, so it is no substitute for the full
    // display composite.
    EXPECT_EQ(wings->countItem(), 2);

    // A contour without members gives an empty composite from drawingGeom but null from
    // makeDrawGeomList, so callers of the second must test for null.
    Held<PmCompCurveContourQ3> empty(new PmCompCurveContourQ3());
    Held<PmGeom> none(empty->drawingGeom());
    EXPECT_EQ(static_cast<PmComposit*>(none.p)->memberCount(), 0);
    EXPECT_EQ(empty->makeDrawGeomList(), nullptr);
}

TEST(PmCompCurveContourQ3, RectangleInItsPlaneAndRoundTrips)
{
    SpMat44 toWorld;
    toWorld.setOrigin(SpCoord3(0, 0, 7));
    const SpMat44 toPlane = SpMat44::inverse(toWorld, 1e-12);
    // The corners are given in plane coordinates and the frame lifts them by 7, which is why the
    // points below have z = 7.
    Held<PmCompCurveContourQ3> c(
        new PmCompCurveContourQ3(SpCoord3(0, 0, 0), SpCoord3(10, 5, 0), 0.0, toPlane, toWorld));
    EXPECT_EQ(c->memberCount(), 4);
    EXPECT_EQ(c->loopFlag(), 1);
    EXPECT_TRUE(c->contourStartPoint() == SpCoord3(0, 0, 7));
    EXPECT_TRUE(c->contourEndPoint() == SpCoord3(0, 0, 7));
    // Arriving at (0, 0, 7) along -x means that the last side comes from the corner (10, 0, 7).
    EXPECT_NEAR(c->arrowDirection().xcd(), -1.0, 1e-12); // the last side runs back to the start

    // With a step of 2 the path winds inwards and stays open. It stops at (6, 4), a corner of the
    // square from 4 to 6 that is left after insetting the 10 x 10 outline twice by 2.
    Held<PmCompCurveContourQ3> spiral(
        new PmCompCurveContourQ3(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 2.0, 0, toPlane, toWorld));
    EXPECT_EQ(spiral->memberCount(), 11);
    EXPECT_EQ(spiral->loopFlag(), 0);
    EXPECT_TRUE(spiral->contourEndPoint() == SpCoord3(6, 4, 7));

    // Hole and end marks are set and the start is left alone, so the two ways of storing the
    // contour can be compared: the object file keeps the end mark, the stream record does not.
    c->setHole(SpCoord3(1, 1, 7));
    c->setEnd(SpCoord3(2, 0, 7));
    c->attributeByte2(1);
    c->attributeValue1(45.0);
    c->attributeValue4(-3.0);
    kqtest::LoadedObjects loaded(kqtest::saveObjects({c.p}));
    auto* back = dynamic_cast<PmCompCurveContourQ3*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->memberCount(), 4);
    SpCoord3 p;
    EXPECT_EQ(back->infoHole(p), 1);
    EXPECT_TRUE(p == SpCoord3(1, 1, 7));
    EXPECT_EQ(back->infoEnd(p), 1);
    EXPECT_EQ(back->attributeByte2(), 1);
    EXPECT_EQ(back->attributeValue1(), 45.0);
    EXPECT_EQ(back->attributeValue4(), -3.0);
    SpCoord3 o;
    back->planeToWorld().getOrigin(o);
    EXPECT_TRUE(o == SpCoord3(0, 0, 7));

    // The stream record carries the flags and marks; read back, start and end marks are unset.
    std::vector<std::uint8_t> record(PmCompCurve::kRecordBytes);
    ASSERT_EQ(c->geomData(record.data()), 1);
    EXPECT_EQ(record[10], 1);
    EXPECT_EQ(record[12], 1);
    // The matrix starts at byte 224, and element 14 is the z translation. It is -7 because the
    // world-to-plane matrix undoes the lift of 7.
    EXPECT_EQ(platform::loadDouble(record.data() + 224 + 8 * 14), -7.0); // world-to-plane
    Held<PmCompCurveContourQ3> fromRecord(new PmCompCurveContourQ3(record.data()));
    EXPECT_EQ(fromRecord->infoHole(p), 1);
    EXPECT_EQ(fromRecord->infoEnd(p), 0);
    // The plane-to-world frame must be usable after reading a record as well, not just the
    // world-to-plane matrix checked above.
    fromRecord->planeToWorld().getOrigin(o);
    EXPECT_TRUE(o == SpCoord3(0, 0, 7));
    EXPECT_EQ(fromRecord->attributeByte2(), 1);
    EXPECT_EQ(fromRecord->attributeValue1(), 45.0);
    EXPECT_EQ(fromRecord->attributeValue4(), -3.0);
}

TEST(PmCompCurveContour3d, ArrowsAtBothEndsOnlyTheEndOnePickable)
{
    Held<PmCompCurveContour3d> c(straight(new PmCompCurveContour3d()));
    c->arrowAngle(0.3);
    Held<PmGeom> display(c->drawingGeom());
    auto* d = dynamic_cast<PmCompCurveDrawContour3d*>(display.p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->memberCount(), 3);
    d->setArrows(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0), SpCoord3(1, 0, 0), 10, 0.3);
    // As with the planar contour, setting the arrows replaces those already there, so the count
    // stays at 3.
    EXPECT_EQ(d->memberCount(), 3);
    // At x = 5, which is 5 back from the tip, the side of the arrow is 5 tan 0.3, about 1.55, away
    // from the axis.
    const double side = 5 * std::tan(0.3);
    EXPECT_EQ(pickedIndex(d, 5, side), -1); // the end arrow's side, back towards the start
    EXPECT_EQ(pickedIndex(d, 5, 0), 0);     // the member
}

// A frame with the world's axes and its origin moved to x on the x axis.
SpMat44 frameAt(double x)
{
    SpMat44 toWorld;
    toWorld.setOrigin(SpCoord3(x, 0, 0));
    return toWorld;
}

TEST(PmCompCurveSection, FrameValuesPersistAndStayUnderCurveMoves)
{
    const SpMat44 toWorld = frameAt(5);
    Held<PmCompCurveSection> s(straight(new PmCompCurveSection(SpMat44::inverse(toWorld, 1e-12), toWorld)));
    EXPECT_TRUE(s->sectionOrigin() == SpCoord3(5, 0, 0));
    EXPECT_TRUE(s->sectionDirectionX() == SpCoord3(1, 0, 0));
    EXPECT_TRUE(s->sectionDirectionY() == SpCoord3(0, 1, 0));
    // No setter is called for these, so they are the values a new section starts with: length 20,
    // arrow length 10 and angle 0.3 on both axes.
    const double expected[6] = {20, 20, 10, 10, 0.3, 0.3};
    auto values = [](PmCompCurveSection* x) {
        return std::vector<double>{x->axisLengthX(),      x->axisLengthY(),     x->axisArrowLengthX(),
                                   x->axisArrowLengthY(), x->axisArrowAngleX(), x->axisArrowAngleY()};
    };
    EXPECT_EQ(values(s.p), std::vector<double>(expected, expected + 6));

    kqtest::LoadedObjects loaded(kqtest::saveObjects({s.p}));
    auto* back = dynamic_cast<PmCompCurveSection*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(values(back), std::vector<double>(expected, expected + 6));
    EXPECT_TRUE(back->sectionOrigin() == SpCoord3(5, 0, 0));
    EXPECT_TRUE(back->sectionDirectionY() == SpCoord3(0, 1, 0));

    SpMat44 move(SpCoord3(0, 3, 0));
    // transformCurve moves the contour and leaves the section frame behind, while transform below
    // moves both. Only the second call therefore takes the section origin to y = 3.
    s->transformCurve(&move);
    EXPECT_TRUE(s->contourStartPoint() == SpCoord3(0, 3, 0));
    EXPECT_TRUE(s->sectionOrigin() == SpCoord3(5, 0, 0));
    s->transform(&move, 0);
    EXPECT_TRUE(s->sectionOrigin() == SpCoord3(5, 3, 0));

    std::vector<std::uint8_t> record(PmCompCurve::kRecordBytes);
    s->geomData(record.data());
    // The section origin starts at byte 152, and its x is still 5 because both moves ran along y.
    // The y direction starts at byte 200, so the double after that is its y component, 1.
    EXPECT_EQ(platform::loadDouble(record.data() + 152), 5.0);
    EXPECT_EQ(platform::loadDouble(record.data() + 200 + 8), 1.0);
}

TEST(PmCompCurveSection, DisplayTellsContourArrowAndAxesApart)
{
    const SpMat44 toWorld = frameAt(5);
    Held<PmCompCurveSection> s(straight(new PmCompCurveSection(SpMat44::inverse(toWorld, 1e-12), toWorld)));
    // A contour arrow of 4 keeps its wings short and clear of the section axes, so each pick below
    // meets one kind of line.
    s->arrowLength(4);
    Held<PmGeom> display(s->drawingGeom());
    // Member, two contour wings, three x-axis lines, four y-axis lines.
    EXPECT_EQ(static_cast<PmComposit*>(display.p)->memberCount(), 10);
    EXPECT_EQ(pickedIndex(display.p, 5, 3), -3);       // the y shaft
    // Between x = 5 and x = 10 the x axis lies on top of the contour member, so the pick is made
    // at x = 12.9, where only the axis is left.
    EXPECT_EQ(pickedIndex(display.p, 5 + 7.9, 0), -2); // the x tip, past the contour
    // The middle of a wing of length 4 lies 2 back from the tip, at about (8.09, 0.59).
    EXPECT_EQ(pickedIndex(display.p, 10 - 2 * std::cos(0.3), 2 * std::sin(0.3)), -1);
    EXPECT_EQ(pickedIndex(display.p, 2, 0), 0);

    Held<PmList> lines(s->makeDrawGeomList());
    // The display's ten members without the contour member itself.
    ASSERT_EQ(lines->countItem(), 9);
    // The x shaft runs the axis-length field's 20 from the origin.
    lines->current(4);
    // The list counts from 0: two contour wings at 0 and 1, then the three x-axis lines with the
    // shaft last at 4. It ends at 5 + 20 = 25.
    EXPECT_TRUE(static_cast<PmGeom*>(lines->item())->endP() == SpCoord3(25, 0, 0));
}

} // namespace
