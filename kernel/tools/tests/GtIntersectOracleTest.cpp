// The intersection tool against the outside modeller on random pairs (fixed seed): crossings
// of curves in one plane, nearest approaches of curves apart in space, and lines through a
// bicubic patch. Crossings must lie on both curves and match the modeller's in number; nearest
// distances and points agree within 1e-7.
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpEllipse3.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Largest gap allowed between the tool's points or distances and the modeller's. The looser limits
// below (1e-6, 1e-5) only sort or match points, or compare parameters.
constexpr double kAgree = 1e-7;
constexpr int kPairs = 25;

gp_Pnt pnt(const SpCoord3& p)
{
    return gp_Pnt(p.xcd(), p.ycd(), p.zcd());
}

/// An entity with the modeller's form of the same curve.
struct Curve {
    PmGeom* entity = nullptr;
    Handle(Geom_Curve) occt;
    double first = 0.0, last = 0.0; // the modeller's range searched
    bool ends = false;              // a curve piece with ends (not a line or closed conic)
};

// Builds each curve twice from the same numbers, as an entity and as a modeller curve, and
// compares the tool's answer on the first with the modeller's on the second. gtest makes a new
// fixture for each test, so every test starts from the same seed whatever ran before it.
class Pairs : public ::testing::Test {
protected:
    ~Pairs() override
    {
        for (PmGeom* g : made)
            g->unref();
    }

    // Each call advances rng, so adding, removing or reordering a draw changes all later pairs of
    // that test.
    double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    SpCoord3 point(double r, double z) { return SpCoord3(uni(-r, r), uni(-r, r), z); }
    // Drawn in a cube and then scaled to length one, so directions towards the cube's corners come
    // up somewhat more often.
    SpCoord3 unitNormal()
    {
        SpCoord3 n(uni(-1, 1), uni(-1, 1), uni(-1, 1));
        n.unit();
        return n;
    }

    // A line searched far beyond its ends (the tool's lines are infinite).
    Curve line(const SpCoord3& a, const SpCoord3& b)
    {
        // gp_Dir scales the direction to length one, so the modeller's parameter is a length
        // measured from a, while the tool's is a fraction of the way from a to b. The range below
        // is therefore in length units. The points a and b must differ, or gp_Dir raises an error.
        Curve c{keep(new PmLine(a, b)),
                new Geom_Line(pnt(a), gp_Dir(b.xcd() - a.xcd(), b.ycd() - a.ycd(), b.zcd() - a.zcd()))};
        c.first = -1e4;
        c.last = 1e4;
        return c;
    }
    Curve circle(const SpCoord3& o, double r, const SpCoord3& n)
    {
        // gp_Ax2 picks its own zero direction from the normal, so angles on the two circles need
        // not agree. Only points and distances can be compared.
        Curve c{keep(new PmCircle(o, r, n)), new Geom_Circle(gp_Ax2(pnt(o), gp_Dir(n.xcd(), n.ycd(), n.zcd())), r)};
        c.last = 2 * M_PI;
        return c;
    }
    // The modeller refuses an ellipse whose long radius is below its short one, so callers must
    // keep rl >= rs.
    Curve ellipse(const SpCoord3& o, double rl, double rs, double rot, const SpCoord3& n)
    {
        auto* e = new PmEllipse(o, rl, rs, rot, n);
        keep(e);
        // The long axis from the entity's own frame.
        SpCoord3 at0;
        e->ellipseData().getPointByParam(0.0, at0);
        // Parameter 0 lies at the tip of the long axis, so this vector already contains the turn
        // by rot. The modeller's ellipse gets the same turn without restating how rot is measured.
        const SpCoord3 x = at0 - o;
        const gp_Ax2 frame(pnt(o), gp_Dir(n.xcd(), n.ycd(), n.zcd()), gp_Dir(x.xcd(), x.ycd(), x.zcd()));
        Curve c{e, new Geom_Ellipse(frame, rl, rs)};
        c.last = 2 * M_PI;
        return c;
    }
    Curve bezier(const std::vector<SpCoord3>& pts)
    {
        // The modeller's arrays count from 1, the vector from 0. The degree is the number of
        // points less one, so four points give a cubic and three a quadratic.
        TColgp_Array1OfPnt poles(1, static_cast<int>(pts.size()));
        for (int i = 0; i < static_cast<int>(pts.size()); ++i)
            poles.SetValue(i + 1, pnt(pts[i]));
        Curve c{keep(new PmBezier(curveOf(static_cast<int>(pts.size()), pts))), new Geom_BezierCurve(poles)};
        c.last = 1.0;
        c.ends = true;
        return c;
    }

