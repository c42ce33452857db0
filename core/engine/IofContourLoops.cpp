// Splitting self-crossing closed contours into simple loops.
#include "core/engine/IofContourLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

double cross(const IofPoint2d& o, const IofPoint2d& a, const IofPoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Where segment ab crosses segment cd strictly inside both (ends touching, or lying on the
/// other's line, is no crossing).
bool properCrossing(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& c, const IofPoint2d& d, IofPoint2d& at)
{
    const double dc = cross(a, b, c), dd = cross(a, b, d);
    if (!((dc > 0 && dd < 0) || (dc < 0 && dd > 0)))
        return false;
    const double da = cross(c, d, a), db = cross(c, d, b);
    if (!((da > 0 && db < 0) || (da < 0 && db > 0)))
        return false;
    const double t = da / (da - db);
    at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    return true;
}

/// The crossing of the closed ring `p` (m segments, p[m] == p[0]) with the lowest first
/// segment, then the lowest second one: segments i < j and their crossing point. The
/// segments are filed in a grid of cells about twice their mean length, so that only
/// segments sharing a cell are compared.
bool firstCrossing(const std::vector<IofPoint2d>& p, std::size_t& first, std::size_t& second, IofPoint2d& at)
{
    const std::size_t m = p.size() - 1;
    if (m < 4)
        return false;
    double x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0, length = 0;
    for (std::size_t k = 0; k < m; ++k) {
        x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x);
        y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
        length += std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
    }
    // No more than about 4 m cells, however the segments' lengths vary.
    const double span = std::max({x1 - x0, y1 - y0, 1e-9});
    const double cell = std::max(2 * length / static_cast<double>(m), span / (2 * std::sqrt(static_cast<double>(m)) + 1));
    const auto index = [&](double v, double lo) { return static_cast<std::int64_t>(std::floor((v - lo) / cell)); };
    const std::int64_t columns = index(x1, x0) + 1;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells;
    for (std::size_t k = 0; k < m; ++k) {
        const auto [ax, bx] = std::minmax(p[k].x, p[k + 1].x);
        const auto [ay, by] = std::minmax(p[k].y, p[k + 1].y);
        for (std::int64_t r = index(ay, y0); r <= index(by, y0); ++r)
            for (std::int64_t c = index(ax, x0); c <= index(bx, x0); ++c)
                cells[r * columns + c].push_back(k);
    }
    bool found = false;
    for (const auto& [key, list] : cells)
        for (std::size_t u = 0; u < list.size(); ++u)
            for (std::size_t v = u + 1; v < list.size(); ++v) {
                const std::size_t i = std::min(list[u], list[v]), j = std::max(list[u], list[v]);
                if (j == i + 1 || (i == 0 && j == m - 1))
                    continue;  // neighbours share a point
                if (found && (i > first || (i == first && j >= second)))
                    continue;
                IofPoint2d x;
                if (properCrossing(p[i], p[i + 1], p[j], p[j + 1], x)) {
                    found = true;
                    first = i, second = j, at = x;
                }
            }
    return found;
}

} // namespace

double IofSignedArea2(const std::vector<IofPoint2d>& points)
{
    double sum = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        sum += points[k].x * points[k + 1].y - points[k + 1].x * points[k].y;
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
        if (ring.size() < 4)
            continue;
        if (splits >= maxSplits || !firstCrossing(ring, i, j, x)) {
            const double area = IofSignedArea2(ring) / 2;
            done.push_back({std::move(ring), area});
            continue;
        }
        ++splits;
        // Between the two segments: X, p[i+1] .. p[j], X. The rest: X, p[j+1] .. p[m], p[1] .. p[i], X.
        std::vector<IofPoint2d> inner{x};
        inner.insert(inner.end(), ring.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     ring.begin() + static_cast<std::ptrdiff_t>(j + 1));
        inner.push_back(x);
        std::vector<IofPoint2d> outer{x};
        outer.insert(outer.end(), ring.begin() + static_cast<std::ptrdiff_t>(j + 1), ring.end());
        outer.insert(outer.end(), ring.begin() + 1, ring.begin() + static_cast<std::ptrdiff_t>(i + 1));
        outer.push_back(x);
        open.push_back(std::move(outer));
        open.push_back(std::move(inner));
    }
    return done;
}
