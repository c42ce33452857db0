// Triangle builders of the rectangular and rotary solids and the rotary wire lines.
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol3.h"
#include "core/sim/Op5Sol4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

Op5Vertex v(const Op5Corner& c)
{
    return {c.x, c.y, c.z};
}

// Takes the code as given, unlike AddQuad, which is handed corners that carry their own codes.
int addRaw(Op5Pol& pol, int code, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c)
{
    return pol.AddTriangle(code, v(a), v(b), v(c));
}

// The strides default to 1, which visits the grid at full detail.
struct Steps {
    int cs = 1;
    int rs = 1;
    int size = 0;
};

// Turns a wanted number of divisions into strides. With 300 columns, 200 rows and step 50 the
// strides are 6 and 4 and the size is 4 * (52 * 51 + 51) = 10812. A step above the cell count
// gives stride 1. The step must not be 0, as it divides.
Steps coarseSteps(int cols, int rows, int step)
{
    Steps s;
    s.cs = std::max(cols / step, 1);
    s.rs = std::max(rows / step, 1);
    s.size = 4 * ((cols / s.cs + 2) * (rows / s.rs + 1) + cols / s.cs + 1);
    return s;
}

// The row sets the angle in radians: angle 0 points along +z and a quarter turn along +y. The
// column gives x.
Op5Corner rotaryCorner(const Op5Sol4& s, int col, int row, float radius, std::uint8_t code)
{
    const float t = float(row) * s.header.pitchY;
    return {s.cellX(col), radius * std::sin(t), radius * std::cos(t), code};
}

int reserveOrExtend(Op5Pol& pol, int size, bool append)
{
    // Appending keeps the triangles already in pol, so the room asked for is on top of their
    // count. The sum is made in 64 bits so that it cannot overflow an int.
    if (append)
        return pol.EnsureCapacity(std::int64_t(pol.count) + size);
    return pol.Reserve(size);
}

} // namespace

