// Tool contact model and the element grid of the exact contact heights.
#include "core/engine/IofContactPoint.h"

#include "core/engine/IofParallel.h"
#include "core/engine/IofTaperTip.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

/// mm. InitFigMap refuses a box narrower than this in X or in Y: it has no area to lay the
/// cells over (each would be under a millionth of a mm wide), and no target a tool can rest on
/// is that thin. Larger, a narrow rib modelled on its own would find no grid.
constexpr double kLeastGridSideMm = 0.0001;

} // namespace

IofContactPoint::IofContactPoint() = default;

IofContactPoint::~IofContactPoint()
{
    ClearCells();
}

int IofContactPoint::SetTool(double diameter, double cornerRadius, double stock, int taperKind, double taperAngle,
                             double taperValue)
{
    if (diameter > 300) {
        m_log << "### IofContactPoint::SetTool : too large ToolDiameter\n";
        return -1;
    }
    if (stock > 20) {
        m_log << "### IofContactPoint::SetTool : too large Stock\n";
        return -2;
    }
    // A tapered tool's point stands in as the narrowest tip the kernel models.
    if (taperKind > 0 && cornerRadius <= 0.0)
        ioftaper::widenPointedTip(diameter, taperKind, taperValue);
    const double deff = diameter + 2 * stock;
    if (deff < (taperKind > 0 ? ioftaper::kNarrowestTipMm : 0.05)) {
        m_log << "### IofContactPoint::SetTool : too small ToolDiameter\n";
        return -3;
    }
    double r = stock + cornerRadius;
    if (r < ioftol::kToolSizeMm)
        r = 0;
    else if (r > deff / 2 - ioftol::kToolSizeMm)
        r = deff / 2;
    if (std::fabs(deff / 2 - r) < ioftol::kToolSizeMm) {
        m_nToolKind = BALL;
        r = deff / 2;
    } else if (r < ioftol::kToolSizeMm) {
        m_nToolKind = FLAT;
        r = 0;
    } else {
        m_nToolKind = RADIUS;
    }
    // The tiles are made for the tool they were first asked with.
    ClearTiles();
    m_dDiameter = deff;
    m_dCornerRad = r;
    m_dToolRad2 = deff / 2;
    m_nTaper = 0;
    m_dToolRadF = m_dToolRad2 - r;
    m_dConeHeight = 0;
    m_dReachRad = m_dTangentRad = m_dToolRad2;
    m_dTaperAngle = 0;
    m_dTaperTop = 0;
    m_dSinA = 0;
    m_dCosA = 1;
    m_dTanA = 0;
    if (taperKind > 0) {
        double a = taperAngle;
        if (a < ioftol::kLeastTaperRad)
            a = 0;
        if (a > 1.23) {
            m_log << "### IofContactPoint::SetTool : too large ToolTaperAngle\n";
            return -4;
        }
        m_nTaper = 1;
        m_dTaperAngle = a;
        m_dSinA = std::sin(a);
        m_dCosA = std::cos(a);
        m_dTanA = std::tan(a);
        double len = taperValue;
        if (taperKind == 1) {
            if (taperValue < diameter + ioftol::kToolSizeMm) {
                m_log << "### IofContactPoint::SetTool : bad ToolTaperDia\n";
                return -5;
            }
            const double R = cornerRadius;
            len = (m_dCosA / m_dSinA) * (taperValue / 2 - (diameter / 2 - R) - R * m_dCosA) + R - R * m_dSinA;
        }
        if (len < 0.1 || len > 500) {
            m_log << "### IofContactPoint::SetTool : bad ToolTaperLen\n";
            return -6;
        }
        m_dTaperTop = stock + len;
        m_dConeHeight = m_dTaperTop - (r - r * m_dSinA);
        m_dTangentRad = r * m_dCosA + m_dToolRadF;
        m_dReachRad = m_dTangentRad + m_dConeHeight * m_dTanA;
    }
    m_dCornerRad2 = r * r;
    m_dRSinA = r * m_dSinA;
    m_dCos2A = m_dCosA * m_dCosA;
    m_dConeSpan = m_dReachRad - m_dTangentRad;
    m_dConeDrop = m_dConeHeight - m_dRSinA;
    // Faces filed by the contact points of one tool answer no other.
    if (m_bFacesMoved && (m_nTaper || m_dCornerRad != m_dFiledCornerRad || m_dToolRadF != m_dFiledFlatRad))
        EmptyCells();
    return 0;
}

