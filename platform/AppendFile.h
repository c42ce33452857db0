// Appending whole lines to a log file that other processes may append to at the same time.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Creates `path` when absent and appends `text` at its end as one write under an exclusive
/// flock, so that lines of simultaneous writers never interleave. False when the file cannot be
/// opened or written; nothing else happens then.
bool appendToFile(const std::string& path, std::string_view text);

/// Whether `path` can be opened for appending (it is created when absent).
bool canAppendTo(const std::string& path);

} // namespace platform
