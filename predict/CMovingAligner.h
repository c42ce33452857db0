// Per-axis distance correction of the head around a base point.
#pragma once

#include "predict/Axis6.h"

namespace predict {

class CMovingAligner {
public:
    CMovingAligner();
    virtual ~CMovingAligner() = default;

    virtual Axis6 Scale(const Axis6& value) const;
    virtual Axis6 ApplyCorrection(const Axis6& value) const;
    virtual Axis6 Unscale(const Axis6& value) const;
    virtual Axis6 RemoveCorrection(const Axis6& value) const;
    virtual bool Hook() { return true; }

    Axis6 basePoint;
    Axis6 numerators;
    Axis6 denominators;
};

/// value × numerators / denominators per axis (MulDiv); an axis whose two factors are equal
/// keeps its value exactly.
Axis6 ScaleVector(const Axis6& value, const Axis6& numerators, const Axis6& denominators);

} // namespace predict
