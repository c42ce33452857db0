// The optimiser's message texts and its exit codes.
#pragma once

#include <string>

namespace tavdiravu {

// The text of a message code; a code without a text gives the "not supported" text with the code.
[[nodiscard]] std::string messageText(int code);

// Run codes: 0, 6 (warnings), 7 (other errors), 321 (auxiliary program), 322 (parameter, file and
// memory errors), 323 (stopped by a warning).
inline constexpr int kRunFinished = 0;
inline constexpr int kRunWarned = 6;
inline constexpr int kRunOtherError = 7;
inline constexpr int kRunAuxiliaryFailed = 321;
inline constexpr int kRunParameterError = 322;
inline constexpr int kRunStopped = 323;

// The run code an error message ends the run with.
[[nodiscard]] int runCodeForError(int messageCode);

// A process exit status holds 8 bits: the run code modulo 256, and back (65 to 67 are 321 to 323).
[[nodiscard]] int exitStatusForRunCode(int runCode);
[[nodiscard]] int runCodeForExitStatus(int exitStatus);

} // namespace tavdiravu
