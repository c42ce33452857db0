// Target mesh: a large model's corners merged into vertices, and its edges found, on all cores,
// with every vertex, face and edge numbered and valued as the reading one triangle after another
// makes them.
//
// The one-by-one reading joins a corner to the newest vertex within the point tolerance that its
// buckets hold. A corner whose point has no other point within the tolerance (an isolated point,
// which nearly every point of a model is) can only meet vertices made at its own point, by the
// first face that has it; so those corners are filed by their exact coordinates on all cores, and
// only the corners of the other points take the one-by-one search, in the triangles' order, over
// vertices of such points alone. The faces' order is the triangles', a vertex's number follows
// the face that made it, and an edge's the first face side that met it: each is a count over the
// triangles before, which the cores take in pieces.
#include "core/engine/IofParallel.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofTargetShapeBuild.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using iofshape::Facing;

/// Models with fewer triangles are read one by one: the cores' start costs more than they gain.
constexpr int kMinTriangles = 4096;
/// Point tolerances (mm) the filing takes: the cells of twice the tolerance must number a model's
/// coordinates (up to 1e9 mm) in 64 bits.
constexpr double kLeastPointTolMm = 1e-7;
constexpr double kMostPointTolMm = 1.0;

/// The corners' cells are this many point tolerances wide.
constexpr double kCellTolerances = 64.0;

/// Items are filed in this many parts by the top bits of their keys.
constexpr int kPartBits = 10;
constexpr int kParts = 1 << kPartBits;
/// Items a piece of the counting passes.
constexpr std::uint32_t kPiece = 8192;

std::uint32_t pieceCount(std::uint32_t n)
{
    return (n + kPiece - 1) / kPiece;
}

/// Files the items 0..n-1 (as `make(i)` gives them, each with a 64-bit `key`) into kParts parts
/// by their keys' top bits on all cores, each part in the entries' order: part q is
/// out[start[q] .. start[q + 1]).
template <class Entry, class Make>
void fileInParts(int threads, std::uint32_t n, const Make& make, std::unique_ptr<Entry[]>& out,
                 std::vector<std::uint32_t>& start)
{
    const std::uint32_t pieces = pieceCount(n);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(pieces) * kParts, 0);
    const auto range = [n](std::uint32_t piece) {
        return std::pair{piece * kPiece, std::min(n, (piece + 1) * kPiece)};
    };
    IofParallelFor(threads, static_cast<int>(pieces), 1, [&](int b, int e) {
        for (auto p = static_cast<std::uint32_t>(b); p < static_cast<std::uint32_t>(e); ++p) {
            std::uint32_t* c = &counts[static_cast<std::size_t>(p) * kParts];
            const auto [lo, hi] = range(p);
            for (std::uint32_t i = lo; i < hi; ++i)
                ++c[make(i).key >> (64 - kPartBits)];
        }
    });
    start.assign(kParts + 1, 0);
    std::uint32_t at = 0;
    for (int q = 0; q < kParts; ++q) {
        start[static_cast<std::size_t>(q)] = at;
        for (std::uint32_t p = 0; p < pieces; ++p) {
            std::uint32_t& c = counts[static_cast<std::size_t>(p) * kParts + static_cast<std::size_t>(q)];
            const std::uint32_t here = c;
            c = at;
            at += here;
        }
    }
    start[kParts] = at;
    out = std::make_unique_for_overwrite<Entry[]>(n);
    IofParallelFor(threads, static_cast<int>(pieces), 1, [&](int b, int e) {
        for (auto p = static_cast<std::uint32_t>(b); p < static_cast<std::uint32_t>(e); ++p) {
            std::uint32_t* c = &counts[static_cast<std::size_t>(p) * kParts];
            const auto [lo, hi] = range(p);
            for (std::uint32_t i = lo; i < hi; ++i) {
                const Entry entry = make(i);
                out[c[entry.key >> (64 - kPartBits)]++] = entry;
            }
        }
    });
    IofParallelFor(threads, kParts, 8, [&](int b, int e) {
        for (int q = b; q < e; ++q)
            std::sort(&out[start[static_cast<std::size_t>(q)]], &out[start[static_cast<std::size_t>(q) + 1]]);
    });
}

/// Calls f(first, end) for each run of entries that `same` joins in each part of `filed`, the
/// parts on all cores.
template <class Entry, class Same, class F>
void forRuns(int threads, const Entry* filed, const std::vector<std::uint32_t>& start, const Same& same, const F& f)
{
    IofParallelFor(threads, kParts, 8, [&](int b, int e) {
        for (int q = b; q < e; ++q) {
            const std::uint32_t end = start[static_cast<std::size_t>(q) + 1];
            for (std::uint32_t i = start[static_cast<std::size_t>(q)]; i < end;) {
                std::uint32_t j = i + 1;
                while (j < end && same(filed[j], filed[i]))
                    ++j;
                f(i, j);
                i = j;
            }
        }
    });
}

