// Offsetting single curves and open chains: piece order, both sides, the side taken along the
// traversal, and the corner work (cut back, extended, closed by an arc).
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtOffset.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Span {
    int type;
    double x0, y0, x1, y1; // chain start and end
};

PmLine* lineOf(double x0, double y0, double x1, double y1)
{
    return new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0));
}

/// A held chain of elements running forwards through the curves.
PmList* chainOf(const std::vector<PmGeom*>& curves)
{
    auto* list = held(new PmList());
    for (PmGeom* g : curves) {
        auto* e = new GtChainElement(g);
        e->setDirection(1);
        list->appendLast(e);
    }
    return list;
}

/// The result's elements, with their chain points.
std::vector<Span> spansOf(GtOffset* tool)
{
    std::vector<Span> out;
    for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList())) {
        out.push_back({e->geometry()->geometryType(), e->chainStartPoint().xcd(), e->chainStartPoint().ycd(),
                       e->chainEndPoint().xcd(), e->chainEndPoint().ycd()});
    }
    return out;
}

void expectSpans(const std::vector<Span>& got, const std::vector<Span>& want, double tol = 1e-9)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_NEAR(got[i].x0, want[i].x0, tol);
        EXPECT_NEAR(got[i].y0, want[i].y0, tol);
        EXPECT_NEAR(got[i].x1, want[i].x1, tol);
        EXPECT_NEAR(got[i].y1, want[i].y1, tol);
    }
}

constexpr int L = kGeomTypeLine;
constexpr int A = kGeomTypeArc;
constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST(GtOffset, SingleCurveSidesAndTraversal)
{
    PmLine* line = held(lineOf(0, 0, 10, 0));
    SpCoord3 params;
    struct Case {
        int side;
        std::vector<Span> want;
    };
    const std::vector<Case> cases = {
        {1, {{L, 0, 1, 10, 1}}},
        // both sides in one list, side 1 first
        {2, {{L, 0, 1, 10, 1}, {L, 0, -1, 10, -1}}},
        // the element runs backwards, so side 1 is offset on the curve: its left, walked back
        {-1, {{L, 10, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        GtOffset* tool = held(new GtOffset(line, params, 1.0, c.side, 0));
        tool->setCornerMode(0); // a single curve keeps no corner work
        EXPECT_EQ(tool->getCornerMode(), 2);
        EXPECT_EQ(tool->doit(), 1);
        expectSpans(spansOf(tool), c.want);
        EXPECT_EQ(tool->doit(), 1); // a rerun rebuilds the same result
        expectSpans(spansOf(tool), c.want);
        tool->unref();
    }
    line->unref();
}

TEST(GtOffset, CurveWalkedBackwardsGivesItsPiecesInChainOrder)
{
    // A V with a round bottom: offset inwards by 3 with loops cut, its arms' offsets come apart
    // into several pieces. Walked backwards (side -1), the same offset comes in reverse order.
    auto* v = held(new PmBezier(curveOf(4,
                                        {SpCoord3(-10, 10, 0), SpCoord3(-7, 7, 0), SpCoord3(-4, 4, 0),
                                         SpCoord3(-1, 1, 0), SpCoord3(-0.5, 0.5, 0), SpCoord3(0.5, 0.5, 0),
                                         SpCoord3(1, 1, 0), SpCoord3(4, 4, 0), SpCoord3(7, 7, 0), SpCoord3(10, 10, 0)},
                                        3)));
    SpMat44 unused;
    double tol = 0.01, distance = 3.0;
    PmList* direct = held(v->offsetEntity(unused, &tol, distance, 1, 1));
    const std::vector<PmGeom*> pieces = pmListItems<PmGeom>(direct);
    ASSERT_GE(pieces.size(), 2u);

    SpCoord3 params;
    GtOffset* tool = held(new GtOffset(v, params, 3.0, -1, 1));
    EXPECT_EQ(tool->doit(), 1);
    const std::vector<GtChainElement*> got = pmListItems<GtChainElement>(tool->getResultList());
    ASSERT_EQ(got.size(), pieces.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const PmGeom* want = pieces[pieces.size() - 1 - i];
        EXPECT_EQ(got[i]->direction(), -1);
        EXPECT_NEAR(got[i]->geometry()->startP().distance(const_cast<PmGeom*>(want)->startP()), 0.0, 1e-9);
        EXPECT_NEAR(got[i]->geometry()->endP().distance(const_cast<PmGeom*>(want)->endP()), 0.0, 1e-9);
    }
    tool->unref();
    direct->unref();
    v->unref();
}

TEST(GtOffset, ChainPiecesKeepChainOrderWithoutCornerWork)
{
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), lineOf(10, 0, 10, 10)});
    GtOffset* tool = held(new GtOffset(chain, 1.0, 1, 0));
    tool->setCornerMode(2);
    EXPECT_EQ(tool->doit(), 1);
    expectSpans(spansOf(tool), {{L, 0, 1, 10, 1}, {L, 9, 0, 9, 10}});
    tool->unref();
    chain->unref();
}

