// Milling head: the head with the spindle's Z offset, the tool length and retracts that stop
// the spindle.
#pragma once

#include "predict/CMovingHead.h"

namespace predict {

class CMillingHead : public CMovingHead {
public:
    static constexpr std::int32_t kHeadOffsetZ = 135000;

    CMillingHead(CPredictToolStocker& stocker, CMovingAligner& aligner);

    /// Tool offset from the current tool's length.
    void ApplyToolOffset() override;
    /// Retracts Z; a turning spindle is then waited idle, switched off and waited to a stop.
    bool RetractAndStopSpindle() override;
    /// Retracts Z, waits for the end of motion, then stops the spindle as above.
    bool RetractAndWait() override { return RetractWaitAndStopSpindle(); }
    bool RetractWaitAndStopSpindle();

private:
    bool StopSpindle();
};

} // namespace predict
