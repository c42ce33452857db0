// Ellipses and elliptic arcs: points by polar angle, checks, three-point construction,
// reversal, lengths and points by distance against the outside modeller, cubic forms.
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"

#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;

void expectAt(const SpCoord3& p, double x, double y, double z, double tol)
{
    EXPECT_NEAR(p.distance(SpCoord3(x, y, z)), 0.0, tol) << "(" << p.xcd() << ", " << p.ycd() << ", " << p.zcd() << ")";
}

TEST(SpEllipse3, PointsByPolarAngle)
{
    const SpEllipse3 e(SpCoord3(0, 0, 0), 2, 1, 0, SpCoord3(0, 0, 1));
    struct Case {
        double rotation, phi, x, y;
    } cases[] = {
        {0, kPi / 2, 0, 1}, {0, kPi / 4, 2 / std::sqrt(5.0), 2 / std::sqrt(5.0)}, {0, kPi, -2, 0}, {kPi / 2, 0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.phi);
        const SpEllipse3 turned(SpCoord3(0, 0, 0), 2, 1, c.rotation, SpCoord3(0, 0, 1));
        SpCoord3 p;
        turned.getPointByParam(c.phi, p);
        expectAt(p, c.x, c.y, 0, 1e-12);
    }
    EXPECT_NEAR(SpEllipse3(SpCoord3(), 2, 1, 1, SpCoord3(0, 0, 1)).angleE(), 1 + 2 * kPi, 1e-15);
}

TEST(SpEllipse3, ChecksAndThreePoints)
{
    EXPECT_EQ(SpEllipse3(SpCoord3(0, 0, 0), 2, 4.9e-7, 0, SpCoord3(0, 0, 1)).checkEllipse(), -3);
    EXPECT_EQ(SpEllipse3(SpCoord3(1e6, 0, 0), 2, 1, 0, SpCoord3(0, 0, 1)).checkEllipse(), 0);
    EXPECT_EQ(SpEllipse3(SpCoord3(1.1e6, 0, 0), 2, 1, 0, SpCoord3(0, 0, 1)).checkEllipse(), -2);
    EXPECT_EQ(SpEllArc3(SpCoord3(), 2, 1, 0, SpCoord3(0, 0, 1), 1, 1 + 5e-7).checkEllArc(), -1);

    SpEllipse3 e;
    EXPECT_EQ(SpEllipse3::ellipse3p(SpCoord3(0, 0, 0), SpCoord3(0, 1, 0), SpCoord3(2, 0, 0), e), 0);
    EXPECT_EQ(e.cradiusLong(), 2.0);
    EXPECT_EQ(e.cradiusShort(), 1.0);
    EXPECT_NEAR(e.cself().radian(), kPi / 2, 1e-15);

    // An arc copy derives its x axis again; an ellipse copy keeps it.
    SpEllipse3 el(SpCoord3(), 2, 1, 0, SpCoord3(0, 0, 1));
    el.setXaxis(0, 1, 0);
    EXPECT_EQ(SpEllipse3(el).cxaxis().ycd(), 1.0);
    SpEllArc3 arc(SpCoord3(), 2, 1, 0, SpCoord3(0, 0, 1), 0.5, 2);
    arc.setXaxis(0, 1, 0);
    EXPECT_EQ(SpEllArc3(arc).cxaxis().ycd(), 0.0);
}

