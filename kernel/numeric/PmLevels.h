// The tolerance-level rule shared by the relation routines of the numeric layer: a pass with
// tolerance level 0 and, unless it reached the outcome sought, one with level 1. Private to
// kernel/numeric.
#pragma once

#include "kernel/numeric/NumericState.h"

/// Runs pass(tol) for levels 0 and 1, stopping after the first pass that returns true.
template <class Pass> void pm_levels__run(Pass pass)
{
    for (int level = 0; level < 2; ++level) {
        if (pass(pm_tolerance__get(level)))
            return;
    }
}
