// Fuzz target: any bytes as a command file (read as QCL-1 unless they open with '%').
#include "PredictFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    predict::fuzz::runPrediction("", data, size);
    return 0;
}
