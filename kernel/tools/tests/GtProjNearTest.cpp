/*
 * Checks how points and curves are projected onto Bezier patches and turned into points and curves
 * of the (u, w) parameter plane. Whole runs go through setEntry, project and getResultList; tests
 * of single stages call setPiece and then the stage itself. For a curve the stages are sampling
 * into sections, extending the sections to the surface edge, fitting the points in chunks and
 * refining the fit. Closed surfaces are halved, and each half's results are mapped back to the
 * whole. Expected values come from simple shapes, such as a flat patch where u = x / 100 and w = y
 * / 100, and from OpenCASCADE.
 */
#include "kernel/tools/GtProjNear.h"

#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/tests/PatchFixtures.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/TpArray.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace patch_fixtures;

/// A held reference for the scope of a test.
template <class T> struct Held {
    // Takes a reference of its own and gives it back in the destructor. The pointer must not be
    // null, since both calls go straight through it.
    explicit Held(T* p) : ptr(p) { ptr->ref(); }
    ~Held() { ptr->unref(); }
    // A move adds a reference and leaves the source holding its own. Both destructors then release
    // one each, so the count stays balanced without emptying the source.
    Held(Held&& o) noexcept : ptr(o.ptr) { o.ptr->ref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

SpBezier lineCurve(const SpCoord3& a, const SpCoord3& b)
{
    return SpBezier(SpLine3(a, b));
}

PmList* listOf(std::initializer_list<PmObject*> items)
{
    // The list comes back as a raw pointer with no reference taken here; callers put it into a
    // Held.
    auto* list = new PmList();
    for (PmObject* o : items)
        list->appendLast(o);
    return list;
}

std::vector<PmObject*> itemsOf(PmList* list)
{
    return pmListItems<PmObject>(list);
}

/// A tool set up on the surface (check mode 1 as the trimming tool uses it, or 0).
Held<GtProjNear> toolOn(PmSurface* surface, int checkMode, double step = 0.1)
{
    // Sets the tool up with setPiece and not with an entry list, so that a test can call one stage
    // at a time. The distance limit of 0.05 counts in check mode 1; in mode 0 a point 3 units away
    // is still accepted.
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.01);
    tool->setStep(step);
    tool->setCheckMode(checkMode);
    tool->setDistanceLimit(0.05);
    tool->setPiece(surface);
    return tool;
}

} // namespace

TEST(GtProjNear, SettingsAndReadiness)
{
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.05);
    // Half of the tolerance goes to the fit: 0.05 gives 0.025.
    EXPECT_DOUBLE_EQ(tool->getFitTolerance(), 0.025);
    EXPECT_EQ(tool->getStatus(), 0);
    EXPECT_EQ(tool->project(), 0); // not ready
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    Held<PmList> entries(new PmList());
    // The sample count is held to the range 1 to 5: 0 and -3 are raised to 1, 3 is kept, and 9 is
    // cut to 5.
    for (auto [given, kept] : {std::pair{0, 1}, {-3, 1}, {3, 3}, {9, 5}}) {
        tool->setEntry(surface.get(), entries.get(), given);
        EXPECT_EQ(tool->getCheckSamples(), kept) << given;
    }
    // setEntry alone makes the tool ready, even with an empty entry list; before it the status was
    // 0 and project refused to run.
    EXPECT_EQ(tool->getStatus(), 1);
}

TEST(GtProjNear, PointProjectionInCheckModeRejectsFarPoints)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    auto tool = toolOn(surface.get(), 1);
    // With the limit at 0.01, the point 0.005 above the patch is accepted and the one 0.02 above
    // it is refused.
    tool->setDistanceLimit(0.01);
    PointPack pk;
    ASSERT_EQ(tool->projectOnePoint(SpCoord3(30, 40, 0.005), pk), 0);
    EXPECT_NEAR(pk.uw.xcd(), 0.3, 1e-9);
    EXPECT_NEAR(pk.uw.ycd(), 0.4, 1e-9);
    EXPECT_EQ(pk.valid, 1);
    PointPack far;
    // A refused point is marked invalid, yet its distance still enters the maximum, so the maximum
    // can exceed the limit.
    EXPECT_EQ(tool->projectOnePoint(SpCoord3(30, 40, 0.02), far), -1);
    EXPECT_EQ(far.valid, 0);
    EXPECT_NEAR(tool->getMaxDistance(), 0.02, 1e-9);
    // The largest distance met stays.
    EXPECT_EQ(tool->projectOnePoint(SpCoord3(30, 40, 0.001), pk), 0);
    EXPECT_NEAR(tool->getMaxDistance(), 0.02, 1e-9);
}

TEST(GtProjNear, PointProjectionOnTrimmedSurfaceKeepsToTheFace)
{
    // A trimmed surface without a face keeps everything; the inclusion test only asks the face.
    Held<PmBezSurf> surface(new PmBezSurf(flatPatch(), nullptr));
    auto tool = toolOn(surface.get(), 0);
    PointPack pk;
    // The point floats 3 units above the patch, far over the limit of 0.05, and is accepted
    // because the tool is in mode 0.
    EXPECT_EQ(tool->projectOnePoint(SpCoord3(30, 40, 3), pk), 0); // no distance check
}

