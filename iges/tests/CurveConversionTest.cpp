// Curve entities and their conversion into Bezier curves: arcs, conics, copious data, lines,
// splines, B-splines and composite curves.
#include "iges/base/SgList.h"
#include "iges/convert/ConicAnalysis.h"
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCircularArc.h"
#include "iges/entities/IgCompositeCurve.h"
#include "iges/entities/IgConicArc.h"
#include "iges/entities/IgSplineCurves.h"
#include "iges/file/Directory.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace igestest;

namespace {

// Builds small IGES files, parses them and checks the Bezier curves their entities turn into,
// comparing sampled points with the exact equation and failures with their error codes. Tests on
// the CurveEntities fixture go through the parsed file; the plain tests call the geometry classes
// directly with numbers of their own. curvesOf unpacks a list into raw pointers without taking
// references, and worstOver samples those curves. Entities are picked by directory sequence, which
// runs 1, 3, 5 and so on in the order of the add calls, so the file has to be parsed before an
// entity is made.
std::vector<SgBezierCurve*> curvesOf(SgList* list)
{
    std::vector<SgBezierCurve*> out;
    if (list && list->top())
        do
            out.push_back(static_cast<SgBezierCurve*>(list->item()));
        while (list->next());
    return out;
}

// The largest |f| over `samples` points of every curve of the list.
double worstOver(SgList* list, const std::function<double(const double*)>& f, int samples = 400)
{
    // A null or empty list leaves this at 0, which would meet any bound, so the callers assert
    // that the list exists before they measure it.
    double worst = 0;
    for (SgBezierCurve* c : curvesOf(list))
        for (int i = 0; i <= samples; ++i) {
            // The loop runs to i == samples, so both ends, parameters 0 and 1, are measured too.
            double p[3];
            EXPECT_EQ(c->get_point_vectorp(static_cast<double>(i) / samples, p), 1);
            worst = std::max(worst, std::fabs(f(p)));
        }
    return worst;
}

class CurveEntities : public ::testing::Test {
protected:
    // The tolerance is a static shared by all geometry, so it is set again before each test of the
    // fixture. The 0.001 and 0.002 bounds on sampled curves below rest on it.
    void SetUp() override { SgGeometry::tolerance = 0.001; }
    // Parses a file of the given entities and makes the entity with this sequence number.
    IgEntity* make(const IgesBuilder& b, int sequence)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(parseBuilt(dir, b, file), 0);
        return IgEntity::createInstanceFromDirectorySequence(sequence);
    }
    // Members are destroyed in reverse order, so the parsed file is let go before the directory it
    // was read from.
    TempDir dir;
    Ref<SgIgesFile> file{new SgIgesFile()};
};

// Gives the centre, start and end of an arc in the plane z = 0. std::to_string writes six
// decimals, so a point such as (cos 91°, sin 91°) reaches the parser rounded to about 1e-6.
std::string arcParams(double cx, double cy, double sx, double sy, double ex, double ey)
{
    return "100,0.," + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(sx) + "," +
           std::to_string(sy) + "," + std::to_string(ex) + "," + std::to_string(ey) + ";";
}

} // namespace

