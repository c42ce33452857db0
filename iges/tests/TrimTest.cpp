// Curve operations, the mapping of model-space curves into a patch set's parameter space,
// trimming loops, trimmed and bounded surfaces, and B-rep entities.
#include "iges/base/SgGeometry.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgBrep.h"
#include "iges/entities/IgSplineCurves.h"
#include "iges/entities/IgTrimming.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

using namespace igestest;

namespace {

using P3 = std::array<double, 3>;

SgBezierCurve* line(P3 a, P3 b)
{
    return SgBezierCurve::linearCurve(a.data(), b.data(), 0);
}

// A loop of straight curves through the points, closed.
SgLoop* polygon(const std::vector<P3>& pts)
{
    auto* list = new SgList();
    for (std::size_t i = 0; i < pts.size(); ++i)
        list->append(line(pts[i], pts[(i + 1) % pts.size()]));
    return new SgLoop(list);
}

std::vector<SgBezierCurve*> curvesOf(SgLoop* loop)
{
    std::vector<SgBezierCurve*> out;
    for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next())
        out.push_back(static_cast<SgBezierCurve*>(c->item()));
    return out;
}

P3 startOf(const SgBezierCurve* c)
{
    return {c->getcvp()[0], c->getcvp()[1], c->getcvp()[2]};
}

P3 endOf(const SgBezierCurve* c)
{
    const double* p = c->getcvp() + (c->nc * c->ns - 1) * 3;
    return {p[0], p[1], p[2]};
}

// One patch of nu x nw points over the unit domain.
SgBezierSurface* patchOf(int nu, int nw, const std::vector<P3>& pts)
{
    std::vector<double> flat;
    for (const P3& p : pts)
        flat.insert(flat.end(), p.begin(), p.end());
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double k[2] = {0, 1};
    auto* s = new SgBezierSurface();
    s->initialize(type, navel, nu, nw, flat.data(), 1, 1, k, k);
    return s;
}

// The saddle z = x y / 4 over [0, 2] x [0, 3] (bilinear).
SgBezierSurface* saddle()
{
    return patchOf(2, 2, {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 1.5}});
}

SgBezierSurface* unitPlane()
{
    return patchOf(2, 2, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
}

std::string params(int type, const std::vector<double>& values)
{
    std::ostringstream out;
    out.precision(17);
    out << type;
    for (double v : values)
        out << ',' << v;
    out << ';';
    return out.str();
}

class TrimFile : public ::testing::Test {
protected:
    int parse() { return parseBuilt(dir, b, file); }
    template <typename T = IgEntity> T* entity(int de)
    {
        IgEntity* e = IgEntity::createInstanceFromDirectorySequence(de);
        held.emplace_back(new Ref<IgEntity>(e));
        return static_cast<T*>(e);
    }
    int addLine(P3 a, P3 c) { return b.add({110, 0, params(110, {a[0], a[1], a[2], c[0], c[1], c[2]}), 0, 1}); }
    // A flat bilinear patch of edge `size` whose knots run from 0 to `knotEnd` in both
    // directions, with the parameter range (U0, U1, V0, V1) written as `range`.
    int addPlane128(double size, double knotEnd = 1, std::array<double, 4> range = {0, 1, 0, 1})
    {
        const double k = knotEnd;
        return b.add({128, 0, params(128, {1, 1, 1,    1, 0,    0,    0, 0,        0,        0,        0,       k,    k,
                                           0, 0, k,    k, 1,    1,    1, 1,        0,        0,        0,       size, 0,
                                           0, 0, size, 0, size, size, 0, range[0], range[1], range[2], range[3]}),
                      0, 1});
    }
    // A square tube 10 wide and 10 high, periodic in u (degree 1, knots 0..6: once round over
    // 1..5, corners at 1, 2, 3 and 4), v 0..1 from z 0 to 10.
    int addSquareTube()
    {
        return b.add({128, 0, params(128, {4, 1, 1, 1,  1,  0, 0,  1,  0,  0,  1, 2,  3,  4, 5,  6,  0, 0, 1,  1, 1, 1,
                                           1, 1, 1, 1,  1,  1, 1,  1,  0,  0,  0, 10, 0,  0, 10, 10, 0, 0, 10, 0, 0, 0,
                                           0, 0, 0, 10, 10, 0, 10, 10, 10, 10, 0, 10, 10, 0, 0,  10, 1, 5, 0,  1}),
                      0, 1});
    }
    // A 142 with parameter-space lines through pts and model-space lines scaled by `size`.
    int addCurveOnSurface(int surface, const std::vector<std::array<double, 2>>& pts, double size)
    {
        std::vector<double> bs{double(pts.size())}, cs{double(pts.size())};
        std::vector<double> bl, cl;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& c = pts[(i + 1) % pts.size()];
            bl.push_back(addLine({a[0], a[1], 0}, {c[0], c[1], 0}));
            cl.push_back(addLine({a[0] * size, a[1] * size, 0}, {c[0] * size, c[1] * size, 0}));
        }
        bs.insert(bs.end(), bl.begin(), bl.end());
        cs.insert(cs.end(), cl.begin(), cl.end());
        const int bc = b.add({102, 0, params(102, bs), 0, 1});
        const int cc = b.add({102, 0, params(102, cs), 0, 1});
        return b.add({142, 0, params(142, {1, double(surface), double(bc), double(cc), 1}), 0, 1});
    }
    TempDir dir;
    IgesBuilder b;
    Ref<SgIgesFile> file{new SgIgesFile()};
    std::vector<std::unique_ptr<Ref<IgEntity>>> held;
};

} // namespace

