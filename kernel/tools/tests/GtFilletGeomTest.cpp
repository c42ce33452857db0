// Fillet base: arcs cut out of a circle between two points, curves trimmed back to a fillet
// arc, and the three-element fillet refusing to run without its reference frames.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/tools/GtFilletGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectPoint(const SpCoord3& got, double x, double y) {
    EXPECT_NEAR(got.xcd(), x, 1e-9);
    EXPECT_NEAR(got.ycd(), y, 1e-9);
}

/// A fillet tool given its arc directly, to exercise the shared trimming.
class GivenArc : public GtFilletGeom {
public:
    GivenArc(PmGeom* c1, PmGeom* c2, PmGeom* arc, int keep) : GtFilletGeom(c1, c2, keep) { holdArc(arc); }
};

}  // namespace

TEST(GtFilletGeom, ArcBetweenTwoPointsOfACircle) {
    auto* circle = held(new PmCircle(SpCoord3(2, 2, 0), 2.0, SpCoord3(0, 0, 1)));
    {  // a quarter from (2, 0) to (0, 2)
        auto* arc = held(GtFilletGeom::arcBetween(circle, SpCoord3(2, 0, 0), SpCoord3(0, 2, 0)));
        expectPoint(arc->startP(), 2, 0);
        expectPoint(arc->endP(), 0, 2);
        EXPECT_NEAR(arc->length(), M_PI, 1e-9);
        arc->unref();
    }
    {  // opposite points: the half circle from p to q
        auto* arc = held(GtFilletGeom::arcBetween(circle, SpCoord3(4, 2, 0), SpCoord3(0, 2, 0)));
        expectPoint(arc->startP(), 4, 2);
        expectPoint(arc->endP(), 0, 2);
        EXPECT_NEAR(arc->length(), 2 * M_PI, 1e-9);
        arc->unref();
    }
    // Coinciding as seen from the centre, or not a circle: no arc.
    EXPECT_EQ(GtFilletGeom::arcBetween(circle, SpCoord3(4, 2, 0), SpCoord3(5, 2, 0)), nullptr);
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    EXPECT_EQ(GtFilletGeom::arcBetween(line, SpCoord3(4, 2, 0), SpCoord3(0, 2, 0)), nullptr);
    line->unref();
    circle->unref();
}

TEST(GtFilletGeom, CurvesTrimmedBackToTheArc) {
    // Corner at the origin, fillet of radius 2 about (2, 2) touching (2, 0) and (0, 2).
    auto* along = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* up = held(new PmLine(SpCoord3(0, 10, 0), SpCoord3(0, 0, 0)));
    auto* circle = held(new PmCircle(SpCoord3(2, 2, 0), 2.0, SpCoord3(0, 0, 1)));
    auto* arc = held(GtFilletGeom::arcAtCrossings(circle, along, up));
    ASSERT_NE(arc, nullptr);
    auto* tool = held(new GivenArc(along, up, arc, 1));
    SpCoord3 pick1(8, 0, 0), pick2(0, 8, 0);
    struct Case {
        PmGeom* curve;
        SpCoord3* pick;
        SpCoord3 from, to;
    };
    for (const Case& c : {Case{along, &pick1, {2, 0, 0}, {10, 0, 0}}, Case{up, &pick2, {0, 10, 0}, {0, 2, 0}}}) {
        PmGeom* piece = tool->trimToFillet(*c.pick, c.curve, nullptr);
        ASSERT_NE(piece, nullptr);
        piece->ref();
        expectPoint(piece->startP(), c.from.xcd(), c.from.ycd());
        expectPoint(piece->endP(), c.to.xcd(), c.to.ycd());
        piece->unref();
    }
    // A full circle is kept whole: no piece.
    auto* ring = held(new PmCircle(SpCoord3(2, -3, 0), 3.0, SpCoord3(0, 0, 1)));
    SpCoord3 onRing(2, -6, 0);
    EXPECT_EQ(tool->trimToFillet(onRing, ring, along), nullptr);
    for (PmGeom* g : std::initializer_list<PmGeom*>{ring, along, up, circle, arc}) g->unref();
    tool->unref();
}

TEST(GtFilletCLine, RefusesWithoutReferenceFrames) {
    auto* a = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* b = held(new PmLine(SpCoord3(0, 5, 0), SpCoord3(10, 5, 0)));
    auto* c = held(new PmLine(SpCoord3(0, -5, 0), SpCoord3(10, -5, 0)));
    auto* tool = held(new GtFilletCLine(a, b, c));
    tool->calculate();
    EXPECT_EQ(tool->getState(), 2);
    EXPECT_EQ(tool->getFilletArc(), nullptr);
    EXPECT_EQ(tool->trimCurve(1), nullptr);
    tool->unref();
    for (PmGeom* g : std::initializer_list<PmGeom*>{a, b, c}) g->unref();
}

TEST(GtFillet, RightAngleCornerOfTwoLines) {
    // Lines meeting at the origin; picks on each, radius 2: centre (2, 2), touching (2, 0)
    // and (0, 2), each line cut back to the arc.
    auto* along = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    auto* up = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(0, 10, 0)));
    auto* tool = held(new GtFillet(along, up, 2.0, SpCoord3(0, 0, 1), 1));
    SpCoord3 p1(6, 0, 0), p2(0, 6, 0);
    tool->setPickPoints(p1, p2);
    tool->calculate();
    ASSERT_EQ(tool->getState(), 1);
    PmGeom* arc = tool->getFilletArc();
    ASSERT_NE(arc, nullptr);
    const bool forward = arc->startP().equ(SpCoord3(2, 0, 0), 1e-9) != 0;
    expectPoint(forward ? arc->startP() : arc->endP(), 2, 0);
    expectPoint(forward ? arc->endP() : arc->startP(), 0, 2);
    EXPECT_NEAR(arc->length(), M_PI, 1e-9);
    PmGeom* cut1 = tool->trimCurve(1);
    PmGeom* cut2 = tool->trimCurve(2);
    ASSERT_NE(cut1, nullptr);
    ASSERT_NE(cut2, nullptr);
    expectPoint(cut1->startP(), 2, 0);
    expectPoint(cut1->endP(), 10, 0);
    expectPoint(cut2->startP(), 0, 2);
    expectPoint(cut2->endP(), 0, 10);
    cut1->unref();
    cut2->unref();
    tool->unref();
    along->unref();
    up->unref();
}