    /// Crossings (curves in one plane): each lies on both curves and their number matches the
    /// modeller's distinct zero-distance extrema.
    void expectCrossings(const char* pair, const Curve& a, const Curve& b)
    {
        SCOPED_TRACE(pair);
        auto* tool = held(new GtIntersect(a.entity, b.entity, 0));
        // Extrema include the largest and other stationary distances as well as the smallest, so
        // the loop keeps only those with a distance near zero.
        GeomAPI_ExtremaCurveCurve ex(a.occt, b.occt, a.first, a.last, b.first, b.last);
        std::vector<gp_Pnt> zero;
        for (int i = 1; i <= ex.NbExtrema(); ++i) {
            if (ex.Distance(i) > 1e-6)
                continue;
            gp_Pnt p, q;
            ex.Points(i, p, q);
            bool seen = false;
            // One crossing may be listed more than once: the parameters 0 and 2 pi of a closed
            // curve, for example, are the same point. Points closer than 1e-5 count as one, or the
            // comparison of numbers would fail.
            for (const gp_Pnt& z : zero)
                seen |= z.Distance(p) < 1e-5;
            if (!seen)
                zero.push_back(p);
        }
        EXPECT_EQ(tool->numOfCorssPoint(), static_cast<int>(zero.size()));
        for (int i = 0; i < tool->numOfCorssPoint(); ++i) {
            const gp_Pnt p = pnt(tool->crossPoint(i));
            GeomAPI_ProjectPointOnCurve onA(p, a.occt, a.first, a.last);
            GeomAPI_ProjectPointOnCurve onB(p, b.occt, b.first, b.last);
            // Without a perpendicular foot in the range there is no lowest distance to ask for, so
            // the count is checked first.
            ASSERT_GT(onA.NbPoints(), 0);
            ASSERT_GT(onB.NbPoints(), 0);
            EXPECT_LT(onA.LowerDistance(), kAgree);
            EXPECT_LT(onB.LowerDistance(), kAgree);
        }
        tool->unref();
    }

    /// Crossings of a curve and a line in the plane z = 0: the curve's crossings with the
    /// upright plane through the line.
    void expectLineCrossings(const Curve& curve, const SpCoord3& a, const SpCoord3& b)
    {
        SCOPED_TRACE("curve and line");
        auto* l = held(new PmLine(a, b));
        auto* tool = held(new GtIntersect(curve.entity, l, 0));
        // The line's direction turned by a quarter in z = 0: from (0, 0) to (2, 1) it gives (-1,
        // 2, 0), which is square to (2, 1, 0). With no z part the plane stands upright, and it
        // meets z = 0 exactly in the line.
        const gp_Dir across(-(b.ycd() - a.ycd()), b.xcd() - a.xcd(), 0.0);
        GeomAPI_IntCS ics(curve.occt, new Geom_Plane(pnt(a), across));
        ASSERT_TRUE(ics.IsDone());
        EXPECT_EQ(tool->numOfCorssPoint(), ics.NbPoints());
        for (int i = 0; i < tool->numOfCorssPoint(); ++i) {
            // The two sides may list the crossings in different orders, so each is compared with
            // its nearest counterpart.
            double best = 1e300;
            for (int j = 1; j <= ics.NbPoints(); ++j)
                best = std::min(best, pnt(tool->crossPoint(i)).Distance(ics.Point(j)));
            EXPECT_LT(best, kAgree);
        }
        tool->unref();
        l->unref();
    }

    /// Nearest approach of curves apart: distance and the nearest points.
    void expectNearest(const char* pair, const Curve& a, const Curve& b)
    {
        SCOPED_TRACE(pair);
        auto* tool = held(new GtIntersect(a.entity, b.entity, 0));
        GeomAPI_ExtremaCurveCurve ex(a.occt, b.occt, a.first, a.last, b.first, b.last);
        // The modeller's extrema are stationary points only: the ends of a curve piece count too.
        double lowest = ex.NbExtrema() > 0 ? ex.LowerDistance() : 1e300;
        // Walks over pointers so that the address tells which curve is at hand and which is the
        // other one.
        for (const Curve* c : {&a, &b}) {
            if (!c->ends)
                continue;
            const Curve& other = c == &a ? b : a;
            for (double t : {c->first, c->last}) {
                // Drops the end onto the other curve. Where no perpendicular foot exists, the end
                // adds nothing to the minimum.
                GeomAPI_ProjectPointOnCurve foot(c->occt->Value(t), other.occt, other.first, other.last);
                if (foot.NbPoints() > 0)
                    lowest = std::min(lowest, foot.LowerDistance());
            }
        }
        EXPECT_EQ(tool->numOfCorssPoint(), 0);
        ASSERT_GE(tool->numOfNearPoint(), 1);
        EXPECT_NEAR(tool->dist_of_Ent(), lowest, kAgree);
        // Entries with the same index on the two sides form a pair, so their separation must equal
        // the reported distance.
        EXPECT_NEAR(tool->nearPoint_EntF(0).distance(tool->nearPoint_EntS(0)), lowest, kAgree);
        tool->unref();
    }

    // Takes a reference and records the entity for release by the destructor. The plain pointer
    // returned stays valid until the test ends, through all rounds.
    PmGeom* keep(PmGeom* g)
    {
        made.push_back(held(g));
        return g;
    }

    std::mt19937 rng{20261218};
    std::vector<PmGeom*> made;
};

const SpCoord3 kZ(0, 0, 1);

