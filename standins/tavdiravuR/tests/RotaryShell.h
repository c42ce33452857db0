// A rotary shell full of material, as the simulated stock hands one to the cutter.
#pragma once

#include "core/sim/Op5Sol4.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace rotary_test {

/// Makes `s` a shell of `cols` columns of `pitchX` mm from x 0 and `rows` rows around the axis,
/// every cell full from radius `inner` to `outer`. False when the cells cannot be had.
inline bool fillShell(Op5Sol4& s, int cols, int rows, float pitchX, float inner, float outer)
{
    s.header.cols = cols;
    s.header.rows = rows;
    if (!s.AllocCells(false))
        return false;
    s.header.pitchX = pitchX;
    s.header.pitchY = float(2.0 * std::numbers::pi / rows);
    s.header.originX = pitchX / 2.0f;
    s.header.originY = 0.0f;
    s.header.minZ = inner;
    s.header.maxZ = outer;
    std::fill(s.top.begin(), s.top.end(), outer);
    std::fill(s.code.begin(), s.code.end(), std::uint8_t(2));
    return true;
}

} // namespace rotary_test