/// Runs f(begin, end, piece) over the pieces of [0, n) on all cores.
template <class F> void forPieces(int threads, std::uint32_t n, const F& f)
{
    IofParallelFor(threads, static_cast<int>(pieceCount(n)), 1, [&](int b, int e) {
        for (auto p = static_cast<std::uint32_t>(b); p < static_cast<std::uint32_t>(e); ++p)
            f(p * kPiece, std::min(n, (p + 1) * kPiece), p);
    });
}

/// The starts of the pieces' runs of items counted in `counts` (one a piece); the total last.
std::vector<std::uint32_t> pieceStarts(const std::vector<std::uint32_t>& counts)
{
    std::vector<std::uint32_t> start(counts.size() + 1, 0);
    for (std::size_t p = 0; p < counts.size(); ++p)
        start[p + 1] = start[p] + counts[p];
    return start;
}

/// A corner filed by the cell of twice the point tolerance it lies in, then by its exact
/// coordinates and its place.
struct CornerEntry {
    std::uint64_t key;
    std::uint64_t bits[3];
    std::uint32_t corner;
    bool operator<(const CornerEntry& o) const
    {
        return std::tie(key, bits[0], bits[1], bits[2], corner) <
               std::tie(o.key, o.bits[0], o.bits[1], o.bits[2], o.corner);
    }
    bool samePoint(const CornerEntry& o) const
    {
        return key == o.key && bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

std::uint64_t cellKey(long long cx, long long cy, long long cz)
{
    return iofshape::mix64(static_cast<std::uint64_t>(cx) * 0x9e3779b97f4a7c15ULL ^
                           static_cast<std::uint64_t>(cy) * 0xc2b2ae3d27d4eb4fULL ^
                           static_cast<std::uint64_t>(cz) * 0x165667b19e3779f9ULL);
}

/// A face side filed by its unordered pair of vertex numbers, then by its place (3 x face + side).
struct SideEntry {
    std::uint64_t key;
    std::uint64_t pair;
    std::uint32_t side;
    bool operator<(const SideEntry& o) const { return std::tie(key, pair, side) < std::tie(o.key, o.pair, o.side); }
};

/// A side of an upright triangle that may hold the tool, filed by its unordered ends.
struct LooseEntry {
    std::uint64_t key;
    std::uintptr_t low;
    std::uintptr_t high;
    std::uint32_t side;
    bool operator<(const LooseEntry& o) const
    {
        return std::tie(key, low, high, side) < std::tie(o.key, o.low, o.high, o.side);
    }
};

/// Blocks for `count` items, made on all cores (so that their pages come on all of them), linked
/// in order and filled up to `count`.
template <class Block> std::vector<Block*> makeBlocks(int threads, std::uint32_t count)
{
    std::vector<Block*> blocks((count + kIofBlockSize - 1) / kIofBlockSize, nullptr);
    IofParallelFor(threads, static_cast<int>(blocks.size()), 1, [&](int b, int e) {
        for (int k = b; k < e; ++k)
            blocks[static_cast<std::size_t>(k)] = new Block;
    });
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        blocks[k]->count = k + 1 < blocks.size()
                               ? kIofBlockSize
                               : static_cast<int>(count - k * static_cast<std::uint32_t>(kIofBlockSize));
        if (k > 0)
            blocks[k - 1]->next = blocks[k];
    }
    return blocks;
}

template <class Block> auto* item(const std::vector<Block*>& blocks, std::uint32_t i)
{
    return &blocks[i / kIofBlockSize]->items[i % kIofBlockSize];
}

/// The corners' order of creation in a face: the last two swap when the triangle faced down.
constexpr int kSlotOrder[2][3] = {{0, 1, 2}, {0, 2, 1}};

/// A triangle's facing as the one-by-one reading found it, and whether it was turned up.
struct TriangleFacing {
    Facing facing = Facing::Degenerate;
    bool down = false;
};

} // namespace

// The steps of AddTrianglesOnCores, in order, over the state they hand on.
class IofTargetShape::TrianglesOnCores {
public:
    TrianglesOnCores(IofTargetShape& shape, std::span<const double> cornerList, std::uint32_t triangleCount,
                     int threadCount) :
        owner(shape),
        corners(cornerList), triangles(triangleCount), threads(threadCount), n(3 * triangleCount),
        tol(shape.m_dPointTol), cell(kCellTolerances * tol)
    {
    }

    void run(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock)
    {
        fileCorners();
        findIsolated();
        faceIsolatedTriangles();
        searchMixedTriangles();
        makeIsolatedVertices();
        countPieces();
        writeVertices();
        writeFaces();
        setMeshLists(mesh, vblock, fblock);
        addUprightTriangles(mesh);
    }

private:
    const double* at(std::uint32_t k) const { return &corners[3 * static_cast<std::size_t>(k)]; }
    long long cellOf(double v) const { return static_cast<long long>(std::floor(v / cell)); }

