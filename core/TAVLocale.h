// The number-locale switch around file writers. Writers of text files for the outside programs
// call SetClassicLocale before and SetLanguageLocale after writing, as they always have. Numbers
// in files never depend on a locale here, though: every writer formats them through the C
// locale, and nothing switches the process-wide locale (other threads keep running). These
// functions keep the calling thread's record of which locale it is in, so callers and tests see
// the same results as before.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// Records "C" as the calling thread's locale.
void SetClassicLocale();
/// Reads the user's language id ("current_lang"); when it is one of the table's (1041 Japanese,
/// 1033 English_United States, 1036 French, 1031 German, 1040 Italian, 1034 Spanish,
/// 2052 Chinese_China, 1028 Chinese_Taiwan) records that locale name for the calling thread;
/// otherwise, or without a value, leaves the record as it was.
void SetLanguageLocale();
/// The calling thread's locale name: "C" until a switch to a language.
[[nodiscard]] std::string GetCurrentLocaleName();
/// The locale name of a language id, or null when the id is not in the table.
[[nodiscard]] const char* LocaleNameOfLanguage(std::int32_t languageId);

/// Where `SetLanguageLocale` gets the language id: the per-user setting "current_lang" under
/// "Software\Velmor Corporation\Carvona 1.1\Settings\System", else the machine-wide one. The
/// program installs the settings reader at start-up; tests install their own. Without one there
/// is no value.
using LanguageIdSource = std::function<std::optional<std::int32_t>()>;
void SetLanguageIdSource(LanguageIdSource source);
