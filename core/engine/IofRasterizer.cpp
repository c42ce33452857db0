// Scan conversion with fixed tolerances: a dot within kOnRowPitches of a row or column position,
// or within kEdgeReachMm of an edge, counts as covered. All positions are relative to the buffer centre
// and kept as floats; rows and columns are clamped to the buffer (or its row window), so no
// input writes outside it.
#include "core/engine/IofRasterizer.h"

#include <algorithm>
#include <cmath>

namespace {
// Pitches: a position this close under a row or a column (in pitches) takes it, so that an edge
// through a dot's position covers the dot whatever way its division rounds.
constexpr double kOnRowPitches = 1e-6;
// mm: a first row this little outside an edge still counts as covered; the float positions
// relative to the buffer centre round by under this.
constexpr double kEdgeReachMm = 1e-5;
// mm: two float coordinates this close are one: an edge whose ends are this close in y covers no
// row, a span whose ends are this close in z is flat. Floats of some 100 mm round by 8e-6.
constexpr float kFloatSameMm = 1e-5f;
// mm: a span narrower than this has no slope; its one dot takes the left end's height.
constexpr double kNoWidthMm = 1e-8;
} // namespace

IofRasterizer::IofRasterizer(double pitch, double x0, double y0, float floor, int width, int height, float* buffer,
                             int gridMode, int f) :
    m_fFloor(floor),
    m_dPitch(pitch), m_nWidth(width), m_nHeight(height), m_pBuffer(buffer), m_nGridMode(gridMode), m_nRowEnd(height)
{
    m_store.reserve(kMaxVertices);
    m_dCx = x0 + width * pitch / 2;
    m_dCy = y0 + height * pitch / 2;
    m_dOx = x0 - m_dCx;
    m_dOy = y0 - m_dCy;
    if (f < 1)
        f = 1;
    const Grid full{pitch, pitch, m_dOx, m_dOy, 0, 1, 0, 1, height - 1, width - 1};
    auto lastOf = [f](int n) {
        if (f == 1)
            return n - 2;
        int last = (n - 1) / f;
        if ((n - 1) % f == 0)
            --last;
        return last;
    };
    const Grid rows{pitch, f * pitch, m_dOx, m_dOy + pitch, 1, f, 0, 1, lastOf(height), width - 1};
    const Grid cols{f * pitch, pitch, m_dOx + pitch, m_dOy, 0, 1, 1, f, height - 1, lastOf(width)};
    switch (gridMode) {
    case 1:
        m_grids[0] = rows;
        break;
    case 2:
        m_grids[0] = cols;
        break;
    case 3:
        m_grids[0] = rows;
        m_grids[1] = cols;
        m_nGrids = 2;
        break;
    default:
        m_grids[0] = full;
        break;
    }
}

IofRasterizer::~IofRasterizer() = default;

void IofRasterizer::Begin(int mode)
{
    m_nMode = mode;
    m_store.clear();
}

void IofRasterizer::Vertex(const double p[3])
{
    if (static_cast<int>(m_store.size()) >= kMaxVertices || !std::isfinite(p[0]) || !std::isfinite(p[1]) ||
        !std::isfinite(p[2])) {
        m_nStatus = OVERFLOW;
        return;
    }
    m_store.push_back({static_cast<float>(p[0] - m_dCx), static_cast<float>(p[1] - m_dCy), static_cast<float>(p[2])});
    if (m_nMode == TRIANGLES && m_store.size() == 3) {
        const V* v[3] = {&m_store[0], &m_store[1], &m_store[2]};
        DrawPrimitive(v, 3);
        m_store.clear();
    }
}

void IofRasterizer::End()
{
    const int n = static_cast<int>(m_store.size());
    switch (m_nMode) {
    case POLYGON:
        if (n == 3 || n == 4) {
            const V* v[4] = {&m_store[0], &m_store[1], &m_store[2], n == 4 ? &m_store[3] : nullptr};
            DrawPrimitive(v, n);
        }
        break;
    case TRIANGLE_FAN:
        for (int i = 1; i + 1 < n; ++i) {
            const V* v[3] = {&m_store[0], &m_store[i], &m_store[i + 1]};
            DrawPrimitive(v, 3);
        }
        break;
    case QUAD_STRIP:
        for (int i = 0; i + 3 < n; i += 2) {
            const V* v[4] = {&m_store[i], &m_store[i + 1], &m_store[i + 3], &m_store[i + 2]};
            DrawPrimitive(v, 4);
        }
        break;
    default:
        break;
    }
    m_store.clear();
}

void IofRasterizer::DrawPrimitive(const V* const* v, int n)
{
    for (int g = 0; g < m_nGrids; ++g) {
        m_nGridPass = g == 0 ? 1001 : 1002;
        DrawOnGrid(v, n, m_grids[g]);
    }
}

bool IofRasterizer::RowRange(float lo, float hi, double origin, double pitch, int last, int& r0, int& r1) const
{
    // Clamp in double before converting so that far-away input cannot overflow an int.
    const double limit = static_cast<double>(last) + 2.0;
    const double a = std::clamp((lo - origin) / pitch + kOnRowPitches, -2.0, limit);
    r0 = static_cast<int>(std::trunc(a));
    if (r0 * pitch + origin < lo - kEdgeReachMm)
        ++r0;
    if (r0 < 0)
        r0 = 0;
    const double b = std::clamp((hi - origin) / pitch + kOnRowPitches, -2.0, limit);
    r1 = static_cast<int>(std::trunc(b));
    if (hi < origin)
        --r1;
    r1 = std::min(r1, last);
    return r1 >= r0;
}

