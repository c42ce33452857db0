// Rectangular grid solid: allocation, ys3 / Z-map files, text dump and the cell operations.
#include "core/sim/Op5Sol3.h"

#include "core/sim/SolidBytes.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <limits>

using platform::ByteCursor;
using platform::ByteWriter;

namespace {

// The Z-map layout puts a base level where the ys3 header has minZ, which moves minZ and maxZ four
// bytes on. The merge count goes to 52, inside the bytes that the ys3 header carries in rest.
constexpr std::size_t kZMapBaseLevelOffset = 32;
constexpr std::size_t kZMapMinZOffset = 36;
constexpr std::size_t kZMapMaxZOffset = 40;
constexpr std::size_t kZMapMergeCountOffset = 52;

} // namespace

// The field order is the file format and must match read(): eleven 4-byte fields make 44 bytes,
// and rest adds 980 to reach 1024.
void Op5SolidHeader::write(ByteWriter& out) const
{
    out.i32(version);
    out.i32(reserved);
    out.i32(cols);
    out.i32(rows);
    out.f32(pitchX);
    out.f32(pitchY);
    out.f32(originX);
    out.f32(originY);
    out.f32(minZ);
    out.f32(maxZ);
    out.i32(mergeCount);
    out.bytes(rest.data(), rest.size());
}

bool Op5SolidHeader::read(ByteCursor& in)
{
    if (in.left() < kBytes)
        return false;
    version = in.i32();
    reserved = in.i32();
    cols = in.i32();
    rows = in.i32();
    pitchX = in.f32();
    pitchY = in.f32();
    originX = in.f32();
    originY = in.f32();
    minZ = in.f32();
    maxZ = in.f32();
    mergeCount = in.i32();
    return in.bytes(rest.data(), rest.size());
}

Op5Sol3::Op5Sol3()
{
    header.version = kVersion;
}

Op5Sol3::~Op5Sol3() = default;

std::int64_t Op5Sol3::GetFileSize() const
{
    // Nine bytes per cell: two 4-byte floats for top and bottom, and one code byte.
    return cellCount() * 9 + 1024;
}

// Sizes the arrays from the header, so cols and rows must be set first. Old cells are dropped even
// when the call then fails. A grid of 0 cells succeeds with empty arrays.
int Op5Sol3::AllocCells(bool clear)
{
    FreeCells();
    const std::int64_t n = cellCount();
    // A negative count cast to size_t would ask for a huge array.
    if (header.cols < 0 || header.rows < 0)
        return 0;
    try {
        top.assign(std::size_t(n), 0.0f);
        bottom.assign(std::size_t(n), 0.0f);
        code.assign(std::size_t(n), 0);
    } catch (const std::bad_alloc&) {
        FreeCells();
        return 0;
    }
    (void)clear; // vectors always come zeroed
    allocated_ = true;
    return 1;
}

// The header stays, so cellCount() can be positive while the arrays are empty; allocated_ tells
// the two states apart.
void Op5Sol3::FreeCells()
{
    top = {};
    bottom = {};
    code = {};
    allocated_ = false;
}

int Op5Sol3::writeBytes(const std::string& path, const ByteWriter& out) const
{
    return sim_detail::writeWholeFile(path, out.data()) ? 1 : 0;
}

int Op5Sol3::WriteSolidFile(const std::string& path)
{
    const std::int64_t n = cellCount();
    if (n <= 0 || !allocated_ || bottom.size() != std::size_t(n))
        return 0;
    ByteWriter w;
    w.reserve(std::size_t(GetFileSize()));
    // The arrays follow one another whole, not cell by cell; ReadSolidFile relies on this order of
    // tops, bottoms, codes.
    header.write(w);
    for (float v : top)
        w.f32(v);
    for (float v : bottom)
        w.f32(v);
    w.bytes(code.data(), code.size());
    return writeBytes(path, w);
}

// Bottoms are not stored. The file has a single base level, taken from header.minZ, so a solid
// read back has a flat underside.
int Op5Sol3::WriteZMapFile(const std::string& path)
{
    const std::int64_t n = cellCount();
    if (n <= 0 || top.size() != std::size_t(n) || code.size() != std::size_t(n))
        return 0;
    ByteWriter w;
    w.reserve(std::size_t(n) * 5 + Op5SolidHeader::kBytes);
    header.write(w);
    // Overwrites parts of the ys3 header just written, so these calls have to follow
    // header.write().
    w.putF32(kZMapBaseLevelOffset, header.minZ);
    w.putF32(kZMapMinZOffset, header.minZ);
    w.putF32(kZMapMaxZOffset, header.maxZ);
    w.putI32(kZMapMergeCountOffset, header.mergeCount);
    for (float v : top)
        w.f32(v);
    w.bytes(code.data(), code.size());
    return writeBytes(path, w);
}

int Op5Sol3::writeCellLines(const std::string& path,
                            const std::function<void(std::FILE*, std::int64_t)>& writeCell) const
{
    const std::int64_t n = cellCount();
    if (n <= 0 || !allocated_)
        return 0;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    for (std::int64_t i = 0; i < n; ++i)
        writeCell(f, i);
    // Buffered text may only reach the disk on closing, so a failed fclose counts as a failed
    // write.
    return std::fclose(f) == 0 ? 1 : 0;
}

