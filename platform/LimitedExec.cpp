/*
 * Lowers the limit on the current process first, because it carries over through execv to the
 * program that takes its place.
 */
#include "platform/LimitedExec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

void execWithAddressSpaceLimit(std::uint64_t bytes, const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
{
    // Soft and hard limit are the same, so an unprivileged program cannot raise it again.
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "cannot limit the address space to %llu bytes: %s\n",
                     static_cast<unsigned long long>(bytes), std::strerror(errno));
        return;
    }
    std::vector<char*> argv;
    std::string name = program.string();
    // execv takes pointers to non-const characters, hence copies, which must outlive the call.
    std::vector<std::string> copies(arguments);
    argv.push_back(name.data());
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(name.c_str(), argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", name.c_str(), std::strerror(errno));
}

} // namespace platform
