// Matching of the surface points of four neighbouring cells into sheets, used by the triangle
// builder of the multi-segment solid. Private to core/sim; the tests use it directly.
#pragma once

#include "core/sim/Op5Sol5N.h"

#include <array>

namespace op5match {

/// Points of a cell beyond this many are left out of matching.
constexpr int kMaxCornerPoints = 1024;
/// Matched quads in one work record: at most one per point of a corner, plus the single points
/// between them.
constexpr int kMaxQuads = 2 * kMaxCornerPoints + 2;

// Marks of a corner point while matching. Bits 1, 2, 4, 8 say which corners claimed it.
constexpr int kClaimBits = 15;
constexpr int kMarkUsed = 31;     // part of a matched quad
constexpr int kMarkExcluded = 32; // left out of the sheets
constexpr int kMarkFar = 64;      // claimed only from far away (last pass)
constexpr int kMarkSingle = 256;  // single point between two matched quads

/// The work record of one quad, corners k = 0 (col, row), 1 (col, row + 1), 2 (col + 1, row),
/// 3 (col + 1, row + 1): their points, the marks and the matched index lists. Reused for every
/// quad, so matching allocates nothing.
struct CornerWork {
    std::array<int, 4> count{};
    std::array<const Op5Point*, 4> points{};
    std::array<int, 4> matched{};
    std::array<std::array<int, kMaxCornerPoints>, 4> list{};
    std::array<std::array<int, kMaxCornerPoints>, 4> mark{};
    std::array<std::array<int, 4>, kMaxQuads> quads{};
    int quadCount = 0;
};

/// Copies the four cells' counts (at most kMaxCornerPoints) and points into the work record;
/// every point starts matched. Returns the largest count.
int GatherCorners(CornerWork& work, const Op5Sol5N& solid, int col, int row);

/// Decides which points of the four corners belong to the same sheets; tol in mm. Returns the
/// common matched count (even, at least 2), with each corner's matched indices in `list`, or 0
/// with the matched counts zeroed.
int MatchCorners(CornerWork& work, float tol);

} // namespace op5match
