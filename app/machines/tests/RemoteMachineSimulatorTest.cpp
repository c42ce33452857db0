// The Aspen-A and Hawthorn through their remote controllers and the simulator port, against the
// machine simulator answering as those machines: byte order, the request and reply waits, the
// status words of the two models, requests on the wire, and command data streamed to the machine.
#include "app/machines/CJuniper.h"

#include "app/document/tests/AppTestSupport.h"
#include "machine/tests/SimulatorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using machine::test::SimulatorProcess;

class RemoteMachineSimulatorTest : public testing::Test {
protected:
    RemoteMachineSimulatorTest()
    {
        machine::test::isolateNamedObjects();
        CUSBModelingRemoteController::UseSimulatorPort(true);
    }
    ~RemoteMachineSimulatorTest() override { CUSBModelingRemoteController::UseSimulatorPort(false); }

    /// The simulator as the machine `name`, with the juniper model and `settings`.
    void start(const std::vector<std::string>& settings, std::vector<std::string> options = {},
               const std::string& name = "Velmor Aspen-A")
    {
        const fs::path file = folder.path() / "scenario.txt";
        {
            std::ofstream out(file);
            out << "model juniper\n";
            for (const std::string& line : settings)
                out << line << '\n';
        }
        options.insert(options.end(), {"--scenario", file.string()});
        simulator.reset(); // one simulator of a name at a time
        simulator = std::make_unique<SimulatorProcess>(options, name);
        ASSERT_TRUE(simulator->serving()) << simulator->error();
    }

