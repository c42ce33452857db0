// IMS surface-patch files. Every offset and count read from the file is checked against the
// file's size before it is used; an entity that points outside the file is skipped.
#include "core/engine/ImsFileIO.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Loads a whole IMS file into memory, indexes its entities and hands their geometry out through
// hooks or by number. Open must succeed first: it settles the byte order that every later read
// depends on and fills the bucket table from the directory at the file's end. Scan walks that
// table and calls a hook for each readable entity, while GetPatch and GetPolyline repeat the walk
// to fetch a single one. Records refer to each other by byte offsets from the start of the file,
// with 0 meaning none.
std::uint32_t swap32(std::uint32_t v)
{
    return __builtin_bswap32(v);
}
std::uint64_t swap64(std::uint64_t v)
{
    return __builtin_bswap64(v);
}

std::uint32_t loadU32(const unsigned char* p, bool swap)
{
    // Assembling from single bytes gives the little-endian value on any host and needs no
    // alignment. The swap then serves files written in the other byte order.
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return swap ? swap32(v) : v;
}

double loadDouble(const unsigned char* p, bool swap)
{
    std::uint64_t v = 0;
    // Runs from the last byte down, so p[0] ends up as the lowest byte, matching loadU32.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    if (swap)
        v = swap64(v);
    return std::bit_cast<double>(v);
}

// Records and arrays both start with 16 bytes of header. The code here uses the word at 4 as an
// array's element count, the one at 8 as a record's type and the one at 12 as its size.
constexpr std::int64_t kRecordHeader = 16;
// Bytes of the records as far as the reader reads them; a record whose size word is smaller
// (a curve or composite met where a surface was expected) is skipped.
constexpr std::int64_t kTriangleRecordSize = 24;
constexpr std::int64_t kPolylineRecordSize = 36;
constexpr std::int64_t kPatchRecordSize = 56;
constexpr std::int64_t kFaceRecordSize = 24;
constexpr std::int64_t kTrimLoopRecordSize = 24;
constexpr std::int64_t kCurveRecordSize = 32;

} // namespace

ImsFileIO::ImsFileIO() = default;

ImsFileIO::~ImsFileIO() = default;

bool ImsFileIO::ReadInt(std::int64_t offset, std::int32_t& value) const
{
    // Offset 0 is accepted here because Open reads the file header through this method. The record
    // and array readers refuse it themselves, since there it means no reference. On failure value
    // is left untouched.
    if (offset < 0 || offset + 4 > static_cast<std::int64_t>(m_data.size()))
        return false;
    value = static_cast<std::int32_t>(loadU32(m_data.data() + offset, m_bSwap));
    return true;
}

bool ImsFileIO::ReadDouble(std::int64_t offset, double& value) const
{
    if (offset < 0 || offset + 8 > static_cast<std::int64_t>(m_data.size()))
        return false;
    value = loadDouble(m_data.data() + offset, m_bSwap);
    return true;
}

bool ImsFileIO::ReadRecordType(std::int64_t offset, std::int32_t& type) const
{
    // Requires the whole header to fit, not just the type word.
    if (offset <= 0 || offset + kRecordHeader > static_cast<std::int64_t>(m_data.size()))
        return false;
    return ReadInt(offset + 8, type);
}

bool ImsFileIO::RecordHolds(std::int64_t offset, std::int64_t fieldsEnd) const
{
    std::int32_t size = 0;
    // Two separate checks: the bytes must lie inside the file, and the record's own size word must
    // cover them. The size is compared with an end counted from the record's start, so it includes
    // the header.
    return offset > 0 && offset + fieldsEnd <= static_cast<std::int64_t>(m_data.size()) && ReadInt(offset + 12, size) &&
           size >= fieldsEnd;
}

