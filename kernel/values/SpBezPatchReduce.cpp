// Reduction of a patch grid to few bicubic (or linear-by-cubic, bilinear) patches built from
// Hermite data at the corners of an adaptively split parameter square.
#include "kernel/values/SpBezPatch.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmPatchPick.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Samples along each edge or middle line of a cell.
constexpr int kSamples = 11;

// Point, Pu, Pw and Puw of the surface at a corner.
struct Corner {
    // Derivatives are by the global parameters, so each needs the cell's width as a factor before
    // it can serve as a control point offset.
    double p[3], pu[3], pw[3], puw[3];
};

} // namespace

namespace {

Corner cornerOf(const SpBezPatch& g, double u, double w)
{
    double d[12];
    g.getDifferentialVectors(u, w, d, 1, 1);
    Corner c;
    // With orders 1 and 1 the evaluator delivers point, Pw, Pu, Puw, w running fastest, hence pw
    // is filled before pu. On a knot the values come from the span that ends there.
    std::copy(d, d + 3, c.p);
    std::copy(d + 3, d + 6, c.pw);
    std::copy(d + 6, d + 9, c.pu);
    std::copy(d + 9, d + 12, c.puw);
    return c;
}

} // namespace

// Turns Hermite data at the four corners into a 4 by 4 Bezier net. The row rect[0] holds the lower
// u and w of the cell and rect[1] the upper ones.
void SpBezPatch::convert_to_a_bi_cubic_patch(const double (*rect)[2], double (*out)[4][3]) const
{
    const double hu = rect[1][0] - rect[0][0], hw = rect[1][1] - rect[0][1];
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const Corner c = cornerOf(*this, rect[a][0], rect[b][1]);
            // Inner control points lie inwards of their corner, so the offset changes sign at the
            // upper ends: a = 0 fills rows 0 and 1, a = 1 fills rows 3 and 2.
            const double su = a == 0 ? 1.0 : -1.0, sw = b == 0 ? 1.0 : -1.0;
            const int i = 3 * a, j = 3 * b, ii = a + 1, jj = b + 1;
            for (int k = 0; k < 3; ++k) {
                out[i][j][k] = c.p[k];
                // A cubic leaves its end point with three times the first control leg, so the leg
                // is a third of width times derivative. For a cell from 0 to 0.5 and Pu = 6, the
                // neighbour lies 0.5 / 3 * 6 = 1 away from the corner.
                out[ii][j][k] = c.p[k] + su * hu / 3.0 * c.pu[k];
                out[i][jj][k] = c.p[k] + sw * hw / 3.0 * c.pw[k];
                // Completes the parallelogram of corner and two edge neighbours, then adds the
                // twist share, one third from each direction. It reads the two neighbours, so they
                // have to be set first.
                out[ii][jj][k] = out[ii][j][k] + out[i][jj][k] - c.p[k] + su * sw * hu * hw / 9.0 * c.puw[k];
            }
        }
    }
}

// Cubic along u and straight along w: only Pu shapes the net, and the w rows join the corners
// directly.
void SpBezPatch::convert_to_a_4x2_patch(const double (*rect)[2], double (*out)[2][3]) const
{
    const double hu = rect[1][0] - rect[0][0];
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const Corner c = cornerOf(*this, rect[a][0], rect[b][1]);
            const double su = a == 0 ? 1.0 : -1.0;
            for (int k = 0; k < 3; ++k) {
                out[3 * a][b][k] = c.p[k];
                out[a + 1][b][k] = c.p[k] + su * hu / 3.0 * c.pu[k];
            }
        }
    }
}

// The mirror case, straight along u and cubic along w, so only Pw is used.
void SpBezPatch::convert_to_a_2x4_patch(const double (*rect)[2], double (*out)[4][3]) const
{
    const double hw = rect[1][1] - rect[0][1];
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const Corner c = cornerOf(*this, rect[a][0], rect[b][1]);
            const double sw = b == 0 ? 1.0 : -1.0;
            for (int k = 0; k < 3; ++k) {
                out[a][3 * b][k] = c.p[k];
                out[a][b + 1][k] = c.p[k] + sw * hw / 3.0 * c.pw[k];
            }
        }
    }
}

void SpBezPatch::convert_to_a_2x2_patch(const double (*rect)[2], double (*out)[2][3]) const
{
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const Corner c = cornerOf(*this, rect[a][0], rect[b][1]);
            std::copy(c.p, c.p + 3, out[a][b]);
        }
    }
}

