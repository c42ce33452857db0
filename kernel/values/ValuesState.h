// State of the value types that lives between calls: the scratch pool of the display-polygon
// conversion and the cache of Bernstein-to-power matrices of the patch curvature record.
// Like the whole kernel, it is used by one thread at a time.
#pragma once

class SpAllocCtrl;

/// Largest patch order whose conversion matrix is cached.
inline constexpr int kPowerBasisMaxOrder = 16;

struct SpValuesState {
    /// Bernstein-to-power matrix of order n (n x n, row by row), built on first use.
    double powerBasis[kPowerBasisMaxOrder + 1][kPowerBasisMaxOrder * kPowerBasisMaxOrder] = {};
    bool powerBasisBuilt[kPowerBasisMaxOrder + 1] = {};
};

/// The one state record of the value types.
SpValuesState& sp_values__state();
/// The scratch pool that display-list conversion takes its float blocks from.
SpAllocCtrl& sp_values__polygon_pool();
