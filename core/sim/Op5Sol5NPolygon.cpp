// Triangles of the multi-segment solid: every quad of four neighbouring cells is matched sheet
// by sheet, then the gaps between quads and along the grid border are closed with walls.
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/Op5CornerMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using op5match::CornerWork;

/// The kept match of the quad whose corner 0 is a cell.
struct QuadMatch {
    // Cells of the last row and column start no quad, so their entry keeps 0 and index loops over
    // it end at once.
    int matched = 0;
    std::vector<int> lists; // four lists of `matched` indices one after the other
    // The lists lie corner by corner: with matched = 6, corner 2 and i = 1 read lists[13]. There
    // is no range check, so i must stay below matched.
    [[nodiscard]] int at(int corner, int i) const { return lists[std::size_t(corner * matched + i)]; }
};

Op5Corner pointCorner(float x, float y, const Op5Point& p)
{
    return {x, y, p.z, std::uint8_t(p.code)};
}

// The corners a, b, c fix the winding, while k1 to k3 go to ChooseCode in ascending corner order
// whatever the winding. A chosen code of 0 adds no triangle and counts as 0.
int addCoded(Op5Pol& pol, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c, const Op5Corner& k1,
             const Op5Corner& k2, const Op5Corner& k3)
{
    const int code = ChooseCode(k1.code, k1.z, k2.code, k2.z, k3.code, k3.z);
    if (code == 0)
        return 0;
    return pol.AddTriangle(code, {a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z});
}

int EmitQuad(Op5Pol& pol, float xa, float xb, float ya, float yb, const Op5Point& p1, const Op5Point& p2,
             const Op5Point& p3, const Op5Point& p4)
{
    const Op5Corner c1 = pointCorner(xa, ya, p1), c2 = pointCorner(xa, yb, p2);
    const Op5Corner c3 = pointCorner(xb, ya, p3), c4 = pointCorner(xb, yb, p4);
    // The quad is split along the diagonal whose ends differ less in height. With z = 0, 5, 1, 0
    // at corners 1 to 4 the differences are 0 and 4, so the split runs from 1 to 4; a tie takes
    // that diagonal too.
    if (std::fabs(p1.z - p4.z) <= std::fabs(p2.z - p3.z))
        return addCoded(pol, c1, c3, c4, c1, c3, c4) + addCoded(pol, c1, c4, c2, c1, c2, c4);
    return addCoded(pol, c1, c3, c2, c1, c2, c3) + addCoded(pol, c3, c4, c2, c2, c3, c4);
}

// Entry i of the four lists names the points that form one sheet, so the lists must be equally
// long. Even entries are wound as tops and odd ones as undersides.
int EmitMatchedQuads(const CornerWork& w, Op5Pol& pol, float x0, float x1, float y0, float y1)
{
    int sum = 0;
    for (int i = 0; i < w.matched[0]; ++i) {
        const Op5Point& p0 = w.points[0][w.list[0][std::size_t(i)]];
        const Op5Point& p1 = w.points[1][w.list[1][std::size_t(i)]];
        const Op5Point& p2 = w.points[2][w.list[2][std::size_t(i)]];
        const Op5Point& p3 = w.points[3][w.list[3][std::size_t(i)]];
        if (i % 2 == 0) {
            const int r = EmitQuad(pol, x0, x1, y0, y1, p0, p1, p2, p3);
            if (r < 0)
                return r;
            sum += r;
        } else {
            // Swapping the x values together with the point pairs leaves each point at its own
            // place but mirrors the corner order, which turns the winding over so that the sheet
            // faces down.
            const int r = EmitQuad(pol, x1, x0, y0, y1, p2, p3, p0, p1);
            if (r < 0)
                return r;
            sum += r;
        }
    }
    return sum;
}

// The a indices belong to the cell at one end of the shared edge and the b indices to the cell at
// its other end. The wall spans a1 to a2 on one side and b1 to b2 on the other.
struct WallRecord {
    int orientation;
    int a1, a2, b1, b2;
};

