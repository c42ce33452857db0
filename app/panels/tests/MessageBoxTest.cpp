// Busy message boxes and the range messages: exact texts, and the busy gate held while a box is
// up.
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/RangeError.h"
#include "app/document/tests/JobTestSupport.h"

#include <gtest/gtest.h>

namespace {

using app::test::ProgramRig;

TEST(RangeErrorTest, LimitsAreWrittenInTheUnitOfTheValue)
{
    ProgramRig env;
    struct Case {
        int userUnit;
        int messageKind;
        double low;
        double high;
        int unitKind;
        const char* text;
    };
    // Kinds 1 to 4 print both limits; 5 to 9 print the low one alone, as less than, at most, more
    // than, at least, and at most again. With user unit 1 a length is divided by 25.4 and gets
    // four decimals, so 0.1 becomes 0.0039. Limits in rpm and seconds are cut to whole numbers,
    // 2999.9 to 2999. The unlisted unit 42 is written as mm.
    const Case cases[] = {
        {1, 1, 0.1, 500.0, kUnitLength, "0.0039 から 19.6850 (inch) の範囲を入力してください。"},
        {0, 2, 0.1, 500.0, kUnitLength, "0.10 から 500.00 (mm) の範囲を入力してください。"},
        {1, 3, 1.0, 2.0, kUnitMm, "0.0394 から 0.0787 (mm) の範囲を入力してください。"},
        {0, 4, 10.0, 2999.9, kUnitSpindle, "10 から 2999 (rpm) の範囲を入力してください。"},
        {0, 1, 0.0, 60.9, kUnitSeconds, "0 から 60 (sec) の範囲を入力してください。"},
        {0, 1, -90.0, 90.0, kUnitDegree, "-90.00 から 90.00 (度) の範囲を入力してください。"},
        {0, 1, 5.0, 1200.0, kUnitFeed, "5.00 から 1200.00 (mm/min) の範囲を入力してください。"},
        {0, 5, 3.0, 0.0, kUnitNone, "3.00  より小さい数値を入力してください。"},
        {0, 6, 3.0, 0.0, kUnitInch, "3.00 (inch) 以下の数値を入力してください。"},
        {0, 7, 3.0, 0.0, kUnitLength, "3.00 (mm) より大きい数値を入力してください。"},
        {0, 8, 3.0, 0.0, kUnitLength, "3.00 (mm) 以上の数値を入力してください。"},
        {0, 9, 3.0, 0.0, 42, "3.00 (mm) 以下の数値を入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        env.host.settings.unit = c.userUnit;
        EXPECT_EQ(ShowRangeError(c.messageKind, &c.low, &c.high, &c.unitKind), gui::IDOK);
        ASSERT_FALSE(env.messages.shown().empty());
        EXPECT_EQ(env.messages.shown().back().text.toStdString(), c.text);
        EXPECT_EQ(env.messages.shown().back().caption.toStdString(), "Carvona V1.30");
    }
}

TEST(RangeErrorTest, AngleLengthAndPlainForms)
{
    ProgramRig env;
    // With inches set for the user, only the length below is converted; the angle and the plain
    // limits keep their numbers.
    env.host.settings.unit = 1;
    const double low = 0.1;
    const double high = 500.0;
    (void)ShowAngleRangeError(1, &low, &high);
    (void)ShowLengthRangeError(1, &low, &high);
    const double lowScale = 10.0;
    const double highScale = 1000.0;
    (void)ShowPlainRangeError(&lowScale, &highScale, "%");
    EXPECT_EQ(env.texts(), (std::vector<std::string>{
                               "0.10 から 500.00 (度) の範囲を入力してください。",
                               "0.0039 から 19.6850 (inch) の範囲を入力してください。",
                               "10.00 から 1000.00 % の範囲を入力してください。",
                           }));
    // The low limit of a length is cut, not rounded: 0.2 mm is 0.007874 inch.
    const double cut = 0.2;
    (void)ShowLengthRangeError(1, &cut, &high);
    EXPECT_EQ(env.texts().back(), "0.0078 から 19.6850 (inch) の範囲を入力してください。");
}

TEST(BusyMessageBoxTest, DropsAreRefusedWhileABoxIsUp)
{
    ProgramRig env;
    ASSERT_TRUE(IsDropOpenAllowed());
    // Starts as true, so the test also fails if the callback is not run while the box is up.
    bool allowedWhileUp = true;
    env.messages.whileShown([&] { allowedWhileUp = IsDropOpenAllowed(); });
    env.messages.script({gui::IDNO});
    EXPECT_EQ(AskDeleteToolPaths(gui::MB_YESNO), gui::IDNO);
    EXPECT_FALSE(allowedWhileUp);
    EXPECT_TRUE(IsDropOpenAllowed()) << "accepted again once the box is closed";
    EXPECT_EQ(ModalDepth(), 0);
    // The scripted No is used up by now; with nothing queued the rig answers OK.
    EXPECT_EQ(MessageBoxById(43007), gui::IDOK);
    EXPECT_EQ(env.texts(), (std::vector<std::string>{"設定が変わったため、作成済みのツールパスを削除します。",
                                                     "マイツールが1本もありません。マイツールを選んでください。"}));
    EXPECT_EQ(env.messages.shown().front().type & gui::MB_TYPEMASK, gui::MB_YESNO);
}

// The gate counts entries: two in and one out leave it at 1, still closed, and the second leave
// opens it. The count is shared by the whole program, so each entry needs its own leave.
TEST(BusyGateTest, NestedSectionsKeepTheGateClosedUntilTheLastLeaves)
{
    ASSERT_TRUE(IsDropOpenAllowed());
    DisableDropOpen();
    DisableDropOpen();
    EnableDropOpen();
    EXPECT_FALSE(IsDropOpenAllowed(1));
    EnableDropOpen();
    EXPECT_TRUE(IsDropOpenAllowed(1));
}

TEST(BusyGateDeathTest, MoreLeavesThanEntriesStopTheProgram)
{
    // The threadsafe style runs the test again in a fresh process, so threads started by earlier
    // tests do not disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The leave without an entry runs in the child process, so the count here stays as it was. The
    // text is matched against what the child writes to stderr.
    EXPECT_DEATH(EnableDropOpen(), "EnableDropOpen without a matching DisableDropOpen");
}

} // namespace
