// Edge planes of region outlines and the plan crossing test of two segments.
#include "math/TPMPlane.h"

TPMPlane::TPMPlane(const TPMVec3D& start, const TPMVec3D& end, double tag_) : p1(start), p2(end), tag(tag_)
{
    Inital2DSetting();
}

void TPMPlane::Inital2DSetting()
{
    normal.Set(-(p2.y - p1.y), p2.x - p1.x, 0.0);
    origin = p1;
    InitalSetting();
}

bool TPMPlane::CheckCrossBy2DLine(const TPMVec3D& a, const TPMVec3D& b) const
{
    // Each segment must reach the line of the other; touching counts on both tests.
    if (CheckCondition(a, b) == AREA_CONDITION::SameSide)
        return false;
    const TPMPlane other(a, b, tag);
    return other.CheckCondition(p1, p2) != AREA_CONDITION::SameSide;
}