bool ImsFileIO::ReadTriangles(std::int64_t offset, std::int32_t& n, std::vector<double>& out) const
{
    std::int32_t arr = 0;
    std::vector<std::int32_t> corners;
    // The corner array holds one offset per triangle and may be longer than n, but not shorter.
    // Because that array had to fit in the file, n is bounded before it sizes the reserve below.
    if (!RecordHolds(offset, kTriangleRecordSize) || !ReadInt(offset + 16, n) || !ReadInt(offset + 20, arr) || n < 1 ||
        arr == 0 || !ReadIntArray(arr, corners) || static_cast<std::int64_t>(corners.size()) < n)
        return false;
    out.clear();
    out.reserve(9 * static_cast<std::size_t>(n));
    std::vector<double> one;
    for (std::int32_t i = 0; i < n; ++i) {
        // Each triangle is its own array of nine doubles, three corners of x, y and z. One
        // unreadable triangle rejects the whole patch, and out may then hold the earlier ones.
        if (!ReadDoubleArray(corners[static_cast<std::size_t>(i)], 9, one))
            return false;
        out.insert(out.end(), one.begin(), one.end());
    }
    return true;
}

bool ImsFileIO::ReadDoubleArray(std::int64_t offset, std::int64_t minCount, std::vector<double>& out) const
{
    std::int32_t count = 0;
    if (offset <= 0 || !ReadInt(offset + 4, count) || count < 0 || count < minCount)
        return false;
    const std::int64_t size = static_cast<std::int64_t>(m_data.size());
    // A positive minCount is also the number read: with minCount 9 and a stored count of 12, nine
    // doubles are taken and 16 + 72 = 88 bytes must fit. With minCount 0 the stored count decides.
    const std::int64_t n = minCount > 0 ? minCount : count;
    if (offset + kRecordHeader + 8 * n > size)
        return false;
    out.resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = loadDouble(m_data.data() + offset + kRecordHeader + 8 * i, m_bSwap);
    return true;
}

bool ImsFileIO::ReadIntArray(std::int64_t offset, std::vector<std::int32_t>& out) const
{
    std::int32_t count = 0;
    if (offset <= 0 || !ReadInt(offset + 4, count) || count < 0)
        return false;
    // Checked before the resize, so a corrupt count cannot cause a huge allocation.
    if (offset + kRecordHeader + 4 * static_cast<std::int64_t>(count) > static_cast<std::int64_t>(m_data.size()))
        return false;
    out.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(loadU32(m_data.data() + offset + kRecordHeader + 4 * i, m_bSwap));
    return true;
}

int ImsFileIO::Open(const char* path, int mode)
{
    // Comes before the mode check, so even a refused call drops the file that was open.
    Close();
    if (mode != 1)
        return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (m_data.empty())
        return -1;
    if (m_data.size() < 16) {
        Close();
        return -2;
    }
    // Read without swapping, since the byte order is not known yet. A magic number that matches
    // only when reversed marks a file in the other order. m_bSwap has to be set before the first
    // ReadInt below.
    const std::uint32_t magic = loadU32(m_data.data(), false);
    if (magic == kMagic)
        m_bSwap = false;
    else if (magic == swap32(kMagic))
        m_bSwap = true;
    else {
        Close();
        return -2;
    }
    std::int32_t version = 0;
    std::int32_t bom = 0;
    // The file holds 16 bytes at least (checked above): both words are there.
    static_cast<void>(ReadInt(8, version));
    static_cast<void>(ReadInt(12, bom));
    if (version > 1 && bom != 1) {
        Close();
        return -3;
    }

    // Filled before the directory is examined, so a file without a usable one still opens and
    // simply has no entities.
    m_table.assign(kBuckets, {});
    const std::int64_t size = static_cast<std::int64_t>(m_data.size());
    std::int32_t m = 0;
    // The last word is the number of directory entries, eight bytes each, stored just before it.
    // In a 1000-byte file with m = 3 the directory starts at 1000 - 4 - 24 = 972. The
    // multiplication is done in 64 bits so that a large m cannot wrap past the check.
    if (!ReadInt(size - 4, m) || m < 0 || 8 * static_cast<std::int64_t>(m) > size - 4)
        return 0; // no usable directory: an empty file of entities
    const std::int64_t dir = size - 4 - 8 * static_cast<std::int64_t>(m);
    for (std::int32_t k = 0; k < m; ++k) {
        std::int32_t recOffset = 0;
        std::int32_t recType = 0;
        // The directory was checked to lie inside the file above: both words are there.
        static_cast<void>(ReadInt(dir + 8 * k, recOffset));
        static_cast<void>(ReadInt(dir + 8 * k + 4, recType));
        // Only entries of this type lead to an entity; they hold its two keys and the offset of
        // its geometry record.
        if (recType != 103)
            continue;
        Entry e{};
        if (recOffset <= 0 || !ReadInt(recOffset + 16, e.key1) || !ReadInt(recOffset + 20, e.key2) ||
            !ReadInt(recOffset + 24, e.offset))
            continue;
        // Keys 2 and 5 give 800 + 5 - 400 = 405. The keys come from the file and may be negative,
        // and % keeps the sign of its left side, so the bucket count is added before the second
        // remainder to keep the index in range.
        const std::int64_t raw = static_cast<std::int64_t>(e.key1) * 400 + e.key2 - 400;
        const std::int64_t bucket = ((raw % kBuckets) + kBuckets) % kBuckets;
        auto& list = m_table[static_cast<std::size_t>(bucket)];
        // Inserting at the front makes a bucket run from its latest directory entry to its
        // earliest. This order decides the numbers that GetPatch and GetPolyline use.
        list.insert(list.begin(), e);
    }
    return 0;
}

