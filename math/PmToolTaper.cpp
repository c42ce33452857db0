// Building frustum steps from radii and a length or a half angle.
#include "math/PmToolTaper.h"

#include <cmath>

#include "math/TavMathDefs.h"

PmToolTaper::PmToolTaper(double lowerRad_, double upperRad_, double value, bool valueIsLength)
{
    if (valueIsLength) {
        Set(lowerRad_, upperRad_, value, /*valueIsAngle=*/false);
    } else {
        const double len = (upperRad_ - lowerRad_) / std::tan(tavmath::degToRad(value));
        Set(lowerRad_, upperRad_, len, /*valueIsAngle=*/false);
    }
}

void PmToolTaper::Set(double lowerRad_, double upperRad_, double value, bool valueIsAngle)
{
    lowerRad = lowerRad_;
    upperRad = upperRad_;
    // A half angle measured from the tool axis: the radius grows by tan(angle) per unit height.
    length = valueIsAngle ? (upperRad_ - lowerRad_) / std::tan(tavmath::degToRad(value)) : value;
    shapeCode = ShapeCodeFor(lowerRad_, upperRad_);
}

std::int32_t PmToolTaper::ShapeCodeFor(double lowerRad_, double upperRad_)
{
    return std::fabs(upperRad_ - lowerRad_) < tavmath::kEqualTol ? kShapeStraight : kShapeTapered;
}
