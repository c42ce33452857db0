// A Birch control library for the tests: the real library's objects, except that connecting to
// any machine name opens the machine simulator instead of a USB printer, since the Birch has no
// simulator switch of its own.
#include "machine/BirchControlAPI.h"
#include "machine/Export.h"
#include "machine/RemoteConnectAPI.h"

#include "platform/Clock.h"
#include "platform/UsbPrinterTransport.h"

namespace {

machine::CBirchRemoteController g_controller("Velmor Birch", platform::systemUsbPrinterBus(), platform::systemClock());
machine::CRemoteConnectAPI g_realConnect(g_controller);
machine::CRemoteControlAPI g_control(g_controller);
machine::BirchControlAPI g_birch(g_controller);

class SimulatorConnect final : public IRemoteConnectAPI {
public:
    const char* GetVersion() override { return g_realConnect.GetVersion(); }
    bool Open(const char*) override { return g_birch.OpenSimulatorPort(0); }
    bool Reopen() override { return g_realConnect.Reopen(); }
    bool IsConnected() override { return g_realConnect.IsConnected(); }
    std::int32_t EnumDevices() override { return g_realConnect.EnumDevices(); }
    const char* GetDeviceNameAt(std::int32_t index) override { return g_realConnect.GetDeviceNameAt(index); }
    std::int32_t GetDeviceName(char* buffer, std::int32_t size) override
    {
        return g_realConnect.GetDeviceName(buffer, size);
    }
    bool Close() override { return g_realConnect.Close(); }
    bool GetStatus(std::int32_t* first, std::int32_t* second) override
    {
        return g_realConnect.GetStatus(first, second);
    }
};

SimulatorConnect g_connect;

} // namespace

CARVONA_MACHINE_EXPORT IRemoteConnectAPI* GetRemoteConnectAPI()
{
    return &g_connect;
}

CARVONA_MACHINE_EXPORT IRemoteControlAPI* GetRemoteControlAPI()
{
    return &g_control;
}

CARVONA_MACHINE_EXPORT IBirchControlAPI* GetBirchControlAPI()
{
    return &g_birch;
}
