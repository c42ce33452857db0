// The panel's string table: id to English and Japanese text; the language follows the system
// locale (Japanese for a "ja" locale, English otherwise). Messages are shown by id with "%1" and
// "%2" filled in.
#pragma once

#include <string>

inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguageJapanese = 1041;

/// The text of `id` in the current language (the English one where no Japanese one exists);
/// empty for an unknown id.
[[nodiscard]] const std::string& PanelText(int id);
/// The language of PanelText: kLanguageEnglish or kLanguageJapanese.
void SetPanelLanguage(int languageId);
[[nodiscard]] int PanelLanguage();
/// The language for a locale name such as "ja_JP.UTF-8" or "de_DE".
[[nodiscard]] int PanelLanguageForLocale(const std::string& localeName);
/// `text` with "%1" and "%2" replaced by `first` and `second`.
[[nodiscard]] std::string FillText(std::string text, const std::string& first, const std::string& second = {});
