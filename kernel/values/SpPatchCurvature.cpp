// Power-basis coefficients of one patch of a set.
#include "kernel/values/SpPatchCurvature.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/values/ValuesState.h"

// Turns the Bezier patch around a parameter pair into polynomial coefficients by multiplying its
// control net with a basis matrix on each side. Each basis matrix is built on first request, kept
// in the shared values state and marked as built once complete; the returned pointer belongs to
// that state, and an order out of range gives null. Row q holds the weights of the control points
// in the coefficient of t^q: for n = 3 the rows are (1,0,0), (-2,2,0) and (1,-2,1). The
// constructor sets its status to 0 as its last step.
const double* SpPatchCurvature::powerBasisMatrix(int n)
{
    SpValuesState& state = sp_values__state();
    if (n < 1 || n > kPowerBasisMaxOrder)
        return nullptr;
    double* m = state.powerBasis[n];
    if (!state.powerBasisBuilt[n]) {
        // Binomials from Pascal's triangle in integers.
        long binom[kPowerBasisMaxOrder][kPowerBasisMaxOrder] = {};
        for (int i = 0; i < n; ++i) {
            binom[i][0] = 1;
            for (int j = 1; j <= i; ++j)
                binom[i][j] = binom[i - 1][j - 1] + (j < i ? binom[i - 1][j] : 0);
        }
        for (int q = 0; q < n; ++q) {
            for (int r = 0; r < n; ++r) {
                const double sign = (q + r) % 2 == 0 ? 1.0 : -1.0;
                m[n * q + r] = r <= q ? sign * static_cast<double>(binom[n - 1][q] * binom[q][r]) : 0.0;
            }
        }
        state.powerBasisBuilt[n] = true;
    }
    return m;
}

SpPatchCurvature::SpPatchCurvature(const SpBezPatch& source, double uValue, double wValue, int layout) :
    patch(source), u(uValue), w(wValue)
{
    const int nu = patch.getnu(), nw = patch.getnw();
    // The orders are checked before the fixed-size work arrays are filled.
    if (!patch.isInitialized() || nu < 1 || nw < 1 || nu > kPatchMaxOrder || nw > kPatchMaxOrder) {
        return;
    }
    double net[3 * kMaxPoints], sub[3 * kMaxPoints], left[3 * kMaxPoints], power[3 * kMaxPoints];
    double rect[4];
    if (pm_bezier_patch__patch_at_param(patch.getcvp(), nu, nw, patch.getnpu(), patch.getnpw(), patch.getuknotp(),
                                        patch.getwknotp(), u, w, rect, net) < 0) {
        return;
    }
    // A patch of zero extent in a direction has the parameter at its start.
    localUValue = rect[2] != rect[0] ? (u - rect[0]) / (rect[2] - rect[0]) : 0.0;
    // rect holds the u range at 0 and 2 and the w range at 1 and 3: for w from 2 to 4, w = 2.5
    // becomes 0.25.
    localWValue = rect[3] != rect[1] ? (w - rect[1]) / (rect[3] - rect[1]) : 0.0;
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    (void)pm_bezier_patch__sub_patch(net, nu, nw, unit, sub);
    const double* mu = powerBasisMatrix(nu);
    const double* mw = powerBasisMatrix(nw);
    // The w direction is multiplied from the right, which needs the transposed basis matrix: power
    // = mu * net * transpose of mw.
    double mwT[kPowerBasisMaxOrder * kPowerBasisMaxOrder];
    for (int i = 0; i < nw; ++i) {
        for (int j = 0; j < nw; ++j)
            mwT[nw * i + j] = mw[nw * j + i];
    }
    pm_matrix__multiply_by_points(mu, nu, nu, sub, nw, left);
    pm_matrix__multiply_points_by(left, nu, nw, mwT, nw, power);
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nw; ++j) {
            // A nonzero layout lets the w index run fastest, 0 the u index: with nu = 4, nw = 3, i
            // = 2, j = 1 the target is 7 or 6.
            const int to = layout != 0 ? nw * i + j : i + nu * j;
            for (int k = 0; k < 3; ++k)
                coefficientValues[3 * to + k] = power[3 * (nw * i + j) + k];
        }
    }
    statusValue = 0;
}