TEST(SpEllArc3, ReverseTwiceAndDistances)
{
    SpEllArc3 arc(SpCoord3(1, 2, 3), 3, 1.5, 0.7, SpCoord3(0.2, -0.3, 1), 0.4, 2.5);
    SpCoord3 s0, e0;
    arc.getEdgePoints(s0, e0);
    SpEllArc3 back(arc);
    back.reverseDirection();
    SpCoord3 s1, e1;
    back.getEdgePoints(s1, e1);
    expectAt(s1, e0.xcd(), e0.ycd(), e0.zcd(), 1e-9); // same points run the other way
    expectAt(e1, s0.xcd(), s0.ycd(), s0.zcd(), 1e-9);
    back.reverseDirection();
    EXPECT_EQ(back == arc, 1);

    SpCoord3 p(9, 9, 9);
    arc.getPointByDistance(0, p, 1);
    expectAt(p, s0.xcd(), s0.ycd(), s0.zcd(), 0.0);
    arc.getPointByDistance(0, p, 0);
    expectAt(p, e0.xcd(), e0.ycd(), e0.zcd(), 0.0);
    // Half way along from either end is the same point.
    SpCoord3 a, b;
    arc.getPointByDistance(arc.length() / 2, a, 1);
    arc.getPointByDistance(arc.length() / 2, b, 0);
    expectAt(a, b.xcd(), b.ycd(), b.zcd(), 1e-6);
}

// Boxes of elliptic arcs against a dense sampling of the arc: turned and tilted, nearly round,
// nearly flat, over the angle 0, the whole ellipse and a sliver of arc. The box holds every
// sample and is no larger than the sampling's spacing allows.
TEST(SpEllArc3, BoxesAgainstSampling)
{
    const struct {
        const char* name;
        double rl, rs, rotation, s, e;
    } cases[] = {
        {"turned", 5, 2, 0.6, 0.3, 2.9},          {"nearly round", 3, 3 - 1e-9, 1.0, 0.0, 4.0},
        {"nearly flat", 4, 1e-3, -0.4, 0.2, 3.5}, {"over the angle 0", 6, 1, 2.0, 5.5, 0.8},
        {"whole", 2, 1, 0.3, 0.0, 2 * kPi},       {"sliver", 5, 3, 0.0, 1.0, 1.0 + 1e-4},
    };
    for (const auto& c : cases) {
        for (const SpCoord3& normal : {SpCoord3(0, 0, 1), SpCoord3(0.3, -0.5, 0.8), SpCoord3(1, 0, 0)}) {
            SCOPED_TRACE(testing::Message() << c.name << " normal " << normal.xcd() << " " << normal.ycd());
            const SpEllArc3 arc(SpCoord3(1, -2, 3), c.rl, c.rs, c.rotation, normal, c.s, c.e);
            SpBox box;
            ASSERT_EQ(arc.boundingBox(box), 0);
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            // Sampled evenly in the eccentric angle t (x = rl cos t, y = rs sin t), whose polar
            // angle is atan2(rs sin t, rl cos t): even polar angles would leave a flat ellipse's
            // tips unsampled.
            auto eccentric = [&](double polar) { return std::atan2(c.rl * std::sin(polar), c.rs * std::cos(polar)); };
            const double t0 = eccentric(c.s);
            double sweep = eccentric(c.e) - t0;
            if (c.e - c.s >= 2 * kPi - 1e-12)
                sweep = 2 * kPi;
            else if (sweep <= 0.0)
                sweep += 2 * kPi;
            constexpr int kSamples = 20000;
            for (int i = 0; i <= kSamples; ++i) {
                const double t = t0 + sweep * i / kSamples;
                SpCoord3 q;
                arc.getPointByParam(std::atan2(c.rs * std::sin(t), c.rl * std::cos(t)), q);
                const double xyz[3] = {q.xcd(), q.ycd(), q.zcd()};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], xyz[k]);
                    hi[k] = std::max(hi[k], xyz[k]);
                }
            }
            // Two samples apart on the long radius, plus the kernel's 1e-6.
            const double slack = 2 * c.rl * sweep / kSamples + 1e-6;
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(box[k], lo[k] + 1e-6);
                EXPECT_GE(box[3 + k], hi[k] - 1e-6);
                EXPECT_GE(box[k], lo[k] - slack);
                EXPECT_LE(box[3 + k], hi[k] + slack);
            }
        }
    }
}

