// A progress channel of the test's own for the TAVCADIO processes it starts: named through the
// environment, as the program reads it, so that imports of tests running side by side (and the
// main program's own channel) stay apart. Removed with the object.
#pragma once

#include "core/TAVCAMCommon.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <cstdlib>
#include <random>
#include <string>

struct ChildProgressChannel {
    ChildProgressChannel()
    {
        const std::string tag = std::to_string(std::random_device{}());
        block = "CadioTest_Mem_" + tag;
        semaphore = "CadioTest_Sem_" + tag;
        setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1);
        setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1);
        TAVCAMCommon::UseObjectNames(block, semaphore);
    }
    /// Holds the block open as the main program does while an import runs: a block that no
    /// process holds is gone, with the progress in it.
    [[nodiscard]] bool keepOpen() { return TAVCAMCommon::CreateCommonShareMem(); }

    ~ChildProgressChannel()
    {
        TAVCAMCommon::CloseCommonShareMem();
        unsetenv("TAVCAM_PROGRESS_BLOCK");
        unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
        platform::SharedMemory::remove(block);
        platform::NamedSemaphore::remove(semaphore);
    }
    ChildProgressChannel(const ChildProgressChannel&) = delete;
    ChildProgressChannel& operator=(const ChildProgressChannel&) = delete;

    std::string block;
    std::string semaphore;
};
