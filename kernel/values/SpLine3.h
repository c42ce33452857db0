// A straight segment in space, from its start point to its end point.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class SpBox;
class SpMat44;

class KQ_EXPORT SpLine3 {
public:
    SpLine3() = default;
    SpLine3(const SpCoord3& start, const SpCoord3& end) : s(start), e(end) { }
    SpLine3(const SpLine3&) = default;
    SpLine3& operator=(const SpLine3&) = default;

    SpCoord3& start() { return s; }
    const SpCoord3& cstart() const { return s; }
    SpCoord3& end() { return e; }
    const SpCoord3& cend() const { return e; }

    /// 1 when both ends are equal by `SpCoord3::operator==`.
    int operator==(const SpLine3& o) const;
    /// -1 when start equals end within 1e-6; else -2 when a coordinate lies outside
    /// [-1e6, 1e6]; else 0.
    int checkLine() const;
    void print() const;
    /// box = the box of start and end; returns 0.
    int boundingBox(SpBox& box) const;
    /// Both ends transformed as points.
    void affineConvert(const SpMat44* m);
    double length() const;
    /// Parameter of the foot of p on the infinite line (0 at start, 1 at end); status 0.
    double parameter(const SpCoord3& p, int& status) const;
    /// mode 0: end = start + len along the segment (both = 1 also start = start - that);
    /// mode 1: start = end + len along the old start-to-end direction; other modes: nothing.
    void expandLine(double len, int mode, int both);
    /// p = start + t (end - start), not clamped.
    void getPointByParam(double t, SpCoord3& p) const;
    /// The point at arc length d from the start (fromStart != 0) or from the end; the start (or
    /// the end) itself on a line of length zero.
    void getPointByDistance(double d, SpCoord3& p, int fromStart) const;
    /// 1 when the end is nearer to p than the start by at least 1e-6.
    int isNearEndPoint(const SpCoord3& p) const;
    void reverseDirection();
    /// 1 when t lies in [0, 1] with tolerance 1e-6 at both ends.
    int isInLine(double t) const;
    /// v = unit(end - start), or unit(start - end) when invert is not 0.
    void tangentVector(double t, SpCoord3& v, int invert) const;
    /// inward = 1: unit(end - start), otherwise unit(start - end); returns 1.
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    /// inward = 1: unit(start - end), otherwise unit(end - start); returns 1.
    int directionVectorOfEnd(SpCoord3& v, int inward) const;

    SpCoord3 s;
    SpCoord3 e;
};

extern template class TpArray<SpLine3>;
