// Building a block's mesh from its Z-map: the quadtree of planar squares, cell faces, the
// height lines shared with the neighbouring blocks, the merge of coplanar border runs and the
// flat heights of a block.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofZmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace {

/// Three points whose cross product is shorter than this (mm^2) lie on one line: they span no
/// plane. A Z-map of a positive pitch makes none such.
constexpr double kCollinearMm2 = 1e-6;
/// A border line's step shorter than this (mm) has no direction: no Z-map of a positive pitch
/// makes one.
constexpr double kNoStepMm = 1e-6;
/// The bounds of the plane tolerance, a twentieth of the pitch (mm): never under the tightest
/// bound a path keeps (0.002 mm), so that the rounding of the dots' heights never breaks a flat
/// face into slanted ones; never over 0.005 mm, so that on a coarse pitch a slope a path can
/// see stays a slope.
constexpr double kLeastPlaneTolMm = 0.002;
constexpr double kMostPlaneTolMm = 0.005;
/// A planar square face whose box, grown by IofMeshBox::kMarginMm at either end, is lower than
/// this (mm) is level: its corners lie within 0.0002 mm in height, a tenth of the tightest bound.
constexpr double kLevelBoxHeightMm = 0.0004;

int countFaces(const IofFaceList* list)
{
    int n = 0;
    for (; list; list = list->next)
        n += list->count;
    return n;
}

/// Unit normal and offset of the plane through three points; false when they are collinear.
bool planeOf(const IofPoint3d& a, const IofPoint3d& b, const IofPoint3d& c, double plane[4])
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > kCollinearMm2))
        return false;
    plane[0] = nx / len;
    plane[1] = ny / len;
    plane[2] = nz / len;
    plane[3] = plane[0] * a.x + plane[1] * a.y + plane[2] * a.z;
    return true;
}

double planeDistance(const double plane[4], double x, double y, double z)
{
    return std::fabs(plane[0] * x + plane[1] * y + plane[2] * z - plane[3]);
}

/// A square that can take over the edges along its sides: the merging changes no face's kind,
/// level or edge count.
bool mergesSides(const IofMeshFace& f)
{
    return f.Level() >= 1 && (f.Kind() == 1 || f.Kind() == 2) && f.edgeCount / 4 >= 2;
}

} // namespace

int IofMeshModel::CreateBlockMesh(int ix, int iy, const double box[6], bool borderDetail, bool cellFaces)
{
    if (m_nBlockX <= 0 || m_nBlockY <= 0) {
        m_log << "### IofMeshModel::CreateBlockMesh : status = -1\n";
        return -1;
    }
    if (ix >= m_nBlockX || iy >= m_nBlockY || ix < 0 || iy < 0) {
        m_log << "### IofMeshModel::CreateBlockMesh : status = -2\n";
        return -2;
    }
    if (!m_pZmap) {
        m_log << "### IofMeshModel::CreateBlockMesh : status = -3\n";
        return -3;
    }
    m_bBorderDetail = borderDetail;
    m_bCellFaces = cellFaces;

    const double c1[3] = {box[0], box[1], box[2]};
    const double c2[3] = {box[3], box[4], box[5]};
    // A block drawn ahead, beside the last block's stages, is taken as it is; a figure fetched
    // ahead is drawn here.
    const IofZmap::Taken ahead = m_pZmap->TakeAhead(ix * 1000 + iy, c1, c2);
    if (ahead != IofZmap::Taken::Drawn) {
        if (ahead == IofZmap::Taken::None)
            (void)m_pZmap->SetTargetFig(c1, c2, true);
        if (m_pZmap->CreateZmap(ix * 1000 + iy, 0, 1) != 0) {
            m_log << "### IofScanModel::CreateBlockMesh : status = -4\n";
            m_pZmap->ClearTargetFig();
            return -4;
        }
    }
    if (borderDetail) {
        if (!m_pContact ||
            m_pContact->SetTargetFig(box, m_pZmap->m_pFaces, m_pZmap->m_pEdges, m_pZmap->m_pVertices) != 0) {
            m_log << "### IofMeshModel::CreateBlockMesh : status = -5\n";
            m_pZmap->ClearTargetFig();
            return -5;
        }
        if (m_pZmap->m_nZmapType != 2)
            (void)m_pZmap->CheckZmap(m_pContact, 3, 1);
    }
    const int targetFaces = countFaces(m_pZmap->m_pFaces);
    m_pZmap->ClearTargetFig();

    if (Deactivate() != 0) {
        m_log << "### IofMeshModel::CreateBlockMesh : status = -6\n";
        return -6;
    }
    // The next block's figure and Z-map, where it is named, beside this block's stages: into grids
    // that no block reads. Its figure is fetched before this returns, as the stages that follow
    // fetch figures of their own.
    m_pZmap->StartAhead();
    struct FigureFetched {
        IofZmap& zmap;
        ~FigureFetched() { zmap.AwaitAheadFigure(); }
    } fetched{*m_pZmap};
    m_pActive = NewBlock(ix, iy);
    IofMeshBlock& b = *m_pActive;
    std::copy(box, box + 6, b.box);
    b.targetFaces = static_cast<std::uint32_t>(targetFaces);
    b.heights = m_pZmap->m_heights.data();
    ShareBorderHeights(m_pZmap->m_heights.data());
    b.rowBorders = m_pZmap->m_rowBorders.data();
    b.colBorders = m_pZmap->m_colBorders.data();
    for (int k = 0; k < 3; ++k) {
        m_box[k] = std::min(m_box[k], box[k]);
        m_box[k + 3] = std::max(m_box[k + 3], box[k + 3]);
    }
    if (CreateMesh() != 0) {
        m_log << "### IofMeshModel::CreateBlockMesh : status = -6\n";
        return -6;
    }
    ClearMarks();
    return 0;
}

void IofMeshModel::ShareBorderHeights(float* heights)
{
    const IofMeshBlock& b = *m_pActive;
    const int w = m_nDotX;
    const int h = m_nDotY;
    if (b.iy > 0) {
        const auto& line = m_rowBorderHeights[static_cast<std::size_t>(b.iy - 1) * m_nBlockX + b.ix];
        if (!line.empty())
            std::copy(line.begin(), line.end(), heights);
    }
    if (b.iy < m_nBlockY - 1) {
        const auto& line = m_rowBorderHeights[static_cast<std::size_t>(b.iy) * m_nBlockX + b.ix];
        if (!line.empty())
            std::copy(line.begin(), line.end(), heights + static_cast<std::size_t>(h - 1) * w);
    }
    if (b.ix > 0) {
        const auto& line = m_colBorderHeights[static_cast<std::size_t>(b.ix - 1) * m_nBlockY + b.iy];
        if (!line.empty())
            for (int r = 0; r < h; ++r)
                heights[static_cast<std::size_t>(r) * w] = line[static_cast<std::size_t>(r)];
    }
    if (b.ix < m_nBlockX - 1) {
        const auto& line = m_colBorderHeights[static_cast<std::size_t>(b.ix) * m_nBlockY + b.iy];
        if (!line.empty())
            for (int r = 0; r < h; ++r)
                heights[static_cast<std::size_t>(r) * w + w - 1] = line[static_cast<std::size_t>(r)];
    }
    StoreBorderHeights(heights);
}

void IofMeshModel::StoreBorderHeights(const float* heights)
{
    const IofMeshBlock& b = *m_pActive;
    const int w = m_nDotX;
    const int h = m_nDotY;
    const auto keepOrFree = [](std::vector<float>& line, auto make) {
        if (!line.empty())
            std::vector<float>().swap(line);
        else
            line = make();
    };
    const auto row = [&](int r) {
        return std::vector<float>(heights + static_cast<std::size_t>(r) * w,
                                  heights + static_cast<std::size_t>(r + 1) * w);
    };
    const auto column = [&](int c) {
        std::vector<float> line(static_cast<std::size_t>(h));
        for (int r = 0; r < h; ++r)
            line[static_cast<std::size_t>(r)] = heights[static_cast<std::size_t>(r) * w + c];
        return line;
    };
    if (b.iy > 0)
        keepOrFree(m_rowBorderHeights[static_cast<std::size_t>(b.iy - 1) * m_nBlockX + b.ix], [&] { return row(0); });
    if (b.iy < m_nBlockY - 1)
        keepOrFree(m_rowBorderHeights[static_cast<std::size_t>(b.iy) * m_nBlockX + b.ix], [&] { return row(h - 1); });
    if (b.ix > 0)
        keepOrFree(m_colBorderHeights[static_cast<std::size_t>(b.ix - 1) * m_nBlockY + b.iy],
                   [&] { return column(0); });
    if (b.ix < m_nBlockX - 1)
        keepOrFree(m_colBorderHeights[static_cast<std::size_t>(b.ix) * m_nBlockY + b.iy],
                   [&] { return column(w - 1); });
}

