// Angular candidate intervals of the triangles of a rotary scan.
//
// Turning the model by a about X maps a corner at radius r and polar angle t = atan2(y, z) to
// (r sin(t - a), r cos(t - a)): the corner comes to the top of the turned model when a = t. A
// triangle is kept at angle a when its box meets the strip |y| <= m and its highest corner is
// at or above the floor f > 0. Let d be the distance of the triangle (seen along X) from the
// axis and [tlo, thi] the angles of its corners. When d <= m the triangle always meets the strip.
// Otherwise a point p of the triangle lies in the strip only where p's angle is within
// asin(m / d) of a or of a + pi; the second case needs a corner within pi/2 of a (the floor) and
// so a triangle spanning more than pi/2 - asin(m / d). Any other triangle can be kept only for a
// in [tlo - asin(m / d), thi + asin(m / d)]: that interval is its candidate interval, the others
// are candidates at every angle. The candidates are then turned and tested exactly as every
// triangle would be, so the kept triangles are the same.
#include "core/strategy/RotaryStripIndex.h"

#include "core/model/TAVTriModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

constexpr int kBins = 256;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Widening of the candidate intervals against the rounding of the turns and of the angle read
// back from a transform (an angle within 1e-7 of 0 turns by the identity).
constexpr double kAnglePadRad = 1e-6;
constexpr double kRelPad = 1e-9;
// Corners closer than this are one vertex; how far apart the vertex check looks.
constexpr double kVertexLinkMm = 1e-5;
constexpr double kVertexGapCapMm = 0.01;

double segmentDistance(double ay, double az, double by, double bz)
{
    const double dy = by - ay, dz = bz - az;
    const double len2 = dy * dy + dz * dz;
    double t = len2 > 0.0 ? -(ay * dy + az * dz) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(ay + t * dy, az + t * dz);
}

// Distance of the axis (the origin of the Y-Z plane) from the triangle seen along X.
double axisDistance(const double* v)
{
    const double y[3] = {v[1], v[4], v[7]}, z[3] = {v[2], v[5], v[8]};
    double sides[3];
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        sides[k] = (y[n] - y[k]) * (-z[k]) - (z[n] - z[k]) * (-y[k]);
    }
    if ((sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) || (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0))
        return 0.0;
    double d = segmentDistance(y[0], z[0], y[1], z[1]);
    d = std::min(d, segmentDistance(y[1], z[1], y[2], z[2]));
    return std::min(d, segmentDistance(y[2], z[2], y[0], z[0]));
}

struct CellKey {
    long long x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9e3779b97f4a7c15ull;
        h ^= static_cast<std::uint64_t>(k.y) * 0xc2b2ae3d27d4eb4full + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) * 0x165667b19e3779f9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Numbers the corners of `corners` (nine doubles a triangle) in order of first use: corners
