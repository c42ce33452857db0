// The trimmed-surface tool on a flat bicubic patch over [0, 100]²: the import's
// settings (tolerance 0.01, trim 0.05, whisker 0.25) on closed curves, outlines
// with gaps, pick points and holes, the kept area against the outside
// modeller's face; divided trimming; the validity check of trimmed surfaces.
#include "kernel/tools/GtTrimSurf.h"

#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/tests/BezierFixtures.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/TrimPacks.h"
#include "kernel/tools/tests/PatchFixtures.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/TpArray.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace patch_fixtures;

template <class T> using Held = bezier_fixtures::Owned<T>;

// Cubic segments at even knots from 12 doubles a segment.
SpBezier cubic(const std::vector<double>& pts, int type = 0)
{
    const int segments = static_cast<int>(pts.size() / 12);
    std::vector<double> knots(segments + 1);
    for (int i = 0; i <= segments; ++i)
        knots[i] = static_cast<double>(i) / segments;
    SpBezier b;
    EXPECT_EQ(b.initialize(4, segments, knots.data(), pts.data(), type), 0);
    return b;
}

// Four cubic quarter arcs of the circle of radius r about (cx, cy) at height z,
// counter-clockwise from (cx + r, cy).
SpBezier circle(double r, double cx, double cy, double z = 0.0)
{
    const double k = 0.5522847498 * r;
    return cubic({cx + r, cy,     z, cx + r, cy + k, z, cx + k, cy + r, z, cx,     cy + r, z, //
                  cx,     cy + r, z, cx - k, cy + r, z, cx - r, cy + k, z, cx - r, cy,     z, //
                  cx - r, cy,     z, cx - r, cy - k, z, cx - k, cy - r, z, cx,     cy - r, z, //
                  cx,     cy - r, z, cx + k, cy - r, z, cx + r, cy - k, z, cx + r, cy,     z},
                 1);
}

SpBezier line(double x0, double y0, double x1, double y1)
{
    return cubic({x0, y0, 0, x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3, 0, x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3,
                  0, x1, y1, 0});
}

SpBezier reversed(SpBezier b)
{
    b.reverseDirection();
    return b;
}

PmList* curveList(const std::vector<SpBezier>& curves)
{
    auto* list = new PmList();
    for (const SpBezier& c : curves)
        list->appendLast(new PmBezier(c));
    return list;
}

// The outline (20, 20) - (80, 20) - (80, 80) - (20, 80) back down to (20, 20 +
// gap).
std::vector<SpBezier> squareOutline(double gap)
{
    return {line(20, 20, 80, 20), line(80, 20, 80, 80), line(80, 80, 20, 80), line(20, 80, 20, 20 + gap)};
}

std::vector<PmLoop*> loopsOf(PmSurface* surface)
{
    return pmListItems<PmLoop>(surface->getFace()->curveList());
}

// Kept area in model space: the patch maps (u, w) to (100 u, 100 w).
double keptArea(PmSurface* surface)
{
    double area = 0.0;
    for (PmLoop* loop : loopsOf(surface))
        area += loop->signedArea();
    return area * 1e4;
}

// The outside modeller's area of the face on the same patch bounded by the
// model-space loops (the outer one first), taken into the patch's (u, w)
// square.
double modellerArea(const std::vector<std::vector<SpBezier>>& loops)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            poles.SetValue(i + 1, j + 1, gp_Pnt(100.0 * i / 3, 100.0 * j / 3, 0));
    }
    Handle(Geom_BezierSurface) surface = new Geom_BezierSurface(poles);
    auto wireOf = [&](const std::vector<SpBezier>& boundary) {
        BRepBuilderAPI_MakeWire wire;
        for (const SpBezier& curve : boundary) {
            for (int s = 0; s < curve.getns(); ++s) {
                TColgp_Array1OfPnt2d cp(1, 4);
                for (int i = 0; i < 4; ++i) {
                    SpCoord3 p;
                    curve.getPoint(s * 4 + i, p);
                    cp.SetValue(i + 1, gp_Pnt2d(p.px / 100, p.py / 100));
                }
                Handle(Geom2d_BezierCurve) pcurve = new Geom2d_BezierCurve(cp);
                wire.Add(BRepBuilderAPI_MakeEdge(pcurve, surface));
            }
        }
        return wire.Wire();
    };
    BRepBuilderAPI_MakeFace face(surface, wireOf(loops[0]));
    for (size_t i = 1; i < loops.size(); ++i)
        face.Add(wireOf(loops[i]));
    TopoDS_Face f = face.Face();
    BRepLib::BuildCurves3d(f);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(f, props);
    return props.Mass();
}

