// The single-bar progress dialog: percent texts, sub-ranges, Cancel, and the busy gate and owner
// while it exists.
#include "app/document/CCalcProgressDialog.h"

#include "app/gui/ControlMap.h"
#include "app/document/BusyGate.h"

#include "platform/Clock.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(CCalcProgressDialogTest, PositionsAndSubPositionsWithTheirPercent)
{
    platform::ManualClock clock;
    CCalcProgressDialog dialog(&clock);
    auto* bar = gui::control<QProgressBar>(&dialog, CCalcProgressDialog::kIdBar);
    auto* percent = gui::control<QLabel>(&dialog, CCalcProgressDialog::kIdPercent);
    struct Case {
        int subLow, subHigh;    // the sub-range set first
        int low, high, current; // SetSubPos, or a plain SetPos of `current` when low == high == -1
        int bar;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, -1, -1, 42, 42, "42%"}, {0, 100, -1, -1, 100, 100, "100%"}, {20, 80, 0, 10, 5, 50, "50%"},
        {20, 80, 0, 10, 10, 80, "80%"},  {-10, 150, 0, 4, 1, 25, "25%"}, // the sub-range is limited to the bar's range
        {20, 80, 0, 3, 1, 40, "40%"},                                    // 60 / 3 × 1, cut toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialog.SetSubRange(c.subLow, c.subHigh);
        if (c.low == -1)
            dialog.SetPos(c.current);
        else
            dialog.SetSubPos(c.low, c.high, c.current);
        EXPECT_EQ(bar->value(), c.bar);
        EXPECT_EQ(percent->text().toStdString(), c.text);
    }
    dialog.SetSubPos(3, 3, 7);
    EXPECT_EQ(bar->value(), 40) << "an empty span leaves the bar where it was";
    EXPECT_EQ(dialog.GetPos(), 40);
}

TEST(CCalcProgressDialogTest, TextsAndCaption)
{
    CCalcProgressDialog dialog;
    auto* text = gui::control<QLabel>(&dialog, CCalcProgressDialog::kIdText);
    EXPECT_EQ(text->text().toStdString(), "切削モデルを作成しています");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "処理中");
    EXPECT_EQ(dialog.TitleId(), 42876);
    dialog.SetFileText("a.tpj");
    EXPECT_EQ(text->text().toStdString(), "[ a.tpj ] ファイルを読み込んでいます。");
    dialog.SetModelText("荒削り1");
    EXPECT_EQ(text->text().toStdString(), "[ 荒削り1 ] の切削モデルを生成しています");
}

TEST(CCalcProgressDialogTest, CancelIsARequestTakenOnce)
{
    CCalcProgressDialog dialog;
    auto* cancel = gui::control<QPushButton>(&dialog, CCalcProgressDialog::kIdCancel);
    EXPECT_FALSE(dialog.TakeCancel());
    cancel->click();
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(dialog.TakeCancel());
    EXPECT_FALSE(dialog.TakeCancel()) << "two presses count once";
}

TEST(CCalcProgressDialogTest, OwnerAndDropsAreBlockedWhileItExists)
{
    QWidget owner;
    ASSERT_TRUE(IsDropOpenAllowed());
    {
        CCalcProgressDialog dialog;
        ASSERT_TRUE(dialog.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(dialog.isEnabled()) << "the dialog stays usable";
        EXPECT_FALSE(IsDropOpenAllowed());
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(IsDropOpenAllowed());

    // Closed inside another modal section, the gate stays closed until that section ends.
    DisableDropOpen();
    {
        CCalcProgressDialog dialog;
        owner.setEnabled(false);
        ASSERT_TRUE(dialog.Create(&owner));
        EXPECT_FALSE(dialog.OwnerDisabled()) << "an owner disabled by someone else is left alone";
    }
    EXPECT_FALSE(IsDropOpenAllowed());
    EXPECT_FALSE(owner.isEnabled());
    EnableDropOpen();
    EXPECT_TRUE(IsDropOpenAllowed());
}

} // namespace