TEST(GtProjNear, ClosednessOfPatches)
{
    // Starting both flags at -1 shows that the check writes both of them, the 0 for an open
    // direction included.
    int flags[2] = {-1, -1};
    GtProjNear::checkPatchClosed(tubePatch(), flags);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    GtProjNear::checkPatchClosed(flatPatch(), flags);
    EXPECT_EQ(flags[0], 0);
    // One point of the closing column moved by 0.001 opens the tube.
    SpBezPatch open = tubePatch();
    // Patches are stored with w running fastest and three of them in w, so patch (3, 1) is number
    // 10. Its point is 10 * 16 + 14 = 174 and its x coordinate is number 522.
    const int last = 3 * ((3 * 3 + 1) * 16 + 3 * 4 + 2); // patch (3, 1), row 3, column 2
    open.getcvp()[last] += 0.001;
    GtProjNear::checkPatchClosed(open, flags);
    EXPECT_EQ(flags[0], 0);
}

TEST(GtProjNear, SeamSnapAndJumpOnClosedSurface)
{
    Held<PmBezPatch> surface(new PmBezPatch(tubePatch()));
    auto tool = toolOn(surface.get(), 0);
    ASSERT_EQ(tool->closedU, 1);
    ASSERT_EQ(tool->closedW, 0);
    PointPack pk;
    // On the closed direction u = 1 and u = 0 are the same place. Snapping settles on 0 and
    // reports it through seamHit.
    pk.uw.set(1.0, 0.5, 0);
    tool->snapSeam(pk);
    EXPECT_EQ(pk.uw.xcd(), 0.0);
    EXPECT_EQ(tool->seamHit, 1);
    pk.uw.set(0.5, 0.5, 0);
    tool->snapSeam(pk);
    EXPECT_EQ(pk.uw.xcd(), 0.5);
    // seamHit describes the latest call only: an interior point resets it to 0.
    EXPECT_EQ(tool->seamHit, 0);

    // Going from u = 0.95 to 0.03 is a short way across the seam but a leap of 0.92 in the
    // parameter plane, so it counts as a jump. The move from 0.5 to 0.6 does not.
    PointPack prev, next;
    prev.param = 0.2;
    prev.uw.set(0.95, 0.5, 0);
    next.uw.set(0.03, 0.5, 0);
    EXPECT_EQ(tool->checkJump(next, prev), -1);
    prev.uw.set(0.5, 0.5, 0);
    next.uw.set(0.6, 0.5, 0);
    EXPECT_EQ(tool->checkJump(next, prev), 0);
    // A negative parameter marks the previous point as unset, so the same leap from 0.95 to 0.03
    // is no longer reported.
    prev.param = -1; // no previous point
    prev.uw.set(0.95, 0.5, 0);
    next.uw.set(0.03, 0.5, 0);
    EXPECT_EQ(tool->checkJump(next, prev), 0);
}

TEST(GtProjNear, NavelPointRejectsProjectionsNearTheCollapsedEdge)
{
    Held<PmBezPatch> surface(new PmBezPatch(fanPatch()));
    // The fan's edge w = 0 shrinks to the single point (50, 0, 0). The patch must flag this first,
    // because the tool's navel point and segment checked below belong to that edge.
    ASSERT_EQ(surface->bezierPatchData().getnavel()[0], 1);
    auto tool = toolOn(surface.get(), 0);
    EXPECT_NEAR(tool->navelPoint[0].distance(SpCoord3(50, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(tool->navelSegment[0][0].distance(tool->navelSegment[0][1]), 2.0, 1e-9);
    PointPack pk;
    // The limit lies between the two offsets: a point 0.0005 from the collapsed edge is refused
    // and one 0.002 away passes. So close to the edge u has no definite value.
    for (auto [off, expected] : {std::pair{0.0005, -1}, {0.002, 0}}) {
        pk.point.set(50, off, 0);
        EXPECT_EQ(tool->checkNavelPoint(pk), expected) << off;
    }
}

TEST(GtProjNear, SamplingStepsEndExactlyAtOne)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    // Ten additions of 0.1 stop just below 1 in double arithmetic, so the exact end is added as a
    // twelfth point. A hundred additions of 0.01 land just above 1 and are held to 1, which gives
    // 101 points.
    for (auto [step, count] : {std::pair{0.1, 12}, {0.01, 101}}) {
        auto tool = toolOn(surface.get(), 1, step);
        Held<BezPointPack> bp(new BezPointPack());
        bp->setBezier(lineCurve(SpCoord3(10, 10, 0), SpCoord3(90, 60, 0)));
        ASSERT_EQ(tool->sampleCurve(bp.get()), 0);
        ASSERT_EQ(bp->sections->itemCount(), 1);
        auto* section = static_cast<PmList*>(bp->sections->topItem());
        const std::vector<PmObject*> pts = itemsOf(section);
        ASSERT_EQ(static_cast<int>(pts.size()), count) << step;
        EXPECT_EQ(static_cast<PointPack*>(pts.back())->param, 1.0);
        // With step 0.1 the last two samples are almost the same parameter; code that divides by
        // the difference of neighbouring parameters has to expect this.
        const double beforeLast = static_cast<PointPack*>(pts[pts.size() - 2])->param;
        if (step == 0.1) {
            EXPECT_NEAR(beforeLast, 1.0, 1e-12);
            EXPECT_LT(beforeLast, 1.0);
        }
        // Nothing to extend on a curve lying wholly over the surface.
        tool->extendSections(bp.get());
        EXPECT_EQ(static_cast<int>(itemsOf(section).size()), count);
    }
}

TEST(GtProjNear, CurveLeavingTheSurfaceGivesSectionsExtendedToTheEdge)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    auto tool = toolOn(surface.get(), 1);
    Held<BezPointPack> bp(new BezPointPack());
    // Runs off the patch over x > 100 between t = 0.3375 and t = 0.6625 and comes back.
    SpCoord3 p[4] = {SpCoord3(70, 20, 0), SpCoord3(140, 40, 0), SpCoord3(140, 60, 0), SpCoord3(70, 80, 0)};
    SpBezier curve;
    const double knots[2] = {0, 1};
    // The four points are handed over as twelve doubles in a row, starting at the x of the first
    // one.
    ASSERT_EQ(curve.initialize(4, 1, knots, &p[0].x(), 0), 0);
    bp->setBezier(curve);
    ASSERT_EQ(tool->sampleCurve(bp.get()), 0);
    // At step 0.1 the samples from 0.2 to 0.8 have x above 100 and are refused. One section is
    // left up to about 0.1 and another from about 0.9.
    ASSERT_EQ(bp->sections->itemCount(), 2);
    tool->extendSections(bp.get());
    const auto sections = itemsOf(bp->sections);
    auto* first = static_cast<PointPack*>(static_cast<PmList*>(sections[0])->lastItem());
    auto* second = static_cast<PointPack*>(static_cast<PmList*>(sections[1])->topItem());
    // x(t) = 70 + 210 t (1 - t): x = 100 where t (1 - t) = 1/7.
    const double exit = (1 - std::sqrt(1 - 4.0 / 7)) / 2;
    // The root is about 0.1727 and, by symmetry, the curve comes back at about 0.8273. Extension
    // therefore moves the first section's end on from 0.1 and the second's start back from 0.9.
    EXPECT_NEAR(first->param, exit, 1e-6);
    EXPECT_NEAR(second->param, 1 - exit, 1e-6);
    EXPECT_NEAR(first->uw.xcd(), 1.0, 1e-5);
    EXPECT_NEAR(second->uw.xcd(), 1.0, 1e-5);
}

TEST(GtProjNear, CurveWhollyOffTheSurfaceHasNoSection)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    auto tool = toolOn(surface.get(), 1);
    Held<BezPointPack> bp(new BezPointPack());
    // The line runs 200 units above the patch against a limit of 0.05, so each sample is refused.
    // The result is -1 with an empty section list, not a null one.
    bp->setBezier(lineCurve(SpCoord3(10, 10, 200), SpCoord3(90, 60, 200)));
    EXPECT_EQ(tool->sampleCurve(bp.get()), -1);
    EXPECT_EQ(bp->sections->itemCount(), 0);
}

