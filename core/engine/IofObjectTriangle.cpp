// Triangle normals and the triangle drawing of the CL file, kept beside the CL writer.
#include "core/engine/IofClFile.h"
#include "core/engine/IofObject.h"
#include "core/engine/IofTolerances.h"

#include <cmath>

namespace {

/// mm: WriteTriangle draws the normal from the triangle's centre only for a stroke longer than
/// this; 0 asks for none, and a stroke of a thousandth of a millimetre could not be seen.
constexpr double kLeastNormalStrokeMm = 0.001;

} // namespace

bool IofObject::GetTriangleNormal(const IofPoint3d& p1, const IofPoint3d& p2, const IofPoint3d& p3, IofPoint3d& normal)
{
    const IofPoint3d a{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
    const IofPoint3d b{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    normal = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > ioftol::kUnitLengthMm) {
        normal.x /= length;
        normal.y /= length;
        normal.z /= length;
    }
    return length > ioftol::kShortMm;
}

bool IofObject::WriteTriangle(const IofPoint3d& p1, const IofPoint3d& p2, const IofPoint3d& p3, double d)
{
    IofClFile* cl = m_pClFile;
    if (!cl)
        return false;
    bool ok = cl->WriteMode400(400) && cl->WriteMove(0, p1) && cl->WriteMode400(410) && cl->WriteMove(1, p2) &&
              cl->WriteMove(1, p3) && cl->WriteMove(1, p1);
    if (ok && d > kLeastNormalStrokeMm) {
        const IofPoint3d c{(p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3, (p1.z + p2.z + p3.z) / 3};
        ok = cl->WriteMode450(460) && cl->WriteMove(1, c);
        IofPoint3d n;
        if (ok && GetTriangleNormal(p1, p2, p3, n))
            ok = cl->WriteMove(1, {c.x + d * n.x, c.y + d * n.y, c.z + d * n.z});
    }
    return ok;
}
