// Thinning and nesting of level contours, and the cut-zone tree built from the zones of the
// levels.
#include "core/engine/contour/InvContourMap.h"
#include "core/engine/contour/InvCutZoneTree.h"

#include "core/engine/IofHoPolyline.h"
#include "core/engine/InvCamProc.h"
#include "core/engine/tests/BoxRoughing.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.141592653589793;

/// Closed polyline through the points (the first repeated at the end).
std::unique_ptr<IofHoPolyline> Poly(const std::vector<IofPoint2d>& pts, double z = 0)
{
    auto poly = std::make_unique<IofHoPolyline>(z, 0);
    poly->AddPoints(pts.data(), static_cast<int>(pts.size()), false, 0);
    poly->AddPoint(pts.front(), false, 0);
    poly->SetBox();
    return poly;
}

/// Square with `perSide` points along each side, counter-clockwise unless `cw`.
std::unique_ptr<IofHoPolyline> Square(double x0, double y0, double x1, double y1, bool cw = false, int perSide = 1)
{
    std::vector<IofPoint2d> pts;
    const IofPoint2d c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < perSide; ++k) {
            const double t = static_cast<double>(k) / perSide;
            const IofPoint2d a = c[s], b = c[(s + 1) % 4];
            pts.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    if (cw)
        std::reverse(pts.begin() + 1, pts.end());
    return Poly(pts);
}

TEST(ContourThinning, PointsKeptAndLimits)
{
    // Four points are left alone.
    auto four = std::make_unique<IofHoPolyline>(0.0, 0);
    const IofPoint2d few[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    four->AddPoints(few, 4, false, 0);
    EXPECT_EQ(ThinContPolyline(four.get(), 0.01, 5), 0);
    EXPECT_EQ(four->m_nCount, 4);

    // A straight line of ten points keeps its ends and drops points between.
    IofHoPolyline line(0.0, 0);
    for (int i = 0; i < 10; ++i)
        line.AddPoint({static_cast<double>(i), 0}, false, 0);
    EXPECT_EQ(ThinContPolyline(&line, 0.01, 5), 0);
    EXPECT_LT(line.m_nCount, 10);
    EXPECT_EQ(line.m_pPoints[0].x, 0);
    EXPECT_EQ(line.m_pPoints[line.m_nCount - 1].x, 9);
    EXPECT_EQ(line.m_nCapacity, line.m_nCount);
    EXPECT_EQ(line.m_box[3], 9);

    EXPECT_EQ(ThinContPolyline(&line, 0, 5), -1);

    // An arc turning 2 degrees per point: kept with a 1 degree limit, thinned with 0 (taken as
    // 5 degrees) as with 5.
    auto arc = [](double limit) {
        IofHoPolyline p(0.0, 0);
        for (int i = 0; i < 12; ++i) {
            const double a = i * 2.0 / 180 * kPi;
            p.AddPoint({100 * std::cos(a), 100 * std::sin(a)}, false, 0);
        }
        EXPECT_EQ(ThinContPolyline(&p, 10, limit), 0);
        return p.m_nCount;
    };
    EXPECT_EQ(arc(1), 12);
    EXPECT_LT(arc(0), 12);
    EXPECT_EQ(arc(0), arc(5));

    // A sideways step larger than the distance limit survives.
    IofHoPolyline step(0.0, 0);
    const IofPoint2d stepped[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0.1}, {4, 0.1}, {5, 0.1}};
    step.AddPoints(stepped, 6, false, 0);
    EXPECT_EQ(ThinContPolyline(&step, 0.01, 45), 0);
    bool keepsLow = false, keepsHigh = false;
    for (int i = 1; i + 1 < step.m_nCount; ++i) {
        keepsLow = keepsLow || (step.m_pPoints[i].x == 2 && step.m_pPoints[i].y == 0);
        keepsHigh = keepsHigh || (step.m_pPoints[i].x == 3 && step.m_pPoints[i].y == 0.1);
    }
    EXPECT_TRUE(keepsLow && keepsHigh);
}

TEST(ContourWinding, InsideOutsideAndOnTheOutline)
{
    auto square = Square(0, 0, 10, 10, false, 5);
    struct Case {
        IofPoint2d p;
        double d;
        bool on;
        double winding;
    };
    const Case cases[] = {
        {{5, 5}, 0.01, false, 2 * kPi}, {{5, 0.3}, 0.01, false, 2 * kPi}, {{5, -0.3}, 0.01, false, 0},
        {{5, 0.3}, 0.5, true, 0},       {{5, -0.3}, 0.5, true, 0},        {{10.3, 10.3}, 0.5, true, 0},
        {{30, 5}, 0.5, false, 0},       {{-0.3, 5}, 0.01, false, 0},
    };
    for (const Case& c : cases) {
        bool on = !c.on;
        const double w = GetPolylineWinding(*square, c.p, c.d, on);
        EXPECT_EQ(on, c.on) << c.p.x << " " << c.p.y << " " << c.d;
        if (!c.on) {
            EXPECT_NEAR(w, c.winding, 1e-9) << c.p.x << " " << c.p.y;
        }
    }
    auto cw = Square(0, 0, 10, 10, true, 3);
    bool on = false;
    EXPECT_NEAR(GetPolylineWinding(*cw, {5, 5}, 0.01, on), -2 * kPi, 1e-9);
    EXPECT_LT(GetPolylineAreaIntegral(*square), 0);
    EXPECT_GT(GetPolylineAreaIntegral(*cw), 0);

    // Inside or within 0.5 of the outline counts; 0.8 beyond it does not.
    EXPECT_TRUE(PolylineInsideOrNear(*square, *Square(2, 2, 8, 8)));
    EXPECT_TRUE(PolylineInsideOrNear(*square, *Square(-0.4, 2, 8, 8)));
    EXPECT_FALSE(PolylineInsideOrNear(*square, *Square(-0.8, 2, 8, 8)));
    EXPECT_FALSE(PolylineInside(*square, *Square(12, 2, 14, 8), 0.5));
}

