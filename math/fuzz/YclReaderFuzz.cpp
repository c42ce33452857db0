// Feeds arbitrary bytes to the CL file reader: it must fail or succeed cleanly, never crash,
// hang or touch memory outside its buffers.
#include <cstddef>
#include <cstdint>

#include "math/TPMCLPath.h"
#include "math/TPMYCLFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPMCLPath path;
    if (TPMYCLFile::Decode(path, data, size)) {
        // A path that decoded must be usable as a whole.
        (void)path.GetCuttingTime();
        (void)TPMYCLFile::Encode(path, "fuzz.ycl", std::tm{});
    }
    return 0;
}
