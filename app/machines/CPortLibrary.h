// The binding of the port library portslot: loaded by file name for each machine object, its
// eight functions bound by name, the device opened by printer name.
#pragma once

#include "machine/portslot/portslot.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>

class CPortLibrary {
public:
    /// The library every binding loads ("portslot.dll"); tests name their own.
    static void SetFileName(std::string name);
    [[nodiscard]] static std::string FileName();

    CPortLibrary() = default;
    ~CPortLibrary();
    CPortLibrary(const CPortLibrary&) = delete;
    CPortLibrary& operator=(const CPortLibrary&) = delete;

    /// 1 when loaded (now or before); 0 when the library or one of its functions is missing.
    int LoadPortLibrary(const std::string& fileName);
    /// 1 when nothing is loaded or it was freed. Closes the device first.
    int UnloadPortLibrary();
    /// Opens the device of printer `name` (below 260 characters); 1 when open.
    int OpenPort(const std::string& name);
    int ClosePort();
    /// 1 when the write succeeded or is still under way.
    int WritePort(const void* data, std::uint32_t length, std::uint32_t* written, portslot::Overlapped* overlapped);
    int ReadSlotPort(void* buffer, std::uint32_t slot, std::uint32_t address, std::uint32_t length);
    int WriteSlotPort(const void* data, std::uint32_t slot, std::uint32_t address, std::uint32_t length);
    int DevIoCtlPort(std::uint32_t code, const void* in, std::uint32_t inLength, void* out, std::uint32_t outLength,
                     std::uint32_t* returned, portslot::Overlapped* overlapped);

private:
    std::int32_t m_open = 0;
    platform::DynamicLibrary m_module;
    PortSlotOpen m_Open = nullptr;
    PortSlotWrite m_Write = nullptr;
    PortSlotReadSlot m_ReadSlot = nullptr;
    PortSlotWriteSlot m_WriteSlot = nullptr;
    PortSlotStatusSlot m_StatusSlot = nullptr;
    PortSlotVersionSlot m_VersionSlot = nullptr;
    PortSlotClose m_Close = nullptr;
    PortSlotDevIoCtl m_DevIoCtl = nullptr;
    std::uint32_t m_lastReadCount = 0;
};