void IofContactPoint::ClearCells()
{
    ClearTiles();
    m_tiles.reset();
    m_tileCount = 0;
    // Each cell holds six lists of its own, up to kMaxCells x kMaxCells of them: they are freed
    // on the idle workers, as the tiles are. Nothing queries the cells meanwhile.
    constexpr int kCellGrain = 128;
    const int cells = static_cast<int>(m_cells.size());
    IofParallelForOnIdleWorkers(cells > kCellGrain ? FilingThreads(cells / kCellGrain) : 1, cells, kCellGrain,
                                [&](int b, int e) {
                                    for (int k = b; k < e; ++k)
                                        m_cells[static_cast<std::size_t>(k)] = Cell{};
                                });
    m_cells.clear();
    m_nCellsX = m_nCellsY = 0;
    m_bFiled = false;
    m_listsMade.reset();
}

std::size_t IofContactPoint::MakerGroup()
{
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t own = next.fetch_add(1, std::memory_order_relaxed) % kFilledLists;
    return own;
}

void IofContactPoint::ClearTiles()
{
    // Queries along paths leave thousands of tiles, each with lists of its own, and a block's
    // own queries hundreds: they are freed on all cores. A tile's storage comes from the
    // allocator's pool of the thread that made it, and threads freeing into one pool at once
    // queue on its lock: the tiles listed by one group of makers are all freed by one thread.
    // Nothing queries the cells meanwhile.
    constexpr std::size_t kFew = 64;
    std::size_t filled = 0;
    std::vector<std::size_t> lists;
    for (std::size_t l = 0; l < kFilledLists; ++l)
        if (!m_filled[l].slots.empty()) {
            filled += m_filled[l].slots.size();
            lists.push_back(l);
        }
    if (filled == 0)
        return;
    const int count = static_cast<int>(lists.size());
    IofParallelFor(filled > kFew ? FilingThreads(count) : 1, count, 1, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            std::vector<std::size_t>& slots = m_filled[lists[static_cast<std::size_t>(k)]].slots;
            // A slot listed twice is emptied once.
            for (const std::size_t slot : slots)
                delete m_tiles[slot].exchange(nullptr);
            slots.clear();
        }
    });
}

int IofContactPoint::LayOutCells(const double box[6])
{
    m_bFiled = false;
    m_listsMade.reset();
    for (int k = 0; k < 6; ++k)
        m_gridBox[k] = box[k];
    const double width = box[3] - box[0];
    const double depth = box[4] - box[1];
    if (width < kLeastGridSideMm || depth < kLeastGridSideMm) {
        ClearCells();
        m_log << "### IofContactPoint::InitFigMap : status = -1\n";
        return -1;
    }
    const double least = std::max(1, m_nCellRadii) * m_dToolRad2;
    m_dCellX = std::max(width / kMaxCells, least);
    m_dCellY = std::max(depth / kMaxCells, least);
    m_nCellsX = std::min(static_cast<int>(std::trunc(width / m_dCellX)) + 1, kMaxCells);
    m_nCellsY = std::min(static_cast<int>(std::trunc(depth / m_dCellY)) + 1, kMaxCells);
    // The tiles left empty by ClearTiles serve again for as many cells.
    ClearTiles();
    m_cells.resize(static_cast<std::size_t>(m_nCellsX) * m_nCellsY);
    if (m_tileCount != m_cells.size() * kTileSlots) {
        m_tileCount = m_cells.size() * kTileSlots;
        m_tiles = std::make_unique<std::atomic<Tile*>[]>(m_tileCount);
        for (std::size_t k = 0; k < m_tileCount; ++k)
            m_tiles[k].store(nullptr, std::memory_order_relaxed);
    }
    m_centres.resize(static_cast<std::size_t>(m_nCellsX) + m_nCellsY);
    for (int i = 0; i < m_nCellsX; ++i)
        m_centres[static_cast<std::size_t>(i)] = m_gridBox[0] + i * m_dCellX + m_dCellX / 2;
    for (int j = 0; j < m_nCellsY; ++j)
        m_centres[static_cast<std::size_t>(m_nCellsX + j)] = m_gridBox[1] + j * m_dCellY + m_dCellY / 2;
    return 0;
}

void IofContactPoint::EmptyCells()
{
    m_bFiled = false;
    m_bFacesMoved = false;
    m_listsMade.reset();
    for (Cell& cell : m_cells) {
        cell.faces.clear();
        cell.edges.clear();
        cell.vertices.clear();
        cell.faceBlocks.clear();
        cell.edgeBlocks.clear();
        cell.vertexBlocks.clear();
    }
}

int IofContactPoint::InitFigMap(const double box[6])
{
    if (LayOutCells(box) != 0)
        return -1;
    EmptyCells();
    return 0;
}

