// UTF-8 validation and CP932 conversion through glibc's iconv. Each thread keeps its own
// conversion descriptors: a descriptor holds shift state and may not be shared between threads.
#include "platform/TextCodec.h"

#include "platform/Check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace platform {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD"; // U+FFFD

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        CARVONA_CHECK(cd_ != reinterpret_cast<iconv_t>(-1),
                      "glibc iconv lacks the CP932 converter (gconv modules missing?)");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; each input position that cannot be converted is skipped by `skipBytes(in)`
    // bytes and `replacement` is written instead. Returns true when nothing was replaced.
    template <typename Skip>
    bool convert(std::string_view in, std::string& out, std::string_view replacement, Skip skipBytes)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        bool clean = true;
        char buffer[1024];
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (r != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ (not convertible) or EINVAL (cut short at the end): replace and go on.
            clean = false;
            out.append(replacement);
            const std::size_t skip = std::min(inLeft, skipBytes(std::string_view(inPtr, inLeft)));
            inPtr += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (none for these encodings, but it costs nothing).
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        return clean;
    }

private:
    iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when there is none.
std::size_t utf8SequenceLength(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const auto isTail = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isTail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!isTail(1) || !isTail(2))
            return 0;
        if (lead == 0xE0 && byte(1) < 0xA0)
            return 0; // overlong
        if (lead == 0xED && byte(1) >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!isTail(1) || !isTail(2) || !isTail(3))
            return 0;
        if (lead == 0xF0 && byte(1) < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && byte(1) >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string decodeFileText(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    thread_local Converter fromCp932("UTF-8", "CP932");
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    (void)fromCp932.convert(bytes, out, kReplacementUtf8, [](std::string_view) { return std::size_t{1}; });
    return out;
}

std::string encodeCp932(std::string_view utf8, bool* lossless)
{
    thread_local Converter toCp932("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    // Skip a whole character when it is well-formed but has no CP932 form, one byte otherwise.
    const bool clean = toCp932.convert(utf8, out, "?", [](std::string_view rest) {
        const std::size_t length = utf8SequenceLength(rest);
        return length == 0 ? std::size_t{1} : length;
    });
    if (lossless)
        *lossless = clean;
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace platform
