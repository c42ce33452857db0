// The numeric layer's load-time state: the constant block and the tolerance register.
// Both are written once while the library loads and only read afterwards. Like the whole
// kernel, the layer is used by one thread at a time.
#pragma once

/// Constants of the numeric layer, filled by `pm_num__init_constants`.
struct PmNumConstants {
    double pi = 0.0;
    double twoPi = 0.0;
    double halfPi = 0.0;
    double threeHalfPi = 0.0;
    double epsilon = 0.0; ///< the global length tolerance (1e-6)
};

/// Fills the constant block (pi, 2pi = pi + pi, pi/2, 3pi/2 = pi + pi/2, epsilon 1e-6); returns 0.
/// Runs once while the library loads; calling it again rewrites the same values.
int pm_num__init_constants();

/// The constant block.
const PmNumConstants& pm_num__constants();

/// Working values of the numeric layer that callers may read after a call.
struct PmNumWork {
    double quadraticDiscriminant = 0.0; ///< of the last `pm_polynomial__quadratic_stable`
    double speedSquared = 0.0;          ///< of the last `pm_ellipse__speed`
};

/// The one working record of the layer.
PmNumWork& pm_num__work();

/// Tolerance of a level: 0 the global epsilon, 1 to 5 0.01, 0.1, 1e-5, 1e-5, 1e-5; any other
/// level reads as the global epsilon.
double pm_tolerance__get(const int& level);