void IofMeshModel::OpenBorderPointStores()
{
    const IofMeshBlock& b = *m_pActive;
    const auto open = [](std::unique_ptr<IofBorderPointStore>& slot, int segments) {
        if (slot) {
            slot->mode = 1;
        } else {
            slot = std::make_unique<IofBorderPointStore>();
            slot->count.assign(static_cast<std::size_t>(segments), 0);
            slot->first.assign(static_cast<std::size_t>(segments), 0);
        }
        return slot.get();
    };
    for (auto& s : m_sideStores)
        s = nullptr;
    if (b.iy > 0)
        m_sideStores[0] = open(m_rowBorderPoints[static_cast<std::size_t>(b.iy - 1) * m_nBlockX + b.ix], m_nDotX - 1);
    if (b.iy < m_nBlockY - 1)
        m_sideStores[1] = open(m_rowBorderPoints[static_cast<std::size_t>(b.iy) * m_nBlockX + b.ix], m_nDotX - 1);
    if (b.ix > 0)
        m_sideStores[2] = open(m_colBorderPoints[static_cast<std::size_t>(b.ix - 1) * m_nBlockY + b.iy], m_nDotY - 1);
    if (b.ix < m_nBlockX - 1)
        m_sideStores[3] = open(m_colBorderPoints[static_cast<std::size_t>(b.ix) * m_nBlockY + b.iy], m_nDotY - 1);
}

void IofMeshModel::CloseBorderPointStores()
{
    const IofMeshBlock& b = *m_pActive;
    const auto close = [](std::unique_ptr<IofBorderPointStore>& slot) {
        if (slot && slot->mode == 1)
            slot.reset();
    };
    if (b.iy > 0)
        close(m_rowBorderPoints[static_cast<std::size_t>(b.iy - 1) * m_nBlockX + b.ix]);
    if (b.iy < m_nBlockY - 1)
        close(m_rowBorderPoints[static_cast<std::size_t>(b.iy) * m_nBlockX + b.ix]);
    if (b.ix > 0)
        close(m_colBorderPoints[static_cast<std::size_t>(b.ix - 1) * m_nBlockY + b.iy]);
    if (b.ix < m_nBlockX - 1)
        close(m_colBorderPoints[static_cast<std::size_t>(b.ix) * m_nBlockY + b.iy]);
    for (auto& s : m_sideStores)
        s = nullptr;
}

int IofMeshModel::CreateMesh()
{
    if (!m_pActive) {
        m_log << "### IofMeshModel::CreateMesh : status = -1\n";
        return -1;
    }
    IofMeshBlock& b = *m_pActive;
    const double p = m_dPitch[0];
    m_dPlaneTol = std::clamp(0.05 * p, kLeastPlaneTolMm, kMostPlaneTolMm);
    m_dHorizontalTol = m_dPlaneTol;
    const int n = m_levelCells[0];
    b.cellsX = (m_nDotX - 1) / n;
    b.cellsY = (m_nDotY - 1) / n;
    b.cells.assign(static_cast<std::size_t>(b.cellsX) * b.cellsY, {});
    b.cellSize = n * p;
    const double dz = b.box[5] - b.box[2];
    b.bandCount = static_cast<int>(dz / (10 * p));
    if (b.bandCount <= 0)
        b.bandCount = 1;
    b.bands.assign(static_cast<std::size_t>(b.bandCount), {});
    b.bandHeight = dz / b.bandCount;
    if (CreateSquareMesh() != 0) {
        m_log << "### IofMeshModel::CreateMesh : status = -2\n";
        return -2;
    }
    return 0;
}

int IofMeshModel::CreateSquareMesh()
{
    if (!m_pActive) {
        m_log << "### IofMeshModel::CreateSquareMesh : status = -1\n";
        return -1;
    }
    IofMeshBlock& b = *m_pActive;
    if (!b.heights) {
        m_log << "### IofMeshModel::CreateSquareMesh : status = -2\n";
        return -2;
    }
    // Up to a thread a quarter of a top cell: a block of few cells builds its cells in quarters.
    // The tiles size the lists once they know their counts.
    const int threads = IofThreadCount(m_nThreads, (m_nLevelCount >= 2 ? 4 : 1) * b.cellsY * b.cellsX);
    if (threads <= 1 || !CreateSquareBands(threads)) {
        // Blocks of one surface come out alike in size: room for as much as the last one took
        // spares copying the growing lists.
        b.faces.reserve(m_lastSquareSizes[0]);
        b.boxes.reserve(m_lastSquareSizes[0]);
        b.edges.reserve(m_lastSquareSizes[1]);
        b.vertices.reserve(m_lastSquareSizes[2]);
        b.edgeRefs.reserve(m_lastSquareSizes[3]);
        b.faceRefs.reserve(m_lastSquareSizes[0]);
        const std::size_t dots = static_cast<std::size_t>(m_nDotX) * m_nDotY;
        m_dotVertex.assign(dots, kIofNone);
        m_dotEdgeX.assign(dots, kIofNone);
        m_dotEdgeY.assign(dots, kIofNone);
        SquareTarget whole{&b, m_dotVertex.data(), m_dotEdgeX.data(), m_dotEdgeY.data(), 0, 0, m_nDotX};
        if (const int status = CreateSquareRows(whole, 0, b.cellsY, 0, b.cellsX); status != 0)
            return status;
    }
    m_lastSquareSizes[0] = b.faces.size();
    m_lastSquareSizes[1] = b.edges.size();
    m_lastSquareSizes[2] = b.vertices.size();
    m_lastSquareSizes[3] = b.edgeRefs.size();
    std::vector<IofMeshIndex>().swap(m_dotVertex);
    std::vector<IofMeshIndex>().swap(m_dotEdgeX);
    std::vector<IofMeshIndex>().swap(m_dotEdgeY);

    if (m_bBorderDetail) {
        const std::size_t squareEdges = b.edges.size();
        OpenBorderPointStores();
        const int status = SetDetailVertex();
        CloseBorderPointStores();
        if (status != 0) {
            m_log << "### IofMeshModel::CreateSquareMesh : status = -5\n";
            return -5;
        }
        m_lastPieceShare = squareEdges > 0
                               ? static_cast<double>(b.edges.size() - squareEdges) / static_cast<double>(squareEdges)
                               : 0.0;
        // The next block makes room for its detail pieces with its squares: room made only when
        // the pieces come would copy the whole lists.
        m_lastSquareSizes[1] = b.edges.size();
        m_lastSquareSizes[2] = b.vertices.size();
        b.rowBorders = nullptr;
        b.colBorders = nullptr;
    }
    if (ReduceMesh() != 0) {
        m_log << "### IofMeshModel::CreateSquareMesh : status = -6\n";
        return -6;
    }
    if (UpdateMesh() != 0) {
        m_log << "### IofMeshModel::CreateSquareMesh : status = -7\n";
        return -7;
    }
    // Each vertex on its own, on all cores; then each face (with a box of its own).
    constexpr int kRun = 8192;
    const auto share = [&](std::size_t count, auto&& work) {
        const int runs = static_cast<int>((count + kRun - 1) / kRun);
        IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            for (std::size_t k = static_cast<std::size_t>(r0) * kRun;
                 k < std::min(count, static_cast<std::size_t>(r1) * kRun); ++k)
                work(k);
        });
    };
    share(b.vertices.size(), [&](std::size_t k) {
        IofMeshVertex& v = b.vertices[k];
        if (v.col != kIofNoLine && v.row != kIofNoLine)
            v.z = static_cast<float>(GetVertexZ(v));
    });
    b.heights = nullptr;
    b.rowBorders = nullptr;
    b.colBorders = nullptr;
    AddFacesToBands(/*widenBoxes=*/m_bBorderDetail);
    return 0;
}

