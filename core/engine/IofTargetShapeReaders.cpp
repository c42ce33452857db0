// Target shape readers: STL (text and binary), the triangle model file, vertex files, minimal
// OBJ files and IMS surface-patch files. Files are read whole into memory and every count and
// record is checked against the bytes that are left.
#include "core/engine/IofTargetShape.h"

#include "core/engine/ImsFileIO.h"
#include "core/engine/IofParallel.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

bool readWholeFile(const char* path, std::vector<char>& data)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    data.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return size == 0 || static_cast<bool>(in.read(data.data(), size));
}

/// Reads lines as a C line reader with a buffer of `size` characters does: at most size - 1
/// characters, up to and including the line feed.
class LineReader {
public:
    LineReader(const std::vector<char>& data, std::size_t size) : m_data(data), m_size(size) { }

    /// False at the end of the data.
    bool Next(std::string& line)
    {
        if (m_pos >= m_data.size())
            return false;
        line.clear();
        while (m_pos < m_data.size() && line.size() + 1 < m_size) {
            const char c = m_data[m_pos++];
            line.push_back(c);
            if (c == '\n')
                break;
        }
        return true;
    }

private:
    const std::vector<char>& m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    return p;
}

/// Parses up to `count` numbers (doubles or ints) separated by white space, in the C locale;
/// returns how many were read.
template <typename T> int parseNumbers(const char* p, const char* end, T* out, int count)
{
    for (int i = 0; i < count; ++i) {
        p = skipBlanks(p, end);
        if (p < end && *p == '+')
            ++p;
        auto r = std::from_chars(p, end, out[i]);
        if constexpr (std::is_floating_point_v<T>) {
            // Out of range: beyond the largest double it reads as infinite (and is refused
            // with the corner), below the smallest as zero, as strtod answers.
            if (r.ec == std::errc::result_out_of_range) {
                const std::string_view word(p, static_cast<std::size_t>(r.ptr - p));
                const std::size_t e = word.find_first_of("eE");
                const bool tiny = e != std::string_view::npos && e + 1 < word.size() && word[e + 1] == '-';
                const double mag = tiny ? 0.0 : HUGE_VAL;
                out[i] = word.front() == '-' ? -mag : mag;
                r.ec = std::errc();
            }
        }
        if (r.ec != std::errc())
            return i;
        p = r.ptr;
    }
    return count;
}

class ByteCursor {
public:
    explicit ByteCursor(std::span<const char> data) : m_data(data) { }
    bool Int32(std::int32_t& v)
    {
        std::uint32_t u = 0;
        if (!LittleEndian(u))
            return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool Float(float& v)
    {
        std::int32_t i = 0;
        if (!Int32(i))
            return false;
        v = std::bit_cast<float>(i);
        return true;
    }
    bool Double(double& v)
    {
        std::uint64_t u = 0;
        if (!LittleEndian(u))
            return false;
        v = std::bit_cast<double>(u);
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (n > m_data.size() - m_pos)
            return false;
        m_pos += n;
        return true;
    }
    void Seek(std::size_t pos) { m_pos = pos; }
    std::size_t Position() const { return m_pos; }
    std::size_t Left() const { return m_data.size() - m_pos; }

private:
    /// Reads an unsigned integer stored least significant byte first.
    template <typename U> bool LittleEndian(U& u)
    {
        constexpr std::size_t kBytes = sizeof(U);
        if (m_pos + kBytes > m_data.size())
            return false;
        u = 0;
        for (std::size_t i = kBytes; i-- > 0;)
            u = static_cast<U>((u << 8) | static_cast<unsigned char>(m_data[m_pos + i]));
        m_pos += kBytes;
        return true;
    }

    std::span<const char> m_data;
    std::size_t m_pos = 0;
};

} // namespace

