// Uniform XY grid of a target's faces: a counting pass and a filling pass over the faces'
// float boxes, then queries that mark the faces of the cells under a box.
#include "core/engine/IofTargetShapeGrid.h"

#include "core/engine/IofParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace {

/// Faces a cell holds on average: fewer cells cost memory and empty reads, more make each
/// face filed in more cells.
constexpr double kFacesPerCell = 2.0;
/// Cells along an axis at most (a sliver of a model, or a huge one, keeps a bounded grid).
constexpr int kMaxCellsPerAxis = 2048;
/// A face over more cells than this is tried by every query instead of filed in each cell.
constexpr long long kWideCells = 64;
/// A query over more than this share of the cells reads every face instead.
constexpr double kScanShare = 0.5;
/// Faces a thread takes at a time while the grid is made.
constexpr int kFacesPerPiece = 4096;
/// mm. The least side the grid's box is given: a model flat in x or y (all its faces in one
/// vertical plane) still has a box of some area to divide, so a cell's side is never zero and
/// never divides by zero. Far under any real size, so it sets no cell of a real model.
constexpr double kLeastBoxSideMm = 1e-9;

} // namespace

int IofTargetShapeGrid::CellOf(double v, double origin, double cellSize, int cells)
{
    const double c = std::floor((v - origin) / cellSize);
    if (!(c >= 0.0)) // NaN too
        return 0;
    return c >= cells - 1 ? cells - 1 : static_cast<int>(c);
}

