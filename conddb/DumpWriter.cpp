// Line printer of the records' text dump, independent of the process locale.
#include "conddb/DumpWriter.h"

#include <charconv>

namespace conddb {

void dumpText(std::FILE* out, const std::string& text, int code)
{
    // The text is passed as bytes with a length, not as a format, so a percent sign in a record's
    // name prints as it is.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
        throw code;
}

void dumpLine(std::FILE* out, int level, const std::string& line, int code)
{
    // Without this test a negative level would convert to a huge tab count.
    if (level > 0)
        dumpText(out, std::string(static_cast<std::size_t>(level), '\t'), 200);
    dumpText(out, line, code);
}

std::string formatFixed(double value)
{
    // The largest double needs 309 digits, a sign, a point and six decimals, 317 characters, so
    // 400 hold any value.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

std::string formatInt(int value)
{
    return std::to_string(value);
}

std::string formatGuid(const platform::Guid& guid)
{
    return guid.toRpcString();
}

} // namespace conddb
