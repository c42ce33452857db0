#include "cadio/CStlConverter.h"

#include "core/model/TAVTriModel.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

// Which kind of STL a file is goes first by its size: a binary file whose header starts with
// "solid" and holds only ASCII is still binary when its length matches its count exactly, and
// no text STL of more than a few bytes has that length by chance. A file whose length does not
// match its count is text, unless its first 256 bytes hold one above 0x7F and its length is
// whole facets: a binary file whose writer put a wrong count in the header, which the binary
// reader reads by its length.

namespace {

constexpr std::uintmax_t kHeadBytes = 84;
constexpr std::uintmax_t kFacetBytes = 50;
constexpr std::size_t kTextTestBytes = 256;

bool headIsNotText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[kTextTestBytes];
    if (!in.read(head, sizeof head))
        return false; // shorter than the test: text
    for (const char c : head) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

/// The facet count the header of a binary STL announces (the uint32 at offset 80), and the
/// whole facets its length holds.
bool headerAndHeldFacets(const std::string& path, std::uint32_t& announced, std::uintmax_t& held)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    unsigned char head[kHeadBytes];
    if (error || size < kHeadBytes || !in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    announced = static_cast<std::uint32_t>(head[80]) | static_cast<std::uint32_t>(head[81]) << 8 |
                static_cast<std::uint32_t>(head[82]) << 16 | static_cast<std::uint32_t>(head[83]) << 24;
    held = (size - kHeadBytes) / kFacetBytes;
    return true;
}

/// Whether the first 256 bytes of the file hold a NUL byte, which no text STL has.
bool holdsNul(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[kTextTestBytes];
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    return std::find(head, head + got, '\0') != head + got;
}

void reportCutShort(const std::string& path, std::uint32_t announced, std::uintmax_t held)
{
    std::fprintf(stderr,
                 "TAVCADIO: the STL file %s is refused: its header announces %lu facets, but it holds only %ju; "
                 "the file is cut short\n",
                 path.c_str(), static_cast<unsigned long>(announced), held);
}

} // namespace

CStlConverter::CStlConverter(std::string input, std::string output) :
    input_(std::move(input)), output_(std::move(output))
{
}

bool CStlConverter::isBinary() const
{
    if (TAVTriModel::IsBinarySTLFile(input_.c_str()))
        return true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(input_, error);
    return !error && size > kHeadBytes && (size - kHeadBytes) % kFacetBytes == 0 && headIsNotText(input_);
}

bool CStlConverter::isText() const
{
    return std::ifstream(input_, std::ios::binary).is_open() && !isBinary();
}

bool CStlConverter::run()
{
    // The file as it is before anything of it is read: one cut shorter or written to while it
    // is read gives a part of it, or a mix, which must not pass for the model.
    const std::optional<platform::FileStamp> before = platform::fileStamp(input_);
    const auto changed = [&] {
        if (platform::fileStamp(input_) == before)
            return false;
        std::fprintf(stderr,
                     "TAVCADIO: the STL file %s changed while it was read (it was cut shorter or written "
                     "to); nothing was written\n",
                     input_.c_str());
        return true;
    };
    TAVTriModel model;
    bool read = false;
    std::string fault;
    if (isBinary()) {
        // Fewer facets than the header announces: the file was cut short, and its facets are
        // not the model. (More than it announces is a writer's count gone wrong; they are read.)
        std::uint32_t announced = 0;
        std::uintmax_t held = 0;
        if (headerAndHeldFacets(input_, announced, held) && announced > held) {
            reportCutShort(input_, announced, held);
            return false;
        }
        read = model.ReadBinarySTLModel(input_.c_str());
    } else if (isText()) {
        read = model.ReadTxtSTLModel(input_.c_str(), &fault);
    } else {
        std::fprintf(stderr, "TAVCADIO: cannot open the STL file %s\n", input_.c_str());
        return false;
    }
    if (changed())
        return false;
    if (!read || model.IsEmpty()) {
        // A file too short for the text test is read as text first; when that fails and it is
        // a binary STL (text holds no NUL byte) with fewer facets than its header announces, it
        // is one cut short, which is what the user needs to hear.
        std::uint32_t announced = 0;
        std::uintmax_t held = 0;
        std::error_code unsized;
        const bool shortFile = std::filesystem::file_size(input_, unsized) < kTextTestBytes && !unsized;
        if (shortFile && !isBinary() && holdsNul(input_) && headerAndHeldFacets(input_, announced, held) &&
            announced > held) {
            reportCutShort(input_, announced, held);
            return false;
        }
        if (fault.empty())
            std::fprintf(stderr, "TAVCADIO: %s holds no readable STL facets\n", input_.c_str());
        else
            std::fprintf(stderr, "TAVCADIO: the STL file %s is refused: %s\n", input_.c_str(), fault.c_str());
        return false;
    }
    // A corner that is no number puts the model nowhere: the file is refused as a whole, like
    // one with a vertex line that is no number.
    if (const std::string corner = model.NotFiniteCorner("facet"); !corner.empty()) {
        std::fprintf(stderr, "TAVCADIO: the STL file %s is refused: %s\n", input_.c_str(), corner.c_str());
        return false;
    }
    if (PmInterrupt::IsStop()) // cancelled while reading: nothing is written
        return false;
    if (!model.WriteModel(output_.c_str())) {
        if (!PmInterrupt::IsStop()) // a cancel that came first keeps the old file, and says so
            std::fprintf(stderr, "TAVCADIO: cannot write the model file %s\n", output_.c_str());
        return false;
    }
    return true;
}
