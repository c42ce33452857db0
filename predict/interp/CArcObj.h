// A circular move of an NC block, executed as chords along the arc.
#pragma once

#include "predict/Axis6.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CArcObj final : public IModelingObj {
public:
    int GetKind() const override { return kArc; }
    bool Execute(CModelingQueue& queue, CMovingHead& head) override;

    /// Direction of (first, second) in degrees, 0 to 360; (0, y) is 90, or 270 for y < 0.
    static double PlaneAngle(double first, double second);
    /// The in-plane axes (first, second) and the third axis of plane 17, 18 or 19.
    static void PlaneAxes(int plane, int& first, int& second, int& third);

    Axis6 start;
    Axis6 target;
    Axis6 centre;
    std::int32_t speed = -1;
    std::uint8_t counterClockwise = 0;
    int plane = 17;
    std::int32_t travel = 0;
};

} // namespace predict
