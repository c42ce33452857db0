// Libraries loaded by their Windows file name ("CedarControlAPI.dll", "lang\CarvonaLoc_1033.dll")
// from the program's own folders only, with a clear error when the library or an entry point is
// missing: a missing driver or language library is an expected, handled case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A shared library opened with dlopen. Move-only; the destructor closes it (dlclose), so
/// pointers taken from it must not outlive it.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    /// The Linux file name for a Windows library name: "X.dll" (any case) or "X" becomes
    /// "libX.so", folders before it are kept with '/' ("lang\X.dll" -> "lang/libX.so"). Empty
    /// for a name that could leave the program's folders: absolute, with a drive letter, or with
    /// a ".." component, and for an empty name.
    [[nodiscard]] static std::string fileNameFor(std::string_view windowsName);

    /// The folders searched, in order: the program's folder, then the installation's library
    /// folder (<program folder>/../lib/carvona). Never the working folder or LD_LIBRARY_PATH.
    [[nodiscard]] static std::vector<std::filesystem::path> searchFolders();

    /// Loads the library named `windowsName` (see fileNameFor) from the first search folder that
    /// holds it. False when the name is refused, no folder holds it, or dlopen fails (e.g. a
    /// dependency is missing); error() then says which and why. Closes any library held before.
    [[nodiscard]] bool load(std::string_view windowsName);

    /// Loads the library at `file` itself (a path, not a Windows name).
    [[nodiscard]] bool loadFile(const std::filesystem::path& file);

    /// The address of the exported symbol `name`, or null with error() naming the symbol and the
    /// library when it is missing or nothing is loaded.
    [[nodiscard]] void* symbol(const char* name);

    /// symbol() cast to a function pointer type, e.g. function<int (*)(int)>("Entry").
    template <typename FunctionPointer> [[nodiscard]] FunctionPointer function(const char* name)
    {
        return reinterpret_cast<FunctionPointer>(symbol(name));
    }

    /// Closes the library; safe when none is loaded.
    void unload();

    [[nodiscard]] bool isLoaded() const { return handle_ != nullptr; }
    /// The file loaded; empty when none.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::filesystem::path file_;
    std::string error_;
};

} // namespace platform
