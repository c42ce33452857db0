// Cell-by-cell operations between height maps: merging, comparing, trimming, projecting,
// growing and coarsening.
#pragma once

#include "math/TPMZMap.h"

/// Operator on a map's rows (shared, not owned); the public forms are the `TPMZMap` members.
class TPMZMapOpr : public TPMZMap {
public:
    explicit TPMZMapOpr(const TPMZMap& target);
    ~TPMZMapOpr() override;

    /// One pass of growth from the reference into empty neighbours of flagged cells. Without
    /// `spreadAtOnce` the pass fills one ring. Returns the number of nodes filled.
    long long ExpandPass(const TPMZMap& reference, bool spreadAtOnce);
};
