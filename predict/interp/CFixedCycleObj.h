// A drilling or boring cycle of an NC block, with its modal cycle record.
#pragma once

#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

/// The canned-cycle state that stays in force between cycle blocks.
struct CycleRecord {
    int type = 80;               ///< the group-9 code: 81 … 89, 73, 74, 76 (80: none)
    std::int32_t xIncrement = 0; ///< per hole
    std::int32_t yIncrement = 0;
    std::int32_t zBottom = 0;         ///< relative to the origin
    std::int32_t rLevel = 0;          ///< relative to the origin
    std::int32_t peckDepth = 0;       ///< Q
    std::int32_t dwellMs = 0;         ///< P, 0 … 3600000
    std::uint16_t repeatCount = 1;    ///< 0 … 9999
    std::uint8_t returnToInitial = 1; ///< G98: 1, G99: 0
    std::int32_t feed = -1;           ///< mm/min, -1: default speed
    std::int32_t peckClearance = 0;   ///< 1000 for G83
};

class CFixedCycleObj final : public IModelingObj {
public:
    static constexpr std::int32_t kPeckClearance = 1000;

    int GetKind() const override { return kFixedCycle; }
    /// Drills or bores every hole; false for a cycle type the machine does not have.
    bool Execute(CModelingQueue& queue, CMovingHead& head) override;
    void Reset()
    {
        cycle = CycleRecord{};
        cycle.returnToInitial = 0;
    }

    CycleRecord cycle;
};

} // namespace predict
