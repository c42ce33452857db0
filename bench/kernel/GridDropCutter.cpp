// An exact grid drop-cutter. Per dot the cells under the tool's disc are read, the one under
// the axis first; each cell lists its triangles highest first, so a cell is left as soon as its
// next triangle's highest corner plus r cannot beat the best height so far. A triangle is
// passed over when its XY box lies beyond the reach, or so far off that its highest corner plus
// the tool's rise at the box's distance cannot beat the best; a side likewise by its distance. Per triangle the contact
// with its plane comes first: no contact with the triangle stands higher, so a plane contact at or below the best ends
// the triangle, and one that touches inside it is the triangle's contact. Otherwise its sides and corners: a corner
// touches at its height plus the tool's rise at its distance; a side touches where the height along it, linear plus the
// tool's concave rise, peaks, in closed form for a flat end and a ball and by a safeguarded Newton root search for a
// corner radius. A side whose peak lies beyond its ends leaves the contact to the corner there.
#include "bench/kernel/GridDropCutter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

float roundDown(double v)
{
    const float f = static_cast<float>(v);
    return f <= v ? f : std::nextafter(f, -std::numeric_limits<float>::infinity());
}

float roundUp(double v)
{
    const float f = static_cast<float>(v);
    return f >= v ? f : std::nextafter(f, std::numeric_limits<float>::infinity());
}

/// The cells along one axis at most; a larger model gets larger cells.
constexpr int kMaxCells = 4096;

} // namespace

