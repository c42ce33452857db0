// State of the evaluation core that lives between calls: the basis-matrix caches. They are
// built on first use of an order and kept for the rest of the process (never freed). Like the
// whole kernel, they are used by one thread at a time and filled without locking.
#pragma once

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
