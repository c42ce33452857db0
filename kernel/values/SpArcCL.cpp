// Arcs of cutter-location data.
#include "kernel/values/SpArcCL.h"

#include "kernel/numeric/PmNumTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/// Squared height (mm^2) of an arc's centre over its chord's midpoint below which the centre
/// is that midpoint: the square of the point tolerance.
constexpr double kCentreHeightTolerance = 1e-12;

// The two in-plane coordinates (u, v) of a principal plane: 0 (x, y), 1 (z, x), 2 (y, z).
void planeAxes(int plane, int& u, int& v)
{
    u = plane == 1 ? 2 : (plane == 2 ? 1 : 0);
    v = plane == 1 ? 0 : (plane == 2 ? 2 : 1);
}

// Quadrant of (u, v) about (cu, cv): a point on +u counts as 4, on +v as 2, on -u and -v as 3.
int quadrant(double u, double v, double cu, double cv)
{
    if (v > cv)
        return u > cu ? 1 : 2;
    return u > cu ? 4 : 3;
}

} // namespace

int ca_arc__principal_plane(int* direction, int* plane, float* normal)
{
    if (*plane != 3)
        return 1;
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    int dominant = 2; // the z component
    if (ax > ay && ax > az) {
        *plane = 2;
        dominant = 0;
    } else if (ay > ax && ay > az) {
        *plane = 1;
        dominant = 1;
    } else {
        *plane = 0;
    }
    if (normal[dominant] < 0.0f) {
        *direction = 1 - *direction;
        for (int i = 0; i < 3; ++i)
            normal[i] = -normal[i];
    }
    return 1;
}

