// The Cedar model interface against the simulator: which register each operation reaches, how
// values are converted and clamped, the device byte order, and the answers of odd machines.
#include "machine/CedarControlAPI.h"
#include "machine/RemoteConnectAPI.h"

#include "MachineModel.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {

using machine::test::SimulatorProcess;
using Six = std::array<std::int32_t, 6>;

class CedarRegistersTest : public testing::Test {
protected:
    void SetUp() override { machine::test::isolateNamedObjects(); }

    /// Starts a simulator with `options` and opens it; false when either fails.
    void start(std::vector<std::string> options = {})
    {
        simulator = std::make_unique<SimulatorProcess>(std::move(options));
        ASSERT_TRUE(simulator->serving()) << simulator->error();
        ASSERT_TRUE(cedar.OpenSimulatorPort(0));
    }

    /// Whether a setup stage for register or value `value` went over since line `from`.
    bool sent(std::size_t from, const char* value) const
    {
        const std::vector<std::string> lines = simulator->transcriptFrom(from);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("setup", 0) == 0 && line.find(std::string("value=") + value) != std::string::npos;
        });
    }

    std::vector<std::uint8_t> raw(std::uint16_t number, std::uint32_t bytes)
    {
        std::vector<std::uint8_t> data(bytes);
        EXPECT_TRUE(controller.ReadRegister(number, data.data(), bytes));
        return data;
    }

    machine::CTrelkRemoteController controller{"Velmor Cedar", platform::systemUsbPrinterBus(),
                                               platform::systemClock()};
    machine::CedarControlAPI cedar{controller};
    machine::CRemoteConnectAPI connect{controller};
    std::unique_ptr<SimulatorProcess> simulator;
};

TEST_F(CedarRegistersTest, WorkOffsetsReachTheirRegisters)
{
    start();
    const Six offset = {1, 2, 3, 4, 5, 6};
    std::size_t mark = simulator->transcript().size();
    ASSERT_TRUE(cedar.SetWorkOffset(59, offset.data()));
    EXPECT_TRUE(sent(mark, "333b"));
    Six read{};
    mark = simulator->transcript().size();
    ASSERT_TRUE(cedar.GetWorkOffset(59, read.data()));
    EXPECT_TRUE(sent(mark, "3208"));
    EXPECT_EQ(read, offset);
    Six byType{};
    ASSERT_TRUE(cedar.GetOffsetByType(8, byType.data()));
    EXPECT_EQ(byType, offset);

    mark = simulator->transcript().size();
    for (const int number : {53, 60}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(cedar.GetWorkOffset(number, read.data()));
        EXPECT_FALSE(cedar.SetWorkOffset(number, offset.data()));
    }
    EXPECT_FALSE(cedar.GetOffsetByType(9, read.data()));
    EXPECT_FALSE(cedar.SetExtraWorkOffset(301, offset.data()));
    EXPECT_FALSE(cedar.GetList3CFF(0, read.data(), read.data(), 6));
    std::string text;
    EXPECT_FALSE(controller.ReadIndexedText(255, text));
    EXPECT_EQ(simulator->transcript().size(), mark) << "refused before any transfer";
}

