// Line writers of the reports.
#include "predict/ReportOutput.h"

#include "predict/interp/TextFormatter.h"

#include <cstdarg>

namespace predict {

int PutChar(ReportOutput& output, char c)
{
    if (output.length >= output.capacity)
        return -1;
    output.buffer[output.length++] = c;
    return static_cast<unsigned char>(c);
}

namespace {

int putThrough(void* ctx, char c)
{
    return PutChar(*static_cast<ReportOutput*>(ctx), c) < 0 ? -1 : 0;
}

bool writeFormatted(ReportOutput& output, const char* format, std::va_list args)
{
    TextFormatter::Format(&putThrough, &output, format, args);
    PutChar(output, '\r');
    PutChar(output, '\n');
    return output.Send(output.buffer, output.length);
}

} // namespace

bool WriteLine(ReportOutput& output, const char* format, ...)
{
    output.length = 0;
    std::va_list args;
    va_start(args, format);
    const bool ok = writeFormatted(output, format, args);
    va_end(args);
    return ok;
}

bool WriteIndentedLine(ReportOutput& output, const char* format, ...)
{
    output.length = 0;
    PutChar(output, ' ');
    PutChar(output, ' ');
    std::va_list args;
    va_start(args, format);
    const bool ok = writeFormatted(output, format, args);
    va_end(args);
    return ok;
}

} // namespace predict
