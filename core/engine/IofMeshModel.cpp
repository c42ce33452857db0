#include "core/engine/IofMeshModel.h"

#include "core/engine/IofParallel.h"
#include "core/engine/IofZmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

/// The faces a run of the filing into bands takes, at least and at most.
constexpr std::size_t kLeastFacesARun = 1024;
constexpr std::size_t kMostFacesARun = 16384;

} // namespace

std::int64_t IofMeshBlock::Estimate() const
{
    const std::int64_t f = static_cast<std::int64_t>(faces.size());
    const std::int64_t v = static_cast<std::int64_t>(vertices.size());
    const std::int64_t r = static_cast<std::int64_t>(edgeRefs.size());
    const std::int64_t p = static_cast<std::int64_t>(faceRefs.size());
    const std::int64_t b = static_cast<std::int64_t>(boxes.size());
    const std::int64_t e = static_cast<std::int64_t>(edges.size());
    const std::int64_t c = static_cast<std::int64_t>(cellsX) * cellsY;
    const std::int64_t n = static_cast<std::int64_t>(bands.size());
    const std::int64_t x = 13334 * (f / 10000 + v / 10000) + 3334 * (r / 10000 + p / 10000) + c;
    std::int64_t estimate = 880048 + 4 * (3 * x + n + 60002 * (b / 10000 + e / 10000));
    for (const auto& band : bands)
        estimate += 408 * (static_cast<std::int64_t>(band.size()) / 100) + 408;
    return estimate;
}

