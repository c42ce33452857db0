// Relation records, the pick-fence test and the line at an angle.
#include "kernel/values/SpRelation.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/numeric/PmRelation.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPlane.h"

// Hands points, planes and lines to the numeric pm_rel__ routines, which write their results
// straight into the record's fields; the public overloads below feed this one. The fence test
// stands apart: it maps a point into a 2-D frame and checks bounds there. The angled line chains
// projections, a rotation and a segment foot.
void SpPointLineRelation::compute(const double* p, const double* d, const SpCoord3& b)
{
    pm_rel__point_line_project(p, d, b, onBase, ok, along, foot, offset);
}

void SpPointLineRelation::compute(const SpCoord3& b, const SpPlane& plane)
{
    // The plane's origin is projected onto the normal through b: origin (9, 9, 5), normal (0, 0,
    // 1) and b (1, 2, 0) give foot (1, 2, 5).
    compute(plane.corigin(), plane.cnormal(), b);
}

void SpPointLineRelation::compute(const SpCoord3& b, const SpLine3& pointAndDirection)
{
    // The end goes in as a direction, with no start subtracted, so a line held as two end points
    // does not fit here.
    compute(pointAndDirection.cstart(), pointAndDirection.cend(), b);
}

SpPointSegmentRelation::SpPointSegmentRelation(const SpLine3& segment, const SpCoord3& p)
{
    pm_rel__point_segment_project(segment.cstart(), segment.cend(), p, onLine, ok, distance, foot, offset, t);
}

SpLineLineRelation::SpLineLineRelation(const SpLine3& l1, const SpLine3& l2)
{
    compute(l1.cstart(), l1.cend(), l2.cstart(), l2.cend());
}

int SpLineLineRelation::compute(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& q1, const SpCoord3& q2)
{
    double coords[8] = {};
    pm_rel__two_lines(p1, p2, q1, q2, status, centre, normal, toLocal, toWorld, coords);
    // With any other status a refill keeps the 2-D points of the previous call, so read them only
    // after status 0.
    if (status == 0) {
        a1[0] = coords[0], a1[1] = coords[1], a2[0] = coords[2], a2[1] = coords[3];
        b1[0] = coords[4], b1[1] = coords[5], b2[0] = coords[6], b2[1] = coords[7];
    }
    return 0;
}

int CaFencePara::checkPoint(const SpCoord3& p) const
{
    double w[2];
    toFrame(p, w);
    if (w[0] < 0.0 || w[0] > width)
        return -1;
    return w[1] >= 0.0 && w[1] <= height ? 1 : -1;
}

void CaFencePara::toFrame(const SpCoord3& p, double* xy) const
{
    const double x = p.xcd(), y = p.ycd(), z = p.zcd();
    // The point multiplies as a row vector, hence the translation in m[12] and m[13], and the
    // second axis is flipped: with default m and s, (4, -6, 0) gives (2, 3).
    xy[0] = s / 2.0 * (x * m[0] + y * m[4] + z * m[8] + m[12]);
    xy[1] = s / 2.0 * (-(x * m[1]) - y * m[5] - z * m[9] - m[13]);
}

void CaFencePara::rectangle(double* rect) const
{
    rect[0] = 0.0;
    rect[1] = 0.0;
    rect[2] = width;
    rect[3] = height;
}

int sp_line__at_angle_to_line(const SpLine3& ref, const SpCoord3& through, const SpCoord3& target, double degrees,
                              const SpCoord3& normal, SpLine3& out)
{
    const SpPlane plane(through, normal);
    const SpPointLineRelation ra(plane, ref.cstart());
    const SpPointLineRelation rb(plane, ref.cend());
    SpCoord3 a = ra.foot, b = rb.foot;
    if (a.distance(b) < kPmPointTol)
        return 0;
    SpMat44 rotation;
    rotation.createRotateMatrix(a, normal, SpAngle(degrees, 1));
    b.affineConvert(&rotation);
    SpLine3 line(through, through + (b - a));
    const SpPointSegmentRelation onIt(line, target);
    // The foot may lie beyond the line's ends. Ref (0, 0, 5)-(2, 0, 5), normal z, 90 degrees,
    // through (1, 1, 0) and target (4, 7, 3) end at (1, 7, 0).
    line.end() = onIt.foot;
    if (line.checkLine() != 0)
        return 0;
    out = line;
    return 1;
}

SpCommonPlaneRelation::SpCommonPlaneRelation(const SpCoord3& pointA, const SpCoord3& normalA, const SpCoord3& pointB,
                                             const SpCoord3& normalB, int kind) :
    mode(kind)
{
    compute(pointA, normalA, pointB, normalB);
}

SpCommonPlaneRelation::SpCommonPlaneRelation(const SpPlane& plane, const SpLine3& segment)
{
    // mode stays at its default 1, so the last argument is read as a direction, not a normal.
    compute(plane.corigin(), plane.cnormal(), segment.cstart(), segment.cend() - segment.cstart());
}

void SpCommonPlaneRelation::compute(const SpCoord3& pointA, const SpCoord3& normalA, const SpCoord3& pointB,
                                    const SpCoord3& normalB)
{
    pm_rel__common_plane(pointA, normalA, pointB, normalB, mode, status, planePoint, planeNormal);
}

SpLineCrossRelation::SpLineCrossRelation(const SpLine3& a, const SpLine3& b)
{
    pm_rel__line_line(a.cstart(), a.cend(), b.cstart(), b.cend(), crossing, relation, computed, distance, closestA,
                      closestB, gap, middle, paramA, paramB, angle);
}
