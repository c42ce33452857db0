// Surfaces of a project's stock, read back in the stock frame: the work size by placement, plane
// and turned patches, bottoms trimmed to the footprint or by document curves, the constraint
// ring, strips and walls.
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/tests/ProjectFixtures.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPoint.h"
#include "kernel/surfaces/PmBezSurf.h"

#include <gtest/gtest.h>

#include <cmath>

using kqtest::Held;
using kqtest::hold;
using kqtest::Xyz;

namespace {

// Reaches the building blocks that the public operations are made of.
class ProjectProbe : public KQProject {
public:
    using KQProject::GetInnerLoops;
    using KQProject::GetOuterLoop;
    using KQProject::GetWorkBottomSurfaceWithBezierCurves;
    using KQProject::GetWorkPlanePatch;
};

// The stock of W 100, D 60, H 20, placed with +X up from a box at (10, 20, 30): a placement that
// turns and moves, so every result must go through the project's matrices.
const double kBox[3] = {20, 100, 60};
// With up 2 the box's x size 20 becomes the height H, while y gives W 100 and z gives D 60.
const double kAt[3] = {10, 20, 30};

// The direction is set before the probe is handed out, because the project's matrices follow from
// it and the surfaces and inStock() depend on them.
Held<ProjectProbe> placed(const double* size = kBox, const double* at = kAt, int up = 2, int corner = 1)
{
    Held<ProjectProbe> p = hold(new ProjectProbe);
    p->SetMillingDirection(up, corner, size, at);
    return p;
}

void expectNear(const Xyz& a, const Xyz& b, double tolerance = 1e-6)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tolerance) << "coordinate " << k;
}

// Control point n of the patch in the stock frame.
Xyz cornerOf(const KQProject& p, const SpBezPatch& patch, int n)
{
    // Control points are packed as x, y, z triples, so point n starts at 3 * n.
    const double* c = patch.getcvp() + 3 * n;
    return kqtest::inStock(p, c[0], c[1], c[2]);
}

// Meant for patches of four control points. Point 1 lies across D from point 0, point 2 across W,
// and point 3 is opposite.
std::vector<Xyz> cornersOf(const KQProject& p, const SpBezPatch& patch)
{
    return {cornerOf(p, patch, 0), cornerOf(p, patch, 1), cornerOf(p, patch, 2), cornerOf(p, patch, 3)};
}

void expectCorners(const KQProject& p, const SpBezPatch& patch, const std::vector<Xyz>& expected,
                   double tolerance = 1e-6)
{
    const auto got = cornersOf(p, patch);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        expectNear(got[n], expected[n], tolerance);
    }
}

// The limits start inside out, so the first point replaces them. A loop without curves keeps 1e300
// and fails the comparison instead of passing unnoticed.
struct Bounds {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, z0 = 1e300, z1 = -1e300;
};

// The box of the loop's control points in the stock frame.
Bounds boundsOf(const KQProject& p, PmList* curves)
{
    // Items are cast unchecked, so the list may hold only PmBezier curves. The control points
    // enclose a curve, and for straight edges their box is exactly that of the loop.
    Bounds b;
    for (int more = curves->top(); more; more = curves->next()) {
        const SpBezier& c = static_cast<PmBezier*>(curves->item())->bezierData();
        for (int i = 0; i < c.numberOfPoint(); ++i) {
            const double* q = c.getcvp() + 3 * i;
            const Xyz s = kqtest::inStock(p, q[0], q[1], q[2]);
            b.x0 = std::min(b.x0, s[0]);
            b.x1 = std::max(b.x1, s[0]);
            b.y0 = std::min(b.y0, s[1]);
            b.y1 = std::max(b.y1, s[1]);
            b.z0 = std::min(b.z0, s[2]);
            b.z1 = std::max(b.z1, s[2]);
        }
    }
    return b;
}

