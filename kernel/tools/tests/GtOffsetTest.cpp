// Offsetting single curves and chains: piece order, both sides, the side taken along the
// traversal, the corner work (cut back, extended, closed by an arc), and the result judged as
// an offset (its distance from the chain and its cover of the offset locus), on small chains
// and on the outlines of a real part.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtOffset.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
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

namespace {

struct Xy {
    double x, y;
};

/// Points along the curve from its start: a line's ends, or 400 steps of other curves.
std::vector<Xy> walkOf(PmGeom* g)
{
    std::vector<Xy> out;
    const int steps = g->geometryType() == kGeomTypeLine ? 1 : 400;
    for (int k = 0; k <= steps; ++k) {
        SpCoord3 p = k == steps ? g->endP() : g->startP();
        if (k > 0 && k < steps) {
            if (auto* b = dynamic_cast<PmBezier*>(g))
                b->bezierData().getPointByParam(static_cast<double>(k) / steps, p);
            else
                g->getPointByDistance(g->length() * k / steps, p, 1);
        }
        out.push_back({p.xcd(), p.ycd()});
    }
    return out;
}

double segmentDistance(const Xy& p, const Xy& a, const Xy& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    const double t = dd > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / dd, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double polylineDistance(const Xy& p, const std::vector<std::vector<Xy>>& lines)
{
    double best = 1e300;
    for (const std::vector<Xy>& l : lines) {
        for (size_t i = 0; i + 1 < l.size(); ++i)
            best = std::min(best, segmentDistance(p, l[i], l[i + 1]));
        if (l.size() == 1)
            best = std::min(best, std::hypot(p.x - l[0].x, p.y - l[0].y));
    }
    return best;
}

/// The points at exactly distance d from the chain on the side, built from the chain walked as
/// a polyline: the points of each step's side strip, and at the turns away from the side, the
/// arc between the two strips (at the chain's own corners only with `cornerArcs`), each kept
/// when nothing of the chain comes nearer.
std::vector<Xy> offsetLocus(const std::vector<std::vector<Xy>>& walks, int side, double d, bool cornerArcs)
{
    struct Step {
        Xy a, b;
        bool joint; // the step starts at a corner of the chain
    };
    std::vector<Step> steps;
    for (const std::vector<Xy>& w : walks) {
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            if (std::hypot(w[i + 1].x - w[i].x, w[i + 1].y - w[i].y) > 1e-12)
                steps.push_back({w[i], w[i + 1], i == 0});
        }
    }
    std::vector<Xy> candidates;
    auto normal = [&](const Step& s) {
        const double len = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        return Xy{-(s.b.y - s.a.y) / len * side, (s.b.x - s.a.x) / len * side};
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const Xy n = normal(s);
        const int count = std::max(2, static_cast<int>(std::hypot(s.b.x - s.a.x, s.b.y - s.a.y) / (d / 25)));
        for (int k = 0; k <= count; ++k) {
            const double t = static_cast<double>(k) / count;
            candidates.push_back({s.a.x + (s.b.x - s.a.x) * t + d * n.x, s.a.y + (s.b.y - s.a.y) * t + d * n.y});
        }
        if (i == 0 || (s.joint && !cornerArcs))
            continue;
        const Step& before = steps[i - 1];
        const Xy n0 = normal(before);
        const double turn = std::atan2(n0.x * n.y - n0.y * n.x, n0.x * n.x + n0.y * n.y);
        const double cross = (before.b.x - before.a.x) * (s.b.y - s.a.y) - (before.b.y - before.a.y) * (s.b.x - s.a.x);
        if (side * cross >= 0)
            continue; // the chain turns toward the side: no arc there
        const double start = std::atan2(n0.y, n0.x);
        const int arcCount = std::max(2, static_cast<int>(std::fabs(turn) * 25));
        for (int k = 1; k < arcCount; ++k) {
            const double a = start + turn * k / arcCount;
            candidates.push_back({s.a.x + d * std::cos(a), s.a.y + d * std::sin(a)});
        }
    }
    std::vector<Xy> locus;
    for (const Xy& q : candidates) {
        if (polylineDistance(q, walks) >= d - 1e-7)
            locus.push_back(q);
    }
    return locus;
}

/// Offsets the chain and checks the result against the chain walked as polylines: no sampled
/// point nearer to the chain than d - tol, every point of the offset locus within tol of the
/// result, and no piece crossing the next.
void expectTrueOffset(PmList* chain, const std::vector<std::vector<Xy>>& walks, int side, double d, int mode,
                      double tol)
{
    GtOffset* tool = held(new GtOffset(chain, d, side, 0));
    tool->setCornerMode(mode);
    tool->doit();
    std::vector<std::vector<Xy>> result;
    for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList()))
        result.push_back(walkOf(e->geometry()));
    tool->unref();
    int near = 0;
    for (const std::vector<Xy>& piece : result) {
        for (size_t i = 0; i + 1 < piece.size(); ++i) {
            const double step = std::hypot(piece[i + 1].x - piece[i].x, piece[i + 1].y - piece[i].y);
            const int count = std::max(1, static_cast<int>(std::ceil(step / (d / 25))));
            for (int k = 0; k <= count; ++k) {
                const Xy p{piece[i].x + (piece[i + 1].x - piece[i].x) * k / count,
                           piece[i].y + (piece[i + 1].y - piece[i].y) * k / count};
                if (polylineDistance(p, walks) < d - tol && near++ < 3)
                    ADD_FAILURE() << "too near the chain at " << p.x << ' ' << p.y;
            }
        }
    }
    int missed = 0;
    for (const Xy& q : offsetLocus(walks, side, d, mode != 0)) {
        if (polylineDistance(q, result) > tol && missed++ < 3)
            ADD_FAILURE() << "offset point " << q.x << ' ' << q.y << " missing";
    }
    // Neighbouring pieces meet or stand apart; none runs across the next.
    auto orient = [](const Xy& a, const Xy& b, const Xy& c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0);
    };
    int crossings = 0;
    for (size_t n = 0; n + 1 < result.size(); ++n) {
        const std::vector<Xy>& a = result[n];
        const std::vector<Xy>& b = result[n + 1];
        for (size_t i = 0; i + 1 < a.size(); ++i) {
            for (size_t j = 0; j + 1 < b.size(); ++j) {
                if (orient(a[i], a[i + 1], b[j]) * orient(a[i], a[i + 1], b[j + 1]) < 0 &&
                    orient(b[j], b[j + 1], a[i]) * orient(b[j], b[j + 1], a[i + 1]) < 0 && crossings++ < 3)
                    ADD_FAILURE() << "pieces " << n << " and " << n + 1 << " cross near " << a[i].x << ' ' << a[i].y;
            }
        }
    }
    EXPECT_EQ(near, 0);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(crossings, 0);
}

