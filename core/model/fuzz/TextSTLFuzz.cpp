// Feeds arbitrary bytes to the text STL reader through a scratch file (see ModelFuzzHarness.h).
#include "core/model/fuzz/ModelFuzzHarness.h"

namespace {
constexpr char kReader[] = "TextSTL";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return modelfuzz::initialize(kReader);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return modelfuzz::readThroughScratchFile(kReader, data, size,
                                             [](TAVTriModel& m, const char* path) { return m.ReadTxtSTLModel(path); });
}
