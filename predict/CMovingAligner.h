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
    /// True when the correction changes nothing (all factors 100/100).
    bool IsIdentity() const { return numerators == denominators; }

    Axis6 basePoint;
    Axis6 numerators;
    Axis6 denominators;
};

Axis6 ScaleVectorSlow(const Axis6& value, const Axis6& numerators, const Axis6& denominators);

/// value × numerators / denominators per axis (MulDiv); an axis whose two factors are equal
/// keeps its value exactly, so the usual unit scale costs six comparisons.
inline Axis6 ScaleVector(const Axis6& value, const Axis6& numerators, const Axis6& denominators)
{
    if (numerators == denominators)
        return value;
    return ScaleVectorSlow(value, numerators, denominators);
}

} // namespace predict
