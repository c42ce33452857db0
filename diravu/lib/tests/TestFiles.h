#pragma once
// Files for the optimiser's tests: a fresh folder per test and whole-file reads.

#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavdiravu::testfiles {

// An empty folder in the temporary folder named after the running test and this process, so
// that runs side by side do not meet.
inline std::filesystem::path freshFolder(const std::string& prefix)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path()
        / (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-"
           + std::to_string(platform::currentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavdiravu::testfiles