TEST(GtProjNear, ChunksOfTheFitRunTenPointsApart)
{
    // A polyline with corners at the chunk joints is fitted exactly only when the chunks run
    // 0-10, 10-20, 20-30 (31 points) or 0-10, 10-29 (30 points).
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    for (int count : {31, 30, 8}) {
        auto tool = toolOn(surface.get(), 1);
        std::vector<SpCoord3> vertex(count);
        // Thirty-one points make three legs of ten steps, thirty make two legs because the
        // remainder joins the last chunk, and eight make a single leg.
        const int lastLeg = count == 31 ? 2 : count == 30 ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            // Points past the last joint stay on the last leg. With 30 points, number 29 is on leg
            // 1 at step 19, that is at (60, 10 + 3 * 19) = (60, 67).
            const int leg = std::min(i / 10, lastLeg);
            const int along = i - 10 * leg;
            const SpCoord3 corner[3] = {SpCoord3(10, 10, 0), SpCoord3(60, 10, 0), SpCoord3(60, 40, 0)};
            const SpCoord3 dir[3] = {SpCoord3(5, 0, 0), SpCoord3(0, 3, 0), SpCoord3(-2, 3, 0)};
            vertex[i] = corner[leg] + dir[leg] * along;
        }
        // The model curve runs through the points at parameters i / (count - 1).
        SpArrayD knots(count);
        // Each straight stretch is written as a cubic with four control points of three
        // coordinates, placed at thirds so that the parameter runs evenly along it.
        SpArrayD cvp(3 * 4 * (count - 1));
        for (int s = 0; s + 1 < count; ++s) {
            for (int j = 0; j < 4; ++j) {
                const SpCoord3 p = vertex[s] + (vertex[s + 1] - vertex[s]) * (j / 3.0);
                for (int c = 0; c < 3; ++c)
                    cvp[3 * (4 * s + j) + c] = p[c];
            }
        }
        for (int i = 0; i < count; ++i)
            knots[i] = double(i) / (count - 1);
        SpBezier model;
        ASSERT_EQ(model.initialize(4, count - 1, knots.data, cvp.data, 0), 0);
        Held<PmList> points(new PmList());
        for (int i = 0; i < count; ++i) {
            auto* pk = new PointPack();
            ASSERT_EQ(tool->projectOnePoint(vertex[i], *pk), 0);
            // The parameter is set by hand to the model's knot at this vertex, so points and model
            // curve agree on where each point lies.
            pk->param = knots[i];
            points->appendLast(pk);
        }
        BezPack* fit = tool->fitInChunks(model, points.get(), 0);
        ASSERT_NE(fit, nullptr) << count;
        Held<BezPack> held(fit);
        const SpBezier& g = fit->getBezier();
        if (count == 8) {
            EXPECT_EQ(g.getns(), 7); // one chunk through all eight
            continue;
        }
        EXPECT_EQ(g.getns(), count - 1);
        double worst = 0.0;
        for (int i = 0; i + 1 < count; ++i) {
            SpCoord3 foot;
            double t = 0.0;
            // The fit passes through the vertices in any case; the midpoints tell the chunks
            // apart. A smooth chunk laid across a corner would swing off the straight legs there.
            const SpCoord3 mid = SpCoord3::middlePoint(vertex[i], vertex[i + 1]);
            ASSERT_EQ(g.getNearestPointOfCurve(mid, &t, foot), 1);
            worst = std::max(worst, foot.distance(mid));
        }
        EXPECT_LT(worst, 1e-9) << count;
    }
}