int IofMeshModel::CreateSquareRows(SquareTarget& t, int r0, int r1, int c0, int c1, int planar)
{
    IofMeshBlock& b = *m_pActive;
    const int n = m_levelCells[0];
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            const auto start = static_cast<IofMeshIndex>(t.out->faceRefs.size());
            if (CreateSquareFace(t, 1, c * n, r * n, n * (r * m_nDotX + c), planar) != 0) {
                m_log << "### IofMeshModel::CreateSquareMesh : status = -3\n";
                return -3;
            }
            const int count = static_cast<int>(t.out->faceRefs.size() - start);
            if (count <= 0) {
                m_log << "### IofMeshModel::CreateSquareMesh : status = -4\n";
                return -4;
            }
            b.cells[static_cast<std::size_t>(r) * b.cellsX + c] = {start, count};
        }
    }
    return 0;
}

// A tile, a run of top cells of one cell row or a quarter of a top cell that is not one plane,
// makes the faces, edges and vertices that one pass would make in its turn, in the same order,
// except on its bottom dot row and its left dot column: there tiles earlier in the pass made
// the vertices and the edges along those lines, and this tile's faces take the other side of
// those edges. Joining the tiles in the pass's order (cell rows, the cells of a row left to
// right, a split cell's quarters bottom left, bottom right, top left, top right, as the quadtree
// takes them) makes the block one pass makes. A block has few cell rows: the rows are cut into
// runs so that every core has some eight tiles to build (cells of steep walls cost many times
// the others, and a long tile of several ended the build on one core), and where a block has
// fewer top cells than twice the threads, its cells that split are built as four quarters.
class IofMeshModel::SquareBands {
public:
    SquareBands(IofMeshModel& model, int threadCount) :
        owner(model), b(*model.m_pActive), n(model.m_levelCells[0]), threads(threadCount),
        perRow(std::clamp((8 * threadCount + b.cellsY - 1) / b.cellsY, 1, b.cellsX))
    {
    }

    bool run()
    {
        layOutTiles();
        if (!buildTiles())
            return false;
        placeTiles();
        const bool joined = copyTilesIn() && takeFreeSides() && placeSplitCells();
        if (!joined)
            resizeLists(sizes);
        return joined;
    }

private:
    static constexpr int kNoLine = std::numeric_limits<int>::min();
    struct Tile {
        IofMeshBlock mesh;
        std::vector<IofMeshIndex> dotVertex, dotEdgeX, dotEdgeY;
        /// Cell row and cell columns [c0, c1); the quarter of cell (row, c0) (0 to 3 in the
        /// quadtree's order), or -1 for whole cells.
        int row = 0, c0 = 0, c1 = 0, quarter = -1;
        /// The dots it covers: from column col0 and row row0 on, `across` and `up` dot steps.
        int col0 = 0, row0 = 0, across = 0, up = 0;
        /// The dot row and column this tile takes from others (kNoLine where it takes none).
        int sharedRow = kNoLine, sharedCol = kNoLine;
        int status = 0;
        /// Index of dot (c, r) in the dot tables.
        std::size_t at(int c, int r) const
        {
            return static_cast<std::size_t>(r - row0) * static_cast<std::size_t>(across + 1) +
                   static_cast<std::size_t>(c - col0);
        }
    };
    /// Where a tile's elements go in the block's lists, or how many it keeps.
    struct Place {
        std::size_t vertex, edge, face, box, ref, faceRef;
    };

    void layOutTiles()
    {
        const int cells = b.cellsX * b.cellsY;
        const int half = owner.m_nLevelCount >= 2 ? owner.m_levelCells[1] : 0;
        quarters = cells < 2 * threads && half > 0 && 2 * half == n;
        split.assign(static_cast<std::size_t>(cells), 0);
        cellTile.assign(static_cast<std::size_t>(cells), 0);
        const auto add = [&](int r, int c0, int c1, int quarter) {
            Tile& tile = tiles.emplace_back();
            tile.row = r;
            tile.c0 = c0;
            tile.c1 = c1;
            tile.quarter = quarter;
            tile.col0 = c0 * n + (quarter > 0 ? (quarter & 1) * half : 0);
            tile.row0 = r * n + (quarter > 0 ? (quarter >> 1) * half : 0);
            tile.across = quarter < 0 ? (c1 - c0) * n : half;
            tile.up = quarter < 0 ? n : half;
            tile.sharedRow = tile.row0 > 0 ? tile.row0 : kNoLine;
            tile.sharedCol = tile.col0 > 0 ? tile.col0 : kNoLine;
        };
        if (!quarters) {
            for (int r = 0; r < b.cellsY; ++r)
                for (int k = 0; k < perRow; ++k) {
                    const int c0 = k * b.cellsX / perRow, c1 = (k + 1) * b.cellsX / perRow;
                    for (int c = c0; c < c1; ++c)
                        cellTile[static_cast<std::size_t>(r) * b.cellsX + c] = tiles.size();
                    add(r, c0, c1, -1);
                }
            return;
        }
        // Each cell whole and in its four quarters: the join keeps the whole cell or its quarters.
        for (int r = 0; r < b.cellsY; ++r)
            for (int c = 0; c < b.cellsX; ++c)
                for (int q = -1; q < 4; ++q)
                    add(r, c, c + 1, q);
    }

