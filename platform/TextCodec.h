// The one place where text read from files becomes UTF-8. Files written by the Japanese Windows
// build hold CP932 (Shift-JIS with Microsoft's extensions); everything we write is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// True when `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above
/// U+10FFFF. The empty string and plain ASCII are valid.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

/// Text read from a file as UTF-8. Valid UTF-8 is returned unchanged (a byte-order mark too);
/// anything else is decoded as CP932. A byte sequence that is not CP932 either becomes U+FFFD
/// for its first byte, and decoding goes on with the next, so a damaged name still shows.
[[nodiscard]] std::string decodeFileText(std::string_view bytes);

/// `utf8` encoded as CP932, for the few writers whose readers expect the Windows code page.
/// A character CP932 cannot hold, or an invalid UTF-8 byte, becomes '?' as on Windows;
/// `lossless`, when given, is set to false when that happened and to true otherwise.
[[nodiscard]] std::string encodeCp932(std::string_view utf8, bool* lossless = nullptr);

/// True when `a` and `b` differ at most in the letter case of ASCII letters (printer drivers,
/// device fields and names that Windows compared without case).
[[nodiscard]] bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace platform
