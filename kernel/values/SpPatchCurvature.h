// Work record of the patch curvature queries: the patch of a set around a parameter point,
// turned into power-basis coefficients, with the point's parameters inside that patch.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpBezPatch.h"

class KQ_EXPORT SpPatchCurvature {
public:
    /// Room for the coefficients of a patch of orders up to 16 x 16.
    static constexpr int kMaxPoints = 256;

    /// Locates the patch holding (u, w) (a parameter on an inner knot belongs to the patch
    /// ending there) and stores its coefficients Mu P Mw^T: with layout != 0 the w index runs
    /// fastest, with layout 0 the u index. status 0, or -1 for an uninitialised patch or orders
    /// above 16.
    SpPatchCurvature(const SpBezPatch& patch, double u, double w, int layout);

    int status() const { return statusValue; }
    const double* coefficients() const { return coefficientValues; }
    double localU() const { return localUValue; }
    double localW() const { return localWValue; }

    /// The Bernstein-to-power matrix of order n (1..16), n x n row by row: M[q][r] =
    /// (-1)^(q+r) C(n-1, q) C(q, r) for r <= q. Built once per order and cached.
    static const double* powerBasisMatrix(int n);

private:
    SpBezPatch patch;
    double u = 0.0;
    double w = 0.0;
    double coefficientValues[3 * kMaxPoints] = {};
    double localUValue = 0.0;
    double localWValue = 0.0;
    int statusValue = -1;
};
