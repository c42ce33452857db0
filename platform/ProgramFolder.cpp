// The running program's folder, read once: the executable does not move while it runs.
#include "platform/ProgramFolder.h"

namespace platform {

std::filesystem::path programFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : exe.parent_path();
    }();
    return folder;
}

std::filesystem::path installPrefix()
{
    const std::filesystem::path folder = programFolder();
    return folder.empty() ? folder : folder.parent_path();
}

} // namespace platform
