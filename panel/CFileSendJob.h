// Sends a whole command file to the machine's queue as one raw document.
#pragma once

#include "panel/CMachineJob.h"

#include <string>

class CFileSendJob {
public:
    /// Copies `path` into one document named documentName, in blocks of 1000 bytes, each up to
    /// its first zero byte. False when the queue or the file cannot be opened or a write fails;
    /// the document is then withdrawn, so the machine never runs part of the file.
    [[nodiscard]] bool run(const std::string& path) const;

    std::string queueName;
    std::string documentName;
    PrintStreamFactory channel = makePrintSpool;
};
