// Trimming topology, the surface base and the trimmed surface's polygons and bounds, on flat
// patch grids over [0, 10]² whose kept region is known exactly.
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/tests/TrimLoops.h"

#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPolyg3v.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kqtest::polygonLoop;
using kqtest::square;
using kqtest::Uw;
using kqtest::uwCurve;

constexpr double kPi = 3.141592653589793;

// n x n bicubic patches over [0, 10]², knots 0 .. 1, control heights bend (x² + y²) / 100 (flat
// by default).
SpBezPatch flatGrid(int n, double bend = 0.0)
{
    // Control points go in patch by patch, 16 each, with w running fastest, so neighbouring
    // patches each carry their own copy of the shared edge. For n = 2 both i = 0, a = 3 and i = 1,
    // a = 0 give x = 5.
    std::vector<double> cv, uk, wk;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int a = 0; a < 4; ++a) {
                for (int b = 0; b < 4; ++b) {
                    // Evenly spaced control points make the position linear in the parameters, so
                    // (u, w) lands exactly on (10u, 10w) whatever n is. The expected areas and
                    // boxes below all rest on this.
                    const double x = 10.0 * (i + a / 3.0) / n, y = 10.0 * (j + b / 3.0) / n;
                    cv.push_back(x);
                    cv.push_back(y);
                    // The formula gives heights of control points, not of the surface. For n = 1
                    // and bend 1, the middle of the edge y = 0 lies at (0 + 3/9 + 12/9 + 1) / 8 =
                    // 1/3, not at 25 / 100.
                    cv.push_back(bend * (x * x + y * y) / 100);
                }
            }
        }
    }
    // A grid of n patches needs n + 1 knots in each direction; n = 2 gives 0, 0.5, 1.
    for (int i = 0; i <= n; ++i)
        uk.push_back(static_cast<double>(i) / n);
    wk = uk;
    SpBezPatch p;
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has
    // a result.
    EXPECT_EQ(p.initialize(type, navel, 4, 4, cv.data(), n, n, uk.data(), wk.data()), 0);
    return p;
}

// Outer unit square, square hole [0.4, 0.6]².
PmFace* ringFace()
{
    return kqtest::ringFace(0.4, 0.6);
}

// Totals over one polygon list. Area and inHole complement each other: a polygon laid right across
// the hole has no vertex inside it and shows up just in the area.
struct Survey {
    double area = 0.0;
    int polygons = 0;
    int inHole = 0; // vertices strictly inside the hole [4, 6]²
};

Survey survey(SpPolyg3v_list* list)
{
    // A null list skips the loop and returns zero totals.
    Survey s;
    for (SpPolyg3v_list* e = list; e != nullptr; e = e->next()) {
        const SpPolyg3v& poly = e->polygonData();
        const SpPolyg3v_format* v = poly.vertexData();
        // Shoelace sum in x and y; z is not read, so this is the area projected on the xy plane,
        // which on a flat grid is the area itself. The products are taken in double to keep
        // rounding of the vertex coordinates from growing.
        double a = 0.0;
        for (int i = 0; i < poly.n(); ++i) {
            const auto& p = v[i];
            const auto& q = v[(i + 1) % poly.n()];
            a += double(p.x) * q.y - double(q.x) * p.y;
            // The margin of 1e-4 leaves out vertices lying on the hole's edge, where trimmed
            // polygons are expected to have them.
            if (p.x > 4.0 + 1e-4 && p.x < 6.0 - 1e-4 && p.y > 4.0 + 1e-4 && p.y < 6.0 - 1e-4)
                ++s.inHole;
        }
        // The sign is dropped for each polygon before summing, so winding does not matter, but
        // polygons that overlap are counted twice and cannot cancel out.
        s.area += std::fabs(a) / 2;
        ++s.polygons;
    }
    return s;
}

