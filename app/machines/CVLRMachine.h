// The one object through which the program talks to "the machine": which machines are installed
// (printer queues whose driver names a machine family, and the file-output machines), connecting
// to the configured one through its driver object, and short queries and commands on it.
// Facades are short-lived; they share nothing but the application's settings. The queue list
// comes from the print server; tests hand in their own, or a facade of their own altogether.
#pragma once

#include "app/machines/CTAVMachine.h"
#include "math/TPMVec3D.h"
#include "platform/Clock.h"
#include "platform/PrinterQueues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCuttingProgressDlg;
class QWidget;

/// One installed machine.
struct CVLRMachineInfo {
    std::int32_t id = 0;
    /// "model (printer)"; for a file-output entry made for a model, that name and "(File Out";
    /// for one carried by a Hazel printer, the machine name.
    std::string displayName;
    /// The model read from the driver name ("Hornbeam" read as "Maple"); for a file-output
    /// entry the other of the two names.
    std::string modelName;
    std::string driverName;
    std::string printerName;
};

class CVLRMachine {
public:
    /// Makes the facades the settings dialogs use (null: plain facades).
    using Factory = std::function<std::unique_ptr<CVLRMachine>()>;
    static void SetFactory(Factory factory);
    /// A new facade from the factory.
    [[nodiscard]] static std::unique_ptr<CVLRMachine> Create();

    /// Fills the printer queues; false when they cannot be listed.
    using QueueLister = std::function<bool(std::vector<platform::PrinterQueue>&)>;
    /// Where every facade takes its queues from (null: the print server).
    static void SetQueueLister(QueueLister lister);

    /// How a model name picks its driver class: `Connect` and `EnumInstalled` match by contains
    /// or begins-with and know nothing else; `CreateMachine` matches names exactly and gives
    /// the Hazel driver to an unknown name.
    enum class MatchRule { Connect, Enum, Create };
    /// Makes the driver object of a model code (1 Maple .. 12 Cedar; null when none serves it).
    using DriverFactory = std::function<std::unique_ptr<CTAVMachine>(std::int32_t kind)>;
    /// Where driver objects come from (null: the built-in classes).
    static void SetDriverFactory(DriverFactory factory);
    /// The model code for `model` under `rule`; 0 when no class serves it.
    [[nodiscard]] static std::int32_t ModelCode(const std::string& model, MatchRule rule);
    /// The driver object for `model` under `rule`; null when no class serves it.
    [[nodiscard]] static std::unique_ptr<CTAVMachine> MakeDriver(const std::string& model, MatchRule rule);
    /// The model named by a driver name: after its first blank ("Hornbeam" read as "Maple").
    [[nodiscard]] static std::string ModelNameFromDriver(const std::string& driver);

    CVLRMachine();
    virtual ~CVLRMachine();
    CVLRMachine(const CVLRMachine&) = delete;
    CVLRMachine& operator=(const CVLRMachine&) = delete;

    /// Rebuilds both lists, for `model` only when it is not null; false when the printers
    /// cannot be listed. Without a model the lists also hold every file-output machine that no
    /// Hazel queue carries, as an entry without printer, printers or not.
    bool BuildLists(const std::string* model);
    /// Every installed machine, sorted, the file-output machines also without a print server;
    /// their number, -1 when the printers cannot be listed and there is no file-output machine.
    virtual int RefreshList(std::vector<CVLRMachineInfo>& list);
    /// The installed entries of `model`, sorted; their number, -1 when the printers cannot be
    /// listed.
    virtual int GetSortedList(const std::string& model, std::vector<CVLRMachineInfo>& list);
    /// Appends the installed machines whose driver opens (list order); their number, -1 when
    /// the printers cannot be listed.
    virtual int EnumInstalled(std::vector<CVLRMachineInfo>& list);
    /// Whether the print server lists its queues now: without it no queue's machine answers.
    [[nodiscard]] static bool PrintServerAnswers();
    /// Whether the driver of `model` opens on `printer`.
    virtual bool CreateMachine(const std::string& model, const std::string& printer);
    /// Whether the machine of `model` answers on `printer` as the search for connected machines
    /// asks it: through the driver of the model's family, never the fallback of an unknown name.
    virtual bool MachineAnswers(const std::string& model, const std::string& printer);

