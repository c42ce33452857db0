// Text and binary STL files of the triangle model.
#include "core/model/TAVTriModel.h"

#include "core/model/FacetProgress.h"
#include "core/model/ModelFileIO.h"
#include "platform/LargeMemory.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kSTLHeaderBytes = 80;
constexpr std::size_t kSTLFacetBytes = 50;
/// The stored normal that opens each facet; it is never used.
constexpr std::size_t kSTLNormalBytes = 12;
constexpr char kBinaryHeaderText[] = "BinarySTL Conv TriModel ";
constexpr std::string_view kTextSolidLine = "solid Write Relievo\n";
constexpr std::string_view kTextEndLine = "endsolid \n";

/// Hands out the lines of a text file one by one, without their line feed, reading the file in
/// large blocks. A last line without a line feed is still a line.
class LineReader {
public:
    bool open(const char* path)
    {
        in_.open(path, std::ios::binary);
        if (!in_)
            return false;
        // A small file needs no more than its own size (and one byte to see its end).
        in_.seekg(0, std::ios::end);
        const std::streamoff size = in_.tellg();
        in_.seekg(0, std::ios::beg);
        buffer_.resize(size >= 0 && std::uint64_t(size) < kBlockBytes ? std::size_t(size) + 1 : kBlockBytes);
        return static_cast<bool>(in_);
    }

    bool next(std::string_view& line)
    {
        for (;;) {
            const char* start = buffer_.data() + pos_;
            if (const void* nl = std::memchr(start, '\n', end_ - pos_)) {
                const auto* stop = static_cast<const char*>(nl);
                line = std::string_view(start, static_cast<std::size_t>(stop - start));
                pos_ += line.size() + 1;
                return true;
            }
            if (eof_) {
                if (pos_ == end_)
                    return false;
                line = std::string_view(start, end_ - pos_);
                pos_ = end_;
                return true;
            }
            fill();
        }
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t(4) << 20;

    void fill()
    {
        const std::size_t kept = end_ - pos_;
        if (kept > 0 && pos_ > 0)
            std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        pos_ = 0;
        end_ = kept;
        if (end_ == buffer_.size())
            buffer_.resize(buffer_.size() * 2); // one line longer than the block
        in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
        const auto got = static_cast<std::size_t>(in_.gcount());
        end_ += got;
        if (got == 0 || !in_)
            eof_ = true;
    }

    std::ifstream in_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether `text` starts with the lower-case `word`, in any case.
bool startsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i])
            return false;
    }
    return true;
}

/// The first byte in [p, end) that is the lower-case letter `letter` in either case, or null.
/// Eight bytes are tested at a time: setting bit 0x20 turns an upper-case letter into its lower
/// case and no other byte into a letter, and the lowest flagged byte is always a true one.
const char* findLetter(const char* p, const char* end, char letter)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t wanted = kOnes * static_cast<unsigned char>(letter);
    while (end - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        const std::uint64_t diff = (word | (kOnes * 0x20)) ^ wanted;
        const std::uint64_t hits = (diff - kOnes) & ~diff & kHighs;
        if (hits != 0)
            return p + (__builtin_ctzll(hits) >> 3);
        p += 8;
    }
    for (; p < end; ++p) {
        if ((*p | 0x20) == letter)
            return p;
    }
    return nullptr;
}

/// Whether `line` holds the lower-case `word`, in any case: writers put the keywords in upper
/// case as well as in lower.
bool contains(std::string_view line, std::string_view word)
{
    if (line.size() < word.size())
        return false;
    const char* p = line.data();
    const char* const last = line.data() + line.size() - word.size() + 1; // a match starts before
    while (const char* at = findLetter(p, last, word[0])) {
        if (startsWithNoCase(std::string_view(at, word.size()), word))
            return true;
        p = at + 1;
    }
    return false;
}

std::string_view withoutLeadingSpace(std::string_view line)
{
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    return line;
}

/// Whether the line opens a solid: its first word is "solid".
bool opensSolid(std::string_view line)
{
    constexpr std::string_view kKeyword = "solid";
    line = withoutLeadingSpace(line);
    return startsWithNoCase(line, kKeyword) && (line.size() == kKeyword.size() || isSpace(line[kKeyword.size()]));
}

/// The line as a message quotes it: without its ends' white space, long ones cut.
std::string quoted(std::string_view line)
{
    constexpr std::size_t kShownBytes = 60;
    line = withoutLeadingSpace(line);
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    std::string text = "\"" + std::string(line.substr(0, kShownBytes));
    return text + (line.size() > kShownBytes ? "...\"" : "\"");
}

