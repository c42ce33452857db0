// The panel's string table: id to English and Japanese text; the language is the one the main
// program shows (its "lang" setting: Japanese unless that names a language whose texts are
// installed). Messages are shown by id with "%1" and "%2" filled in.
#pragma once

#include <filesystem>
#include <string>

namespace platform {
class Registry;
}

inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguageJapanese = 1041;

/// The text of `id` in the current language (the English one where no Japanese one exists);
/// empty for an unknown id.
[[nodiscard]] const std::string& PanelText(int id);
/// The language of PanelText: kLanguageEnglish or kLanguageJapanese.
void SetPanelLanguage(int languageId);
[[nodiscard]] int PanelLanguage();
/// The language the main program shows: its "lang" value (the user's, else the machine's) when
/// the main program's texts for it are installed in `programFolder`/lang, else Japanese, the
/// main program's own language. English for any language other than Japanese.
[[nodiscard]] int PanelLanguageOfMainProgram(platform::Registry& registry, const std::filesystem::path& programFolder);
/// A window text in the current language: `english` or `japanese` (UTF-8).
[[nodiscard]] const char* PanelUiChoice(const char* english, const char* japanese);
/// `text` with "%1" and "%2" replaced by `first` and `second`.
[[nodiscard]] std::string FillText(std::string text, const std::string& first, const std::string& second = {});
