// Crossing, piece and chaining routines of the contour booleans.
#include "core/engine/contour/ContourChain.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace contour {
namespace {

TEST(ContourChain, OverlapEndsAlongALongLine)
{
    ContElem longLine = ContElem::Line({0, 0}, {10, 0});
    ContElem shortLine = ContElem::Line({4, 0}, {6, 0});
    Pnt pts[2];
    double lengths[2][2];
    int codes[2][2];
    for (auto* overlap : {&GetOverlapPnts, &GetOverlapPnts2}) {
        ASSERT_EQ(overlap(kKindLine, longLine, kKindLine, shortLine, pts, lengths, codes), 2);
        EXPECT_DOUBLE_EQ(lengths[0][0], 4.0);
        EXPECT_DOUBLE_EQ(lengths[1][0], 6.0);
        EXPECT_EQ(codes[0][0], 0);
        EXPECT_EQ(codes[1][0], 0);
        EXPECT_EQ(codes[0][1], 1);
        EXPECT_EQ(codes[1][1], 2);
    }
    // Different kinds never overlap.
    EXPECT_EQ(GetOverlapPnts(kKindLine, longLine, kKindArc, ContElem::Arc({5, 5}, 5, 4.0, 5.0), pts, lengths, codes),
              0);
}

TEST(ContourChain, CrossingsOfSquaresSharingAnEdgeStretch)
{
    // B's bottom edge lies along A's bottom edge from x = 1 to x = 3; B rises above A's top.
    auto a = test::Rect(0, 0, 4, 4);
    auto b = test::Rect(1, 0, 3, 6);
    std::vector<CrossRec> rec;
    std::vector<ContPos> pos;
    double L = GetContLength(4, a.kinds.data(), a.elems.data());
    int k = CrossConts(L, 4, a.kinds.data(), a.elems.data(), 4, b.kinds.data(), b.elems.data(), rec, pos);
    // The overlap ends come from the shared stretch and again from B's sides that end on it.
    ASSERT_EQ(k, 6);
    std::vector<double> lengths;
    lengths.reserve(rec.size());
    for (const CrossRec& r : rec)
        lengths.push_back(r.length);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    EXPECT_EQ(lengths, (std::vector<double>{1.0, 3.0, 4.0 + 4.0 + 1.0, 4.0 + 4.0 + 3.0}));
}

TEST(ContourChain, LineCrossingArcGetsTheCodeOfItsOwnElement)
{
    // A is an arc-and-line half disc; B a vertical line pair through the arc's top end region.
    std::vector<int> ka{kKindArc, kKindLine};
    std::vector<ContElem> ea{ContElem::Arc({0, 0}, 2.0, 0.0, kPi), ContElem::Line({-2, 0}, {2, 0})};
    auto b = test::Rect(-0.5, 1, 0.5, 3);
    std::vector<CrossRec> rec;
    std::vector<ContPos> pos;
    double L = GetContLength(2, ka.data(), ea.data());
    ASSERT_EQ(CrossConts(L, 2, ka.data(), ea.data(), 4, b.kinds.data(), b.elems.data(), rec, pos), 2);
    for (const ContPos& p : pos) {
        EXPECT_EQ(p.index, 0);
        EXPECT_EQ(p.code, 0);
    }
}

TEST(ContourChain, SharedPieceRegister)
{
    SharedPieceRegister reg;
    EXPECT_EQ(RegisterSharedPiece({0, 0}, {1, 0}, reg), 0);
    EXPECT_EQ(RegisterSharedPiece({0, 0}, {1, 0}, reg), -10);
    EXPECT_EQ(RegisterSharedPiece({1, 0}, {0, 0}, reg), 0);
}

TEST(ContourChain, ChainsClosableLoopsAndDropsTheRest)
{
    // Pieces: a square split into 4 (shuffled) plus a dangling two-piece chain.
    auto sq = test::Rect(0, 0, 1, 1);
    std::vector<int> kinds(6, kKindLine);
    std::vector<ContElem> elems{ContElem::Line({5, 5}, {6, 5}), sq.elems[2], sq.elems[0],
                                ContElem::Line({6, 5}, {6, 7}), sq.elems[3], sq.elems[1]};
    std::vector<int> tags{1, 0, 1, 1, 0, 1};
    MultiLoop out;
    ASSERT_EQ(ChainTaggedPieces(6, kinds.data(), elems.data(), tags.data(), out), 0);
    ASSERT_EQ(out.loopCount(), 1);
    EXPECT_EQ(out.counts[0], 4);
    EXPECT_EQ(out.tags, (std::vector<int>{0, 0, 1, 1}));
    MultiLoop plain;
    ASSERT_EQ(ChainPieces(6, kinds.data(), elems.data(), plain), 0);
    EXPECT_EQ(plain.loopCount(), 1);
    // Only the open chain: nothing closes, still success.
    MultiLoop none;
    EXPECT_EQ(ChainTaggedPieces(2, kinds.data(), std::vector<ContElem>{elems[0], elems[3]}.data(), tags.data(), none),
              0);
    EXPECT_EQ(none.loopCount(), 0);
}

TEST(ContourChain, AtAForkTheChainTakesTheFirstPieceNotUsed)
{
    // A figure of eight of two 700-piece circles meeting at the origin, the pieces in the order
    // of one walk around both: the first circle from its second point to the origin, all of the
    // second, then the first circle's piece out of the origin. At the origin the walk may go on
    // along either circle and takes the first piece in order, the second circle's: one loop of
    // all the pieces in their order, however far apart the lists of followers keep them.
    constexpr int kPerCircle = 700;
    auto circle = [](double cx, double a0) {
        std::vector<Pnt> p;
        for (int k = 0; k < kPerCircle; ++k) {
            const double a = a0 + kTwoPi * k / kPerCircle;
            p.push_back(k == 0 ? Pnt{0, 0} : Pnt{cx + 10 * std::cos(a), 10 * std::sin(a)});
        }
        return p;
    };
    const std::vector<Pnt> first = circle(10, kPi), second = circle(-10, 0);
    std::vector<ContElem> elems;
    for (int k = 1; k < kPerCircle; ++k)
        elems.push_back(ContElem::Line(first[k], first[(k + 1) % kPerCircle]));
    for (int k = 0; k < kPerCircle; ++k)
        elems.push_back(ContElem::Line(second[k], second[(k + 1) % kPerCircle]));
    elems.push_back(ContElem::Line(first[0], first[1]));
    const int n = static_cast<int>(elems.size());
    const std::vector<int> kinds(elems.size(), kKindLine), tags(elems.size(), 0);
    MultiLoop tagged, plain;
    ASSERT_EQ(ChainTaggedPieces(n, kinds.data(), elems.data(), tags.data(), tagged), 0);
    ASSERT_EQ(ChainPieces(n, kinds.data(), elems.data(), plain), 0);
    for (const MultiLoop* out : {&tagged, &plain}) {
        ASSERT_EQ(out->loopCount(), 1);
        ASSERT_EQ(out->counts[0], n);
        for (int i = 0; i < n; ++i)
            for (int v : {0, 1, 3, 4})
                ASSERT_EQ(out->elems[static_cast<std::size_t>(i)].v[v], elems[static_cast<std::size_t>(i)].v[v])
                    << "piece " << i; // EXACT: pieces are copied
    }
}

TEST(ContourChain, ChainClosesOnTheFirstChord)
{
    // The last piece ends inside the first piece's chord: the first piece is trimmed to it.
    std::vector<int> kinds(3, kKindLine);
    std::vector<ContElem> elems{ContElem::Line({0, 0}, {4, 0}), ContElem::Line({4, 0}, {2, 3}),
                                ContElem::Line({2, 3}, {1, 0})};
    std::vector<int> tags(3, 0);
    MultiLoop out;
    ASSERT_EQ(ChainTaggedPieces(3, kinds.data(), elems.data(), tags.data(), out), 0);
    ASSERT_EQ(out.loopCount(), 1);
    EXPECT_EQ(out.elems[0].v[0], 1.0);
}

TEST(ContourChain, OverlapOfLines)
{
    struct Case {
        const char* name;
        ContElem a, b;
        int result;
    };
    const Case cases[] = {
        {"along", ContElem::Line({0, 0}, {10, 0}), ContElem::Line({2, 0}, {5, 0}), 1},
        {"end to end", ContElem::Line({0, 0}, {1, 0}), ContElem::Line({1, 0}, {2, 0}), 0},
        {"opposite", ContElem::Line({0, 0}, {10, 0}), ContElem::Line({5, 0}, {2, 0}), 0},
        {"parallel apart", ContElem::Line({0, 0}, {10, 0}), ContElem::Line({2, 1}, {5, 1}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElemsOverlap(kKindLine, c.a, kKindLine, c.b), c.result);
    }
}

TEST(ContourChain, JoinTagRunsMergesASplitBottom)
{
    std::vector<int> kinds(6, kKindLine);
    std::vector<ContElem> elems{ContElem::Line({0, 0}, {1, 0}), ContElem::Line({1, 0}, {2, 0}),
                                ContElem::Line({2, 0}, {3, 0}), ContElem::Line({3, 0}, {3, 1}),
                                ContElem::Line({3, 1}, {0, 1}), ContElem::Line({0, 1}, {0, 0})};
    std::vector<int> tags{0, 0, 0, 1, 1, 1};
    int n = 6;
    ASSERT_EQ(JoinTagRuns(0, n, kinds.data(), elems.data(), tags.data()), 0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(elems[0].v[3], 3.0);
    // Runs wrapping through the start: the last element joins the first.
    std::vector<ContElem> wrap{ContElem::Line({1, 0}, {3, 0}), ContElem::Line({3, 0}, {3, 1}),
                               ContElem::Line({3, 1}, {0, 1}), ContElem::Line({0, 1}, {0, 0}),
                               ContElem::Line({0, 0}, {1, 0})};
    std::vector<int> wtags{0, 1, 1, 1, 0};
    n = 5;
    JoinTagRuns(0, n, kinds.data(), wrap.data(), wtags.data());
    ASSERT_EQ(n, 4);
    EXPECT_EQ(wrap[0].v[0], 0.0);
    EXPECT_EQ(wrap[0].v[3], 3.0);
}

TEST(ContourChain, JoinArcs)
{
    ContElem a = ContElem::Arc({0, 0}, -1.0, 1.0, 2.0); // clockwise from 2 to 1
    ContElem b = ContElem::Arc({0, 0}, -1.0, 0.5, 1.0); // continues from 1 to 0.5
    ASSERT_EQ(JoinElems(0.002, kKindArc, a, kKindArc, b), 0);
    EXPECT_EQ(a.a0(), 0.5);
    EXPECT_EQ(a.a1(), 2.0);
    EXPECT_EQ(a.r(), -1.0);
    ContElem c = ContElem::Arc({0, 0}, 1.0, 3.0, 4.0);
    EXPECT_EQ(JoinElems(0.002, kKindArc, a, kKindArc, c), 1);
}

TEST(ContourChain, RotateAndCoincide)
{
    auto sq = test::Rect(0, 0, 1, 1);
    std::vector<int> tags{0, 1, 1, 0};
    ASSERT_EQ(RotateContToOpenStart(4, sq.kinds.data(), sq.elems.data(), tags.data()), 0);
    EXPECT_EQ(tags, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(sq.elems[0].v[1], 1.0); // the top edge, tag 0, comes first
    EXPECT_EQ(RotateContToOpenStart(0, sq.kinds.data(), sq.elems.data(), tags.data()), -10);

    auto a = test::Rect(0, 0, 1, 1);
    auto b = test::Polygon({{0, 0.001}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}});
    auto c = test::Rect(0, 0, 1, 1.01);
    EXPECT_EQ(ContsCoincide(4, a.kinds.data(), a.elems.data(), 5, b.kinds.data(), b.elems.data()), 1);
    EXPECT_EQ(ContsCoincide(4, a.kinds.data(), a.elems.data(), 4, c.kinds.data(), c.elems.data()), 0);
    EXPECT_EQ(ContsCoincide(0, a.kinds.data(), a.elems.data(), 4, c.kinds.data(), c.elems.data()), -10);
}

} // namespace
} // namespace contour
