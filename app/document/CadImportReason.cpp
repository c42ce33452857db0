// The import program's refusals, from its English to the Japanese of the message box.
#include "app/document/CadImportReason.h"

#include "app/document/KnownReasons.h"

#include <string_view>

namespace {

// The most telling first: a line that holds several keys is the first one's.
constexpr KnownReason kKnownReasons[] = {
    {"holds no faces", "3D の面（3D 面、ポリゴンメッシュ、ポリフェースメッシュ）が 1 つもありません。"
                       "線や円弧だけの 2D の図面からは、3D モデルを作れません。"},
    {"faces have no corners", "面に頂点がありません。"},
    {"lies at finite coordinates", "数値の座標にある面が 1 つもありません。"},
    {"no face is left to place", "配置できる面が 1 つも残りません。"},
    {"none of the faces is a usable triangle", "三角形にできる面が 1 つもありません。"},
    {"more faces than", "面の数が、1 つのモデルに入る数を超えています。"},
    {"group code expected", "DXF の形式になっていません。"},
    {"is empty", "ファイルが空です。"},
    {"is not a regular file", "通常のファイルではありません（フォルダーや装置のファイルは開けません）。"},
    {"changed while it was read",
     "読み込みの途中でファイルが変わりました。書き込みが終わってから、もう一度開いてください。"},
    {"holds no surface that gives triangles", "3D モデルにできる面がありません。"},
    {"is not a 3DM file", "3DM ファイルではありません。"},
    {"was still at it after", "3DM ファイルの読み込みが、時間内に終わりませんでした。"},
    {"asks for more than the", "変換の許容誤差が小さすぎて、モデルの三角形がこのコンピューターのメモリに収まりません。"
                               "許容誤差を大きくしてください。"},
    {"holds no readable STL facets", "STL の三角形（ファセット）が 1 つもありません。"
                                     "STL ファイルでないか、壊れています。"},
    {"holds no facets", "STL の三角形（ファセット）が 1 つもありません。STL ファイルでないか、壊れています。"},
    {"header announces", "ファイルが途中で切れています（ヘッダーにある三角形の数より少ない三角形しかありません）。"},
    {"which is no finite point", "座標が数値になっていない三角形があります。"},
    {"cannot open the STL file", "ファイルを開けません。"},
    {"cannot be read as IGES", "IGES ファイルとして読み取れません。"},
    {"no surface is left", "3D モデルにできる面がありません。"},
    {"no surface was made", "3D モデルにできる面がありません。"},
    {"could be converted", "3D モデルにできる面がありません。"},
    {"3DM import unavailable", "3DM ファイルを読み込む機能が使えません。"},
    {"was not read", "ファイルを読み取れませんでした。"},
    {"cannot open", "ファイルを開けません。"},
    {"cannot be opened", "ファイルを開けません。"},
    {"cannot write the model file",
     "変換したモデルを書き込めません。作業フォルダーの空き容量と書き込みの権限を確かめてください。"},
    {"out of memory", "メモリが足りません。"},
    {"tolerance", "変換の許容誤差が小さすぎるか、正しい数値ではありません。"},
};

// Carriage returns count as blanks, so a line ending in CR LF compares like one ending in LF. The
// result points into the caller's buffer and owns nothing.
std::string_view trimmed(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Walks backwards from the end, dropping one blank line per round. For "a\nb \n \n" the first
// round finds only a blank, cuts the text to "a\nb ", and the second returns "b". The view stays
// valid only as long as the text behind it.
std::string_view lastLine(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find_last_not_of('\n');
        if (end == std::string_view::npos)
            return {};
        text = text.substr(0, end + 1);
        const std::size_t start = text.rfind('\n');
        // Without a newline left, the whole remaining text is the line.
        const std::string_view line = trimmed(text.substr(start == std::string_view::npos ? 0 : start + 1));
        if (!line.empty())
            return line;
        // Cutting at the newline shortens the text each round; when the first line was blank too,
        // the text becomes empty and the loop ends.
        text = text.substr(0, start == std::string_view::npos ? 0 : start);
    }
    return {};
}

} // namespace

std::string CadImportReason(const std::string& errorText, const std::string& input)
{
    const std::string_view line = lastLine(errorText);
    if (line.empty())
        return {};
    // A file named like one of the reasons must not pass for it.
    std::string words(line);
    // An empty `input` would be found at the same position forever, with nothing erased, so the
    // loop would not end.
    if (!input.empty()) {
        // The search goes on at `at` because erasing moves the rest of the line there. With the
        // input "is empty.stl", the line "cannot open is empty.stl" becomes "cannot open ", which
        // no longer matches the earlier table entry "is empty".
        for (std::size_t at = words.find(input); at != std::string::npos; at = words.find(input, at))
            words.erase(at, input.size());
    }
    // `words` serves the matching without the file name, while `line` still carries it.
    return JapaneseReason(words, kKnownReasons, line);
}

std::string LastErrorLine(const std::string& errorText)
{
    // Copied into a string of its own, since the view would otherwise depend on the caller's
    // `errorText`.
    return std::string(lastLine(errorText));
}
