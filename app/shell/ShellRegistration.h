// Registering the program with the desktop, as the Windows build registered its document type:
// a .desktop entry that opens files with the program and a MIME type for ".tpj" projects, in the
// user's data folder. Written only when missing or different.
#pragma once

#include <string>

/// Writes the entries for the program at `programPath`; false when they cannot be written.
bool RegisterShellFileTypes(const std::string& programPath);
