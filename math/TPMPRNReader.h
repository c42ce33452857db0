// Reads a machine command file in the QCL language (the ".prn" files the post-processor writes)
// back into a CL path, so that it can be shown or simulated like a computed path.
#pragma once

#include <string_view>

class TPMCLPath;

/// PRN command-file reader. Understands the motion, speed and coordinate-mode commands; every
/// other command is skipped. Lines may end in LF or CRLF.
class TPMPRNReader {
public:
    /// Millimetres per machine unit.
    static constexpr double kScale = 0.01;

    /// Replaces `path` by the moves of the file. False when the file cannot be read; the path is
    /// then left as it was.
    [[nodiscard]] static bool Read(TPMCLPath& path, const char* fileName);
    /// The same from the file's text.
    static void Parse(TPMCLPath& path, std::string_view text);
};