// A step below 2, negative ones included, means full detail. The result is 0 only when the
// reservation fails; a grid without material still returns 1, so callers that need triangles must
// look at pol.count.
int Op5Sol3::CreatePolygon(Op5Pol& pol, int step)
{
    const int cols = header.cols, rows = header.rows;
    Steps s;
    if (step < 2)
        s.size = (4 * rows - 4) * (cols - 1) + 4 * (rows + cols) - 8;
    else
        s = coarseSteps(cols, rows, step);
    // A grid of one cell works out to 0 triangles, so at least 1 is requested.
    if (!pol.Reserve(std::max(s.size, 1)))
        return 0;
    int sum = 0;
    for (int col0 = 0; col0 < cols - 1; col0 += s.cs) {
        // The last stride is cut short so that the final column is reached: 10 columns at stride 4
        // give 0 to 4, 4 to 8 and 8 to 9.
        const int col1 = std::min(col0 + s.cs, cols - 1);
        const float x0 = cellX(col0), x1 = cellX(col1);
        for (int row0 = 0; row0 < rows - 1; row0 += s.rs) {
            const int row1 = std::min(row0 + s.rs, rows - 1);
            const float y0 = cellY(row0), y1 = cellY(row1);
            const std::uint8_t ca = codeAt(col0, row0), cb = codeAt(col0, row1);
            const std::uint8_t cd = codeAt(col1, row0), ce = codeAt(col1, row1);
            const Op5Corner T00{x0, y0, GetTop(col0, row0), ca}, T01{x0, y1, GetTop(col0, row1), cb};
            const Op5Corner T10{x1, y0, GetTop(col1, row0), cd}, T11{x1, y1, GetTop(col1, row1), ce};
            // The underside repeats the plan position of the top but carries the code that
            // SideCode derives from the top's.
            const Op5Corner B00{x0, y0, GetBottom(col0, row0), std::uint8_t(SideCode(ca))};
            const Op5Corner B01{x0, y1, GetBottom(col0, row1), std::uint8_t(SideCode(cb))};
            const Op5Corner B10{x1, y0, GetBottom(col1, row0), std::uint8_t(SideCode(cd))};
            const Op5Corner B11{x1, y1, GetBottom(col1, row1), std::uint8_t(SideCode(ce))};
            // One bit per corner with material: a is 1, b is 2, d is 4, e is 8. Material at a, b
            // and d gives 7, which selects the case without e.
            const int mask = (ca ? 1 : 0) | (cb ? 2 : 0) | (cd ? 4 : 0) | (ce ? 8 : 0);
            switch (mask) {
            case 15:
                sum += AddQuad(pol, T00, T10, T11, T01);
                sum += AddQuad(pol, B00, B01, B11, B10);
                if (col0 == 0)
                    sum += AddQuad(pol, T00, T01, B01, B00);
                else if (col1 == cols - 1)
                    sum += AddQuad(pol, T11, T10, B10, B11);
                if (row0 == 0)
                    sum += AddQuad(pol, T10, T00, B00, B10);
                else if (row1 == rows - 1)
                    sum += AddQuad(pol, T01, T11, B11, B01);
                break;
            // With three corners present, half the quad is filled above and below, and a wall
            // along the diagonal faces the empty corner. The triangles take the code of the corner
            // opposite the empty one.
            case 14: // all but a
                sum += addRaw(pol, ce, T10, T11, T01) + addRaw(pol, ce, B10, B01, B11);
                sum += AddQuad(pol, T10, T01, B01, B10);
                break;
            case 7: // all but e
                sum += addRaw(pol, ca, T00, T10, T01) + addRaw(pol, ca, B00, B01, B10);
                sum += AddQuad(pol, T01, T10, B10, B01);
                break;
            case 11: // all but d
                sum += addRaw(pol, cb, T00, T11, T01) + addRaw(pol, cb, B00, B01, B11);
                sum += AddQuad(pol, T11, T00, B00, B11);
                break;
            case 13: // all but b
                sum += addRaw(pol, cd, T00, T10, T11) + addRaw(pol, cd, B00, B11, B10);
                sum += AddQuad(pol, T00, T11, B11, B00);
                break;
            // With two corners on one side present there is no area to cover, only a wall along
            // that side facing the empty half.
            case 3:
                sum += AddQuad(pol, T01, T00, B00, B01);
                break; // a and b
            case 5:
                sum += AddQuad(pol, T00, T10, B10, B00);
                break; // a and d
            case 10:
                sum += AddQuad(pol, T11, T01, B01, B11);
                break; // b and e
            case 12:
                sum += AddQuad(pol, T10, T11, B11, B10);
                break; // d and e
            // No material, a single corner, or two diagonal corners (masks 6 and 9) add nothing.
            default:
                break;
            }
        }
    }
    std::printf("POLYGON %d -> %d\n", s.size, sum);
    return 1;
}

