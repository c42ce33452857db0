// Cutting with a horizontal tool axis. The stock stays a height grid, so every cell on the
// body's side of the tool tip is lowered to the lowest point of the body's cross-section in the
// cell's grid line. Plane 1 (the body towards +X) is written out; the others are the same work
// in a mirrored or transposed view of the grid.

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/CutGeometry.h"
#include "diravu/lib/CutMove.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavdiravu::sidecut {
namespace {

using cutgeometry::cellIndex;

// The grid seen as plane 1 sees it: positions along the tool axis, lines across it, the body
// towards increasing positions.
struct View {
    Op5Sol3& solid;
    int plane;
    int positions, lines;
    double originAlong, pitchAlong, originAcross, pitchAcross;
    double sum = 0;

    View(Op5Sol3& s, int p) : solid(s), plane(p)
    {
        const auto& hd = s.header;
        const bool alongX = p == 1 || p == 2;
        positions = alongX ? hd.cols : hd.rows;
        lines = alongX ? hd.rows : hd.cols;
        pitchAlong = alongX ? hd.pitchX : hd.pitchY;
        pitchAcross = alongX ? hd.pitchY : hd.pitchX;
        const double o = alongX ? hd.originX : hd.originY;
        originAlong = mirrored() ? -o - (positions - 1) * pitchAlong : o;
        originAcross = alongX ? hd.originY : hd.originX;
    }
    [[nodiscard]] bool mirrored() const { return plane == 2 || plane == 4; }
    // (along, across, z) of a point.
    void toView(const float p[3], double out[3]) const
    {
        const bool alongX = plane == 1 || plane == 2;
        const double a = alongX ? p[0] : p[1];
        out[0] = mirrored() ? -a : a;
        out[1] = alongX ? p[1] : p[0];
        out[2] = p[2];
    }
    [[nodiscard]] std::size_t at(int position, int line) const
    {
        const int pos = mirrored() ? positions - 1 - position : position;
        const bool alongX = plane == 1 || plane == 2;
        return static_cast<std::size_t>(alongX ? solid.index(pos, line) : solid.index(line, pos));
    }
    // The common lowering rule.
    void lower(int position, int line, double z, double tolerance, int passCode, bool count)
    {
        const std::size_t k = at(position, line);
        const double T = solid.top[k];
        if (!(T - z > tolerance))
            return;
        solid.top[k] = static_cast<float>(z);
        solid.code[k] = static_cast<std::uint8_t>((solid.code[k] & 0xf0) | (passCode & 0xff));
        if (count)
            sum += T - z;
    }
    [[nodiscard]] int nearest(double along) const
    {
        return cellIndex(std::floor((along - originAlong) / pitchAlong + 0.5), -1, positions + 1);
    }
    [[nodiscard]] double lineCoordinate(int line) const { return originAcross + line * pitchAcross; }
};

} // namespace

void sweep(int first, int end, Op5Sol3& solid, const float pa[3], const float pb[3], const ToolBody& body, int passCode,
           double cutTolerance, const CutState& state)
{
    View v(solid, state.plane);
    double A[3], B[3];
    v.toView(pa, A);
    v.toView(pb, B);
    if (B[1] < A[1])
        std::swap(A, B);
    const double R = body.radius;
    double uy = B[1] - A[1], uz = B[2] - A[2];
    const double n2 = uy * uy + uz * uz;
    if (n2 >= state.smallMm) {
        const double n = std::sqrt(n2);
        uy /= n;
        uz /= n;
    }
    first = std::max(first, 0);
    end = std::min(end, v.lines);
    for (int line = first; line < end; ++line) {
        const double y = v.lineCoordinate(line);
        double tip;
        if (std::fabs(uy) < state.workingMm)
            tip = std::max(A[0], B[0]);
        else if (y <= A[1])
            tip = A[0];
        else if (y > B[1])
            tip = B[0];
        else
            tip = A[0] + (B[0] - A[0]) * (y - A[1]) / (B[1] - A[1]);
        double Z = state.large;
        if (y >= A[1] - R && y < A[1] + R * uz)
            Z = A[2] - std::sqrt(std::max(0.0, R * R - (y - A[1]) * (y - A[1])));
        else if (y >= A[1] + R * uz && y <= B[1] + R * uz && std::fabs(uy) >= state.workingMm)
            Z = A[2] + (y - A[1]) * uz / uy - R / uy;
        else if (y > B[1] + R * uz && y <= B[1] + R)
            Z = B[2] - std::sqrt(std::max(0.0, R * R - (y - B[1]) * (y - B[1])));
        if (!(Z < state.large))
            continue;
        const int start = cellIndex(std::ceil((tip - v.originAlong) / v.pitchAlong - 0.001), 0, v.positions);
        for (int p = start; p < v.positions; ++p)
            v.lower(p, line, Z, cutTolerance, passCode, /*count=*/false);
    }
}

