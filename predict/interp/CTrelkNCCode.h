// The Cedar machine's command interpreter: QCL-1 and its NC-code dialect.
#pragma once

#include "predict/interp/CNCCode.h"

#include <cstdint>

namespace predict {

class CTrelkNCCode final : public CNCCode {
public:
    using CNCCode::CNCCode;

    /// The machine has no tool-offset table: every value is 0.
    std::int32_t GetToolOffsetValue(int, int) const { return 0; }
    /// Accepted and ignored.
    bool SetToolOffsetValue(int, int, std::int32_t) { return true; }
};

} // namespace predict