TEST(CurveOperations, SignedAreaSubCurvesAndMerging)
{
    Ref<SgLoop> ccw(polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    Ref<SgLoop> cw(polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
    const double origin[2] = {0, 0};
    double sum = 0;
    for (SgBezierCurve* c : curvesOf(ccw.get()))
        sum += c->d2_calc_areap(origin);
    EXPECT_NEAR(sum, 1.0, 1e-15);
    EXPECT_NEAR(cw->d2_calc_areap(), -1.0, 1e-15);
    // A cubic quarter-circle-like arc: exact area against a fine polygon sum.
    const double pts[12] = {1, 0, 0, 1, 0.55, 0, 0.55, 1, 0, 0, 1, 0};
    const double k01[2] = {0, 1};
    Ref<SgBezierCurve> arc(new SgBezierCurve());
    arc->initialize(4, 1, k01, pts, 0);
    double polygonArea = 0;
    double prev[3];
    arc->get_point_vectorp(0, prev);
    for (int i = 1; i <= 20000; ++i) {
        double p[3];
        arc->get_point_vectorp(i / 20000.0, p);
        polygonArea += 0.5 * (prev[0] * p[1] - prev[1] * p[0]);
        std::copy(p, p + 3, prev);
    }
    EXPECT_NEAR(arc->d2_calc_areap(origin), polygonArea, 1e-8);

    // Two segments with knots 0, 0.4, 1; the full range copies, a range inside one segment
    // gives one segment.
    const double two[24] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0};
    const double k[3] = {0, 0.4, 1};
    Ref<SgBezierCurve> c(new SgBezierCurve());
    c->initialize(4, 2, k, two, 0);
    const double all[2] = {0, 1};
    Ref<SgBezierCurve> copy(c->abstract_by_def_area(all));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ns, 2);
    EXPECT_DOUBLE_EQ(copy->getknotp()[1], 0.4);
    for (int i = 0; i < 24; ++i)
        EXPECT_DOUBLE_EQ(copy->getcvp()[i], two[i]);
    const double inside[2] = {0.5, 0.8};
    Ref<SgBezierCurve> part(c->abstract_by_def_area(inside));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->ns, 1);
    EXPECT_EQ(part->getknotp()[0], 0.0);
    EXPECT_EQ(part->getknotp()[1], 1.0);
    double expect[3], got[3];
    c->get_point_vectorp(0.5, expect);
    part->get_point_vectorp(0.0, got);
    EXPECT_NEAR(got[0], expect[0], 1e-12);
    const double outside[2] = {1.5, 2};
    EXPECT_EQ(c->abstract_by_def_area(outside), nullptr);

    // The two halves of one cubic merge back into it.
    const double cubic[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0};
    const double kh[3] = {0, 0.5, 1};
    Ref<SgBezierCurve> halves(new SgBezierCurve());
    {
        const double third[2] = {0, 1};
        Ref<SgBezierCurve> whole(new SgBezierCurve());
        whole->initialize(4, 1, third, cubic, 0);
        const double first[2] = {0, 0.5}, second[2] = {0.5, 1};
        Ref<SgBezierCurve> a(whole->abstract_by_def_area(first));
        Ref<SgBezierCurve> b(whole->abstract_by_def_area(second));
        std::vector<double> both(a->getcvp(), a->getcvp() + 12);
        both.insert(both.end(), b->getcvp(), b->getcvp() + 12);
        halves->initialize(4, 2, kh, both.data(), 0);
    }
    EXPECT_EQ(halves->reduceSegment(1e-9), 0);
    ASSERT_EQ(halves->ns, 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(halves->getcvp()[i], cubic[i], 1e-12);
    Ref<SgBezierCurve> straight(line({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(straight->reduceSegment(1.0), 0);
    EXPECT_EQ(straight->nc, 2);
}

TEST(ParameterMapping, IsoCurvesCacheAndCurvesOnThePatch)
{
    Ref<SgBezierSurface> s(saddle());
    SgBezierCurve* first = s->get_iso_curvep_using_cahce(1, 0.5);
    EXPECT_EQ(s->get_iso_curvep_using_cahce(1, 0.5), first);
    SgBezierCurve* other = s->get_iso_curvep_using_cahce(0, 0.5);
    EXPECT_NE(other, first);
    double p[3];
    first->get_point_vectorp(1.0, p); // (u, w) = (1, 0.5)
    EXPECT_NEAR(p[1], 1.5, 1e-12);
    EXPECT_NEAR(p[2], 0.75, 1e-12);
    // An iso curve beyond the domain extrapolates the last patch.
    Ref<SgBezierCurve> beyond(s->get_iso_curvep(1, 1.5));
    beyond->get_point_vectorp(0.0, p);
    EXPECT_NEAR(p[1], 4.5, 1e-12);

    // The model-space line along w = 0.5 maps to a single cubic on that iso line.
    Ref<SgLoop> loop(polygon({{0, 1.5, 0}, {2, 1.5, 1.5 * 0.5}}));
    Ref<SgLoop> mapped(s->convert_xyz_loop_to_uw_loop(loop.get(), 1e-4, 0.0));
    ASSERT_TRUE(mapped);
    auto curves = curvesOf(mapped.get());
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->nc, 4);
    EXPECT_EQ(curves[0]->ns, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(curves[0]->getcvp()[i * 3 + 1], 0.5, 1e-6);
    EXPECT_NEAR(startOf(curves[0])[0], 0.0, 1e-6);
    EXPECT_NEAR(endOf(curves[0])[0], 1.0, 1e-6);

    // A curve that leaves the searched neighbourhood of the patch set cannot be mapped.
    Ref<SgLoop> away(polygon({{1, 1, 0.5}, {1, 1, 50}}));
    EXPECT_EQ(s->convert_xyz_loop_to_uw_loop(away.get(), 1e-4, 0.5), nullptr);
}

TEST(ParameterMapping, CornersAndPointsOutsideTheDomain)
{
    Ref<SgBezierSurface> s(unitPlane());
    // Just outside the corner (1, 1) and beyond the search limit: only the corner test finds it.
    Ref<SgLoop> corner(polygon({{1.004, 1.004, 0}, {1.005, 1.005, 0}}));
    Ref<SgLoop> atCorner(s->convert_xyz_loop_to_uw_loop(corner.get(), 0.01, 1e-3));
    ASSERT_TRUE(atCorner);
    EXPECT_EQ(startOf(curvesOf(atCorner.get())[0]), (P3{1, 1, 0}));
    // Beside the edge u = 1, outside the patch: onto the boundary.
    Ref<SgLoop> beside(polygon({{1.01, 0.2, 0}, {1.01, 0.8, 0}}));
    Ref<SgLoop> onEdge(s->convert_xyz_loop_to_uw_loop(beside.get(), 1e-4, 0.0));
    ASSERT_TRUE(onEdge);
    const SgBezierCurve* c = curvesOf(onEdge.get())[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c->getcvp()[i * 3], 1.0, 1e-9);
    EXPECT_NEAR(startOf(c)[1], 0.2, 1e-6);
    double pole[3] = {0.5, 0.5, 0};
    EXPECT_EQ(s->navel_positonp(pole, 0), -1);
}

TEST(Loops, DirectionBridgesAndOrientationAgainstThePatch)
{
    // The third curve of a square inside the unit square runs backwards.
    auto* list = new SgList();
    list->append(line({0.2, 0.2, 0}, {0.8, 0.2, 0}));
    list->append(line({0.8, 0.2, 0}, {0.8, 0.8, 0}));
    list->append(line({0.2, 0.8, 0}, {0.8, 0.8, 0}));
    list->append(line({0.2, 0.8, 0}, {0.2, 0.2, 0}));
    Ref<SgLoop> loop(new SgLoop(list));
    loop->adjust_curve_direction();
    auto c = curvesOf(loop.get());
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(startOf(c[2]), (P3{0.8, 0.8, 0}));
    EXPECT_EQ(endOf(c[2]), (P3{0.2, 0.8, 0}));

    // A curve ending on u = 1 with a gap of 0.01 gets a bridge along the border.
    Ref<SgLoop> gap(polygon({{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}}));
    {
        auto cs = curvesOf(gap.get());
        cs[2]->getcvp()[0] = 1.0;
        cs[2]->getcvp()[1] = 0.51; // the third curve now starts 0.01 above the second's end
    }
    gap->adjust_curve_direction();
    auto g = curvesOf(gap.get());
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(startOf(g[2]), (P3{1, 0.5, 0}));
    EXPECT_EQ(endOf(g[2]), (P3{1, 0.51, 0}));

    // The four sides of a torus's square as its writer orders them (each side's end meets the
    // next side's start only through the seams): they are chained, with no bridge.
    auto* seams = new SgList();
    seams->append(line({1, 1, 0}, {0, 1, 0}));
    seams->append(line({1, 0, 0}, {1, 1, 0}));
    seams->append(line({0, 0, 0}, {1, 0, 0}));
    seams->append(line({0, 1, 0}, {0, 0, 0}));
    Ref<SgLoop> torus(new SgLoop(seams));
    torus->adjust_curve_direction();
    auto t = curvesOf(torus.get());
    ASSERT_EQ(t.size(), 4u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(endOf(t[i]), startOf(t[(i + 1) % t.size()])) << i;

    // Micro curves.
    auto* shortList = new SgList();
    shortList->append(line({0, 0, 0}, {1, 0, 0}));
    for (int i = 0; i < 3; ++i)
        shortList->append(line({1, 0, 0}, {1, 1e-6 * 0, 0}));
    Ref<SgLoop> micro(new SgLoop(shortList));
    micro->cloop();
    EXPECT_EQ(micro->removeMicroCurve(0.0), 3);
    EXPECT_EQ(micro->contourList()->countItem(), 1);
    EXPECT_TRUE(micro->isCloop()); // an inner loop stays inner

    // check_outer_loop on a plane whose parameters equal x and y.
    Ref<SgBezierSurface> plane(unitPlane());
    struct Case {
        bool outer;
        bool clockwise;
        bool reversed;
    };
    for (const Case& k :
         {Case{true, true, true}, Case{true, false, false}, Case{false, false, true}, Case{false, true, false}}) {
        std::vector<P3> pts{{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}};
        if (k.clockwise)
            std::reverse(pts.begin(), pts.end());
        Ref<SgLoop> l(polygon(pts));
        if (!k.outer)
            l->cloop();
        const P3 before = endOf(curvesOf(l.get())[0]);
        SgLoop* uw = l->check_outer_loop(plane.get());
        ASSERT_TRUE(uw);
        EXPECT_EQ(std::abs(uw->d2_calc_areap() - 0.36) < 1e-9 || std::abs(uw->d2_calc_areap() + 0.36) < 1e-9, true);
        uw->unref();
        const double area = l->d2_calc_areap();
        EXPECT_NEAR(area, k.outer ? 0.36 : -0.36, 1e-9);
        EXPECT_EQ(endOf(curvesOf(l.get())[0]) != before, k.reversed);
    }
    // A loop enclosing no area is left as it is, outer or inner.
    for (bool outer : {true, false}) {
        Ref<SgLoop> flat(polygon({{0.2, 0.2, 0}, {0.8, 0.8, 0}}));
        if (!outer)
            flat->cloop();
        const P3 before = startOf(curvesOf(flat.get())[0]);
        SgLoop* uw = flat->check_outer_loop(plane.get());
        uw->unref();
        EXPECT_EQ(startOf(curvesOf(flat.get())[0]), before);
    }
    EXPECT_NEAR(SgLoop::getBCurveParameter(loop.get(), 1, 1, 1), 0.5, 1e-12);
    EXPECT_EQ(SgLoop::getBCurveParameter(loop.get(), 9, 1, 1), 0.0);
}

TEST_F(TrimFile, TrimmedSurfaceLoopsInParameterAndModelSpace)
{
    const int surface = addPlane128(10);
    const int innerA = addCurveOnSurface(surface, {{0.1, 0.1}, {0.1, 0.3}, {0.3, 0.3}, {0.3, 0.1}}, 10);
    const int innerB = addCurveOnSurface(surface, {{0.5, 0.5}, {0.7, 0.5}, {0.7, 0.7}, {0.5, 0.7}}, 10);
    const int noOuter = b.add({144, 0, params(144, {double(surface), 0, 2, 0, double(innerA), double(innerB)})});
    const int bulging = addCurveOnSurface(surface, {{0, 0}, {1.005, 0}, {1.005, 1}, {0, 1}}, 10);
    const int leaving = addCurveOnSurface(surface, {{0, 0}, {1.02, 0}, {1.02, 1}, {0, 1}}, 10);
    const int withOuter = b.add({144, 0, params(144, {double(surface), 1, 1, double(bulging), double(innerA)})});
    const int rejected = b.add({144, 0, params(144, {double(surface), 1, 0, double(leaving)})});
    ASSERT_EQ(parse(), 0);

    auto* t = entity<IgTrimmedSurface>(noOuter);
    Ref<SgTrimmedBezierSurface> trimmed(t->getTrimmedSurface());
    ASSERT_TRUE(trimmed);
    ASSERT_TRUE(trimmed->patch());
    SgFace* face = trimmed->parameterFace();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->loopList()->countItem(), 3);
    auto* outer = static_cast<SgLoop*>(face->loopList()->topItem());
    EXPECT_NEAR(outer->d2_calc_areap(), 1.0, 1e-12);
    for (SgList_Cell* c = face->loopList()->getTop()->next(); c; c = c->next())
        EXPECT_NEAR(static_cast<SgLoop*>(c->item())->d2_calc_areap(), -0.04, 1e-12);
    EXPECT_EQ(t->getOuterBoundary(0), nullptr); // the model-space face has no outer loop

    auto* w = entity<IgTrimmedSurface>(withOuter);
    Ref<SgBezierSurface> patch(w->getBezierPatch());
    Ref<SgLoop> clamped(w->getOuterBoundary(1));
    ASSERT_TRUE(clamped);
    double most = 0;
    for (SgBezierCurve* c : curvesOf(clamped.get()))
        for (int i = 0; i < c->nc * c->ns; ++i)
            most = std::max(most, c->getcvp()[i * 3]);
    EXPECT_EQ(most, 1.0);
    Ref<SgFace> model(w->getFace());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->loopList()->countItem(), 2);

    auto* r = entity<IgTrimmedSurface>(rejected);
    Ref<SgBezierSurface> patch2(r->getBezierPatch());
    EXPECT_EQ(r->getOuterBoundary(1), nullptr);
    EXPECT_EQ(r->getFaceBCurve(), nullptr);
    Ref<SgLoop> inModel(r->getOuterBoundary(0));
    EXPECT_TRUE(inModel);
}

TEST_F(TrimFile, ParameterLoopsAreMappedOntoTheWholeKnotRangeThePatchSpans)
{
    // Knots 0..2, but the written parameter range is only 0.5..1.5: the patch set spans the
    // knots, so a loop round that range covers the middle quarter of it, not all of it.
    const int surface = addPlane128(10, 2, {0.5, 1.5, 0.5, 1.5});
    const int outer = addCurveOnSurface(surface, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 5);
    const int trimmed = b.add({144, 0, params(144, {double(surface), 1, 0, double(outer)})});
    ASSERT_EQ(parse(), 0);

    Ref<SgTrimmedBezierSurface> t(entity<IgTrimmedSurface>(trimmed)->getTrimmedSurface());
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->parameterFace());
    auto* loop = static_cast<SgLoop*>(t->parameterFace()->loopList()->topItem());
    ASSERT_TRUE(loop);
    EXPECT_NEAR(std::abs(loop->d2_calc_areap()), 0.25, 1e-12);
}

TEST_F(TrimFile, LoopsOnAPeriodicSurfaceGetAPatchSetOverTheirPeriod)
{
    // Loops on the square tube a period on from its knot span and across its end: over u
    // 7.5..9.5 the patch set runs once round from the knot 3; over 6.5..10.5, a whole period
    // from inside a span, from 2.5 (that span cut in two).
    struct Case {
        double from, to, area;
        std::array<double, 2> u;
        std::array<std::array<double, 3>, 2> point;
        int trimmed = 0;
    };
    Case cases[] = {
        {7.5, 9.5, 0.25, {0.125, 0.625}, {{{5, 10, 5}, {5, 0, 5}}}},
        {6.5, 10.5, 0.5, {0.0, 0.5}, {{{10, 5, 5}, {0, 5, 5}}}},
    };
    for (Case& c : cases) {
        const int surface = addSquareTube();
        const int outer = addCurveOnSurface(surface, {{c.from, 0.25}, {c.to, 0.25}, {c.to, 0.75}, {c.from, 0.75}}, 1);
        c.trimmed = b.add({144, 0, params(144, {double(surface), 1, 0, double(outer)})});
    }
    ASSERT_EQ(parse(), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Ref<SgTrimmedBezierSurface> t(entity<IgTrimmedSurface>(c.trimmed)->getTrimmedSurface());
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->parameterFace());
        ASSERT_TRUE(t->patch());
        auto* loop = static_cast<SgLoop*>(t->parameterFace()->loopList()->topItem());
        ASSERT_TRUE(loop);
        EXPECT_NEAR(std::abs(loop->d2_calc_areap()), c.area, 1e-12);
        for (int i = 0; i < 2; ++i) {
            double p[3];
            t->patch()->get_point_vectorp(c.u[i], 0.5, p);
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(p[d], c.point[i][d], 1e-9) << c.u[i];
        }
    }
}