int flat(int first, int end, Op5Sol3& solid, const float pa[3], const float pb[3], const ToolBody& body, int passCode,
         double cutTolerance, double& volume, double& length, const CutState& state)
{
    View v(solid, state.plane);
    double A[3], B[3];
    v.toView(pa, A); // the lower end
    v.toView(pb, B);
    const double* P = A[1] <= B[1] ? A : B;
    const double* Q = A[1] <= B[1] ? B : A;
    length = std::hypot(double(pb[0]) - pa[0], double(pb[1]) - pa[1]);
    volume = 0;
    const double R = body.radius;
    const double w = state.workingMm;
    first = std::max(first, 0);
    end = std::min(end, v.lines);
    if (std::fabs(Q[0] - P[0]) < w) {
        sweep(first, end, solid, pa, pb, body, passCode, cutTolerance, state);
        return 0;
    }
    if (std::fabs(Q[1] - P[1]) < w) {
        // Along the axis only: a column is met from the moment the tip passes it, at the lowest
        // tip height reached by then.
        const int ca = v.nearest(A[0]);
        const int cb = std::fabs(A[0] - B[0]) < w ? ca : v.nearest(B[0]);
        const int lo = std::min(ca, cb), hi = std::max(ca, cb);
        for (int line = first; line < end; ++line) {
            const double dy = v.lineCoordinate(line) - A[1];
            if (dy * dy >= R * R)
                continue;
            const double half = std::sqrt(R * R - dy * dy);
            for (int p = std::max(lo, 0); p < v.positions; ++p) {
                double h = A[2];
                if (p < hi && ca > cb)
                    h = B[2] + (A[2] - B[2]) * (p - cb) / double(ca - cb);
                const double Z = h - half;
                if (solid.top[v.at(p, line)] > A[2] - R)
                    v.lower(p, line, Z, cutTolerance, passCode, /*count=*/true);
            }
        }
        volume = v.sum * solid.header.pitchX * solid.header.pitchY;
        return 0;
    }
    // Along and across: per line, the running lowest point of the cross-section while the tip
    // passes the line.
    const double slope = (Q[0] - P[0]) / (Q[1] - P[1]);
    const int sweptLo = std::max(0, v.nearest(std::min(P[0], Q[0])));
    const int sweptHi = std::min(v.positions - 1, v.nearest(std::max(P[0], Q[0])));
    for (int line = first; line < end; ++line) {
        const double y = v.lineCoordinate(line);
        const double x = P[0] + (y - P[1]) * slope;
        const double spread = R * std::fabs(slope);
        const int s0 = std::max(sweptLo, v.nearest(x - spread));
        const int s1 = std::min(sweptHi, v.nearest(x + spread));
        double lowest = state.large;
        for (int p = s0; p <= s1; ++p) {
            const double along = v.originAlong + p * v.pitchAlong;
            const double t = (along - P[0]) / (Q[0] - P[0]);
            const double tipY = P[1] + t * (Q[1] - P[1]);
            const double tipZ = P[2] + t * (Q[2] - P[2]);
            const double d = std::fabs(y - tipY);
            if (d < R)
                lowest = std::min(lowest, tipZ - std::sqrt(R * R - d * d));
            if (lowest < state.large)
                v.lower(p, line, lowest, cutTolerance, passCode, /*count=*/true);
        }
        if (lowest < state.large)
            for (int p = std::max(s1 + 1, 0); p < v.positions; ++p)
                v.lower(p, line, lowest, cutTolerance, passCode, /*count=*/true);
    }
    volume = v.sum * solid.header.pitchX * solid.header.pitchY;
    return 0;
}

int corner(Op5Sol3& solid, const float pa[3], const float pb[3], const ToolBody& body, int passCode,
           double cutTolerance, double& volume, double& length, const CutState& state)
{
    View v(solid, state.plane);
    double A[3], B[3];
    v.toView(pa, A);
    v.toView(pb, B);
    const double R = body.radius, r = body.cornerRadius;
    volume = 0;
    const double dAlong = B[0] - A[0], dAcross = B[1] - A[1];
    length = std::fabs(dAlong) + std::fabs(dAcross);
    // A stamp of zero columns, or one far larger than any grid, cuts nothing.
    const double columns = r / v.pitchAlong + 0.5, rows = 2 * R / v.pitchAcross + 0.5;
    if (!(columns >= 1 && rows >= 1 && columns * rows < 1e8))
        return 0;
    const int nA = static_cast<int>(columns);
    const int nC = static_cast<int>(rows);
    std::vector<double> stamp(static_cast<std::size_t>(nA) * nC, state.large);
    for (int a = 0; a < nA; ++a) {
        const double off = (a - (nA - 1)) * v.pitchAlong;
        const double rho = r * r < off * off ? 0 : std::sqrt(r * r - off * off) + R - r;
        for (int c = 0; c < nC; ++c) {
            const double oc = (c - (nC - 1) * 0.5) * v.pitchAcross;
            if (std::fabs(oc) <= rho)
                stamp[static_cast<std::size_t>(a) * nC + c] = -std::sqrt(rho * rho - oc * oc);
        }
    }
    const double steps =
        std::fabs(dAlong) > std::fabs(dAcross) ? std::fabs(dAlong) / v.pitchAlong : std::fabs(dAcross) / v.pitchAcross;
    if (!(steps < 1e7))
        return 0;
    const int n = std::max(static_cast<int>(steps), 1);
    for (int k = 0; k <= n; ++k) {
        const double x = A[0] + dAlong * k / n, y = A[1] + dAcross * k / n, z = A[2] + (B[2] - A[2]) * k / n;
        const int lastPos = v.nearest(x);
        const int midLine = cellIndex(std::floor((y - v.originAcross) / v.pitchAcross + 0.5), -nC, v.lines + nC);
        for (int a = 0; a < nA; ++a) {
            const int p = lastPos - (nA - 1) + a;
            if (p < 0 || p >= v.positions)
                continue;
            for (int c = 0; c < nC; ++c) {
                const int line = midLine + c - (nC - 1) / 2;
                const double s = stamp[static_cast<std::size_t>(a) * nC + c];
                if (line < 0 || line >= v.lines || !(s < state.large))
                    continue;
                v.lower(p, line, z + s, cutTolerance, passCode, /*count=*/true);
            }
        }
    }
    volume = v.sum * solid.header.pitchX * solid.header.pitchY;
    return 0;
}

} // namespace tavdiravu::sidecut
