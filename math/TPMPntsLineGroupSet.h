// Several polyline groups, for example one per level: a sequence of groups held by value.
#pragma once

#include "math/TPMPntsLineGroup.h"

#include <vector>

/// Offers the standard sequence operations of its groups; copying copies every group.
class TPMPntsLineGroupSet : public std::vector<TPMPntsLineGroup> {
public:
    using std::vector<TPMPntsLineGroup>::vector;

    /// Clears every group, then removes them all.
    void AllClear();
};