/// Closed polyline of `n` points about (cx, cy) whose radius waves `waves` times around.
std::unique_ptr<IofHoPolyline> Wavy(int n, double radius, double depth, int waves, double cx = 0, double cy = 0)
{
    std::vector<IofPoint2d> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double r = radius + depth * std::sin(waves * a);
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Poly(pts);
}

/// The plain answer: every point but the last inside by its winding angle or near the outline.
bool WalkedInside(const IofHoPolyline& outer, const IofHoPolyline& inner, double distance)
{
    for (int i = 0; i + 1 < inner.m_nCount; ++i) {
        bool on = false;
        if (!(std::fabs(GetPolylineWinding(outer, inner.m_pPoints[i], distance, on)) >= kPi || on))
            return false;
    }
    return true;
}

TEST(ContourWinding, LongPolylinesAnswerAsTheWalkOfEveryPoint)
{
    // Outlines of thousands of points and inner contours that keep inside, run along the
    // outline within the distance, step out by less or more than it, or lie in a second turn
    // of an outline that winds twice: each must get the walk's answer.
    auto twice = [] {
        std::vector<IofPoint2d> pts;
        for (int i = 0; i < 4000; ++i) {
            const double a = 4 * kPi * i / 4000;
            const double r = 20 + 0.002 * i;
            pts.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return Poly(pts);
    };
    std::vector<IofPoint2d> open;
    for (int i = 0; i < 500; ++i)
        open.push_back({30 * std::cos(2 * kPi * i / 500), 30 * std::sin(2 * kPi * i / 500)});
    auto openOuter = std::make_unique<IofHoPolyline>(0, 0);
    openOuter->AddPoints(open.data(), static_cast<int>(open.size()), false, 0);
    openOuter->SetBox();
    struct Case {
        const char* what;
        std::unique_ptr<IofHoPolyline> outer, inner;
        double distance;
        bool inside;
    };
    Case cases[] = {
        {"well inside", Wavy(3000, 30, 1, 50), Wavy(2000, 20, 1, 31), 0.5, true},
        {"along the outline within the distance", Wavy(3000, 30, 1, 50), Wavy(2500, 29.7, 1, 50), 0.5, true},
        {"out by less than the distance", Wavy(3000, 30, 1, 50), Wavy(2500, 30.4, 1, 50), 0.5, true},
        {"out by more than the distance", Wavy(3000, 30, 1, 50), Wavy(2500, 30.7, 1, 50), 0.5, false},
        {"crossing the waves", Wavy(3000, 30, 1, 50), Wavy(2000, 30, 1.5, 23), 0.5, false},
        {"outside altogether", Wavy(3000, 30, 1, 50), Wavy(500, 5, 1, 7, 100, 0), 0.5, false},
        {"around the outline", Wavy(3000, 30, 1, 50), Wavy(3000, 40, 1, 11), 0.5, false},
        {"in the second turn", twice(), Wavy(1000, 10, 1, 9), 0.5, true},
        {"an open outline", std::move(openOuter), Wavy(1000, 10, 1, 9), 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkedInside(*c.outer, *c.inner, c.distance), c.inside);
        EXPECT_EQ(PolylineInside(*c.outer, *c.inner, c.distance), c.inside);
    }
}

/// Whether the trees hold the same contours (by their points) in the same places and order.
bool SameTree(const InvContourTree& a, const InvContourTree& b);

int Depth(const InvContourTree& node)
{
    int d = 0;
    for (const InvContourTree* p = node.m_pParent; p; p = p->m_pParent)
        ++d;
    return d;
}

TEST(ContourNesting, TreesOfFreeSpaceAndMaterial)
{
    // Free space narrowing downwards: three nested counter-clockwise contours chain up.
    auto l0 = Square(0, 0, 30, 30), l1 = Square(2, 2, 28, 28), l2 = Square(4, 4, 26, 26);
    // An island whose sections shrink going up, all clockwise.
    auto i0 = Square(12, 12, 14, 14, true), i1 = Square(11, 11, 15, 15, true), i2 = Square(10, 10, 16, 16, true);
    // Level 3: one contour far from all of level 2, one inside l2.
    auto far = Square(100, 100, 110, 110), l3 = Square(6, 6, 24, 24);
    std::list<IofHoPolyline*> levels[4] = {
        {l0.get(), i0.get()}, {l1.get(), i1.get()}, {l2.get(), i2.get()}, {far.get(), l3.get()}};
    InvContourMap byLevel, atOnce;
    for (int i = 0; i < 4; ++i)
        byLevel.AddDescending(i, -i, levels[i]);
    for (int i = 3; i >= 0; --i)
        byLevel.AddAscending(i, -i, levels[i]);
    atOnce.AddLevels({{0, 0, &levels[0]}, {1, -1, &levels[1]}, {2, -2, &levels[2]}, {3, -3, &levels[3]}});
    EXPECT_TRUE(SameTree(atOnce.CounterClockwiseRoot(), byLevel.CounterClockwiseRoot()));
    EXPECT_TRUE(SameTree(atOnce.ClockwiseRoot(), byLevel.ClockwiseRoot()));
    InvContourMap& map = byLevel;

    InvContourTree& ccw = map.CounterClockwiseRoot();
    ASSERT_EQ(ccw.ChildCount(), 2);
    EXPECT_EQ(ccw.Child(0)->m_pPolyline, l0.get());
    EXPECT_EQ(ccw.Child(1)->m_pPolyline, far.get());
    const InvContourTree* chain = ccw.Child(0);
    for (IofHoPolyline* expected : {l1.get(), l2.get(), l3.get()}) {
        ASSERT_EQ(chain->ChildCount(), 1);
        chain = chain->Child(0);
        EXPECT_EQ(chain->m_pPolyline, expected);
    }
    EXPECT_EQ(Depth(*chain), 4);

    InvContourTree& cw = map.ClockwiseRoot();
    ASSERT_EQ(cw.ChildCount(), 1);
    const InvContourTree* up = cw.Child(0);
    EXPECT_EQ(up->m_pPolyline, i2.get());
    ASSERT_EQ(up->ChildCount(), 1);
    EXPECT_EQ(up->Child(0)->m_pPolyline, i1.get());
    ASSERT_EQ(up->Child(0)->ChildCount(), 1);
    EXPECT_EQ(up->Child(0)->Child(0)->m_pPolyline, i0.get());
}

TEST(ContourNesting, FirstFittingBoxDecidesAndNonEnclosingGoesToTheRoot)
{
    // Two level-0 contours; the level-1 contour's box fits the first one's box plus 1 but lies
    // outside its outline (an L-shaped first contour), and inside the second.
    auto lShape = Poly({{0, 0}, {20, 0}, {20, 2}, {2, 2}, {2, 20}, {0, 20}});
    auto big = Square(-5, -5, 40, 40);
    auto inner = Square(8, 8, 12, 12);
    const std::list<IofHoPolyline*> level0{lShape.get(), big.get()}, level1{inner.get()};
    InvContourMap byLevel, atOnce;
    byLevel.AddDescending(0, 0, level0);
    byLevel.AddDescending(1, -1, level1);
    // Made ahead, the test against the second contour says it holds the inner one; the first
    // fitting box still decides.
    atOnce.AddLevels({{0, 0, &level0}, {1, -1, &level1}});
    for (InvContourMap* map : {&byLevel, &atOnce}) {
        InvContourTree& root = map->CounterClockwiseRoot();
        ASSERT_EQ(root.ChildCount(), 3);
        EXPECT_EQ(root.Child(2)->m_pPolyline, inner.get());
        EXPECT_EQ(root.Child(1)->ChildCount(), 0);
    }
}

TEST(ContourNesting, ContoursOfALevelJoinTheirParentsInTheirOrder)
{
    // Two free spaces at level 0, x 0 to 100 and 150 to 250, and at level 1 300 small squares
    // in a row, one a millimetre: those over a parent hang under it, the others under the
    // root, each list in the order the level gave them, however the parents are found.
    auto left = Square(0, 0, 100, 10), right = Square(150, 0, 250, 10);
    std::vector<std::unique_ptr<IofHoPolyline>> small;
    std::list<IofHoPolyline*> level1;
    for (int k = 0; k < 300; ++k) {
        const double x = k * 1.0;
        small.push_back(Square(x + 0.2, 2, x + 0.8, 8, false, 2));
        level1.push_back(small.back().get());
    }
    InvContourMap map;
    map.AddDescending(0, 0, {left.get(), right.get()});
    map.AddDescending(1, -1, level1);
    const InvContourTree& root = map.CounterClockwiseRoot();
    ASSERT_EQ(root.ChildCount(), 2 + 100);
    const InvContourTree* parents[2] = {root.Child(0), root.Child(1)};
    ASSERT_EQ(parents[0]->ChildCount(), 100);
    ASSERT_EQ(parents[1]->ChildCount(), 100);
    for (int k = 0; k < 300; ++k) {
        const IofHoPolyline* expected = small[static_cast<std::size_t>(k)].get();
        const InvContourTree* node = k < 100               ? parents[0]->Child(k)
                                     : k >= 150 && k < 250 ? parents[1]->Child(k - 150)
                                                           : root.Child(2 + (k < 150 ? k - 100 : 50 + k - 250));
        EXPECT_EQ(node->m_pPolyline, expected) << "square " << k;
    }
}

TEST(ContourNesting, TuningClipsAChildToItsParent)
{
    // The level-1 contour pokes 0.4 beyond its parent on the right: after tuning it ends at the
    // parent's side.
    auto parent = Square(0, 0, 20, 20, false, 4);
    auto child = Square(2, 2, 20.4, 18, false, 4);
    InvContourMap map;
    map.AddDescending(0, 0, {parent.get()});
    map.AddDescending(1, -1, {child.get()});
    ASSERT_EQ(map.CounterClockwiseRoot().Child(0)->ChildCount(), 1);
    EXPECT_TRUE(map.Tune(0.01).empty());
    double maxX = -1e9;
    for (int i = 0; i < child->m_nCount; ++i)
        maxX = std::max(maxX, child->m_pPoints[i].x);
    EXPECT_NEAR(maxX, 20, 1e-9);
    EXPECT_NEAR(child->m_box[3], 20, 1e-9);
    EXPECT_LT(GetPolylineAreaIntegral(*child), 0); // still counter-clockwise
    EXPECT_TRUE(child->IsClosed(1e-9));

    // A clip that would leave far fewer elements than the contour has keeps its points.
    auto wavy = std::make_unique<IofHoPolyline>(0.0, 0);
    std::vector<IofPoint2d> pts;
    for (int i = 0; i <= 40; ++i)
        pts.push_back({2 + i * 0.5, 2 + (i % 2) * 0.3});
    pts.push_back({22, 18});
    pts.push_back({2, 18});
    auto many = Poly(pts);
    const int before = many->m_nCount;
    EXPECT_EQ(MergeWithParentPolyline(*many, *Square(0, 0, 10, 20), 0.001), 0);
    EXPECT_EQ(many->m_nCount, before);
}

TEST(ContourNesting, ContourCutInPiecesByItsParentKeepsEveryPiece)
{
    // A free-space strip 20 long whose long sides waver by 0.3 (so that thinning keeps their
    // points), under a U-shaped parent whose slot 0.8 wide crosses it at x = 10: the common
    // part is two loops, both kept, the second handed back for the level's list.
    std::vector<IofPoint2d> pts;
    for (int i = 0; i <= 40; ++i)
        pts.push_back({i * 0.5, (i % 2) * 0.3});
    for (int i = 40; i >= 0; --i)
        pts.push_back({i * 0.5, 4 - (i % 2) * 0.3});
    auto strip = Poly(pts, -1);
    const double area = std::fabs(GetPolylineAreaIntegral(*strip));
    auto parent = Poly({{-1, -2}, {21, -2}, {21, 5}, {10.4, 5}, {10.4, -1}, {9.6, -1}, {9.6, 5}, {-1, 5}, {-1, -2}});
    ASSERT_LT(GetPolylineAreaIntegral(*strip), 0);
    ASSERT_LT(GetPolylineAreaIntegral(*parent), 0);
    InvContourMap map;
    map.AddDescending(0, 0, {parent.get()});
    map.AddDescending(1, -1, {strip.get()});
    ASSERT_EQ(map.CounterClockwiseRoot().Child(0)->ChildCount(), 1);
    auto pieces = map.Tune(0.01);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].first, 1);
    const IofHoPolyline& other = *pieces[0].second;
    EXPECT_DOUBLE_EQ(other.GetZ(), -1);
    EXPECT_TRUE(other.IsClosed(1e-9));
    EXPECT_LT(GetPolylineAreaIntegral(other), 0); // counter-clockwise, as the contour was
    // One piece on either side of the slot, together the strip less the slot: there the
    // strip is 4 - 1.2 |x - 10| high, 3.008 over the 0.8.
    const IofHoPolyline* left = strip->m_box[3] < 10 ? strip.get() : &other;
    const IofHoPolyline* right = left == strip.get() ? &other : strip.get();
    EXPECT_NEAR(left->m_box[0], 0, 1e-9);
    EXPECT_NEAR(left->m_box[3], 9.6, 1e-9);
    EXPECT_NEAR(right->m_box[0], 10.4, 1e-9);
    EXPECT_NEAR(right->m_box[3], 20, 1e-9);
    EXPECT_NEAR(std::fabs(GetPolylineAreaIntegral(*left)) + std::fabs(GetPolylineAreaIntegral(*right)), area - 3.008,
                1e-9);
}