void ImsFileIO::Close()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_table.clear();
    m_bSwap = false;
}

// Visits buckets in index order. A return inside the callable only skips to the next entity; the
// walk itself cannot be stopped early.
template <class F> void ImsFileIO::ForEachEntity(F&& f) const
{
    for (const auto& bucket : m_table)
        for (const Entry& e : bucket)
            f(e);
}

void ImsFileIO::OnPatch(const std::vector<double>&, int)
{
    ++m_nPatchCount;
}

void ImsFileIO::OnPolyline(const std::vector<double>&, int, int)
{
    ++m_nPolylineCount;
}

void ImsFileIO::ReadSurface(std::int64_t offset)
{
    // Patch record: knots in u and w and the control points at bytes 28, 32 and 36, the
    // trimming face at 40.
    std::int32_t arrays[3] = {0, 0, 0};
    std::int32_t trim = 0;
    if (!RecordHolds(offset, kPatchRecordSize))
        return;
    // RecordHolds made sure the record's words are all in the file.
    for (int k = 0; k < 3; ++k)
        static_cast<void>(ReadInt(offset + 28 + 4 * k, arrays[k]));
    static_cast<void>(ReadInt(offset + 40, trim));
    std::vector<double> a;
    // The arrays are read only to prove that they are readable; their contents are not passed on.
    // An absent array is accepted, a broken one drops the surface.
    for (std::int32_t arr : arrays)
        if (arr != 0 && !ReadDoubleArray(arr, 0, a))
            return;
    if (trim == 0) {
        OnSurface();
        return;
    }
    std::int32_t loopsArray = 0;
    std::vector<std::int32_t> loops;
    // An unreadable trimming face drops the surface altogether: it is not reported as an untrimmed
    // one.
    if (!RecordHolds(trim, kFaceRecordSize) || !ReadInt(static_cast<std::int64_t>(trim) + 16, loopsArray) ||
        !ReadIntArray(loopsArray, loops))
        return;
    OnBeginLoops();
    for (std::int32_t loop : loops) {
        std::int32_t curvesArray = 0;
        std::vector<std::int32_t> curves;
        // A broken loop is skipped before OnBeginLoop, so begin and end calls stay paired. A
        // broken curve further down is left out while its loop still gets both calls.
        if (!RecordHolds(loop, kTrimLoopRecordSize) || !ReadInt(static_cast<std::int64_t>(loop) + 20, curvesArray) ||
            !ReadIntArray(curvesArray, curves))
            continue;
        OnBeginLoop();
        for (std::int32_t curve : curves) {
            std::int32_t c1 = 0;
            std::int32_t c2 = 0;
            std::vector<double> d1;
            std::vector<double> d2;
            if (!RecordHolds(curve, kCurveRecordSize) || !ReadInt(static_cast<std::int64_t>(curve) + 24, c1) ||
                !ReadInt(static_cast<std::int64_t>(curve) + 28, c2) || !ReadDoubleArray(c1, 0, d1) ||
                !ReadDoubleArray(c2, 0, d2))
                continue;
            OnCurve(d1, d2);
        }
        OnEndLoop();
    }
    // Follows all the loops, so an override can collect them between OnBeginLoops and this call.
    OnTrimmedSurface();
}

