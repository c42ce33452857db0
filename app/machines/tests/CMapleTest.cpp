// The Maple driver and the facade on it, against the scripted mailbox of the test port library.
#include "app/machines/CMaple.h"
#include "app/machines/CVLRMachine.h"

#include "app/machines/tests/MapleTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using maple::test::Bytes;
using maple::test::littleEndian;

class CMapleTest : public maple::test::MapleRig { };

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