int IofContactPoint::FilingThreads(int work) const
{
    return IofThreadCount(m_nThreads, work);
}

const IofContactPoint::Cell* IofContactPoint::CellAt(double x, double y) const
{
    if (m_cells.empty())
        return nullptr;
    const double fi = std::trunc((x - m_gridBox[0]) / m_dCellX);
    const double fj = std::trunc((y - m_gridBox[1]) / m_dCellY);
    const int i = static_cast<int>(std::clamp(fi, 0.0, static_cast<double>(m_nCellsX - 1)));
    const int j = static_cast<int>(std::clamp(fj, 0.0, static_cast<double>(m_nCellsY - 1)));
    const std::size_t c = static_cast<std::size_t>(j) * m_nCellsX + i;
    if (m_listsMade)
        std::call_once(m_listsMade[c], [this, c] { MakeCellLists(c); });
    return &m_cells[c];
}

inline void IofContactPoint::CellRange(double xmin, double ymin, double xmax, double ymax, int& i0, int& j0, int& i1,
                                       int& j1) const
{
    auto idx = [](double v, double origin, double size, int n) {
        return static_cast<int>(std::clamp(std::floor((v - origin) / size), 0.0, static_cast<double>(n - 1)));
    };
    i0 = idx(xmin, m_gridBox[0], m_dCellX, m_nCellsX);
    i1 = idx(xmax, m_gridBox[0], m_dCellX, m_nCellsX);
    j0 = idx(ymin, m_gridBox[1], m_dCellY, m_nCellsY);
    j1 = idx(ymax, m_gridBox[1], m_dCellY, m_nCellsY);
}

namespace {

using iofcontact::kFaceBoxGrowMm;
using iofcontact::kFilingSlackMm;
using iofcontact::kInsideSlackRoom;
using iofcontact::kNoLengthMm;
using iofcontact::kSteepNormal;

/// mm. At most what growing a face's box by kFaceBoxGrowMm on every side adds to its diagonal
/// in XY (2 sqrt 2 times 0.0001, 0.00028) and the float box's rounding: the moved face's
/// diagonal D of the inside slack's bound stays a bound with it.
constexpr double kGrownDiagonalMm = 0.0003;

/// The highest top and the joint box of the `n` entries at `e`.
IofContactPoint::CellBlock sumUp(const IofContactPoint::CellEntry* e, std::size_t n)
{
    IofContactPoint::CellBlock b{e[0].zmax, e[0].xmin, e[0].ymin, e[0].xmax, e[0].ymax};
    for (std::size_t i = 1; i < n; ++i) {
        b.zmax = std::max(b.zmax, e[i].zmax);
        b.xmin = std::min(b.xmin, e[i].xmin);
        b.ymin = std::min(b.ymin, e[i].ymin);
        b.xmax = std::max(b.xmax, e[i].xmax);
        b.ymax = std::max(b.ymax, e[i].ymax);
    }
    return b;
}

} // namespace

void IofContactPoint::BuildList(const CellEntry* entries, const std::uint32_t* ids, std::size_t n,
                                std::vector<CellEntry>& list, std::vector<CellBlock>& blocks)
{
    // Entry k joins the first k, which are in the queries' order: it goes into the sorted part
    // when that has room or when it is higher than the part's lowest, which then falls out to
    // place k; otherwise it takes place k. The first k + 1 places then hold the first k + 1
    // entries in the queries' order, and from place kSortedPrefix on a place keeps what it is
    // given: the runs from there are summed up as they fill. The sorted part is kept aside
    // until the end: its tops in order, and where its entries lie in a pool of its size.
    constexpr std::size_t kPrefix = kSortedPrefix;
    constexpr std::size_t kRun = kBlockSize;
    constexpr std::size_t kFixed = (kPrefix + kRun - 1) / kRun * kRun; // the runs from here on
    list.resize(n);
    blocks.resize((n + kRun - 1) / kRun);
    CellEntry* const out = list.data();
    CellEntry pool[kPrefix];
    float top[kPrefix];
    unsigned char slot[kPrefix];
    std::size_t m = 0;
    // The entries lie scattered over the list's records: they are fetched ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(entries + ids[k + kAhead]);
        const CellEntry& entry = entries[ids[k]];
        const float z = entry.zmax;
        // Most entries of a long list are not higher than the sorted part's lowest.
        if (m == kPrefix && top[kPrefix - 1] >= z) {
            out[k] = entry;
        } else {
            std::size_t pos = 0;
            while (pos < m && top[pos] >= z)
                ++pos;
            std::size_t s = m;
            if (m < kPrefix) {
                ++m;
            } else {
                s = slot[kPrefix - 1];
                out[k] = pool[s];
            }
            for (std::size_t q = m - 1; q > pos; --q) {
                top[q] = top[q - 1];
                slot[q] = slot[q - 1];
            }
            top[pos] = z;
            slot[pos] = static_cast<unsigned char>(s);
            pool[s] = entry;
        }
        if (k >= kFixed && (k + 1) % kRun == 0)
            blocks[k / kRun] = sumUp(out + k + 1 - kRun, kRun);
    }
    for (std::size_t q = 0; q < m; ++q)
        out[q] = pool[slot[q]];
    for (std::size_t b = 0; b * kRun < n; ++b)
        if (b * kRun < kFixed || (b + 1) * kRun > n)
            blocks[b] = sumUp(out + b * kRun, std::min(kRun, n - b * kRun));
}

