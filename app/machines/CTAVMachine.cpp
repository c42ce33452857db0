// The base behaviour of every machine driver and the printer helpers of the machine lists.
#include "app/machines/CTAVMachine.h"

#include <QCoreApplication>
#include <QThread>

#include <array>
#include <mutex>

namespace {

// Gives each driver operation a neutral answer, so a model class overrides just what its machine
// can do. Open builds two named mutexes from the machine name, one for queries and one for jobs,
// and LockCom, LockUse and Hold take them through one shared helper with a timeout. WaitUntilReady
// polls GetStatus, lets the virtual IsReady and IsError decode the result, and runs the pump
// between polls. An object copies the default pump when it is constructed, so that pump has to be
// set before the drivers are made. The printer helpers are static and work on a queue list alone.
std::mutex g_pumpLock;
CTAVMachine::Pump g_defaultPump;

CTAVMachine::Pump defaultPump()
{
    // Copying under the lock keeps a concurrent SetDefaultPump from changing the function object
    // while it is read.
    std::lock_guard<std::mutex> lock(g_pumpLock);
    return g_defaultPump;
}

bool lockMutex(platform::NamedMutex& mutex, std::uint32_t timeoutMs)
{
    // A driver whose Open creates no mutex ends here: its lock attempts report false, and so does
    // held().
    if (!mutex.isOpen())
        return false;
    const platform::NamedMutex::Result result = mutex.lock(timeoutMs);
    // After an abandoned result the caller owns the mutex just as after a normal one, and has to
    // unlock it.
    return result == platform::NamedMutex::Result::Acquired || result == platform::NamedMutex::Result::Abandoned;
}

struct Family {
    const char* word;
    std::vector<const char*> models;
};

const std::array<Family, 5>& families()
{
    static const std::array<Family, 5> list{{
        {"Tiller", {}},
        {"Arbor", {"Maple", "Aspen", "Spruce", "Larch", "Alder", "Hazel", "Aspen-A", "Cedar", "Walnut"}},
        {"Quill", {"Poplar", "Willow"}},
        {"Fell", {"Birch"}},
        {"Sable", {"Hawthorn", "Hornbeam"}},
    }};
    return list;
}

} // namespace

void CTAVMachine::SetDefaultPump(Pump pump)
{
    std::lock_guard<std::mutex> lock(g_pumpLock);
    // Objects that already exist keep the pump they copied; SetPump changes those one by one.
    g_defaultPump = std::move(pump);
}

CTAVMachine::Pump CTAVMachine::UiThreadPump()
{
    return [] {
        QCoreApplication* application = QCoreApplication::instance();
        // Both conditions are tested when the pump runs, not when it is made, so one pump serves
        // drivers on the UI thread and on worker threads.
        if (application != nullptr && QThread::currentThread() == application->thread())
            QCoreApplication::processEvents();
    };
}

CTAVMachine::CTAVMachine() : m_pump(defaultPump()), m_clock(&platform::systemClock()) { }

CTAVMachine::~CTAVMachine()
{
    // The mutexes are closed directly because a virtual Close called here could no longer reach a
    // derived class.
    m_hComMutex.close();
    m_hUseMutex.close();
}

int CTAVMachine::IsReady(int)
{
    // ReadyCheck and WaitUntilReady can return 1 only in a class that overrides this decoder.
    return 0;
}
int CTAVMachine::IsBusy(int)
{
    return 0;
}
int CTAVMachine::IsPaused(int)
{
    return 0;
}
int CTAVMachine::IsError(int)
{
    return 0;
}
int CTAVMachine::IsStopped(int)
{
    return 0;
}

int CTAVMachine::Open(const std::string& name)
{
    // The names are stored before any check, so the mutex name getters show what was tried even
    // after a failed Open.
    m_strName = name;
    m_strComMutexName = "Global\\" + name + "_COM";
    m_strUseMutexName = "Global\\" + name + "_USE";
    // A backslash would make the name an invalid kernel object name.
    if (name.find('\\') != std::string::npos)
        return 0;
    if (!m_hComMutex.open(m_strComMutexName))
        return 0;
    if (!m_hUseMutex.open(m_strUseMutexName)) {
        // Both mutexes or none: a failed Open must not leave the query mutex open.
        m_hComMutex.close();
        return 0;
    }
    return 1;
}

int CTAVMachine::Reopen()
{
    return 1;
}

int CTAVMachine::GetStatus(int* status)
{
    *status = 0;
    return 1;
}

int CTAVMachine::GetPosition(int, int* x, int* y, int* z, int* a)
{
    *x = *y = *z = *a = 0;
    return 1;
}

int CTAVMachine::GetOffsetX(int* value)
{
    *value = 0;
    return 1;
}

int CTAVMachine::GetOffsetY(int* value)
{
    *value = 0;
    return 1;
}

int CTAVMachine::GetAttachment(int* value)
{
    *value = 0;
    return 1;
}