    /// What the connected machine reports; false without one.
    virtual bool IsErrorFree();
    virtual bool HasRotaryAxisUnit();
    virtual bool HasATC();
    /// The machine interprets its own command language rather than NC code.
    virtual bool IsNativeCommandMode();
    /// The mounted clamp as the document's clamp type; false without a machine, for models
    /// that cannot tell, or for an unknown code.
    virtual bool GetMountedClamp(std::int32_t& clampType);
    /// Whether the mounted clamp suits the job's two clamp settings.
    virtual bool IsClampAllowed(std::int32_t first, std::int32_t second);
    /// The machine's single listed table, else what the machine reports; -1 when neither is
    /// known.
    virtual std::int32_t GetTableId(std::int32_t machineId);
    /// The configured machine's position in mm; (-1, -1, -1) when it cannot be reached.
    virtual TPMVec3D GetPosition(int mode);
    /// Makes (x, y, z) mm the configured machine's user origin; 0 when it cannot be reached.
    virtual int SetOriginAt(int unused, double x, double y, double z);

    /// True for a file-output model, or when a queue of the model is installed.
    virtual bool IsModelInstalled(const std::string& model);
    /// Connects to the installed machine of `model` (empty: the configured one): 0 connected,
    /// 1 its driver did not open, -1 no machine of the model or no driver for it.
    virtual std::int32_t Connect(const std::string& model);
    /// The queue chosen by the last Connect that got past the list search.
    [[nodiscard]] const std::string& QueueName() const { return m_queue; }
    /// The first queue of `model` (a "Hornbeam" one for "Maple"), else "".
    [[nodiscard]] virtual std::string FindPrinterName(const std::string& model);

    /// Sends the command file at `path` to the connected machine (connecting to the configured
    /// one first when none is) on a worker thread, with the sending progress dialog over
    /// `parent`; the other arguments only label the dialog. True when the file was sent and the
    /// machine came to rest without cancel, stop or error. Tells the user why it failed.
    virtual bool OutputFile(std::string path, QWidget* parent, const std::string& processName,
                            const std::string& toolName, int stockNo, int jobIndex, int jobCount, int minutes);
    /// The Cedar's way: after the checks before output, predicts the file's machining time into
    /// it and sends it whole on the calling thread. The send's result.
    virtual bool OutputFileDirect(std::string path);
    /// Whether the machine (connected first when needed, from the status read at connect time)
    /// can take a job: no answer, NC-code mode, an error or a busy machine tell the user and
    /// give false.
    virtual bool CheckReadyForOutput();
    /// The clock of the output waits (null: the real one).
    void SetClock(platform::Clock* clock) { m_clock = clock; }
    /// Called with the sending progress dialog once it is made.
    void SetProgressDialogHook(std::function<void(CCuttingProgressDlg&)> hook) { m_dialogHook = std::move(hook); }

    /// Job-name counters of one output run: rough, finish and drill jobs named so far.
    struct JobCounters {
        int rough = 0;
        int finish = 0;
        int drill = 0;
    };
    /// Puts the line "(@QCL SET JOBNAME=<name>)" in front of the command file at `path`. The
    /// name comes from the job kind: 0 "ROUGH<n>", 1 "FINISH<n>", 2 "DRILL<n>" with n the
    /// matching counter after counting this job, 3 "SURFACE", 4 "HOLE", else empty. `counters`
    /// may be null for kinds 3 and 4. False, with the command file as it was and the reason in
    /// `error` when given, when `path` is a folder or the new file cannot be written.
    static bool AddJobNameHeader(const std::string& path, JobCounters* counters, int kind,
                                 std::string* error = nullptr);
    /// Appends the bytes of `source` to `target` (created when missing). False, with the reason
    /// in `error` when given, when either cannot be read or written, either is a folder, or both
    /// are one file (by name or through a link: it would grow without end); `target` is then
    /// left as it was, unless writing failed part-way.
    static bool AppendFileContents(const std::string& target, const std::string& source, std::string* error = nullptr);
    /// Runs the machining-time predictor over the command file at `path` and replaces the file
    /// by its annotated copy; `seconds` receives the predicted machining time. Loads the
    /// predictor for this one run. False, with the file untouched, when the predictor is
    /// missing or the prediction fails; the reason (for a refused file, the line and the command
    /// or word the predictor refused) goes to `error` when given and to the trace log.
    static bool PredictCuttingTime(const std::string& path, int& seconds, std::string* error = nullptr);

    /// The connected driver object, or null.
    [[nodiscard]] CTAVMachine* Driver() { return m_machine.get(); }
    /// The status word last read.
    [[nodiscard]] int Status() const { return m_status; }

protected:
    std::unique_ptr<CTAVMachine> m_machine;
    int m_status = 0;
    platform::Clock* m_clock = nullptr;
    std::function<void(CCuttingProgressDlg&)> m_dialogHook;

private:
    /// False when the queues cannot be listed.
    bool listQueues(std::vector<platform::PrinterQueue>& list) const;
    int sortedCopy(std::vector<CVLRMachineInfo>& list) const;

    std::vector<CVLRMachineInfo> m_listA;
    std::vector<CVLRMachineInfo> m_listB;
    /// The machine queues found by the last list build.
    std::vector<std::string> m_printers;
    std::string m_queue;
};