int IofMeshModel::Initialize(int blocksX, int blocksY, int segmentCount, int levelCount, IofZmap* zmap,
                             IofContactPoint* contact, int toolKind, double toolDiameter, double cornerRadius)
{
    if (blocksX <= 0 || blocksY <= 0) {
        m_log << "### IofMeshModel::Initialize : BlockCount error\n";
        return -1;
    }
    if (segmentCount <= 0) {
        m_log << "### IofMeshModel::Initialize : SegmentCount error\n";
        return -2;
    }
    if (segmentCount % 2 != 0) {
        m_log << "### IofMeshModel::Initialize : SegmentCount error(2)\n";
        return -3;
    }
    if (levelCount <= 0 || levelCount > kMaxLevels) {
        m_log << "### IofMeshModel::Initialize : LevelCount error\n";
        return -4;
    }
    m_nBlockX = blocksX;
    m_nBlockY = blocksY;
    m_offsets.assign(static_cast<std::size_t>(blocksX) * blocksY, 0);
    m_pActive.reset();
    m_rowBorderHeights.assign(static_cast<std::size_t>(blocksY - 1) * blocksX, {});
    m_colBorderHeights.assign(static_cast<std::size_t>(blocksX - 1) * blocksY, {});
    m_rowBorderPoints.clear();
    m_rowBorderPoints.resize(static_cast<std::size_t>(blocksY - 1) * blocksX);
    m_colBorderPoints.clear();
    m_colBorderPoints.resize(static_cast<std::size_t>(blocksX - 1) * blocksY);
    m_pZmap = zmap;
    m_pContact = contact;
    const double p = zmap ? zmap->m_dPitch : 0.0;
    const double fractions[9] = {p, 2 * p, 4 * p, p / 2, p / 3, p / 4, p / 5, p / 10, p / 20};
    std::copy(fractions, fractions + 9, m_dPitch);
    m_nDotX = zmap ? zmap->m_nDotX : 0;
    m_nDotY = zmap ? zmap->m_nDotY : 0;
    m_nLevelCount = levelCount;
    int cells = segmentCount;
    for (int k = 0; k < levelCount; ++k) {
        m_levelCells[k] = cells;
        m_levelSize[k] = cells * p;
        cells /= 2;
    }
    m_nToolKind = toolKind;
    m_dToolDiameter = toolDiameter;
    m_dCornerRadius = cornerRadius;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Elements of the active block.

IofMeshIndex IofMeshModel::NewFace()
{
    return NewFace(*m_pActive);
}

IofMeshIndex IofMeshModel::NewFace(IofMeshBlock& b)
{
    IofMeshFace f;
    b.boxes.emplace_back();
    f.box = static_cast<IofMeshIndex>(b.boxes.size() - 1);
    b.faces.push_back(f);
    return static_cast<IofMeshIndex>(b.faces.size() - 1);
}

IofMeshIndex IofMeshModel::NewFaceBox()
{
    m_pActive->boxes.emplace_back();
    return static_cast<IofMeshIndex>(m_pActive->boxes.size() - 1);
}

IofMeshIndex IofMeshModel::AllocEdgeRefs(int n)
{
    return AllocEdgeRefs(*m_pActive, n);
}

IofMeshIndex IofMeshModel::AllocEdgeRefs(IofMeshBlock& b, int n)
{
    auto& refs = b.edgeRefs;
    const auto start = static_cast<IofMeshIndex>(refs.size());
    refs.resize(refs.size() + static_cast<std::size_t>(n), kIofNone);
    return start;
}

IofMeshIndex IofMeshModel::NewEdge(IofMeshIndex start, IofMeshIndex end)
{
    return NewEdge(*m_pActive, start, end);
}

IofMeshIndex IofMeshModel::NewEdge(IofMeshBlock& b, IofMeshIndex start, IofMeshIndex end)
{
    IofMeshEdge e;
    e.start = start;
    e.end = end;
    b.edges.push_back(e);
    return static_cast<IofMeshIndex>(b.edges.size() - 1);
}

IofMeshIndex IofMeshModel::NewVertex(int col, int row)
{
    return NewVertex(*m_pActive, col, row);
}

IofMeshIndex IofMeshModel::NewVertex(IofMeshBlock& b, int col, int row)
{
    IofMeshVertex v;
    v.col = static_cast<std::int16_t>(col);
    v.row = static_cast<std::int16_t>(row);
    b.vertices.push_back(v);
    return static_cast<IofMeshIndex>(b.vertices.size() - 1);
}

void IofMeshModel::AppendFaceRef(IofMeshIndex face)
{
    m_pActive->faceRefs.push_back(face);
}

void IofMeshModel::AddFaceToBands(IofMeshIndex face)
{
    IofMeshBlock& b = *m_pActive;
    const IofMeshBox& box = b.boxes[b.faces[face].box];
    const double top = b.box[5];
    const double h = b.bandHeight;
    const int first = std::max(0, static_cast<int>((top - box.v[5]) / h));
    const int last = std::min(b.bandCount - 1, static_cast<int>((top - box.v[2]) / h));
    for (int k = first; k <= last; ++k)
        b.bands[static_cast<std::size_t>(k)].push_back(face);
}

void IofMeshModel::AddFacesToBands(bool widenBoxes)
{
    // Runs of faces count their faces of each band (each face's box first widened over its
    // edges' heights where asked); the counts of the runs before one give where its faces go in
    // each band, and the runs then write them there, so each band lists its faces in face
    // order. The runs are a few a thread: a block's faces are some ten thousands.
    IofMeshBlock& b = *m_pActive;
    const std::size_t faces = b.faces.size();
    const auto threads = static_cast<std::size_t>(IofThreadCount(m_nThreads, std::numeric_limits<int>::max()));
    const std::size_t run = std::clamp<std::size_t>(faces / (4 * threads) + 1, kLeastFacesARun, kMostFacesARun);
    const int runs = static_cast<int>((faces + run - 1) / run);
    const auto bandCount = static_cast<std::size_t>(b.bandCount);
    const double top = b.box[5];
    const double h = b.bandHeight;
    const auto bandsOf = [&](const IofMeshBox& box) {
        return std::pair{std::max(0, static_cast<int>((top - box.v[5]) / h)),
                         std::min(b.bandCount - 1, static_cast<int>((top - box.v[2]) / h))};
    };
    const auto facesOf = [&](int r) {
        return std::pair{static_cast<std::size_t>(r) * run, std::min(faces, (static_cast<std::size_t>(r) + 1) * run)};
    };
    // at[r * bands + k]: run r's count in band k, then where its faces go there.
    std::vector<std::size_t> at(static_cast<std::size_t>(runs) * bandCount, 0);
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            std::size_t* const counts = &at[static_cast<std::size_t>(r) * bandCount];
            const auto [f0, f1] = facesOf(r);
            for (std::size_t fi = f0; fi < f1; ++fi) {
                const IofMeshFace& f = b.faces[fi];
                IofMeshBox& box = b.boxes[f.box];
                if (widenBoxes)
                    for (int i = 0; i < f.edgeCount; ++i) {
                        const IofMeshEdge& e = b.edges[b.edgeRefs[f.ring + i]];
                        const float z1 = b.vertices[e.start].z;
                        const float z2 = b.vertices[e.end].z;
                        box.v[2] = std::min(box.v[2], static_cast<float>(std::min(z1, z2) - IofMeshBox::kMarginMm));
                        box.v[5] = std::max(box.v[5], static_cast<float>(std::max(z1, z2) + IofMeshBox::kMarginMm));
                    }
                const auto [first, last] = bandsOf(box);
                for (int k = first; k <= last; ++k)
                    ++counts[k];
            }
        }
    });
    IofParallelFor(IofThreadCount(m_nThreads, b.bandCount), b.bandCount, 1, [&](int k0, int k1) {
        for (auto k = static_cast<std::size_t>(k0); k < static_cast<std::size_t>(k1); ++k) {
            std::size_t size = 0;
            for (std::size_t r = 0; r < static_cast<std::size_t>(runs); ++r)
                size += std::exchange(at[r * bandCount + k], size);
            b.bands[k].resize(size);
        }
    });
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            std::size_t* const next = &at[static_cast<std::size_t>(r) * bandCount];
            const auto [f0, f1] = facesOf(r);
            for (std::size_t fi = f0; fi < f1; ++fi) {
                const auto [first, last] = bandsOf(b.boxes[b.faces[fi].box]);
                for (int k = first; k <= last; ++k)
                    b.bands[static_cast<std::size_t>(k)][next[k]++] = static_cast<IofMeshIndex>(fi);
            }
        }
    });
}