/// The contours of a map of three features side by side (x offsets 0, 100, 200): the first
/// and the last a U-shaped outline at level 0 and under it a wavering strip at level 1 that
/// its slot cuts in two; the middle one two squares at levels 0 and 1 over the same U at level
/// 2 and strip at level 3. Counter-clockwise, each feature's contours nested.
std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> slotFeatures()
{
    const auto strip = [](double dx, double z) {
        std::vector<IofPoint2d> pts;
        for (int i = 0; i <= 40; ++i)
            pts.push_back({dx + i * 0.5, (i % 2) * 0.3});
        for (int i = 40; i >= 0; --i)
            pts.push_back({dx + i * 0.5, 4 - (i % 2) * 0.3});
        return Poly(pts, z);
    };
    const auto slotted = [](double dx, double z) {
        return Poly({{dx - 1, -2},
                     {dx + 21, -2},
                     {dx + 21, 5},
                     {dx + 10.4, 5},
                     {dx + 10.4, -1},
                     {dx + 9.6, -1},
                     {dx + 9.6, 5},
                     {dx - 1, 5},
                     {dx - 1, -2}},
                    z);
    };
    std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> out;
    out.emplace_back(0, slotted(0, 0));
    out.emplace_back(1, strip(0, -1));
    out.emplace_back(0, Square(95, -5, 125, 10, false, 8));
    out.emplace_back(1, Square(97, -3, 123, 8, false, 8));
    out.emplace_back(2, slotted(100, -2));
    out.emplace_back(3, strip(100, -3));
    out.emplace_back(0, slotted(200, 0));
    out.emplace_back(1, strip(200, -1));
    return out;
}

