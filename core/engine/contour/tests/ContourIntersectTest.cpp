// Two-contour intersection: crossing squares, nesting, shared boundary stretches, tags.
#include "core/engine/contour/ContourIntersect.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace contour {
namespace {

using test::Rect;
using test::Shape;

// Contour 0 tagged 0.0, contour 1 tagged 1.0, in the flat form.
struct Pair {
    int counts[2];
    std::vector<int> kinds;
    std::vector<ContElem> elems;
};

Pair MakePair(const Shape& a, const Shape& b)
{
    Pair p{{a.n(), b.n()}, a.kinds, a.elems};
    for (ContElem& e : p.elems)
        e.v[2] = 0.0;
    p.kinds.insert(p.kinds.end(), b.kinds.begin(), b.kinds.end());
    for (ContElem e : b.elems) {
        e.v[2] = 1.0;
        p.elems.push_back(e);
    }
    return p;
}

int Intersect(const Shape& a, const Shape& b, MultiLoop& out)
{
    Pair p = MakePair(a, b);
    return IntersectContRegions(2, p.counts, p.kinds.data(), p.elems.data(), out);
}

double LoopArea(const MultiLoop& m, int i)
{
    int s = m.loopStart(i);
    return -GetContAreaIntegral(m.counts[i], m.kinds.data() + s, m.elems.data() + s);
}

TEST(ContourIntersect, OverlappingSquaresGiveTheOverlapWithSourceTags)
{
    MultiLoop out;
    ASSERT_EQ(Intersect(Rect(0, 0, 4, 4), Rect(2, 1, 6, 3), out), kIntersectCrossed);
    ASSERT_EQ(out.loopCount(), 1);
    EXPECT_NEAR(LoopArea(out, 0), 4.0, 1e-12); // 2 x 2, counter-clockwise
    for (int i = 0; i < out.counts[0]; ++i) {
        const ContElem& e = out.elems[i];
        // The right side (x = 4) comes from square 0; the others from square 1.
        bool onFirst = e.v[0] == 4.0 && e.v[3] == 4.0;
        EXPECT_EQ(out.tags[i], onFirst ? 0 : 1) << i;
    }
}

TEST(ContourIntersect, NestingAndApart)
{
    struct Case {
        const char* name;
        Shape a, b;
        int status;
        double area;
    };
    const Case cases[] = {
        {"second inside first", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), kIntersectSecondInside, 4.0},
        {"first inside second", Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), kIntersectFirstInside, 4.0},
        {"apart", Rect(0, 0, 1, 1), Rect(5, 5, 6, 6), kIntersectApart, 0.0},
        {"touching at a corner", Rect(0, 0, 1, 1), Rect(1, 1, 2, 2), kIntersectApart, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiLoop out;
        EXPECT_EQ(Intersect(c.a, c.b, out), c.status);
        if (c.area > 0.0) {
            ASSERT_EQ(out.loopCount(), 1);
            EXPECT_NEAR(LoopArea(out, 0), c.area, 1e-12);
            int tag = c.status == kIntersectSecondInside ? 1 : 0;
            for (int t : out.tags)
                EXPECT_EQ(t, tag);
        } else {
            EXPECT_EQ(out.loopCount(), 0);
        }
    }
}

TEST(ContourIntersect, SharedBottomStretchOnceOrWithStrictPiecesNotAtAll)
{
    // The smaller square stands on the larger one's bottom edge.
    MultiLoop out;
    ASSERT_EQ(Intersect(Rect(0, 0, 10, 10), Rect(2, 0, 4, 2), out), kIntersectCrossed);
    ASSERT_EQ(out.loopCount(), 1);
    EXPECT_NEAR(LoopArea(out, 0), 4.0, 1e-12);
    EXPECT_NEAR(GetContLength(out.counts[0], out.kinds.data(), out.elems.data()), 8.0, 1e-12);
    // The bottom stretch lies along contour 0: it is reported as contour 0's.
    int bottomTags = 0;
    for (int i = 0; i < out.counts[0]; ++i)
        if (out.elems[i].v[1] == 0.0 && out.elems[i].v[4] == 0.0)
            bottomTags += out.tags[i] == 0;
    EXPECT_EQ(bottomTags, 1);
    {
        StrictPiecesScope strict;
        EXPECT_EQ(Intersect(Rect(0, 0, 10, 10), Rect(2, 0, 4, 2), out), kIntersectCrossed);
        EXPECT_EQ(out.loopCount(), 0);
    }
}

/// A star of `n` points about (0, 0) whose radius waves `waves` times around.
Shape WavyStar(int n, double radius, double depth, int waves, double turn)
{
    std::vector<Pnt> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n + turn;
        const double r = radius + depth * std::sin(waves * a);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return test::Polygon(pts);
}

/// Runs the pieces last to first, as no walk would.
void BackwardsRunner(int count, int grain, void (*body)(void*, int, int), void* context)
{
    for (int end = count; end > 0; end -= grain)
        body(context, std::max(0, end - grain), end);
}

bool SameLoops(const MultiLoop& a, const MultiLoop& b)
{
    return a.counts == b.counts && a.kinds == b.kinds && a.tags == b.tags && a.elems.size() == b.elems.size() &&
           std::memcmp(a.elems.data(), b.elems.data(), a.elems.size() * sizeof(ContElem)) == 0;
}

TEST(ContourIntersect, LongContoursCrossedInPiecesGiveTheWalksLoops)
{
    // Two wavy stars of thousands of elements that cross each other hundreds of times: the
    // pieces of the crossing, run in any order, must give the loops of one walk bit for bit.
    struct Case {
        const char* what;
        int n0, n1, waves0, waves1;
        double depth1;
    };
    const Case cases[] = {
        {"crossing waves", 4000, 3000, 120, 97, 1.0},
        {"one long, one short", 6000, 200, 60, 7, 2.0},
        {"nested, no crossing", 5000, 5000, 40, 40, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shape a = WavyStar(c.n0, 50, 1.0, c.waves0, 0.0);
        const Shape b = WavyStar(c.n1, c.depth1 > 0 ? 50 : 40, c.depth1, c.waves1, 0.001);
        MultiLoop walked, pieced;
        SetPieceRunner(nullptr);
        const int walkedStatus = Intersect(a, b, walked);
        SetPieceRunner(&BackwardsRunner);
        const int piecedStatus = Intersect(a, b, pieced);
        SetPieceRunner(nullptr);
        EXPECT_EQ(piecedStatus, walkedStatus);
        EXPECT_GT(walked.loopCount(), 0);
        EXPECT_TRUE(SameLoops(walked, pieced));
    }
}

TEST(ContourIntersect, RefusesBadInput)
{
    MultiLoop out;
    int counts[2] = {0, 4};
    Shape sq = Rect(0, 0, 1, 1);
    EXPECT_EQ(IntersectContRegions(1, counts, sq.kinds.data(), sq.elems.data(), out), kIntersectTooFew);
    EXPECT_EQ(IntersectContRegions(2, counts, sq.kinds.data(), sq.elems.data(), out), kIntersectEmpty);
}

} // namespace
} // namespace contour
