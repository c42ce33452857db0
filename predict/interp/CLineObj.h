// A straight positioning or cutting move of an NC block.
#pragma once

#include "predict/Axis6.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CLineObj final : public IModelingObj {
public:
    int GetKind() const override { return kLine; }
    /// A move along Z or a rotary axis only keeps the head's present X and Y.
    bool Execute(CModelingQueue& queue, CMovingHead& head) override;

    Axis6 start;  ///< relative to the queue's origin
    Axis6 target; ///< relative to the queue's origin
    std::int32_t speed = -1;
    std::uint8_t cutting = 0;
    std::uint8_t corner = 0;
};

} // namespace predict
