// GUID creation, byte and text forms. The text form is our own: uuid_unparse reads the 16 bytes
// big-endian, while a GUID's first three fields are numbers stored little-endian.
#include "platform/Guid.h"

#include <uuid/uuid.h>

namespace platform {
namespace {

// The two digit tables differ only in the case of the letters, so one formatter serves both text
// forms.
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

// Field values as hex digits, most significant first: Data1 (8), Data2 (4), Data3 (4),
// Data4[0..1] (4), Data4[2..7] (12), with a dash between groups.
std::string formatFields(const Guid& guid, const char* digits)
{
    std::string text;
    // 32 hex digits and 4 dashes make the 36 characters.
    text.reserve(36);
    auto put = [&](std::uint64_t value, int digitCount) {
        // The first shift picks the most significant digit, so leading zeros are kept: with 4
        // digits the shifts are 12, 8, 4, 0, and 0x00AB comes out as 00AB.
        for (int shift = (digitCount - 1) * 4; shift >= 0; shift -= 4)
            text.push_back(digits[(value >> shift) & 0xF]);
    };
    put(guid.Data1, 8);
    text.push_back('-');
    put(guid.Data2, 4);
    text.push_back('-');
    put(guid.Data3, 4);
    text.push_back('-');
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    text.push_back('-');
    for (int i = 2; i < 8; ++i)
        put(guid.Data4[i], 2);
    return text;
}

// Plain range tests, so the result does not depend on the locale; -1 marks a character that is no
// hex digit, since 0 is a valid digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digitCount` hex digits at `pos`; false when any is not a hex digit.
bool readHex(std::string_view text, std::size_t pos, int digitCount, std::uint64_t& value)
{
    // There is no bounds check here: parseFields has tested the length before it calls. After a
    // failure `value` holds only the digits read so far.
    value = 0;
    for (int i = 0; i < digitCount; ++i) {
        const int digit = hexValue(text[pos + i]);
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up by 4 bits: "1F" gives 1, then 0x1F.
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return true;
}

bool parseFields(std::string_view text, Guid& out)
{
    // The length is tested first, so the four indexed reads stay inside the text. A dash anywhere
    // else fails later, as a character that is no hex digit.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    // The fields are gathered in a local and copied at the very end, so a bad digit in the last
    // group still leaves `out` untouched.
    Guid guid;
    std::uint64_t value = 0;
    if (!readHex(text, 0, 8, value))
        return false;
    guid.Data1 = static_cast<std::uint32_t>(value);
    if (!readHex(text, 9, 4, value))
        return false;
    guid.Data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text, 14, 4, value))
        return false;
    guid.Data3 = static_cast<std::uint16_t>(value);
    for (int i = 0; i < 2; ++i) {
        // Offsets 19 and 21: the group of four digits is read as two separate bytes, in text
        // order.
        if (!readHex(text, 19 + 2 * i, 2, value))
            return false;
        guid.Data4[i] = static_cast<std::uint8_t>(value);
    }
    for (int i = 0; i < 6; ++i) {
        // Offsets 24 to 34, the last one reading characters 34 and 35, the end of the text.
        if (!readHex(text, 24 + 2 * i, 2, value))
            return false;
        guid.Data4[2 + i] = static_cast<std::uint8_t>(value);
    }
    out = guid;
    return true;
}

} // namespace

Guid Guid::create()
{
    uuid_t raw;
    uuid_generate_random(raw);
    // libuuid's bytes are in RFC 4122 order (fields big-endian); reading the fields that way
    // puts the version and variant digits where Windows shows them.
    Guid guid;
    // Each byte is widened before the shift: as a plain int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    guid.Data1 = (std::uint32_t{raw[0]} << 24) | (std::uint32_t{raw[1]} << 16) | (std::uint32_t{raw[2]} << 8) |
                 std::uint32_t{raw[3]};
    guid.Data2 = static_cast<std::uint16_t>((raw[4] << 8) | raw[5]);
    // The high half of raw[6] holds the version, so it becomes the first digit of Data3.
    guid.Data3 = static_cast<std::uint16_t>((raw[6] << 8) | raw[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = raw[8 + i];
    return guid;
}

bool Guid::isNil() const
{
    return *this == Guid{};
}

void Guid::toBytes(std::uint8_t out[kByteCount]) const
{
    // Shifts rather than a memory copy keep the layout the same on every host: Data1 0x01020304 is
    // written as 04 03 02 01.
    out[0] = static_cast<std::uint8_t>(Data1);
    out[1] = static_cast<std::uint8_t>(Data1 >> 8);
    out[2] = static_cast<std::uint8_t>(Data1 >> 16);
    out[3] = static_cast<std::uint8_t>(Data1 >> 24);
    out[4] = static_cast<std::uint8_t>(Data2);
    out[5] = static_cast<std::uint8_t>(Data2 >> 8);
    out[6] = static_cast<std::uint8_t>(Data3);
    out[7] = static_cast<std::uint8_t>(Data3 >> 8);
    for (int i = 0; i < 8; ++i)
        out[8 + i] = Data4[i];
}

// The exact inverse of toBytes; `in` must hold 16 readable bytes, and any 16 are accepted.
Guid Guid::fromBytes(const std::uint8_t in[kByteCount])
{
    Guid guid;
    guid.Data1 = std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
                 (std::uint32_t{in[3]} << 24);
    guid.Data2 = static_cast<std::uint16_t>(in[4] | (in[5] << 8));
    guid.Data3 = static_cast<std::uint16_t>(in[6] | (in[7] << 8));
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = in[8 + i];
    return guid;
}

std::string Guid::toString() const
{
    return "{" + formatFields(*this, kUpperDigits) + "}";
}

std::string Guid::toRpcString() const
{
    return formatFields(*this, kLowerDigits);
}

bool Guid::fromString(std::string_view text, Guid& out)
{
    // The length test comes first because front() and back() may not be called on an empty view.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    return parseFields(text.substr(1, 36), out);
}

bool Guid::fromRpcString(std::string_view text, Guid& out)
{
    return parseFields(text, out);
}

int Guid::compare(const Guid& a, const Guid& b)
{
    // Comparing instead of subtracting: the difference of two 32-bit unsigned values does not fit
    // an int, and its sign would be wrong for distant values.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int r = order(a.Data1, b.Data1))
        return r;
    if (int r = order(a.Data2, b.Data2))
        return r;
    if (int r = order(a.Data3, b.Data3))
        return r;
    for (int i = 0; i < 8; ++i)
        if (int r = order(a.Data4[i], b.Data4[i]))
            return r;
    return 0;
}

} // namespace platform

std::size_t std::hash<platform::Guid>::operator()(const platform::Guid& guid) const noexcept
{
    // Hashing the byte form covers each field that equality compares, so equal GUIDs hash alike.
    std::uint8_t bytes[platform::Guid::kByteCount];
    guid.toBytes(bytes);
    // FNV-1a over the 16 bytes: cheap, and random GUIDs need no better.
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}