namespace {

// The patch of the rectangle in the orders asked for, as cu rows of cw points.
void buildPatch(const SpBezPatch& g, int cu, int cw, const double (*rect)[2], double* out)
{
    // Any order other than 4 is treated as 2. The flat array needs 3 * cu * cw doubles and is
    // viewed as rows of cw points, the same order the grid stores.
    if (cu == 4 && cw == 4) {
        g.convert_to_a_bi_cubic_patch(rect, reinterpret_cast<double(*)[4][3]>(out));
    } else if (cu == 4) {
        g.convert_to_a_4x2_patch(rect, reinterpret_cast<double(*)[2][3]>(out));
    } else if (cw == 4) {
        g.convert_to_a_2x4_patch(rect, reinterpret_cast<double(*)[4][3]>(out));
    } else {
        g.convert_to_a_2x2_patch(rect, reinterpret_cast<double(*)[2][3]>(out));
    }
}

// Deviations of the patch from the surface over the cell: along the edges (directly, or by
// projection when `project`), then, when those pass, along the middle lines by projection.
void cellError(const SpBezPatch& g, const double* patch, int cu, int cw, const double (*rect)[2], double tol,
               bool project, double* eu, double* ew)
{
    const double u0 = rect[0][0], w0 = rect[0][1];
    const double hu = rect[1][0] - u0, hw = rect[1][1] - w0;
    const double projectTol = 0.1 * tol;
    auto deviation = [&](double lu, double lw, bool byProjection) {
        double s[3], q[3];
        g.getPointVector(u0 + lu * hu, w0 + lw * hw, s);
        if (byProjection) {
            // Projection starts at the equal local parameter and measures distance to the patch as
            // a shape. A patch that fits but runs at another speed is then not counted as
            // deviating, which the direct comparison would do.
            const double start[2] = {lu, lw};
            double uw[2];
            return pm_bezier_patch__project_point(patch, cu, cw, start, s, projectTol, uw, q);
        }
        pm_bezier_patch__point(patch, cu, cw, lu, lw, q);
        return pm_vector__distance(s, q);
    };
    *eu = *ew = 0.0;
    // The edge pass sums samples on the u edges into a, the middle pass those on the middle
    // line u = 0.5 into b.
    auto pass = [&](const double* lines, bool byProjection, bool swapSums) {
        double a = 0.0, b = 0.0, m = 0.0;
        for (int e = 0; e < 2; ++e) {
            for (int j = 0; j < kSamples; ++j) {
                const double s = static_cast<double>(j) / (kSamples - 1);
                const double along = deviation(lines[e], s, byProjection);  // u fixed: sums to A
                const double across = deviation(s, lines[e], byProjection); // w fixed: sums to B
                a += swapSums ? across : along;
                b += swapSums ? along : across;
                // The largest single deviation decides whether the cell passes; the sums only
                // decide which direction takes the blame.
                m = std::max({m, along, across});
            }
            if (lines[0] == lines[1])
                break; // the middle line is one line
        }
        if (tol < m) {
            // Just one of eu and ew receives the deviation. In the edge pass a belongs to the
            // edges of fixed u and b to those of fixed w. With a = 0.1 and b = 0.3 the misfit
            // grows while moving along u, so eu is set.
            if (a <= b) {
                *eu = m;
            } else {
                *ew = m;
            }
            return true;
        }
        return false;
    };
    const double edges[2] = {0.0, 1.0}, middle[2] = {0.5, 0.5};
    // The dearer middle test runs only for cells whose edges pass. Afterwards either both errors
    // are 0 or exactly one of them is above tol.
    if (pass(edges, project, false))
        return;
    (void)pass(middle, true, true);
}

} // namespace

// Edges are compared at equal parameters here, so neighbouring cells also have to keep the
// surface's parametrization along their borders.
void SpBezPatch::convert_to_a_patch_and_calc_error(int cu, int cw, const double (*rect)[2], double tol, double* out,
                                                   double* eu, double* ew) const
{
    buildPatch(*this, cu, cw, rect, out);
    cellError(*this, out, cu, cw, rect, tol, /*project=*/false, eu, ew);
}

// Always 4 by 4, so out needs 48 doubles, and the edges are judged by projection too.
void SpBezPatch::convert_to_a_bi_cubic_patch_and_calc_error(const double (*rect)[2], double tol, double* out,
                                                            double* eu, double* ew) const
{
    buildPatch(*this, 4, 4, rect, out);
    cellError(*this, out, 4, 4, rect, tol, /*project=*/true, eu, ew);
}