    /// Each tile's squares on its own, and its own elements ranked: false where one that the
    /// join keeps fails.
    bool buildTiles()
    {
        const std::size_t tileCount = tiles.size();
        vertexRank.resize(tileCount);
        edgeRank.resize(tileCount);
        own.resize(tileCount);
        const int cells = b.cellsX * b.cellsY;
        // Per cell with quarters: 0 not yet known, 1 divided, 2 whole.
        const std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[static_cast<std::size_t>(cells)]);
        for (int k = 0; k < cells; ++k)
            state[static_cast<std::size_t>(k)].store(0, std::memory_order_relaxed);
        IofLogFile* const log = owner.m_log.Get();
        owner.m_log.Attach(nullptr); // a failing tile is built again by the one pass, which tells it
        // With quarters the whole cells come first: each finds out whether the quadtree divides
        // its cell, and builds the cell where it does not (one of one plane without looking at
        // its dots again). The quarters follow: those of a cell found whole are passed over,
        // those of a cell not yet known are built and kept where it divides.
        IofParallelFor(threads, static_cast<int>(tileCount), 1, [&](int k0, int k1) {
            for (int k = k0; k < k1; ++k) {
                const std::size_t t = !quarters   ? static_cast<std::size_t>(k)
                                      : k < cells ? static_cast<std::size_t>(k) * 5
                                                  : static_cast<std::size_t>(k - cells) / 4 * 5 + 1 + (k - cells) % 4;
                Tile& tile = tiles[t];
                const std::size_t cell = static_cast<std::size_t>(tile.row) * b.cellsX + tile.c0;
                int planar = -1;
                if (quarters && tile.quarter < 0) {
                    const int dot = n * (tile.row * owner.m_nDotX + tile.c0);
                    double plane[4];
                    // Corners on one line: the cell is built whole, and fails as one pass does.
                    if (owner.SquarePlane(1, tile.col0, tile.row0, dot, plane))
                        planar = owner.IsPlaneSquare(1, -1, tile.col0, tile.row0, dot, plane, owner.m_dPlaneTol);
                    if (planar == 0) {
                        split[cell] = 1;
                        state[cell].store(1, std::memory_order_relaxed);
                        continue;
                    }
                    state[cell].store(2, std::memory_order_relaxed);
                }
                if (tile.quarter >= 0 && state[cell].load(std::memory_order_relaxed) == 2)
                    continue;
                const std::size_t dots = static_cast<std::size_t>(tile.up + 1) * (tile.across + 1);
                tile.dotVertex.assign(dots, kIofNone);
                tile.dotEdgeX.assign(dots, kIofNone);
                tile.dotEdgeY.assign(dots, kIofNone);
                SquareTarget st{
                    &tile.mesh, tile.dotVertex.data(), tile.dotEdgeX.data(), tile.dotEdgeY.data(), tile.row0,
                    tile.col0,  tile.across + 1};
                tile.status =
                    tile.quarter < 0
                        ? owner.CreateSquareRows(st, tile.row, tile.row + 1, tile.c0, tile.c1, planar)
                        : owner.CreateSquareFace(st, 2, tile.col0, tile.row0, tile.row0 * owner.m_nDotX + tile.col0);
                if (tile.status == 0)
                    rankOwnElements(t);
            }
        });
        owner.m_log.Attach(log);
        if (quarters)
            keepBuiltTiles();
        return std::all_of(tiles.begin(), tiles.end(), [](const Tile& tile) { return tile.status == 0; });
    }

    /// Of each cell, the whole cell or its quarters, in the join's order.
    void keepBuiltTiles()
    {
        std::vector<Tile> kept;
        std::vector<std::vector<IofMeshIndex>> keptVertexRank, keptEdgeRank;
        std::vector<Place> keptOwn;
        for (std::size_t cell = 0; cell < split.size(); ++cell) {
            cellTile[cell] = kept.size();
            const std::size_t first = 5 * cell + (split[cell] ? 1 : 0);
            for (std::size_t t = first; t < first + (split[cell] ? 4 : 1); ++t) {
                kept.push_back(std::move(tiles[t]));
                keptVertexRank.push_back(std::move(vertexRank[t]));
                keptEdgeRank.push_back(std::move(edgeRank[t]));
                keptOwn.push_back(own[t]);
            }
        }
        tiles.swap(kept);
        vertexRank.swap(keptVertexRank);
        edgeRank.swap(keptEdgeRank);
        own.swap(keptOwn);
    }

    /// The first tile in the join's order that holds the point (x2 / 2, y2 / 2) in dots: a dot
    /// at even values, the middle of an edge at one odd value.
    const Tile& firstHolder(int x2, int y2) const
    {
        const int span = 2 * n;
        const auto cellsAt = [](int v2, int span2, int cells, int out[2]) {
            int k = 0;
            const int c = v2 / span2;
            if (c < cells)
                out[k++] = c;
            if (v2 % span2 == 0 && c > 0)
                out[k++] = c - 1;
            return k;
        };
        int cols[2], rows[2];
        const int nc = cellsAt(x2, span, b.cellsX, cols), nr = cellsAt(y2, span, b.cellsY, rows);
        std::size_t first = tiles.size();
        for (int i = 0; i < nr; ++i)
            for (int j = 0; j < nc; ++j) {
                const std::size_t cell = static_cast<std::size_t>(rows[i]) * b.cellsX + cols[j];
                if (!split[cell]) {
                    first = std::min(first, cellTile[cell]);
                    continue;
                }
                // Quarters: the lower or left one holds the cell's middle line too.
                const int x = x2 - cols[j] * span, y = y2 - rows[i] * span;
                const int qc = x <= n ? 0 : 1, qr = y <= n ? 0 : 1;
                first = std::min(first, cellTile[cell] + static_cast<std::size_t>(2 * qr + qc));
            }
        return tiles[first];
    }

    static bool onShared(const Tile& tile, const IofMeshVertex& v)
    {
        return v.row == tile.sharedRow || v.col == tile.sharedCol;
    }
    static bool sharedEdge(const Tile& tile, const IofMeshVertex& s, const IofMeshVertex& e)
    {
        return (s.row == tile.sharedRow && e.row == tile.sharedRow) ||
               (s.col == tile.sharedCol && e.col == tile.sharedCol);
    }

    /// Tile t's vertices' and edges' places among its own, kIofNone for those on the shared
    /// lines, and the counts it keeps. A tile's vertices and edges keep their order, less those
    /// on the lines it shares, which are the other tiles'.
    void rankOwnElements(std::size_t t)
    {
        const Tile& tile = tiles[t];
        const IofMeshBlock& m = tile.mesh;
        IofMeshIndex kept = 0;
        vertexRank[t].assign(m.vertices.size(), kIofNone);
        for (std::size_t k = 0; k < m.vertices.size(); ++k)
            if (!onShared(tile, m.vertices[k]))
                vertexRank[t][k] = kept++;
        own[t].vertex = kept;
        kept = 0;
        edgeRank[t].assign(m.edges.size(), kIofNone);
        for (std::size_t k = 0; k < m.edges.size(); ++k)
            if (!sharedEdge(tile, m.vertices[m.edges[k].start], m.vertices[m.edges[k].end]))
                edgeRank[t][k] = kept++;
        own[t].edge = kept;
        own[t].face = m.faces.size();
        own[t].box = m.boxes.size();
        own[t].ref = m.edgeRefs.size();
        own[t].faceRef = m.faceRefs.size();
    }

    /// Where each tile's elements go follows from the counts of the tiles before it, so the
    /// tiles are copied in all at once: their places, and the block's lists grown to hold them.
    void placeTiles()
    {
        const std::size_t tileCount = tiles.size();
        at.resize(tileCount + 1);
        at[0] = {b.vertices.size(), b.edges.size(),    b.faces.size(),
                 b.boxes.size(),    b.edgeRefs.size(), b.faceRefs.size()};
        sizes = at[0];
        for (std::size_t t = 0; t < tileCount; ++t)
            at[t + 1] = {at[t].vertex + own[t].vertex, at[t].edge + own[t].edge, at[t].face + own[t].face,
                         at[t].box + own[t].box,       at[t].ref + own[t].ref,   at[t].faceRef + own[t].faceRef};
        // Room beside the squares for the detail pieces, each one edge and one vertex: as many a
        // square edge as the last block had and a little more, or a fifth of the edges before the
        // first block (a block of steep walls has up to a seventh), and at least an eighth. Room
        // made only when they come would move the whole lists to fresh storage. The lists of a
        // new block are given their room together.
        const Place& size = at[tileCount];
        const double share = owner.m_lastPieceShare >= 0 ? 1.125 * owner.m_lastPieceShare : 0.2;
        const auto pieces = static_cast<std::size_t>(share * static_cast<double>(size.edge));
        IofRoomTogether room;
        room.reserve(b.edges, size.edge + std::max(size.edge / 8, pieces));
        room.reserve(b.vertices, size.vertex + std::max(size.vertex / 8, pieces));
        // The room growing them would give them.
        const auto grown = [&](auto& list, std::size_t count) {
            if (count > list.capacity())
                room.reserve(list, std::max(count, 2 * list.size()));
        };
        grown(b.faces, size.face);
        grown(b.boxes, size.box);
        grown(b.edgeRefs, size.ref);
        grown(b.faceRefs, size.faceRef);
        // The lists grow, leaving their elements unmade, while their storage takes its pages.
        room.touch([&] { resizeLists(size); });
    }
    /// The join writes every element the lists grow by (a failed join cuts them back), so they
    /// grow without a pass of zeros.
    void resizeLists(const Place& size)
    {
        IofResizeUnmade(b.vertices, size.vertex);
        IofResizeUnmade(b.edges, size.edge);
        IofResizeUnmade(b.faces, size.face);
        IofResizeUnmade(b.boxes, size.box);
        IofResizeUnmade(b.edgeRefs, size.ref);
        IofResizeUnmade(b.faceRefs, size.faceRef);
    }

    /// The block's number of a vertex or an edge that `maker` made at dot (c, r); kIofNone
    /// where it made none there, or where it does not keep it.
    IofMeshIndex ownerVertex(const Tile& maker, int c, int r) const
    {
        const IofMeshIndex v = maker.dotVertex[maker.at(c, r)];
        if (v == kIofNone)
            return kIofNone;
        const auto o = static_cast<std::size_t>(&maker - tiles.data());
        const IofMeshIndex rank = vertexRank[o][v];
        return rank == kIofNone ? kIofNone : static_cast<IofMeshIndex>(at[o].vertex + rank);
    }
    IofMeshIndex ownerEdge(const Tile& maker, int c, int r, bool alongX) const
    {
        const IofMeshIndex e = (alongX ? maker.dotEdgeX : maker.dotEdgeY)[maker.at(c, r)];
        if (e == kIofNone)
            return kIofNone;
        const auto o = static_cast<std::size_t>(&maker - tiles.data());
        const IofMeshIndex rank = edgeRank[o][e];
        return rank == kIofNone ? kIofNone : static_cast<IofMeshIndex>(at[o].edge + rank);
    }
    /// A shared vertex: the first tile's that holds its dot.
    IofMeshIndex sharedVertex(const Tile& tile, const IofMeshVertex& v) const
    {
        const Tile& maker = firstHolder(2 * v.col, 2 * v.row);
        return &maker < &tile ? ownerVertex(maker, v.col, v.row) : kIofNone;
    }
    /// A shared edge, with the side of it this tile's face takes: along the row, made by a tile
    /// below with its face on the right, this tile's on the left; along the column, made by a
    /// tile on the left with its face on the left, this tile's on the right.
    IofMeshIndex sharedEdgeIndex(const Tile& tile, const IofMeshVertex& s, const IofMeshVertex& e) const
    {
        const bool alongX = s.row == tile.sharedRow && e.row == tile.sharedRow;
        const int c = alongX ? std::min(s.col, e.col) : s.col;
        const int r = alongX ? s.row : std::min(s.row, e.row);
        const Tile& maker = alongX ? firstHolder(2 * c + 1, 2 * r) : firstHolder(2 * c, 2 * r + 1);
        return &maker < &tile ? ownerEdge(maker, c, r, alongX) : kIofNone;
    }

    /// Copies every tile's own elements in at its places, its shared ones replaced by their
    /// makers': false where a shared element is missing or has the wrong side.
    bool copyTilesIn()
    {
        failed = false;
        IofParallelFor(threads, static_cast<int>(tiles.size()), 1, [&](int t0, int t1) {
            std::vector<IofMeshIndex> vertexOf, edgeOf;
            for (auto t = static_cast<std::size_t>(t0); t < static_cast<std::size_t>(t1) && !failed; ++t)
                copyTile(t, vertexOf, edgeOf);
        });
        return !failed;
    }
    void copyTile(std::size_t t, std::vector<IofMeshIndex>& vertexOf, std::vector<IofMeshIndex>& edgeOf)
    {
        if (!copyVertices(t, vertexOf) || !copyEdges(t, vertexOf, edgeOf))
            return;
        const Tile& tile = tiles[t];
        const IofMeshBlock& m = tile.mesh;
        const Place& p = at[t];
        const auto faceOffset = static_cast<IofMeshIndex>(p.face);
        for (std::size_t k = 0; k < m.faces.size(); ++k) {
            IofMeshFace f = m.faces[k];
            f.ring += static_cast<IofMeshIndex>(p.ref);
            f.box += static_cast<IofMeshIndex>(p.box);
            b.faces[p.face + k] = f;
        }
        std::copy(m.boxes.begin(), m.boxes.end(), b.boxes.begin() + static_cast<std::ptrdiff_t>(p.box));
        for (std::size_t k = 0; k < m.edgeRefs.size(); ++k)
            b.edgeRefs[p.ref + k] = m.edgeRefs[k] == kIofNone ? kIofNone : edgeOf[m.edgeRefs[k]];
        for (std::size_t k = 0; k < m.faceRefs.size(); ++k)
            b.faceRefs[p.faceRef + k] = faceOffset + m.faceRefs[k];
        if (tile.quarter < 0)
            for (int c = tile.c0; c < tile.c1; ++c)
                b.cells[static_cast<std::size_t>(tile.row) * b.cellsX + static_cast<std::size_t>(c)].start +=
                    static_cast<IofMeshIndex>(p.faceRef);
    }
    /// Tile t's vertices: the block's number of each into `vertexOf`, its own copied in.
    bool copyVertices(std::size_t t, std::vector<IofMeshIndex>& vertexOf)
    {
        const Tile& tile = tiles[t];
        const IofMeshBlock& m = tile.mesh;
        vertexOf.assign(m.vertices.size(), kIofNone);
        for (std::size_t k = 0; k < m.vertices.size(); ++k) {
            const IofMeshVertex& v = m.vertices[k];
            if (vertexRank[t][k] == kIofNone) {
                vertexOf[k] = sharedVertex(tile, v);
                if (vertexOf[k] == kIofNone)
                    failed = true;
            } else {
                vertexOf[k] = static_cast<IofMeshIndex>(at[t].vertex + vertexRank[t][k]);
                b.vertices[vertexOf[k]] = v;
            }
        }
        return !failed;
    }
    /// Tile t's edges: the block's number of each into `edgeOf`, its own copied in with the
    /// block's numbers of their ends and faces.
    bool copyEdges(std::size_t t, const std::vector<IofMeshIndex>& vertexOf, std::vector<IofMeshIndex>& edgeOf)
    {
        const Tile& tile = tiles[t];
        const IofMeshBlock& m = tile.mesh;
        const auto faceOffset = static_cast<IofMeshIndex>(at[t].face);
        edgeOf.assign(m.edges.size(), kIofNone);
        for (std::size_t k = 0; k < m.edges.size(); ++k) {
            const IofMeshEdge& e = m.edges[k];
            if (edgeRank[t][k] == kIofNone) {
                const IofMeshVertex& s = m.vertices[e.start];
                const bool onRow = s.row == tile.sharedRow && m.vertices[e.end].row == tile.sharedRow;
                edgeOf[k] = sharedEdgeIndex(tile, s, m.vertices[e.end]);
                // This tile's copy has only its own face, on the side it takes.
                const bool ownSide =
                    onRow ? (e.left != kIofNone && e.right == kIofNone) : (e.right != kIofNone && e.left == kIofNone);
                if (edgeOf[k] == kIofNone || !ownSide)
                    failed = true;
                continue;
            }
            IofMeshEdge joined = e;
            joined.start = vertexOf[e.start];
            joined.end = vertexOf[e.end];
            if (e.left != kIofNone)
                joined.left = faceOffset + e.left;
            if (e.right != kIofNone)
                joined.right = faceOffset + e.right;
            edgeOf[k] = static_cast<IofMeshIndex>(at[t].edge + edgeRank[t][k]);
            b.edges[edgeOf[k]] = joined;
        }
        return !failed;
    }

    /// The free sides of the shared lines' edges: each tile takes only edges of the lines it
    /// shares, each edge one tile's, as one pass would. False where an edge has no free side.
    bool takeFreeSides()
    {
        IofParallelFor(threads, static_cast<int>(tiles.size()), 1, [&](int t0, int t1) {
            for (auto t = static_cast<std::size_t>(t0); t < static_cast<std::size_t>(t1) && !failed; ++t) {
                const Tile& tile = tiles[t];
                const IofMeshBlock& m = tile.mesh;
                for (std::size_t k = 0; k < m.edges.size(); ++k) {
                    if (edgeRank[t][k] != kIofNone)
                        continue;
                    const IofMeshEdge& e = m.edges[k];
                    IofMeshEdge& ge = b.edges[sharedEdgeIndex(tile, m.vertices[e.start], m.vertices[e.end])];
                    if ((ge.left == kIofNone) == (ge.right == kIofNone)) {
                        failed = true;
                        return;
                    }
                    (ge.left == kIofNone ? ge.left : ge.right) =
                        static_cast<IofMeshIndex>(at[t].face) + (e.left != kIofNone ? e.left : e.right);
                }
            }
        });
        return !failed;
    }

    /// A split cell's faces are its four quarters' in a row: false where they have none, as
    /// one pass would refuse.
    bool placeSplitCells()
    {
        for (std::size_t cell = 0; cell < split.size(); ++cell) {
            if (!split[cell])
                continue;
            const std::size_t first = cellTile[cell];
            const std::size_t count = at[first + 4].faceRef - at[first].faceRef;
            if (count == 0)
                return false;
            b.cells[cell] = {static_cast<IofMeshIndex>(at[first].faceRef), static_cast<int>(count)};
        }
        return true;
    }

    IofMeshModel& owner;
    IofMeshBlock& b;
    const int n;
    const int threads;
    const int perRow;
    std::vector<Tile> tiles;
    /// Whether cells may be built in quarters; per top cell, whether it is, and its first tile.
    bool quarters = false;
    std::vector<unsigned char> split;
    std::vector<std::size_t> cellTile;
    std::vector<std::vector<IofMeshIndex>> vertexRank, edgeRank;
    std::vector<Place> own, at;
    /// The block's list sizes before the join.
    Place sizes{};
    std::atomic<bool> failed{false};
};

