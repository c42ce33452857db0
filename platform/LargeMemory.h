// Hints for large blocks of memory that a program is about to fill: ask the system to back them
// with huge pages, so that filling them takes a few page faults instead of thousands.
#pragma once

#include <cstddef>

namespace platform {

/// Asks for huge pages under the whole 2 MB pages that lie inside [start, start + bytes), which
/// should not have been touched yet. Only a hint: it changes no contents, fails silently and does
/// nothing where the system has no such pages or the range holds no whole huge page.
void adviseHugePages(void* start, std::size_t bytes);

} // namespace platform
