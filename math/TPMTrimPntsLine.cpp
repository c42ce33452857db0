// Division of a polyline at a height.
#include "math/TPMTrimPntsLine.h"

#include "math/TPMPntsLineGroup.h"
#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

namespace {

// Points this close to the cutting height lie on it.
constexpr double kOnHeightMm = 1e-4;

void addDistinct(TPMPntsLine& piece, const TPMVec3D& p)
{
    if (piece.IsEmpty() || !piece.GetLast().IsEqual(p, tavmath::kEqualTol))
        piece.AddPoint(p);
}

void sortPiece(const TPMPntsLine& piece, double z, TPMPntsLineGroup& lower, TPMPntsLineGroup& upper)
{
    for (int i = 0; i < piece.GetSize(); ++i) {
        const double dz = piece[i].z - z;
        if (std::fabs(dz) > kOnHeightMm) {
            (dz > 0.0 ? upper : lower).AddElm(piece);
            return;
        }
    }
}

} // namespace

bool TPMTrimPntsLine::DivideZ(double z, TPMPntsLineGroup& lower, TPMPntsLineGroup& upper)
{
    lower.Clear();
    upper.Clear();
    if (IsEmpty())
        return true;
    if (z < GetMin(2)) {
        upper.AddElm(*this);
        return true;
    }
    if (z > GetMax(2)) {
        lower.AddElm(*this);
        return true;
    }
    TPMPntsLine piece;
    piece.AddPoint(points.front());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const TPMVec3D& a = points[i];
        const TPMVec3D& b = points[i + 1];
        const bool nearA = std::fabs(a.z - z) <= kOnHeightMm;
        const bool nearB = std::fabs(b.z - z) <= kOnHeightMm;
        const bool crossing = nearA != nearB || (z - a.z) * (z - b.z) < 0.0;
        if (crossing && std::fabs(b.z - a.z) > kOnHeightMm) {
            const double t = std::clamp((z - a.z) / (b.z - a.z), 0.0, 1.0);
            const TPMVec3D q = a + (b - a) * t;
            addDistinct(piece, q);
            sortPiece(piece, z, lower, upper);
            piece.Clear();
            piece.AddPoint(q);
        }
        addDistinct(piece, b);
    }
    sortPiece(piece, z, lower, upper);
    return true;
}
