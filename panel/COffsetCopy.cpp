// Commands are cut at ";" or a line feed, and further before every lowercase letter and before
// an uppercase letter or "!" that follows a digit ("PU10,20PD30,40;" is two commands). Whether
// and how a command is shifted depends on the command alone, never on its neighbours, so the
// result does not depend on where the blocks of the source happen to end.
#include "panel/COffsetCopy.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

/// Bytes read from the source at a time.
constexpr std::size_t kReadBytes = 64 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}


/// How the command splitter sees a character.
enum CharClass : unsigned char { Plain, Separator, Lower, Upper, Digit };

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = Lower;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = Upper;
    classes['!'] = Upper;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = Digit;
    classes[';'] = Separator;
    classes['\n'] = Separator;
    return classes;
}
constexpr std::array<unsigned char, 256> kClasses = makeClasses();

/// Calls `each` with the commands of `text` in order: the text is cut after every ";" or line
/// feed, and before every lowercase letter and every uppercase letter or "!" that follows a
/// digit. Returns where the last command begins: that one is not handed out, as more text may
/// belong to it.
template <typename Each>
std::size_t forEachWholeCommand(std::string_view text, Each&& each)
{
    std::size_t begin = 0;
    unsigned char previous = Plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char kind = kClasses[static_cast<unsigned char>(text[i])];
        if (kind == Separator) {
            each(text.substr(begin, i + 1 - begin));
            begin = i + 1;
        } else if (i > begin && (kind == Lower || (kind == Upper && previous == Digit))) {
            each(text.substr(begin, i - begin));
            begin = i;
        }
        previous = kind;
    }
    return begin;
}