void IofContactPoint::MakeCellLists(std::size_t c) const
{
    static constexpr std::vector<CellEntry> Cell::*kLists[3] = {&Cell::faces, &Cell::edges, &Cell::vertices};
    static constexpr std::vector<CellBlock> Cell::*kBlocks[3] = {&Cell::faceBlocks, &Cell::edgeBlocks,
                                                                 &Cell::vertexBlocks};
    Cell& cell = m_cells[c];
    for (int l = 0; l < 3; ++l) {
        const FilingList& filing = m_filing[l];
        const std::size_t at = filing.cellOffsets[c];
        BuildList(filing.entries.data(), filing.cellItems.data() + at, filing.cellOffsets[c + 1] - at, cell.*kLists[l],
                  cell.*kBlocks[l]);
    }
}

template <class T, class G, class Make>
void IofContactPoint::FileRun(FilingList& filing, int r, std::vector<G, IofUnsetAllocator<G>>& geometry,
                              const Make& make)
{
    const int cells = m_nCellsX * m_nCellsY;
    FilingRun& run = filing.runs[static_cast<std::size_t>(r)];
    int* const counts = &filing.runCounts[static_cast<std::size_t>(r) * cells];
    std::fill(counts, counts + cells, 0);
    std::vector<std::uint16_t>& out = run.cells;
    out.clear();
    const int chunks = static_cast<int>(filing.chunks.size());
    const int c0 = r * filing.chunksPerRun;
    const int c1 = std::min(chunks, c0 + filing.chunksPerRun);
    run.first = filing.chunks[static_cast<std::size_t>(c0)].second;
    run.end = c1 < chunks ? filing.chunks[static_cast<std::size_t>(c1)].second : filing.count;
    run.status = 0;
    const double* const cx = m_centres.data();
    const double* const cy = cx + m_nCellsX;
    for (int c = c0; c < c1; ++c) {
        const auto* chunk = static_cast<const IofFigList<T>*>(filing.chunks[static_cast<std::size_t>(c)].first);
        const int first = filing.chunks[static_cast<std::size_t>(c)].second;
        for (int n = 0; n < chunk->count; ++n) {
            const int k = first + n;
            CellEntry& entry = filing.entries[static_cast<std::size_t>(k)];
            const std::size_t at = out.size();
            out.push_back(0);
            const int s = make(chunk->items[n], geometry[static_cast<std::size_t>(k)], entry,
                               [&](double x0, double y0, double x1, double y1, double grow, auto&& test) {
                                   int i0, j0, i1, j1;
                                   CellRange(x0 - grow, y0 - grow, x1 + grow, y1 + grow, i0, j0, i1, j1);
                                   for (int j = j0; j <= j1; ++j)
                                       for (int i = i0; i <= i1; ++i)
                                           if (test(cx[i], cy[j])) {
                                               const int cell = j * m_nCellsX + i;
                                               out.push_back(static_cast<std::uint16_t>(cell));
                                               ++counts[cell];
                                           }
                               });
            if (s < 0) {
                out.resize(at);
                run.status = s;
                run.end = k;
                return;
            }
            entry.id = static_cast<std::uint32_t>(k);
            out[at] = static_cast<std::uint16_t>(out.size() - at - 1);
        }
    }
}

/// Files one element of a list for the cells of the tool: writes what the grid queries read of
/// it and its entry, and answers 0 after calling `file` (the box whose cells the element may
/// reach, before it is grown by the reach radius, and the test of a cell's centre), 1 (left out)
/// or -1 (a side or an edge of no length).
class IofContactPoint::ElementFiler {
public:
    explicit ElementFiler(const IofContactPoint& owner) :
        cp(owner), halfDiagonal(std::sqrt(owner.m_dCellX * owner.m_dCellX + owner.m_dCellY * owner.m_dCellY) / 2),
        d(halfDiagonal + owner.m_dReachRad + kFilingSlackMm), moved(owner.m_bListsOnUse && !owner.m_nTaper),
        innerLevelOut(moved && owner.m_nToolKind == FLAT), firstX(owner.m_centres.front()),
        lastX(owner.m_centres[static_cast<std::size_t>(owner.m_nCellsX) - 1]),
        firstY(owner.m_centres[static_cast<std::size_t>(owner.m_nCellsX)]), lastY(owner.m_centres.back())
    {
    }

