// The polygon budget, kept with the rest of the polygonisation's state.
#include "kernel/freeform/PmPolygonBudget.h"

#include "kernel/freeform/FreeformState.h"

// Keeps a running count of polygons against a limit in the shared polygonisation state. A painting
// asks `take` before it emits, and the first refusal is sticky until `set` runs again.
void PmPolygonBudget::set(std::int64_t polygons)
{
    SpPolygonListState& s = sp_freeform__polygon_state();
    s.polygonBudget = polygons;
    s.polygonsTaken = 0;
    s.polygonsRefused = 0;
    s.budgetExceeded = false;
}

bool PmPolygonBudget::take(std::int64_t polygons)
{
    SpPolygonListState& s = sp_freeform__polygon_state();
    if (s.polygonBudget < 0)
        return true;
    // Subtracting keeps the sum from overflowing. With 100 allowed and 90 taken, a request for 11
    // fails and 11 stays as the refused number, whatever is asked later.
    if (s.budgetExceeded || polygons > s.polygonBudget - s.polygonsTaken) {
        if (!s.budgetExceeded)
            s.polygonsRefused = polygons;
        s.budgetExceeded = true;
        return false;
    }
    s.polygonsTaken += polygons;
    return true;
}

bool PmPolygonBudget::exceeded()
{
    return sp_freeform__polygon_state().budgetExceeded;
}

std::int64_t PmPolygonBudget::taken()
{
    return sp_freeform__polygon_state().polygonsTaken;
}

std::int64_t PmPolygonBudget::refused()
{
    return sp_freeform__polygon_state().polygonsRefused;
}
