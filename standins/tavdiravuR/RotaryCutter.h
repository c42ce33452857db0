// Sweeps a radial tool along a rotary-axis CL path through a rotary solid, lowering each cell's
// outer radius to what the tool leaves.
#pragma once

#include <functional>

class Op5Sol4;
class TPMCLPath;

/// Cuts `solid` along `path` (points as x, distance of the tool tip from the axis, angle in
/// radians). Cells whose material the tool reaches get the tool's radius there and the cut
/// code 1; cells cut down to the core become empty. Returns the number of cells changed.
/// `progress`, when given, hears about every hundredth of the path's elements how many are
/// done out of how many.
int cutRotarySolid(Op5Sol4& solid, const TPMCLPath& path, const std::function<void(int, int)>& progress = {});
