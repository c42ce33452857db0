// Whole-file reads and atomic writes shared by the grid-solid and view-model files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim_detail {

/// The whole file; false when it cannot be opened or read.
[[nodiscard]] bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
/// Writes the bytes under a temporary name beside `path` and renames it into place, so a failed
/// write never leaves a half-written file under the final name.
[[nodiscard]] bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace sim_detail
