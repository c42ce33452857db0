// Helpers of the engine tests: scratch files and a calculation log whose text can be read back.
#pragma once

#include "core/engine/IofLogFile.h"
#include "core/engine/IofObject.h"
#include "platform/ScratchFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace enginetest {

/// The test program's own scratch folder, made at first use and taken away when the program ends.
inline std::filesystem::path scratchDir()
{
    struct Folder {
        std::filesystem::path path;
        Folder() :
            path(std::filesystem::temp_directory_path() /
                 ("carvona-engine-" + std::to_string(platform::currentProcessId())))
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string writeFile(const std::string& name, const std::string& bytes)
{
    const auto path = scratchDir() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

/// A calculation log in a scratch file, attached to objects under test.
class CapturedLog {
public:
    explicit CapturedLog(const std::string& name) :
        m_path((scratchDir() / name).string()), m_log(std::make_unique<IofLogFile>(m_path.c_str()))
    {
        // A test that captures the log needs it: a log that does not open ends the test.
        if (!m_log->Open())
            throw std::runtime_error("the log " + m_path + " does not open");
    }
    void attach(IofObject& obj) { obj.m_log.Attach(m_log.get()); }
    IofLogFile* get() { return m_log.get(); }
    std::string text()
    {
        m_log->Stream().flush();
        std::ifstream in(m_path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string m_path;
    std::unique_ptr<IofLogFile> m_log;
};

inline void putU32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void putF32(std::string& s, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(s, v);
}

inline void putF64(std::string& s, double d)
{
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

/// A binary STL file of the given triangles (nine coordinates each).
inline std::string binaryStl(const std::vector<std::vector<double>>& tris, char headerByte = ' ')
{
    std::string s(80, headerByte);
    putU32(s, static_cast<std::uint32_t>(tris.size()));
    for (const auto& t : tris) {
        for (int i = 0; i < 3; ++i)
            putF32(s, 0.0f);
        for (double c : t)
            putF32(s, static_cast<float>(c));
        s.append(2, '\0');
    }
    return s;
}

inline std::string textStl(const std::vector<std::vector<double>>& tris)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(17);
    os << "solid test\n";
    for (const auto& t : tris) {
        os << "  facet normal 0 0 1\n    outer loop\n";
        for (int i = 0; i < 3; ++i)
            os << "      vertex " << t[3 * i] << " " << t[3 * i + 1] << " " << t[3 * i + 2] << "\n";
        os << "    endloop\n  endfacet\n";
    }
    os << "endsolid test\n";
    return os.str();
}

/// The format and count records of a triangle model file that gives `total` triangles.
inline std::string modelFileHeader(std::int32_t total)
{
    std::string s;
    putU32(s, 0);
    putU32(s, 13);
    s += "FormatPMModel";
    putU32(s, 1);
    putU32(s, 4);
    putU32(s, static_cast<std::uint32_t>(total));
    return s;
}

/// A model file of `corners` (nine coordinates a triangle): a surface record for each count of
/// `surfaces`, taking the triangles in order (one holding them all when it is empty).
inline std::string modelFileOf(const std::vector<double>& corners, std::vector<int> surfaces = {})
{
    const int total = static_cast<int>(corners.size() / 9);
    if (surfaces.empty())
        surfaces.push_back(total);
    std::string s = modelFileHeader(total);
    std::size_t at = 0;
    for (const int part : surfaces) {
        putU32(s, 1000);
        putU32(s, static_cast<std::uint32_t>(part));
        for (int t = 0; t < part; ++t) {
            putU32(s, 1001);
            for (int k = 0; k < 9; ++k)
                putF64(s, corners[at++]);
        }
    }
    putU32(s, 10000);
    putU32(s, 8);
    s += "EndModel";
    return s;
}

/// The corners of a binary STL file's facets as written, nine coordinates each (empty if the
/// file is missing or not binary).
inline std::vector<double> binaryStlCorners(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 84)
        return {};
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    if (bytes.size() != 84 + 50 * std::size_t(count))
        return {};
    std::vector<double> corners;
    corners.reserve(9 * std::size_t(count));
    for (std::size_t f = 0; f < count; ++f)
        for (int k = 0; k < 9; ++k) {
            float c = 0;
            std::memcpy(&c, bytes.data() + 84 + 50 * f + 12 + 4 * std::size_t(k), 4);
            corners.push_back(c);
        }
    return corners;
}

/// The triangles of the box [x0, x0 + sx] x [y0, y0 + sy] x [z0, z0 + sz], outward.
inline std::vector<std::vector<double>> boxTriangles(double sx, double sy, double sz, double x0 = 0, double y0 = 0,
                                                     double z0 = 0)
{
    const double c[8][3] = {
        {x0, y0, z0},      {x0 + sx, y0, z0},      {x0 + sx, y0 + sy, z0},      {x0, y0 + sy, z0},
        {x0, y0, z0 + sz}, {x0 + sx, y0, z0 + sz}, {x0 + sx, y0 + sy, z0 + sz}, {x0, y0 + sy, z0 + sz}};
    const int tri[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<std::vector<double>> out;
    for (const auto& t : tri) {
        std::vector<double> v;
        for (int k : t)
            v.insert(v.end(), c[k], c[k] + 3);
        out.push_back(v);
    }
    return out;
}

/// Flat lists of nine coordinates a triangle, as one vector per triangle.
inline std::vector<std::vector<double>> splitTriangles(const std::vector<double>& flat)
{
    std::vector<std::vector<double>> out;
    for (std::size_t i = 0; i + 9 <= flat.size(); i += 9)
        out.emplace_back(flat.begin() + static_cast<std::ptrdiff_t>(i),
                         flat.begin() + static_cast<std::ptrdiff_t>(i + 9));
    return out;
}

} // namespace enginetest
