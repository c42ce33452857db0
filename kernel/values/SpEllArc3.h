// An elliptic arc in space: an ellipse with start and end polar angles (from the long axis,
// counter-clockwise about the normal); when the end lies below the start it passes angle 0.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"

class SpBox;
class SpEllipse3;
class SpMat44;

class KQ_EXPORT SpEllArc3 {
public:
    SpEllArc3() = default;
    SpEllArc3(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal, double s,
              double e);
    SpEllArc3(double ox, double oy, double oz, double rl, double rs, double rotation, double nx, double ny, double nz,
              double s, double e);
    /// The ellipse's part with the x axis derived again.
    SpEllArc3(const SpEllipse3& el, double s, double e);
    /// Copies every member but the x axis, which is derived from the normal.
    SpEllArc3(const SpEllArc3& a);
    SpEllArc3& operator=(const SpEllArc3& a);

    SpCoord3& origin() { return o; }
    double& radiusLong() { return rl; }
    double& radiusShort() { return rs; }
    SpAngle& self() { return rot; }
    SpCoord3& normal() { return n; }
    SpCoord3& xaxis() { return x; }
    SpAngle& angleS() { return s; }
    SpAngle& angleE() { return e; }
    const SpCoord3& corigin() const { return o; }
    double cradiusLong() const { return rl; }
    double cradiusShort() const { return rs; }
    const SpAngle& cself() const { return rot; }
    const SpCoord3& cnormal() const { return n; }
    const SpCoord3& cxaxis() const { return x; }
    const SpAngle& cangleS() const { return s; }
    const SpAngle& cangleE() const { return e; }

    int operator==(const SpEllArc3& a) const;
    void setOrigin(const SpCoord3& p) { o = p; }
    void setOrigin(double px, double py, double pz) { o.set(px, py, pz); }
    void setRadius(double longRadius, double shortRadius)
    {
        rl = longRadius;
        rs = shortRadius;
    }
    void setSelf(double a) { rot = a; }
    void setNormal(const SpCoord3& v) { n = v; }
    void setNormal(double vx, double vy, double vz) { n.set(vx, vy, vz); }
    void setXaxis();
    void setXaxis(const SpCoord3& v) { x = v; }
    void setXaxis(double vx, double vy, double vz) { x.set(vx, vy, vz); }
    /// Stores both angles (normalised).
    void setAngle(double start, double end);
    /// -2 origin out of range, -3 a radius below 5e-7, -1 angles within 1e-6, else 0.
    int checkEllArc() const;

    int boundingBox(SpBox& box) const;
    void affineConvert(const SpMat44* m);
    void transformScale(const SpMat44* m);
    void transformMirror(const SpMat44* m);
    /// Arc length; 0 when it cannot be measured.
    double length() const;
    void getPointByParam(double phi, SpCoord3& p) const;
    void startPoint(SpCoord3& p) const;
    void endPoint(SpCoord3& p) const;
    void getEdgePoints(SpCoord3& ps, SpCoord3& pe) const;
    /// The point at arc length d from the start (fromStart 1) or from the end; p unchanged when
    /// there is none.
    void getPointByDistance(double d, SpCoord3& p, int fromStart) const;
    /// 1 when p is nearer the end point than the start point.
    int isNearEndPoint(const SpCoord3& p) const;
    /// Unit tangent at polar angle phi (from the exact rational form), negated when invert is
    /// not 0.
    void tangentVector(double phi, SpCoord3& v, int invert) const;
    /// Unit tangents at the start (out of the arc unless inward is 1) and the end (out of the
    /// arc unless inward is not 0). Return 1.
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    int directionVectorOfEnd(SpCoord3& v, int inward) const;
    /// 1 when the point at polar angle phi lies on the arc, else 0.
    int isInElarc(double phi) const;
    /// The same points run the other way.
    void reverseDirection();
    void print() const;

    /// The arc about p0 from the direction of p1 to that of p2 (radii and rotation as
    /// `SpEllipse3::ellipse3p`): `checkEllArc` of out.
    static int ellarc3p(const SpCoord3& p0, const SpCoord3& p1, const SpCoord3& p2, SpEllArc3& out);

private:
    SpCoord3 o;
    double rl = 0.0;
    double rs = 0.0;
    SpAngle rot;
    SpCoord3 n;
    SpCoord3 x;
    SpAngle s;
    SpAngle e;
};