TEST(TrimmingTopology, RingFaceClassifiesRectanglesPointsAndLines)
{
    PmFace* face = ringFace();
    face->ref();
    // Rectangles are given as low u, low w, high u, high w. The third one straddles the hole's
    // left edge at u = 0.4, hence 0 for crossed, against 1 for kept and -1 for cut away.
    double inHole[4] = {0.45, 0.45, 0.55, 0.55}, inRing[4] = {0.1, 0.1, 0.2, 0.2}, across[4] = {0.35, 0.45, 0.45, 0.55};
    EXPECT_EQ(face->inclusionCheck(inHole), -1);
    EXPECT_EQ(face->inclusionCheck(inRing), 1);
    EXPECT_EQ(face->inclusionCheck(across), 0);
    // A point on the hole's edge still counts as kept. The second point is 0.1 from the nearest
    // edge, so a tolerance of 0.5 would have accepted it if it were applied.
    double onEdge[2] = {0.5, 0.4}, hole[2] = {0.5, 0.5};
    EXPECT_EQ(face->d2InclusionCheckOfAPoint(onEdge, 0.5), 1);
    EXPECT_EQ(face->d2InclusionCheckOfAPoint(hole, 0.5), -1); // the tolerance given is not used

    EXPECT_EQ(face->outerLoopCount(), 1);
    EXPECT_EQ(face->getOuterLoopNo(), 0);
    // With 1 the set holds the outer loop and its hole, with 0 just the hole, which is loop number
    // 1 of the face.
    PmList* both = face->getOuterLoopSet(1);
    PmList* holes = face->getOuterLoopSet(0);
    EXPECT_EQ(both->itemCount(), 2);
    ASSERT_EQ(holes->itemCount(), 1);
    EXPECT_EQ(holes->topItem(), face->getItemByOrder(1));
    both->ref();
    both->unref();
    holes->ref();
    holes->unref();
    EXPECT_EQ(face->getItemByOrder(2), nullptr);

    // Through the middle: below and above the hole.
    Pm_d2_result_type1* runs = face->d2ProductOfVertical(0.5, 1e-6);
    // These two checks are fatal because the lines below read both nodes. The runs come in order
    // of rising w.
    ASSERT_NE(runs, nullptr);
    ASSERT_NE(runs->next, nullptr);
    EXPECT_EQ(runs->next->next, nullptr);
    EXPECT_DOUBLE_EQ(runs->ymin, 0.0);
    EXPECT_DOUBLE_EQ(runs->ymax, 0.4);
    EXPECT_DOUBLE_EQ(runs->next->ymin, 0.6);
    EXPECT_DOUBLE_EQ(runs->next->ymax, 1.0);
    node_list__free(runs);
    // The line w = 0.2 passes below the hole, so it gives a single run across the whole width.
    runs = face->d2ProductOfHorizon(0.2, 1e-6);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->next, nullptr);
    EXPECT_DOUBLE_EQ(runs->xmax - runs->xmin, 1.0);
    node_list__free(runs);
    face->unref();
}

TEST(TrimmingTopology, OrientationAndReversal)
{
    PmLoop* loop = polygonLoop<PmLoop>(square(0, 1));
    loop->ref();
    // The flag reads back as 65535, that is -1 modulo 65536. It does not influence checkDirection,
    // which still reports counter-clockwise (0) from the geometry.
    loop->setLoopDirection(-1);
    EXPECT_EQ(loop->loopDirection(), 65535);
    EXPECT_EQ(loop->checkDirection(), 0);
    EXPECT_DOUBLE_EQ(loop->signedArea(), 1.0);
    // Remembered before the reversal so that the same curve object can be found again at the other
    // end of the loop.
    PmGeom* firstBefore = loop->getItemByOrder(0);
    loop->reverse();
    EXPECT_EQ(loop->checkDirection(), 1);
    EXPECT_DOUBLE_EQ(loop->signedArea(), -1.0);
    EXPECT_EQ(loop->getItemByOrder(3), firstBefore); // order reversed as well
    // Logical negation takes 65535 through 0, 1 and 0 to 1, so the original value is not restored.
    EXPECT_EQ(loop->loopDirection(), 1);             // four negations of a non-zero flag

    // Nearest to (0.5, 0.2) is the bottom edge, now running towards smaller u.
    const double p[2] = {0.5, 0.2};
    SpCoord3 tangent, away;
    ASSERT_EQ(loop->getTant(p, tangent, away), 0);
    // The reversed bottom edge runs along -u, and the second vector points along +w, to the side
    // of the edge on which the point lies.
    EXPECT_NEAR(tangent.xcd(), -1.0, 1e-9);
    EXPECT_NEAR(away.ycd(), 1.0, 1e-9);

    // After adding one curve the box is that curve's box, not reaching the origin.
    auto* one = new PmLoop();
    one->ref();
    one->addPCurve(uwCurve({{0.2, 0.3}, {0.7, 0.9}}));
    SpBox box;
    ASSERT_EQ(one->getBoundary(box), 0);
    EXPECT_DOUBLE_EQ(box.xmin(), 0.2);
    EXPECT_DOUBLE_EQ(box.ymin(), 0.3);
    one->unref();
    loop->unref();
}

