// Uniform XY grid of a target's faces: a counting pass and a filling pass over the faces'
// float boxes, then queries that mark the faces of the cells under a box.
#include "core/engine/IofTargetShapeGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

} // namespace

int IofTargetShapeGrid::CellOf(double v, double origin, double cellSize, int cells)
{
    const double c = std::floor((v - origin) / cellSize);
    if (!(c >= 0.0)) // NaN too
        return 0;
    return c >= cells - 1 ? cells - 1 : static_cast<int>(c);
}

IofTargetShapeGrid::IofTargetShapeGrid(std::vector<IofFace*> faces) : m_faces(std::move(faces))
{
    double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const IofFace* f : m_faces)
        for (int k = 0; k < 2; ++k) {
            const double a = f->box[k];
            const double b = f->box[k + 3];
            if (std::isfinite(a) && std::isfinite(b)) {
                lo[k] = std::min(lo[k], a);
                hi[k] = std::max(hi[k], b);
            }
        }
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1])) {
        lo[0] = lo[1] = 0.0;
        hi[0] = hi[1] = 1.0;
    }
    const double w = std::max(hi[0] - lo[0], 1e-9);
    const double h = std::max(hi[1] - lo[1], 1e-9);
    const double wanted = std::max(1.0, static_cast<double>(m_faces.size()) / kFacesPerCell);
    const double side = std::sqrt(w * h / wanted);
    const double extent[2] = {w, h};
    for (int k = 0; k < 2; ++k) {
        m_origin[k] = lo[k];
        const double n = std::ceil(extent[k] / side);
        m_cells[k] = static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCellsPerAxis)));
        m_cellSize[k] = extent[k] / m_cells[k];
    }

    const std::size_t cellCount = static_cast<std::size_t>(m_cells[0]) * static_cast<std::size_t>(m_cells[1]);
    std::vector<int> range(4 * m_faces.size());
    m_start.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        const IofFace* f = m_faces[i];
        int* r = &range[4 * i];
        r[0] = CellOf(f->box[0], m_origin[0], m_cellSize[0], m_cells[0]);
        r[1] = CellOf(f->box[1], m_origin[1], m_cellSize[1], m_cells[1]);
        r[2] = CellOf(f->box[3], m_origin[0], m_cellSize[0], m_cells[0]);
        r[3] = CellOf(f->box[4], m_origin[1], m_cellSize[1], m_cells[1]);
        const long long covered = static_cast<long long>(r[2] - r[0] + 1) * (r[3] - r[1] + 1);
        if (r[2] < r[0] || r[3] < r[1] || covered > kWideCells) {
            m_wide.push_back(static_cast<std::uint32_t>(i));
            r[0] = 1;
            r[2] = 0; // files nowhere
            continue;
        }
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x)
                ++m_start[static_cast<std::size_t>(y) * m_cells[0] + x + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        m_start[c + 1] += m_start[c];
    m_items.resize(m_start[cellCount]);
    std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        const int* r = &range[4 * i];
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x)
                m_items[fill[static_cast<std::size_t>(y) * m_cells[0] + x]++] = static_cast<std::uint32_t>(i);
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
