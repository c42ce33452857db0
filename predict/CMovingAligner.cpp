// Distance correction of the head.
#include "predict/CMovingAligner.h"

#include "predict/MulDiv.h"

namespace predict {

Axis6 ScaleVectorSlow(const Axis6& value, const Axis6& num, const Axis6& den)
{
    Axis6 r;
    for (int i = 0; i < 6; ++i)
        r[i] = num[i] == den[i] ? value[i] : MulDiv(value[i], num[i], den[i]);
    return r;
}

CMovingAligner::CMovingAligner()
{
    for (int i = 0; i < 6; ++i) {
        numerators[i] = 100;
        denominators[i] = 100;
    }
}

Axis6 CMovingAligner::Scale(const Axis6& value) const
{
    return ScaleVector(value, numerators, denominators);
}

Axis6 CMovingAligner::ApplyCorrection(const Axis6& value) const
{
    return basePoint + Scale(value - basePoint);
}

Axis6 CMovingAligner::Unscale(const Axis6& value) const
{
    return ScaleVector(value, denominators, numerators);
}

Axis6 CMovingAligner::RemoveCorrection(const Axis6& value) const
{
    return basePoint + Unscale(value - basePoint);
}

} // namespace predict
