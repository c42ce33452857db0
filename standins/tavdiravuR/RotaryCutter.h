// Sweeps a radial tool along a rotary-axis CL path through a rotary solid, lowering each cell's
// outer radius to what the tool leaves.
#pragma once

#include <functional>

class Op5Sol4;
class TPMCLPath;

/// Cuts `solid` along `path` (points as x, distance of the tool tip from the axis, angle in
/// radians) on `workers` threads (0: every core). Cells whose material the tool reaches get the
/// tool's radius there and the cut code 1; cells cut down to the core become empty. The tool is
/// placed along every move at steps of half a column axially, radially and along the arc of its
/// tip, and of half a row around the axis. The result is the same on any number of workers.
/// Returns the number of cell changes. `progress`, when given, hears how far along the path's
/// places the cut is, as (done, out of) in thousandths, at the start and after every block of
/// places.
long long cutRotarySolid(Op5Sol4& solid, const TPMCLPath& path, const std::function<void(int, int)>& progress = {},
                         int workers = 0);

/// The same cut searching the entry of every cell each place covers, without the bounds that
/// leave out the cells it cannot lower: the twin cutRotarySolid is checked and measured against,
/// equal to it to the bit.
long long cutRotarySolidUnfiltered(Op5Sol4& solid, const TPMCLPath& path, int workers = 0);
