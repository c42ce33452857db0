// The tool-centre kernel's workers, handed down to what the strategies call below the engine
// that takes a runner of pieces (the path file's encoding): the strategies' work on all cores
// runs on the one pool the engine uses.
#pragma once

#include "core/engine/IofParallel.h"
#include "math/TPMYCLFile.h"

#include <functional>

/// Runs the pieces on the kernel's workers, one piece at a time to each.
inline TPMYCLFile::ParallelFor KernelWorkers()
{
    return [](int count, const std::function<void(int, int)>& body) {
        IofParallelFor(IofThreadCount(0, count), count, 1, body);
    };
}