TEST(TrimmingTopology, HighOrderClosedSegmentHasItsExactArea)
{
    // One closed segment of 12 control points on a circle, against a dense polygon of the curve.
    std::vector<Uw> cp;
    // Eleven points evenly spaced around the circle plus the first one again, which closes the
    // curve; twelve control points make a single segment of degree 11.
    cp.reserve(12);
    for (int i = 0; i < 11; ++i)
        cp.push_back({0.5 + 0.4 * std::cos(2 * kPi * i / 11), 0.5 + 0.4 * std::sin(2 * kPi * i / 11)});
    cp.push_back(cp.front());
    std::vector<double> flat;
    // Coordinates are taken relative to the first control point. Shifting a closed curve leaves
    // its area unchanged, so the result can still be compared with the unshifted sum below.
    for (const Uw& p : cp)
        flat.insert(flat.end(), {p[0] - cp[0][0], p[1] - cp[0][1], 0.0});
    double shoelace = 0.0;
    Uw prev = cp[0];
    for (int k = 1; k <= 20000; ++k) {
        const double t = k / 20000.0;
        // De Casteljau's scheme on a fresh copy for each t: after 11 levels w[0] is the curve
        // point. Updating in place works because j rises, so w[j + 1] still holds the previous
        // level when w[j] is computed.
        std::vector<Uw> w = cp;
        for (int level = 1; level < 12; ++level) {
            for (int j = 0; j < 12 - level; ++j) {
                for (int c = 0; c < 2; ++c)
                    w[j][c] = (1 - t) * w[j][c] + t * w[j + 1][c];
            }
        }
        // The polyline starts at cp[0] and at t = 1 ends there again, so the sum needs no extra
        // closing term.
        shoelace += prev[0] * w[0][1] - w[0][0] * prev[1];
        prev = w[0];
    }
    shoelace /= 2;
    // The second argument is the number of control points, not the degree.
    EXPECT_NEAR(PmLoop::cal_bezier_segment__d2_calc_area(flat.data(), 12), shoelace, 1e-6);

    auto* loop = new PmLoop();
    loop->ref();
    loop->addPCurve(uwCurve(cp));
    EXPECT_EQ(loop->checkDirection(), 0);
    loop->reverse();
    EXPECT_EQ(loop->checkDirection(), 1);
    loop->unref();
}