TEST(GtOffset, CornersAreCutExtendedOrClosedByArcs)
{
    // A left turn at (10, 0): its left side is the reflex corner, its right side convex.
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), lineOf(10, 0, 10, 10)});
    struct Case {
        const char* what;
        int side;
        int cornerMode;
        std::vector<Span> want;
    };
    const std::vector<Case> cases = {
        {"reflex: cut back to the crossing", 1, 0, {{L, 0, 1, 9, 1}, {L, 9, 1, 9, 10}}},
        {"reflex with arcs: still cut", 1, 1, {{L, 0, 1, 9, 1}, {L, 9, 1, 9, 10}}},
        {"convex: extended to the lines' crossing", -1, 0, {{L, 0, -1, 11, -1}, {L, 11, -1, 11, 10}}},
        {"convex with arcs: arc about the corner", -1, 1, {{L, 0, -1, 10, -1}, {A, 10, -1, 11, 0}, {L, 11, 0, 11, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GtOffset* tool = held(new GtOffset(chain, 1.0, c.side, 0));
        EXPECT_EQ(tool->getCornerMode(), 0);
        tool->setCornerMode(c.cornerMode);
        EXPECT_EQ(tool->doit(), 1);
        const std::vector<Span> got = spansOf(tool);
        expectSpans(got, c.want);
        for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList())) {
            if (auto* arc = dynamic_cast<PmArc*>(e->geometry())) {
                EXPECT_NEAR(arc->arcData().corigin().xcd(), 10.0, 1e-9);
                EXPECT_NEAR(arc->arcData().corigin().ycd(), 0.0, 1e-9);
                EXPECT_NEAR(arc->arcData().cradius(), 1.0, 1e-9);
            }
        }
        tool->unref();
    }
    chain->unref();
}

TEST(GtOffset, LineAndArcAreCutBackOrExtendedTogether)
{
    // The arc (quarter about (15, 0), counter-clockwise from (15, 5) to (10, 0)) is walked
    // backwards, so its left offset is the outer circle of radius 6, crossing y = 1.
    auto* arc = new PmArc(SpCoord3(15, 0, 0), 5.0, SpCoord3(0, 0, 1), kPi / 2, kPi);
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), arc});
    chain->current(1);
    static_cast<GtChainElement*>(chain->item())->setDirection(-1);
    GtOffset* tool = held(new GtOffset(chain, 1.0, 1, 0));
    EXPECT_EQ(tool->doit(), 1);
    const double x = 15 - std::sqrt(35.0);
    expectSpans(spansOf(tool), {{L, 0, 1, x, 1}, {A, x, 1, 15, 6}});
    tool->unref();

    // The right side is convex: the inner circle (radius 4) meets y = -1 beyond the arc's
    // end, and both pieces run on to that point.
    tool = held(new GtOffset(chain, 1.0, -1, 0));
    EXPECT_EQ(tool->doit(), 1);
    const double xi = 15 - std::sqrt(15.0);
    expectSpans(spansOf(tool), {{L, 0, -1, xi, -1}, {A, xi, -1, 15, 4}});
    tool->unref();
    chain->unref();
}

// Two pieces whose lines cross behind one of them are not extended to that crossing: the first
// piece would run back past its own start, and the joint across the chain.
TEST(GtOffset, ExtensionsMeetOnlyAheadOfBothPieces)
{
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), lineOf(10, 0, 5, 0.5)});
    GtOffset* tool = held(new GtOffset(chain, 1.0, 1, 0));
    EXPECT_EQ(tool->doit(), 1);
    const std::vector<Span> got = spansOf(tool);
    ASSERT_FALSE(got.empty());
    EXPECT_NEAR(got[0].x0, 0.0, 1e-9);
    EXPECT_NEAR(got[0].y0, 1.0, 1e-9);
    for (const Span& s : got) {
        EXPECT_GE(s.x0, -1e-9);
        EXPECT_GE(s.x1, -1e-9);
    }
    tool->unref();
    chain->unref();
}