TEST(ContourNesting, TuningOnAllCoresGivesTheWalkOfOneCore)
{
    // The map tuned depth by depth on all cores against the plain walk of both trees from their
    // roots on one: every contour the same to the bit, and the pieces the slots cut off handed
    // back in the walk's order (the middle feature's piece, two depths further down, between
    // the other two).
    // The same features turned clockwise, their levels the other way up and moved off to the
    // side, fill the other tree: its pieces come before the counter-clockwise tree's.
    const auto features = [] {
        auto all = slotFeatures();
        const std::size_t counterClockwise = all.size();
        for (std::size_t k = 0; k < counterClockwise; ++k) {
            const IofHoPolyline& poly = *all[k].second;
            std::vector<IofPoint2d> turned(poly.m_pPoints, poly.m_pPoints + poly.m_nCount);
            std::reverse(turned.begin(), turned.end());
            for (IofPoint2d& p : turned)
                p.y += 50;
            all.emplace_back(3 - all[k].first, Poly(turned, poly.GetZ()));
        }
        return all;
    };
    auto plain = features();
    auto shared = features();
    const auto build = [](InvContourMap& map, const std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>>& all) {
        for (int level = 0; level < 4; ++level) {
            std::list<IofHoPolyline*> contours;
            for (const auto& [l, poly] : all)
                if (l == level)
                    contours.push_back(poly.get());
            map.AddDescending(level, -level, contours);
        }
        for (int level = 3; level >= 0; --level) {
            std::list<IofHoPolyline*> contours;
            for (const auto& [l, poly] : all)
                if (l == level)
                    contours.push_back(poly.get());
            map.AddAscending(level, -level, contours);
        }
    };
    InvContourMap plainMap, sharedMap;
    build(plainMap, plain);
    build(sharedMap, shared);
    ASSERT_EQ(plainMap.CounterClockwiseRoot().ChildCount(), 3);
    ASSERT_EQ(plainMap.ClockwiseRoot().ChildCount(), 3);
    std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> plainPieces;
    plainMap.ClockwiseRoot().Tune({}, 0.01, plainPieces);
    plainMap.CounterClockwiseRoot().Tune({}, 0.01, plainPieces);
    const auto sharedPieces = sharedMap.Tune(0.01);

    const auto same = [](const IofHoPolyline& a, const IofHoPolyline& b) {
        if (a.m_nCount != b.m_nCount || a.GetZ() != b.GetZ()) // EXACT: the same walk
            return false;
        for (int i = 0; i < a.m_nCount; ++i)
            if (a.m_pPoints[i].x != b.m_pPoints[i].x || a.m_pPoints[i].y != b.m_pPoints[i].y) // EXACT
                return false;
        return true;
    };
    for (std::size_t k = 0; k < plain.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "contour " << k);
        EXPECT_TRUE(same(*plain[k].second, *shared[k].second));
    }
    ASSERT_EQ(plainPieces.size(), 6u);
    // The middle feature's piece comes second of each tree's pieces, the clockwise tree's first.
    EXPECT_EQ(plainPieces[1].first, 0);
    EXPECT_EQ(plainPieces[4].first, 3);
    for (std::size_t k = 0; k < plainPieces.size(); ++k)
        EXPECT_EQ(plainPieces[k].second->m_box[1] > 40, k < 3) << "piece " << k;
    ASSERT_EQ(sharedPieces.size(), plainPieces.size());
    for (std::size_t k = 0; k < plainPieces.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "piece " << k);
        EXPECT_EQ(sharedPieces[k].first, plainPieces[k].first);
        EXPECT_TRUE(same(*sharedPieces[k].second, *plainPieces[k].second));
    }
}

