// Reports a failed check and stops. Kept out of line so that each check costs one compare and
// one call at the place it is written.
#include "platform/Check.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void checkFailed(const char* file, int line, const char* condition, const char* message) noexcept
{
    std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", file, line, condition, message ? message : "");
    std::fflush(stderr);
    std::abort();
}

} // namespace platform
