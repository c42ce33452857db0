// An axis-aligned box: minimum and maximum corner. A default box is the point box at the
// origin, not an empty box; code that accumulates bounds starts from its first point.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"

class SpLine3;
class SpMat44;

class KQ_EXPORT SpBox {
public:
    SpBox() = default;
    SpBox(const SpBox&) = default;
    /// Corners ordered componentwise from the two points.
    SpBox(const SpCoord3& a, const SpCoord3& b);
    SpBox& operator=(const SpBox&) = default;

    SpCoord3& minCoord() { return lo; }
    SpCoord3& maxCoord() { return hi; }
    /// The six doubles min x, y, z, max x, y, z.
    operator double*() { return &lo.px; }
    operator const double*() const { return &lo.px; }
    double xmin() const { return lo.px; }
    double ymin() const { return lo.py; }
    double zmin() const { return lo.pz; }
    double xmax() const { return hi.px; }
    double ymax() const { return hi.py; }
    double zmax() const { return hi.pz; }

    /// Copies the corners without ordering them.
    void initialize(const double* min, const double* max);
    int operator==(const SpBox& b) const;
    int equ(const SpBox& b, double tol) const;
    void print() const;
    /// Grows this box to hold b.
    void marge(const SpBox& b);
    /// Grows this box to hold the point.
    void marge(const SpCoord3& p);
    void checkPoint(const double* p);
    /// The overlap of the two boxes (inverted when they are disjoint).
    void getBoundCross(const SpBox& b);
    /// The box of the eight corners transformed as points.
    void affineConvert(const SpMat44* m);
    /// The edges of the box in a fixed order, those no longer than 1e-6 skipped, written from
    /// index 0 into lines resized to 12: 0, or -1 when none was written (a point box).
    int createLines(TpArray<SpLine3>& lines) const;
    /// Corners bottom face counter-clockwise seen from +z, then the top face.
    void get8PointsOfBox(SpCoord3* out) const;
    /// 24 doubles; corner i takes the max x, y, z where bit 0, 1, 2 of i is set.
    void get8Points(double* out) const;
    void center(SpCoord3& c) const;
    void size(SpCoord3& s) const;
    /// Scales the box by f about its centre.
    void scale(double f);
    /// 1 when p lies strictly outside on some axis (a point on a face is inside).
    int isOut(const SpCoord3& p) const;
    int isIn(const SpCoord3& p) const;
    /// `isOut` against the box widened by m.
    int isOut2(const SpCoord3& p, double m) const;
    /// 0 when b lies wholly beyond a face, else 1 (touching boxes cross).
    int isBoundCross(const SpBox& b) const;
    /// `isBoundCross` with this box widened by m.
    int isBoundInCross(const SpBox& b, double m) const;
    /// 1 when b lies inside with tolerance 1e-6 on the faces.
    int isBoundIn(const SpBox& b) const;
    /// 1 when b lies strictly inside.
    int isBoundInclude(const SpBox& b) const;
    /// 1 with entry and exit parameters when p + t dir meets the box widened by m, else 0.
    int isBoundCheckAtViewPoint(const double* p, const double* dir, double m, double* tIn, double* tOut) const;

    SpCoord3 lo;
    SpCoord3 hi;
};
