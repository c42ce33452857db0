// The English reasons of the settings file, the calculation program and the project reader, as
// the message boxes give them: in Japanese, the file and line kept, nothing English left.
#include "app/document/KnownReasons.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KnownReasons, TheSettingsFilesReasonKeepsItsFileAndLine)
{
    struct Case {
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {"/home/u/.config/velmor/user.reg:12: bad DWORD data \"x1\" for \"machine_id\"",
         "/home/u/.config/velmor/user.reg の 12 行目: DWORD 値の数値が正しくありません。"},
        {"/a b/user.reg:3: quoted text without its closing '\"'", "/a b/user.reg の 3 行目: 引用符が閉じていません。"},
        {"/u.reg:1: expected the header \"Windows Registry Editor Version 5.00\", found \"x\"",
         "/u.reg の 1 行目: ファイルの先頭が設定ファイルの見出しではありません。"},
        {"/u.reg:7: something new", "/u.reg の 7 行目: 読み取れない記述があります。"},
        {"/u.reg: cannot open: Permission denied", "/u.reg: ファイルを開けません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(SettingsFileReason(c.english), c.japanese);
    }
}

TEST(KnownReasons, WhatAProjectLostIsSaidInJapanese)
{
    struct Case {
        const char* name;
        const char* reason;
        const char* japaneseName;
        const char* japaneseReason;
    };
    const Case cases[] = {
        {"job.mdl", "its data is cut short", "job.mdl", "データが途中で切れています。"},
        {"job.db", "the archive ends before its data", "job.db", "ファイルがこのデータの前で終わっています。"},
        {"job.tpd", "record 12 (id 7) is damaged; the records after it were not read", "job.tpd",
         "壊れた記録があります。それ以降は読み込んでいません。"},
        {"milling environment", "MinX is no finite number; a new one is used", "加工の設定",
         "数値になっていない値があるため、新しい設定を使います。"},
        {"process 3 of the list", "listed twice", "工程の一覧の 3 番目", "一覧に 2 度あります。"},
        {"core settings", "not in the project file; a new one is used", "切削機の設定",
         "プロジェクトファイルにないため、新しい設定を使います。"},
        {"tools.db", "some database words", "tools.db", "読み込めませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(ProjectLeftOutName(c.name), c.japaneseName);
        EXPECT_EQ(ProjectLeftOutReason(c.reason), c.japaneseReason);
    }
}

} // namespace
