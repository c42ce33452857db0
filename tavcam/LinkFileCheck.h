// The link-file values that no calculation can use, found before the calculation starts: an
// item of an area the file does not make, a value that is no number, none, not finite or
// outside the range of what it measures, a pitch of no use or one that would cut its span into
// more levels or passes than memory holds, a range turned over, a scan of no direction, a
// rotary clearance in the part, a drilling R height in the stock, an allowance that leaves no
// tool, and a YCL file named over the job's own link or model file.
#pragma once

#include <string>

namespace tavcam {

/// How far from the origin, along any axis, a corner of the model may lie: two metres, past
/// any part a benchtop mill holds. The kernels lay grids over the model's box, so the work
/// grows with its reach: one bit turned in a coordinate (13.11 into 859,419.75) ran past 120 s
/// and 1.5 GB where the sound model takes 0.5 s, and a corner 10 m out still took 4.5 s and
/// 500 MB for a 20 mm part.
inline constexpr double kFarthestModelMm = 2000;

/// What makes the link file `linkFile` one that no calculation can use, as "its ..." naming the
/// key and its value; empty when nothing does, and for a file that does not read (the strategy
/// then refuses it for its own reasons). The YCL file and the model are named relative to the
/// working folder, as the strategies open them.
[[nodiscard]] std::string refusedLinkFileValue(const std::string& linkFile);

} // namespace tavcam