int SpBezPatch::reducePatch(double tol, int, int, double minSpan, double* error)
{
    // Written as a negation so that a NaN tolerance is refused along with zero and negative ones.
    if (!(tol > 0.0) || !std::isfinite(tol) || numberOfPoint() < 1)
        return -1;
    // A direction that is at most linear stays linear; all others become cubic. Orders 2 and 5
    // give 2 by 4 cells of 24 doubles.
    const int cu = nu < 3 ? 2 : 4, cw = nw < 3 ? 2 : 4;
    const int size = 3 * cu * cw;
    struct Cell {
        std::vector<double> points;
        double eu = 0.0, ew = 0.0;
        bool computed = false;
    };
    // The split starts from the whole unit square, not from the present knots. The boundary lists
    // always have one entry more than cells has rows or columns.
    std::vector<double> ub{0.0, 1.0}, wb{0.0, 1.0};
    // cells[t][v]: row t along u, column v along w.
    std::vector<std::vector<Cell>> cells;
    double ru = 0.0, rw = 0.0;
    try {
        cells.assign(1, std::vector<Cell>(1));
        // Each round fits the cells not yet computed, then stops or halves one row or column. The
        // patch counts of the old grid limit the splits, so the loop ends.
        for (;;) {
            const int pu = static_cast<int>(ub.size()) - 1, pw = static_cast<int>(wb.size()) - 1;
            for (int t = 0; t < pu; ++t) {
                for (int v = 0; v < pw; ++v) {
                    Cell& c = cells[t][v];
                    if (c.computed)
                        continue;
                    c.computed = true;
                    c.points.assign(size, 0.0);
                    const double rect[2][2] = {{ub[t], wb[v]}, {ub[t + 1], wb[v + 1]}};
                    convert_to_a_patch_and_calc_error(cu, cw, rect, tol, c.points.data(), &c.eu, &c.ew);
                }
            }
            int row = 0, column = 0;
            ru = rw = 0.0;
            for (int t = 0; t < pu; ++t) {
                double mean = 0.0;
                for (int v = 0; v < pw; ++v)
                    mean += cells[t][v].eu;
                // Rows and columns are rated by their mean error, since a split cuts through all
                // their cells. Four cells with 0.02, 0, 0 and 0 rate 0.005, which passes a tol of
                // 0.01.
                mean /= pw;
                if (mean > ru) {
                    ru = mean;
                    row = t;
                }
            }
            for (int v = 0; v < pw; ++v) {
                double mean = 0.0;
                for (int t = 0; t < pu; ++t)
                    mean += cells[t][v].ew;
                mean /= pu;
                if (mean > rw) {
                    rw = mean;
                    column = v;
                }
            }
            if (tol > ru && tol > rw)
                break;
            if (ru > rw) {
                // Halving would leave pieces shorter than minSpan. With minSpan 0.1 a row 0.25
                // wide is split, but its halves of 0.125 are not. Stopping here is no failure: the
                // cells reached so far are still installed.
                if (2.0 * minSpan > ub[row + 1] - ub[row])
                    break;
                // A result with more patches than the old grid would be no reduction. Nothing has
                // been written to this object yet, so it stays as it was.
                if (pu >= npu)
                    return -1;
                // The copy only keeps the row count in step with the boundaries. Its fits belong
                // to the old width, so both halves are marked for computing again.
                cells.insert(cells.begin() + row + 1, cells[row]);
                for (int r = row; r <= row + 1; ++r) {
                    for (Cell& c : cells[r])
                        c.computed = false;
                }
                ub.insert(ub.begin() + row + 1, (ub[row] + ub[row + 1]) / 2.0);
            } else {
                if (2.0 * minSpan > wb[column + 1] - wb[column])
                    break;
                if (pw >= npw)
                    return -1;
                // Every row gets the new column, which keeps the cells a full rectangle.
                for (auto& r : cells) {
                    r.insert(r.begin() + column + 1, r[column]);
                    r[column].computed = false;
                    r[column + 1].computed = false;
                }
                wb.insert(wb.begin() + column + 1, (wb[column] + wb[column + 1]) / 2.0);
            }
        }
        const int pu = static_cast<int>(ub.size()) - 1, pw = static_cast<int>(wb.size()) - 1;
        std::vector<double> pts;
        pts.reserve(static_cast<size_t>(pu) * pw * size);
        for (int t = 0; t < pu; ++t) {
            for (int v = 0; v < pw; ++v)
                pts.insert(pts.end(), cells[t][v].points.begin(), cells[t][v].points.end());
        }
        // The types and collapsed-edge flags are copied out first, because initialize may replace
        // the members while building the new grid.
        const int typePair[2] = {type[0], type[1]};
        const int navelPairs[2][2] = {{navel[0], navel[1]}, {navel[2], navel[3]}};
        if (initialize(typePair, navelPairs, cu, cw, pts.data(), pu, pw, ub.data(), wb.data()) < 0) {
            return -1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    *error = std::max(ru, rw);
    // The error is set only on success. It is the larger of the worst row and column means, and
    // may lie above tol when minSpan stopped the splitting.
    return 0;
}
