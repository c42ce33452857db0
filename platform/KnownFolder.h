// The application-data folders that SHGetFolderPath gave the Windows build: one per user, one
// shared by every user of the machine. Callers append their own company and product folders.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class KnownFolder {
    UserAppData,   ///< $XDG_DATA_HOME, else ~/.local/share
    CommonAppData, ///< $CARVONA_COMMON_DATA, else <install prefix>/share
};

/// Where `which` is, from the environment now (an unset, empty or relative variable means the
/// default). Does not touch the disk.
[[nodiscard]] std::filesystem::path knownFolderLocation(KnownFolder which);

/// The folder `which`, made (with its parents) when missing. False when it cannot be made or
/// is not a folder; `error`, when given, then says which folder and why.
[[nodiscard]] bool knownFolderPath(KnownFolder which, std::filesystem::path& folder, std::string* error = nullptr);

} // namespace platform