// A loop's signed area against the shoelace sum of its corners, on loops that touch or
// cross themselves, run out and back, have repeated or coincident corners, or lie far from
// the origin; its direction is the area's sign (none for no area).
TEST(TrimmingTopology, LoopAreaIsTheShoelaceSumOfItsCorners)
{
    struct Case {
        const char* name;
        std::vector<Uw> corners;
    };
    // In the first figure eight the lobes have opposite signs and cancel to 0. With unequal lobes
    // the cross products are 0, -4, 2 and 0, giving an area of -1, so that loop counts as
    // clockwise.
    const Case cases[] = {
        {"square", square(0, 1)},
        {"square, clockwise", square(0, 1, false)},
        {"figure eight", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
        {"eight, unequal lobes", {{0, 0}, {2, 2}, {2, 0}, {0, 1}}},
        {"touching itself at a corner", {{0, 0}, {1, 0}, {1, 1}, {0.5, 0}, {0, 1}}},
        {"out and back", {{0, 0}, {1, 1}, {2, 2}, {1, 1}}},
        {"repeated corners", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}},
        {"one point", {{0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}}},
        {"far from the origin", {{1e5, 1e5}, {1e5 + 1e-3, 1e5}, {1e5 + 1e-3, 1e5 + 1e-3}, {1e5, 1e5 + 1e-3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double shoelace = 0.0;
        const std::size_t n = c.corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Uw& a = c.corners[i];
            const Uw& b = c.corners[(i + 1) % n];
            // Corners are taken relative to the first one. Near 1e5 the raw products are about
            // 1e10, where neighbouring doubles lie some 2e-6 apart, more than the whole area of
            // 1e-6 being measured.
            shoelace += ((a[0] - c.corners[0][0]) * (b[1] - c.corners[0][1]) -
                         (b[0] - c.corners[0][0]) * (a[1] - c.corners[0][1])) /
                        2;
        }
        auto* loop = polygonLoop<PmLoop>(c.corners);
        loop->ref();
        EXPECT_NEAR(loop->signedArea(), shoelace, 1e-12);
        // The small threshold keeps rounding noise around zero from counting as clockwise; loops
        // without area report 0, the same as counter-clockwise ones.
        EXPECT_EQ(loop->checkDirection(), shoelace < -1e-15 ? 1 : 0);
        loop->reverse();
        EXPECT_NEAR(loop->signedArea(), -shoelace, 1e-12);
        loop->unref();
    }
}

TEST(SurfaceBase, CountsFlagsAndPointInclusion)
{
    auto* surface = new PmBezSurf(flatGrid(1), ringFace());
    surface->ref();
    // The setter returns the count it was given, but both directions read back 44, which is 300
    // modulo 256.
    EXPECT_EQ(surface->mesh(300), 300);
    EXPECT_EQ(surface->umesh(), 44);
    EXPECT_EQ(surface->wmesh(), 44);
    surface->setExtended(1);
    // The upper u limit is moved to 0.5 first so that the reset has something to undo: it clears
    // the flag and also puts the limit back to 1.
    surface->uHighParam(0.5);
    surface->extendedReset();
    EXPECT_EQ(surface->isExtended(), 0);
    EXPECT_DOUBLE_EQ(surface->uHighParam(), 1.0);

    EXPECT_EQ(surface->inclusionCheck(0.2, 0.2), 1);
    EXPECT_EQ(surface->inclusionCheck(0.5, 0.5), -1);
    EXPECT_EQ(surface->inclusionCheck(0.5, 0.4), 1); // on the hole's edge
    // Outside the parameter range gives -1, the same answer as inside a hole.
    EXPECT_EQ(surface->inclusionCheck(1.1, 0.5), -1);
    // The second rectangle is the first with its corners swapped; the order of the corners must
    // not change the answer.
    double across[2][2] = {{0.3, 0.45}, {0.5, 0.55}}, back[2][2] = {{0.5, 0.55}, {0.3, 0.45}};
    double ring[2][2] = {{0.1, 0.1}, {0.2, 0.15}};
    EXPECT_EQ(surface->inclusionCheck(across), 0);
    EXPECT_EQ(surface->inclusionCheck(back), 0);
    EXPECT_EQ(surface->inclusionCheck(ring), 1);
    SpCoord3 p;
    ASSERT_EQ(surface->getSurfaceOnPoint(0.25, 0.75, p), 0);
    EXPECT_NEAR(p.xcd(), 2.5, 1e-12);
    EXPECT_NEAR(p.ycd(), 7.5, 1e-12);
    // In the hole: the start of the first trimming curve in space.
    ASSERT_EQ(surface->getSurfaceOnPoint(0.5, 0.5, p), 0);
    EXPECT_NEAR(p.xcd(), 0.0, 1e-9);
    EXPECT_NEAR(p.ycd(), 0.0, 1e-9);

    EXPECT_EQ(surface->GetNumberOfLoops(), 2);
    EXPECT_EQ(surface->outerLoopCount(), 1);
    EXPECT_EQ(surface->hasInnerLoop(), 1);
    // Once the contour is gone the surface counts as untrimmed, and the middle of the former hole
    // becomes part of it.
    surface->stripContour();
    EXPECT_EQ(surface->getFace(), nullptr);
    EXPECT_EQ(surface->inclusionCheck(0.5, 0.5), 1);
    surface->unref();

    auto* plain = new PmBezPatch(flatGrid(1));
    plain->ref();
    // An untrimmed patch refuses the loop, so the test keeps its own reference and releases the
    // loop itself.
    auto* loop = polygonLoop<PmLoop>(square(0, 1));
    loop->ref();
    EXPECT_EQ(plain->addLoop(loop), -1);
    EXPECT_EQ(plain->isTrimed(), 0);
    plain->unref();
    loop->unref();
}

TEST(SurfaceBase, StripLoopsChecksEveryNumberFirst)
{
    auto* face = ringFace();
    // A second hole, so the loops are numbered 0 for the outer one, then 1 and 2 for the holes.
    face->addPCurve(polygonLoop<PmLoop>(square(0.1, 0.2, false)));
    auto* surface = new PmBezSurf(flatGrid(1), face);
    surface->ref();
    // The outer loop cannot be stripped. The list {1, 7} names one valid loop and one that does
    // not exist: the call must refuse as a whole, leaving all three loops in place rather than
    // removing loop 1 before it meets 7.
    const int outer[1] = {0}, beyond[2] = {1, 7}, both[2] = {1, 2}, one[1] = {2};
    EXPECT_EQ(surface->isEnableStripLoops(1, outer), 0);
    EXPECT_EQ(surface->isEnableStripLoops(2, both), 0); // one loop would remain
    EXPECT_EQ(surface->isEnableStripLoops(1, one), 1);
    EXPECT_EQ(surface->stripLoops(2, beyond), 0);
    EXPECT_EQ(surface->GetNumberOfLoops(), 3);
    EXPECT_EQ(surface->stripLoops(1, one), 1);
    EXPECT_EQ(surface->GetNumberOfLoops(), 2);
    surface->unref();
}

TEST(TrimmedSurfacePersistence, SurfaceAndFaceComeBack)
{
    auto* surface = new PmBezSurf(flatGrid(2), ringFace());
    surface->ref();
    // A count set explicitly, so that reading it back shows it came from the stream.
    surface->umesh(7);
    const auto stream = kqtest::saveObjects({surface});
    // Surface chunk: id 1200, length 40, then the counts.
    const auto words = kqtest::words(stream);
    bool found = false;
    // Written as i + 1 < size so that an empty stream does not wrap the unsigned bound around.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        found = found || (words[i] == 1200 && words[i + 1] == 40);
    EXPECT_TRUE(found);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmBezSurf*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->umesh(), 7);
    ASSERT_NE(back->getFace(), nullptr);
    EXPECT_EQ(back->GetNumberOfLoops(), 2);
    SpBezPatch& a = surface->bezierPatchData();
    SpBezPatch& b = back->bezierPatchData();
    ASSERT_EQ(b.numberOfPoint(), a.numberOfPoint());
    EXPECT_EQ(b.getnpu(), 2);
    // Compared for exact equality, three coordinates per point: saving and loading must not round.
    // The fatal check stops at the first difference instead of reporting every later one.
    for (int i = 0; i < 3 * a.numberOfPoint(); ++i)
        ASSERT_EQ(b.getcvp()[i], a.getcvp()[i]);
    EXPECT_EQ(b.getuknotp()[1], 0.5);
    // The loaded loops trim as before, and saving again gives the same stream.
    EXPECT_EQ(back->inclusionCheck(0.5, 0.5), -1);
    EXPECT_EQ(back->inclusionCheck(0.2, 0.2), 1);
    EXPECT_EQ(back->outerLoopCount(), 1);
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
    surface->unref();
}

TEST(TrimmedPolygons, RingFaceAreaAndNoVertexInTheHole)
{
    auto* surface = new PmBezSurf(flatGrid(2), ringFace());
    surface->ref();
    // The resolution is a static shared by all surfaces, and createPolygonWithNormal takes none as
    // an argument. It is restored straight after the call, before a fatal check can leave the test
    // and pass the changed value on to later ones.
    const double saved = PmSurface::polygon_resol;
    PmSurface::polygon_resol = 0.05;
    PmGeom* shown = surface->createPolygonWithNormal();
    PmSurface::polygon_resol = saved;
    auto* points = dynamic_cast<PmGLPoints*>(shown);
    ASSERT_NE(points, nullptr);
    points->ref();
    EXPECT_EQ(points->kind, 21);
    const Survey s = survey(points->GetPolygonList());
    // The full 100 less the hole's 2 x 2.
    EXPECT_NEAR(s.area, 96.0, 1e-4);
    EXPECT_EQ(s.inHole, 0);
    points->unref();
    surface->unref();
}

// Faces whose loops meet the grid and each other at the edges that matter, on a 2 x 2 flat grid
// over [0, 10]², judged by the polygons' area against the kept region's own (a plain sum of the
// loops' shoelace areas): an outer loop that is not the whole square, holes on the patches'
// shared edges and corner, holes touching the outer loop and each other, a sliver, a triangle.
TEST(TrimmedPolygons, DegenerateFacesPaintTheirOwnArea)
{
    using Loops = std::vector<std::vector<Uw>>;
    // The grid's inner edges lie at u = 0.5 and w = 0.5, so several of these loops run exactly
    // along a patch boundary or enclose the point where all four patches meet.
    const struct {
        const char* name;
        Loops loops; // the outer loop first, then the holes (clockwise)
    } cases[] = {
        {"outer inside the grid", {square(0.1, 0.9)}},
        {"hole on the shared edge", {square(0, 1), {{0.3, 0.4}, {0.3, 0.6}, {0.5, 0.6}, {0.5, 0.4}}}},
        {"hole around the shared corner", {square(0, 1), square(0.4, 0.6, false)}},
        {"hole touching the outer loop", {square(0, 1), {{0, 0.2}, {0, 0.4}, {0.3, 0.4}, {0.3, 0.2}}}},
        {"holes touching each other",
         {square(0, 1),
          {{0.1, 0.1}, {0.1, 0.3}, {0.3, 0.3}, {0.3, 0.1}},
          {{0.3, 0.1}, {0.3, 0.3}, {0.5, 0.3}, {0.5, 0.1}}}},
        {"sliver", {{{0.1, 0.5}, {0.9, 0.5}, {0.9, 0.502}, {0.1, 0.502}}}},
        {"triangle over all four patches", {{{0.05, 0.05}, {0.95, 0.2}, {0.3, 0.95}}}},
    };
    // The sign is kept here: clockwise holes come out negative, so adding all loops gives the kept
    // area. For the hole touching the outer loop that is 100 - 100 * 0.3 * 0.2 = 94.
    auto shoelace = [](const std::vector<Uw>& loop) {
        double a = 0.0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Uw& p = loop[i];
            const Uw& q = loop[(i + 1) % loop.size()];
            a += p[0] * q[1] - q[0] * p[1];
        }
        return a / 2.0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* face = new PmFace();
        double expected = 0.0;
        for (const auto& loop : c.loops) {
            face->addPCurve(polygonLoop<PmLoop>(loop));
            expected += 100.0 * shoelace(loop); // (u, w) in [0, 1]² is [0, 10]²
        }
        auto* surface = new PmBezSurf(flatGrid(2), face);
        surface->ref();
        const double saved = PmSurface::polygon_resol;
        PmSurface::polygon_resol = 0.05;
        PmGeom* shown = surface->createPolygonWithNormal();
        PmSurface::polygon_resol = saved;
        auto* points = dynamic_cast<PmGLPoints*>(shown);
        ASSERT_NE(points, nullptr);
        points->ref();
        const Survey s = survey(points->GetPolygonList());
        // The tolerance is relative so that small faces are judged as strictly as large ones: the
        // sliver's area is 100 * 0.8 * 0.002 = 0.16, which allows an error of 1.6e-4.
        EXPECT_NEAR(s.area, expected, 1e-3 * expected);
        points->unref();
        surface->unref();
    }
}