    /// Every corner filed by its cell, its coordinates and its place.
    void fileCorners()
    {
        const auto entryOf = [&](std::uint32_t k) {
            const double* p = at(k);
            return CornerEntry{cellKey(cellOf(p[0]), cellOf(p[1]), cellOf(p[2])),
                               {std::bit_cast<std::uint64_t>(p[0]), std::bit_cast<std::uint64_t>(p[1]),
                                std::bit_cast<std::uint64_t>(p[2])},
                               k};
        };
        fileInParts(threads, n, entryOf, filed, partStart);
    }

    /// Whether a corner of other coordinates than e's (at p) among [first, last) lies within the
    /// tolerance on every axis.
    bool near(const CornerEntry& e, const double p[3], const CornerEntry* first, const CornerEntry* last) const
    {
        for (const CornerEntry* it = first; it != last; ++it) {
            if (it->samePoint(e))
                continue;
            const double o[3] = {std::bit_cast<double>(it->bits[0]), std::bit_cast<double>(it->bits[1]),
                                 std::bit_cast<double>(it->bits[2])};
            if (std::fabs(o[0] - p[0]) < tol && std::fabs(o[1] - p[1]) < tol && std::fabs(o[2] - p[2]) < tol)
                return true;
        }
        return false;
    }

    /// Whether e's point has a neighbour in its own cell's run [runFirst, runLast) or in the
    /// cells around that it may reach.
    bool hasNeighbour(const CornerEntry& e, const CornerEntry* runFirst, const CornerEntry* runLast) const
    {
        const double p[3] = {std::bit_cast<double>(e.bits[0]), std::bit_cast<double>(e.bits[1]),
                             std::bit_cast<double>(e.bits[2])};
        if (near(e, p, runFirst, runLast))
            return true;
        long long own[3], lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            own[k] = cellOf(p[k]);
            lo[k] = cellOf(p[k] - 1.5 * tol);
            hi[k] = cellOf(p[k] + 1.5 * tol);
        }
        for (long long cx = lo[0]; cx <= hi[0]; ++cx)
            for (long long cy = lo[1]; cy <= hi[1]; ++cy)
                for (long long cz = lo[2]; cz <= hi[2]; ++cz) {
                    if (cx == own[0] && cy == own[1] && cz == own[2])
                        continue;
                    const std::uint64_t key = cellKey(cx, cy, cz);
                    const std::size_t q = key >> (64 - kPartBits);
                    const CornerEntry* first = &filed[partStart[q]];
                    const CornerEntry* last = &filed[partStart[q + 1]];
                    first = std::lower_bound(first, last, key,
                                             [](const CornerEntry& a, std::uint64_t k) { return a.key < k; });
                    const CornerEntry* end = first;
                    while (end != last && end->key == key)
                        ++end;
                    if (near(e, p, first, end))
                        return true;
                }
        return false;
    }

    /// The runs of one point in each part, as f(first, end, cell's first, cell's end) over the
    /// filed entries.
    template <class F> void forPoints(const F& f)
    {
        forRuns(
            threads, filed.get(), partStart, [](const CornerEntry& a, const CornerEntry& b) { return a.key == b.key; },
            [&](std::uint32_t c, std::uint32_t d) {
                for (std::uint32_t i = c; i < d;) {
                    std::uint32_t j = i + 1;
                    while (j < d && filed[j].samePoint(filed[i]))
                        ++j;
                    f(i, j, c, d);
                    i = j;
                }
            });
    }

    /// Isolated points: no corner of other coordinates within the tolerance on every axis, as the
    /// search tests it. The cells that such a corner may lie in are taken with room to spare; the
    /// corner's own cell is the run of entries around it. The per-corner and per-triangle lists
    /// are not filled first: a pass on the cores writes each of their items before any is read,
    /// so their pages come from the system on the threads that fill them.
    void findIsolated()
    {
        isolated = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        forPoints([&](std::uint32_t i, std::uint32_t j, std::uint32_t c, std::uint32_t d) {
            const std::uint8_t alone = hasNeighbour(filed[i], &filed[c], &filed[c] + (d - c)) ? 0 : 1;
            for (std::uint32_t k = i; k < j; ++k)
                isolated[filed[k].corner] = alone;
        });
    }

    /// Triangles of isolated corners alone face as their own corners say.
    void faceIsolatedTriangles()
    {
        facing.resize(triangles);
        mixed = std::make_unique_for_overwrite<std::uint8_t[]>(triangles);
        source = std::make_unique_for_overwrite<std::int32_t[]>(n);
        forPieces(threads, triangles, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
            for (std::uint32_t t = b; t < e; ++t) {
                source[3 * t] = source[3 * t + 1] = source[3 * t + 2] = -1;
                mixed[t] = !isolated[3 * t] || !isolated[3 * t + 1] || !isolated[3 * t + 2] ? 1 : 0;
                if (mixed[t])
                    continue;
                const double p[3][3] = {{at(3 * t)[0], at(3 * t)[1], at(3 * t)[2]},
                                        {at(3 * t + 1)[0], at(3 * t + 1)[1], at(3 * t + 1)[2]},
                                        {at(3 * t + 2)[0], at(3 * t + 2)[1], at(3 * t + 2)[2]}};
                double normal[3];
                facing[t].facing = iofshape::triangleFacing(p, owner.m_dFlatTol, normal, facing[t].down);
            }
        });
    }

    std::uint32_t searchedMakerOf(const IofVertex* v) const
    {
        return searchedMaker[static_cast<std::size_t>(v - searched.data())];
    }

    /// The triangles with a corner of a point that has neighbours, one by one in order: their
    /// corners search the vertices of such points as the one-by-one reading searches all.
    void searchMixedTriangles()
    {
        {
            std::size_t open = 0;
            for (std::uint32_t k = 0; k < n; ++k)
                open += isolated[k] ? 0U : 1U;
            searched.reserve(open);
            searchedMaker.reserve(open);
        }
        for (std::uint32_t t = 0; t < triangles; ++t) {
            if (!mixed[t])
                continue;
            double p[3][3];
            IofVertex* found[3] = {nullptr, nullptr, nullptr};
            int primary[3] = {-1, -1, -1};
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t k = 3 * t + static_cast<std::uint32_t>(i);
                const double* c = at(k);
                if (!isolated[k]) {
                    primary[i] = owner.PrimaryBucket(c);
                    found[i] = owner.FindVertexKeyed(c, primary[i]);
                }
                p[i][0] = found[i] ? found[i]->x : c[0];
                p[i][1] = found[i] ? found[i]->y : c[1];
                p[i][2] = found[i] ? found[i]->z : c[2];
            }
            double normal[3];
            facing[t].facing = iofshape::triangleFacing(p, owner.m_dFlatTol, normal, facing[t].down);
            if (facing[t].facing != Facing::Up)
                continue;
            for (const int i : kSlotOrder[facing[t].down ? 1 : 0]) {
                const std::uint32_t k = 3 * t + static_cast<std::uint32_t>(i);
                if (isolated[k])
                    continue;
                if (found[i]) {
                    source[k] = static_cast<std::int32_t>(searchedMakerOf(found[i]));
                    continue;
                }
                IofVertex& v = searched.emplace_back();
                v.x = p[i][0];
                v.y = p[i][1];
                v.z = p[i][2];
                searchedMaker.push_back(k);
                owner.RegisterKeyed(&v, p[i], primary[i]);
                source[k] = static_cast<std::int32_t>(k);
            }
        }
    }

    /// An isolated point's vertex is made by its first corner in a face.
    void makeIsolatedVertices()
    {
        forPoints([&](std::uint32_t i, std::uint32_t j, std::uint32_t, std::uint32_t) {
            const std::uint32_t first = filed[i].corner;
            if (!isolated[first])
                return;
            std::int32_t maker = -2 - static_cast<std::int32_t>(first);
            for (std::uint32_t k = i; k < j; ++k)
                if (facing[filed[k].corner / 3].facing == Facing::Up) {
                    maker = static_cast<std::int32_t>(filed[k].corner);
                    break;
                }
            for (std::uint32_t k = i; k < j; ++k)
                source[filed[k].corner] = maker;
        });
        filed.reset();
    }

    /// Faces in the triangles' order, vertices in the order their faces make them: each piece's
    /// count and first number, and the blocks for them all.
    void countPieces()
    {
        pieces = pieceCount(triangles);
        std::vector<std::uint32_t> faceCounts(pieces, 0);
        vertexCounts.assign(pieces, 0);
        forPieces(threads, triangles, [&](std::uint32_t b, std::uint32_t e, std::uint32_t piece) {
            for (std::uint32_t t = b; t < e; ++t) {
                if (facing[t].facing != Facing::Up)
                    continue;
                ++faceCounts[piece];
                for (std::uint32_t k = 3 * t; k < 3 * t + 3; ++k)
                    vertexCounts[piece] += source[k] == static_cast<std::int32_t>(k) ? 1U : 0U;
            }
        });
        faceStart = pieceStarts(faceCounts);
        vertexStart = pieceStarts(vertexCounts);
        faceBlocks = makeBlocks<IofFaceBlock>(threads, faceStart.back());
        vertexBlocks = makeBlocks<IofVertexBlock>(threads, vertexStart.back());
    }

    /// Each piece's vertices, and the box around them.
    void writeVertices()
    {
        // Written for every corner that makes a vertex, the only ones read.
        vertexNumber = std::make_unique_for_overwrite<std::uint32_t[]>(n);
        pieceBox.assign(pieces, {0, 0, 0, 0, 0, 0});
        forPieces(threads, triangles, [&](std::uint32_t b, std::uint32_t e, std::uint32_t piece) {
            std::uint32_t next = vertexStart[piece];
            std::array<float, 6>& box = pieceBox[piece];
            for (std::uint32_t t = b; t < e; ++t) {
                if (facing[t].facing != Facing::Up)
                    continue;
                for (const int i : kSlotOrder[facing[t].down ? 1 : 0]) {
                    const std::uint32_t k = 3 * t + static_cast<std::uint32_t>(i);
                    if (source[k] != static_cast<std::int32_t>(k))
                        continue;
                    const double* c = at(k);
                    IofVertex* v = item(vertexBlocks, next);
                    v->x = c[0];
                    v->y = c[1];
                    v->z = c[2];
                    for (int a = 0; a < 3; ++a) {
                        const auto lo = static_cast<float>(c[a] - iofshape::kBoxGrowth);
                        const auto hi = static_cast<float>(c[a] + iofshape::kBoxGrowth);
                        const bool first = next == vertexStart[piece];
                        box[a] = first ? lo : std::min(box[a], lo);
                        box[a + 3] = first ? hi : std::max(box[a + 3], hi);
                    }
                    vertexNumber[k] = next++;
                }
            }
        });
    }

    /// Each piece's faces on their vertices.
    void writeFaces()
    {
        forPieces(threads, triangles, [&](std::uint32_t b, std::uint32_t e, std::uint32_t piece) {
            std::uint32_t next = faceStart[piece];
            for (std::uint32_t t = b; t < e; ++t) {
                if (facing[t].facing != Facing::Up)
                    continue;
                double p[3][3];
                IofVertex* vs[3];
                for (int i = 0; i < 3; ++i) {
                    const auto maker = static_cast<std::uint32_t>(source[3 * t + static_cast<std::uint32_t>(i)]);
                    std::copy(at(maker), at(maker) + 3, p[i]);
                    vs[i] = item(vertexBlocks, vertexNumber[maker]);
                }
                double normal[3];
                bool down = false;
                (void)iofshape::triangleFacing(p, owner.m_dFlatTol, normal, down);
                if (down) {
                    std::swap(p[1], p[2]);
                    std::swap(vs[1], vs[2]);
                }
                iofshape::setFace(item(faceBlocks, next++), normal, p, vs);
            }
        });
    }

    /// The mesh's box, counts and lists from the pieces'.
    void setMeshLists(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock) const
    {
        for (std::uint32_t piece = 0; piece < pieces; ++piece) {
            if (vertexCounts[piece] == 0)
                continue;
            const bool first = vertexStart[piece] == 0;
            for (int a = 0; a < 3; ++a) {
                mesh->box[a] = first ? pieceBox[piece][a] : std::min(mesh->box[a], pieceBox[piece][a]);
                mesh->box[a + 3] = first ? pieceBox[piece][a + 3] : std::max(mesh->box[a + 3], pieceBox[piece][a + 3]);
            }
        }
        mesh->faceCount = static_cast<int>(faceStart.back());
        mesh->vertexCount = static_cast<int>(vertexStart.back());
        mesh->firstFace = faceBlocks.empty() ? nullptr : faceBlocks.front();
        mesh->firstVertex = vertexBlocks.empty() ? nullptr : vertexBlocks.front();
        fblock = faceBlocks.empty() ? nullptr : faceBlocks.back();
        vblock = vertexBlocks.empty() ? nullptr : vertexBlocks.back();
    }

    /// The upright triangles' corners after every face, as ResolveUpright gives them; the lists
    /// sized once for all of them.
    void addUprightTriangles(IofMesh* mesh)
    {
        std::size_t uprights = 0;
        for (std::uint32_t t = 0; t < triangles; ++t)
            uprights += facing[t].facing == Facing::Upright ? 1 : 0;
        owner.m_uprightTriangles.reserve(owner.m_uprightTriangles.size() + uprights);
        std::unordered_map<std::int32_t, UprightCorner*> isolatedCorner;
        isolatedCorner.reserve(3 * uprights);
        std::unordered_map<const IofVertex*, UprightCorner*> cornerOf;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            if (facing[t].facing != Facing::Upright)
                continue;
            UprightTriangle u{mesh, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t k = 3 * t + static_cast<std::uint32_t>(i);
                const double* c = at(k);
                if (isolated[k]) {
                    if (source[k] >= 0) {
                        u.vertex[i] = item(vertexBlocks, vertexNumber[static_cast<std::uint32_t>(source[k])]);
                        continue;
                    }
                    UprightCorner*& corner = isolatedCorner[source[k]];
                    if (!corner)
                        corner = owner.NewUprightCorner(c, -1);
                    u.corner[i] = corner;
                    u.vertex[i] = &corner->vertex;
                    continue;
                }
                const int primary = owner.PrimaryBucket(c);
                if (IofVertex* v = owner.FindVertexKeyed(c, primary)) {
                    if (v >= searched.data() && v < searched.data() + searched.size()) {
                        u.vertex[i] = item(vertexBlocks, vertexNumber[searchedMakerOf(v)]);
                    } else {
                        u.vertex[i] = v;
                        u.corner[i] = cornerOf.at(v);
                    }
                    continue;
                }
                UprightCorner* corner = owner.NewUprightCorner(c, primary);
                cornerOf.emplace(&corner->vertex, corner);
                u.corner[i] = corner;
                u.vertex[i] = &corner->vertex;
            }
            if (u.vertex[0] != u.vertex[1] && u.vertex[1] != u.vertex[2] && u.vertex[0] != u.vertex[2])
                owner.m_uprightTriangles.push_back(u);
        }
    }

    IofTargetShape& owner;
    const std::span<const double> corners;
    const std::uint32_t triangles;
    const int threads;
    /// The corners.
    const std::uint32_t n;
    const double tol;
    /// Cells so much wider than the tolerance that nearly every point's neighbours share its cell.
    const double cell;
    std::unique_ptr<CornerEntry[]> filed;
    std::vector<std::uint32_t> partStart;
    std::unique_ptr<std::uint8_t[]> isolated;
    std::vector<TriangleFacing> facing;
    std::unique_ptr<std::uint8_t[]> mixed;
    /// `source[k]`: the corner whose vertex corner k takes (k itself where it makes one), -1
    /// where none is made; -2 - g for an isolated corner whose point no face has (g its first
    /// corner).
    std::unique_ptr<std::int32_t[]> source;
    /// The vertices of points with neighbours as the search made them, and the corner that made
    /// each.
    std::vector<IofVertex> searched;
    std::vector<std::uint32_t> searchedMaker;
    std::uint32_t pieces = 0;
    std::vector<std::uint32_t> vertexCounts, faceStart, vertexStart;
    std::vector<IofFaceBlock*> faceBlocks;
    std::vector<IofVertexBlock*> vertexBlocks;
    std::unique_ptr<std::uint32_t[]> vertexNumber;
    std::vector<std::array<float, 6>> pieceBox;
};

