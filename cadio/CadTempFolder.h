// The private folder of one TAVCADIO run for its intermediate files (the saved document, the map
// file, the IGES log): made inside the working folder with a name nobody can take first, and
// removed with its contents on every way the run ends, a cancel included.
#pragma once

#include <filesystem>

class CadTempFolder {
public:
    /// The folder, made on first use; throws std::runtime_error when it cannot be made.
    static const std::filesystem::path& path();
    /// Removes the folder and what it holds, if it was made. The next `path` makes a new one.
    static void remove();
};
