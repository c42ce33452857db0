// A folder claimed by one holder at a time: a program's work space that another program over the
// same user folder (another machine on a network home, another session) must not empty or fill.
// The claim is an flock on "<folder>.lock" beside the folder, so that emptying the folder never
// removes it, and the system lets go of it when the holder ends, killed or not.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// Move-only; the claim goes with the object. Two FolderLocks on one folder exclude each other
/// within one process as well as across processes.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Claims `folder` without waiting, letting go of any folder held before. False, with
    /// error() saying why, when another holder has it or the lock file cannot be made.
    [[nodiscard]] bool tryClaim(const std::filesystem::path& folder);
    void release();
    [[nodiscard]] bool held() const { return fd_ >= 0; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace platform