bool IofTargetShape::AddTrianglesOnCores(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                                         std::span<const double> corners, int threads)
{
    const std::size_t cornerCount = corners.size() / 3;
    const auto triangles = static_cast<std::uint32_t>(cornerCount / 3);
    if (threads <= 1 || triangles < static_cast<std::uint32_t>(kMinTriangles) || cornerCount > 0x7fffffffU ||
        !(m_dPointTol >= kLeastPointTolMm && m_dPointTol <= kMostPointTolMm) || mesh->firstFace || mesh->firstVertex ||
        !m_pendingUpright.empty() || !m_bVertexTable)
        return false;
    TrianglesOnCores merge(*this, corners, triangles, threads);
    merge.run(mesh, vblock, fblock);
    // The table's vertices of points with neighbours were stand-ins: nothing may find them now.
    FreeVertexTable();
    m_bVertexTable = true;
    return true;
}

bool IofTargetShape::BuildEdgesOnCores(IofMesh* mesh, IofEdgeBlock*& block, int threads)
{
    if (threads <= 1 || mesh->faceCount < kMinTriangles || mesh->firstEdge || mesh->edgeCount != 0)
        return false;
    std::vector<IofFaceBlock*> faceBlocks;
    for (IofFaceBlock* b = mesh->firstFace; b; b = b->next)
        faceBlocks.push_back(b);
    std::vector<IofVertexBlock*> vertexBlocks;
    for (IofVertexBlock* b = mesh->firstVertex; b; b = b->next)
        vertexBlocks.push_back(b);
    // The vertices' numbers stand in their edge counts until the edges are counted.
    IofParallelFor(threads, static_cast<int>(vertexBlocks.size()), 4, [&](int b, int e) {
        for (int k = b; k < e; ++k)
            for (int i = 0; i < vertexBlocks[static_cast<std::size_t>(k)]->count; ++i)
                vertexBlocks[static_cast<std::size_t>(k)]->items[i].edgeCount =
                    static_cast<unsigned>(k * kIofBlockSize + i);
    });
    const auto faceAt = [&](std::uint32_t f) { return item(faceBlocks, f); };
    const auto faces = static_cast<std::uint32_t>(mesh->faceCount);
    const std::uint32_t sides = 3 * faces;
    // The sides' first ends by number, in the faces' order.
    // It and the sides' roles and edge numbers below are written whole on the cores before they
    // are read, so they are not filled first.
    const auto corner = std::make_unique_for_overwrite<std::uint32_t[]>(sides);
    forPieces(threads, faces, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
        for (std::uint32_t f = b; f < e; ++f)
            for (std::uint32_t i = 0; i < 3; ++i)
                corner[3 * f + i] = faceAt(f)->vertex[i]->edgeCount;
    });
    const auto entryOf = [&](std::uint32_t s) {
        const std::uint64_t a = corner[s];
        const std::uint64_t b = corner[s % 3 == 2 ? s - 2 : s + 1];
        const std::uint64_t pair = std::min(a, b) << 32 | std::max(a, b);
        return SideEntry{iofshape::mix64(pair), pair, s};
    };
    const auto ends = [&](std::uint32_t s) {
        const IofFace* f = faceAt(s / 3);
        return std::pair{f->vertex[s % 3], f->vertex[(s % 3 + 1) % 3]};
    };
    std::unique_ptr<SideEntry[]> filed;
    std::vector<std::uint32_t> partStart;
    fileInParts(threads, sides, entryOf, filed, partStart);

    // An edge is made by the first side that meets its pair; its number counts those before.
    // `role`: 1 the side makes its edge, 2 it meets the edge of one side before it, 3 it makes an
    // edge of three or more sides and 4 meets one: their sides take them in order at once.
    const auto role = std::make_unique_for_overwrite<std::uint8_t[]>(sides);
    const auto forPairs = [&](const auto& f) {
        forRuns(
            threads, filed.get(), partStart, [](const SideEntry& a, const SideEntry& b) { return a.pair == b.pair; },
            f);
    };
    forPairs([&](std::uint32_t i, std::uint32_t j) {
        role[filed[i].side] = j - i > 2 ? 3 : 1;
        for (std::uint32_t k = i + 1; k < j; ++k)
            role[filed[k].side] = j - i > 2 ? 4 : 2;
    });
    const std::uint32_t pieces = pieceCount(sides);
    std::vector<std::uint32_t> edgeCounts(pieces, 0);
    const auto makes = [&role](std::uint32_t s) { return role[s] == 1 || role[s] == 3; };
    forPieces(threads, sides, [&](std::uint32_t b, std::uint32_t e, std::uint32_t piece) {
        for (std::uint32_t s = b; s < e; ++s)
            edgeCounts[piece] += makes(s) ? 1U : 0U;
    });
    const std::vector<std::uint32_t> edgeStart = pieceStarts(edgeCounts);
    const auto edgeNumber = std::make_unique_for_overwrite<std::uint32_t[]>(sides);
    forPieces(threads, sides, [&](std::uint32_t b, std::uint32_t e, std::uint32_t piece) {
        std::uint32_t next = edgeStart[piece];
        for (std::uint32_t s = b; s < e; ++s)
            if (makes(s))
                edgeNumber[s] = next++;
    });
    const std::uint32_t edges = edgeStart.back();
    const std::vector<IofEdgeBlock*> edgeBlocks = makeBlocks<IofEdgeBlock>(threads, edges);
    // Every side learns its edge's number; the edges of three or more sides take theirs in order.
    forPairs([&](std::uint32_t i, std::uint32_t j) {
        const std::uint32_t number = edgeNumber[filed[i].side];
        for (std::uint32_t k = i + 1; k < j; ++k)
            edgeNumber[filed[k].side] = number;
        if (j - i <= 2)
            return;
        IofEdge* edge = item(edgeBlocks, number);
        for (std::uint32_t k = i; k < j; ++k) {
            const std::uint32_t s = filed[k].side;
            IofFace* f = faceAt(s / 3);
            const auto [a, b] = ends(s);
            if (k == i)
                iofshape::setEdge(edge, a, b, f);
            else
                (void)iofshape::joinEdge(edge, a, f);
            f->edge[s % 3] = edge;
        }
    });
    filed.reset();
    // The other edges in the faces' order: made by their first sides, then met by their second.
    for (const std::uint8_t pass : {std::uint8_t{1}, std::uint8_t{2}})
        forPieces(threads, sides, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
            for (std::uint32_t s = b; s < e; ++s) {
                if (role[s] != pass)
                    continue;
                IofEdge* edge = item(edgeBlocks, edgeNumber[s]);
                IofFace* f = faceAt(s / 3);
                const auto [a, v] = ends(s);
                if (pass == 1)
                    iofshape::setEdge(edge, a, v, f);
                else
                    (void)iofshape::joinEdge(edge, a, f);
                f->edge[s % 3] = edge;
            }
        });

    // Each vertex's list holds its edges newest first.
    const std::uint32_t vertices = static_cast<std::uint32_t>(mesh->vertexCount);
    std::vector<std::uint32_t> listStart(static_cast<std::size_t>(vertices) + 1, 0);
    std::vector<std::uint32_t> listFill(vertices, 0);
    const auto numberOf = [](const IofVertex* v) { return v->edgeCount; };
    forPieces(threads, edges, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
        for (std::uint32_t k = b; k < e; ++k) {
            const IofEdge* edge = item(edgeBlocks, k);
            for (const IofVertex* v : {edge->vertex1, edge->vertex2})
                std::atomic_ref<std::uint32_t>(listFill[numberOf(v)]).fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (std::uint32_t v = 0; v < vertices; ++v)
        listStart[v + 1] = listStart[v] + listFill[v];
    std::fill(listFill.begin(), listFill.end(), 0);
    auto nodes = std::make_unique_for_overwrite<IofEdgeNode[]>(2 * static_cast<std::size_t>(edges));
    std::unique_ptr<std::uint32_t[]> listed =
        std::make_unique_for_overwrite<std::uint32_t[]>(2 * static_cast<std::size_t>(edges));
    forPieces(threads, edges, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
        for (std::uint32_t k = b; k < e; ++k) {
            const IofEdge* edge = item(edgeBlocks, k);
            for (const IofVertex* v : {edge->vertex1, edge->vertex2}) {
                const std::uint32_t at =
                    std::atomic_ref<std::uint32_t>(listFill[numberOf(v)]).fetch_add(1, std::memory_order_relaxed);
                listed[listStart[numberOf(v)] + at] = k;
            }
        }
    });
    IofParallelFor(threads, static_cast<int>(vertexBlocks.size()), 4, [&](int b, int e) {
        for (int k = b; k < e; ++k)
            for (int i = 0; i < vertexBlocks[static_cast<std::size_t>(k)]->count; ++i) {
                IofVertex& v = vertexBlocks[static_cast<std::size_t>(k)]->items[i];
                const std::uint32_t first = listStart[v.edgeCount];
                const std::uint32_t last = listStart[v.edgeCount + 1];
                std::sort(&listed[first], &listed[last], std::greater<>());
                for (std::uint32_t m = first; m < last; ++m)
                    nodes[m] = {item(edgeBlocks, listed[m]), m + 1 < last ? &nodes[m + 1] : nullptr};
                v.edges = first < last ? &nodes[first] : nullptr;
                v.edgeCount = last - first;
            }
    });
    m_edgeNodeArrays.push_back(std::move(nodes));
    // Edges that later sides may look for through the table: every edge of a vertex whose list
    // is past the length walked.
    for (IofVertexBlock* b : vertexBlocks)
        for (int i = 0; i < b->count; ++i)
            if (b->items[i].edgeCount > iofshape::kEdgeScanLimit)
                for (const IofEdgeNode* node = b->items[i].edges; node; node = node->next)
                    TableEdge(node->edge);
    mesh->firstEdge = edgeBlocks.empty() ? nullptr : edgeBlocks.front();
    mesh->edgeCount = static_cast<int>(edges);
    block = edgeBlocks.empty() ? nullptr : edgeBlocks.back();
    return true;
}