double IofMeshModel::GetVertexZ(const IofMeshVertex& v) const
{
    const IofMeshBlock& b = *m_pActive;
    const int c = v.col;
    const int r = v.row;
    if (c == kIofNoLine || r == kIofNoLine)
        return v.z;
    const int w = m_nDotX;
    const int h = m_nDotY;
    if (c >= 0 && c < w && r >= 0 && r < h) {
        if (b.heights)
            return b.heights[static_cast<std::size_t>(r) * w + c];
    } else if ((c < 0 || c >= w) && r >= 0 && r < h) {
        if (b.rowBorders)
            return b.rowBorders[2 * static_cast<std::size_t>(r) + (c < 0 ? 0 : 1)];
    } else if ((r < 0 || r >= h) && c >= 0 && c < w) {
        if (b.colBorders)
            return b.colBorders[2 * static_cast<std::size_t>(c) + (r < 0 ? 0 : 1)];
    }
    return v.z;
}

IofPoint3d IofMeshModel::GetVertexPoint(const IofMeshVertex& v) const
{
    const IofMeshBlock& b = *m_pActive;
    const double p = m_dPitch[0];
    return {v.col != kIofNoLine ? b.box[0] + v.col * p : static_cast<double>(v.free),
            v.row != kIofNoLine ? b.box[1] + v.row * p : static_cast<double>(v.free), GetVertexZ(v)};
}

IofPoint3d IofMeshModel::DotPoint(int col, int row) const
{
    IofMeshVertex v;
    v.col = static_cast<std::int16_t>(col);
    v.row = static_cast<std::int16_t>(row);
    return GetVertexPoint(v);
}

void IofMeshModel::GetFacePoints(IofMeshIndex face, std::vector<IofPoint3d>& points) const
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshFace& f = b.faces[face];
    points.clear();
    for (int i = 0; i < f.edgeCount; ++i) {
        const IofMeshIndex ei = b.edgeRefs[f.ring + i];
        if (ei == kIofNone)
            continue;
        const IofMeshEdge& e = b.edges[ei];
        points.push_back(GetVertexPoint(b.vertices[e.left == face ? e.start : e.end]));
    }
}

