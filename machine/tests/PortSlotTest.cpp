// portslot against a fake machine: slot packets on the wire, refused slots, device controls.
#include "machine/portslot/CPortSlot.h"

#include "machine/PrinterIoControl.h"

#include "FakeUsbBus.h"

#include <gtest/gtest.h>

namespace {

using machine::test::FakeUsbBus;

// Drives the slot port through a fake bus and checks both its return values and the request lines
// the bus records. The fixture opens the device by way of a lookup lambda and then clears the
// transcript, so a test compares its own traffic alone. A refused slot has to leave that
// transcript empty. The closed-port case stands outside the fixture, whose SetUp would leave a
// device open.
class PortSlotTest : public testing::Test {
protected:
    machinesim::MachineModel model;
    FakeUsbBus bus{model, {"Velmor", "Alder", "", -1}};
    int lookups = 0;
    machine::CPortSlot port{bus, [this](const std::string& name, std::string& path) {
                                ++lookups;
                                path = "usb://Velmor/Alder";
                                return name == "Alder";
                            }};

    void SetUp() override
    {
        ASSERT_EQ(port.Open("Alder", portslot::GENERIC_READ | portslot::GENERIC_WRITE, 0, nullptr,
                            portslot::OPEN_EXISTING, portslot::FILE_ATTRIBUTE_NORMAL | portslot::FILE_FLAG_OVERLAPPED,
                            nullptr),
                  1);
        bus.transcript.clear();
    }
};

TEST_F(PortSlotTest, SlotPacketsOnTheWire)
{
    std::uint8_t answer[8] = {};
    std::uint32_t returned = 0;
    // Slot 7 goes out as request f7. The buffer offers 8 bytes but the machine answers with 4, so
    // the count must be 4 and not the buffer size.
    EXPECT_NE(port.ReadSlot(answer, sizeof(answer), &returned, nullptr, 7, 0x1234), 0);
    EXPECT_EQ(returned, 4u);
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    // The data follows a three-byte header that repeats the request and the value, high byte
    // first: f0 01 02. So 3 + 5 = 8 bytes travel.
    EXPECT_NE(port.WriteSlot(data, 5, nullptr, nullptr, 0, 0x0102), 0);
    EXPECT_NE(port.StatusSlot(answer, sizeof(answer), &returned, nullptr, 2), 0);
    EXPECT_NE(port.VersionSlot(answer, sizeof(answer), &returned, nullptr), 0);
    EXPECT_EQ(bus.transcript.lines(),
              (std::vector<std::string>{
                  "control-in type=c1 request=f7 value=1234 index=0000 asked=8 got=4",
                  "control-out type=41 request=f0 value=0102 index=0000 bytes=8 data=f0 01 02 01 02 03 04 05",
                  "control-in type=c1 request=fa value=0000 index=0000 asked=8 got=4",
                  "control-in type=c1 request=ff value=ffff index=0000 asked=8 got=4",
              }));
}

TEST_F(PortSlotTest, SlotAboveSevenIsRefusedWithoutIo)
{
    std::uint8_t answer[4] = {};
    EXPECT_EQ(port.ReadSlot(answer, 4, nullptr, nullptr, 8, 0), 0);
    EXPECT_EQ(port.WriteSlot(answer, 4, nullptr, nullptr, 8, 0), 0);
    // Slot 2 maps to fa, a base of f8. Added to that base in 32 bits, 0xFFFFFFFF would wrap to f7,
    // the read request of slot 7, so the range check has to come before the sum.
    EXPECT_EQ(port.StatusSlot(answer, 4, nullptr, nullptr, 0xFFFFFFFFu), 0);
    EXPECT_TRUE(bus.transcript.lines().empty());
}

TEST_F(PortSlotTest, DeviceControlsAndBulkData)
{
    char id[128] = {};
    std::uint32_t returned = 0;
    // Starts as pending, so the zero status checked below can only come from the call itself
    // having completed the operation.
    portslot::Overlapped overlapped{portslot::ERROR_IO_PENDING, 0};
    EXPECT_EQ(port.DevIoCtl(machine::kIoctlQueryDeviceId, nullptr, 0, id, sizeof(id), &returned, &overlapped), 1);
    EXPECT_STREQ(id, machinesim::MachineModel::kDeviceId);
    EXPECT_EQ(overlapped.status, 0u);
    EXPECT_EQ(port.DevIoCtl(0x12345678, nullptr, 0, id, sizeof(id), &returned, nullptr), 0) << "unknown code";

    const char program[] = "G90\r\nM30\r\n";
    std::uint32_t written = 0;
    // The terminating NUL is left out: 10 bytes go to the machine, and both counts must say 10.
    EXPECT_EQ(port.Write(program, sizeof(program) - 1, &written, &overlapped), 1);
    EXPECT_EQ(written, sizeof(program) - 1);
    EXPECT_EQ(overlapped.bytesTransferred, sizeof(program) - 1);
    const std::vector<std::uint8_t> received = model.bulkReceived();
    EXPECT_EQ(std::string(received.begin(), received.end()), "G90\r\nM30\r\n");
}

TEST(PortSlotClosed, CloseWithoutDeviceSucceedsAndCallsFail)
{
    machinesim::MachineModel model;
    FakeUsbBus bus{model, {"Velmor", "Alder", "", -1}};
    // The lookup finds nothing, so Open has to fail before it reaches the bus, which the zero open
    // count shows.
    machine::CPortSlot port{bus, [](const std::string&, std::string&) { return false; }};
    EXPECT_EQ(port.Open("Missing", 0, 0, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(bus.opens, 0);
    std::uint8_t answer[4] = {};
    EXPECT_EQ(port.VersionSlot(answer, 4, nullptr, nullptr), 0);
    EXPECT_EQ(port.Close(), 1);
}

} // namespace