double ca_arc__distance(const float* a, const float* b)
{
    const double dx = static_cast<double>(a[0]) - b[0];
    const double dy = static_cast<double>(a[1]) - b[1];
    const double dz = static_cast<double>(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double ca_arc__polar_angle(double y, double x)
{
    if (std::fabs(y) < kPmPointTol && std::fabs(x) < kPmPointTol)
        y = 1.0;
    return std::atan2(y, x);
}

int ca_arc__box_2d(double su, double sv, double eu, double ev, double cu, double cv, double* min, double* max)
{
    const double radius = std::hypot(su - cu, sv - cv);
    auto fullCircle = [&]() {
        min[0] = cu - radius, min[1] = cv - radius;
        max[0] = cu + radius, max[1] = cv + radius;
    };
    if (std::fabs(su - eu) + std::fabs(sv - ev) < kPmPointTol) {
        fullCircle();
        return 1;
    }
    min[0] = std::min(su, eu), min[1] = std::min(sv, ev);
    max[0] = std::max(su, eu), max[1] = std::max(sv, ev);
    const int h = quadrant(su, sv, cu, cv);
    const int i = quadrant(eu, ev, cu, cv);
    if (h != i) {
        const int j = i < h ? i + 4 : i;
        if ((h < 2 && 2 <= j) || (h < 6 && 6 <= j))
            max[1] = cv + radius;
        if ((h < 3 && 3 <= j) || (h < 7 && 7 <= j))
            min[0] = cu - radius;
        if (h < 4 && 4 <= j)
            min[1] = cv - radius;
        if (j > 4)
            max[0] = cu + radius;
    } else {
        // Both ends in one quadrant: the arc runs nearly all the way round when the end lies
        // clockwise of the start. Next to the u axis the two ends can share their u to the last
        // bit, so the turn from start to end decides, and u only where the ends are in line.
        const double turn = (su - cu) * (ev - cv) - (sv - cv) * (eu - cu);
        const bool back =
            turn != 0.0 ? turn < 0.0 : (((h == 1 || h == 2) && su < eu) || ((h == 3 || h == 4) && eu < su));
        if (back)
            fullCircle();
    }
    return 1;
}

int CaArc::getBox(const double* start, int direction, int plane, const float* end, const float* centre, double* boxMin,
                  double* boxMax)
{
    if (plane < 0 || plane > 2) {
        std::printf("CaArc::getBox iplane=%d\n", plane);
        return 1;
    }
    double from[3] = {start[0], start[1], start[2]};
    double to[3] = {end[0], end[1], end[2]};
    if (direction == 0)
        std::swap(from, to);
    int u = 0, v = 1;
    planeAxes(plane, u, v);
    double lo[2], hi[2];
    ca_arc__box_2d(from[u], from[v], to[u], to[v], centre[u], centre[v], lo, hi);
    boxMin[u] = std::min(boxMin[u], lo[0]);
    boxMin[v] = std::min(boxMin[v], lo[1]);
    boxMax[u] = std::max(boxMax[u], hi[0]);
    boxMax[v] = std::max(boxMax[v], hi[1]);
    return 1;
}

SpArcCL::SpArcCL(const SpCoord3& start, std::int32_t* record)
{
    // The cells hold raw 32-bit patterns: the floats are copied out, never read through an
    // aliasing pointer.
    int direction = record[kDirectionCell];
    int plane = record[kPlaneCell];
    float data[9];
    std::memcpy(data, record + kEndCell, sizeof data);
    ca_arc__principal_plane(&direction, &plane, data + 6);
    record[kDirectionCell] = direction;
    record[kPlaneCell] = plane;
    std::memcpy(record + kNormalCell, data + 6, 3 * sizeof(float));
    initData(start, direction, plane, data);
}

SpArcCL::SpArcCL(const SpCoord3& start, int direction, int plane, float* data)
{
    ca_arc__principal_plane(&direction, &plane, data + 6);
    initData(start, direction, plane, data);
}

int SpArcCL::initData(const SpCoord3& start, int direction, int plane, const float* data)
{
    o.set(data[3], data[4], data[5]);
    planeCode = static_cast<std::int8_t>(plane);
    sense = static_cast<std::int8_t>(direction);
    n.set(data[6], data[7], data[8]);
    if (n.xcd() + n.ycd() + n.zcd() < 0.0) {
        n.directionInvert();
        sense = static_cast<std::int8_t>(1 - sense);
    }
    n.unit();
    const SpCoord3 end(data[0], data[1], data[2]);
    r = start.distance(o);
    if (std::fabs(r - end.distance(o)) > kPmPointTol)
        correctOrigin(start, end, o, n, r);
    const SpCoord3 vs = start - o, ve = end - o;
    switch (plane) {
    case 0:
        s = ca_arc__polar_angle(vs.ycd(), vs.xcd());
        e = ca_arc__polar_angle(ve.ycd(), ve.xcd());
        break;
    case 1:
        s = ca_arc__polar_angle(vs.xcd(), vs.zcd());
        e = ca_arc__polar_angle(ve.xcd(), ve.zcd());
        break;
    case 2:
        s = ca_arc__polar_angle(vs.zcd(), vs.ycd());
        e = ca_arc__polar_angle(ve.zcd(), ve.ycd());
        break;
    default:
        s = 0.0;
        e = 0.0;
        break;
    }
    full = end.distance(start) < kPmPointTol ? 1 : 0;
    valid = 1;
    return 1;
}

void SpArcCL::angleP(double a, SpCoord3& p) const
{
    const double c = r * std::cos(a), sn = r * std::sin(a);
    if (planeCode == 1) {
        p.set(o.xcd() + sn, o.ycd(), o.zcd() + c);
    } else if (planeCode == 2) {
        p.set(o.xcd(), o.ycd() + c, o.zcd() + sn);
    } else {
        p.set(o.xcd() + c, o.ycd() + sn, o.zcd());
    }
}

SpCoord3 SpArcCL::startP() const
{
    SpCoord3 p;
    angleP(s.radian(), p);
    return p;
}

SpCoord3 SpArcCL::endP() const
{
    SpCoord3 p;
    angleP(e.radian(), p);
    return p;
}

double SpArcCL::angle() const
{
    if (full != 0)
        return SpAngle::kTwoPi;
    double d = e.radian() - s.radian();
    if (std::fabs(d * r) < kPmPointTol)
        return SpAngle::kTwoPi;
    if (sense == 0)
        d = -d;
    return d < 0.0 ? d + SpAngle::kTwoPi : d;
}

double SpArcCL::length() const
{
    return angle() * r;
}

void SpArcCL::reverseDirection()
{
    n.directionInvert();
    std::swap(s, e);
    sense = static_cast<std::int8_t>(1 - sense);
}

int SpArcCL::correctOrigin(const SpCoord3& start, const SpCoord3& end, SpCoord3& origin, const SpCoord3& normal,
                           double r)
{
    SpCoord3 d = end - start;
    const SpCoord3 m = start + d * 0.5;
    const double chord = d.length();
    d.unit();
    const SpCoord3 side = SpCoord3::vectorProduct(d, normal);
    const double h2 = r * r - chord * chord / 4.0;
    if (h2 < kCentreHeightTolerance) {
        origin = m;
        return 0;
    }
    const double h = std::sqrt(h2);
    const SpCoord3 c1 = m + side * h, c2 = m - side * h;
    origin = c2.distance(origin) > c1.distance(origin) ? c1 : c2;
    return 1;
}