TEST_F(CedarRegistersTest, NullPlacesForValuesAreRefusedBeforeAnyTransfer)
{
    // Every call that reads into, or sends from, a place the caller gives: with that place null
    // it fails at once, as the calls with an index out of range do.
    start();
    Six six{};
    std::int32_t one = 0;
    std::int16_t half = 0;
    bool flag = false;
    std::uint8_t byte = 0;
    std::uint8_t* noFlag[2] = {&byte, nullptr};
    char text[8] = {};
    CedarStatusBlock block{};
    struct Call {
        const char* name;
        std::function<bool(machine::CedarControlAPI&)> call;
    };
    const Call calls[] = {
        {"GetStatusBlock", [&](auto& c) { return c.GetStatusBlock(nullptr); }},
        {"GetDirect0248 first", [&](auto& c) { return c.GetDirect0248(nullptr, &one); }},
        {"GetDirect0248 second", [&](auto& c) { return c.GetDirect0248(&one, nullptr); }},
        {"Get0251", [&](auto& c) { return c.Get0251(nullptr); }},
        {"Get025B", [&](auto& c) { return c.Get025B(six.data(), nullptr); }},
        {"Set0260", [&](auto& c) { return c.Set0260(nullptr, 1); }},
        {"Set0264", [&](auto& c) { return c.Set0264(nullptr, 1, 2); }},
        {"Get3503", [&](auto& c) { return c.Get3503(nullptr, six.data()); }},
        {"GetRatio0280", [&](auto& c) { return c.GetRatio0280(nullptr); }},
        {"SetRatio0281", [&](auto& c) { return c.SetRatio0281(nullptr); }},
        {"Set0285", [&](auto& c) { return c.Set0285(nullptr); }},
        {"Get3FF8", [&](auto& c) { return c.Get3FF8(six.data(), nullptr); }},
        {"Set3FF9", [&](auto& c) { return c.Set3FF9(nullptr, six.data()); }},
        {"Get3FF2", [&](auto& c) { return c.Get3FF2(&one, &one, nullptr); }},
        {"Get3FF0", [&](auto& c) { return c.Get3FF0(nullptr); }},
        {"Get02C3", [&](auto& c) { return c.Get02C3(&half, nullptr); }},
        {"Get02C8", [&](auto& c) { return c.Get02C8(nullptr, &half); }},
        {"Get0327", [&](auto& c) { return c.Get0327(nullptr); }},
        {"Get3003", [&](auto& c) { return c.Get3003(nullptr, &one); }},
        {"Get3008", [&](auto& c) { return c.Get3008(nullptr, 2); }},
        {"Get3200", [&](auto& c) { return c.Get3200(&one, nullptr, &one); }},
        {"GetWorkOffset", [&](auto& c) { return c.GetWorkOffset(54, nullptr); }},
        {"SetExtraWorkOffset", [&](auto& c) { return c.SetExtraWorkOffset(1, nullptr); }},
        {"GetPair3684", [&](auto& c) { return c.GetPair3684(1, nullptr, &one); }},
        {"GetList3CFF first", [&](auto& c) { return c.GetList3CFF(1, nullptr, six.data(), 6); }},
        {"GetList3CFF values", [&](auto& c) { return c.GetList3CFF(1, &one, nullptr, 6); }},
        {"SetList3DFF", [&](auto& c) { return c.SetList3DFF(1, 0, nullptr, 6); }},
        {"GetText3AFF", [&](auto& c) { return c.GetText3AFF(1, nullptr, sizeof(text)); }},
        {"GetBits3F00 array", [&](auto& c) { return c.GetBits3F00(nullptr, 2); }},
        {"GetBits3F01 row", [&](auto& c) { return c.GetBits3F01(noFlag, 2); }},
        {"Get3F04", [&](auto& c) { return c.Get3F04(nullptr); }},
        {"Get3506", [&](auto& c) { return c.Get3506(nullptr); }},
        {"GetOffsetByType", [&](auto& c) { return c.GetOffsetByType(1, nullptr); }},
        {"SetOffsetByType", [&](auto& c) { return c.SetOffsetByType(3, nullptr); }},
    };
    const std::size_t mark = simulator->transcript().size();
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call(cedar));
    }
    EXPECT_EQ(simulator->transcript().size(), mark) << "refused before any transfer";
    // The same calls with their places given still reach the machine.
    EXPECT_TRUE(cedar.GetStatusBlock(&block));
    EXPECT_TRUE(cedar.Get3506(&flag));
    EXPECT_GT(simulator->transcript().size(), mark);
}

