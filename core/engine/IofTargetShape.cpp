// Target mesh: vertex merging through the bucket table, faces with upward planes, edge
// topology with concave marks, vertex kinds, and the box query.
#include "core/engine/IofTargetShape.h"

#include "core/engine/IofLogFile.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTargetShapeBuild.h"
#include "core/engine/IofTargetShapeGrid.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofVector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>

namespace {

using iofshape::Facing;
using iofshape::kBoxGrowth;
using iofshape::mix64;

// None (dz over the edge's length): an edge from a vertex that falls by less than this does not
// go down, so the vertex is no peak; rounding of a level edge stays under it.
constexpr double kDownSlope = 1e-10;

/// Largest vertex-key cell index: coordinates beyond it (and non-finite ones) share the last
/// cell, so that far-out or broken coordinates from a file cannot overflow the bucket sums.
constexpr double kMaxCellIndex = 1e15;

long long cellIndex(double v)
{
    const double a = std::trunc(std::fabs(10.0 * v));
    return static_cast<long long>(a < kMaxCellIndex ? a : kMaxCellIndex);
}

/// The five lowest decimal digits of a written in reverse order, two digits at a time.
int reversedDigits(long long a)
{
    static constexpr auto kRev2 = [] {
        std::array<int, 100> t{};
        for (int i = 0; i < 100; ++i)
            t[i] = (i % 10) * 10 + i / 10;
        return t;
    }();
    const int low = static_cast<int>(a % 100000);
    return kRev2[low % 100] * 1000 + kRev2[low / 100 % 100] * 10 + low / 10000;
}

/// Hands out the next item of a block list, starting a new block (and the list, if `first` is
/// empty) when the current one is full.
template <typename Block> auto* takeSlot(Block*& block, Block*& first)
{
    if (!block || block->count >= kIofBlockSize) {
        auto* nb = new Block;
        if (block)
            block->next = nb;
        if (!first)
            first = nb;
        block = nb;
    }
    return &block->items[block->count++];
}

/// Unit normal of triangle `p`, turned to face up by swapping the last two corners (and their
/// vertices in `vs`) when it points down. Degenerate for a triangle of no normal, Upright (and
/// nothing swapped) for one whose normal lies within `flatTol` of horizontal.
Facing upwardNormal(double p[3][3], IofVertex* vs[3], double flatTol, double n[3], int* keys = nullptr)
{
    bool down = false;
    const Facing facing = iofshape::triangleFacing(p, flatTol, n, down);
    if (down) {
        std::swap(vs[1], vs[2]);
        std::swap(p[1], p[2]);
        if (keys)
            std::swap(keys[1], keys[2]);
    }
    return facing;
}

/// Appends a face with the plane through `p` along normal `n`, the grown box of its corners and
/// the corners `vs`.
IofFace* appendFace(IofMesh* mesh, IofFaceBlock*& block, const double n[3], const double p[3][3],
                    IofVertex* const vs[3])
{
    IofFace* f = takeSlot(block, mesh->firstFace);
    iofshape::setFace(f, n, p, vs);
    ++mesh->faceCount;
    return f;
}

void growBox(float box[6], const double p[3], bool first)
{
    for (int k = 0; k < 3; ++k) {
        const float lo = static_cast<float>(p[k] - kBoxGrowth);
        const float hi = static_cast<float>(p[k] + kBoxGrowth);
        if (first) {
            box[k] = lo;
            box[k + 3] = hi;
        } else {
            box[k] = std::min(box[k], lo);
            box[k + 3] = std::max(box[k + 3], hi);
        }
    }
}

constexpr std::uint32_t kNoNode = 0xffffffffu;

using iofshape::kEdgeScanLimit;

/// The table key of one bucket's list of points in the cells `c` (x, y, z).
std::uint64_t vertexListKey(int bucket, const long long c[3])
{
    return mix64(static_cast<std::uint64_t>(bucket) * 0x9e3779b97f4a7c15ULL ^
                 static_cast<std::uint64_t>(c[0]) * 0xc2b2ae3d27d4eb4fULL ^
                 static_cast<std::uint64_t>(c[1]) * 0x165667b19e3779f9ULL ^
                 static_cast<std::uint64_t>(c[2]) * 0xd6e8feb86659fd93ULL);
}

std::uint64_t edgeKey(const IofVertex* a, const IofVertex* b)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return mix64(mix64(std::min(x, y)) ^ std::max(x, y));
}

std::size_t tableCapacity(std::size_t entries)
{
    std::size_t cap = 1024;
    while (cap < 2 * entries)
        cap *= 2;
    return cap;
}

bool boxesOverlapXY(const float box[6], const double q[6])
{
    return box[0] <= q[3] && box[3] >= q[0] && box[1] <= q[4] && box[4] >= q[1];
}

} // namespace

IofTargetShape::IofTargetShape() = default;

IofTargetShape::~IofTargetShape()
{
    Clear();
    FreeVertexTable();
    FreeEdgeTable();
}

void IofTargetShape::Clear()
{
    IofMeshChunk* chunk = m_pMeshList;
    while (chunk) {
        for (int i = 0; i < chunk->count; ++i)
            FreeMesh(&chunk->meshes[i]);
        IofMeshChunk* next = chunk->next;
        delete chunk;
        chunk = next;
    }
    m_pMeshList = nullptr;
    DropFaceIndex();
    m_edgeNodes.clear();
    m_edgeNodeArrays.clear();
    m_pendingUpright.clear();
    m_uprightTriangles.clear();
    m_uprightCorners.clear();
    m_looseEdges.clear();
    m_nMeshCount = m_nFaceCount = m_nEdgeCount = m_nVertexCount = 0;
    for (double& b : m_box)
        b = 0.0;
}

void IofTargetShape::FreeMesh(IofMesh* mesh)
{
    for (IofFaceBlock* b = mesh->firstFace; b;) {
        IofFaceBlock* n = b->next;
        delete b;
        b = n;
    }
    for (IofEdgeBlock* b = mesh->firstEdge; b;) {
        IofEdgeBlock* n = b->next;
        delete b;
        b = n;
    }
    for (IofVertexBlock* b = mesh->firstVertex; b;) {
        IofVertexBlock* n = b->next;
        delete b;
        b = n;
    }
    mesh->firstFace = nullptr;
    mesh->firstEdge = nullptr;
    mesh->firstVertex = nullptr;
    mesh->faceCount = mesh->edgeCount = mesh->vertexCount = 0;
}

void IofTargetShape::FreeVertexTable()
{
    m_bVertexTable = false;
    m_vertexSlots.clear();
    m_vertexSlots.shrink_to_fit();
    m_vertexNodes.clear();
    m_vertexNodes.shrink_to_fit();
    m_nVertexKeys = 0;
}

void IofTargetShape::FreeEdgeTable()
{
    m_edgeSlots.clear();
    m_edgeSlots.shrink_to_fit();
    m_nEdgeKeys = 0;
}

void IofTargetShape::GrowVertexSlots(std::size_t keys)
{
    std::vector<VertexSlot> old(tableCapacity(std::max(keys, m_nVertexKeys + 1)), VertexSlot{0, kNoNode});
    old.swap(m_vertexSlots);
    const std::size_t mask = m_vertexSlots.size() - 1;
    for (const VertexSlot& slot : old) {
        if (slot.head == kNoNode)
            continue;
        std::size_t i = slot.key & mask;
        while (m_vertexSlots[i].head != kNoNode)
            i = (i + 1) & mask;
        m_vertexSlots[i] = slot;
    }
}

