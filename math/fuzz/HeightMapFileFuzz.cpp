// Feeds arbitrary bytes to both height-map readers (yso and az): neither may read past the end,
// loop, or allocate more than the bytes can hold.
#include <cstddef>
#include <cstdint>

#include "math/TPMZMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPMZMap yso;
    if (yso.ReadYsoZMapBytes(data, size)) {
        double lo, hi;
        yso.GetMinMaxZ(lo, hi);
    }
    TPMZMap az;
    if (az.ReadAzMapBytes(data, size))
        (void)az.GetValueMapNumber();
    return 0;
}
