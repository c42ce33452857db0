// Initialisation files ("[section]" headers, then lines): the sections as the Windows profile
// reader hands them out, and single values looked up by key as the profile functions did.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The lines of the first section named `section` (compared without case) in file order, each
/// without its line end (LF or CRLF) and surrounding blanks; blank lines are skipped, comment
/// lines (";...") are kept as lines. A UTF-8 byte order mark at the start of the file is not
/// part of its first line. Empty when the file cannot be read, the section is absent
/// or it holds no line.
[[nodiscard]] std::vector<std::string> readIniSection(const std::filesystem::path& file, std::string_view section);

/// The value of `key` in the first section named `section` (both compared without case): the
/// text after the '=' of the first line whose name before the '=' is `key`, without surrounding
/// blanks and otherwise raw (quotes and comments kept). False, with `value` unchanged, when the
/// file cannot be read or the section or key is absent.
[[nodiscard]] bool readIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                std::string& value);

} // namespace platform
