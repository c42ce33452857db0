// Channel names of their own for each progress test, so that tests running side by side (and
// real programs of the user) never share a block or a semaphore with them.
#pragma once

#include <random>
#include <string>

namespace coretest {

struct ProgressNames {
    std::string block;
    std::string semaphore;

    static ProgressNames unique()
    {
        std::random_device seed;
        const std::string tag = std::to_string(seed()) + "_" + std::to_string(seed());
        return {"TAVCommon_Mem_test_" + tag, "TAVCommon_SemMem_test_" + tag};
    }
};

} // namespace coretest
