// A full circle in space: origin, radius, normal and the x axis from which its angles are
// counted. Angles are polar angles in the numeric frame of the normal; the seam is at 0.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"

class SpArc3;
class SpBox;
class SpMat44;

class KQ_EXPORT SpCircle3 {
public:
    /// Radius (mm) under which no circle is made: its diameter lies under the 1e-6 mm at which
    /// two points coincide, so every point of its rim is one point.
    static constexpr double kSmallestRadius = 5e-7;

    /// A circle's parameter range.
    static constexpr double kTwoPi = 6.283185307179586;

    SpCircle3() = default;
    /// Sets origin, radius and normal (scaled to unit length) and derives the x axis.
    SpCircle3(const SpCoord3& origin, double r, const SpCoord3& normal);
    SpCircle3(double ox, double oy, double oz, double r, double nx, double ny, double nz);
    SpCircle3(const SpCircle3&) = default;
    SpCircle3& operator=(const SpCircle3&) = default;

    SpCoord3& origin() { return o; }
    double& radius() { return r; }
    SpCoord3& normal() { return n; }
    SpCoord3& xaxis() { return x; }
    const SpCoord3& corigin() const { return o; }
    const double& cradius() const { return r; }
    const SpCoord3& cnormal() const { return n; }
    const SpCoord3& cxaxis() const { return x; }

    /// 1 when origin, normal and x axis agree within 1e-6 per component and the radii are
    /// exactly equal.
    int operator==(const SpCircle3& c) const;
    void setOrigin(const SpCoord3& p) { o = p; }
    void setOrigin(double px, double py, double pz) { o.set(px, py, pz); }
    void setRadius(double radius) { r = radius; }
    /// Sets the normal and derives the x axis from it.
    void setNormal(const SpCoord3& v);
    void setNormal(double vx, double vy, double vz);
    /// Derives the x axis from the normal.
    void setXaxis();
    void setXaxis(const SpCoord3& v) { x = v; }
    void setXaxis(double vx, double vy, double vz) { x.set(vx, vy, vz); }
    double angleS() const { return 0.0; }
    double angleE() const { return kTwoPi; }

    /// -2 origin outside [-1e6, 1e6]; -3 radius below 5e-7; else 0.
    int checkCircle() const;
    void print() const;
    double length() const;
    /// Box of the whole circle; returns 0.
    int boundingBox(SpBox& box) const;
    /// Origin as a point, normal as a direction, x axis derived again; radius unchanged.
    void affineConvert(const SpMat44* m);
    /// As `affineConvert`; a uniform scale (m00 = m11 = m22 within 1e-6, not 0) multiplies
    /// the radius by |m00| (a mirror shows in the normal, never in the radius).
    void transformScale(const SpMat44* m);
    /// Origin and normal transformed; x axis derived from the new normal.
    void transformMirror(const SpMat44* m);
    SpCircle3& convertFromArc(const SpArc3& a);
    /// The point at angle t.
    void getPointByParam(double t, SpCoord3& p) const;
    /// The point at arc length d from the seam.
    void getPointByDistance(double d, SpCoord3& p) const;
    /// 1 when the nearest point of the circle to p lies on the half that ends at the seam
    /// (angle pi or more); 0 otherwise and for p on the axis or at the centre.
    int isNearEndPoint(const SpCoord3& p) const;
    /// Negates the normal; the x axis member stays.
    void reverseDirection();
    /// v = the x axis turned about the normal by t + pi/2 (invert != 0: t - pi/2).
    void tangentVector(double t, SpCoord3& v, int invert) const;
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    int directionVectorOfEnd(SpCoord3& v, int inward) const;

    /// Circle through three points: 0, or -1 (out unchanged) for points spanning no plane.
    static int circle3p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, SpCircle3& out);
    /// Circle of radius r through p1 and p2 in the plane of the three points, centred nearer
    /// p3 when there are two: 0, or -1 (out unchanged).
    static int circle2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double r, SpCircle3& out);
    /// Circles centred on the common points of two circles (radius r1 and normal axis1 at the
    /// first, r2 and axis2 at the second); returns the common-point count, out (room for 2)
    /// written for 1 or 2. axis1 and axis2 are scaled to unit length.
    static int circleCross2p(const SpCoord3& c1, double r1, SpCoord3& axis1, const SpCoord3& c2, double r2,
                             SpCoord3& axis2, SpCircle3* out);

private:
    /// v turned about the normal by the angle (normalised first).
    void turnAboutNormal(const SpCoord3& v, double angle, SpCoord3& out) const;

    SpCoord3 o;
    double r = 0.0;
    SpCoord3 n;
    SpCoord3 x;
};