TEST(TrimmedPolygons, EveryOuterLoopIsPaintedAtTheSurfaceResolution)
{
    // Two separate outer squares, [0, 0.3]² and [0.5, 0.9]², on a curved patch: the second
    // loop's polygons follow the surface resolution like the first one's.
    auto* face = new PmFace();
    face->addPCurve(polygonLoop<PmLoop>(square(0, 0.3)));
    face->addPCurve(polygonLoop<PmLoop>(square(0.5, 0.9)));
    auto* surface = new PmBezSurf(flatGrid(1, 2.0), face);
    surface->ref();
    const double saved = PmSurface::polygon_resol;
    // paintOuterLoops takes no resolution of its own, so the static must equal the 0.002 passed to
    // paintPolygon for the polygon counts to agree.
    PmSurface::polygon_resol = 0.002;
    // The second argument picks the outer loop, counted from 1 here.
    SpPolyg3v_list* one = surface->paintPolygon(0.002, 1);
    SpPolyg3v_list* two = surface->paintPolygon(0.002, 2);
    const Survey first = survey(one), second = survey(two);
    SpPolyg3v_list::deleteList(one);
    SpPolyg3v_list::deleteList(two);
    SpPolyg3v_list* all = surface->paintOuterLoops();
    PmSurface::polygon_resol = saved;
    const Survey both = survey(all);
    SpPolyg3v_list::deleteList(all);
    // Painting all outer loops must give just the two separate results joined, with nothing
    // dropped or painted twice.
    EXPECT_EQ(both.polygons, first.polygons + second.polygons);
    EXPECT_NEAR(both.area, first.area + second.area, 1e-9);
    EXPECT_GT(second.area, 16.0); // curved: more than the plan area
    SpPolyg3v_list* coarse = surface->paintPolygon(0.1, 2);
    EXPECT_LT(survey(coarse).polygons, second.polygons); // the resolution matters here
    SpPolyg3v_list::deleteList(coarse);
    surface->unref();
}

