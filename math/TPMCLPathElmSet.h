// An ordered list of CL elements, owned by value, with the standard sequence operations.
#pragma once

#include <vector>

#include "math/TPMCLPathElm.h"

/// A growable sequence of CL elements. Copies copy every element.
class TPMCLPathElmSet : public std::vector<TPMCLPathElm> {
public:
    using std::vector<TPMCLPathElm>::vector;

    /// Clears every element, then removes them all.
    void AllClear();
};