int Op5Sol3::WriteText(const std::string& path)
{
    // Linear index back to column and row: with 4 columns, index 6 is column 2, row 1.
    return writeCellLines(path, [this](std::FILE* f, std::int64_t i) {
        const auto k = std::size_t(i);
        std::fprintf(f, "%d %d : %d %.3f %.3f\n", int(i % header.cols), int(i / header.cols), int(code[k]),
                     double(top[k]), double(bottom[k]));
    });
}

// Needs at least 1024 bytes in `bytes`, which loadFile() ensures; otherwise the subtraction would
// wrap. Extra bytes after the cells are accepted.
bool Op5Sol3::countsFit(const Op5SolidHeader& h, const std::vector<std::uint8_t>& bytes, std::int64_t bytesPerCell)
{
    if (h.cols < 0 || h.rows < 0)
        return false;
    const std::int64_t n = std::int64_t(h.cols) * std::int64_t(h.rows);
    const auto bodyBytes = std::int64_t(bytes.size() - Op5SolidHeader::kBytes);
    // Dividing the body size avoids the overflow that n * bytesPerCell could hit with huge counts.
    // A 10 x 10 grid at 9 bytes per cell needs a body of at least 900 bytes.
    return n <= bodyBytes / std::max<std::int64_t>(bytesPerCell, 1);
}

ByteCursor Op5Sol3::bodyOf(const std::vector<std::uint8_t>& bytes)
{
    return ByteCursor(bytes.data() + Op5SolidHeader::kBytes, bytes.size() - Op5SolidHeader::kBytes);
}

// Fills only the caller's `read`, so the solid's own header stays as it was until the caller has
// checked the counts.
bool Op5Sol3::loadFile(const std::string& path, std::vector<std::uint8_t>& bytes, Op5SolidHeader& read) const
{
    if (!sim_detail::readWholeFile(path, bytes))
        return false;
    ByteCursor in(bytes.data(), bytes.size());
    return read.read(in);
}