// An arc is cut into equal segments of at most 90 degrees, and the middle weight of a segment is
// the cosine of half its sweep. For 91 degrees that makes two segments of 45.5 degrees with weight
// cos(22.75°), which is cos(91 * pi / 720). From (0, 1) to (1, 0) the sweep runs from 90 to 360
// degrees, hence three segments.
TEST_F(CurveEntities, ArcsBecomeExactRationalForms)
{
    struct Case {
        const char* name;
        std::string params;
        int segments;
        int termination;
        double firstMiddleWeight;
    };
    const double r2 = std::sqrt(0.5);
    const Case cases[] = {
        {"90 degrees", arcParams(0, 0, 1, 0, 0, 1), 1, 0, std::cos(M_PI / 4)},
        {"91 degrees", arcParams(0, 0, 1, 0, std::cos(91 * M_PI / 180), std::sin(91 * M_PI / 180)), 2, 0,
         std::cos(91 * M_PI / 720)},
        {"end below start sweeps across 0", arcParams(0, 0, 0, 1, 1, 0), 3, 0, r2},
        {"start on end is a full circle", arcParams(1, 1, 3, 1, 3, 1), 4, 1, r2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IgesBuilder b;
        b.add({100, 0, c.params});
        Ref<IgEntity> entity(make(b, 1));
        Ref<SgArc> arc(static_cast<IgCircularArc*>(entity.get())->getArcCurve());
        ASSERT_TRUE(arc);
        Ref<SgBezierCurve> rational(SgBezierCurve::constrcutRationalBezier(arc.get()));
        EXPECT_EQ(rational->getns(), c.segments);
        EXPECT_EQ(rational->terminationType(), c.termination);
        // Rational control points are stored as x, y, z, weight, so index 7 is the weight of the
        // first segment's second point. The margin of 1e-6 leaves room for the rounded coordinates
        // in the parameters.
        EXPECT_NEAR(rational->getcvp()[4 + 3], c.firstMiddleWeight, 1e-6);

        Ref<SgList> list(entity->getBezierCurve(nullptr, nullptr));
        ASSERT_TRUE(list);
        const double* centre = arc->getCenterPoint();
        const double radius = arc->getRadius();
        // The list holds the plain cubic form, which only approximates the circle, so the distance
        // from the centre is compared with the radius within the geometry tolerance.
        EXPECT_LT(worstOver(list.get(),
                            [&](const double* p) { return std::hypot(p[0] - centre[0], p[1] - centre[1]) - radius; }),
                  0.001);
    }
}

// Start and end differ, but the radius of 5e-7 is too small for an arc. The direct call reports
// 2003 through the static error of SgArc; the conversion reports the same code through the entity.
TEST_F(CurveEntities, DegenerateArcIsRejected)
{
    IgesBuilder b;
    b.add({100, 0, "100,0.,0.,0.,5.E-7,0.,0.,5.E-7;"});
    Ref<IgEntity> entity(make(b, 1));
    EXPECT_EQ(static_cast<IgCircularArc*>(entity.get())->getArcCurve(), nullptr);
    EXPECT_EQ(SgArc::getLastErrorStatic(), 2003);
    EXPECT_EQ(entity->getBezierCurve(nullptr, nullptr), nullptr);
    EXPECT_EQ(entity->getLastError(), 2003);
}

TEST(RationalApproximation, QuarterCircleMeetsTheTolerance)
{
    // Weight of the middle point of a 90 degree arc, cos(45°). Coordinates are stored already
    // multiplied by the weight, so the middle entry stands for the point (10, 10), where the end
    // tangents meet.
    const double w = std::sqrt(0.5);
    // Homogeneous points of the quarter circle of radius 10.
    const double points[12] = {10, 0, 0, 1, 10 * w, 10 * w, 0, w, 0, 10, 0, 1};
    const double knots[2] = {0, 1};
    Ref<SgBezierCurve> cubic(SgBezierCurve::rationalBezierToBezier(0, 3, 1, knots, points, 0.001));
    ASSERT_TRUE(cubic);
    // The usual single cubic for a quarter circle strays by about 0.027% of the radius, here
    // 0.0027, so a tolerance of 0.001 needs more than one piece.
    EXPECT_GT(cubic->getns(), 1);
    // The outer knots are compared exactly: evaluation refuses parameters outside the knot range,
    // so an end knot slightly below 1 would make the last sample fail.
    EXPECT_EQ(cubic->getknotp()[0], 0.0);
    EXPECT_EQ(cubic->getknotp()[cubic->getns()], 1.0);
    double worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        double p[3];
        ASSERT_EQ(cubic->get_point_vectorp(i / 1000.0, p), 1);
        worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - 10));
    }
    EXPECT_LT(worst, 0.001);

    // Equal weights: the cubic is exact and never split.
    const double flat[12] = {0, 0, 0, 2, 2, 2, 0, 2, 4, 0, 0, 2};
    // Divided by their weight of 2 the points are (0, 0), (1, 1) and (2, 0), an ordinary
    // quadratic. Raising its degree to three loses nothing, so even 1e-9 needs no split.
    Ref<SgBezierCurve> exact(SgBezierCurve::rationalBezierToBezier(0, 3, 1, knots, flat, 1e-9));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->getns(), 1);

    struct Bad {
        const char* name;
        double weight;
        double tolerance;
    };
    for (const Bad& bad :
         {Bad{"zero weight", 0.0, 0.001}, Bad{"negative weight", -1.0, 0.001}, Bad{"zero tolerance", w, 0.0}}) {
        SCOPED_TRACE(bad.name);
        double p[12];
        std::copy(points, points + 12, p);
        // Index 7 is the middle point's weight. The zero tolerance row puts the valid weight back,
        // so that only its tolerance is at fault.
        p[7] = bad.weight;
        EXPECT_EQ(SgBezierCurve::rationalBezierToBezier(0, 3, 1, knots, p, bad.tolerance), nullptr);
        EXPECT_EQ(SgBezierCurve::getLastErrorStatic(), 2004);
    }
    // A tolerance no segment count can meet ends without a result.
    EXPECT_EQ(SgBezierCurve::rationalBezierToBezier(0, 3, 1, knots, points, 1e-300), nullptr);
}

