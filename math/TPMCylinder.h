// A cylinder of radius r from S to E, closed by a flat disk at S and a half ball at E, with a
// plan-view model of its shadow: the height-map cutting code lowers a map under a tilted
// ball-ended cylinder through it.
#pragma once

#include "math/TPMBox2D.h"
#include "math/TPMCircle.h"
#include "math/TPMVec2D.h"
#include "math/TPMVec3D.h"

/// Tool or stock cylinder. A plain value type.
class TPMCylinder {
public:
    /// Zero ends and axis, empty plan box.
    TPMCylinder();
    /// Runs `SettingPram` only; call `Setting2DParam` for the plan-view model.
    TPMCylinder(const TPMVec3D& start, const TPMVec3D& end, double radius);
    TPMCylinder(const TPMCylinder&) = default;
    TPMCylinder& operator=(const TPMCylinder&) = default;
    ~TPMCylinder() = default;

    /// Sets radius, ends, axis E - S, lowest height and squared radius.
    void SettingPram(const TPMVec3D& start, const TPMVec3D& end, double radius);
    /// Builds the plan-view model (outline, its lines and box). False for a vertical axis, which
    /// has no plan length; nothing further is set then.
    bool Setting2DParam();

    const TPMVec3D& GetStartPos() const { return start_; }
    const TPMVec3D& GetEndPos() const { return end_; }
    const TPMVec3D& GetDir() const { return axis_; }
    double GetRadius() const { return radius_; }
    const TPMBox2D& GetBox2D() const { return planBox_; }
    /// Lowest height of the solid: min(S.z, E.z) - r.
    double GetMin() const { return minZ_; }
    double GetLength() const { return axis_.Length(); }
    /// Full circles about the axis at the two ends.
    TPMCircle GetStartCircle() const;
    TPMCircle GetEndCircle() const;

    /// Height of the solid's lower surface above the plan point (x, y); false where the point
    /// lies outside the solid's shadow.
    bool GetZByZView(double x, double y, double& z) const;
    /// The y extent of the plan outline at x; false when the outline does not span x.
    bool GetYRangeByZView(double x, double& y0, double& y1) const;
    /// Always the origin; the argument is not used.
    TPMVec3D GetBasePos(const TPMVec3D& p) const;

private:
    /// c of the plan line a*x + b*y + c = 0 through (x, y).
    static double SettingLineParamC(double a, double b, const TPMVec2D& p);

    double radius_ = 0.0;
    TPMVec3D start_;
    TPMVec3D end_;
    TPMVec3D axis_;
    TPMVec2D planDir_{0.0, 0.0};
    double minZ_ = 0.0;
    // Line 0 is the axis in plan, lines 1 to 4 the outline edges; each (a, b, c).
    TPMVec3D planLines_[5];
    // Edge end points ordered by x (left, right) and by y (low, high); entry 0 is S and E.
    TPMVec2D edgeLeft_[5];
    TPMVec2D edgeRight_[5];
    TPMVec2D edgeLow_[5];
    TPMVec2D edgeHigh_[5];
    TPMBox2D planBox_;
    double radius2_ = 0.0;
    double slope_ = 0.0;
    double startShift_ = 0.0;
    double planLength_ = 0.0;
    TPMVec3D upNormal_;
};