// closer than `linkMm` (directly or through others) share a number. `spanMm` receives the
// largest distance of a corner from the first corner of its number (doubled), `gapMm` the least
// distance of two corners of different numbers, looked at up to `capMm`.
void numberVertices(const std::vector<double>& corners, double linkMm, double capMm, std::vector<std::int32_t>& ids,
                    int& count, double& spanMm, double& gapMm)
{
    // Equal positions first (-0 and 0 are one position).
    std::unordered_map<CellKey, std::int32_t, CellHash> exact;
    std::vector<double> positions;
    std::vector<std::int32_t> positionOf(corners.size() / 3);
    exact.reserve(positionOf.size() / 4);
    for (std::size_t c = 0; c < positionOf.size(); ++c) {
        const double p[3] = {corners[3 * c] + 0.0, corners[3 * c + 1] + 0.0, corners[3 * c + 2] + 0.0};
        const CellKey key{std::bit_cast<long long>(p[0]), std::bit_cast<long long>(p[1]),
                          std::bit_cast<long long>(p[2])};
        const auto [it, added] = exact.try_emplace(key, static_cast<std::int32_t>(positions.size() / 3));
        if (added)
            positions.insert(positions.end(), p, p + 3);
        positionOf[c] = it->second;
    }
    const auto n = static_cast<std::int32_t>(positions.size() / 3);
    const auto at = [&](std::int32_t v) { return &positions[3 * static_cast<std::size_t>(v)]; };
    // Positions in cells of the cap's size: a closer pair lies in one cell or in neighbours.
    std::unordered_map<CellKey, std::int32_t, CellHash> cells;
    std::vector<std::int32_t> next(static_cast<std::size_t>(n), -1);
    cells.reserve(static_cast<std::size_t>(n));
    auto cellOf = [&](const double* p) {
        return CellKey{static_cast<long long>(std::floor(p[0] / capMm)),
                       static_cast<long long>(std::floor(p[1] / capMm)),
                       static_cast<long long>(std::floor(p[2] / capMm))};
    };
    for (std::int32_t v = 0; v < n; ++v) {
        auto [it, added] = cells.try_emplace(cellOf(at(v)), v);
        if (!added) {
            next[static_cast<std::size_t>(v)] = it->second;
            it->second = v;
        }
    }
    std::vector<std::int32_t> root(static_cast<std::size_t>(n));
    for (std::int32_t v = 0; v < n; ++v)
        root[static_cast<std::size_t>(v)] = v;
    auto find = [&](std::int32_t v) {
        while (root[static_cast<std::size_t>(v)] != v)
            v = root[static_cast<std::size_t>(v)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(v)])];
        return v;
    };
    auto dist = [&](std::int32_t a, std::int32_t b) {
        const double *p = at(a), *q = at(b);
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> near;
    for (std::int32_t v = 0; v < n; ++v) {
        const CellKey c = cellOf(at(v));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(CellKey{c.x + dx, c.y + dy, c.z + dz});
                    if (it == cells.end())
                        continue;
                    for (std::int32_t w = it->second; w >= 0; w = next[static_cast<std::size_t>(w)]) {
                        if (w <= v)
                            continue;
                        const double d = dist(v, w);
                        if (d < linkMm) {
                            const std::int32_t a = find(v), b = find(w);
                            root[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
                        } else if (d < capMm) {
                            near.emplace_back(v, w);
                        }
                    }
                }
    }
    gapMm = capMm;
    for (const auto& [v, w] : near)
        if (find(v) != find(w))
            gapMm = std::min(gapMm, dist(v, w));
    spanMm = 0.0;
    for (std::int32_t v = 0; v < n; ++v)
        spanMm = std::max(spanMm, 2.0 * dist(v, find(v)));
    // Numbers in order of first use.
    std::vector<std::int32_t> number(static_cast<std::size_t>(n), -1);
    count = 0;
    ids.resize(positionOf.size());
    for (std::size_t c = 0; c < positionOf.size(); ++c) {
        std::int32_t& k = number[static_cast<std::size_t>(find(positionOf[c]))];
        if (k < 0)
            k = count++;
        ids[c] = k;
    }
}

double normalised(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

} // namespace

RotaryStripIndex::RotaryStripIndex(const TAVTriModel& model, const TPMBox3D& box, double floorMm) :
    m_model(&model), m_box(box), m_floorMm(floorMm), m_bins(kBins), m_binWidthRad(kTwoPi / kBins)
{
    int count = 0;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s)
        count += model.GetSurface(s).GetTriNumber();
    m_corners.reserve(static_cast<std::size_t>(count) * 9);
    const double m = std::max(std::fabs(box.min.y), std::fabs(box.max.y)) * (1.0 + kRelPad) + kRelPad;
    std::int32_t index = 0;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
            const std::int32_t i = index++;
            double v[9];
            for (int k = 0; k < 3; ++k) {
                v[3 * k] = t.GetVtx(k).x;
                v[3 * k + 1] = t.GetVtx(k).y;
                v[3 * k + 2] = t.GetVtx(k).z;
            }
            m_corners.insert(m_corners.end(), v, v + 9);
            // X does not turn: a triangle beside the strip in X is never kept.
            const double xmin = std::min({v[0], v[3], v[6]}), xmax = std::max({v[0], v[3], v[6]});
            if (!(box.max.x >= xmin && xmax >= box.min.x))
                continue;
            double rmax = 0.0;
            for (int k = 0; k < 3; ++k)
                rmax = std::max(rmax, std::hypot(v[3 * k + 1], v[3 * k + 2]));
            if (rmax * (1.0 + kRelPad) + kRelPad < floorMm)
                continue;
            const double d = axisDistance(v);
            if (!(d > m)) {
                m_always.push_back(i);
                continue;
            }
            const double t0 = std::atan2(v[1], v[2]);
            double lo = 0.0, hi = 0.0;
            for (int k = 1; k < 3; ++k) {
                double rel = std::atan2(v[3 * k + 1], v[3 * k + 2]) - t0;
                if (rel > std::numbers::pi)
                    rel -= kTwoPi;
                else if (rel <= -std::numbers::pi)
                    rel += kTwoPi;
                lo = std::min(lo, rel);
                hi = std::max(hi, rel);
            }
            const double reach = std::asin(std::min(1.0, m / d));
            if (hi - lo + reach >= std::numbers::pi / 2 - kAnglePadRad) {
                m_always.push_back(i);
                continue;
            }
            const double from = normalised(t0 + lo - reach - kAnglePadRad);
            const double width = hi - lo + 2.0 * (reach + kAnglePadRad);
            const int first = std::min(kBins - 1, static_cast<int>(from / m_binWidthRad));
            const int last = static_cast<int>((from + width) / m_binWidthRad);
            for (int b = first; b <= last; ++b)
                m_bins[static_cast<std::size_t>(b % kBins)].push_back(i);
        }
    }
    // A triangle whose interval wraps lands in the low bins after the higher indices: sort.
    for (auto& bin : m_bins)
        if (!std::is_sorted(bin.begin(), bin.end()))
            std::sort(bin.begin(), bin.end());
    numberVertices(m_corners, kVertexLinkMm, kVertexGapCapMm, m_ids, m_vertexCount, m_vertexSpanMm, m_vertexGapMm);
}

