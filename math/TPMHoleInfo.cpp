// Hole equality and drilling order.
#include "math/TPMHoleInfo.h"

bool TPMHoleInfo::IsEqual(const TPMHoleInfo& h) const
{
    // EXACT: holes are the same hole only when their stored values match bit for bit.
    return diameter == h.diameter && point.x == h.point.x && point.y == h.point.y && point.z == h.point.z;
}

bool TPMHoleInfo::IsSmaller(const TPMHoleInfo& h) const
{
    // Key (diameter, squared distance from the origin), both compared exactly. Treating
    // diameters within 1e-7 as one diameter and ordering those by distance would let two holes
    // each come before the other (the diameter test says one thing, the distance test the
    // other), which std::sort must never see. Diameters that differ at all are ordered by
    // diameter; equal diameters from the origin outward.
    if (diameter != h.diameter)
        return diameter < h.diameter;
    return point.Length2() < h.point.Length2();
}
