// The Poplar and Aspen drivers against a scripted port library: the vendor requests they send,
// how they read the answers, and when they refuse.
#include "app/machines/CPoplar.h"

#include "app/machines/tests/TestPortSlot.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CPoplarTest : public testing::Test {
protected:
    CPoplarTest()
    {
        CPortLibrary::SetFileName("CarvonaTestPortSlot.dll");
        EXPECT_TRUE(library.load("CarvonaTestPortSlot.dll")) << library.error();
        state = library.function<PortSlotTestStateFn>("PortSlotTestStateOf")();
        state->reset();
        state->answer = [this](const Bytes& in, std::uint8_t* out, std::uint32_t length) {
            if (in[0] == 0x11) {
                const std::uint32_t word = statusWords.empty() ? status : statusWords.front();
                if (!statusWords.empty())
                    statusWords.pop_front();
                out[0] = std::uint8_t(word >> 24);
                out[1] = std::uint8_t(word >> 16);
                out[2] = std::uint8_t(word >> 8);
                out[3] = std::uint8_t(word);
                return true;
            }
            if (in[0] == 0x02) {
                out[0] = commandStates.empty() ? 0 : commandStates.front();
                if (!commandStates.empty())
                    commandStates.pop_front();
                return true;
            }
            if (in[0] == 0x17 || in[0] == 0x1D) {
                for (std::uint32_t i = 0; i < length && i < position.size(); ++i)
                    out[i] = position[i];
                return true;
            }
            if (in[0] == 0x05) {
                out[0] = optionByte;
                return true;
            }
            return false;
        };
        machine.SetClock(clock);
    }
    ~CPoplarTest() override
    {
        (void)machine.Close();
        CPortLibrary::SetFileName("portslot.dll");
    }

    /// The vendor SET requests sent, in order.
    [[nodiscard]] std::vector<Bytes> sets() const
    {
        std::vector<Bytes> list;
        for (const PortSlotTestState::Call& call : state->ioctls) {
            if (call.code == CPoplar::kVendorSet)
                list.push_back(call.input);
        }
        return list;
    }

    platform::DynamicLibrary library;
    PortSlotTestState* state = nullptr;
    std::uint32_t status = 2; // ready
    std::deque<std::uint32_t> statusWords;
    std::deque<std::uint8_t> commandStates;
    Bytes position = Bytes(16, 0);
    std::uint8_t optionByte = 0;
    platform::ManualClock clock;
    CPoplar machine;
};

TEST_F(CPoplarTest, OpenBindsTheLibraryAndOpensTheDeviceByPrinterName)
{
    ASSERT_EQ(machine.Open("poplar-1"), 1);
    EXPECT_EQ(state->opened, std::vector<std::string>{"poplar-1"});
    EXPECT_EQ(machine.Close(), 1);
    EXPECT_EQ(state->closes, 1);

    CPoplar longName;
    EXPECT_EQ(longName.Open(std::string(260, 'p')), 0);
    state->openResult = 0;
    CAspen unplugged;
    EXPECT_EQ(unplugged.Kind(), 2);
    EXPECT_EQ(unplugged.Open("aspen-1"), 0);
    CPortLibrary::SetFileName("CarvonaNoSuchPortSlot.dll");
    state->openResult = 1;
    CPoplar missing;
    EXPECT_EQ(missing.Open("poplar-2"), 0);
}

TEST_F(CPoplarTest, StatusAndPositionAreReadBigEndian)
{
    ASSERT_EQ(machine.Open("poplar-1"), 1);
    status = 0x01020384;
    int word = 0;
    ASSERT_EQ(machine.GetStatus(&word), 1);
    EXPECT_EQ(word, 0x01020384);
    EXPECT_EQ(machine.IsPaused(word), 1);
    EXPECT_EQ(machine.IsError(word), 1);
    position = {0, 0, 0x30, 0x39, 0xFF, 0xFF, 0xFF, 0x38, 0, 0, 0, 5, 0, 0, 0, 0};
    int x = 0, y = 0, z = 0, a = 0;
    ASSERT_EQ(machine.GetPosition(2, &x, &y, &z, &a), 1);
    EXPECT_EQ(state->ioctls.back().input, (Bytes{0x1D, 0, 0})) << "any non-zero mode reads user coordinates";
    EXPECT_EQ(x, 12345);
    EXPECT_EQ(y, -200);
    EXPECT_EQ(z, 5);
    ASSERT_EQ(machine.GetPosition(0, &x, &y, &z, &a), 1);
    EXPECT_EQ(state->ioctls.back().input, (Bytes{0x17, 0, 0}));

    optionByte = 0x41;
    EXPECT_EQ(machine.HasRotaryAxisUnit(), 0);
    EXPECT_EQ(machine.QueryOptionFlag(), 1);
    EXPECT_EQ(sets().back(), (Bytes{0x03, 0, 0, 0x00, 0xFF, 0xFF, 0x54}));
}

TEST_F(CPoplarTest, KeysAndCommandsWaitUntilTheCommandIsDone)
{
    ASSERT_EQ(machine.Open("poplar-1"), 1);
    commandStates = {1, 2, 0};
    ASSERT_EQ(machine.Jog(3, 99, 99), 1);
    ASSERT_EQ(state->ioctls.size(), 4u);
    EXPECT_EQ(state->ioctls[0].input, (Bytes{0x12, 0, 1, 0, 3}));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(state->ioctls[i].input, (Bytes{2, 0, 0}));

    state->ioctls.clear();
    ASSERT_EQ(machine.SetSpindle(0, 8000), 1);
    EXPECT_EQ(sets(), std::vector<Bytes>{(Bytes{0x20, 0, 1, 0, 0, 0, 0})});
    state->ioctls.clear();
    ASSERT_EQ(machine.SetSpindle(1, 0x01020304), 1);
    EXPECT_EQ(sets().back(), (Bytes{0x20, 0, 3, 1, 2, 3, 4}));

    commandStates = {7};
    EXPECT_EQ(machine.StopJog(), 0) << "a command that ends in failure";
    status = 3; // busy
    EXPECT_EQ(machine.SetOrigin(5, 0), 0) << "motion needs a ready machine";
}

TEST_F(CPoplarTest, SendsWaitOutAPauseAndStopOnErrors)
{
    ASSERT_EQ(machine.Open("poplar-1"), 1);
    statusWords = {0x83, 0x83, 3}; // paused, then running again
    const char text[] = "Z0\r\n";
    ASSERT_EQ(machine.SendText(text), 1);
    ASSERT_EQ(state->writes.size(), 1u);
    EXPECT_EQ(state->writes[0], (Bytes{'Z', '0', '\r', '\n'}));

    statusWords = {0x82, 2};
    EXPECT_EQ(machine.SendBytes("A", 1), 0) << "ready after a pause: the job was stopped";
    status = 4;
    EXPECT_EQ(machine.SendBytes("B", 1), 0);
    EXPECT_EQ(state->writes.size(), 1u);
}

} // namespace
