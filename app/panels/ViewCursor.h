// The cursor the 3D view shows for its own mouse modes while a page's drag handle is not under
// the pointer.
#pragma once

#include <cstdint>

namespace panels {

/// Mouse mode 2 (zoom) cursor 6, 3 (rotate) 7, 4 (pan) 9; other modes `otherwise`.
[[nodiscard]] inline std::int32_t cursorOfMouseMode(std::int32_t mode, std::int32_t otherwise = -1)
{
    switch (mode) {
    case 2:
        return 6;
    case 3:
        return 7;
    case 4:
        return 9;
    default:
        return otherwise;
    }
}

} // namespace panels