// Builds the mesh ring by ring around the axis, joining each sampled row to the next. With append
// set, the triangles already in pol are kept.
int Op5Sol4::CreatePolygon(Op5Pol& pol, int step, bool append)
{
    const int cols = header.cols, rows = header.rows;
    Steps s;
    if (step <= 1)
        s.size = 2 * (cols + 2) * rows;
    else
        s = coarseSteps(cols, rows, step);
    if (!reserveOrExtend(pol, s.size, append))
        return 0;
    // One inner radius serves the whole solid; only the outer radius varies by cell.
    const float core = header.minZ;
    int sum = 0;
    for (int r = 0; r < rows; r += s.rs) {
        // The last stride joins back to row 0 and closes the ring: 10 rows at stride 4 give 0 to
        // 4, 4 to 8 and 8 to 0.
        const int sr = r + s.rs >= rows ? 0 : r + s.rs;
        for (int col0 = 0; col0 < cols - 1; col0 += s.cs) {
            const int col1 = std::min(col0 + s.cs, cols - 1);
            const Op5Corner A = rotaryCorner(*this, col0, r, GetTop(col0, r), codeAt(col0, r));
            const Op5Corner B = rotaryCorner(*this, col0, sr, GetTop(col0, sr), codeAt(col0, sr));
            const Op5Corner C = rotaryCorner(*this, col1, r, GetTop(col1, r), codeAt(col1, r));
            const Op5Corner D = rotaryCorner(*this, col1, sr, GetTop(col1, sr), codeAt(col1, sr));
            // The inner corners copy the outer codes, so both ends of a cell agree on whether it
            // holds material.
            const Op5Corner a = rotaryCorner(*this, col0, r, core, A.code);
            const Op5Corner b = rotaryCorner(*this, col0, sr, core, B.code);
            const Op5Corner c = rotaryCorner(*this, col1, r, core, C.code);
            const Op5Corner d = rotaryCorner(*this, col1, sr, core, D.code);
            sum += BuildCellPolygons(pol, A, B, C, D, a, b, c, d);
            // The two end caps are tested separately, so a stride that spans the whole length gets
            // both. Their corner orders are opposite, which makes them face away from each other.
            if (col0 == 0 && A.code && B.code)
                sum += AddQuad(pol, A, B, b, a);
            if (col1 + 1 == cols && C.code && D.code)
                sum += AddQuad(pol, C, c, d, D);
        }
    }
    std::printf("POLYGON %d -> %d\n", s.size, sum);
    return 1;
}

int Op5Sol4::CreateShellPolygon(Op5Pol& pol, const Op5Sol4& next, int step, bool append)
{
    const int cols = header.cols, rows = header.rows;
    Steps s;
    if (step <= 1)
        s.size = 2 * (cols + 2) * rows;
    else
        s = coarseSteps(cols, rows, step);
    if (!reserveOrExtend(pol, s.size, append))
        return 0;
    // Cells of next are looked up with this solid's column and row, so it is used only when both
    // grids have the same size.
    const bool nextUsable = next.hasCells() && next.header.cols == cols && next.header.rows == rows;
    std::vector<int> adjusted0(static_cast<std::size_t>(rows)), adjusted1(static_cast<std::size_t>(rows));
    // Maps each row of a column to the row whose angle its corner will take. Only code 2 cells
    // beside a cell with another code can move; when both sides qualify, the forward search runs
    // last and wins.
    auto adjustColumn = [&](int col, std::vector<int>& out) {
        for (int row = 0; row < rows; ++row) {
            int a = row;
            if (nextUsable && codeAt(col, row) == 2) {
                // Rows form a ring, so row 0 has the last row before it. Adding rows first keeps
                // the remainder from going negative.
                const int prev = (row - 1 + rows) % rows, after = (row + 1) % rows;
                if (codeAt(col, prev) != 2) {
                    const int e = FindMaterialEnd(col, row, -1, next);
                    if (e >= 0)
                        a = e;
                }
                if (codeAt(col, after) != 2) {
                    const int e = FindMaterialEnd(col, row, +1, next);
                    if (e >= 0)
                        a = e;
                }
            }
            out[std::size_t(row)] = a;
        }
    };
    const float core = header.minZ;
    auto outer = [&](int col, int row, const std::vector<int>& adj) {
        const int a = adj[std::size_t(row)];
        float radius = GetTop(col, row);
        const std::uint8_t c = codeAt(col, row);
        // A code 2 corner that was not moved takes the radius of next where next has material. A
        // moved corner keeps its own radius and changes only its angle.
        if (c == 2 && a == row && nextUsable && next.codeAt(col, row) != 0)
            radius = next.GetTop(col, row);
        return rotaryCorner(*this, col, a, radius, c);
    };
    int sum = 0;
    for (int col0 = 0; col0 < cols - 1; col0 += s.cs) {
        const int col1 = std::min(col0 + s.cs, cols - 1);
        adjustColumn(col0, adjusted0);
        adjustColumn(col1, adjusted1);
        for (int r = 0; r < rows; r += s.rs) {
            const int sr = r + s.rs >= rows ? r + s.rs - rows : r + s.rs;
            Op5Corner A = outer(col0, r, adjusted0), B = outer(col0, sr, adjusted0);
            Op5Corner C = outer(col1, r, adjusted1), D = outer(col1, sr, adjusted1);
            // These copies are taken before the outer corners are recoded below, so the inner ones
            // keep the original codes.
            const Op5Corner a = rotaryCorner(*this, col0, r, core, A.code);
            const Op5Corner b = rotaryCorner(*this, col0, sr, core, B.code);
            const Op5Corner c = rotaryCorner(*this, col1, r, core, C.code);
            const Op5Corner d = rotaryCorner(*this, col1, sr, core, D.code);
            // A cell with code 2 at all four corners adds no surface here, only its end caps where
            // it lies at an end.
            const bool allStock = A.code == 2 && B.code == 2 && C.code == 2 && D.code == 2;
            if (!allStock) {
                for (Op5Corner* k : {&A, &B, &C, &D})
                    if (k->code)
                        k->code = 5;
                sum += BuildCellPolygons(pol, A, B, C, D, a, b, c, d);
            }
            if (col0 == 0 && A.code && B.code)
                sum += AddQuad(pol, A, B, b, a);
            if (col1 + 1 == cols && C.code && D.code)
                sum += AddQuad(pol, C, c, d, D);
        }
    }
    std::printf("POLYGON %d -> %d\n", s.size, sum);
    return 1;
}

