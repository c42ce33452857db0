// Scratch folders and small file helpers for the link-file tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace linkfiletest {

/// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    // The random number keeps test processes apart, the counter the folders within one process.
    ScratchFolder()
    {
        static std::atomic<int> counter{0};
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("carvona-linkfile-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing,
        // which in a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would name the same folder, and the first of the two to be destroyed would delete it
    // under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as the test wrote them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    // A final line end adds no empty entry: "a\n\nb\n" gives a, an empty line and b.
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

} // namespace linkfiletest
