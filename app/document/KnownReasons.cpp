// The English reasons of the settings file, the calculation program and the project reader, in
// the Japanese of the message boxes.
#include "app/document/KnownReasons.h"

#include <regex>

namespace {

// The most telling first: a reason that holds several keys is the first one's.
constexpr KnownReason kSettingsReasons[] = {
    {"expected the header", "ファイルの先頭が設定ファイルの見出しではありません。"},
    {"value before the first [key] line", "キーの行より前に値があります。"},
    {"expected a [key] line", "キーの行でも値の行でもない行があります。"},
    {"must end with ']'", "キーの行が ] で終わっていません。"},
    {"key deletion lines", "キーを消す行は使えません。"},
    {"is not under", "キーの場所が正しくありません。"},
    {"has an empty name", "キーの名前に空の部分があります。"},
    {"unknown escape", "引用符の中に使えない \\ の並びがあります。"},
    {"quoted text without its closing", "引用符が閉じていません。"},
    {"expected '=' after the value name", "値の名前のあとに = がありません。"},
    {"has no data", "値にデータがありません。"},
    {"unexpected text after the quoted value", "引用符で囲んだ値のあとに余計な文字があります。"},
    {"value deletion lines", "値を消す行は使えません。"},
    {"bad DWORD data", "DWORD 値の数値が正しくありません。"},
    {"hex data without ':'", "16 進の値に : がありません。"},
    {"bad value type", "値の種類が正しくありません。"},
    {"unknown data", "値のデータが読み取れません。"},
    {"bad byte", "16 進の値に正しくないバイトがあります。"},
    {"cannot open", "ファイルを開けません。"},
    {"cannot keep it as", "壊れたファイルを別の名前で残せません。"},
    {"cannot move it aside", "壊れたファイルを移せません。"},
};

constexpr KnownReason kCalculationReasons[] = {
    {"contour-line run", "仕上げの等高線の計算に失敗しました。"},
    {"contour tracing", "仕上げの等高線をたどれませんでした。"},
    {"no contours at height", "仕上げの等高線が見つかりませんでした。"},
    {"no contour at height", "仕上げの等高線が見つかりませんでした。"},
    {"made no cutting move", "削る動きが 1 つもできませんでした。加工範囲と材料を確かめてください。"},
    {"must lie above the axis", "開始の高さが回転軸より上にありません。"},
    {"refused the turned model", "回転したモデルを計算に使えませんでした。"},
    {"cannot be written", "計算の結果を書き込めません。作業フォルダーの空き容量と書き込みの権限を確かめてください。"},
    {"names no cutting mode", "計算の種類が指定されていません。"},
    {"is not available in this build", "この計算の種類は使えません。"},
    {"cannot be read", "計算の設定ファイルを読み込めません。"},
    {"is refused", "計算の設定ファイルに正しくない値があります。"},
    {"out of memory", "メモリが足りません。"},
    {"no tool path was made", "ツールパスができませんでした。"},
    {"the calculation stopped", "計算が途中で止まりました。"},
};

constexpr KnownReason kLeftOutReasons[] = {
    {"the archive ends before its data", "ファイルがこのデータの前で終わっています。"},
    {"negative size", "データの大きさが正しくありません。"},
    {"its data is cut short", "データが途中で切れています。"},
    {"it cannot be written", "データを書き出せません。"},
    {"not a plain file name", "名前がファイル名として使えません。"},
    {"not one this version knows", "このバージョンが知らない種類のデータです。"},
    {"an earlier item has the same name", "同じ名前のデータが前にあります。"},
    {"it cannot be created", "データを書き出すファイルを作れません。"},
    {"without its end marker", "終わりの印がないまま、ファイルが終わっています。それ以降は読み込んでいません。"},
    {"has the unknown id", "知らない種類の記録があります。それ以降は読み込んでいません。"},
    {"is damaged", "壊れた記録があります。それ以降は読み込んでいません。"},
    {"is no finite number", "数値になっていない値があるため、新しい設定を使います。"},
    {"not in the project file; a new one", "プロジェクトファイルにないため、新しい設定を使います。"},
    {"not in the project file", "プロジェクトファイルにありません。"},
    {"listed twice", "一覧に 2 度あります。"},
    {"the model file cannot be read", "モデルファイルを読み込めません。"},
    {"the model file is refused", "モデルファイルに数値になっていない座標があります。"},
};

constexpr KnownReason kLeftOutNames[] = {
    {"milling environment", "加工の設定"},
    {"process list", "工程の一覧"},
    {"simulated stock", "切削プレビューの材料"},
    {"core settings", "切削機の設定"},
};

} // namespace

std::string JapaneseReason(std::string_view english, std::span<const KnownReason> known, std::string_view fallback)
{
    for (const KnownReason& reason : known) {
        if (english.find(reason.words) != std::string_view::npos)
            return std::string(reason.japanese);
    }
    return std::string(fallback.empty() ? english : fallback);
}

std::string SettingsFileReason(const std::string& reason)
{
    static const std::regex kAtLine(R"(^(.*):([0-9]+): (.*)$)");
    std::smatch parts;
    if (std::regex_match(reason, parts, kAtLine))
        return parts[1].str() + " の " + parts[2].str() +
               " 行目: " + JapaneseReason(parts[3].str(), kSettingsReasons, "読み取れない記述があります。");
    const std::size_t colon = reason.find(": ");
    const std::string file = colon == std::string::npos ? std::string() : reason.substr(0, colon);
    const std::string japanese = JapaneseReason(reason, kSettingsReasons, "ファイルを読み書きできません。");
    return file.empty() ? japanese : file + ": " + japanese;
}

std::string CalculationReason(const std::string& line)
{
    return JapaneseReason(line, kCalculationReasons, "計算プログラムが途中で終わりました。");
}

std::string ProjectLeftOutReason(const std::string& reason)
{
    return JapaneseReason(reason, kLeftOutReasons, "読み込めませんでした。");
}

std::string ProjectLeftOutName(const std::string& name)
{
    static const std::regex kListed(R"(^process ([0-9]+) of the list$)");
    std::smatch parts;
    if (std::regex_match(name, parts, kListed))
        return "工程の一覧の " + parts[1].str() + " 番目";
    for (const KnownReason& known : kLeftOutNames) {
        if (name == known.words)
            return std::string(known.japanese);
    }
    return name;
}
