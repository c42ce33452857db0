// A test's own process left with little address space, so that the system refuses what needs
// more: a thread's stack (8 MB), a large block. Meant for a child process of a death test.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace platform::test {

/// Limits this process's address space to what it maps now and `roomMb` more. False when the
/// size mapped now cannot be read or the limit cannot be set.
inline bool leaveAddressSpace(int roomMb)
{
    std::ifstream status("/proc/self/status");
    std::size_t kb = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            kb = std::stoul(line.substr(7));
    if (kb == 0)
        return false;
    const rlimit limit{(static_cast<rlim_t>(kb) << 10) + (static_cast<rlim_t>(roomMb) << 20), RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace platform::test
