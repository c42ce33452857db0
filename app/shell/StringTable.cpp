// The Japanese string table and the language files that replace it.
#include "app/shell/StringTable.h"

#include "platform/ProgramFolder.h"

#include <fstream>
#include <map>

namespace {

const std::map<int, std::string>& ownTexts()
{
    static const std::map<int, std::string> texts = {
        // Detail panel: buttons, process tree, detail pages and the new-process dialog.
        {141, "穴位置"},
        {42829, "左下"},
        {42830, "左上"},
        {42831, "右上"},
        {42832, "右下"},
        {42833, "左"},
        {42834, "右"},
        {42835, "Up Cut"},
        {42836, "Down Cut"},
        {42837, "X"},
        {42838, "Y"},
        {42839, "X+Y"},
        {42840, "軸方向"},
        {42841, "円周方向"},
        {42850, "新規工程"},
        {42852, "工程ON/OFF"},
        {42853, "工程の複製"},
        {42854, "工程の削除"},
        {42855, "工程の順序を上へ"},
        {42856, "工程の順序を下へ"},
        {42859, "この工程名はすでに使用されています。"},
        {42860, "全て  (切削範囲)"},
        {42861, "一部 (切削範囲)"},
        {42862, "切削条件"},
        {42863, "型枠"},
        {42864, "全て  (深さ)"},
        {42865, "上面"},
        {42866, "前面"},
        {42867, "背面"},
        {42868, "下面"},
        {42870, "等高線"},
        {42871, "等高線＋走査線"},
        {42872, "走査線一方向"},
        {42873, "走査線往復"},
        {42874, "適用しないと変更内容は破棄されます。適用しますか？\n処理せずに編集を続けるには、[キャンセル]をクリックします。"},
        {42875, "適用しないと変更内容は破棄されます。適用しますか？\n設定が変わった工程は、ツールパスの再生成が必要です。\n処理せずに編集を続けるには、[キャンセル]をクリックします。"},
        {42906, "一部 (深さ)"},
        {42907, "コピー～"},
        {42928, "工程を削除します。よろしいですか？"},
        {42932, " 0 から 360の範囲を入力してください。"},
        {42970, "型枠（ツールの進入範囲）がクランプ部に重なります。\n型枠の範囲を狭くしてください。"},
        {43004, "工程が１つもありません。新しい工程を作ってください。"},
        {43031, "工程名を入力してください。"},
        {43090, "名前には次の文字は使えません。\n\n\u3000\u3000\u3000\\ / : * ? \" < > |"},
        {43101, "工程で使えるツールが1本もありません。\nドリルをマイツールに登録してください。"},
        {43103, "緩斜面も"},
        {43104, "平面も"},
        {43105, "輪郭のみ"},
        // Tool bar: status-bar prompt, then the tool tip.
        {32784, "モデルをワイヤーフレームで表示\nワイヤーフレーム"},
        {32786, "モデルをシェーディング表示\nシェーディング"},
        {32788, "モデル全体を画面にフィット表示\nフィット"},
        {32790, "視点を元に戻します\n視点を戻す"},
        {32821, "ビュー回転を行います\nビュー回転"},
        {32822, "ビューを平行移動します\nパン"},
        {32823, "ビューを拡大します\nズーム"},
        {57603, "作業中のファイルを上書きして保存\n保存"},
        // Product and status bar.
        // The workflow step buttons.
        {42824, "モデルのサイズと向き"},
        {42825, "やりたいことを決める"},
        {42826, "切削データを作る"},
        {42827, "できあがりを確認する"},
        {42828, "切削する"},
        {42842, "Velmor Corporation"},
        {42843, "Carvona"},
        {42879, "ストレート"},
        {42880, "ボール"},
        {42881, "ラディアス"},
        {42882, "コニカル"},
        {42889, "[ %s ] の切削モデルを生成しています"},
        {42898, "有り"},
        {42899, "無し"},
        {42900, "回転軸ユニット"},
        {42901, "ATC"},
        {42902, "×"},
        {42926, "ハイス"},
        {42927, "超硬"},
        {42943, "ストックNo."},
        {42944, "ツール名"},
        {42945, "Ｌ"},
        // Control-panel program hand-over.
        // Sending a command file to the machine.
        {43046, "切削機でエラーが発生しました。"},
        {43053, "中止"},
        {43054, "送信中止"},
        {43056, "切削中のため中止します。"},
        {43059, "切削機のコマンド体系がNCコードに設定されているため、切削データの送信を中止します。\nQCL-1に変更してください。"},
        {43060, "ツールパスの出力中です。\n加工機が止まるのを待って、[OK]をクリックしてください。\nツールや切削面の違うツールパスの出力準備を始めます。"},
        {43061, "Dashpad for Alder/Hazel が見つかりません。\nインストールしてください。"},
        {43062, "Dashpad for Alder/Hazelを起動できませんでした。"},
        {43088, "切削機のドライバをインストールしてください。"},
        {43099, "ドリル"},
        {61208, "度"},
        // Settings sheet and first-run wizard.
        {42849, "環境設定"},
        {42884, "Shift"},
        {42885, "Ctrl"},
        {42886, "Shift+Ctrl"},
        {42922, "切削機から応答がありません。\n切削機の電源をオンにしてください。"},
        {42967, "切削機を選択してください。"},
        {42969, "閉じる"},
        {42971, "装着オプション"},
        {42972, "機種名"},
        {42973, "プリンタ名"},
        {42974, "："},
        {43025, "電源ON"},
        {43026, "電源OFF"},
        {43029, "テーブルオプション"},
        // Jobs: opening, importing, saving, calculation and simulation runs.
        {129, "ファイルを読み込んでいます。"},
        {32854, "%1 への変更を保存しますか?"},
        {32855, "設定が変わったため、作成済みのツールパスを削除します。"},
        {42905, "不正または未対応のデータが含まれています。このファイルは開けません。"},
        {42912, "データを読み込んでいます。"},
        {42923, "ファイルが見つかりません。"},
        {43006, "%s への変更を保存しますか？"},
        {43016, "この形式のファイルは開けません。"},
        {43018, "ツールパスの生成できません。設定の確認をしてください。"},
        {43020, "このファイルの切削機（機器構成）が現在の設定と異なります。\nファイルの機器構成に合わせますか？\nCarvona の設定を変えたくないときは、［いいえ］をクリックします。"},
        {43023, "切削に使うツールが削除されたかマイツールでなくなりました。他のツールに変更します。"},
        {43024, "未登録の材料が指定されています。\n登録済みの材料に変更します。"},
        {43028, "このバージョンのファイルは開けません。"},
        {43035, "無題"},
        {43063, "メモリ不足です。処理する事ができません。"},
        {43089, "切削機のドライバが見つかりません。モデルデータだけを読み込みます。"},
        {43091, "支えの形が変わりました。\nツールパスを消去します。"},
        // Workflow panels: message boxes, range errors, progress dialogs and the process builder.
        {139, "穴あけ"},
        {140, "FIXEDCYCLE"},
        {149, "穴あけ"},
        {150, "MAKEHOLE"},
        {42857, "荒削り"},
        {42858, "仕上げ"},
        {42876, "処理中"},
        {42883, "のツールパスを生成しています"},
        {42887, "ROUGH"},
        {42888, "FINISH"},
        {42890, "未生成"},
        {42891, "一部未生成"},
        {42892, "生成済"},
        {42903, "モデルが可動範囲からはみ出さないように\n設定してください。"},
        {42904, "回転軸ユニットでのモデルの回転方向が\n決まります。"},
        {42910, "Φ(&D):"},
        {42924, "材料が小さくモデルを削り出せません。\n切削に必要なサイズの材料を取り付けてください。"},
        {42931, "～"},
        {43032, "モデルが切削範囲を超えています。"},
        {43033, "切削に必要な材料サイズが切削範囲を超えています。"},
        {43039, "Y(&Y):"},
        {43106, "上面へ寄せる"},
        {43107, "底面へ寄せる"},
        {43108, "中央"},
        {42954, "工程が作れませんでした。Carvonaのシステムファイル(一部)が所定の場所にありません。"},
        {42960, "(度)"},
        {43007, "マイツールが1本もありません。マイツールを選んでください。"},
        {43044, "%s から %s %s の範囲を入力してください。"},
        {43045, "%s %s より小さい数値を入力してください。"},
        {61205, "%s %s 以下の数値を入力してください。"},
        {61206, "%s %s より大きい数値を入力してください。"},
        {61207, "%s %s 以上の数値を入力してください。"},
        {61210, "%s %s 以下の数値を入力してください。"},
        {61212, "(sec)"},
    };
    return texts;
}

std::map<int, std::string>& replacedTexts()
{
    static std::map<int, std::string> texts;
    return texts;
}

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

const std::string& LoadString(int id)
{
    static const std::string empty;
    if (auto found = replacedTexts().find(id); found != replacedTexts().end())
        return found->second;
    if (auto found = ownTexts().find(id); found != ownTexts().end())
        return found->second;
    return empty;
}

QString LoadQString(int id)
{
    return QString::fromStdString(LoadString(id));
}

bool LoadLanguageFile(int languageId, const std::filesystem::path& folder)
{
    const std::filesystem::path base = folder.empty() ? platform::programFolder() / "lang" : folder;
    std::ifstream in(base / ("CarvonaLoc_" + std::to_string(languageId) + ".txt"), std::ios::binary);
    if (!in)
        return false;
    std::map<int, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        try {
            std::size_t used = 0;
            const int id = std::stoi(line.substr(0, tab), &used);
            if (used == tab)
                texts[id] = unescape(line.substr(tab + 1));
        } catch (const std::exception&) {
            continue; // not an id: passed over
        }
    }
    replacedTexts() = std::move(texts);
    return true;
}

void ResetLanguage()
{
    replacedTexts().clear();
}
