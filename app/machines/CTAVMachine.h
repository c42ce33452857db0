// The driver object of one machine model: how the model is reached (port library, control
// library, USB device, remote controller, or nothing at all) hides behind the same operations:
// status decoding, opening and closing, position and option queries, motion and sending.
// Results are 1 for success or true and 0 for failure or false unless said otherwise.
#pragma once

#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "platform/PrinterQueues.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTAVMachine {
public:
    /// Runs the pending user-interface work of the calling thread once; wait loops call it on
    /// every pass. Only the UI thread may run the event loop; other threads get a no-op.
    using Pump = std::function<void()>;
    /// The pump every new object starts with (null: none).
    static void SetDefaultPump(Pump pump);
    /// The program's pump: pending events of the application are dispatched on its UI thread,
    /// nothing on any other thread or without an application.
    [[nodiscard]] static Pump UiThreadPump();

    CTAVMachine();
    virtual ~CTAVMachine();
    CTAVMachine(const CTAVMachine&) = delete;
    CTAVMachine& operator=(const CTAVMachine&) = delete;

    virtual int IsReady(int status);
    virtual int IsBusy(int status);
    virtual int IsPaused(int status);
    virtual int IsError(int status);
    virtual int IsStopped(int status);
    /// Creates the query ("Global\<name>_COM") and job ("Global\<name>_USE") mutexes.
    virtual int Open(const std::string& name);
    virtual int Reopen();
    virtual int GetStatus(int* status);
    virtual int GetPosition(int mode, int* x, int* y, int* z, int* a);
    virtual int GetOffsetX(int* value);
    virtual int GetOffsetY(int* value);
    virtual int GetAttachment(int* value);
    virtual int GetMountedClamp(int* value);
    virtual int IsNCCodeMode();
    virtual int HasRotaryAxisUnit();
    virtual int HasATC();
    virtual int QueryOptionFlag();
    virtual int MoveToView(int speed);
    virtual int MoveToOrigin(int axes, int ignored, int speed);
    virtual int MoveTo(int mode, int speed, int x, int y, int z, int a);
    virtual int StopMotion();
    virtual int Jog(int direction, int distance, int speed);
    virtual int StopJog();
    virtual int SetOrigin(int axes, int value);
    virtual int SetOriginAt(int mode, int x, int y, int z, int a);
    virtual int ExtraCommandA(int value);
    virtual int ExtraCommandB(int value);
    virtual int ExtraCommandC(int value);
    virtual int ExtraCommandD();
    virtual int ExtraCommandE(int value);
    virtual int SetSpindle(int on, int speed);
    virtual int SendBytes(const void* data, int length);
    virtual int SendText(const char* text);
    virtual int CancelJob();
    virtual int Close();

    /// The model code (1 Maple .. 12 Cedar).
    [[nodiscard]] std::int32_t Kind() const { return m_nKind; }
    [[nodiscard]] const std::string& ComMutexName() const { return m_strComMutexName; }
    [[nodiscard]] const std::string& UseMutexName() const { return m_strUseMutexName; }

    void SetPump(Pump pump) { m_pump = std::move(pump); }
    void SetClock(platform::Clock& clock) { m_clock = &clock; }

    /// Waits for the query / job mutex; an abandoned one counts as taken.
    bool LockCom(std::uint32_t timeoutMs);
    void UnlockCom();
    bool LockUse(std::uint32_t timeoutMs);
    void UnlockUse();
    void PumpMessage();
    /// Polls the status until the machine is ready (1) or reports an error or cannot be read (0).
    int WaitUntilReady();

    /// Holds the query or the job mutex for its scope (10 s wait); held() says whether it got it.
    class Hold {
    public:
        enum Which { Com, Use };
        Hold(CTAVMachine& machine, Which which);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        [[nodiscard]] bool held() const { return m_held; }

    private:
        CTAVMachine& m_machine;
        Which m_which;
        bool m_held;
    };

    /// The names of the queues whose driver names one of the machine families, in queue order.
    static void EnumMachinePrinters(const std::vector<platform::PrinterQueue>& queues, std::vector<std::string>& names);
    /// The driver of queue `printer`; 0 when there is no such queue.
    static int GetPrinterDriverName(const std::vector<platform::PrinterQueue>& queues, const std::string& printer,
                                    std::string& driver);
    /// Whether `driver` names one of the maker's machine families or one of their models.
    [[nodiscard]] static bool NamesMachineFamily(const std::string& driver);

protected:
    /// Reads the status; 1 when it can be read and says ready.
    int ReadyCheck();
    void Sleep(std::chrono::milliseconds duration) { m_clock->sleepFor(duration); }
    [[nodiscard]] platform::Clock& ClockSource() { return *m_clock; }

    std::string m_strName;
    std::string m_strComMutexName;
    std::string m_strUseMutexName;
    platform::NamedMutex m_hComMutex;
    platform::NamedMutex m_hUseMutex;
    std::int32_t m_nKind = 0;

private:
    Pump m_pump;
    platform::Clock* m_clock;
};

/// The models that have no data path: their command files go through the print spooler. They
/// open and close without any mutex and report status 0.
class CArbornoUSB : public CTAVMachine {
public:
    int Open(const std::string& name) override;
    int Close() override;
};

class CSpruce final : public CArbornoUSB {
public:
    CSpruce() { m_nKind = 4; }
};
class CLarch final : public CArbornoUSB {
public:
    CLarch() { m_nKind = 5; }
};
class CAlder final : public CArbornoUSB {
public:
    CAlder() { m_nKind = 6; }
};
class CHazel final : public CArbornoUSB {
public:
    CHazel() { m_nKind = 7; }
};