void IofTargetShape::RegisterVertex(IofVertex* v, int bucket, const double p[3])
{
    if (2 * (m_nVertexKeys + 1) > m_vertexSlots.size())
        GrowVertexSlots();
    const long long c[3] = {cellIndex(p[0]), cellIndex(p[1]), cellIndex(p[2])};
    const std::uint64_t key = vertexListKey(bucket, c);
    const std::size_t mask = m_vertexSlots.size() - 1;
    std::size_t i = key & mask;
    while (m_vertexSlots[i].head != kNoNode && m_vertexSlots[i].key != key)
        i = (i + 1) & mask;
    VertexSlot& slot = m_vertexSlots[i];
    if (slot.head == kNoNode) {
        slot.key = key;
        ++m_nVertexKeys;
    }
    m_vertexNodes.push_back({v, slot.head, bucket});
    slot.head = static_cast<std::uint32_t>(m_vertexNodes.size() - 1);
}

IofVertex* IofTargetShape::SearchBucket(int bucket, const double p[3]) const
{
    if (m_vertexSlots.empty())
        return nullptr;
    // A point within the tolerance of p lies, on each axis, in the cell of p - t or of p + t
    // (the cells grow with the distance from 0, so nothing lies between); the lists of those
    // cells hold every point of the bucket that can match, and the newest match among them is
    // the newest match of the whole bucket.
    long long cells[3][2];
    int counts[3];
    for (int k = 0; k < 3; ++k) {
        cells[k][0] = cellIndex(p[k] - m_dPointTol);
        cells[k][1] = cellIndex(p[k] + m_dPointTol);
        counts[k] = cells[k][0] == cells[k][1] ? 1 : 2;
    }
    const std::size_t mask = m_vertexSlots.size() - 1;
    std::uint32_t best = kNoNode;
    for (int a = 0; a < counts[0]; ++a)
        for (int b = 0; b < counts[1]; ++b)
            for (int c = 0; c < counts[2]; ++c) {
                const long long key3[3] = {cells[0][a], cells[1][b], cells[2][c]};
                const std::uint64_t key = vertexListKey(bucket, key3);
                std::size_t i = key & mask;
                while (m_vertexSlots[i].head != kNoNode && m_vertexSlots[i].key != key)
                    i = (i + 1) & mask;
                // Newest first: nothing older than the best match so far can replace it.
                for (std::uint32_t n = m_vertexSlots[i].head; n != kNoNode && (best == kNoNode || n > best);
                     n = m_vertexNodes[n].next) {
                    const VertexNode& node = m_vertexNodes[n];
                    const IofVertex* v = node.vertex;
                    if (node.bucket == bucket && std::fabs(v->x - p[0]) < m_dPointTol &&
                        std::fabs(v->y - p[1]) < m_dPointTol && std::fabs(v->z - p[2]) < m_dPointTol) {
                        best = n;
                        break;
                    }
                }
            }
    return best == kNoNode ? nullptr : m_vertexNodes[best].vertex;
}

void IofTargetShape::ReserveEdgeSlots(std::size_t edges)
{
    const std::size_t cap = tableCapacity(edges);
    if (cap <= m_edgeSlots.size())
        return;
    std::vector<EdgeSlot> old(cap, EdgeSlot{0, nullptr});
    old.swap(m_edgeSlots);
    const std::size_t mask = cap - 1;
    for (const EdgeSlot& slot : old) {
        if (!slot.edge)
            continue;
        std::size_t i = slot.key & mask;
        while (m_edgeSlots[i].edge)
            i = (i + 1) & mask;
        m_edgeSlots[i] = slot;
    }
}

void IofTargetShape::TableEdge(IofEdge* e)
{
    ReserveEdgeSlots(m_nEdgeKeys + 1);
    IofEdge** slot = EdgeSlotFor(e->vertex1, e->vertex2);
    if (!*slot) {
        *slot = e;
        ++m_nEdgeKeys;
    }
}

IofEdge** IofTargetShape::EdgeSlotFor(const IofVertex* a, const IofVertex* b)
{
    const std::uint64_t key = edgeKey(a, b);
    const std::size_t mask = m_edgeSlots.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        EdgeSlot& slot = m_edgeSlots[i];
        if (!slot.edge) {
            slot.key = key;
            return &slot.edge;
        }
        if (slot.key == key && ((slot.edge->vertex1 == a && slot.edge->vertex2 == b) ||
                                (slot.edge->vertex1 == b && slot.edge->vertex2 == a)))
            return &slot.edge;
    }
}

int IofTargetShape::PrimaryBucket(const double p[3])
{
    long long sum = 0;
    for (int k = 0; k < 3; ++k) {
        const long long a = cellIndex(p[k]);
        sum += a / 100000 + reversedDigits(a);
    }
    return static_cast<int>(sum % 100000);
}

int IofTargetShape::SecondaryBucket(const double p[3]) const
{
    bool ambiguous = false;
    long long s = 0;
    for (int k = 0; k < 3; ++k) {
        const long long lo = cellIndex(p[k] - m_dPointTol);
        const long long hi = cellIndex(p[k] + m_dPointTol);
        if (lo != hi)
            ambiguous = true;
        s += std::max(lo, hi);
    }
    if (!ambiguous)
        return -1;
    const long long s2 = s + s / 100000;
    return static_cast<int>(s2 % 100000 + 100000);
}

IofMesh* IofTargetShape::NewMesh()
{
    auto* chunk = new IofMeshChunk;
    chunk->count = 1;
    chunk->next = m_pMeshList;
    m_pMeshList = chunk;
    DropFaceIndex();
    // Corners of a mesh that was never finished belong to no mesh.
    m_pendingUpright.clear();
    FreeVertexTable();
    m_bVertexTable = true;
    return &chunk->meshes[0];
}

IofVertex* IofTargetShape::AddVertex(IofMesh* mesh, IofVertexBlock*& block, const double p[3], bool registerIt)
{
    return AddVertexKeyed(mesh, block, p, registerIt ? PrimaryBucket(p) : -1);
}

IofVertex* IofTargetShape::AddVertexKeyed(IofMesh* mesh, IofVertexBlock*& block, const double p[3], int primary)
{
    IofVertex* v = takeSlot(block, mesh->firstVertex);
    v->x = p[0];
    v->y = p[1];
    v->z = p[2];
    growBox(mesh->box, p, mesh->vertexCount == 0);
    ++mesh->vertexCount;
    if (primary >= 0 && m_bVertexTable)
        RegisterKeyed(v, p, primary);
    return v;
}

void IofTargetShape::RegisterKeyed(IofVertex* v, const double p[3], int primary)
{
    RegisterVertex(v, primary, p);
    const int second = SecondaryBucket(p);
    if (second >= 0)
        RegisterVertex(v, second, p);
}

std::uint64_t IofTargetShape::OwnListKey(const double p[3], int primary)
{
    const long long c[3] = {cellIndex(p[0]), cellIndex(p[1]), cellIndex(p[2])};
    return vertexListKey(primary, c);
}

void IofTargetShape::PrefetchVertex(std::uint64_t key) const
{
    if (!m_vertexSlots.empty())
        __builtin_prefetch(&m_vertexSlots[key & (m_vertexSlots.size() - 1)]);
}

