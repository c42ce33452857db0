// portslot's exports over the process's one port object (closed at load, closed at unload).
#include "machine/DevicePathResolver.h"
#include "machine/Export.h"
#include "machine/portslot/CPortSlot.h"

namespace {

machine::CPortSlot g_port(platform::systemUsbPrinterBus(), machine::resolveDevicePath);

} // namespace

CARVONA_MACHINE_EXPORT std::int32_t Open(const char* printerName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                                         void* securityAttributes, std::uint32_t creationDisposition,
                                         std::uint32_t flagsAndAttributes, void* templateFile)
{
    return g_port.Open(printerName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                       flagsAndAttributes, templateFile);
}

CARVONA_MACHINE_EXPORT std::int32_t Read(void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead,
                                         portslot::Overlapped* overlapped)
{
    return g_port.Read(buffer, bytes, bytesRead, overlapped);
}

CARVONA_MACHINE_EXPORT std::int32_t Write(const void* data, std::uint32_t bytes, std::uint32_t* bytesWritten,
                                          portslot::Overlapped* overlapped)
{
    return g_port.Write(data, bytes, bytesWritten, overlapped);
}

CARVONA_MACHINE_EXPORT std::int32_t DevIoCtl(std::uint32_t code, const void* input, std::uint32_t inputBytes,
                                             void* output, std::uint32_t outputBytes, std::uint32_t* bytesReturned,
                                             portslot::Overlapped* overlapped)
{
    return g_port.DevIoCtl(code, input, inputBytes, output, outputBytes, bytesReturned, overlapped);
}

CARVONA_MACHINE_EXPORT std::int32_t ReadSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                             portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index)
{
    return g_port.ReadSlot(buffer, size, bytesReturned, overlapped, slot, index);
}

CARVONA_MACHINE_EXPORT std::int32_t WriteSlot(const void* data, std::uint32_t length, std::uint32_t* bytesWritten,
                                              portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index)
{
    return g_port.WriteSlot(data, length, bytesWritten, overlapped, slot, index);
}

CARVONA_MACHINE_EXPORT std::int32_t StatusSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                               portslot::Overlapped* overlapped, std::uint32_t slot)
{
    return g_port.StatusSlot(buffer, size, bytesReturned, overlapped, slot);
}

CARVONA_MACHINE_EXPORT std::int32_t VersionSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                                portslot::Overlapped* overlapped)
{
    return g_port.VersionSlot(buffer, size, bytesReturned, overlapped);
}

CARVONA_MACHINE_EXPORT std::int32_t Close()
{
    return g_port.Close();
}