TEST(ContourNesting, EachClipReadsItsParentAsClipped)
{
    // A chain of three squares, each reaching 0.3 beyond the left side of the one above it (and
    // 0.2 inside on the other sides): clipped to its parent as the parent's own clip left it,
    // the lowest square ends at x 0 with the top one; read before the parent's clip it would
    // end at -0.3. The plain walk of one core gives the same, to the bit.
    const auto chain = []() {
        std::vector<std::unique_ptr<IofHoPolyline>> c;
        for (int level = 0; level < 3; ++level)
            c.push_back(Square(-0.3 * level, 0.2 * level, 10 - 0.2 * level, 10 - 0.2 * level, false, 4));
        return c;
    };
    auto plain = chain();
    auto shared = chain();
    InvContourMap plainMap, sharedMap;
    for (int level = 0; level < 3; ++level) {
        plainMap.AddDescending(level, -level, {plain[static_cast<std::size_t>(level)].get()});
        sharedMap.AddDescending(level, -level, {shared[static_cast<std::size_t>(level)].get()});
    }
    ASSERT_EQ(sharedMap.CounterClockwiseRoot().Child(0)->Child(0)->ChildCount(), 1) << "a chain of three";
    std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> plainPieces;
    plainMap.CounterClockwiseRoot().Tune({}, 0.01, plainPieces);
    EXPECT_TRUE(plainPieces.empty());
    EXPECT_TRUE(sharedMap.Tune(0.01).empty());
    for (int level = 1; level < 3; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const IofHoPolyline& a = *shared[static_cast<std::size_t>(level)];
        const IofHoPolyline& b = *plain[static_cast<std::size_t>(level)];
        EXPECT_NEAR(a.m_box[0], 0, 1e-9);
        EXPECT_NEAR(a.m_box[3], 10 - 0.2 * level, 1e-9);
        ASSERT_EQ(a.m_nCount, b.m_nCount);
        for (int i = 0; i < a.m_nCount; ++i)
            EXPECT_TRUE(a.m_pPoints[i].x == b.m_pPoints[i].x && a.m_pPoints[i].y == b.m_pPoints[i].y) // EXACT
                << "point " << i;
    }
}

/// The roughing engine that keeps a copy of the level contours its contour map is made of.
class ContourKeepingRoughing : public InvCamZLScRoughing {
public:
    std::vector<double> heights;
    std::vector<std::vector<std::unique_ptr<IofHoPolyline>>> levels;

    bool CreateContourMap() override
    {
        heights = m_levelHeights;
        for (const auto* list : m_levelContours) {
            levels.emplace_back();
            if (list)
                for (const IofHoPolyline* poly : *list)
                    levels.back().push_back(std::make_unique<IofHoPolyline>(*poly));
        }
        return InvCamZLScRoughing::CreateContourMap();
    }
};

