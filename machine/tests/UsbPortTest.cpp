// The USB port against a fake machine: packet sizes and limits of the vendor commands, the
// device id, and the open and lock rules.
#include "machine/RemoteControlPort.h"

#include "FakeUsbBus.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using machine::test::FakeUsbBus;

// Checks the USB port's vendor commands, name handling and lock against a fake bus that answers to
// this one address. The port under test overrides the printer lookup with a counter, which makes
// the caching of the device path visible. Tests of commands first call the fixture's open, which
// also clears the transcript; tests of the open rules do that step themselves.
const platform::UsbPrinterAddress kAddress{"Velmor", "Cedar", "SIM1", -1};
constexpr const char* kUri = "usb://Velmor/Cedar?serial=SIM1";

/// A USB port whose printer lookup is counted and answers the fake machine's address.
class CountingPort final : public machine::CUSBRemoteControlPort {
public:
    using CUSBRemoteControlPort::CUSBRemoteControlPort;
    bool ResolveDevicePath(const std::string& /*name*/, std::string& path) override
    {
        ++lookups;
        // The same path is given for any name, so whether a device is found depends on the bus
        // alone.
        path = kUri;
        return true;
    }
    int lookups = 0;
};

class UsbPortTest : public testing::Test {
protected:
    machinesim::MachineModel model;
    FakeUsbBus bus{model, kAddress};
    platform::ManualClock clock;
    CountingPort port{bus, clock};

    void open()
    {
        // The fixture's address makes the name differ from that of any other fixture alive in this
        // process.
        port.SetName("Cedar " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        ASSERT_TRUE(port.Open());
        bus.transcript.clear();
    }
};

TEST_F(UsbPortTest, VendorSetCarriesHeaderAndAtMost4089DataBytes)
{
    open();
    const std::vector<std::uint8_t> data(4090, 0x5A);
    // The 4-byte header 01 3a 12 00 brings 4089 data bytes to 4093 on the wire. One more data byte
    // is refused outright, not cut short.
    EXPECT_TRUE(port.RawVendorSet(1, 0x3A12, 0, data.data(), 4089));
    EXPECT_FALSE(port.RawVendorSet(1, 0x3A12, 0, data.data(), 4090));
    const std::vector<std::string> lines = bus.transcript.lines();
    ASSERT_EQ(lines.size(), 1u); // the refused one sent nothing
    EXPECT_EQ(lines[0], "control-out type=41 request=01 value=3a12 index=0000 bytes=4093 "
                        "data=01 3a 12 00 5a 5a 5a 5a ...");
}

TEST_F(UsbPortTest, ShortVendorGetAsksForThreeBytesAndReturnsWhatWasAsked)
{
    open();
    std::uint8_t byte = 0;
    // The wire request is raised to 3 bytes although the caller has room for one, so the port must
    // copy back just that one and return 1, not 3.
    EXPECT_EQ(port.RawVendorGet(1, 2, 0, &byte, 1), 1);
    EXPECT_EQ(byte, 1); // the protocol version's low byte
    EXPECT_EQ(bus.transcript.lines(),
              std::vector<std::string>{"control-in type=c1 request=01 value=0002 index=0000 asked=3 got=3"});
}

TEST_F(UsbPortTest, DeviceIdIsTheTextAfterItsLengthField)
{
    open();
    std::string id;
    ASSERT_TRUE(port.ReadDeviceId(id));
    EXPECT_EQ(id, machinesim::MachineModel::kDeviceId);
    EXPECT_TRUE(port.IsConnected());
}

TEST_F(UsbPortTest, OpenRules)
{
    EXPECT_FALSE(port.Lock(0)) << "no lock before the first open";
    EXPECT_FALSE(port.Open()) << "an empty name";
    EXPECT_EQ(port.lookups, 0);
    EXPECT_EQ(bus.opens, 0);

    port.SetName("Cedar open rules");
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(port.Open()); // open with a cached path: nothing reopened
    EXPECT_EQ(port.lookups, 1);
    EXPECT_EQ(bus.opens, 1);
    EXPECT_TRUE(port.Lock(0));
    EXPECT_TRUE(port.Lock(0)); // re-entrant
    EXPECT_TRUE(port.Unlock());
    EXPECT_TRUE(port.Unlock());
    // Locks are counted: two were taken and two released, so a third release has nothing to undo.
    EXPECT_FALSE(port.Unlock());

    port.SetName("Cedar open rules");
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.lookups, 1) << "the same name keeps the path found";
    port.SetName("Cedar open rules 2");
    (void)port.Open();
    EXPECT_EQ(port.lookups, 2) << "another name is looked up again";

    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(port.GetName().empty());
    EXPECT_FALSE(port.IsConnected());
    EXPECT_FALSE(port.Open()) << "Close forgets the name";
}

TEST_F(UsbPortTest, DeviceThatIsNotThereDoesNotOpen)
{
    // The lookup still succeeds and names the Cedar device, but this bus has only a Birch, so the
    // failure arises when the device is opened.
    FakeUsbBus otherBus{model, {"Velmor", "Birch", "", -1}};
    CountingPort other{otherBus, clock};
    other.SetName("Cedar elsewhere");
    EXPECT_FALSE(other.Open());
    EXPECT_FALSE(other.isDeviceOpen());
    // With no device the result is -1, which stays distinct from a transfer of zero bytes.
    EXPECT_EQ(other.RawVendorGet(1, 1, 0, nullptr, 0), -1);
}

} // namespace