int Op5Sol3::ReadSolidFile(const std::string& path)
{
    FreeCells();
    std::vector<std::uint8_t> bytes;
    Op5SolidHeader h;
    if (!loadFile(path, bytes, h) || !countsFit(h, bytes, 9))
        return 0;
    // Adopted only after the size check, and before AllocCells, which takes its cell count from
    // it.
    header = h;
    if (!AllocCells(false))
        return 0;
    const std::size_t n = std::size_t(cellCount());
    ByteCursor in = bodyOf(bytes);
    in.floats(top.data(), n);
    in.floats(bottom.data(), n);
    in.bytes(code.data(), n);

    // Normalises the cells in two passes, because the lowest bottom is known only after the whole
    // grid is seen. With bottom/top pairs 2/5, -1/3 and 4/1, all with codes, the third becomes
    // empty, m ends at -1, and the empty cell gets -1 for both heights.
    float m = kEmptyLevel;
    for (std::size_t i = 0; i < n; ++i) {
        if (bottom[i] > top[i]) {
            top[i] = bottom[i];
            code[i] = 0;
        }
        if (code[i] != 0 && bottom[i] < m)
            m = bottom[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (code[i] == 0)
            top[i] = bottom[i] = m;
    }
    header.minZ = m;
    return 1;
}

int Op5Sol3::readZMapCommon(const std::string& path, std::vector<float>& topOut, std::vector<std::uint8_t>& codeOut,
                            float& baseLevel)
{
    FreeCells();
    std::vector<std::uint8_t> bytes;
    Op5SolidHeader h;
    if (!loadFile(path, bytes, h) || !countsFit(h, bytes, 5))
        return 0;
    const std::uint8_t* raw = bytes.data();
    // The header reader took these bytes in the ys3 layout, so the values are fetched again from
    // their Z-map offsets before the header is adopted.
    baseLevel = platform::loadFloat(raw + kZMapBaseLevelOffset);
    h.minZ = platform::loadFloat(raw + kZMapMinZOffset);
    h.maxZ = platform::loadFloat(raw + kZMapMaxZOffset);
    h.mergeCount = platform::loadI32(raw + kZMapMergeCountOffset);
    header = h;
    const std::size_t n = std::size_t(cellCount());
    try {
        topOut.assign(n, 0.0f);
        codeOut.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    ByteCursor in = bodyOf(bytes);
    in.floats(topOut.data(), n);
    in.bytes(codeOut.data(), n);
    // Comes last and leaves the solid's own arrays zeroed; the tops and codes wait in the output
    // vectors for the caller to move in.
    return AllocCells(false);
}

int Op5Sol3::ReadZMapFile(const std::string& path)
{
    std::vector<float> t;
    std::vector<std::uint8_t> c;
    float base = 0.0f;
    if (!readZMapCommon(path, t, c, base))
        return 0;
    top = std::move(t);
    code = std::move(c);
    std::fill(bottom.begin(), bottom.end(), base);
    return 1;
}

// No range check: the cells must be allocated and col and row inside the grid.
float Op5Sol3::GetTop(int col, int row) const
{
    return top[std::size_t(index(col, row))];
}

float Op5Sol3::GetBottom(int col, int row) const
{
    return bottom[std::size_t(index(col, row))];
}

int Op5Sol3::GetCellState(int col, int row) const
{
    return codeAt(col, row) != 0 ? 2 : 0;
}

// The first hit on an empty cell sets both heights; later hits can only raise the top. With
// AddLower, heights 5 (upper) and 2 (lower) give top 5, bottom 2 in either order. The low byte of
// c must not be 0, or the cell still counts as empty and the next hit starts it afresh.
void Op5Sol3::AddUpper(int col, int row, float z, int c)
{
    const auto i = std::size_t(index(col, row));
    if (code[i] == 0) {
        code[i] = std::uint8_t(c);
        top[i] = bottom[i] = z;
    } else if (z > top[i]) {
        code[i] = std::uint8_t(c);
        top[i] = z;
    }
}

void Op5Sol3::AddLower(int col, int row, float z, int c)
{
    const auto i = std::size_t(index(col, row));
    if (code[i] == 0) {
        code[i] = std::uint8_t(c);
        top[i] = bottom[i] = z;
    } else if (z < bottom[i]) {
        // The code is left alone, so a cell with both surfaces keeps the code of its upper one.
        bottom[i] = z;
    }
}

double Op5Sol3::GetVolume() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (code[i] != 0)
            sum += std::max(double(top[i]) - double(bottom[i]), 0.0);
    // Cells share one area, so it is applied once: two columns 4 high at pitch 0.5 x 0.5 give 8 *
    // 0.25 = 2.
    return sum * double(header.pitchX) * double(header.pitchY);
}

// A cell whose code has no bit in common with the mask becomes empty but keeps its heights. The
// result counts all cells, not the changed ones.
int Op5Sol3::AndCodes(int mask)
{
    for (auto& c : code)
        c = std::uint8_t(c & mask);
    return int(code.size());
}

// Only the low byte of value is stored, so 0 or 256 empties the cells.
int Op5Sol3::ReplaceCodes(int value)
{
    for (auto& c : code)
        if (c != 0)
            c = std::uint8_t(value);
    return int(code.size());
}

int Op5Sol3::Crop(int c0, int r0, int c1, int r1, Op5Sol3* target)
{
    c1 = std::min(c1, header.cols - 1);
    r1 = std::min(r1, header.rows - 1);
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    const int nc = c1 - c0 + 1;
    const int nr = r1 - r0 + 1;
    if (nc <= 1 || nr <= 1)
        return 0;
    const bool inPlace = target == nullptr || target == this;
    Op5Sol3& out = inPlace ? *this : *target;
    // Taken before out.AllocCells, which would wipe them when cropping in place. Moving avoids a
    // copy there; a separate target needs the source kept. If that allocation fails in place, the
    // cells are gone.
    const std::vector<float> srcTop = inPlace ? std::move(top) : top;
    const std::vector<float> srcBottom = inPlace ? std::move(bottom) : bottom;
    const std::vector<std::uint8_t> srcCode = inPlace ? std::move(code) : code;
    const int srcCols = header.cols;
    const Op5SolidHeader src = header;
    // minZ and maxZ come over from the full grid; UpdateZRange narrows them to the window.
    out.header = src;
    out.header.cols = nc;
    out.header.rows = nr;
    out.header.originX = src.originX + float(c0) * src.pitchX;
    out.header.originY = src.originY + float(r0) * src.pitchY;
    if (!out.AllocCells(false))
        return 0;
    const bool hasBottom = !out.bottom.empty() && !srcBottom.empty();
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            // Cropping 10 columns to columns 2..5 from row 3, the new cell (1, 1) has d = 5 and s
            // = 4 * 10 + 1 + 2 = 43.
            const auto s = std::size_t((r + r0) * srcCols + c + c0);
            const auto d = std::size_t(r * nc + c);
            out.top[d] = srcTop[s];
            out.code[d] = srcCode[s];
            if (hasBottom)
                out.bottom[d] = srcBottom[s];
        }
    }
    return 1;
}

// Thickness grows by 3 d: top 5 and bottom 2 with d = 1 become 6 and 0. Empty cells shift too, and
// the header's Z range is not updated. A negative d can push a bottom above its top, which
// UpdateZRange turns into an empty cell.
void Op5Sol3::Offset(float d)
{
    for (auto& t : top)
        t += d;
    for (auto& b : bottom)
        b -= 2.0f * d;
}

void Op5Sol3::UpdateZRange()
{
    // Start values beyond the expected heights. Without any material they stay, leaving minZ =
    // 1000000 above maxZ = -1000000.
    float lo = 1000000.0f;
    float hi = -1000000.0f;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (bottom[i] > top[i])
            code[i] = 0;
        if (code[i] == 0)
            continue;
        lo = std::min(lo, bottom[i]);
        hi = std::max(hi, top[i]);
    }
    header.minZ = lo;
    header.maxZ = hi;
}