TEST(GtProjNear, RefinementInsertsAMidpointBeyondTheTolerance)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    // The tolerance of 0.05 leaves 0.025 for the fit. A bulge of 0.03 exceeds this and needs
    // another point; 0.02 stays within it.
    for (auto [bulge, inserted] : {std::pair{0.03, true}, {0.02, false}}) {
        auto tool = toolOn(surface.get(), 1);
        tool->setTolerance(0.05);
        // The cubic's midpoint lies 3/4 of its inner points' offset off the chord.
        const double h = bulge / 0.75;
        // For a bulge of 0.03 the inner points are raised by 0.04, and 3/4 of that puts the
        // curve's midpoint 0.03 above the chord.
        SpCoord3 p[4] = {SpCoord3(10, 50, 0), SpCoord3(20, 50 + h, 0), SpCoord3(30, 50 + h, 0), SpCoord3(40, 50, 0)};
        SpBezier model;
        const double knots[2] = {0, 1};
        ASSERT_EQ(model.initialize(4, 1, knots, &p[0].x(), 0), 0);
        Held<PmList> points(new PmList());
        // Only the two ends are given, so the first fit is the straight chord and the whole bulge
        // is left for the refinement to find.
        for (double t : {0.0, 1.0}) {
            auto* pk = new PointPack();
            SpCoord3 q;
            model.getPointByParam(t, q);
            ASSERT_EQ(tool->projectOnePoint(q, *pk), 0);
            pk->param = t;
            points->appendLast(pk);
        }
        // The last argument chooses what is fitted: 0 takes the points in space, as here, and 1
        // takes their (u, w) positions, as in the folded-line test.
        BezPack* chord = GtProjNear::fitPoints(points.get(), 0);
        ASSERT_NE(chord, nullptr);
        Held<BezPack> heldChord(chord);
        BezPack* refined = tool->refineFit(model, chord, 0);
        ASSERT_NE(refined, nullptr);
        Held<BezPack> heldRefined(refined);
        const int n = refined->getPoints()->countItem();
        if (inserted) {
            EXPECT_GT(n, 2) << bulge;
            // The list is read through its cursor: current(1) moves to the second item and item()
            // returns it. That item must be the inserted midpoint, between the ends at 0 and 1.
            refined->getPoints()->current(1);
            EXPECT_DOUBLE_EQ(static_cast<PointPack*>(refined->getPoints()->item())->param, 0.5);
        } else {
            EXPECT_EQ(n, 2) << bulge;
        }
    }
}

TEST(GtProjNear, FoldedStraightFitIsRebuiltInOrder)
{
    Held<BezPointPack> bp(new BezPointPack());
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    auto tool = toolOn(surface.get(), 1);
    // Builds a fit in the parameter plane from points on the line w = 0.2. Only uw and valid are
    // filled in, since a (u, w) fit does not use the points in space.
    auto makeFit = [](std::initializer_list<double> us) {
        auto* list = new PmList();
        for (double u : us) {
            auto* pk = new PointPack();
            pk->uw.set(u, 0.2, 0);
            pk->valid = 1;
            list->appendLast(pk);
        }
        BezPack* fit = GtProjNear::fitPoints(list, 1);
        return fit;
    };
    // The values run up from 0.5 to 0.7 and then back past the start to 0.3, so the line covers
    // part of itself twice.
    BezPack* folded = makeFit({0.5, 0.7, 0.3});
    BezPack* straight = makeFit({0.3, 0.5, 0.7});
    ASSERT_NE(folded, nullptr);
    ASSERT_NE(straight, nullptr);
    bp->uwFits->appendLast(folded);
    bp->uwFits->appendLast(straight);
    EXPECT_EQ(GtProjNear::isFoldedLine(folded), 1);
    EXPECT_EQ(GtProjNear::isFoldedLine(straight), 0);
    // The copy is taken before the call so that the comparison below can show that a fit already
    // in order is left alone.
    const SpBezier before = straight->getBezier();
    tool->straightenFolded(bp.get());
    SpCoord3 a, b;
    folded->getBezier().startPoint(a);
    folded->getBezier().endPoint(b);
    // Rebuilding spans the extreme points, so the line now runs from u = 0.3 to 0.7 and no longer
    // starts at 0.5.
    EXPECT_NEAR(a.distance(SpCoord3(0.3, 0.2, 0)), 0.0, 1e-9);
    EXPECT_NEAR(b.distance(SpCoord3(0.7, 0.2, 0)), 0.0, 1e-9);
    EXPECT_EQ(straight->getBezier().isSameBezier(before, 1e-12), 1);
}