    /// The setup lines of request `code` sent since transcript line `from`.
    std::vector<std::string> requests(std::uint16_t code, std::size_t from = 0) const
    {
        char value[16];
        std::snprintf(value, sizeof value, "value=%04x", code);
        std::vector<std::string> found;
        for (const std::string& line : simulator->transcriptFrom(from)) {
            if (line.starts_with("setup type=41") && line.find(value) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    platform::test::TempFolder folder;
    std::unique_ptr<SimulatorProcess> simulator;
    platform::ManualClock clock;
};

TEST_F(RemoteMachineSimulatorTest, ValuesKeepTheirMeaningInEitherByteOrder)
{
    for (const char* marker : {"0x1234", "0x3412"}) {
        SCOPED_TRACE(marker);
        start({"juniper-position 100 -200 300000 -4"}, {"--marker", marker});
        CJuniper aspen;
        ASSERT_EQ(aspen.Open("Velmor Aspen-A"), 1);
        EXPECT_EQ(aspen.Controller().Swapped(), std::string(marker) == "0x3412");
        int x = 0, y = 0, z = 0, a = 0;
        ASSERT_EQ(aspen.GetPosition(0, &x, &y, &z, &a), 1);
        EXPECT_EQ((std::vector<int>{x, y, z, a}), (std::vector<int>{100, -200, 300000, -4}));
        const std::int32_t origin[4] = {7, 8, -9, 10};
        ASSERT_EQ(aspen.SetOriginAt(0, 7, 8, -9, 10), 1);
        std::int32_t back[4] = {};
        ASSERT_TRUE(aspen.Controller().ReadOrigin(back));
        EXPECT_TRUE(std::equal(origin, origin + 4, back));
        (void)aspen.Close();
    }
}

TEST_F(RemoteMachineSimulatorTest, AMachineNotReadyForUseIsNotConnected)
{
    start({"juniper-ident 1"});
    CJuniper aspen;
    EXPECT_EQ(aspen.Open("Velmor Aspen-A"), 0);
    EXPECT_FALSE(aspen.Controller().Reconnect()) << "the port was closed and forgot its name";
}

TEST_F(RemoteMachineSimulatorTest, RequestsAndRepliesWaitThreeSecondsAtMost)
{
    struct Case {
        const char* setting;
        std::function<bool(CUSBModelingRemoteController&)> call;
        bool ok;
        bool timedOut;
    };
    const Case cases[] = {
        {"juniper-silent", [](CUSBModelingRemoteController& c) { return c.StopAxes(); }, false, true},
        {"juniper-no-reply",
         [](CUSBModelingRemoteController& c) {
             std::uint8_t byte = 0;
             return c.ReadOptionByte(&byte, 1) == 1;
         },
         false, true},
        {"juniper-reply-bytes 10",
         [](CUSBModelingRemoteController& c) {
             std::uint8_t byte = 0;
             return c.ReadOptionByte(&byte, 1) == 1 && byte == 0x10;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        start({c.setting});
        CJuniper aspen;
        aspen.SetClock(clock);
        ASSERT_EQ(aspen.Open("Velmor Aspen-A"), 1);
        const auto begin = clock.steadyNow();
        EXPECT_EQ(c.call(aspen.Controller()), c.ok);
        EXPECT_EQ(clock.steadyNow() - begin > std::chrono::milliseconds(3000), c.timedOut);
        (void)aspen.Close();
    }
}

TEST_F(RemoteMachineSimulatorTest, TheTwoModelsReadTheStatusBytesTheirOwnWay)
{
    start({"juniper-state 01 22 10"}); // stopped; ready and paused; error bit 12
    CJuniper aspen;
    ASSERT_EQ(aspen.Open("Velmor Aspen-A"), 1);
    int word = 0;
    ASSERT_EQ(aspen.GetStatus(&word), 1);
    EXPECT_EQ(word, 0x01221000);
    EXPECT_EQ(aspen.IsStopped(word), 1);
    EXPECT_EQ(aspen.IsReady(word), 1);
    EXPECT_EQ(aspen.IsPaused(word), 1);
    EXPECT_EQ(aspen.IsError(word), 1);
    (void)aspen.Close();

    start({"juniper-state 01 22 10"}, {}, "Velmor Hawthorn");
    CHawthorn hawthorn;
    ASSERT_EQ(hawthorn.Open("Velmor Hawthorn"), 1);
    ASSERT_EQ(hawthorn.GetStatus(&word), 1);
    EXPECT_EQ(word, 0x00221000);
    EXPECT_EQ(hawthorn.IsStopped(word), 0) << "a stop shows only through the stop flag";
    (void)hawthorn.Close();

    start({"juniper-state 00 FF 00"});
    CJuniper invalid;
    ASSERT_EQ(invalid.Open("Velmor Aspen-A"), 1);
    EXPECT_EQ(invalid.GetStatus(&word), 0);
    EXPECT_EQ(word, 0);
    bool comFree = false;
    std::thread([&] {
        comFree = invalid.LockCom(0);
        if (comFree)
            invalid.UnlockCom();
    }).join();
    EXPECT_TRUE(comFree) << "the query mutex is given back";
}

TEST_F(RemoteMachineSimulatorTest, RequestsOnTheWire)
{
    start({"juniper-attachment fail", "juniper-option fail"});
    CJuniper aspen;
    ASSERT_EQ(aspen.Open("Velmor Aspen-A"), 1);
    ASSERT_EQ(aspen.SetOriginAt(0, 1, 2, 3, 4), 1);
    ASSERT_EQ(aspen.SetOriginAt(1, 1, 2, 3, 4), 1);
    EXPECT_EQ(requests(780), (std::vector<std::string>(2, "setup type=41 request=01 value=030c index=0000 length=20")))
        << "the mode makes no difference";
    int code = 0;
    EXPECT_EQ(aspen.GetAttachment(&code), 1);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(aspen.HasRotaryAxisUnit(), 0);
    const std::int32_t target[4] = {1, 2, 3, 4};
    ASSERT_TRUE(aspen.Controller().MoveAxes(target, 300));
    EXPECT_EQ(requests(1267), std::vector<std::string>{"setup type=41 request=01 value=04f3 index=0000 length=24"})
        << "speed, 0, x, y, z, a: 20 bytes after the header";
    (void)aspen.Close();
}

TEST_F(RemoteMachineSimulatorTest, ACommandFileArrivesWholeAndAStopEndsTheSend)
{
    start({});
    auto aspen = std::make_unique<CJuniper>();
    ASSERT_EQ(aspen->Open("Velmor Aspen-A"), 1);
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "PA " + std::to_string(i) + ",0;\r\n";
    // As the block worker hands it over.
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        const std::size_t piece = std::min<std::size_t>(4096, bytes.size() - at);
        ASSERT_EQ(aspen->SendBytes(bytes.data() + at, static_cast<int>(piece)), 1);
    }
    EXPECT_EQ(app::test::fileText(simulator->outputFolder() / "bulk-out.bin"), bytes);

    // A machine that never starts on the data: the send waits until it is stopped.
    aspen.reset();
    start({"juniper-work-reads 0"});
    CJuniper waiting;
    ASSERT_EQ(waiting.Open("Velmor Aspen-A"), 1);
    const std::size_t before = simulator->transcript().size();
    int sent = -1;
    std::thread sender([&] { sent = waiting.SendText("PA 1,1;"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(waiting.CancelJob(), 1);
    sender.join();
    EXPECT_EQ(sent, 1) << "the stop request went through";
    EXPECT_EQ(requests(1010, before).size(), 1u);
}

} // namespace
