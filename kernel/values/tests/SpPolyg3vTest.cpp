// Display polygons, and the division of face loops with holes into convex display polygons.
#include "kernel/values/SpDoublePolyg3v.h"
#include "kernel/values/SpPolyg3v.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Loop = std::vector<std::pair<double, double>>;

std::vector<SpDoublePolyg3v_format> vertices(const Loop& loop, double nz)
{
    std::vector<SpDoublePolyg3v_format> v(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) {
        v[i].x = loop[i].first;
        v[i].y = loop[i].second;
        v[i].nz = nz;
    }
    return v;
}

// A face list: the outer loop, then its holes, linked with moreLoops while loops follow.
SpDoublePolyg3v_list* face(const std::vector<Loop>& loops, double nz = 1.0)
{
    SpDoublePolyg3v_list* head = nullptr;
    SpDoublePolyg3v_list* tail = nullptr;
    for (size_t i = 0; i < loops.size(); ++i) {
        auto* e = new SpDoublePolyg3v_list(i + 1 < loops.size() ? 1 : 0);
        const auto v = vertices(loops[i], nz);
        e->polygonData().setVertex(static_cast<int>(v.size()), v.data());
        if (head == nullptr) {
            head = e;
        } else {
            tail->link(e);
        }
        tail = e;
    }
    return head;
}

double signedArea(const SpDoublePolyg3v& p)
{
    double a = 0.0;
    for (int i = 0; i < p.n(); ++i) {
        const auto& u = p.clist()[i];
        const auto& w = p.clist()[(i + 1) % p.n()];
        a += u.x * w.y - w.x * u.y;
    }
    return a / 2.0;
}

// Every piece is convex about +z and the pieces' areas add up to the expected area; no
// piece's centroid falls in the given holes.
void expectConvexCover(const SpDoublePolyg3v_list* pieces, double area, const std::vector<Loop>& holes)
{
    ASSERT_NE(pieces, nullptr);
    double sum = 0.0;
    for (const SpDoublePolyg3v_list* e = pieces; e != nullptr; e = e->next()) {
        const SpDoublePolyg3v& p = e->polygonData();
        ASSERT_GE(p.n(), 3);
        double cx = 0.0, cy = 0.0;
        for (int i = 0; i < p.n(); ++i) {
            const auto& a = p.clist()[(i + p.n() - 1) % p.n()];
            const auto& b = p.clist()[i];
            const auto& c = p.clist()[(i + 1) % p.n()];
            EXPECT_GE(sp_polygon__turn(a, b, c), -1e-12) << "concave piece";
            cx += b.x / p.n();
            cy += b.y / p.n();
        }
        sum += signedArea(p);
        for (const Loop& h : holes) {
            const bool inside = cx > h[0].first && cx < h[2].first && std::fmin(h[0].second, h[2].second) < cy &&
                                cy < std::fmax(h[0].second, h[2].second);
            EXPECT_FALSE(inside) << "piece inside a hole at " << cx << "," << cy;
        }
    }
    EXPECT_NEAR(sum, area, 1e-9);
}

TEST(SpPolyg3v, VertexIsStoredNormalFirstAndCopiesOwnTheirArray)
{
    const float in[1][6] = {{1, 2, 3, 0, 0, 1}};
    SpPolyg3v p;
    p.setVertex(1, in);
    const float expected[6] = {0, 0, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.clist()[i], expected[i]);
    testing::internal::CaptureStdout();
    p.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " x,y,z 1.000000,2.000000,3.000000 ... nx,ny,nz 0.000000,0.000000,1.000000\n");
    SpPolyg3v copy(p);
    SpPolyg3v assigned;
    assigned = p;
    p.clist()[3] = 9;
    EXPECT_EQ(copy.clist()[3], 1.0f);
    EXPECT_EQ(assigned.clist()[3], 1.0f);
    p.setVertex(40000, in); // too many vertices for the record
    EXPECT_EQ(p.n(), 0);

    auto* head = new SpPolyg3v_list(5);
    head->link(new SpPolyg3v_list)->next()->polygonData().setVertex(1, in);
    EXPECT_EQ(head->typeData(), 5);
    EXPECT_EQ(head->next()->polygonData().n(), 1);
    SpPolyg3v_list::deleteList(head);
}

TEST(SpDoublePolyg3v, ConvexLoopIsOnePieceAndTriangleIsKept)
{
    const std::vector<Loop> cases = {{{0, 0}, {2, 0}, {3, 2}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}};
    for (const Loop& loop : cases) {
        SpDoublePolyg3v_list* f = face({loop});
        SpDoublePolyg3v_list* pieces = f->convexPieces();
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(pieces->next(), nullptr);
        ASSERT_EQ(pieces->polygonData().n(), static_cast<int>(loop.size()));
        EXPECT_EQ(pieces->polygonData().clist()[2].x, loop[2].first);
        SpDoublePolyg3v_list::deleteList(pieces);
        SpDoublePolyg3v_list::deleteList(f);
    }
}

TEST(SpDoublePolyg3v, LHexagonSplitsIntoConvexPiecesAndReversedNormalsFlipEveryTurn)
{
    const Loop l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    SpDoublePolyg3v_list* f = face({l});
    SpDoublePolyg3v_list* pieces = f->convexPieces();
    expectConvexCover(pieces, 3.0, {});
    SpDoublePolyg3v_list::deleteList(pieces);
    SpDoublePolyg3v_list::deleteList(f);

    // Seen from below, the five convex corners turn the wrong way and the notch the right way.
    const auto down = vertices(l, -1.0);
    for (size_t i = 0; i < down.size(); ++i) {
        const double t = sp_polygon__turn(down[(i + 5) % 6], down[i], down[(i + 1) % 6]);
        if (i == 3) {
            EXPECT_GT(t, 0.0);
        } else {
            EXPECT_LT(t, 0.0) << "corner " << i;
        }
    }
    SpDoublePolyg3v_list* g = face({l}, -1.0);
    SpDoublePolyg3v_list* rest = g->convexPieces(); // must end, whatever it emits
    SpDoublePolyg3v_list::deleteList(rest);
    SpDoublePolyg3v_list::deleteList(g);
}

