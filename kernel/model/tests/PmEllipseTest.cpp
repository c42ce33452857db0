// Ellipse and elliptic-arc entities: division, trimming and extension at parameters, points on
// and along the curve, stretching and the chunks.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/values/SpArrayD.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using kqtest::expectSpans;
using kqtest::held;
using kqtest::Spans;
constexpr double kPi = std::numbers::pi;

// Long radius 3 along x, short radius 1, about the z axis at the origin.
PmEllipse* flatEllipse()
{
    return held(new PmEllipse(SpCoord3(0, 0, 0), 3, 1, 0, SpCoord3(0, 0, 1)));
}
PmEllArc* flatArc(double start, double end)
{
    return held(new PmEllArc(SpCoord3(0, 0, 0), 3, 1, 0, SpCoord3(0, 0, 1), start, end));
}

kqtest::Spans arcSpans(PmList* list)
{
    return kqtest::spansOf<PmEllArc>(list, &PmEllArc::ellarcData);
}

// The point at polar angle phi of the flat ellipse.
SpCoord3 polar(double phi)
{
    const double theta = std::atan2(3 * std::sin(phi), std::cos(phi));
    return SpCoord3(3 * std::cos(theta), std::sin(theta), 0);
}

TEST(PmEllipse, DivisionGoesOnceAround)
{
    PmEllipse* e = flatEllipse();
    SpArrayD one = kqtest::doubles({1.0});
    EXPECT_TRUE(arcSpans(e->divideByparam(one)).empty());
    SpArrayD two = kqtest::doubles({0, kPi});
    expectSpans(arcSpans(e->divideByparam(two)), {{0, kPi}, {kPi, 0}});
    expectSpans(arcSpans(e->divideByParamForTrimBoth(2.0, 1.0, nullptr, nullptr)), {{2, 1}, {1, 2}});
    e->unref();
}

TEST(PmEllArc, DivisionAndTrimmingOrderTheParameters)
{
    PmEllArc* a = flatArc(5.0, 1.0);
    SpArrayD cuts = kqtest::doubles({0.5, 6.0});
    expectSpans(arcSpans(a->divideByparam(cuts)), {{5.0, 6.0}, {6.0, 0.5}, {0.5, 1.0}});
    EXPECT_EQ(cuts[0], 6.0);
    EXPECT_EQ(cuts[1], 0.5);
    SpArrayD atStart = kqtest::doubles({5.0, 0.5});
    expectSpans(arcSpans(a->divideByparam(atStart)), {{5.0, 0.5}, {0.5, 1.0}});
    // One parameter off the arc: the two arcs between them, unchecked.
    expectSpans(arcSpans(a->divideByParamForTrimBoth(3.0, 0.5, nullptr, nullptr)), {{3.0, 0.5}, {0.5, 3.0}});
    expectSpans(arcSpans(a->divideByParamForTrimBoth(0.5, 0.5, nullptr, nullptr)), {{5.0, 0.5}, {0.5, 1.0}});
    a->unref();
}

TEST(PmEllArc, ExtensionPutsThePieceAwayFromTheSecondParameterFirst)
{
    PmEllArc* a = flatArc(1.0, 3.0);
    double at = 2.0, nearEnd = 2.9, nearStart = 1.1;
    expectSpans(arcSpans(a->expand(nullptr, at, nearEnd)), {{1.0, 2.0}, {2.0, 3.0}});
    expectSpans(arcSpans(a->expand(nullptr, at, nearStart)), {{2.0, 3.0}, {1.0, 2.0}});
    double atEnd = 3.0; // the empty piece is left out
    expectSpans(arcSpans(a->expand(nullptr, atEnd, nearStart)), {{1.0, 3.0}});
    a->unref();
}

TEST(PmEllArc, PointsOnTheArc)
{
    PmEllArc* a = flatArc(5.0, 1.0);
    const struct {
        SpCoord3 p;
        int on;
    } cases[] = {{polar(0.2), 1}, {polar(5.0), 1}, {polar(3.0), 0}, {SpCoord3(0, 0, 0.5), 0}, {polar(0.2) * 1.1, 0}};
    for (const auto& c : cases) {
        SpCoord3 p = c.p;
        EXPECT_EQ(a->isOnEntity(p), c.on) << p.xcd() << "," << p.ycd() << "," << p.zcd();
    }
    SpCoord3 start = polar(5.0), end = polar(1.0);
    EXPECT_EQ(a->isStart(start), 1);
    EXPECT_EQ(a->isEnd(end), 1);
    double t = 5.0;
    EXPECT_EQ(a->isStart(t), 1);
    a->unref();
    PmEllipse* e = flatEllipse();
    SpCoord3 onIt = polar(2.0), off = polar(2.0) * 1.1;
    EXPECT_EQ(e->isOnEntity(onIt), 1);
    EXPECT_EQ(e->isOnEntity(off), 0);
    EXPECT_EQ(e->isStart(onIt), 0);
    e->unref();
}

