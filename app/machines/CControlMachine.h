// The Cedar and Birch machines, driven through the maker's control libraries (loaded once per
// process by file name; their interface objects belong to the library).
#pragma once

#include "app/machines/CTAVMachine.h"

#include <atomic>
#include <cstdint>
#include <string>

class IRemoteConnectAPI;
class IRemoteControlAPI;
class ICedarControlAPI;
class IBirchControlAPI;

class CControlMachine : public CTAVMachine {
public:
    ~CControlMachine() override;

    int IsReady(int status) override { return (status & 7) == 2 ? 1 : 0; }
    int IsBusy(int status) override { return (status & 7) == 3 ? 1 : 0; }
    int IsError(int status) override { return (status & 7) == 4 || (status & 0x40) != 0 ? 1 : 0; }
    int IsStopped(int status) override { return m_bStopRequested.load() == 1 || (status & 0x200) != 0 ? 1 : 0; }
    int Open(const std::string& name) override;
    /// The library's status; 0 when the library cannot be reached or cannot read the machine.
    int GetStatus(int* status) override;
    int IsNCCodeMode() override;
    int CancelJob() override;
    int Close() override;

    /// The rotary unit code register: a unit is mounted for the codes 8 to 19.
    [[nodiscard]] static int RotaryUnitMounted(std::int32_t code) { return code >= 8 && code <= 19 ? 1 : 0; }
    /// The simulator switch "OpenPort" as a DWORD, or a string holding exactly one number.
    [[nodiscard]] static bool SimulatorSelected();
    /// The library file the objects of model `kind` (11 Birch, 12 Cedar) made from now on load
    /// ("BirchControlAPI.dll", "CedarControlAPI.dll" until changed).
    static void SetLibraryFileName(std::int32_t kind, std::string fileName);

protected:
    explicit CControlMachine(std::int32_t kind);
    /// Loads the model's library (once per process); false when it cannot be loaded.
    bool LoadControlLibrary();
    IRemoteConnectAPI* ConnectApi();
    IRemoteControlAPI* ControlApi();
    ICedarControlAPI* CedarApi();
    IBirchControlAPI* BirchApi();
    virtual bool Connect(const std::string& name) = 0;
    virtual bool StopLibraryJob() = 0;
    virtual int ReadCommandLanguage() = 0;

    std::atomic<int> m_bPaused{0};
    std::atomic<int> m_bStopRequested{0};
    int m_bLibraryLoaded = 0;

private:
    void* entry(const char* name);

    std::string m_fileName;
};

class CCedar final : public CControlMachine {
public:
    CCedar();
    int HasRotaryAxisUnit() override;
    /// `text` is the path of the command file, sent whole as one job.
    int SendText(const char* text) override;

protected:
    bool Connect(const std::string& name) override;
    bool StopLibraryJob() override;
    int ReadCommandLanguage() override;
};

class CBirch final : public CControlMachine {
public:
    CBirch();
    /// Sends a piece of command text and waits until the machine works on it. Throws the int 1
    /// when the job is stopped meanwhile.
    int SendText(const char* text) override;

protected:
    bool Connect(const std::string& name) override;
    bool StopLibraryJob() override;
    int ReadCommandLanguage() override;
};
