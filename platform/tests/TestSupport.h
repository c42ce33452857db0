// Helpers for the platform tests: names unique to one test run, and a temporary folder that the
// environment variables of the user's and the machine's files point into.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::test {

/// A shared-object name no other test run uses: the test's own name and this process's pid.
inline std::string uniqueName(const std::string& base)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return base + " " + (info ? info->name() : "none") + " " + std::to_string(getpid());
}

/// The number of a process that has ended: a child made and waited for. What a killed writer
/// left carries such a number.
inline long goneProcessId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

/// The helper program of the cross-process tests, built beside the test programs.
inline std::filesystem::path childProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "platform_test_child";
}

/// A folder made with mkdtemp and removed with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "carvona-test-XXXXXX");
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Points XDG_CONFIG_HOME, XDG_DATA_HOME, CARVONA_MACHINE_HIVE and CARVONA_COMMON_DATA into a
/// fresh temporary folder for the scope, so tests never touch the real user's files.
class ScopedDataFolders {
public:
    ScopedDataFolders()
    {
        set("XDG_CONFIG_HOME", root_.path() / "config");
        set("XDG_DATA_HOME", root_.path() / "data");
        set("CARVONA_MACHINE_HIVE", root_.path() / "machine" / "machine.reg");
        set("CARVONA_COMMON_DATA", root_.path() / "common");
    }
    ~ScopedDataFolders()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    [[nodiscard]] const std::filesystem::path& root() const { return root_.path(); }

private:
    void set(const std::string& name, const std::filesystem::path& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    TempFolder root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace platform::test
