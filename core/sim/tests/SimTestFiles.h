// A temporary folder per test, little-endian byte builders for hand-made solid files, and the
// process the stock cuts as the job's process answers it.
#pragma once

#include "core/sim/SimProcessInfo.h"
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

/// A process with a path read from its CL path file and the names of its files.
class SimTestProcess : public SimProcessInfo {
public:
    // Null while the path is empty, as it is before ReadCLPath. The pointer refers to a member, so
    // it is valid only while this object lives.
    [[nodiscard]] TPMCLPath* GetCLPath() override { return clPath.IsEmpty() ? nullptr : &clPath; }
    [[nodiscard]] std::string GetYLKFileName() const override { return ylkFileName; }
    [[nodiscard]] std::string GetYCLFileName() const override { return yclFileName; }
    void SetYlkFileName(const std::string& name) { ylkFileName = name; }
    void SetYCLFileName(const std::string& name) { yclFileName = name; }
    // SetYCLFileName must come first, since the file name is taken from there.
    [[nodiscard]] bool ReadCLPath() { return clPath.ReadYCLFormat(yclFileName.c_str()); }

private:
    TPMCLPath clPath;
    std::string ylkFileName;
    std::string yclFileName;
};

class SimTempFolder {
public:
    SimTempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("carvona-sim-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~SimTempFolder()
    {
        // The error_code overload reports file system errors instead of throwing; an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Only builds the path; nothing is created.
    [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& i32(std::int32_t v)
    {
        // Low byte first whatever the host's order: 4100 = 0x1004 becomes 04 10 00 00. Negative
        // numbers come out in two's complement.
        for (int k = 0; k < 4; ++k)
            b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * k)));
        return *this;
    }
    Bytes& i16(std::int16_t v)
    {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
        return *this;
    }
    Bytes& f32(float f)
    {
        // Takes the bit pattern, not a converted value: 1.0f is 0x3F800000 and is written 00 00 80
        // 3F.
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(std::int32_t(u));
    }
    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    /// A 1024-byte solid header.
    Bytes& header(std::int32_t version, std::int32_t cols, std::int32_t rows, float pitch = 1.0f, float minZ = 0.0f,
                  float maxZ = 0.0f)
    {
        // Eleven 4-byte fields make 44 bytes, and zeros fill the rest up to 1024. The resize
        // counts from the current size, so the body must be appended after this call.
        i32(version).i32(0).i32(cols).i32(rows).f32(pitch).f32(pitch).f32(0).f32(0).f32(minZ).f32(maxZ).i32(0);
        b.resize(b.size() + 1024 - 44, 0);
        return *this;
    }
    void save(const std::string& path) const
    {
        // Binary mode keeps a byte 0x0A from being expanded on platforms that translate line ends.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

inline std::uintmax_t fileSize(const std::string& path)
{
    return std::filesystem::file_size(path);
}