namespace {

/// Largest coordinate a reader takes, in mm: a corner beyond it, or not finite, is damage, and
/// one such corner would spoil the box and the planes of the whole model.
constexpr double kMaxCoordinateMm = 1e9;

bool usablePoint(const double p[3])
{
    // NaN fails every comparison, so it is refused too.
    return std::fabs(p[0]) <= kMaxCoordinateMm && std::fabs(p[1]) <= kMaxCoordinateMm &&
           std::fabs(p[2]) <= kMaxCoordinateMm;
}

/// Reports the entities a reader skips for unusable coordinates: a line for each of the first
/// few, then their count.
class SkippedEntities {
public:
    SkippedEntities(const IofObject::LogFile& log, const char* reader) : m_log(log), m_reader(reader) { }
    ~SkippedEntities()
    {
        if (m_count > kLines)
            m_log << "### IofTargetShape::" << m_reader << " : " << std::to_string(m_count).c_str()
                  << " entities skipped (coordinate not finite or beyond 1e9 mm)\n";
    }
    /// `entity` names what is skipped, for example "facet 3".
    void Skip(const std::string& entity)
    {
        if (++m_count <= kLines)
            m_log << "### IofTargetShape::" << m_reader << " : " << entity.c_str()
                  << " skipped (coordinate not finite or beyond 1e9 mm)\n";
    }

private:
    static constexpr long long kLines = 10;
    const IofObject::LogFile& m_log;
    const char* m_reader;
    long long m_count = 0;
};

bool cornersCoincide(const double a[3], const double b[3], double tol)
{
    return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol && std::fabs(a[2] - b[2]) < tol;
}

/// True when any two corners of the triangle lie within `tol` of each other on every axis.
bool hasCoincidentCorners(const double p1[3], const double p2[3], const double p3[3], double tol)
{
    return cornersCoincide(p1, p2, tol) || cornersCoincide(p2, p3, tol) || cornersCoincide(p1, p3, tol);
}
} // namespace

int IofTargetShape::ReadSTLFile(const char* path)
{
    std::vector<char> data;
    if (!readWholeFile(path, data)) {
        m_log << "### IofTargetShape::ReadSTLFile : InputFile Open error\n";
        return -1;
    }
    // A binary file is its 84-byte head and 50 bytes a facet, as many as its count says: so it
    // is known whatever its bytes (zero normals and round coordinates have no top bit set, and
    // a file of one or two facets is shorter than 160 bytes). Otherwise a byte with its top bit
    // set among the first records marks a binary file, which text never has.
    bool binary = false;
    if (data.size() >= 84) {
        std::uint64_t count = 0;
        for (std::size_t i = 84; i-- > 80;)
            count = (count << 8) | static_cast<unsigned char>(data[i]);
        binary = data.size() == 84 + 50 * count;
    }
    if (!binary && data.size() < 160) {
        m_log << "### IofTargetShape::ReadSTLFile : Not STL File error\n";
        return -1;
    }
    for (std::size_t i = 80; i < 160 && !binary; ++i)
        if (static_cast<unsigned char>(data[i]) & 0x80)
            binary = true;

    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    SkippedEntities skipped(m_log, "ReadSTLFile");
    long long facet = 0;
    std::vector<double> corners; // the usable facets, nine coordinates each
    auto add = [&](const double p[3][3]) {
        ++facet;
        if (!usablePoint(p[0]) || !usablePoint(p[1]) || !usablePoint(p[2])) {
            skipped.Skip("facet " + std::to_string(facet));
            return;
        }
        if (hasCoincidentCorners(p[0], p[1], p[2], m_dPointTol))
            return;
        for (int c = 0; c < 3; ++c)
            corners.insert(corners.end(), p[c], p[c] + 3);
    };

    if (binary) {
        // The triangle count of the header is not trusted: facets are read while whole ones remain.
        corners.reserve((data.size() - 84) / 50 * 9);
        ByteCursor cur(data);
        cur.Seek(84);
        for (;;) {
            double p[3][3];
            float f = 0;
            if (!cur.Skip(12))
                break;
            bool ok = true;
            for (int c = 0; c < 3 && ok; ++c)
                for (int k = 0; k < 3 && ok; ++k) {
                    ok = cur.Float(f);
                    p[c][k] = f;
                }
            if (!ok || !cur.Skip(2))
                break;
            add(p);
        }
    } else {
        LineReader reader(data, 160);
        std::string line;
        auto nextLine = [&](std::string& out) -> bool {
            if (!reader.Next(out))
                return false;
            if (out == "endsolid" || out == "ENDSOLID")
                return false;
            if (!out.empty())
                out.pop_back();
            if (!out.empty() && out.back() == '\r')
                out.pop_back();
            return true;
        };
        bool reading = true;
        while (reading && nextLine(line)) {
            if (line.find_first_not_of(' ') == std::string::npos)
                break;
            const std::size_t s = line.find_first_not_of(' ');
            if (line.compare(s, 5, "facet") != 0 && line.compare(s, 5, "FACET") != 0)
                continue;
            std::string l;
            if (!nextLine(l))
                break;
            double p[3][3] = {};
            for (int c = 0; c < 3 && reading; ++c) {
                if (!nextLine(l)) {
                    reading = false;
                    break;
                }
                const char* b = l.data();
                const char* e = b + l.size();
                b = skipBlanks(b, e);
                while (b < e && *b != ' ' && *b != '\t')
                    ++b;
                (void)parseNumbers(b, e, p[c], 3);
            }
            if (!reading)
                break;
            if (!nextLine(l) || !nextLine(l))
                break;
            add(p);
        }
    }
    std::vector<char>().swap(data);
    AddTriangles(mesh, vblock, fblock, corners);
    FinishMesh();
    return 0;
}

