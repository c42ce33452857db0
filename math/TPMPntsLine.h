// The library's polyline: an ordered list of points. Circle approximations, region outlines and
// every cutter-location element are built, trimmed and measured with it.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

#include <vector>

class TPMBasePlane;
class TPMDblArray;
class TPMPntsLineGroup;
class TPMTrsf;

/// Points in 4-axis form hold x along the rotary axis, y the radius and z the angle in radians.
/// Indices are not checked: callers pass valid ones (0..n-1).
class TPMPntsLine {
public:
    /// Empty, with room for 10 points.
    TPMPntsLine();
    /// The segment a-b.
    TPMPntsLine(const TPMVec3D& a, const TPMVec3D& b);
    TPMPntsLine(const TPMPntsLine&) = default;
    TPMPntsLine(TPMPntsLine&&) noexcept = default;
    TPMPntsLine& operator=(const TPMPntsLine&) = default;
    TPMPntsLine& operator=(TPMPntsLine&&) noexcept = default;
    virtual ~TPMPntsLine() = default;

    // Access and size.
    TPMVec3D& GetPoint(int i) { return points[static_cast<std::size_t>(i)]; }
    const TPMVec3D& GetPoint(int i) const { return points[static_cast<std::size_t>(i)]; }
    TPMVec3D& operator[](int i) { return GetPoint(i); }
    const TPMVec3D& operator[](int i) const { return GetPoint(i); }
    /// Copies of the first / last point (n >= 1 required).
    TPMVec3D GetFirst() const { return points.front(); }
    TPMVec3D GetLast() const { return points.back(); }
    int GetPointNumber() const { return static_cast<int>(points.size()); }
    int GetSize() const { return GetPointNumber(); }
    bool IsEmpty() const { return points.empty(); }
    int GetCapcity() const { return static_cast<int>(points.capacity()); }
    void Reserve(int n);
    /// Truncates, or appends zero points up to n.
    void ReSize(int n);

    // Building and editing.
    void AddPoint(const TPMVec3D& p) { points.push_back(p); }
    void AddPoint(double x, double y, double z) { points.emplace_back(x, y, z); }
    void AddPoint(const double p[3]) { points.emplace_back(p); }
    void AddPntsLine(const TPMPntsLine& line);
    /// Appends points from..to of line, both included.
    void AddPntsLine(const TPMPntsLine& line, int from, int to);
    void Copy(const TPMPntsLine& line);
    /// Replaces the points by points from..to of line, both included.
    void Copy(const TPMPntsLine& line, int from, int to);
    /// Replaces the points by those of line with z set to 0.
    void Copy2D(const TPMPntsLine& line);
    /// Inserts p at position i + 1 when i < n, else appends.
    void InsertAfter(int i, const TPMVec3D& p);
    /// Inserts p at position i when i > 0, else in front of all points.
    void InsertBefore(int i, const TPMVec3D& p);
    void InsertFirst(const TPMVec3D& p) { InsertBefore(0, p); }
    void Erase(int i);
    /// Removes points from..to-1.
    void Erase(int from, int to);
    /// Removes the last point; nothing on an empty polyline.
    void EraseLast();
    void Clear() { points.clear(); }
    /// Appends a copy of the first point.
    void Close();
    void Reverse();
    /// Adds v to every point.
    void Move(const TPMVec3D& v);
    /// Adds d to coordinate axis (0..2) of every point.
    void MoveOneCoord(double d, int axis);
    void Transform(const TPMTrsf& trsf);
    /// Fills out with the transformed points; this polyline is unchanged.
    void Transform(const TPMTrsf& trsf, TPMPntsLine& out) const;

    // Measures and tests.
    /// Sum of the segment lengths; 0 for fewer than two points.
    double GetLength() const;
    /// The same after converting every point from 4-axis form.
    double GetLength4AxisMode() const;
    double GetDist2BetIndex(int i, int j) const;
    /// Point 1 minus point 0; the zero vector for fewer than two points.
    TPMVec3D GetFirstVec() const;
    /// Smallest / largest coordinate of an axis; an empty polyline gives -9.999e9 / +9.999e9.
    double GetMin(int axis) const;
    double GetMax(int axis) const;
    void GetMinMax(int axis, double& min, double& max) const;
    /// Box of all points, not marked empty (n >= 1 required).
    TPMBox3D GetMinMax() const;
    /// First and last point differ by less than tol in each coordinate.
    bool IsClose(double tol) const;
    /// Some pair of consecutive points differs by less than tol in each coordinate.
    bool IsMultiple(double tol) const;
    /// Some point differs from p by less than tol in each coordinate.
    bool IsHavingPoint(const TPMVec3D& p, double tol) const;
    /// True with axis 0 when all x are equal (1e-7), else with axis 1 when all y are; false
    /// otherwise. Fewer than two points: axis 0, true.
    bool CheckXYConst(int& axis) const;
    /// Point at a fractional index (0 <= t <= n-1); within 1e-5 of an integer, that point.
    TPMVec3D GetIndexPoint(double t) const;
    /// The piece between two fractional indices, without repeated points.
    void GetInnerPolyLine(double t0, double t1, TPMPntsLine& out) const;
    /// Fractional indices where the polyline crosses or touches the plane; false when none.
    bool CutPlane(const TPMBasePlane& plane, TPMDblArray& params) const;
    bool CutPlane(const TPMBasePlane& plane, int from, int to, TPMDblArray& params) const;
    /// Winding test of p against this closed outline in plan: 0 outside, 1 inside, 2 on it.
    int CheckInOutByZView(const TPMVec3D& p) const;
    /// True for a closed outline running counter-clockwise in plan.
    bool IsCCW() const;
    /// True when a segment longer than minLength (after reducing by tol) is steeper than angle
    /// (radians) against the horizontal.
    bool JudgeWallElm(double angle, double minLength, double tol) const;

    // Reshaping: each replaces the points of this polyline.
    /// Inserts points so that no segment is longer than pitch; the input points all stay.
    void InsertConstPitch(double pitch);
    /// Chord reduction: drops points lying within tol of the line of the current run.
    void RureziionByTol(double tol);
    /// Reduction of 4-axis points: runs of points within the angle and radius tolerances of a
    /// reference shrink to their last point.
    void RureziionOn4Axis(double tolAngle, double tolRadius);
    /// count points at equal spacing along the polyline, first and last kept. Below 2 the
    /// polyline is left unchanged.
    void DistributePoints(int count);
    /// Shortens the polyline by length at the start (mode 0), end (1) or both (other); emptied
    /// when it is not longer than that.
    void EdgeTrimBy3DLength(double length, int mode);
    /// Trims steep plunging ends: see the working class for the rule.
    void EdgeTrimByZAngle(double angleDeg, double length, bool flatStart, int mode);

    // Splitting at a height; this polyline is unchanged.
    /// Pieces above z go to upper, below z to lower. Always true.
    bool DivideZ(double z, TPMPntsLineGroup& lower, TPMPntsLineGroup& upper) const;
    /// Keeps the pieces above z; true when there are any.
    bool TrimLowerZ(double z, TPMPntsLineGroup& out) const;
    /// Keeps the pieces below z; true when there are any.
    bool TrimUpperZ(double z, TPMPntsLineGroup& out) const;

protected:
    std::vector<TPMVec3D> points;
};
