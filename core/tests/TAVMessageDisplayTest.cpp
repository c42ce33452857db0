// The debug message text and its window protocol, with a recording window.
#include "core/TAVMessageDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the real message window and records what TAVMessageDisplay asks of it, so the
// tests can compare texts, scrolling and questions. The display is used through static calls and
// keeps its window and text between tests. The fixture therefore installs its own window and
// clears the text before each test, and takes the window away afterwards.
class RecordingWindow : public TAVMessageDisplay::Window {
public:
    void show() override { ++shown; }
    void setTitle(const std::string& t) override { title = t; }
    void setText(const std::string& t) override { text = t; }
    void scrollToFirstLine() override { scrolled.push_back("first"); }
    void scrollToLastLine() override { scrolled.push_back("last"); }
    void showMessage(const std::string& t) override { messages.push_back(t); }
    bool askYesNo(const std::string& t) override
    {
        // Questions go into the same list as messages, so a test can check their wording there.
        messages.push_back(t);
        return answerYes;
    }

    int shown = 0;
    std::string title, text;
    std::vector<std::string> scrolled, messages;
    bool answerYes = false;
};

class MessageDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVMessageDisplay::SetWindow(&window);
        TAVMessageDisplay::ClearText();
    }
    // The window is a member of the fixture and dies with it, so the display must not keep its
    // address.
    void TearDown() override { TAVMessageDisplay::SetWindow(nullptr); }
    RecordingWindow window;
};

} // namespace

TEST_F(MessageDisplay, AppendsFormattedTextAndScrollsToTheEnd)
{
    TAVMessageDisplay::SetTitle("calc");
    TAVMessageDisplay::StringPnt(TPMVec3D(1.5, -2, 0.25), "P");
    TAVMessageDisplay::StringDouble(3.0, "R");
    TAVMessageDisplay::StringD("done");
    // Format adds no line break of its own, unlike the three calls before it, so the text ends in
    // "7/x".
    TAVMessageDisplay::Format("%d/%s", 7, "x");
    EXPECT_EQ(window.title, "calc");
    EXPECT_EQ(window.text, "P : ( 1.500000, -2.000000, 0.250000)\nR : 3.000000\ndone\n7/x");
    EXPECT_EQ(TAVMessageDisplay::GetText(), window.text);
    EXPECT_EQ(window.scrolled.back(), "last");
    EXPECT_GE(window.shown, 5);

    TAVMessageDisplay::TimeFormat("n=%d", 3);
    // Cuts off the text known so far. What remains holds the time, which changes from run to run,
    // so only the fixed " : n=3" and the presence of something besides it are checked.
    const std::string stamp = window.text.substr(window.text.find("7/x") + 3);
    EXPECT_NE(stamp.find(" : n=3"), std::string::npos);
    EXPECT_GT(stamp.size(), std::string(" : n=3").size());
    TAVMessageDisplay::ClearText();
    EXPECT_EQ(window.text, "");
}

TEST_F(MessageDisplay, FileNameCheck)
{
    struct Case {
        const char* name;
        int expected;
        const char* message; // shown when the check fails
    };
    const char* badChars = "ファイル名には次の文字は使えません。\n        \\ / : , ; + ?  < > | ｽﾍﾟｰｽ";
    const Case cases[] = {
        {"Part01", 1, nullptr},   {"工具A", 1, nullptr}, {"", 0, "ファイル名を入力して下さい。"},
        {"my part", 0, badChars}, {"a/b", 0, badChars},  {"a\\b", 0, badChars},
        {"a*b", 0, badChars},     {"a\"b", 0, badChars}, {"a:b", 0, badChars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the previous case would upset the counts below.
        window.messages.clear();
        EXPECT_EQ(TAVMessageDisplay::CheckFileName(c.name, false), c.expected);
        // With false the check is silent and only its result tells of a bad name; with true it
        // also shows the reason.
        EXPECT_TRUE(window.messages.empty());
        EXPECT_EQ(TAVMessageDisplay::CheckFileName(c.name, true), c.expected);
        if (c.message != nullptr) {
            ASSERT_EQ(window.messages.size(), 1u);
            EXPECT_EQ(window.messages[0], c.message);
        } else {
            EXPECT_TRUE(window.messages.empty());
        }
    }
}

TEST_F(MessageDisplay, OverwriteAsksAndNeverAssumesYes)
{
    window.answerYes = true;
    EXPECT_EQ(TAVMessageDisplay::IsOverwrite("a.txt"), 1);
    EXPECT_EQ(window.messages.back(), "上書きしますか？");
    window.answerYes = false;
    EXPECT_EQ(TAVMessageDisplay::IsOverwrite("a.txt"), 0);
    // With no window there is nobody to ask, and the answer is 0, so the file is kept.
    TAVMessageDisplay::SetWindow(nullptr);
    EXPECT_EQ(TAVMessageDisplay::IsOverwrite("a.txt"), 0);
}
