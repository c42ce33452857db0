// C-locale number text. One "C" locale object, made once, is installed on the calling thread
// with uselocale around each call; the process locale is never touched.
#include "platform/CNumber.h"

#include "platform/Check.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    CARVONA_CHECK(locale != static_cast<locale_t>(nullptr), "cannot make the C locale object");
    return locale;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool onlySpaceFrom(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (!isSpace(text[i]))
            return false;
    return true;
}

void vappend(std::string& out, const char* format, va_list args)
{
    const ScopedCLocale cLocaleHere;
    char small[128];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    CARVONA_CHECK(length >= 0, "formatC: the format does not fit its arguments");
    if (static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data() + start, static_cast<std::size_t>(length) + 1, format, args);
    out.resize(start + static_cast<std::size_t>(length));
}

} // namespace

ScopedCLocale::ScopedCLocale() : previous_(uselocale(cLocale())) { }

ScopedCLocale::~ScopedCLocale()
{
    uselocale(static_cast<locale_t>(previous_));
}

std::string formatC(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
    return out;
}

void appendFormatC(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
}

int scanC(const char* text, const char* format, ...)
{
    const ScopedCLocale cLocaleHere;
    va_list args;
    va_start(args, format);
    const int result = std::vsscanf(text, format, args);
    va_end(args);
    return result;
}

bool parseDoublePrefix(std::string_view text, double& value, std::size_t& used)
{
    const std::string copy(text); // strtod needs a terminated string
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod_l(copy.c_str(), &end, cLocale());
    if (end == copy.c_str())
        return false;
    if (errno == ERANGE && std::isinf(parsed))
        return false;
    value = parsed;
    used = static_cast<std::size_t>(end - copy.c_str());
    return true;
}

bool parseDouble(std::string_view text, double& value)
{
    double parsed = 0;
    std::size_t used = 0;
    if (!parseDoublePrefix(text, parsed, used) || !onlySpaceFrom(text, used))
        return false;
    value = parsed;
    return true;
}

bool parseInt64Prefix(std::string_view text, std::int64_t& value, std::size_t& used, int base)
{
    CARVONA_CHECK(base == 0 || (base >= 2 && base <= 36), "strtoll takes base 0 or 2 to 36");
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long parsed = strtoll_l(copy.c_str(), &end, base, cLocale());
    if (end == copy.c_str() || errno == ERANGE)
        return false;
    value = parsed;
    used = static_cast<std::size_t>(end - copy.c_str());
    return true;
}

bool parseInt64(std::string_view text, std::int64_t& value, int base)
{
    std::int64_t parsed = 0;
    std::size_t used = 0;
    if (!parseInt64Prefix(text, parsed, used, base) || !onlySpaceFrom(text, used))
        return false;
    value = parsed;
    return true;
}

bool parseInt(std::string_view text, std::int32_t& value, int base)
{
    std::int64_t parsed = 0;
    if (!parseInt64(text, parsed, base) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

} // namespace platform
