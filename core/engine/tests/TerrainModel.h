// A real terrain nobody here modelled, for the tests and benchmarks that need a dense height
// field: the digital elevation model of the Jacksboro fault (344 x 403 samples, 3 arc seconds
// apart) that matplotlib ships as sample data (Debian's python-matplotlib-data). It is read
// from the compressed NumPy archive as it is installed and made into a closed solid: one
// square of `stepMm` a sample, two triangles each, walls down to a flat base at Z 0.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace enginetest {

inline const char* const kTerrainArchive = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";

/// Elevations in metres, row by row, as the archive holds them.
struct TerrainGrid {
    int rows = 0;
    int cols = 0;
    std::vector<std::int16_t> elevation;
    int at(int row, int col) const { return elevation[static_cast<std::size_t>(row) * cols + col]; }
};

namespace terraindetail {

inline std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

/// The bytes of one member of a zip archive (stored or deflated), empty when it is not there.
inline std::string zipMember(const std::string& zip, const std::string& name)
{
    if (zip.size() < 22)
        return {};
    std::size_t end = zip.size() - 22;
    while (end > 0 && le(zip, end, 4) != 0x06054b50)
        --end;
    if (le(zip, end, 4) != 0x06054b50)
        return {};
    std::size_t at = le(zip, end + 16, 4);
    for (std::uint32_t n = le(zip, end + 10, 2); n > 0 && at + 46 <= zip.size(); --n) {
        if (le(zip, at, 4) != 0x02014b50)
            return {};
        const std::uint32_t method = le(zip, at + 10, 2), packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const std::uint32_t nameLen = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comment = le(zip, at + 32, 2);
        const std::size_t local = le(zip, at + 42, 4);
        if (zip.compare(at + 46, nameLen, name) == 0 && nameLen == name.size()) {
            if (local + 30 > zip.size())
                return {};
            const std::size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
            if (data + packed > zip.size())
                return {};
            if (method == 0)
                return zip.substr(data, size);
            if (method != 8)
                return {};
            std::string out(size, '\0');
            z_stream s{};
            if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
                return {};
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = size;
            const int status = inflate(&s, Z_FINISH);
            inflateEnd(&s);
            return status == Z_STREAM_END && s.total_out == size ? out : std::string();
        }
        at += 46 + nameLen + extra + comment;
    }
    return {};
}

} // namespace terraindetail

/// The elevation grid, or an empty one when the archive is not installed or not as expected.
inline TerrainGrid readTerrain()
{
    std::ifstream in(kTerrainArchive, std::ios::binary);
    const std::string zip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string npy = terraindetail::zipMember(zip, "elevation.npy");
    // A version 1 array: magic, version, header length, then the header's dictionary.
    if (npy.size() < 10 || npy.compare(0, 6, "\x93NUMPY") != 0 || npy[6] != 1)
        return {};
    const std::size_t headerLen = terraindetail::le(npy, 8, 2);
    const std::string header = npy.substr(10, headerLen);
    if (header.find("'descr': '<i2'") == std::string::npos ||
        header.find("'fortran_order': False") == std::string::npos ||
        header.find("'shape': (344, 403)") == std::string::npos)
        return {};
    TerrainGrid grid;
    grid.rows = 344;
    grid.cols = 403;
    const std::size_t count = static_cast<std::size_t>(grid.rows) * grid.cols;
    if (npy.size() < 10 + headerLen + 2 * count)
        return {};
    grid.elevation.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        grid.elevation[k] = static_cast<std::int16_t>(terraindetail::le(npy, 10 + headerLen + 2 * k, 2));
    return grid;
}

/// The part of the terrain from sample (row0, col0) on, `rows` x `cols` samples, as triangles
/// (nine coordinates each): the surface `stepMm` a sample with the lowest sample of the whole
/// terrain `baseMm` above Z 0 and `mmPerMetre` of height a metre of elevation, four walls and a
/// base of two triangles at Z 0. Empty when the terrain is not installed.
inline std::vector<double> terrainTriangles(int row0, int col0, int rows, int cols, double stepMm, double mmPerMetre,
                                            double baseMm)
{
    const TerrainGrid grid = readTerrain();
    if (grid.elevation.empty() || row0 < 0 || col0 < 0 || rows < 2 || cols < 2 || row0 + rows > grid.rows ||
        col0 + cols > grid.cols)
        return {};
    const int lowest = *std::min_element(grid.elevation.begin(), grid.elevation.end());
    const auto z = [&](int i, int j) { return baseMm + (grid.at(row0 + i, col0 + j) - lowest) * mmPerMetre; };
    std::vector<double> t;
    t.reserve(static_cast<std::size_t>(rows) * cols * 18 + static_cast<std::size_t>(rows + cols) * 36 + 18);
    const auto put = [&](double x, double y, double h) { t.insert(t.end(), {x, y, h}); };
    const auto top = [&](int i, int j) { put(j * stepMm, i * stepMm, z(i, j)); };
    const auto foot = [&](int i, int j) { put(j * stepMm, i * stepMm, 0.0); };
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j + 1 < cols; ++j) {
            top(i, j), top(i, j + 1), top(i + 1, j + 1);
            top(i, j), top(i + 1, j + 1), top(i + 1, j);
        }
    // The walls, outward, one quad under each edge of the surface's rim.
    const auto wall = [&](int i0, int j0, int i1, int j1) {
        top(i0, j0), foot(i0, j0), foot(i1, j1);
        top(i0, j0), foot(i1, j1), top(i1, j1);
    };
    for (int j = 0; j + 1 < cols; ++j) {
        wall(0, j + 1, 0, j);
        wall(rows - 1, j, rows - 1, j + 1);
    }
    for (int i = 0; i + 1 < rows; ++i) {
        wall(i, 0, i + 1, 0);
        wall(i + 1, cols - 1, i, cols - 1);
    }
    const double w = (cols - 1) * stepMm, d = (rows - 1) * stepMm;
    put(0, 0, 0), put(w, d, 0), put(w, 0, 0);
    put(0, 0, 0), put(0, d, 0), put(w, d, 0);
    return t;
}

} // namespace enginetest
