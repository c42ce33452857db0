// Private to the STL readers: progress of a facet loop in the shared progress block.
#pragma once

#include "core/TAVCAMCommon.h"

#include <cmath>
#include <cstdint>

namespace tavmodel {

/// Reports facet k of `total` on every tenth facet, as the value
/// min + trunc((max - min) / total * k) of the current progress window. A value equal to the
/// one last written is not written again: each write opens the shared block under its
/// semaphore, and a million-facet file would otherwise spend most of its time there.
class FacetProgress {
public:
    explicit FacetProgress(int total) :
        total_(total), min_(TAVCAMCommon::GetProgressMin()), max_(TAVCAMCommon::GetProgressMax())
    {
    }

    void facet(int k)
    {
        // No announced facets: nothing to divide by, so nothing to report.
        if (k % 10 != 0 || total_ < 1)
            return;
        const double share = double(max_ - min_) / double(total_) * double(k);
        const auto value = static_cast<std::int64_t>(std::trunc(double(min_) + std::trunc(share)));
        if (value == last_)
            return;
        last_ = value;
        (void)TAVCAMCommon::WriteProgressRatio(0.0, double(total_), double(k));
    }

private:
    int total_;
    std::int32_t min_;
    std::int32_t max_;
    std::int64_t last_ = INT64_MIN;
};

} // namespace tavmodel