TEST(TrimmedPolygons, AFaceAroundTheWholeGridPaintsEveryPatchUntrimmed)
{
    auto* face = new PmFace();
    face->addPCurve(polygonLoop<PmLoop>(square(-0.1, 1.1)));
    auto* surface = new PmBezSurf(flatGrid(3), face);
    surface->ref();
    SpBezPatch plain = flatGrid(3);
    // The reference is the same grid painted with no face at all. No loop crosses a patch, so
    // clipping must not add or split any polygon.
    SpPolyg3v_list* untrimmed = plain.surfaceToPolygon(0.05);
    const Survey u = survey(untrimmed);
    SpPolyg3v_list::deleteList(untrimmed);
    SpPolyg3v_list* trimmed = surface->paintPolygon(0.05, 1);
    const Survey t = survey(trimmed);
    SpPolyg3v_list::deleteList(trimmed);
    EXPECT_EQ(t.polygons, u.polygons);
    // The loop encloses 1.2 x 1.2 in parameters, or 144 in model units, but nothing is painted
    // beyond the patches.
    EXPECT_NEAR(t.area, 100.0, 1e-4);
    surface->unref();
}

TEST(TrimmedPolygons, RefusedResolutionGivesNoPolygons)
{
    auto* surface = new PmBezSurf(flatGrid(1), ringFace());
    surface->ref();
    // NaN is tried as well because comparisons such as r <= 0 are false for it, so it needs a
    // check of its own kind.
    for (double r : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(surface->paintPolygon(r, 1), nullptr);
        EXPECT_EQ(PmBezSurf::lastPaintStatus, SpBezPatch::kBadResolution);
    }
    surface->unref();
}

