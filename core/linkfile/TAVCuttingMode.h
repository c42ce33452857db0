// The cutting mode that every link file carries as "CUTTING_MODE": it picks the parameter record
// and the strategy that computes the process.
#pragma once

#include <cstdint>

enum TAVCuttingMode : std::int32_t {
    TAV_CUTTING_ZLEVEL_ROUGH = 0, ///< Z-level roughing
    TAV_CUTTING_4AXIS_FINISH = 1, ///< rotary-axis scan finishing
    TAV_CUTTING_4AXIS_ROUGH = 2,  ///< rotary-axis scan roughing
    TAV_CUTTING_FINISH = 3,       ///< 3-axis finishing
    TAV_CUTTING_FIXED_CYCLE = 4,  ///< drilling cycles
    TAV_CUTTING_NONE = 5,         ///< no strategy
};
