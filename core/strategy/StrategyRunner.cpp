// Cutting mode to strategy.
#include "core/strategy/StrategyRunner.h"

#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"
#include "core/strategy/TAVCLFinishCP.h"
#include "core/strategy/TAVCLFixedCycleCP.h"
#include "core/strategy/TAVCLZLScRoughCP.h"

StrategyRunner::Result StrategyRunner::run(const char* ylkFileName, TAVCuttingMode& mode)
{
    TAVCuttingProjectInfo modeReader(ylkFileName);
    if (!modeReader.ReadCuttingMode())
        return Result::LinkFileUnreadable;
    mode = modeReader.GetCuttingMode();
    switch (mode) {
    case TAV_CUTTING_FIXED_CYCLE: {
        TAVCLFixedCycleCP strategy(ylkFileName);
        return strategy.Execute() ? Result::PathWritten : Result::NoPath;
    }
    case TAV_CUTTING_4AXIS_FINISH: {
        TAVCL4AxisScanCP strategy(ylkFileName);
        return strategy.Execute() ? Result::PathWritten : Result::NoPath;
    }
    case TAV_CUTTING_4AXIS_ROUGH: {
        TAVCL4AxisScanRoughCP strategy(ylkFileName);
        return strategy.Execute() ? Result::PathWritten : Result::NoPath;
    }
    case TAV_CUTTING_ZLEVEL_ROUGH: {
        TAVCLZLScRoughCP strategy(ylkFileName);
        return strategy.Execute() ? Result::PathWritten : Result::NoPath;
    }
    case TAV_CUTTING_FINISH: {
        TAVCLFinishCP strategy(ylkFileName);
        return strategy.Execute() ? Result::PathWritten : Result::NoPath;
    }
    case TAV_CUTTING_NONE:
        return Result::ModeNotAvailable;
    }
    return Result::ModeNotAvailable;
}