TEST_F(CedarRegistersTest, AnswersShorterOrLongerThanAsked)
{
    start();
    const std::uint8_t two[2] = {1, 2};
    const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t got[4] = {};
    ASSERT_TRUE(controller.WriteRegister(0x0100, two, 2));
    EXPECT_FALSE(controller.ReadRegister(0x0100, got, 4)) << "two bytes fetched, four asked";
    EXPECT_EQ(got[1], 2);
    ASSERT_TRUE(controller.WriteRegister(0x0100, eight, 8));
    EXPECT_TRUE(controller.ReadRegister(0x0100, got, 4)) << "four of eight fetched";
    EXPECT_EQ(got[3], 4);
}

TEST_F(CedarRegistersTest, CountedRegistersFollowTheirCountBytes)
{
    start();
    const auto setByte = [&](std::uint16_t number, std::uint8_t value) {
        ASSERT_TRUE(controller.WriteRegister(number, &value, 1));
    };
    // Three rows of five bits: row 1 starts at bit 5 of the first byte, row 2 at bit 2 of the second.
    setByte(0x3F02, 3);
    setByte(0x3F03, 5);
    const std::uint8_t table[2] = {0x20, 0x04};
    ASSERT_TRUE(controller.WriteRegister(0x3F00, table, 2));
    std::uint8_t flags[3] = {9, 9, 9};
    std::uint8_t* pointers[3] = {&flags[0], &flags[1], &flags[2]};
    ASSERT_TRUE(cedar.GetBits3F00(pointers, 3));
    EXPECT_EQ(std::vector<std::uint8_t>(flags, flags + 3), (std::vector<std::uint8_t>{0, 1, 1}));

    setByte(0x3F04, 4);
    ASSERT_TRUE(cedar.SetText3BFF(1, "ABCDEF"));
    EXPECT_EQ(raw(0x3C00, 4), (std::vector<std::uint8_t>{'A', 'B', 'C', 0}));
    char text[8] = {};
    ASSERT_TRUE(cedar.GetText3AFF(1, text, sizeof(text)));
    EXPECT_STREQ(text, "ABC");
    EXPECT_FALSE(cedar.GetText3AFF(1, text, 3)) << "does not fit";

    // Lists of two values: the first word, then as many values as the count byte says.
    setByte(0x3F03, 2);
    const std::int32_t values[3] = {7, 8, 9};
    ASSERT_TRUE(cedar.SetList3DFF(2, 100, values, 3));
    std::int32_t first = 0;
    std::int32_t read[5] = {};
    ASSERT_TRUE(cedar.GetList3CFF(2, &first, read, 5));
    EXPECT_EQ(first, 100);
    EXPECT_EQ(std::vector<std::int32_t>(read, read + 3), (std::vector<std::int32_t>{7, 8, 0}));
}

TEST_F(CedarRegistersTest, ValuesAreConvertedAsTheMachineWantsThem)
{
    start();
    const Six zeros{};
    ASSERT_TRUE(cedar.SetRatio0281(zeros.data()));
    std::array<std::int32_t, 12> words{};
    ASSERT_TRUE(controller.ReadWords(0x0281, words.data(), 12));
    EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](std::int32_t w) { return w == 1000000; }));
    Six ratios{1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(cedar.GetRatio0280(ratios.data()));
    EXPECT_EQ(ratios, zeros);

    struct ByteCase {
        const char* name;
        bool (machine::CedarControlAPI::*set)(std::int32_t);
        std::int32_t argument;
        std::uint16_t reg;
        std::uint8_t sent;
    };
    const ByteCase bytes[] = {
        {"Set0258 clamps high", &machine::CedarControlAPI::Set0258, 300, 0x0258, 255},
        {"Set0258 clamps low", &machine::CedarControlAPI::Set0258, -5, 0x0258, 0},
        {"Set029A sends the low byte", &machine::CedarControlAPI::Set029A, 300, 0x029A, 44},
        {"Set3681 sends a flag", &machine::CedarControlAPI::Set3681, 0x200, 0x3681, 0},
    };
    for (const ByteCase& c : bytes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE((cedar.*c.set)(c.argument));
        EXPECT_EQ(raw(c.reg, 1), std::vector<std::uint8_t>{c.sent});
    }

    const std::size_t mark = simulator->transcript().size();
    EXPECT_TRUE(cedar.Switch0270(256));
    EXPECT_TRUE(sent(mark, "0271"));
    EXPECT_FALSE(sent(mark, "0270"));
    EXPECT_TRUE(cedar.Cancel());
    EXPECT_EQ(cedar.GetCommandLanguage(), 0);

    char text[64] = {};
    const std::string bulk = machinesim::MachineModel::kBulkText;
    EXPECT_EQ(cedar.ReadText02C0(nullptr, 0), static_cast<int>(bulk.size() + 1));
    EXPECT_EQ(cedar.ReadText02C0(text, sizeof(text)), static_cast<int>(bulk.size() + 1));
    EXPECT_EQ(text, bulk);
}

