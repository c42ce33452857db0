// The Willow and its packet controller against a fake printer-class device that answers slot
// packets as the machine does: the packets on the wire, the poll for the command byte, and the
// model's status, motion and stop rules.
#include "app/machines/CWillow.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes le32(std::initializer_list<std::int32_t> values)
{
    Bytes bytes;
    for (std::int32_t value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    return bytes;
}

/// The machine behind slot 0: the parameters come with an idle command byte, the command byte
/// alone starts the command, and reads return the data area.
class FakeWillow final : public platform::UsbPrinterBus {
public:
    /// Answers command `code` given the parameter packet's data area (64 bytes, byte 0 is the
    /// command); the data area to read back.
    std::function<Bytes(std::uint8_t code, const Bytes& parameters)> answer;
    std::vector<Bytes> sets;
    int gets = 0;

    std::unique_ptr<platform::UsbPrinterTransport> open(const platform::UsbPrinterAddress&) override
    {
        return std::make_unique<Transport>(*this);
    }

private:
    class Transport final : public platform::UsbPrinterTransport {
    public:
        explicit Transport(FakeWillow& machine) : m_machine(machine) { }
        bool controlOut(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t* data,
                        std::uint16_t length) override
        {
            m_machine.sets.emplace_back(data, data + length);
            if (length == 67) {
                m_parameters.assign(data + 3, data + length);
            } else if (length == 4 && data[3] != 0) {
                m_parameters[0] = data[3];
                m_reply = m_machine.answer(data[3], m_parameters);
                m_reply.resize(64, 0);
            }
            return true;
        }
        int controlIn(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t* data,
                      std::uint16_t length) override
        {
            ++m_machine.gets;
            std::copy_n(m_reply.begin(), std::min<std::size_t>(length, m_reply.size()), data);
            return length;
        }
        int bulkOut(const std::uint8_t*, int length) override { return length; }
        int bulkIn(std::uint8_t*, int) override { return 0; }
        int interfaceNumber() const override { return 0; }

    private:
        FakeWillow& m_machine;
        Bytes m_parameters = Bytes(64, 0);
        Bytes m_reply = Bytes(64, 0);
    };
};

class CWillowTest : public testing::Test {
protected:
    CWillowTest()
    {
        CUSBPrinterSlotControllerG0::UseDevices(&device, [](const std::string&, std::string& path) {
            path = "usb://Velmor/Willow?serial=1";
            return true;
        });
        device.answer = [this](std::uint8_t code, const Bytes& p) { return reply(code, p); };
        willow.SetClock(clock);
        EXPECT_EQ(willow.Open(name), 1);
        willow.Controller().SetClock(clock);
    }
    ~CWillowTest() override { CUSBPrinterSlotControllerG0::UseDevices(nullptr, {}); }

    Bytes reply(std::uint8_t code, const Bytes& p)
    {
        switch (code) {
        case 0x01:
            return {0, 1, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(status >> 8)};
        case 0x03: {
            if (p[2] == 0 && originFails)
                return {0xFF};
            Bytes r = {0, 4, 0, 0};
            const auto values = le32(p[2] == 1 ? std::initializer_list<std::int32_t>{10, 20, 30, 40}
                                               : std::initializer_list<std::int32_t>{1, 2, 3, 4});
            r.insert(r.end(), values.begin(), values.end());
            return r;
        }
        case 0x38: {
            Bytes r = {0, 0x4C, 0, 0};
            const Bytes values =
                le32({static_cast<std::int32_t>(info0), 1, 2, 3, 4, 5, 6, 7, 8, 0x00020003, 0x00040005, 0x00060000});
            r.insert(r.end(), values.begin(), values.end());
            return r;
        }
        case 0x08:
            status = 1; // stops and is ready
            return {0};
        default:
            return {0};
        }
    }

    /// The data areas of the parameter packets of command `code`, in order.
    std::vector<Bytes> commands(std::uint8_t code) const
    {
        std::vector<Bytes> found;
        for (std::size_t i = 0; i + 1 < device.sets.size(); ++i) {
            const Bytes& start = device.sets[i + 1];
            if (device.sets[i].size() == 67 && start.size() == 4 && start[3] == code)
                found.emplace_back(device.sets[i].begin() + 3, device.sets[i].end());
        }
        return found;
    }

    FakeWillow device;
    platform::ManualClock clock;
    std::string name = platform::test::uniqueName("willow");
    CWillow willow;
    int status = 1;
    std::uint32_t info0 = 0x00000010; // word 1: rotary unit
    bool originFails = false;
};

TEST_F(CWillowTest, AStatusReadIsOnePacketExchange)
{
    status = 0x21;
    device.sets.clear();
    int word = 0;
    ASSERT_EQ(willow.GetStatus(&word), 1);
    EXPECT_EQ(word, 0x21);
    EXPECT_EQ(willow.IsReady(word), 1);
    EXPECT_EQ(willow.IsPaused(word), 1);
    ASSERT_EQ(device.sets.size(), 2u);
    Bytes parameters(67, 0);
    parameters[0] = 0xF0;
    parameters[4] = 0x20;
    EXPECT_EQ(device.sets[0], parameters) << "the parameters with an idle command byte";
    EXPECT_EQ(device.sets[1], (Bytes{0xF0, 0, 0, 0x01})) << "then the command byte alone";
}

TEST_F(CWillowTest, TheCommandByteDecidesHowAnExchangeEnds)
{
    struct Case {
        const char* name;
        Bytes answer;
        std::uint32_t word;
        bool timedOut;
    };
    const Case cases[] = {
        {"another code fails at once", {5, 1, 0x21, 0}, 0xFFFF, false},
        {"a code that never clears times out", {1, 1, 0x21, 0}, 0xFFFF, true},
        {"no word", {0, 0, 0x21, 0}, 0xFFFF, false},
        {"a negative count", {0, 0x80, 0x21, 0}, 0xFFFF, false},
        {"one word", {0, 1, 0x34, 0x12}, 0x1234, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.answer = [&c](std::uint8_t, const Bytes&) { return c.answer; };
        device.gets = 0;
        const auto start = clock.steadyNow();
        EXPECT_EQ(willow.Controller().ReadStatusWord(), c.word);
        EXPECT_EQ(clock.steadyNow() - start > std::chrono::milliseconds(10000), c.timedOut);
        if (!c.timedOut) {
            EXPECT_EQ(device.gets, 1);
        }
    }
    CSlotSharedMemoryG0 packet;
    EXPECT_FALSE(packet.Init(8, 64));
    EXPECT_FALSE(packet.Init(0, 4094));
    EXPECT_TRUE(packet.Init(7, 4093));
}

TEST_F(CWillowTest, MovesAsPackets)
{
    // The command byte goes separately; the parameters travel with an idle one.
    const Bytes jogHead = {0x00, 0x44, 0x2C, 0x01}; // 4 values at speed 300
    struct Case {
        const char* name;
        std::function<int()> call;
        std::vector<Bytes> moves;
    };
    auto move = [&jogHead](std::initializer_list<std::int32_t> target) {
        Bytes packet = jogHead;
        const Bytes values = le32(target);
        packet.insert(packet.end(), values.begin(), values.end());
        packet.resize(64, 0);
        return packet;
    };
    const Case cases[] = {
        {"long jog +x", [&] { return willow.Jog(1, -1, 300); }, {move({40010, 20, 30, 40})}},
        {"jog -a by 5", [&] { return willow.Jog(128, 5, 300); }, {move({10, 20, 30, 35})}},
        {"no direction: where it is", [&] { return willow.Jog(3, 5, 300); }, {move({10, 20, 30, 40})}},
        {"origin, no axes: only up", [&] { return willow.MoveToOrigin(0, 0, 300); }, {move({10, 20, 0, 40})}},
        {"origin x and z",
         [&] { return willow.MoveToOrigin(1 | 4, 0, 300); },
         {move({10, 20, 0, 40}), move({1, 20, 0, 40}), move({1, 20, 3, 40})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.sets.clear();
        EXPECT_EQ(c.call(), 1);
        EXPECT_EQ(commands(0x40), c.moves);
    }
    device.sets.clear();
    ASSERT_EQ(willow.Jog(1, -1, 300), 1);
    EXPECT_TRUE(commands(0x01).size() == 1u) << "a long jog returns without waiting: one ready check only";
}

TEST_F(CWillowTest, StatusPositionAndDeviceInformation)
{
    int x = 0, y = 0, z = 0, a = 0;
    ASSERT_EQ(willow.GetPosition(1, &x, &y, &z, &a), 1);
    EXPECT_EQ((std::vector<int>{x, y, z, a}), (std::vector<int>{9, 18, 27, 36})) << "less the user origin";
    originFails = true;
    EXPECT_EQ(willow.GetPosition(1, &x, &y, &z, &a), 0);
    EXPECT_EQ(willow.GetPosition(0, &x, &y, &z, &a), 1) << "mode 0 reads no origin";

    status = 0x2001;
    int word = 0;
    EXPECT_EQ(willow.GetStatus(&word), 0);
    EXPECT_EQ(word, 0x2001) << "stored though unreadable";

    std::int32_t values[8] = {};
    std::uint16_t words[7] = {};
    info0 = 0xABCD1234;
    ASSERT_EQ(willow.Controller().ReadDeviceInfo(values, 8, words, 7), 15);
    EXPECT_EQ(words[0], 0xABCD);
    EXPECT_EQ(words[1], 0x1234);
    EXPECT_EQ(values[7], 8);
    EXPECT_EQ((std::vector<int>{words[2], words[3], words[4], words[5], words[6]}), (std::vector<int>{2, 3, 4, 5, 6}));
    info0 = 0x10;
    EXPECT_EQ(willow.HasRotaryAxisUnit(), 1);
    EXPECT_EQ(willow.QueryOptionFlag(), 0);
    EXPECT_EQ(willow.IsStopped(1), 0);
    info0 = 0x80;
    EXPECT_EQ(willow.IsStopped(1), 1) << "bit 7 of word 1";
}

TEST_F(CWillowTest, CancelWithoutASendStillStopsTheJobAndWaitsForReady)
{
    status = 2; // busy until the stop
    device.sets.clear();
    EXPECT_EQ(willow.CancelJob(), 1);
    ASSERT_EQ(commands(0x08).size(), 1u);
    EXPECT_EQ(commands(0x08)[0][1], 1);
    EXPECT_EQ(commands(0x08)[0][2], 2);
}

} // namespace
