// An ellipse in space: origin, long and short radius, the rotation of the long axis from the
// frame's x axis about the normal, the normal and that x axis. Points are addressed by polar
// angles measured from the long axis, counter-clockwise about the normal.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"

class SpArc3;
class SpBox;
class SpCircle3;
class SpEllArc3;
class SpMat44;
class SpRBezier;

class KQ_EXPORT SpEllipse3 {
public:
    /// Origin, normal and x axis zero, angles 0, radii 0.
    SpEllipse3() = default;
    /// The members (rotation in radians, normalised) with the x axis derived from the normal.
    SpEllipse3(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal);
    SpEllipse3(double ox, double oy, double oz, double rl, double rs, double rotation, double nx, double ny, double nz);
    SpEllipse3(const SpEllipse3&) = default;
    SpEllipse3& operator=(const SpEllipse3&) = default;

    SpCoord3& origin() { return o; }
    double& radiusLong() { return rl; }
    double& radiusShort() { return rs; }
    /// The two radii, long first.
    double* radius() { return &rl; }
    SpAngle& self() { return rot; }
    SpCoord3& normal() { return n; }
    SpCoord3& xaxis() { return x; }
    const SpCoord3& corigin() const { return o; }
    double cradiusLong() const { return rl; }
    double cradiusShort() const { return rs; }
    const SpAngle& cself() const { return rot; }
    const SpCoord3& cnormal() const { return n; }
    const SpCoord3& cxaxis() const { return x; }

    /// 1 when origin, normal, x axis, both radii (exactly) and the rotation are equal.
    int operator==(const SpEllipse3& e) const;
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
    /// Derives the x axis from the normal.
    void setXaxis();
    void setXaxis(const SpCoord3& v) { x = v; }
    void setXaxis(double vx, double vy, double vz) { x.set(vx, vy, vz); }
    /// The rotation angle, and the rotation angle + 2 pi (not normalised).
    double angleS() const { return rot.radian(); }
    double angleE() const { return rot.radian() + SpAngle::kTwoPi; }
    /// -2 an origin coordinate outside [-1e6, 1e6], -3 a radius below 5e-7, else 0.
    int checkEllipse() const;
    SpEllipse3& convertFromEllipticalArc(const SpEllArc3& a);
    SpEllipse3& convertFromArc(const SpArc3& a);
    SpEllipse3& convertFromCircle(const SpCircle3& c);

    /// Box of the ellipse; returns 0.
    int boundingBox(SpBox& box) const;
    /// Moves the ellipse by m; radii unchanged.
    void affineConvert(const SpMat44* m);
    /// As `affineConvert`, scaling the radii by a uniform scale of m.
    void transformScale(const SpMat44* m);
    void transformMirror(const SpMat44* m);
    /// The perimeter; 0 when it cannot be measured.
    double length() const;
    /// The point at polar angle phi.
    void getPointByParam(double phi, SpCoord3& p) const;
    /// The point at arc length d from polar angle 0 (p unchanged when there is none).
    void getPointByDistance(double d, SpCoord3& p) const;
    /// Unit tangent at polar angle phi (from the exact rational form), negated when invert is
    /// not 0; v untouched when it cannot be evaluated.
    void tangentVector(double phi, SpCoord3& v, int invert) const;
    /// Unit tangent at polar angle 0, pointing out of the curve unless inward is 1: 1, or 0.
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    /// Unit tangent at polar angle 2 pi, pointing back along the curve when inward is not 0.
    int directionVectorOfEnd(SpCoord3& v, int inward) const;
    /// 1 when the foot of p nearest on the ellipse lies at a polar angle of pi or more, else 0
    /// (also when p lies on the axis or at the centre).
    int isNearEndPoint(const SpCoord3& p) const;
    /// The same ellipse run clockwise about the old normal.
    void reverseDirection();
    /// Writes the ellipse to standard output.
    void print() const;

    /// The ellipse centred at p0 through p1 and p2 (radii from the distances, rotation from
    /// the direction of p1 against the world x axis): `checkEllipse` of out.
    static int ellipse3p(const SpCoord3& p0, const SpCoord3& p1, const SpCoord3& p2, SpEllipse3& out);

private:
    friend class SpEllArc3;
    SpCoord3 o;
    double rl = 0.0;
    double rs = 0.0;
    SpAngle rot;
    SpCoord3 n;
    SpCoord3 x;
};

// Helpers both ellipse classes use. Internal to the kernel.

/// Point at polar angle phi of the ellipse.
void sp_ellipse__point(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal,
                       double phi, SpCoord3& p);
/// The rotation after moving by m (origin, normal and x axis updated in place).
double sp_ellipse__moved_rotation(const SpMat44* m, SpCoord3& origin, double rl, double rs, double rotation,
                                  SpCoord3& normal, SpCoord3& xaxis);
/// The angle in [0, 2 pi) that turns the unit vector from onto the unit vector to about the
/// unit normal (both in the plane of the normal), from the sine and cosine of it; within
/// `SpAngle::kRoundingTolerance` of 0 or pi it is exactly that.
double sp_ellipse__angle_about(const SpCoord3& from, const SpCoord3& to, const SpCoord3& normal);
/// The rotation after turning the normal round (normal and x axis updated in place).
double sp_ellipse__reversed_rotation(double rotation, SpCoord3& normal, SpCoord3& xaxis);
/// Unit first derivative of the exact form where it passes nearest p (searched within 0.01):
/// false when it cannot be evaluated.
bool sp_ellipse__exact_tangent(const SpRBezier& exact, const SpCoord3& p, SpCoord3& d);
/// -2 / -3 / 0 as `SpEllipse3::checkEllipse`.
int sp_ellipse__check(const SpCoord3& origin, double rl, double rs);
/// Box of the arc from s to e (polar angles).
int sp_ellipse__box(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal, double s,
                    double e, SpBox& box);
