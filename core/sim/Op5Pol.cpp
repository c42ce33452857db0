// Triangle table: blocks, degenerate-triangle filter, normals, transform and box; the corner
// helpers the builders share; the 4 x 4 matrix helpers of the index cut.
#include "core/sim/Op5Pol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

// Stores triangles in fixed-size blocks, so the table grows by adding blocks and without moving
// the triangles it holds. The builders turn the corners of a cell or quad into triangles, choose a
// code for each from its corners, and hand them to `AddTriangle`, which makes room, drops tiny
// ones and computes the normal. A corner code of 0 means that the corner is absent. `count` is the
// filled part and `capacity` the allocated part; `Transform` and `GetBox` visit just the filled
// part. The matrix helpers work on plain arrays of 16 and do not touch the table.
int Op5Pol::Reserve(int n)
{
    count = 0;
    blocks.clear();
    blockCount = 0;
    capacity = 0;
    // Rounds up, so one triangle more than a full block takes a second block; zero or a negative
    // `n` gives an empty table and still counts as success.
    const int b = std::max((n + kBlockSize - 1) / kBlockSize, 0);
    try {
        for (int i = 0; i < b; ++i)
            blocks.emplace_back(new Op5Triangle[kBlockSize]);
    } catch (const std::bad_alloc&) {
        blocks.clear();
        return 0;
    }
    blockCount = b;
    capacity = b * kBlockSize;
    return 1;
}

// The 64-bit argument lets the caller pass `count + 1` without overflow. Growth goes just as far
// as `n` needs, which is one block at a time when triangles are added singly.
int Op5Pol::EnsureCapacity(std::int64_t n)
{
    if (n <= capacity)
        return 1;
    return ReallocTable(int((n + kBlockSize - 1) / kBlockSize));
}

// `b` is the total number of blocks wanted, not the number to add; the table does not shrink here.
int Op5Pol::ReallocTable(int b)
{
    std::printf("Op5Pol::ReallocTable %d (%d Polygon)\n", b, b * kBlockSize);
    if (blockCount >= b)
        return 1;
    try {
        while (int(blocks.size()) < b)
            blocks.emplace_back(new Op5Triangle[kBlockSize]);
    } catch (const std::bad_alloc&) {
        // Drops the blocks gained before the failure, so `blocks` again agrees with `blockCount`
        // and the stored triangles stay usable.
        blocks.resize(std::size_t(blockCount));
        return 0;
    }
    blockCount = b;
    capacity = b * kBlockSize;
    return 1;
}

