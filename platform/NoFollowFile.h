// Opening a file for reading without following a symbolic link in its last component: a folder
// that outside hands could have planted a link in (a job's work space) is read only for what
// really lies in it.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

/// Opens `path` for binary reading when it is a regular file and not a symbolic link; null
/// otherwise (a link, a folder, a device, a missing file). The caller closes the stream.
[[nodiscard]] std::FILE* openRegularFileNoFollow(const std::filesystem::path& path);

} // namespace platform
