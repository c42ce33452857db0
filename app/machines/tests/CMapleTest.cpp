// The Maple driver and the facade on it, against the scripted mailbox of the test port library.
#include "app/machines/CMaple.h"
#include "app/machines/CVLRMachine.h"

#include "app/machines/tests/TestPortSlot.h"
#include "app/settings/CUserSettings.h"
#include "app/tests/AppTestSupport.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

void putWord(std::uint8_t* at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes littleEndian(std::initializer_list<std::int32_t> values)
{
    Bytes bytes;
    for (std::int32_t value : values) {
        std::uint8_t word[4];
        putWord(word, value);
        bytes.insert(bytes.end(), word, word + 4);
    }
    return bytes;
}

struct UseModelTable {
    UseModelTable()
    {
        CUserSettings::SetMachineInfoLibraryName("CarvonaModelMachineInfo.dll");
        CPortLibrary::SetFileName("CarvonaTestPortSlot.dll");
    }
    ~UseModelTable()
    {
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
        CPortLibrary::SetFileName("portslot.dll");
    }
};

class CMapleTest : public testing::Test {
protected:
    CMapleTest()
    {
        EXPECT_TRUE(library.load("CarvonaTestPortSlot.dll")) << library.error();
        state = library.function<PortSlotTestStateFn>("PortSlotTestStateOf")();
        state->reset();
        state->command = [this](std::uint8_t code, std::uint8_t* area) {
            commands.push_back(code);
            if (code == 1) {
                const std::int32_t mode = area[0];
                std::memset(area, 0, 118);
                putWord(area, status);
                for (int i = 0; i < 4; ++i)
                    putWord(area + 8 + 4 * i, mode == 1 ? user[i] : machinePos[i]);
                area[66] = static_cast<std::uint8_t>(unitWord);
                area[67] = static_cast<std::uint8_t>(unitWord >> 8);
                putWord(area + 94, offsetX);
            }
        };
        CVLRMachine::SetQueueLister([this](std::vector<platform::PrinterQueue>& list) {
            list = queues;
            return true;
        });
        host.settings.machine.machine_name = "Maple";
        host.settings.machine.output = "maple-1";
        machine.SetClock(clock);
    }
    ~CMapleTest() override { CVLRMachine::SetQueueLister({}); }

    /// The parameters written before the last command `code`, and that command word.
    [[nodiscard]] std::pair<Bytes, Bytes> lastCommand(std::uint8_t code) const
    {
        for (std::size_t i = state->slotWrites.size(); i-- > 0;) {
            const PortSlotTestState::SlotWrite& w = state->slotWrites[i];
            if (w.address == 0 && w.bytes.size() == 4 && w.bytes[0] == code) {
                Bytes parameters;
                if (i > 0 && state->slotWrites[i - 1].address == 4)
                    parameters = state->slotWrites[i - 1].bytes;
                return {parameters, w.bytes};
            }
        }
        return {};
    }

    UseModelTable table;
    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    platform::DynamicLibrary library;
    PortSlotTestState* state = nullptr;
    std::vector<platform::PrinterQueue> queues{{"maple-1", "Velmor Maple", "", false}};
    std::int32_t status = 6; // ready
    std::int32_t machinePos[4] = {};
    std::int32_t user[4] = {};
    std::int32_t unitWord = 0;
    std::int32_t offsetX = 0;
    std::vector<std::uint8_t> commands;
    platform::ManualClock clock;
    CMaple machine;
};

TEST_F(CMapleTest, TheFacadeSetsTheUserOriginThroughTheMailbox)
{
    offsetX = 1505;
    CVLRMachine facade;
    ASSERT_EQ(facade.SetOriginAt(0, 10.0, 5.0, -2.5), 1);
    const auto [parameters, word] = lastCommand(26);
    EXPECT_EQ(parameters, littleEndian({850, 500, -250, 0, 1}));
    EXPECT_EQ(word, (Bytes{26, 0, 0, 0}));
    EXPECT_EQ(state->slotWrites.back().slot, 0u);
}

TEST_F(CMapleTest, TheFacadeReadsPositionsAndTheTable)
{
    CVLRMachine facade;
    user[0] = 12345;
    machinePos[0] = 12345;
    EXPECT_DOUBLE_EQ(facade.GetPosition(1).x, 123.45);
    EXPECT_DOUBLE_EQ(facade.GetPosition(0).x, 12.345);
    status = 6 | 0x200;
    EXPECT_EQ(facade.GetTableId(1), 2);
    status = 6;
    EXPECT_EQ(facade.GetTableId(1), 1);
    unitWord = 0x80;
    EXPECT_FALSE(facade.HasRotaryAxisUnit());
    EXPECT_TRUE(facade.HasATC());

    queues.clear();
    const TPMVec3D none = facade.GetPosition(1);
    EXPECT_EQ(none.x, -1.0);
    EXPECT_EQ(none.y, -1.0);
    EXPECT_EQ(none.z, -1.0);
}

TEST_F(CMapleTest, JogAndSpindleCommands)
{
    ASSERT_EQ(machine.Open("maple-1"), 1);
    machinePos[0] = 100;
    machinePos[2] = 7;
    ASSERT_EQ(machine.Jog(2, -1, 300), 1);
    EXPECT_EQ(lastCommand(15).first, littleEndian({100 - 400000, 0, 7, 0, 300, 0}));
    ASSERT_EQ(machine.Jog(0, 50, 300), 1);
    EXPECT_EQ(lastCommand(15).first, littleEndian({100, 0, 7, 0, 300, 0})) << "no direction: where it is";

    commands.clear();
    ASSERT_EQ(machine.SetSpindle(0, 9000), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 11), 1);
    ASSERT_EQ(machine.SetSpindle(1, 9000), 1);
    EXPECT_EQ(lastCommand(11).first, littleEndian({2, 9000}));

    status = 6 | 0x20; // moving
    EXPECT_EQ(machine.SetOriginAt(1, 0, 0, 0, 0), 0);
}

TEST_F(CMapleTest, AStopStaysSeenUntilTheNextSend)
{
    ASSERT_EQ(machine.Open("maple-1"), 1);
    status = 8;
    int word = 0;
    ASSERT_EQ(machine.GetStatus(&word), 1);
    EXPECT_EQ(machine.IsStopped(6), 1);
    ASSERT_EQ(machine.SendText("M30\r\n"), 1);
    EXPECT_EQ(machine.IsStopped(6), 0);
    ASSERT_EQ(state->writes.size(), 1u);
    EXPECT_EQ(state->writes[0], (Bytes{'M', '3', '0', '\r', '\n'}));
}

TEST_F(CMapleTest, AMailboxThatNeverTakesItsCommandGivesUpAndFreesTheQueryMutex)
{
    ASSERT_EQ(machine.Open("maple-1"), 1);
    state->stuck = true;
    int word = 0;
    EXPECT_EQ(machine.GetStatus(&word), 0);
    EXPECT_GE(clock.steadyNow().time_since_epoch(), CMaple::kIdleLimit);
    bool free = false;
    std::thread other([&] {
        CMaple second;
        if (second.Open("maple-1") == 1) {
            free = second.LockCom(0);
            if (free)
                second.UnlockCom();
        }
    });
    other.join();
    EXPECT_TRUE(free);
}

} // namespace
