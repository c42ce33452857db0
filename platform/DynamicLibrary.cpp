// dlopen and dlsym behind Windows library names. Only absolute paths reach dlopen, so its own
// search (LD_LIBRARY_PATH, the working folder through "." entries, the cache) never applies.
#include "platform/DynamicLibrary.h"

#include "platform/ProgramFolder.h"

#include <dlfcn.h>
#include <utility>

namespace platform {
namespace {

std::string lastDlError()
{
    const char* text = dlerror();
    return text ? text : "unknown error";
}

bool endsWithDll(std::string_view name)
{
    if (name.size() < 4)
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
        if (c != ".dll"[i])
            return false;
    }
    return true;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
{
    *this = std::move(other);
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        file_ = std::move(other.file_);
        error_ = std::move(other.error_);
        other.file_.clear();
    }
    return *this;
}

std::string DynamicLibrary::fileNameFor(std::string_view windowsName)
{
    if (windowsName.empty() || windowsName.front() == '\\' || windowsName.front() == '/' ||
        windowsName.find(':') != std::string_view::npos || windowsName.find('\0') != std::string_view::npos)
        return {};
    std::vector<std::string> parts;
    std::string part;
    for (char c : windowsName) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& piece = parts[i];
        if (piece == "..")
            return {};
        if (piece.empty() || piece == ".") {
            if (i + 1 == parts.size())
                return {}; // no file name at the end
            continue;
        }
        if (i + 1 < parts.size()) {
            result += piece + "/";
            continue;
        }
        std::string_view base = piece;
        if (endsWithDll(base))
            base.remove_suffix(4);
        if (base.empty())
            return {};
        result += "lib" + std::string(base) + ".so";
    }
    return result;
}

std::vector<std::filesystem::path> DynamicLibrary::searchFolders()
{
    const std::filesystem::path folder = programFolder();
    if (folder.empty())
        return {};
    return {folder, installPrefix() / "lib" / "carvona"};
}

bool DynamicLibrary::load(std::string_view windowsName)
{
    unload();
    error_.clear();
    const std::string fileName = fileNameFor(windowsName);
    if (fileName.empty()) {
        error_ = "library \"" + std::string(windowsName) +
                 "\" refused: only a plain name or a folder below the program's may be loaded";
        return false;
    }
    std::string searched;
    for (const std::filesystem::path& folder : searchFolders()) {
        const std::filesystem::path candidate = folder / fileName;
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored))
            return loadFile(candidate);
        searched += (searched.empty() ? "" : ", ") + folder.string();
    }
    error_ = "library \"" + std::string(windowsName) + "\" (" + fileName + ") not found in " +
             (searched.empty() ? std::string("any folder (program folder unknown)") : searched);
    return false;
}

bool DynamicLibrary::loadFile(const std::filesystem::path& file)
{
    unload();
    error_.clear();
    const std::filesystem::path absolute = std::filesystem::absolute(file);
    dlerror();
    handle_ = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = "cannot load library \"" + absolute.string() + "\": " + lastDlError();
        return false;
    }
    file_ = absolute;
    return true;
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!handle_) {
        error_ = std::string("cannot look up \"") + name + "\": no library loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* text = dlerror();
        error_ = std::string("entry point \"") + name + "\" not found in \"" + file_.string() + "\"" +
                 (text ? std::string(": ") + text : std::string());
        return nullptr;
    }
    return address;
}

void DynamicLibrary::unload()
{
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    file_.clear();
}

} // namespace platform
