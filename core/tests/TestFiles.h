// Temporary folders and whole-file byte access for the core tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace coretest {

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // Two random numbers go into the name to keep folders of parallel runs apart.
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("carvona-core-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        // The error_code overload reports failure without throwing, which matters in a destructor;
        // a folder that cannot be removed is simply left behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline Bytes readAll(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Little-endian int32 bytes, for building expected streams.
inline void appendInt(Bytes& out, std::int32_t value)
{
    // Shifting is done on the unsigned pattern: 1000 becomes E8 03 00 00, and -1 becomes four FF
    // bytes.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline Bytes ints(std::initializer_list<std::int32_t> values)
{
    Bytes out;
    for (std::int32_t v : values)
        appendInt(out, v);
    return out;
}

} // namespace coretest