void IofMeshModel::ClearMarks()
{
    if (!m_pActive)
        return;
    IofMeshBlock& b = *m_pActive;
    // Some fifty runs over a large block's edges, a few for every core.
    constexpr std::size_t kRun = 16384;
    const std::size_t longest = std::max({b.faces.size(), b.edges.size(), b.vertices.size()});
    const int runs = static_cast<int>((longest + kRun - 1) / kRun);
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        const std::size_t k0 = static_cast<std::size_t>(r0) * kRun, k1 = static_cast<std::size_t>(r1) * kRun;
        for (std::size_t k = k0; k < std::min(k1, b.faces.size()); ++k)
            b.faces[k].mark = 0;
        for (std::size_t k = k0; k < std::min(k1, b.edges.size()); ++k)
            b.edges[k].pieces = 0;
        for (std::size_t k = k0; k < std::min(k1, b.vertices.size()); ++k)
            b.vertices[k].scratch = 0;
    });
}

int IofMeshModel::UpdateMesh()
{
    IofMeshBlock& b = *m_pActive;
    // Each step works runs of faces or edges on all cores: the runs first count what they keep,
    // the counts of the runs before one give where its elements go, and the runs then place
    // them, so the lists come out in the order one pass makes them. A large block's faces make
    // some eighty runs, enough for every core to end with the others.
    constexpr std::size_t kRun = 2048;
    const auto runsOf = [](std::size_t n) { return static_cast<int>((n + kRun - 1) / kRun); };
    // share(n, work, ...) in one call: steps given together do not depend on each other, and
    // piece r works run r of each.
    const auto share = [&](auto&&... steps) {
        static_assert(sizeof...(steps) % 2 == 0);
        int runs = 0;
        const auto each = [](auto&& visit, auto&&... pairs) {
            const auto pairwise = [&](auto& self, auto&& n, auto&& work, auto&&... rest) -> void {
                visit(static_cast<std::size_t>(n), work);
                if constexpr (sizeof...(rest) > 0)
                    self(self, rest...);
            };
            pairwise(pairwise, pairs...);
        };
        each([&](std::size_t n, auto&&) { runs = std::max(runs, runsOf(n)); }, steps...);
        IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                each(
                    [&](std::size_t n, auto&& work) {
                        if (static_cast<std::size_t>(r) < static_cast<std::size_t>(runsOf(n)))
                            work(static_cast<std::size_t>(r) * kRun,
                                 std::min(n, static_cast<std::size_t>(r + 1) * kRun), static_cast<std::size_t>(r));
                    },
                    steps...);
        });
    };
    const auto startsOf = [](std::vector<std::size_t>& counts) {
        std::size_t total = 0;
        for (std::size_t& c : counts)
            total += std::exchange(c, total);
        return total;
    };

    // Rings: null entries dropped, divided edges replaced by their pieces in running order.
    const std::size_t faceCount = b.faces.size();
    std::vector<std::size_t> ringStart(static_cast<std::size_t>(runsOf(faceCount)), 0);
    const auto ringEntries = [&](std::size_t fi, auto&& put) {
        const IofMeshFace& f = b.faces[fi];
        for (int i = 0; i < f.edgeCount; ++i) {
            const IofMeshIndex ei = b.edgeRefs[f.ring + i];
            if (ei == kIofNone)
                continue;
            if (b.edges[ei].pieces <= 0) {
                put(ei);
                continue;
            }
            if (b.edges[ei].left == fi) {
                for (IofMeshIndex c = ei; c != kIofNone; c = b.edges[c].next)
                    put(c);
            } else {
                IofMeshIndex chain[64];
                std::vector<IofMeshIndex> longChain;
                int length = 0;
                for (IofMeshIndex c = ei; c != kIofNone; c = b.edges[c].next) {
                    if (length < 64)
                        chain[length] = c;
                    else
                        longChain.push_back(c);
                    ++length;
                }
                for (int k = length - 1; k >= 0; --k)
                    put(k < 64 ? chain[k] : longChain[static_cast<std::size_t>(k - 64)]);
            }
        }
    };
    const auto countRings = [&](std::size_t f0, std::size_t f1, std::size_t r) {
        std::size_t n = 0;
        for (std::size_t fi = f0; fi < f1; ++fi)
            ringEntries(fi, [&](IofMeshIndex) { ++n; });
        ringStart[r] = n;
    };
    // Edges without a face go.
    const std::size_t edgeCount = b.edges.size();
    const auto used = [&](std::size_t i) { return b.edges[i].left != kIofNone || b.edges[i].right != kIofNone; };
    std::vector<std::size_t> edgeStart(static_cast<std::size_t>(runsOf(edgeCount)), 0);
    const auto countEdges = [&](std::size_t e0, std::size_t e1, std::size_t r) {
        std::size_t n = 0;
        for (std::size_t i = e0; i < e1; ++i)
            n += used(i);
        edgeStart[r] = n;
    };
    // Vertices that no edge uses go; the others are numbered in the order the edges first use
    // them (start, then end). The run that first uses a vertex numbers it.
    const std::size_t vertexCount = b.vertices.size();
    // What the maps held is not kept: where they must move, nothing is copied.
    auto& firstRun = m_firstRun;
    firstRun.clear();
    firstRun.resize(vertexCount);
    auto& vertexMap = m_vertexMap;
    vertexMap.clear();
    vertexMap.resize(vertexCount);
    const auto clearVertexTables = [&](std::size_t v0, std::size_t v1, std::size_t) {
        std::fill(firstRun.begin() + static_cast<std::ptrdiff_t>(v0),
                  firstRun.begin() + static_cast<std::ptrdiff_t>(v1), std::numeric_limits<int>::max());
        std::fill(vertexMap.begin() + static_cast<std::ptrdiff_t>(v0),
                  vertexMap.begin() + static_cast<std::ptrdiff_t>(v1), kIofNone);
    };
    share(faceCount, countRings, edgeCount, countEdges, vertexCount, clearVertexTables);

    // The new lists are built in the storage of lists an earlier block had done with, whose
    // pages are the process's already; every entry is written, so none is made beforehand (nor
    // the lists' elements gone through again where they held as many before) and nothing of the
    // old lists is copied where the storage grows. A list of under a quarter of the spare
    // storage gets storage of its own, and the larger of the spare and the list it replaces is
    // kept: blocks large and small take turns, and a small block took the large storage into
    // the cache and left the next large block fresh pages.
    const auto takeSpare = [](auto& spare, std::size_t size) {
        std::remove_reference_t<decltype(spare)> list;
        if (size >= spare.capacity() / 4)
            list.swap(spare);
        IofResizeForOverwrite(list, size);
        return list;
    };
    const auto keepSpare = [](auto& spare, auto& replaced) {
        if (replaced.capacity() > spare.capacity())
            spare.swap(replaced);
    };
    IofMeshList<IofMeshIndex> refs = takeSpare(m_spareRefs, startsOf(ringStart));
    const auto placeRings = [&](std::size_t f0, std::size_t f1, std::size_t r) {
        std::size_t at = ringStart[r];
        for (std::size_t fi = f0; fi < f1; ++fi) {
            const std::size_t start = at;
            ringEntries(fi, [&](IofMeshIndex e) { refs[at++] = e; });
            b.faces[fi].ring = static_cast<IofMeshIndex>(start);
            b.faces[fi].edgeCount = static_cast<std::uint16_t>(at - start);
        }
    };
    auto& edgeMap = m_edgeMap;
    edgeMap.clear();
    edgeMap.resize(edgeCount);
    IofMeshList<IofMeshEdge> edges = takeSpare(m_spareEdges, startsOf(edgeStart));
    const auto placeEdges = [&](std::size_t e0, std::size_t e1, std::size_t r) {
        std::size_t at = edgeStart[r];
        for (std::size_t i = e0; i < e1; ++i)
            if (used(i)) {
                edgeMap[i] = static_cast<IofMeshIndex>(at);
                edges[at++] = b.edges[i];
            } else {
                edgeMap[i] = kIofNone;
            }
    };
    share(faceCount, placeRings, edgeCount, placeEdges);
    b.edgeRefs.swap(refs);
    keepSpare(m_spareRefs, refs);
    b.edges.swap(edges);
    keepSpare(m_spareEdges, edges);
    // The pieces' links and the rings renumbered, and each vertex's first run found, in one
    // call: the runs read the edges' ends and write only their links.
    share(
        b.edges.size(),
        [&](std::size_t e0, std::size_t e1, std::size_t) {
            for (std::size_t i = e0; i < e1; ++i)
                if (b.edges[i].next != kIofNone)
                    b.edges[i].next = edgeMap[b.edges[i].next];
        },
        b.edgeRefs.size(),
        [&](std::size_t k0, std::size_t k1, std::size_t) {
            for (std::size_t k = k0; k < k1; ++k)
                b.edgeRefs[k] = edgeMap[b.edgeRefs[k]];
        },
        b.edges.size(),
        [&](std::size_t e0, std::size_t e1, std::size_t r) {
            const int run = static_cast<int>(r);
            for (std::size_t i = e0; i < e1; ++i)
                for (IofMeshIndex v : {b.edges[i].start, b.edges[i].end}) {
                    std::atomic_ref<int> first(firstRun[v]);
                    int seen = first.load(std::memory_order_relaxed);
                    while (run < seen && !first.compare_exchange_weak(seen, run, std::memory_order_relaxed)) { }
                }
        });
    std::vector<std::size_t> vertexStart(static_cast<std::size_t>(runsOf(b.edges.size())), 0);
    // A run's first uses, in order: `put(v)` for each vertex it numbers whose map entry is still
    // `unseen`. The count marks each such vertex counted, and the placing puts the counted ones,
    // so the map needs no pass between them.
    constexpr IofMeshIndex kCounted = kIofNone - 1;
    const auto firstUses = [&](std::size_t e0, std::size_t e1, std::size_t r, IofMeshIndex unseen, auto&& put) {
        for (std::size_t i = e0; i < e1; ++i)
            for (IofMeshIndex v : {b.edges[i].start, b.edges[i].end})
                if (firstRun[v] == static_cast<int>(r) && vertexMap[v] == unseen)
                    put(v);
    };
    share(b.edges.size(), [&](std::size_t e0, std::size_t e1, std::size_t r) {
        std::size_t n = 0;
        firstUses(e0, e1, r, kIofNone, [&](IofMeshIndex v) {
            vertexMap[v] = kCounted;
            ++n;
        });
        vertexStart[r] = n;
    });
    IofMeshList<IofMeshVertex> vertices = takeSpare(m_spareVertices, startsOf(vertexStart));
    share(b.edges.size(), [&](std::size_t e0, std::size_t e1, std::size_t r) {
        std::size_t at = vertexStart[r];
        firstUses(e0, e1, r, kCounted, [&](IofMeshIndex v) {
            vertexMap[v] = static_cast<IofMeshIndex>(at);
            vertices[at++] = b.vertices[v];
        });
    });
    share(b.edges.size(), [&](std::size_t e0, std::size_t e1, std::size_t) {
        for (std::size_t i = e0; i < e1; ++i) {
            b.edges[i].start = vertexMap[b.edges[i].start];
            b.edges[i].end = vertexMap[b.edges[i].end];
        }
    });
    b.vertices.swap(vertices);
    keepSpare(m_spareVertices, vertices);
    return 0;
}

