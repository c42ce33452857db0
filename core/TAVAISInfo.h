// The one process-wide counter that OpenGL display-list names of job objects are drawn from.
#pragma once

#include <cstdint>

/// Names drawn here are unique for the life of the library: the counter starts at 1000, only
/// ever grows, and is never reset, whatever objects are deleted in between.
class TAVAISInfo {
public:
    /// Increments the counter and returns the new value (1001 first). Safe from any thread.
    static std::int32_t GetAISIndexCount();
};
