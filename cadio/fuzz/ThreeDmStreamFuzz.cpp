// Feeds arbitrary bytes to the check of the 3DM reader's surface stream, then walks what it
// accepted. Every failure must be a false with a message, never a crash or a read past the end.
#include "cadio/tri/PMAGlib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

volatile double sink = 0.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<kqtri::ThreeDmSurface> surfaces;
    std::string error;
    if (!kqtri::PMAGlib::parseStream(data, size, surfaces, error)) {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    double sum = 0.0;
    for (const kqtri::ThreeDmSurface& surface : surfaces) {
        for (int j = 0; j < surface.mesh.GetTriNumber(); ++j)
            sum += surface.mesh.GetTriangle(j).p[2].z;
        if (!surface.isFace)
            continue;
        // What the stream claims is what it holds.
        if (!surface.face.surface.points.empty())
            sum += surface.face.surface.points.back();
        for (const auto& loop : surface.face.loops)
            for (const NurbsCurveData& curve : loop)
                sum += curve.points.back();
    }
    sink = sum;
    return 0;
}
