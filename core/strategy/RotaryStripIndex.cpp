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
#include <cmath>
#include <numbers>

namespace {

constexpr int kBins = 256;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Widening of the candidate intervals against the rounding of the turns and of the angle read
// back from a transform (an angle within 1e-7 of 0 turns by the identity).
constexpr double kAnglePadRad = 1e-6;
constexpr double kRelPad = 1e-9;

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

double normalised(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

} // namespace

RotaryStripIndex::RotaryStripIndex(const TAVTriModel& model, const TPMBox3D& box, double floorMm)
    : m_model(&model), m_box(box), m_floorMm(floorMm), m_bins(kBins), m_binWidthRad(kTwoPi / kBins)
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
}

bool RotaryStripIndex::IsFor(const TAVTriModel* model, const TPMBox3D& box, double floorMm) const
{
    // EXACT: the index answers only for the very box and floor it was built for.
    auto same = [](const TPMVec3D& a, const TPMVec3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return model == m_model && same(box.min, m_box.min) && same(box.max, m_box.max) && floorMm == m_floorMm;
}

int RotaryStripIndex::CollectTurned(const TPMTrsf& trsf, std::vector<double>& records,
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
            ++kept;
        }
    }
    return kept;
}

int RotaryStripIndex::CollectTurnedPlain(const TAVTriModel& model, const TPMTrsf& trsf,
                                         const TPMBox3D& box, double floorMm,
                                         std::vector<double>& records)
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

bool RotaryStripIndex::KeepTurned(const double* v, const TPMTrsf& trsf, const TPMBox3D& box,
                                  double floorMm, double* out)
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
