// Where the running program and its installation are: the folder libraries are loaded from and
// the prefix the machine-wide files sit under.
#pragma once

#include <filesystem>

namespace platform {

/// The folder of the running program's executable (from /proc/self/exe), e.g. /usr/bin or
/// build/default/bin. Empty only when /proc is not mounted.
[[nodiscard]] std::filesystem::path programFolder();

/// The installation prefix: the parent of programFolder() (/usr for /usr/bin). In a build tree
/// it is the build folder.
[[nodiscard]] std::filesystem::path installPrefix();

} // namespace platform
