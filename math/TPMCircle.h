// A circle or circular arc in any plane, with its arc information and polyline approximation.
#pragma once

#include "math/TPMVec3D.h"

#include <cstdint>

class TPMPntsLine;
struct TPMCircleInfo;

class TPMCircle {
public:
    TPMVec3D center;
    double radius = 0.0;
    /// Axis of the circle, stored as given (not normalised).
    TPMVec3D normal{0.0, 0.0, 1.0};
    TPMVec3D startPos;
    TPMVec3D endPos;
    /// Counter-clockwise seen from the tip of the normal.
    bool ccw = true;
    /// Angle from start to end in the arc's direction, radians.
    double sweep = 0.0;
    /// Unit vector from the centre towards the start point, and normal x localX.
    TPMVec3D localX;
    TPMVec3D localY;
    double startAngle = 0.0;
    double endAngle = 2.0 * 3.141592653589793;
    std::int32_t inXYPlane = 1;
    /// 1 for a full circle (start and end coincide); adds a full turn to the sweep.
    std::int32_t closed = 0;
    double radius2 = 0.0;

    /// A full circle of radius 0 at the origin.
    TPMCircle();
    /// A full circle starting at angle 0.
    TPMCircle(const TPMVec3D& c, double r, const TPMVec3D& n, bool ccw_);
    /// The arc of a CL element's stored arc record.
    explicit TPMCircle(const TPMCircleInfo& info);
    TPMCircle(const TPMCircle&) = default;
    TPMCircle& operator=(const TPMCircle&) = default;
    ~TPMCircle() = default;
    void Copy(const TPMCircle& c) { *this = c; }

    const TPMVec3D& GetCenterPos() const { return center; }
    const double& GetRadius() const { return radius; }
    const TPMVec3D& GetNorVec() const { return normal; }
    /// These store the value only; nothing is recomputed.
    void SetCenterPos(const TPMVec3D& p) { center = p; }
    void SetnVec(const TPMVec3D& n) { normal = n; }
    void SetCCWDir(bool b) { ccw = b; }
    void SetDir(bool b) { ccw = b; }

    /// Arc between two points; coinciding points make a full circle.
    void SetArc(const TPMVec3D& start, const TPMVec3D& end);
    /// Arc between two angles (radians). In the XY plane the angles run from +x, counter-clockwise
    /// unless clockwise is true; otherwise from the X axis of the normal's frame in the circle's
    /// own direction.
    void SetArc(double a0, double a1, bool clockwise);
    /// The same with an explicit local X axis; false and unchanged when xDir is not perpendicular
    /// to the normal.
    [[nodiscard]] bool SetArc(double a0, double a1, const TPMVec3D& xDir);
    bool IsClose() const;
    double GetArcLength() const { return sweep * radius; }

    bool IsOnCirclePlane(const TPMVec3D& p) const;
    /// Inside / outside / on the circle in its plane; tol compares squared lengths.
    bool IsInCircle(const TPMVec3D& p) const;
    bool IsOutCircle(const TPMVec3D& p) const;
    bool IsOnCircle(const TPMVec3D& p, double tol) const;
    /// The same in plan, without the plane test.
    bool IsInCircle2D(const TPMVec3D& p) const;
    bool IsOutCircle2D(const TPMVec3D& p) const;
    bool IsOnCircle2D(const TPMVec3D& p, double tol) const;

    /// Polyline within the chord tolerance tol (0 < tol < 2 radius). A tolerance that gives no
    /// usable angle step yields just the start and end points.
    void GetPolyLine(double tol, TPMPntsLine& line) const;
    /// Polyline with a fixed angle step (radians, > 0).
    void GetPolyLineByAngle(double step, TPMPntsLine& line) const;

private:
    TPMVec3D GetCirclePoint(double a) const;
    TPMVec3D GetCircle2DPoint(double a, bool clockwise) const;
    void SettingArcInfo();
    void setClosedByAngles(double a0, double a1);
    void polyLineByStep(double step, TPMPntsLine& line) const;
};
