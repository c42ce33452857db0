// Bezier patch sets shared by the tools' tests: a grid from a function of (u, w), the flat
// square, a tube closed in u and a fan with a collapsed edge.
#pragma once

#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpCoord3.h"

#include <cmath>
#include <functional>

namespace patch_fixtures {

using Grid = std::function<SpCoord3(double u, double w)>;

/// A grid of npu x npw bicubic patches whose control points are f at the thirds of each span
/// (exact for f linear in u and w; u spans outer, as the patch set stores them).
inline SpBezPatch makePatch(int npu, int npw, const Grid& f)
{
    SpArrayD cvp(3 * 16 * npu * npw), uk(npu + 1), wk(npw + 1);
    int k = 0;
    for (int pu = 0; pu < npu; ++pu) {
        for (int pw = 0; pw < npw; ++pw) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    const SpCoord3 p = f((pu + i / 3.0) / npu, (pw + j / 3.0) / npw);
                    cvp[k++] = p.xcd();
                    cvp[k++] = p.ycd();
                    cvp[k++] = p.zcd();
                }
            }
        }
    }
    for (int i = 0; i <= npu; ++i)
        uk[i] = double(i) / npu;
    for (int j = 0; j <= npw; ++j)
        wk[j] = double(j) / npw;
    SpBezPatch patch(cvp, uk, wk, npu, npw, 4, 4);
    patch.setNavel();
    return patch;
}

inline SpBezPatch flatPatch()
{
    return makePatch(1, 1, [](double u, double w) { return SpCoord3(100 * u, 100 * w, 0); });
}

/// Closed in u: a tube of radius 10 around z, four quarter patches in u, three in w, whose
/// quarter-circle control points make the first and last columns meet.
inline SpBezPatch tubePatch()
{
    const int npu = 4, npw = 3;
    SpArrayD cvp(3 * 16 * npu * npw), uk(npu + 1), wk(npw + 1);
    const double kappa = 4.0 / 3.0 * std::tan(M_PI / 8.0);
    int k = 0;
    for (int pu = 0; pu < npu; ++pu) {
        const double a0 = pu * M_PI / 2, a1 = a0 + M_PI / 2;
        const SpCoord3 ring[4] = {SpCoord3(std::cos(a0), std::sin(a0), 0),
                                  SpCoord3(std::cos(a0) - kappa * std::sin(a0), std::sin(a0) + kappa * std::cos(a0), 0),
                                  SpCoord3(std::cos(a1) + kappa * std::sin(a1), std::sin(a1) - kappa * std::cos(a1), 0),
                                  SpCoord3(std::cos(a1), std::sin(a1), 0)};
        for (int pw = 0; pw < npw; ++pw) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    cvp[k++] = 10 * ring[i].xcd();
                    cvp[k++] = 10 * ring[i].ycd();
                    cvp[k++] = 30.0 * (pw + j / 3.0) / npw;
                }
            }
        }
    }
    for (int i = 0; i <= npu; ++i)
        uk[i] = double(i) / npu;
    for (int j = 0; j <= npw; ++j)
        wk[j] = double(j) / npw;
    return SpBezPatch(cvp, uk, wk, npu, npw, 4, 4);
}

/// A flat fan whose edge w = 0 collapses into the point (50, 0, 0).
inline SpBezPatch fanPatch()
{
    return makePatch(1, 1, [](double u, double w) { return SpCoord3(50 + w * (100 * u - 50), 100 * w, 0); });
}

} // namespace patch_fixtures