GridDropCutter::GridDropCutter(const std::vector<double>& tris, double rb, double r, double cellMm) :
    m_rb(rb), m_r(r), m_reach(rb + r), m_reach2((rb + r) * (rb + r)), m_cell(cellMm > 0 ? cellMm : rb + r)
{
    const std::size_t count = tris.size() / 9;
    if (count == 0 || !(m_reach > 0))
        return;
    double x1 = -1e300, y1 = -1e300;
    m_x0 = m_y0 = 1e300;
    for (std::size_t k = 0; k < count * 9; k += 3) {
        m_x0 = std::min(m_x0, tris[k]), x1 = std::max(x1, tris[k]);
        m_y0 = std::min(m_y0, tris[k + 1]), y1 = std::max(y1, tris[k + 1]);
    }
    m_cell = std::max({m_cell, (x1 - m_x0) / kMaxCells, (y1 - m_y0) / kMaxCells});
    m_nx = static_cast<int>((x1 - m_x0) / m_cell) + 1;
    m_ny = static_cast<int>((y1 - m_y0) / m_cell) + 1;

    m_tris.resize(count);
    std::vector<Entry> entries(count);
    for (std::size_t n = 0; n < count; ++n) {
        const double* p = &tris[9 * n];
        Tri& t = m_tris[n];
        // Counter-clockwise seen from above: swap two corners of a clockwise triangle.
        const double area2 = (p[3] - p[0]) * (p[7] - p[1]) - (p[4] - p[1]) * (p[6] - p[0]);
        const int order[3] = {0, area2 < 0 ? 2 : 1, area2 < 0 ? 1 : 2};
        for (int k = 0; k < 3; ++k) {
            t.x[k] = p[3 * order[k]];
            t.y[k] = p[3 * order[k] + 1];
            t.z[k] = p[3 * order[k] + 2];
        }
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const double dx = t.x[k1] - t.x[k], dy = t.y[k1] - t.y[k];
            const double len = std::sqrt(dx * dx + dy * dy);
            t.len[k] = len;
            t.ex[k] = len > 0 ? dx / len : 0.0;
            t.ey[k] = len > 0 ? dy / len : 0.0;
            t.slope[k] = len > 0 ? (t.z[k1] - t.z[k]) / len : 0.0;
        }
        const double e1[3] = {t.x[1] - t.x[0], t.y[1] - t.y[0], t.z[1] - t.z[0]};
        const double e2[3] = {t.x[2] - t.x[0], t.y[2] - t.y[0], t.z[2] - t.z[0]};
        double nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2],
               nz = e1[0] * e2[1] - e1[1] * e2[0];
        const double nlen = std::sqrt(nx * nx + ny * ny + nz * nz);
        t.facet = nlen > 0 && nz != 0.0;
        if (t.facet) {
            if (nz < 0) // rounding of a sliver: keep the normal upward
                nx = -nx, ny = -ny, nz = -nz;
            t.nx = nx / nlen, t.ny = ny / nlen, t.nz = nz / nlen;
            const double nxy = std::sqrt(t.nx * t.nx + t.ny * t.ny);
            t.ux = nxy > 0 ? t.nx / nxy : 0.0;
            t.uy = nxy > 0 ? t.ny / nxy : 0.0;
        } else {
            t.nx = t.ny = t.nz = t.ux = t.uy = 0;
        }
        Entry& e = entries[n];
        e.x0 = roundDown(std::min({t.x[0], t.x[1], t.x[2]}));
        e.x1 = roundUp(std::max({t.x[0], t.x[1], t.x[2]}));
        e.y0 = roundDown(std::min({t.y[0], t.y[1], t.y[2]}));
        e.y1 = roundUp(std::max({t.y[0], t.y[1], t.y[2]}));
        e.top = roundUp(std::max({t.z[0], t.z[1], t.z[2]}));
        e.tri = static_cast<std::int32_t>(n);
        e.i0 = cellIndex(std::min({t.x[0], t.x[1], t.x[2]}), m_x0, m_nx);
        e.j0 = cellIndex(std::min({t.y[0], t.y[1], t.y[2]}), m_y0, m_ny);
    }

    // File every triangle in the cells its box meets, each cell highest first.
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    m_cellStart.assign(cells + 1, 0);
    auto forCells = [&](std::size_t n, auto&& f) {
        const Tri& t = m_tris[n];
        const int i1 = cellIndex(std::max({t.x[0], t.x[1], t.x[2]}), m_x0, m_nx);
        const int j1 = cellIndex(std::max({t.y[0], t.y[1], t.y[2]}), m_y0, m_ny);
        for (int j = entries[n].j0; j <= j1; ++j)
            for (int i = entries[n].i0; i <= i1; ++i)
                f(static_cast<std::size_t>(j) * m_nx + i);
    };
    for (std::size_t n = 0; n < count; ++n)
        forCells(n, [&](std::size_t c) { ++m_cellStart[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_entries.resize(static_cast<std::size_t>(m_cellStart[cells]));
    std::vector<std::int32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t n = 0; n < count; ++n)
        forCells(n, [&](std::size_t c) { m_entries[static_cast<std::size_t>(fill[c]++)] = entries[n]; });
    for (std::size_t c = 0; c < cells; ++c)
        std::sort(m_entries.begin() + m_cellStart[c], m_entries.begin() + m_cellStart[c + 1],
                  [](const Entry& a, const Entry& b) { return a.top > b.top; });
}

int GridDropCutter::cellIndex(double v, double origin, int n) const
{
    return static_cast<int>(std::clamp(std::floor((v - origin) / m_cell), 0.0, n - 1.0));
}

double GridDropCutter::drop(double x, double y) const
{
    if (m_entries.empty() || !std::isfinite(x) || !std::isfinite(y))
        return kNoDrop;
    const double fx0 = std::floor((x - m_reach - m_x0) / m_cell), fx1 = std::floor((x + m_reach - m_x0) / m_cell);
    const double fy0 = std::floor((y - m_reach - m_y0) / m_cell), fy1 = std::floor((y + m_reach - m_y0) / m_cell);
    if (fx1 < 0 || fy1 < 0 || fx0 >= m_nx || fy0 >= m_ny)
        return kNoDrop;
    const int qi0 = static_cast<int>(std::max(0.0, fx0)), qi1 = static_cast<int>(std::min(m_nx - 1.0, fx1));
    const int qj0 = static_cast<int>(std::max(0.0, fy0)), qj1 = static_cast<int>(std::min(m_ny - 1.0, fy1));
    const int ci = std::clamp(cellIndex(x, m_x0, m_nx), qi0, qi1);
    const int cj = std::clamp(cellIndex(y, m_y0, m_ny), qj0, qj1);
    double best = kNoDrop;
    auto visit = [&](int i, int j) {
        const std::size_t c = static_cast<std::size_t>(j) * m_nx + i;
        const Entry* e = m_entries.data() + m_cellStart[c];
        const Entry* end = m_entries.data() + m_cellStart[c + 1];
        for (; e != end; ++e) {
            if (e->top + m_r <= best)
                break; // no triangle left in the cell stands high enough
            if (std::max(e->i0, qi0) != i || std::max(e->j0, qj0) != j)
                continue; // tried in another cell under the disc
            const double dx = std::max({0.0, e->x0 - x, x - e->x1});
            const double dy = std::max({0.0, e->y0 - y, y - e->y1});
            const double d2 = dx * dx + dy * dy;
            if (d2 > m_reach2 || !canRise(d2, best - e->top))
                continue;
            best = dropOnTri(m_tris[static_cast<std::size_t>(e->tri)], x, y, best);
        }
    };
    // A first height from the triangles over the axis, where a ball or a gentle slope touches.
    {
        const std::size_t c = static_cast<std::size_t>(cj) * m_nx + ci;
        for (const Entry* e = m_entries.data() + m_cellStart[c]; e != m_entries.data() + m_cellStart[c + 1]; ++e)
            if (e->x0 <= x && x <= e->x1 && e->y0 <= y && y <= e->y1)
                best = dropOnTri(m_tris[static_cast<std::size_t>(e->tri)], x, y, best);
    }
    visit(ci, cj);
    for (int j = qj0; j <= qj1; ++j)
        for (int i = qi0; i <= qi1; ++i)
            if (i != ci || j != cj)
                visit(i, j);
    return best;
}

bool GridDropCutter::canRise(double d2, double gap) const
{
    // The tool's rise at the distance d = sqrt(d2) must exceed the gap: d < rb + sqrt(r^2 - gap^2).
    if (gap < 0)
        return true;
    if (gap >= m_r)
        return false;
    const double arc2 = m_r * m_r - gap * gap;
    if (m_rb == 0)
        return d2 < arc2;
    const double d = m_rb + std::sqrt(arc2);
    return d2 < d * d;
}

double GridDropCutter::dropOnTri(const Tri& t, double qx, double qy, double best) const
{
    const double rb = m_rb, r = m_r;
    if (t.facet) {
        // The corner circle's centre C = (q - rb u, h) stands r off the plane: n . (C - p0) = r.
        const double cx = qx - rb * t.ux, cy = qy - rb * t.uy;
        const double h = t.z[0] + (r - t.nx * (cx - t.x[0]) - t.ny * (cy - t.y[0])) / t.nz;
        if (h <= best)
            return best;
        const double px = cx - r * t.nx, py = cy - r * t.ny;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k)
            inside = t.ex[k] * (py - t.y[k]) - t.ey[k] * (px - t.x[k]) >= 0 || t.len[k] == 0;
        if (inside)
            return h;
    }
    for (int k = 0; k < 3; ++k) {
        if (t.z[k] + r <= best)
            continue;
        const double dx = t.x[k] - qx, dy = t.y[k] - qy;
        const double d2 = dx * dx + dy * dy;
        if (d2 > m_reach2)
            continue;
        double rise = r;
        if (r > 0 && d2 > rb * rb) {
            const double e = std::sqrt(d2) - rb;
            rise = std::sqrt(std::max(0.0, r * r - e * e));
        }
        best = std::max(best, t.z[k] + rise);
    }
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        const double top = std::max(t.z[k], t.z[k1]);
        if (t.len[k] == 0 || top + r <= best)
            continue;
        const double dx = qx - t.x[k], dy = qy - t.y[k];
        const double s = dx * t.ex[k] + dy * t.ey[k]; // the foot of q along the side
        const double w = t.ex[k] * dy - t.ey[k] * dx; // q's distance off the side's line
        if (w * w > m_reach2 || !canRise(w * w, best - top))
            continue;
        best = std::max(best, sideContact(t.slope[k], t.len[k], t.z[k], s, w));
    }
    return best;
}

