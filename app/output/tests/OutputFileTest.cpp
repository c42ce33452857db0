// Sending a command file through the facade: the progress bar, cancel, the machine's answers
// before and after the send, and the boxes the user sees, over a scripted driver.
#include "app/machines/CVLRMachine.h"
#include "app/machines/CCuttingProgressDlg.h"
#include "app/machines/OutputEvents.h"
#include "app/output/tests/OutputTestSupport.h"

#include "app/gui/ControlMap.h"
#include "app/gui/ScriptedServices.h"
#include "app/document/AppRoutines.h"
#include "app/document/tests/AppTestSupport.h"

#include "platform/NamedMutex.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace fs = std::filesystem;
using output::test::ScriptedDriver;
using output::test::writeBytes;
using S = ScriptedDriver::Status;

const char* const kNoAnswer = "切削機から応答がありません。\n切削機の電源をオンにしてください。";
const char* const kMachineError = "切削機でエラーが発生しました。";
const char* const kBusyCancelled = "切削中のため中止します。";

class TestFacade final : public CVLRMachine {
public:
    ScriptedDriver& adopt(std::int32_t kind, const std::string& queue, int status = S::kReady)
    {
        auto driver = std::make_unique<ScriptedDriver>(kind);
        ScriptedDriver& ref = *driver;
        EXPECT_EQ(driver->Open(queue), 1);
        m_machine = std::move(driver);
        m_status = status;
        return ref;
    }
};

class OutputFileTest : public testing::Test {
protected:
    OutputFileTest()
    {
        facade.SetClock(&clock);
        facade.SetProgressDialogHook([this](CCuttingProgressDlg& dialog) {
            output::test::watchDialog(positions, pressCancel)(dialog);
            cancelText = gui::control<QPushButton>(&dialog, CCuttingProgressDlg::kIdCancel)->text().toStdString();
        });
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown())
            texts.push_back(shown.text.toStdString());
        return texts;
    }

    bool send(const std::string& text)
    {
        writeBytes(file, text);
        return facade.OutputFile(file.string(), nullptr, "荒削り1", "Flat 3.0", 2, 1, 3, 10);
    }

    /// Whether another thread can take the job mutex of `queue` now.
    static bool useMutexFree(const std::string& queue)
    {
        bool taken = false;
        std::thread([&] {
            platform::NamedMutex mutex;
            if (mutex.open("Global\\" + queue + "_USE")) {
                taken = mutex.lock(0) == platform::NamedMutex::Result::Acquired;
                if (taken)
                    (void)mutex.unlock();
            }
        }).join();
        return taken;
    }

    app::test::TempHives hives;
    app::test::TestSettingsHost settings;
    platform::test::TempFolder folder;
    fs::path file = folder.path() / "rough.prn";
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    output::test::ScriptedOutputProgram program{messages, files};
    platform::ManualClock clock;
    TestFacade facade;
    std::string queue = platform::test::uniqueName("mill");
    std::vector<int> positions;
    std::string cancelText;
    std::function<bool(int)> pressCancel;
};

std::string lines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\r\n";
    return text;
}