TEST(GtOffset, BezierPiecesAreCutOrExtendedAlongTheirTangent)
{
    // The second leg is a straight cubic curve, so its offsets are straight too.
    auto* leg =
        new PmBezier(curveOf(4, {SpCoord3(10, 0, 0), SpCoord3(10, 3, 0), SpCoord3(10, 6, 0), SpCoord3(10, 10, 0)}));
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), leg});
    struct Case {
        const char* what;
        int side;
        std::vector<Span> want;
    };
    const std::vector<Case> cases = {
        {"reflex: cut back", 1, {{L, 0, 1, 9, 1}, {kGeomTypeBezier, 9, 1, 9, 10}}},
        {"convex: extended", -1, {{L, 0, -1, 11, -1}, {kGeomTypeBezier, 11, -1, 11, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GtOffset* tool = held(new GtOffset(chain, 1.0, c.side, 0));
        EXPECT_EQ(tool->doit(), 1);
        const std::vector<Span> got = spansOf(tool);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].type, c.want[i].type);
            EXPECT_NEAR(got[i].x0, c.want[i].x0, 1e-6);
            EXPECT_NEAR(got[i].y0, c.want[i].y0, 1e-6);
            EXPECT_NEAR(got[i].x1, c.want[i].x1, 1e-6);
            EXPECT_NEAR(got[i].y1, c.want[i].y1, 1e-6);
        }
        tool->unref();
    }
    chain->unref();
}

TEST(GtOffset, NothingToOffsetProducesNothing)
{
    GtOffset* empty = held(new GtOffset());
    EXPECT_EQ(empty->doit(), 0);
    EXPECT_EQ(empty->getResultList()->countItem(), 0);
    empty->unref();
}

// Offsets of chains with degenerate corners, judged by what an offset is: with corners closed
// by arcs every point of the result stands the distance from the chain (no nearer, no
// farther), and no piece of it has no length. A straight joint, a right turn, a joint that
// turns back on itself, a segment of no length between two, a sharp corner's outside.
TEST(GtOffset, ArcCorneredOffsetsKeepTheirDistance)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 4>> lines;
        int side;
    };
    const Case cases[] = {
        {"straight joint", {{0, 0, 5, 0}, {5, 0, 10, 0}}, 1},
        {"right turn, outside", {{0, 0, 10, 0}, {10, 0, 10, 10}}, -1},
        {"turning back, outside", {{0, 0, 10, 0}, {10, 0, 4, 0}}, -1},
        {"turning back, inside", {{0, 0, 10, 0}, {10, 0, 4, 0}}, 1},
        {"no length between", {{0, 0, 10, 0}, {10, 0, 10, 0}, {10, 0, 10, 10}}, -1},
        {"sharp, outside", {{0, 0, 10, 0}, {10, 0, 5, 0.5}}, -1},
    };
    constexpr double kDistance = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PmGeom*> curves;
        for (const auto& l : c.lines)
            curves.push_back(lineOf(l[0], l[1], l[2], l[3]));
        PmList* chain = chainOf(curves);
        // The chain, densely walked.
        std::vector<SpCoord3> walk;
        for (const auto& l : c.lines) {
            for (int i = 0; i <= 2000; ++i)
                walk.emplace_back(l[0] + (l[2] - l[0]) * i / 2000.0, l[1] + (l[3] - l[1]) * i / 2000.0, 0);
        }
        GtOffset* tool = held(new GtOffset(chain, kDistance, c.side, 0));
        tool->setCornerMode(1);
        tool->doit();
        for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList())) {
            PmGeom* g = e->geometry();
            const double length = g->length();
            EXPECT_GT(length, 1e-6);
            for (int k = 0; k <= 20; ++k) {
                SpCoord3 p;
                g->getPointByDistance(length * k / 20, p, 1);
                double nearest = 1e300;
                for (const SpCoord3& q : walk)
                    nearest = std::min(nearest, q.distance(p));
                EXPECT_NEAR(nearest, kDistance, 1e-3) << "at " << p.xcd() << ' ' << p.ycd();
            }
        }
        tool->unref();
        chain->unref();
    }
}

// The chain turning back sharply: of the inner side only the first piece is left, up to the
// point one distance from the chain's end (cut where it comes nearer by a micrometre).
TEST(GtOffset, PiecesNearerThanTheDistanceAreCutOrDropped)
{
    PmList* chain = chainOf({lineOf(0, 0, 10, 0), lineOf(10, 0, 5, 0.5)});
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        GtOffset* tool = held(new GtOffset(chain, 1.0, 1, 0));
        tool->setCornerMode(mode);
        EXPECT_EQ(tool->doit(), 1);
        expectSpans(spansOf(tool), {{L, 0, 1, 5 - std::sqrt(0.75), 1}}, 1e-5);
        tool->unref();
    }
    chain->unref();
}