void IofRasterizer::SetupEdge(const V& a, const V& b, const Grid& g, Edge& e) const
{
    e.valid = false;
    if (std::fabs(a.y - b.y) < kFloatSameMm)
        return;
    const V& lo = a.y < b.y ? a : b;
    const V& hi = a.y < b.y ? b : a;
    if (!RowRange(lo.y, hi.y, g.yOrigin, g.yPitch, g.lastRow, e.r0, e.r1))
        return;
    const double sx = (static_cast<double>(hi.x) - lo.x) / (static_cast<double>(hi.y) - lo.y);
    const double sz = (static_cast<double>(hi.z) - lo.z) / (static_cast<double>(hi.y) - lo.y);
    const double y0 = e.r0 * g.yPitch + g.yOrigin;
    if (y0 < lo.y) {
        e.x0 = lo.x;
        e.z0 = lo.z;
    } else {
        e.x0 = static_cast<float>(lo.x + sx * (y0 - lo.y));
        e.z0 = static_cast<float>(lo.z + sz * (y0 - lo.y));
    }
    e.dx = static_cast<float>(sx * g.yPitch);
    e.dz = static_cast<float>(sz * g.yPitch);
    e.valid = true;
}

void IofRasterizer::FillPair(const Edge& a, const Edge& b, const Grid& g)
{
    const int r0 = std::max(a.r0, b.r0);
    const int r1 = std::min(a.r1, b.r1);
    if (r1 < r0)
        return;
    const float d0 = a.X(r0) - b.X(r0);
    const float d1 = a.X(r1) - b.X(r1);
    const bool aLeft = std::fabs(d0) >= std::fabs(d1) ? d0 < 0 : d1 < 0;
    const Edge& L = aLeft ? a : b;
    const Edge& R = aLeft ? b : a;
    for (int r = r0; r <= r1; ++r) {
        const float xl = L.X(r);
        const float zl = L.Z(r);
        const float xr = R.X(r);
        const float zr = R.Z(r);
        int c0 = 0;
        int c1 = 0;
        if (!RowRange(xl, xr, g.xOrigin, g.xPitch, g.lastCol, c0, c1))
            continue;
        const bool flatZ = std::fabs(zr - zl) < kFloatSameMm;
        const double width = static_cast<double>(xr) - xl;
        const double slope = std::fabs(width) < kNoWidthMm ? 0.0 : (static_cast<double>(zr) - zl) / width;
        const double xc0 = c0 * g.xPitch + g.xOrigin;
        const float zc0 = (flatZ || xc0 < xl) ? zl : static_cast<float>(zl + slope * (xc0 - xl));
        const int bufRow = g.rowStart + r * g.rowStep;
        if (bufRow < m_nRowFirst || bufRow >= m_nRowEnd) {
            m_bClipped = true;
            continue;
        }
        float* row = m_pBuffer + static_cast<std::size_t>(bufRow - m_nRowFirst) * m_nWidth;
        if (m_pSpans)
            WidenSpan(m_pSpans + 2 * static_cast<std::ptrdiff_t>(bufRow - m_nRowFirst), row,
                      g.colStart + c0 * g.colStep, g.colStart + c1 * g.colStep);
        float* dot = row + g.colStart + c0 * g.colStep;
        if (zc0 > *dot)
            *dot = zc0;
        if (!flatZ && std::fabs(width) < kNoWidthMm)
            continue;
        const float step = flatZ ? 0.0f : static_cast<float>(slope * g.xPitch);
        for (int c = c0 + 1; c <= c1; ++c) {
            const float z = flatZ ? zc0 : zc0 + static_cast<float>(c - c0) * step;
            float* d = row + g.colStart + c * g.colStep;
            if (z > *d)
                *d = z;
        }
    }
}

void IofRasterizer::WidenSpan(int* span, float* row, int first, int last) const
{
    if (span[0] > span[1]) {
        std::fill(row + first, row + last + 1, m_fFloor);
        span[0] = first;
        span[1] = last;
        return;
    }
    if (first < span[0]) {
        std::fill(row + first, row + span[0], m_fFloor);
        span[0] = first;
    }
    if (last > span[1]) {
        std::fill(row + span[1] + 1, row + last + 1, m_fFloor);
        span[1] = last;
    }
}

void IofRasterizer::DrawOnGrid(const V* const* v, int n, const Grid& g)
{
    float ylo = v[0]->y, yhi = v[0]->y, xlo = v[0]->x, xhi = v[0]->x;
    for (int i = 1; i < n; ++i) {
        ylo = std::min(ylo, v[i]->y);
        yhi = std::max(yhi, v[i]->y);
        xlo = std::min(xlo, v[i]->x);
        xhi = std::max(xhi, v[i]->x);
    }
    int a, b;
    if (!RowRange(ylo, yhi, g.yOrigin, g.yPitch, g.lastRow, a, b) ||
        !RowRange(xlo, xhi, g.xOrigin, g.xPitch, g.lastCol, a, b))
        return;
    Edge e[4];
    int ne = 0;
    if (n == 3) {
        SetupEdge(*v[0], *v[1], g, e[ne++]);
        SetupEdge(*v[0], *v[2], g, e[ne++]);
        SetupEdge(*v[1], *v[2], g, e[ne++]);
    } else {
        for (int i = 0; i < 4; ++i)
            SetupEdge(*v[i], *v[(i + 1) % 4], g, e[ne++]);
    }
    for (int i = 0; i < ne; ++i)
        for (int j = i + 1; j < ne; ++j)
            if (e[i].valid && e[j].valid)
                FillPair(e[i], e[j], g);
}
