// The USB port through the tests' own print server: the machine's printer queue leads to its
// device, printers are listed by driver, and command files go out as raw jobs that arrive whole
// or not at all.
#include "machine/CedarControlAPI.h"
#include "machine/RemoteConnectAPI.h"
#include "machine/portslot/portslot.h"

#include "FakeUsbBus.h"

#include "platform/DynamicLibrary.h"
#include "platform/tests/TestPrintServer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <streambuf>
#include <thread>

namespace {

using machine::test::FakeUsbBus;
using platform::test::TestPrintServer;

// Runs the USB port against a private CUPS server for the queues and a fake bus for the device
// behind them. Opening a queue by name yields the device URI given when the queue was added, and
// the bus answers to that same address. Command files travel the other way, as jobs to the server,
// where the tests read back what arrived. Both API objects work on one controller, so a port
// opened through one is used by the other.
constexpr const char* kUri = "usb://Velmor/Cedar?serial=SIM1";

/// A stream of `good` bytes after which reading fails, as a file on a failing disk would.
class FailingBuffer final : public std::streambuf {
public:
    explicit FailingBuffer(std::size_t good) : left_(good) { }

protected:
    // Runs whenever the reader has used up the current chunk. A good count of 70000 gives 70
    // refills of 1000 bytes, and the next call throws. The istream turns that exception into
    // badbit, which a reader can tell from an ordinary end of file.
    int_type underflow() override
    {
        if (left_ == 0)
            throw std::ios_base::failure("read error");
        const std::size_t n = std::min(left_, sizeof(chunk_));
        std::fill_n(chunk_, n, 'X');
        left_ -= n;
        setg(chunk_, chunk_, chunk_ + n);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::size_t left_;
    // The stream reads straight out of this array, so its content has to stay put until the next
    // underflow.
    char chunk_[1000];
};

class PrintQueueTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.error(); }

    // Declared first so that the server is up before the controller is built and is torn down
    // after it.
    TestPrintServer server;
    machinesim::MachineModel model;
    FakeUsbBus bus{model, {"Velmor", "Cedar", "SIM1", -1}};
    machine::CTrelkRemoteController controller{"Velmor Cedar", bus, platform::systemClock()};
    machine::CRemoteConnectAPI connect{controller};
    machine::CedarControlAPI cedar{controller};
};

TEST_F(PrintQueueTest, PrintersAreListedByDriverIgnoringCase)
{
    // Zero means the server answered and has no matching queue; an unreachable server gives -1, as
    // checked further down.
    EXPECT_EQ(connect.EnumDevices(), 0) << "no queues yet";
    ASSERT_TRUE(server.addQueue("Office", "Carvona Test Printer")) << server.error();
    // The driver name differs from the controller's "Velmor Cedar" in case alone and must still
    // match, while the Office queue must not be counted.
    ASSERT_TRUE(server.addQueue("Cedar", "VELMOR CEDAR", kUri)) << server.error();
    EXPECT_EQ(connect.EnumDevices(), 1);
    ASSERT_NE(connect.GetDeviceNameAt(0), nullptr);
    EXPECT_STREQ(connect.GetDeviceNameAt(0), "Cedar");
    EXPECT_EQ(connect.GetDeviceNameAt(1), nullptr);
    EXPECT_EQ(connect.GetDeviceNameAt(-1), nullptr);

    const char* saved = std::getenv("CUPS_SERVER");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string server = saved != nullptr ? saved : "";
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    cupsSetServer(nullptr); // read CUPS_SERVER again
    EXPECT_EQ(connect.EnumDevices(), -1) << "no print server";
    // The failed listing must also drop the earlier one, in which index 0 was "Cedar".
    EXPECT_EQ(connect.GetDeviceNameAt(0), nullptr);
    setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(nullptr); // read CUPS_SERVER again
}

TEST_F(PrintQueueTest, CommandFileGoesOutAsOneRawJob)
{
    ASSERT_TRUE(server.addQueue("Cedar", "Velmor Cedar", kUri)) << server.error();
    ASSERT_TRUE(connect.Open("Cedar"));
    EXPECT_EQ(bus.opens, 1);
    EXPECT_EQ(controller.usbPort().devicePath(), kUri);

    platform::test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "job.prn";
    // Random bytes include NULs and line ends, so any text conversion or early stop on the way
    // would show. The fixed seed makes each run send the same file.
    std::string bytes(100000, '\0');
    std::mt19937 random(7);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before SendFile opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_TRUE(cedar.SendFile(file.c_str(), nullptr));
    std::vector<int> ids;
    // The job turns up asynchronously. Polling gives up after 1000 tries of 20 ms, about 20
    // seconds.
    for (int tries = 0; tries < 1000 && ids.empty(); ++tries) {
        ids = server.capturedJobIds();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(server.waitForJobEnd(ids[0]), TestPrintServer::kJobCompleted);
    const auto captured = server.capturedJob(ids[0]);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->title, "RemoteController");
    // Compared inside EXPECT_TRUE so that a mismatch does not print 100000 bytes of binary data.
    EXPECT_TRUE(captured->bytes == bytes);
}

TEST_F(PrintQueueTest, FileThatFailsPartWayLeavesNoJob)
{
    ASSERT_TRUE(server.addQueue("Cedar", "Velmor Cedar", kUri)) << server.error();
    ASSERT_TRUE(connect.Open("Cedar"));
    FailingBuffer buffer(70000); // two whole chunks go out before the failure
    std::istream stream(&buffer);
    machine::OpenCommandFile file{stream, "failing.prn"};
    EXPECT_FALSE(controller.usbPort().PrintFile(file, "failing.prn"));
    // Job 1 is the first on this test's own server. It exists because sending began before the
    // read failed, so the port has to cancel it instead of closing it as a shorter file.
    EXPECT_EQ(server.waitForJobEnd(1), TestPrintServer::kJobCanceled);
    EXPECT_FALSE(server.capturedJob(1));
}

TEST_F(PrintQueueTest, PortSlotLibraryExportsWhatTheProgramBinds)
{
    ASSERT_TRUE(server.addQueue("Alder", "Velmor Alder", "usb://Velmor/Alder")) << server.error();
    // The function pointers taken from the library are valid only while it stays loaded, so it has
    // to outlive the calls below.
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load("portslot.dll")) << library.error();
    for (const char* name :
         {"Open", "Read", "Write", "DevIoCtl", "ReadSlot", "WriteSlot", "StatusSlot", "VersionSlot", "Close"})
        EXPECT_NE(library.symbol(name), nullptr) << name;
    auto open = library.function<PortSlotOpen>("Open");
    auto readSlot = library.function<PortSlotReadSlot>("ReadSlot");
    auto close = library.function<PortSlotClose>("Close");
    EXPECT_EQ(close(), 1) << "nothing open";
    std::uint8_t answer[4] = {};
    EXPECT_EQ(readSlot(answer, 4, nullptr, nullptr, 8, 0), 0);
    // The queue is there, its machine is not: no USB device answers here.
    EXPECT_EQ(open("Alder", portslot::GENERIC_READ | portslot::GENERIC_WRITE, 0, nullptr, portslot::OPEN_EXISTING,
                   portslot::FILE_ATTRIBUTE_NORMAL | portslot::FILE_FLAG_OVERLAPPED, nullptr),
              0);
    EXPECT_EQ(open("No such printer", 0, 0, nullptr, 0, 0, nullptr), 0);
}

} // namespace