IofVertex* IofTargetShape::FindVertex(const double p[3])
{
    return FindVertexKeyed(p, PrimaryBucket(p));
}

IofVertex* IofTargetShape::FindVertexKeyed(const double p[3], int primary) const
{
    if (!m_bVertexTable)
        return nullptr;
    if (IofVertex* v = SearchBucket(primary, p))
        return v;
    const int second = SecondaryBucket(p);
    return second >= 0 ? SearchBucket(second, p) : nullptr;
}

IofFace* IofTargetShape::AddFace(IofMesh* mesh, IofFaceBlock*& block, IofVertex* v1, IofVertex* v2, IofVertex* v3)
{
    double p[3][3] = {{v1->x, v1->y, v1->z}, {v2->x, v2->y, v2->z}, {v3->x, v3->y, v3->z}};
    double n[3];
    IofVertex* vs[3] = {v1, v2, v3};
    const Facing facing = upwardNormal(p, vs, m_dFlatTol, n);
    if (facing == Facing::Upright && v1 != v2 && v2 != v3 && v1 != v3)
        m_uprightTriangles.push_back({mesh, {v1, v2, v3}, {nullptr, nullptr, nullptr}});
    if (facing != Facing::Up)
        return nullptr;
    return appendFace(mesh, block, n, p, vs);
}

IofFace* IofTargetShape::AddTriangle(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock, const double p1[3],
                                     const double p2[3], const double p3[3])
{
    const double* corners[3] = {p1, p2, p3};
    const int primary[3] = {PrimaryBucket(p1), PrimaryBucket(p2), PrimaryBucket(p3)};
    return AddTriangleKeyed(mesh, vblock, fblock, corners, primary);
}

IofFace* IofTargetShape::AddTriangleKeyed(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                                          const double* const corners[3], const int primary[3])
{
    double p[3][3];
    int keys[3] = {primary[0], primary[1], primary[2]};
    IofVertex* found[3];
    for (int i = 0; i < 3; ++i) {
        found[i] = FindVertexKeyed(corners[i], keys[i]);
        const double q[3] = {found[i] ? found[i]->x : corners[i][0], found[i] ? found[i]->y : corners[i][1],
                             found[i] ? found[i]->z : corners[i][2]};
        std::copy(q, q + 3, p[i]);
    }
    double n[3];
    const Facing facing = upwardNormal(p, found, m_dFlatTol, n, keys);
    if (facing == Facing::Upright) {
        PendingUpright u{};
        for (int i = 0; i < 3; ++i) {
            std::copy(corners[i], corners[i] + 3, u.p[i]);
            u.primary[i] = primary[i];
        }
        m_pendingUpright.push_back(u);
    }
    if (facing != Facing::Up)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        if (!found[i])
            found[i] = AddVertexKeyed(mesh, vblock, p[i], keys[i]);
    return appendFace(mesh, fblock, n, p, found);
}

void IofTargetShape::AddTriangles(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                                  std::span<const double> corners)
{
    // The corners' buckets on all cores first; then the triangles in order, the table slots of
    // a triangle a few places ahead fetched while the current one is added.
    const int count = static_cast<int>(corners.size() / 3);
    if (AddTrianglesOnCores(mesh, vblock, fblock, corners, IofThreadCount(m_nBuildThreads, count)))
        return;
    // A closed mesh has about one vertex for six corners; the table grows if there are more.
    if (m_bVertexTable && 2 * static_cast<std::size_t>(count / 6) > m_vertexSlots.size())
        GrowVertexSlots(static_cast<std::size_t>(count / 6));
    m_vertexNodes.reserve(m_vertexNodes.size() + static_cast<std::size_t>(count / 6));
    std::vector<int> primary(static_cast<std::size_t>(count));
    std::vector<std::uint64_t> ownKey(static_cast<std::size_t>(count));
    IofParallelFor(IofThreadCount(m_nBuildThreads, count / 16384), count, 16384, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            const double* p = &corners[3 * static_cast<std::size_t>(k)];
            primary[k] = PrimaryBucket(p);
            ownKey[k] = OwnListKey(p, primary[k]);
        }
    });
    constexpr int kAhead = 8;
    const int triangles = count / 3;
    for (int t = 0; t < triangles; ++t) {
        if (t + kAhead < triangles)
            for (int c = 0; c < 3; ++c)
                PrefetchVertex(ownKey[3 * static_cast<std::size_t>(t + kAhead) + c]);
        const double* p = &corners[9 * static_cast<std::size_t>(t)];
        const double* triangle[3] = {p, p + 3, p + 6};
        (void)AddTriangleKeyed(mesh, vblock, fblock, triangle, &primary[3 * static_cast<std::size_t>(t)]);
    }
}

IofEdge* IofTargetShape::FindEdge(IofVertex* a, IofVertex* b)
{
    return LookUpEdge(a, b);
}

IofEdge* IofTargetShape::NewEdge(IofMesh* mesh, IofEdgeBlock*& block, IofVertex* a, IofVertex* b, IofFace* face)
{
    IofEdge* e = takeSlot(block, mesh->firstEdge);
    iofshape::setEdge(e, a, b, face);
    for (IofVertex* v : {a, b}) {
        m_edgeNodes.push_back({e, v->edges});
        v->edges = &m_edgeNodes.back();
        ++v->edgeCount;
    }
    ++mesh->edgeCount;
    for (IofVertex* v : {a, b}) {
        if (v->edgeCount == kEdgeScanLimit + 1) {
            for (const IofEdgeNode* n = v->edges; n; n = n->next)
                TableEdge(n->edge);
        } else if (v->edgeCount > kEdgeScanLimit + 1) {
            TableEdge(e);
        }
    }
    return e;
}

int IofTargetShape::SetEdge(IofMesh* mesh, IofEdgeBlock*& block, IofFace* face)
{
    if (!mesh) {
        m_log << "### IofTargetShape::SetEdge : status -1\n";
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        IofVertex* a = face->vertex[i];
        IofVertex* b = face->vertex[(i + 1) % 3];
        IofEdge* found = FindEdge(a, b);
        if (found) {
            if (const int status = iofshape::joinEdge(found, a, face); status != 0) {
                m_log << "### IofTargetShape::SetEdge : status " << std::to_string(status).c_str() << "\n";
                return status;
            }
            face->edge[i] = found;
            continue;
        }
        face->edge[i] = NewEdge(mesh, block, a, b, face);
    }
    return 0;
}

int IofTargetShape::SetVertexInfo(IofMesh* mesh)
{
    if (!mesh) {
        m_log << "### IofTargetShape::SetVertexInfo : status = -1\n";
        return -1;
    }
    auto classify = [this](IofVertex* v) {
        bool peak = true;
        bool top = true;
        bool allConcave = true;
        for (IofEdgeNode* n = v->edges; n; n = n->next) {
            const IofEdge* e = n->edge;
            const IofVertex* w = e->vertex1 == v ? e->vertex2 : e->vertex1;
            const double dz = w->z - v->z;
            const double len = std::sqrt((w->x - v->x) * (w->x - v->x) + (w->y - v->y) * (w->y - v->y) + dz * dz);
            const double c = len > ioftol::kUnitLengthMm ? dz / len : dz;
            if (c > -kDownSlope) {
                peak = false;
                if (c > m_dSlopeTol && std::fabs(dz) > m_dSlopeTol)
                    top = false;
            }
            if (e->concave != 1)
                allConcave = false;
        }
        v->kind = peak ? 1 : (top ? 2 : 0);
        v->allConcave = allConcave ? 1 : 0;
    };
    // Each vertex is classified on its own: the blocks go to all cores.
    std::vector<IofVertexBlock*> blocks;
    for (IofVertexBlock* b = mesh->firstVertex; b; b = b->next)
        blocks.push_back(b);
    const int count = static_cast<int>(blocks.size());
    IofParallelFor(IofThreadCount(m_nBuildThreads, count / 2), count, 1, [&](int b0, int b1) {
        for (int k = b0; k < b1; ++k)
            for (int i = 0; i < blocks[k]->count; ++i)
                classify(&blocks[k]->items[i]);
    });
    return 0;
}