int IofTargetShape::ReadModelFile(const char* path)
{
    // Mapped, not copied: the file's pages are read where they lie, and the triangles' records on
    // the cores, with no buffer of the file's size to take from the system and fill first.
    platform::MappedFile file;
    if (!file.open(path)) {
        m_log << "### IofTargetShape::ReadSTLFile : InputFile Open error\n";
        return -1;
    }
    const std::span<const char> data(reinterpret_cast<const char*>(file.data()), file.size());
    ByteCursor cur(data);
    std::int32_t tag = 0;
    std::int32_t length = 0;
    if (!cur.Int32(tag) || tag != 0 || !cur.Int32(length) || length < 0 || !cur.Skip(static_cast<std::size_t>(length)))
        return -1;
    std::int32_t value = 0;
    if (!cur.Int32(tag) || tag != 1 || !cur.Int32(length) || !cur.Int32(value))
        return -1;

    // The model is whole or not read: a file cut short, or one whose counts it does not hold,
    // was machined as the part it no longer is.
    constexpr std::size_t kTriangleRecordBytes = 4 + 9 * 8;
    bool meshOpen = false;
    const auto damaged = [this, &meshOpen](const char* why) {
        m_log << "### IofTargetShape::ReadModelFile : " << why << "\n";
        if (meshOpen)
            FinishMesh();
        return -1;
    };
    if (value < 0 || static_cast<std::size_t>(value) > cur.Left() / kTriangleRecordBytes)
        return damaged("the triangle count is more than the file holds");

    IofMesh* mesh = NewMesh();
    meshOpen = true;
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    SkippedEntities skipped(m_log, "ReadModelFile");
    long long surfaceEnd = 0; // the triangles read once the open surface record is filled
    bool ended = false;
    // The records are walked in order for their places; the triangles are read on all cores.
    std::vector<std::size_t> records;
    records.reserve(static_cast<std::size_t>(value));
    while (!ended && cur.Int32(tag)) {
        const auto triangle = static_cast<long long>(records.size());
        if (tag == 1000 || tag == 10000) {
            if (triangle < surfaceEnd)
                return damaged("a surface holds fewer triangles than its record gives");
            ended = tag == 10000;
            std::int32_t count = 0;
            if (ended)
                continue;
            if (!cur.Int32(count) || count < 0 || static_cast<std::size_t>(count) > cur.Left() / kTriangleRecordBytes)
                return damaged("a surface record gives more triangles than the file holds");
            surfaceEnd = triangle + count;
        } else if (tag == 1001) {
            records.push_back(cur.Position());
            if (!cur.Skip(9 * 8))
                return damaged("the file ends inside a triangle");
        }
    }
    if (!ended || static_cast<long long>(records.size()) < value)
        return damaged("the file ends before its end record or holds fewer triangles than its count");
    const int count = static_cast<int>(records.size());
    // Nine coordinates a triangle. Not zeroed first: each piece writes its own triangles' whole,
    // so their pages come from the system on the threads that fill them.
    const std::unique_ptr<double[]> corners(new double[9 * records.size()]);
    // 0 usable, 1 a coordinate not finite or too far, 2 two corners within the point tolerance.
    std::vector<std::uint8_t> fault(records.size(), 0);
    constexpr int kGrain = 4096;
    IofParallelFor(IofThreadCount(m_nBuildThreads, count / kGrain), count, kGrain, [&](int b, int e) {
        for (int t = b; t < e; ++t) {
            ByteCursor at(data);
            at.Seek(records[static_cast<std::size_t>(t)]);
            double* p = &corners[9 * static_cast<std::size_t>(t)];
            for (int k = 0; k < 9; ++k) {
                double v = 0; // every record was found whole, so every read succeeds
                (void)at.Double(v);
                p[k] = v;
            }
            if (!usablePoint(p) || !usablePoint(p + 3) || !usablePoint(p + 6))
                fault[static_cast<std::size_t>(t)] = 1;
            else if (hasCoincidentCorners(p, p + 3, p + 6, m_dPointTol))
                fault[static_cast<std::size_t>(t)] = 2;
        }
    });
    std::size_t kept = 0;
    for (std::size_t t = 0; t < records.size(); ++t) {
        if (fault[t] == 1)
            skipped.Skip("triangle " + std::to_string(t + 1));
        if (fault[t] != 0)
            continue;
        if (kept != t)
            std::copy_n(&corners[9 * t], 9, &corners[9 * kept]);
        ++kept;
    }
    // A file cut short or rewritten while it was read was not read.
    if (file.changed())
        return damaged("the file changed while it was read");
    file.close();
    AddTriangles(mesh, vblock, fblock, std::span<const double>(corners.get(), 9 * kept));
    FinishMesh();
    return 0;
}