    // A face answers a point only where its plane's contact point lies in it: the point moved
    // by -(Rb / |n_xy| + r) n_xy, within the face's box grown by 0.0001 and within the slack of
    // the inside test, which on side i comes to at most kInsideSlack D^2 / (l_i n_z n_k^2) mm
    // for D the box's diagonal in XY (as a block of dots bounds it, IofContactPointGrid). So
    // where the cells' lists are made for this tool alone, a face lands in the cells that meet
    // its box moved so; an inner cell takes it only if its centre lies within half a cell's
    // diagonal and that slack of each of the moved sides' lines (a cell of the grid's border
    // also answers the points beyond the grid, as CellAt takes the nearest cell). Otherwise, and
    // for a taper (whose contact point moves otherwise on steep faces) or a face too steep to
    // answer, a face lands in every cell whose centre lies within d of each of its sides' lines,
    // on the inner side: the sides' outward normals are minus their left normals.
    template <class File> int operator()(const IofFace* f, FaceGeometry& g, CellEntry& entry, File&& file) const
    {
        Sides s;
        if (!sidesOf(f, s))
            return -1;
        cp.MakeFaceGeometry(f, s.x, s.y, s.len, s.nx, s.ny, g);
        entry = {f->box[5], f->box[0], f->box[1], f->box[3], f->box[4], 0, f};
        if (moved && f->plane[2] > kSteepNormal)
            fileMovedFace(f, g, s, file);
        else
            file(f->box[0], f->box[1], f->box[3], f->box[4], cp.m_dReachRad, [&, this](double cx, double cy) {
                for (int k = 0; k < 3; ++k)
                    if ((cx - s.x[k]) * -s.nx[k] + (cy - s.y[k]) * -s.ny[k] > d)
                        return false;
                return true;
            });
        return 0;
    }

    // A flat end's lists made for it alone leave out the edges and vertices inside a level
    // region: an edge with both ends at one height between two faces whose corners are all at
    // that height, a vertex whose edges are all such. A disc of the flat end that meets one either
    // has its centre in a face of the region, which answers that height, or crosses the region's
    // border on its way there: an edge of the region at the same height, which answers it too if
    // convex, and if concave a face rising from the border, which some element over the disc
    // passes. Both are heights to the last bit, the corners' own, so the highest is the same.

    /// An edge lands in a cell whose centre lies within d of its line.
    template <class File> int operator()(const IofEdge* e, EdgeGeometry& g, CellEntry& entry, File&& file) const
    {
        g.a[0] = e->vertex1->x, g.a[1] = e->vertex1->y, g.a[2] = e->vertex1->z;
        g.b[0] = e->vertex2->x, g.b[1] = e->vertex2->y, g.b[2] = e->vertex2->z;
        g.top = e->box[5];
        if (e->concave || (innerLevelOut && innerLevel(e, g.a[2])))
            return 1;
        const double ax = g.a[0], ay = g.a[1];
        const double dx = g.b[0] - ax, dy = g.b[1] - ay;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len < kNoLengthMm)
            return -1;
        const double reach = cp.m_nToolKind == BALL ? cp.m_dCornerRad : cp.m_dToolRad2;
        g.wlo = -reach, g.whi = reach;
        if (cp.m_nToolKind == BALL) {
            const double dz = g.b[2] - g.a[2];
            const double L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
            cp.BallEdgeBand(e, dx / len, dy / len, dz / L3, len / L3, g.wlo, g.whi);
        }
        entry = {e->box[5], e->box[0], e->box[1], e->box[3], e->box[4], 0, e};
        const double ux = dx / len, uy = dy / len;
        file(e->box[0], e->box[1], e->box[3], e->box[4], cp.m_dReachRad,
             [ax, ay, ux, uy, d = d](double x, double y) { return std::fabs((x - ax) * uy - (y - ay) * ux) <= d; });
        return 0;
    }

    /// A vertex lands in a cell whose centre lies within d of it.
    template <class File> int operator()(const IofVertex* v, VertexGeometry& g, CellEntry& entry, File&& file) const
    {
        g.x = v->x, g.y = v->y, g.z = v->z;
        if (v->allConcave || (innerLevelOut && innerLevelTop(v)))
            return 1;
        const float fx = static_cast<float>(v->x);
        const float fy = static_cast<float>(v->y);
        entry = {static_cast<float>(v->z), fx, fy, fx, fy, 0, v};
        const double x0 = v->x, y0 = v->y;
        file(x0, y0, x0, y0, cp.m_dReachRad,
             [x0, y0, d = d](double x, double y) { return (x - x0) * (x - x0) + (y - y0) * (y - y0) <= d * d; });
        return 0;
    }