int CTAVMachine::GetMountedClamp(int* value)
{
    *value = 0;
    return 1;
}

int CTAVMachine::IsNCCodeMode()
{
    return 0;
}
int CTAVMachine::HasRotaryAxisUnit()
{
    return 1;
}
int CTAVMachine::HasATC()
{
    return 1;
}
int CTAVMachine::QueryOptionFlag()
{
    return 1;
}
int CTAVMachine::MoveToView(int)
{
    return 1;
}
int CTAVMachine::MoveToOrigin(int, int, int)
{
    return 1;
}
int CTAVMachine::MoveTo(int, int, int, int, int, int)
{
    return 1;
}
int CTAVMachine::StopMotion()
{
    return 1;
}
int CTAVMachine::Jog(int, int, int)
{
    return 1;
}
int CTAVMachine::StopJog()
{
    return 1;
}
int CTAVMachine::SetOrigin(int, int)
{
    return 1;
}
int CTAVMachine::SetOriginAt(int, int, int, int, int)
{
    return 1;
}
int CTAVMachine::ExtraCommandA(int)
{
    return 1;
}
int CTAVMachine::ExtraCommandB(int)
{
    return 1;
}
int CTAVMachine::ExtraCommandC(int)
{
    return 1;
}
int CTAVMachine::ExtraCommandD()
{
    return 1;
}
int CTAVMachine::ExtraCommandE(int)
{
    return 1;
}
int CTAVMachine::SetSpindle(int, int)
{
    return 1;
}
int CTAVMachine::SendBytes(const void*, int)
{
    return 1;
}
int CTAVMachine::SendText(const char*)
{
    return 1;
}
int CTAVMachine::CancelJob()
{
    return 1;
}

int CTAVMachine::Close()
{
    m_hComMutex.close();
    m_hUseMutex.close();
    return 1;
}

bool CTAVMachine::LockCom(std::uint32_t timeoutMs)
{
    return lockMutex(m_hComMutex, timeoutMs);
}
void CTAVMachine::UnlockCom()
{
    (void)m_hComMutex.unlock();
}
bool CTAVMachine::LockUse(std::uint32_t timeoutMs)
{
    return lockMutex(m_hUseMutex, timeoutMs);
}
void CTAVMachine::UnlockUse()
{
    (void)m_hUseMutex.unlock();
}

CTAVMachine::Hold::Hold(CTAVMachine& machine, Which which) :
    m_machine(machine), m_which(which), m_held(which == Com ? machine.LockCom(10000) : machine.LockUse(10000))
{
}

CTAVMachine::Hold::~Hold()
{
    // A hold that timed out must not release a mutex it does not own.
    if (!m_held)
        return;
    if (m_which == Com)
        m_machine.UnlockCom();
    else
        m_machine.UnlockUse();
}

void CTAVMachine::PumpMessage()
{
    if (m_pump)
        m_pump();
}

int CTAVMachine::ReadyCheck()
{
    int status = 0;
    return GetStatus(&status) != 0 && IsReady(status) != 0 ? 1 : 0;
}

int CTAVMachine::WaitUntilReady()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    // There is no overall time limit. Ready is tested before error, so a status that both decoders
    // accept counts as ready.
    for (;;) {
        if (IsReady(status) != 0)
            return 1;
        if (IsError(status) != 0)
            return 0;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
        if (GetStatus(&status) == 0)
            return 0;
    }
}

bool CTAVMachine::NamesMachineFamily(const std::string& driver)
{
    for (const Family& family : families()) {
        // The search is case-sensitive and accepts the words anywhere in the driver name. "Aspen"
        // also finds an "Aspen-A" driver, which is harmless for a yes or no answer.
        if (driver.find(std::string("Velmor ") + family.word) != std::string::npos)
            return true;
        for (const char* model : family.models) {
            if (driver.find(std::string("Velmor ") + model) != std::string::npos)
                return true;
        }
    }
    return false;
}

void CTAVMachine::EnumMachinePrinters(const std::vector<platform::PrinterQueue>& queues,
                                      std::vector<std::string>& names)
{
    names.clear();
    for (const platform::PrinterQueue& queue : queues) {
        if (NamesMachineFamily(queue.makeAndModel))
            names.push_back(queue.name);
    }
}

int CTAVMachine::GetPrinterDriverName(const std::vector<platform::PrinterQueue>& queues, const std::string& printer,
                                      std::string& driver)
{
    for (const platform::PrinterQueue& queue : queues) {
        // The name has to match exactly and the first such queue wins; without a match `driver`
        // keeps its old content.
        if (queue.name == printer) {
            driver = queue.makeAndModel;
            return 1;
        }
    }
    return 0;
}

int CArbornoUSB::Open(const std::string&)
{
    // The name is not stored and no mutex is opened, so LockCom and LockUse return false for these
    // models.
    return 1;
}
int CArbornoUSB::Close()
{
    return 1;
}
