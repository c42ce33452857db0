// Fuzz target: any bytes as the blocks of an NC-code file.
#include "PredictFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    predict::fuzz::runPrediction("%\n", data, size);
    return 0;
}
