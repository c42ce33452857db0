// Curves of the patch entities: edges, display and pick meshes, trim loops in space, the
// (u, w) shape of a surface and the mapping of space boundaries into a trimmed surface.
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/tests/TrimLoops.h"

#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmList.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kqtest::polygonLoop;
using kqtest::square;
using kqtest::Uw;

// One bicubic patch over [0, 10]² with z = bend (x - 5)(y - 5) / 25; the u = 0 edge collapsed
// into the point (0, 0, 0) when asked.
SpBezPatch patch(double bend, bool collapseU0 = false)
{
    // Sixteen control points of three numbers, with a running along u in the outer loop and b
    // along w in the inner one. Even spacing makes the surface linear in its parameters, so x =
    // 10u and y = 10w; many expected values below rest on that.
    std::vector<double> cv;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            const bool gone = collapseU0 && a == 0;
            cv.push_back(gone ? 0.0 : 10.0 * a / 3.0);
            cv.push_back(gone ? 0.0 : 10.0 * b / 3.0);
            // The factors are ±1.5 at the corners, so z is ±bend there: a = b = 0 gives 2.25 /
            // 2.25 = 1 times bend, and a = 0, b = 3 gives -bend.
            cv.push_back(gone ? 0.0 : bend * (a - 1.5) * (b - 1.5) / 2.25);
        }
    }
    const double knots[2] = {0.0, 1.0};
    const int type[2] = {0, 0};
    // The collapsed edge is stated twice, by four coinciding control points and by this flag. Both
    // have to change together.
    const int navel[2][2] = {{0, 0}, {collapseU0 ? 1 : 0, 0}};
    SpBezPatch p;
    EXPECT_EQ(p.initialize(type, navel, 4, 4, cv.data(), 1, 1, knots, knots), 0);
    return p;
}

PmFace* ringFace()
{
    return kqtest::ringFace(0.3, 0.7);
}

// Keeps one reference for the length of a scope, so objects are released even when an ASSERT
// leaves the test early. A null pointer is accepted, which lets a test wrap a result first and
// check it afterwards.
template <class T> struct Held {
    explicit Held(T* p) : ptr(p)
    {
        if (p != nullptr)
            p->ref();
    }
    ~Held()
    {
        if (ptr != nullptr)
            ptr->unref();
    }
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// Gives -1 for null or for a geometry that is not a composite, so that case cannot be mistaken for
// an empty composite with 0 members.
int membersOf(PmGeom* g)
{
    auto* c = dynamic_cast<PmComposit*>(g);
    return c != nullptr ? c->memberCount() : -1;
}

TEST(PatchCurves, CollapsedEdgeIsLeftOutEverywhere)
{
    Held<PmBezPatch> entity(new PmBezPatch(patch(1.0, true)));
    Held<PmGeom> edge(entity->createEdgeCurve());
    EXPECT_EQ(membersOf(edge.get()), 3);
    Held<PmList> edges(entity->getEdgeCurve());
    EXPECT_EQ(edges->itemCount(), 3);
    Held<PmList> shape(entity->getShapeCurve(0.01, -1));
    EXPECT_EQ(shape->itemCount(), 3);
    // Curve number -1 asks for all edges; number 0 is the collapsed one and gives null instead of
    // a curve without length.
    EXPECT_EQ(entity->getShapeCurve(0.01, 0), nullptr);

    // Display: marker, u mesh, w mesh and a border of three lines (u = 0 left out).
    Held<PmGeom> shown(entity->drawingGeom());
    auto* surf = dynamic_cast<PmCompSurf*>(shown.get());
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->drawContour()->memberCount(), 3);
    EXPECT_EQ(surf->memberCount(), 4);
}

TEST(PatchCurves, MeshCountsZeroLeaveOnlyTheBorder)
{
    Held<PmBezPatch> entity(new PmBezPatch(patch(0.0)));
    // Zero mesh lines remove both mesh members, not just their contents: the count falls from the
    // four seen in the test above to two.
    entity->mesh(0);
    Held<PmGeom> pick(entity->createPickTestGeometry());
    auto* surf = dynamic_cast<PmCompSurf*>(pick.get());
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->memberCount(), 2); // marker and border
    EXPECT_EQ(surf->drawContour()->memberCount(), 4);

    // A patch that was never given any data has nothing to show, and both calls answer with null.
    Held<PmBezPatch> empty(new PmBezPatch());
    EXPECT_EQ(empty->drawingGeom(), nullptr);
    EXPECT_EQ(empty->createPickTestGeometry(), nullptr);
}

