// The region module's state, in one place.
#include "kernel/freeform/region/RegionState.h"

PmRegionState& pm_region__state()
{
    static PmRegionState state;
    return state;
}
