// Split of a raw offset contour at its self-intersections, and the clearance filter that keeps
// only the pieces that stay the offset distance away from the input contour.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

/// Surviving pieces: kind, element, padded box and the raw element each came from.
struct OffsetPieces {
    std::vector<int> kinds;
    std::vector<ContElem> elems;
    std::vector<Box> boxes;
    std::vector<int> source;

    int size() const { return static_cast<int>(elems.size()); }
};

/// Cuts every raw element where other raw elements cross or touch it and keeps the pieces that
/// keep clearance K from every input element. 0; -10 an empty contour.
[[nodiscard]] int SplitOffsetCont(double clearance, const Contour& input, const Contour& raw, OffsetPieces& out);
/// 0 when the piece keeps about x from the input element, else the code of the first test that
/// fires.
int ElemsWithinClearance(double x, int kp, const ContElem& piece, int ki, const ContElem& input);
int SegsWithinClearance(double x, const ContElem& piece, const ContElem& input);
int SegArcWithinClearance(double x, const ContElem& piece, const ContElem& input);
int ArcSegWithinClearance(double x, const ContElem& piece, const ContElem& input);
int ArcsWithinClearance(double x, const ContElem& piece, const ContElem& input);

} // namespace contour