struct Fixture {
    Held<PmBezPatch> patch{new PmBezPatch(flatPatch())};
    Held<GtTrimSurf> tool{new GtTrimSurf()};

    // The import's settings and entry: the first outerCount curves are the outer
    // boundary.
    void importEntry(const std::vector<SpBezier>& curves, int outerCount, double whisker = 0.25)
    {
        tool->setTrimTol(0.05);
        tool->setHigeLength(whisker);
        Held<PmList> list(curveList(curves));
        tool->setEntryList(patch.get(), list.get(), outerCount, 0);
    }
};

TEST(GtTrimSurf, Settings)
{
    Held<GtTrimSurf> fresh(new GtTrimSurf());
    fresh->setTrimTol(0.05);
    EXPECT_EQ(fresh->getHigeLength(), 0.05);
    fresh->setHigeLength(0.25);
    EXPECT_EQ(fresh->getTrimTol(), 0.05);
    EXPECT_EQ(fresh->getHigeLength(), 0.25);

    Held<GtTrimSurf> early(new GtTrimSurf());
    early->setHigeLength(0.25);
    early->setTrimTol(0.05);
    EXPECT_EQ(early->getHigeLength(), 0.25);

    // Missing inputs: nothing runs and the tool stays unready.
    Held<PmBezPatch> patch(new PmBezPatch(flatPatch()));
    Held<GtTrimSurf> noCurves(new GtTrimSurf());
    noCurves->setEntryList(patch.get(), nullptr, 1, 0);
    EXPECT_EQ(noCurves->doit(), 0);
    EXPECT_EQ(noCurves->getStatus(), 0);
    Held<PmList> curves(curveList({circle(30, 50, 50)}));
    Held<GtTrimSurf> noSurface(new GtTrimSurf());
    noSurface->setEntryList(nullptr, curves.get(), 1, 0);
    EXPECT_EQ(noSurface->doit(), 0);
    EXPECT_EQ(noSurface->getTrimSurface(), nullptr);
}

TEST(GtTrimSurf, BaseSurfaceIsHeldOnlyWhileTheToolHasIt)
{
    Held<PmBezPatch> first(new PmBezPatch(flatPatch()));
    Held<PmBezPatch> second(new PmBezPatch(flatPatch()));
    {
        Held<GtTrimSurf> tool(new GtTrimSurf());
        tool->setEntryList(first.get(), nullptr, 1, 0);
        EXPECT_EQ(first->refCount(), 2);
        // A second surface takes the place of the first, which is given back.
        tool->setEntryList(second.get(), nullptr, 1, 0);
        EXPECT_EQ(first->refCount(), 1);
        EXPECT_EQ(second->refCount(), 2);
        {
            Held<GtTrimSurf> copy(new GtTrimSurf(*tool.get()));
            EXPECT_EQ(second->refCount(), 3) << "a copy holds the surface of its own";
        }
        EXPECT_EQ(second->refCount(), 2);
    }
    EXPECT_EQ(second->refCount(), 1) << "the tool gives its reference back when it ends";
}

TEST(GtTrimSurf, ClosedCurveKeepsTheDiscWithTheModellersArea)
{
    Fixture f;
    const SpBezier disc = circle(30, 50, 50);
    f.importEntry({disc}, 1);
    ASSERT_EQ(f.tool->doit(), 1);
    EXPECT_EQ(f.tool->getResult(), 0);
    EXPECT_EQ(f.tool->isSucess(), 0);
    auto* surface = static_cast<PmBezSurf*>(f.tool->getTrimSurface());
    ASSERT_NE(surface, nullptr);
    const std::vector<PmLoop*> loops = loopsOf(surface);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->checkDirection(), 0);
    SpBox box;
    surface->actualBoundary(box, 0.01);
    EXPECT_NEAR(box.xmin(), 20, 0.05);
    EXPECT_NEAR(box.xmax(), 80, 0.05);
    EXPECT_NEAR(box.ymin(), 20, 0.05);
    EXPECT_NEAR(box.ymax(), 80, 0.05);
    const double oracle = modellerArea({{disc}});
    EXPECT_NEAR(oracle, M_PI * 900, 1.0);
    EXPECT_NEAR(keptArea(surface), oracle, 1e-3 * oracle);

    // A second run makes a second surface; the first stays the tool's answer.
    ASSERT_EQ(f.tool->doit(), 1);
    EXPECT_EQ(f.tool->getTrimSurfList()->countItem(), 2);
    EXPECT_EQ(f.tool->getTrimSurface(), surface);
}

