// The height map of a triangle model seen from above: the upper envelope of its triangles on a
// regular grid over the model box. The simulated stock's display starts from it.
#include "core/model/TAVTriModel.h"

#include "math/TPMZMap.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Below this |Nz| a triangle is taken as vertical and has no height over the plan.
constexpr double kVerticalNz = 1e-7;
// Grid nodes this close outside a triangle's span still count as covered.
constexpr double kEdgeSlack = 1e-6;
// Edges narrower than this in X give no crossing, and crossings this close are one.
constexpr double kSameCrossing = 1e-7;

/// Number of nodes over `range` at `pitch` (whole pitches plus the first), or -1 when it does
/// not fit an int.
int nodeCount(double range, double pitch)
{
    const double n = TPMMap2D::WholePitches(range, pitch) + 1.0;
    if (!std::isfinite(n) || n < 1.0 || n > static_cast<double>(INT_MAX))
        return -1;
    return static_cast<int>(n);
}

/// First and last grid index whose coordinate o + k d lies in [lo - slack, hi + slack], clamped
/// to [0, n - 1]; empty when first > last.
void indexRange(double lo, double hi, double o, double d, int n, int& first, int& last)
{
    const double a = std::ceil((lo - kEdgeSlack - o) / d);
    const double b = std::floor((hi + kEdgeSlack - o) / d);
    // Clamp in double first: a far-away triangle must not overflow the int conversion.
    first = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(n)));
    last = static_cast<int>(std::clamp(b, -1.0, static_cast<double>(n - 1)));
    // Rounding guards: ceil and floor of a quotient can land one node outside the span.
    if (o + first * d < lo - kEdgeSlack)
        first = std::max(first + 1, 0);
    if (o + last * d > hi + kEdgeSlack)
        last = std::min(last - 1, n - 1);
}

} // namespace

bool TAVTriModel::MakeZMapModel(TPMZMap& map, double pitch) const
{
    map.Clear();
    const TPMBox3D box = GetBox3D();
    if (box.IsEmpty() || !(pitch > 0.0) || !std::isfinite(pitch))
        return false;
    const int ni = nodeCount(box.GetMax().x - box.GetMin().x, pitch);
    const int nj = nodeCount(box.GetMax().y - box.GetMin().y, pitch);
    if (ni < 1 || nj < 1)
        return false;
    if (!map.SetParam(TPMVec2D(box.GetMin().x, box.GetMin().y), pitch, pitch, ni, nj))
        return false;
    if (!map.AllocZMap())
        return false;
    map.AllSetZ(map.GetNoZPos());
    map.SetViewZ(static_cast<float>(box.GetMin().z));
    for (const TAVTriSurface& surface : m_Surfaces)
        for (const TPMTriangle& t : surface.GetTriangles())
            UpDateZMapByTriangle(t, map);
    return true;
}

void TAVTriModel::UpDateZMapByTriangle(const TPMTriangle& t, TPMZMap& map)
{
    const TPMVec3D n = (t.V1 - t.V0).Cross(t.V2 - t.V0);
    if (std::fabs(n.z) < kVerticalNz)
        return;
    const double d = -(n.x * t.V0.x + n.y * t.V0.y + n.z * t.V0.z);
    const auto heightAt = [&](double x, double y) { return -(n.x * x + n.y * y + d) / n.z; };
    const double xmin = std::min({t.V0.x, t.V1.x, t.V2.x});
    const double xmax = std::max({t.V0.x, t.V1.x, t.V2.x});
    const double zmin = std::min({t.V0.z, t.V1.z, t.V2.z});
    const double zmax = std::max({t.V0.z, t.V1.z, t.V2.z});

    const double ox = map.GetOx();
    const double oy = map.GetOy();
    const double dx = map.GetDx();
    const double dy = map.GetDy();
    int i0 = 0, i1 = -1;
    indexRange(xmin, xmax, ox, dx, map.GetNi(), i0, i1);
    const TPMVec3D* edges[3][2] = {{&t.V0, &t.V1}, {&t.V1, &t.V2}, {&t.V2, &t.V0}};
    for (int i = i0; i <= i1; ++i) {
        const double x = ox + i * dx;
        double ys[3];
        int count = 0;
        for (const auto& edge : edges) {
            const TPMVec3D& a = *edge[0];
            const TPMVec3D& b = *edge[1];
            const double lo = std::min(a.x, b.x);
            const double hi = std::max(a.x, b.x);
            if (x < lo || x > hi || hi - lo < kSameCrossing)
                continue;
            const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            if (count > 0 && std::fabs(y - ys[count - 1]) < kSameCrossing)
                continue;
            ys[count++] = y;
        }
        if (count == 0)
            continue;
        // A column through a vertex alone crosses the triangle in one point, which is covered.
        const double ymin = count == 1 ? ys[0] : std::min(ys[0], ys[1]);
        const double ymax = count == 1 ? ys[0] : std::max(ys[0], ys[1]);
        int j0 = 0, j1 = -1;
        indexRange(ymin, ymax, oy, dy, map.GetNj(), j0, j1);
        for (int j = j0; j <= j1; ++j) {
            const double z = std::clamp(heightAt(x, oy + j * dy), zmin, zmax);
            float& cell = map.GetZ(i, j);
            if (z > cell)
                cell = static_cast<float>(z);
        }
    }
}
