#include "platform/PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

PrivateTempFolder::PrivateTempFolder(const std::string& prefix)
{
    std::error_code failed;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
    if (failed) {
        error_ = "no temporary folder: " + failed.message();
        return;
    }
    make(temp, prefix);
}

PrivateTempFolder::PrivateTempFolder(const std::filesystem::path& parent, const std::string& prefix)
{
    make(parent.empty() ? std::filesystem::path(".") : parent, prefix);
}

void PrivateTempFolder::make(const std::filesystem::path& temp, const std::string& prefix)
{
    std::string pattern = (temp / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) { // mkdtemp makes it 0700
        error_ = "cannot make a folder in " + temp.string() + ": " + std::strerror(errno);
        return;
    }
    path_ = pattern;
}

PrivateTempFolder::~PrivateTempFolder()
{
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

} // namespace platform
