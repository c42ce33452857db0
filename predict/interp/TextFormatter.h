// The predictor's own small printf: its reports (position replies, status and settings lines)
// depend on its conversions and on how it writes large numbers, so it does not use the
// run-time library's formatting. No locale is consulted.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace predict {

class TextFormatter {
public:
    /// Receives each produced character; returning -1 stops the formatting at once.
    using Output = int (*)(void* context, char c);

    /// Formats `format` with `args`, handing the characters to `output`. Conversions: c, d, u,
    /// x, b, f, s (upper case: capital letters; 'F' also drops trailing fraction zeros), flags
    /// '+', '-', '0', width, '.precision', 'l'/'L' ignored. 'd' and 'u' take 32-bit int
    /// arguments, 'f' a double. Returns the count of characters handed out.
    static int Format(Output output, void* context, const char* format, std::va_list args);
    static int FormatV(char* buffer, std::size_t size, const char* format, std::va_list args);
    /// Formats into `buffer` of `size` bytes and ends the text with a zero byte (text beyond
    /// the buffer is cut off). Returns the length written.
    static int FormatToBuffer(char* buffer, std::size_t size, const char* format, ...);
};

} // namespace predict
