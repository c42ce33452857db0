// The sending and calculation progress dialogs: labels, percent and minutes left, Cancel, waits,
// and the busy gate while they exist.
#include "app/document/BusyGate.h"
#include "app/machines/CCuttingProgressDlg.h"
#include "app/document/CTAVProgressDlg.h"
#include "app/document/CCalcProgressDialog.h"

#include "app/gui/ControlMap.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <functional>

namespace {

QString labelText(const QWidget& dialog, int id)
{
    return gui::control<QLabel>(&dialog, id)->text();
}

TEST(CCuttingProgressDlgTest, PercentAndMinutesLeft)
{
    CCuttingProgressDlg dialog;
    // Set before OnInitDialog, as the job's caller would do, because the dialog fills its time
    // label from this value there.
    dialog.m_nMinutes = 60;
    ASSERT_TRUE(dialog.OnInitDialog());
    struct Case {
        int minutes;
        int position;
        const char* percent;
        const char* left;
    };
    // The time left is (100 - percent) × minutes × 60 × 0.01 seconds plus 31, in whole minutes. At
    // 150 the percent is 50, so 1800 + 31 = 1831 seconds give 30 min. At 99 of 1 minute the sum
    // stays under 60 seconds and would give 0, so 1 is shown; at 100 the 0 stands. Keep the 150
    // case last, because the check after the loop expects its "50%".
    const Case cases[] = {
        {60, 37, "37%", "38 min"}, // (63 × 60 × 60 × 0.01 + 31) / 60 = 38.3
        {60, 100, "100%", "0 min"}, {60, 0, "0%", "60 min"},
        {0, 99, "99%", "1 min"},                                // under a minute left still shows one
        {1, 99, "99%", "1 min"},    {60, 150, "50%", "30 min"}, // past the top the percent wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        dialog.m_nMinutes = c.minutes;
        dialog.SetPos(c.position);
        EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdPercent).toStdString(), c.percent);
        EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdTime).toStdString(), c.left);
    }
    const int low = 5;
    // Both ends are 5, so the span is 0 and a percent would mean dividing by it. SetPos must leave
    // the labels from the last case alone.
    dialog.SetRange(&low, &low);
    dialog.SetPos(5);
    EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdPercent).toStdString(), "50%")
        << "a range with equal ends has no percent: the texts stay";
}

TEST(CCuttingProgressDlgTest, LabelsFromTheJob)
{
    struct Case {
        int stock;
        const char* tool;
    };
    // Stock number 0 leaves the tool name bare, any other number here is added in brackets.
    const Case cases[] = {{0, "Ball 3.0"}, {3, "Ball 3.0 (3)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        CCuttingProgressDlg dialog;
        dialog.m_strProcessName = "仕上げ1";
        dialog.m_strToolName = "Ball 3.0";
        dialog.m_nStockNo = c.stock;
        // The index is shown as it stands, "2/4" for 2 of 4, so the caller counts jobs from 1.
        dialog.m_nJobIndex = 2;
        dialog.m_nJobCount = 4;
        dialog.m_nMinutes = 75;
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdTool).toStdString(), c.tool);
        EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdProcess).toStdString(), "仕上げ1 (2/4)");
        // Before the first SetPos the label holds the bare minutes. The "min" is added when a
        // position is set.
        EXPECT_EQ(labelText(dialog, CCuttingProgressDlg::kIdTime).toStdString(), "75");
        EXPECT_EQ(dialog.windowTitle().toStdString(), "切削中");
        EXPECT_EQ(dialog.StringId(), 43005);
    }
}

TEST(CCuttingProgressDlgTest, TwoPressesOfStopCountOnce)
{
    CCuttingProgressDlg dialog;
    auto* stop = gui::control<QPushButton>(&dialog, CCuttingProgressDlg::kIdCancel);
    EXPECT_EQ(stop->text().toStdString(), "中止");
    stop->click();
    // The first press disables the button, and Qt ignores click() on a disabled button, so no
    // second request is stored.
    stop->click();
    EXPECT_FALSE(stop->isEnabled());
    // Asking takes the request away: the first call returns 1, the next 0. A sending loop must
    // therefore act on the first answer it gets.
    EXPECT_EQ(dialog.CheckCancel(), 1);
    EXPECT_EQ(dialog.CheckCancel(), 0);
    dialog.SetCancelText(42876);
    EXPECT_EQ(stop->text().toStdString(), "処理中");
}

TEST(CCuttingProgressDlgTest, WaitsPausBetweenPassesOnly)
{
    platform::ManualClock clock;
    const auto start = clock.steadyNow();
    CCuttingProgressDlg cutting(&clock);
    int passes = 0;
    cutting.m_pumpHook = [&](CCuttingProgressDlg&) { ++passes; };
    cutting.Wait(4);
    EXPECT_EQ(passes, 4);
    // Four passes have three gaps between them, and 3 × 5 ms is 15 ms. A pause after the last pass
    // would make it 20.
    EXPECT_EQ(clock.steadyNow() - start, std::chrono::milliseconds(15));
    CTAVProgressDlg calculation(&clock);
    calculation.Wait(4);
    // The same clock runs on, so this dialog added 35 - 15 = 20 ms for its four passes, one 5 ms
    // pause more than the cutting dialog.
    EXPECT_EQ(clock.steadyNow() - start, std::chrono::milliseconds(35));
}