// Both ends of the z range are compared with the same level, so the loop must also be flat.
void expectRect(const Bounds& b, double x0, double y0, double x1, double y1, double z, double tolerance = 1e-3)
{
    EXPECT_NEAR(b.x0, x0, tolerance);
    EXPECT_NEAR(b.y0, y0, tolerance);
    EXPECT_NEAR(b.x1, x1, tolerance);
    EXPECT_NEAR(b.y1, y1, tolerance);
    EXPECT_NEAR(b.z0, z, tolerance);
    EXPECT_NEAR(b.z1, z, tolerance);
}

// A square of the stock frame handed over in model coordinates, as the document holds it.
Held<KQPolyline> squareInModel(const KQProject& p, double x0, double y0, double side)
{
    // Applied to a stock point, this matrix gives model coordinates, which is the opposite of what
    // the getter's name suggests.
    SpMat44 toModel(p.GetModelToStock());
    // Four corners without repeating the first; the composite below needs a fifth entry to close
    // its last edge.
    const double corners[4][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    double xyz[12];
    for (int k = 0; k < 4; ++k) {
        SpCoord3 c(corners[k][0], corners[k][1], -7.0); // any height: it is flattened
        toModel.affineConvertPointVector(c);
        xyz[3 * k] = c.px;
        xyz[3 * k + 1] = c.py;
        xyz[3 * k + 2] = c.pz;
    }
    return hold(new KQPolyline(4, xyz, 1));
}

// The same square as a composite of four straight Bezier edges.
Held<PmComposit> squareCompositeInModel(const KQProject& p, double x0, double y0, double side)
{
    SpMat44 toModel(p.GetModelToStock());
    // Edge k runs from corner k to corner k + 1, so the first corner is repeated at the end to
    // close the square with edge 3.
    const double corners[5][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
    Held<PmComposit> square = hold(new PmComposit);
    for (int k = 0; k < 4; ++k) {
        SpCoord3 a(corners[k][0], corners[k][1], 0), b(corners[k + 1][0], corners[k + 1][1], 0);
        toModel.affineConvertPointVector(a);
        toModel.affineConvertPointVector(b);
        // Two control points over the parameter range 0 to 1 make a straight edge.
        const double knots[2] = {0, 1}, points[6] = {a.px, a.py, a.pz, b.px, b.py, b.pz};
        square->addMember(new PmBezier(2, 1, knots, points, 0));
    }
    return square;
}

// Gives 0 for a null pointer and for a surface that is not a PmBezSurf, so a trimmed surface
// without holes (1) can be told from a plain patch (0).
int loopsOf(PmSurface* surface)
{
    auto* trimmed = dynamic_cast<PmBezSurf*>(surface);
    return trimmed ? trimmed->GetNumberOfLoops() : 0;
}

// The array references fix the length at four, so a longer array does not compile. Types, ranges
// and tapers are replaced together, leaving nothing from an earlier call.
void setWalls(KQProject& p, const int (&types)[4], const double (&ranges)[4], const double (&tapers)[4])
{
    p.SetMillingConstraint(1);
    p.SetMillingConstraintType(types);
    p.SetMillingConstraintRange(ranges);
    p.SetMillingConstraintTaper(tapers);
}

// A 1 puts a wall on the side and -1 leaves it open. The sides are numbered 0 at low W, 1 at high
// D, 2 at high W and 3 at low D, and ranges and tapers use the same order.
const int kAllWalls[4] = {1, 1, 1, 1};
const double kRanges5[4] = {5, 5, 5, 5};
const double kNoTaper[4] = {0, 0, 0, 0};

} // namespace

TEST(ProjectSurfaces, WorkSolidSizeFollowsUpDirectionAndCorner)
{
    struct Case {
        int up, corner;
        Xyz work;
    };
    // Up 0 and 1 take the height from z (30), 2 and 3 from x (10), 4 and 5 from y (20). The corner
    // decides which of the other two sizes is W: up 0 with corner 0 gives 10, 20, and up 1 with
    // corner 3 gives 20, 10.
    const Case cases[] = {
        {0, 0, {10, 20, 30}}, {1, 3, {20, 10, 30}}, {2, 1, {20, 30, 10}},
        {3, 2, {30, 20, 10}}, {4, 0, {10, 30, 20}}, {5, 1, {30, 10, 20}},
    };
    const double size[3] = {10, 20, 30}, at[3] = {0, 0, 0};
    for (const Case& c : cases) {
        // Up and corner are shown as the two digits of one number: 32 is up 3, corner 2.
        SCOPED_TRACE(c.up * 10 + c.corner);
        Held<ProjectProbe> p = placed(size, at, c.up, c.corner);
        double work[3] = {-1, -1, -1};
        // The position may be null here, as the size does not depend on it.
        EXPECT_EQ(p->GetWorkSolidSize(size, nullptr, work), 0);
        expectNear({work[0], work[1], work[2]}, c.work);
    }
    // An unknown placement leaves the output alone.
    Held<ProjectProbe> p = placed(size, at, 7, 0);
    // Three different values, so that a partial write or a swap would show.
    double work[3] = {-1, -2, -3};
    p->GetWorkSolidSize(size, nullptr, work);
    expectNear({work[0], work[1], work[2]}, {-1, -2, -3});
}

TEST(ProjectSurfaces, PlanePatchesLieAtTheirLevelsInTheStockFrame)
{
    Held<ProjectProbe> p = placed();
    double work[3];
    p->GetWorkSolidSize(kBox, kAt, work);
    // The numbers expected below rest on these sizes, so the test stops here if they are wrong.
    ASSERT_EQ(work[0], 100);
    ASSERT_EQ(work[1], 60);
    ASSERT_EQ(work[2], 20);

    // The typed null selects the overload taking margins. Without margins the patch is exactly the
    // footprint, at -20 because the stock frame has its top at 0.
    Held<PmBezPatch> bottom = hold(p->GetWorkBottomSurface(kBox, kAt, static_cast<const double*>(nullptr)));
    expectCorners(*p, bottom->bezierPatchData(), {{0, 0, -20}, {0, 60, -20}, {100, 0, -20}, {100, 60, -20}});
    // Margins are ordered low W, low D, high W, high D, unlike the wall sides: here -1, -2, 100 +
    // 3 and 60 + 4.
    const double margins[4] = {1, 2, 3, 4};
    Held<PmBezPatch> wide = hold(p->GetWorkBottomSurface(kBox, kAt, margins));
    expectCorners(*p, wide->bezierPatchData(), {{-1, -2, -20}, {-1, 64, -20}, {103, -2, -20}, {103, 64, -20}});

    // The parting plane sits at the level above the offset origin.
    const double origin[3] = {0, 0, 1};
    p->SetOffsetOrign(origin);
    Held<PmSurface> parting = hold(p->GetVirtualPartingSurface(-5, kBox, kAt, nullptr));
    // Level -5 over an origin at height 1 gives -4.
    expectNear(cornerOf(*p, parting->getPatchData(), 3), {100, 60, -4});

    // Inside the walls: offset plus range on each wall side only.
    const int types[4] = {1, -1, 1, 1};
    // With offset 1: low W is 5 + 1 = 6, high W is 100 - 7 - 1 = 92 and low D is 8 + 1 = 9. Side 1
    // has no wall, so D ends at 60 with neither its range 6 nor the offset applied.
    const double ranges[4] = {5, 6, 7, 8};
    setWalls(*p, types, ranges, kNoTaper);
    Held<PmBezPatch> inner = hold(p->GetWorkConstraintBottomSurface(kBox, kAt, 1.0));
    expectCorners(*p, inner->bezierPatchData(), {{6, 9, -20}, {6, 60, -20}, {92, 9, -20}, {92, 60, -20}});
}

TEST(ProjectSurfaces, TurnedPatchCoversTheFootprint)
{
    Held<ProjectProbe> p = placed();
    // The support patches stay in the stock frame: read them against an unplaced project.
    Held<ProjectProbe> frame = hold(new ProjectProbe);
    const double margins[4] = {1, 2, 3, 4};
    // Angle 0: the footprint grown by offset and margins.
    SpBezPatch straight = p->GetWorkPlanePatch(0.0, kBox, kAt, margins, 0.0, 0.5);
    // Offset and margin add up on each side: -(0.5 + 1) = -1.5 at low W and 60 + 0.5 + 4 = 64.5 at
    // high D.
    expectCorners(*frame, straight, {{-1.5, -2.5, -20}, {-1.5, 64.5, -20}, {103.5, -2.5, -20}, {103.5, 64.5, -20}});
    // A negative offset is not applied.
    SpBezPatch noOffset = p->GetWorkPlanePatch(0.0, kBox, kAt, nullptr, 0.0, -3.0);
    // Had -3 been applied, the corner would have moved in to (3, 3).
    expectNear(cornerOf(*frame, noOffset, 0), {0, 0, -20});

    // A quarter turn: u runs along the diagonal and every footprint corner lies inside.
    const double angle = M_PI / 4;
    // The angle is 45 degrees, and the first argument is a height above the bottom: -20 + 5 = -15.
    SpBezPatch turned = p->GetWorkPlanePatch(5.0, kBox, kAt, nullptr, angle, 0.0);
    const auto c = cornersOf(*frame, turned);
    // Control points 0 and 2 span the u direction, which must have slope 1 at 45 degrees.
    const Xyz u{c[2][0] - c[0][0], c[2][1] - c[0][1], 0};
    EXPECT_NEAR(u[1] / u[0], 1.0, 1e-9);
    EXPECT_NEAR(c[0][2], -15, 1e-9);
    const double footprint[4][2] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Turns a point back by the angle into the patch's own axes. There the patch is an upright
    // rectangle, so comparing with its opposite corners 0 and 3 is enough to prove that a point
    // lies inside.
    auto turnedCoords = [&](double x, double y) { return std::array<double, 2>{x * ca + y * sa, -x * sa + y * ca}; };
    const auto lo = turnedCoords(c[0][0], c[0][1]), hi = turnedCoords(c[3][0], c[3][1]);
    for (const auto& f : footprint) {
        const auto t = turnedCoords(f[0], f[1]);
        EXPECT_GE(t[0], lo[0] - 1e-9);
        EXPECT_LE(t[0], hi[0] + 1e-9);
        EXPECT_GE(t[1], lo[1] - 1e-9);
        EXPECT_LE(t[1], hi[1] + 1e-9);
    }

    // From two corners of the stock frame: no mapping, the first corner's height.
    SpBezPatch twoCorners = p->GetWorkPlanePatch(SpCoord3(1, 2, -20), SpCoord3(11, 22, 5), 0.0);
    // Read without inStock(), since this patch is already in the stock frame. Index 9 is where
    // control point 3 begins, and its height is -20, not the 5 of the second corner.
    const double* q = twoCorners.getcvp();
    expectNear({q[9], q[10], q[11]}, {11, 22, -20});
}

TEST(ProjectSurfaces, TrimmedBottomsKeepTheFootprint)
{
    Held<ProjectProbe> p = placed();
    // Turned by 30 degrees and grown by an offset: the support patch is larger, the trimmed
    // region is still the footprint.
    Held<PmSurface> bottom = hold(p->GetWorkBottomSurface(kBox, kAt, M_PI / 6, 2.0));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(loopsOf(bottom.get()), 1);
    // The footprint has to be read from the loop: the corners of the support patch would show the
    // turned, larger rectangle.
    Held<PmList> outer = hold(p->GetOuterLoop(bottom.get()));
    expectRect(boundsOf(*p, outer.get()), 0, 0, 100, 60, -20);

    // Inside the tapered walls, the foot moved in by H tan(taper).
    setWalls(*p, kAllWalls, kRanges5, {0.1, 0, 0, 0});
    Held<PmBezSurf> finish = hold(p->GetWorkConstraintBottomSurfaceForFinish(kBox, kAt, 1.0, 0.0));
    ASSERT_NE(finish, nullptr);
    Held<PmList> finishOuter = hold(p->GetOuterLoop(finish.get()));
    // Low W is range 5 plus offset 1 plus 20 * tan(0.1) = 2.007, so about 8.007. The other three
    // sides have no taper and stay 6 inside: 6, 94 and 54.
    expectRect(boundsOf(*p, finishOuter.get()), 6 + 20 * std::tan(0.1), 6, 94, 54, -20);
}

TEST(ProjectSurfaces, MilledAreasAreCutOutOfTheBottomInsideTheWalls)
{
    Held<ProjectProbe> p = placed();
    // The walls must stand before the bottom is built, because they decide its outer loop.
    setWalls(*p, kAllWalls, kRanges5, kNoTaper);
    Held<PmList> areas = hold(new PmList);
    Held<KQPolyline> square = squareInModel(*p, 20, 20, 10);
    Held<PmComposit> composite = squareCompositeInModel(*p, 50, 20, 10);
    areas->appendLast(square.get());
    areas->appendLast(new PmPoint(SpCoord3(0, 0, 0))); // neither: skipped
    areas->appendLast(composite.get());
    areas->appendLast(new KQPolyline(0, static_cast<const double*>(nullptr), 1)); // no points: no loop

    Held<PmSurface> bottom = hold(p->GetWorkBottomSurfaceWithMultiHole(kBox, kAt, 1.0, areas.get(), 0.0));
    ASSERT_NE(bottom, nullptr);
    // One outer loop and two holes; the point and the empty polyline add none.
    EXPECT_EQ(loopsOf(bottom.get()), 3);
    Held<PmList> outer = hold(p->GetOuterLoop(bottom.get()));
    // Range 5 and offset 1 on the four sides: 6 to 100 - 6 = 94 and 6 to 60 - 6 = 54.
    expectRect(boundsOf(*p, outer.get()), 6, 6, 94, 54, -20);
    Held<PmList> holes = hold(p->GetInnerLoops(bottom.get()));
    ASSERT_EQ(holes->countItem(), 2);
    // Holes come back in the order of the areas. They keep their exact size, as the offset of 1
    // acts only on the outer loop, and the square given at height -7 is flattened to -20.
    holes->top();
    expectRect(boundsOf(*p, static_cast<PmList*>(holes->item())), 20, 20, 30, 30, -20);
    holes->next();
    expectRect(boundsOf(*p, static_cast<PmList*>(holes->item())), 50, 20, 60, 30, -20);

    // A composite of a conic: the circle becomes Bezier curves.
    Held<PmComposit> round = hold(new PmComposit);
    // Centre (40, 30) and radius 5 in the stock frame, so the hole must span 35 to 45 and 25 to
    // 35. The height -3 is lost when the curve is flattened.
    auto* circle = new PmCircle(SpCircle3(40, 30, -3, 5, 0, 0, 1));
    SpMat44 toModel(p->GetModelToStock());
    // The circle is built in stock coordinates and moved to the model before it joins the
    // composite, since areas are expected in model coordinates.
    circle->transform(&toModel, 0);
    round->addMember(circle);
    Held<PmList> roundAreas = hold(new PmList);
    roundAreas->appendLast(round.get());
    Held<PmSurface> roundHole = hold(p->GetWorkBottomSurfaceWithMultiHole(kBox, kAt, 1.0, roundAreas.get(), 0.0));
    ASSERT_NE(roundHole, nullptr);
    Held<PmList> roundHoles = hold(p->GetInnerLoops(roundHole.get()));
    ASSERT_EQ(roundHoles->countItem(), 1);
    // The tolerance is 0.01 instead of 1e-3 because the curves stand in for a circle and are
    // measured by their control points.
    expectRect(boundsOf(*p, static_cast<PmList*>(roundHoles->topItem())), 35, 25, 45, 35, -20, 0.01);

    // An empty list is not an error: the result is still a trimmed surface, with its outer loop
    // alone.
    Held<PmList> none = hold(new PmList);
    Held<PmSurface> plain = hold(p->GetWorkBottomSurfaceWithMultiHole(kBox, kAt, 1.0, none.get(), 0.0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(loopsOf(plain.get()), 1);
}

TEST(ProjectSurfaces, BottomBoundedOrHoledByOneContour)
{
    Held<ProjectProbe> p = placed();
    // Walls at low W (side 0) and low D (side 3) only.
    const int types[4] = {1, -1, -1, 1};
    const double ranges[4] = {5, 6, 7, 8};
    setWalls(*p, types, ranges, kNoTaper);
    Held<KQPolyline> square = squareInModel(*p, 20, 20, 10);
    Held<PmComposit> composite = squareCompositeInModel(*p, 20, 20, 10);

    // With holeFlag 0 the contour itself becomes the outer loop, giving one loop. With 1 it is cut
    // out of the area inside the walls, giving two.
    struct Case {
        const char* name;
        PmGeom* contour;
        int holeFlag;
        int loops;
        double outer[4];
    };
    // The holed cases start at 5 + 1 = 6 and 8 + 1 = 9. The open sides still move in by the
    // offset, to 99 and 59, unlike in GetWorkConstraintBottomSurface(), which leaves an open side
    // at the footprint. A bounding contour is not offset at all and stays 20 to 30.
    const Case cases[] = {
        {"polyline bounds", square.get(), 0, 1, {20, 20, 30, 30}},
        {"polyline holes", square.get(), 1, 2, {6, 9, 99, 59}},
        {"composite bounds", composite.get(), 0, 1, {20, 20, 30, 30}},
        {"composite holes", composite.get(), 1, 2, {6, 9, 99, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<PmSurface> bottom = hold(p->GetWorkBottomSurfaceWithContour(kBox, kAt, c.contour, c.holeFlag, 1.0, 0.0));
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(loopsOf(bottom.get()), c.loops);
        Held<PmList> outer = hold(p->GetOuterLoop(bottom.get()));
        expectRect(boundsOf(*p, outer.get()), c.outer[0], c.outer[1], c.outer[2], c.outer[3], -20);
    }

    // With the constraint on but no wall, the composite's area still shrinks by the offset; the
    // polyline's only shrinks when there are walls.
    const int noWalls[4] = {-1, -1, -1, -1};
    p->SetMillingConstraintType(noWalls);
    Held<PmSurface> byComposite = hold(p->GetWorkBottomSurfaceWithContour(kBox, kAt, composite.get(), 1, 1.0, 0.0));
    Held<PmList> compositeOuter = hold(p->GetOuterLoop(byComposite.get()));
    expectRect(boundsOf(*p, compositeOuter.get()), 1, 1, 99, 59, -20);
    Held<PmSurface> byPolyline = hold(p->GetWorkBottomSurfaceWithContour(kBox, kAt, square.get(), 1, 1.0, 0.0));
    Held<PmList> polylineOuter = hold(p->GetOuterLoop(byPolyline.get()));
    expectRect(boundsOf(*p, polylineOuter.get()), 0, 0, 100, 60, -20);
    // Puts the two walls back for the surface cases that follow.
    p->SetMillingConstraintType(types);

    // A surface as contour gives its own loops back, the hole once.
    Held<PmSurface> holed = hold(p->GetWorkBottomSurfaceWithContour(kBox, kAt, square.get(), 1, 1.0, 0.0));
    // The trimmed surface made just above serves as the contour; offset and angle are 0, so its
    // loops should return unchanged.
    Held<PmSurface> again = hold(p->GetWorkBottomSurfaceWithContour(kBox, kAt, holed.get(), 0, 0.0, 0.0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(loopsOf(again.get()), 2);

    // A point is neither a curve nor a surface, so the call yields null, and the result is
    // compared directly without being held.
    Held<PmPoint> point = hold(new PmPoint(SpCoord3(1, 2, 3)));
    EXPECT_EQ(p->GetWorkBottomSurfaceWithContour(kBox, kAt, point.get(), 0, 0.0, 0.0), nullptr);
}

TEST(ProjectSurfaces, ConstraintRingOpensInsideTheBands)
{
    Held<ProjectProbe> p = placed();
    setWalls(*p, kAllWalls, kRanges5, kNoTaper);
    Held<PmBezSurf> ring = hold(p->GetMillingConstraintSurface(kBox, kAt, 2.0));
    ASSERT_NE(ring, nullptr);
    // The ring's patch lies on the stock's top at 0 and reaches 10 beyond the stock on each side,
    // so it measures 120 by 80.
    expectCorners(*p, ring->bezierPatchData(), {{-10, -10, 0}, {-10, 70, 0}, {110, -10, 0}, {110, 70, 0}});
    ASSERT_EQ(ring->GetNumberOfLoops(), 2);
    PmList* loops = ring->getFace()->curveList();
    // Index 1 is the second loop, the opening; the outer boundary comes first.
    loops->current(1);
    auto* opening = static_cast<PmLoop*>(loops->item());
    EXPECT_EQ(opening->loopDirection(), 0);
    double u0 = 1, u1 = 0, w0 = 1, w1 = 0;
    PmList* edges = opening->curveList();
    for (int more = edges->top(); more; more = edges->next()) {
        // These edges are given in the patch's parameters from 0 to 1, not in space, so they need
        // no mapping to the stock frame.
        const SpBezier& e = static_cast<PmBezier*>(edges->item())->bezierData();
        for (int i = 0; i < e.numberOfPoint(); ++i) {
            u0 = std::min(u0, e.getcvp()[3 * i]);
            u1 = std::max(u1, e.getcvp()[3 * i]);
            w0 = std::min(w0, e.getcvp()[3 * i + 1]);
            w1 = std::max(w1, e.getcvp()[3 * i + 1]);
        }
    }
    // The opening begins at range less allowance, 5 - 2 = 3 inside the stock. From the patch edge
    // at -10 that is 13 of 120 in W and 13 of 80 in D; the far ends are at 97 + 10 = 107 and 57 +
    // 10 = 67.
    EXPECT_NEAR(u0, 13.0 / 120, 1e-12);
    EXPECT_NEAR(u1, 107.0 / 120, 1e-12);
    EXPECT_NEAR(w0, 13.0 / 80, 1e-12);
    EXPECT_NEAR(w1, 67.0 / 80, 1e-12);

    PmSurface* surfaces[4] = {};
    // Walls on four sides give a single ring in the first entry instead of four strips, so the
    // count is 1.
    EXPECT_EQ(p->GetMillingConstraintSurfaceVer4(kBox, kAt, 2.0, 3.0, surfaces), 1);
    // The temporary takes a reference and drops it at the end of the statement, which releases the
    // ring.
    hold(surfaces[0]);

    // Bands that do not fit after the allowance, or an empty stock, give no ring.
    const double wide[4] = {60, 5, 45, 5};
    // Across W, allowance 2 leaves bands of 58 + 43 = 101, more than the 100 available. Allowance
    // 3 leaves 57 + 42 = 99, which fits.
    p->SetMillingConstraintRange(wide);
    EXPECT_EQ(p->GetMillingConstraintSurface(kBox, kAt, 2.0), nullptr);
    Held<PmBezSurf> fits = hold(p->GetMillingConstraintSurface(kBox, kAt, 3.0));
    EXPECT_NE(fits, nullptr);
    PmSurface* none[4] = {};
    EXPECT_EQ(p->GetMillingConstraintSurfaceVer4(kBox, kAt, 2.0, 3.0, none), 0);
    EXPECT_EQ(none[0], nullptr);
    // The zero is the box's z size, which is D in this placement, so the stock has no area.
    const double flat[3] = {20, 100, 0};
    EXPECT_EQ(p->GetMillingConstraintSurface(flat, kAt, 2.0), nullptr);
}

TEST(ProjectSurfaces, StripsOnlyOnTheWallSides)
{
    Held<ProjectProbe> p = placed();
    const int types[4] = {1, -1, -1, 1};
    const double ranges[4] = {5, 6, 7, 8};
    setWalls(*p, types, ranges, kNoTaper);
    PmSurface* strips[4] = {};
    // Strips are packed from the start of the array in side order, so the second entry belongs to
    // side 3 and the rest stay null.
    ASSERT_EQ(p->GetMillingConstraintSurfaceVer4(kBox, kAt, 2.0, 4.0, strips), 2);
    Held<PmSurface> side0 = hold(strips[0]), side3 = hold(strips[1]);
    EXPECT_EQ(strips[2], nullptr);
    // The strip reaches from 4 outside the stock, the last number passed, to range less allowance
    // inside: 5 - 2 = 3. Along D it overhangs by 4 at both ends.
    expectCorners(*p, side0->getPatchData(), {{-4, -4, 0}, {3, -4, 0}, {-4, 64, 0}, {3, 64, 0}});
    // Side 3 ends at 8 - 2 = 6, and its strip overlaps that of side 0 at their common corner.
    expectCorners(*p, side3->getPatchData(), {{-4, -4, 0}, {104, -4, 0}, {-4, 6, 0}, {104, 6, 0}});
}

TEST(ProjectSurfaces, WallsLeanInwardByTheirTaper)
{
    const double box[3] = {50, 100, 60}; // +X up: H 50
    Held<ProjectProbe> p = placed(box);
    const int types[4] = {1, -1, 1, 1};
    // Range 1 on side 2 is deliberately smaller than the allowance of 2 passed below.
    const double ranges[4] = {5, 0, 1, 8};
    setWalls(*p, types, ranges, {0.1, 0, 0, 0.2});
    PmBezPatch* walls[4] = {};
    ASSERT_EQ(p->GetMillingConstraintWallSurface(box, kAt, walls, 2.0), 3);
    // Packed like the strips: entries 1 and 2 hold the walls of sides 2 and 3, because side 1 has
    // none.
    Held<PmBezPatch> w0 = hold(walls[0]), w2 = hold(walls[1]), w3 = hold(walls[2]);
    // How far the foot of a wall moves inward over the height of 50: about 5.017 for taper 0.1 and
    // 10.136 for 0.2.
    const double t0 = 50 * std::tan(0.1), t3 = 50 * std::tan(0.2);
    EXPECT_NEAR(t0, 5.0167, 1e-4);
    // The top edge comes first, at 5 - 2 = 3, then the foot at about 8.017 on the bottom at -50.
    expectCorners(*p, w0->bezierPatchData(), {{3, 0, 0}, {3, 60, 0}, {3 + t0, 0, -50}, {3 + t0, 60, -50}});
    // A range below the allowance keeps the wall 0.1 inside the side.
    expectCorners(*p, w2->bezierPatchData(), {{99.9, 60, 0}, {99.9, 0, 0}, {99.9, 60, -50}, {99.9, 0, -50}});
    // Top edge at 8 - 2 = 6, foot at about 16.136. The edge runs from W 100 to 0, so that the
    // walls follow one another the same way round the stock.
    expectCorners(*p, w3->bezierPatchData(), {{100, 6, 0}, {0, 6, 0}, {100, 6 + t3, -50}, {0, 6 + t3, -50}});

    // Ranges of opposite sides beyond the size as passed: no walls, the array untouched.
    const double tooWide[4] = {30, 0, 25, 8};
    // 30 + 25 = 55 is more than the 50 passed as box[0], and that is enough to get no walls
    // although W is 100.
    p->SetMillingConstraintRange(tooWide);
    PmBezPatch* untouched[4] = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(p->GetMillingConstraintWallSurface(box, kAt, untouched, 2.0), 0);
    EXPECT_EQ(untouched[0], nullptr);
}
