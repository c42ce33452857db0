// State of the free-form classes that lives between calls: the class-wide polygon list of the
// patch polygonisation with its resolution, the loops of the region being collected and the
// scratch pool. Zero at load; one polygonisation at a time, in one thread.
#pragma once

#include <cstdint>

class SpAllocCtrl;
class SpDoublePolyg3v_list;
class SpPolyg3v_list;

struct SpPolygonListState {
    SpPolyg3v_list* polygonHead = nullptr;
    SpPolyg3v_list* polygonTail = nullptr;
    double polygonResol = 0.0;
    SpDoublePolyg3v_list* pendingLoopHead = nullptr;
    SpDoublePolyg3v_list* pendingLoopTail = nullptr;
    // PmPolygonBudget: polygons allowed (negative: no limit), taken, and asked for past it.
    std::int64_t polygonBudget = -1;
    std::int64_t polygonsTaken = 0;
    std::int64_t polygonsRefused = 0;
    bool budgetExceeded = false;
};

/// The one polygon-list state of the library.
SpPolygonListState& sp_freeform__polygon_state();
/// The scratch pool of the patch class (two slots).
SpAllocCtrl& sp_freeform__scratch_pool();
