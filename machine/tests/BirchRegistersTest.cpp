// The Birch model interface against the simulator: the registers where it differs from the
// Cedar's, its own registers, and the library as the program loads it.
#include "machine/BirchControlAPI.h"
#include "machine/CedarControlAPI.h"

#include "MachineModel.h"
#include "SimulatorProcess.h"

#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using machine::test::SimulatorProcess;
using Six = std::array<std::int32_t, 6>;

class BirchRegistersTest : public testing::Test {
protected:
    void SetUp() override
    {
        machine::test::isolateNamedObjects();
        simulator = std::make_unique<SimulatorProcess>(std::vector<std::string>{}, "Velmor Birch");
        ASSERT_TRUE(simulator->serving()) << simulator->error();
        ASSERT_TRUE(birch.OpenSimulatorPort(0));
    }

    std::vector<std::uint8_t> raw(std::uint16_t number, std::uint32_t bytes)
    {
        std::vector<std::uint8_t> data(bytes);
        EXPECT_TRUE(controller.ReadRegister(number, data.data(), bytes));
        return data;
    }

    machine::CBirchRemoteController controller{"Velmor Birch", platform::systemUsbPrinterBus(),
                                               platform::systemClock()};
    machine::BirchControlAPI birch{controller};
    machine::CedarControlAPI cedar{controller};
    std::unique_ptr<SimulatorProcess> simulator;
};

TEST_F(BirchRegistersTest, BytesWhereTheBirchDiffers)
{
    struct Case {
        const char* name;
        std::function<bool()> call;
        std::uint16_t reg;
        std::vector<std::uint8_t> sent;
    };
    const Case cases[] = {
        {"Set3469 sends a flag", [&] { return birch.Set3469(2); }, 0x3469, {1}},
        {"Set3469 tests the low byte", [&] { return birch.Set3469(0x100); }, 0x3469, {0}},
        {"the Cedar's Set3469 sends the byte", [&] { return cedar.Set3469(2); }, 0x3469, {2}},
        {"Set0FFD sends low bytes", [&] { return birch.Set0FFD(300, 256); }, 0x0FFD, {44, 0}},
        {"Set0FFD flag", [&] { return birch.Set0FFD(7, 3); }, 0x0FFD, {7, 1}},
        {"Set025A clamps", [&] { return birch.Set025A(300); }, 0x025A, {255}},
        {"Set0350: c and b as halves, then a",
         [&] { return birch.Set0350(0x01020304, 0x0506, 0x0708); },
         0x0350,
         {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.call());
        EXPECT_EQ(raw(c.reg, static_cast<std::uint32_t>(c.sent.size())), c.sent);
    }

    ASSERT_TRUE(birch.Set3501(1, 2, 3));
    std::array<std::int16_t, 3> halves{};
    ASSERT_TRUE(controller.ReadHalfWords(0x3501, halves.data(), 3));
    EXPECT_EQ(halves, (std::array<std::int16_t, 3>{1, 2, 3}));
    const std::uint8_t byte = 200;
    ASSERT_TRUE(controller.WriteRegister(0x0FFF, &byte, 1));
    EXPECT_EQ(birch.Value0FFF(), 200) << "a byte, not a signed char";
}

TEST_F(BirchRegistersTest, RatiosAreThreeFractions)
{
    const std::int32_t zeros[3] = {0, 0, 0};
    ASSERT_TRUE(birch.SetRatio0281(zeros));
    Six words{};
    ASSERT_TRUE(controller.ReadWords(0x0281, words.data(), 6));
    EXPECT_EQ(words, (Six{1000000, 1000000, 1000000, 1000000, 1000000, 1000000}));
    std::int32_t ratios[3] = {5, 5, 5};
    ASSERT_TRUE(birch.GetRatio0280(ratios));
    EXPECT_EQ(std::vector<std::int32_t>(ratios, ratios + 3), std::vector<std::int32_t>(3, 0));

    // Large numerators stay exact; a zero denominator is marked.
    const Six stored = {2000000000, 1500000, 1, 1000000, 3000000, 0};
    ASSERT_TRUE(controller.WriteWords(0x0281, stored.data(), 6));
    ASSERT_TRUE(birch.GetRatio0280(ratios));
    EXPECT_EQ(ratios[0], 1999000000);
    EXPECT_EQ(ratios[1], -500000);
    EXPECT_EQ(ratios[2], -1000001);
}

TEST_F(BirchRegistersTest, RecordsAndWorkOffsets)
{
    const std::uint8_t record[16] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 6, 0, 7, 0, 0xFF, 0xFF};
    ASSERT_TRUE(controller.WriteRegister(0x0FFC, record, sizeof(record)));
    BirchRecord16 read{};
    ASSERT_TRUE(birch.GetRecord0FFC(&read));
    EXPECT_EQ(read.words[0], 1);
    EXPECT_EQ(read.words[1], -2);
    EXPECT_EQ(read.value, 5);
    EXPECT_EQ(read.three[0], 6);
    EXPECT_EQ(read.three[1], 7);
    EXPECT_EQ(read.three[2], -1);
    ASSERT_TRUE(controller.WriteRegister(0x0327, record, 8));
    EXPECT_FALSE(birch.GetRecord0327(&read)) << "a short record is refused";

    const std::size_t mark = simulator->transcript().size();
    Six six{};
    EXPECT_FALSE(birch.GetWorkOffset(53, six.data()));
    EXPECT_FALSE(birch.GetWorkOffset(60, six.data()));
    // Null places for the values: refused as the Cedar's own calls refuse them.
    EXPECT_FALSE(birch.GetRecord0FFC(nullptr));
    EXPECT_FALSE(birch.GetRatio0280(nullptr));
    EXPECT_FALSE(birch.SetRatio0281(nullptr));
    EXPECT_FALSE(birch.Get025E(nullptr));
    EXPECT_FALSE(birch.Set0260(nullptr, 1));
    EXPECT_EQ(simulator->transcript().size(), mark) << "nothing sent";
    EXPECT_STREQ(birch.GetVersion(), "V100");
    EXPECT_STREQ(cedar.GetVersion(), "V051");
}

