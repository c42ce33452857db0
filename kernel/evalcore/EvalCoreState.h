// State of the evaluation core that lives between calls: the basis-matrix caches. They are
// built on first use of an order and kept for the rest of the process (never freed). Like the
// whole kernel, they are used by one thread at a time and filled without locking.
#pragma once

#include "kernel/evalcore/PmPick.h"

#include <atomic>

/// Largest order of the sample-matrix caches.
inline constexpr int kSampleMaxOrder = 32;
/// Largest order of the power-matrix caches.
inline constexpr int kPowerMaxOrder = 16;

struct BezierBasisCache {
    /// Sample matrix and its inverse per order 2..32 (malloc'ed n x n, null until built).
    double* sample[kSampleMaxOrder + 1] = {};
    double* sampleInverse[kSampleMaxOrder + 1] = {};
    /// Power matrix and its inverse per order 1..16, the n x n matrix at the start of a slot.
    double power[kPowerMaxOrder + 1][kPowerMaxOrder * kPowerMaxOrder] = {};
    bool powerBuilt[kPowerMaxOrder + 1] = {};
    double powerInverse[kPowerMaxOrder + 1][kPowerMaxOrder * kPowerMaxOrder] = {};
    bool powerInverseBuilt[kPowerMaxOrder + 1] = {};
    /// The plane routine's own inverse power matrices (inverted at 1e-12, no clean-up).
    double power2dInverse[kPowerMaxOrder + 1][kPowerMaxOrder * kPowerMaxOrder] = {};
    bool power2dInverseBuilt[kPowerMaxOrder + 1] = {};
};

/// The one basis-matrix cache of the library.
BezierBasisCache& bezierBasisCache();

/// State of the patch subdivision drivers: the cancel flag (the one value another thread may
/// set), the depth counter of the ranged subdivision and the area search's best leaf.
struct PatchSubdivisionState {
    std::atomic<int> cancel{0};
    int depth = 0;
    // The area search (one at a time).
    double point[3] = {};
    double tolerance = 0.0;
    int found = -1;
    double bestDistance = 0.0;
    double bestBox[6] = {};
    double bestRect[4] = {};
};

/// The one subdivision state of the library.
PatchSubdivisionState& patchSubdivisionState();

/// State of the curve subdivision drivers and their planar queries (one query at a time).
struct CurveQueryState {
    int depth = 0; ///< recursion depth of the 3-D curve driver
    double tol = 0.0;
    double low = 0.0, high = 0.0; ///< the crossing line widened by tol
    void* crossings = nullptr;    ///< head of the crossing list being built
    double point[2] = {};
    double angleSum = 0.0;
    int flag = 1;
    double rect[4] = {};
    int verdict = 0;
    bool seen = false;
    int pick = 0;
    // The view pick and the projection by subdivision.
    Pm_project_a_point pickRecord; ///< the caller's pick record, target set to (0, 0)
    int hit = -1;
    double hitT = 0.0;
    double hitPoint[3] = {};
    double target[3] = {};
};

/// The one curve-query state of the library.
CurveQueryState& curveQueryState();

/// The intersection tolerances' fine-mode switch (0 normal, other values fine); 0 at load.
struct ToleranceModeState {
    int fine = 0;
};

/// The one tolerance-mode state of the library.
ToleranceModeState& toleranceModeState();

/// The curve/patch search (one at a time): the whole elements, tolerances and result table.
struct CurvePatchSearchState {
    const double* curve = nullptr;
    int curveCount = 0;
    double curveInterval[2] = {0.0, 1.0};
    const double* patch = nullptr;
    int m = 0, n = 0;
    double rect[4] = {0.0, 0.0, 1.0, 1.0};
    double tol = 0.0, tol2 = 0.0, size = 0.0;
    int count = 0;
    double point[30][3] = {}, curvePoint[30][3] = {}, patchPoint[30][3] = {};
    double t[30] = {}, u[30] = {}, w[30] = {};
};

/// The one curve/patch search state of the library.
CurvePatchSearchState& curvePatchSearchState();

/// The curve/curve search (one at a time): the whole curves, tolerances, level limits, depth
/// and result table.
struct CurveCurveSearchState {
    const double* a = nullptr;
    int countA = 0;
    const double* b = nullptr;
    int countB = 0;
    double tol = 0.0, split = 0.0;
    int limitA = 0, limitB = 0, depth = 0;
    int count = 0;
    double point[30][3] = {}, pointA[30][3] = {}, pointB[30][3] = {};
    double tA[30] = {}, tB[30] = {};
};

/// The one curve/curve search state of the library.
CurveCurveSearchState& curveCurveSearchState();

/// The patch pick (one at a time): the caller's record, the best point so far and the guided
/// pass's abort switch and piece count. The depth counter is the subdivision state's.
struct PatchPickState {
    Pm_project_a_point record;
    int found = -1;
    double best[2] = {};
    double bestPoint[3] = {};
    int abort = 0;
    int calls = 0;
};

/// The one patch-pick state of the library.
PatchPickState& patchPickState();

/// The grid interpolation's caches per order 1..16 (slot order - 1): sample matrices, their
/// inverses for u and transposed inverses for w, built on first use and kept; and the work net
/// between the interpolation's two products.
struct GridInterpolationCache {
    double sample[16][256] = {};
    bool sampleBuilt[16] = {};
    double inverseU[16][256] = {};
    bool inverseUBuilt[16] = {};
    double inverseWT[16][256] = {};
    bool inverseWTBuilt[16] = {};
    double work[3 * 256] = {};
};

/// The one grid-interpolation cache of the library.
GridInterpolationCache& gridInterpolationCache();