/// A copy of the kept level contours, and the map made of them as the roughing makes it.
struct KeptMap {
    std::vector<std::vector<std::unique_ptr<IofHoPolyline>>> levels;
    InvContourMap map;

    explicit KeptMap(const ContourKeepingRoughing& run, bool atOnce = false)
    {
        for (const auto& level : run.levels) {
            levels.emplace_back();
            for (const auto& poly : level)
                levels.back().push_back(std::make_unique<IofHoPolyline>(*poly));
        }
        const auto list = [&](std::size_t i) {
            std::list<IofHoPolyline*> l;
            for (const auto& poly : levels[i])
                l.push_back(poly.get());
            return l;
        };
        if (atOnce) {
            std::vector<std::list<IofHoPolyline*>> lists;
            for (std::size_t i = 0; i < levels.size(); ++i)
                lists.push_back(list(i));
            std::vector<InvContourLevel> all;
            for (std::size_t i = 0; i < levels.size(); ++i)
                all.push_back({static_cast<int>(i), run.heights[i], &lists[i]});
            map.AddLevels(all);
            return;
        }
        for (std::size_t i = 0; i < levels.size(); ++i)
            map.AddDescending(static_cast<int>(i), run.heights[i], list(i));
        for (std::size_t i = levels.size(); i-- > 0;)
            map.AddAscending(static_cast<int>(i), run.heights[i], list(i));
    }
};

bool SamePoints(const IofHoPolyline& a, const IofHoPolyline& b)
{
    if (a.m_nCount != b.m_nCount || a.GetZ() != b.GetZ()) // EXACT: the same walk
        return false;
    for (int i = 0; i < a.m_nCount; ++i)
        if (a.m_pPoints[i].x != b.m_pPoints[i].x || a.m_pPoints[i].y != b.m_pPoints[i].y) // EXACT
            return false;
    for (int i = 0; i < 6; ++i)
        if (a.m_box[i] != b.m_box[i]) // EXACT
            return false;
    return true;
}

bool SameTree(const InvContourTree& a, const InvContourTree& b)
{
    if (a.m_nLevel != b.m_nLevel || a.ChildCount() != b.ChildCount() || !a.m_pPolyline != !b.m_pPolyline)
        return false;
    if (a.m_pPolyline && a.m_pPolyline != b.m_pPolyline && !SamePoints(*a.m_pPolyline, *b.m_pPolyline))
        return false;
    for (int c = 0; c < a.ChildCount(); ++c)
        if (!SameTree(*a.Child(c), *b.Child(c)))
            return false;
    return true;
}

/// The level contours of the top of occt's motor (a model nobody here made) roughed with a flat
/// D 6 at a Z pitch of 0.5 into `run`; false when the model is not installed.
bool RoughMotorTop(ContourKeepingRoughing& run)
{
    const std::string model = "/usr/share/opencascade/data/stl/motor.stl";
    if (!fs::exists(model))
        return false;
    enginetest::RunFiles f("tune-motor");
    fs::copy_file(model, f.shape, fs::copy_options::overwrite_existing);
    std::string link = enginetest::boxRunLink(
        "", 1,
        " CAM_Z_START 0 115\n CAM_Z_END 0 60\n CAM_WORKAREA_MINX 0 -163\n CAM_WORKAREA_MINY 0 -54\n"
        " CAM_WORKAREA_MAXX 0 54\n CAM_WORKAREA_MAXY 0 49\n");
    link.replace(link.find(" CUT_Z_PITCH 2\n"), 15, " CUT_Z_PITCH 0.5\n");
    enginetest::writeFile("tune-motor/proc.ylk", link);
    TAVCAMCommon::UseObjectNames("carvona-rough-test-no-block", "carvona-rough-test-no-sem");
    run.SetConfigPath(f.config);
    run.SetLinkFileName(f.link);
    run.SetTargetShapeName(f.shape);
    run.SetClFileName(f.cl);
    EXPECT_TRUE(InvCamRunRoughing(run)) << enginetest::readText(f.log);
    return true;
}

TEST(ContourNesting, TuningARealModelsContoursGivesTheWalkOfOneCore)
{
    // The level contours of the top of a motor: its walls give chains of contours that the clip leaves as they are,
    // its slopes contours that it cuts back, whose children then read the cut. The map tuned on
    // all cores against the plain walk of both trees on one: every contour and every piece the
    // same to the bit.
    ContourKeepingRoughing run;
    if (!RoughMotorTop(run))
        GTEST_SKIP() << "occt-misc is not installed";
    ASSERT_GT(run.levels.size(), 100u);

    KeptMap shared(run), plain(run), thinned(run), atOnce(run, /*atOnce=*/true);
    // The trees with every level's containment tests made at once are the trees made level by
    // level, node for node.
    EXPECT_TRUE(SameTree(atOnce.map.CounterClockwiseRoot(), plain.map.CounterClockwiseRoot()));
    EXPECT_TRUE(SameTree(atOnce.map.ClockwiseRoot(), plain.map.ClockwiseRoot()));
    const auto sharedPieces = shared.map.Tune(0.01);
    std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> plainPieces;
    plain.map.ClockwiseRoot().Tune({}, 0.01, plainPieces);
    plain.map.CounterClockwiseRoot().Tune({}, 0.01, plainPieces);
    int kept = 0, clipped = 0;
    for (std::size_t i = 0; i < plain.levels.size(); ++i)
        for (std::size_t k = 0; k < plain.levels[i].size(); ++k) {
            SCOPED_TRACE(testing::Message() << "level " << i << " contour " << k);
            EXPECT_TRUE(SamePoints(*shared.levels[i][k], *plain.levels[i][k]));
            IofHoPolyline& only = *thinned.levels[i][k];
            (void)ThinContPolyline(&only, 0.01, 5);
            ++(SamePoints(only, *plain.levels[i][k]) ? kept : clipped);
        }
    EXPECT_GT(kept, 20) << "contours the clip leaves as they are";
    EXPECT_GT(clipped, 20) << "contours the clip cuts back";
    ASSERT_EQ(sharedPieces.size(), plainPieces.size());
    for (std::size_t k = 0; k < plainPieces.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "piece " << k);
        EXPECT_EQ(sharedPieces[k].first, plainPieces[k].first);
        EXPECT_TRUE(SamePoints(*sharedPieces[k].second, *plainPieces[k].second));
    }
}