/// atoi's reading: leading blanks, an optional sign, digits (0 when there are none). Digits
/// beyond what a 64-bit value holds are passed over rather than wrapping.
__attribute__((always_inline)) inline long long leadingInteger(std::string_view part)
{
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\v' || part[i] == '\f' ||
                               part[i] == '\r' || part[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) {
        negative = part[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < part.size() && isDigit(part[i]); ++i) {
        if (value < 100000000000000000LL)
            value = value * 10 + (part[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::string COffsetCopy::copyName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + "_mod";
    return name.substr(0, dot) + "_mod" + name.substr(dot);
}

namespace {

/// What a part holds, as bits gathered from a table while the part is read.
enum PartFlag : unsigned char {
    HasDigit = 1,
    HasMinus = 2,
    HasZ = 4,
    HasComma = 8,
    HasSemicolon = 16,
    HasLineFeed = 32,
    HasCarriageReturn = 64,
    HasBang = 128,
};

constexpr std::array<unsigned char, 256> makePartFlags()
{
    std::array<unsigned char, 256> flags{};
    for (int c = '0'; c <= '9'; ++c)
        flags[c] = HasDigit;
    flags['-'] = HasMinus;
    flags['Z'] = HasZ;
    flags[','] = HasComma;
    flags[';'] = HasSemicolon;
    flags['\n'] = HasLineFeed;
    flags['\r'] = HasCarriageReturn;
    flags['!'] = HasBang;
    return flags;
}
constexpr std::array<unsigned char, 256> kPartFlags = makePartFlags();

struct PartScan {
    unsigned flags = 0;
    std::size_t numberStart = std::string_view::npos; // first digit or "-"
    [[nodiscard]] bool hasDigit() const { return (flags & HasDigit) != 0; }
    [[nodiscard]] bool hasZ() const { return (flags & HasZ) != 0; }
};

/// Calls `each(part, scan)` with the parts of one command: cut after every "," or line feed (the
/// command splitter has already cut before letters, so nothing else divides a command), the
/// text after the last one included.
template <typename Each>
__attribute__((always_inline)) inline void forEachPart(std::string_view command, Each&& each)
{
    std::size_t begin = 0;
    PartScan scan;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const unsigned char flag = kPartFlags[static_cast<unsigned char>(command[i])];
        scan.flags |= flag;
        if ((flag & (HasDigit | HasMinus)) != 0 && scan.numberStart == std::string_view::npos)
            scan.numberStart = i - begin;
        if ((flag & (HasComma | HasLineFeed)) != 0) {
            each(command.substr(begin, i + 1 - begin), scan);
            begin = i + 1;
            scan = PartScan{};
        }
    }
    each(command.substr(begin), scan);
}

/// True when the part holds "!ZO" (looked for only in parts with a "!" and a "Z").
bool holdsZO(std::string_view part, const PartScan& scan)
{
    return (scan.flags & (HasZ | HasBang)) == (HasZ | HasBang) && part.find("!ZO") != std::string_view::npos;
}

/// Writes at `out` the part's leading integer plus `offset` and the separator the part ended
/// with; returns the end of what it wrote (at most 23 characters).
__attribute__((always_inline)) inline char* writeShifted(char* out, std::string_view part, const PartScan& scan,
                                                          long long offset)
{
    out = std::to_chars(out, out + 20, leadingInteger(part) + offset).ptr; // 20 characters hold any int64
    // A command ended by a line alone keeps its line end, so that it does not run into the next.
    if ((scan.flags & HasComma) != 0) {
        *out++ = ',';
    } else if ((scan.flags & HasSemicolon) != 0) {
        *out++ = ';';
    } else if ((scan.flags & HasLineFeed) != 0) {
        if ((scan.flags & HasCarriageReturn) != 0)
            *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

} // namespace

void COffsetCopy::threeAxis(std::string_view text)
{
    int k = 1;
    forEachPart(text, [&](std::string_view part, const PartScan& scan) {
        // A part without a number (no coordinate at all) is kept as it stands.
        if (!scan.hasDigit() || holdsZO(part, scan)) {
            put(part);
            return;
        }
        if (scan.hasZ()) {
            put(part.substr(0, scan.numberStart));
            part.remove_prefix(scan.numberStart);
        }
        const int axis = k % 3 == 1 ? 0 : (k % 3 == 2 ? 1 : 2);
        ++k;
        used_ = static_cast<std::size_t>(writeShifted(output_.data() + used_, part, scan, offset_[axis]) - output_.data());
    });
}

void COffsetCopy::twoAxis(std::string_view text)
{
    enum class Axes { XY, Z, None };
    Axes axes = Axes::None;
    bool first = true;
    int k = 1;
    forEachPart(text, [&](std::string_view part, const PartScan& scan) {
        if (first) {
            first = false;
            axes = contains(part, "PU") || contains(part, "PD") ? Axes::XY
                   : contains(part, "PZ")                       ? Axes::Z
                                                                : Axes::None;
        }
        if (!scan.hasDigit() || holdsZO(part, scan)) {
            put(part);
            return;
        }
        put(part.substr(0, scan.numberStart));
        part.remove_prefix(scan.numberStart);
        const bool odd = k % 2 == 1;
        ++k;
        long long offset = 0;
        switch (axes) {
        case Axes::XY:
            offset = odd ? offset_[0] : offset_[1];
            break;
        case Axes::Z:
            offset = odd ? offset_[2] : 0;
            break;
        case Axes::None:
            break;
        }
        used_ = static_cast<std::size_t>(writeShifted(output_.data() + used_, part, scan, offset) - output_.data());
    });
}

void COffsetCopy::command(std::string_view text)
{
    if (text.empty())
        return;
    if (text.front() == 'Z') {
        threeAxis(text);
        return;
    }
    // One look at the command for "ZZ" and the pen commands "PU", "PD" and "PZ".
    bool doubleZ = false;
    bool pen = false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char next = text[i + 1];
        if (text[i] == 'Z' && next == 'Z')
            doubleZ = true;
        else if (text[i] == 'P' && (next == 'U' || next == 'D' || next == 'Z'))
            pen = true;
    }
    if (doubleZ)
        threeAxis(text);
    else if (pen)
        twoAxis(text);
    else
        put(text);
}

void COffsetCopy::feed(std::string_view block)
{
    const std::size_t zero = block.find('\0');
    feedText(zero == std::string_view::npos ? block : block.substr(0, zero));
}

void COffsetCopy::feedText(std::string_view more)
{
    std::string_view text = more;
    if (!carry_.empty()) {
        block_.assign(carry_);
        block_.append(more);
        text = block_;
    }
    makeRoom(text.size());
    // Every part but the last is whole (a separator or the next part followed it); the last one
    // waits for more text.
    const std::size_t last = forEachWholeCommand(text, [&](std::string_view part) { command(part); });
    carry_.assign(text.substr(last));
}

void COffsetCopy::finish()
{
    makeRoom(carry_.size());
    command(carry_);
    carry_.clear();
    output_.resize(used_);
}

void COffsetCopy::makeRoom(std::size_t inputBytes)
{
    // A part grows at most from one character to a 64-bit number, its sign and a line end.
    const std::size_t needed = used_ + inputBytes * kMaxGrowth + 64;
    if (output_.size() < needed)
        output_.resize(std::max(needed, output_.size() * 2));
}

void COffsetCopy::put(std::string_view text)
{
    char* out = output_.data() + used_;
    if (text.size() <= 8) { // most pieces are a letter or two, or a line end
        for (const char c : text)
            *out++ = c;
    } else {
        std::memcpy(out, text.data(), text.size());
    }
    used_ += text.size();
}

COffsetCopy::Result COffsetCopy::write(const std::filesystem::path& source, const std::filesystem::path& folder,
                                       std::filesystem::path& copy,
                                       const std::function<void(int position, int upper)>& progress,
                                       const std::atomic<bool>* cancel)
{
    std::ifstream in(source, std::ios::binary);
    std::error_code failed;
    const auto length = std::filesystem::file_size(source, failed);
    if (!in || failed)
        return Failed;
    carry_.clear();
    output_.clear();
    used_ = 0;
    const int upper = static_cast<int>(length / kBlockBytes) + 1;
    if (progress)
        progress(-1, upper);
    // The source is read in large pieces and handed on as they come: the result does not
    // depend on where the pieces end, and progress and cancel still go by 256-byte blocks.
    std::string chunk(kReadBytes, '\0');
    std::string clean;
    clean.reserve(kReadBytes);
    std::uint64_t done = 0;
    for (;;) {
        const int block = static_cast<int>(done / kBlockBytes) + 1;
        if (progress)
            progress(block, upper);
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            output_.clear();
            used_ = 0;
            return Cancelled;
        }
        in.read(chunk.data(), static_cast<std::streamsize>(kReadBytes));
        const auto read = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return Failed;
        // Each 256-byte block ends at its first zero byte.
        if (std::memchr(chunk.data(), '\0', read) == nullptr) {
            feedText(std::string_view(chunk.data(), read));
        } else {
        clean.clear();
        for (std::size_t at = 0; at < read; at += kBlockBytes) {
            const std::size_t size = std::min(kBlockBytes, read - at);
            const void* zero = std::memchr(chunk.data() + at, '\0', size);
            clean.append(chunk.data() + at,
                         zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - (chunk.data() + at)) : size);
        }
        feedText(clean);
        }
        done += read;
        if (read < kReadBytes) {
            if (progress)
                progress(static_cast<int>(done / kBlockBytes) + 1, upper);
            break;
        }
    }
    finish();
    const std::filesystem::path target = folder / copyName(source.filename().string());
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(output_.data(), static_cast<std::streamsize>(output_.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(target, failed);
            return Failed;
        }
    }
    copy = target;
    return Written;
}
