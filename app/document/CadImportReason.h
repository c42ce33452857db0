// Why the import program refused a file, in the words the user reads: the program says why on
// its standard error, one line each, in English; the line that ends the run is put in Japanese
// for the message box, and a line no text here knows is shown as it comes.
#pragma once

#include <string>

/// The reason for the message box from what the import program wrote on its standard error
/// while converting `input`: its last line that is not empty, in Japanese where it is a known
/// one. Empty when nothing was written.
[[nodiscard]] std::string CadImportReason(const std::string& errorText, const std::string& input);
/// The last line of a program's standard error that holds more than blanks, trimmed; empty when
/// there is none.
[[nodiscard]] std::string LastErrorLine(const std::string& errorText);