bool IofMeshModel::CreateSquareBands(int threads)
{
    return SquareBands(*this, threads).run();
}

bool IofMeshModel::SquarePlane(int level, int col, int row, int dot, double plane[4]) const
{
    const IofMeshBlock& b = *m_pActive;
    const int n = m_levelCells[level - 1];
    const double s = m_levelSize[level - 1];
    const double p = m_dPitch[0];
    const float* h = b.heights;
    const IofPoint3d p0{b.box[0] + col * p, b.box[1] + row * p, h[dot]};
    const IofPoint3d p1{p0.x + s, p0.y, h[dot + n]};
    const IofPoint3d p2{p0.x, p0.y + s, h[dot + n * m_nDotX]};
    return planeOf(p0, p1, p2, plane);
}

int IofMeshModel::CreateSquareFace(SquareTarget& t, int level, int col, int row, int dot, int planarKnown)
{
    const IofMeshBlock& b = *m_pActive;
    const int n = m_levelCells[level - 1];
    const double s = m_levelSize[level - 1];
    const int w = m_nDotX;
    const double p = m_dPitch[0];
    const float* h = b.heights;
    double plane[4];
    if (!SquarePlane(level, col, row, dot, plane)) {
        m_log << "### IofMeshModel::CreateSquareFace : status = -1\n";
        return -1;
    }
    const bool planar =
        planarKnown >= 0 ? planarKnown != 0 : IsPlaneSquare(level, -1, col, row, dot, plane, m_dPlaneTol);
    if (planar || level == m_nLevelCount) {
        bool smooth = true;
        if (m_bCellFaces && !planar) {
            const double twist = std::fabs((h[dot + n] + h[dot + n * w]) / 2.0 - (h[dot] + h[dot + n * (w + 1)]) / 2.0);
            if (twist > s / 3) {
                smooth = false;
            } else {
                // Bottom row, right column, top row, left column, middle row, middle column.
                const int lines[6][3] = {{0, 0, 0}, {n, 0, 1}, {0, n, 0}, {0, 0, 1}, {0, n / 2, 0}, {n / 2, 0, 1}};
                const int count = n >= 2 ? 6 : 4;
                for (int li = 0; li < count && smooth; ++li) {
                    const int dc = lines[li][2] == 0 ? 1 : 0;
                    const int dr = 1 - dc;
                    double prev[3] = {0, 0, 0};
                    for (int t = 0; t < n; ++t) {
                        const int c0 = lines[li][0] + t * dc, r0 = lines[li][1] + t * dr;
                        const double z0 = h[dot + r0 * w + c0];
                        const double z1 = h[dot + (r0 + dr) * w + c0 + dc];
                        double d[3] = {dc * p, dr * p, z1 - z0};
                        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        if (len < kNoStepMm) {
                            m_log << "### IofMeshModel::CreateSquareFace : status = -2\n";
                            return -2;
                        }
                        for (double& x : d)
                            x /= len;
                        if (t > 0 && prev[0] * d[0] + prev[1] * d[1] + prev[2] * d[2] < 0.9961946980917455) {
                            smooth = false;
                            break;
                        }
                        std::copy(d, d + 3, prev);
                    }
                }
            }
        }
        if (m_bCellFaces && !planar && !smooth) {
            if (SetDetailSquareFace(t, level, col, row, dot) != 0) {
                m_log << "### IofMeshModel::CreateSquareFace : status = -4\n";
                return -4;
            }
        } else if (SetSquareFace(t, level, planar, col, row, dot) != 0) {
            m_log << "### IofMeshModel::CreateSquareFace : status = -3\n";
            return -3;
        }
        return 0;
    }
    const int m = m_levelCells[level];
    const int offsets[4][2] = {{0, 0}, {m, 0}, {0, m}, {m, m}};
    for (const auto& o : offsets) {
        if (CreateSquareFace(t, level + 1, col + o[0], row + o[1], dot + o[0] + o[1] * w) != 0) {
            m_log << "### IofMeshModel::CreateSquareFace : status = -5\n";
            return -5;
        }
    }
    return 0;
}

