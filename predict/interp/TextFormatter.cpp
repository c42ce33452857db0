// The predictor's formatter.
#include "predict/interp/TextFormatter.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace predict {

namespace {

struct Sink {
    TextFormatter::Output output;
    void* context;
    int count = 0;
    bool stopped = false;

    bool put(char c)
    {
        if (stopped)
            return false;
        if (output(context, c) == -1) {
            stopped = true;
            return false;
        }
        ++count;
        return true;
    }
};

char toUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int unsignedDigits(char* out, std::uint32_t v, unsigned base)
{
    static const char digits[] = "0123456789abcdef";
    char tmp[40];
    int n = 0;
    do {
        tmp[n++] = digits[v % base];
        v /= base;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

int formatFixed(char* out, double value, int precision, bool plus, bool dropZeros)
{
    int n = 0;
    if (std::signbit(value) && !std::isnan(value)) {
        out[n++] = '-';
        value = -value;
    } else if (plus) {
        out[n++] = '+';
    }
    if (value > DBL_MAX) {
        out[n++] = 'I';
        out[n++] = 'n';
        out[n++] = 'f';
        return n;
    }
    if (!(value < 4294967295.0)) {
        out[n++] = 'B';
        out[n++] = 'i';
        out[n++] = 'g';
        return n;
    }
    std::uint32_t whole = static_cast<std::uint32_t>(value);
    double fraction = value - static_cast<double>(whole);
    std::uint64_t scale = 1;
    for (int i = 0; i < precision; ++i)
        scale *= 10;
    std::uint64_t frac = static_cast<std::uint64_t>(fraction * static_cast<double>(scale) + 0.5);
    std::uint64_t wholeWide = whole;
    if (frac >= scale) {
        frac -= scale;
        wholeWide += 1;
    }
    char tmp[32];
    int w = 0;
    do {
        tmp[w++] = static_cast<char>('0' + wholeWide % 10);
        wholeWide /= 10;
    } while (wholeWide != 0);
    while (w > 0)
        out[n++] = tmp[--w];
    if (precision > 0) {
        char fd[16];
        for (int i = precision - 1; i >= 0; --i) {
            fd[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        int keep = precision;
        if (dropZeros) {
            while (keep > 0 && fd[keep - 1] == '0')
                --keep;
        }
        if (keep > 0) {
            out[n++] = '.';
            for (int i = 0; i < keep; ++i)
                out[n++] = fd[i];
        }
    }
    return n;
}

} // namespace

int TextFormatter::Format(Output output, void* context, const char* format, std::va_list args)
{
    Sink sink{output, context};
    for (const char* p = format; *p != '\0' && !sink.stopped; ++p) {
        if (*p != '%') {
            sink.put(*p);
            continue;
        }
        char fill = ' ';
        int width = 0;
        int precision = -1;
        bool left = false;
        bool plus = false;
        char text[96];
        const char* str = nullptr;
        int len = -1;
        bool upper = false;
        bool done = false;
        while (!done && *++p != '\0') {
            const char c = *p;
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            upper = (c >= 'A' && c <= 'Z');
            switch (lower) {
            case '+':
                plus = true;
                continue;
            case '-':
                left = true;
                continue;
            case '.':
                precision = 0;
                while (p[1] >= '0' && p[1] <= '9')
                    precision = precision * 10 + (*++p - '0');
                continue;
            case 'l':
                continue;
            default:
                break;
            }
            if (c == '0' && width == 0) {
                fill = '0';
                continue;
            }
            if (c >= '1' && c <= '9') {
                width = c - '0';
                while (p[1] >= '0' && p[1] <= '9')
                    width = width * 10 + (*++p - '0');
                continue;
            }
            done = true;
            switch (lower) {
            case 'c':
                text[0] = static_cast<char>(va_arg(args, int));
                len = 1;
                break;
            case 'd': {
                const std::int32_t v = va_arg(args, std::int32_t);
                int n = 0;
                std::uint32_t mag;
                if (v < 0) {
                    text[n++] = '-';
                    mag = 0u - static_cast<std::uint32_t>(v);
                } else {
                    if (plus)
                        text[n++] = '+';
                    mag = static_cast<std::uint32_t>(v);
                }
                len = n + unsignedDigits(text + n, mag, 10);
                break;
            }
            case 'u':
                len = unsignedDigits(text, va_arg(args, std::uint32_t), 10);
                break;
            case 'x':
                len = unsignedDigits(text, va_arg(args, std::uint32_t), 16);
                break;
            case 'b':
                len = unsignedDigits(text, va_arg(args, std::uint32_t), 2);
                break;
            case 'f': {
                int prec = precision < 0 ? 6 : (precision > 9 ? 9 : precision);
                len = formatFixed(text, va_arg(args, double), prec, plus, c == 'F');
                break;
            }
            case 's':
                str = va_arg(args, const char*);
                if (str == nullptr)
                    str = "(null)";
                len = 0;
                while (str[len] != '\0')
                    ++len;
                break;
            default:
                text[0] = c;
                len = 1;
                upper = false;
                break;
            }
        }
        if (!done)
            break;
        const char* body = str != nullptr ? str : text;
        if (!left) {
            for (int i = len; i < width; ++i)
                sink.put(fill);
        }
        for (int i = 0; i < len; ++i)
            sink.put(upper ? toUpper(body[i]) : body[i]);
        if (left) {
            for (int i = len; i < width; ++i)
                sink.put(' ');
        }
    }
    return sink.count;
}

namespace {
struct BufferOut {
    char* buffer;
    std::size_t size;
    std::size_t length;
};
int bufferPut(void* ctx, char c)
{
    auto* b = static_cast<BufferOut*>(ctx);
    if (b->length + 1 >= b->size)
        return -1;
    b->buffer[b->length++] = c;
    return 0;
}
} // namespace

int TextFormatter::FormatV(char* buffer, std::size_t size, const char* format, std::va_list args)
{
    if (size == 0)
        return 0;
    BufferOut b{buffer, size, 0};
    Format(&bufferPut, &b, format, args);
    buffer[b.length] = '\0';
    return static_cast<int>(b.length);
}

int TextFormatter::FormatToBuffer(char* buffer, std::size_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int n = FormatV(buffer, size, format, args);
    va_end(args);
    return n;
}

} // namespace predict