TEST(SpEllArc3, PointsAndLengthsAgreeWithTheOutsideModeller)
{
    std::mt19937 rng(4913);
    std::uniform_real_distribution<double> coord(-5, 5), radius(0.2, 4), angle(0, 2 * kPi);
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        double r1 = radius(rng), r2 = radius(rng);
        if (r1 < r2)
            std::swap(r1, r2);
        const SpCoord3 origin(coord(rng), coord(rng), coord(rng));
        SpCoord3 normal(coord(rng), coord(rng), coord(rng));
        normal.unit();
        const SpEllArc3 arc(origin, r1, r2, angle(rng), normal, angle(rng), angle(rng));
        // The long axis direction from the point at polar angle 0.
        SpCoord3 onAxis;
        arc.getPointByParam(0, onAxis);
        SpCoord3 u = onAxis - origin;
        u.unit();
        Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(origin.xcd(), origin.ycd(), origin.zcd()),
                                                               gp_Dir(normal.xcd(), normal.ycd(), normal.zcd()),
                                                               gp_Dir(u.xcd(), u.ycd(), u.zcd())),
                                                        r1, r2);
        auto param = [&](double phi) {
            double t = std::atan2(r1 * std::sin(phi) / r2, std::cos(phi));
            return t < 0 ? t + 2 * kPi : t;
        };
        for (double phi : {0.3, 1.9, 4.4}) {
            SpCoord3 p;
            arc.getPointByParam(phi, p);
            const gp_Pnt q = ellipse->Value(param(phi));
            expectAt(p, q.X(), q.Y(), q.Z(), 1e-9);
        }
        double t0 = param(arc.cangleS().radian()), t1 = param(arc.cangleE().radian());
        if (t1 < t0)
            t1 += 2 * kPi;
        GeomAdaptor_Curve adaptor(ellipse);
        const double expected = GCPnts_AbscissaPoint::Length(adaptor, t0, t1, 1e-12);
        EXPECT_NEAR(arc.length(), expected, 1e-9 * expected);
        const SpEllipse3 full(origin, r1, r2, arc.cself().radian(), normal);
        const double perimeter = GCPnts_AbscissaPoint::Length(adaptor, 0, 2 * kPi, 1e-12);
        EXPECT_NEAR(full.length(), perimeter, 1e-9 * perimeter);
    }
}

TEST(SpEllipse3, CubicForms)
{
    const SpEllipse3 e(SpCoord3(1, 0, 0), 3, 1, 0.5, SpCoord3(0, 0, 1));
    const SpBezier full(e, 1e-4);
    ASSERT_GT(full.getns(), 0);
    EXPECT_EQ(full.terminationType(), 1);
    for (int i = 0; i <= 40; ++i) {
        SpCoord3 p;
        full.getPointByParam(i / 40.0, p);
        // (x', y') in the ellipse's own axes lies on x'^2/9 + y'^2 = 1 within the tolerance.
        const double dx = p.xcd() - 1, dy = p.ycd();
        const double a = dx * std::cos(0.5) + dy * std::sin(0.5), b = -dx * std::sin(0.5) + dy * std::cos(0.5);
        EXPECT_NEAR(std::sqrt(a * a / 9 + b * b), 1.0, 1e-3);
    }
    const SpEllArc3 arc(e, 0.2, 1.0);
    SpBezier part(arc, 1e-4);
    ASSERT_GT(part.getns(), 0);
    EXPECT_EQ(part.terminationType(), 0);
    SpCoord3 s, want;
    part.startPoint(s);
    arc.startPoint(want);
    expectAt(s, want.xcd(), want.ycd(), want.zcd(), 1e-9);
    SpBezier kept(part);
    EXPECT_EQ(kept.convertEllipseToBezier(SpEllipse3(SpCoord3(), 3, 0, 0, SpCoord3(0, 0, 1)), 1e-4), -1);
    EXPECT_EQ(kept.equ(part), 1);
}

} // namespace