TEST_F(TrimFile, FaceLoopsOnAPeriodicSurfaceGetAPatchSetOverTheirPeriod)
{
    // The same loop as a B-rep face's only loop, its edges' parameter-space curves on the tube.
    const int surface = addSquareTube();
    const std::array<double, 2> uv[4] = {{7.5, 0.25}, {9.5, 0.25}, {9.5, 0.75}, {7.5, 0.75}};
    std::vector<double> edges{4}, loop{4};
    for (int i = 0; i < 4; ++i) {
        const auto& a = uv[i];
        const auto& e = uv[(i + 1) % 4];
        edges.push_back(addLine({a[0], a[1], 0}, {e[0], e[1], 0}));
        edges.insert(edges.end(), {0, 0, 0, 0});
    }
    const int edgeList = b.add({504, 1, params(504, edges), 0, 1});
    for (int i = 0; i < 4; ++i) {
        const auto& a = uv[i];
        const auto& e = uv[(i + 1) % 4];
        loop.insert(loop.end(),
                    {0, double(edgeList), double(i + 1), 1, 1, 0, double(addLine({a[0], a[1], 0}, {e[0], e[1], 0}))});
    }
    const int loopEntity = b.add({508, 1, params(508, loop), 0, 1});
    const int face = b.add({510, 1, params(510, {double(surface), 1, 1, double(loopEntity)})});
    ASSERT_EQ(parse(), 0);

    auto* f = entity<IgFace>(face);
    Ref<SgBezierSurface> patch(f->getBezierPatch());
    ASSERT_TRUE(patch);
    Ref<SgLoop> uw(f->getOuterBoundary(1));
    ASSERT_TRUE(uw);
    EXPECT_NEAR(uw->d2_calc_areap(), 0.25, 1e-12);
    double p[3];
    patch->get_point_vectorp(0.625, 0.5, p);
    EXPECT_NEAR(p[0], 5, 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-9);
}