bool IofMeshModel::IsPlaneSquare(int level, int quadrant, int col, int row, int dot, const double plane[4],
                                 double tol) const
{
    const IofMeshBlock& b = *m_pActive;
    const int n = m_levelCells[level - 1];
    const int w = m_nDotX;
    const double p = m_dPitch[0];
    const auto fails = [&](int c, int r) {
        const double x = b.box[0] + (col + c) * p;
        const double y = b.box[1] + (row + r) * p;
        return planeDistance(plane, x, y, b.heights[dot + r * w + c]) > tol;
    };
    if (level == m_nLevelCount) {
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c) {
                if ((r == 0 && (c == 0 || c == n)) || (c == 0 && r == n))
                    continue;
                if (fails(c, r))
                    return false;
            }
        return true;
    }
    const int c = n / 2;
    if (c == 0)
        return true;
    if (quadrant == -1 && fails(n, n))
        return false;
    if (quadrant != 2 && fails(c, 0))
        return false;
    if (quadrant != 0 && fails(n, c))
        return false;
    if (quadrant != 1 && fails(c, n))
        return false;
    if (quadrant != 3 && fails(0, c))
        return false;
    if (fails(c, c))
        return false;
    const int m = m_levelCells[level];
    const int offsets[4][2] = {{0, 0}, {m, 0}, {0, m}, {m, m}};
    for (int q = 0; q < 4; ++q)
        if (!IsPlaneSquare(level + 1, q, col + offsets[q][0], row + offsets[q][1],
                           dot + offsets[q][0] + offsets[q][1] * w, plane, tol))
            return false;
    return true;
}

int IofMeshModel::SetSquareFace(SquareTarget& t, int level, bool planar, int col, int row, int dot)
{
    (void)dot;
    const int m = m_levelCells[level - 1];
    if (4 * m > 4800) {
        m_log << "### IofMeshModel::SetSquareFace : Edge max over\n";
        return -1;
    }
    IofMeshBlock& b = *t.out;
    const IofMeshIndex face = NewFace(b);
    const IofMeshIndex ring = AllocEdgeRefs(b, 4 * m);
    b.faces[face].kindLevel = static_cast<std::uint8_t>((planar ? 1 : 0) * 10 + level);
    b.faces[face].edgeCount = static_cast<std::uint16_t>(4 * m);
    b.faces[face].ring = ring;
    const auto vertexAt = [&](int c, int r) {
        IofMeshIndex& v = t.dotVertex[t.At(c, r)];
        if (v == kIofNone)
            v = NewVertex(b, c, r);
        return v;
    };
    int k = 0;
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < m; ++i) {
            int c, r;
            bool alongX = side == 0 || side == 2;
            switch (side) {
            case 0:
                c = col + i;
                r = row;
                break;
            case 1:
                c = col + m;
                r = row + i;
                break;
            case 2:
                c = col + m - i - 1;
                r = row + m;
                break;
            default:
                c = col;
                r = row + m - i - 1;
                break;
            }
            const std::size_t at = t.At(c, r);
            IofMeshIndex& slot = alongX ? t.dotEdgeX[at] : t.dotEdgeY[at];
            if (slot != kIofNone) {
                IofMeshEdge& e = b.edges[slot];
                if (e.left == kIofNone && e.right == kIofNone) {
                    m_log << "### IofMeshModel::SetSquareFace : status = -4\n";
                    return -4;
                }
                if (e.left != kIofNone && e.right != kIofNone) {
                    m_log << "### IofMeshModel::SetSquareFace : status = -2\n";
                    return -2;
                }
                (e.left == kIofNone ? e.left : e.right) = face;
            } else {
                const IofMeshIndex v1 = vertexAt(c, r);
                const IofMeshIndex v2 = alongX ? vertexAt(c + 1, r) : vertexAt(c, r + 1);
                slot = NewEdge(b, v1, v2);
                (side < 2 ? b.edges[slot].left : b.edges[slot].right) = face;
            }
            b.edgeRefs[ring + k++] = slot;
        }
    }
    // The box of the face's corners, as GetFacePoints lists them.
    IofMeshBox& box = b.boxes[b.faces[face].box];
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int k = 0; k < b.faces[face].edgeCount; ++k) {
        const IofMeshIndex ei = b.edgeRefs[b.faces[face].ring + k];
        if (ei == kIofNone)
            continue;
        const IofMeshEdge& e = b.edges[ei];
        const IofPoint3d pt = GetVertexPoint(b.vertices[e.left == face ? e.start : e.end]);
        const double v[3] = {pt.x, pt.y, pt.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        box.v[i] = static_cast<float>(lo[i] - IofMeshBox::kMarginMm);
        box.v[i + 3] = static_cast<float>(hi[i] + IofMeshBox::kMarginMm);
    }
    if (planar && box.v[5] - box.v[2] < m_dHorizontalTol)
        b.faces[face].kindLevel = static_cast<std::uint8_t>(b.faces[face].kindLevel + 10);
    b.faceRefs.push_back(face);
    return 0;
}

