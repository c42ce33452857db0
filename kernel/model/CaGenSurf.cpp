// The stored form of the surface-generation settings.
#include "kernel/model/CaGenSurf.h"

#include "platform/LittleEndian.h"

#include <cstring>

// The offsets are fixed: two doubles at 0 and 8, four 32-bit integers at 16 to 28, then the
// reserved bytes up to 64. fromBytes reads the same offsets, so both must change together.
void CaGenSurf::toBytes(std::uint8_t* out) const
{
    platform::storeDouble(out, tol);
    platform::storeDouble(out + 8, tolAngle);
    platform::storeI32(out + 16, spare);
    platform::storeI32(out + 20, g1);
    platform::storeI32(out + 24, uMesh);
    platform::storeI32(out + 28, wMesh);
    // Reserved bytes go through unchanged in both directions.
    std::memcpy(out + 32, reserved, sizeof reserved);
}

void CaGenSurf::fromBytes(const std::uint8_t* in)
{
    tol = platform::loadDouble(in);
    tolAngle = platform::loadDouble(in + 8);
    spare = platform::loadI32(in + 16);
    g1 = platform::loadI32(in + 20);
    uMesh = platform::loadI32(in + 24);
    wMesh = platform::loadI32(in + 28);
    std::memcpy(reserved, in + 32, sizeof reserved);
}
