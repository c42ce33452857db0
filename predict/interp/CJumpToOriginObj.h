// A panel positioning move: Z alone from the actual position, or the other axes at the top.
#pragma once

#include "predict/Axis6.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CJumpToOriginObj final : public IModelingObj {
public:
    int GetKind() const override { return kJumpToOrigin; }
    bool Execute(CModelingQueue& queue, CMovingHead& head) override;

    Axis6 target; ///< relative to the queue's origin
    std::int32_t speed = -1;
    std::uint8_t zOnly = 0;
};

} // namespace predict
