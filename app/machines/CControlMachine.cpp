// The control-library bindings of the Cedar and Birch machines.
#include "app/machines/CControlMachine.h"

#include "app/document/RegistryAccess.h"
#include "machine/RemoteControlAPI.h"
#include "platform/DynamicLibrary.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Guards both file names below and the map of loaded libraries. It is not recursive, so code that
// holds it must not call processLibrary.
std::mutex g_librariesLock;

std::string g_birchFileName = "BirchControlAPI.dll";
std::string g_cedarFileName = "CedarControlAPI.dll";

constexpr std::int32_t kBirch = 11;

/// The control libraries of the process, loaded once and kept until it ends.
platform::DynamicLibrary* processLibrary(const std::string& fileName)
{
    static std::map<std::string, platform::DynamicLibrary> libraries;
    std::lock_guard<std::mutex> lock(g_librariesLock);
    // A failed load leaves an unloaded entry in the map, so the next call for that name tries
    // again. Map entries do not move when others are added, so the returned pointer stays usable
    // after the lock is released.
    platform::DynamicLibrary& library = libraries[fileName];
    if (!library.isLoaded() && !library.load(fileName))
        return nullptr;
    return &library;
}

} // namespace

CControlMachine::CControlMachine(std::int32_t kind)
{
    m_nKind = kind;
    std::lock_guard<std::mutex> lock(g_librariesLock);
    // Only 11 picks the Birch file; any other kind gets the Cedar one. The object keeps its own
    // copy, so it stays with one library for life.
    m_fileName = kind == kBirch ? g_birchFileName : g_cedarFileName;
}

void CControlMachine::SetLibraryFileName(std::int32_t kind, std::string fileName)
{
    std::lock_guard<std::mutex> lock(g_librariesLock);
    (kind == kBirch ? g_birchFileName : g_cedarFileName) = std::move(fileName);
}

CControlMachine::~CControlMachine()
{
    // The flag is also set when the library loaded but Connect failed, so Close is sent then too.
    // After an explicit Close it is 0 and nothing is closed twice.
    if (m_bLibraryLoaded != 0) {
        if (IRemoteConnectAPI* api = ConnectApi(); api != nullptr)
            (void)api->Close();
    }
}

bool CControlMachine::LoadControlLibrary()
{
    return processLibrary(m_fileName) != nullptr;
}

// Looks the export up by name on each call. The getters below test the result before calling
// through it, and their signatures must match what the library exports.
void* CControlMachine::entry(const char* name)
{
    platform::DynamicLibrary* library = processLibrary(m_fileName);
    return library != nullptr ? library->symbol(name) : nullptr;
}

IRemoteConnectAPI* CControlMachine::ConnectApi()
{
    auto get = reinterpret_cast<IRemoteConnectAPI* (*)()>(entry("GetRemoteConnectAPI"));
    return get != nullptr ? get() : nullptr;
}

IRemoteControlAPI* CControlMachine::ControlApi()
{
    auto get = reinterpret_cast<IRemoteControlAPI* (*)()>(entry("GetRemoteControlAPI"));
    return get != nullptr ? get() : nullptr;
}

ICedarControlAPI* CControlMachine::CedarApi()
{
    auto get = reinterpret_cast<ICedarControlAPI* (*)()>(entry("GetCedarControlAPI"));
    return get != nullptr ? get() : nullptr;
}

IBirchControlAPI* CControlMachine::BirchApi()
{
    auto get = reinterpret_cast<IBirchControlAPI* (*)()>(entry("GetBirchControlAPI"));
    return get != nullptr ? get() : nullptr;
}

bool CControlMachine::SimulatorSelected()
{
    const std::string key = "Software\\Velmor Corporation\\Carvona 1.1\\Simulator";
    std::int32_t value = 0;
    // A readable DWORD settles it, so 2 means no simulator even if 1 is what the string form would
    // need. The string is tried only when the DWORD read fails.
    if (RegReadDword(RegRoot::CurrentUser, key, "OpenPort", value))
        return value == 1;
    std::string text;
    if (!RegReadString(RegRoot::CurrentUser, key, "OpenPort", text))
        return false;
    int scanned = 0;
    return std::sscanf(text.c_str(), "%d", &scanned) == 1 && scanned == 1;
}

int CControlMachine::Open(const std::string& name)
{
    if (CTAVMachine::Open(name) == 0)
        return 0;
    if (!LoadControlLibrary()) {
        m_bLibraryLoaded = 0;
        return 0;
    }
    // Set before Connect, so that a failed connection is still closed later.
    m_bLibraryLoaded = 1;
    return Connect(name) ? 1 : 0;
}

