// The region module's state: the list of live regions and the tolerance. Single-threaded.
#pragma once

#include "kernel/freeform/region/PmRegion.h"

struct PmRegionState {
    Body2d regions; ///< head record of the region list (never freed)
    double tolerance = 0.0;
    double toleranceSquared = 0.0;
};

PmRegionState& pm_region__state();
