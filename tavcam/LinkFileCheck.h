// The link-file values that no calculation can use, found before the calculation starts: an
// item of an area the file does not make, a number that is not finite or lies outside the
// range of what it measures, a pitch that would
// cut its span into more levels or passes than memory holds, an allowance that leaves no tool,
// and a YCL file named over the job's own link or model file.
#pragma once

#include <string>

namespace tavcam {

/// What makes the link file `linkFile` one that no calculation can use, as "its ..." naming the
/// key and its value; empty when nothing does, and for a file that does not read (the strategy
/// then refuses it for its own reasons). The YCL file and the model are named relative to the
/// working folder, as the strategies open them.
[[nodiscard]] std::string refusedLinkFileValue(const std::string& linkFile);

} // namespace tavcam
