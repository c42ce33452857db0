/*
 * Finds the panel's texts by id in a fixed table and picks the language by one value shared by the
 * whole process, English until it is set. At start-up the language is worked out from the registry
 * and the installed text files and then set; the lookups read it at each call, so a change reaches
 * just the texts fetched afterwards.
 */
#include "panel/PanelStrings.h"

#include "platform/Registry.h"

#include <cstdint>
#include <unordered_map>

namespace {

struct Text {
    const char* english;
    const char* japanese; // null: the English text serves both
};

int g_language = kLanguageEnglish;

const std::unordered_map<int, Text>& table()
{
    // Built at the first lookup. Ids must be unique: of two entries with the same id one would be
    // lost.
    static const std::unordered_map<int, Text> texts = {
        {100, {"ready", "準備完了"}},
        {101, {"Processing", "処理中"}},
        {102, {"Processing %1", "%1 を処理しています"}},
        {200, {"Velmor Corporation", nullptr}},
        {201, {"Lib", nullptr}},
        {300, {"DP_ALDER", nullptr}},
        {402, {"Arial", nullptr}},
        {1100, {"mm", nullptr}},
        {1101, {"inch", nullptr}},
        {1102, {"step", nullptr}},
        {1110, {"millimeter", "ミリメートル"}},
        {1111, {"inch", nullptr}},
        {1112, {"step", nullptr}},
        {1120, {"X Origin", "X原点"}},
        {1121, {"Y Origin", "Y原点"}},
        {1122, {"Z Origin", "Z原点"}},
        {1123, {"XY Origin", "XY原点"}},
        {1124, {"XYZ Origin", "XYZ原点"}},
        {1125, {"Specified Point", "ユーザー原点"}},
        {1200, {"Machine Coordinate", "機械座標"}},
        {1201, {"User Coordinate", "ユーザー座標"}},
        {1300, {"All Files (*.*)|*.*|", nullptr}},
        {1301, {"Milling data (*.prn)|*.prn|", nullptr}},
        {3000,
         {"A required file was not found.\nPlease reinstall.",
          "必要なファイルが見つかりませんでした。\n再インストールしてください。"}},
        {3001, {"Cannot get driver information.", "ドライバ情報を取得できません。"}},
        {3002, {"Output failed.", "出力に失敗しました。"}},
        {3003, {"File format is different.\n\n%1", "ファイル形式が異なります。\n\n%1"}},
        {3004, {"Output failed.\n\n%1", "出力に失敗しました。\n\n%1"}},
        {3005,
         {"A required file was deleted or there is a possibility that the name is changed. \n\n%1",
          "ファイルが削除されたか、名前が変更された可能性があります。\n\n%1"}},
        {3006, {"Unable to open  %1  for reading", "ファイル %1 を開けません。"}},
        {3100, {"Please enter a number.", "数値を入力をして下さい。"}},
        {3101, {"Please enter a number between %1 and %2.", "%1 から %2 までの数字を入力してください。"}},
        {3102, {"The Specified point is not set. ", "ユーザー原点が設定されていません。"}},
        {4000, {"Version(&A)...", "バージョン情報(&A)..."}},
    };
    return texts;
}

} // namespace

const std::string& PanelText(int id)
{
    // One cache per language keeps returned references valid: entries are never erased or
    // rewritten, an unordered_map does not move its elements when it grows, and a language change
    // merely selects the other map.
    static std::unordered_map<int, std::string> english;
    static std::unordered_map<int, std::string> japanese;
    static const std::string none;
    const auto found = table().find(id);
    if (found == table().end())
        return none;
    // A text without a Japanese form uses the English cache in both languages, so 1100 is "mm"
    // either way.
    const bool useJapanese = g_language == kLanguageJapanese && found->second.japanese != nullptr;
    auto& cache = useJapanese ? japanese : english;
    auto [at, inserted] = cache.try_emplace(id);
    if (inserted)
        at->second = useJapanese ? found->second.japanese : found->second.english;
    return at->second;
}

void SetPanelLanguage(int languageId)
{
    // Anything but 1041 becomes English, so g_language holds one of two values and the comparisons
    // elsewhere need no third case.
    g_language = languageId == kLanguageJapanese ? kLanguageJapanese : kLanguageEnglish;
}

int PanelLanguage()
{
    return g_language;
}

int PanelLanguageOfMainProgram(platform::Registry& registry, const std::filesystem::path& programFolder)
{
    const std::string key = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System";
    std::uint32_t lang = kLanguageJapanese;
    // The machine's value is asked for just when the user's cannot be read.
    if (registry.getDword(platform::Hive::CurrentUser, key, "lang", lang) != platform::RegistryStatus::Ok)
        (void)registry.getDword(platform::Hive::LocalMachine, key, "lang", lang);
    if (lang == static_cast<std::uint32_t>(kLanguageJapanese))
        return kLanguageJapanese;
    // The main program stays Japanese when the texts of the chosen language are not installed.
    std::error_code error;
    // A value of 1033 looks for lang/CarvonaLoc_1033.txt. With the error_code form a check that
    // fails does not throw but counts as not installed, which gives Japanese.
    const bool installed =
        std::filesystem::exists(programFolder / "lang" / ("CarvonaLoc_" + std::to_string(lang) + ".txt"), error);
    return installed ? kLanguageEnglish : kLanguageJapanese;
}

const char* PanelUiChoice(const char* english, const char* japanese)
{
    return g_language == kLanguageJapanese ? japanese : english;
}

std::string FillText(std::string text, const std::string& first, const std::string& second)
{
    const std::pair<const char*, const std::string*> fills[] = {{"%1", &first}, {"%2", &second}};
    for (const auto& [marker, value] : fills) {
        // The search goes on behind the inserted value, so a value holding its own marker cannot
        // loop: "%1" filled with "a%1" gives "a%1".
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value->size()))
            text.replace(at, 2, *value);
    }
    return text;
}