TEST(CTAVProgressDlgTest, BothBarsWithTheirPercentAndTheProcessName)
{
    CTAVProgressDlg dialog(nullptr, 42883);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "のツールパスを生成しています");
    // The text before the first SetPos has a space before the sign, "0 %", while the later ones
    // have none.
    EXPECT_EQ(labelText(dialog, CTAVProgressDlg::kIdPercent).toStdString(), "0 %");
    dialog.SetPos(37);
    // The range counts for the second bar: position 3 of 0 to 4 is 75%, while the first bar keeps
    // its 37%.
    dialog.SetRange(0, 4);
    dialog.SetPos2(3);
    EXPECT_EQ(labelText(dialog, CTAVProgressDlg::kIdPercent).toStdString(), "37%");
    EXPECT_EQ(labelText(dialog, CTAVProgressDlg::kIdPercent2).toStdString(), "75%");
    dialog.SetText("荒削り1");
    EXPECT_EQ(labelText(dialog, CTAVProgressDlg::kIdText).toStdString(), "[ 荒削り1 ] のツールパスを生成しています");
    EXPECT_EQ(CTAVProgressDlg().windowTitle().toStdString(), "処理中");
}

TEST(CTAVProgressDlgTest, TheTimeTheWorkHasTakenMovesWithEveryDispatch)
{
    // The calculation's dialog, and the one of the simulation, the import and the open.
    const std::function<std::unique_ptr<CProgressDialogBase>(platform::Clock*)> dialogs[] = {
        [](platform::Clock* clock) { return std::make_unique<CTAVProgressDlg>(clock); },
        [](platform::Clock* clock) { return std::make_unique<CCalcProgressDialog>(clock); },
    };
    for (const auto& make : dialogs) {
        platform::ManualClock clock;
        // Declared after the clock, so it is destroyed first and never holds a pointer to a clock
        // that is gone.
        const std::unique_ptr<CProgressDialogBase> dialog = make(&clock);
        SCOPED_TRACE(dialog->metaObject()->className());
        const auto shown = [&dialog] { return labelText(*dialog, CProgressDialogBase::kIdElapsedLine).toStdString(); };
        EXPECT_EQ(shown(), "経過時間 0:00");
        clock.advance(std::chrono::seconds(61));
        EXPECT_EQ(shown(), "経過時間 0:00") << "until a dispatch";
        dialog->PumpMessages();
        EXPECT_EQ(shown(), "経過時間 1:01");
        clock.advance(std::chrono::hours(2));
        dialog->PumpMessages();
        // The total is 61 seconds plus two hours. From one hour on the text gains an hours part
        // and the minutes get two digits, where "1:01" had one.
        EXPECT_EQ(shown(), "経過時間 2:01:01");
    }
}

TEST(CTAVProgressDlgTest, CancelAndEscapeOnlyLeaveARequest)
{
    CTAVProgressDlg dialog;
    // Without this the visibility checks below would fail for a dialog that was never on the
    // screen.
    dialog.show();
    gui::control<QPushButton>(&dialog, CTAVProgressDlg::kIdCancel)->click();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays up";
    EXPECT_TRUE(dialog.CheckCancel());
    EXPECT_FALSE(dialog.CheckCancel());
    // QDialog calls reject() for the Escape key, so this stands for the key press. The default
    // would hide the dialog while the work behind it goes on.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.CheckCancel());
}

TEST(ProgressDialogLayoutTest, BarsKeepTheirWidthWhateverThePercentSays)
{
    // A bar beside its percent used to shrink as the text grew from "5%" to "100%", and the two
    // bars of a calculation stood at different lengths.
    const auto barWidth = [](QWidget& dialog, int id) {
        // A changed text only asks for a new layout. The pending events must run before the width
        // is read, or the old width would be compared with itself.
        QApplication::processEvents();
        return gui::control<QProgressBar>(&dialog, id)->width();
    };
    CTAVProgressDlg calculation;
    calculation.show();
    calculation.SetPos(5);
    calculation.SetPos2(50);
    const int calculationWidth = barWidth(calculation, CTAVProgressDlg::kIdBar);
    EXPECT_EQ(barWidth(calculation, CTAVProgressDlg::kIdBar2), calculationWidth) << "the two bars line up";
    calculation.SetPos(100);
    EXPECT_EQ(barWidth(calculation, CTAVProgressDlg::kIdBar), calculationWidth);

    CCuttingProgressDlg cutting;
    ASSERT_TRUE(cutting.OnInitDialog());
    cutting.show();
    cutting.SetPos(5);
    const int cuttingWidth = barWidth(cutting, CCuttingProgressDlg::kIdBar);
    cutting.SetPos(100);
    EXPECT_EQ(barWidth(cutting, CCuttingProgressDlg::kIdBar), cuttingWidth);

    CCalcProgressDialog reading;
    reading.show();
    reading.SetRange(0, 100);
    reading.SetPos(5);
    const int readingWidth = barWidth(reading, CCalcProgressDialog::kIdBar);
    reading.SetPos(100);
    EXPECT_EQ(barWidth(reading, CCalcProgressDialog::kIdBar), readingWidth);
}

TEST(ProgressDialogGateTest, ClosingInsideAModalSectionKeepsDropsRefused)
{
    QWidget owner;
    // The gate is shared by the whole test program, so the test first makes sure that nothing
    // before it has left it closed.
    ASSERT_TRUE(IsDropOpenAllowed());
    DisableDropOpen(); // e.g. the output wizard is up
    {
        // The dialogs go in reverse order at the end of this block, the calculation first. Only
        // when both are gone must the owner take input again.
        CCuttingProgressDlg sending;
        ASSERT_TRUE(sending.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
        CTAVProgressDlg calculation;
        ASSERT_TRUE(calculation.Create(&owner));
    }
    EXPECT_TRUE(owner.isEnabled());
    // The gate counts its sections. If a closing dialog simply opened it, drops would be let in
    // here although the outer DisableDropOpen has not been undone.
    EXPECT_FALSE(IsDropOpenAllowed()) << "the wizard is still up";
    EnableDropOpen();
    EXPECT_TRUE(IsDropOpenAllowed());
}

} // namespace
