// Rasterising triangle tables back into grid solids, and the merge of a cut body into the
// multi-segment stock.
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol3.h"
#include "core/sim/Op5Sol5N.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// In cell units, since RasteriseTriangle gets x and y already divided by the pitch. It also serves
// as the slope limit below which the two shorter edges count as parallel to the rows.
constexpr double kEdgeTolerance = 0.001;
constexpr double kSlopeTolerance = 0.0001;

double xyLength(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

} // namespace

// Scan conversion by grid row: after sorting by y, the long edge 0-2 gives one end of the span on
// each row, and edge 0-1 or 1-2 the other. Heights are interpolated along the edges, then across
// the span.
void RasteriseTriangle(const Op5RasterTriangle& tri, double normalZ, int code, Op5Sol3& solid)
{
    double x[3] = {tri.x[0], tri.x[1], tri.x[2]};
    double y[3] = {tri.y[0], tri.y[1], tri.y[2]};
    double z[3] = {tri.z[0], tri.z[1], tri.z[2]};
    auto swapIf = [&](int a, int b) {
        if (y[a] > y[b]) {
            std::swap(x[a], x[b]);
            std::swap(y[a], y[b]);
            std::swap(z[a], z[b]);
        }
    };
    swapIf(0, 1);
    swapIf(0, 2);
    swapIf(1, 2);
    const double zmin = std::min({z[0], z[1], z[2]});
    const double zmax = std::max({z[0], z[1], z[2]});
    const int cols = solid.header.cols;
    const int rows = solid.header.rows;
    // Op5Sol3 indexes its cells without a range check, so these limits keep every write inside the
    // grid. Each row narrows the columns further.
    const int xlo = std::max(int(std::min({x[0], x[1], x[2]})), 0);
    const int xhi = std::min(int(std::max({x[0], x[1], x[2]})), cols - 1);
    if (xlo >= cols || xhi < 0)
        return;
    const int ylo = std::max(int(std::ceil(y[0] - kEdgeTolerance)), 0);
    const int yhi = std::min(int(y[2] + kEdgeTolerance), rows - 1);
    if (yhi < ylo)
        return;
    const double l02 = xyLength(x[0], y[0], x[2], y[2]);
    const double l01 = xyLength(x[0], y[0], x[1], y[1]);
    const double l12 = xyLength(x[1], y[1], x[2], y[2]);
    if (l02 < kEdgeTolerance || l01 < kEdgeTolerance || l12 < kEdgeTolerance)
        return;
    // Rise in y per unit of edge length. Vertices 0 and 2 hold the lowest and highest y, so a flat
    // long edge means a sliver along a row, and the division by slope02 must not happen.
    const double slope02 = (y[2] - y[0]) / l02;
    if (slope02 < kSlopeTolerance)
        return;
    const double slope01 = (y[1] - y[0]) / l01;
    const double slope12 = (y[2] - y[1]) / l12;
    const bool upper = normalZ > 0.0;

    for (int j = ylo; j <= yhi; ++j) {
        // Distance along the edge, not a 0..1 fraction. For (0,0,0), (4,0,0), (0,4,4) on row 1, t
        // = 1 gives xa = 0, za = 1, and the edge 1-2 gives xb = 3, zb = 1, so columns 0 to 3 get
        // height 1.
        const double t = (j - y[0]) / slope02;
        double xa = x[0] + t * (x[2] - x[0]) / l02;
        double za = z[0] + t * (z[2] - z[0]) / l02;
        double xb, zb;
        if (j < y[1]) {
            if (std::fabs(slope01) <= kEdgeTolerance) {
                xb = x[1];
                zb = z[1];
            } else {
                const double s = (j - y[0]) / slope01;
                xb = x[0] + s * (x[1] - x[0]) / l01;
                zb = z[0] + s * (z[1] - z[0]) / l01;
            }
        } else {
            if (std::fabs(slope12) <= kEdgeTolerance) {
                xb = x[1];
                zb = z[1];
            } else {
                const double s = (y[2] - j) / slope12;
                xb = x[2] + s * (x[1] - x[2]) / l12;
                zb = z[2] + s * (z[1] - z[2]) / l12;
            }
        }
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(za, zb);
        }
        // The tolerance takes in cells lying on an edge despite rounding, so neighbouring
        // triangles both reach the cells on their common edge.
        const int ia = std::max(int(std::ceil(xa - kEdgeTolerance)), xlo);
        const int ib = std::min(int(xb + kEdgeTolerance), xhi);
        const bool spread = xb - xa > kEdgeTolerance;
        for (int i = ia; i <= ib; ++i) {
            double h = spread ? za + (i - xa) * (zb - za) / (xb - xa) : (upper ? std::max(za, zb) : std::min(za, zb));
            // A cell taken in by the tolerance can lie just outside the span, where interpolation
            // would overshoot the vertex heights.
            h = std::clamp(h, zmin, zmax);
            if (upper)
                solid.AddUpper(i, j, float(h), code);
            else
                solid.AddLower(i, j, float(h), code);
        }
    }
}

