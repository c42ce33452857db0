// The one check for programmer errors, on in every build type: a wrong tool path is worse than a
// crash, so a broken invariant stops the program where it is found.
#pragma once

namespace platform {

/// Prints "file:line: check failed: condition: message" to stderr and aborts. Never returns.
[[noreturn]] void checkFailed(const char* file, int line, const char* condition, const char* message) noexcept;

} // namespace platform

/// Stops the program with file, line and message when `cond` is false. Use it for programmer
/// errors only (a broken invariant, a contract the caller must keep); expected failures such as
/// a missing file travel as results. `message` is a C string literal or any `const char*`.
#define CARVONA_CHECK(cond, message)                                                                                   \
    do {                                                                                                               \
        if (!(cond)) [[unlikely]]                                                                                      \
            ::platform::checkFailed(__FILE__, __LINE__, #cond, (message));                                             \
    } while (false)
