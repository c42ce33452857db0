// The motion sequences the packet- and request-driven machines share: where a jog goes, and the
// order in which a return to the user origin moves the axes.
#pragma once

#include <cstdint>
#include <functional>

namespace axis_moves {

inline constexpr int kAxes = 4;
/// How far a jog with a negative distance goes: until it is stopped.
inline constexpr std::int32_t kLongJog = 40000;

/// Moves `target` (x, y, z, a) by the jog: exactly one of the codes 1 (+x), 2 (-x), 4 (+y),
/// 8 (-y), 16 (+z), 32 (-z), 64 (+a), 128 (-a) moves an axis; any other code moves nothing.
inline void jogTarget(int direction, int distance, std::int32_t* target)
{
    const std::int32_t step = distance < 0 ? kLongJog : distance;
    struct Move {
        int code;
        int axis;
        int sign;
    };
    static constexpr Move kMoves[] = {{1, 0, 1},  {2, 0, -1},  {4, 1, 1},  {8, 1, -1},
                                      {16, 2, 1}, {32, 2, -1}, {64, 3, 1}, {128, 3, -1}};
    for (const Move& move : kMoves) {
        if (move.code == direction)
            target[move.axis] += move.sign * step;
    }
}

/// Back to the user origin for the axis bits 1 (x), 2 (y), 4 (z), 8 (a): the tool goes up to
/// z = 0 first, so that nothing is dragged through the work, then a, then x and y, then z.
/// `moveAndWait` makes one move; 0 as soon as one fails, else 1.
inline int returnToOrigin(int axes, const std::int32_t* position, const std::int32_t* origin,
                          const std::function<int(const std::int32_t*)>& moveAndWait)
{
    std::int32_t target[kAxes] = {position[0], position[1], 0, position[3]};
    if (moveAndWait(target) == 0)
        return 0;
    if ((axes & 8) != 0) {
        target[3] = origin[3];
        if (moveAndWait(target) == 0)
            return 0;
    }
    if ((axes & 3) != 0) {
        if ((axes & 1) != 0)
            target[0] = origin[0];
        if ((axes & 2) != 0)
            target[1] = origin[1];
        if (moveAndWait(target) == 0)
            return 0;
    }
    if ((axes & 4) != 0) {
        target[2] = origin[2];
        if (moveAndWait(target) == 0)
            return 0;
    }
    return 1;
}

/// Copies the position into the origin for the axis bits 1, 2, 4, 8.
inline void takeOrigin(int axes, const std::int32_t* position, std::int32_t* origin)
{
    for (int i = 0; i < kAxes; ++i) {
        if ((axes & (1 << i)) != 0)
            origin[i] = position[i];
    }
}

} // namespace axis_moves