// Finds the sheet edges that only one of two neighbouring quads has on their shared side and pairs
// them into walls. Direction 0 is a neighbour in x, where corners 2 and 3 of the first quad are
// corners 0 and 1 of the second; otherwise corners 1 and 3 meet corners 0 and 2.
int QuadWalls(const QuadMatch& first, const QuadMatch& second, int direction, std::vector<WallRecord>& out)
{
    out.clear();
    const int f1 = direction == 0 ? 2 : 1, f2 = 3;
    const int s1 = 0, s2 = direction == 0 ? 1 : 2;
    struct Entry {
        int first, second, source, parity;
    };
    std::vector<Entry> list;
    list.reserve(static_cast<std::size_t>(std::max(first.matched, 0) + std::max(second.matched, 0)));
    for (int i = 0; i < first.matched; ++i)
        list.push_back({first.at(f1, i), first.at(f2, i), 0, i % 2});
    for (int i = 0; i < second.matched; ++i) {
        const int a = second.at(s1, i), b = second.at(s2, i);
        auto same =
            std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.first == a && e.second == b; });
        // Both quads use the same two points here, so their sheets already join and the edge needs
        // no wall.
        if (same != list.end()) {
            list.erase(same);
            continue;
        }
        // Inserting before the first entry that is not smaller at either end keeps the list in
        // point order, which the pairing below relies on.
        auto pos =
            std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.first >= a && e.second >= b; });
        list.insert(pos, {a, b, 1, i % 2});
    }
    // Neighbouring leftovers bound one wall. If the first quad has (0,0), (1,1) and the second
    // (0,0), (3,3), then (0,0) cancels and one wall runs from index 1 to index 3. An unpaired last
    // entry is ignored.
    for (std::size_t m = 0; m + 1 < list.size(); m += 2) {
        const Entry& e0 = list[m];
        const Entry& e1 = list[m + 1];
        // Parity tells a top edge from an underside and source tells which quad has it; changing
        // either one flips the orientation.
        const int orientation = e0.parity == 1 ? 1 - e0.source : e0.source;
        out.push_back({orientation, e0.first, e1.first, e0.second, e1.second});
    }
    return int(out.size());
}

} // namespace

// Points come in upper and lower pairs. Consecutive segments that lie within the same neighbour
// segment are fused: 10/8 and 6/4 beside 12/2 become 10/4, and the result is 2. Returns the new
// point count.
int SimplifyBorderCell(int count, Op5Point* points, int neighbourCount, const Op5Point* neighbourPoints)
{
    const int S = count / 2, T = neighbourCount / 2;
    if (S <= 0)
        return count;
    std::vector<int> match(std::size_t(S), -1);
    int from = 0;
    for (int s = 0; s < S; ++s) {
        const float up = points[2 * s].z, lo = points[2 * s + 1].z;
        int found = -1;
        // The search goes on from the last segment matched, so matches never step back. It does
        // not stop at the first hit, so the last enclosing segment wins.
        for (int t = from; t < T; ++t) {
            if (neighbourPoints[2 * t].z >= up && neighbourPoints[2 * t + 1].z <= lo)
                found = t;
        }
        match[std::size_t(s)] = found;
        if (found >= 0)
            from = found;
    }
    std::vector<Op5Point> out;
    out.push_back(points[0]);
    for (int s = 0; s < S; ++s) {
        const int m = match[std::size_t(s)];
        // Two unmatched neighbours both hold -1, so equality alone would fuse them; the extra test
        // keeps their gap.
        if (s > 0 && (match[std::size_t(s - 1)] != m || m == -1))
            out.push_back(points[2 * s]);
        if (s < S - 1 && (m != match[std::size_t(s + 1)] || m == -1))
            out.push_back(points[2 * s + 1]);
    }
    out.push_back(points[2 * S - 1]);
    // At most 2 * S points are collected, so the result fits in the input array.
    std::copy(out.begin(), out.end(), points);
    return int(out.size());
}