TEST(GtTrimSurf, ImportCasesThatFail)
{
    struct Case {
        const char* name;
        std::vector<SpBezier> curves;
        double whisker;
        int result;
    };
    const Case cases[] = {
        {"curve off the patch", {circle(30, 250, 50, 200)}, 0.25, GtTrimSurf::kNoShape},
        {"gap wider than the whisker", squareOutline(0.1), 0.05, GtTrimSurf::kNoUserShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.importEntry(c.curves, static_cast<int>(c.curves.size()), c.whisker);
        EXPECT_EQ(f.tool->doit(), 0);
        EXPECT_EQ(f.tool->getResult(), c.result);
        EXPECT_EQ(f.tool->getTrimSurface(), nullptr);
    }
}

TEST(GtTrimSurf, GapShorterThanTheWhiskerIsBridged)
{
    Fixture f;
    f.importEntry(squareOutline(0.1), 4);
    ASSERT_EQ(f.tool->doit(), 1);
    const std::vector<PmLoop*> loops = loopsOf(f.tool->getTrimSurface());
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->checkDirection(), 0);
    EXPECT_NEAR(keptArea(f.tool->getTrimSurface()), 3600.0, 0.5);
}

TEST(GtTrimSurf, PickPoints)
{
    Fixture f;
    Held<PmList> curves(curveList({circle(30, 50, 50)}));
    f.tool->setTrimTol(0.05);
    f.tool->setHigeLength(0.25);
    // Inside the circle: the disc is kept.
    f.tool->setEntryList(f.patch.get(), curves.get(), 0.5, 0.55);
    ASSERT_EQ(f.tool->doit(), 1);
    EXPECT_NEAR(keptArea(f.tool->getResultSurface()), M_PI * 900, 3.0);
    // Picked in model space, projected onto the patch first.
    SpCoord3 model(50, 60, 0.5);
    f.tool->setEntryList(f.patch.get(), curves.get(), model);
    EXPECT_EQ(f.tool->isPickGiven(), 1);
    EXPECT_NEAR(f.tool->getPickPoint().py, 0.6, 1e-6);
    ASSERT_EQ(f.tool->doit(), 1);
    // Beside the circle: the patch is kept with the disc as its hole.
    f.tool->setEntryList(f.patch.get(), curves.get(), 0.05, 0.5);
    ASSERT_EQ(f.tool->doit(), 1);
    const std::vector<PmLoop*> loops = loopsOf(f.tool->getResultSurface());
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[1]->loopDirection(), 1);
    EXPECT_NEAR(keptArea(f.tool->getResultSurface()), 1e4 - M_PI * 900, 3.0);
    // Outside every region the curves bound.
    f.tool->setEntryList(f.patch.get(), curves.get(), 1.5, 0.5);
    EXPECT_EQ(f.tool->doit(), 0);
    EXPECT_EQ(f.tool->getResult(), GtTrimSurf::kNoOuterLoop);
}

TEST(GtTrimSurf, OutlineAlongTheEdgesWithAHole)
{
    Fixture f;
    const std::vector<SpBezier> curves = {line(0, 0, 100, 0), line(100, 0, 100, 100), line(100, 100, 0, 100),
                                          line(0, 100, 0, 0), reversed(circle(20, 50, 50))};
    f.importEntry(curves, 4);
    EXPECT_EQ(f.tool->getTrimMode(), GtTrimSurf::kOuterAndHoles);
    ASSERT_EQ(f.tool->doit(), 1);
    auto* surface = static_cast<PmBezSurf*>(f.tool->getTrimSurface());
    const std::vector<PmLoop*> loops = loopsOf(surface);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0]->checkDirection(), 0);
    EXPECT_EQ(loops[1]->loopDirection(), 1);
    EXPECT_EQ(surface->outerLoopCount(), 1);
    EXPECT_NEAR(keptArea(surface), 1e4 - M_PI * 400, 3.0);
    const std::vector<SpBezier> outline(curves.begin(), curves.begin() + 4);
    EXPECT_NEAR(keptArea(surface), modellerArea({outline, {curves[4]}}), 1e-3 * keptArea(surface));
}