IofTargetShape::UprightCorner* IofTargetShape::NewUprightCorner(const double p[3], int primary)
{
    UprightCorner* c = &m_uprightCorners.emplace_back();
    c->vertex.x = p[0];
    c->vertex.y = p[1];
    c->vertex.z = p[2];
    if (primary >= 0 && m_bVertexTable)
        RegisterKeyed(&c->vertex, p, primary);
    return c;
}

void IofTargetShape::ResolveUpright(IofMesh* mesh)
{
    // A corner found is a face's vertex or an earlier upright corner, which the table holds
    // beside the vertices: both are told apart by the corners' own record.
    std::unordered_map<const IofVertex*, UprightCorner*> cornerOf;
    for (const PendingUpright& u : m_pendingUpright) {
        UprightTriangle t{mesh, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        for (int i = 0; i < 3; ++i) {
            t.vertex[i] = FindVertexKeyed(u.p[i], u.primary[i]);
            if (t.vertex[i]) {
                const auto it = cornerOf.find(t.vertex[i]);
                t.corner[i] = it == cornerOf.end() ? nullptr : it->second;
            } else {
                t.corner[i] = NewUprightCorner(u.p[i], u.primary[i]);
                t.vertex[i] = &t.corner[i]->vertex;
                cornerOf.emplace(t.vertex[i], t.corner[i]);
            }
        }
        if (t.vertex[0] != t.vertex[1] && t.vertex[1] != t.vertex[2] && t.vertex[0] != t.vertex[2])
            m_uprightTriangles.push_back(t);
    }
    m_pendingUpright.clear();
}

void IofTargetShape::FinishMesh()
{
    DropFaceIndex();
    if (m_pMeshList && m_pMeshList->count > 0)
        ResolveUpright(&m_pMeshList->meshes[0]);
    // A mesh of upright triangles alone keeps them until its edges are made: their sides may
    // hold the tool.
    const bool upright =
        !m_uprightTriangles.empty() && m_pMeshList && m_uprightTriangles.back().mesh == &m_pMeshList->meshes[0];
    if (m_pMeshList && m_pMeshList->count > 0 && m_pMeshList->meshes[0].faceCount == 0 && !upright) {
        IofMeshChunk* chunk = m_pMeshList;
        FreeMesh(&chunk->meshes[0]);
        m_pMeshList = chunk->next;
        delete chunk;
    }
    FreeVertexTable();
}

namespace {

/// The unordered pair of a side's ends, as a key.
struct SideKey {
    const IofVertex* low;
    const IofVertex* high;
    SideKey(const IofVertex* a, const IofVertex* b) : low(std::min(a, b)), high(std::max(a, b)) { }
    bool operator==(const SideKey&) const = default;
};

struct SideKeyHash {
    std::size_t operator()(const SideKey& k) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(k.low);
        const auto b = reinterpret_cast<std::uintptr_t>(k.high);
        return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ULL ^ b);
    }
};

/// True when the triangle of side a-b and third corner c lies above that side: the part of
/// c - a square to the side points up. Then every inner point of the side has the triangle right
/// over it (in an upright triangle, up to the tilt the upright tolerance allows).
bool liesAbove(const IofVertex* a, const IofVertex* b, const IofVertex* c)
{
    const double u[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
    const double w[3] = {c->x - a->x, c->y - a->y, c->z - a->z};
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    return w[2] - uw / uu * u[2] > 0;
}

} // namespace

bool IofTargetShape::LooseSideCandidate(const IofVertex* a, const IofVertex* b) const
{
    const double length =
        std::sqrt((b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y) + (b->z - a->z) * (b->z - a->z));
    return length >= ioftol::kShortMm && std::hypot(b->x - a->x, b->y - a->y) >= m_dFlatTol * length &&
           !LookUpEdge(a, b);
}

bool IofTargetShape::LooseSideCovered(const UprightTriangle& t, int i)
{
    return liesAbove(t.vertex[i], t.vertex[(i + 1) % 3], t.vertex[(i + 2) % 3]);
}

IofEdge* IofTargetShape::LookUpEdge(const IofVertex* a, const IofVertex* b) const
{
    // A vertex's own edge list, recent and short, is the quickest place to look; the table
    // holds every edge of the vertices whose lists grew long (and always has free slots).
    if (a->edgeCount > kEdgeScanLimit || b->edgeCount > kEdgeScanLimit) {
        if (m_edgeSlots.empty())
            return nullptr;
        const std::uint64_t key = edgeKey(a, b);
        const std::size_t mask = m_edgeSlots.size() - 1;
        for (std::size_t i = key & mask; m_edgeSlots[i].edge; i = (i + 1) & mask) {
            IofEdge* e = m_edgeSlots[i].edge;
            if (m_edgeSlots[i].key == key &&
                ((e->vertex1 == a && e->vertex2 == b) || (e->vertex1 == b && e->vertex2 == a)))
                return e;
        }
        return nullptr;
    }
    for (const IofEdgeNode* n = a->edges; n; n = n->next)
        if ((n->edge->vertex1 == a && n->edge->vertex2 == b) || (n->edge->vertex1 == b && n->edge->vertex2 == a))
            return n->edge;
    return nullptr;
}

