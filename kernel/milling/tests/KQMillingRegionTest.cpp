// Milling regions: curves given end to end in any direction chain into one closed outline on
// the stock top; open outlines, gaps and unsupported region curves are refused.
#include "kernel/milling/KQMillingRegion.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value is 4(√2 - 1)/3, which puts the middle of the cubic exactly on the arc; elsewhere the
// radius is off by less than 0.0003.
constexpr double kKappa = 0.5522847498307936; // cubic handle of a quarter circle

struct Pt {
    double x, y;
};

// A cubic Bezier curve through the segment corner lists (four points each), at height z.
PmBezier* curve(const std::vector<std::vector<Pt>>& segments, double z = 0.0)
{
    // The knots divide 0 to 1 evenly, one more than there are segments: two segments give 0, 0.5
    // and 1.
    std::vector<double> knots, points;
    for (std::size_t i = 0; i <= segments.size(); ++i)
        knots.push_back(static_cast<double>(i) / static_cast<double>(segments.size()));
    // Neighbouring segments both list their shared corner, so n segments supply 4n points, as the
    // order of 4 passed below requires.
    for (const auto& segment : segments)
        for (const Pt& p : segment) {
            points.push_back(p.x);
            points.push_back(p.y);
            points.push_back(z);
        }
    return new PmBezier(4, static_cast<int>(segments.size()), knots.data(), points.data(), 0);
}

PmBezier* straight(Pt a, Pt b, double z = 0.0)
{
    // The inner points lie at the thirds, which makes the cubic run evenly along the line: from
    // (0, 0) to (4, 0) they are at x = 4/3 and 8/3.
    return curve({{a,
                   {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
                   {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3},
                   b}},
                 z);
}

PmBezier* upperHalf()
{
    // Runs anticlockwise from (1, 0) to (-1, 0). It lies at height 5 so that the flattening to the
    // stock top can be seen.
    return curve({{{1, 0}, {1, kKappa}, {kKappa, 1}, {0, 1}}, {{0, 1}, {-kKappa, 1}, {-1, kKappa}, {-1, 0}}}, 5.0);
}

PmBezier* lowerHalf()
{
    // Carries on from (-1, 0) back to (1, 0), so the two halves close without either being
    // reversed.
    return curve({{{-1, 0}, {-1, -kKappa}, {-kKappa, -1}, {0, -1}}, {{0, -1}, {kKappa, -1}, {1, -kKappa}, {1, 0}}},
                 5.0);
}

// Holds the curves of one case and releases them.
struct Curves {
    // Kept as PmGeom pointers because RegionCurves takes an array of those, whatever the kind of
    // curve.
    std::vector<PmGeom*> items;
    // Bit i of the mask reverses curve i: mask 2 turns the second curve and leaves the first.
    Curves(std::initializer_list<PmBezier*> list, unsigned reversedMask = 0)
    {
        unsigned bit = 1;
        for (PmBezier* c : list) {
            // The reference is taken before anything else is done with the curve, and the
            // destructor releases exactly this one.
            c->ref();
            if (reversedMask & bit)
                c->reverseGeom();
            bit <<= 1;
            items.push_back(c);
        }
    }
    ~Curves()
    {
        for (PmGeom* c : items)
            c->unref();
    }
};

// The mapped members' ends: each must start where the one before ended, the last end at the
// first start.
void expectClosedChain(PmComposit* composite, int members)
{
    // A failed ASSERT ends only this helper; the calling test goes on with its next case.
    ASSERT_NE(composite, nullptr);
    composite->ref();
    PmList* list = composite->memberList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->countItem(), members);
    std::vector<SpCoord3> starts, ends;
    list->top();
    do {
        // The cast is unchecked and relies on the chain being made of Bezier curves.
        auto* member = static_cast<PmBezier*>(list->item());
        SpCoord3 s, e;
        member->bezierData().startPoint(s);
        member->bezierData().endPoint(e);
        starts.push_back(s);
        ends.push_back(e);
    } while (list->next());
    for (int i = 0; i < members; ++i) {
        SCOPED_TRACE(i);
        // The remainder wraps the last member round to the first, so closure is checked by the
        // same line as the inner joints.
        const SpCoord3& next = starts[static_cast<std::size_t>((i + 1) % members)];
        EXPECT_TRUE(ends[static_cast<std::size_t>(i)].equ(next, 0.001));
        // The half circles were drawn at height 5, so an exact 0 shows that mapping has flattened
        // them.
        EXPECT_DOUBLE_EQ(ends[static_cast<std::size_t>(i)].zcd(), 0.0);
    }
    composite->unref();
}