TEST(BirchControlLibraryTest, ProgramUsesItsModelInterface)
{
    machine::test::isolateNamedObjects();
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load("BirchControlAPI.dll")) << library.error();
    auto getBirch = library.function<GetBirchControlAPIFunction>("GetBirchControlAPI");
    ASSERT_NE(getBirch, nullptr);
    IBirchControlAPI* birch = getBirch();
    ASSERT_EQ(getBirch(), birch);
    ASSERT_NE(library.function<GetRemoteConnectAPIFunction>("GetRemoteConnectAPI"), nullptr);
    ASSERT_NE(library.function<GetRemoteControlAPIFunction>("GetRemoteControlAPI"), nullptr);
    EXPECT_EQ(library.function<GetCedarControlAPIFunction>("GetCedarControlAPI"), nullptr);
    EXPECT_FALSE(birch->OpenSimulatorPort(0)) << "no simulator yet";

    SimulatorProcess simulator({}, "Velmor Birch");
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(birch->OpenSimulatorPort(0));
    IRemoteConnectAPI* connect = library.function<GetRemoteConnectAPIFunction>("GetRemoteConnectAPI")();
    char name[32] = {};
    EXPECT_EQ(connect->GetDeviceName(name, sizeof(name)), 13);
    EXPECT_STREQ(name, "Velmor Birch");

    EXPECT_EQ(birch->GetCommandLanguage(), 0);
    const std::string program = "G90\nG0X0Y0\nM30\n";
    ASSERT_TRUE(birch->SendData(reinterpret_cast<const std::uint8_t*>(program.data()),
                                static_cast<std::int32_t>(program.size())));
    ASSERT_TRUE(simulator.waitForLine("bulk-out " + std::to_string(program.size())));
    const std::size_t mark = simulator.transcript().size();
    EXPECT_TRUE(birch->Cancel());
    const std::vector<std::string> lines = simulator.transcriptFrom(mark);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("value=0272") != std::string::npos; }));
}

} // namespace