TEST_F(TrimFile, RationalParameterCurvesKeepTheirShapeOnASmallParameterRange)
{
    // A circle of radius 0.2 about (0.27, 0.27) as a rational 126, on a surface whose
    // parameters run over 0..0.54: the model's tolerance (0.01) is 5 % of that radius.
    SgGeometry::tolerance = 0.01;
    const int surface = addPlane128(10, 0.54, {0, 0.54, 0, 0.54});
    const double c = 0.27, r = 0.2, h = std::sqrt(0.5);
    std::vector<double> circle{8,    2, 1, 0, 0, 0, 0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75,
                               0.75, 1, 1, 1, 1, h, 1, h, 1, h,    1,    h,   1};
    const double pts[9][2] = {{c + r, c},     {c + r, c + r}, {c, c + r},     {c - r, c + r}, {c - r, c},
                              {c - r, c - r}, {c, c - r},     {c + r, c - r}, {c + r, c}};
    for (const auto& p : pts)
        circle.insert(circle.end(), {p[0], p[1], 0});
    circle.insert(circle.end(), {0, 1, 0, 0, 1});
    const int curve = b.add({126, 0, params(126, circle), 0, 1});
    const int outer = b.add({142, 0, params(142, {1, double(surface), double(curve), 0, 1}), 0, 1});
    const int trimmed = b.add({144, 0, params(144, {double(surface), 1, 0, double(outer)})});
    ASSERT_EQ(parse(), 0);

    Ref<SgTrimmedBezierSurface> t(entity<IgTrimmedSurface>(trimmed)->getTrimmedSurface());
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->parameterFace());
    auto* loop = static_cast<SgLoop*>(t->parameterFace()->loopList()->topItem());
    ASSERT_TRUE(loop);
    const double rn = r / 0.54;
    EXPECT_NEAR(std::abs(loop->d2_calc_areap()), std::numbers::pi * rn * rn, 1e-4);
    EXPECT_EQ(SgGeometry::tolerance, 0.01);
}