TEST(KQMillingRegionTest, CurvesChainIntoAClosedOutlineInAnyDirection)
{
    // Two curves have four combinations of direction, masks 0 to 3, and the outline must close for
    // each of them.
    for (unsigned mask = 0; mask < 4; ++mask) {
        SCOPED_TRACE("two half circles, reversal mask " + std::to_string(mask));
        // New curves are made on every pass because reversing changes the curve itself. They are
        // declared before the region and so outlive it.
        Curves c({upperHalf(), lowerHalf()}, mask);
        KQMillingRegion region;
        region.RegionCurves(2, c.items.data());
        // The order matters: RegionCurves hands over the input, MapCurveToStockTop builds the
        // chain, and only then does GetMappedCurve have something to return.
        ASSERT_EQ(region.MapCurveToStockTop(), 0);
        EXPECT_EQ(region.state(), 1);
        expectClosedChain(region.GetMappedCurve(), 2);
    }
    // Three curves give eight combinations. With more than two, the chain must also find which end
    // of each curve comes next.
    for (unsigned mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE("triangle, reversal mask " + std::to_string(mask));
        Curves c({straight({0, 0}, {4, 0}), straight({4, 0}, {0, 3}), straight({0, 3}, {0, 0})}, mask);
        KQMillingRegion region;
        region.RegionCurves(3, c.items.data());
        ASSERT_EQ(region.MapCurveToStockTop(), 0);
        expectClosedChain(region.GetMappedCurve(), 3);
    }
}

