// Private to conddb: the line printer of the records' text dump. A failed print throws the int
// code that the caller chose for the line, which ends the dump.
#pragma once

#include "platform/Guid.h"

#include <cstdio>
#include <string>

namespace conddb {

/// Prints `text` as it is; throws `code` when the print fails.
void dumpText(std::FILE* out, const std::string& text, int code);
/// Prints `level` tabs (throws 200), then `line` (throws `code`).
void dumpLine(std::FILE* out, int level, const std::string& line, int code);
/// "%lf" of the C library in the C locale: fixed notation with six decimals.
std::string formatFixed(double value);
/// "%d".
std::string formatInt(int value);
/// The RPC text form in which the dump shows GUIDs.
std::string formatGuid(const platform::Guid& guid);

} // namespace conddb
