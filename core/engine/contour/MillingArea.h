// Milling-area loops: the common part of the work-area and milling-area boundaries, as the
// loops the cut zones of every level are cut from, each element tagged 0 (a work-area stretch,
// an open side) or 1 (a milling-area stretch).
#pragma once

#include "core/engine/contour/ContourRecords.h"

namespace contour {

/// Tool diameter, tool radius (diameter x 0.5) and stock allowance; only the first two are
/// checked (at least 0.002 each), none changes the geometry.
struct MillingAreaParams {
    double toolDiameter = 0.0;
    double toolRadius = 0.0;
    double stockAllowance = 0.0;
};

/// Appends one list per area loop to `out`. 0; -10 a list is empty; -20 diameter below 0.002;
/// -30 no area loop.
[[nodiscard]] int CreateMillingAreaLists(const MillingAreaParams& params, const ElemList& workArea,
                                         const ElemList& millingArea, ElemListSet& out);
/// Area loops of contour A (work area) and contour B (milling area); both are reoriented in
/// place. 0; -10 empty; -20 tool too small; -30 coincidence test failed; -40 orientation of A;
/// -50 clean-up gave no loop; -60 orientation of B; -70 intersection failed or gave no loop;
/// -80 tidying failed.
[[nodiscard]] int CreateAreaConts(const MillingAreaParams& params, Contour& a, Contour& b, MultiLoop& out);
/// Tidies one area loop: mixed tags start at the first milling-area stretch with runs of each
/// tag joined; all-work-area loops are cleaned as by a zero offset. 0; -10 empty; -20 tool too
/// small; -100 clean-up gave no loop.
[[nodiscard]] int TidyAreaCont(const MillingAreaParams& params, int n, const int* kinds, const ContElem* elems,
                               const int* tags, Contour& out, std::vector<int>& outTags);

} // namespace contour
