// Rational Bezier patches to bicubic polynomial patches: a grid of cells, halved by row or
// column until every cell's Hermite bicubic is within the tolerance.
#include "iges/base/PmBezier.h"
#include "iges/convert/SgBezierSurface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using namespace igespm;

namespace {

struct Cell {
    std::vector<double> net; // uorder x worder homogeneous points
    double cubic[48];
    double eu = 0.0, ew = 0.0;
    bool done = false;
};

// The bicubic with the corner positions, tangents and twists of the rational patch.
void bicubicOf(const double* net, int uo, int wo, double* out)
{
    for (int cs = 0; cs <= 1; ++cs)
        for (int ct = 0; ct <= 1; ++ct) {
            double h[4 * 4]; // (0,0), (0,1), (1,0), (1,1) homogeneous derivatives
            pm_bezier_patch__derivatives(net, uo, wo, 4, cs, ct, h, 1, 1);
            const double* A = h;
            const double* At = h + 4;
            const double* As = h + 8;
            const double* Ast = h + 12;
            const double w = A[3];
            double P[3], Ps[3], Pt[3], Pst[3];
            for (int d = 0; d < 3; ++d) {
                P[d] = A[d] / w;
                Ps[d] = (As[d] - P[d] * As[3]) / w;
                Pt[d] = (At[d] - P[d] * At[3]) / w;
            }
            for (int d = 0; d < 3; ++d)
                Pst[d] = (Ast[d] - Pt[d] * As[3] - Ps[d] * At[3] - P[d] * Ast[3]) / w;
            const double sigma = 1.0 - 2.0 * cs, tau = 1.0 - 2.0 * ct;
            const int a0 = 3 * cs, b0 = 3 * ct;
            const int a1 = a0 + static_cast<int>(sigma), b1 = b0 + static_cast<int>(tau);
            auto at = [&](int a, int b) { return out + (a * 4 + b) * 3; };
            for (int d = 0; d < 3; ++d) {
                at(a0, b0)[d] = P[d];
                at(a1, b0)[d] = P[d] + sigma * Ps[d] / 3.0;
                at(a0, b1)[d] = P[d] + tau * Pt[d] / 3.0;
            }
            for (int d = 0; d < 3; ++d)
                at(a1, b1)[d] = at(a1, b0)[d] + at(a0, b1)[d] - P[d] + sigma * tau * Pst[d] / 9.0;
        }
}

double deviation(const Cell& c, int uo, int wo, double s, double t)
{
    double r[3], q[3];
    double h[4];
    pm_bezier_patch__point(c.net.data(), uo, wo, 4, s, t, h);
    for (int d = 0; d < 3; ++d)
        r[d] = h[d] / h[3];
    pm_bezier_patch__point(c.cubic, 4, 4, 3, s, t, q);
    return pm_vector__distance(r, q);
}

void errorPair(Cell& c, int uo, int wo)
{
    bicubicOf(c.net.data(), uo, wo, c.cubic);
    double eu = 0.0, ew = 0.0;
    for (int k = 0; k <= 10; ++k) {
        const double x = k / 10.0;
        eu += deviation(c, uo, wo, x, 0.0) + deviation(c, uo, wo, x, 1.0);
        ew += deviation(c, uo, wo, 0.0, x) + deviation(c, uo, wo, 1.0, x);
    }
    eu /= 22.0;
    ew /= 22.0;
    const double tol = SgBezierSurface::kApproximationTolerance;
    if (tol >= eu && tol >= ew) {
        eu = ew = 0.0;
        for (int k = 0; k <= 10; ++k) {
            const double x = k / 10.0;
            eu += deviation(c, uo, wo, 0.5, x);
            ew += deviation(c, uo, wo, x, 0.5);
        }
        eu /= 11.0;
        ew /= 11.0;
    }
    // A value that is not finite can never be split below the tolerance.
    c.eu = std::isfinite(eu) ? eu : 1e300;
    c.ew = std::isfinite(ew) ? ew : 1e300;
    c.done = true;
}

} // namespace

