// The program's help: HTML pages of our own, one per topic that the panels link, in a folder per
// language beside the program ("lang/Carvona_jp"), shown in the desktop's browser.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

/// The HTML Help commands the program gives: show the contents, show a topic by its id.
constexpr int HH_DISPLAY_TOPIC = 0;
constexpr int HH_HELP_CONTEXT = 15;

/// The help topics the program links: the "?" buttons of the step panels (1000 to 1002, 1007,
/// 1008) and the hints of the "4th" step (1003 to 1006).
inline constexpr int kHelpTopics[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008};

/// The file name of the page of help topic `topic` in the help folder; the contents page
/// "index.html" for 0 and for a topic the help has no page of.
[[nodiscard]] std::string HelpPageOfTopic(int topic);

/// The help folder of the interface language: "lang/Carvona_jp" beside the program for Japanese
/// (1041), "lang/Carvona_en" for every other language.
[[nodiscard]] std::filesystem::path HelpFolderOfLanguage(int languageId);

/// Opens help topic `topic` with `command` (HH_HELP_CONTEXT, or HH_DISPLAY_TOPIC for the
/// contents): through the running application, or through the opener that SetHelpOpener gave.
void ShowHelpTopic(int topic, int command = HH_HELP_CONTEXT);
/// Replaces where ShowHelpTopic goes (an empty opener: the application again); for tests.
using HelpOpener = std::function<void(int topic, int command)>;
void SetHelpOpener(HelpOpener opener);
/// How the running application shows help: it sets this while it runs (empty: no help shown).
void SetApplicationHelp(HelpOpener opener);

/// Shows `page` of the help in the desktop's browser and tells `report` (on this thread, the
/// user-interface thread) what went wrong: at once when the page is missing or no opener can be
/// started, later when the opener ends with a failure within kHelpVerdictMs (no browser takes
/// the page). A browser that the opener keeps running longer counts as shown.
using HelpFailure = std::function<void(const QString& message)>;
void ShowHelpPage(const std::filesystem::path& page, const HelpFailure& report);

/// How long an opener that is still running may still report a failure.
constexpr int kHelpVerdictMs = 10000;
