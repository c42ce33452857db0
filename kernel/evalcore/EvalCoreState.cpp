// The evaluation core's basis-matrix caches (see the header).
#include "kernel/evalcore/EvalCoreState.h"

// Hands out one function-local static per state type, so an instance exists by its accessor's
// first call, whatever the order of static initialisation. Callers share it by reference: what one
// call leaves there is what the next one finds, until something overwrites it.
BezierBasisCache& bezierBasisCache()
{
    static BezierBasisCache cache;
    return cache;
}

PatchSubdivisionState& patchSubdivisionState()
{
    static PatchSubdivisionState state;
    return state;
}

CurveQueryState& curveQueryState()
{
    static CurveQueryState state;
    return state;
}

ToleranceModeState& toleranceModeState()
{
    static ToleranceModeState state;
    return state;
}

CurvePatchSearchState& curvePatchSearchState()
{
    static CurvePatchSearchState state;
    return state;
}

CurveCurveSearchState& curveCurveSearchState()
{
    static CurveCurveSearchState state;
    return state;
}

PatchPickState& patchPickState()
{
    static PatchPickState state;
    return state;
}

GridInterpolationCache& gridInterpolationCache()
{
    static GridInterpolationCache cache;
    return cache;
}