TEST(ConicEntities, EllipsePointQueries)
{
    PmEllipse* e = flatEllipse();
    PmEllArc* a = flatArc(0.0, kPi);
    for (PmGeom* g : {static_cast<PmGeom*>(e), static_cast<PmGeom*>(a)}) {
        EXPECT_EQ(g->getPointByParam(7.0, 0), nullptr);
        PmPoint* seam = held(g->getPointByParam(2 * kPi, 0));
        kqtest::expectNear(seam->pointData(), SpCoord3(3, 0, 0), 1e-9);
        seam->unref();
        SpCoord3 any;
        EXPECT_EQ(g->getPointsByDistance(100.0, any), nullptr);
    }
    kqtest::expectNear(e->startP(), e->endP());
    kqtest::expectNear(e->middleP(), SpCoord3(-3, 0, 0), 1e-9);
    kqtest::expectNear(a->middleP(), SpCoord3(0, 1, 0), 1e-6);
    EXPECT_EQ(kqtest::pointsOf(e->endPoint()).size(), 4u);
    EXPECT_EQ(kqtest::pointsOf(a->endPoint()).size(), 2u);

    // Points by count: the ellipse's start once, the arc's end added.
    EXPECT_EQ(kqtest::pointsOf(e->getPointsByDivideCount(4)).size(), 4u);
    const auto arcPoints = kqtest::pointsOf(a->getPointsByDivideCount(4));
    ASSERT_EQ(arcPoints.size(), 5u);
    kqtest::expectNear(arcPoints[4], SpCoord3(-3, 0, 0), 1e-9);
    // Points by distance from the end nearer the reference point.
    SpCoord3 nearEnd(-4, 0, 0);
    const auto stepped = kqtest::pointsOf(a->getPointsByDistance(1.0, nearEnd));
    ASSERT_EQ(stepped.size(), static_cast<std::size_t>(a->length()) + 1);
    kqtest::expectNear(stepped[0], SpCoord3(-3, 0, 0), 1e-9);
    a->unref();
    e->unref();
}

TEST(ConicEntities, EllipseStretchMovesAndArcRefuses)
{
    PmEllipse* e = flatEllipse();
    SpCoord3 from(3, 0, 0), to(4, 2, 0);
    EXPECT_EQ(e->stretchEnt(from, to), e);
    kqtest::expectNear(e->ellipseData().origin(), SpCoord3(1, 2, 0));
    e->unref();
    PmEllArc* a = flatArc(0, 1);
    const auto before = kqtest::flatRecord(a);
    EXPECT_EQ(a->stretchEnt(from, to), nullptr);
    EXPECT_EQ(kqtest::flatRecord(a), before);
    a->unref();
}

TEST(ConicEntities, EllipsesSaveAndLoadBackEqual)
{
    const double centre[3] = {1, -2, 3}, normal[3] = {0.6, 0, 0.8}, xaxis[3] = {0.8, 0, -0.6};
    PmEllipse* e = held(new PmEllipse(centre, 4, 2, 0.3, normal, xaxis));
    kqtest::expectRoundTrip(e, {48, 96}); // 56 + 104 bytes
    e->unref();
    PmEllArc* a = held(new PmEllArc(centre, 4, 2, 0.3, normal, xaxis, 5.0, 1.0));
    kqtest::expectRoundTrip(a, {48, 112}); // 56 + 120 bytes
    auto* drawn = dynamic_cast<PmRBezier*>(held(a->drawingGeom()));
    ASSERT_NE(drawn, nullptr);
    kqtest::expectNear(drawn->startP(), a->startP(), 1e-9);
    kqtest::expectNear(drawn->endP(), a->endP(), 1e-9);
    drawn->unref();
    a->unref();
}

// A cubic Bezier entity of the given control points (three values each, four a segment).
PmBezier* bezier(const std::vector<double>& points, const std::vector<double>& knots, int termination)
{
    return new PmBezier(4, static_cast<int>(knots.size()) - 1, knots.data(), points.data(), termination);
}