/// One number as "%lf" reads it: white space, an optional sign, then a decimal number, "inf"
/// or "nan", in the C locale.
bool parseNumber(const char*& p, const char* end, double& value)
{
    while (p < end && isSpace(*p))
        ++p;
    const char* q = p;
    if (q < end && *q == '+')
        ++q; // from_chars takes no plus sign; a minus is its own
    if (q < end && *q == '-' && q != p)
        return false;
    const auto [stop, ec] = std::from_chars(q, end, value, std::chars_format::general);
    if (ec != std::errc())
        return false;
    p = stop;
    return true;
}

/// A vertex line "vertex x y z" after leading white space; false unless all three numbers are
/// there.
bool parseVertexLine(std::string_view line, TPMVec3D& vertex)
{
    line = withoutLeadingSpace(line);
    constexpr std::string_view kKeyword = "vertex";
    if (!startsWithNoCase(line, kKeyword))
        return false;
    const char* p = line.data() + kKeyword.size();
    const char* end = line.data() + line.size();
    return parseNumber(p, end, vertex.x) && parseNumber(p, end, vertex.y) && parseNumber(p, end, vertex.z);
}

/// Appends "%lf" of v: six decimals, exactly as the C library prints them.
char* putFixed(char* p, double v)
{
    return std::to_chars(p, p + 400, v, std::chars_format::fixed, 6).ptr;
}

/// Reads `count` facets of a binary STL from facet `first` on into the empty `surface` and
/// computes its box; returns the number read, fewer only when the file ends early.
int readFacets(const char* path, int first, int count, TAVTriSurface& surface)
{
    tavmodel::ByteSource in;
    if (!in.open(path) || !in.skip(kSTLHeaderBytes + 4 + std::uint64_t(first) * kSTLFacetBytes))
        return 0;
    surface.Reserve(count);
    constexpr std::size_t kFacetsPerBlock = tavmodel::ByteSource::kBlockBytes / kSTLFacetBytes;
    int done = 0;
    std::size_t units = 0;
    while (done < count) {
        const std::size_t wanted = std::min(kFacetsPerBlock, std::size_t(count - done));
        const std::uint8_t* block = in.takeUnits(kSTLFacetBytes, wanted, units);
        if (block == nullptr)
            break;
        for (std::size_t u = 0; u < units; ++u) {
            const std::uint8_t* v = block + u * kSTLFacetBytes + kSTLNormalBytes;
            double c[9];
            for (int i = 0; i < 9; ++i)
                c[i] = tavmodel::loadFloat(v + 4 * i);
            surface.AddTriangle(TPMVec3D(c[0], c[1], c[2]), TPMVec3D(c[3], c[4], c[5]), TPMVec3D(c[6], c[7], c[8]));
            if (done == 0 && u == 0) {
                // Only now is the start of the reserved room known; the rest is still untouched.
                const std::vector<TPMTriangle>& triangles = surface.GetTriangles();
                platform::adviseHugePages(const_cast<TPMTriangle*>(triangles.data()),
                                          std::size_t(surface.GetCapcity()) * sizeof(TPMTriangle));
            }
        }
        done += static_cast<int>(units);
    }
    surface.SettingBox();
    return done;
}

char* putText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

} // namespace

int TAVTriModel::GetFacetNumber(const char* path)
{
    LineReader in;
    if (!in.open(path))
        return 0;
    int count = 0;
    std::string_view line;
    while (in.next(line)) {
        if (contains(line, "facet normal") && count < INT32_MAX)
            ++count;
    }
    return count;
}

