// The value types' state between calls, in one place.
#include "kernel/values/ValuesState.h"

#include "kernel/values/SpAllocCtrl.h"

SpValuesState& sp_values__state()
{
    static SpValuesState state;
    return state;
}

SpAllocCtrl& sp_values__polygon_pool()
{
    static SpAllocCtrl pool;
    return pool;
}
