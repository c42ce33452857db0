// Box queries, merging, intersection and the collapsing offsets.
#include "math/TPMBox3D.h"

#include "math/TPMPntsLineGroup.h"
#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the width a collapsed axis keeps around its old middle.
constexpr double kCollapseHalfWidthMm = 0.001;

} // namespace

// The flag clears with the first axis set, while the other axes keep their stored values, zero in
// a fresh box. Building a box this way takes a call for each axis.
void TPMBox3D::SetMinMax(int axis, const TPMMinMax& r)
{
    empty = false;
    min[axis] = r.GetMin();
    max[axis] = r.GetMax();
}

TPMMinMax TPMBox3D::GetMinMax(int axis) const
{
    return TPMMinMax(min[axis], max[axis]);
}

double TPMBox3D::GetRange(int axis) const
{
    if (axis < 0 || axis > 2)
        return 0.0;
    // The absolute value hides an inverted axis: min 5 and max 2 give 3.
    return std::fabs(max[axis] - min[axis]);
}

double TPMBox3D::GetMinRange(bool xyOnly) const
{
    double r = std::min(GetRange(0), GetRange(1));
    if (!xyOnly)
        r = std::min(r, GetRange(2));
    return r;
}

double TPMBox3D::GetMaxRange(bool xyOnly) const
{
    double r = std::max(GetRange(0), GetRange(1));
    if (!xyOnly)
        r = std::max(r, GetRange(2));
    return r;
}

TPMVec3D TPMBox3D::GetCornerPoint(int ix, int iy, int iz) const
{
    return TPMVec3D(ix != 0 ? max.x : min.x, iy != 0 ? max.y : min.y, iz != 0 ? max.z : min.z);
}

bool TPMBox3D::IsEqual(const TPMBox3D& b) const
{
    return min.IsEqual(b.min, tavmath::kEqualTol) && max.IsEqual(b.max, tavmath::kEqualTol);
}

bool TPMBox3D::IsInterferes(const TPMBox3D& b, bool xyOnly) const
{
    const int axes = xyOnly ? 2 : 3;
    for (int i = 0; i < axes; ++i) {
        // Touching counts: 0..10 and 10..20 interfere. A coordinate that is not a number fails the
        // comparison and so answers false.
        if (!(b.max[i] >= min[i] && max[i] >= b.min[i]))
            return false;
    }
    return true;
}

bool TPMBox3D::IsInterferes2(const TPMBox3D& b, int plane) const
{
    // -1 matches no axis, so an unlisted plane code leaves nothing out.
    int skip = -1;
    switch (plane) {
    case 0:
        skip = 2;
        break;
    case 1:
    case 4:
    case 5:
        skip = 0;
        break;
    case 2:
    case 6:
    case 7:
        skip = 1;
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) {
        if (i == skip)
            continue;
        if (!(b.max[i] >= min[i] && max[i] >= b.min[i]))
            return false;
    }
    return true;
}

bool TPMBox3D::IsInclude(const TPMBox3D& b, bool xyOnly) const
{
    const int axes = xyOnly ? 2 : 3;
    for (int i = 0; i < axes; ++i) {
        // Shared faces count as inside, so a box with sorted or unsorted corners includes itself
        // as long as its coordinates are numbers.
        if (!(min[i] >= b.min[i] && b.max[i] >= max[i]))
            return false;
    }
    return true;
}

bool TPMBox3D::IsOut(const TPMBox3D& b, bool xyOnly) const
{
    const int axes = xyOnly ? 2 : 3;
    for (int i = 0; i < axes; ++i) {
        // Touching counts as out, so 0..10 and 10..20 are out here and interfering in
        // IsInterferes. The two are not opposites. A flat box lying on a face of b is also out by
        // this test.
        if (b.min[i] >= max[i] || min[i] >= b.max[i])
            return true;
    }
    return false;
}

void TPMBox3D::Merge(const TPMBox3D& b)
{
    // The zero corners of an empty box are replaced, not merged; otherwise the origin would be
    // pulled into the bounds.
    if (empty) {
        min = b.min;
        max = b.max;
        empty = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], b.min[i]);
        max[i] = std::max(max[i], b.max[i]);
    }
}

void TPMBox3D::Merge(const TPMVec3D& p)
{
    // Transform with a matrix relies on this branch: its first corner starts the new box.
    if (empty) {
        min = p;
        max = p;
        empty = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], p[i]);
        max[i] = std::max(max[i], p[i]);
    }
}

