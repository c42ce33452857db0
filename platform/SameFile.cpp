// Two names of one file, existing or to be written.
#include "platform/SameFile.h"

#include <system_error>

namespace platform {

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code failed;
    if (std::filesystem::equivalent(a, b, failed))
        return true;
    // A name that does not exist yet can still be the other one's, spelt another way. Made
    // absolute first: a relative name none of whose folders exists ("o.x") would stay relative,
    // and differ from "./o.x".
    const auto canonical = [&failed](const std::filesystem::path& path) {
        const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
        return failed ? std::filesystem::path() : std::filesystem::weakly_canonical(absolute, failed);
    };
    const std::filesystem::path canonicalA = canonical(a);
    if (failed)
        return false;
    const std::filesystem::path canonicalB = canonical(b);
    return !failed && canonicalA == canonicalB;
}

} // namespace platform
