// Folders, file kinds, links and small shared texts.
#include "app/document/AppRoutines.h"

#include "app/resources/StringTable.h"

#include "platform/KnownFolder.h"
#include "platform/PrinterQueues.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "1.1";

bool g_bOutputRunning = false;

fs::path productFolder(platform::KnownFolder which)
{
    return platform::knownFolderLocation(which) / LoadString(42842) / LoadString(42843);
}

bool makeFolder(const fs::path& folder, std::string& out)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (!fs::is_directory(folder, error))
            return false;
    }
    out = folder.string();
    return true;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

bool GetAppRegistryKey(std::string& key, const char* version)
{
    key = "Software\\" + LoadString(42842) + "\\" + LoadString(42843) + " " + (version != nullptr ? version : kVersion);
    return true;
}

bool GetUserDataFolder(std::string& folder)
{
    return makeFolder(productFolder(platform::KnownFolder::UserAppData) / kVersion, folder);
}

bool GetCommonDataFolder(std::string& folder)
{
    return makeFolder(productFolder(platform::KnownFolder::CommonAppData), folder);
}

bool GetCommonUserFolder(std::string& folder)
{
    return makeFolder(productFolder(platform::KnownFolder::UserAppData) / "User", folder);
}

bool IsValidFileName(const std::string& text)
{
    return text.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

std::string GetFileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool ResolveShortcut(const std::string& path, std::string& target)
{
    // Followed link by link, so that a link to a file not (yet) there still names its kind.
    constexpr int kMaxHops = 40;
    std::error_code error;
    fs::path current = path;
    if (!fs::is_symlink(current, error))
        return false;
    for (int hop = 0; hop < kMaxHops && fs::is_symlink(current, error); ++hop) {
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            return false;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    target = current.lexically_normal().string();
    return true;
}

int GetFileKind(const std::string& path)
{
    std::string file = path;
    if (std::string target; ResolveShortcut(path, target))
        file = target;
    const std::string extension = upper(GetFileExtension(file));
    if (extension == ".TPJ")
        return 0;
    if (extension == ".STL")
        return 1;
    if (extension == ".DXF")
        return 2;
    if (extension == ".3DM")
        return 3;
    if (extension == ".IGS" || extension == ".IGES")
        return 4;
    return -1;
}

bool IsInRecycleBin(const std::string& path)
{
    const fs::path file = fs::path(path).lexically_normal();
    const fs::path userTrash =
        (platform::knownFolderLocation(platform::KnownFolder::UserAppData) / "Trash").lexically_normal();
    const auto [end, rest] = std::mismatch(userTrash.begin(), userTrash.end(), file.begin(), file.end());
    if (end == userTrash.end())
        return true;
    for (const fs::path& part : file) {
        const std::string name = part.string();
        if (name == ".Trash" || name.rfind(".Trash-", 0) == 0)
            return true;
    }
    return false;
}

void SetOutputRunning(bool running)
{
    g_bOutputRunning = running;
}

bool IsOutputRunning()
{
    return g_bOutputRunning;
}

bool GetToolTypeText(int type, std::string& text)
{
    constexpr int kIds[] = {42879, 42880, 42881, 42882, 43099};
    if (type < 0 || type > 4)
        return false;
    text = LoadString(kIds[type]);
    return true;
}

bool GetToolMaterialText(int material, std::string& text)
{
    if (material != 0 && material != 1)
        return false;
    text = LoadString(material == 0 ? 42926 : 42927);
    return true;
}

std::string GetDegreeUnitText()
{
    return LoadString(61208);
}

bool GetPrinterInfo(const std::string& name, platform::PrinterQueue& info)
{
    std::vector<platform::PrinterQueue> queues;
    if (!platform::listPrinterQueues(queues))
        return false;
    for (const platform::PrinterQueue& queue : queues) {
        if (queue.name == name) {
            info = queue;
            return true;
        }
    }
    return false;
}