TEST(GtProjNear, HalvesOfAClosedSurfaceMapBackIntoTheWhole)
{
    Held<DividePack> root(new DividePack());
    SpBezPatch tube = tubePatch();
    root->setPatch(tube);
    // The second argument is the direction of the cut, 0 for u and 1 for w.
    Held<PmList> halves(GtProjNear::divideHalf(root.get(), 0));
    const auto items = itemsOf(halves.get());
    ASSERT_EQ(items.size(), 2u);
    // Each row holds the factor and the offset that lead back to the parent: u = alpha * own u +
    // beta. For the second half, own u = 0.5 becomes 0.5 * 0.5 + 0.5 = 0.75.
    const double expected[2][2] = {{0.5, 0.0}, {0.5, 0.5}};
    for (int h = 0; h < 2; ++h) {
        auto* d = static_cast<DividePack*>(items[h]);
        EXPECT_DOUBLE_EQ(d->alphaU, expected[h][0]);
        EXPECT_DOUBLE_EQ(d->betaU, expected[h][1]);
        EXPECT_EQ(d->getUPart(), h + 1);
        // The tube has four patches in u and three in w, so a cut in u leaves two by three.
        EXPECT_EQ(d->getPatch().getnpu(), 2);
        EXPECT_EQ(d->getPatch().getnpw(), 3);
        // A half has its own knots over the full range, 0, 0.5 and 1, and not the parent's stretch
        // of them. This is why its results need mapping back.
        const SpArrayD& k = d->getPatch().uknot();
        ASSERT_EQ(k.arraySize(), 3);
        EXPECT_DOUBLE_EQ(k[1], 0.5);
        EXPECT_DOUBLE_EQ(k[2], 1.0);
        // The piece's own point at u = 0.5 is the whole surface's at the mapped u.
        SpCoord3 own, whole;
        d->getPatch().getPointVector(0.5, 0.4, own);
        tube.getPointVector(h == 0 ? 0.25 : 0.75, 0.4, whole);
        EXPECT_LT(own.distance(whole), 1e-9);
        Held<PmPoint> result(new PmPoint(SpCoord3(0.5, 0.4, 0)));
        // The point is changed in place, and w stays at 0.4 because the cut was in u only.
        d->mapToParent(result.get());
        EXPECT_DOUBLE_EQ(result->pointData().xcd(), h == 0 ? 0.25 : 0.75);
        EXPECT_DOUBLE_EQ(result->pointData().ycd(), 0.4);
    }
}

TEST(GtProjNear, PointOnTheSeamGivesBothParameterPositions)
{
    Held<PmBezPatch> surface(new PmBezPatch(tubePatch()));
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.01);
    // The point lies on the seam at angle 0. It is the start of the first half and the end of the
    // second, so the mapped results are u = 0 and u = 1. The height 12 gives w = 0.4.
    Held<PmList> entries(listOf({new PmPoint(SpCoord3(10, 0, 12))}));
    tool->setEntry(surface.get(), entries.get(), 1);
    ASSERT_EQ(tool->project(), 1);
    const auto results = itemsOf(tool->getResultList());
    ASSERT_EQ(results.size(), 2u);
    const SpCoord3 a = static_cast<PmPoint*>(results[0])->pointData();
    const SpCoord3 b = static_cast<PmPoint*>(results[1])->pointData();
    EXPECT_NEAR(a.xcd(), 0.0, 1e-9);
    EXPECT_NEAR(b.xcd(), 1.0, 1e-9);
    EXPECT_NEAR(a.ycd(), 0.4, 1e-7);
    EXPECT_NEAR(b.ycd(), 0.4, 1e-7);
}

TEST(GtProjNear, BoundaryCurveBecomesAParameterPlaneCurve)
{
    // The trimming tool's use: check mode, step 0.1, one curve; on the tube the curve is
    // projected half by half and the pieces come back in the whole surface's (u, w).
    struct Case {
        const char* name;
        SpBezPatch patch;
        SpBezier curve;
        // Left empty where no simple formula is given, as for the tube; then only the distances in
        // space are checked.
        std::function<SpCoord3(const SpCoord3&)> expectedUw;
        int pieces;
        PmGeom* entry = nullptr; ///< given in place of the curve
    };
    std::vector<Case> cases;
    cases.push_back({"flat line", flatPatch(), lineCurve(SpCoord3(10, 20, 0.001), SpCoord3(90, 70, 0.001)),
                     [](const SpCoord3& p) { return SpCoord3(p.xcd() / 100, p.ycd() / 100, 0); }, 1});
    {
        // A helix-like run over the far side of the tube, from angle 45 to 135 degrees.
        SpBezier arc;
        TpArray<SpCoord3> pts(11);
        for (int i = 0; i <= 10; ++i) {
            // The angle goes from 45 to 135 degrees in steps of 9 while z climbs from 5 to 15. The
            // run stays clear of the seam at 0 and of the cut at 180 degrees, so one half holds it
            // all and one piece is expected.
            const double a = M_PI / 4 + i * M_PI / 20;
            pts[i] = SpCoord3(10 * std::cos(a), 10 * std::sin(a), 5 + i);
        }
        arc.constructFromPointArray(pts, 0);
        cases.push_back({"tube run", tubePatch(), arc, nullptr, 1});
    }
    {
        // A circle entry: converted within 1e-6, then projected like any curve.
        auto* circle = new PmCircle(SpCoord3(50, 50, 0.002), 30.0, SpCoord3(0, 0, 1));
        // This close conversion is only the yardstick. The tool receives the circle itself and
        // does its own conversion.
        SpBezier exact;
        ASSERT_EQ(exact.convertCircleToBezier(circle->circleData(), 1e-9), 0);
        cases.push_back({"circle", flatPatch(), exact,
                         [](const SpCoord3& p) { return SpCoord3(p.xcd() / 100, p.ycd() / 100, 0); }, 1, circle});
    }
    for (Case& c : cases) {
        Held<PmBezPatch> surface(new PmBezPatch(c.patch));
        Held<GtProjNear> tool(new GtProjNear());
        tool->setTolerance(0.01);
        tool->setStep(0.1);
        tool->setCheckMode(1);
        tool->setDistanceLimit(0.05);
        Held<PmList> entries(listOf({c.entry != nullptr ? c.entry : new PmBezier(c.curve)}));
        tool->setEntry(surface.get(), entries.get(), 1);
        // A failed run has no result to look at, so the test stops here, before results[0] is
        // read.
        ASSERT_EQ(tool->project(), 1) << c.name;
        const auto results = itemsOf(tool->getResultList());
        ASSERT_EQ(static_cast<int>(results.size()), c.pieces) << c.name;
        // Every point of the result lies on the surface within the tolerance of the curve.
        const SpBezier& uv = static_cast<PmBezier*>(results[0])->bezierData();
        double worst = 0.0;
        for (int i = 0; i <= 40; ++i) {
            SpCoord3 q, s, foot;
            uv.getPointByParam(i / 40.0, q);
            c.patch.getPointVector(q.xcd(), q.ycd(), s);
            double t = 0.0;
            // The distance is measured from the surface point back to the model curve, so the two
            // curves need not share a parametrisation.
            ASSERT_EQ(c.curve.getNearestPointOfCurve(s, &t, foot), 1);
            worst = std::max(worst, s.distance(foot));
            if (c.expectedUw) {
                SpCoord3 e = c.expectedUw(foot);
                // On the 100 by 100 patch a parameter difference of 1e-4 is 0.01 in space, the
                // same size as the tolerance.
                EXPECT_LT(e.distance(q), 1e-4) << c.name << " at " << i;
            }
        }
        EXPECT_LT(worst, 0.01) << c.name;
        SpCoord3 start, end, cs, ce;
        uv.startPoint(start);
        uv.endPoint(end);
        c.curve.startPoint(cs);
        c.curve.endPoint(ce);
        c.patch.getPointVector(start.xcd(), start.ycd(), start);
        c.patch.getPointVector(end.xcd(), end.ycd(), end);
        // Start is compared with start and end with end, so a result that runs backwards along the
        // curve would fail here for the open curves.
        EXPECT_LT(start.distance(cs), 0.01) << c.name;
        EXPECT_LT(end.distance(ce), 0.01) << c.name;
    }
}

