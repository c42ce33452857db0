// The arc element of cutter-location data: an arc in one of the principal planes from the
// previous path point to an end point about a centre, with its sense, and the routines the
// boundary of CL data uses. Angles are measured in the principal plane's two coordinates.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>

class KQ_EXPORT SpArcCL {
public:
    /// Cells of a CL arc record (32-bit each): direction, plane (int32), then end point,
    /// centre and normal (float32, three each). Cell 0 belongs to the record's header.
    static constexpr int kDirectionCell = 1;
    static constexpr int kPlaneCell = 2;
    static constexpr int kEndCell = 3;
    static constexpr int kNormalCell = 9;
    static constexpr int kRecordCells = 12;

    SpArcCL() = default;
    /// From a record of `kRecordCells` cells; a general plane (3) in the record is resolved in
    /// place, with the sense and the normal written back.
    SpArcCL(const SpCoord3& start, std::int32_t* record);
    /// The same with the values passed apart; data holds end point, centre and normal (nine
    /// floats), the normal resolved in place.
    SpArcCL(const SpCoord3& start, int direction, int plane, float* data);
    SpArcCL(const SpArcCL&) = default;
    SpArcCL& operator=(const SpArcCL&) = default;

    SpCoord3& origin() { return o; }
    double& radius() { return r; }
    SpCoord3& normal() { return n; }
    SpAngle& angleS() { return s; }
    SpAngle& angleE() { return e; }
    int plane() const { return planeCode; }
    int direction() const { return sense; }
    int isFull() const { return full; }

    /// Fills the arc from the start point and the nine floats; returns 1.
    int initData(const SpCoord3& start, int direction, int plane, const float* data);
    /// The point at angle a in the principal plane.
    void angleP(double a, SpCoord3& p) const;
    SpCoord3 startP() const;
    SpCoord3 endP() const;
    /// Swept angle in the arc's sense; 2pi for a full circle.
    double angle() const;
    double length() const;
    /// The same arc run the other way.
    void reverseDirection();
    /// Moves origin onto the bisector of start and end at distance r from both (the nearer
    /// of the two candidates to the old origin): 1, or 0 with origin at the chord's middle when
    /// the chord is longer than 2r.
    static int correctOrigin(const SpCoord3& start, const SpCoord3& end, SpCoord3& origin, const SpCoord3& normal,
                             double r);

private:
    SpCoord3 o;
    double r = 0.0;
    SpCoord3 n;
    SpAngle s;
    SpAngle e;
    std::int8_t sense = 1;
    std::int8_t planeCode = 0;
    std::int8_t full = 0;
    std::int8_t valid = 0;
};

/// Resolves plane 3 into 0 (XY), 1 (ZX) or 2 (YZ) by the dominant normal component (ties to
/// 0); a negative dominant component toggles the direction and negates the normal. Other
/// planes are left alone. Returns 1.
KQ_EXPORT int ca_arc__principal_plane(int* direction, int* plane, float* normal);
/// Box (two doubles each) of the counter-clockwise arc from s to e about c in a plane.
KQ_EXPORT int ca_arc__box_2d(double su, double sv, double eu, double ev, double cu, double cv, double* min,
                             double* max);
/// Distance between two points of three floats.
KQ_EXPORT double ca_arc__distance(const float* a, const float* b);
/// atan2(y, x), with y taken as 1 when both are below 1e-6.
KQ_EXPORT double ca_arc__polar_angle(double y, double x);

struct KQ_EXPORT CaArc {
    /// Widens the box (min and max, three doubles each) by the arc on its principal plane's
    /// two axes; another plane code is reported on standard output. Returns 1.
    static int getBox(const double* start, int direction, int plane, const float* end, const float* centre,
                      double* boxMin, double* boxMax);
};
