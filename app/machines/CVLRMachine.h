// The machine facade as far as start-up needs it: whether a machine model can be reached (file
// output, or a printer queue set up with the model's driver) and choosing its queue. The queue
// list comes from the print server; tests hand in their own.
#pragma once

#include "platform/PrinterQueues.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVLRMachine {
public:
    /// Fills the printer queues; false when they cannot be listed.
    using QueueLister = std::function<bool(std::vector<platform::PrinterQueue>&)>;

    /// Where every facade takes its queues from (null: the print server).
    static void SetQueueLister(QueueLister lister);

    CVLRMachine();
    ~CVLRMachine();

    /// True when the machine-information library says the model writes files, or a queue's
    /// driver ("printer-make-and-model") names the model after its first character ("Maple"
    /// also as "Hornbeam").
    bool IsModelInstalled(const std::string& model);
    /// Selects the installed machine of `model` (empty: the configured one) and its queue.
    /// 0 when one is found, -1 otherwise.
    std::int32_t Connect(const std::string& model);
    /// The queue chosen by the last successful Connect (empty for file output).
    [[nodiscard]] const std::string& QueueName() const { return m_queue; }
    /// The first queue whose driver names `model` (after its first character), else "".
    [[nodiscard]] std::string FindPrinterName(const std::string& model);

private:
    [[nodiscard]] std::vector<platform::PrinterQueue> queues() const;

    std::string m_queue;
};