SgBezierSurface* SgBezierSurface::raitolalBezierToBeizer(int uo, int wo, int nU, int nW,
                                                         const double* ubreaks,
                                                         const double* wbreaks,
                                                         const double* nets)
{
    if (uo < 2 || wo < 2 || uo > kMaxOrder || wo > kMaxOrder || nU < 1 || nW < 1)
        return nullptr;
    const std::size_t netSize = static_cast<std::size_t>(uo) * wo * 4;
    // A weight that is not positive has no point; such nets never converge.
    for (std::size_t k = 0; k < netSize * nU * nW; k += 4)
        if (!(nets[k + 3] > 0.0) || !std::isfinite(nets[k + 3]))
            return nullptr;
    try {
        std::vector<std::vector<Cell>> grid(nU, std::vector<Cell>(nW));
        for (int r = 0; r < nU; ++r)
            for (int c = 0; c < nW; ++c)
                grid[r][c].net.assign(nets + (r * nW + c) * netSize,
                                      nets + (r * nW + c + 1) * netSize);
        std::vector<double> ub(ubreaks, ubreaks + nU + 1), wb(wbreaks, wbreaks + nW + 1);
        const double tol = kApproximationTolerance;
        for (int splits = 0;; ++splits) {
            const int rows = static_cast<int>(grid.size());
            const int cols = static_cast<int>(grid[0].size());
            for (auto& row : grid)
                for (auto& cell : row)
                    if (!cell.done)
                        errorPair(cell, uo, wo);
            int bestRow = -1, bestCol = -1;
            double maxU = 0.0, maxW = 0.0;
            for (int r = 0; r < rows; ++r) {
                double mean = 0.0;
                for (int c = 0; c < cols; ++c)
                    mean += grid[r][c].eu;
                mean /= cols;
                if (mean > 0.0 && mean > maxU) {
                    maxU = mean;
                    bestRow = r;
                }
            }
            for (int c = 0; c < cols; ++c) {
                double mean = 0.0;
                for (int r = 0; r < rows; ++r)
                    mean += grid[r][c].ew;
                mean /= rows;
                if (mean > 0.0 && mean > maxW) {
                    maxW = mean;
                    bestCol = c;
                }
            }
            if (tol > maxU && tol > maxW)
                break;
            if (splits >= kMaxSplits)
                return nullptr;
            std::vector<double> first(netSize), second(netSize);
            if (maxW >= maxU) {
                for (int r = 0; r < rows; ++r) {
                    Cell& cell = grid[r][bestCol];
                    pm_bezier_patch__halve(cell.net.data(), uo, wo, 4, 1, first.data(),
                                           second.data());
                    Cell next;
                    next.net = second;
                    cell.net = first;
                    cell.done = false;
                    grid[r].insert(grid[r].begin() + bestCol + 1, std::move(next));
                }
                wb.insert(wb.begin() + bestCol + 1, 0.5 * (wb[bestCol] + wb[bestCol + 1]));
            } else {
                std::vector<Cell> added(cols);
                for (int c = 0; c < cols; ++c) {
                    Cell& cell = grid[bestRow][c];
                    pm_bezier_patch__halve(cell.net.data(), uo, wo, 4, 0, first.data(),
                                           second.data());
                    added[c].net = second;
                    cell.net = first;
                    cell.done = false;
                }
                grid.insert(grid.begin() + bestRow + 1, std::move(added));
                ub.insert(ub.begin() + bestRow + 1, 0.5 * (ub[bestRow] + ub[bestRow + 1]));
            }
            if (grid.size() > 32000 || grid[0].size() > 32000)
                return nullptr; // the patch counts are 16-bit
        }
        const int rows = static_cast<int>(grid.size());
        const int cols = static_cast<int>(grid[0].size());
        std::vector<double> points(static_cast<std::size_t>(rows) * cols * 48);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                std::copy(grid[r][c].cubic, grid[r][c].cubic + 48,
                          points.data() + (r * cols + c) * 48);
        auto* patch = new SgBezierSurface();
        const int type[2] = {0, 0};
        const int navel[2][2] = {{0, 0}, {0, 0}};
        patch->initialize(type, navel, 4, 4, points.data(), rows, cols, ub.data(), wb.data());
        return patch;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
