// The six choices of the second workflow step as one record, and the machining region a new
// region of a process starts with.
#pragma once

#include "core/job/TAVProcess.h"

#include <cstdint>

class CCarvonaDoc;

/// The workflow choices in the order the job's environment keeps them.
struct CMillingChoice {
    std::int32_t detail_type = -1;
    std::int32_t shape = -1;
    /// 0: cylindrical stock turned by the rotary unit.
    std::int32_t work_shape = -1;
    std::int32_t cut_face = -1;
    std::int32_t decided = 0;
    std::int32_t add_support = 0;

    friend bool operator==(const CMillingChoice&, const CMillingChoice&) = default;
};

/// Fills `region` with the default area and heights of a new region of `process`: the area of
/// the process's frame (X range and 0..360 degrees on a cylindrical stock) and the target
/// model's height range, or the model's outer radius down to 0 on a cylindrical stock. True.
bool GetDefaultCutRange(const CCarvonaDoc& document, const TAVProcess& process, TAVProcess::TAVPRO_REGION_INFO& region);