TEST_F(TrimFile, MicroCurvesAreRemovedWithTheirCount)
{
    const int surface = addPlane128(10);
    std::vector<std::array<double, 2>> pts{{0, 0}, {1, 0}, {1, 1}};
    // Three curves of 1e-6 at the last corner.
    pts.push_back({1e-7, 1});
    pts.push_back({0, 1});
    const int withTiny = addCurveOnSurface(surface, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 10);
    const int tiny1 = addLine({0, 0, 0}, {1e-6, 0, 0});
    const int tiny2 = addLine({1e-6, 0, 0}, {2e-6, 0, 0});
    const int tiny3 = addLine({2e-6, 0, 0}, {3e-6, 0, 0});
    const int big = addLine({3e-6, 0, 0}, {1, 0, 0});
    const int composite =
        b.add({102, 0, params(102, {4, double(tiny1), double(tiny2), double(tiny3), double(big)}), 0, 1});
    const int cos = b.add({142, 0, params(142, {1, double(surface), double(composite), double(composite), 1}), 0, 1});
    const int trimmed = b.add({144, 0, params(144, {double(surface), 1, 0, double(cos)})});
    (void)withTiny;
    ASSERT_EQ(parse(), 0);
    auto* t = entity<IgTrimmedSurface>(trimmed);
    Ref<SgBezierSurface> patch(t->getBezierPatch());
    testing::internal::CaptureStdout();
    Ref<SgLoop> loop(t->getOuterBoundary(1));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loop);
    EXPECT_NE(out.find("## REMOVE CURVE 3\n"), std::string::npos);
    EXPECT_EQ(loop->contourList()->countItem(), 2); // the long curve and its closing bridge
}