TEST(ContourNesting, RealContoursInsideOrNearAnswerAsEachPointsTest)
{
    // Every contour of the motor's levels against every contour of its own level and of the
    // three levels above and below it: whether all its points lie inside or within 0.5 of the other, as the
    // point-by-point count of the plain test says.
    ContourKeepingRoughing run;
    if (!RoughMotorTop(run))
        GTEST_SKIP() << "occt-misc is not installed";
    int held = 0, pairs = 0;
    for (std::size_t i = 0; i < run.levels.size(); ++i)
        for (std::size_t j = i < 3 ? 0 : i - 3; j < std::min(run.levels.size(), i + 4); ++j)
            for (const auto& outer : run.levels[i])
                for (const auto& inner : run.levels[j]) {
                    SCOPED_TRACE(testing::Message() << "levels " << i << " and " << j);
                    const bool plain = PointsInsideOrNear(*outer, *inner) == inner->m_nCount;
                    EXPECT_EQ(PolylineInsideOrNear(*outer, *inner), plain);
                    held += plain ? 1 : 0;
                    ++pairs;
                }
    EXPECT_GT(held, 20);
    EXPECT_GT(pairs - held, 10);
}

// --- cut-zone tree ---

std::unique_ptr<contour::ZoneRegion> Region(const contour::test::Shape& s, int zoneClass)
{
    auto region = contour::NewZoneRegion();
    const std::vector<int> tags(s.elems.size(), zoneClass == 1 ? 0 : 1);
    contour::SetRegionOuter(*region, s.n(), s.elems.data(), tags.data());
    region->outerPolygon->zoneClass = zoneClass;
    return region;
}

struct ZoneTreeFixture {
    InvCutZoneTree root;
    std::vector<std::unique_ptr<contour::ZoneRegion>> regions;
    std::map<const InvCutZoneTree*, std::string> names;

    /// Inserts a zone; true when the tree took it. With `share`, a zone the strict test leaves
    /// out goes under the zone above that holds most of it, as the roughing hangs them.
    bool Add(const std::string& name, int level, const contour::test::Shape& shape, int zoneClass = 1,
             bool share = false)
    {
        regions.push_back(Region(shape, zoneClass));
        auto node = std::make_unique<InvCutZoneTree>();
        node->SetZone(*regions.back(), level, -level, 0);
        const InvCutZoneTree* raw = node.get();
        if (!root.Insert(node) && !(share && root.InsertUnderLargestShare(node)))
            return false;
        names[raw] = name;
        return true;
    }
    bool Add(const std::string& name, int level, double x0, double y0, double x1, double y1, int zoneClass = 1,
             bool share = false)
    {
        return Add(name, level, contour::test::Rect(x0, y0, x1, y1), zoneClass, share);
    }
    /// Names in trace order; the step fails on the zones named in `failing`.
    std::string Trace(bool byLevels, const std::set<std::string>& failing = {}, bool* ok = nullptr,
                      int* failed = nullptr, int total = -1)
    {
        std::string order;
        const InvCutZoneTree::ZoneStep step = [&](InvCutZoneTree& node, bool) {
            const std::string& name = names.at(&node);
            order += name + " ";
            return failing.count(name) ? 1 : 0;
        };
        const bool result =
            byLevels ? root.TraceByLevels(step, total < 0 ? static_cast<int>(names.size()) : total, false, failed)
                     : root.TraceDepthFirst(step, false);
        if (ok)
            *ok = result;
        return order;
    }
};

TEST(CutZoneTree, ZonesHangUnderTheZoneAboveThatHoldsThem)
{
    ZoneTreeFixture t;
    ASSERT_TRUE(t.Add("A", 0, 0, 0, 20, 20, 2));
    ASSERT_TRUE(t.Add("B", 0, 30, 0, 50, 20, 1));
    ASSERT_TRUE(t.Add("A1", 1, 2, 2, 18, 18));
    ASSERT_TRUE(t.Add("B1", 1, 32, 2, 40, 18, 2));
    ASSERT_TRUE(t.Add("B2", 1, 41, 2, 50.3, 18, 1)); // 0.3 beyond B still counts as inside
    ASSERT_TRUE(t.Add("B21", 2, 42, 3, 48, 17));
    EXPECT_FALSE(t.Add("far", 1, 60, 0, 70, 10));
    EXPECT_FALSE(t.Add("across", 1, 15, 2, 35, 18));
    EXPECT_FALSE(t.Add("no level above", 4, 42, 3, 48, 17));
    EXPECT_EQ(t.root.Child(0)->m_pZone->m_outer.m_nCount, 5);
    EXPECT_EQ(t.root.Child(0)->m_pZone->m_z, 0);
    EXPECT_GT(t.root.Child(1)->m_pZone->m_nNumber, t.root.Child(0)->m_pZone->m_nNumber);

    t.root.SortChildren();
    EXPECT_EQ(t.Trace(false), "B B2 B21 B1 A A1 ");
    EXPECT_EQ(t.Trace(true), "B A B2 B1 A1 B21 ");
    // The count of traced zones ends the walk by levels.
    bool ok = false;
    EXPECT_EQ(t.Trace(true, {}, &ok, nullptr, 2), "B A ");
    EXPECT_TRUE(ok);
}