TEST(GtProjNear, PickedPointBecomesAParameterPoint)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.01);
    // The point is 4 units above the patch and still gives a result, since no check mode is set on
    // this tool. The height is dropped, leaving (0.25, 0.75, 0).
    Held<PmList> entries(listOf({new PmPoint(SpCoord3(25, 75, 4))}));
    tool->setEntry(surface.get(), entries.get(), 1);
    ASSERT_EQ(tool->project(), 1);
    auto* p = static_cast<PmPoint*>(tool->getResultList()->topItem());
    EXPECT_NEAR(p->pointData().distance(SpCoord3(0.25, 0.75, 0)), 0.0, 1e-9);
}

TEST(GtProjNear, NearestPointsAgreeWithTheOutsideModeller)
{
    // A curved single bicubic patch; points above and below it project to OpenCASCADE's
    // nearest points.
    auto f = [](double u, double w) {
        // The surface bends in both directions, so a foot point cannot be found by dropping a
        // coordinate as on the flat patch.
        return SpCoord3(40 * u, 30 * w, 6 * std::sin(2.5 * u) * std::cos(1.5 * w) + 3 * u * w);
    };
    const SpBezPatch patch = makePatch(1, 1, f);
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Control points are stored with the w index running fastest, three doubles each,
            // while the other library counts its poles from 1. Swapping i and j would exchange u
            // and w in the comparison.
            const double* v = patch.getcvp() + 3 * (4 * i + j);
            poles.SetValue(i + 1, j + 1, gp_Pnt(v[0], v[1], v[2]));
        }
    }
    Handle(Geom_BezierSurface) occ = new Geom_BezierSurface(poles);
    Held<PmBezPatch> surface(new PmBezPatch(patch));
    auto tool = toolOn(surface.get(), 1);
    // The points lie up to 1.5 times the normal away from the surface, so the usual limit of 0.05
    // would refuse nearly all of them.
    tool->setDistanceLimit(10.0);
    // A fixed seed repeats the same sixty points on each run, so a failing index k can be looked
    // at again.
    std::mt19937 rng(54);
    // The base points keep 0.1 away from the borders so that the nearest point lies inside the
    // patch and not on an edge.
    std::uniform_real_distribution<double> uni(0.1, 0.9), off(-1.5, 1.5);
    for (int k = 0; k < 60; ++k) {
        SpCoord3 base, normal;
        const double u = uni(rng), w = uni(rng);
        patch.getPointVector(u, w, base);
        patch.getNormalVector(u, w, normal);
        const SpCoord3 p = base + normal * off(rng);
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.xcd(), p.ycd(), p.zcd()), occ);
        ASSERT_GT(proj.NbPoints(), 0);
        const gp_Pnt q = proj.NearestPoint();
        PointPack pk;
        ASSERT_EQ(tool->projectOnePoint(p, pk), 0);
        EXPECT_NEAR(pk.point.distance(SpCoord3(q.X(), q.Y(), q.Z())), 0.0, 1e-6) << k;
        double ou = 0.0, ow = 0.0;
        // Both sides run u and w from 0 to 1 over the same control net, so the parameters compare
        // directly without rescaling.
        proj.LowerDistanceParameters(ou, ow);
        EXPECT_NEAR(pk.uw.xcd(), ou, 1e-6) << k;
        EXPECT_NEAR(pk.uw.ycd(), ow, 1e-6) << k;
    }
}