TEST_F(TrimFile, BoundedSurfaceOverASplineSurfaceIsTrimmedInModelSpace)
{
    // A flat 114 patch x = 10 s, y = 10 t.
    std::vector<double> v{0, 0, 1, 1, 0, 1, 0, 1};
    for (int g = 0; g < 2; ++g)
        for (int axis = 0; axis < 3; ++axis)
            for (int q = 0; q < 4; ++q)
                for (int p = 0; p < 4; ++p)
                    v.push_back(axis == 0 && p == 1 && q == 0 ? 10 : axis == 1 && p == 0 && q == 1 ? 10 : 0);
    const int surface = b.add({114, 0, params(114, v), 0, 1});
    std::vector<double> model;
    model.reserve(4);
    const P3 c[4] = {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}};
    for (int i = 0; i < 4; ++i)
        model.push_back(addLine(c[i], c[(i + 1) % 4]));
    std::vector<double> record{0, 1, double(surface), 4};
    for (int i = 0; i < 4; ++i) {
        record.push_back(model[i]);
        record.push_back(1);
        record.push_back(0);
    }
    const int boundary = b.add({141, 0, params(141, record), 0, 1});
    const int bounded = b.add({143, 0, params(143, {0, double(surface), 1, double(boundary)})});
    ASSERT_EQ(parse(), 0);
    auto* e = entity<IgBoundedSurface>(bounded);
    IgEntity::use_trim_curve_type = 1;
    Ref<SgTrimmedBezierSurface> t(e->getTrimmedSurface());
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->patch());
    EXPECT_EQ(t->parameterFace(), nullptr); // no domain for a 114
    e->AddFaceC(t.get());
    ASSERT_TRUE(t->modelFace());
    auto* loop = static_cast<SgLoop*>(t->modelFace()->loopList()->topItem());
    EXPECT_EQ(loop->contourList()->countItem(), 4);
    SgLoop* uw = loop->check_outer_loop(t->patch());
    EXPECT_NEAR(uw->d2_calc_areap(), 0.36, 1e-6);
    uw->unref();
}

