// The exception of the binary job stream: one integer code, thrown by value, so that the owners
// of whole files can hand the code straight back to their callers as a result.
#pragma once

#include <cstdint>

/// Thrown by `TAVCoreFileIO`. Codes: 1 the file cannot be created, 2 it cannot be opened,
/// 10 a write failed or a text or GUID could not be read, 20 a number or raw block could not be
/// read.
struct TAVCoreFileIOException {
    std::int32_t code = 0;
};
