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

namespace {

// The ellipse a moved ellipse or arc describes, read back from its own points: centre, unit
// long and short axis (the points at polar angles 0 and pi/2) and the radii.
struct EllipseFrame {
    SpCoord3 origin, u, v, normal;
    double rl = 0.0, rs = 0.0;

    template <class Curve>
    explicit EllipseFrame(const Curve& c) :
        origin(c.corigin()), normal(c.cnormal()), rl(c.cradiusLong()), rs(c.cradiusShort())
    {
        SpCoord3 p0, p1;
        c.getPointByParam(0.0, p0);
        c.getPointByParam(kPi / 2, p1);
        u = p0 - origin;
        v = p1 - origin;
        u.unit();
        v.unit();
        normal.unit();
    }
    /// How far q lies off the ellipse, relative to the long radius (in the plane and across it).
    double offRelative(const SpCoord3& q) const
    {
        const SpCoord3 d = q - origin;
        const double a = d.scalarProduct(u) / rl, b = d.scalarProduct(v) / rs;
        return std::max(std::fabs(std::sqrt(a * a + b * b) - 1.0) * rs / rl, std::fabs(d.scalarProduct(normal)) / rl);
    }
    /// The polar angle of q from the long axis, in [0, 2 pi).
    double polar(const SpCoord3& q) const
    {
        const SpCoord3 d = q - origin;
        const double a = std::atan2(d.scalarProduct(v), d.scalarProduct(u));
        return a < 0.0 ? a + 2 * kPi : a;
    }
};

// How far the polar angle a lies outside the arc from s to e (counter-clockwise, through 0 when
// e is below s), in radians; 0 inside.
double outsideArc(double s, double e, double a)
{
    const double sweep = e > s ? e - s : e - s + 2 * kPi;
    double along = a - s;
    while (along < 0.0)
        along += 2 * kPi;
    while (along >= 2 * kPi)
        along -= 2 * kPi;
    if (along <= sweep)
        return 0.0;
    return std::min(along - sweep, 2 * kPi - along);
}

// Small turns about the normal, mirrors and reversals that leave the long axis just off the new
// frame's x axis (or just off its opposite), and a mirror across a slanted line: every moved
// point of the original lies on the result, an arc's range covers them, and its end points are
// the moved end points. Long axes near the frame's own were once snapped onto it when the
// cosine of the angle between them came within 1e-6 of 1, which turned them by up to 1.4e-3 rad;
// a mirrored ellipse once lost the sign of the angle to its mirrored x axis.
TEST(SpEllArc3, SmallTurnsMirrorsAndReversalsKeepEveryPoint)
{
    enum class Move { Turn, MirrorAcross, MirrorAlong, MirrorSlanted, Reverse };
    const struct {
        const char* name;
        Move move;
        bool swapsEnds;
    } moves[] = {{"turn about the normal", Move::Turn, false},
                 {"mirror in its own plane", Move::MirrorAcross, true},
                 {"mirror across the frame's x axis", Move::MirrorAlong, true},
                 {"mirror across a slanted line", Move::MirrorSlanted, true},
                 {"reverse", Move::Reverse, true}};
    const double offsets[] = {1e-7, -1e-7, 1e-5, -1e-5, 1e-4, -1e-4, 1e-3, -1e-3, 1e-2, -1e-2};
    const struct {
        double s, e;
    } ranges[] = {{0.3, 2.2}, {5.5, 0.8}};
    const SpCoord3 origin(1, -2, 3);
    const double rl = 10.0, rs = 4.0;
    for (SpCoord3 normal : {SpCoord3(0, 0, 1), SpCoord3(1, 0, 0), SpCoord3(1, 2, 2)}) {
        normal.unit();
        SpCoord3 frameX;
        SpAngle::getXaxisFromNormalVector(normal, frameX);
        for (const auto& mv : moves) {
            for (double offset : offsets) {
                SCOPED_TRACE(testing::Message() << mv.name << ", offset " << offset << ", normal " << normal.xcd()
                                                << " " << normal.ycd() << " " << normal.zcd());
                // A turn puts an axis-aligned ellipse just off the axis; the others start there.
                const double rotation = mv.move == Move::Turn ? 0.0 : offset;
                SpMat44 m;
                switch (mv.move) {
                case Move::Turn:
                    m.createRotateMatrix(origin, normal, SpAngle(offset, 0));
                    break;
                case Move::MirrorAcross:
                    m.createMirrorMatrix(origin, normal);
                    break;
                case Move::MirrorAlong:
                    m.createMirrorMatrix(origin, frameX);
                    break;
                case Move::MirrorSlanted:
                    m.createMirrorMatrix(origin, frameX * std::cos(0.3) +
                                                     SpCoord3::vectorProduct(normal, frameX) * std::sin(0.3));
                    break;
                case Move::Reverse:
                    break;
                }
                auto moved = [&](SpCoord3 p) {
                    if (mv.move != Move::Reverse)
                        m.affineConvertPointVector(p);
                    return p;
                };
                auto apply = [&](auto& curve) {
                    switch (mv.move) {
                    case Move::Turn:
                        curve.affineConvert(&m);
                        break;
                    case Move::MirrorAcross:
                    case Move::MirrorAlong:
                    case Move::MirrorSlanted:
                        curve.transformMirror(&m);
                        break;
                    case Move::Reverse:
                        curve.reverseDirection();
                        break;
                    }
                };
                constexpr int kSamples = 720;

                const SpEllipse3 ellipse(origin, rl, rs, rotation, normal);
                SpEllipse3 ellipseAfter(ellipse);
                apply(ellipseAfter);
                const EllipseFrame wholeFrame(ellipseAfter);
                double worst = 0.0;
                for (int i = 0; i < kSamples; ++i) {
                    SpCoord3 p;
                    ellipse.getPointByParam(2 * kPi * i / kSamples, p);
                    worst = std::max(worst, wholeFrame.offRelative(moved(p)));
                }
                EXPECT_LT(worst, 1e-9) << "ellipse";

                for (const auto& range : ranges) {
                    const SpEllArc3 arc(origin, rl, rs, rotation, normal, range.s, range.e);
                    SpEllArc3 arcAfter(arc);
                    apply(arcAfter);
                    const EllipseFrame frame(arcAfter);
                    const double sweep = range.e > range.s ? range.e - range.s : range.e - range.s + 2 * kPi;
                    double off = 0.0, outside = 0.0;
                    for (int i = 0; i <= kSamples; ++i) {
                        SpCoord3 p;
                        arc.getPointByParam(range.s + sweep * i / kSamples, p);
                        const SpCoord3 q = moved(p);
                        off = std::max(off, frame.offRelative(q));
                        outside = std::max(outside, outsideArc(arcAfter.cangleS().radian(), arcAfter.cangleE().radian(),
                                                               frame.polar(q)));
                    }
                    EXPECT_LT(off, 1e-9) << "arc " << range.s;
                    EXPECT_LT(outside, 1e-9) << "arc " << range.s;
                    SpCoord3 s0, e0, s1, e1;
                    arc.getEdgePoints(s0, e0);
                    arcAfter.getEdgePoints(s1, e1);
                    const SpCoord3 wantS = moved(mv.swapsEnds ? e0 : s0), wantE = moved(mv.swapsEnds ? s0 : e0);
                    EXPECT_LT(s1.distance(wantS), 1e-9 * rl) << "arc " << range.s << " start";
                    EXPECT_LT(e1.distance(wantE), 1e-9 * rl) << "arc " << range.s << " end";
                }
            }
        }
    }
}

// An ellipse along its frame's x axis stays exactly along the new frame's x axis (or exactly
// opposite) through a whole turn about a far axis, a mirror in its own plane and a reversal:
// the rounding of the moved points does not leave a rotation of some 1e-14 rad behind.
TEST(SpEllipse3, AxisAlignedMovesKeepAnExactRotation)
{
    const SpCoord3 origin(1000, -2000, 3000);
    for (SpCoord3 normal : {SpCoord3(0, 0, 1), SpCoord3(1, 0, 0), SpCoord3(1, 2, 2)}) {
        normal.unit();
        SCOPED_TRACE(testing::Message() << normal.xcd() << " " << normal.ycd() << " " << normal.zcd());
        const SpEllipse3 ellipse(origin, 10, 4, 0.0, normal);
        SpMat44 turn, mirror;
        turn.createRotateMatrix(SpCoord3(0, 0, 0), normal, SpAngle(2 * kPi - 1e-15, 0));
        mirror.createMirrorMatrix(origin, normal);
        SpEllipse3 turned(ellipse), mirrored(ellipse), reversed(ellipse);
        turned.affineConvert(&turn);
        mirrored.transformMirror(&mirror);
        reversed.reverseDirection();
        SpEllArc3 arc(ellipse, 0.3, 2.2);
        arc.transformMirror(&mirror);
        for (double rotation :
             {turned.cself().radian(), mirrored.cself().radian(), reversed.cself().radian(), arc.cself().radian()})
            EXPECT_TRUE(rotation == 0.0 || rotation == kPi) << rotation; // EXACT
    }
}

} // namespace
