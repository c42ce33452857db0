// The simulator port against the simulator program: the stages of each transfer on the
// simulator's transcript, and the client's defences against a simulator that is late, busy or
// writes block fields that do not add up.
#include "machine/RemoteController.h"

#include "SimulatorProcess.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using machine::test::SimulatorProcess;
using Lines = std::vector<std::string>;

// Runs the client side of the simulator port against a real simulator process, which shares a
// named memory block with it. A test starts the process with options that shape its behaviour,
// opens the port and compares return values with the transcript the simulator writes. The
// controller keeps real time because the other side is a separate process; tests of long timeouts
// build a port or controller on the manual clock instead. When opening fails, the controller must
// fall back to its USB port.
class SimulatorChannelTest : public testing::Test {
protected:
    void SetUp() override { machine::test::isolateNamedObjects(); }

    platform::ManualClock manualClock;
    machine::CTrelkRemoteController controller{"Velmor Cedar", platform::systemUsbPrinterBus(),
                                               platform::systemClock()};
};

TEST_F(SimulatorChannelTest, StagesOfEachTransfer)
{
    // The two sizes differ so that the stages show which one applies: outgoing data is split at
    // the capacity of 64, not at the packet size of 8.
    SimulatorProcess simulator({"--capacity", "64", "--max-packet", "8"});
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(controller.OpenSimulator(0));
    machine::CUSBRemotePortSimulator& port = controller.simulatorPort();
    const std::vector<std::uint8_t> data(100, 7);
    std::uint8_t answer[8] = {};

    struct Case {
        const char* name;
        std::function<bool()> transfer;
        Lines stages;
    };
    // A SET carries a 4-byte header ahead of its data, and the header counts towards the length: 3
    // bytes become 7, 10 become 14, and 100 become 104, sent as 64 + 40. A GET has no such header,
    // so its length is the size asked for.
    const Case cases[] = {
        {"SET of 10 bytes fits one packet with its header",
         [&] {
             return port.RawVendorSet(1, 0x0101, 0, data.data(), 3) && port.RawVendorSet(1, 0x0100, 0, data.data(), 10);
         },
         {"setup type=41 request=01 value=0101 index=0000 length=7", "out 7", "status",
          "setup type=41 request=01 value=0100 index=0000 length=14", "out 14", "status"}},
        {"SET beyond the capacity goes in further packets",
         [&] { return port.RawVendorSet(1, 0x0100, 0, data.data(), 100); },
         {"setup type=41 request=01 value=0100 index=0000 length=104", "out 64", "out 40", "status"}},
        {"GET of 8 bytes at packet size 8 is one packet",
         [&] { return port.RawVendorGet(1, 1, 0, answer, 8) == 8; },
         {"setup type=c1 request=01 value=0001 index=0000 length=8", "in 8", "status"}},
        {"a short packet of 3 bytes ends the GET",
         [&] { return port.RawVendorSet(1, 0x0101, 0, nullptr, 0) && port.RawVendorGet(1, 3, 0, answer, 8) == 3; },
         {"setup type=41 request=01 value=0101 index=0000 length=4", "out 4", "status",
          "setup type=c1 request=01 value=0003 index=0000 length=8", "in 3", "status"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one simulator and one growing transcript, so the lines already there are
        // counted first and skipped in the comparison. Nothing waits before that comparison: it
        // relies on the simulator having written its lines by the time the transfer returns.
        const std::size_t before = simulator.transcript().size();
        ASSERT_TRUE(c.transfer());
        EXPECT_EQ(simulator.transcriptFrom(before), c.stages);
    }
}

TEST_F(SimulatorChannelTest, BadBlockFieldsFailTheTransfer)
{
    for (const char* bad : {"offset", "capacity", "max-packet", "length"}) {
        SCOPED_TRACE(bad);
        // Built anew in each round and stopped at the end of it, since every round uses the same
        // device name. The serving check still passes with a bad field, because it looks at the
        // serving bit and not at the fields.
        SimulatorProcess simulator({"--bad-block", bad});
        ASSERT_TRUE(simulator.serving()) << simulator.error();
        EXPECT_FALSE(controller.OpenSimulator(0));
        EXPECT_EQ(controller.currentPort(), &controller.usbPort());
    }
}

TEST_F(SimulatorChannelTest, NoSimulatorOrALateOneLeavesTheUsbPortCurrent)
{
    EXPECT_FALSE(controller.OpenSimulator(0));
    EXPECT_EQ(controller.currentPort(), &controller.usbPort());
    // Falling back makes the USB port current but must not open it.
    EXPECT_FALSE(controller.usbPort().isDeviceOpen());

    // This simulator does set its serving bit, so the failure comes from the late acknowledgement
    // and not from a missing block.
    SimulatorProcess late({"--ack-delay", "700"});
    ASSERT_TRUE(late.serving()) << late.error();
    EXPECT_FALSE(controller.OpenSimulator(0));
    EXPECT_EQ(controller.currentPort(), &controller.usbPort());
}

TEST_F(SimulatorChannelTest, BlockWithoutTheServingBitIsLeftAgain)
{
    platform::SharedMemory idle;
    // The test creates the block itself with no program behind it, so the name can be found but
    // the serving bit is never set.
    ASSERT_TRUE(idle.open(machine::simblock::blockName("Idle Cedar"), 8192)) << idle.error();
    machine::CUSBRemotePortSimulator port(platform::systemUsbPrinterBus(), manualClock);
    port.SetName("Idle Cedar");
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.isDeviceOpen());
    const auto* bytes = static_cast<const std::uint8_t*>(idle.data());
    EXPECT_EQ(bytes[machine::simblock::kSetupPending], 0) << "nothing was asked of it";
}

TEST_F(SimulatorChannelTest, PathMustFitBeforeTheFirstBlock)
{
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(controller.OpenSimulator(0));
    std::istringstream stream("G90\r\n");
    const std::string fits = "/" + std::string(4094, 'a'); // 4095 bytes and its NUL fill the room
    machine::OpenCommandFile file{stream, fits};
    // Success here means that the path was handed over. The simulator does the copying, and its
    // failure to find the file does not come back through this result.
    EXPECT_TRUE(controller.simulatorPort().PrintFile(file, nullptr));
    EXPECT_TRUE(simulator.waitForLine("output-file " + fits));
    EXPECT_TRUE(simulator.waitForLine("copy failed " + fits)); // there is no such file to copy
    const std::size_t before = simulator.transcript().size();
    // One byte more makes 4096 plus the NUL, 4097 in all. The refusal must come before any
    // transfer, so the transcript may not grow.
    machine::OpenCommandFile tooLong{stream, fits + "b"};
    EXPECT_FALSE(controller.simulatorPort().PrintFile(tooLong, nullptr));
    EXPECT_EQ(simulator.transcript().size(), before);
}

TEST_F(SimulatorChannelTest, BulkWriteWaitsWhileBusyButNotForEver)
{
    SimulatorProcess simulator({"--bulk-busy", "300"});
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(controller.OpenSimulator(0));
    const std::vector<std::uint8_t> data(5000, 1);
    EXPECT_TRUE(controller.SendData(data.data(), static_cast<std::uint32_t>(data.size())));
    // The 5000 bytes go out as 4096 and then 904, so this line shows that the last piece got
    // through after the busy spell.
    EXPECT_TRUE(simulator.waitForLine("bulk-out 904"));

    // On a clock that only moves when slept on, the ten seconds pass at once. (One simulator at
    // a time: all of them answer the same events.)
    EXPECT_TRUE(controller.Close());
    simulator.stop();
    SimulatorProcess stuck({"--bulk-busy", "60000"}, "Stuck Cedar");
    ASSERT_TRUE(stuck.serving()) << stuck.error();
    machine::CUSBRemotePortSimulator port(platform::systemUsbPrinterBus(), manualClock);
    port.SetName("Stuck Cedar");
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.BulkWrite(data.data(), 10));
    // Measured from the clock's epoch; the later check subtracts a starting point because this
    // wait has already moved the clock.
    EXPECT_GE(manualClock.steadyNow().time_since_epoch(), std::chrono::seconds(10));

    // Bulk text that never ends is given up on after ten seconds too.
    machine::CTrelkRemoteController patient("Stuck Cedar", platform::systemUsbPrinterBus(), manualClock);
    ASSERT_TRUE(patient.OpenSimulator(0));
    // Taken after opening, so that time slept while opening does not count towards the ten
    // seconds.
    const auto before = manualClock.steadyNow();
    std::string text;
    EXPECT_FALSE(patient.ReadBulkText(0x0200, text));
    EXPECT_GE(manualClock.steadyNow() - before, std::chrono::seconds(10));
}

} // namespace