namespace {

// This sum is never less than the straight distance, so an edge rejected by it is truly shorter
// than `kMinEdge`.
float manhattan(const Op5Vertex& a, const Op5Vertex& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

Op5Vertex vertexOf(const Op5Corner& c)
{
    return {c.x, c.y, c.z};
}

} // namespace

// Returns 1 when stored, 0 when an edge is too short and -1 when memory runs out. Room is made
// before the edge test, so even a dropped triangle can add a block.
int Op5Pol::AddTriangle(int code, const Op5Vertex& p, const Op5Vertex& q, const Op5Vertex& r)
{
    if (!EnsureCapacity(std::int64_t(count) + 1))
        return -1;
    if (manhattan(p, q) < kMinEdge || manhattan(q, r) < kMinEdge || manhattan(r, p) < kMinEdge)
        return 0;
    Op5Triangle& t = at(count);
    t.code = code;
    t.p[0] = p;
    t.p[1] = q;
    t.p[2] = r;
    // The normal is (q - p) x (r - p), so vertex order decides its side: (0,0,0), (1,0,0), (0,1,0)
    // gives +z.
    const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    const float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Collinear vertices with long edges have no direction; such a triangle keeps a zero normal
    // and is drawn edge-on.
    t.normal = len > 0.0f ? Op5Vertex{nx / len, ny / len, nz / len} : Op5Vertex{};
    ++count;
    return 1;
}

void Op5Pol::Release()
{
    blocks.clear();
    blockCount = 0;
    capacity = 0;
    count = 0;
}

// Points are row vectors, with the translation in `m[12]` to `m[14]`. Normals skip the translation
// and are not rescaled: a rotation keeps them unit length, a scaling would not.
void Op5Pol::Transform(const double m[16])
{
    auto apply = [&](Op5Vertex& v, bool translate) {
        const double x = v.x, y = v.y, z = v.z;
        v.x = float(x * m[0] + y * m[4] + z * m[8] + (translate ? m[12] : 0.0));
        v.y = float(x * m[1] + y * m[5] + z * m[9] + (translate ? m[13] : 0.0));
        v.z = float(x * m[2] + y * m[6] + z * m[10] + (translate ? m[14] : 0.0));
    };
    for (int i = 0; i < count; ++i) {
        Op5Triangle& t = at(i);
        for (auto& v : t.p)
            apply(v, true);
        apply(t.normal, false);
    }
}

int Op5Pol::GetBox(double box[6]) const
{
    // Starts inside out so that the first vertex sets both ends, which holds for coordinates
    // within these bounds. An empty table leaves the box inside out and returns 0.
    box[0] = box[1] = box[2] = 10000000.0;
    box[3] = box[4] = box[5] = -10000000.0;
    for (int i = 0; i < count; ++i) {
        for (const auto& v : at(i).p) {
            box[0] = std::min(box[0], double(v.x));
            box[1] = std::min(box[1], double(v.y));
            box[2] = std::min(box[2], double(v.z));
            box[3] = std::max(box[3], double(v.x));
            box[4] = std::max(box[4], double(v.y));
            box[5] = std::max(box[5], double(v.z));
        }
    }
    return count > 0 ? 1 : 0;
}

int SideCode(int code)
{
    // Only the low three bits count: 1, 5, 6 and 7 become 2, while 0, 2, 3 and 4 stay. For example
    // 13 & 7 = 5 gives 2.
    const int kind = code & 7;
    return (kind == 1 || kind > 4) ? 2 : kind;
}

int ChooseCode(int c1, float z1, int c2, float z2, int c3, float z3)
{
    const int c[3] = {c1, c2, c3};
    const float z[3] = {z1, z2, z3};
    const bool allStock = (c1 & 7) == 2 && (c2 & 7) == 2 && (c3 & 7) == 2;
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        if (c[k] == 0)
            continue;
        // The highest coded corner wins, or the lowest when all three are of kind 2; ties keep the
        // earlier corner. Codes 2, 2, 3 at z 5, 9, 7 take the second corner, codes 2, 10, 18 at
        // the same heights the first.
        if (best < 0 || (allStock ? z[k] < z[best] : z[k] > z[best]))
            best = k;
    }
    return best < 0 ? 0 : c[best];
}

