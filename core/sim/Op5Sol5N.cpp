// Multi-segment grid solid: allocation, ys5 files, text dump and the cell operations.
#include "core/sim/Op5Sol5N.h"

#include "core/sim/SolidBytes.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <algorithm>
#include <cstdio>

using platform::ByteCursor;
using platform::ByteWriter;

Op5Sol5N::Op5Sol5N(bool ownsLists) : ownsLists_(ownsLists)
{
    header.version = kVersion;
}

// Point lists are owned by the solid's vectors and always released with it, whatever
// `ownsLists` says; the flag is kept for callers that ask.
Op5Sol5N::~Op5Sol5N() = default;

// WriteSolidFile reserves its buffer from this: 100 cells with 2 points each come to 1024 + 200 +
// 1600 = 2824 bytes.
std::int64_t Op5Sol5N::GetFileSize() const
{
    std::int64_t points = 0;
    for (std::int16_t c : count)
        points += c;
    return 1024 + 2 * cellCount() + 8 * points;
}

int Op5Sol5N::AllocCells(bool /*clear*/)
{
    FreeCells();
    if (header.cols < 0 || header.rows < 0)
        return 0;
    const auto n = std::size_t(cellCount());
    try {
        count.assign(n, 0);
        lists.assign(n, {});
    } catch (const std::bad_alloc&) {
        FreeCells();
        return 0;
    }
    allocated_ = true;
    return 1;
}

void Op5Sol5N::FreeCells()
{
    Op5Sol3::FreeCells();
    count = {};
    lists = {};
}

// A new size replaces the list with zeroed points and loses the old ones, while an unchanged
// non-zero size keeps the contents, so callers must write every point themselves. n is limited to
// 0..32767 to fit the 16-bit count; index is not checked.
int Op5Sol5N::SetPointCount(int index, int n)
{
    const auto i = std::size_t(index);
    n = std::clamp(n, 0, int(INT16_MAX));
    if (n == count[i] && lists[i].size() == std::size_t(n) && n > 0)
        return 1;
    lists[i].assign(std::size_t(n), Op5Point{});
    count[i] = std::int16_t(n);
    return 1;
}

int Op5Sol5N::WriteSolidFile(const std::string& path)
{
    const std::int64_t n = cellCount();
    if (n <= 0 || !allocated_)
        return 0;
    header.version = kFileVersion;
    ByteWriter w;
    w.reserve(std::size_t(GetFileSize()));
    header.write(w);
    // All counts come before all points, so the reader can check the total against the file size
    // before it allocates any list.
    for (std::int16_t c : count)
        w.i16(c);
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        for (int k = 0; k < count[i]; ++k) {
            w.i32(lists[i][std::size_t(k)].code);
            w.f32(lists[i][std::size_t(k)].z);
        }
    }
    return writeBytes(path, w);
}

int Op5Sol5N::WriteZMapFile(const std::string&)
{
    return 0;
}

int Op5Sol5N::WriteText(const std::string& path)
{
    return writeCellLines(path, [this](std::FILE* f, std::int64_t i) {
        const auto k = std::size_t(i);
        std::fprintf(f, "%d %d : ", int(i % header.cols), int(i / header.cols));
        for (int p = 0; p < count[k]; ++p)
            std::fprintf(f, " [%d]%.3f", lists[k][std::size_t(p)].code, double(lists[k][std::size_t(p)].z));
        std::fprintf(f, "\n");
    });
}

int Op5Sol5N::ReadSolidFile(const std::string& path)
{
    FreeCells();
    std::vector<std::uint8_t> bytes;
    Op5SolidHeader h;
    if (!loadFile(path, bytes, h) || !countsFit(h, bytes, 2))
        return 0;
    const bool older = h.version < kFileVersion;
    const std::size_t n = std::size_t(std::int64_t(h.cols) * h.rows);
    ByteCursor in = bodyOf(bytes);
    std::vector<std::int16_t> counts(n);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        counts[i] = in.i16();
        if (counts[i] < 0)
            return 0;
        total += counts[i];
    }
    // Every point costs 8 bytes (4 in the older form, plus one code byte per cell).
    const std::int64_t need = older ? total * 4 + std::int64_t(n) : total * 8;
    // Tested before allocation so that a wrong count cannot ask for more points than the file
    // holds. Ten cells with 20 points in all need 160 bytes, or 90 in the older form.
    if (!in.ok() || need > std::int64_t(in.left()))
        return 0;

    // Only the header is put back when allocation fails; the previous cells were already released
    // on entry.
    const Op5SolidHeader old = header;
    header = h;
    if (!AllocCells(false)) {
        header = old;
        return 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        SetPointCount(int(i), counts[i]);
        for (auto& p : lists[i]) {
            if (!older)
                p.code = in.i32();
            p.z = in.f32();
        }
    }
    // The older form keeps its code bytes after all the heights, so they can be read only once the
    // loop above has consumed every z. A byte is read for empty cells too, to keep the cursor in
    // step.
    if (older) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t c = 0;
            in.bytes(&c, 1);
            for (auto& p : lists[i])
                p.code = c;
        }
    }
    return 1;
}