int CControlMachine::GetStatus(int* status)
{
    if (!LoadControlLibrary())
        return 0;
    IRemoteControlAPI* api = ControlApi();
    // Works on a copy, so a failed read leaves the caller's status as it was.
    std::int32_t word = *status;
    std::int32_t detail = 0;
    // The machine's answer decides: a machine that cannot be read must fail before any output.
    if (api == nullptr || !api->GetStatus(&word, &detail))
        return 0;
    *status = word;
    return 1;
}

int CControlMachine::IsNCCodeMode()
{
    if (!LoadControlLibrary())
        return 0;
    // 0 stands both for another command language and for a library that gave no answer.
    return ReadCommandLanguage();
}

int CControlMachine::CancelJob()
{
    // With no stop pending, a machine that cannot be read or already reports a stop ends the call
    // with 0. A repeated call skips this test and sends the cancel again.
    if (m_bStopRequested == 0) {
        int status = 0;
        if (GetStatus(&status) == 0 || IsStopped(status) != 0)
            return 0;
        // Raised before the pause and the library's cancel, so that a CBirch::SendText still
        // polling sees the stop and throws.
        m_bStopRequested = 1;
    }
    Sleep(std::chrono::milliseconds(500));
    if (m_bStopRequested == 1) {
        if (!LoadControlLibrary() || !StopLibraryJob())
            return 0;
    }
    return WaitUntilReady();
}

int CControlMachine::Close()
{
    if (m_bLibraryLoaded != 0) {
        if (IRemoteConnectAPI* api = ConnectApi(); api != nullptr)
            (void)api->Close();
        m_bLibraryLoaded = 0;
    }
    return CTAVMachine::Close();
}

CCedar::CCedar() : CControlMachine(12) { }

bool CCedar::Connect(const std::string& name)
{
    // Read anew at each connection; the simulator port ignores the name.
    if (SimulatorSelected()) {
        ICedarControlAPI* cedar = CedarApi();
        return cedar != nullptr && cedar->OpenSimulatorPort(0);
    }
    IRemoteConnectAPI* connect = ConnectApi();
    return connect != nullptr && connect->Open(name.c_str());
}

bool CCedar::StopLibraryJob()
{
    ICedarControlAPI* cedar = CedarApi();
    return cedar != nullptr && cedar->Cancel();
}

int CCedar::ReadCommandLanguage()
{
    ICedarControlAPI* cedar = CedarApi();
    return cedar != nullptr && cedar->GetCommandLanguage() == 1 ? 1 : 0;
}

int CCedar::HasRotaryAxisUnit()
{
    if (!LoadControlLibrary())
        return 0;
    IRemoteControlAPI* api = ControlApi();
    return api != nullptr ? RotaryUnitMounted(api->GetValue570()) : 0;
}

int CCedar::SendText(const char* text)
{
    // Clears an earlier cancel, which IsStopped would otherwise go on reporting.
    m_bStopRequested = 0;
    if (!LoadControlLibrary())
        return 0;
    ICedarControlAPI* cedar = CedarApi();
    return cedar != nullptr && cedar->SendFile(text, nullptr) ? 1 : 0;
}

CBirch::CBirch() : CControlMachine(kBirch) { }

bool CBirch::Connect(const std::string& name)
{
    IRemoteConnectAPI* connect = ConnectApi();
    return connect != nullptr && connect->Open(name.c_str());
}

bool CBirch::StopLibraryJob()
{
    IBirchControlAPI* birch = BirchApi();
    return birch != nullptr && birch->Cancel();
}

int CBirch::ReadCommandLanguage()
{
    IBirchControlAPI* birch = BirchApi();
    return birch != nullptr && birch->GetCommandLanguage() == 1 ? 1 : 0;
}

int CBirch::SendText(const char* text)
{
    m_bStopRequested = 0;
    if (!LoadControlLibrary())
        return 0;
    IBirchControlAPI* birch = BirchApi();
    // The length leaves out the closing zero: "G0" goes out as 2 bytes.
    if (birch == nullptr ||
        !birch->SendData(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::int32_t>(std::strlen(text))))
        return 0;
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    // The order of the tests matters because the status bits can combine: 0x43 has the busy code 3
    // but also the error bit 0x40, and must end as an error.
    for (;;) {
        if (IsStopped(status) != 0)
            throw 1;
        if (IsError(status) != 0) {
            m_bStopRequested = 0;
            return 0;
        }
        if (IsBusy(status) != 0) {
            m_bPaused = 0;
            break;
        }
        if (IsPaused(status) != 0)
            m_bPaused = 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(10));
        // Tested before the next read, since a failing GetStatus would otherwise turn a stop into
        // a plain 0.
        if (m_bStopRequested == 1)
            throw 1;
        if (GetStatus(&status) == 0)
            return 0;
    }
    // A stop can still arrive after the last test, and then the piece does not count as sent.
    return m_bStopRequested == 0 ? 1 : 0;
}