TEST_F(CedarRegistersTest, SwappedDeviceGetsWordsReversedButNotTexts)
{
    start({"--marker", "0x3412"});
    EXPECT_TRUE(controller.swapped());
    const Six offset = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(cedar.SetWorkOffset(54, offset.data()));
    const std::vector<std::uint8_t> wire = raw(0x3336, 8);
    EXPECT_EQ(wire, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 2}));
    Six read{};
    ASSERT_TRUE(cedar.GetWorkOffset(54, read.data()));
    EXPECT_EQ(read, offset);
    std::int32_t first = 0;
    std::int32_t second = 0;
    ASSERT_TRUE(connect.GetStatus(&first, &second));
    EXPECT_EQ(first & 7, 2);
    std::string model;
    ASSERT_TRUE(controller.ReadText(512, model));
    EXPECT_EQ(model, "Cedar");
}

TEST_F(CedarRegistersTest, BigEndianVersionIsRefusedAndThePortClosed)
{
    simulator = std::make_unique<SimulatorProcess>(std::vector<std::string>{"--version", "0x0100"});
    ASSERT_TRUE(simulator->serving()) << simulator->error();
    EXPECT_FALSE(cedar.OpenSimulatorPort(0));
    EXPECT_FALSE(controller.simulatorPort().isDeviceOpen());
    EXPECT_EQ(controller.currentPort(), &controller.usbPort());
}

TEST_F(CedarRegistersTest, StatusBlockOfFullAndOfOlderMachines)
{
    start();
    CedarStatusBlock block{};
    ASSERT_TRUE(cedar.GetStatusBlock(&block));
    EXPECT_EQ(block.status[0], 2);
    EXPECT_EQ(block.positions[5], 6000);
    EXPECT_EQ(block.half, 9);
    EXPECT_EQ(block.rest[17], 17);

    EXPECT_TRUE(connect.Close());
    simulator.reset();
    start({"--status-block-bytes", "8"});
    std::memset(&block, 0x55, sizeof(block));
    ASSERT_TRUE(cedar.GetStatusBlock(&block));
    EXPECT_EQ(block.status[0], -1);
    EXPECT_EQ(block.status[1], -1);
    const auto* rest = reinterpret_cast<const std::uint8_t*>(&block) + 8;
    EXPECT_TRUE(std::all_of(rest, rest + 48, [](std::uint8_t b) { return b == 0; }));
}

TEST_F(CedarRegistersTest, StatusAnswersThatDoNotCount)
{
    start({"--status-bytes", "7"});
    std::int32_t first = 0;
    std::int32_t second = 0;
    EXPECT_FALSE(connect.GetStatus(&first, &second));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    const auto startTime = std::chrono::steady_clock::now();
    EXPECT_FALSE(cedar.Cancel()) << "no usable status: the command cannot be seen to finish";
    EXPECT_LT(std::chrono::steady_clock::now() - startTime, std::chrono::seconds(2));
}

TEST_F(CedarRegistersTest, CommandsWaitWhileTheMachineIsBusy)
{
    start({"--busy-reads", "3"});
    const Six values = {7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(cedar.Cancel());
    EXPECT_TRUE(cedar.Set0285(values.data())); // waits for the command and for the setting
    Six read{};
    ASSERT_TRUE(cedar.Get0284(read.data()));
    EXPECT_EQ(read, values);
}

} // namespace
