// Splitting self-crossing closed contours into simple loops.
#include "core/engine/IofContourLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

/// mm: the least span the segment grid's cells are sized from, so that the contour of a single
/// point still gets cells of a size.
constexpr double kLeastSpanMm = 1e-9;

// Twice the signed area of triangle o, a, b: positive when b lies left of the direction from o to
// a, zero when the three are in line. With o (0,0), a (1,0), b (0,1) it is 1.
double cross(const IofPoint2d& o, const IofPoint2d& a, const IofPoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Where segment ab crosses segment cd strictly inside both (ends touching, or lying on the
/// other's line, is no crossing).
bool properCrossing(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& c, const IofPoint2d& d, IofPoint2d& at)
{
    const double dc = cross(a, b, c), dd = cross(a, b, d);
    // The strict signs turn away an end on the other's line, where the product is zero, and NaN
    // coordinates as well.
    if (!((dc > 0 && dd < 0) || (dc < 0 && dd > 0)))
        return false;
    const double da = cross(c, d, a), db = cross(c, d, b);
    if (!((da > 0 && db < 0) || (da < 0 && db > 0)))
        return false;
    // da and db have opposite signs here, so the divisor cannot cancel to zero and t falls between
    // the ends: da = 3, db = -1 gives 3/4.
    const double t = da / (da - db);
    at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    return true;
}

/// The crossing of the closed ring `p` (m segments, p[m] == p[0]) with the lowest first
/// segment, then the lowest second one: segments i < j and their crossing point.
bool firstCrossing(const std::vector<IofPoint2d>& p, std::size_t& first, std::size_t& second, IofPoint2d& at)
{
    const std::size_t m = p.size() - 1;
    // In a ring of three segments each pair shares a point, so none can cross.
    if (m < 4)
        return false;
    const IofSegmentGrid grid(p.data(), m, 0.0);
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < m; ++i) {
        grid.Near(i, near);
        for (std::size_t j : near) {
            // The second test drops the first and last segments, which meet at the closing point.
            if (j <= i + 1 || (i == 0 && j == m - 1))
                continue; // each pair once; neighbours share a point
            IofPoint2d x;
            if (properCrossing(p[i], p[i + 1], p[j], p[j + 1], x)) {
                first = i, second = j, at = x;
                return true;
            }
        }
    }
    return false;
}

} // namespace

IofSegmentGrid::IofSegmentGrid(const IofPoint2d* p, std::size_t m, double grow) :
    m_p(p), m_m(m), m_grow(grow), m_stamp(m, 0)
{
    // The cells stay empty, and Near returns before it reads them, since no k is below m_m.
    if (m == 0)
        return;
    double x1 = p[0].x, y1 = p[0].y, length = 0;
    m_x0 = x1, m_y0 = y1;
    for (std::size_t k = 0; k < m; ++k) {
        m_x0 = std::min(m_x0, p[k + 1].x), x1 = std::max(x1, p[k + 1].x);
        m_y0 = std::min(m_y0, p[k + 1].y), y1 = std::max(y1, p[k + 1].y);
        length += std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
    }
    m_x0 -= grow, m_y0 -= grow, x1 += grow, y1 += grow;
    const double span = std::max({x1 - m_x0, y1 - m_y0, kLeastSpanMm});
    // The second term bounds the grid when segments are short against the span. For 100 segments,
    // 42 mm in all over a 21 mm span, the terms are 0.84 and 1, so cells are 1 mm and a side has
    // at most 22.
    m_cell = std::max(2 * length / static_cast<double>(m), span / (2 * std::sqrt(static_cast<double>(m)) + 1));
    m_cols = static_cast<long>((x1 - m_x0) / m_cell) + 1;
    m_rows = static_cast<long>((y1 - m_y0) / m_cell) + 1;
    m_cells.resize(static_cast<std::size_t>(m_cols * m_rows));
    for (std::size_t k = 0; k < m; ++k) {
        long c0, c1, r0, r1;
        Range(k, c0, c1, r0, r1);
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c)
                m_cells[static_cast<std::size_t>(r * m_cols + c)].push_back(k);
    }
}

