// Relation records over the numeric relation routines (the foot of a point on a line or a
// plane, on a segment's line, the common plane of two lines), the pick-fence test and the
// line at an angle to another. Internal to the kernel.
#pragma once

#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

class SpLine3;
class SpPlane;

/// Foot of a point on the line through a base point b along a direction; with a plane's
/// origin and normal, the projection of b onto the plane.
class SpPointLineRelation {
public:
    /// The plane's origin is the point projected, its normal the direction.
    SpPointLineRelation(const SpPlane& plane, const SpCoord3& b) { compute(b, plane); }
    /// The line's start is the point, its end read as the direction.
    SpPointLineRelation(const SpLine3& pointAndDirection, const SpCoord3& b) { compute(b, pointAndDirection); }
    /// The same records with the point first.
    SpPointLineRelation(const SpCoord3& b, const SpPlane& plane) { compute(b, plane); }
    SpPointLineRelation(const SpCoord3& b, const SpLine3& pointAndDirection) { compute(b, pointAndDirection); }
    void compute(const SpCoord3& b, const SpPlane& plane);
    void compute(const SpCoord3& b, const SpLine3& pointAndDirection);

    int onBase = 0; ///< 1 when the foot is the base point
    int ok = 1;
    double along = 0.0; ///< distance from the base point to the foot
    SpCoord3 foot;
    SpCoord3 offset; ///< foot - base point

private:
    void compute(const double* p, const double* d, const SpCoord3& b);
};

/// Foot of a point on the line through a segment.
class SpPointSegmentRelation {
public:
    SpPointSegmentRelation(const SpLine3& segment, const SpCoord3& p);

    int onLine = 0;
    int ok = 1;
    double distance = 0.0;
    SpCoord3 foot;
    SpCoord3 offset; ///< foot - point, zero when the point is on the line
    double t = 0.0;  ///< 0 at the start, 1 at the end, not clamped
};

/// The common plane of two lines.
class SpLineLineRelation {
public:
    SpLineLineRelation(const SpLine3& l1, const SpLine3& l2);
    /// The same from the four end points.
    SpLineLineRelation(const SpCoord3& a1, const SpCoord3& a2, const SpCoord3& b1, const SpCoord3& b2)
    {
        compute(a1, a2, b1, b2);
    }
    /// Refills the record from four points; returns 0.
    int compute(const SpCoord3& a1, const SpCoord3& a2, const SpCoord3& b1, const SpCoord3& b2);

    int status = 1; ///< 0 when the lines share a plane
    SpCoord3 centre;
    SpCoord3 normal;
    double toLocal[16] = {}; ///< column order of the numeric layer
    double toWorld[16] = {};
    double a1[2] = {}, a2[2] = {}, b1[2] = {}, b2[2] = {};
};

/// The settings of the pick fence that its point test reads.
struct CaFencePara {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; ///< view matrix, row order
    double s = 1.0;                                                  ///< scale
    double width = 0.0;
    double height = 0.0;
    double tolerance = 0.0; ///< model length below which a piece no longer needs splitting

    // The selection window as the detector builds it from a rubber band (all zero otherwise).
    SpMat44 frame;        ///< screen-to-model matrix moved to corner 0, last column (0, 0, 0, 1)
    SpMat44 inverseFrame; ///< its inverse
    SpCoord3 modelCorners[4];
    SpCoord3 rect[4];         ///< corner 0, + a u, + a u + b v, + b v
    SpCoord3 localCorners[4]; ///< model corners in the frame, z 0
    SpCoord3 viewNormal;
    SpCoord3 edgeU, edgeV;
    double edgeA = 0.0, edgeB = 0.0;
    double pixelSize = 0.0;
    double localBounds[4] = {}; ///< min x, min y, max x, max y of local corners 0 and 1
    int degenerate[2] = {};     ///< 1 when u (v) was made from the other edge and the normal

    /// 1 when p lies inside the fence window (bounds inclusive), else -1.
    int checkPoint(const SpCoord3& p) const;
    /// p in the fence's 2-D frame, the one `checkPoint` tests: xy[0], xy[1].
    void toFrame(const SpCoord3& p, double* xy) const;
    /// The fence window in that frame: (0, 0, width, height).
    void rectangle(double* rect) const;
};

/// The line through `through` at `degrees` to ref in the plane (through, normal), ended at
/// the foot of target: 1, or 0 (out unchanged) when ref is perpendicular to the plane or the
/// result is degenerate.
int sp_line__at_angle_to_line(const SpLine3& ref, const SpCoord3& through, const SpCoord3& target, double degrees,
                              const SpCoord3& normal, SpLine3& out);

/// Two planar things in one plane: two planes (mode 2, each a point and a normal) or a plane
/// and a segment (any other mode, the segment as its start and direction).
class SpCommonPlaneRelation {
public:
    SpCommonPlaneRelation(const SpCoord3& pointA, const SpCoord3& normalA, const SpCoord3& pointB,
                          const SpCoord3& normalB, int mode);
    SpCommonPlaneRelation(const SpPlane& plane, const SpLine3& segment);
    void compute(const SpCoord3& pointA, const SpCoord3& normalA, const SpCoord3& pointB, const SpCoord3& normalB);

    int mode = 1;
    int status = -1; ///< 0 when a common plane exists, -1 when none
    SpCoord3 planePoint;
    SpCoord3 planeNormal; ///< unit
};

/// Two segments' lines: parallel, coincident or crossing, with their closest points.
class SpLineCrossRelation {
public:
    SpLineCrossRelation(const SpLine3& a, const SpLine3& b);

    /// 1 when the lines are not parallel and their closest points lie nearer than 0.01.
    int crossing = 0;
    /// -1 a segment shorter than 1e-6; 0 general; 1 perpendicular; 2 parallel; 3 coincident.
    int relation = 0;
    int computed = 0;
    double distance = 0.0; ///< parallel lines: the mean distance of the four ends
    SpCoord3 closestA;     ///< parallel lines: the first line's start
    SpCoord3 closestB;     ///< parallel lines: the foot of closestA
    SpCoord3 gap;          ///< closestB - closestA
    SpCoord3 middle;
    double paramA = 0.0; ///< start + t (end - start)
    double paramB = 0.0;
    double angle = 0.0; ///< radians, 0 parallel, pi/2 perpendicular
};
