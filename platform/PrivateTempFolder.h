// A folder of this process's own below the system's temporary folder: made with a name nobody
// can take first, readable by its owner only, and removed with everything in it when the object
// goes. For intermediate files that must never land beside the user's own.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class PrivateTempFolder {
public:
    /// Makes "<temp>/<prefix>-XXXXXX" (mode 0700); check ok(), error() says why it failed.
    explicit PrivateTempFolder(const std::string& prefix);
    /// Makes "<parent>/<prefix>-XXXXXX" (mode 0700) inside a folder of the caller's choosing.
    PrivateTempFolder(const std::filesystem::path& parent, const std::string& prefix);
    /// Removes the folder and what it holds.
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    [[nodiscard]] bool ok() const { return !path_.empty(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void make(const std::filesystem::path& parent, const std::string& prefix);

    std::filesystem::path path_;
    std::string error_;
};

} // namespace platform