namespace {

int chooseFor(const Op5Corner& a, const Op5Corner& b, const Op5Corner& c)
{
    return ChooseCode(a.code, a.z, b.code, b.z, c.code, c.z);
}

int addIfCoded(Op5Pol& pol, int code, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c)
{
    if (code == 0)
        return 0;
    return pol.AddTriangle(code, vertexOf(a), vertexOf(b), vertexOf(c));
}

float cornerDistance(const Op5Corner& a, const Op5Corner& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

} // namespace

int AddQuad(Op5Pol& pol, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c, const Op5Corner& d)
{
    // The corners must run around the quad in order. It is split along the shorter diagonal, and
    // both splits keep the winding of a, b, c, d.
    if (cornerDistance(a, c) <= cornerDistance(b, d)) {
        return addIfCoded(pol, chooseFor(a, c, d), a, c, d) + addIfCoded(pol, chooseFor(a, b, c), a, b, c);
    }
    return addIfCoded(pol, chooseFor(a, b, d), a, b, d) + addIfCoded(pol, chooseFor(b, c, d), d, b, c);
}

int AddCornerTriangle(Op5Pol& pol, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c)
{
    return addIfCoded(pol, chooseFor(a, b, c), a, b, c);
}

int BuildCellPolygons(Op5Pol& pol, const Op5Corner& A, const Op5Corner& B, const Op5Corner& C, const Op5Corner& D,
                      const Op5Corner& a, const Op5Corner& b, const Op5Corner& c, const Op5Corner& d)
{
    // With A, B and C coded and D not, the index is 8 + 4 + 2 = 14: one triangle for the three,
    // and a wall from edge B-C to its partners b and c.
    const int index = (A.code ? 8 : 0) + (B.code ? 4 : 0) + (C.code ? 2 : 0) + (D.code ? 1 : 0);
    switch (index) {
    case 15:
        return AddQuad(pol, B, A, C, D);
    case 14:
        return AddCornerTriangle(pol, A, C, B) + AddQuad(pol, B, C, c, b);
    case 13:
        return AddCornerTriangle(pol, A, D, B) + AddQuad(pol, D, A, a, d);
    case 12:
        return AddQuad(pol, B, A, a, b);
    case 11:
        return AddCornerTriangle(pol, A, C, D) + AddQuad(pol, A, D, d, a);
    case 10:
        return AddQuad(pol, A, C, c, a);
    case 7:
        return AddCornerTriangle(pol, B, C, D) + AddQuad(pol, C, B, b, c);
    case 5:
        return AddQuad(pol, D, B, b, d);
    case 3:
        return AddQuad(pol, C, D, d, c);
    // Single corners and the diagonal pairs A-D (9) and B-C (6) share no cell edge to build a wall
    // on, so they add nothing.
    default:
        return 0;
    }
}

void CopyMatrix(const double from[16], double to[16])
{
    std::copy(from, from + 16, to);
}

// Gauss-Jordan elimination in place. When it returns 0, `m` is already partly reduced, so a caller
// that still needs the matrix must keep a copy.
int InvertMatrix(double m[16])
{
    double inv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto at = [](double* a, int r, int c) -> double& { return a[4 * r + c]; };
    for (int c = 0; c < 4; ++c) {
        // Rows are exchanged just for a small pivot; `inv` gets each exchange too, or it would no
        // longer match `m`.
        if (std::fabs(at(m, c, c)) < 0.001) {
            for (int r = c + 1; r < 4; ++r) {
                if (std::fabs(at(m, r, c)) > std::fabs(at(m, c, c))) {
                    for (int k = 0; k < 4; ++k) {
                        std::swap(at(m, r, k), at(m, c, k));
                        std::swap(at(inv, r, k), at(inv, c, k));
                    }
                }
            }
        }
        const double pivot = at(m, c, c);
        if (std::fabs(pivot) < 1e-12)
            return 0;
        for (int k = 0; k < 4; ++k) {
            at(m, c, k) /= pivot;
            at(inv, c, k) /= pivot;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            // Read before the loop, which overwrites this very element when `k` reaches `c`.
            const double f = at(m, r, c);
            if (f == 0.0)
                continue; // EXACT: nothing to eliminate
            for (int k = 0; k < 4; ++k) {
                at(m, r, k) -= f * at(m, c, k);
                at(inv, r, k) -= f * at(inv, c, k);
            }
        }
    }
    std::copy(inv, inv + 16, m);
    return 1;
}

int IsRotated(const double m[16])
{
    constexpr double kRotationTolerance = 0.001;
    // Translation is left out. One degree about z makes `m[1]` and `m[4]` about 0.0175 each, well
    // above the tolerance; the diagonal sum also catches most scalings.
    const double off =
        std::fabs(m[1]) + std::fabs(m[2]) + std::fabs(m[4]) + std::fabs(m[6]) + std::fabs(m[8]) + std::fabs(m[9]);
    return (off > kRotationTolerance || std::fabs(m[0] + m[5] + m[10] - 3.0) > kRotationTolerance) ? 1 : 0;
}

// For a rotation `m[10]` is the cosine of the z axis tilt: 0 for an upright or upside-down axis,
// 0.5 at 60 degrees, 1 at 90.
double TiltFactor(const double m[16])
{
    return 1.0 - std::fabs(m[10]);
}