void ImsFileIO::Scan()
{
    // The default hooks count by incrementing, so without this reset a second Scan would add to
    // the first.
    m_nPatchCount = m_nTrimmedSurfaceCount = m_nSurfaceCount = m_nPolylineCount = 0;
    ForEachEntity([&](const Entry& e) {
        if (e.offset == 0) {
            std::fputs("error surface \n", stdout);
            return;
        }
        std::int32_t type = 0;
        if (!ReadRecordType(e.offset, type))
            return;
        if (type == 301) {
            std::int32_t n = 0;
            std::vector<double> pts;
            if (ReadTriangles(e.offset, n, pts))
                OnPatch(pts, 3 * n);
        } else if (type == 302) {
            std::int32_t n = 0;
            std::int32_t kind = 0;
            std::int32_t arr = 0;
            if (!RecordHolds(e.offset, kPolylineRecordSize) || !ReadInt(e.offset + 16, n) ||
                !ReadInt(e.offset + 20, kind) || !ReadInt(e.offset + 32, arr))
                return;
            std::vector<double> pts;
            if (n > 0 && ReadDoubleArray(arr, 3 * static_cast<std::int64_t>(n), pts))
                OnPolyline(pts, n, kind);
        } else {
            // Every remaining type is tried as a surface; the size check in ReadSurface turns away
            // records that are too short to be one.
            ReadSurface(e.offset);
        }
    });
}

const double* ImsFileIO::GetPatch(int i, int& n, int& pointCount)
{
    m_lastArray.clear();
    int seen = 0;
    bool done = false;
    ForEachEntity([&](const Entry& e) {
        std::int32_t type = 0;
        // The done test makes the rest of the walk pass over everything once the patch is found.
        if (done || e.offset == 0 || !ReadRecordType(e.offset, type) || type != 301)
            return;
        std::int32_t cnt = 0;
        std::vector<double> pts;
        if (!ReadTriangles(e.offset, cnt, pts))
            return;
        // Numbers start at 1 and count only patches that could be read, as Scan does, so i runs up
        // to the number of OnPatch calls.
        if (++seen == i) {
            m_lastArray = std::move(pts);
            n = cnt;
            pointCount = 3 * cnt;
            done = true;
        }
    });
    // The pointer refers to m_lastArray and is valid only until the next GetPatch or GetPolyline.
    // On null, n and pointCount are left as the caller had them.
    return done ? m_lastArray.data() : nullptr;
}

const double* ImsFileIO::GetPolyline(int i, int& n, int& kind)
{
    m_lastArray.clear();
    int seen = 0;
    bool done = false;
    bool have = false;
    ForEachEntity([&](const Entry& e) {
        std::int32_t type = 0;
        if (done || e.offset == 0 || !ReadRecordType(e.offset, type) || type != 302)
            return;
        // Counted before the record is checked, unlike in GetPatch: an unreadable polyline keeps
        // its number and yields null.
        if (++seen != i)
            return;
        done = true;
        std::int32_t cnt = 0;
        std::int32_t k = 0;
        std::int32_t arr = 0;
        if (!RecordHolds(e.offset, kPolylineRecordSize) || !ReadInt(e.offset + 16, cnt) || !ReadInt(e.offset + 20, k) ||
            !ReadInt(e.offset + 32, arr))
            return;
        // Set before the points are read, so both outputs may have changed even when the result is
        // null.
        n = cnt;
        kind = k;
        if (cnt > 0 && ReadDoubleArray(arr, 3 * static_cast<std::int64_t>(cnt), m_lastArray))
            have = true;
    });
    return have ? m_lastArray.data() : nullptr;
}
