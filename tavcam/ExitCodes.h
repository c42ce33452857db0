// The exit codes of tavcam, the one calculation program the main program starts per process: the
// program ends with them and the calculation runner acts on them, so both read them here.
#pragma once

namespace tavcam {

/// The YCL file is in place: the runner reads the path back into the process.
inline constexpr int kExitPathWritten = 0;
/// The link file's cutting mode names no strategy of this build, or none at all.
inline constexpr int kExitModeNotAvailable = 1;
/// Memory ran out: the runner says so and stops the whole run, since the next process would
/// fare no better.
inline constexpr int kExitOutOfMemory = 2;
/// No path was made (refused input, an empty result, a failed write, a cancel); the runner counts
/// the process as finished without a path and gives the last line of its standard error.
inline constexpr int kExitNoPath = 3;
/// The command line is not "<link file>" <path precision 0, 1 or 2>.
inline constexpr int kExitUsage = 4;

} // namespace tavcam
