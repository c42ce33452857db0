// Runs the strategy that a link file's cutting mode names, as the calculation program does for
// each process: learn the mode from the file, make that mode's strategy on the file, Execute.
#pragma once

#include "core/linkfile/TAVCuttingMode.h"

#include <string>

class StrategyRunner {
public:
    enum class Result {
        PathWritten,       ///< the strategy wrote the YCL file
        NoPath,            ///< the strategy ran and made no path
        ModeNotAvailable,  ///< no strategy of that mode is built in
        LinkFileUnreadable ///< the link file could not be read for its mode
    };

    /// Reads the cutting mode of `ylkFileName` into `mode` and runs that mode's strategy once.
    /// Memory exhaustion (std::bad_alloc) is passed on to the caller. A run that writes no path
    /// (NoPath, or an exception) leaves no file of its own under the link file's YCL name.
    static Result run(const char* ylkFileName, TAVCuttingMode& mode);

    /// The YCL file name that the strategy of the link file's cutting mode reads from it; empty
    /// when the file does not read or its mode has no strategy.
    static std::string yclFileName(const char* ylkFileName);

    /// True when the YCL file `yclFileName` holds a move that cuts (an element of the cutting
    /// class), read up to that element: a file of rapids alone, or of no element, is no path.
    [[nodiscard]] static bool holdsACut(const std::string& yclFileName);
};