TEST_F(TrimFile, BrepShellsFacesLoopsAndEdges)
{
    const int surface = addPlane128(10);
    const P3 c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<double> edges{4};
    for (int i = 0; i < 4; ++i) {
        edges.push_back(addLine(c[i], c[(i + 1) % 4]));
        edges.insert(edges.end(), {0, 0, 0, 0});
    }
    const int edgeList = b.add({504, 1, params(504, edges), 0, 1});
    // Loop in the edges' order, and the same loop run backwards (orientation flags 0).
    // The forward loop also carries its curves in parameter space (the plane's u = x / 10).
    std::vector<double> forward{4}, backward{4};
    for (int i = 0; i < 4; ++i) {
        const P3 a{c[i][0] / 10, c[i][1] / 10, 0}, e{c[(i + 1) % 4][0] / 10, c[(i + 1) % 4][1] / 10, 0};
        forward.insert(forward.end(), {0, double(edgeList), double(i + 1), 1, 1, 0, double(addLine(a, e))});
        backward.insert(backward.end(), {0, double(edgeList), double(4 - i), 0, 0});
    }
    const int loopF = b.add({508, 1, params(508, forward), 0, 1});
    const int loopB = b.add({508, 1, params(508, backward), 0, 1});
    const int face1 = b.add({510, 1, params(510, {double(surface), 1, 1, double(loopF)}), 0, 1});
    const int face0 = b.add({510, 1, params(510, {double(surface), 2, 0, double(loopF), double(loopB)}), 0, 1});
    const int overLine = b.add({510, 1, params(510, {double(edgeList), 1, 1, double(loopF)}), 0, 1});
    const int shell = b.add({514, 1, params(514, {2, double(face1), 1, double(face0), 1}), 0, 1});
    const int empty = b.add({514, 1, params(514, {0}), 0, 1});
    const int solid = b.add({186, 0, params(186, {double(shell), 1, 0})});
    ASSERT_EQ(parse(), 0);

    EXPECT_EQ(entity(empty)->getParameters(), -3);
    auto* s = entity<IgSolidBrep>(solid);
    Ref<IgEntity> sh(s->shellEntity());
    auto* shellEntity = static_cast<IgShell*>(sh.get());
    EXPECT_EQ(shellEntity->numberOfFaces(), 2);
    EXPECT_EQ(shellEntity->facePointer(5), 0);
    EXPECT_EQ(shellEntity->faceEntity(5), nullptr);

    auto* edgeEntity = entity<IgEdge>(edgeList);
    EXPECT_EQ(edgeEntity->getNDXEntity(0), nullptr);
    EXPECT_EQ(edgeEntity->getNDXEntity(5), nullptr);
    Ref<IgEntity> first(edgeEntity->getNDXEntity(1));
    EXPECT_EQ(first->entityType(), 110);

    Ref<SgList> f(entity(loopF)->getBoundaryCurves(nullptr, nullptr));
    Ref<SgList> r(entity(loopB)->getBoundaryCurves(nullptr, nullptr));
    ASSERT_EQ(r->countItem(), 4);
    auto* rFirst = static_cast<SgBezierCurve*>(r->topItem());
    EXPECT_EQ(startOf(rFirst), (P3{0, 0, 0}));
    EXPECT_EQ(endOf(rFirst), (P3{0, 10, 0}));

    Ref<IgEntity> fe(shellEntity->faceEntity(0));
    auto* faceEntity = static_cast<IgFace*>(fe.get());
    Ref<SgBezierSurface> patch(faceEntity->getBezierPatch());
    ASSERT_TRUE(patch);
    Ref<SgLoop> model(faceEntity->getOuterBoundary(0));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->contourList()->countItem(), 4);
    EXPECT_EQ(faceEntity->getInnerBoundary(0), nullptr);
    Ref<SgLoop> uw(faceEntity->getOuterBoundary(1));
    ASSERT_TRUE(uw);
    EXPECT_NEAR(uw->d2_calc_areap(), 1.0, 1e-12);

    // Outer-loop flag 0: no loop is the outer one; in parameter space the patch's own border is.
    auto* noOuter = entity<IgFace>(face0);
    Ref<SgBezierSurface> patch0(noOuter->getBezierPatch());
    EXPECT_EQ(noOuter->getOuterBoundary(0), nullptr);
    Ref<SgList> inner(noOuter->getInnerBoundary(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->countItem(), 2);
    // The backward loop has no parameter-space curves: the whole face goes to model space.
    EXPECT_EQ(noOuter->getOuterBoundary(1), nullptr);

    // A face over anything but a 128 has no parameter-space loops at all (not an empty loop).
    auto* other = entity<IgFace>(overLine);
    EXPECT_EQ(other->getBezierPatch(), nullptr);
    EXPECT_EQ(other->getOuterBoundary(1), nullptr);
    EXPECT_EQ(other->getInnerBoundary(1), nullptr);
}