bool IofTargetShape::LooseSidesOnCores(const IofMesh* mesh, int threads, std::vector<std::uint32_t>& makers) const
{
    const auto triangles = static_cast<std::uint32_t>(m_uprightTriangles.size());
    if (threads <= 1 || triangles < static_cast<std::uint32_t>(kMinTriangles) / 4)
        return false;
    // Each side: 1 it may hold the tool, 2 its triangle also lies over it.
    const std::uint32_t sides = 3 * triangles;
    std::vector<std::uint8_t> kind(sides, 0);
    forPieces(threads, sides, [&](std::uint32_t b, std::uint32_t e, std::uint32_t) {
        for (std::uint32_t s = b; s < e; ++s) {
            const UprightTriangle& t = m_uprightTriangles[s / 3];
            const int i = static_cast<int>(s % 3);
            if (t.mesh == mesh && LooseSideCandidate(t.vertex[i], t.vertex[(i + 1) % 3]))
                kind[s] = LooseSideCovered(t, i) ? 3 : 1;
        }
    });
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t s = 0; s < sides; ++s)
        if (kind[s])
            candidates.push_back(s);
    const auto entryOf = [&](std::uint32_t c) {
        const std::uint32_t s = candidates[c];
        const UprightTriangle& t = m_uprightTriangles[s / 3];
        const auto a = reinterpret_cast<std::uintptr_t>(t.vertex[s % 3]);
        const auto b = reinterpret_cast<std::uintptr_t>(t.vertex[(s % 3 + 1) % 3]);
        const std::uintptr_t lo = std::min(a, b);
        const std::uintptr_t hi = std::max(a, b);
        return LooseEntry{iofshape::mix64(iofshape::mix64(lo) ^ hi), lo, hi, s};
    };
    std::unique_ptr<LooseEntry[]> filed;
    std::vector<std::uint32_t> partStart;
    fileInParts(threads, static_cast<std::uint32_t>(candidates.size()), entryOf, filed, partStart);
    // A side is made by the first side of its ends where no triangle of them lies over them.
    std::vector<std::uint8_t> makes(sides, 0);
    forRuns(
        threads, filed.get(), partStart,
        [](const LooseEntry& a, const LooseEntry& b) { return a.low == b.low && a.high == b.high; },
        [&](std::uint32_t i, std::uint32_t j) {
            for (std::uint32_t k = i; k < j; ++k)
                if (kind[filed[k].side] & 2)
                    return;
            makes[filed[i].side] = 1;
        });
    for (std::uint32_t s = 0; s < sides; ++s)
        if (makes[s])
            makers.push_back(s);
    return true;
}