/// How a case's chain is made from its points.
enum class ChainMake {
    Lines,        // lines through the points
    TightArcLast, // lines, then half a circle of radius 0.5 turning left
    CurveFirst,   // a cubic curve of the first four points, then lines on from the fourth
};

struct ChainCase {
    const char* name;
    ChainMake make;
    std::vector<Xy> points;
    int side;
    double tol; // the offset of a Bezier curve is within its own tolerance (0.01) of exact
};

std::vector<PmGeom*> curvesOf(const ChainCase& c)
{
    std::vector<PmGeom*> out;
    size_t from = 0;
    if (c.make == ChainMake::CurveFirst) {
        std::vector<SpCoord3> control;
        for (size_t i = 0; i < 4; ++i)
            control.emplace_back(c.points[i].x, c.points[i].y, 0);
        out.push_back(new PmBezier(curveOf(4, control)));
        from = 3;
    }
    for (size_t i = from; i + 1 < c.points.size(); ++i)
        out.push_back(lineOf(c.points[i].x, c.points[i].y, c.points[i + 1].x, c.points[i + 1].y));
    if (c.make == ChainMake::TightArcLast) {
        const Xy& e = c.points.back();
        out.push_back(new PmArc(SpCoord3(e.x, e.y + 0.5, 0), 0.5, SpCoord3(0, 0, 1), -kPi / 2, kPi / 2));
    }
    return out;
}

} // namespace

