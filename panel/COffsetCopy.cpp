// Commands are cut at ";" or a line feed, and further before every lowercase letter and before
// an uppercase letter or "!" that follows a digit ("PU10,20PD30,40;" is two commands). Whether
// and how a command is shifted depends on the command alone, never on its neighbours, so the
// result does not depend on where the blocks of the source happen to end.
#include "panel/COffsetCopy.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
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

/// The whole number a shifted part holds, read exactly: leading blanks, an optional sign, digits,
/// then nothing but blanks and the part's separator. What atoi would make of anything else (a
/// fraction cut, a letter or a second sign dropped, digits beyond 64 bits passed over) is not
/// the file's number.
struct ExactNumber {
    bool ok = false;
    long long value = 0;
    const char* fault = nullptr; // why it is not one, when !ok
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

/// `signBefore`: the character before the part is a sign (kept in the copied prefix), so a sign
/// at the part's start would be a second one.
ExactNumber exactNumber(std::string_view part, bool signBefore)
{
    // More digits than this are beyond any machine's range whatever follows.
    constexpr int kMostDigits = 18;
    ExactNumber number;
    std::size_t i = 0;
    while (i < part.size() && isBlank(part[i]))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) {
        if (signBefore) {
            number.fault = "has two signs";
            return number;
        }
        negative = part[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    for (; i < part.size() && isDigit(part[i]); ++i) {
        if (i - digits < kMostDigits)
            number.value = number.value * 10 + (part[i] - '0');
    }
    if (i == digits) {
        number.fault = "holds no whole number";
        return number;
    }
    if (i - digits > kMostDigits) {
        number.fault = "holds a number beyond the machine's range";
        return number;
    }
    for (; i < part.size(); ++i) {
        const char c = part[i];
        if (isBlank(c) || c == ',' || c == ';' || c == '\n')
            continue;
        if (c == '\r' && i + 1 < part.size() && part[i + 1] == '\n')
            continue;
        number.fault = c == '\r'  ? "ends its line with a carriage return alone"
                       : c == '.' ? "holds a fraction, which the machine's steps do not have"
                                  : "holds more than one whole number";
        return number;
    }
    number.ok = true;
    if (negative)
        number.value = -number.value;
    return number;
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
template <typename Each> __attribute__((always_inline)) inline void forEachPart(std::string_view command, Each&& each)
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

/// Writes at `out` the shifted number and the separator the part ended with; returns the end
/// of what it wrote (at most kMostShiftedBytes characters).
__attribute__((always_inline)) inline char* writeShifted(char* out, long long shifted, unsigned flags)
{
    out = std::to_chars(out, out + 20, shifted).ptr; // 20 characters hold any int64
    // A command ended by a line alone keeps its line end, so that it does not run into the next.
    if ((flags & HasComma) != 0) {
        *out++ = ',';
    } else if ((flags & HasSemicolon) != 0) {
        *out++ = ';';
    } else if ((flags & HasLineFeed) != 0) {
        if ((flags & HasCarriageReturn) != 0)
            *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

constexpr std::size_t kMostShiftedBytes = 24;
// The longest command text a refusal quotes.
constexpr std::size_t kQuotedCommand = 60;

} // namespace

bool COffsetCopy::shift(std::string_view number, bool signBefore, unsigned separators, long long offset)
{
    const ExactNumber read = exactNumber(number, signBefore);
    const long long shifted = read.value + offset;
    if (!read.ok || shifted < INT32_MIN || shifted > INT32_MAX) {
        std::string why = read.ok ? "its number " + std::to_string(read.value) + " moved by " + std::to_string(offset) +
                                        " to " + std::to_string(shifted) + " lies beyond the machine's range"
                                  : std::string(read.fault);
        refuse(why);
        return false;
    }
    used_ = static_cast<std::size_t>(writeShifted(room(kMostShiftedBytes), shifted, separators) - output_.data());
    return true;
}

void COffsetCopy::refuse(const std::string& why)
{
    std::string_view text = command_.substr(0, kQuotedCommand);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Control characters are shown by name, so that the message stays one readable line.
    std::string quoted;
    for (const char c : text) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\t')
            quoted += "\\t";
        else
            quoted += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    if (command_.size() > kQuotedCommand)
        quoted += "...";
    refusal_ = "line " + std::to_string(line_) + ": the command \"" + quoted +
               "\" cannot be moved by the origin exactly: it " + why;
}

void COffsetCopy::threeAxis(std::string_view text)
{
    int k = 1;
    forEachPart(text, [&](std::string_view part, const PartScan& scan) {
        if (!refusal_.empty())
            return;
        // A part without a number (no coordinate at all) is kept as it stands.
        if (!scan.hasDigit() || holdsZO(part, scan)) {
            put(part);
            return;
        }
        bool signBefore = false;
        if (scan.hasZ()) {
            put(part.substr(0, scan.numberStart));
            signBefore = scan.numberStart > 0 && part[scan.numberStart - 1] == '+';
            part.remove_prefix(scan.numberStart);
        }
        const int axis = k % 3 == 1 ? 0 : (k % 3 == 2 ? 1 : 2);
        ++k;
        (void)shift(part, signBefore, scan.flags, offset_[axis]);
    });
}

void COffsetCopy::twoAxis(std::string_view text)
{
    enum class Axes { XY, Z, None };
    Axes axes = Axes::None;
    bool first = true;
    int k = 1;
    forEachPart(text, [&](std::string_view part, const PartScan& scan) {
        if (!refusal_.empty())
            return;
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
        const bool signBefore = scan.numberStart > 0 && part[scan.numberStart - 1] == '+';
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
        (void)shift(part, signBefore, scan.flags, offset);
    });
}

void COffsetCopy::command(std::string_view text)
{
    if (text.empty() || !refusal_.empty())
        return;
    command_ = text;
    if (text.front() == 'Z') {
        threeAxis(text);
    } else {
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
    // A command ends at a line feed at the latest.
    if (text.back() == '\n')
        ++line_;
}

void COffsetCopy::feed(std::string_view block)
{
    const std::size_t zero = block.find('\0');
    feedText(zero == std::string_view::npos ? block : block.substr(0, zero));
}

void COffsetCopy::feedText(std::string_view more)
{
    // The text after the last whole command waits in pending_ for more; only the new bytes are
    // looked at, so a command that runs over many blocks costs no more than one that does not.
    pending_.append(more);
    std::size_t begin = 0;
    for (std::size_t i = scanned_; i < pending_.size(); ++i) {
        const unsigned char kind = kClasses[static_cast<unsigned char>(pending_[i])];
        if (kind == Separator) {
            command(std::string_view(pending_).substr(begin, i + 1 - begin));
            begin = i + 1;
        } else if (i > begin && (kind == Lower || (kind == Upper && previous_ == Digit))) {
            command(std::string_view(pending_).substr(begin, i - begin));
            begin = i;
        }
        previous_ = kind;
    }
    pending_.erase(0, begin);
    scanned_ = pending_.size();
}

void COffsetCopy::finish()
{
    command(pending_);
    pending_.clear();
    scanned_ = 0;
    output_.resize(used_);
}

char* COffsetCopy::room(std::size_t bytes)
{
    // Grown by doubling: the output costs time and memory in proportion to its size.
    if (output_.size() < used_ + bytes)
        output_.resize(std::max(used_ + bytes, output_.size() * 2));
    return output_.data() + used_;
}

void COffsetCopy::put(std::string_view text)
{
    char* out = room(text.size());
    if (text.size() <= 8) { // most pieces are a letter or two, or a line end
        for (const char c : text)
            *out++ = c;
    } else {
        std::memcpy(out, text.data(), text.size());
    }
    used_ += text.size();
}

void COffsetCopy::reset()
{
    pending_.clear();
    scanned_ = 0;
    previous_ = Plain;
    output_.clear();
    used_ = 0;
    line_ = 1;
    command_ = {};
    refusal_.clear();
}

COffsetCopy::Result COffsetCopy::write(const std::filesystem::path& source, const std::filesystem::path& folder,
                                       std::filesystem::path& copy,
                                       const std::function<void(int position, int upper)>& progress,
                                       const std::atomic<bool>* cancel)
{
    // Opened without blocking, and only as a regular file: a FIFO chosen in the list would
    // hold the copy (and the window that waits for it) until someone writes to it.
    std::string fault;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::openInputFile(source, fault), &std::fclose);
    std::error_code failed;
    const auto length = std::filesystem::file_size(source, failed);
    if (!in || failed)
        return Failed;
    reset();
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
            reset();
            return Cancelled;
        }
        if (!refusal_.empty())
            return Refused;
        const std::size_t read = std::fread(chunk.data(), 1, kReadBytes, in.get());
        if (std::ferror(in.get()))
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
                             zero != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(zero) - (chunk.data() + at))
                                 : size);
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
    if (!refusal_.empty())
        return Refused;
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