int IofMeshModel::SetBlockFaceInfo()
{
    if (!m_pActive) {
        m_log << "### IofMeshModel::SetBlockFaceInfo : status = -1\n";
        return -1;
    }
    IofMeshBlock& b = *m_pActive;
    // Each cell's start is the least of its faces' references.
    b.cells.assign(static_cast<std::size_t>(b.cellsX) * b.cellsY, {kIofNone, 0});
    b.bands.assign(static_cast<std::size_t>(b.bandCount), {});
    // Each face's box, its reference and its top cell on all cores, in runs: face i takes box
    // i and reference i, as one pass in face order gives them. A cell's run starts at its first
    // face and counts all of its faces; the bands list their faces in face order.
    const std::size_t faces = b.faces.size();
    b.boxes.clear();
    b.faceRefs.clear();
    IofResizeUnmade(b.boxes, faces);
    IofResizeUnmade(b.faceRefs, faces);
    constexpr std::size_t kRun = 2048;
    const int runs = static_cast<int>((faces + kRun - 1) / kRun);
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        std::vector<IofPoint3d> pts;
        for (std::size_t fi = static_cast<std::size_t>(r0) * kRun;
             fi < std::min(faces, static_cast<std::size_t>(r1) * kRun); ++fi) {
            const auto face = static_cast<IofMeshIndex>(fi);
            b.faces[fi].box = face;
            GetFacePoints(face, pts);
            IofMeshBox box;
            for (const auto& p : pts)
                box.Add(p);
            b.boxes[fi] = box;
            b.faceRefs[fi] = face;
            // Faces come square by square: each level-1 square's faces form one run.
            const double cx = (box.v[0] + box.v[3]) / 2 - b.box[0];
            const double cy = (box.v[1] + box.v[4]) / 2 - b.box[1];
            const int c = std::clamp(static_cast<int>(std::fabs(cx) / b.cellSize), 0, std::max(0, b.cellsX - 1));
            const int r = std::clamp(static_cast<int>(std::fabs(cy) / b.cellSize), 0, std::max(0, b.cellsY - 1));
            if (!b.cells.empty()) {
                IofMeshBlock::Cell& cell = b.cells[static_cast<std::size_t>(r) * b.cellsX + c];
                std::atomic_ref<int>(cell.count).fetch_add(1, std::memory_order_relaxed);
                std::atomic_ref<IofMeshIndex> start(cell.start);
                IofMeshIndex seen = start.load(std::memory_order_relaxed);
                while (face < seen && !start.compare_exchange_weak(seen, face, std::memory_order_relaxed)) { }
            }
        }
    });
    for (IofMeshBlock::Cell& cell : b.cells)
        if (cell.count == 0)
            cell.start = 0;
    AddFacesToBands(/*widenBoxes=*/false);
    return 0;
}

