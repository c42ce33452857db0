// Replacing a file in one step: the new contents go to a temporary file beside the target, which
// is renamed over it only when everything was written, so a reader never meets half a file and a
// failed write leaves the previous file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

/// Writes `size` bytes from `data` to "<target><temporarySuffix>" in the target's folder, closes
/// it and renames it over `target`. False when the temporary file cannot be created or written,
/// or the rename fails; the temporary file is then removed and `target` is left as it was.
[[nodiscard]] bool replaceFile(const std::filesystem::path& target, const void* data,
                               std::size_t size, std::string_view temporarySuffix);

/// Renames the finished, closed `temporary` over `target`: the last step of a replacement, for
/// writers that stream into the temporary file themselves. False when the rename fails; the
/// temporary file is then removed and `target` is left as it was.
[[nodiscard]] bool moveIntoPlace(const std::filesystem::path& temporary,
                                 const std::filesystem::path& target);

} // namespace platform
