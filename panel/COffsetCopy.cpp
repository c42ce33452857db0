// Commands are cut at ";" or a line feed, and further before every lowercase letter and before
// an uppercase letter or "!" that follows a digit ("PU10,20PD30,40;" is two commands). Whether
// and how a command is shifted depends on the command alone, never on its neighbours, so the
// result does not depend on where the blocks of the source happen to end.
#include "panel/COffsetCopy.h"

#include <charconv>
#include <fstream>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

/// True when a new part begins before text[i] (i > 0).
bool partStartsAt(std::string_view text, std::size_t i)
{
    const char c = text[i];
    if (c >= 'a' && c <= 'z')
        return true;
    return ((c >= 'A' && c <= 'Z') || c == '!') && isDigit(text[i - 1]);
}

/// Calls `each` with the parts of `piece`, in order.
template <typename Each>
void forEachPart(std::string_view piece, Each&& each)
{
    std::size_t begin = 0;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (partStartsAt(piece, i)) {
            each(piece.substr(begin, i - begin));
            begin = i;
        }
    }
    each(piece.substr(begin));
}

/// Calls `each` with the parts of `text` cut at `separator` or a line feed, the text
/// after the last separator included as a last piece.
template <typename Each>
void forEachPiecePart(std::string_view text, char separator, Each&& each)
{
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator || text[i] == '\n') {
            forEachPart(text.substr(begin, i + 1 - begin), each);
            begin = i + 1;
        }
    }
    forEachPart(text.substr(begin), each);
}

/// The position of the first digit or "-", or npos.
std::size_t numberStart(std::string_view part)
{
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (isDigit(part[i]) || part[i] == '-')
            return i;
    }
    return std::string_view::npos;
}

bool hasDigit(std::string_view part)
{
    for (const char c : part) {
        if (isDigit(c))
            return true;
    }
    return false;
}

/// atoi's reading: leading blanks, an optional sign, digits (0 when there are none). Digits
/// beyond what a 64-bit value holds are passed over rather than wrapping.
long long leadingInteger(std::string_view part)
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

void COffsetCopy::shiftedNumber(std::string_view part, long long offset)
{
    char digits[32];
    const auto [end, failed] = std::to_chars(digits, digits + sizeof(digits), leadingInteger(part) + offset);
    (void)failed; // 32 characters hold any 64-bit value
    output_.append(digits, end);
    // The separator the part ended with; a command ended by a line alone keeps its line end, so
    // that it does not run into the next one.
    if (contains(part, ","))
        output_.push_back(',');
    else if (contains(part, ";"))
        output_.push_back(';');
    else if (contains(part, "\n"))
        output_.append(contains(part, "\r") ? "\r\n" : "\n");
}

void COffsetCopy::threeAxis(std::string_view text)
{
    int k = 1;
    forEachPiecePart(text, ',', [&](std::string_view part) {
        // A part without a number (no coordinate at all) is kept as it stands.
        if (part.empty() || contains(part, "!ZO") || !hasDigit(part)) {
            output_.append(part);
            return;
        }
        if (contains(part, "Z")) {
            const std::size_t start = numberStart(part);
            output_.append(part.substr(0, start));
            part.remove_prefix(start);
        }
        const int axis = k % 3 == 1 ? 0 : (k % 3 == 2 ? 1 : 2);
        ++k;
        shiftedNumber(part, offset_[axis]);
    });
}

void COffsetCopy::twoAxis(std::string_view text)
{
    enum class Axes { XY, Z, None };
    Axes axes = Axes::None;
    bool first = true;
    int k = 1;
    forEachPiecePart(text, ',', [&](std::string_view part) {
        if (first) {
            first = false;
            axes = contains(part, "PU") || contains(part, "PD") ? Axes::XY
                   : contains(part, "PZ")                       ? Axes::Z
                                                                : Axes::None;
        }
        if (part.empty() || contains(part, "!ZO") || !hasDigit(part)) {
            output_.append(part);
            return;
        }
        const std::size_t start = numberStart(part);
        output_.append(part.substr(0, start));
        part.remove_prefix(start);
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
        shiftedNumber(part, offset);
    });
}

void COffsetCopy::command(std::string_view text)
{
    if (text.empty())
        return;
    if (text.front() == 'Z' || contains(text, "ZZ"))
        threeAxis(text);
    else if (contains(text, "PU") || contains(text, "PD") || contains(text, "PZ"))
        twoAxis(text);
    else
        output_.append(text);
}

void COffsetCopy::feed(std::string_view block)
{
    const std::size_t zero = block.find('\0');
    if (zero != std::string_view::npos)
        block = block.substr(0, zero);
    block_.assign(carry_);
    block_.append(block);
    const std::string_view text = block_;
    // Everything up to the last separator is whole commands; of the text after it, every part
    // but the last is whole too (the next part began), and the last one waits for more.
    const std::size_t last = text.find_last_of(";\n");
    const std::size_t tailStart = last == std::string_view::npos ? 0 : last + 1;
    if (tailStart > 0)
        forEachPiecePart(text.substr(0, tailStart), ';', [&](std::string_view part) { command(part); });
    std::string_view tail = text.substr(tailStart);
    std::size_t begin = 0;
    for (std::size_t i = 1; i < tail.size(); ++i) {
        if (partStartsAt(tail, i)) {
            command(tail.substr(begin, i - begin));
            begin = i;
        }
    }
    carry_.assign(tail.substr(begin));
}

void COffsetCopy::finish()
{
    command(carry_);
    carry_.clear();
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
    output_.reserve(static_cast<std::size_t>(length) + length / 8 + 64);
    const int upper = static_cast<int>(length / kBlockBytes) + 1;
    if (progress)
        progress(-1, upper);
    char block[kBlockBytes];
    for (int b = 1;; ++b) {
        if (progress)
            progress(b, upper);
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            output_.clear();
            return Cancelled;
        }
        in.read(block, kBlockBytes);
        const auto read = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return Failed;
        feed(std::string_view(block, read));
        if (read < kBlockBytes)
            break;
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