TEST(TrimmedBounds, QuarterLoopGivesTheQuartersBox)
{
    auto* face = new PmFace();
    face->addPCurve(polygonLoop<PmLoop>(square(0, 0.5)));
    auto* surface = new PmBezSurf(flatGrid(1), face);
    surface->ref();
    SpBox box;
    ASSERT_EQ(surface->actualBoundary(box, 0.01), 0);
    EXPECT_NEAR(box.xmin(), 0.0, 0.01);
    EXPECT_NEAR(box.ymin(), 0.0, 0.01);
    EXPECT_NEAR(box.xmax(), 5.0, 0.01);
    EXPECT_NEAR(box.ymax(), 5.0, 0.01);
    // The effective-area walk collects about the same box (the only user of that bound).
    ASSERT_EQ(
        surface->getEffectiveAreaAndAction(0.01, PmBezSurf::setBoundBoundCheck, nullptr, PmBezSurf::setBoundAction, 1),
        0);
    Bound walked;
    // The walk's callbacks leave their result in static state, so it has to be fetched after the
    // walk.
    ASSERT_TRUE(PmBezSurf::collectedBound(&walked));
    EXPECT_NEAR(walked.min[0], 0.0, 0.01);
    EXPECT_NEAR(walked.max[0], 5.0, 0.02);
    EXPECT_NEAR(walked.max[1], 5.0, 0.02);
    // A transform of any kind but 1 recomputes that box.
    SpBox before;
    // Until then the box is that of the whole patch, trimmed or not.
    surface->getBoundary(before);
    EXPECT_NEAR(before.xmax(), 10.0, 1e-12);
    // An identity matrix moves nothing, so the change of xmax from 10 to 5 comes from recomputing
    // the box with the trimming taken into account.
    SpMat44 identity;
    identity.unit();
    surface->transform(&identity, 0);
    surface->getBoundary(before);
    EXPECT_NEAR(before.xmax(), 5.0, 0.01);
    surface->unref();
}

