// A limit on the display polygons that the painting of surfaces makes. The division counts grow
// as the resolution shrinks, without bound near 0: a caller that paints surfaces it did not make
// (an import) gives the painting a budget, and a painting that would pass it stops at once.
#pragma once

#include "kernel/KqExport.h"

#include <cstdint>

/// The status a painting gives when it stopped at the budget.
inline constexpr int kPolygonBudgetExceeded = -5;

class KQ_EXPORT PmPolygonBudget {
public:
    /// Allows `polygons` more polygons from now on (a negative number: no limit, as at load),
    /// and clears what was taken and the exceeded mark.
    static void set(std::int64_t polygons);
    /// Takes `polygons` from what is left. False when fewer are left: nothing is taken, and the
    /// budget counts as exceeded from then on (every later take fails too).
    [[nodiscard]] static bool take(std::int64_t polygons);
    /// True once a take failed since the last `set`.
    [[nodiscard]] static bool exceeded();
    /// The polygons taken since the last `set`, and those a failed take asked for on top.
    [[nodiscard]] static std::int64_t taken();
    [[nodiscard]] static std::int64_t refused();
};
