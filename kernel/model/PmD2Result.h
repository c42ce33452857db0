// Lists of 2-D crossing intervals in a surface's parameter plane, as the parametric curves
// hand them out: sorting and merging along a line, clipping to a box, freeing.
#pragma once

#include "kernel/KqExport.h"

struct PmCrossingNode;

/// One node of a singly linked list of axis-parallel boxes, allocated with malloc; the caller
/// of the operation that returned the list frees it with `node_list__free`.
struct Pm_d2_result_type1 {
    Pm_d2_result_type1* next;
    double xmin, ymin, xmax, ymax;
};

/// The list sorted by y with touching or overlapping intervals merged into their union;
/// lists of fewer than two nodes come back unchanged. Comparisons are exact.
Pm_d2_result_type1* d2_result__sort_merge_vertical(Pm_d2_result_type1* list);
/// The same along x.
Pm_d2_result_type1* d2_result__sort_merge_horizon(Pm_d2_result_type1* list);
/// A new list of the overlaps of every node with box (its four doubles), in node order; the
/// input is unchanged. When memory runs out the list built so far is returned.
Pm_d2_result_type1* d2_result__clip_to_box(const Pm_d2_result_type1* list, const Pm_d2_result_type1* box);
/// Frees every node (null allowed).
KQ_EXPORT void node_list__free(Pm_d2_result_type1* list);
/// The crossing pieces of the evaluation core taken over as result nodes, in their order;
/// the input nodes are consumed.
Pm_d2_result_type1* d2_result__from_crossings(PmCrossingNode* nodes);
