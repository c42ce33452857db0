// One movement of the panel as one raw job on the machine's queue: the short QCL sequence of a
// jog, a spindle switch or a move to a reference point or typed point.
#pragma once

#include "panel/CPrintStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Makes the channel a job writes to; the panel's is a CPrintSpool on the queue.
using PrintStreamFactory = std::function<std::unique_ptr<CPrintStream>(const std::string& queueName)>;

/// The raw-queue channel.
[[nodiscard]] std::unique_ptr<CPrintStream> makePrintSpool(const std::string& queueName);

class CMachineJob {
public:
    /// The command strings of the job in order, each written by its own call. `jog` is true for
    /// jogs and spindle switches, false for moves to a reference point or typed point.
    [[nodiscard]] std::vector<std::string> commands(const int target[3], bool jog) const;
    /// Writes the commands as one document. True when every string was written and the document
    /// ended; on a failed write the document is withdrawn, so the machine gets none of it.
    [[nodiscard]] bool run(const int target[3], bool jog) const;

    std::string queueName;
    std::string documentName;
    bool skipZRaise = true;
    double speed = 15.0;
    bool spindleOn = false;
    bool liftAllowed = true;
    bool afterOutput = false;
    int areaMax[3] = {0, 0, 0};
    int previousX = 0;
    int previousY = 0;
    PrintStreamFactory channel = makePrintSpool;
};
