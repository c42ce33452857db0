// Initialisation files ("[section]" headers, then lines): the sections as the Windows profile
// reader hands them out. Key lookup is left to the callers that need it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The lines of the first section named `section` (compared without case) in file order, each
/// without its line end (LF or CRLF) and surrounding blanks; blank lines are skipped, comment
/// lines (";...") are kept as lines. Empty when the file cannot be read, the section is absent
/// or it holds no line.
[[nodiscard]] std::vector<std::string> readIniSection(const std::filesystem::path& file, std::string_view section);

} // namespace platform