TEST(ConicAnalysis, KindsAxesAndFailures)
{
    // The six coefficients are those of x², xy, y², x, y and 1. Among the rows that succeed, type
    // 1 is a circular arc, 2 a full ellipse, 3 an ellipse arc, 4 a hyperbola arc and 5 a parabola
    // arc. Each cause of failure has a negative status of its own, and equal start and end points
    // mean a full turn, which a hyperbola cannot make.
    struct Case {
        const char* name;
        double k[6];
        double start[2], end[2];
        int status, type;
        double a, b, rotation;
    };
    // The radii follow from the coefficients: x² + 4y² = 4 has half axes 2 and 1, and x² + y² - 2x
    // - 3 = 0 is a circle of radius 2 about (1, 0). When the long axis lies along y the rotation
    // is pi/2. For points off the curve, the ellipse end (0, 1.00001) leaves about 8e-5 in its
    // equation and is refused, as is the parabola start, which leaves 2e-6.
    const Case cases[] = {
        {"full ellipse", {1, 0, 4, 0, 0, -4}, {2, 0}, {2, 0}, 0, 2, 2, 1, 0},
        {"full ellipse along y", {4, 0, 1, 0, 0, -4}, {0, 2}, {0, 2}, 0, 2, 2, 1, M_PI / 2},
        {"quarter of an ellipse", {1, 0, 4, 0, 0, -4}, {2, 0}, {0, 1}, 0, 3, 2, 1, 0},
        {"circular arc", {1, 0, 1, -2, 0, -3}, {3, 0}, {1, 2}, 0, 1, 2, 2, 0},
        {"imaginary ellipse", {1, 0, 1, 0, 0, 1}, {1, 0}, {0, 1}, -90, 0, 0, 0, 0},
        {"straight line", {0, 0, 0, 1, 1, 0}, {1, -1}, {-1, 1}, -20, 0, 0, 0, 0},
        {"parabola start off the curve", {1, 0, 0, 0, -1, 0}, {1, 1 + 2e-6}, {2, 4}, -100, 0, 0, 0, 0},
        {"parabola arc", {1, 0, 0, 0, -1, 0}, {-1, 1}, {2, 4}, 0, 5, 0, 0, 0},
        {"closed hyperbola", {1, 0, -1, 0, 0, -1}, {1, 0}, {1, 0}, -170, 0, 0, 0, 0},
        {"hyperbola arc", {1, 0, -1, 0, 0, -1}, {1, 0}, {std::sqrt(2.0), 1}, 0, 4, 1, 1, 0},
        // A chamfer's edge on a hexagon nut's flank, its coefficients and points written to ten
        // digits: the end point's equation is 1.5e-10 off 0 from the rounding alone.
        {"hyperbola arc written to ten digits",
         {4.444444444E-03, 0, -1.481481481E-03, 0, 0, -1},
         {17.320508076, -15.},
         {15.012193792, -1.047801213},
         0,
         4,
         15.0,
         25.98076211,
         0},
        {"ellipse arc written to ten digits",
         {4.444444444E-03, 0, 1.481481481E-03, 0, 0, -1},
         {15., 0.},
         {12.247448714, 15.},
         0,
         3,
         25.98076211,
         15.0,
         M_PI / 2},
        {"ellipse arc ending 1e-5 off the curve", {1, 0, 4, 0, 0, -4}, {2, 0}, {0, 1 + 1e-5}, -130, 0, 0, 0, 0},
        {"hyperbola arc ending 1e-5 off the curve",
         {1, 0, -1, 0, 0, -1},
         {1, 0},
         {std::sqrt(2.0), 1 + 1e-5},
         -160,
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConicAnalysis out;
        const double s[3] = {c.start[0], c.start[1], 0}, e[3] = {c.end[0], c.end[1], 0};
        EXPECT_EQ(analyseConic(c.k, s, e, out), c.status);
        // A failed analysis is judged by its status alone; the zeros in the rest of such a row are
        // placeholders and are not compared.
        if (c.status != 0)
            continue;
        EXPECT_EQ(out.type, c.type);
        // A parabola has no pair of half axes, so only its rotation is checked.
        if (c.type != 5) {
            EXPECT_NEAR(out.radius[0], c.a, 1e-8);
            EXPECT_NEAR(out.radius[1], c.b, 1e-8);
        }
        EXPECT_NEAR(out.angle[0], c.rotation, 1e-12);
        // Every segment's end points lie on the conic.
        for (int i = 0; i < out.segmentCount; ++i)
            for (int j : {0, 2}) {
                // A segment record is ten doubles: three points of x, y, z and then a weight.
                // Points 0 and 2 are the ends; point 1 is skipped because it is a control point
                // and need not lie on the conic.
                const double x = out.segments[10 * i + 3 * j], y = out.segments[10 * i + 3 * j + 1];
                EXPECT_NEAR(c.k[0] * x * x + c.k[1] * x * y + c.k[2] * y * y + c.k[3] * x + c.k[4] * y + c.k[5], 0,
                            1e-9);
            }
    }
    // The same point as start and end must give the whole turn, from 0 to 2 * pi in four segments,
    // and not an arc of no length.
    ConicAnalysis full;
    const double k[6] = {1, 0, 4, 0, 0, -4}, p[3] = {2, 0, 0};
    ASSERT_EQ(analyseConic(k, p, p, full), 0);
    EXPECT_EQ(full.segmentCount, 4);
    EXPECT_EQ(full.angle[1], 0.0);
    EXPECT_DOUBLE_EQ(full.angle[2], 2 * M_PI);
}

// The parabola and hyperbola equations are divided by the length of their gradient, which makes
// them distances to first order. The ellipse's is not: its gradient is 1 at (2, 0) and 2 at (0,
// 1), so a curve within 0.001 of it can show a value near 0.002, the bound used for all rows.
TEST_F(CurveEntities, ConicEntitiesBecomeCurvesOnTheConic)
{
    struct Case {
        const char* name;
        const char* params;
        std::function<double(const double*)> equation;
        int termination;
    };
    const Case cases[] = {
        {"ellipse", "104,1.,0.,4.,0.,0.,-4.,0.,2.,0.,2.,0.;",
         [](const double* p) { return p[0] * p[0] / 4 + p[1] * p[1] - 1; }, 1},
        {"parabola", "104,1.,0.,0.,0.,-1.,0.,0.,-1.,1.,2.,4.;",
         [](const double* p) { return (p[0] * p[0] - p[1]) / std::hypot(2 * p[0], 1); }, 0},
        {"hyperbola", "104,1.,0.,-1.,0.,0.,-1.,0.,1.,0.,2.,1.7320508075688772;",
         [](const double* p) { return (p[0] * p[0] - p[1] * p[1] - 1) / (2 * std::hypot(p[0], p[1])); }, 0},
        {"empty coefficient reads as 0", "104,1.,,4.,0.,0.,-4.,0.,2.,0.,2.,0.;",
         [](const double* p) { return p[0] * p[0] / 4 + p[1] * p[1] - 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IgesBuilder b;
        b.add({104, 0, c.params});
        Ref<IgEntity> entity(make(b, 1));
        Ref<SgList> list(entity->getBezierCurve(nullptr, nullptr));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->countItem(), 1);
        EXPECT_EQ(static_cast<SgBezierCurve*>(list->topItem())->terminationType(), c.termination);
        EXPECT_LT(worstOver(list.get(), c.equation), 0.002);
    }
    IgesBuilder b;
    // The ellipse x² + 4y² = 4 from (2, 0) to (0, 1). Its half axes differ, so there is no
    // circular arc to hand out and getArc gives null, while the elliptic arc ends at pi/2.
    b.add({104, 0, "104,1.,0.,4.,0.,0.,-4.,0.,2.,0.,0.,1.;"});
    Ref<IgEntity> quarter(make(b, 1));
    auto* conic = static_cast<IgConicArc*>(quarter.get());
    EXPECT_EQ(conic->typeOfConicArc(), 3);
    EXPECT_EQ(conic->getArc(), nullptr);
    Ref<SgEllArc> ellipse(conic->getEllipticArc());
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->getLongRadius(), 2.0);
    EXPECT_NEAR(ellipse->getEndAngle(), M_PI / 2, 1e-12);

    IgesBuilder bad;
    // x² + y² + 1 = 0 has no real points. analyseConic answers this kind of equation with -90; the
    // entity reports it as 2004.
    bad.add({104, 0, "104,1.,0.,1.,0.,0.,1.,0.,1.,0.,0.,1.;"});
    Ref<IgEntity> imaginary(make(bad, 1));
    EXPECT_EQ(imaginary->getBezierCurve(nullptr, nullptr), nullptr);
    EXPECT_EQ(imaginary->getLastError(), 2004);
    EXPECT_EQ(imaginary->getEllipticArc(), nullptr);
}

TEST_F(CurveEntities, CopiousDataAndLines)
{
    IgesBuilder b;
    // This matrix shifts x by 10, so if it were applied to the copious data that follows, the
    // first x would read 10 instead of 0.
    b.add({124, 0, "124,1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;", 0, 1, 2});
    b.add({106, 11, "106,1,3,5.,0.,0.,1.,0.,1.,1.;", 1});
    b.add({106, 11, "106,1,1,5.,0.,0.;"});
    b.add({106, 12, "106,2,2,0.,0.,0.,1.,2.,3.;"});
    b.add({110, 0, "110,2.,3.,0.,6.,5.,0.;"});
    b.add({106, 11, "106,1,4000000,5.,0.,0.,1.,0.;"});
    ASSERT_EQ(parseBuilt(dir, b, file), 0);

    Ref<IgEntity> three(IgEntity::createInstanceFromDirectorySequence(3));
    Ref<SgList> pieces(three->getBezierCurve(nullptr, nullptr));
    const auto curves = curvesOf(pieces.get());
    ASSERT_EQ(curves.size(), 2u);
    // Copious data ignores its matrix; the 2D points sit at z = ZT.
    EXPECT_EQ(curves[0]->getcvp()[0], 0.0);
    EXPECT_EQ(curves[0]->getcvp()[2], 5.0);
    // Straight pieces keep two control points of x, y, z, so index 4 is the y of the end point,
    // here of (1, 1, 5).
    EXPECT_EQ(curves[1]->getcvp()[4], 1.0);
    Ref<SgList> boundary(three->getBoundaryCurves(nullptr, nullptr));
    EXPECT_EQ(boundary->countItem(), 2);

    // A single point makes no piece, yet it is not a failure: the result is an empty list, not
    // null.
    Ref<IgEntity> one(IgEntity::createInstanceFromDirectorySequence(5));
    Ref<SgList> none(one->getBezierCurve(nullptr, nullptr));
    EXPECT_EQ(none->countItem(), 0);
    Ref<IgEntity> space(IgEntity::createInstanceFromDirectorySequence(7));
    Ref<SgList> spaced(space->getBezierCurve(nullptr, nullptr));
    // Index 5 is the z of the end point (1, 2, 3), so the points written with three coordinates
    // keep their own z.
    EXPECT_EQ(static_cast<SgBezierCurve*>(spaced->topItem())->getcvp()[5], 3.0);

    Ref<IgEntity> line(IgEntity::createInstanceFromDirectorySequence(9));
    double u[2] = {2, 4}, w[2] = {3, 5};
    Ref<SgList> param(line->getBezierCurve(u, w));
    const double* p = static_cast<SgBezierCurve*>(param->topItem())->getcvp();
    EXPECT_EQ((std::vector<double>(p, p + 6)), (std::vector<double>{0, 0, 0, 1, 1, 0}));

    // A count the data cannot hold is cut to the points present.
    Ref<IgEntity> claimed(IgEntity::createInstanceFromDirectorySequence(11));
    Ref<SgList> cut(claimed->getBezierCurve(nullptr, nullptr));
    EXPECT_EQ(cut->countItem(), 1);
}

TEST_F(CurveEntities, BSplinesSplitAtBreaksAndRejectBadData)
{
    // A clamped cubic with one single and, in the second curve, one double interior knot.
    const std::string cps = "0.,0.,0.,1.,2.,0.,3.,2.,0.,4.,0.,0.,5.,-2.,0.,7.,-1.,0.,";
    // After the first curve, sequences 3 and 5 are the single and the double knot at .5. A double
    // knot leaves a cubic only tangent continuous, and there the curve is split in two. The last
    // three are bad: 7 has a coordinate of 1000001, 9 has both control points at (3, 3, 3), and 11
    // announces 17 control points but holds no data.
    IgesBuilder b;
    b.add({126, 0,
           "126,3,3,1,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,"
           "0.,0.,0.,1.,2.,0.,3.,2.,0.,4.,0.,0.,0.,1.,0.,0.,1.;"});
    b.add({126, 0, "126,5,3,1,0,1,0,0.,0.,0.,0.,.5,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.," + cps + "0.,1.,0.,0.,1.;"});
    b.add({126, 0, "126,5,3,1,0,1,0,0.,0.,0.,0.,.5,.5,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.," + cps + "0.,1.,0.,0.,1.;"});
    b.add({126, 0, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1000001.,0.,0.,0.,1.,0.,0.,1.;"});
    b.add({126, 0, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,3.,3.,3.,3.,3.,3.,0.,1.,0.,0.,1.;"});
    b.add({126, 0, "126,16,16,1,0,1,0;"});
    ASSERT_EQ(parseBuilt(dir, b, file), 0);

    Ref<IgEntity> bezier(IgEntity::createInstanceFromDirectorySequence(1));
    auto* spline = static_cast<IgRationalBSplineCurve*>(bezier.get());
    // An upper index of 3 and degree 3 mean 3 + 3 + 2 = 8 knots and 3 + 1 = 4 control points.
    EXPECT_EQ(spline->numberOfKnot(), 8);
    EXPECT_EQ(spline->numberOfCvp(), 4);
    Ref<SgList> single(bezier->getBezierCurve(nullptr, nullptr));
    ASSERT_EQ(single->countItem(), 1);
    double p[3];
    static_cast<SgBezierCurve*>(single->topItem())->get_point_vectorp(0.5, p);
    // At the middle a cubic weighs its points 1, 3, 3, 1 over 8: x = (0 + 3 + 9 + 4) / 8 = 2 and y
    // = (0 + 6 + 6 + 0) / 8 = 1.5.
    EXPECT_NEAR(p[0], 2.0, 1e-9);
    EXPECT_NEAR(p[1], 1.5, 1e-9);

    struct Case {
        int sequence;
        int curves;
        int error;
    };
    for (const Case& c : {Case{3, 1, 0}, Case{5, 2, 0}, Case{7, 0, 2002}, Case{9, 0, 2003}, Case{11, 0, 2004}}) {
        SCOPED_TRACE(c.sequence);
        Ref<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(c.sequence));
        Ref<SgList> list(entity->getBezierCurve(nullptr, nullptr));
        EXPECT_EQ(list ? list->countItem() : 0, c.curves);
        EXPECT_EQ(entity->getLastError(), c.error);
    }
    // The temporary Ref lives until the full expression ends, so the entity is still held while
    // isBreakCurve runs.
    EXPECT_EQ(
        static_cast<IgRationalBSplineCurve*>(Ref<IgEntity>(IgEntity::createInstanceFromDirectorySequence(5)).get())
            ->isBreakCurve(),
        1);
}

TEST_F(CurveEntities, BSplineLastSpanEndsOnTheLastControlPoint)
{
    // Knots -5 (4 times), -3, -0.9 (4 times): in doubles -3 + (-0.9 - -3) lies above -0.9, so a
    // sample taken as start plus length falls off the knot range.
    IgesBuilder b;
    b.add({126, 0,
           "126,4,3,1,0,1,0,-5.,-5.,-5.,-5.,-3.,-.9,-.9,-.9,-.9,1.,1.,1.,1.,1.,"
           "0.,0.,0.,1.,2.,0.,3.,2.,0.,4.,0.,0.,5.,-2.,0.,-5.,-.9,0.,0.,1.;"});
    Ref<IgEntity> entity(make(b, 1));
    Ref<SgList> list(entity->getBezierCurve(nullptr, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->countItem(), 1);
    double end[3];
    static_cast<SgBezierCurve*>(list->topItem())->get_point_vectorp(1.0, end);
    EXPECT_NEAR(end[0], 5, 1e-9);
    EXPECT_NEAR(end[1], -2, 1e-9);

    // The direct conversion of the whole spline is checked as well as the entity's list, since
    // both have to reach the last control point (5, -2, 0).
    Ref<SgBezierCurve> whole(
        SgBezierCurve::nurbs2bezier(static_cast<IgRationalBSplineCurve*>(entity.get()), nullptr, nullptr, nullptr));
    ASSERT_TRUE(whole);
    whole->get_point_vectorp(1.0, end);
    EXPECT_NEAR(end[0], 5, 1e-9);
    EXPECT_NEAR(end[1], -2, 1e-9);
}

TEST_F(CurveEntities, ParametricSplineOverAnIntervalLongerThanOne)
{
    // x = s, y = s^2 over s in [0, 2], in one segment: the curve ends at (2, 4).
    IgesBuilder b;
    b.add({112, 0, "112,3,3,2,1,0.,2.,0.,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.;"});
    Ref<IgEntity> entity(make(b, 1));
    Ref<SgList> list(entity->getBezierCurve(nullptr, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->countItem(), 1);
    EXPECT_LT(worstOver(list.get(), [](const double* p) { return p[1] - p[0] * p[0]; }), 1e-12);
    double end[3];
    static_cast<SgBezierCurve*>(list->topItem())->get_point_vectorp(1.0, end);
    // The equation check above cannot tell a curve that stops at s = 1, because (1, 1) lies on the
    // same parabola. Only the end point shows that the whole interval of length 2 was converted.
    EXPECT_NEAR(end[0], 2, 1e-12);
    EXPECT_NEAR(end[1], 4, 1e-12);

    Ref<SgBezierCurve> whole(SgBezierCurve::pspline2bezier(static_cast<IgParametricSplineCurve*>(entity.get())));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getns(), 1);
    EXPECT_EQ(whole->terminationType(), 0);
    // One cubic segment has four points of three coordinates, so index 10 is the y of the last
    // one.
    EXPECT_NEAR(whole->getcvp()[10], 4, 1e-12);
}

TEST_F(CurveEntities, CompositeCurves)
{
    // The line ends at (1, 0), where the arc about (1, 1) starts, so composite 7 is good.
    // Composite 9 joins the line to a spline whose two control points coincide, and composite 11
    // has composite 9 as its second member.
    IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1});
    b.add({100, 0, "100,0.,1.,1.,1.,0.,2.,1.;", 0, 1});
    b.add({126, 0, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,3.,3.,3.,3.,3.,3.,0.,1.,0.,0.,1.;", 0, 1});
    b.add({102, 0, "102,2,1,3;"});
    b.add({102, 0, "102,2,1,5;"});
    b.add({102, 0, "102,2,1,9;"});
    ASSERT_EQ(parseBuilt(dir, b, file), 0);
    Ref<IgEntity> good(IgEntity::createInstanceFromDirectorySequence(7));
    Ref<SgList> both(good->getBoundaryCurves(nullptr, nullptr));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->countItem(), 2);
    Ref<IgEntity> broken(IgEntity::createInstanceFromDirectorySequence(9));
    // One member that cannot be converted fails the whole composite; the good line is not returned
    // on its own. The code 2003 is the one a spline with coinciding points reports.
    EXPECT_EQ(broken->getBoundaryCurves(nullptr, nullptr), nullptr);
    EXPECT_EQ(broken->getLastError(), 2003);
    Ref<IgEntity> self(IgEntity::createInstanceFromDirectorySequence(11));
    EXPECT_EQ(self->getBoundaryCurves(nullptr, nullptr), nullptr);
    auto* composite = static_cast<IgCompositeCurve*>(self.get());
    // The composite has two members, at indices 0 and 1, so 2 is just past the end: the answer is
    // null and the error becomes 2004.
    EXPECT_EQ(composite->getTranslateEntity(2), nullptr);
    EXPECT_EQ(composite->getLastError(), 2004);
}

TEST(ArcTransformation, AnglesFollowTheMovedArc)
{
    // A quarter turn about z and a shift by (1, 0, 0); then a half turn about x (a mirror of
    // the plane's orientation: the normal points down).
    const double quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // In both matrices each row of four holds the image of one axis, and the last row holds the
    // shift. The first sends x to y and y to -x.
    const double flip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    SgArc arc;
    arc.radius = 2;
    arc.start_point[0] = 2; // angle 0
    arc.end_point[1] = 2;   // angle pi/2
    arc.end_angle = M_PI / 2;
    arc.affineConvert(quarter);
    EXPECT_EQ(arc.getCenterPoint()[0], 1.0);
    EXPECT_NEAR(arc.getStartAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.getEndAngle(), M_PI, 1e-12);
    // The start point was moved to (1, 2) and now goes to (1, -2), while the centre stays at (1,
    // 0). Measured towards -y, that is again pi/2.
    arc.affineConvert(flip);
    EXPECT_EQ(arc.getNormalVector()[2], -1.0);
    // Measured about the new normal (second axis -y), the angles stay what they were.
    EXPECT_NEAR(arc.getStartAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.getEndAngle(), M_PI, 1e-12);

    SgEllArc ellipse;
    ellipse.long_radius = 3;
    ellipse.short_radius = 1;
    ellipse.rotation = 0.25;
    ellipse.end_angle = 1.0;
    ellipse.affineConvert(quarter);
    // An ellipse takes up the turn in its rotation. Its end angle is measured from its own long
    // axis, so it stays exactly 1.0, unlike the angles of the circular arc above.
    EXPECT_NEAR(ellipse.getRotaionAngle(), 0.25 + M_PI / 2, 1e-12);
    EXPECT_EQ(ellipse.getEndAngle(), 1.0);
    EXPECT_NEAR(ellipse.getNormalVector()[2], 1.0, 1e-12);
    ellipse.affineConvert(flip);
    EXPECT_NEAR(ellipse.getNormalVector()[2], -1.0, 1e-12);
}

TEST(BezierCurve, EvaluationReversalAndConicSegments)
{
    // Two straight cubic segments: (0,0,0)-(3,0,0) over [0, 0.25], (3,0,0)-(3,4,0) over [0.25, 1].
    const double knots[3] = {0, 0.25, 1};
    const double points[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 3, 0, 3, 4, 0};
    SgBezierCurve curve;
    // Four points for each of two segments. The shared corner (3, 0, 0) is stored twice, as the
    // end of one and the start of the other, and the control polygon measures 3 + 4 = 7.
    curve.initialize(4, 2, knots, points, 0);
    EXPECT_DOUBLE_EQ(curve.cvpLength(), 7.0);
    double p[3];
    ASSERT_EQ(curve.get_point_vectorp(0.0, p), 1);
    EXPECT_EQ(p[0], 0.0);
    ASSERT_EQ(curve.get_point_vectorp(0.25, p), 1);
    EXPECT_DOUBLE_EQ(p[0], 3.0); // the inner knot ends the earlier segment
    // Parameters outside the knot range are refused, not clamped, even when they miss it by as
    // little as 1e-9.
    EXPECT_EQ(curve.get_point_vectorp(1.0000001, p), -1);
    EXPECT_EQ(curve.get_point_vectorp(-1e-9, p), -1);

    SgBezierCurve reversed = curve;
    reversed.reverse_replacep();
    // Reversal turns a knot t into 1 - t, so 0.25 becomes 0.75, and the old end (3, 4, 0) comes
    // first. These knots are exact in binary, which lets the second reversal be compared bit for
    // bit with the input.
    EXPECT_EQ(reversed.getknotp()[1], 0.75);
    EXPECT_EQ(reversed.getcvp()[1], 4.0);
    reversed.reverse_replacep();
    EXPECT_EQ(std::vector<double>(reversed.getcvp(), reversed.getcvp() + 24), std::vector<double>(points, points + 24));
    EXPECT_EQ(std::vector<double>(reversed.getknotp(), reversed.getknotp() + 3), std::vector<double>(knots, knots + 3));

    const double same[3] = {1, 1, 1};
    // Two equal points still give a curve of one segment, not null, and the last argument comes
    // back as the directory sequence.
    Ref<SgBezierCurve> dot(SgBezierCurve::linearCurve(same, same, 7));
    EXPECT_EQ(dot->getns(), 1);
    EXPECT_EQ(dot->directorySeq(), 7);

    // Four straight "conic" records with weight 1 stay four exact cubic pieces.
    double records[40];
    for (int i = 0; i < 4; ++i) {
        // Start, middle and end point, then the weight, in the record layout that analyseConic
        // fills. With weight 1 a record is a plain quadratic, so the cubic form is exact and the
        // four segments share [0, 1] evenly.
        const double r[10] = {double(i), 0, 0, i + 0.5, 0, 0, i + 1.0, 0, 0, 1};
        std::copy(r, r + 10, records + 10 * i);
    }
    SgBezierCurve conic;
    conic.conicArc(4, records, 0);
    EXPECT_EQ(conic.isRational(), 0);
    ASSERT_EQ(conic.getns(), 4);
    EXPECT_EQ(std::vector<double>(conic.getknotp(), conic.getknotp() + 5),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}
