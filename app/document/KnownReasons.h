// The reasons the programs and libraries give in English, put in the Japanese of the message
// boxes: a table of telling words and their Japanese, searched in order.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct KnownReason {
    /// Words of the English reason that tell which one it is.
    std::string_view words;
    std::string_view japanese;
};

/// The Japanese of the first known reason whose words `english` holds; `fallback` when none
/// does (empty `fallback`: `english` as it comes).
[[nodiscard]] std::string JapaneseReason(std::string_view english, std::span<const KnownReason> known,
                                         std::string_view fallback = {});

/// A damaged settings file's reason ("<file>:<line>: <what>") as "<file> の <line> 行目: <Japanese>";
/// another reason in Japanese, its file named.
[[nodiscard]] std::string SettingsFileReason(const std::string& reason);

/// What a calculation program said on its way out, in Japanese.
[[nodiscard]] std::string CalculationReason(const std::string& line);

/// Why a part of a project was not read (as the job reports it), in Japanese.
[[nodiscard]] std::string ProjectLeftOutReason(const std::string& reason);
/// The name of what was not read, in Japanese where it is one of the job's own parts.
[[nodiscard]] std::string ProjectLeftOutName(const std::string& name);
