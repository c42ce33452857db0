// The messages that say why a command file was refused: the file, the line, the command or word
// as it is written there, and the reason. Made only once a run has failed, by reading the file
// again, so the interpreters keep no text of what they read.
#pragma once

#include "predict/interp/CQCL1Plus.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace predict {

/// `line 3 of "job.nc": the word "S1.5" is refused: D, P and S take no decimal point`.
/// `file` is the command file open for reading at `path` (its position is moved); `stoppedAt`
/// is the offset up to which the interpreter had read when it refused. A quoted text longer
/// than a line of a message is cut, with "..." behind it.
std::string DescribeRefusal(std::FILE* file, const std::string& path, const CQCL1Plus::Refusal& refusal, int errorCode,
                            std::uint64_t stoppedAt);

/// `line 7 of "job.nc": the comment opened here is never closed`.
std::string DescribeUnclosedComment(std::FILE* file, const std::string& path, std::uint64_t offset);

} // namespace predict
