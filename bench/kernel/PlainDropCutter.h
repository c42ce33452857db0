// The baseline of the exact heights: the tests' exact drop over each triangle, behind a plain
// bucket grid of square cells half as wide as the tool's reach. A dot tries every triangle
// listed in its cell whose box comes within the reach; a triangle is listed in every cell that
// its box, grown by the reach, meets.
#pragma once

#include "core/engine/tests/BruteForceDrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

class PlainDropCutter {
public:
    /// `tris`: nine coordinates a triangle; rb and r the tool's flat and corner radius.
    PlainDropCutter(const std::vector<double>& tris, double rb, double r)
        : m_tris(tris), m_rb(rb), m_r(r), m_cell(std::max((rb + r) / 2, 0.02))
    {
        m_x0 = m_y0 = 1e300;
        double x1 = -1e300, y1 = -1e300;
        for (std::size_t k = 0; k < tris.size(); k += 3) {
            m_x0 = std::min(m_x0, tris[k]), x1 = std::max(x1, tris[k]);
            m_y0 = std::min(m_y0, tris[k + 1]), y1 = std::max(y1, tris[k + 1]);
        }
        const double reach = rb + r;
        m_x0 -= reach, m_y0 -= reach;
        m_nx = static_cast<int>((x1 + reach - m_x0) / m_cell) + 1;
        m_ny = static_cast<int>((y1 + reach - m_y0) / m_cell) + 1;
        m_cells.assign(static_cast<std::size_t>(m_nx) * m_ny, {});
        for (std::size_t t = 0; t < tris.size(); t += 9) {
            const double* p = &tris[t];
            const double bx0 = std::min({p[0], p[3], p[6]}) - reach, bx1 = std::max({p[0], p[3], p[6]}) + reach;
            const double by0 = std::min({p[1], p[4], p[7]}) - reach, by1 = std::max({p[1], p[4], p[7]}) + reach;
            for (int j = cell(by0, m_y0, m_ny); j <= cell(by1, m_y0, m_ny); ++j)
                for (int i = cell(bx0, m_x0, m_nx); i <= cell(bx1, m_x0, m_nx); ++i)
                    m_cells[static_cast<std::size_t>(j) * m_nx + i].push_back(static_cast<int>(t));
            m_boxes.insert(m_boxes.end(), {bx0 + reach, by0 + reach, bx1 - reach, by1 - reach});
        }
    }

    /// The reference-point height over (x, y), or enginetest::kNoDrop.
    double drop(double x, double y) const
    {
        const int i = static_cast<int>(std::floor((x - m_x0) / m_cell));
        const int j = static_cast<int>(std::floor((y - m_y0) / m_cell));
        if (i < 0 || j < 0 || i >= m_nx || j >= m_ny)
            return enginetest::kNoDrop;
        double best = enginetest::kNoDrop;
        const double reach2 = (m_rb + m_r) * (m_rb + m_r);
        for (int t : m_cells[static_cast<std::size_t>(j) * m_nx + i]) {
            const double* b = &m_boxes[static_cast<std::size_t>(t) / 9 * 4];
            const double dx = std::max({0.0, b[0] - x, x - b[2]}), dy = std::max({0.0, b[1] - y, y - b[3]});
            if (dx * dx + dy * dy <= reach2)
                best = std::max(best, enginetest::dropOnTriangle(&m_tris[static_cast<std::size_t>(t)], m_rb, m_r, x, y));
        }
        return best;
    }

private:
    int cell(double v, double origin, int n) const
    {
        return std::clamp(static_cast<int>(std::floor((v - origin) / m_cell)), 0, n - 1);
    }

    std::vector<double> m_tris;
    double m_rb, m_r, m_cell;
    double m_x0 = 0, m_y0 = 0;
    int m_nx = 0, m_ny = 0;
    std::vector<std::vector<int>> m_cells;
    std::vector<double> m_boxes; // per triangle: min x, min y, max x, max y
};
