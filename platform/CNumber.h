// Numbers in text, always in the "C" locale: files look the same whatever locale the user runs
// (Qt sets the process locale from the environment), and no thread switches a global locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// printf in the "C" locale: `format` and its arguments exactly as std::snprintf takes them
/// ("%lf", "%.3f", "%g", "%d", "%ld", any number of conversions and plain text), formatted as in
/// the "C" locale (decimal point '.', no grouping) whatever the process or thread locale is.
/// Thread-safe: only the calling thread's locale is switched, for the duration of the call.
[[nodiscard]] std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// formatC, appending to `out` instead.
void appendFormatC(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// sscanf in the "C" locale; returns what sscanf returns (conversions made, or EOF).
int scanC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

/// Parses a double at the start of `text` as strtod does in the "C" locale: leading white space
/// skipped, then a decimal or hexadecimal number, "inf" or "nan". `used` receives the bytes
/// read, white space included. False (value and used untouched) when no number starts there or
/// the number is too large for a double; a value too small becomes 0 or a denormal, as strtod
/// gives it, and counts as read.
[[nodiscard]] bool parseDoublePrefix(std::string_view text, double& value, std::size_t& used);

/// Parses all of `text` as one double (white space allowed before and after, e.g. a CR).
/// False, with `value` untouched, when anything else is there.
[[nodiscard]] bool parseDouble(std::string_view text, double& value);

/// Parses an integer at the start of `text` as strtoll does in the "C" locale (white space, a
/// sign, digits of `base`; base 0 takes 0x and 0 prefixes). False when no number starts there
/// or it does not fit in 64 bits.
[[nodiscard]] bool parseInt64Prefix(std::string_view text, std::int64_t& value, std::size_t& used, int base = 10);

/// Parses all of `text` as one integer that fits an int64 (white space allowed around it).
[[nodiscard]] bool parseInt64(std::string_view text, std::int64_t& value, int base = 10);

/// Parses all of `text` as one integer that fits an int32 (white space allowed around it).
[[nodiscard]] bool parseInt(std::string_view text, std::int32_t& value, int base = 10);

/// Makes the calling thread use the "C" locale for its lifetime (for code that calls the C
/// library's formatting or parsing itself, e.g. fprintf to a FILE*), then restores the thread's
/// previous locale. Other threads are untouched. Not movable; keep it on the stack.
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    void* previous_;
};

} // namespace platform
