// Application-data folders from the XDG variables and the installation prefix.
#include "platform/KnownFolder.h"

#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

// An absolute path from the variable `name`, or empty (the XDG rules ignore relative ones).
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // The test of the first character also turns away an empty value, whose first character is the
    // terminating null.
    if (!value || value[0] != '/')
        return {};
    return value;
}

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // The user database is asked only when HOME is unset or empty. Its entry lives in storage that
    // a later call may overwrite; the returned path is a copy.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path knownFolderLocation(KnownFolder which)
{
    switch (which) {
    case KnownFolder::UserAppData: {
        const std::filesystem::path folder = absoluteFromEnvironment("XDG_DATA_HOME");
        return folder.empty() ? homeFolder() / ".local" / "share" : folder;
    }
    case KnownFolder::CommonAppData: {
        const std::filesystem::path folder = absoluteFromEnvironment("CARVONA_COMMON_DATA");
        return folder.empty() ? installPrefix() / "share" : folder;
    }
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

// `folder` is set only on success, so a caller's earlier value survives a failure.
bool knownFolderPath(KnownFolder which, std::filesystem::path& folder, std::string* error)
{
    const std::filesystem::path location = knownFolderLocation(which);
    std::error_code code;
    std::filesystem::create_directories(location, code);
    // The second look at `code` keeps an error from is_directory itself, such as denied access,
    // from being replaced by "not a directory".
    if (!code && !std::filesystem::is_directory(location, code) && !code)
        code = std::make_error_code(std::errc::not_a_directory);
    if (code) {
        if (error)
            *error = location.string() + ": cannot make the application-data folder: " + code.message();
        return false;
    }
    folder = location;
    return true;
}

} // namespace platform
