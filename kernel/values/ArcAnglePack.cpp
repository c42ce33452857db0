// Arc end angles as a work record.
#include "kernel/values/ArcAnglePack.h"

#include "kernel/numeric/PmConicBezier.h"

ArcAnglePack::ArcAnglePack(const double* normal, const double* origin, const SpCoord3& s, const SpCoord3& e)
{
    FtRlvarc(normal, origin, s, e, startAngle, endAngle, status);
}
