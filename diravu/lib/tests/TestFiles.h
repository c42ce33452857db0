// Files for the optimiser's tests: a fresh folder per test and whole-file reads.
#pragma once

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
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                    std::to_string(platform::currentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The shortest CL file: its end records alone (230, then 900, little-endian), a path that
// moves nowhere.
inline const std::string kEndOnlyCl("\xE6\0\0\0\x84\x03\0\0", 8);

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavdiravu::testfiles