bool TAVTriModel::ReadTxtSTLModel(const char* path, std::string* fault)
{
    const int announced = GetFacetNumber(path);
    TAVTriSurface working;
    // A full surface holds one more than the limit: room for it saves a copy of the surface.
    working.Reserve(std::min(announced, kSTLSurfaceLimit + 1));

    LineReader in;
    if (!in.open(path))
        return false;
    Clear();

    // Every solid of the file is read, one after the other. The file must end where a solid
    // ends: a file cut short between two facets would otherwise pass for a smaller model.
    std::string why;
    long long lineNumber = 0;
    long long solidLine = 0; // where the solid not yet ended began; 0 outside a solid
    const auto next = [&](std::string_view& line) {
        if (!in.next(line))
            return false;
        ++lineNumber;
        return true;
    };
    tavmodel::FacetProgress progress(announced);
    int count = 0;
    std::string_view line;
    while (why.empty() && next(line)) {
        if (contains(line, "outer loop")) {
            TPMVec3D vertices[3];
            for (TPMVec3D& v : vertices) {
                // A vertex line that is not three numbers makes the whole file unreadable: a
                // triangle made up from the previous vertex would be a silent wrong shape.
                if (!next(line)) {
                    why = "the file ends at line " + std::to_string(lineNumber) + " inside a facet: it is cut short";
                    break;
                }
                if (!parseVertexLine(line, v)) {
                    why = "line " + std::to_string(lineNumber) + ": " + quoted(line) +
                          " is not a vertex of three numbers";
                    break;
                }
            }
            std::string_view skipped;
            if (why.empty() && (!next(skipped) || !next(skipped)))
                why = "the file ends at line " + std::to_string(lineNumber) + " inside a facet: it is cut short";
            if (!why.empty())
                break;
            working.AddTriangle(vertices[0], vertices[1], vertices[2]);
            progress.facet(count);
            ++count;
            if (working.GetTriNumber() > kSTLSurfaceLimit) {
                flushWorkingSurface(working);
                working.Reserve(kSTLSurfaceLimit + 1);
            }
        } else if (opensSolid(line)) {
            solidLine = lineNumber;
        } else if (contains(line, "endsolid")) {
            solidLine = 0;
        }
    }
    if (why.empty() && count > 0 && solidLine > 0) {
        why = "the file ends at line " + std::to_string(lineNumber) +
              " without the \"endsolid\" of the solid of line " + std::to_string(solidLine) + ": it is cut short";
    }
    if (!why.empty()) {
        Clear();
        if (fault)
            *fault = why;
        return false;
    }
    flushWorkingSurface(working);
    if (count < 1) {
        if (fault)
            *fault = "it holds no facets";
        return false;
    }
    settingAfterRead(0);
    return true;
}

bool TAVTriModel::WriteTxtSTLModel(const char* path) const
{
    if (m_Surfaces.empty())
        return false;
    tavmodel::ReplacingFile file;
    if (!file.open(path))
        return false;
    file.append(kTextSolidLine);
    // Room for one facet even with the longest "%lf" a double can give.
    constexpr std::size_t kFacetRoom = 12 * 330 + 128;
    for (const TAVTriSurface& s : m_Surfaces) {
        for (const TPMTriangle& t : s.GetTriangles()) {
            char* const start = reinterpret_cast<char*>(file.reserve(kFacetRoom));
            char* p = start;
            const TPMVec3D n = t.GetUintNorVec();
            p = putText(p, "facet normal  ");
            p = putFixed(p, n.x);
            p = putText(p, "  ");
            p = putFixed(p, n.y);
            p = putText(p, "  ");
            p = putFixed(p, n.z);
            p = putText(p, "\n  outer loop\n");
            for (int v = 0; v < 3; ++v) {
                p = putText(p, "    vertex ");
                p = putFixed(p, t[v].x);
                *p++ = ' ';
                p = putFixed(p, t[v].y);
                *p++ = ' ';
                p = putFixed(p, t[v].z);
                *p++ = '\n';
            }
            p = putText(p, "  endloop\nendfacet\n");
            file.commitBytes(static_cast<std::size_t>(p - start));
        }
    }
    file.append(kTextEndLine);
    return file.commit();
}

int TAVTriModel::GetFacetNumber_Binary(const char* path)
{
    tavmodel::ByteSource in;
    if (!in.open(path, kSTLHeaderBytes + 4))
        return 0;
    std::int32_t count = 0;
    if (!in.skip(kSTLHeaderBytes) || !in.readInt32(count))
        return 0;
    return count;
}

bool TAVTriModel::IsBinarySTLFile(const char* path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < kSTLHeaderBytes + 4)
        return false;
    tavmodel::ByteSource in;
    std::int32_t count = 0;
    if (!in.open(path, kSTLHeaderBytes + 4) || !in.skip(kSTLHeaderBytes) || !in.readInt32(count))
        return false;
    // The count is unsigned on disk; every value of it gives a size that fits in 64 bits.
    return size == kSTLHeaderBytes + 4 + std::uint64_t{static_cast<std::uint32_t>(count)} * kSTLFacetBytes;
}

bool TAVTriModel::ReadSTLModel(const char* path)
{
    return IsBinarySTLFile(path) ? ReadBinarySTLModel(path) : ReadTxtSTLModel(path);
}