int IofTargetShape::ReadVertexFile(const char* path)
{
    std::vector<char> data;
    if (!readWholeFile(path, data)) {
        m_log << "### IofTargetShape::ReadVertexFile : InputFile Open error\n";
        return -1;
    }
    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    SkippedEntities skipped(m_log, "ReadVertexFile");
    LineReader reader(data, 80);
    std::string line;
    double p[3][3] = {};
    long long k = 0;
    while (reader.Next(line)) {
        double* corner = p[k % 3];
        corner[0] = corner[1] = corner[2] = 0.0;
        (void)parseNumbers(line.data(), line.data() + line.size(), corner, 3);
        if (k % 3 == 2) {
            if (!usablePoint(p[0]) || !usablePoint(p[1]) || !usablePoint(p[2]))
                skipped.Skip("triangle " + std::to_string(k / 3 + 1));
            else if (!hasCoincidentCorners(p[0], p[1], p[2], m_dPointTol))
                (void)AddTriangle(mesh, vblock, fblock, p[0], p[1], p[2]);
        }
        ++k;
    }
    FinishMesh();
    return 0;
}

int IofTargetShape::ReadObjFile(const char* path)
{
    std::vector<char> data;
    if (!readWholeFile(path, data)) {
        m_log << "### IofTargetShape::ReadObjFile : InputFile Open error\n";
        return -1;
    }
    constexpr std::size_t kMaxPoints = 1000000;
    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    std::vector<IofVertex*> vertices;
    SkippedEntities skipped(m_log, "ReadObjFile");
    long long face = 0;
    LineReader reader(data, 80);
    std::string line;
    while (reader.Next(line)) {
        if (line.empty() || line[0] == '\n' || line == "\r\n")
            break;
        const char* b = line.data() + 1;
        const char* e = line.data() + line.size();
        if (line[0] == 'v') {
            double p[3];
            if (parseNumbers(b, e, p, 3) != 3) {
                m_log << "### IofTargetShape::ReadObjFile : InputFile vertex error\n";
                return -2;
            }
            if (vertices.size() >= kMaxPoints) {
                m_log << "### IofTargetShape::ReadObjFile : too many points\n";
                return -1;
            }
            // A vertex that cannot be used stays out of the mesh; faces on it are skipped.
            if (!usablePoint(p)) {
                skipped.Skip("vertex " + std::to_string(vertices.size() + 1));
                vertices.push_back(nullptr);
                continue;
            }
            vertices.push_back(AddVertex(mesh, vblock, p, false));
        } else if (line[0] == 'f') {
            int idx[3];
            bool ok = parseNumbers(b, e, idx, 3) == 3;
            // A face must name vertices that were read before it.
            for (int i = 0; ok && i < 3; ++i)
                ok = idx[i] >= 1 && static_cast<std::size_t>(idx[i]) <= vertices.size();
            if (!ok) {
                m_log << "### IofTargetShape::ReadObjFile : InputFile face error\n";
                return -3;
            }
            ++face;
            IofVertex* v[3];
            double p[3][3];
            bool usable = true;
            for (int i = 0; i < 3; ++i)
                usable = usable && vertices[static_cast<std::size_t>(idx[i] - 1)] != nullptr;
            if (!usable) {
                skipped.Skip("face " + std::to_string(face));
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                v[i] = vertices[static_cast<std::size_t>(idx[i] - 1)];
                p[i][0] = v[i]->x;
                p[i][1] = v[i]->y;
                p[i][2] = v[i]->z;
            }
            if (hasCoincidentCorners(p[0], p[1], p[2], m_dSlopeTol))
                continue;
            (void)AddFace(mesh, fblock, v[0], v[1], v[2]);
        }
    }
    FinishMesh();
    return 0;
}