TEST_F(Pairs, CrossingsInOnePlane)
{
    for (int k = 0; k < kPairs; ++k) {
        const Curve l = line(point(6, 0), point(6, 0));
        const Curve c = circle(point(2, 0), uni(2, 5), kZ);
        // The ranges of the two radii do not overlap, so the first is always the long one.
        const Curve e = ellipse(point(2, 0), uni(4, 6), uni(1, 3), uni(0, 3), kZ);
        const Curve o = circle(point(3, 0), uni(2, 5), kZ);
        const Curve b = bezier({point(8, 0), point(8, 0), point(8, 0), point(8, 0)});
        SCOPED_TRACE(k);
        expectCrossings("lc", l, c);
        expectCrossings("le", l, e);
        expectCrossings("co", c, o);
        expectCrossings("ec", e, c);
        // Draws a fresh line instead of l, and counts by plane cut, not by extrema.
        expectLineCrossings(b, point(6, 0), point(6, 0));
        expectCrossings("bc", b, c);
    }
}

TEST_F(Pairs, NearestApproachesApart)
{
    for (int k = 0; k < kPairs; ++k) {
        // Each end draws its own height, so the line slants, and being infinite it leaves the band
        // 6 to 9. The pairs stay apart because random curves in space hardly ever meet.
        const Curve l = line(SpCoord3(uni(-5, 5), uni(-5, 5), uni(6, 9)), SpCoord3(uni(-5, 5), uni(-5, 5), uni(6, 9)));
        const Curve m = line(point(5, uni(-9, -6)), point(5, uni(-9, -6)));
        const Curve c = circle(point(2, 0), uni(1, 4), unitNormal());
        const Curve e = ellipse(point(2, 0), uni(3, 4), uni(1, 2), uni(0, 3), unitNormal());
        const Curve b = bezier({point(4, 12), point(4, 14), point(4, 13)});
        SCOPED_TRACE(k);
        expectNearest("lm", l, m);
        expectNearest("lc", l, c);
        expectNearest("me", m, e);
        // The only pair with a curve that has ends, so the only one where they enter the minimum.
        expectNearest("bm", b, m);
    }
}

TEST_F(Pairs, LinesThroughABicubicPatch)
{
    // A wavy patch over [0, 9] x [0, 9]; the same control points for the modeller.
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    std::vector<double> xyz;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Evenly spaced x and y make the patch a height over the square with x = 9u and y =
            // 9w: u = 1/3 gives x = 3. The heights stay within -2 to 2, since a Bezier patch never
            // leaves the hull of its control points.
            const SpCoord3 p(3.0 * i, 3.0 * j, uni(-2, 2));
            poles.SetValue(i + 1, j + 1, pnt(p));
            xyz.insert(xyz.end(), {p.xcd(), p.ycd(), p.zcd()});
        }
    }
    const double knots[] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch patch;
    ASSERT_EQ(patch.initialize(type, navel, 4, 4, xyz.data(), 1, 1, knots, knots), 0);
    auto* surface = held(new PmBezPatch(patch));
    Handle(Geom_BezierSurface) occt = new Geom_BezierSurface(poles);
    for (int k = 0; k < kPairs; ++k) {
        // The line starts below the patch and ends above it, with x and y between 1 and 8 on the
        // way, so it crosses at least once and inside the patch's edges.
        const SpCoord3 a(uni(1, 8), uni(1, 8), -5), b(uni(1, 8), uni(1, 8), 5);
        auto* l = held(new PmLine(a, b));
        auto* tool = held(new GtIntersect(l, surface, 0));
        // The z part 10 is the rise from -5 to 5.
        GeomAPI_IntCS ics(new Geom_Line(pnt(a), gp_Dir(b.xcd() - a.xcd(), b.ycd() - a.ycd(), 10)), occt);
        ASSERT_TRUE(ics.IsDone());
        SCOPED_TRACE(k);
        ASSERT_EQ(tool->numOfCorssPoint(), ics.NbPoints());
        for (int i = 0; i < tool->numOfCorssPoint(); ++i) {
            double best = 1e9;
            for (int j = 1; j <= ics.NbPoints(); ++j)
                best = std::min(best, pnt(tool->crossPoint(i)).Distance(ics.Point(j)));
            EXPECT_LT(best, kAgree);
            // (u, w) on the surface side, the line parameter on the line side.
            double u = 0, w = 0, t = 0;
            for (int j = 1; j <= ics.NbPoints(); ++j) {
                // Finds the modeller's entry for this crossing to read its u and w. Its t is a
                // length along the line, so it is not compared with the tool's fraction.
                if (pnt(tool->crossPoint(i)).Distance(ics.Point(j)) < 1e-5)
                    ics.Parameters(j, u, w, t);
            }
            // A surface side stores two parameters per crossing, at 2i and 2i + 1, while the line
            // side stores one at i.
            EXPECT_NEAR(tool->param_of_cross_EntS(2 * i), u, 1e-6);
            EXPECT_NEAR(tool->param_of_cross_EntS(2 * i + 1), w, 1e-6);
            EXPECT_LT(tool->crossPoint(i).distance(a + (b - a) * tool->param_of_cross_EntF(i)), 1e-6);
        }
        tool->unref();
        l->unref();
    }
    surface->unref();
}

} // namespace