// Fills the list with n + 1 lines around the axis at even indices and n + 1 lines along it at odd
// ones. Old lines are discarded.
int Op5Sol4::CreateWire(int n, Op5LineList& list) const
{
    const int cols = header.cols, rows = header.rows;
    // More lines than cell intervals would repeat cells, so n is lowered to fit, but never below
    // 1.
    n = std::max(std::min({n, cols - 1, rows - 1}), 1);
    list.count = 2 * n + 2;
    list.lines.assign(std::size_t(list.count), Op5Line{});
    const double fx = std::max(double(cols - 1) / n, 1.0);
    const double fy = std::max(double(rows - 1) / n, 1.0);
    auto point = [&](int c, int row, float radius) {
        const float t = float(row) * header.pitchY;
        return Op5Vertex{cellX(c), radius * std::sin(t), radius * std::cos(t)};
    };
    for (int j = 0; j <= n; ++j) {
        Op5Line& around = list.lines[std::size_t(2 * j)];
        // Around uses at most n + 1 points, and along two more for its return on the underside, so
        // n + 4 is enough for both.
        around.capacity = n + 4;
        around.points.resize(std::size_t(around.capacity));
        const int c = std::min(int(j * fx), cols - 1);
        for (int k = 0; k <= n; ++k) {
            int row = std::min(int(k * fy + 0.5), rows - 1);
            // An empty sample may fall back one row, but only when samples lie at least two rows
            // apart; closer ones could take the same cell twice.
            if (codeAt(c, row) == 0 && row > 0 && fy >= 2)
                --row;
            if (codeAt(c, row) != 0)
                around.add(point(c, row, GetTop(c, row)));
        }
        Op5Line& along = list.lines[std::size_t(2 * j + 1)];
        along.capacity = n + 4;
        along.points.resize(std::size_t(along.capacity));
        const int row = std::min(int(j * fy), rows - 1);
        for (int l = 0; l <= n; ++l) {
            int col = std::min(int(l * fx), cols - 1);
            if (codeAt(col, row) == 0 && col > 0 && fx >= 2)
                --col;
            if (codeAt(col, row) != 0)
                along.add(point(col, row, GetTop(col, row)));
        }
        // These two points bring the line back along the underside, and they are added without
        // testing the code.
        along.add(point(cols - 1, row, GetBottom(cols - 1, row)));
        along.add(point(0, row, GetBottom(0, row)));
    }
    return 1;
}
