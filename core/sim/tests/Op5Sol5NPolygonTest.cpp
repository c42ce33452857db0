// Triangles of the multi-segment solid: the corner matcher on hand-made quads, and whole solids
// whose triangle surface must be closed (every edge used by exactly two triangles, once in each
// direction).
#include "core/sim/Op5CornerMatch.h"
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol5N.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Cell = std::vector<float>; // heights of a cell's points, upper and lower ends alternating

// One row of the corner-matcher table. The heights of a corner alternate top and bottom, so {5, 3,
// 1, 0} is material 5..3 and 1..0. `lists` holds indices into that corner's own heights: {0, 3}
// means that only the outer ends 5 and 0 were kept.
struct MatchCase {
    const char* name;
    Cell corners[4];
    int matched;
    std::vector<int> lists[4]; // expected matched indices per corner
};

std::vector<Op5Point> points(const Cell& heights)
{
    std::vector<Op5Point> p;
    for (std::size_t k = 0; k < heights.size(); ++k)
        p.push_back({k % 2 == 0 ? 2 : -2, heights[k]});
    return p;
}

/// A solid of pitch 1 (so the matching tolerance is 1) whose cell (col, row) holds the heights
/// `shape` gives it.
void build(Op5Sol5N& s, int cols, int rows, const std::function<Cell(int, int)>& shape)
{
    // AllocCells takes no sizes, so the header must be filled before it is called. gtest's ASSERT_
    // macros need a function returning void, so the solid is filled through a reference.
    s.header.cols = cols;
    s.header.rows = rows;
    s.header.pitchX = s.header.pitchY = 1.0f;
    ASSERT_EQ(s.AllocCells(false), 1);
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row) {
            const std::vector<Op5Point> p = points(shape(col, row));
            const int cell = s.index(col, row);
            // The count is set before pointsOf is used, because the copy writes p.size() points
            // into the cell. Empty heights set the count to 0 and copy nothing.
            s.SetPointCount(cell, int(p.size()));
            std::copy(p.begin(), p.end(), s.pointsOf(cell));
        }
}

using Key = std::tuple<long, long, long>;
// Rounds to 1e-4 units so that vertices computed in different ways compare equal despite float
// noise: 5.00004 and 5.0 both give 50000. The tuple's ordering lets keys be sorted and used in a
// map.
Key key(const Op5Vertex& v)
{
    return {std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4)};
}

/// Whether p lies strictly inside the segment a-b (all in 1e-4 units).
bool insideSegment(const Key& a, const Key& b, const Key& p)
{
    const double ax = double(std::get<0>(a)), ay = double(std::get<1>(a)), az = double(std::get<2>(a));
    const double dx = double(std::get<0>(b)) - ax, dy = double(std::get<1>(b)) - ay, dz = double(std::get<2>(b)) - az;
    const double px = double(std::get<0>(p)) - ax, py = double(std::get<1>(p)) - ay, pz = double(std::get<2>(p)) - az;
    const double len2 = dx * dx + dy * dy + dz * dz;
    // t is where p projects onto a-b, 0 at a and 1 at b. With a = (0,0,0), b = (40000,0,0) and p =
    // (10000,1,0), t is 0.25 and the offset from the line is (0,1,0). If a equals b, t is NaN, the
    // comparisons below are false and so is the result.
    const double t = (px * dx + py * dy + pz * dz) / len2;
    // a and b are in the vertex list themselves, so they must be rejected here or the chain in
    // openEdges would hold them twice.
    if (t <= 1e-9 || t >= 1.0 - 1e-9)
        return false;
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    // Accepts a distance of less than 2 units (2e-4) from the line, since rounding moves each
    // coordinate by up to half a unit.
    return ex * ex + ey * ey + ez * ez < 4.0;
}