int IofTargetShape::ReadImsFile(const char* path)
{
    ImsFileIO ims;
    if (ims.Open(path, 1) != 0) {
        m_log << "### IofTargetShape::ReadImsFile : InputFile Open error\n";
        return -1;
    }
    ims.Scan();
    const int count = ims.GetPatchCount();
    if (count == 0) {
        m_log << "### IofTargetShape::ReadImsFile : Patch Surface count = 0\n";
        ims.Close();
        return -2;
    }
    IofMesh* mesh = NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    SkippedEntities skipped(m_log, "ReadImsFile");
    for (int i = 1; i <= count; ++i) {
        int n = 0;
        int pointCount = 0;
        const double* pts = ims.GetPatch(i, n, pointCount);
        if (!pts)
            continue;
        for (int t = 0; t < n; ++t) {
            const double* p1 = pts + 9 * t;
            const double* p2 = p1 + 3;
            const double* p3 = p1 + 6;
            if (!usablePoint(p1) || !usablePoint(p2) || !usablePoint(p3)) {
                skipped.Skip("patch " + std::to_string(i) + " triangle " + std::to_string(t + 1));
                continue;
            }
            if (hasCoincidentCorners(p1, p2, p3, m_dPointTol))
                continue;
            (void)AddTriangle(mesh, vblock, fblock, p1, p2, p3);
        }
    }
    FinishMesh();
    ims.Close();
    return 0;
}
