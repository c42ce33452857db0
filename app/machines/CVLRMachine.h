// The machine facade as far as start-up and the settings dialogs need it: the installed machines
// (printer queues whose driver names a known model, and the file-output machines), whether a
// model can be reached, choosing its queue, and what an attached machine reports. The queue list
// comes from the print server; tests hand in their own, or a facade of their own altogether.
#pragma once

#include "platform/PrinterQueues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// One installed machine.
struct CVLRMachineInfo {
    std::int32_t id = 0;
    /// "model (printer)"; the machine name for a file-output entry.
    std::string displayName;
    /// The driver name after its first blank ("Hornbeam" read as "Maple"); the machine name
    /// followed by "(File Out" for a file-output entry.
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

    CVLRMachine();
    virtual ~CVLRMachine();

    /// Every installed known-model machine, file-output entries included, sorted by display
    /// name; their number, -1 when the printers cannot be listed.
    virtual int RefreshList(std::vector<CVLRMachineInfo>& list);
    /// The installed entries of `model`, sorted; their number, -1 when the printers cannot be
    /// listed.
    virtual int GetSortedList(const std::string& model, std::vector<CVLRMachineInfo>& list);
    /// Appends the installed machines that answer a probe; their number, -1 when the printers
    /// cannot be listed. No machine answers a probe here yet.
    virtual int EnumInstalled(std::vector<CVLRMachineInfo>& list);
    /// Whether the machine of `model` on `printer` answers.
    virtual bool CreateMachine(const std::string& model, const std::string& printer);
    /// What the attached machine reports; false when none is attached.
    virtual bool HasRotaryAxisUnit() { return false; }
    virtual bool HasATC() { return false; }
    /// The mounted rotary unit's id; false when none is attached or the code is unknown.
    virtual bool GetMountedClamp(std::int32_t& rotationId)
    {
        (void)rotationId;
        return false;
    }
    /// The machine's single listed table, else what the attached machine reports; -1 when
    /// neither is known.
    virtual std::int32_t GetTableId(std::int32_t machineId);

    /// True when the machine-information library says the model writes files, or a queue's
    /// driver ("printer-make-and-model") names the model after its first character ("Maple"
    /// also as "Hornbeam").
    virtual bool IsModelInstalled(const std::string& model);
    /// Selects the installed machine of `model` (empty: the configured one) and its queue.
    /// 0 when one is found, -1 otherwise.
    virtual std::int32_t Connect(const std::string& model);
    /// The queue chosen by the last successful Connect (empty for file output).
    [[nodiscard]] const std::string& QueueName() const { return m_queue; }
    /// The first queue whose driver names `model` (after its first character), else "".
    [[nodiscard]] virtual std::string FindPrinterName(const std::string& model);

private:
    [[nodiscard]] std::vector<platform::PrinterQueue> queues() const;
    /// False when the queues cannot be listed.
    bool listQueues(std::vector<platform::PrinterQueue>& list) const;

    std::string m_queue;
};