namespace {

void rasteriseOne(const Op5Triangle& t, Op5Sol3& solid, double pitch)
{
    Op5RasterTriangle r;
    for (int k = 0; k < 3; ++k) {
        // Column i samples x = originX + i * pitch, so the pitch passed in must agree with the one
        // the solid was laid out with.
        r.x[k] = (double(t.p[k].x) - double(solid.header.originX)) / pitch;
        r.y[k] = (double(t.p[k].y) - double(solid.header.originY)) / pitch;
        r.z[k] = t.p[k].z;
    }
    RasteriseTriangle(r, t.normal.z, t.code, solid);
}

} // namespace

int Op5Pol::Rasterise(Op5Sol3& solid, double pitch) const
{
    for (int i = 0; i < count; ++i)
        rasteriseOne(at(i), solid, pitch);
    return 1;
}

int Op5Pol::MakeSolid(Op5Sol3& solid, double pitch) const
{
    double box[6];
    if (!GetBox(box))
        return 0;
    // Rounds to the nearest cell count: a box from 0 to 10 at pitch 1 gives 12 columns and origin
    // -1, so the box runs from column 1 to column 11. The sizes must be set before AllocCells,
    // which reads them.
    solid.header.cols = int((2 * pitch + box[3] - box[0]) / pitch + 0.5);
    solid.header.rows = int((2 * pitch + box[4] - box[1]) / pitch + 0.5);
    solid.header.originX = float(box[0] - pitch);
    solid.header.originY = float(box[1] - pitch);
    solid.header.pitchX = solid.header.pitchY = float(pitch);
    solid.header.minZ = float(box[2]);
    solid.header.maxZ = float(box[5]);
    if (!solid.AllocCells(true))
        return 0;
    return Rasterise(solid, pitch);
}

int Op5Pol::MergeInto(Op5Sol5N& solid, double pitch, double widen) const
{
    constexpr double kWallNormal = 0.0001;
    constexpr int kBarTriangles = 1000000;
    solid.AllocTempSolid();
    const int n = count;
    const int tick = n / 50;
    const bool bar = n >= kBarTriangles;
    if (bar)
        std::printf("|----+----|----+----|----+----|----+----|----+----|\n");
    for (int i = 0; i < n; ++i) {
        const Op5Triangle& t = at(i);
        // Walls cover next to no area in plan, and a normal z of 0 would be taken as lower
        // surface.
        if (std::fabs(t.normal.z) >= kWallNormal)
            rasteriseOne(t, solid, pitch);
        if (bar && tick > 0 && i % tick == tick - 1)
            std::printf("*");
    }
    if (bar)
        std::printf("\n");
    // A fatten outside 0..1 counts as 0, so widen then has no effect.
    const double f = (fatten >= 0.0f && fatten <= 1.0f) ? double(fatten) : 0.0;
    solid.CheckTempSolid(f * widen);
    solid.MergeTempSolid();
    solid.ReleaseTempSolid();
    return 0;
}