bool TAVTriModel::ReadBinarySTLModel(const char* path, int threads)
{
    const int announced = GetFacetNumber_Binary(path);
    if (announced < 1)
        return false;
    // Only the header and the first facet are read here.
    tavmodel::ByteSource in;
    if (!in.open(path, kSTLHeaderBytes + 4 + kSTLFacetBytes))
        return false;
    std::int32_t headerCount = 0;
    if (!in.skip(kSTLHeaderBytes) || !in.readInt32(headerCount))
        return false;
    // The facets are those the file holds, whatever the header announces; a facet cut short
    // (without its attribute word) is not kept.
    const auto present = static_cast<int>(std::min<std::uint64_t>(in.bytesLeft() / kSTLFacetBytes, INT32_MAX));
    if (present < 1)
        return false;
    // A NaN in the first facet means the file is not a binary STL after all.
    const std::uint8_t* first = in.take(kSTLFacetBytes);
    if (first == nullptr)
        return false;
    for (int i = 0; i < 9; ++i) {
        if (std::isnan(tavmodel::loadFloat(first + kSTLNormalBytes + 4 * i)))
            return false;
    }

    // Every surface but the last holds one more than the limit. The surfaces are independent
    // parts of the file, so they are read side by side; most of the time of a large file goes to
    // the first touch of the new memory, which the workers then take in parallel. Progress is
    // reported from this thread alone, in file order, as each surface is done.
    constexpr int kFacetsPerSurface = kSTLSurfaceLimit + 1;
    const int surfaceCount = (present - 1) / kFacetsPerSurface + 1;
    std::vector<TAVTriSurface> read(static_cast<std::size_t>(surfaceCount));
    std::vector<std::promise<int>> done(read.size());
    std::vector<std::future<int>> results;
    results.reserve(read.size());
    for (std::promise<int>& d : done)
        results.push_back(d.get_future());
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        for (int s = next++; s < surfaceCount && !stop; s = next++) {
            const int firstFacet = s * kFacetsPerSurface;
            const int facets = std::min(kFacetsPerSurface, present - firstFacet);
            try {
                done[std::size_t(s)].set_value(readFacets(path, firstFacet, facets, read[std::size_t(s)]));
            } catch (...) {
                done[std::size_t(s)].set_exception(std::current_exception());
            }
        }
    };
    // Declared after what they use, so that they are joined before it goes away.
    std::vector<std::jthread> workers;
    const int wanted = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int started = std::min(surfaceCount, wanted);
    if (started > 1) {
        workers.reserve(std::size_t(started));
        try {
            for (int t = 0; t < started; ++t)
                workers.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started do the work.
        }
    }
    if (workers.empty())
        work();

    tavmodel::FacetProgress progress(announced);
    int kept = 0;
    int count = 0;
    for (int s = 0; s < surfaceCount; ++s) {
        const int firstFacet = s * kFacetsPerSurface;
        int got = 0;
        try {
            got = results[std::size_t(s)].get();
        } catch (...) {
            stop = true; // no use reading the rest
            throw;
        }
        count += got;
        for (int k = (firstFacet + 9) / 10 * 10; k < firstFacet + got; k += 10)
            progress.facet(k);
        ++kept;
        // A read that failed early (the file shrank) ends the facets there, as it would a
        // facet-by-facet loop.
        if (got < std::min(kFacetsPerSurface, present - firstFacet)) {
            stop = true;
            break;
        }
    }
    for (std::jthread& w : workers)
        w.join();

    if (count < 1)
        return false;
    // The workers computed the boxes of the surfaces they read.
    const int firstRead = GetSurfaceNumber();
    for (int s = 0; s < kept; ++s) {
        if (!read[std::size_t(s)].IsEmpty())
            m_Surfaces.push_back(std::move(read[std::size_t(s)]));
    }
    settingAfterRead(firstRead);
    return true;
}

bool TAVTriModel::WriteBinarySTLModel(const char* path) const
{
    if (m_Surfaces.empty())
        return false;
    tavmodel::ReplacingFile file;
    if (!file.open(path))
        return false;

    std::uint8_t* header = file.reserve(kSTLHeaderBytes + 4);
    std::memset(header, 0, kSTLHeaderBytes);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a fixed field, zero-filled above
    std::memcpy(header, kBinaryHeaderText, std::strlen(kBinaryHeaderText));
    std::uint32_t total = 0;
    for (const TAVTriSurface& s : m_Surfaces)
        total += static_cast<std::uint32_t>(s.GetTriNumber());
    tavmodel::storeU32(header + kSTLHeaderBytes, total);
    file.commitBytes(kSTLHeaderBytes + 4);

    for (const TAVTriSurface& s : m_Surfaces) {
        for (const TPMTriangle& t : s.GetTriangles()) {
            std::uint8_t* p = file.reserve(kSTLFacetBytes);
            TPMVec3D n;
            (void)t.GetNorVec().GetUnitVec(n); // (0, 0, 0) for a degenerate triangle
            const float values[12] = {float(n.x),    float(n.y),    float(n.z),    float(t.V0.x),
                                      float(t.V0.y), float(t.V0.z), float(t.V1.x), float(t.V1.y),
                                      float(t.V1.z), float(t.V2.x), float(t.V2.y), float(t.V2.z)};
            for (int i = 0; i < 12; ++i)
                tavmodel::storeFloat(p + 4 * i, values[i]);
            tavmodel::storeU16(p + 48, 0);
            file.commitBytes(kSTLFacetBytes);
        }
    }
    return file.commit();
}