/// Directed edges that are not matched by exactly one edge the other way, described. With
/// `splitAtVertices`, an edge with other vertices on it counts as its pieces (a T-junction).
std::vector<std::string> openEdges(const Op5Pol& pol, bool splitAtVertices = false)
{
    std::vector<Key> vertices;
    if (splitAtVertices) {
        for (int i = 0; i < pol.count; ++i)
            for (const Op5Vertex& v : pol.at(i).p)
                vertices.push_back(key(v));
        std::sort(vertices.begin(), vertices.end());
        // A vertex is shared by several triangles; a repeated key would put zero-length pieces
        // into a chain.
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    }
    std::map<std::pair<Key, Key>, int> edges;
    for (int i = 0; i < pol.count; ++i) {
        const Op5Triangle& t = pol.at(i);
        for (int e = 0; e < 3; ++e) {
            const Key a = key(t.p[e]), b = key(t.p[(e + 1) % 3]);
            std::vector<Key> chain{a};
            for (const Key& v : vertices)
                if (insideSegment(a, b, v))
                    chain.push_back(v);
            auto along = [&](const Key& v) {
                return double(std::get<0>(v) - std::get<0>(a)) * double(std::get<0>(b) - std::get<0>(a)) +
                       double(std::get<1>(v) - std::get<1>(a)) * double(std::get<1>(b) - std::get<1>(a)) +
                       double(std::get<2>(v) - std::get<2>(a)) * double(std::get<2>(b) - std::get<2>(a));
            };
            // The vertices come in key order, which may run against the edge: going from x = 30000
            // to 0, the points 10000, 20000 must become 20000, 10000. Sorting starts after a, and
            // b is added afterwards, so both ends keep their places.
            std::sort(chain.begin() + 1, chain.end(), [&](const Key& u, const Key& v) { return along(u) < along(v); });
            chain.push_back(b);
            for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                ++edges[{chain[k], chain[k + 1]}];
        }
    }
    std::vector<std::string> open;
    // An edge passes when its own count and that of its reverse are both 1. If a->b occurs once
    // and b->a twice, both are listed. Coordinates are printed in 1e-4 units, so 5.0 shows as
    // 50000.
    for (const auto& [edge, n] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (n != 1 || back == edges.end() || back->second != 1) {
            const auto& [ax, ay, az] = edge.first;
            const auto& [bx, by, bz] = edge.second;
            open.push_back("(" + std::to_string(ax) + " " + std::to_string(ay) + " " + std::to_string(az) + ")->(" +
                           std::to_string(bx) + " " + std::to_string(by) + " " + std::to_string(bz) + ") x" +
                           std::to_string(n));
        }
    }
    return open;
}

// Adds the signed volumes of the tetrahedra from the origin to each triangle. For a closed surface
// the parts outside cancel, and the sum is positive when the triangles run counterclockwise seen
// from outside. The triangle (1,0,0), (0,1,0), (0,0,1) gives 1/6.
double volume(const Op5Pol& pol)
{
    double v = 0;
    for (int i = 0; i < pol.count; ++i) {
        const auto& t = pol.at(i);
        v += (double(t.p[0].x) * (double(t.p[1].y) * t.p[2].z - double(t.p[2].y) * t.p[1].z) -
              double(t.p[1].x) * (double(t.p[0].y) * t.p[2].z - double(t.p[2].y) * t.p[0].z) +
              double(t.p[2].x) * (double(t.p[0].y) * t.p[1].z - double(t.p[1].y) * t.p[0].z)) /
             6.0;
    }
    return v;
}

} // namespace