int Op5Sol5N::ReadZMapFile(const std::string& path)
{
    std::vector<float> t;
    std::vector<std::uint8_t> c;
    float base = 0.0f;
    if (!readZMapCommon(path, t, c, base))
        return 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        SetPointCount(int(i), 2);
        lists[i][0] = {c[i], t[i]};
        lists[i][1] = {c[i], base};
    }
    return 1;
}

// The cell must hold at least one point, since front() on an empty list is undefined; GetCellState
// tells whether it does. GetBottom has the same condition.
float Op5Sol5N::GetTop(int col, int row) const
{
    return lists[std::size_t(index(col, row))].front().z;
}

float Op5Sol5N::GetBottom(int col, int row) const
{
    const auto i = std::size_t(index(col, row));
    return lists[i][std::size_t(count[i] - 1)].z;
}

int Op5Sol5N::GetCellState(int col, int row) const
{
    return count[std::size_t(index(col, row))];
}

double Op5Sol5N::GetVolume() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count.size(); ++i) {
        // Heights 10, 8, 5, 1 give 2 + 4 = 6. An unpaired last point is skipped and a pair in the
        // wrong order counts as 0.
        for (int k = 0; k + 1 < count[i]; k += 2)
            sum += std::max(double(lists[i][std::size_t(k)].z) - double(lists[i][std::size_t(k + 1)].z), 0.0);
    }
    return sum * double(header.pitchX) * double(header.pitchY);
}

int Op5Sol5N::AndCodes(int mask)
{
    for (std::size_t i = 0; i < count.size(); ++i)
        for (int k = 0; k < count[i]; ++k)
            lists[i][std::size_t(k)].code &= mask;
    return int(count.size());
}

int Op5Sol5N::ReplaceCodes(int value)
{
    for (std::size_t i = 0; i < count.size(); ++i) {
        for (int k = 0; k < count[i]; ++k) {
            auto& p = lists[i][std::size_t(k)];
            // Low three bits of 1, 5, 6 or 7 select a point; 0, 2, 3 and 4 leave it alone. The
            // whole code is replaced, so 33 (32 + 1) loses its upper bits as well.
            const int kind = p.code & 7;
            if (kind == 1 || kind > 4)
                p.code = value;
        }
    }
    return int(count.size());
}

void Op5Sol5N::UpdateZRange()
{
    // These start values survive when every cell is empty, leaving minZ above maxZ.
    float lo = 1000000.0f;
    float hi = -1000000.0f;
    for (std::size_t i = 0; i < count.size(); ++i) {
        if (count[i] <= 0)
            continue;
        const float t = lists[i].front().z;
        const float b = lists[i][std::size_t(count[i] - 1)].z;
        hi = std::max({hi, t, b});
        lo = std::min(lo, b);
    }
    header.minZ = lo;
    header.maxZ = hi;
}

int Op5Sol5N::FillHoles()
{
    const int cols = header.cols;
    const int rows = header.rows;
    int filled = 0;
    // The border is left out so that all four neighbours exist. Cells are filled in place, so one
    // filled earlier serves as a neighbour for later ones.
    for (int col = 1; col <= cols - 2; ++col) {
        for (int row = 1; row <= rows - 2; ++row) {
            const int i = index(col, row);
            if (count[std::size_t(i)] != 0)
                continue;
            const int nb[4] = {i - 1, i + 1, i - cols, i + cols};
            const int k = count[std::size_t(nb[0])];
            bool same = true;
            for (int e : nb)
                same = same && count[std::size_t(e)] == k;
            if (!same)
                continue;
            ++filled;
            // Already counted although it stays empty, because four empty neighbours also agree on
            // their count.
            if (k == 0)
                continue;
            SetPointCount(i, k);
            for (int j = 0; j < k; ++j) {
                float sum = 0.0f;
                for (int e : nb)
                    sum += lists[std::size_t(e)][std::size_t(j)].z;
                // Heights are averaged point by point, tops of 10, 10, 12 and 12 giving 11, while
                // the code comes from the neighbour one column before.
                lists[std::size_t(i)][std::size_t(j)] = {lists[std::size_t(nb[0])][std::size_t(j)].code, 0.25f * sum};
            }
        }
    }
    return filled;
}