TEST(PatchCurves, ArrangementMovesPointsAndBox)
{
    Held<PmBezPatch> entity(new PmBezPatch(patch(0.0)));
    // The patch is flat with z = 0 beforehand. Afterwards x is 0 throughout and z reaches 10, so
    // the extent has moved from the x axis to the z axis.
    EXPECT_EQ(entity->changeArrangement(1, nullptr), 0);
    SpBox box;
    entity->getBoundary(box);
    EXPECT_EQ(box.xmin(), 0.0);
    EXPECT_EQ(box.xmax(), 0.0);
    EXPECT_DOUBLE_EQ(box.zmax(), 10.0);
    // Index 3 * 15 is the x of the last control point, which was 10 before. It shows that the
    // points themselves were changed and not only the box.
    EXPECT_EQ(entity->bezierPatchData().getcvp()[3 * 15], 0.0);
}

TEST(PatchCurves, PatchRecordRoundTrip)
{
    Held<PmBezPatch> entity(new PmBezPatch(patch(1.0)));
    const auto stream = kqtest::saveObjects({entity.get()});
    const auto words = kqtest::words(stream);
    const int P = 16;
    bool found = false;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        // Looks for the record's kind followed by its length: 32 + 24 * 16 + 8 * 4 = 448 bytes,
        // where 24 is three doubles for each control point.
        found = found || (words[i] == 1201 && words[i + 1] == 32 + 24 * P + 8 * (1 + 1 + 2));
    }
    EXPECT_TRUE(found);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmBezPatch*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    SpBox a, b;
    entity->getBoundary(a);
    back->getBoundary(b);
    EXPECT_TRUE(a == b);
    // Compared without a tolerance: saving and loading must give back the same doubles.
    for (int i = 0; i < 3 * P; ++i)
        ASSERT_EQ(back->bezierPatchData().getcvp()[i], entity->bezierPatchData().getcvp()[i]);
}

TEST(TrimmedCurves, MeshLinesStopAtTheHole)
{
    // This face's only loop is the full unit square. It goes through the trimming code but loses
    // nothing, so the two surfaces differ in the hole alone.
    Held<PmBezSurf> whole(new PmBezSurf(patch(1.0), [] {
        auto* f = new PmFace();
        f->addPCurve(polygonLoop<PmLoop>(square(0, 1)));
        return f;
    }()));
    Held<PmBezSurf> ring(new PmBezSurf(patch(1.0), ringFace()));
    Held<PmGeom> a(whole->drawingGeom());
    Held<PmGeom> b(ring->drawingGeom());
    auto* sa = dynamic_cast<PmCompSurf*>(a.get());
    auto* sb = dynamic_cast<PmCompSurf*>(b.get());
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    // Boundary, u mesh, w mesh: 4 lines each way across the whole patch; with the hole
    // [0.3, 0.7]² the lines at 2/5 and 3/5 are cut in two.
    ASSERT_EQ(sa->memberCount(), 3);
    EXPECT_EQ(sa->drawContour()->memberCount(), 1);
    // Leaves out the border by comparing pointers and counts the lines of what remains. It moves
    // the list's cursor, and it reads an item before the first next(), so the list must have at
    // least one member.
    auto meshes = [](PmCompSurf* s) {
        std::vector<int> counts;
        PmList* list = s->memberList();
        list->top();
        do {
            if (static_cast<PmGeom*>(list->item()) != s->drawContour())
                counts.push_back(membersOf(static_cast<PmGeom*>(list->item())));
        } while (list->next() != 0);
        return counts;
    };
    EXPECT_EQ(meshes(sa), (std::vector<int>{4, 4}));
    // Of the lines at 1/5, 2/5, 3/5 and 4/5, the middle two cross the hole and become two pieces
    // each: 2 + 2 * 2 = 6.
    EXPECT_EQ(meshes(sb), (std::vector<int>{6, 6}));
    EXPECT_EQ(sb->drawContour()->memberCount(), 2);
}