// Areas of the surfaces of a divided run, in the order made.
std::vector<double> dividedAreas(GtTrimSurf* tool)
{
    std::vector<double> areas;
    for (PmSurface* surface : pmListItems<PmSurface>(tool->getTrimSurfList()))
        areas.push_back(keptArea(surface));
    return areas;
}

// How many curves of the surface's loops run along the (u, w) curve, either way round.
int timesUsed(PmSurface* surface, const SpBezier& uw)
{
    const SpBezier back = reversed(uw);
    int n = 0;
    for (PmLoop* loop : loopsOf(surface)) {
        for (PmBezier* c : pmListItems<PmBezier>(loop->curveList())) {
            if (c->bezierData().isSameBezier(uw, 1e-3) != 0 || c->bezierData().isSameBezier(back, 1e-3) != 0)
                ++n;
        }
    }
    return n;
}

TEST(GtTrimSurf, DividedTrimming)
{
    {
        SCOPED_TRACE("a straight curve across the patch");
        Fixture f;
        Held<PmList> curves(curveList({line(0, 50, 100, 50)}));
        f.tool->setEntryList(f.patch.get(), curves.get(), GtTrimSurf::kPlain);
        ASSERT_TRUE(f.tool->doitDivide());
        const std::vector<double> areas = dividedAreas(f.tool.get());
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas[0], 5000.0, 1.0);
        EXPECT_NEAR(areas[1], 5000.0, 1.0);
        for (PmSurface* surface : pmListItems<PmSurface>(f.tool->getTrimSurfList())) {
            EXPECT_EQ(timesUsed(surface, line(0, 0.5, 1, 0.5)), 1);
        }
    }
    {
        SCOPED_TRACE("two nested closed curves");
        Fixture f;
        Held<PmList> curves(curveList({circle(30, 50, 50), circle(15, 50, 50)}));
        f.tool->setEntryList(f.patch.get(), curves.get(), GtTrimSurf::kPlain);
        ASSERT_TRUE(f.tool->doitDivide());
        std::vector<double> areas = dividedAreas(f.tool.get());
        ASSERT_EQ(areas.size(), 3u);
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], M_PI * 225, 2.0);
        EXPECT_NEAR(areas[1], M_PI * (900 - 225), 3.0);
        EXPECT_NEAR(areas[2], 1e4 - M_PI * 900, 3.0);
    }
}

TEST(GtTrimSurf, CurvesInTheSquareLoopClosedExactly)
{
    Fixture f;
    // Already in the (u, w) square; the last side stops 1e-7 short of the first corner.
    Held<PmList> curves(curveList({line(0.2, 0.2, 0.8, 0.2), line(0.8, 0.2, 0.8, 0.8), line(0.8, 0.8, 0.2, 0.8),
                                   line(0.2, 0.8, 0.2, 0.2 + 1e-7)}));
    f.tool->setNoProjectNear();
    f.tool->setEntryList(f.patch.get(), curves.get(), 4, 0);
    ASSERT_EQ(f.tool->doit(), 1);
    const std::vector<PmLoop*> loops = loopsOf(f.tool->getTrimSurface());
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<PmBezier*> sides = pmListItems<PmBezier>(loops[0]->curveList());
    ASSERT_EQ(sides.size(), 4u);
    for (size_t i = 0; i < sides.size(); ++i) {
        SpCoord3 end, next;
        sides[i]->bezierData().endPoint(end);
        sides[(i + 1) % sides.size()]->bezierData().startPoint(next);
        EXPECT_EQ(end.px, next.px);
        EXPECT_EQ(end.py, next.py);
    }
    EXPECT_NEAR(keptArea(f.tool->getTrimSurface()), 3600.0, 1e-3);
}

// A trimmed surface on the flat patch with loops of (u, w) curves.
PmBezSurf* trimmed(const std::vector<std::vector<SpBezier>>& loops)
{
    auto* face = new PmFace();
    for (const auto& curves : loops) {
        auto* loop = new PmLoop(0);
        for (const SpBezier& c : curves)
            loop->addPCurve(new PmBezier(c));
        face->addPCurve(loop);
    }
    return new PmBezSurf(flatPatch(), face);
}