TEST(CutZoneTree, ALowerZoneWhoseCornerIsCutDifferentlyHangsUnderTheZoneThatHoldsMostOfIt)
{
    // A pocket's zone at two levels of a roughing with a 6 mm tool: one level cut its corner
    // at (17.8, 8.8) by 0.86 x 0.75, the next kept it; the kept corner lies 0.56 outside the
    // level above, and every level below the pocket's second was left uncut.
    using contour::test::Polygon;
    ZoneTreeFixture t;
    ASSERT_TRUE(t.Add("top", 0, 0, -20, 30, 20));
    ASSERT_TRUE(t.Add("beside", 1, 20, -8, 29, 8));
    const auto upper = Polygon({{6.2, -8.18756},
                                {6.63949, -8.8},
                                {16.9428, -8.8},
                                {17.8, -8.26618},
                                {17.8, 8.04946},
                                {16.9434, 8.8},
                                {6.63835, 8.8},
                                {6.2, 7.98876}});
    const auto lower = Polygon({{6.2, -8.20779},
                                {6.63877, -8.8},
                                {16.9432, -8.8},
                                {17.8, -8.26694},
                                {17.8, 8.05011},
                                {17.7975, 8.79956},
                                {6.63806, 8.79925},
                                {6.2, 8.00463}});
    ASSERT_TRUE(t.Add("pocket", 1, upper));
    EXPECT_FALSE(t.Add("pocket below", 2, lower));
    ASSERT_TRUE(t.Add("pocket below", 2, lower, 1, /*share=*/true));
    ASSERT_TRUE(t.Add("pocket further down", 3, 6.3, -8.7, 17.7, 8.7));
    // A zone that nothing one level up overlaps stays out.
    EXPECT_FALSE(t.Add("nowhere", 2, 40, 0, 50, 10, 1, /*share=*/true));
    EXPECT_EQ(t.Trace(false), "top beside pocket pocket below pocket further down ");
}

TEST(CutZoneTree, FailingZoneStopsTheLevelsBelow)
{
    ZoneTreeFixture t;
    ASSERT_TRUE(t.Add("a", 0, 0, 0, 40, 20));
    ASSERT_TRUE(t.Add("b", 1, 1, 1, 39, 19));
    ASSERT_TRUE(t.Add("c1", 2, 2, 2, 10, 18));
    ASSERT_TRUE(t.Add("c2", 2, 12, 2, 20, 18));
    ASSERT_TRUE(t.Add("c3", 2, 22, 2, 30, 18));
    ASSERT_TRUE(t.Add("d", 3, 13, 3, 19, 17));
    bool ok = true;
    int failed = 0;
    EXPECT_EQ(t.Trace(true, {"c2"}, &ok, &failed), "a b c1 c2 c3 ");
    EXPECT_FALSE(ok);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(t.Trace(false, {"c2"}, &ok), "a b c1 c2 ");
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.Trace(true, {}, &ok, &failed), "a b c1 c2 c3 d ");
    EXPECT_TRUE(ok);
    EXPECT_EQ(failed, -10);
}

TEST(CutZoneTree, ZonesNumberedInOrderTakeTheirOutlinesInAnyOrder)
{
    // The roughing numbers its zones in order and makes their outlines on all cores after: the
    // numbers follow NumberZone's calls, and each outline (islands too) is SetZone's.
    const contour::test::Shape shapes[3] = {contour::test::Rect(0, 0, 20, 20), contour::test::Rect(30, 0, 50, 20),
                                            contour::test::Rect(2, 2, 18, 9)};
    std::vector<std::unique_ptr<contour::ZoneRegion>> regions;
    for (const auto& shape : shapes)
        regions.push_back(Region(shape, 1));
    regions[0]->islands.push_back(std::make_unique<contour::ZonePolygon>(*regions[2]->outerPolygon));
    InvCutZoneTree split[3], whole[3];
    for (int k = 0; k < 3; ++k)
        split[k].NumberZone(*regions[static_cast<std::size_t>(k)], k, -k, k % 2);
    for (int k = 2; k >= 0; --k)
        split[k].OutlineZone();
    for (int k = 0; k < 3; ++k)
        whole[k].SetZone(*regions[static_cast<std::size_t>(k)], k, -k, k % 2);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "zone " << k);
        if (k > 0) {
            EXPECT_EQ(split[k].m_pZone->m_nNumber, split[k - 1].m_pZone->m_nNumber + 1);
        }
        EXPECT_EQ(split[k].m_nLevel, k);
        EXPECT_EQ(split[k].m_nFlag, k % 2);
        EXPECT_EQ(split[k].m_pZone->m_z, -k);
        EXPECT_TRUE(SamePoints(split[k].m_pZone->m_outer, whole[k].m_pZone->m_outer));
        ASSERT_EQ(split[k].m_pZone->m_islands.size(), whole[k].m_pZone->m_islands.size());
        for (std::size_t i = 0; i < whole[k].m_pZone->m_islands.size(); ++i)
            EXPECT_TRUE(SamePoints(split[k].m_pZone->m_islands[i], whole[k].m_pZone->m_islands[i]));
    }
    EXPECT_EQ(split[0].m_pZone->m_islands.size(), 1u);
}

} // namespace
