// The plain rotary stock cutter, kept as the oracle of the fast one and the baseline of its
// benchmark: one thread, a fine step along every move, and each ray's entry into the tool found
// by a scan and a bisection. The tool stands radially on the axis: its tip is at distance H from
// the axis in the direction of angle A, its shank runs outward. A cell is the ray at angle t
// from the axis at x; along that ray the tool covers radii from rhoMin (where the ray enters
// the tip) outward to where it leaves the shank's side, and the cell's radius falls to rhoMin
// when the tool covers the ray up to the material's outer radius.
#include "RotaryCutterPlain.h"

#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::uint8_t kCutCode = 1;

struct Tool {
    double radius; // half the diameter
    double corner; // corner radius (ball: = radius)
};

/// Lowest radius along a ray at axial offset dx and angular offset d where the tool with its
/// tip at distance h covers the ray; +inf when it never does. `exit` is where the ray leaves
/// the shank's side.
double entryRadius(const Tool& tool, double h, double dx, double d, double& exit)
{
    const double r = tool.radius;
    exit = std::numeric_limits<double>::infinity();
    const double c = std::cos(d), s = std::fabs(std::sin(d));
    if (c <= 0.0)
        return std::numeric_limits<double>::infinity();
    const double halfWidth2 = r * r - dx * dx;
    if (halfWidth2 < 0.0)
        return std::numeric_limits<double>::infinity();
    const double halfWidth = std::sqrt(halfWidth2);
    if (s > 1e-12)
        exit = halfWidth / s;
    // Flat part of the tip: inner radius r - corner around the tool axis at height h.
    double best = std::numeric_limits<double>::infinity();
    const double inner = r - tool.corner;
    const double innerHalf2 = inner * inner - dx * dx;
    if (inner > 0.0 && innerHalf2 >= 0.0) {
        const double rho = h / c;
        if (rho * s <= std::sqrt(innerHalf2) + 1e-12)
            best = rho;
    }
    // Torus (or ball) part: circle of radius `corner` swept around the tool axis at height
    // h + corner. Sample the ray against the tube by solving along the axis distance.
    if (tool.corner > 0.0) {
        // Distance from the tool axis of the ray point at rho: |rho s| in the plane, dx along X.
        // Tube condition: (sqrt(dx^2 + (rho s)^2) - inner)^2 + (rho c - (h + corner))^2 <= corner^2.
        const double lo = 0.0, hi = h + 2.0 * r + tool.corner;
        const int steps = 64;
        double prev = lo;
        auto inside = [&](double rho) {
            const double radial = std::sqrt(dx * dx + rho * s * rho * s);
            const double a = std::max(radial - std::max(inner, 0.0), 0.0);
            const double b = rho * c - (h + tool.corner);
            return a * a + b * b <= tool.corner * tool.corner ||
                   (radial <= std::max(inner, 0.0) && b >= 0.0 && rho * c >= h);
        };
        for (int k = 1; k <= steps; ++k) {
            const double rho = lo + (hi - lo) * k / steps;
            if (inside(rho)) {
                double a = prev, b = rho;
                for (int it = 0; it < 30; ++it) {
                    const double m = 0.5 * (a + b);
                    (inside(m) ? b : a) = m;
                }
                best = std::min(best, b);
                break;
            }
            prev = rho;
        }
    }
    return best;
}

} // namespace

int cutRotarySolidPlain(Op5Sol4& solid, const TPMCLPath& path)
{
    const int cols = solid.header.cols, rows = solid.header.rows;
    if (cols <= 0 || rows <= 0 || !solid.hasCells())
        return 0;
    Tool tool{0.5 * path.GetToolDia(), std::clamp(path.GetToolConerR(), 0.0, 0.5 * path.GetToolDia())};
    if (tool.radius <= 0.0)
        return 0;
    const double pitchX = solid.header.pitchX, pitchA = solid.header.pitchY;
    const double core = solid.header.minZ;
    int changed = 0;
    auto cutAt = [&](double x, double h, double a) {
        const int c0 = std::max(int(std::floor((x - tool.radius - solid.header.originX) / pitchX)), 0);
        const int c1 = std::min(int(std::ceil((x + tool.radius - solid.header.originX) / pitchX)), cols - 1);
        const double span = h > tool.radius ? std::asin(tool.radius / h) : std::numbers::pi / 2;
        const int dr = int(std::ceil(span / pitchA)) + 1;
        const int center = int(std::lround(a / pitchA));
        for (int col = c0; col <= c1; ++col) {
            const double dx = solid.header.originX + col * pitchX - x;
            for (int k = -dr; k <= dr; ++k) {
                const int row = ((center + k) % rows + rows) % rows;
                const std::size_t i = std::size_t(solid.index(col, row));
                if (solid.code[i] == 0)
                    continue;
                double d = row * pitchA - a;
                d = std::remainder(d, 2.0 * std::numbers::pi);
                double exit = 0.0;
                const double rho = entryRadius(tool, h, dx, d, exit);
                if (!(rho < solid.top[i]) || exit < solid.top[i])
                    continue;
                if (rho <= core) {
                    solid.top[i] = float(core);
                    solid.code[i] = 0;
                } else {
                    solid.top[i] = float(rho);
                    solid.code[i] = kCutCode;
                }
                ++changed;
            }
        }
    };
    const double step = 0.5 * std::min(pitchX, std::max(core, 1.0) * pitchA);
    const int elements = path.GetSize();
    for (int e = 0; e < elements; ++e) {
        const TPMCLPathElm& elm = path.GetElm(e);
        for (int k = 0; k < elm.GetPointNumber(); ++k) {
            const TPMVec3D& p = elm.GetPoint(k);
            if (k == 0) {
                cutAt(p.x, p.y, p.z);
                continue;
            }
            const TPMVec3D& q = elm.GetPoint(k - 1);
            // A purely radial move: the tool sweeps the same ray outward from its lowest point,
            // and everything the higher positions reach, the lowest one reaches too.
            if (p.x == q.x && p.z == q.z) { // EXACT: same axial position and angle
                cutAt(p.x, std::min(p.y, q.y), p.z);
                continue;
            }
            const double length = std::hypot(p.x - q.x, p.y - q.y, std::max(p.y, q.y) * (p.z - q.z));
            const int n = std::max(1, int(std::ceil(length / step)));
            for (int s = 1; s <= n; ++s) {
                const double t = double(s) / n;
                cutAt(q.x + t * (p.x - q.x), q.y + t * (p.y - q.y), q.z + t * (p.z - q.z));
            }
        }
    }
    return changed;
}