TEST(GtTrimSurf, ValidityCheck)
{
    SpBezier open = circle(0.3, 0.5, 0.5);
    SpCoord3 last;
    open.getPoint(open.numberOfPoint() - 1, last);
    open.setPoint(open.numberOfPoint() - 1, SpCoord3(last.px, last.py + 0.01, 0));
    open.setTerminationType(0);
    struct Case {
        const char* name;
        std::vector<std::vector<SpBezier>> loops;
        GtTrimSurf::TrimCheck verdict;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"one outer loop", {{circle(0.3, 0.5, 0.5)}}, GtTrimSurf::kCheckOk, {}},
        {"two outer loops", {{circle(0.3, 0.5, 0.5)}, {circle(0.05, 0.5, 0.9)}}, GtTrimSurf::kCheckFatal, {-1}},
        {"a curve listed twice",
         {{circle(0.3, 0.5, 0.5)}, {reversed(circle(0.1, 0.5, 0.5))}, {reversed(circle(0.1, 0.5, 0.5))}},
         GtTrimSurf::kCheckFaults,
         {-5}},
        {"a one-curve loop left open", {{open}}, GtTrimSurf::kCheckFaults, {-4}},
        // Each folds back onto the other, and the two cover the same points.
        {"curves running back along each other",
         {{line(0.2, 0.2, 0.8, 0.2), line(0.8, 0.2, 0.2, 0.2)}},
         GtTrimSurf::kCheckFaults,
         {-5, -5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<PmBezSurf> surface(trimmed(c.loops));
        Held<GtTrimSurf> tool(new GtTrimSurf());
        tool->setEntryCheck(surface.get());
        SpArrayI codes;
        TpArray<SpCoord3> points;
        ASSERT_TRUE(tool->doitCheck(codes, points));
        GtTrimSurf::TrimCheck verdict = GtTrimSurf::kCheckNotRun;
        SpCoord3 at;
        tool->getTrimCheck(&verdict, at);
        EXPECT_EQ(verdict, c.verdict);
        ASSERT_EQ(codes.arraySize(), static_cast<int>(c.codes.size()));
        for (int i = 0; i < codes.arraySize(); ++i)
            EXPECT_EQ(codes[i], c.codes[i]);
        if (c.verdict == GtTrimSurf::kCheckFatal) {
            EXPECT_EQ(at, SpCoord3(50, 50, 0));
            EXPECT_EQ(points[0], SpCoord3(50, 50, 0));
        }
    }

    Held<GtTrimSurf> untrimmed(new GtTrimSurf());
    EXPECT_FALSE(untrimmed->doitCheck());
    Held<PmBezPatch> plain(new PmBezPatch(flatPatch()));
    untrimmed->setEntryCheck(plain.get());
    ASSERT_TRUE(untrimmed->doitCheck());
    GtTrimSurf::TrimCheck verdict = GtTrimSurf::kCheckNotRun;
    SpCoord3 at;
    untrimmed->getTrimCheck(&verdict, at);
    EXPECT_EQ(verdict, GtTrimSurf::kCheckOk);
}

TEST(GtTrimSurf, UserCurvesAlongTheEdgesGiveWayOnlyInThePlainMode)
{
    const std::vector<SpBezier> edges = {line(0, 0, 100, 0), line(100, 0, 100, 100), line(100, 100, 0, 100),
                                         line(0, 100, 0, 0)};
    Fixture withHoles;
    withHoles.importEntry(edges, 4);
    EXPECT_EQ(withHoles.tool->doit(), 1);
    EXPECT_NEAR(keptArea(withHoles.tool->getTrimSurface()), 1e4, 1.0);

    Fixture plain;
    Held<PmList> curves(curveList(edges));
    plain.tool->setEntryList(plain.patch.get(), curves.get(), GtTrimSurf::kPlain);
    EXPECT_EQ(plain.tool->doit(), 0);
    EXPECT_EQ(plain.tool->getResult(), GtTrimSurf::kNoUserShape);
}

TEST(GtTrimSurf, RegionAcrossTheSeamIsTwoOuterLoopsOfOneFace)
{
    SpBezPatch closed = tubePatch();
    closed.setType();
    Held<PmBezPatch> tube(new PmBezPatch(closed));
    ASSERT_EQ(tube->getPatchData().gettype()[0], 1);
    // A rectangle of the (u, w) square straddling the seam u = 0 = 1, in two open halves.
    Held<PmList> curves(curveList({line(0, 0.3, 0.2, 0.3), line(0.2, 0.3, 0.2, 0.7), line(0.2, 0.7, 0, 0.7),
                                   line(1, 0.7, 0.8, 0.7), line(0.8, 0.7, 0.8, 0.3), line(0.8, 0.3, 1, 0.3)}));
    Held<GtTrimSurf> tool(new GtTrimSurf());
    tool->setNoProjectNear();
    tool->setEntryList(tube.get(), curves.get(), 6, 0);
    ASSERT_EQ(tool->doit(), 1);
    auto* surface = static_cast<PmBezSurf*>(tool->getTrimSurface());
    const std::vector<PmLoop*> loops = loopsOf(surface);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0]->loopDirection(), 0);
    EXPECT_EQ(loops[1]->loopDirection(), 0);
    EXPECT_NEAR(loops[0]->signedArea() + loops[1]->signedArea(), 0.4 * 0.4, 1e-9);
}