int IofMeshModel::SetDetailSquareFace(SquareTarget& t, int level, int col, int row, int dot)
{
    const int m = m_levelCells[level - 1];
    const int w = m_nDotX;
    const double p = m_dPitch[0];
    const IofMeshBlock& src = *m_pActive;
    IofMeshBlock& b = *t.out;
    const auto vertexAt = [&](int c, int r) {
        IofMeshIndex& v = t.dotVertex[t.At(c, r)];
        if (v == kIofNone)
            v = NewVertex(b, c, r);
        return v;
    };
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            const int c = col + j;
            const int r = row + i;
            const int a = dot + i * w + j;
            const IofMeshIndex face = NewFace(b);
            const IofMeshIndex ring = AllocEdgeRefs(b, 4);
            b.faces[face].kindLevel = 0;
            b.faces[face].edgeCount = 4;
            b.faces[face].ring = ring;
            // Bottom, right (face on the left), top, left (face on the right).
            const struct {
                int c, r;
                bool alongX, leftSide;
            } sides[4] = {{c, r, true, true}, {c + 1, r, false, true}, {c, r + 1, true, false}, {c, r, false, false}};
            for (int k = 0; k < 4; ++k) {
                const auto& sd = sides[k];
                const std::size_t at = t.At(sd.c, sd.r);
                IofMeshIndex& slot = sd.alongX ? t.dotEdgeX[at] : t.dotEdgeY[at];
                if (slot != kIofNone) {
                    IofMeshEdge& e = b.edges[slot];
                    if (e.left != kIofNone && e.right != kIofNone) {
                        m_log << "### IofMeshModel::SetDetailSquareFace : status = -1\n";
                        return -1;
                    }
                    if (e.left == kIofNone && e.right == kIofNone) {
                        m_log << "### IofMeshModel::SetDetailSquareFace : status = -3\n";
                        return -3;
                    }
                    (e.left == kIofNone ? e.left : e.right) = face;
                } else {
                    const IofMeshIndex v1 = vertexAt(sd.c, sd.r);
                    const IofMeshIndex v2 = sd.alongX ? vertexAt(sd.c + 1, sd.r) : vertexAt(sd.c, sd.r + 1);
                    slot = NewEdge(b, v1, v2);
                    (sd.leftSide ? b.edges[slot].left : b.edges[slot].right) = face;
                }
                b.edgeRefs[ring + k] = slot;
            }
            const IofPoint3d q[4] = {{src.box[0] + c * p, src.box[1] + r * p, src.heights[a]},
                                     {src.box[0] + (c + 1) * p, src.box[1] + r * p, src.heights[a + 1]},
                                     {src.box[0] + c * p, src.box[1] + (r + 1) * p, src.heights[a + w]},
                                     {src.box[0] + (c + 1) * p, src.box[1] + (r + 1) * p, src.heights[a + w + 1]}};
            IofMeshBox& box = b.boxes[b.faces[face].box];
            for (const auto& pt : q) {
                box.Add(pt);
            }
            double plane[4];
            if (!planeOf(q[0], q[1], q[2], plane)) {
                m_log << "### IofMeshModel::SetDetailSquareFace : status = -4\n";
                return -4;
            }
            if (planeDistance(plane, q[3].x, q[3].y, q[3].z) < m_dPlaneTol)
                b.faces[face].kindLevel = box.v[5] - box.v[2] < kLevelBoxHeightMm ? 20 : 10;
            b.faceRefs.push_back(face);
        }
    }
    return 0;
}

int IofMeshModel::ReduceMesh()
{
    IofMeshBlock& b = *m_pActive;
    // Where each edge first stands in the ring of the face on its right and of the face on its
    // left, found on all cores: a large square's side looks up every edge it takes over in the
    // ring of the face beyond, and walking that ring for each would cost the square of its
    // length. The merging only clears entries, so an entry still naming its edge is the first
    // one; one cleared since is looked for along the ring as before. The squares that can take
    // over edges are listed there too: the merging changes no face's kind, level or edge count.
    // Two entries for each of the block's edges, millions of them: set on all cores, in runs
    // that leave every core a few of a large block's faces.
    constexpr std::size_t kRun = 2048;
    // They are set in the storage of the renumbering's maps, free until the update, whose pages
    // the process has from the blocks before: fresh lists took them from the system block after
    // block.
    auto onRight = std::exchange(m_edgeMap, {});
    auto onLeft = std::exchange(m_vertexMap, {});
    onRight.resize(b.edges.size());
    onLeft.resize(b.edges.size());
    const int edgeRuns = static_cast<int>((b.edges.size() + kRun - 1) / kRun);
    IofParallelFor(IofThreadCount(m_nThreads, edgeRuns), edgeRuns, 1, [&](int r0, int r1) {
        const std::size_t from = r0 * kRun, to = std::min(b.edges.size(), r1 * kRun);
        std::fill(onRight.begin() + static_cast<std::ptrdiff_t>(from),
                  onRight.begin() + static_cast<std::ptrdiff_t>(to), kIofNone);
        std::fill(onLeft.begin() + static_cast<std::ptrdiff_t>(from), onLeft.begin() + static_cast<std::ptrdiff_t>(to),
                  kIofNone);
    });
    const int runs = static_cast<int>((b.faces.size() + kRun - 1) / kRun);
    std::vector<std::vector<IofMeshIndex>> squares(static_cast<std::size_t>(runs));
    {
        IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            for (std::size_t fi = r0 * kRun; fi < std::min(b.faces.size(), r1 * kRun); ++fi) {
                const IofMeshFace& f = b.faces[fi];
                const auto face = static_cast<IofMeshIndex>(fi);
                if (mergesSides(f))
                    squares[fi / kRun].push_back(face);
                for (IofMeshIndex at = f.ring; at < f.ring + f.edgeCount; ++at) {
                    const IofMeshIndex ei = b.edgeRefs[at];
                    if (ei == kIofNone)
                        continue;
                    const IofMeshEdge& e = b.edges[ei];
                    if (e.right == face && onRight[ei] == kIofNone)
                        onRight[ei] = at;
                    if (e.left == face && onLeft[ei] == kIofNone)
                        onLeft[ei] = at;
                }
            }
        });
    }
    std::vector<IofMeshIndex> taking;
    for (const std::vector<IofMeshIndex>& listed : squares)
        taking.insert(taking.end(), listed.begin(), listed.end());
    // One square's sides, as the merging in the faces' order takes them; its status, 0 or the
    // failure it meets. The ring of the face beyond is read and written one entry at a time:
    // squares merged at once clear other entries of it, never the one looked for.
    const auto mergeSquare = [&](IofMeshIndex face) -> int {
        const IofMeshFace f = b.faces[face];
        const int q = f.edgeCount / 4;
        for (int j = 0; j < 4; ++j) {
            const auto far = [&](const IofMeshEdge& e) { return j < 2 ? e.right : e.left; };
            IofMeshIndex* side = &b.edgeRefs[f.ring + static_cast<IofMeshIndex>(j * q)];
            if (side[0] == kIofNone)
                continue;
            IofMeshIndex run = side[0];
            IofMeshIndex runFar = far(b.edges[run]);
            if (runFar == face)
                return -1;
            if (runFar == kIofNone)
                continue;
            for (int l = 1; l < q; ++l) {
                const IofMeshIndex ei = side[l];
                if (ei == kIofNone)
                    continue;
                IofMeshEdge& e = b.edges[ei];
                if (e.pieces != 0)
                    return -2;
                const IofMeshIndex eFar = far(e);
                if (eFar != runFar || eFar == kIofNone) {
                    run = ei;
                    runFar = eFar;
                    continue;
                }
                if (j < 2)
                    b.edges[run].end = e.end;
                else
                    b.edges[run].start = e.start;
                e.left = e.right = kIofNone;
                side[l] = kIofNone;
                const IofMeshFace& ff = b.faces[eFar];
                const auto entry = [&](IofMeshIndex at) { return std::atomic_ref<IofMeshIndex>(b.edgeRefs[at]); };
                const IofMeshIndex at = j < 2 ? onRight[ei] : onLeft[ei];
                bool found = false;
                if (at != kIofNone && entry(at).load(std::memory_order_relaxed) == ei) {
                    entry(at).store(kIofNone, std::memory_order_relaxed);
                    found = true;
                }
                for (IofMeshIndex i = ff.ring; i < ff.ring + ff.edgeCount && !found; ++i)
                    if (entry(i).load(std::memory_order_relaxed) == ei) {
                        entry(i).store(kIofNone, std::memory_order_relaxed);
                        found = true;
                    }
                if (!found)
                    return -3;
            }
        }
        return 0;
    };
    int status = 0;
    if (!ReduceSquaresByTiles(taking, mergeSquare, status))
        for (const IofMeshIndex face : taking)
            if ((status = mergeSquare(face)) != 0)
                break;
    if (status != 0)
        m_log << "### IofMeshModel::ReduceMesh : status = " << status << "\n";
    m_edgeMap.swap(onRight);
    m_vertexMap.swap(onLeft);
    return status;
}

