// portslot bound at run time.
#include "app/machines/CPortLibrary.h"

#include <mutex>

namespace {

// Forwards device calls to functions looked up by name in a library loaded at run time.
// LoadPortLibrary fills the function pointers, OpenPort then opens the device, and the read, write
// and control calls go through the pointers until UnloadPortLibrary closes the device and clears
// them. A wrapper whose pointer is null returns 0 instead of calling it, so a call made before
// loading or after unloading fails quietly. The default file name is shared by all objects and
// guarded by this mutex; the rest of the state belongs to one object and has no lock.
std::mutex g_nameLock;
std::string g_fileName = "portslot.dll";

// A name may have at most 259 characters, which leaves room for the terminating zero in 260.
constexpr std::size_t kNameBuffer = 260;

} // namespace

void CPortLibrary::SetFileName(std::string name)
{
    std::lock_guard<std::mutex> lock(g_nameLock);
    g_fileName = std::move(name);
}

// Returns a copy made under the lock, so a later SetFileName cannot change the string a caller is
// using.
std::string CPortLibrary::FileName()
{
    std::lock_guard<std::mutex> lock(g_nameLock);
    return g_fileName;
}

CPortLibrary::~CPortLibrary()
{
    (void)UnloadPortLibrary();
}

int CPortLibrary::LoadPortLibrary(const std::string& fileName)
{
    // With a library already loaded, fileName is not looked at; switching to another file needs
    // UnloadPortLibrary first.
    if (m_module.isLoaded())
        return 1;
    if (!m_module.load(fileName))
        return 0;
    m_Open = m_module.function<PortSlotOpen>("Open");
    if (m_Open == nullptr)
        return 0;
    m_Write = m_module.function<PortSlotWrite>("Write");
    if (m_Write == nullptr)
        return 0;
    m_ReadSlot = m_module.function<PortSlotReadSlot>("ReadSlot");
    if (m_ReadSlot == nullptr)
        return 0;
    m_WriteSlot = m_module.function<PortSlotWriteSlot>("WriteSlot");
    if (m_WriteSlot == nullptr)
        return 0;
    m_StatusSlot = m_module.function<PortSlotStatusSlot>("StatusSlot");
    if (m_StatusSlot == nullptr)
        return 0;
    m_VersionSlot = m_module.function<PortSlotVersionSlot>("VersionSlot");
    if (m_VersionSlot == nullptr)
        return 0;
    m_Close = m_module.function<PortSlotClose>("Close");
    if (m_Close == nullptr)
        return 0;
    m_DevIoCtl = m_module.function<PortSlotDevIoCtl>("DevIoCtl");
    return m_DevIoCtl != nullptr ? 1 : 0;
}

int CPortLibrary::UnloadPortLibrary()
{
    if (!m_module.isLoaded())
        return 1;
    // The device is never left open behind a freed library.
    (void)ClosePort();
    // The pointers lead into the library's code and would dangle after the unload below.
    m_Open = nullptr;
    m_Write = nullptr;
    m_ReadSlot = nullptr;
    m_WriteSlot = nullptr;
    m_StatusSlot = nullptr;
    m_VersionSlot = nullptr;
    m_Close = nullptr;
    m_DevIoCtl = nullptr;
    m_module.unload();
    return 1;
}

int CPortLibrary::OpenPort(const std::string& name)
{
    if (m_open == 1)
        return 1;
    if (m_Open == nullptr || name.size() >= kNameBuffer)
        return 0;
    m_open = m_Open(name.c_str(), portslot::GENERIC_READ | portslot::GENERIC_WRITE, 0, nullptr, portslot::OPEN_EXISTING,
                    portslot::FILE_FLAG_OVERLAPPED | portslot::FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_open != 0 ? 1 : 0;
}

int CPortLibrary::ClosePort()
{
    if (m_open == 0)
        return 1;
    // When the close fails, m_open keeps its value, so the device still counts as open and
    // ClosePort can be called again.
    if (m_Close != nullptr && m_Close() == 0)
        return 0;
    m_open = 0;
    return 1;
}

int CPortLibrary::WritePort(const void* data, std::uint32_t length, std::uint32_t* written,
                            portslot::Overlapped* overlapped)
{
    if (m_Write == nullptr)
        return 0;
    if (m_Write(data, length, written, overlapped) != 0)
        return 1;
    // A zero result is still a success if the record says the write is pending. Without a record
    // there is nowhere to see that, so zero then means failure.
    return overlapped != nullptr && overlapped->status == portslot::ERROR_IO_PENDING ? 1 : 0;
}

int CPortLibrary::ReadSlotPort(void* buffer, std::uint32_t slot, std::uint32_t address, std::uint32_t length)
{
    if (m_ReadSlot == nullptr)
        return 0;
    std::uint32_t returned = 0;
    // The library takes the length before the slot and address, unlike this method's own parameter
    // order.
    const std::int32_t result = m_ReadSlot(buffer, length, &returned, nullptr, slot, address);
    m_lastReadCount = returned;
    return result != 0 ? 1 : 0;
}

int CPortLibrary::WriteSlotPort(const void* data, std::uint32_t slot, std::uint32_t address, std::uint32_t length)
{
    if (m_WriteSlot == nullptr)
        return 0;
    std::uint32_t written = 0;
    return m_WriteSlot(data, length, &written, nullptr, slot, address) != 0 ? 1 : 0;
}

int CPortLibrary::DevIoCtlPort(std::uint32_t code, const void* in, std::uint32_t inLength, void* out,
                               std::uint32_t outLength, std::uint32_t* returned, portslot::Overlapped* overlapped)
{
    if (m_DevIoCtl == nullptr)
        return 0;
    return m_DevIoCtl(code, in, inLength, out, outLength, returned, overlapped) != 0 ? 1 : 0;
}