private:
    /// A face's corners in XY, its sides' lengths and unit left normals.
    struct Sides {
        double x[3], y[3], len[3], nx[3], ny[3];
    };
    /// False where a side is too short to have a direction.
    static bool sidesOf(const IofFace* f, Sides& s)
    {
        for (int k = 0; k < 3; ++k) {
            s.x[k] = f->vertex[k]->x;
            s.y[k] = f->vertex[k]->y;
        }
        for (int i = 0; i < 3; ++i) {
            const double ex = s.x[(i + 1) % 3] - s.x[i], ey = s.y[(i + 1) % 3] - s.y[i];
            s.len[i] = std::sqrt(ex * ex + ey * ey);
            s.nx[i] = -ey / s.len[i];
            s.ny[i] = ex / s.len[i];
        }
        for (int i = 0; i < 3; ++i)
            if (s.len[i] < kNoLengthMm)
                return false;
        return true;
    }
    /// Files a face by its box moved as its contact point moves (g.vx, g.vy: the corners moved
    /// by (Rb / |n_xy| + r) n_xy, or not at all for a level face).
    template <class File> void fileMovedFace(const IofFace* f, const FaceGeometry& g, const Sides& s, File&& file) const
    {
        const double* n = f->plane;
        const double mx = g.vx[0] - s.x[0], my = g.vy[0] - s.y[0];
        const double nk = std::max({std::fabs(n[0]), std::fabs(n[1]), n[2]});
        const double bw = static_cast<double>(f->box[3]) - f->box[0], bh = static_cast<double>(f->box[4]) - f->box[1];
        const double D = std::sqrt(bw * bw + bh * bh) + kGrownDiagonalMm;
        double reach[3];
        for (int k = 0; k < 3; ++k)
            reach[k] = halfDiagonal + kInsideSlack * D * D / (s.len[k] * n[2] * nk * nk) * (1 + kInsideSlackRoom) +
                       kFilingSlackMm;
        // A cell of the border also answers the points beyond it: the moved box alone holds
        // every point the face answers.
        file(f->box[0] + mx, f->box[1] + my, f->box[3] + mx, f->box[4] + my, kFaceBoxGrowMm + kFilingSlackMm,
             [&, this](double cx, double cy) {
                 if (cx == firstX || cx == lastX || cy == firstY || cy == lastY) // EXACT: the centres themselves
                     return true;
                 for (int k = 0; k < 3; ++k)
                     if ((cx - g.vx[k]) * -s.nx[k] + (cy - g.vy[k]) * -s.ny[k] > reach[k])
                         return false;
                 return true;
             });
    }
    /// Whether edge `e` lies at the height z between two faces level at it.
    static bool innerLevel(const IofEdge* e, double z)
    {
        auto levelAt = [z](const IofFace* f) {
            return f && f->vertex[0]->z == z && f->vertex[1]->z == z && f->vertex[2]->z == z; // EXACT
        };
        return e->vertex1->z == z && e->vertex2->z == z && levelAt(e->face1) && levelAt(e->face2); // EXACT
    }
    /// Whether every edge of vertex `v` is inner level. Only a top (no neighbour rises) can
    /// have all its edges level: the rest are not walked.
    static bool innerLevelTop(const IofVertex* v)
    {
        if (v->kind != 2 || !v->edges)
            return false;
        bool inner = true;
        for (const IofEdgeNode* node = v->edges; node && inner; node = node->next)
            inner = innerLevel(node->edge, v->z);
        return inner;
    }

    const IofContactPoint& cp;
    const double halfDiagonal, d;
    const bool moved, innerLevelOut;
    /// The centres of the grid's border cells.
    const double firstX, lastX, firstY, lastY;
};

