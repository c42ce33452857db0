// The free-form classes' state between calls, in one place.
#include "kernel/freeform/FreeformState.h"

#include "kernel/values/SpAllocCtrl.h"

SpPolygonListState& sp_freeform__polygon_state()
{
    static SpPolygonListState state;
    return state;
}

SpAllocCtrl& sp_freeform__scratch_pool()
{
    static SpAllocCtrl pool(2);
    return pool;
}