void IofTargetShape::AddLooseEdges(IofMesh* mesh, IofEdgeBlock*& block, int threads)
{
    // A side of an upright triangle holds the tool where no face does only when no face has it,
    // no upright triangle lies over it (it is not inside a wall, as the diagonal that two
    // triangles of a wall share, or under it, as its foot), and it is not plumb. Decided over all
    // triangles first, since another triangle may cover a side met earlier; made in the
    // triangles' order, by the first side of its ends.
    std::vector<std::uint32_t> makers;
    if (!LooseSidesOnCores(mesh, threads, makers)) {
        std::unordered_map<SideKey, bool, SideKeyHash> covered;
        for (const UprightTriangle& t : m_uprightTriangles) {
            if (t.mesh != mesh)
                continue;
            for (int i = 0; i < 3; ++i)
                if (LooseSideCandidate(t.vertex[i], t.vertex[(i + 1) % 3]))
                    covered[SideKey(t.vertex[i], t.vertex[(i + 1) % 3])] |= LooseSideCovered(t, i);
        }
        for (std::size_t k = 0; k < m_uprightTriangles.size(); ++k) {
            const UprightTriangle& t = m_uprightTriangles[k];
            if (t.mesh != mesh)
                continue;
            for (int i = 0; i < 3; ++i) {
                const auto it = covered.find(SideKey(t.vertex[i], t.vertex[(i + 1) % 3]));
                if (it == covered.end() || it->second)
                    continue;
                it->second = true; // made: the next triangle of this side finds it covered
                makers.push_back(static_cast<std::uint32_t>(3 * k + static_cast<std::size_t>(i)));
            }
        }
    }
    IofVertexBlock* vblock = mesh->firstVertex;
    while (vblock && vblock->next)
        vblock = vblock->next;
    auto place = [&](const UprightTriangle& t, int i) {
        UprightCorner* c = t.corner[i];
        if (!c)
            return t.vertex[i];
        if (!c->placed) {
            const double p[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
            c->placed = AddVertexKeyed(mesh, vblock, p, -1);
        }
        return c->placed;
    };
    for (const std::uint32_t side : makers) {
        const UprightTriangle& t = m_uprightTriangles[side / 3];
        const int i = static_cast<int>(side % 3);
        IofVertex* a = place(t, i);
        IofVertex* b = place(t, (i + 1) % 3);
        m_looseEdges.push_back(NewEdge(mesh, block, a, b, nullptr));
    }
}

void IofTargetShape::BuildTopology(int threads)
{
    DropFaceIndex();
    m_nMeshCount = m_nFaceCount = m_nEdgeCount = m_nVertexCount = 0;
    bool first = true;
    for (IofMeshChunk* chunk = m_pMeshList; chunk; chunk = chunk->next) {
        for (int m = 0; m < chunk->count; ++m) {
            IofMesh* mesh = &chunk->meshes[m];
            IofEdgeBlock* eblock = nullptr;
            for (IofEdgeBlock* b = mesh->firstEdge; b; b = b->next)
                eblock = b;
            if (!BuildEdgesOnCores(mesh, eblock, threads))
                for (IofFaceBlock* b = mesh->firstFace; b; b = b->next)
                    for (int i = 0; i < b->count; ++i)
                        (void)SetEdge(mesh, eblock, &b->items[i]);
            AddLooseEdges(mesh, eblock, threads);
            FreeEdgeTable();
            // A mesh of upright triangles none of whose sides holds the tool goes below.
            if (mesh->faceCount == 0 && mesh->edgeCount == 0)
                continue;
            (void)SetVertexInfo(mesh);
            for (int k = 0; k < 3; ++k) {
                if (first || mesh->box[k] < m_box[k])
                    m_box[k] = mesh->box[k];
                if (first || mesh->box[k + 3] > m_box[k + 3])
                    m_box[k + 3] = mesh->box[k + 3];
            }
            first = false;
            ++m_nMeshCount;
            m_nFaceCount += mesh->faceCount;
            m_nEdgeCount += mesh->edgeCount;
            m_nVertexCount += mesh->vertexCount;
        }
    }
    // The loose edges hold the corners they need as vertices of their meshes.
    m_uprightTriangles.clear();
    m_uprightCorners.clear();
    // A mesh left with nothing to touch is no mesh, as one of no faces was before its upright
    // triangles counted.
    for (IofMeshChunk** link = &m_pMeshList; *link;) {
        IofMeshChunk* chunk = *link;
        if (chunk->count == 1 && chunk->meshes[0].faceCount == 0 && chunk->meshes[0].edgeCount == 0) {
            FreeMesh(&chunk->meshes[0]);
            *link = chunk->next;
            delete chunk;
            continue;
        }
        link = &chunk->next;
    }
}

int IofTargetShape::SetShape(const char* path, int kind)
{
    m_fileName = path ? path : "";
    switch (kind) {
    case 0:
        if (ReadVertexFile(path) != 0) {
            m_log << "### IofTargetShape::SetShape : status = -1\n";
            return -1;
        }
        break;
    case 1:
        if (ReadImsFile(path) != 0) {
            m_log << "### IofTargetShape::SetShape : status = -2\n";
            return -2;
        }
        break;
    case 2:
        if (ReadSTLFile(path) != 0) {
            m_log << "### IofTargetShape::ReadSTLFile : status = -3\n";
            return -3;
        }
        break;
    case -99:
        if (ReadModelFile(path) != 0) {
            m_log << "### IofTargetShape::SetShape : status = -99\n";
            return -99;
        }
        break;
    case -1:
        if (ReadObjFile(path) != 0) {
            m_log << "### IofTargetShape::SetShape : status = -10\n";
            return -10;
        }
        break;
    default:
        break;
    }
    BuildTopology(IofThreadCount(m_nBuildThreads, std::numeric_limits<int>::max()));
    if (!m_pMeshList || m_pMeshList->count == 0) {
        m_log << "### IofTargetShape::SetShape : TargetShape is empty.\n";
        return -3;
    }
    return 0;
}

int IofTargetShape::SetShapeInRange(const double* points, int pointCount, int stride)
{
    Clear();
    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    const int triangles = pointCount / 3;
    for (int t = 0; t < triangles; ++t) {
        const double* p1 = points + static_cast<std::size_t>(3 * t) * stride;
        const double* p2 = p1 + stride;
        const double* p3 = p2 + stride;
        auto close = [&](const double* a, const double* b) {
            return std::fabs(a[0] - b[0]) < m_dPointTol && std::fabs(a[1] - b[1]) < m_dPointTol &&
                   std::fabs(a[2] - b[2]) < m_dPointTol;
        };
        if (close(p1, p2) || close(p2, p3) || close(p1, p3))
            continue;
        (void)AddTriangle(mesh, vblock, fblock, p1, p2, p3);
    }
    FinishMesh();
    BuildTopology();
    return 0;
}

int IofTargetShape::SetShapeInRangeNumbered(const double* points, const std::int32_t* ids, int pointCount, int idCount)
{
    Clear();
    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    if (m_vertexOfId.size() < static_cast<std::size_t>(idCount))
        m_vertexOfId.resize(static_cast<std::size_t>(idCount), nullptr);
    // As AddTriangleKeyed: the corners' vertices are looked up before any of them is added, a
    // face turned upward swaps its last two corners, and only an added face adds vertices.
    const int triangles = pointCount / 3;
    std::vector<int> upright;
    for (int t = 0; t < triangles; ++t) {
        const double* c[3] = {points + 9 * static_cast<std::size_t>(t), nullptr, nullptr};
        c[1] = c[0] + 3;
        c[2] = c[1] + 3;
        auto close = [&](const double* a, const double* b) {
            return std::fabs(a[0] - b[0]) < m_dPointTol && std::fabs(a[1] - b[1]) < m_dPointTol &&
                   std::fabs(a[2] - b[2]) < m_dPointTol;
        };
        if (close(c[0], c[1]) || close(c[1], c[2]) || close(c[0], c[2]))
            continue;
        int id[3];
        IofVertex* found[3];
        double p[3][3];
        for (int i = 0; i < 3; ++i) {
            id[i] = ids[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(i)];
            found[i] = m_vertexOfId[static_cast<std::size_t>(id[i])];
            const double q[3] = {found[i] ? found[i]->x : c[i][0], found[i] ? found[i]->y : c[i][1],
                                 found[i] ? found[i]->z : c[i][2]};
            std::copy(q, q + 3, p[i]);
        }
        double n[3];
        const Facing facing = upwardNormal(p, found, m_dFlatTol, n, id);
        if (facing == Facing::Upright)
            upright.push_back(t);
        if (facing != Facing::Up)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (!found[i]) {
                found[i] = AddVertexKeyed(mesh, vblock, p[i], -1);
                m_vertexOfId[static_cast<std::size_t>(id[i])] = found[i];
            }
        }
        (void)appendFace(mesh, fblock, n, p, found);
    }
    // The upright triangles' corners after every face, as ResolveUpright does.
    std::unordered_map<std::int32_t, UprightCorner*> cornerOfId;
    for (const int t : upright) {
        UprightTriangle u{mesh, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        for (int i = 0; i < 3; ++i) {
            const std::size_t k = 3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(i);
            const std::int32_t id = ids[k];
            if (IofVertex* v = m_vertexOfId[static_cast<std::size_t>(id)]) {
                u.vertex[i] = v;
                continue;
            }
            UprightCorner*& c = cornerOfId[id];
            if (!c)
                c = NewUprightCorner(points + 3 * k, -1);
            u.corner[i] = c;
            u.vertex[i] = &c->vertex;
        }
        if (u.vertex[0] != u.vertex[1] && u.vertex[1] != u.vertex[2] && u.vertex[0] != u.vertex[2])
            m_uprightTriangles.push_back(u);
    }
    for (int k = 0; k < 3 * triangles; ++k)
        m_vertexOfId[static_cast<std::size_t>(ids[k])] = nullptr;
    FinishMesh();
    BuildTopology();
    return 0;
}

namespace {

/// Models with fewer faces are read whole by every box query: the scan costs less than a grid.
constexpr std::size_t kIndexMinFaces = 2048;
/// A box over more than this share of the model's XY area reads every face: a grid would
/// hand out most of them anyway (the grid itself has a finer rule of the same kind).
constexpr double kScanAreaShare = 0.5;

/// The share of the XY area of `model` (a box as the queries' boxes) that `box` covers.
double coveredShare(const double model[6], const double box[6])
{
    const double w = model[3] - model[0];
    const double h = model[4] - model[1];
    const double cw = std::min(box[3], model[3]) - std::max(box[0], model[0]);
    const double ch = std::min(box[4], model[4]) - std::max(box[1], model[1]);
    if (!(w > 0 && h > 0))
        return 1.0;
    return std::max(0.0, cw) * std::max(0.0, ch) / (w * h);
}

/// Faces a model needs before a scan for a box runs on the cores: below it the threads' start
/// costs more than the scan.
constexpr int kScanOnCoresMinFaces = 8192;
/// The face blocks of a scan on the cores go in this many groups at most. A vertex or edge keeps
/// in its mark the number (1 up) of the first group that brings it, and kTakenMark once that
/// group has listed it, so the groups must number under kTakenMark.
constexpr int kScanGroups = 240;
constexpr unsigned char kTakenMark = 255;

/// Lowers `mark` to `group` unless it holds a lower group already (0: unmarked).
void markFirstGroup(unsigned char& mark, unsigned char group)
{
    std::atomic_ref<unsigned char> m(mark);
    unsigned char now = m.load(std::memory_order_relaxed);
    while ((now == 0 || now > group) && !m.compare_exchange_weak(now, group, std::memory_order_relaxed)) { }
}

/// True when the group of `mark` is `group`: the group lists the element and marks it taken.
bool takeForGroup(unsigned char& mark, unsigned char group)
{
    std::atomic_ref<unsigned char> m(mark);
    if (m.load(std::memory_order_relaxed) != group)
        return false;
    m.store(kTakenMark, std::memory_order_relaxed);
    return true;
}

/// True when vertex v lies within the query box (grown by kBoxGrowth) in XY.
bool vertexInBoxXY(const IofVertex* v, const double box[6])
{
    return v->x >= box[0] - kBoxGrowth && v->x <= box[3] + kBoxGrowth && v->y >= box[1] - kBoxGrowth &&
           v->y <= box[4] + kBoxGrowth;
}

/// The lists of a box query as they grow: the faces in query order, each vertex and edge once,
/// at the first face that brings it, marked while the query runs.
class FigCollector {
public:
    FigCollector(const double* box, int kind) :
        m_box(box), m_wantEdges(kind == 0 || kind == 1), m_wantVertices(kind == 0 || kind == 2)
    {
    }

    /// Every face, edge and vertex of `mesh` (the query without a box).
    void TakeMesh(IofMesh* mesh)
    {
        for (IofFaceBlock* b = mesh->firstFace; b; b = b->next)
            for (int i = 0; i < b->count; ++i)
                IofFigListAppend(m_fh, m_ft, &b->items[i]);
        if (m_wantEdges)
            for (IofEdgeBlock* b = mesh->firstEdge; b; b = b->next)
                for (int i = 0; i < b->count; ++i)
                    IofFigListAppend(m_eh, m_et, &b->items[i]);
        if (m_wantVertices)
            for (IofVertexBlock* b = mesh->firstVertex; b; b = b->next)
                for (int i = 0; i < b->count; ++i)
                    IofFigListAppend(m_vh, m_vt, &b->items[i]);
    }

    /// A face whose box meets the query's, with its vertices inside the query's box and its
    /// edges whose boxes meet it.
    void TakeFace(IofFace* f)
    {
        const double* box = m_box;
        IofFigListAppend(m_fh, m_ft, f);
        if (m_wantVertices) {
            for (IofVertex* v : f->vertex) {
                if (v->collected)
                    continue;
                if (vertexInBoxXY(v, box)) {
                    v->collected = 1;
                    IofFigListAppend(m_vh, m_vt, v);
                }
            }
        }
        if (m_wantEdges) {
            for (IofEdge* e : f->edge) {
                if (!e || e->collected || !boxesOverlapXY(e->box, box))
                    continue;
                e->collected = 1;
                IofFigListAppend(m_eh, m_et, e);
            }
        }
    }

    /// TakeFace for every face of `blocks` (in order) whose box meets the query's, on `threads`
    /// threads: the same lists. Each group of blocks files its faces and marks the vertices and
    /// edges they bring with its number where no earlier group's stands; then each group lists,
    /// in its faces' order, those that carry its own number.
    void TakeFacesOnCores(const std::vector<IofFaceBlock*>& blocks, int threads)
    {
        const double* box = m_box;
        const int groups = std::min(static_cast<int>(blocks.size()), kScanGroups);
        const auto firstBlock = [&](int g) {
            return static_cast<std::size_t>(g) * blocks.size() / static_cast<std::size_t>(groups);
        };
        // Each group's found faces, vertices and edges go in its own stretch of storage taken
        // here, by the calling thread: room for every face of its blocks and three of each.
        std::vector<std::size_t> groupFaces(static_cast<std::size_t>(groups) + 1, 0);
        for (int g = 0; g < groups; ++g) {
            std::size_t n = 0;
            for (std::size_t k = firstBlock(g); k < firstBlock(g + 1); ++k)
                n += static_cast<std::size_t>(blocks[k]->count);
            groupFaces[static_cast<std::size_t>(g) + 1] = groupFaces[static_cast<std::size_t>(g)] + n;
        }
        const std::size_t total = groupFaces.back();
        const std::unique_ptr<IofFace*[]> faceRoom(new IofFace*[total]);
        const std::unique_ptr<IofVertex*[]> vertexRoom(new IofVertex*[m_wantVertices ? 3 * total : 0]);
        const std::unique_ptr<IofEdge*[]> edgeRoom(new IofEdge*[m_wantEdges ? 3 * total : 0]);
        struct Found {
            std::size_t faces = 0;
            std::size_t vertices = 0;
            std::size_t edges = 0;
        };
        std::vector<Found> found(static_cast<std::size_t>(groups));
        IofParallelForOnIdleWorkers(threads, groups, 1, [&](int begin, int end) {
            for (int g = begin; g < end; ++g) {
                const auto number = static_cast<unsigned char>(g + 1);
                IofFace** faces = faceRoom.get() + groupFaces[static_cast<std::size_t>(g)];
                std::size_t n = 0;
                for (std::size_t k = firstBlock(g); k < firstBlock(g + 1); ++k) {
                    IofFaceBlock* b = blocks[k];
                    for (int i = 0; i < b->count; ++i) {
                        IofFace* f = &b->items[i];
                        if (!boxesOverlapXY(f->box, box))
                            continue;
                        faces[n++] = f;
                        if (m_wantVertices)
                            for (IofVertex* v : f->vertex)
                                if (vertexInBoxXY(v, box))
                                    markFirstGroup(v->collected, number);
                        if (m_wantEdges)
                            for (IofEdge* e : f->edge)
                                if (e && boxesOverlapXY(e->box, box))
                                    markFirstGroup(e->collected, number);
                    }
                }
                found[static_cast<std::size_t>(g)].faces = n;
            }
        });
        IofParallelForOnIdleWorkers(threads, groups, 1, [&](int begin, int end) {
            for (int g = begin; g < end; ++g) {
                const auto number = static_cast<unsigned char>(g + 1);
                Found& mine = found[static_cast<std::size_t>(g)];
                IofFace* const* faces = faceRoom.get() + groupFaces[static_cast<std::size_t>(g)];
                IofVertex** vertices = vertexRoom.get() + 3 * groupFaces[static_cast<std::size_t>(g)];
                IofEdge** edges = edgeRoom.get() + 3 * groupFaces[static_cast<std::size_t>(g)];
                for (std::size_t i = 0; i < mine.faces; ++i) {
                    const IofFace* f = faces[i];
                    if (m_wantVertices)
                        for (IofVertex* v : f->vertex)
                            if (takeForGroup(v->collected, number))
                                vertices[mine.vertices++] = v;
                    if (m_wantEdges)
                        for (IofEdge* e : f->edge)
                            if (e && takeForGroup(e->collected, number))
                                edges[mine.edges++] = e;
                }
            }
        });
        std::vector<std::span<IofFace* const>> faces;
        std::vector<std::span<IofVertex* const>> vertices;
        std::vector<std::span<IofEdge* const>> edges;
        for (std::size_t g = 0; g < found.size(); ++g) {
            faces.emplace_back(faceRoom.get() + groupFaces[g], found[g].faces);
            if (m_wantVertices)
                vertices.emplace_back(vertexRoom.get() + 3 * groupFaces[g], found[g].vertices);
            if (m_wantEdges)
                edges.emplace_back(edgeRoom.get() + 3 * groupFaces[g], found[g].edges);
        }
        ListInBlocks(faces, m_fh, m_ft, threads);
        ListInBlocks(vertices, m_vh, m_vt, threads);
        ListInBlocks(edges, m_eh, m_et, threads);
    }

    /// The edges of upright triangles that no face has, whose boxes meet the query's, with
    /// their vertices inside it: after every face, as the meshes' blocks hold them for the query
    /// without a box.
    void TakeLooseEdges(const std::vector<IofEdge*>& loose)
    {
        if (!m_wantEdges && !m_wantVertices)
            return;
        const double* box = m_box;
        for (IofEdge* e : loose) {
            if (!boxesOverlapXY(e->box, box))
                continue;
            if (m_wantEdges && !e->collected) {
                e->collected = 1;
                IofFigListAppend(m_eh, m_et, e);
            }
            if (m_wantVertices) {
                for (IofVertex* v : {e->vertex1, e->vertex2}) {
                    if (!v->collected && vertexInBoxXY(v, box)) {
                        v->collected = 1;
                        IofFigListAppend(m_vh, m_vt, v);
                    }
                }
            }
        }
    }

    /// Clears the marks (on `threads` threads) and hands out the lists (or frees those not asked
    /// for); 0 when something was found, 1 when nothing.
    int Finish(IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices, int threads = 1)
    {
        ClearMarks(m_vh, threads);
        ClearMarks(m_eh, threads);
        const int status = m_fh || m_eh || m_vh ? 0 : 1;
        if (faces)
            *faces = m_fh;
        else
            IofFigListFree(m_fh);
        if (edges)
            *edges = m_eh;
        else
            IofFigListFree(m_eh);
        if (vertices)
            *vertices = m_vh;
        else
            IofFigListFree(m_vh);
        return status;
    }

private:
    /// Makes the empty list `head` ... `tail` hold the items of `parts` in order, in full blocks
    /// as IofFigListAppend would, the blocks filled on `threads` threads.
    template <class T>
    static void ListInBlocks(const std::vector<std::span<T* const>>& parts, IofFigList<T>*& head, IofFigList<T>*& tail,
                             int threads)
    {
        std::vector<std::size_t> start(1, 0); // each part's first place in the list
        for (const std::span<T* const>& part : parts)
            start.push_back(start.back() + part.size());
        const std::size_t total = start.back();
        if (total == 0)
            return;
        const std::size_t size = kIofBlockSize;
        std::vector<IofFigList<T>*> blocks((total + size - 1) / size);
        for (IofFigList<T>*& b : blocks) {
            b = new IofFigList<T>;
            if (tail)
                tail->next = b;
            else
                head = b;
            tail = b;
        }
        IofParallelForOnIdleWorkers(threads, static_cast<int>(blocks.size()), 8, [&](int first, int end) {
            for (int k = first; k < end; ++k) {
                IofFigList<T>* b = blocks[static_cast<std::size_t>(k)];
                const std::size_t from = static_cast<std::size_t>(k) * size;
                const std::size_t to = std::min(total, from + size);
                b->count = static_cast<int>(to - from);
                // The part that holds place `from`, then the parts after it.
                auto part =
                    static_cast<std::size_t>(std::upper_bound(start.begin(), start.end(), from) - start.begin() - 1);
                for (std::size_t at = from; at < to; ++part) {
                    const std::span<T* const>& items = parts[part];
                    const std::size_t skip = at - start[part];
                    const std::size_t n = std::min(items.size() - skip, to - at);
                    std::copy_n(items.begin() + static_cast<std::ptrdiff_t>(skip), n, b->items + (at - from));
                    at += n;
                }
            }
        });
    }

    template <class T> static void ClearMarks(IofFigList<T>* list, int threads)
    {
        if (threads <= 1) {
            IofFigListForEach(list, [](T* item) { item->collected = 0; });
            return;
        }
        std::vector<IofFigList<T>*> blocks;
        for (; list; list = list->next)
            blocks.push_back(list);
        IofParallelForOnIdleWorkers(threads, static_cast<int>(blocks.size()), 4, [&](int begin, int end) {
            for (int b = begin; b < end; ++b)
                for (int i = 0; i < blocks[static_cast<std::size_t>(b)]->count; ++i)
                    blocks[static_cast<std::size_t>(b)]->items[i]->collected = 0;
        });
    }

    const double* m_box;
    bool m_wantEdges;
    bool m_wantVertices;
    IofFaceList* m_fh = nullptr;
    IofFaceList* m_ft = nullptr;
    IofEdgeList* m_eh = nullptr;
    IofEdgeList* m_et = nullptr;
    IofVertexList* m_vh = nullptr;
    IofVertexList* m_vt = nullptr;
};

} // namespace

struct IofTargetShape::FaceIndex {
    FaceIndex(std::vector<IofFace*> faces, int threads) : grid(std::move(faces), threads) { }
    IofTargetShapeGrid grid;
    std::vector<const IofMesh*> meshes;
    /// The ordinal after the last face of each mesh.
    std::vector<std::uint32_t> meshEnd;
};

void IofTargetShape::DropFaceIndex()
{
    const std::lock_guard<std::mutex> lock(m_faceIndexLock);
    m_faceIndex.reset();
}

const IofTargetShape::FaceIndex* IofTargetShape::CurrentFaceIndex()
{
    std::size_t total = 0;
    for (const IofMeshChunk* chunk = m_pMeshList; chunk; chunk = chunk->next)
        for (int m = 0; m < chunk->count; ++m)
            total += static_cast<std::size_t>(chunk->meshes[m].faceCount);
    if (total < kIndexMinFaces)
        return nullptr;
    const std::lock_guard<std::mutex> lock(m_faceIndexLock);
    if (m_faceIndex && m_faceIndex->grid.FaceCount() == total)
        return m_faceIndex.get();
    std::vector<IofFace*> faces;
    faces.reserve(total);
    std::vector<const IofMesh*> meshes;
    std::vector<std::uint32_t> meshEnd;
    for (IofMeshChunk* chunk = m_pMeshList; chunk; chunk = chunk->next)
        for (int m = 0; m < chunk->count; ++m) {
            IofMesh* mesh = &chunk->meshes[m];
            for (IofFaceBlock* b = mesh->firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i)
                    faces.push_back(&b->items[i]);
            meshes.push_back(mesh);
            meshEnd.push_back(static_cast<std::uint32_t>(faces.size()));
        }
    const int threads = IofThreadCount(m_nBuildThreads, static_cast<int>(total / kScanOnCoresMinFaces));
    m_faceIndex = std::make_unique<FaceIndex>(std::move(faces), threads);
    m_faceIndex->meshes = std::move(meshes);
    m_faceIndex->meshEnd = std::move(meshEnd);
    return m_faceIndex.get();
}

int IofTargetShape::GetTargetFig(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges,
                                 IofVertexList** vertices)
{
    if (!box || static_cast<unsigned>(kind) > 3u)
        return GetTargetFigByScan(box, kind, faces, edges, vertices);
    if (coveredShare(m_box, box) > kScanAreaShare)
        return ScanForFig(box, kind, faces, edges, vertices);
    const FaceIndex* index = CurrentFaceIndex();
    std::vector<std::uint64_t> marks;
    if (!index || !index->grid.MarkCandidates(box, marks))
        return ScanForFig(box, kind, faces, edges, vertices);
    // The marked faces in ordinal order are the scan's faces in its order, some more that the
    // box tests below leave out as the scan does.
    std::vector<char> meshMeets(index->meshes.size());
    for (std::size_t m = 0; m < index->meshes.size(); ++m)
        meshMeets[m] = boxesOverlapXY(index->meshes[m]->box, box) ? 1 : 0;
    FigCollector fig(box, kind);
    std::size_t mesh = 0;
    for (std::size_t w = 0; w < marks.size(); ++w) {
        for (std::uint64_t bits = marks[w]; bits; bits &= bits - 1) {
            const auto ordinal = static_cast<std::uint32_t>(64 * w + static_cast<std::size_t>(__builtin_ctzll(bits)));
            while (ordinal >= index->meshEnd[mesh])
                ++mesh;
            IofFace* f = index->grid.Face(ordinal);
            if (meshMeets[mesh] && boxesOverlapXY(f->box, box))
                fig.TakeFace(f);
        }
    }
    fig.TakeLooseEdges(m_looseEdges);
    return fig.Finish(faces, edges, vertices);
}

int IofTargetShape::ScanForFig(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges,
                               IofVertexList** vertices)
{
    std::vector<IofFaceBlock*> blocks;
    std::size_t faceCount = 0;
    for (IofMeshChunk* chunk = m_pMeshList; chunk; chunk = chunk->next)
        for (int m = 0; m < chunk->count; ++m) {
            IofMesh* mesh = &chunk->meshes[m];
            if (!boxesOverlapXY(mesh->box, box))
                continue;
            for (IofFaceBlock* b = mesh->firstFace; b; b = b->next) {
                blocks.push_back(b);
                faceCount += static_cast<std::size_t>(b->count);
            }
        }
    const int threads = IofThreadCount(m_nBuildThreads, static_cast<int>(blocks.size()));
    if (threads <= 1 || faceCount < static_cast<std::size_t>(kScanOnCoresMinFaces))
        return GetTargetFigByScan(box, kind, faces, edges, vertices);
    FigCollector fig(box, kind);
    fig.TakeFacesOnCores(blocks, threads);
    fig.TakeLooseEdges(m_looseEdges);
    return fig.Finish(faces, edges, vertices, threads);
}

int IofTargetShape::GetTargetFigByScan(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges,
                                       IofVertexList** vertices)
{
    if (static_cast<unsigned>(kind) > 3u) {
        m_log << "### IofTargetShape::GetTargetFig : status = -1\n";
        return -1;
    }
    FigCollector fig(box, kind);
    for (IofMeshChunk* chunk = m_pMeshList; chunk; chunk = chunk->next) {
        for (int m = 0; m < chunk->count; ++m) {
            IofMesh* mesh = &chunk->meshes[m];
            if (!box) {
                fig.TakeMesh(mesh);
                continue;
            }
            if (!boxesOverlapXY(mesh->box, box))
                continue;
            for (IofFaceBlock* b = mesh->firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i)
                    if (boxesOverlapXY(b->items[i].box, box))
                        fig.TakeFace(&b->items[i]);
        }
    }
    if (box)
        fig.TakeLooseEdges(m_looseEdges);
    return fig.Finish(faces, edges, vertices);
}

void IofTargetShape::FreeFigLists(IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices)
{
    if (faces)
        IofFigListFree(*faces);
    if (edges)
        IofFigListFree(*edges);
    if (vertices)
        IofFigListFree(*vertices);
}

void IofTargetShape::LogMeshInfo()
{
    if (!m_pInfoLog || !m_pInfoLog->IsOpen())
        return;
    LogFile info(m_pInfoLog);
    info << "\n"
         << "     --- PolygonMesh Infomation ---\n"
         << "          Box    max   = " << IofPoint3d{m_box[3], m_box[4], m_box[5]} << "\n"
         << "                 min   = " << IofPoint3d{m_box[0], m_box[1], m_box[2]} << "\n"
         << "          Mesh   count = " << m_nMeshCount << "\n"
         << "          Face   count = " << m_nFaceCount << "\n"
         << "          Edge   count = " << m_nEdgeCount << "\n"
         << "          Vertex count = " << m_nVertexCount << "\n";
    info.Flush();
}

long long IofTargetShape::MemorySize() const
{
    return 88LL * m_nFaceCount + 44LL * m_nEdgeCount + 32LL * m_nVertexCount;
}