int IofContactPoint::FileLists(const IofFaceList* faces, const IofEdgeList* edges, const IofVertexList* vertices,
                               bool summedOnFailure)
{
    static_assert(kMaxCells * kMaxCells <= 65536, "cell numbers are kept in 16 bits");
    TakeChunks(faces, edges, vertices);
    const int threads = PlanRuns();
    FileAllRuns(threads, ElementFiler(*this));
    const int failed = EndRunsAtFailure();
    PlaceRunsInCells();
    SumCellOffsets();
    SpreadIntoCells();
    m_bFiled = true;
    MakeFiledLists(failed);
    if (failed == 1)
        m_log << "### IofContactPoint::SetTargetFace : status = -1\n";
    else if (failed == 2)
        m_log << "### IofContactPoint::SetTargetEdge : status = -1\n";
    if (failed && !summedOnFailure)
        for (Cell& cell : m_cells) {
            cell.faceBlocks.clear();
            cell.edgeBlocks.clear();
            cell.vertexBlocks.clear();
        }
    return failed;
}

void IofContactPoint::TakeChunks(const IofFaceList* faces, const IofEdgeList* edges, const IofVertexList* vertices)
{
    auto take = [](const auto* list, FilingList& filing) {
        filing.chunks.clear();
        filing.count = 0;
        for (; list; list = list->next) {
            filing.chunks.emplace_back(list, filing.count);
            filing.count += list->count;
        }
    };
    take(faces, m_filing[0]);
    take(edges, m_filing[1]);
    take(vertices, m_filing[2]);
}

int IofContactPoint::PlanRuns()
{
    // The three lists go through each step together, in runs of about the same number of
    // chunks, a few a thread.
    const int cells = m_nCellsX * m_nCellsY;
    int chunks = 0;
    for (const FilingList& filing : m_filing)
        chunks += static_cast<int>(filing.chunks.size());
    const int threads = FilingThreads(chunks);
    for (FilingList& filing : m_filing) {
        const int n = static_cast<int>(filing.chunks.size());
        filing.chunksPerRun = threads > 1 ? std::max(1, chunks / (4 * threads)) : std::max(1, n);
        filing.runCount = (n + filing.chunksPerRun - 1) / filing.chunksPerRun;
        if (filing.runs.size() < static_cast<std::size_t>(filing.runCount))
            filing.runs.resize(static_cast<std::size_t>(filing.runCount));
        filing.runCounts.resize(static_cast<std::size_t>(filing.runCount) * cells);
        if (filing.entries.size() < static_cast<std::size_t>(filing.count))
            filing.entries.resize(static_cast<std::size_t>(filing.count));
        filing.cellOffsets.resize(static_cast<std::size_t>(cells) + 1);
    }
    m_dFiledCornerRad = m_dCornerRad;
    m_dFiledFlatRad = m_dToolRadF;
    m_bFacesMoved = m_bListsOnUse && !m_nTaper;
    m_faceGeometry.resize(static_cast<std::size_t>(m_filing[0].count));
    m_edgeGeometry.resize(static_cast<std::size_t>(m_filing[1].count));
    m_vertexGeometry.resize(static_cast<std::size_t>(m_filing[2].count));
    return threads;
}

void IofContactPoint::FileAllRuns(int threads, const ElementFiler& filer)
{
    const int runs = m_filing[0].runCount + m_filing[1].runCount + m_filing[2].runCount;
    IofParallelFor(threads, runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            if (r < m_filing[0].runCount)
                FileRun<IofFace>(m_filing[0], r, m_faceGeometry, filer);
            else if (r < m_filing[0].runCount + m_filing[1].runCount)
                FileRun<IofEdge>(m_filing[1], r - m_filing[0].runCount, m_edgeGeometry, filer);
            else
                FileRun<IofVertex>(m_filing[2], r - m_filing[0].runCount - m_filing[1].runCount, m_vertexGeometry,
                                   filer);
        }
    });
}

int IofContactPoint::EndRunsAtFailure()
{
    // As one thread would: the records before the first failure are filed, and no later list.
    int failed = 0;
    for (int l = 0; l < 3; ++l) {
        FilingList& filing = m_filing[l];
        filing.filedRuns = failed ? 0 : filing.runCount;
        for (int r = 0; r < filing.filedRuns; ++r)
            if (filing.runs[static_cast<std::size_t>(r)].status < 0) {
                failed = l + 1;
                filing.filedRuns = r + 1;
            }
    }
    return failed;
}

void IofContactPoint::PlaceRunsInCells()
{
    // Each cell's records, run after run, at the places the counts give.
    const int cells = m_nCellsX * m_nCellsY;
    constexpr int kCountGrain = 256;
    const int countPieces = (cells + kCountGrain - 1) / kCountGrain;
    IofParallelFor(FilingThreads(3 * countPieces / 4), 3 * countPieces, 1, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            FilingList& filing = m_filing[p / countPieces];
            const int b = p % countPieces * kCountGrain;
            const int e = std::min(cells, b + kCountGrain);
            std::size_t* const totals = &filing.cellOffsets[static_cast<std::size_t>(b) + 1];
            std::fill(totals, totals + (e - b), std::size_t{0});
            for (int r = 0; r < filing.filedRuns; ++r) {
                int* const counts = &filing.runCounts[static_cast<std::size_t>(r) * cells];
                for (int c = b; c < e; ++c) {
                    const int here = counts[c];
                    counts[c] = static_cast<int>(totals[c - b]);
                    totals[c - b] += static_cast<std::size_t>(here);
                }
            }
        }
    });
}