TEST_F(OutputFileTest, TheBarFollowsTheSendAndReachesTheEndWhenTheMachineIsReady)
{
    ScriptedDriver& driver = facade.adopt(1, queue);
    driver.script({S::kReady, S::kBusy, S::kBusy, S::kReady});
    const std::string text = lines(50, std::string(98, 'a')); // 5000 bytes
    EXPECT_TRUE(send(text));
    EXPECT_EQ(driver.sends(), std::vector<std::string>{std::string(98 * 50, 'a')});
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(positions[positions.size() - 2], 99) << "99 when the worker has ended";
    for (std::size_t i = 1; i + 2 < positions.size(); ++i)
        EXPECT_EQ(positions[i] % 2, 0) << "two percent per pulse seen";
    EXPECT_EQ(cancelText, "中止");
    EXPECT_EQ(driver.closes, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(useMutexFree(queue));
    EXPECT_FALSE(IsOutputRunning());
}

TEST_F(OutputFileTest, CancelStopsTheWorkerAndTellsTheMachine)
{
    ScriptedDriver& driver = facade.adopt(2, queue);
    driver.holdUntilCancel = true;
    pressCancel = [&driver](int) { return !driver.sends().empty(); }; // while the first block is out
    EXPECT_FALSE(send(std::string(3 * 4096, 'x')));
    EXPECT_EQ(driver.cancels(), 1);
    EXPECT_EQ(driver.sends().size(), 1u) << "the worker stops before its next block";
    EXPECT_EQ(cancelText, "送信中止");
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(useMutexFree(queue));
}

TEST_F(OutputFileTest, ARefusedBatchIsShownOnceAndFails)
{
    ScriptedDriver& driver = facade.adopt(1, queue);
    driver.refuseSend = 1;
    driver.script({S::kReady, S::kError});
    EXPECT_FALSE(send(lines(3, "PA;")));
    EXPECT_EQ(boxes(), std::vector<std::string>{kMachineError});
    EXPECT_EQ(driver.cancels(), 1);
    EXPECT_EQ(positions.back(), 100);
}

TEST_F(OutputFileTest, TheMachineMustBeIdleBeforeSending)
{
    struct Case {
        const char* name;
        int status;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"unreadable", S::kUnreadable, {}},
        {"busy", S::kBusy, {kBusyCancelled}},
        {"error", S::kError, {kBusyCancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDriver& driver = facade.adopt(1, queue);
        driver.script({c.status});
        const std::size_t before = messages.shown().size();
        EXPECT_FALSE(send("PA;\r\n"));
        const std::vector<std::string> all = boxes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.boxes);
        EXPECT_TRUE(driver.sends().empty());
        EXPECT_FALSE(IsOutputRunning());
        EXPECT_TRUE(useMutexFree(queue));
    }
}

TEST_F(OutputFileTest, FailuresDuringTheJobAreToldAndFail)
{
    // The worker cannot open the file.
    ScriptedDriver& first = facade.adopt(1, queue);
    EXPECT_FALSE(facade.OutputFile((folder.path() / "gone.prn").string(), nullptr, "p", "t", 0, 1, 1, 1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error::internal"});
    EXPECT_TRUE(first.sends().empty());

    // The machine stops answering after the send.
    ScriptedDriver& second = facade.adopt(1, queue);
    second.script({S::kReady, S::kBusy, S::kUnreadable});
    EXPECT_FALSE(send("PA;\r\n"));
    EXPECT_EQ(boxes().back(), kNoAnswer);

    // The machine reports a stop.
    ScriptedDriver& third = facade.adopt(1, queue);
    third.script({S::kReady, S::kStopped});
    EXPECT_FALSE(send("PA;\r\n"));
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(OutputFileTest, AWorkerThatDoesNotStopIsWaitedForOnlySoLongThenJoined)
{
    ScriptedDriver& driver = facade.adopt(1, queue);
    driver.holdUntilReleased = true;
    pressCancel = [&driver](int) { return !driver.sends().empty(); }; // once the worker is stuck
    messages.whileShown([&driver] { driver.release(); });
    const auto start = clock.steadyNow();
    EXPECT_FALSE(send(lines(2, "PA;")));
    EXPECT_GE(clock.steadyNow() - start, std::chrono::seconds(10));
    EXPECT_EQ(boxes(), std::vector<std::string>{kNoAnswer});
    EXPECT_EQ(driver.cancels(), 1);
}

TEST_F(OutputFileTest, WithoutAMachineNothingIsSent)
{
    EXPECT_FALSE(send("PA;\r\n"));
    EXPECT_FALSE(facade.CheckReadyForOutput());
    EXPECT_EQ(boxes(), (std::vector<std::string>{kNoAnswer, kNoAnswer}));
}

TEST_F(OutputFileTest, ReadinessChecksTheModeThenTheStatusOfTheConnection)
{
    struct Case {
        bool ncCode;
        int status;
        const char* box;
    };
    const Case cases[] = {
        {true, S::kError,
         "切削機のコマンド体系がNCコードに設定されているため、切削データの送信を中止します。\nQCL-"
         "1に変更してください。"},
        {false, S::kError, kMachineError},
        {false, S::kBusy,
         "ツールパスの出力中です。\n加工機が止まるのを待って、[OK]"
         "をクリックしてください。\nツールや切削面の違うツールパスの出力準備を始めます。"},
        {false, S::kReady, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const std::size_t before = messages.shown().size();
        ScriptedDriver& driver = facade.adopt(12, queue, c.status);
        driver.ncCode = c.ncCode;
        driver.script({S::kReady}); // a fresh read would say ready: the connect-time word counts
        EXPECT_EQ(facade.CheckReadyForOutput(), c.box == nullptr);
        if (c.box != nullptr) {
            ASSERT_EQ(messages.shown().size(), before + 1);
            EXPECT_EQ(boxes().back(), c.box);
        } else {
            EXPECT_EQ(messages.shown().size(), before);
        }
    }
}

TEST_F(OutputFileTest, TheCedarGetsThePredictedFileWholeAndTheSendsResult)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        ScriptedDriver& driver = facade.adopt(12, queue);
        driver.refuseSend = refuse ? 1 : 0;
        writeBytes(file, "PA;PD 1000,0;\r\nPU 0,0;\r\n");
        EXPECT_EQ(facade.OutputFileDirect(file.string()), !refuse);
        EXPECT_EQ(driver.sends(), std::vector<std::string>{file.string()});
        EXPECT_EQ(driver.closes, 1);
        EXPECT_EQ(app::test::fileText(file).rfind("(@QCL SET TOTALTIME=", 0), 0u) << "predicted before sending";
        EXPECT_FALSE(IsOutputRunning());
    }
}

} // namespace
