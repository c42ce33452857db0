// The exception of the object file's reference primitives: one integer code, thrown by value.
#pragma once

#include <cstdint>

/// Thrown by `TAVCoreObjectFile`. Codes: 10 a reference could not be written, 20 a reference
/// could not be read.
struct TAVCoreObjectFileException {
    std::int32_t code = 0;
};