/// The highest contact with the side from height za rising `slope` a millimetre over `len`
/// millimetres, q standing s along it and w off it; kNoDrop where the peak lies beyond an end.
double GridDropCutter::sideContact(double slope, double len, double za, double s, double w) const
{
    const double rb = m_rb, r = m_r, M = std::fabs(slope);
    if (r == 0) {
        // A flat end: linear along the chord under the disc, highest at its uphill end.
        const double T = std::sqrt(std::max(0.0, m_reach2 - w * w));
        const double lo = std::max(0.0, s - T), hi = std::min(len, s + T);
        return lo <= hi ? za + slope * (slope > 0 ? hi : lo) : kNoDrop;
    }
    if (M == 0) { // level: the least distance, at the foot
        const double e = std::max(0.0, std::fabs(w) - rb);
        return s >= 0 && s <= len ? za + std::sqrt(std::max(0.0, r * r - e * e)) : kNoDrop;
    }
    const double k1 = std::sqrt(1 + M * M);
    double tau; // from the foot, uphill, to the contact
    double rise;
    if (rb == 0) {
        // A ball of radius S = sqrt(r^2 - w^2) over the line: the peak of M tau + sqrt(S^2 - tau^2).
        const double S = std::sqrt(std::max(0.0, r * r - w * w));
        tau = M * S / k1;
        rise = S / k1; // sqrt(S^2 - tau^2)
    } else {
        // The contact lies on the corner arc at sin(theta) = sigma, where the rise of the side
        // matches the fall of the arc: tan(theta) sqrt(rho^2 - w^2) / rho = M with
        // rho = rb + r sigma. Squared, P(sigma) = rho^2 ((1 + M^2) sigma^2 - M^2) - w^2 sigma^2,
        // negative below its one root in [sigma0, 1] and positive above; sigma0 the root for
        // w = 0 (where the tan factor alone makes M) or the arc's first point within reach.
        const double w2 = w * w, m2 = M * M, a = 1 + m2;
        double lo = std::max(M / k1, (std::fabs(w) - rb) / r), hi = 1.0;
        lo = std::clamp(lo, 0.0, 1.0);
        auto P = [&](double sg, double& dP) {
            const double rho = rb + r * sg, q = a * sg * sg - m2;
            dP = 2 * r * rho * q + 2 * rho * rho * a * sg - 2 * w2 * sg;
            return rho * rho * q - w2 * sg * sg;
        };
        double sg = lo;
        for (int it = 0; it < 100; ++it) {
            double dP;
            const double p = P(sg, dP);
            if (p == 0)
                break;
            (p < 0 ? lo : hi) = sg;
            double next = dP > 0 ? sg - p / dP : 0.5 * (lo + hi);
            if (!(next > lo && next < hi))
                next = 0.5 * (lo + hi);
            const double step = std::fabs(next - sg);
            sg = next;
            if (step <= 1e-15 || hi - lo <= 1e-15)
                break;
        }
        const double rho = rb + r * sg;
        tau = std::sqrt(std::max(0.0, rho * rho - w2));
        rise = r * std::sqrt(std::max(0.0, (1 - sg) * (1 + sg)));
    }
    const double at = s + (slope > 0 ? tau : -tau);
    if (at < 0 || at > len)
        return kNoDrop;
    return za + slope * s + M * tau + rise;
}

void GridDropCutter::dropGrid(double x0, double y0, double pitch, int nx, int ny, double* out, int threads) const
{
    std::atomic<int> next{0};
    auto work = [&] {
        for (int j; (j = next++) < ny;)
            for (int i = 0; i < nx; ++i)
                out[static_cast<std::size_t>(j) * nx + i] = drop(x0 + i * pitch, y0 + j * pitch);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}