TEST(TrimmedBounds, CellTreePaintingRestoresTheDrawingTolerance)
{
    auto* surface = new PmBezSurf(flatGrid(1), ringFace());
    surface->ref();
    // The drawing tolerance is static and shared by all surfaces; the comparison is exact because
    // the old value has to be put back, not an approximation of it.
    const double before = PmBezSurf::drawingTolerance();
    SpPolyg3v_list* list = surface->paintPolygon2(0.05);
    EXPECT_EQ(PmBezSurf::drawingTolerance(), before);
    const Survey s = survey(list);
    EXPECT_EQ(s.inHole, 0);
    EXPECT_NEAR(s.area, 96.0, 1e-4);
    SpPolyg3v_list::deleteList(list);
    surface->unref();
}

TEST(TrimmedBounds, OneTrimCurveAcrossACellGivesAFittedNet)
{
    // The loop runs beyond the patch; inside it only the chord from (1, 0.6) to (0, 0.4) cuts
    // the patch, keeping the part below it: a trapezoid of area 10 (4 + 6) / 2.
    auto* face = new PmFace();
    // The upper edge rises by 0.24 over a width of 1.2, a slope of 0.2, which puts it at 0.38 +
    // 0.02 = 0.4 for u = 0 and at 0.6 for u = 1.
    face->addPCurve(polygonLoop<PmLoop>({{-0.1, -0.1}, {1.1, -0.1}, {1.1, 0.62}, {-0.1, 0.38}}));
    auto* surface = new PmBezSurf(flatGrid(1), face);
    surface->ref();
    SpPolyg3v_list* list = surface->paintPolygon2(0.01);
    const Survey s = survey(list);
    EXPECT_NEAR(s.area, 50.0, 1e-4);
    SpPolyg3v_list* untrimmed = flatGrid(1).surfaceToPolygon(0.01);
    EXPECT_EQ(s.polygons, survey(untrimmed).polygons); // one net rendered, no subdivision
    SpPolyg3v_list::deleteList(untrimmed);
    SpPolyg3v_list::deleteList(list);
    SpBox box;
    surface->actualBoundary(box, 0.01);
    // The highest kept point is where the chord meets the side u = 1, at w = 0.6.
    EXPECT_NEAR(box.ymax(), 6.0, 1e-3);
    EXPECT_NEAR(box.xmax(), 10.0, 1e-9);
    surface->unref();
}

TEST(TrimmedPolygons, SegmentDivisionCounts)
{
    // Three doubles per control point. A straight segment needs no division, however small the
    // tolerance.
    const double line[6] = {0, 0, 0, 1, 1, 0};
    EXPECT_EQ(PmBezSurf::polygonBezierSegmentD2CalcDividingNo(line, 2, 1e-3), 1);
    const double bent[9] = {0, 0, 0, 0.5, 1, 0, 1, 0, 0};
    for (double h : {1.0, 0.1, 0.01, 1e-4}) {
        const int m = PmBezSurf::polygonBezierSegmentD2CalcDividingNo(bent, 3, h);
        // True for powers of two, which have a single bit set: 8 & 7 is 0, while 6 & 5 is 4.
        EXPECT_EQ(m & (m - 1), 0) << h;
    }
    EXPECT_GT(PmBezSurf::polygonBezierSegmentD2CalcDividingNo(bent, 3, 1e-4),
              PmBezSurf::polygonBezierSegmentD2CalcDividingNo(bent, 3, 0.1));
}

} // namespace