namespace {

/// Runs the projection of one entry in check mode (or not) and returns the tool.
Held<GtProjNear> projected(const SpBezPatch& patch, PmObject* entry, int checkMode)
{
    // The holds on the surface and the entries end when this function returns; callers go on only
    // with the tool's status, flags and results.
    Held<PmBezPatch> surface(new PmBezPatch(patch));
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.01);
    tool->setStep(0.1);
    tool->setCheckMode(checkMode);
    tool->setDistanceLimit(0.05);
    Held<PmList> entries(listOf({entry}));
    tool->setEntry(surface.get(), entries.get(), 1);
    // The return value is dropped because some callers expect a run without results; they read the
    // status or the result list instead.
    tool->project();
    return tool;
}

/// Largest distance between the surface points of a parameter-plane curve and the model curve.
double deviation(const SpBezPatch& patch, const SpBezier& uv, const SpBezier& model)
{
    // Takes 41 samples of the curve, lifts each one onto the surface and keeps the largest
    // distance to the model curve.
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        SpCoord3 q, s, foot;
        uv.getPointByParam(i / 40.0, q);
        patch.getPointVector(q.xcd(), q.ycd(), s);
        double t = 0.0;
        // When no foot point is found the huge return value fails whatever tolerance the caller
        // applies.
        if (model.getNearestPointOfCurve(s, &t, foot) != 1)
            return 1e9;
        worst = std::max(worst, s.distance(foot));
    }
    return worst;
}

} // namespace

TEST(GtProjNear, StopRequestEndsTheRunWithStatusMinusTwo)
{
    // The stop request is made through static calls and not through the tool, so it is in place
    // before the run begins. It has to be reset straight afterwards, or later projections would
    // stop too.
    PmInterrupt::Stop();
    auto tool = projected(flatPatch(), new PmBezier(lineCurve(SpCoord3(10, 20, 0), SpCoord3(90, 70, 0))), 1);
    PmInterrupt::Reset();
    EXPECT_EQ(tool->getStatus(), -2);
    EXPECT_EQ(tool->stopFlag, 1);
    // A stopped run still offers a result list, only an empty one.
    EXPECT_EQ(tool->getResultList()->itemCount(), 0);
}

TEST(GtProjNear, CurveThroughACollapsedEdgeIsCutThere)
{
    // A V through the fan's collapsed point (50, 0, 0): two pieces, each projected alone.
    SpCoord3 p[7] = {SpCoord3(30, 60, 0),    SpCoord3(36.67, 40, 0), SpCoord3(43.33, 20, 0), SpCoord3(50, 0, 0),
                     SpCoord3(56.67, 20, 0), SpCoord3(63.33, 40, 0), SpCoord3(70, 60, 0)};
    SpArrayD cvp(24);
    // The middle point, number 3, is used twice: it ends the first cubic and starts the second,
    // which makes eight control points out of seven.
    const int order[8] = {0, 1, 2, 3, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c)
            cvp[3 * i + c] = p[order[i]][c];
    }
    const double knots[3] = {0, 0.5, 1};
    SpBezier v;
    ASSERT_EQ(v.initialize(4, 2, knots, cvp.data, 0), 0);
    auto tool = projected(fanPatch(), new PmBezier(v), 1);
    const auto results = itemsOf(tool->getResultList());
    // The cut falls at the shared knot 0.5, where the V touches the collapsed point, so each leg
    // gives one curve.
    ASSERT_EQ(results.size(), 2u);
    for (PmObject* r : results) {
        const SpBezier& uv = static_cast<PmBezier*>(r)->bezierData();
        EXPECT_LT(deviation(fanPatch(), uv, v), 0.01);
        // The pieces may run towards the collapsed edge or away from it, so the smaller w of the
        // two ends is the one tested.
        SpCoord3 a, b;
        uv.startPoint(a);
        uv.endPoint(b);
        // One end reaches the collapsed edge w = 0 (within the navel window of 0.001).
        EXPECT_LT(std::min(a.ycd(), b.ycd()), 0.0011);
    }
}

TEST(GtProjNear, ClosedSurfacesSplitIntoPiecesOrGiveNothing)
{
    // Closed in u and w with 2 x 2 patches: four pieces; a run across the middle comes back
    // from the pieces it crosses, mapped into the whole surface.
    auto torus = [](double u, double w) {
        // The ring has radius 20 and its tube radius 5; both angles make a full turn, so the
        // surface closes in both directions.
        const double a = 2 * M_PI * u, b = 2 * M_PI * w;
        return SpCoord3((20 + 5 * std::cos(b)) * std::cos(a), (20 + 5 * std::cos(b)) * std::sin(a), 5 * std::sin(b));
    };
    // A bicubic net through the torus samples; exactness is not needed, only closure.
    const SpBezPatch closedBoth = makePatch(2, 2, torus);
    int flags[2];
    GtProjNear::checkPatchClosed(closedBoth, flags);
    ASSERT_EQ(flags[0], 1);
    ASSERT_EQ(flags[1], 1);
    Held<DividePack> root(new DividePack());
    root->setPatch(closedBoth);
    Held<PmList> halves(GtProjNear::divideHalf(root.get(), 0));
    int pieces = 0;
    for (DividePack* h : pmListItems<DividePack>(halves.get())) {
        // The second cut is made in w on a half already cut in u. Each quarter must keep the
        // factor 0.5 for u from its parent as well as gain one for w.
        Held<PmList> quarters(GtProjNear::divideHalf(h, 1));
        for (DividePack* q : pmListItems<DividePack>(quarters.get())) {
            EXPECT_DOUBLE_EQ(q->alphaU, 0.5);
            EXPECT_DOUBLE_EQ(q->alphaW, 0.5);
            ++pieces;
        }
    }
    EXPECT_EQ(pieces, 4);

    // Closed in u with a single patch in u: nothing is projected.
    const SpBezPatch oneRing = makePatch(1, 1, [](double u, double w) {
        // x rises to 0.5 and falls back to 0, so u = 0 and u = 1 give the same points and the
        // patch counts as closed. With one patch in u there is no patch joint to halve it at.
        const double x = u < 0.5 ? u : 1 - u; // first and last columns meet
        return SpCoord3(20 * x, 10 * x * x, 30 * w);
    });
    GtProjNear::checkPatchClosed(oneRing, flags);
    ASSERT_EQ(flags[0], 1);
    auto tool = projected(oneRing, new PmPoint(SpCoord3(3, 0.1, 12)), 1);
    EXPECT_EQ(tool->getResultList()->itemCount(), 0);
}

