// The folder of a test program's own files, as CTest names it in CARVONA_TESTDATA. A program run
// by hand without it (or with a folder that is not there) says what is missing and ends 1
// instead of reading files from wherever it happens to run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform::test {

/// The folder CARVONA_TESTDATA names. Unset, empty or no folder: a line on standard error saying
/// so, and the program ends with 1.
inline std::filesystem::path testDataFolder()
{
    const char* folder = std::getenv("CARVONA_TESTDATA");
    if (folder == nullptr || *folder == '\0') {
        std::fprintf(stderr, "CARVONA_TESTDATA is not set: it names the folder of this test program's files, "
                             "as CTest sets it (the testdata folder beside the CMakeLists.txt that declares "
                             "the program)\n");
        std::exit(1);
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "CARVONA_TESTDATA names %s, which is no folder\n", folder);
        std::exit(1);
    }
    return folder;
}

/// The file `name` in the test data folder (see `testDataFolder`).
inline std::filesystem::path testDataFile(const std::string& name)
{
    return testDataFolder() / name;
}

} // namespace platform::test