// This changes the stored cells, not a copy. The first and last rows go before the columns, so the
// corner cells, handled by the column pass, are compared with row neighbours that may already be
// simplified.
void Op5Sol5N::SimplifyBorders()
{
    const int cols = header.cols, rows = header.rows;
    auto simplify = [&](int cell, int neighbour) {
        if (count[std::size_t(cell)] <= 0)
            return;
        const int n = SimplifyBorderCell(count[std::size_t(cell)], pointsOf(cell), count[std::size_t(neighbour)],
                                         pointsOf(neighbour));
        lists[std::size_t(cell)].resize(std::size_t(n));
        count[std::size_t(cell)] = std::int16_t(n);
    };
    if (rows >= 2) {
        for (int col = 1; col <= cols - 2; ++col) {
            simplify(index(col, 0), index(col, 1));
            simplify(index(col, rows - 1), index(col, rows - 2));
        }
    }
    if (cols >= 2) {
        for (int row = 0; row < rows; ++row) {
            simplify(index(0, row), index(1, row));
            simplify(index(cols - 1, row), index(cols - 2, row));
        }
    }
}

// Returns 0 for a grid under two cells either way, for a failed reservation and for a negative
// result while adding; pol may then hold part of the mesh.
int Op5Sol5N::CreatePolygon(Op5Pol& pol)
{
    const int cols = header.cols, rows = header.rows;
    if (cols < 2 || rows < 2)
        return 0;
    // This must come before the matching, because the kept matches are indices into the point
    // lists and would go stale if points were dropped later.
    SimplifyBorders();
    // The tolerance follows the pitch but is capped: a pitch of 0.3 gives 0.6, a pitch of 0.8
    // gives 1.0.
    const float tol = std::min(2.0f * header.pitchX, 1.0f);
    // This is the triangle count for one segment per cell. A 3 by 3 grid gives 32: 16 for top and
    // underside, 16 for the border walls.
    const int size = (4 * rows - 4) * (cols - 1) + 4 * (rows + cols) - 8;
    if (!pol.Reserve(size))
        return 0;
    std::printf("Op5Sol5N::CreatePolygon ALLOC SIZE = Pol:%p (%d %d) %d\n", static_cast<void*>(&pol), cols, rows, size);
    std::vector<QuadMatch> matches(static_cast<std::size_t>(cellCount()));
    auto work = std::make_unique<CornerWork>();
    for (int col = 0; col < cols - 1; ++col) {
        const float x0 = cellX(col), x1 = cellX(col + 1);
        for (int row = 0; row < rows - 1; ++row) {
            const float y0 = cellY(row), y1 = cellY(row + 1);
            op5match::GatherCorners(*work, *this, col, row);
            if (op5match::MatchCorners(*work, tol) != 0 && EmitMatchedQuads(*work, pol, x0, x1, y0, y1) < 0)
                return 0;
            // The work area is reused by the next quad, so its lists are copied out here in the
            // layout that at() reads.
            QuadMatch& q = matches[std::size_t(index(col, row))];
            q.matched = work->matched[0];
            q.lists.resize(std::size_t(4 * q.matched));
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < q.matched; ++i)
                    q.lists[std::size_t(k * q.matched + i)] = work->list[std::size_t(k)][std::size_t(i)];
        }
    }
    std::printf("Op5Sol5N::CreatePolygon DATA SIZE (1) = %d\n", pol.count);

    std::vector<WallRecord> walls;
    auto pt = [&](int col, int row, int i) { return pointsOf(index(col, row))[i]; };
    auto corner = [](float x, float y, const Op5Point& p) { return pointCorner(x, y, p); };
    for (int l = 0; l + 2 < cols; ++l) {
        const float x = cellX(l + 1);
        for (int row = 0; row + 1 < rows; ++row) {
            QuadWalls(matches[std::size_t(index(l, row))], matches[std::size_t(index(l + 1, row))], 0, walls);
            const float y0 = cellY(row), y1 = cellY(row + 1);
            for (const WallRecord& w : walls) {
                // P and K lie at y0, G and C at y1, so P, K, G, C runs around the wall without
                // crossing itself.
                const Op5Corner P = corner(x, y0, pt(l + 1, row, w.a1)), K = corner(x, y0, pt(l + 1, row, w.a2));
                const Op5Corner G = corner(x, y1, pt(l + 1, row + 1, w.b2)),
                                C = corner(x, y1, pt(l + 1, row + 1, w.b1));
                const int r = w.orientation == 0 ? AddQuad(pol, P, K, G, C) : AddQuad(pol, C, G, K, P);
                if (r < 0)
                    return 0;
            }
        }
    }
    for (int row = 0; row + 2 < rows; ++row) {
        const float y = cellY(row + 1);
        for (int col = 0; col + 1 < cols; ++col) {
            QuadWalls(matches[std::size_t(index(col, row))], matches[std::size_t(index(col, row + 1))], 1, walls);
            const float x0 = cellX(col), x1 = cellX(col + 1);
            for (const WallRecord& w : walls) {
                const Op5Corner C = corner(x0, y, pt(col, row + 1, w.a1)), G = corner(x0, y, pt(col, row + 1, w.a2));
                const Op5Corner K = corner(x1, y, pt(col + 1, row + 1, w.b2)),
                                P = corner(x1, y, pt(col + 1, row + 1, w.b1));
                const int r = w.orientation == 1 ? AddQuad(pol, P, K, G, C) : AddQuad(pol, C, G, K, P);
                if (r < 0)
                    return 0;
            }
        }
    }
    // Border walls from the kept matches.
    auto borderWall = [&](const QuadMatch& q, int ka, int kb, int colA, int rowA, int colB, int rowB, bool alongX,
                          bool reversed) {
        // Entries 2i and 2i + 1 are the top and underside of one segment, and the wall hangs
        // between them. With matched = 4 this adds two walls.
        for (int i = 0; 2 * i + 1 < q.matched; ++i) {
            const Op5Point ua = pt(colA, rowA, q.at(ka, 2 * i)), la = pt(colA, rowA, q.at(ka, 2 * i + 1));
            const Op5Point ub = pt(colB, rowB, q.at(kb, 2 * i)), lb = pt(colB, rowB, q.at(kb, 2 * i + 1));
            const float xa = cellX(colA), ya = cellY(rowA), xb = cellX(colB), yb = cellY(rowB);
            (void)alongX;
            const Op5Corner UA = corner(xa, ya, ua), LA = corner(xa, ya, la);
            const Op5Corner UB = corner(xb, yb, ub), LB = corner(xb, yb, lb);
            const int r = reversed ? AddQuad(pol, UB, LB, LA, UA) : AddQuad(pol, UA, LA, LB, UB);
            if (r < 0)
                return false;
        }
        return true;
    };
    // The last row of cells belongs to the quads that start at rows - 2, on their corners 1 and 3.
    // Opposite borders take opposite reversed flags so that both face outwards.
    for (int l = 0; l + 1 < cols; ++l) {
        if (!borderWall(matches[std::size_t(index(l, 0))], 0, 2, l, 0, l + 1, 0, true, false))
            return 0;
        if (!borderWall(matches[std::size_t(index(l, rows - 2))], 1, 3, l, rows - 1, l + 1, rows - 1, true, true))
            return 0;
    }
    for (int r = 0; r + 1 < rows; ++r) {
        if (!borderWall(matches[std::size_t(index(0, r))], 0, 1, 0, r, 0, r + 1, false, true))
            return 0;
        if (!borderWall(matches[std::size_t(index(cols - 2, r))], 2, 3, cols - 1, r, cols - 1, r + 1, false, false))
            return 0;
    }
    std::printf("Op5Sol5N::CreatePolygon DATA SIZE (3) = %d\n", pol.count);
    std::printf("POLYGON %d -> %d\n", size, pol.count);
    return 1;
}
