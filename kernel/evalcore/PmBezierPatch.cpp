// Bezier patch sets as plain arrays.
#include "kernel/evalcore/PmBezierPatch.h"

#include "kernel/evalcore/PmBezier.h"

#include <algorithm>

namespace {

// The span of a parameter: index of the patch (from 0) whose knot interval holds it.
int spanOf(const double* knots, int patches, double t) {
    for (int i = 0; i <= patches; ++i) {
        if (t <= knots[i]) return i == 0 ? 0 : i - 1;
    }
    return patches - 1;
}

}  // namespace

int pm_bezier_patch__patch_at_param(const double* points, int nu, int nw, int npu, int npw,
                                    const double* uknots, const double* wknots, double u,
                                    double w, double* rect, double* out) {
    if (nu < 1 || nw < 1 || nu > kPatchMaxOrder || nw > kPatchMaxOrder || npu < 1 || npw < 1) {
        return -1;
    }
    const int iu = spanOf(uknots, npu, u);
    const int iw = spanOf(wknots, npw, w);
    rect[0] = uknots[iu];
    rect[1] = wknots[iw];
    rect[2] = uknots[iu + 1];
    rect[3] = wknots[iw + 1];
    const int size = 3 * nu * nw;
    const double* src = points + static_cast<long>(iu * npw + iw) * size;
    std::copy(src, src + size, out);
    return 0;
}

int pm_bezier_patch__sub_patch(const double* points, int nu, int nw, const double* rect,
                               double* out) {
    if (nu < 1 || nw < 1 || nu > kPatchMaxOrder || nw > kPatchMaxOrder) return -1;
    const double wRange[2] = {rect[1], rect[3]};
    const double uRange[2] = {rect[0], rect[2]};
    double column[3 * kPatchMaxOrder], cut[3 * kPatchMaxOrder];
    // Rows along w first, then columns along u.
    for (int i = 0; i < nu; ++i) {
        pm_bezier__sub_curve(points + 3 * nw * i, nw, wRange, out + 3 * nw * i);
    }
    for (int j = 0; j < nw; ++j) {
        for (int i = 0; i < nu; ++i) std::copy(out + 3 * (nw * i + j), out + 3 * (nw * i + j) + 3, column + 3 * i);
        pm_bezier__sub_curve(column, nu, uRange, cut);
        for (int i = 0; i < nu; ++i) std::copy(cut + 3 * i, cut + 3 * i + 3, out + 3 * (nw * i + j));
    }
    return 0;
}