TEST(TrimmedCurves, LoopsInSpace)
{
    Held<PmBezSurf> ring(new PmBezSurf(patch(1.0), ringFace()));
    EXPECT_EQ(ring->GetLoopInfo(-1), nullptr);
    // The ring has two loops, numbered 0 and 1, so -1 and 2 lie just outside the range at either
    // end.
    EXPECT_EQ(ring->GetLoopInfo(2), nullptr);
    PmBezSurfLoopInfo* info = ring->GetLoopInfo(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->loopNo, 1);
    EXPECT_EQ(info->count, 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(info->paramCurves[i], nullptr);
        ASSERT_NE(info->spaceCurves[i], nullptr);
    }
    // The hole's first edge runs from (0.3, 0.7) in (u, w); in space it starts at (3, 7, z).
    SpCoord3 start = static_cast<PmGeom*>(info->spaceCurves[0])->startP();
    EXPECT_NEAR(start.xcd(), 3.0, 1e-6);
    EXPECT_NEAR(start.ycd(), 7.0, 1e-6);
    // (3 - 5) * (7 - 5) / 25 = -0.16. A bent patch is used so that this height is not zero and the
    // curve is seen to follow the surface.
    EXPECT_NEAR(start.zcd(), (3.0 - 5) * (7.0 - 5) / 25, 1e-6);
    // The caller owns the loop information and deletes it.
    delete info;

    Held<PmList> all(ring->getShapeCurve(0.001, -1));
    EXPECT_EQ(all->itemCount(), 8);
    Held<PmGeom> edges(ring->createEdgeCurve());
    // The edge composite has one member per loop, while the shape list above has one per edge, 4 +
    // 4 = 8.
    EXPECT_EQ(membersOf(edges.get()), 2);

    SpArrayI loops(1), curves(1);
    loops[0] = 1;
    // Curve number -1 stands for the whole of loop 1, the hole, so four of the eight curves are
    // left.
    curves[0] = -1;
    Held<PmList> kept(ring->getStripLoopsShapeCurve(0.001, loops, curves, 1));
    EXPECT_EQ(kept->itemCount(), 4);
}

TEST(TrimmedCurves, FirstHoleBecomesAnOuterLoop)
{
    Held<PmBezSurf> ring(new PmBezSurf(patch(0.0), ringFace()));
    Held<PmBezSurf> inner(ring->stripOuterLoop());
    ASSERT_NE(inner.get(), nullptr);
    ASSERT_EQ(inner->GetNumberOfLoops(), 1);
    // Direction 0 belongs to an outer loop and 1 to a hole, as the mapping test below also
    // expects. The former hole has therefore been turned round.
    EXPECT_EQ(static_cast<PmLoop*>(inner->getFace()->getItemByOrder(0))->checkDirection(), 0);
    // The source surface still has both loops; the result is a separate surface.
    EXPECT_EQ(ring->GetNumberOfLoops(), 2);
    EXPECT_EQ(inner->inclusionCheck(0.5, 0.5), 1);
    // The point (0.2, 0.2) is kept by the ring but lies outside the square from 0.3 to 0.7, which
    // is now the outer boundary.
    EXPECT_EQ(inner->inclusionCheck(0.2, 0.2), -1);
}

TEST(TrimmedCurves, UwShapes)
{
    Held<PmBezPatch> plain(new PmBezPatch(patch(0.0)));
    Held<PmList> square4(plain->getUWShapeCurve(0));
    EXPECT_EQ(square4->itemCount(), 4);
    Held<PmBezSurf> ring(new PmBezSurf(patch(0.0), ringFace()));
    Held<PmList> all(ring->getUWShapeCurve(0));
    Held<PmList> outside(ring->getUWOutsideShapeCurve(0));
    Held<PmList> inside(ring->getUWInsideShapeCurve(0));
    EXPECT_EQ(all->itemCount(), 8);
    EXPECT_EQ(outside->itemCount(), 4);
    ASSERT_EQ(inside->itemCount(), 4);
    SpCoord3 s = static_cast<PmGeom*>(inside->topItem())->startP();
    EXPECT_DOUBLE_EQ(s.xcd(), 0.3);
}