// Each case fails for one reason, and a refused outline must return -1 and leave no chain behind.
TEST(KQMillingRegionTest, OpenOutlinesAndGapsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<Pt> ends; // consecutive pairs make the straight curves
    };
    // The first path joins well but ends 3 away from its start. The second pair meets at (4, 0)
    // while the other ends are 0.5 apart. The third has a gap of 1 between its curves. The last
    // misses closure by only 0.002, which is already too much.
    const Case cases[] = {
        {"open path of three", {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3}, {0, 3}}},
        {"meet at one end only", {{0, 0}, {4, 0}, {4, 0}, {0, 0.5}}},
        {"second does not touch the first", {{0, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {"third leaves a gap of 0.002", {{0, 0}, {4, 0}, {4, 0}, {0, 3}, {0, 3}, {0, 0.002}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves curves({});
        // Steps by two because each pair of points is a curve of its own: six points give three
        // curves.
        for (std::size_t i = 0; i + 1 < c.ends.size(); i += 2) {
            PmBezier* line = straight(c.ends[i], c.ends[i + 1]);
            // Curves added by hand need the reference that the constructor would have taken, since
            // the destructor releases every item.
            line->ref();
            curves.items.push_back(line);
        }
        KQMillingRegion region;
        region.RegionCurves(static_cast<int>(curves.items.size()), curves.items.data());
        EXPECT_EQ(region.MapCurveToStockTop(), -1);
        EXPECT_EQ(region.GetMappedCurve(), nullptr);
    }

    // A region that was never given a curve fails in the same way as an open outline.
    KQMillingRegion empty;
    EXPECT_EQ(empty.MapCurveToStockTop(), -1);
    EXPECT_EQ(empty.GetMappedCurve(), nullptr);
}

TEST(KQMillingRegionTest, ShortCurvesAreDroppedAndMatricesPlaceTheChain)
{
    // A curve of 0.00005 sits between the halves; it is dropped. The outline is drawn at z 5:
    // flattened to 0, then lifted by the stock matrix with the shift (10, 0, -2).
    Curves c({upperHalf(), straight({-1, 0}, {-1, 0.00005}), lowerHalf()});
    double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, -2, 1};
    KQMillingRegion region;
    // Set before mapping, which applies it. The identity comes first and the stock matrix second.
    region.ProjectCoordniate(SpMat44(), SpMat44(shift));
    region.RegionCurves(3, c.items.data());
    ASSERT_EQ(region.MapCurveToStockTop(), 0);
    PmComposit* composite = region.GetMappedCurve();
    ASSERT_NE(composite, nullptr);
    composite->ref();
    // Two members and not three: the short curve is gone, and the halves still meet without it.
    ASSERT_EQ(composite->memberList()->countItem(), 2);
    SpCoord3 start;
    static_cast<PmBezier*>(composite->memberList()->topItem())->bezierData().startPoint(start);
    // The chain may begin at either joint. (1, 0) shifted by 10 is 11 and (-1, 0) is 9; both end
    // up at height -2.
    EXPECT_TRUE(start.equ(SpCoord3(11, 0, -2), 1e-9) || start.equ(SpCoord3(9, 0, -2), 1e-9));
    composite->unref();

    // A remapping that fails no longer hands out the earlier chain.
    Curves open({straight({0, 0}, {4, 0}), straight({4, 0}, {4, 3})});
    // The same region is used again, so the new curves have to replace the earlier three and not
    // add to them.
    region.RegionCurves(2, open.items.data());
    EXPECT_EQ(region.MapCurveToStockTop(), -1);
    EXPECT_EQ(region.GetMappedCurve(), nullptr);
}

// RegionCurve checks its curve at once and refuses null, an open curve or an unsupported kind,
// whereas an open set given to RegionCurves is found out only when it is mapped.
TEST(KQMillingRegionTest, SingleRegionCurve)
{
    KQMillingRegion region;
    EXPECT_EQ(region.RegionCurve(nullptr), -1);

    Curves open({straight({0, 0}, {4, 0})});
    EXPECT_EQ(region.RegionCurve(open.items[0]), -1);
    auto* line = new PmLine(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    line->ref();
    EXPECT_EQ(region.RegionCurve(line), -1);
    line->unref();

    // Centre (3, 4, 7), radius 2 and normal along z: a closed curve that is not a Bezier curve and
    // lies off the stock top.
    auto* circle = new PmCircle(SpCircle3(3, 4, 7, 2, 0, 0, 1));
    circle->ref();
    ASSERT_EQ(region.RegionCurve(circle), 0);
    circle->unref(); // the region keeps its own Bezier form
    ASSERT_EQ(region.MapCurveToStockTop(), 0);
    PmComposit* composite = region.GetMappedCurve();
    ASSERT_NE(composite, nullptr);
    composite->ref();
    ASSERT_EQ(composite->memberList()->countItem(), 1);
    // A reference into the member, so it may be used only while the composite is held, up to the
    // unref below.
    const SpBezier& mapped = static_cast<PmBezier*>(composite->memberList()->topItem())->bezierData();
    SpCoord3 s, e, mid;
    mapped.startPoint(s);
    mapped.endPoint(e);
    EXPECT_TRUE(s.equ(e, 1e-6));
    // The samples are measured from (3, 4, 0): the centre keeps its x and y, and the height 7 is
    // flattened to 0.
    for (double t : {0.0, 0.3, 0.6, 0.9}) {
        mapped.getPointByParam(t, mid);
        EXPECT_NEAR(mid.distance(SpCoord3(3, 4, 0)), 2.0, 0.01) << t; // within the re-forming tolerance
        EXPECT_DOUBLE_EQ(mid.zcd(), 0.0);
    }
    composite->unref();

    // One segment that starts and ends at (0, 0) is enough to count as closed.
    Curves closed({curve({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}})});
    EXPECT_EQ(region.RegionCurve(closed.items[0]), 0);

    EXPECT_EQ(region.GetPathSurace(), nullptr);
    // The call succeeds and moves the state from mapped, 1, to 2, yet there is still no surface to
    // fetch. Callers must test the pointer and not rely on the state or the return value.
    EXPECT_EQ(region.CreatePathSurace(), 0);
    EXPECT_EQ(region.state(), 2);
    EXPECT_EQ(region.GetPathSurace(), nullptr);
    EXPECT_EQ(region.GetMappedCurve(), nullptr);
}

} // namespace
