// A circular arc in space: a circle (origin, radius, normal, x axis) with start and end
// angles. The arc runs counter-clockwise about the normal from start to end, through angle 0
// when the end lies below the start; equal angles are an empty arc.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"

class SpBox;
class SpCircle3;
class SpMat44;

class KQ_EXPORT SpArc3 {
public:
    SpArc3() = default;
    /// Sets origin, radius and normal (scaled to unit length), derives the x axis and stores
    /// the angles normalised.
    SpArc3(const SpCoord3& origin, double r, const SpCoord3& normal, double s, double e);
    SpArc3(double ox, double oy, double oz, double r, double nx, double ny, double nz, double s, double e);
    /// As above; the given x axis is not used (the x axis is always derived).
    SpArc3(const SpCoord3& origin, double r, const SpCoord3& normal, const SpCoord3& xaxis, double s, double e);
    SpArc3(double ox, double oy, double oz, double r, double nx, double ny, double nz, double xx, double xy, double xz,
           double s, double e);
    /// Origin, radius and normal of the circle, the x axis derived.
    SpArc3(const SpCircle3& c, double s, double e);
    /// Copies origin, radius, normal and angles; the x axis is derived again.
    SpArc3(const SpArc3& a);
    SpArc3& operator=(const SpArc3& a);

    SpCoord3& origin() { return o; }
    double& radius() { return r; }
    SpCoord3& normal() { return n; }
    SpCoord3& xaxis() { return x; }
    SpAngle& angleS() { return s; }
    SpAngle& angleE() { return e; }
    const SpCoord3& corigin() const { return o; }
    const double& cradius() const { return r; }
    const SpCoord3& cnormal() const { return n; }
    const SpCoord3& cxaxis() const { return x; }
    const SpAngle& cangleS() const { return s; }
    const SpAngle& cangleE() const { return e; }

    int operator==(const SpArc3& a) const;
    void setOrigin(const SpCoord3& p) { o = p; }
    void setOrigin(double px, double py, double pz) { o.set(px, py, pz); }
    void setRadius(double radius) { r = radius; }
    /// Sets the normal only (the x axis is not derived again).
    void setNormal(const SpCoord3& v) { n = v; }
    void setNormal(double vx, double vy, double vz) { n.set(vx, vy, vz); }
    void setXaxis();
    void setXaxis(const SpCoord3& v) { x = v; }
    void setXaxis(double vx, double vy, double vz) { x.set(vx, vy, vz); }
    void setAngle(double start, double end);
    /// Swept angle in [0, 2pi).
    double angle() const;
    /// -2 origin out of range, -3 radius below 5e-7, -1 angles within 1e-6 (no wrap), else 0.
    int checkArc() const;
    void print() const;
    double length() const;
    int boundingBox(SpBox& box) const;
    void startPoint(SpCoord3& p) const;
    void endPoint(SpCoord3& p) const;
    void getEdgePoints(SpCoord3& ps, SpCoord3& pe) const;
    /// The point at angle t of the arc's circle (t not limited to the arc).
    void getPointByParam(double t, SpCoord3& p) const;
    /// The point at arc length d from the start (fromStart 1) or from the end.
    void getPointByDistance(double d, SpCoord3& p, int fromStart) const;
    /// 1 when the end point is nearer to p than the start point by at least 1e-6.
    int isNearEndPoint(const SpCoord3& p) const;
    /// The same points run the other way: normal negated, angles in the new frame.
    void reverseDirection();
    /// 1 when angle t lies on the arc (ends within 1e-6).
    int isInArc(double t) const;
    /// Points and origin transformed, angles measured again; the radius unchanged.
    void affineConvert(const SpMat44* m);
    /// As `affineConvert`, with a uniform scale applied to the radius as |m00|.
    void transformScale(const SpMat44* m);
    /// A mirror: the sense of the arc is kept on the mirrored circle.
    void transformMirror(const SpMat44* m);

    /// Arc about o from the direction of s to the direction of e with radius r (reverse != 0:
    /// the longer way): `checkArc`, or -1 with the arc unchanged when the directions do not
    /// span a plane.
    int createByOSE(const SpCoord3& o, const SpCoord3& s, const SpCoord3& e, double r, int reverse);
    int createByOSE(const SpCoord3& o, const SpCoord3& s, const SpCoord3& e, double r);
    /// Radius |s - o|: 0, or -1 (also for s at o).
    int createByOSE(const SpCoord3& o, const SpCoord3& s, const SpCoord3& e, int reverse);
    /// The normal fixed by a principal plane (0 z, 1 y, 2 x; 3 as `createByOSE`): `checkArc`,
    /// or -1 with the arc unchanged for another plane code or a failed angle step.
    int createByOSEForCLDraw(const SpCoord3& o, const SpCoord3& s, const SpCoord3& e, double r, int reverse, int plane);
    /// Arc from p1 through p2 to p3: `checkArc`, or -1.
    int createBy3p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3);
    /// Arc of radius r from p1 to p2 on the side of p3: `checkArc`, or -3 when the angles
    /// cannot be measured.
    int createBy2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double r, int reverse);
    int createBy2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double r);
    /// Arc of the circle between the points of the circle nearest p and q: `checkArc`, or -1
    /// with the arc unchanged when the angles cannot be measured.
    int createArcForCircleAndTwoPoints(const SpCircle3& c, const SpCoord3& p, const SpCoord3& q);

    void tangentVector(double t, SpCoord3& v, int invert) const;
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    int directionVectorOfEnd(SpCoord3& v, int inward) const;

private:
    void turnAboutNormal(const SpCoord3& v, double angle, SpCoord3& out) const;
    /// Stores origin, radius, normal (x axis derived) and the angles.
    void assign(const SpCoord3& origin, double radius, const SpCoord3& normal, double start, double end);
    /// Moves points, origin and normal; scales the radius by a uniform scale when asked.
    void transformPoints(const SpMat44* m, bool scaleRadius);
    /// New angles of the transformed end points in the new frame.
    void measureAngles(const SpCoord3& ps, const SpCoord3& pe);

    SpCoord3 o;
    double r = 0.0;
    SpCoord3 n;
    SpCoord3 x;
    SpAngle s;
    SpAngle e;
};
