// Internal working copy of a polyline that divides it at a height. Not part of the library's
// interface.
#pragma once

#include "math/TPMPntsLine.h"

class TPMPntsLineGroup;

class TPMTrimPntsLine : public TPMPntsLine {
public:
    explicit TPMTrimPntsLine(const TPMPntsLine& source) { Copy(source); }
    TPMTrimPntsLine(const TPMTrimPntsLine&) = delete;
    TPMTrimPntsLine& operator=(const TPMTrimPntsLine&) = delete;
    ~TPMTrimPntsLine() override { Clear(); }

    /// Cuts the copy where it crosses z; pieces above go to upper, below to lower, pieces lying
    /// at z (within 1e-4) are dropped. Always true.
    bool DivideZ(double z, TPMPntsLineGroup& lower, TPMPntsLineGroup& upper);
};