// Every curve entity against a dense walk of its own points: its length is the walk's, a point
// by distance lies that far along the walk (from either end), its box holds every point and is
// no larger than they are, a point of it is on it, and reversal swaps the ends and keeps the
// length. The cases are the degenerate ones: a segment of one point, arcs of a sliver and of
// nearly a whole turn and over the angle 0, tiny and huge radii, a nearly flat ellipse.
TEST(CurveEntities, GeometryAgreesWithTheirOwnPoints)
{
    struct Case {
        const char* name;
        std::function<PmGeom*()> make;
        std::function<SpCoord3(PmGeom*, double)> at; // the point at fraction f of the parameter range
        bool closed;                                 // a point by distance ignores the end it starts from
        // A Bezier curve's box is its control points' box: it holds the curve, but is not tight.
        bool tightBox = true;
        // Where the curve stops and turns back its speed vanishes, and the length's quadrature
        // is good to a few parts in 1e5 only (the reason of this column).
        double lengthShare = 1e-6;
    };
    const auto lineAt = [](PmGeom* g, double f) {
        SpCoord3 p;
        dynamic_cast<PmLine*>(g)->lineData().getPointByParam(f, p);
        return p;
    };
    const auto arcAt = [](PmGeom* g, double f) {
        const SpArc3& a = dynamic_cast<PmArc*>(g)->arcData();
        SpCoord3 p;
        a.getPointByParam(SpAngle::fcoang(a.cangleS().radian() + f * a.angle()), p);
        return p;
    };
    const auto circleAt = [](PmGeom* g, double f) {
        SpCoord3 p;
        dynamic_cast<PmCircle*>(g)->circleData().getPointByParam(f * 2 * kPi, p);
        return p;
    };
    const auto ellipseAt = [](PmGeom* g, double f) {
        SpCoord3 p;
        dynamic_cast<PmEllipse*>(g)->ellipseData().getPointByParam(f * 2 * kPi, p);
        return p;
    };
    const auto ellArcAt = [](PmGeom* g, double f) {
        const SpEllArc3& a = dynamic_cast<PmEllArc*>(g)->ellarcData();
        double span = a.cangleE().radian() - a.cangleS().radian();
        if (span <= 0.0)
            span += 2 * kPi;
        SpCoord3 p;
        a.getPointByParam(SpAngle::fcoang(a.cangleS().radian() + f * span), p);
        return p;
    };
    const auto bezierAt = [](PmGeom* g, double f) {
        SpCoord3 p;
        dynamic_cast<PmBezier*>(g)->bezierData().getPointByParam(f, p);
        return p;
    };
    const SpCoord3 o(1, -2, 3), up(0, 0, 1), tilted(1, 2, 2);
    const Case cases[] = {
        {"segment", [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 4, 12)); }, lineAt, false},
        {"segment of one point", [] { return new PmLine(SpCoord3(1, 1, 1), SpCoord3(1, 1, 1)); }, lineAt, false},
        {"quarter arc", [&] { return new PmArc(o, 2, up, 0, kPi / 2); }, arcAt, false},
        {"arc over 0", [&] { return new PmArc(o, 2, tilted, 5.5, 0.7); }, arcAt, false},
        {"sliver arc", [&] { return new PmArc(o, 5, up, 1.0, 1.0 + 1e-4); }, arcAt, false},
        {"nearly whole arc", [&] { return new PmArc(o, 1, up, 0.2, 0.2 - 1e-4); }, arcAt, false},
        {"tiny arc", [&] { return new PmArc(o, 1e-3, tilted, 0, 3); }, arcAt, false},
        {"huge arc", [&] { return new PmArc(o, 1e5, up, 0.3, 0.9); }, arcAt, false},
        {"circle", [&] { return new PmCircle(o, 3, tilted); }, circleAt, true},
        {"circle, normal down", [&] { return new PmCircle(o, 3, SpCoord3(0, 0, -1)); }, circleAt, true},
        {"ellipse", [&] { return new PmEllipse(o, 3, 1, 0.4, tilted); }, ellipseAt, true},
        {"nearly flat ellipse", [&] { return new PmEllipse(o, 2, 1e-3, 0, up); }, ellipseAt, true},
        {"round ellipse", [&] { return new PmEllipse(o, 2, 2, 0, up); }, ellipseAt, true},
        {"ellipse, normal down", [&] { return new PmEllipse(o, 3, 1, 2.0, SpCoord3(0, 0, -1)); }, ellipseAt, true},
        {"ellipse, radii swapped", [&] { return new PmEllipse(o, 1, 3, 0.4, tilted); }, ellipseAt, true},
        {"elliptic arc", [&] { return new PmEllArc(o, 3, 1, 0.4, tilted, 0.3, 2.5); }, ellArcAt, false},
        {"elliptic arc over 0", [&] { return new PmEllArc(o, 3, 1, 0, up, 5.0, 1.0); }, ellArcAt, false},
        {"Bezier curve",
         [] {
             return bezier({0, 0, 0, 1, 2, 0, 2, -2, 1, 3, 0, 0}, {0, 1}, 0);
         },
         bezierAt, false, false},
        {"Bezier cusp",
         [] {
             return bezier({0, 0, 0, 3, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 1}, 0);
         },
         bezierAt, false, false},
        {"Bezier out and back",
         [] {
             return bezier({0, 0, 0, 4, 0, 0, -2, 0, 0, 1, 0, 0}, {0, 1}, 0);
         },
         bezierAt, false, false, 1e-4},
        {"Bezier with a segment of one point",
         [] {
             return bezier({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}, {0, 0.5, 1}, 0);
         },
         bezierAt, false, false},
        {"Bezier of one point",
         [] {
             return bezier({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 1}, 0);
         },
         bezierAt, false, false},
    };
    constexpr int kSteps = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmGeom* g = held(c.make());
        std::vector<SpCoord3> walk(kSteps + 1);
        std::vector<double> along(kSteps + 1, 0.0);
        for (int i = 0; i <= kSteps; ++i) {
            walk[i] = c.at(g, static_cast<double>(i) / kSteps);
            if (i > 0)
                along[i] = along[i - 1] + walk[i].distance(walk[i - 1]);
        }
        const double total = along[kSteps];
        const double scale = 1.0 + total;
        EXPECT_NEAR(g->length(), total, c.lengthShare * scale);

        // The point of the walk at arc length d, between its two samples.
        const auto walkAt = [&](double d) {
            const auto it = std::lower_bound(along.begin(), along.end(), d);
            const auto i = std::clamp<std::ptrdiff_t>(it - along.begin(), 1, kSteps);
            const double piece = along[i] - along[i - 1];
            const double f = piece > 0.0 ? (d - along[i - 1]) / piece : 0.0;
            return walk[i - 1] + (walk[i] - walk[i - 1]) * f;
        };
        for (const double fraction : {0.0, 0.3, 0.5, 1.0}) {
            const double d = fraction * g->length();
            for (const int fromStart : {1, 0}) {
                if (c.closed && fromStart == 0)
                    continue;
                SpCoord3 p(1e9, 1e9, 1e9);
                g->getPointByDistance(d, p, fromStart);
                const SpCoord3 expected = walkAt(fromStart != 0 ? d : total - d);
                EXPECT_LT(p.distance(expected), 10 * c.lengthShare * scale) << "d " << d << " from start " << fromStart;
            }
        }

        SpBox box;
        ASSERT_EQ(g->getBoundary(box), 0);
        // Conic boxes are kept in single precision: a bound may stand half a float step inside.
        SpBox spanned(walk[0], walk[0]);
        double outside = 0.0, largest = 0.0;
        for (const SpCoord3& p : walk) {
            largest = std::max({largest, std::fabs(p.xcd()), std::fabs(p.ycd()), std::fabs(p.zcd())});
            spanned.marge(p);
            const double v[3] = {p.xcd(), p.ycd(), p.zcd()};
            const double lo[3] = {box.xmin(), box.ymin(), box.zmin()}, hi[3] = {box.xmax(), box.ymax(), box.zmax()};
            for (int k = 0; k < 3; ++k)
                outside = std::max({outside, lo[k] - v[k], v[k] - hi[k]});
        }
        EXPECT_LE(outside, largest * 0x1p-24 + 1e-12);
        // Between samples the curve bulges out by at most the sag of one step.
        const double sag = 1e-6 * scale;
        if (c.tightBox) {
            EXPECT_EQ(box.equ(spanned, sag), 1) << "box " << box.lo.xcd() << ' ' << box.lo.ycd() << ' ' << box.lo.zcd()
                                                << " .. " << box.hi.xcd() << ' ' << box.hi.ycd() << ' ' << box.hi.zcd();
        }

        if (total > 0.0) {
            SpCoord3 on = walk[kSteps / 3];
            EXPECT_EQ(g->isOnEntity(on), 1);
        }

        // A closed curve's seam is where its frame puts it, so only an open one swaps its ends.
        const SpCoord3 start = g->startP(), end = g->endP();
        g->reverseGeom();
        if (!c.closed) {
            EXPECT_LT(g->startP().distance(end), 1e-9 * scale);
            EXPECT_LT(g->endP().distance(start), 1e-9 * scale);
        }
        EXPECT_NEAR(g->length(), total, c.lengthShare * scale);
        g->unref();
    }
}