// Filing and lookup both take their cells from here. The mapping never decreases with the
// coordinate, so two boxes that overlap share at least one cell.
void IofSegmentGrid::Range(std::size_t k, long& c0, long& c1, long& r0, long& r1) const
{
    const auto cell = [&](double v, double lo, long n) {
        return std::clamp(static_cast<long>(std::floor((v - lo) / m_cell)), 0L, n - 1);
    };
    // std::minmax returns references, so its arguments must stay stored coordinates; a computed
    // value here would dangle.
    const auto [ax, bx] = std::minmax(m_p[k].x, m_p[k + 1].x);
    const auto [ay, by] = std::minmax(m_p[k].y, m_p[k + 1].y);
    c0 = cell(ax - m_grow, m_x0, m_cols), c1 = cell(bx + m_grow, m_x0, m_cols);
    r0 = cell(ay - m_grow, m_y0, m_rows), r1 = cell(by + m_grow, m_y0, m_rows);
}

void IofSegmentGrid::Near(std::size_t k, std::vector<std::size_t>& out) const
{
    out.clear();
    if (k >= m_m)
        return;
    // A new visit number outdates all stamps without clearing them. Since this const method writes
    // the stamps, one grid must not serve two threads at once.
    ++m_visit;
    long c0, c1, r0, r1;
    Range(k, c0, c1, r0, r1);
    for (long r = r0; r <= r1; ++r)
        for (long c = c0; c <= c1; ++c)
            for (std::size_t i : m_cells[static_cast<std::size_t>(r * m_cols + c)])
                if (m_stamp[i] != m_visit) {
                    m_stamp[i] = m_visit;
                    out.push_back(i);
                }
    // Cells are read row by row, so the indices come out mixed; firstCrossing needs them ascending
    // to meet the lowest second segment first.
    std::sort(out.begin(), out.end());
}

double IofSignedArea2(const std::vector<IofPoint2d>& points)
{
    double sum = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        sum += points[k].x * points[k + 1].y - points[k + 1].x * points[k].y;
    // The closing term is zero when the last point repeats the first.
    if (!points.empty())
        sum += points.back().x * points.front().y - points.front().x * points.back().y;
    return sum;
}

std::vector<IofContourLoop> IofSplitAtSelfCrossings(const std::vector<IofPoint2d>& points, int maxSplits)
{
    std::vector<IofContourLoop> done;
    std::vector<std::vector<IofPoint2d>> open{points};
    int splits = 0;
    while (!open.empty()) {
        std::vector<IofPoint2d> ring = std::move(open.back());
        open.pop_back();
        std::size_t i = 0, j = 0;
        IofPoint2d x;
        // Three distinct points and the repeated one are the least that enclose an area.
        if (ring.size() < 4)
            continue;
        // Once the splits are used up, rings go out unsearched, and the area of one that still
        // crosses itself is the net of its lobes.
        if (splits >= maxSplits || !firstCrossing(ring, i, j, x)) {
            const double area = IofSignedArea2(ring) / 2;
            done.push_back({std::move(ring), area});
            continue;
        }
        // The bow tie (0,0), (2,2), (2,0), (0,2), (0,0) crosses at (1,1) with i = 0, j = 2. It
        // gives inner X, (2,2), (2,0), X with area -1 and outer X, (0,2), (0,0), X with area 1.
        ++splits;
        // Between the two segments: X, p[i+1] .. p[j], X. The rest: X, p[j+1] .. p[m], p[1] .. p[i], X.
        std::vector<IofPoint2d> inner{x};
        inner.insert(inner.end(), ring.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     ring.begin() + static_cast<std::ptrdiff_t>(j + 1));
        inner.push_back(x);
        std::vector<IofPoint2d> outer{x};
        outer.insert(outer.end(), ring.begin() + static_cast<std::ptrdiff_t>(j + 1), ring.end());
        // Starts at p[1] because p[m] has already brought in the same point as p[0]; for i = 0
        // nothing is added.
        outer.insert(outer.end(), ring.begin() + 1, ring.begin() + static_cast<std::ptrdiff_t>(i + 1));
        outer.push_back(x);
        // Both pieces are searched again, as either may hold further crossings; the inner one,
        // pushed last, is taken first.
        open.push_back(std::move(outer));
        open.push_back(std::move(inner));
    }
    return done;
}
