// CadioLimitedRun bytes program [arguments...]: runs the program with its address space limited
// to `bytes`, as a machine short of memory would run it.
#include "platform/CNumber.h"
#include "platform/LimitedExec.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    double bytes = 0.0;
    if (argc < 3 || !platform::parseDouble(argv[1], bytes) || bytes <= 0.0) {
        std::fprintf(stderr, "usage: CadioLimitedRun bytes program [arguments...]\n");
        return 127;
    }
    platform::execWithAddressSpaceLimit(static_cast<std::uint64_t>(bytes), argv[2],
                                        std::vector<std::string>(argv + 3, argv + argc));
    return 127;
}
