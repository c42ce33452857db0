// Two names of one file, existing or to be written.
#include "platform/SameFile.h"

#include <system_error>

namespace platform {

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code failed;
    if (std::filesystem::equivalent(a, b, failed))
        return true;
    // A name that does not exist yet can still be the other one's, spelt another way.
    const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, failed);
    if (failed)
        return false;
    const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, failed);
    return !failed && canonicalA == canonicalB;
}

} // namespace platform
