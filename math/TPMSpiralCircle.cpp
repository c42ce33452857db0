// Spiral polylines: equal-angle steps, the radius growing linearly within each turn.
#include "math/TPMSpiralCircle.h"

#include "math/TPMPntsLine.h"
#include "math/TavMathDefs.h"

#include <cmath>

using tavmath::kPi;

// Samples a flat spiral turn by turn, generating from innerRadius towards outerRadius and
// reversing the finished line when the path is to start outside. GetPolyLine sets generationDir
// before any point is made, because GetSpiralPos reads it to choose the side on which angles run.
// AddCircle uses the same start angle and step as the turns.
TPMVec3D TPMSpiralCircle::GetSpiralPos(double r, double a) const
{
    const double side = generationDir ? 1.0 : -1.0;
    return TPMVec3D(center.x + r * std::cos(a), center.y + side * r * std::sin(a), center.z);
}

void TPMSpiralCircle::AddCircle(double a0, double step, double r, TPMPntsLine& line) const
{
    for (long k = 0;; ++k) {
        const double phi = a0 + static_cast<double>(k) * step;
        if (!(phi < a0 + 2.0 * kPi))
            break;
        line.AddPoint(GetSpiralPos(r, phi));
    }
}

void TPMSpiralCircle::GetPolyLine(TPMPntsLine& line, double tol)
{
    line.Clear();
    // Sized on outerRadius; at a smaller radius the same angle deviates less.
    const double step = 2.0 * std::acos(1.0 - tol / outerRadius);
    const double turns = (outerRadius - innerRadius) / pitch;
    // A step or pitch that is not positive would never finish a turn, or ask for endless turns.
    if (!(step > 0.0) || !(pitch > 0.0) || !std::isfinite(turns))
        return;
    const long n = static_cast<long>(std::trunc(turns));
    const double a0 = tavmath::degToRad(startAngleDeg);
    // Reversing the points flips the travel direction, so an outside start generates the opposite
    // way to end up as ccw asks.
    generationDir = startInside ? ccw : !ccw;
    if (n + 1 <= 0)
        return;
    // Radii 10 and 0 with pitch 3 give turns 3.33 and n 3, hence four turns growing 2.5 each,
    // which stays below pitch.
    const double radialStep = (outerRadius - innerRadius) / static_cast<double>(n + 1);
    for (long i = 0; i <= n; ++i) {
        const double r0 = innerRadius + radialStep * static_cast<double>(i);
        const double r1 = r0 + radialStep;
        if (i == 0 && (addCircleMode == 1 || addCircleMode == 3))
            AddCircle(a0, step, r0, line);
        for (long k = 0;; ++k) {
            const double along = static_cast<double>(k) * step;
            if (!(along < 2.0 * kPi))
                break;
            line.AddPoint(GetSpiralPos(r0 + along * (r1 - r0) / (2.0 * kPi), a0 + along));
        }
        if (i == n && (addCircleMode == 2 || addCircleMode == 3))
            AddCircle(a0, step, r1, line);
    }
    if (!startInside)
        line.Reverse();
}