bool RotaryStripIndex::IsFor(const TAVTriModel* model, const TPMBox3D& box, double floorMm) const
{
    // EXACT: the index answers only for the very box and floor it was built for.
    auto same = [](const TPMVec3D& a, const TPMVec3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return model == m_model && same(box.min, m_box.min) && same(box.max, m_box.max) && floorMm == m_floorMm;
}

bool RotaryStripIndex::NumbersMergeAs(double pointTolMm) const
{
    // The shape merges corners within the point tolerance on every axis. Corners of one number
    // lie within the span of each other, corners of different numbers at least the gap apart:
    // with a span below the tolerance and a gap above its diagonal, at every turn it merges
    // exactly the corners of one number.
    return m_vertexSpanMm < 0.5 * pointTolMm && m_vertexGapMm >= 2.0 * pointTolMm;
}

int RotaryStripIndex::CollectTurned(const TPMTrsf& trsf, std::vector<double>& records,
                                    std::vector<std::int32_t>& candidates) const
{
    return Collect(trsf, records, nullptr, candidates);
}

int RotaryStripIndex::CollectTurned(const TPMTrsf& trsf, std::vector<double>& records, std::vector<std::int32_t>& ids,
                                    std::vector<std::int32_t>& candidates) const
{
    return Collect(trsf, records, &ids, candidates);
}

int RotaryStripIndex::Collect(const TPMTrsf& trsf, std::vector<double>& records, std::vector<std::int32_t>* ids,
                              std::vector<std::int32_t>& candidates) const
{
    const double a = normalised(std::atan2(trsf.GetY().z, trsf.GetY().y));
    const int bin = std::min(kBins - 1, static_cast<int>(a / m_binWidthRad));
    const auto& inBin = m_bins[static_cast<std::size_t>(bin)];
    candidates.resize(m_always.size() + inBin.size());
    std::merge(m_always.begin(), m_always.end(), inBin.begin(), inBin.end(), candidates.begin());
    int kept = 0;
    double out[9];
    for (const std::int32_t i : candidates) {
        if (KeepTurned(&m_corners[static_cast<std::size_t>(i) * 9], trsf, m_box, m_floorMm, out)) {
            records.insert(records.end(), out, out + 9);
            if (ids) {
                const auto* id = &m_ids[static_cast<std::size_t>(i) * 3];
                ids->insert(ids->end(), id, id + 3);
            }
            ++kept;
        }
    }
    return kept;
}

int RotaryStripIndex::CollectTurnedPlain(const TAVTriModel& model, const TPMTrsf& trsf, const TPMBox3D& box,
                                         double floorMm, std::vector<double>& records)
{
    int kept = 0;
    double v[9], out[9];
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
            for (int k = 0; k < 3; ++k) {
                v[3 * k] = t.GetVtx(k).x;
                v[3 * k + 1] = t.GetVtx(k).y;
                v[3 * k + 2] = t.GetVtx(k).z;
            }
            if (KeepTurned(v, trsf, box, floorMm, out)) {
                records.insert(records.end(), out, out + 9);
                ++kept;
            }
        }
    }
    return kept;
}

bool RotaryStripIndex::KeepTurned(const double* v, const TPMTrsf& trsf, const TPMBox3D& box, double floorMm,
                                  double* out)
{
    const double yy = trsf.GetY().y, yz = trsf.GetY().z, zy = trsf.GetZ().y, zz = trsf.GetZ().z;
    for (int k = 0; k < 3; ++k) {
        const double y = v[3 * k + 1], z = v[3 * k + 2];
        out[3 * k] = v[3 * k];
        out[3 * k + 1] = yy * y + zy * z;
        out[3 * k + 2] = yz * y + zz * z;
    }
    if (std::max({out[2], out[5], out[8]}) < floorMm)
        return false;
    const double xmin = std::min({out[0], out[3], out[6]}), xmax = std::max({out[0], out[3], out[6]});
    const double ymin = std::min({out[1], out[4], out[7]}), ymax = std::max({out[1], out[4], out[7]});
    return box.max.x >= xmin && xmax >= box.min.x && box.max.y >= ymin && ymax >= box.min.y;
}