void TPMBox3D::Share(const TPMBox3D& b)
{
    // The inclusion tests must come before IsOut. A flat box with z 0..0 on the bottom face of b
    // with z 0..10 is kept here, whereas IsOut would report it as out and empty it.
    if (IsInclude(b, false))
        return;
    if (b.IsInclude(*this, false)) {
        *this = b;
        return;
    }
    if (IsOut(b, false)) {
        Initalize();
        return;
    }
    // Only a partial overlap gets this far, so each axis is cut on its own: 0..10 with 4..20
    // leaves 4..10.
    for (int i = 0; i < 3; ++i) {
        TPMMinMax r = GetMinMax(i);
        r.Share(b.GetMinMax(i));
        min[i] = r.GetMin();
        max[i] = r.GetMax();
    }
}

void TPMBox3D::Offset(double d)
{
    // The empty flag is untouched, so a later Merge still replaces the corners of an empty box.
    min -= TPMVec3D(d, d, d);
    max += TPMVec3D(d, d, d);
}

void TPMBox3D::Offset2D(double d)
{
    for (int i = 0; i < 2; ++i) {
        // The middle is kept for the collapse below. With 0..4 and d = -3 the corners become 3..1,
        // so the axis ends as 1.999..2.001. With d = -2 it becomes 2..2, which is not inverted and
        // stays at zero width.
        const double middle = (min[i] + max[i]) * 0.5;
        min[i] -= d;
        max[i] += d;
        if (max[i] < min[i]) {
            min[i] = middle - kCollapseHalfWidthMm;
            max[i] = middle + kCollapseHalfWidthMm;
        }
    }
}

void TPMBox3D::OffsetOneCoord(double d, int axis)
{
    const double middle = (min[axis] + max[axis]) * 0.5;
    min[axis] -= d;
    max[axis] += d;
    // Only a shrink collapses. An axis already stored inverted, such as 5..2, becomes 4..3 with d
    // = 1 and stays so, where Offset2D would collapse it.
    if (d < 0.0 && min[axis] > max[axis]) {
        min[axis] = middle - kCollapseHalfWidthMm;
        max[axis] = middle + kCollapseHalfWidthMm;
    }
}

void TPMBox3D::Transform(const TPMVec3D& v)
{
    min += v;
    max += v;
}

void TPMBox3D::Transform(const TPMTrsf& t)
{
    // The copy is needed because Initalize zeroes the corners that the loops still read.
    const TPMBox3D source = *this;
    Initalize();
    // A rotation can bring any corner to an extreme, so all eight are merged. The result bounds
    // the turned box, not its contents: a unit square turned 45 degrees becomes about 1.414 wide,
    // and repeated turns keep adding slack.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                Merge(t.GetTransformPoint(source.GetCornerPoint(i, j, k)));
}

void TPMBox3D::GetBoundaryPolyGroup(TPMPntsLineGroup& group) const
{
    // Clearing comes before the empty test, so an empty box leaves no old faces behind. The pairs
    // follow in the order z, x, y.
    group.Clear();
    if (empty)
        return;
    // Each face pair: the face at the low side, then the same rectangle moved to the high side.
    TPMPntsLine face;
    face.AddPoint(min.x, min.y, min.z);
    face.AddPoint(max.x, min.y, min.z);
    face.AddPoint(max.x, max.y, min.z);
    face.AddPoint(min.x, max.y, min.z);
    face.Close();
    group.AddElm(face);
    // The low face has to be added before this move, since the same polyline then serves as the
    // high face.
    face.MoveOneCoord(max.z - min.z, 2);
    group.AddElm(face);

    // Without this the next outline would be appended to the four points of the face just moved.
    face.Clear();
    face.AddPoint(min.x, min.y, min.z);
    face.AddPoint(min.x, max.y, min.z);
    face.AddPoint(min.x, max.y, max.z);
    face.AddPoint(min.x, min.y, max.z);
    face.Close();
    group.AddElm(face);
    face.MoveOneCoord(max.x - min.x, 0);
    group.AddElm(face);

    face.Clear();
    face.AddPoint(min.x, min.y, min.z);
    face.AddPoint(max.x, min.y, min.z);
    face.AddPoint(max.x, min.y, max.z);
    face.AddPoint(min.x, min.y, max.z);
    face.Close();
    group.AddElm(face);
    face.MoveOneCoord(max.y - min.y, 1);
    group.AddElm(face);
}