void IofContactPoint::SumCellOffsets()
{
    const int cells = m_nCellsX * m_nCellsY;
    for (FilingList& filing : m_filing) {
        filing.cellOffsets[0] = 0;
        for (int c = 0; c < cells; ++c)
            filing.cellOffsets[static_cast<std::size_t>(c) + 1] += filing.cellOffsets[static_cast<std::size_t>(c)];
        if (filing.cellItems.size() < filing.cellOffsets[static_cast<std::size_t>(cells)])
            filing.cellItems.resize(filing.cellOffsets[static_cast<std::size_t>(cells)]);
    }
}

void IofContactPoint::SpreadIntoCells()
{
    const int cells = m_nCellsX * m_nCellsY;
    const int filedRuns = m_filing[0].filedRuns + m_filing[1].filedRuns + m_filing[2].filedRuns;
    IofParallelFor(FilingThreads(filedRuns), filedRuns, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            int l = 0, at = r;
            while (at >= m_filing[l].filedRuns)
                at -= m_filing[l++].filedRuns;
            FilingList& filing = m_filing[l];
            const FilingRun& run = filing.runs[static_cast<std::size_t>(at)];
            int* const next = &filing.runCounts[static_cast<std::size_t>(at) * cells];
            const std::size_t* const offsets = filing.cellOffsets.data();
            std::uint32_t* const items = filing.cellItems.data();
            const std::uint16_t* in = run.cells.data();
            for (int k = run.first; k < run.end; ++k)
                for (const std::uint16_t* end = in + 1 + *in; ++in < end;)
                    items[offsets[*in] + static_cast<std::size_t>(next[*in]++)] = static_cast<std::uint32_t>(k);
        }
    });
}

void IofContactPoint::MakeFiledLists(int failed)
{
    const int cells = m_nCellsX * m_nCellsY;
    if (m_bListsOnUse && !failed) {
        m_listsMade = std::make_unique<std::once_flag[]>(static_cast<std::size_t>(cells));
        return;
    }
    constexpr int kCellGrain = 16;
    IofParallelFor(FilingThreads(cells / kCellGrain), cells, kCellGrain, [&](int b, int e) {
        for (int c = b; c < e; ++c)
            MakeCellLists(static_cast<std::size_t>(c));
    });
}

int IofContactPoint::SetTargetFig(const double box[6], bool useBox)
{
    if (LayOutCells(box) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -1\n";
        return -1;
    }
    auto stop = [this](int status) {
        EmptyCells();
        m_log << "### IofContactPoint::SetTargetFig : status = " << status << "\n";
        return status;
    };
    if (!m_pTarget)
        return stop(-2);
    if (!m_pTarget->m_pMeshList)
        return stop(-3);
    if (m_pTarget->m_pMeshList->count == 0)
        return stop(-4);
    IofFaceList* faces = nullptr;
    IofEdgeList* edges = nullptr;
    IofVertexList* vertices = nullptr;
    double query[6] = {box[0] - m_dReachRad, box[1] - m_dReachRad, box[2],
                       box[3] + m_dReachRad, box[4] + m_dReachRad, box[5]};
    // The query only marks and unmarks records while it runs.
    auto* target = const_cast<IofTargetShape*>(m_pTarget);
    const int found = target->GetTargetFig(useBox ? query : nullptr, 0, &faces, &edges, &vertices);
    if (found < 0)
        return stop(-5);
    if (found == 1) {
        IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
        EmptyCells();
        return 1;
    }
    const int failed = FileLists(faces, edges, vertices, true);
    IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
    if (failed)
        m_log << "### IofContactPoint::SetTargetFig : status = " << -5 - failed << "\n";
    return failed ? -5 - failed : 0;
}

int IofContactPoint::SetTargetFig(const double box[6], const IofFaceList* faces, const IofEdgeList* edges,
                                  const IofVertexList* vertices)
{
    if (LayOutCells(box) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -1\n";
        return -1;
    }
    const int failed = FileLists(faces, edges, vertices, false);
    if (failed)
        m_log << "### IofContactPoint::SetTargetFig : status = " << -1 - failed << "\n";
    return failed ? -1 - failed : 0;
}