// Splitting keeps the curve: the pieces run end to end from the start to the end and their
// lengths add up to the whole, with the splits at an end, repeated, or on a segment of one
// point (whose pieces have no length and are dropped).
TEST(CurveEntities, PiecesOfASplitAddUpToTheCurve)
{
    struct Case {
        const char* name;
        std::function<PmGeom*()> make;
        std::vector<double> at;
    };
    const SpCoord3 o(1, -2, 3), up(0, 0, 1), tilted(1, 2, 2);
    const Case cases[] = {
        {"segment, inside", [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 4, 12)); }, {0.25, 0.5}},
        {"segment, at the ends", [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 4, 12)); }, {0.0, 1.0}},
        {"segment, repeated", [] { return new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 4, 12)); }, {0.5, 0.5}},
        {"segment of one point", [] { return new PmLine(SpCoord3(1, 1, 1), SpCoord3(1, 1, 1)); }, {0.5}},
        {"arc", [&] { return new PmArc(o, 2, tilted, 0.5, 2.5); }, {1.0, 2.0}},
        {"arc over 0", [&] { return new PmArc(o, 2, up, 5.5, 0.7); }, {0.2, 6.0}},
        {"arc, at its ends", [&] { return new PmArc(o, 2, up, 0.5, 2.5); }, {0.5, 2.5}},
        {"arc, repeated", [&] { return new PmArc(o, 2, up, 0.5, 2.5); }, {1.5, 1.5}},
        {"circle", [&] { return new PmCircle(o, 3, tilted); }, {1.0, 4.0}},
        {"circle at its seam and across", [&] { return new PmCircle(o, 3, up); }, {0.0, kPi}},
        {"ellipse", [&] { return new PmEllipse(o, 3, 1, 0.4, tilted); }, {0.5, 3.0}},
        {"elliptic arc over 0", [&] { return new PmEllArc(o, 3, 1, 0, up, 5.0, 1.0); }, {5.5, 0.5}},
    };
    struct Piece {
        SpCoord3 start, end;
        double length;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmGeom* g = held(c.make());
        SpArrayD params;
        params.resize(static_cast<int>(c.at.size()));
        for (int i = 0; i < params.arraySize(); ++i)
            params[i] = c.at[static_cast<std::size_t>(i)];
        const double total = g->length();
        const SpCoord3 start = g->startP(), end = g->endP();
        const auto pieces = kqtest::mapList<PmGeom, Piece>(g->divideByparam(params), [](PmGeom* piece) {
            return Piece{piece->startP(), piece->endP(), piece->length()};
        });
        double sum = 0.0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            sum += pieces[i].length;
            if (i > 0) {
                EXPECT_LT(pieces[i].start.distance(pieces[i - 1].end), 1e-9) << "piece " << i;
            }
        }
        EXPECT_NEAR(sum, total, 1e-9 * (1 + total));
        if (total > 0.0) {
            ASSERT_FALSE(pieces.empty());
            // A closed curve starts its pieces at the first split; an open one at its start.
            if (start.distance(end) > 1e-9) {
                EXPECT_LT(pieces.front().start.distance(start), 1e-9);
                EXPECT_LT(pieces.back().end.distance(end), 1e-9);
            } else {
                EXPECT_LT(pieces.front().start.distance(pieces.back().end), 1e-9);
            }
        }
        g->unref();
    }
    // One cut opens no circle: the arc from an angle round to itself is no arc.
    PmCircle* circle = held(new PmCircle(o, 3, up));
    SpArrayD one = kqtest::doubles({1.0});
    const auto lengths =
        kqtest::mapList<PmGeom, double>(circle->divideByparam(one), [](PmGeom* piece) { return piece->length(); });
    EXPECT_TRUE(lengths.empty());
    circle->unref();
}

} // namespace