// The whole side of the tube, bounded in model space as a writer bounds a closed surface: the
// bottom circle, the seam line up, the top circle backwards and the seam line down. Projected
// onto both halves of the tube, each seam line comes back at u = 0 and at u = 1; the tube's
// seam edges must be cut where those pieces are, or they stay beside them and the loops keep
// an outer square with a hole over it, nothing at all.
TEST(GtTrimSurf, BoundaryAlongTheSeamKeepsTheWholeSide)
{
    SpBezPatch closed = tubePatch();
    closed.setType();
    Held<PmBezPatch> tube(new PmBezPatch(closed));
    auto seam = [](double z0, double z1) {
        return cubic({10, 0, z0, 10, 0, z0 + (z1 - z0) / 3, 10, 0, z0 + 2 * (z1 - z0) / 3, 10, 0, z1});
    };
    Held<PmList> curves(curveList({circle(10, 0, 0, 0), seam(0, 30), reversed(circle(10, 0, 0, 30)), seam(30, 0)}));
    Held<GtTrimSurf> tool(new GtTrimSurf());
    tool->setTrimTol(0.05);
    tool->setHigeLength(0.25);
    tool->setEntryList(tube.get(), curves.get(), 4, 0);
    ASSERT_EQ(tool->doit(), 1);
    double area = 0.0;
    for (PmLoop* loop : loopsOf(tool->getTrimSurface()))
        area += loop->loopDirection() == 0 ? std::abs(loop->signedArea()) : -std::abs(loop->signedArea());
    EXPECT_NEAR(area, 1.0, 1e-6);
}

TEST(GtTrimSurf, LongChainOfDeadEndsIsShavedAway)
{
    // An open zigzag of 60 pieces in the (u, w) square: every piece becomes a whisker in turn.
    std::vector<SpBezier> zigzag;
    for (int i = 0; i < 60; ++i) {
        const double u0 = 0.1 + 0.013 * i;
        zigzag.push_back(line(u0, i % 2 == 0 ? 0.4 : 0.6, u0 + 0.013, i % 2 == 0 ? 0.6 : 0.4));
    }
    Fixture f;
    Held<PmList> curves(curveList(zigzag));
    f.tool->setNoProjectNear();
    f.tool->setEntryList(f.patch.get(), curves.get(), 60, 0);
    EXPECT_EQ(f.tool->doit(), 0);
    EXPECT_EQ(f.tool->getResult(), GtTrimSurf::kNoUserShape);
}

TEST(GtTrimSurf, StopDuringTheWhiskerTreatmentEndsTheTool)
{
    Fixture f;
    Held<PmList> curves(curveList(
        {line(0.2, 0.2, 0.8, 0.2), line(0.8, 0.2, 0.8, 0.8), line(0.8, 0.8, 0.2, 0.8), line(0.2, 0.8, 0.2, 0.201)}));
    f.tool->setNoProjectNear();
    f.tool->setEntryList(f.patch.get(), curves.get(), 4, 0);
    PmInterrupt::Stop();
    const int stopped = f.tool->doit();
    PmInterrupt::Reset();
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(f.tool->getStatus(), -2);
    EXPECT_EQ(f.tool->getResult(), -1);
    EXPECT_EQ(f.tool->doit(), 0);
    EXPECT_EQ(f.tool->getTrimSurface(), nullptr);
}

} // namespace