int IofMeshModel::GetHorizontalZ(std::vector<double>& heights, double tolerance)
{
    if (!m_pActive) {
        m_log << "### IofMeshModel::GetHorizontalZ : status = -1\n";
        return -1;
    }
    const IofMeshBlock& b = *m_pActive;
    const double reference = 4 * m_levelSize[m_nLevelCount - 1];
    // An edge lies at a level face's height when both its ends do within this (mm): the heights
    // are the block's float heights, rounded by 2^-24 of some hundred mm.
    constexpr double kOnLevelMm = 1e-6;
    // The faces' candidates are found on all cores, run by run, and sorted together: the
    // heights do not depend on the threads.
    constexpr std::size_t kRun = 4096;
    const std::size_t faceCount = b.faces.size();
    const int runs = static_cast<int>((faceCount + kRun - 1) / kRun);
    std::vector<std::vector<double>> found(static_cast<std::size_t>(runs));
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            std::vector<double>& out = found[static_cast<std::size_t>(r)];
            const std::size_t end = std::min(faceCount, (static_cast<std::size_t>(r) + 1) * kRun);
            for (std::size_t k = static_cast<std::size_t>(r) * kRun; k < end; ++k) {
                const IofMeshFace& f = b.faces[k];
                const IofMeshBox& box = b.boxes[f.box];
                if (f.Kind() == 2) {
                    out.push_back(box.v[5] - IofMeshBox::kMarginMm);
                } else if (f.kindLevel == m_nLevelCount) {
                    const double z0 = box.v[2] + IofMeshBox::kMarginMm;
                    double length = 0.0;
                    for (int i = 0; i < f.edgeCount; ++i) {
                        const IofMeshEdge& e = b.edges[b.edgeRefs[f.ring + i]];
                        const IofPoint3d s = GetVertexPoint(b.vertices[e.start]);
                        const IofPoint3d t = GetVertexPoint(b.vertices[e.end]);
                        if (std::fabs(s.z - z0) <= kOnLevelMm && std::fabs(t.z - z0) <= kOnLevelMm)
                            length += std::hypot(t.x - s.x, t.y - s.y);
                    }
                    if (length > 0.6 * reference)
                        out.push_back(z0);
                }
            }
        }
    });
    std::vector<double> candidates;
    for (const std::vector<double>& run : found)
        candidates.insert(candidates.end(), run.begin(), run.end());
    std::sort(candidates.begin(), candidates.end());
    heights.clear();
    for (double z : candidates)
        if (heights.empty() || z - heights.back() > tolerance)
            heights.push_back(z);
    return 0;
}
