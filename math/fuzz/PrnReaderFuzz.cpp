// Feeds arbitrary text to the machine command file reader: it must never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "math/TPMCLPath.h"
#include "math/TPMPRNReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPMCLPath path;
    TPMPRNReader::Parse(path, std::string_view(reinterpret_cast<const char*>(data), size));
    (void)path.GetCuttingTime();
    return 0;
}