TEST(TrimmedCurves, SimpleMappingOrientsItsLoops)
{
    SpBezPatch p = patch(0.0);
    // Outer boundary given clockwise in space, hole counter-clockwise.
    auto spaceLoop = [](const std::vector<Uw>& corners) {
        auto* list = new PmList();
        for (size_t i = 0; i < corners.size(); ++i) {
            // The modulo joins the last corner to the first and closes the loop. The factor 10
            // turns (u, w) into x and y on the flat patch.
            const Uw a = corners[i], b = corners[(i + 1) % corners.size()];
            list->appendLast(kqtest::uwCurve({{a[0] * 10, a[1] * 10}, {b[0] * 10, b[1] * 10}}));
        }
        return list;
    };
    Held<PmList> outer(spaceLoop(square(0.1, 0.9, false)));
    Held<PmList> inner(new PmList());
    // Holes are passed as a list of loops, each a list of curves, while the outer boundary is one
    // plain list.
    inner->appendLast(spaceLoop(square(0.4, 0.6, true)));
    Held<PmBezSurf> made(PmBezSurf::SimpleMapping(&p, outer.get(), inner.get(), 0.001, 0.0));
    ASSERT_NE(made.get(), nullptr);
    ASSERT_EQ(made->GetNumberOfLoops(), 2);
    // Both loops were given in the opposite sense, so these two directions show that the mapping
    // turned them.
    EXPECT_EQ(static_cast<PmLoop*>(made->getFace()->getItemByOrder(0))->checkDirection(), 0);
    EXPECT_EQ(static_cast<PmLoop*>(made->getFace()->getItemByOrder(1))->checkDirection(), 1);
    EXPECT_EQ(made->inclusionCheck(0.2, 0.2), 1);
    EXPECT_EQ(made->inclusionCheck(0.5, 0.5), -1);

    double xyz[3] = {5, 5, 0}, uw[3], on[3];
    int edge = 0;
    testing::internal::CaptureStdout();
    // The null arguments at the end bring the error code and the message. The parameters are
    // filled in all the same: uw has no value before the call, and 5 / 10 = 0.5 is found in it
    // afterwards.
    EXPECT_EQ(PmBezSurf::XyzToUwmap(xyz, uw, on, 1, &edge, nullptr, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pm_patch_surface__convert_xyz_to_uw parameter error\n");
    EXPECT_NEAR(uw[0], 0.5, 1e-9);
}

// An intersection service for the flat patch over [0, 10]² in z = 0: a point on it crosses at
// (u, w) = (x, y) / 10.
struct FlatFeet : GtIntersectService {
    // The callers hold this only as an opaque GtIntersect pointer. Every method that needs its
    // contents goes back through of(), so it is never used as a real GtIntersect.
    struct Tool {
        double uw[2];
        int on;
    };
    GtIntersect* create(PmGeom*, PmGeom*, int) override { return nullptr; }
    GtIntersect* create(PmGeom*, const SpCoord3& p) override
    {
        // The comparison with zero is exact; the test's points have whole coordinates. For example
        // (2, 2, 0) gives uw = (0.2, 0.2) with one crossing, and (2, 2, 1) gives none.
        return reinterpret_cast<GtIntersect*>(new Tool{{p.xcd() / 10, p.ycd() / 10}, p.zcd() == 0.0 ? 1 : 0});
    }
    static Tool* of(GtIntersect* g) { return reinterpret_cast<Tool*>(g); }
    int numOfCorssPoint(GtIntersect* g) override { return of(g)->on; }
    SpCoord3 nearPoint_EntF(GtIntersect*, int) override { return SpCoord3(); }
    double param_of_cross_EntF(GtIntersect* g) override { return of(g)->uw[0]; }
    double dist_of_Ent(GtIntersect*) override { return 0.0; }
    int surfaceParams(GtIntersect* g, double* uw) override
    {
        uw[0] = of(g)->uw[0];
        uw[1] = of(g)->uw[1];
        return 0;
    }
    // Deleted as the type it was created with, which is why the cast back comes first.
    void release(GtIntersect* g) override { delete of(g); }
};

TEST(TrimmedCurves, PointsOnTheKeptRegion)
{
    Held<PmBezSurf> ring(new PmBezSurf(patch(0.0), ringFace()));
    SpCoord3 inRing(2, 2, 0), inHole(5, 5, 0), above(2, 2, 1);
    EXPECT_EQ(ring->isOnEntity(inRing), 0); // no tool installed
    FlatFeet feet;
    setGtIntersectService(&feet);
    EXPECT_EQ(ring->isOnEntity(inRing), 1);
    // The point does lie on the patch, but its parameters (0.5, 0.5) fall in the hole; the point
    // above fails earlier, with no crossing at all.
    EXPECT_EQ(ring->isOnEntity(inHole), 0);
    EXPECT_EQ(ring->isOnEntity(above), 0);
    // The service is global and feet is local, so it has to be uninstalled before the test
    // returns. The checks above are EXPECTs, which do not return early and so cannot skip this.
    setGtIntersectService(nullptr);
}

} // namespace