TEST(GtProjNear, CurveAcrossTheSeamGivesTwoSectionsWithoutCheckMode)
{
    Held<PmBezPatch> surface(new PmBezPatch(tubePatch()));
    auto tool = toolOn(surface.get(), 0);
    // setPiece works on the whole tube and does not halve it, so the seam lies in the middle of
    // the run and the sampling has to deal with it.
    ASSERT_EQ(tool->closedU, 1);
    // From angle -45 to 45 degrees: the projected u jumps from near 1 to near 0 at the seam.
    TpArray<SpCoord3> pts(11);
    // At -45 degrees u is 0.875 and rises to 1 at angle 0, then it starts again from 0 and ends at
    // 0.125. Breaking the section there keeps either part continuous in u.
    for (int i = 0; i <= 10; ++i) {
        const double a = -M_PI / 4 + i * M_PI / 20;
        pts[i] = SpCoord3(10 * std::cos(a), 10 * std::sin(a), 10);
    }
    Held<BezPointPack> bp(new BezPointPack());
    SpBezier run;
    run.constructFromPointArray(pts, 0);
    bp->setBezier(run);
    ASSERT_EQ(tool->sampleCurve(bp.get()), 0);
    EXPECT_EQ(bp->sections->itemCount(), 2);
}

TEST(GtProjNear, ExtendedSurfaceResultsUseItsOwnParameterRange)
{
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    // The range is u from -0.5 to 1.5 and w from 0 to 2, both 2 wide. Results are scaled into it,
    // not left between 0 and 1.
    surface->setExtended(1);
    surface->uLowParam(-0.5);
    surface->uHighParam(1.5);
    surface->wLowParam(0.0);
    surface->wHighParam(2.0);
    Held<GtProjNear> tool(new GtProjNear());
    tool->setTolerance(0.01);
    tool->setStep(0.1);
    Held<PmList> entries(listOf({new PmBezier(lineCurve(SpCoord3(10, 20, 0), SpCoord3(90, 70, 0)))}));
    tool->setEntry(surface.get(), entries.get(), 1);
    ASSERT_EQ(tool->project(), 1);
    SpCoord3 a, b;
    const SpBezier& uv = static_cast<PmBezier*>(tool->getResultList()->topItem())->bezierData();
    uv.startPoint(a);
    uv.endPoint(b);
    // The start (10, 20) is (0.1, 0.2) on the plain patch and becomes (-0.3, 0.4); the end (0.9,
    // 0.7) becomes (1.3, 1.4).
    EXPECT_NEAR(a.distance(SpCoord3(0.1 * 2 - 0.5, 0.2 * 2, 0)), 0.0, 1e-6);
    EXPECT_NEAR(b.distance(SpCoord3(0.9 * 2 - 0.5, 0.7 * 2, 0)), 0.0, 1e-6);
}

TEST(GtProjNear, BoundarySearchStaysInsideTheCurve)
{
    // A curve that still projects at its end: the end-side search over [0.95, 1.05] must stop
    // at parameter 1 with the curve's end point, not run past it.
    Held<PmBezPatch> surface(new PmBezPatch(flatPatch()));
    auto tool = toolOn(surface.get(), 1);
    const SpBezier curve = lineCurve(SpCoord3(10, 50, 0), SpCoord3(90, 50, 0));
    PointPack out;
    // The last argument names the side: 1 searches for the end of a section and so starts from the
    // lower bound as the good one, 0 searches for the start and works from the upper bound.
    ASSERT_EQ(tool->searchBoundary(curve, 0.95, 1.05, out, 1), 0);
    EXPECT_LE(out.param, 1.0);
    // Within the bisection's resolution (a (u, w) change below 1e-7).
    EXPECT_NEAR(out.param, 1.0, 1e-6);
    // The line is 80 long, so a parameter error of 1e-6 moves the point by 8e-5, just inside this
    // bound.
    EXPECT_NEAR(out.point.distance(SpCoord3(90, 50, 0)), 0.0, 1e-4);
    // The same at the start side below 0.
    ASSERT_EQ(tool->searchBoundary(curve, -0.05, 0.05, out, 0), 0);
    EXPECT_GE(out.param, 0.0);
    EXPECT_NEAR(out.point.distance(SpCoord3(10, 50, 0)), 0.0, 1e-4);
    // Nothing accepted: the good end never moves.
    const SpBezier off = lineCurve(SpCoord3(110, 50, 0), SpCoord3(190, 50, 0));
    // The line starts at x = 110, past the patch edge at 100, so no parameter between 0.2 and 0.3
    // can be accepted and the search returns -1.
    EXPECT_EQ(tool->searchBoundary(off, 0.2, 0.3, out, 1), -1);
}
