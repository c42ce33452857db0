// Small pieces both command interpreters use: 32-bit saturation of step arithmetic done in 64
// bits, and the report channel that answers through the command stream.
#pragma once

#include "predict/CStream.h"
#include "predict/ReportOutput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace predict::interp_detail {

/// `v` clamped to the int32 range: machine steps never wrap round.
inline std::int32_t saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

/// Sends report text back through the command stream; a short send is a failure.
class StreamReport final : public ReportOutput {
public:
    explicit StreamReport(CStream& s) : stream_(&s) { }
    bool Send(const char* text, std::size_t n) override
    {
        return stream_->Send(text, n) == static_cast<std::ptrdiff_t>(n);
    }

private:
    CStream* stream_;
};

} // namespace predict::interp_detail
