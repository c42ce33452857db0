// Rotary grid solid: allocation, ys4 files and the cell operations that differ from the
// rectangular solid.
#include "core/sim/Op5Sol4.h"

#include "core/sim/SolidBytes.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using platform::ByteCursor;
using platform::ByteWriter;

Op5Sol4::Op5Sol4()
{
    header.version = kVersion;
}

// The flag is ignored: old cells are dropped first and both arrays come back zeroed, so every cell
// starts empty. Zero columns or rows still succeed, with empty arrays.
int Op5Sol4::AllocCells(bool /*clear*/)
{
    FreeCells();
    if (header.cols < 0 || header.rows < 0)
        return 0;
    const auto n = std::size_t(cellCount());
    try {
        top.assign(n, 0.0f);
        code.assign(n, 0);
    } catch (const std::bad_alloc&) {
        FreeCells();
        return 0;
    }
    allocated_ = true;
    return 1;
}

int Op5Sol4::WriteSolidFile(const std::string& path)
{
    const std::int64_t n = cellCount();
    if (n <= 0 || !allocated_)
        return 0;
    ByteWriter w;
    w.reserve(std::size_t(n) * 5 + Op5SolidHeader::kBytes);
    header.write(w);
    for (float v : top)
        w.f32(v);
    w.bytes(code.data(), code.size());
    return writeBytes(path, w);
}

int Op5Sol4::WriteText(const std::string& path)
{
    return writeCellLines(path, [this](std::FILE* f, std::int64_t i) {
        const auto k = std::size_t(i);
        std::fprintf(f, "%d %d : %d %.3f\n", int(i % header.cols), int(i / header.cols), int(code[k]), double(top[k]));
    });
}

int Op5Sol4::ReadSolidFile(const std::string& path)
{
    FreeCells();
    std::vector<std::uint8_t> bytes;
    Op5SolidHeader h;
    if (!loadFile(path, bytes, h))
        return 0;
    const bool current = h.version == kVersion;
    // The older form has 9 bytes per cell because a second float array sits between radii and
    // codes. The size is checked before the header is adopted and cells are allocated.
    if (!countsFit(h, bytes, current ? 5 : 9))
        return 0;
    header = h;
    if (!AllocCells(false))
        return 0;
    const std::size_t n = std::size_t(cellCount());
    ByteCursor in = bodyOf(bytes);
    in.floats(top.data(), n);
    if (!current) {
        // Read only to move the cursor on to the codes; with one core radius for all cells there
        // is no place for a second height.
        std::vector<float> discard(n);
        in.floats(discard.data(), n);
    }
    in.bytes(code.data(), n);
    if (current)
        return 1;

    float m = 100000.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // A stored -60 becomes radius 40; a stored -120 would give -20 and is raised to 0.1, so
        // radii stay positive. With 40 as the smallest radius, minZ becomes 20.
        top[i] += kOldFormRadiusShift;
        if (top[i] < 0.1f)
            top[i] = 0.1f;
        if (top[i] < m)
            m = top[i];
        if (code[i] == 0)
            code[i] = 4;
    }
    header.minZ = 0.5f * m;
    (void)Crop(5, 5, header.cols - 5, header.rows - 5, nullptr);
    // Has to follow Crop, because the full turn is shared among the rows that remain.
    if (header.rows > 0)
        header.pitchY = float(2.0 * std::numbers::pi / header.rows);
    return 1;
}

int Op5Sol4::ReadZMapFile(const std::string& path)
{
    std::vector<float> t;
    std::vector<std::uint8_t> c;
    float base = 0.0f;
    if (!readZMapCommon(path, t, c, base))
        return 0;
    top = std::move(t);
    code = std::move(c);
    return 1;
}

float Op5Sol4::GetBottom(int, int) const
{
    return header.minZ;
}

void Op5Sol4::AddUpper(int col, int row, float z, int c)
{
    const auto i = std::size_t(index(col, row));
    // An empty cell takes any z, even one below its stored radius; a filled cell changes only for
    // a strictly larger z, so a tie keeps the old code.
    if (code[i] == 0 || z > top[i]) {
        code[i] = std::uint8_t(c);
        top[i] = z;
    }
}

double Op5Sol4::GetVolume() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (code[i] != 0)
            sum += std::max(double(top[i]) - double(header.minZ), 0.0);
    return sum * double(header.pitchX) * double(header.pitchY);
}

void Op5Sol4::FitCore()
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] != 0 && top[i] <= header.minZ) {
            top[i] = header.minZ;
            code[i] = 0;
        }
    }
}

int FindMaterialEnd(int col, int row, int dir, const Op5Sol4& solid)
{
    const int rows = solid.header.rows;
    if (solid.codeAt(col, row) == 0)
        return -1;
    int last = -1;
    int r = row;
    for (int step = 0; step < 20; ++step) {
        // The % operator can give a negative result, hence the added rows and second modulo: with
        // 360 rows, row 0 and dir -1 give -1, then 359. The row count must not be 0.
        r = ((r + dir) % rows + rows) % rows;
        if (solid.codeAt(col, r) == 0)
            return last;
        last = r;
    }
    return last;
}
