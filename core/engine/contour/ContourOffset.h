// Offset of one contour of lines and arcs by a signed distance (positive to the left of the
// running direction), with round, extended or square corners; the result is cut at its
// self-intersections, cleared of what comes too close to the input and chained into contours.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

/// Contours written by the offset: per contour its open flag and element count.
struct OffsetResult {
    struct Info {
        int open = 0;
        int count = 0;
    };
    std::vector<Info> info;
    std::vector<int> kinds;
    std::vector<ContElem> elems;

    int contourCount() const { return static_cast<int>(info.size()); }
    void clear()
    {
        info.clear();
        kinds.clear();
        elems.clear();
    }
};

enum OffsetStatus : int {
    kOffsetOk = 0,
    kOffsetOutwardEmpty = 1050, ///< an outward offset that failed or left nothing
    kOffsetNoInput = -10,
    kOffsetCleanup = -20,
    kOffsetDirection = -30,
    kOffsetShortLine = -40,
    kOffsetSplit = -70,
    kOffsetPrune = -80,
    kOffsetAssembly = -90,
    kOffsetSelect = -100,
};

/// Offsets the contour by `distance`; corner mode 0 gives round or extended corners, 1 square
/// ones. Distance 0 returns the cleaned input. The input is not changed.
[[nodiscard]] int OffsetCont(double distance, int cornerMode, int n, const int* kinds, const ContElem* elems,
                             OffsetResult& out);

/// The raw offset of a cleaned contour with its corners joined (the stage before the split):
/// every element moved by d, corner arcs (third value 1.0), trims, extensions or square
/// corners. `single` is set for a one-element contour (whose raw element, unless it collapsed,
/// is the whole offset). 0; 1 an arc collapsed without a point (no contour); -40 a short line.
int BuildOffsetContour(double d, int cornerMode, int open, const Contour& clean, Contour& off, bool& single);
/// Cuts a back or extends it and b to their nearest meeting point. 0 met (or left as they are);
/// 1 cannot meet (`joint` is the line from a's end to b's start); -10 no point; -20 a would
/// vanish; -30 b would vanish.
int TrimElemsToMeet(int ka, ContElem& a, int kb, ContElem& b, ContElem& joint);
/// Extends a's end and b's start to a common corner less than 2|d| from the input vertex.
/// 0, or negative when there is none.
int ExtendElemsToCorner(double d, int ka, ContElem& a, int kb, ContElem& b);
/// Writes the two or three lines of a square corner between a's end and b's start. Returns 0.
int MakeSquareCorner(double length, int ka, const ContElem& a, int kb, const ContElem& b, Contour& out);
/// Intersections of the supporting lines and circles of two elements (0..2).
int CrossElemSupports(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2]);

} // namespace contour
