// Opening a file without following a symbolic link in its last component: a folder that outside
// hands could have planted a link in (a job's work space) is read only for what really lies in
// it, and an output written there replaces the link instead of the file it points to.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace platform {

/// Opens `path` for binary reading when it is a regular file and not a symbolic link; null
/// otherwise (a link, a folder, a device, a missing file). The caller closes the stream.
[[nodiscard]] std::FILE* openRegularFileNoFollow(const std::filesystem::path& path);

/// Creates a new, empty regular file beside `path`, open for writing, under a private name in
/// the same folder that `temporary` receives: a writer streams its output into it and renames
/// it over `path` once everything is written (`moveIntoPlace`), so what stands at `path` stays
/// until then and a link planted under the name is replaced, never followed. Null when no such
/// file can be made (no rights, no folder). The caller closes the stream. The name is
/// "<path><suffix>.<pid>.<n>" (createTemporaryBeside), so a later writer removes it should this
/// one be killed.
[[nodiscard]] std::FILE* createFileBeside(const std::filesystem::path& path, std::filesystem::path& temporary,
                                          std::string_view suffix = ".new");

/// Creates a new, empty regular file at `path`, open for writing, in place of whatever stands
/// there: a file or a symbolic link is replaced (the link's target is left alone), as the
/// write-then-rename writers replace their outputs. Null when it cannot be made (no rights, a
/// folder at `path`); what stood there is then left as it was. The caller closes the stream.
[[nodiscard]] std::FILE* createReplacingFile(const std::filesystem::path& path);

} // namespace platform
