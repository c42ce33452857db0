// Read-only queries on the grid stock: the highest top under a body moved along a line, and
// whether a body placed at a point reaches into the stock.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/CutGeometry.h"
#include "diravu/lib/CutMove.h"

#include <algorithm>
#include <cmath>

namespace tavdiravu {
namespace {

using namespace cutgeometry;

constexpr double kNothingUnder = -10000; // a point query that finds no material

// The lower surface of a body at the distance rho from its axis, relative to its point;
// infinite outside the body.
double lowerSurface(const ToolBody& b, double rho, double w)
{
    const double R = b.radius;
    switch (b.shape) {
    case ToolBody::kFlat:
        return rho <= R ? 0 : kInf;
    case ToolBody::kBall:
        return rho <= R ? -std::sqrt(std::max(0.0, R * R - rho * rho)) : kInf;
    case ToolBody::kCornerRadius:
        return torus(rho, R, b.cornerRadius);
    case ToolBody::kInsert: {
        const double r = b.cornerRadius, Ri = b.insertRadius, Hi = b.insertHeight;
        if (rho > R)
            return kInf;
        if (r < w)
            return rho <= std::min(Ri, R) ? Hi : 0;
        const bool wide = Ri - (R - 2 * r) > -w;
        const double inner = R - r;
        if (rho <= (wide ? Ri : std::min(Ri, inner)))
            return Hi;
        if (rho < inner)
            return wide ? -std::sqrt(std::max(0.0, r * r - (inner - rho) * (inner - rho))) : -r;
        return torus(rho, R, r);
    }
    default:
        return coneProfile(rho, R, std::max(b.outerRadius, R), b.coneHeight);
    }
}

double discRadius(const ToolBody& b)
{
    return b.shape == ToolBody::kFlat || b.shape == ToolBody::kBall || b.shape == ToolBody::kCornerRadius ||
                   b.shape == ToolBody::kInsert
               ? b.radius
               : std::max(b.outerRadius, b.radius);
}

// Calls visit(i, j, rho) for every cell whose centre lies within `radius` of (x, y).
template <class Visit> void forDisc(const Op5Sol3& solid, double x, double y, double radius, Visit visit)
{
    const auto& hd = solid.header;
    const int j0 = cellIndex((y - radius - hd.originY) / hd.pitchY, 0, hd.rows);
    const int j1 = cellIndex((y + radius - hd.originY) / hd.pitchY + 1, 0, hd.rows);
    for (int j = j0; j < j1; ++j) {
        const double cy = solid.cellY(j);
        const double q = radius * radius - (cy - y) * (cy - y);
        if (q < 0)
            continue;
        const double half = std::sqrt(q);
        const int i0 = cellIndex((x - half - hd.originX) / hd.pitchX + 0.9999, 0, hd.cols);
        const int i1 = cellIndex((x + half - hd.originX) / hd.pitchX + 1, 0, hd.cols);
        for (int i = i0; i < i1; ++i) {
            const double cx = solid.cellX(i);
            const double rho = std::hypot(cx - x, cy - y);
            if (rho <= radius && visit(i, j, rho))
                return;
        }
    }
}

} // namespace

double StockHeightUnderMove(const Op5Sol3& solid, const float p0[3], const float p1[3], const ToolBody& body,
                            const CutState& state)
{
    const auto& hd = solid.header;
    if (!solid.hasCells())
        return -state.large;
    const double R = body.radius;
    const double w = state.workingMm;
    const double dx = std::fabs(double(p1[0]) - p0[0]), dy = std::fabs(double(p1[1]) - p0[1]);
    if (dx < w && dy < w) {
        // A point: the highest top under the body's disc that stands above the body there.
        double best = kNothingUnder;
        bool any = false;
        forDisc(solid, p0[0], p0[1], discRadius(body), [&](int i, int j, double rho) {
            const std::size_t at = static_cast<std::size_t>(solid.index(i, j));
            const double T = solid.top[at];
            const double surface = lowerSurface(body, rho, w);
            if (T > solid.bottom[at] && surface < kInf && T > p1[2] + surface) {
                best = any ? std::max(best, T) : T;
                any = true;
            }
            return false;
        });
        return best;
    }
    const double xmin = std::min(p0[0], p1[0]) - R, xmax = std::max(p0[0], p1[0]) + R;
    const double ymin = std::min(p0[1], p1[1]) - R, ymax = std::max(p0[1], p1[1]) + R;
    const int i0 = cellIndex((xmin - hd.originX) / hd.pitchX, 0, hd.cols);
    const int i1 = cellIndex((xmax - hd.originX) / hd.pitchX + 1, 0, hd.cols);
    const int j0 = cellIndex((ymin - hd.originY) / hd.pitchY, 0, hd.rows);
    const int j1 = cellIndex((ymax - hd.originY) / hd.pitchY + 1, 0, hd.rows);
    double best = -state.large;
    if (state.autoClG00 == 1) {
        // The box sweep: the whole box between the two points' rows, discs' widths beyond them.
        const double ylo = std::min(p0[1], p1[1]), yhi = std::max(p0[1], p1[1]);
        for (int j = j0; j < j1; ++j) {
            const double y = solid.cellY(j);
            int c0 = i0, c1 = i1;
            if (y < ylo || y > yhi) {
                const double F = y < ylo ? ylo - y : y - yhi;
                const double half = std::sqrt(std::max(R * R - F * F, 0.0));
                c0 = cellIndex((std::min(p0[0], p1[0]) - half - hd.originX) / hd.pitchX, 0, hd.cols);
                c1 = cellIndex((std::max(p0[0], p1[0]) + half - hd.originX) / hd.pitchX + 1, 0, hd.cols);
            }
            for (int i = c0; i < c1; ++i)
                best = std::max(best, double(solid.top[static_cast<std::size_t>(solid.index(i, j))]));
        }
        return best;
    }
    // The exact sweep: every cell centre within R of the segment.
    const Frame f = frameOf(p0, p1);
    for (int j = j0; j < j1; ++j) {
        const double y = solid.cellY(j);
        double lo, hi;
        if (!capsuleRow(y, f, R, lo, hi))
            continue;
        const int c0 = cellIndex(std::ceil((lo - hd.originX) / hd.pitchX - 1e-4), i0, i1);
        const int c1 = cellIndex(std::floor((hi - hd.originX) / hd.pitchX + 1e-4) + 1, i0, i1);
        for (int i = c0; i < c1; ++i)
            best = std::max(best, double(solid.top[static_cast<std::size_t>(solid.index(i, j))]));
    }
    return best;
}

int BodyTouchesStock(const Op5Sol3& solid, const float point[3], const ToolBody& body, double tolerance, float* out,
                     const CutState& state)
{
    if (out)
        *out = -100000.0f;
    if (!solid.hasCells() || body.shape < 0)
        return 0;
    const double w = state.workingMm;
    const double R = body.radius, r = body.cornerRadius;
    const double z = point[2];
    const bool reports = out && (body.shape == ToolBody::kFlat || body.shape == ToolBody::kBall ||
                                 body.shape == ToolBody::kCornerRadius);
    if (reports)
        *out = 0;
    int hit = 0;
    forDisc(solid, point[0], point[1], discRadius(body), [&](int i, int j, double rho) {
        const std::size_t at = static_cast<std::size_t>(solid.index(i, j));
        const double T = solid.top[at];
        const double B = solid.bottom[at];
        double value = 0;
        bool touches = false;
        switch (body.shape) {
        case ToolBody::kFlat:
            touches = T - z > tolerance && T > B;
            value = T;
            break;
        case ToolBody::kBall:
            value = T - (z - std::sqrt(std::max(0.0, R * R - rho * rho)));
            touches = T > z - R + std::min(tolerance, 0.0) && T > B && value > tolerance;
            break;
        case ToolBody::kCornerRadius: {
            const double profile = torus(rho, R, r);
            value = T - (z + profile);
            touches = profile < kInf && T > z - r + std::min(tolerance, 0.0) && T > B && value > tolerance + 1e-6;
            break;
        }
        default: {
            const double profile = lowerSurface(body, rho, w);
            touches = profile < kInf && T - (z + profile) > tolerance;
            break;
        }
        }
        if (!touches)
            return false;
        hit = 1;
        if (!reports)
            return true; // the first hit answers
        *out = std::max(*out, static_cast<float>(value));
        return false;
    });
    return hit;
}

} // namespace tavdiravu
