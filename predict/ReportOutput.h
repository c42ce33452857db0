// Line output of the settings and status reports: each line is formatted into a small buffer
// with the predictor's formatter, ended with CR LF and sent whole.
#pragma once

#include <cstddef>

namespace predict {

class ReportOutput {
public:
    static constexpr std::size_t kCapacity = 256;

    virtual ~ReportOutput() = default;
    /// Sends one finished line; false when it could not be sent.
    virtual bool Send(const char* text, std::size_t length) = 0;

    char buffer[kCapacity] = {};
    std::size_t length = 0;
    std::size_t capacity = kCapacity;
};

/// Appends `c`; -1 when the buffer is full.
int PutChar(ReportOutput& output, char c);
/// Formats one line (heading), appends CR LF and sends it.
bool WriteLine(ReportOutput& output, const char* format, ...);
/// As WriteLine, with two blanks in front (item line).
bool WriteIndentedLine(ReportOutput& output, const char* format, ...);

} // namespace predict
