// The printer queues of the machine, as the Windows build listed its printers: each queue's
// name, the driver it was set up with (CUPS "printer-make-and-model") and its port ("device-uri").
// Part of the small `platform_print` library over libcups, linked only by programs that print.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct PrinterQueue {
    std::string name;
    /// The queue's "printer-make-and-model": stands where the Windows driver name stood.
    std::string makeAndModel;
    /// The queue's "device-uri": stands where the Windows port name stood.
    std::string deviceUri;
    bool isDefault = false;
};

/// The queues the print server (or the user's lpoptions) knows, in its order. False, with
/// `error` saying why when given, only when the list cannot be read; a machine without a print
/// server has no queues and that is not an error.
[[nodiscard]] bool listPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error = nullptr);

/// As listPrinterQueues, but false, with `error` saying why when given, also when the print
/// server cannot be reached: for callers that must tell "no printers" from "no printer list".
[[nodiscard]] bool listServerPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error = nullptr);

/// What the print server tells of one queue beyond the list: where the Windows printer
/// information had a status word and a comment.
struct PrinterQueueDetails {
    PrinterQueue queue;
    /// The queue's "printer-info".
    std::string info;
    /// The queue's IPP "printer-state": 3 idle, 4 processing, 5 stopped (0 when not reported).
    int state = 0;
};

/// The queue named `name` (exactly), as listServerPrinterQueues finds it, with its details.
/// False, with `error` saying why when given, when the server cannot be reached or has no such
/// queue.
[[nodiscard]] bool findPrinterQueue(const std::string& name, PrinterQueueDetails& details,
                                    std::string* error = nullptr);

/// The IPP printer state of an idle queue.
inline constexpr int kPrinterStateIdle = 3;

} // namespace platform