// The offset of a chain, with either corner work, judged by what an offset is: no point of the
// result comes nearer to the chain than the distance, and every point of the chain's offset
// locus on the side lies on the result. Chains whose offsets meet pieces other than their
// neighbours, or come nearer than the distance to elements they do not follow, are the test.
TEST(GtOffset, ResultsKeepTheDistanceAndCoverTheOffsetLocus)
{
    using enum ChainMake;
    const std::vector<Xy> zigzag{{0, 0}, {0.4, 0.3}, {0.8, 0}, {1.2, 0.3}, {1.6, 0}, {2.0, 0.3}, {2.4, 0}};
    const ChainCase cases[] = {
        {"turning back sharply", Lines, {{0, 0}, {10, 0}, {5, 0.5}}, 1, 1e-4},
        {"hairpin under a degree", Lines, {{0, 0}, {10, 0}, {0, 0.1}}, 1, 1e-4},
        {"zig-zag of short steps, above", Lines, zigzag, 1, 1e-4},
        {"zig-zag of short steps, below", Lines, zigzag, -1, 1e-4},
        {"line into an arc tighter than the distance", TightArcLast, {{0, 0}, {10, 0}}, 1, 1e-4},
        {"Bezier curve into a sharp inside corner",
         CurveFirst,
         {{0, 0}, {3, -0.3}, {7, -0.3}, {10, 0}, {5, 0.5}},
         1,
         0.02},
        {"collinear", Lines, {{0, 0}, {5, 0}, {10, 0}}, 1, 1e-4},
        {"reversed, left", Lines, {{0, 0}, {10, 0}, {4, 0}}, 1, 1e-4},
        {"reversed, right", Lines, {{0, 0}, {10, 0}, {4, 0}}, -1, 1e-4},
        {"reflex corner", Lines, {{0, 0}, {10, 0}, {10, 10}}, 1, 1e-4},
        {"convex corner", Lines, {{0, 0}, {10, 0}, {10, 10}}, -1, 1e-4},
    };
    constexpr double kDistance = 1.0;
    for (const ChainCase& c : cases) {
        const std::vector<PmGeom*> curves = curvesOf(c);
        std::vector<std::vector<Xy>> walks;
        for (PmGeom* g : curves)
            walks.push_back(walkOf(g));
        PmList* chain = chainOf(curves);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", corner mode " << mode);
            expectTrueOffset(chain, walks, c.side, kDistance, mode, c.tol);
        }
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

// A real part's outlines: the outer wires of the crank arm's faces that lie in planes across
// z, walked as closed polylines of many short steps (its arcs discretised) and offset to both
// sides.
TEST(GtOffset, OutlinesOfARealPartKeepTheirDistance)
{
    const char* path = "/usr/share/opencascade/data/occ/CrankArm.brep";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    TopoDS_Shape shape;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(shape, path, builder));
    int outlines = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        const BRepAdaptor_Surface surface(face);
        if (surface.GetType() != GeomAbs_Plane || std::fabs(surface.Plane().Axis().Direction().Z()) < 1 - 1e-9)
            continue;
        std::vector<Xy> pts;
        for (BRepTools_WireExplorer e(BRepTools::OuterWire(face)); e.More(); e.Next()) {
            const BRepAdaptor_Curve c(e.Current());
            GCPnts_QuasiUniformDeflection along(c, 0.05);
            std::vector<Xy> step;
            for (int i = 1; i <= along.NbPoints(); ++i)
                step.push_back({along.Value(i).X(), along.Value(i).Y()});
            if (e.Current().Orientation() == TopAbs_REVERSED)
                std::reverse(step.begin(), step.end());
            for (const Xy& q : step) {
                if (pts.empty() || std::hypot(q.x - pts.back().x, q.y - pts.back().y) > 1e-6)
                    pts.push_back(q);
            }
        }
        if (pts.size() < 4)
            continue;
        pts.push_back(pts.front());
        ++outlines;
        std::vector<PmGeom*> lines;
        std::vector<std::vector<Xy>> walks;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            lines.push_back(lineOf(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
            walks.push_back({pts[i], pts[i + 1]});
        }
        PmList* chain = chainOf(lines);
        for (int side : {1, -1}) {
            for (int mode : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "outline " << outlines << " (" << pts.size() << " points), side "
                                                << side << ", corner mode " << mode);
                expectTrueOffset(chain, walks, side, 2.0, mode, 1e-4);
            }
        }
        chain->unref();
    }
    EXPECT_GT(outlines, 0);
}