TEST(Op5CornerMatch, SheetsOfFourCells)
{
    const MatchCase cases[] = {
        {"one segment each, tops within 2 tol: a sloped top",
         {{5.0f, 0.0f}, {5.5f, 0.0f}, {5.2f, 0.0f}, {5.9f, 0.0f}},
         2,
         {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"tops 10 apart over equal bottoms: the single tops form a quad",
         {{10.0f, -5.0f}, {10.0f, -5.0f}, {0.0f, -5.0f}, {0.0f, -5.0f}},
         2,
         {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"two segments in every corner",
         {{10.0f, 7.0f, 3.0f, 0.0f}, {10.0f, 7.2f, 3.1f, 0.0f}, {10.0f, 7.0f, 3.0f, 0.0f}, {9.5f, 7.0f, 3.0f, 0.0f}},
         4,
         {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}},
        {"a slot in one corner only is left out",
         {{10.0f, 5.0f, 3.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}},
         2,
         {{0, 3}, {0, 1}, {0, 1}, {0, 1}}},
        {"a tunnel in two corners is left out beside a solid pair",
         {{5.0f, 3.0f, 1.0f, 0.0f}, {5.0f, 3.0f, 1.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 0.0f}},
         2,
         {{0, 3}, {0, 3}, {0, 1}, {0, 1}}},
        {"an empty corner matches nothing", {{5.0f, 0.0f}, {}, {5.0f, 0.0f}, {5.0f, 0.0f}}, 0, {{}, {}, {}, {}}},
        {"tops 8 apart are found in the second pass (10 tol)",
         {{8.0f, 4.0f}, {8.0f, 4.0f}, {0.5f, -4.0f}, {0.5f, -4.0f}},
         2,
         {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    };
    // One work object serves all rows, so a row with 2 matches runs after one with 4, and the
    // matcher must not depend on what the previous row left.
    auto work = std::make_unique<op5match::CornerWork>();
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // work->points holds raw pointers into these vectors, so they must outlive the
        // MatchCorners call.
        std::vector<Op5Point> storage[4];
        for (int k = 0; k < 4; ++k) {
            storage[k] = points(c.corners[k]);
            work->count[std::size_t(k)] = int(storage[k].size());
            work->points[std::size_t(k)] = storage[k].data();
        }
        ASSERT_EQ(op5match::MatchCorners(*work, 1.0f), c.matched);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(work->matched[std::size_t(k)], c.matched);
            const std::vector<int> got(work->list[std::size_t(k)].begin(),
                                       work->list[std::size_t(k)].begin() + work->matched[std::size_t(k)]);
            EXPECT_EQ(got, c.lists[k]) << "corner " << k;
        }
    }
}

TEST(Op5Sol5NPolygon, SimpleIndexStocksGiveClosedSurfaces)
{
    struct StockCase {
        const char* name;
        int cols, rows;
        std::function<Cell(int, int)> shape;
        double volume; // enclosed volume; < 0 when not checked
        // A wall spanning a whole segment at the border meets the inner walls of a hole that
        // opens there at T-junctions: closed in space, so edges are compared piecewise.
        bool tJunctions = false;
    };
    // Cell points are corners of the surface, so n cells span n - 1 pitches: 6 by 5 cells of
    // height 5 enclose 5 * 4 * 5 = 100. The stacked plates 10..7 and 3..0 have a joint thickness
    // of 6, which over 4 * 4 gives 96.
    const StockCase cases[] = {
        {"plain block", 6, 5,
         [](int, int) {
             return Cell{5.0f, 0.0f};
         },
         5.0 * 4.0 * 5.0},
        {"groove across the block", 6, 5,
         [](int, int row) {
             return row == 2 ? Cell{2.0f, 0.0f} : Cell{5.0f, 0.0f};
         },
         -1.0},
        {"pocket in the middle", 7, 7,
         [](int col, int row) {
             return col >= 2 && col <= 4 && row >= 2 && row <= 4 ? Cell{0.5f, 0.0f} : Cell{5.0f, 0.0f};
         },
         -1.0},
        {"step lower by less than two tol", 6, 5,
         [](int col, int) {
             return col < 3 ? Cell{5.0f, 0.0f} : Cell{4.0f, 0.0f};
         },
         -1.0},
        {"tunnel through the block along Y", 8, 5,
         [](int col, int) {
             return col >= 3 && col <= 4 ? Cell{5.0f, 3.0f, 1.0f, 0.0f} : Cell{5.0f, 0.0f};
         },
         -1.0,
         /*tJunctions=*/true},
        {"slot in one cell only", 6, 6,
         [](int col, int row) {
             // The slot 5..3 has no partner in the neighbouring cells, so the expected volume is
             // that of the full block, 5 * 5 * 10 = 250.
             return col == 2 && row == 3 ? Cell{10.0f, 5.0f, 3.0f, 0.0f} : Cell{10.0f, 0.0f};
         },
         5.0 * 5.0 * 10.0},
        {"two stacked plates", 5, 5,
         [](int, int) {
             return Cell{10.0f, 7.0f, 3.0f, 0.0f};
         },
         4.0 * 4.0 * 6.0},
        {"hole deeper than 10 tol in one cell", 7, 7,
         [](int col, int row) {
             return col == 3 && row == 3 ? Cell{1.0f, 0.0f} : Cell{20.0f, 0.0f};
         },
         -1.0},
        {"steep V groove", 9, 5,
         [](int col, int) {
             // The depth is 4.5 at column 4 and shrinks by 1.5 per column: the tops are 0.5, 2 and
             // 3.5 at columns 4, 3 and 2, and 5 from column 1 outwards.
             return Cell{5.0f - std::max(0.0f, 4.5f - 1.5f * std::fabs(float(col) - 4.0f)), 0.0f};
         },
         -1.0},
        {"sloped top", 6, 6,
         [](int col, int row) {
             return Cell{5.0f + 0.3f * float(col) + 0.2f * float(row), 0.0f};
         },
         -1.0},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Op5Sol5N s(false);
        build(s, c.cols, c.rows, c.shape);
        Op5Pol pol;
        ASSERT_EQ(s.CreatePolygon(pol), 1);
        // An empty polygon has no open edges and would pass the closure check, so the count is
        // tested first.
        ASSERT_GT(pol.count, 0);
        const std::vector<std::string> open = openEdges(pol, c.tJunctions);
        // The message is evaluated only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
        const double v = volume(pol);
        EXPECT_GT(v, 0.0) << "the surface faces outwards";
        if (c.volume >= 0.0) {
            EXPECT_NEAR(v, c.volume, 1e-3);
        }
    }
}

TEST(Op5Sol5NPolygon, ProgressLinesComeInOrder)
{
    Op5Sol5N s(false);
    // 3 by 3 cells make 4 squares. Two triangles each for top and bottom give the 16 expected
    // below; the 8 unit edges of the border add two each, which makes 32.
    build(s, 3, 3, [](int, int) { return Cell{5.0f, 0.0f}; });
    Op5Pol pol;
    testing::internal::CaptureStdout();
    ASSERT_EQ(s.CreatePolygon(pol), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    const auto alloc = out.find("Op5Sol5N::CreatePolygon ALLOC SIZE = Pol:");
    const auto data1 = out.find("Op5Sol5N::CreatePolygon DATA SIZE (1) = 16\n");
    const auto data3 = out.find("Op5Sol5N::CreatePolygon DATA SIZE (3) = 32\n");
    const auto total = out.find("POLYGON 32 -> 32\n");
    // find returns npos, the largest value, for a missing line. Without these checks a missing
    // later line would still satisfy the order comparisons below.
    ASSERT_NE(alloc, std::string::npos) << out;
    EXPECT_NE(out.find("(3 3) 32\n"), std::string::npos) << out;
    ASSERT_NE(data1, std::string::npos) << out;
    ASSERT_NE(data3, std::string::npos) << out;
    ASSERT_NE(total, std::string::npos) << out;
    EXPECT_LT(alloc, data1);
    EXPECT_LT(data1, data3);
    EXPECT_LT(data3, total);
}