IofTargetShapeGrid::IofTargetShapeGrid(std::vector<IofFace*> faces, int threads) : m_faces(std::move(faces))
{
    const int count = static_cast<int>(m_faces.size());
    const int pieces = (count + kFacesPerPiece - 1) / kFacesPerPiece;
    if (count < 2 * kFacesPerPiece)
        threads = 1;
    // The faces' extent, piece by piece, then over the pieces in order (min and max are exact).
    struct Extent {
        double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double hi[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    };
    std::vector<Extent> extents(static_cast<std::size_t>(pieces));
    IofParallelForOnIdleWorkers(threads, pieces, 1, [&](int b, int e) {
        for (int p = b; p < e; ++p) {
            Extent& x = extents[static_cast<std::size_t>(p)];
            for (int i = p * kFacesPerPiece; i < std::min(count, (p + 1) * kFacesPerPiece); ++i)
                for (int k = 0; k < 2; ++k) {
                    const double a = m_faces[static_cast<std::size_t>(i)]->box[k];
                    const double z = m_faces[static_cast<std::size_t>(i)]->box[k + 3];
                    if (std::isfinite(a) && std::isfinite(z)) {
                        x.lo[k] = std::min(x.lo[k], a);
                        x.hi[k] = std::max(x.hi[k], z);
                    }
                }
        }
    });
    Extent all;
    for (const Extent& x : extents)
        for (int k = 0; k < 2; ++k) {
            all.lo[k] = std::min(all.lo[k], x.lo[k]);
            all.hi[k] = std::max(all.hi[k], x.hi[k]);
        }
    double* lo = all.lo;
    double* hi = all.hi;
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1])) {
        lo[0] = lo[1] = 0.0;
        hi[0] = hi[1] = 1.0;
    }
    const double w = std::max(hi[0] - lo[0], kLeastBoxSideMm);
    const double h = std::max(hi[1] - lo[1], kLeastBoxSideMm);
    const double wanted = std::max(1.0, static_cast<double>(m_faces.size()) / kFacesPerCell);
    const double side = std::sqrt(w * h / wanted);
    const double extent[2] = {w, h};
    for (int k = 0; k < 2; ++k) {
        m_origin[k] = lo[k];
        const double n = std::ceil(extent[k] / side);
        m_cells[k] = static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCellsPerAxis)));
        m_cellSize[k] = extent[k] / m_cells[k];
    }

    // Counting pass: each face's cell range, and the faces of each cell counted (at once on the
    // cores); the wide faces of each piece in order.
    const std::size_t cellCount = static_cast<std::size_t>(m_cells[0]) * static_cast<std::size_t>(m_cells[1]);
    // Not zeroed: the counting pass writes every face's range before the filling pass reads it.
    const std::unique_ptr<int[]> range(new int[4 * m_faces.size()]);
    std::vector<std::uint32_t> counts(cellCount, 0);
    std::vector<std::vector<std::uint32_t>> wide(static_cast<std::size_t>(pieces));
    IofParallelForOnIdleWorkers(threads, pieces, 1, [&](int b, int e) {
        for (int p = b; p < e; ++p)
            for (int i = p * kFacesPerPiece; i < std::min(count, (p + 1) * kFacesPerPiece); ++i) {
                const IofFace* f = m_faces[static_cast<std::size_t>(i)];
                int* r = &range[4 * static_cast<std::size_t>(i)];
                r[0] = CellOf(f->box[0], m_origin[0], m_cellSize[0], m_cells[0]);
                r[1] = CellOf(f->box[1], m_origin[1], m_cellSize[1], m_cells[1]);
                r[2] = CellOf(f->box[3], m_origin[0], m_cellSize[0], m_cells[0]);
                r[3] = CellOf(f->box[4], m_origin[1], m_cellSize[1], m_cells[1]);
                const long long covered = static_cast<long long>(r[2] - r[0] + 1) * (r[3] - r[1] + 1);
                if (r[2] < r[0] || r[3] < r[1] || covered > kWideCells) {
                    wide[static_cast<std::size_t>(p)].push_back(static_cast<std::uint32_t>(i));
                    r[0] = 1;
                    r[2] = 0; // files nowhere
                    continue;
                }
                for (int y = r[1]; y <= r[3]; ++y)
                    for (int x = r[0]; x <= r[2]; ++x)
                        std::atomic_ref<std::uint32_t>(counts[static_cast<std::size_t>(y) * m_cells[0] + x])
                            .fetch_add(1, std::memory_order_relaxed);
            }
    });
    for (const std::vector<std::uint32_t>& v : wide)
        m_wide.insert(m_wide.end(), v.begin(), v.end());
    m_start.assign(cellCount + 1, 0);
    for (std::size_t c = 0; c < cellCount; ++c)
        m_start[c + 1] = m_start[c] + counts[c];
    // Not zeroed: the filling pass writes every item, on the threads whose faces they are.
    m_items.reset(new std::uint32_t[m_start[cellCount]]);

    // Filling pass: each face into its cells; the cells filled by several threads at once are
    // then put in the faces' order, as one thread fills them.
    std::vector<std::uint32_t>& fill = counts;
    std::copy(m_start.begin(), m_start.end() - 1, fill.begin());
    IofParallelForOnIdleWorkers(threads, pieces, 1, [&](int b, int e) {
        for (int p = b; p < e; ++p)
            for (int i = p * kFacesPerPiece; i < std::min(count, (p + 1) * kFacesPerPiece); ++i) {
                const int* r = &range[4 * static_cast<std::size_t>(i)];
                for (int y = r[1]; y <= r[3]; ++y)
                    for (int x = r[0]; x <= r[2]; ++x) {
                        std::atomic_ref<std::uint32_t> at(fill[static_cast<std::size_t>(y) * m_cells[0] + x]);
                        m_items[at.fetch_add(1, std::memory_order_relaxed)] = static_cast<std::uint32_t>(i);
                    }
            }
    });
    if (threads > 1) {
        const int rows = m_cells[1];
        IofParallelForOnIdleWorkers(threads, rows, 16, [&](int b, int e) {
            const auto first = static_cast<std::size_t>(b) * static_cast<std::size_t>(m_cells[0]);
            const auto last = static_cast<std::size_t>(e) * static_cast<std::size_t>(m_cells[0]);
            for (std::size_t c = first; c < last; ++c)
                std::sort(m_items.get() + m_start[c], m_items.get() + m_start[c + 1]);
        });
    }
}

bool IofTargetShapeGrid::MarkCandidates(const double box[6], std::vector<std::uint64_t>& marks) const
{
    const int x0 = CellOf(box[0], m_origin[0], m_cellSize[0], m_cells[0]);
    const int y0 = CellOf(box[1], m_origin[1], m_cellSize[1], m_cells[1]);
    const int x1 = CellOf(box[3], m_origin[0], m_cellSize[0], m_cells[0]);
    const int y1 = CellOf(box[4], m_origin[1], m_cellSize[1], m_cells[1]);
    const double covered = static_cast<double>(std::max(0, x1 - x0 + 1)) * std::max(0, y1 - y0 + 1);
    if (covered > kScanShare * m_cells[0] * m_cells[1])
        return false;
    marks.assign((m_faces.size() + 63) / 64, 0);
    auto mark = [&marks](std::uint32_t i) { marks[i >> 6] |= std::uint64_t{1} << (i & 63); };
    for (const std::uint32_t i : m_wide)
        mark(i);
    for (int y = y0; y <= y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * m_cells[0];
        for (std::uint32_t k = m_start[row + x0]; k < m_start[row + x1 + 1]; ++k)
            mark(m_items[k]);
    }
    return true;
}