TEST_F(TrimFile, WholeRationalSplineAsOneCurveCutToItsRange)
{
    // A cubic B-spline with two spans over [0, 2], its range [0.5, 2].
    const std::vector<double> v{4, 3, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 1,   1, 1, 1, 1,
                                0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0, 5, 1, 0, 0.5, 2, 0, 0, 1};
    const int de = b.add({126, 0, params(126, v)});
    ASSERT_EQ(parse(), 0);
    auto* e = entity<IgRationalBSplineCurve>(de);
    Ref<SgList> pieces(e->getBezierCurve(nullptr, nullptr));
    ASSERT_TRUE(pieces);
    double whole[2] = {0, 2};
    Ref<SgBezierCurve> all(SgBezierCurve::nurbs2bezier(e, whole, nullptr, nullptr));
    ASSERT_TRUE(all);
    double p[3], q[3], t;
    // Every point of the one curve lies on the piecewise conversion.
    auto* piecewise = static_cast<SgBezierCurve*>(pieces->topItem());
    for (double s : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        all->get_point_vectorp(s, p);
        ASSERT_EQ(piecewise->get_nearest_pointp(1e-9, p, 0, 0, &t, q), 1);
        EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1]), 1e-6);
    }
    Ref<SgBezierCurve> cut(SgBezierCurve::nurbs2bezier(e, nullptr, nullptr, nullptr));
    ASSERT_TRUE(cut);
    cut->get_point_vectorp(0.0, p);
    all->get_point_vectorp(0.25, q);
    EXPECT_NEAR(p[0], q[0], 1e-9);
    EXPECT_NEAR(p[1], q[1], 1e-9);
}

TEST_F(TrimFile, PeriodicSplineDropsOnlyARepeatedLastSpan)
{
    // Degree-1 closed polylines with the periodic flag: A B C A (three spans of their own) and
    // A B C A B (the last span repeats the first).
    const std::vector<double> own{3, 1, 0, 1, 0, 1, 0, 0, 1, 2, 3, 3, 1, 1, 1, 1, 0,
                                  0, 0, 4, 0, 0, 4, 3, 0, 0, 0, 0, 0, 3, 0, 0, 1};
    const std::vector<double> repeated{4, 1, 0, 1, 0, 1, 0, 0, 1, 2, 3, 4, 4, 1, 1, 1, 1, 1, 0,
                                       0, 0, 4, 0, 0, 4, 3, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 1};
    const int a = b.add({126, 0, params(126, own)});
    const int r = b.add({126, 0, params(126, repeated)});
    ASSERT_EQ(parse(), 0);
    Ref<SgList> whole(entity(a)->getBezierCurve(nullptr, nullptr));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->countItem(), 3);
    EXPECT_EQ(endOf(static_cast<SgBezierCurve*>(whole->getTop()->next()->next()->item())), (P3{0, 0, 0}));
    Ref<SgList> dropped(entity(r)->getBezierCurve(nullptr, nullptr));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->countItem(), 3);
}
