// An ordered list of region outlines.
#pragma once

#include <vector>

#include "math/TPMLineGroup.h"

/// Ordered list of outlines; copying copies every outline.
class TPMLineGroupSet : public std::vector<TPMLineGroup> {
public:
    TPMLineGroupSet() = default;
    TPMLineGroupSet(const TPMLineGroupSet&) = default;
    TPMLineGroupSet& operator=(const TPMLineGroupSet&) = default;
    ~TPMLineGroupSet() { AllClear(); }

    /// Clears every outline, then removes them all.
    void AllClear();
};
