// BirchControlAPI: the library's one controller, bound to the Birch model and synchronous device
// I/O, and its three interface objects, handed out by the exports. Nothing is opened at load.
#include "machine/BirchControlAPI.h"
#include "machine/Export.h"
#include "machine/RemoteConnectAPI.h"

#include "platform/Clock.h"
#include "platform/UsbPrinterTransport.h"

namespace {

machine::CBirchRemoteController g_controller("Velmor Birch", platform::systemUsbPrinterBus(), platform::systemClock());
machine::CRemoteConnectAPI g_connect(g_controller);
machine::CRemoteControlAPI g_control(g_controller);
machine::BirchControlAPI g_birch(g_controller);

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
