// Feeds arbitrary bytes to the check of the 3DM reader's triangle stream, then walks what it
// accepted. Every failure must be a false with a message, never a crash or a read past the end.
#include "cadio/tri/PMAGlib.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

volatile double sink = 0.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kqtri::KqTriMdl model;
    std::string error;
    if (!kqtri::PMAGlib::parseStream(data, size, model, error)) {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    double sum = 0.0;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        const kqtri::KqTriSurface& surface = model.GetTriSurface(s);
        for (int j = 0; j < surface.GetTriNumber(); ++j)
            sum += surface.GetTriangle(j).p[2].z;
    }
    sink = sum;
    return 0;
}