TEST(SpDoublePolyg3v, NarrowNotchPolygonSplitsWithoutOverlap)
{
    // A loop of a trimmed face seen against its normal (-z): a long diagonal from the notch at
    // (-1.71, 0.32) to the far corner passes close by the short edges at the right end; its
    // pieces once overlapped there, one of them turning the wrong way.
    const Loop loop = {{-4.148164, -0.593756}, {-1.710287, 0.321409}, {-4.148164, 0.606244},
                       {2.101836, 0.506244},   {2.079517, 0.505672},  {2.056813, 0.503956}};
    double area = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const auto& a = loop[i];
        const auto& b = loop[(i + 1) % loop.size()];
        area += 0.5 * (a.first * b.second - b.first * a.second);
    }
    SpDoublePolyg3v_list* f = face({loop}, -1.0);
    SpDoublePolyg3v_list* pieces = f->convexPieces();
    expectConvexCover(pieces, area, {});
    SpDoublePolyg3v_list::deleteList(pieces);
    SpDoublePolyg3v_list::deleteList(f);
}

TEST(SpDoublePolyg3v, SquareWithSquareHoleCoversTheRingOnly)
{
    const Loop outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        const char* name;
        Loop hole;
    } cases[] = {
        {"centred", {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
        {"off-centre, bridge from an edge", {{2.5, 0.5}, {2.5, 1.5}, {3.5, 1.5}, {3.5, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpDoublePolyg3v_list* f = face({outer, c.hole});
        SpDoublePolyg3v_list* pieces = f->convexPieces();
        expectConvexCover(
            pieces, 16.0 - 1.0 * (c.hole[2].first - c.hole[0].first) * (c.hole[2].second - c.hole[0].second), {c.hole});
        SpPolyg3v_list* display = pieces->displayList();
        int n = 0;
        for (SpPolyg3v_list* d = display; d != nullptr; d = d->next())
            ++n;
        int m = 0;
        for (SpDoublePolyg3v_list* e = pieces; e != nullptr; e = e->next())
            ++m;
        EXPECT_EQ(n, m);
        EXPECT_EQ(display->polygonData().clist()[2], 1.0f); // the normal's z comes first
        SpPolyg3v_list::deleteList(display);
        SpDoublePolyg3v_list::deleteList(pieces);
        SpDoublePolyg3v_list::deleteList(f);
    }
}

TEST(SpDoublePolyg3v, TwoHolesMergeNearestFirst)
{
    // Hole b lies 1 from the left wall, hole a 1 from b but 3 from every wall. Merged nearest
    // first, b joins the outer ring and a then bridges to b; in list order a would bridge to
    // the wall.
    const Loop outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Loop a = {{3, 4}, {3, 6}, {4, 6}, {4, 4}};
    const Loop b = {{1, 4}, {1, 6}, {2, 6}, {2, 4}};
    SpDoublePolyg3v_list* f = face({outer, a, b});
    SpPolygonRing ring;
    const SpDoublePolyg3v_list* e = f;
    ring.count = e->polygonData().n();
    ring.first = sp_polygon__ring_of(e->polygonData());
    auto* ha = new SpPolygonRing{4, nullptr, sp_polygon__ring_of(e->next()->polygonData())};
    auto* hb = new SpPolygonRing{4, nullptr, sp_polygon__ring_of(e->next()->next()->polygonData())};
    ring.next = ha;
    ha->next = hb;
    ring.mergeHoles();
    EXPECT_EQ(ring.next, nullptr);
    // b: a new node on the wall and its twin, b's corner's twin; a: a corner-to-corner bridge
    // with one twin on each side.
    EXPECT_EQ(ring.count, 4 + (2 + 4 + 1) + (1 + 4 + 1));
    bool holeToHole = false;
    SpPolygonRingNode* n = ring.first;
    for (int i = 0; i < ring.count; ++i, n = n->next) {
        const double x0 = n->vertex.x, x1 = n->next->vertex.x;
        if ((x0 == 2 && x1 == 3) || (x0 == 3 && x1 == 2))
            holeToHole = true;
    }
    EXPECT_TRUE(holeToHole);
    SpPolygonRingNode::deleteChain(ring.first);

    SpDoublePolyg3v_list* pieces = f->convexPieces();
    expectConvexCover(pieces, 100.0 - 4.0, {a, b});
    SpDoublePolyg3v_list::deleteList(pieces);
    SpDoublePolyg3v_list::deleteList(f);
}

TEST(SpParamRotate, TurnsToTheFirstValueBeyondTheEnd)
{
    struct Case {
        double a, b;
        double out[3];
    } cases[] = {{3, 0.9, {1.0, 2.0, 0.5}},
                 {3, 1.0 - 1e-7, {2.0, 0.5, 1.0}},
                 {0.5, 0.9, {0.5, 1.0, 2.0}},
                 {3, 2.5, {0.5, 1.0, 2.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        SpArrayD v(3);
        v[0] = 0.5, v[1] = 1.0, v[2] = 2.0;
        sp_param__rotate_from(v, c.a, c.b);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v[i], c.out[i]);
    }
}

} // namespace
