// Sending command files to the Maple through the facade, end to end over the test port library:
// what reaches the machine, the progress bar, cancel and a refused write.
#include "app/machines/tests/MapleTestRig.h"

#include "app/gui/ScriptedServices.h"
#include "app/machines/CCuttingProgressDlg.h"
#include "app/output/tests/OutputTestSupport.h"
#include "app/document/AppRoutines.h"

#include "platform/NamedMutex.h"
#include "platform/tests/TestSupport.h"

#include <deque>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class MapleOutputTest : public maple::test::MapleRig {
protected:
    MapleOutputTest()
    {
        auto mailbox = state->command;
        state->command = [this, mailbox](std::uint8_t code, std::uint8_t* area) {
            if (code == 1 && !statuses.empty()) {
                status = statuses.front();
                if (statuses.size() > 1)
                    statuses.pop_front();
            }
            mailbox(code, area);
        };
    }

    /// Sends `bytes` through a new facade, as each output job makes one.
    bool send(const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
        CVLRMachine facade;
        facade.SetClock(&clock);
        facade.SetProgressDialogHook(output::test::watchDialog(positions, pressCancel));
        return facade.OutputFile(file.string(), nullptr, "仕上げ1", "Ball 1.0", 0, 1, 1, 5);
    }

    /// Everything the machine was sent, as one text.
    std::string sent() const
    {
        std::string text;
        for (const auto& write : state->writes)
            text.append(write.begin(), write.end());
        return text;
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown())
            texts.push_back(shown.text.toStdString());
        return texts;
    }

    platform::test::TempFolder folder;
    fs::path file = folder.path() / "finish.prn";
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    output::test::ScriptedOutputProgram program{messages, files};
    std::deque<std::int32_t> statuses;
    std::vector<int> positions;
    std::function<bool(int)> pressCancel;
};

std::string lines(int count, std::size_t length, const char* end = "\r\n")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(length, static_cast<char>('a' + i % 26)) + end;
    return text;
}

std::string withoutLineEnds(std::string text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

TEST_F(MapleOutputTest, AFileReachesTheMachineAndTheBarEndsWhenTheMachineIsReady)
{
    statuses = {6, 6, 7, 7, 6};             // ready at connect and before the job, working, ready again
    const std::string text = lines(50, 98); // 5000 bytes
    ASSERT_TRUE(send(text)) << ::testing::PrintToString(boxes());
    EXPECT_EQ(sent(), withoutLineEnds(text));
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions[positions.size() - 2], 99);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(IsOutputRunning());
    bool useFree = false;
    std::thread([&] {
        platform::NamedMutex use;
        useFree = use.open("Global\\maple-1_USE") && use.lock(0) == platform::NamedMutex::Result::Acquired;
        if (useFree)
            (void)use.unlock();
    }).join();
    EXPECT_TRUE(useFree) << "the job mutex is given back";
}

TEST_F(MapleOutputTest, FilesWithoutAFinalLineEndOrWithoutBytesGoOutWhole)
{
    ASSERT_TRUE(send("PU 0,0;\r\nPA 10,10;"));
    EXPECT_EQ(sent(), "PU 0,0;PA 10,10;");
    state->writes.clear();
    ASSERT_TRUE(send(""));
    EXPECT_TRUE(state->writes.empty());
}

TEST_F(MapleOutputTest, CancelWhileSendingStopsTheMachine)
{
    pressCancel = [](int) { return true; };
    const std::string text = lines(2000, 10);
    EXPECT_FALSE(send(text));
    EXPECT_NE(std::find(commands.begin(), commands.end(), 7), commands.end()) << "the machine's stop command";
    EXPECT_LT(sent().size(), withoutLineEnds(text).size());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MapleOutputTest, ARefusedWriteIsShownOnceAndFails)
{
    state->refuseWrite = 2;
    statuses = {6, 6, 9}; // then the machine reports its error
    EXPECT_FALSE(send(lines(1200, 10)));
    EXPECT_EQ(boxes(), std::vector<std::string>{"切削機でエラーが発生しました。"});
    EXPECT_EQ(state->writes.size(), 2u);
}

} // namespace
