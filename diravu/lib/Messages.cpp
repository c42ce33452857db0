/*
 * Turns message codes into the Japanese texts of a fixed table, and carries an error through to
 * the process exit status and back. A failing message code is first reduced to one of a few run
 * codes, which is then cut to 8 bits for the exit status; the reader of that status restores the
 * run code. The functions share only the constant table and keep no state.
 */
#include "diravu/lib/Messages.h"

#include <string_view>

namespace tavdiravu {
namespace {

struct MessageRow {
    int code;
    std::string_view text;
};

// The texts the program prints. The remaining codes of its table are plain symbols that no path
// prints; they fall back to the "not supported" text like any other code.
constexpr MessageRow kMessages[] = {
    {311, "出力ファイル作成でエラーが発生しました。"},
    {321, "補助プログラムの実行でエラーが発生しました。"},
    {5001, "パラメータファイル：入力CLファイルでエラーが発生しました。"},
    {5002, "パラメータファイル：出力CLファイルでエラーが発生しました。"},
    {5003, "パラメータファイル：入力SOLIDファイルでエラーが発生しました。"},
    {5011, "パラメータファイル：アプローチ安全距離でエラーが発生しました。"},
    {5022, "工具直径が刃先Rより小さい"},
    {5023, "工具長が短い"},
    {5024, "刃長が短い"},
    {5026, "切削上限Zと切削下限Zが反転しています。"},
    {5032, "アプローチ送り速度がありません。"},
    {5041, "切削量が小さい"},
    {5051, "100%送り速度が小さい"},
    {5153, "SOLIDファイル書込みでエラーが発生しました。"},
    {5161, "CLファイル読込みでエラーが発生しました。"},
    {5163, "CLファイル書込みでエラーが発生しました。"},
    {5181, "パラメータファイルでエラーが発生しました。"},
    {5191, "メモリー取得でエラーが発生しました。"},
    {10001, "G00"},
    {10002, "ｼｬﾝｸ"},
    {10003, "ﾎﾙﾀﾞ"},
    {10004, "ｱﾌﾟﾛｰﾁ"},
    {10005, "治具"},
    {10006, "ｼｬﾝｸ1"},
    {10007, "ﾁｬｯｸ1"},
    {10008, "ﾁｬｯｸ2"},
    {10009, "ﾁｬｯｸ3"},
    {10011, "干渉"},
    {10012, "スローアウェイ"},
    {10013, "チャック１テーパ"},
    {10014, "チャック２テーパ"},
    {10015, "チャック３テーパ"},
    {10016, "ホルダテーパ"},
    {10017, "切削深さ"},
    {10018, "ﾁｬｯｸ4"},
    {10019, "チャック４テーパ"},
    {10101, "最大切削高さ"},
    {10102, "干渉高さ"},
    {10103, "最大値"},
    {10201, "突き出し長は"},
    {10202, "以上必要です"},
    {10205, "シャンク１が干渉していますので、突き出し長の計算ができません"},
    {10206, "必要突き出し長 "},
    {10301, "干渉ありませんでした。項目："},
    {11001, "工具径補正"},
    {11002, "工具位置補正"},
    {11101, "ファイル読込み途中でエラーが発生しました。"},
};

} // namespace

std::string messageText(int code)
{
    // A linear scan, so the rows need no particular order; the text is copied into a string the
    // caller owns.
    for (const MessageRow& row : kMessages) {
        if (row.code == code)
            return std::string(row.text);
    }
    return "エラー番号： " + std::to_string(code) + " はサポートされていません。";
}

int runCodeForError(int messageCode)
{
    if (messageCode == kRunAuxiliaryFailed)
        return kRunAuxiliaryFailed;
    // 5181 gives 322 here, while 311 lies outside the range and falls through to 7.
    if (messageCode >= 5000 && messageCode <= 5999)
        return kRunParameterError;
    return kRunOtherError;
}

int exitStatusForRunCode(int runCode)
{
    // 321 is 0x141 and becomes 65; 0, 6 and 7 pass unchanged.
    return runCode & 0xff;
}

int runCodeForExitStatus(int exitStatus)
{
    // The range test relies on 321, 322 and 323 being consecutive. 66 becomes 322, and 7 stays 7.
    if (exitStatus >= exitStatusForRunCode(kRunAuxiliaryFailed) && exitStatus <= exitStatusForRunCode(kRunStopped))
        return exitStatus + 256;
    return exitStatus;
}

} // namespace tavdiravu