namespace {

TEST(SpEllipse3, TangentsFromTheExactForm)
{
    const SpEllipse3 e(SpCoord3(0, 0, 0), 2, 1, 0, SpCoord3(0, 0, 1));
    SpCoord3 v;
    e.tangentVector(0, v, 0);
    EXPECT_NEAR(v.distance(SpCoord3(0, 1, 0)), 0.0, 1e-9);
    e.tangentVector(kPi / 2, v, 1);
    EXPECT_NEAR(v.distance(SpCoord3(1, 0, 0)), 0.0, 1e-9);
    ASSERT_EQ(e.directionVectorOfStart(v, 0), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, -1, 0)), 0.0, 1e-9);
    ASSERT_EQ(e.directionVectorOfEnd(v, 1), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, -1, 0)), 0.0, 1e-9);
    const SpEllArc3 arc(e, kPi / 2, kPi);
    ASSERT_EQ(arc.directionVectorOfStart(v, 1), 1);
    EXPECT_NEAR(v.distance(SpCoord3(-1, 0, 0)), 0.0, 1e-9);
    ASSERT_EQ(arc.directionVectorOfEnd(v, 0), 1);
    EXPECT_NEAR(v.distance(SpCoord3(0, -1, 0)), 0.0, 1e-9);
}

} // namespace

namespace {

TEST(SpEllipse3, NearEndAndOnArc)
{
    const SpEllipse3 e(SpCoord3(0, 0, 0), 2, 1, 0.3, SpCoord3(0, 0, 1));
    SpCoord3 p;
    e.getPointByParam(1.0, p);
    EXPECT_EQ(e.isNearEndPoint(p * 1.1), 0);
    e.getPointByParam(4.0, p);
    EXPECT_EQ(e.isNearEndPoint(p * 1.1), 1);
    EXPECT_EQ(e.isNearEndPoint(SpCoord3(0, 0, 0)), 0); // at the centre
    const SpEllArc3 arc(e, 0.5, 2.0);
    EXPECT_EQ(arc.isInElarc(1.0), 1);
    EXPECT_EQ(arc.isInElarc(3.0), 0);
    EXPECT_EQ(arc.isInElarc(2.0), 1);
    const SpEllArc3 wrapped(e, 5.5, 0.5);
    EXPECT_EQ(wrapped.isInElarc(6.0), 1);
    EXPECT_EQ(wrapped.isInElarc(3.0), 0);
}

} // namespace

namespace {

TEST(SpEllArc3, MovesCarryEveryPoint)
{
    const SpEllArc3 arc(SpCoord3(1, 2, 3), 3, 1, 0.4, SpCoord3(0.3, -0.2, 1), 0.5, 2.5);
    SpMat44 turn;
    SpAngle angle;
    angle = 0.9;
    turn.createRotateMatrix(SpCoord3(1, 0, -1), SpCoord3(0, 0.6, 0.8), angle);
    SpMat44 move;
    move.createMoveMatrix(SpCoord3(5, -1, 2));
    const SpMat44 m = SpMat44::concat(turn, move);
    struct Case {
        bool scale;
        double factor;
    } cases[] = {{false, 1.0}, {true, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The radii follow a scale only when the matrix's diagonal shows it (no turn mixed in).
        SpMat44 full = m;
        if (c.scale) {
            SpMat44 s;
            s.createScaleMatrix(c.factor);
            full = SpMat44::concat(s, move);
        }
        SpEllArc3 moved(arc);
        if (c.scale) {
            moved.transformScale(&full);
        } else {
            moved.affineConvert(&full);
        }
        EXPECT_NEAR(moved.cradiusLong(), 3 * c.factor, 1e-12);
        for (double phi : {0.0, 0.7, 1.6, 2.5}) {
            SpCoord3 before, after;
            arc.getPointByParam(phi, before);
            full.affineConvertPointVector(before);
            moved.getPointByParam(phi, after);
            EXPECT_NEAR(after.distance(before), 0.0, 1e-9) << phi;
        }
    }
}

} // namespace
