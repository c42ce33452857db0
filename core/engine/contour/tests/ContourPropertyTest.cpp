// Properties over generated shapes: intersection areas against an independent polygon clipper,
// and offsets that keep their distance from the input, never cross themselves and keep the
// input's orientation.
#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIndex.h"
#include "core/engine/contour/ContourIntersect.h"
#include "core/engine/contour/ContourOffset.h"
#include "core/engine/contour/tests/ContourShapeGen.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace contour {
namespace {

using test::Polygon;
using test::Shape;

constexpr double kScale = 1e7; // clipper works on integers

// Coordinates are rounded to the nearest unit rather than cut off, so a vertex moves by at most
// 0.00000005 per axis. An x of 20 becomes 200000000.
ClipperLib::Path ToPath(const std::vector<Pnt>& pts)
{
    ClipperLib::Path p;
    for (Pnt q : pts)
        p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                     static_cast<ClipperLib::cInt>(std::llround(q.y * kScale))});
    return p;
}

// Gives the reference value for the intersection. Both paths are added as closed, and the non-zero
// fill rule makes the result independent of the direction in which either polygon runs.
double ClipperIntersectionArea(const std::vector<Pnt>& a, const std::vector<Pnt>& b)
{
    ClipperLib::Clipper c;
    c.AddPath(ToPath(a), ClipperLib::ptSubject, true);
    c.AddPath(ToPath(b), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // Clipper gives holes the opposite orientation to outer paths, so their signed areas are
    // negative and the plain sum already takes them out.
    double area = 0.0;
    for (const auto& p : out)
        area += ClipperLib::Area(p);
    // Both coordinates carry the scale, so an area carries its square.
    return area / (kScale * kScale);
}

// Computes the same area with the contour code. The two polygons go into shared flat arrays one
// after the other, and counts alone tells where the first ends. The status is handed back for the
// caller to judge, and the area is summed over whatever loops came out.
double OurIntersectionArea(const std::vector<Pnt>& a, const std::vector<Pnt>& b, int& status)
{
    Shape sa = Polygon(a, 0.0), sb = Polygon(b, 1.0);
    int counts[2] = {sa.n(), sb.n()};
    std::vector<int> kinds(sa.kinds);
    kinds.insert(kinds.end(), sb.kinds.begin(), sb.kinds.end());
    std::vector<ContElem> elems(sa.elems);
    elems.insert(elems.end(), sb.elems.begin(), sb.elems.end());
    MultiLoop out;
    status = IntersectContRegions(2, counts, kinds.data(), elems.data(), out);
    double area = 0.0;
    for (int i = 0; i < out.loopCount(); ++i) {
        int s = out.loopStart(i);
        // The integral is negative for a counterclockwise loop, so subtracting it adds outer loops
        // and takes off clockwise holes.
        area -= GetContAreaIntegral(out.counts[i], out.kinds.data() + s, out.elems.data() + s);
    }
    return area;
}

TEST(ContourProperties, IntersectionAreaMatchesTheClipper)
{
    struct Case {
        const char* name;
        std::vector<Pnt> a, b;
    };
    std::vector<Case> cases = {
        {"star and turned star", test::StarPoints(12, 4, 10), test::StarPoints(12, 4, 10, {0.7, 0.3}, 0.11)},
        {"comb and bar", test::CombPoints(8, 1.0, 0.6, 6.0), {{-1, 3}, {20, 3}, {20, 5.5}, {-1, 5.5}}},
        {"comb and tilted square", test::CombPoints(10, 1.0, 0.5, 5.0), {{2, 1}, {12, 3}, {10, 13}, {0, 11}}},
        {"disc and offset disc", test::CirclePoints(200, 5.0), test::CirclePoints(150, 4.0, {3.0, 1.0})},
    };
    // The second polygon takes seeds 101 to 106 against 1 to 6 for the first, so no seed is used
    // on both sides.
    for (unsigned seed = 1; seed <= 6; ++seed)
        cases.push_back({"random pair", test::RandomPoints(60, 3.0, 9.0, seed),
                         test::RandomPoints(45, 3.0, 9.0, seed + 100, {1.5, -0.7})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        double ours = OurIntersectionArea(c.a, c.b, status);
        double theirs = ClipperIntersectionArea(c.a, c.b);
        EXPECT_GE(status, 0);
        // The tolerance is relative for areas above 1 and absolute below: an area of 50 may differ
        // by 0.00005, an area of 0.2 by 0.000001.
        EXPECT_NEAR(ours, theirs, 1e-6 * std::max(1.0, std::fabs(theirs)));
    }
}

// Distance from p to the input contour.
double DistTo(Pnt p, const Shape& s)
{
    int code = 0, index = 0;
    Pnt near;
    // Starting at 0 means that a search which wrote no distance would read as touching the input
    // and fail the clearance check, not pass it.
    double d = 0.0;
    GetNearestContPnt(p, s.n(), s.kinds.data(), s.elems.data(), code, index, near, d);
    return d;
}

// Every element's ends and a few inner points keep |d| from the input.
void ExpectClearance(const OffsetResult& r, const Shape& input, double d)
{
    for (std::size_t i = 0; i < r.elems.size(); ++i) {
        const ContElem& e = r.elems[i];
        double len = GetElemLength(r.kinds[i], e);
        // Wrapping the element as a contour of its own lets the walk by length serve for lines and
        // arcs alike. The five samples lie at 0, 1/4, 1/2, 3/4 and the full length.
        Contour one{{r.kinds[i]}, {e}};
        for (int k = 0; k <= 4; ++k) {
            Pnt p;
            GetContPntAtLength(len * k / 4.0, len, 1, one.kinds.data(), one.elems.data(), p);
            // Only a lower bound is checked, because extended corners lie farther out: a square
            // offset outwards by 0.1 has its corners about 0.141 from the input. The sign of d
            // only picks the side, hence the absolute value.
            ASSERT_GE(DistTo(p, input), std::fabs(d) - 1e-6) << "element " << i << " point " << k;
        }
    }
}

// Tests each pair of elements within one contour; different contours of the result are not
// compared with each other.
void ExpectNoSelfCrossing(const OffsetResult& r)
{
    int at = 0;
    for (const auto& info : r.info) {
        for (int i = 0; i < info.count; ++i)
            for (int j = i + 1; j < info.count; ++j) {
                Pnt pts[2];
                double pairs[2][2];
                int codes[2][2];
                int k =
                    CrossElems(r.kinds[at + i], r.elems[at + i], r.kinds[at + j], r.elems[at + j], pts, pairs, codes);
                // Consecutive elements share a joint, so a meeting as such is allowed. Only a
                // point with code 0 on both elements counts as a crossing.
                for (int p = 0; p < k; ++p)
                    ASSERT_FALSE(codes[p][0] == 0 && codes[p][1] == 0) << "elements " << i << " and " << j;
            }
        at += info.count;
    }
}

TEST(ContourProperties, OffsetsKeepDistanceShapeAndTurn)
{
    struct Case {
        const char* name;
        Shape shape;
        std::vector<double> distances;
    };
    // Every shape is offset to both sides. The distance 2.9 nearly uses up the rounded outline: it
    // is 6 high, so a strip of only 0.2 remains, and both 2.0 and 2.9 exceed the corner radius of
    // 1.5.
    std::vector<Case> cases = {
        {"star", Polygon(test::StarPoints(9, 3, 8)), {0.3, 1.0, -0.5, -1.5}},
        {"comb with slots narrower than 2d", Polygon(test::CombPoints(6, 1.0, 0.5, 4.0)), {0.3, 0.6, -0.3}},
        {"ring outside", Polygon(test::CirclePoints(90, 6.0)), {0.5, 2.0, -1.0}},
        {"ring hole", Polygon(test::CirclePoints(90, 3.0, {}, /*cw=*/true)), {-0.5, -2.0, 1.0}},
        {"outline with arcs", test::RoundedRect(0, 0, 10, 6, 1.5), {0.5, 2.0, 2.9, -0.7}},
    };
    for (unsigned seed = 1; seed <= 4; ++seed)
        cases.push_back({"random", Polygon(test::RandomPoints(80, 4.0, 9.0, seed)), {0.25, 0.8, -0.4}});
    for (const Case& c : cases) {
        int dir = GetContDirection(c.shape.n(), c.shape.kinds.data(), c.shape.elems.data());
        for (double d : c.distances) {
            SCOPED_TRACE(std::string(c.name) + " d=" + std::to_string(d));
            OffsetResult r;
            int status = OffsetCont(d, 0, c.shape.n(), c.shape.kinds.data(), c.shape.elems.data(), r);
            ASSERT_EQ(status, kOffsetOk);
            // An empty result would pass all the checks below without testing anything, so it is
            // ruled out first.
            ASSERT_GT(r.contourCount(), 0);
            ExpectClearance(r, c.shape, d);
            ExpectNoSelfCrossing(r);
            // The step must add the count of the current contour before i moves on; the other way
            // round, at would skip by the next contour's count and read past the end after the
            // last one.
            for (int i = 0, at = 0; i < r.contourCount(); at += r.info[i].count, ++i) {
                EXPECT_EQ(r.info[i].open, 0);
                EXPECT_EQ(GetContDirection(r.info[i].count, r.kinds.data() + at, r.elems.data() + at), dir);
            }
        }
    }
}

TEST(ContourProperties, InwardStackEndsWithNothingLeft)
{
    // Offsetting again and again by 0.4 shrinks a star until the offset keeps nothing.
    Shape s = Polygon(test::StarPoints(7, 2, 5));
    std::vector<Shape> level{s};
    int steps = 0;
    // The cap ends the loop if the contours stop shrinking; level is then not empty and the check
    // after the loop fails.
    while (!level.empty() && steps < 40) {
        std::vector<Shape> next;
        for (const Shape& c : level) {
            OffsetResult r;
            int status = OffsetCont(0.4, 0, c.n(), c.kinds.data(), c.elems.data(), r);
            // Both statuses can mean that nothing is left, as when an inward distance is too large
            // for the shape. Such a contour simply adds nothing to the next level.
            ASSERT_TRUE(status == kOffsetOk || status == kOffsetAssembly) << status;
            // One contour may break into several, and each becomes a separate shape to be offset
            // in the next round.
            for (int i = 0, at = 0; i < r.contourCount(); at += r.info[i].count, ++i)
                next.push_back({std::vector<int>(r.kinds.begin() + at, r.kinds.begin() + at + r.info[i].count),
                                std::vector<ContElem>(r.elems.begin() + at, r.elems.begin() + at + r.info[i].count)});
        }
        level = std::move(next);
        ++steps;
    }
    EXPECT_TRUE(level.empty());
    // The round that leaves nothing is counted too, so 3 means that at least two rounds still
    // produced contours. This catches an offset that gives up too early.
    EXPECT_GE(steps, 3);
}

TEST(ContourProperties, FastSearchesAgreeWithTheirPlainTwins)
{
    // Crossings through the box tree against every pair; located and nearest points through
    // the indexed contour against the plain walks, on random polygons and an arc outline.
    std::vector<Shape> shapes;
    for (unsigned seed = 1; seed <= 3; ++seed)
        shapes.push_back(Polygon(test::RandomPoints(300, 3.0, 9.0, seed)));
    shapes.push_back(test::RoundedRect(-8, -5, 8, 5, 2.0));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        const Shape& s = shapes[a];
        // Each shape is crossed with its successor and the last with the first, so the arc outline
        // meets a polygon in both roles.
        const Shape& t = shapes[(a + 1) % shapes.size()];
        SCOPED_TRACE(a);
        double L = GetContLength(s.n(), s.kinds.data(), s.elems.data());
        std::vector<CrossRec> fastRec, plainRec;
        std::vector<ContPos> fastPos, plainPos;
        int k = CrossConts(L, s.n(), s.kinds.data(), s.elems.data(), t.n(), t.kinds.data(), t.elems.data(), fastRec,
                           fastPos);
        int kp = CrossContsAllPairs(L, s.n(), s.kinds.data(), s.elems.data(), t.n(), t.kinds.data(), t.elems.data(),
                                    plainRec, plainPos);
        // The loop below indexes both sets of records by k, so a differing count has to stop the
        // test here.
        ASSERT_EQ(k, kp);
        for (int i = 0; i < k; ++i) {
            // Lengths are compared exactly and position by position, so the fast search must also
            // return its crossings in the same order as the plain one.
            EXPECT_EQ(fastRec[i].length, plainRec[i].length);
            EXPECT_EQ(fastPos[i].index, plainPos[i].index);
            EXPECT_EQ(fastPos[i].code, plainPos[i].code);
        }
        ContourIndex index(s.n(), s.kinds.data(), s.elems.data());
        for (int q = 0; q < 300; ++q) {
            Pnt p{coord(rng), coord(rng)};
            // Every third point is moved onto the contour, where inside and outside meet: q = 0
            // gives its start, q = 150 the point at half the length.
            if (q % 3 == 0)
                GetContPntAtLength(L * q / 300.0, L, s.n(), s.kinds.data(), s.elems.data(), p); // on it
            ASSERT_EQ(index.locate(p), LocatePntInCont(p, s.n(), s.kinds.data(), s.elems.data())) << p.x << "," << p.y;
            int c1 = 0, i1 = 0, c2 = 0, i2 = 0;
            Pnt n1, n2;
            double d1 = 0, d2 = 0;
            ASSERT_EQ(index.nearest(p, c1, i1, n1, d1),
                      GetNearestContPnt(p, s.n(), s.kinds.data(), s.elems.data(), c2, i2, n2, d2));
            // The same element must be chosen as well, even where two are equally near, such as at
            // a shared vertex.
            EXPECT_EQ(i1, i2);
            EXPECT_EQ(c1, c2);
            EXPECT_EQ(d1, d2);
            Pnt m1, m2;
            // The half step keeps the length off both ends of the contour: it runs from L / 600 to
            // 299.5 / 300 of L.
            double len = L * (q + 0.5) / 300.0;
            index.pointAtLength(len, m1);
            GetContPntAtLength(len, L, s.n(), s.kinds.data(), s.elems.data(), m2);
            EXPECT_NEAR(m1.x, m2.x, 1e-9);
            EXPECT_NEAR(m1.y, m2.y, 1e-9);
        }
    }
}

} // namespace
} // namespace contour
