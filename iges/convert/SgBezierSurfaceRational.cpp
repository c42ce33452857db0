// Rational Bezier patches to bicubic polynomial patches: a grid of cells, halved by row or
// column until every cell's Hermite bicubic is within the tolerance.
#include "iges/base/PmBezier.h"
#include "iges/convert/SgBezierSurface.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <new>
#include <vector>

using namespace igespm;

namespace {

constexpr std::size_t kMaxCells = 1 << 18;

struct Cell {
    std::size_t net = 0; // the number of its uorder x worder homogeneous net in the net store
    double cubic[48];
    double eu = 0.0, ew = 0.0;
    bool done = false;
    // Deviation sums along the edges t = 0, t = 1, s = 0 and s = 1. A halved cell keeps its
    // outer edge's sum, and both halves share the sum of the new edge between them: the rational
    // edge and the bicubic's edge (from the corner data on it) are the same curves.
    double edge[4] = {0, 0, 0, 0};
    bool edgeKnown[4] = {false, false, false, false};
};

// The bicubic with the corner positions, tangents and twists of the rational patch. At a
// corner the homogeneous derivatives come straight from the corner's 2 x 2 control points.
void bicubicOf(const double* net, int uo, int wo, double* out)
{
    auto at = [&](int a, int b) { return out + (a * 4 + b) * 3; };
    auto h = [&](int a, int b) { return net + (a * wo + b) * 4; };
    for (int cs = 0; cs <= 1; ++cs)
        for (int ct = 0; ct <= 1; ++ct) {
            const int a0 = cs ? uo - 1 : 0, b0 = ct ? wo - 1 : 0;
            const int a1 = cs ? uo - 2 : 1, b1 = ct ? wo - 2 : 1;
            // Derivatives with respect to s and t (toward the inside, then signed).
            const double fs = (uo - 1) * (cs ? -1.0 : 1.0), ft = (wo - 1) * (ct ? -1.0 : 1.0);
            double A[4], As[4], At[4], Ast[4];
            for (int d = 0; d < 4; ++d) {
                A[d] = h(a0, b0)[d];
                As[d] = fs * (h(a1, b0)[d] - A[d]);
                At[d] = ft * (h(a0, b1)[d] - A[d]);
                Ast[d] = fs * ft * (h(a1, b1)[d] - h(a1, b0)[d] - h(a0, b1)[d] + A[d]);
            }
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
            const int p0 = 3 * cs, q0 = 3 * ct;
            const int p1 = p0 + static_cast<int>(sigma), q1 = q0 + static_cast<int>(tau);
            for (int d = 0; d < 3; ++d) {
                at(p0, q0)[d] = P[d];
                at(p1, q0)[d] = P[d] + sigma * Ps[d] / 3.0;
                at(p0, q1)[d] = P[d] + tau * Pt[d] / 3.0;
            }
            for (int d = 0; d < 3; ++d)
                at(p1, q1)[d] = at(p1, q0)[d] + at(p0, q1)[d] - P[d] + sigma * tau * Pst[d] / 9.0;
        }
}

// Bernstein values of every order at the eleven sample parameters k/10.
struct SampleBasis {
    double value[kMaxOrder + 1][11][kMaxOrder];
    SampleBasis()
    {
        for (int n = 1; n <= kMaxOrder; ++n)
            for (int k = 0; k <= 10; ++k) {
                const double t = k / 10.0;
                for (int i = 0; i < n; ++i) {
                    double binom = 1.0;
                    for (int j = 1; j <= i; ++j)
                        binom = binom * (n - j) / j;
                    value[n][k][i] = binom * std::pow(t, i) * std::pow(1.0 - t, n - 1 - i);
                }
            }
    }
};

const SampleBasis& sampleBasis()
{
    static const SampleBasis basis;
    return basis;
}

// One line of a net: the row a fixed (along t), the column b fixed (along s), or the iso
// line at the middle of the other direction (with the Bernstein values at 1/2 in `half`).
void netLine(const double* net, int nu, int nw, int dim, bool alongT, int index, const double* half, double* out)
{
    const int n = alongT ? nw : nu;
    const int across = alongT ? nu : nw;
    for (int i = 0; i < n; ++i) {
        if (!half) {
            const double* p = alongT ? net + (index * nw + i) * dim : net + (i * nw + index) * dim;
            std::copy(p, p + dim, out + i * dim);
            continue;
        }
        for (int d = 0; d < dim; ++d)
            out[i * dim + d] = 0.0;
        for (int k = 0; k < across; ++k) {
            const double* p = alongT ? net + (k * nw + i) * dim : net + (i * nw + k) * dim;
            for (int d = 0; d < dim; ++d)
                out[i * dim + d] += half[k] * p[d];
        }
    }
}

// Sum of the distances between the rational line and the bicubic line at the parameters k/10
// (k from `first` to `last`).
double lineDeviation(const Cell& c, const double* net, int uo, int wo, bool alongT, int rationalIndex, int cubicIndex,
                     bool middle, int first = 0, int last = 10)
{
    double rational[kMaxOrder * 4], cubic[4 * 3];
    const SampleBasis& basis = sampleBasis();
    // Row k = 5 of the table is the parameter 1/2.
    netLine(net, uo, wo, 4, alongT, rationalIndex, middle ? basis.value[alongT ? uo : wo][5] : nullptr, rational);
    netLine(c.cubic, 4, 4, 3, alongT, cubicIndex, middle ? basis.value[4][5] : nullptr, cubic);
    const int n = alongT ? wo : uo;
    double sum = 0.0;
    for (int k = first; k <= last; ++k) {
        const double* br = basis.value[n][k];
        const double* bc = basis.value[4][k];
        double h[4] = {0, 0, 0, 0}, q[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < 4; ++d)
                h[d] += br[i] * rational[i * 4 + d];
        for (int i = 0; i < 4; ++i)
            for (int d = 0; d < 3; ++d)
                q[d] += bc[i] * cubic[i * 3 + d];
        const double dx = h[0] / h[3] - q[0], dy = h[1] / h[3] - q[1], dz = h[2] / h[3] - q[2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return sum;
}

void errorPair(Cell& c, const double* net, int uo, int wo)
{
    bicubicOf(net, uo, wo, c.cubic);
    // Edge stage: e_u along the lines t = 0 and t = 1, e_w along s = 0 and s = 1.
    // The bicubic passes through the corners, so the end samples of the edges add nothing.
    const bool alongT[4] = {false, false, true, true};
    const int rationalLine[4] = {0, wo - 1, 0, uo - 1};
    const int cubicLine[4] = {0, 3, 0, 3};
    for (int e = 0; e < 4; ++e)
        if (!c.edgeKnown[e]) {
            c.edge[e] = lineDeviation(c, net, uo, wo, alongT[e], rationalLine[e], cubicLine[e], false, 1, 9);
            c.edgeKnown[e] = true;
        }
    double eu = (c.edge[0] + c.edge[1]) / 22.0;
    double ew = (c.edge[2] + c.edge[3]) / 22.0;
    const double tol = SgBezierSurface::kApproximationTolerance;
    if (tol >= eu && tol >= ew) {
        // Middle stage: e_u along s = 1/2 (t running), e_w along t = 1/2 (s running).
        eu = lineDeviation(c, net, uo, wo, true, 0, 0, true) / 11.0;
        ew = lineDeviation(c, net, uo, wo, false, 0, 0, true) / 11.0;
    }
    // A value that is not finite can never be split below the tolerance.
    c.eu = std::isfinite(eu) ? eu : 1e300;
    c.ew = std::isfinite(ew) ? ew : 1e300;
    c.done = true;
}

} // namespace

SgBezierSurface* SgBezierSurface::raitolalBezierToBeizer(int uo, int wo, int nU, int nW, const double* ubreaks,
                                                         const double* wbreaks, const double* nets)
{
    if (uo < 2 || wo < 2 || uo > kMaxOrder || wo > kMaxOrder || nU < 1 || nW < 1)
        return nullptr;
    const std::size_t netSize = static_cast<std::size_t>(uo) * wo * 4;
    // A weight that is not positive has no point; such nets never converge.
    for (std::size_t k = 0; k < netSize * nU * nW; k += 4)
        if (!(nets[k + 3] > 0.0) || !std::isfinite(nets[k + 3]))
            return nullptr;
    try {
        // Cells live in a pool, their nets in chunks that never move; the grid holds indices.
        std::deque<Cell> pool;
        constexpr std::size_t kNetsPerChunk = 256;
        std::vector<std::unique_ptr<double[]>> chunks;
        std::size_t netCount = 0;
        auto netOf = [&](const Cell& cell) {
            return chunks[cell.net / kNetsPerChunk].get() + (cell.net % kNetsPerChunk) * netSize;
        };
        auto newCell = [&](const double* net) {
            if (netCount % kNetsPerChunk == 0)
                chunks.emplace_back(new double[kNetsPerChunk * netSize]);
            pool.emplace_back();
            pool.back().net = netCount++;
            std::copy(net, net + netSize, netOf(pool.back()));
            return static_cast<int>(pool.size()) - 1;
        };
        std::vector<std::vector<int>> grid(nU, std::vector<int>(nW));
        for (int r = 0; r < nU; ++r)
            for (int c = 0; c < nW; ++c)
                grid[r][c] = newCell(nets + (r * nW + c) * netSize);
        std::vector<double> ub(ubreaks, ubreaks + nU + 1), wb(wbreaks, wbreaks + nW + 1);
        const double tol = kApproximationTolerance;
        std::vector<double> first(netSize), second(netSize), rowSum, colSum;
        for (int splits = 0;; ++splits) {
            const int rows = static_cast<int>(grid.size());
            const int cols = static_cast<int>(grid[0].size());
            rowSum.assign(rows, 0.0);
            colSum.assign(cols, 0.0);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    Cell& cell = pool[grid[r][c]];
                    if (!cell.done)
                        errorPair(cell, netOf(cell), uo, wo);
                    rowSum[r] += cell.eu;
                    colSum[c] += cell.ew;
                }
            int bestRow = -1, bestCol = -1;
            double maxU = 0.0, maxW = 0.0;
            for (int r = 0; r < rows; ++r) {
                const double mean = rowSum[r] / cols;
                if (mean > 0.0 && mean > maxU) {
                    maxU = mean;
                    bestRow = r;
                }
            }
            for (int c = 0; c < cols; ++c) {
                const double mean = colSum[c] / rows;
                if (mean > 0.0 && mean > maxW) {
                    maxW = mean;
                    bestCol = c;
                }
            }
            if (tol > maxU && tol > maxW)
                break;
            if (splits >= kMaxSplits)
                return nullptr;
            // Halves a cell in one direction; both halves are measured at once.
            auto halve = [&](int index, int direction) {
                const int keepFirst = direction == 1 ? 0 : 2, keepSecond = keepFirst + 1;
                double* net = netOf(pool[index]);
                pm_bezier_patch__halve(net, uo, wo, 4, direction, first.data(), second.data());
                std::copy(first.begin(), first.end(), net);
                const double outerSecond = pool[index].edge[keepSecond];
                Cell& a = pool[index];
                for (int e = 0; e < 4; ++e)
                    a.edgeKnown[e] = e == keepFirst;
                errorPair(a, net, uo, wo);
                const double shared = a.edge[keepSecond];
                const int added = newCell(second.data());
                Cell& b = pool[added];
                b.edge[keepFirst] = shared;
                b.edge[keepSecond] = outerSecond;
                b.edgeKnown[keepFirst] = b.edgeKnown[keepSecond] = true;
                errorPair(b, netOf(b), uo, wo);
                return added;
            };
            if (maxW >= maxU) {
                for (int r = 0; r < rows; ++r) {
                    const int added = halve(grid[r][bestCol], 1);
                    grid[r].insert(grid[r].begin() + bestCol + 1, added);
                }
                wb.insert(wb.begin() + bestCol + 1, 0.5 * (wb[bestCol] + wb[bestCol + 1]));
            } else {
                std::vector<int> added(cols);
                for (int c = 0; c < cols; ++c)
                    added[c] = halve(grid[bestRow][c], 0);
                grid.insert(grid.begin() + bestRow + 1, std::move(added));
                ub.insert(ub.begin() + bestRow + 1, 0.5 * (ub[bestRow] + ub[bestRow + 1]));
            }
            // The patch counts are 16-bit, and a surface that needs more cells than this is
            // not one a milling job can use.
            if (grid.size() > 32000 || grid[0].size() > 32000 || grid.size() * grid[0].size() > kMaxCells)
                return nullptr;
        }
        const int rows = static_cast<int>(grid.size());
        const int cols = static_cast<int>(grid[0].size());
        std::vector<double> points(static_cast<std::size_t>(rows) * cols * 48);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const Cell& cell = pool[grid[r][c]];
                std::copy(cell.cubic, cell.cubic + 48, points.data() + (r * cols + c) * 48);
            }
        auto* patch = new SgBezierSurface();
        const int type[2] = {0, 0};
        const int navel[2][2] = {{0, 0}, {0, 0}};
        patch->initialize(type, navel, 4, 4, points.data(), rows, cols, ub.data(), wb.data());
        return patch;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