bool IofMeshModel::ReduceSquaresByTiles(const std::vector<IofMeshIndex>& taking,
                                        const std::function<int(IofMeshIndex)>& mergeSquare, int& status)
{
    // A square's merging reads and writes its own ring, its edges and the rings of the faces
    // beyond them: it depends on the squares beside it that come before it, and on no other.
    // The squares are filed in tiles of the dot grid by their lowest corner. A tile is a
    // quarter of a quarter of a quarter of a top cell, numbered as the quadtree numbers them,
    // so its squares come one after another in the faces' order: a tile is merged in order once
    // the tiles of the squares it depends on are done. The thread that finishes a tile goes on
    // with a tile that then became free, and hands the others to threads without one.
    const IofMeshBlock& b = *m_pActive;
    const int threads = IofThreadCount(m_nThreads, static_cast<int>(taking.size() / kSquaresAThread));
    const int side = m_levelCells[0] / 8;
    if (threads <= 1 || side < 2)
        return false;
    const int tilesX = m_nDotX / side + 2, tilesY = m_nDotY / side + 2;
    const auto tiles = static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY);
    // Each square's tile, by a corner of its first edge: where a square is filed changes only
    // which squares are merged at once, never what waits for what.
    std::vector<std::uint32_t, IofUnsetAllocator<std::uint32_t>> tileOf(b.faces.size());
    const int count = static_cast<int>(taking.size());
    std::atomic<bool> placed{true};
    IofParallelFor(threads, count, 256, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            const IofMeshIndex face = taking[static_cast<std::size_t>(k)];
            const IofMeshFace& f = b.faces[face];
            int col = std::numeric_limits<int>::max(), row = std::numeric_limits<int>::max();
            for (IofMeshIndex at = f.ring; at < f.ring + f.edgeCount; ++at) {
                const IofMeshIndex ei = b.edgeRefs[at];
                if (ei == kIofNone)
                    continue;
                for (const IofMeshIndex v : {b.edges[ei].start, b.edges[ei].end}) {
                    if (b.vertices[v].col != kIofNoLine)
                        col = std::min<int>(col, b.vertices[v].col);
                    if (b.vertices[v].row != kIofNoLine)
                        row = std::min<int>(row, b.vertices[v].row);
                }
                if (col != std::numeric_limits<int>::max() && row != std::numeric_limits<int>::max())
                    break;
            }
            if (col == std::numeric_limits<int>::max() || row == std::numeric_limits<int>::max()) {
                placed.store(false, std::memory_order_relaxed);
                continue;
            }
            const int tx = std::clamp(col / side, 0, tilesX - 1), ty = std::clamp(row / side, 0, tilesY - 1);
            tileOf[face] =
                static_cast<std::uint32_t>(ty) * static_cast<std::uint32_t>(tilesX) + static_cast<std::uint32_t>(tx);
        }
    });
    if (!placed.load())
        return false;
    // The tiles' squares in order. Each tile's squares must come after every square of the tile
    // of the square before them, else the tiles do not follow the faces' order.
    std::vector<std::vector<IofMeshIndex>> inTile(tiles);
    std::vector<std::uint32_t> used;
    for (const IofMeshIndex face : taking) {
        std::vector<IofMeshIndex>& own = inTile[tileOf[face]];
        if (own.empty())
            used.push_back(tileOf[face]);
        else if (tileOf[face] != used.back())
            return false;
        own.push_back(face);
    }
    // What each tile waits for (the tiles of the squares beside its own that come before them),
    // and the tiles that wait for it.
    const int usedCount = static_cast<int>(used.size());
    std::vector<std::vector<std::uint32_t>> waitFor(tiles), waitedBy(tiles);
    IofParallelFor(IofThreadCount(m_nThreads, usedCount / 4), usedCount, 4, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const std::uint32_t t = used[static_cast<std::size_t>(p)];
            std::vector<std::uint32_t>& before = waitFor[t];
            for (const IofMeshIndex face : inTile[t]) {
                const IofMeshFace& f = b.faces[face];
                for (IofMeshIndex at = f.ring; at < f.ring + f.edgeCount; ++at) {
                    const IofMeshIndex ei = b.edgeRefs[at];
                    if (ei == kIofNone)
                        continue;
                    for (const IofMeshIndex other : {b.edges[ei].left, b.edges[ei].right})
                        if (other != kIofNone && other < face && mergesSides(b.faces[other]) && tileOf[other] != t)
                            before.push_back(tileOf[other]);
                }
            }
            std::sort(before.begin(), before.end());
            before.erase(std::unique(before.begin(), before.end()), before.end());
        }
    });
    std::unique_ptr<std::atomic<int>[]> waiting(new std::atomic<int>[tiles]);
    for (const std::uint32_t t : used) {
        waiting[t].store(static_cast<int>(waitFor[t].size()), std::memory_order_relaxed);
        for (const std::uint32_t w : waitFor[t])
            waitedBy[w].push_back(t);
    }
    // Tiles free to merge, the tiles not yet merged, and a count that moves whenever a tile
    // becomes free or the last is done: a thread without a tile sleeps on it.
    std::mutex freeLock;
    std::vector<std::uint32_t> free;
    free.reserve(used.size()); // nothing is made while threads wait on each other
    for (const std::uint32_t t : used)
        if (waitFor[t].empty())
            free.push_back(t);
    std::reverse(free.begin(), free.end()); // taken from the back, the first tiles first
    std::atomic<int> left{usedCount};
    std::atomic<std::uint32_t> news{0};
    // The first failure of each tile. A tile that failed, or waits for one that did, is spoiled:
    // the tiles that wait for it are only passed on. The others are merged, so the square that
    // fails first in the faces' order (all it waits for merged) is met whatever failed before it
    // in time.
    std::vector<std::pair<IofMeshIndex, int>> failures(tiles, {kIofNone, 0});
    std::vector<char> spoiled(tiles, 0); // each written by its tile's thread before it frees others
    const auto take = [&](std::uint32_t& t) {
        const std::lock_guard<std::mutex> lock(freeLock);
        if (free.empty())
            return false;
        t = free.back();
        free.pop_back();
        return true;
    };
    constexpr std::uint32_t kNoTile = 0xFFFFFFFFu;
    IofParallelFor(threads, threads, 1, [&](int, int) {
        std::uint32_t t = kNoTile;
        for (;;) {
            if (t == kNoTile) {
                const std::uint32_t seen = news.load(std::memory_order_acquire);
                if (!take(t)) {
                    if (left.load(std::memory_order_acquire) == 0)
                        return;
                    news.wait(seen, std::memory_order_acquire);
                    continue;
                }
            }
            const bool waitsForSpoiled =
                std::any_of(waitFor[t].begin(), waitFor[t].end(), [&](std::uint32_t w) { return spoiled[w] != 0; });
            spoiled[t] = waitsForSpoiled ? 1 : 0;
            if (!spoiled[t])
                for (const IofMeshIndex face : inTile[t])
                    if (const int s = mergeSquare(face); s != 0) {
                        failures[t] = {face, s};
                        spoiled[t] = 1;
                        break;
                    }
            // The first tile this one frees is merged next on this thread.
            std::uint32_t next = kNoTile;
            bool handed = false;
            for (const std::uint32_t w : waitedBy[t])
                if (waiting[w].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    if (next == kNoTile) {
                        next = w;
                        continue;
                    }
                    const std::lock_guard<std::mutex> lock(freeLock);
                    free.push_back(w);
                    handed = true;
                }
            const bool last = left.fetch_sub(1, std::memory_order_acq_rel) == 1;
            if (handed || last) {
                news.fetch_add(1, std::memory_order_release);
                news.notify_all();
            }
            t = next;
        }
    });
    // The first square in the faces' order to fail met the merging as one pass leaves it: every
    // square it depends on comes before it and did not fail.
    status = 0;
    IofMeshIndex first = kIofNone;
    for (const auto& [face, s] : failures)
        if (s != 0 && face < first) {
            first = face;
            status = s;
        }
    return true;
}
