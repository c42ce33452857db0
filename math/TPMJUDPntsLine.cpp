// Wall judgement of a polyline.
#include "math/TPMJUDPntsLine.h"

#include <cmath>

// Works on its own copy of the points, so the reduction in JudgeWallElm never alters the source.
TPMJUDPntsLine::TPMJUDPntsLine(const TPMPntsLine* source) : source_(source)
{
    Copy(*source_);
}

TPMJUDPntsLine::~TPMJUDPntsLine()
{
    Clear();
}

bool TPMJUDPntsLine::JudgeWallElm(double angle, double minLength, double tol)
{
    RureziionByTol(tol);
    const double sinLimit = std::sin(angle);
    const double minLength2 = minLength * minLength;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The unit vector's z is the sine of the slope: (3, 0, 4) gives 0.8, steeper than 30
        // degrees (0.5).
        const TPMVec3D d = points[i] - points[i - 1];
        if (d.Length2() > minLength2 && std::fabs(d.UnitVec().z) > sinLimit)
            return true;
    }
    return false;
}
