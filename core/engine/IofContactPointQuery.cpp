// Contact height queries: the highest tool reference point over (x, y) touching a registered
// vertex, face or edge, for ball, flat, radius and tapered tools.
#include "core/engine/IofContactPoint.h"

#include "core/engine/IofVector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoContact = -1e9;

using iofcontact::kContactSlackMm;
using iofcontact::kEdgeEndMm;
using iofcontact::kFaceBoxGrowMm;
using iofcontact::kFloatRoundingPerMm;
using iofcontact::kKeyRoomMm;
using iofcontact::kLevelEdge;
using iofcontact::kLevelNormal;
using iofcontact::kRadiusBracketMm;
using iofcontact::kShortEdgeMm;
using iofcontact::kSkipRoomMm;
using iofcontact::kSkipRoomPerMm;
using iofcontact::kSteepNormal;
using iofcontact::kUnitNormal;
using iofcontact::kVertexBoxRoomMm;
using iofcontact::kVerticalEdge;

struct EdgeFrame {
    double ax, ay, az, bx, by, bz;
    double ex, ey; // horizontal unit direction A -> B
    double l;      // horizontal length
    double L3;     // 3D length
    double fx, fy; // foot of Q on the line
    double w;      // XY distance from Q to the line
    double t;      // parameter of the foot along e from A
};

bool makeFrame(const IofEdge* e, const double q[2], EdgeFrame& f)
{
    f.ax = e->vertex1->x;
    f.ay = e->vertex1->y;
    f.az = e->vertex1->z;
    f.bx = e->vertex2->x;
    f.by = e->vertex2->y;
    f.bz = e->vertex2->z;
    const double dx = f.bx - f.ax;
    const double dy = f.by - f.ay;
    const double dz = f.bz - f.az;
    f.l = std::sqrt(dx * dx + dy * dy);
    f.L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (f.l < kShortEdgeMm)
        return false;
    f.ex = dx / f.l;
    f.ey = dy / f.l;
    f.t = (q[0] - f.ax) * f.ex + (q[1] - f.ay) * f.ey;
    f.fx = f.ax + f.t * f.ex;
    f.fy = f.ay + f.t * f.ey;
    f.w = std::fabs((q[0] - f.ax) * f.ey - (q[1] - f.ay) * f.ex);
    return true;
}

/// Height of the edge line above the point at parameter s (along e from A).
inline double zLine(const EdgeFrame& f, double s)
{
    return f.az + (f.bz - f.az) * (s / f.l);
}

} // namespace

namespace {

/// mm. The room `reaches` gives the tool's reach at a height over an element's box: the boxes
/// are floats and the reach is a root, both rounded far below it. It only lets an element be
/// tried whose own test then decides; smaller, one touching at the rim could be left out.
constexpr double kReachBoxRoomMm = 0.0001;

/// Whether an element of the box (min x, min y, max x, max y, top) can hold the tool above
/// `best` at q: the test of CanReach, inlined into the query loop.
inline bool reaches(const IofContactPoint& t, float xmin, float ymin, float xmax, float ymax, float top,
                    const double q[2], double best)
{
    if (t.m_nToolKind == IofContactPoint::FLAT && !t.m_nTaper)
        return true;
    double b = top - best;
    if (t.m_nTaper)
        b += t.m_dRSinA;
    double c;
    if (b > 0) {
        if (!t.m_nTaper)
            return true;
        if (b > t.m_dConeHeight)
            return true;
        c = t.m_dTangentRad + b * (t.m_dReachRad - t.m_dTangentRad) / t.m_dConeHeight + kReachBoxRoomMm;
    } else {
        const double s = t.m_dCornerRad2 - b * b;
        if (s < 0)
            return false;
        c = t.m_dToolRadF + std::sqrt(s) + kReachBoxRoomMm;
    }
    return xmin <= q[0] + c && xmax >= q[0] - c && ymin <= q[1] + c && ymax >= q[1] - c;
}

/// GetVertexContactZ, inlined into the query loop. A block of dots (IofContactPointGrid) works
/// the corner's sums itself, from its copy of the vertex: a change here goes there too.
inline int vertexContact(const IofContactPoint& t, const IofVertex* v, const double q[2], double best, double& z)
{
    const double dx = q[0] - v->x;
    const double dy = q[1] - v->y;
    const double p2 = dx * dx + dy * dy;
    if (p2 > t.m_dReachRad * t.m_dReachRad)
        return 1;
    const double p = std::sqrt(p2);
    double h;
    if (p <= t.m_dToolRadF)
        h = v->z + t.m_dCornerRad;
    else if (p <= t.m_dTangentRad) {
        const double u = p - t.m_dToolRadF;
        h = v->z + std::sqrt(std::max(0.0, t.m_dCornerRad2 - u * u));
    } else
        h = v->z + t.m_dRSinA - (p - t.m_dTangentRad) * t.m_dConeHeight / t.m_dConeSpan;
    if (h <= best)
        return 1;
    z = h;
    return 0;
}

} // namespace

bool IofContactPoint::CanReach(const float box[6], const double q[2], double best) const
{
    return reaches(*this, box[0], box[1], box[3], box[4], box[5], q, best);
}

int IofContactPoint::GetVertexContactZ(const IofVertex* v, const double q[2], double best, double& z) const
{
    return vertexContact(*this, v, q, best, z);
}

int IofContactPoint::GetFaceContactZ(const IofFace* f, const double q[2], double best, double& z) const
{
    return FaceContact<true>(f, q, best, z);
}

int IofContactPoint::GetFaceContactZInside(const IofFace* f, const double q[2], double best, double& z) const
{
    return FaceContact<false>(f, q, best, z);
}

// A block of dots (IofContactPointGrid) works these sums without the taper and the inside test
// itself, from the terms MakeFaceGeometry keeps: a change here goes there too.
template <bool InsideTest>
int IofContactPoint::FaceContact(const IofFace* f, const double q[2], double best, double& z) const
{
    const double nx = f->plane[0];
    const double ny = f->plane[1];
    const double nz = f->plane[2];
    const double d = f->plane[3];
    if (nz <= kSteepNormal)
        return 1;
    double cp[3];
    double h;
    const double nxy = std::sqrt(nx * nx + ny * ny);
    if (nxy < kLevelNormal) {
        if (std::fabs(nz - 1.0) >= kUnitNormal) {
            m_log << "### IofContactPoint::GetFaceContactZ : status = -1";
            return -1;
        }
        // A level face: its plane's own height over Q (the float box would lose digits, and
        // a height taken elsewhere is off by the tilt times the distance). Any tilt left moves
        // the contact by less than the flat radius times 1e-10.
        const double fz = -(d + nx * q[0] + ny * q[1]) / nz;
        cp[0] = q[0];
        cp[1] = q[1];
        cp[2] = fz;
        h = fz + m_dToolRadF * nxy / nz + m_dCornerRad;
    } else {
        // Nearly level faces take this path too: their contact is exact only at the rim
        // point the tool rests on, however small the tilt.
        const double u[2] = {nx / nxy, ny / nxy};
        const double m = m_dCornerRad + f->box[5];
        if (m_nTaper && m_dSinA > nz) {
            const double tx = q[0] - m_dReachRad * u[0];
            const double ty = q[1] - m_dReachRad * u[1];
            if (nx * tx + ny * ty + nz * m + d < -kContactSlackMm)
                return 1;
            const double pz = -(nx * tx + ny * ty + d) / nz;
            if (pz > m)
                return 1;
            cp[0] = tx;
            cp[1] = ty;
            cp[2] = pz;
            h = pz - m_dConeDrop;
        } else {
            const double tx = q[0] - m_dToolRadF * u[0];
            const double ty = q[1] - m_dToolRadF * u[1];
            const double w = nx * tx + ny * ty + nz * m + d;
            if (w < m_dCornerRad - kContactSlackMm)
                return 1;
            h = m - (w - m_dCornerRad) / nz;
            if (h > m)
                return 1;
            cp[0] = tx - m_dCornerRad * nx;
            cp[1] = ty - m_dCornerRad * ny;
            cp[2] = h - m_dCornerRad * nz;
        }
    }
    if (h <= best)
        return 1;
    if (!InsideTest) {
        // The caller knows the contact point to lie inside the face, so inside its box.
        z = h;
        return 0;
    }
    constexpr double g = kFaceBoxGrowMm;
    if (cp[0] < f->box[0] - g || cp[0] > f->box[3] + g || cp[1] < f->box[1] - g || cp[1] > f->box[4] + g ||
        cp[2] < f->box[2] - g || cp[2] > f->box[5] + g)
        return 1;
    int k = 2;
    if (std::fabs(nx) > std::fabs(ny) && std::fabs(nx) > std::fabs(nz))
        k = 0;
    else if (std::fabs(ny) > std::fabs(nz))
        k = 1;
    double e[3][3];
    for (int i = 0; i < 3; ++i) {
        e[i][0] = f->vertex[i]->x - cp[0];
        e[i][1] = f->vertex[i]->y - cp[1];
        e[i][2] = f->vertex[i]->z - cp[2];
        IofUnitize3d(e[i]);
    }
    const int k1 = (k + 1) % 3;
    const int k2 = (k + 2) % 3;
    for (int i = 0; i < 3; ++i) {
        const double* a = e[i];
        const double* b = e[(i + 1) % 3];
        const double c = a[k1] * b[k2] - a[k2] * b[k1];
        if (c * f->plane[k] < -kInsideSlack)
            return 1;
    }
    z = h;
    return 0;
}

int IofContactPoint::GetBallEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    EdgeFrame f;
    if (!makeFrame(e, q, f))
        return 1;
    const double r = m_dCornerRad;
    // Up to the full radius: a ball grazing a steep edge with its equator rests on it there,
    // and nothing else may hold it nearly as high.
    if (f.w > r)
        return 1;
    const double S = std::sqrt(std::max(0.0, m_dCornerRad2 - f.w * f.w));
    const double c = f.l / f.L3;
    if (c <= kVerticalEdge)
        return 1;
    double h;
    if (c > 0.9999999999) {
        if (f.fx < std::min(f.ax, f.bx) - kEdgeEndMm || f.fx > std::max(f.ax, f.bx) + kEdgeEndMm ||
            f.fy < std::min(f.ay, f.by) - kEdgeEndMm || f.fy > std::max(f.ay, f.by) + kEdgeEndMm)
            return 1;
        // The side's mid-height stands for the whole side, but never below its contact
        // with the line over the foot: half the side's rise would gouge.
        h = std::max((f.az + f.bz) / 2 + S, zLine(f, f.t) + S / c);
    } else {
        // N: the upward unit normal of the edge line in its vertical plane.
        const double sz = (f.bz - f.az) / f.L3;
        const double N[3] = {-sz * f.ex, -sz * f.ey, c};
        const double zf = zLine(f, f.t);
        h = zf + S / c;
        const double E = e->box[5] + r;
        // v = N . ((F, E) - A)
        const double v = N[0] * f.t * f.ex + N[1] * f.t * f.ey + N[2] * (E - f.az);
        if (v < S - kContactSlackMm || h > E)
            return 1;
        const double cz = h - S * N[2];
        if (cz < std::min(f.az, f.bz) - kEdgeEndMm || cz > std::max(f.az, f.bz) + kEdgeEndMm)
            return 1;
    }
    if (h <= best)
        return 1;
    z = h;
    return 0;
}

int IofContactPoint::GetLevelEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    EdgeFrame f;
    if (!makeFrame(e, q, f))
        return 1;
    // The mid-height stands for the whole edge, but never below the highest point of the
    // edge under the flat bottom: half the edge's rise would gouge.
    const double s = std::sqrt(std::max(0.0, m_dToolRadF * m_dToolRadF - f.w * f.w));
    const double lo = std::max(0.0, f.t - s);
    const double hi = std::min(f.l, f.t + s);
    const double under = lo <= hi ? std::max(zLine(f, lo), zLine(f, hi)) : zLine(f, std::clamp(f.t, 0.0, f.l));
    const double h = std::max((f.az + f.bz) / 2, under) + m_dCornerRad;
    if (h <= best)
        return 1;
    // Beyond the ends the flat bottom must cover one of them.
    if (f.t < -kEdgeEndMm || f.t > f.l + kEdgeEndMm) {
        const double lim = m_dToolRadF - kContactSlackMm;
        if (!(std::hypot(q[0] - f.ax, q[1] - f.ay) <= lim || std::hypot(q[0] - f.bx, q[1] - f.by) <= lim))
            return 1;
    }
    z = h;
    return 0;
}

// A block of dots (IofContactPointGrid) works the sums of a flat end's edge, sloping or level,
// itself, from its item: a change here or in GetLevelEdgeContactZ goes there too.
int IofContactPoint::GetFlatEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    EdgeFrame f;
    if (!makeFrame(e, q, f))
        return 1;
    if (f.w > m_dToolRad2)
        return 1;
    if (std::fabs(f.bz - f.az) / f.L3 < kLevelEdge)
        return GetLevelEdgeContactZ(e, q, best, z);
    // Parameters measured from A along e; Hi is the higher end.
    const bool aHigh = f.az >= f.bz;
    const double s = std::sqrt(std::max(0.0, m_dToolRad2 * m_dToolRad2 - f.w * f.w));
    // Rim crossing on the higher side: towards Hi from F.
    const double sp = aHigh ? f.t - s : f.t + s;
    if (aHigh ? sp < -kEdgeEndMm : sp > f.l + kEdgeEndMm)
        return 1;
    const double h = zLine(f, sp);
    if (h < std::min(f.az, f.bz) || h <= best)
        return 1;
    z = h;
    return 0;
}

int IofContactPoint::GetRadiusEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    EdgeFrame f;
    if (!makeFrame(e, q, f))
        return 1;
    const double Rt = m_dToolRad2;
    const double Rb = m_dToolRadF;
    const double r = m_dCornerRad;
    // The corner's upward part, as a part of r, below which the tangents at a bracket's end
    // stand too steep to bound the contact between; the normal's lean on the edge below which
    // it stands square to it.
    constexpr double kSteepCorner = 1e-3;
    constexpr double kSquareLean = 1e-13;
    // The lean (a dot product of unit vectors, the cosine of the angle between the normal and
    // the edge) within which the normal stands nearly square: an end there answers by itself,
    // and a bracket with such a point is looked at once more in its middle. The corner
    // centre's height there differs from the square point's by about r lean^2 / 2 (some 1e-6
    // mm for a 5 mm corner), far under a path's bound, and the lean's rounding far under it.
    constexpr double kNearSquareLean = 0.001;
    if (f.w > Rt)
        return 1;
    const bool level = std::fabs(f.bz - f.az) / f.L3 < kLevelEdge;
    if (level && f.w < Rb)
        return GetLevelEdgeContactZ(e, q, best, z);
    // Work along the edge from Hi to Lo: parameter u from Hi, direction d.
    const bool aHigh = f.az >= f.bz;
    const double hx = aHigh ? f.ax : f.bx;
    const double hy = aHigh ? f.ay : f.by;
    const double hz = aHigh ? f.az : f.bz;
    const double lz = aHigh ? f.bz : f.az;
    const double dx = aHigh ? f.ex : -f.ex;
    const double dy = aHigh ? f.ey : -f.ey;
    const double D3[3] = {dx * f.l / f.L3, dy * f.l / f.L3, (lz - hz) / f.L3};
    const double uf = (f.fx - hx) * dx + (f.fy - hy) * dy;
    double u1 = uf - std::sqrt(std::max(0.0, Rt * Rt - f.w * f.w));
    double u2 = f.w < Rb - kContactSlackMm ? uf - std::sqrt(Rb * Rb - f.w * f.w) : uf;
    const double slope = (lz - hz) / f.l;

    // Side 1 (the corner's normal leans towards Lo), side 2 (towards Hi), 0 square to the
    // edge, -1 outside the corner ring; `out` the height of the corner centre resting on the
    // edge at u, `lean` the normal's dot product with the edge's direction, `near` when it
    // stands within 0.001 of square to the edge.
    double lean = 0.0;
    double rise = 0.0; // the corner centre's height above the edge at u
    auto evaluate = [&](double u, double& out, bool& near) -> int {
        const double px = hx + u * dx;
        const double py = hy + u * dy;
        const double qx = q[0] - px;
        const double qy = q[1] - py;
        const double p = std::sqrt(qx * qx + qy * qy);
        if (p < Rb - kContactSlackMm || p > Rt + kContactSlackMm)
            return -1;
        const double t = std::clamp(p - Rb, 0.0, r);
        const double vz = std::sqrt(std::max(0.0, m_dCornerRad2 - t * t));
        double nx = 0.0;
        double ny = 0.0;
        if (p > 0.0) {
            nx = t * qx / p;
            ny = t * qy / p;
        }
        const double dot = (nx * D3[0] + ny * D3[1] + vz * D3[2]) / r;
        lean = dot;
        rise = vz;
        out = hz + slope * u + vz;
        near = std::fabs(dot) < kNearSquareLean;
        return dot > 0 ? 1 : (dot < 0 ? 2 : 0); // EXACT: square to the edge
    };

    double h = 0.0;
    bool near = false;
    int s;
    // An end where the normal already leans outwards holds the highest contact of the part in
    // reach; one that stands nearly square to the edge answers there.
    if (u1 < -kEdgeEndMm) {
        if (u2 < -kEdgeEndMm)
            return 1;
        u1 = 0.0;
        s = evaluate(u1, h, near);
        if (s == -1 || (s != 1 && !near))
            return 1;
        if (s != 1) {
            z = h;
            return 0;
        }
    }
    if (u2 > f.l + kEdgeEndMm)
        u2 = f.l;
    s = evaluate(u2, h, near);
    if (s == -1 || (s != 2 && !near))
        return 1;
    if (s != 2) {
        z = h;
        return 0;
    }
    double f2 = lean;
    double h2 = h, v2 = rise, d2 = lean;
    // The first end too: where its normal does not lean towards Lo, the contact is there.
    s = evaluate(u1, h, near);
    if (s == -1)
        return 1;
    if (s != 1) {
        z = h;
        return 0;
    }
    double f1 = lean;
    // Along the bracket the contact height is concave in u (the corner's height over its flat
    // bottom falls concavely with the distance from the axis, which is convex in u), so below
    // the tangents at the bracket's ends, whose slopes are the normal's lean over its upward
    // part: where their crossing cannot rise above `best`, no contact in the bracket can.
    double h1 = h, v1 = rise, d1 = lean;
    auto belowBest = [&]() {
        if (v1 < kSteepCorner * r || v2 < kSteepCorner * r)
            return false;
        const double k = f.L3 / f.l * r;
        const double s1 = k * d1 / v1, s2 = k * d2 / v2;
        const double um = std::clamp((h2 - h1 + s1 * u1 - s2 * u2) / (s1 - s2), u1, u2);
        return std::min(h1 + s1 * (um - u1), h2 + s2 * (um - u2)) + kContactSlackMm <= best;
    };
    // Where the normal stands square to the edge, by false position with the Illinois step
    // (bisection when that step leaves the bracket). A normal within 0.001 of square is not
    // taken at once: near the corner's rim the height still changes fast there.
    bool sawNear = false;
    int kept = 0; // the end kept by the last two steps: 1 or 2
    for (int iter = 0; iter < 100000; ++iter) {
        if (belowBest())
            return 1;
        double um = (u1 * f2 - u2 * f1) / (f2 - f1);
        if (!(um > u1 && um < u2))
            um = (u1 + u2) / 2;
        s = evaluate(um, h, near);
        sawNear = sawNear || near;
        if (s == 0 || std::fabs(lean) < kSquareLean) {
            z = h;
            return 0;
        }
        if (s == 1) {
            u1 = um;
            f1 = lean;
            h1 = h, v1 = rise, d1 = lean;
            if (kept == 2)
                f2 /= 2;
            kept = 2;
        } else if (s == 2) {
            u2 = um;
            f2 = lean;
            h2 = h, v2 = rise, d2 = lean;
            if (kept == 1)
                f1 /= 2;
            kept = 1;
        } else {
            return 1;
        }
        if (std::fabs((u2 - u1) * dx) <= kRadiusBracketMm && std::fabs((u2 - u1) * dy) <= kRadiusBracketMm)
            break;
    }
    if (sawNear && evaluate((u1 + u2) / 2, h, near) != -1) {
        z = h;
        return 0;
    }
    const double llx = hx + f.l * dx;
    const double lly = hy + f.l * dy;
    m_log << "### IofContactPoint::GetRadiusEdgeContactZ : status = -2\n";
    m_log << "       m_dToolRad2 = " << Rt << "\n";
    m_log << "       m_dToolRadF = " << Rb << "\n";
    m_log << "       pntC        = " << q[0] << ", " << q[1] << ", " << 0.0 << "\n";
    m_log << "       pntS        = " << hx << ", " << hy << ", " << hz << "\n";
    m_log << "       pntE        = " << llx << ", " << lly << ", " << lz << "\n";
    m_log << "       pntA        = " << hx + u1 * dx << ", " << hy + u1 * dy << "\n";
    m_log << "       pntB        = " << hx + u2 * dx << ", " << hy + u2 * dy << "\n";
    return -2;
}

int IofContactPoint::GetTaperEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    EdgeFrame f;
    if (!makeFrame(e, q, f))
        return 1;
    if (f.L3 < kShortEdgeMm)
        return 1;
    const double sb = (f.bz - f.az) / f.L3;
    if (sb < m_dCosA) {
        const double bax = f.bx - f.ax;
        const double bay = f.by - f.ay;
        const double K = m_dTanA * (f.bz - f.az);
        const double S = std::sqrt(std::max(0.0, f.l * f.l - K * K));
        // Normal of the edge's XY line pointing away from Q.
        double awayX = f.ey;
        double awayY = -f.ex;
        if ((q[0] - f.ax) * awayX + (q[1] - f.ay) * awayY > 0) {
            awayX = -awayX;
            awayY = -awayY;
        }
        double m[2] = {(K * bax - S * bay) / (f.l * f.l), (K * bay + S * bax) / (f.l * f.l)};
        if (m[0] * awayX + m[1] * awayY < 0) {
            m[0] = (K * bax + S * bay) / (f.l * f.l);
            m[1] = (K * bay - S * bax) / (f.l * f.l);
        }
        const double P[2] = {f.ax, f.ay};
        const double D[2] = {f.ex, f.ey};
        double M[2];
        if (IofIntersectLines2d(P, D, q, m, M) == 1) {
            const double V = std::hypot(M[0] - q[0], M[1] - q[1]);
            if (V < m_dTangentRad - kContactSlackMm)
                return 2;
            if (V < m_dReachRad) {
                const double s = (M[0] - f.ax) * f.ex + (M[1] - f.ay) * f.ey;
                if (s < -kEdgeEndMm || s > f.l + kEdgeEndMm)
                    return 1;
                const double h = zLine(f, s) + m_dRSinA - (V - m_dTangentRad) * m_dConeHeight / m_dConeSpan;
                if (h <= best)
                    return 1;
                z = h;
                return 0;
            }
        }
    }
    if (e->box[5] - m_dConeDrop < best)
        return 1;
    const double P[2] = {f.ax, f.ay};
    const double D[2] = {f.ex, f.ey};
    double p1[2];
    double p2[2];
    const int n = IofLineCircle2d(P, D, q, m_dReachRad, p1, p2);
    if (n == 0)
        return 1;
    double s = (p1[0] - f.ax) * f.ex + (p1[1] - f.ay) * f.ey;
    if (n == 2) {
        const double s2 = (p2[0] - f.ax) * f.ex + (p2[1] - f.ay) * f.ey;
        if (zLine(f, s2) > zLine(f, s))
            s = s2;
    }
    if (s < -kEdgeEndMm || s > f.l + kEdgeEndMm)
        return 1;
    const double h = zLine(f, s) - m_dConeDrop;
    if (h <= best)
        return 1;
    z = h;
    return 0;
}

int IofContactPoint::EdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const
{
    int s = 2;
    if (m_nTaper)
        s = GetTaperEdgeContactZ(e, q, best, z);
    if (s != 2)
        return s;
    switch (m_nToolKind) {
    case BALL:
        return GetBallEdgeContactZ(e, q, best, z);
    case FLAT:
        return GetFlatEdgeContactZ(e, q, best, z);
    default:
        return GetRadiusEdgeContactZ(e, q, best, z);
    }
}

int IofContactPoint::GetContactZ(IofPoint3d& p) const
{
    return PointContact(p, /*tiled=*/true);
}

int IofContactPoint::GetContactZPlain(IofPoint3d& p) const
{
    return PointContact(p, /*tiled=*/false);
}

int IofContactPoint::PointContact(IofPoint3d& p, bool tiled) const
{
    if (m_dToolRad2 < 0) {
        m_log << "### IofContactPoint::GetContactZ : status = -1\n";
        return -1;
    }
    if (m_dCornerRad < 0) {
        m_log << "### IofContactPoint::GetContactZ : status = -2\n";
        return -2;
    }
    p.z = kNoContact;
    const Cell* cell = CellAt(p.x, p.y);
    if (!cell)
        return 1;
    if (const Tile* tile = tiled ? TileAt(*cell, p.x, p.y) : nullptr)
        return ContactInCell<false, true>(*cell, p, nullptr, tile);
    return ContactInCell<false, false>(*cell, p, nullptr, nullptr);
}

int IofContactPoint::GetContactZNear(IofPoint3d& p, QueryHint& hint) const
{
    // The search for a corner-radius edge's contact can fail; an element passed over here
    // must not hide that failure.
    if (m_nToolKind == RADIUS || m_dToolRad2 < 0 || m_dCornerRad < 0) {
        hint.list = -1;
        return GetContactZ(p);
    }
    p.z = kNoContact;
    const Cell* cell = CellAt(p.x, p.y);
    if (!cell)
        return 1;
    if (hint.cell != cell)
        hint.list = -1;
    hint.cell = cell;
    if (const Tile* tile = TileAt(*cell, p.x, p.y))
        return ContactInCell<true, true>(*cell, p, &hint, tile);
    return ContactInCell<true, false>(*cell, p, &hint, nullptr);
}

/// The highest contact over a point of the elements of its cell, visited in the lists' order:
/// the vertices, the faces, then the edges. An element is passed over only where it cannot rise
/// above the best height so far, or above `low`: the height the hint's element (Hinted) or the
/// tile (Tiled) gives, less room for the rounding of the skipping rules (the float tops of the
/// entries). An element whose bound is under `low` cannot give the height; it would not have
/// changed the best height either.
template <bool Hinted, bool Tiled> class IofContactPoint::PointQuery {
public:
    PointQuery(const IofContactPoint& owner, const Cell& cellIn, const IofPoint3d& p, QueryHint* hintIn,
               const Tile* tileIn) :
        cp(owner),
        cell(cellIn), hint(hintIn), tile(tileIn), q{p.x, p.y}, qx0(q[0] - owner.m_dReachRad),
        qx1(q[0] + owner.m_dReachRad), qy0(q[1] - owner.m_dReachRad), qy1(q[1] + owner.m_dReachRad),
        r(owner.m_dCornerRad), blockReach(!owner.m_nTaper), origin(Tiled ? tileIn->origin : nullptr),
        kx(Tiled ? q[0] - origin[0] : 0.0), ky(Tiled ? q[1] - origin[1] : 0.0),
        ballKeys(owner.m_dToolRadF == 0.0), // EXACT: a ball's flat radius
        faceEnd(Tiled ? tileIn->faceEnd : 0), edgeEnd(Tiled ? tileIn->edgeEnd : 0),
        vertexEnd(Tiled ? static_cast<std::uint32_t>(tileIn->index.size()) : 0),
        faceKeys(Tiled ? tileIn->faceKey.data() : nullptr), edgeKeys(Tiled ? tileIn->edgeKey.data() : nullptr),
        vertexKeys(Tiled ? tileIn->vertexKey.data() : nullptr)
    {
    }

    int run(IofPoint3d& p)
    {
        if constexpr (Hinted)
            lowFromHint();
        if constexpr (Tiled)
            low = std::max(low, tile->low);
        level = kLow ? low : best;
        active = kLow && low > -HUGE_VAL;
        visitVertices();
        if (!visitFaces()) {
            cp.m_log << "### IofContactPoint::GetContactZ : status = -4\n";
            return -4;
        }
        if (!visitEdges()) {
            cp.m_log << "### IofContactPoint::GetContactZ : status = -5\n";
            return -5;
        }
        if constexpr (kLow) {
            // The hint's and the tile's heights are reached: anything else is a fault of the
            // reasoning, answered by the plain visit.
            if (low > -HUGE_VAL && !(found && best >= low)) {
                if constexpr (Hinted)
                    hint->list = -1;
                return cp.ContactInCell<false, false>(cell, p, nullptr, nullptr);
            }
        }
        if constexpr (Hinted) {
            hint->list = winnerList;
            hint->index = winnerIndex;
        }
        p.z = best;
        return found ? 0 : 1;
    }

private:
    /// The rules below skip an element only when it cannot rise above `level`, once `active`.
    static constexpr bool kLow = Hinted || Tiled;
    static constexpr auto kBlock = static_cast<std::size_t>(kBlockSize);

    bool outside(const CellEntry& ce) const { return ce.xmin > qx1 || ce.xmax < qx0 || ce.ymin > qy1 || ce.ymax < qy0; }
    bool vertexOutside(const IofVertex* v) const
    {
        return v->x < qx0 - kVertexBoxRoomMm || v->x > qx1 + kVertexBoxRoomMm || v->y < qy0 - kVertexBoxRoomMm ||
               v->y > qy1 + kVertexBoxRoomMm;
    }

    /// The hint's element stands in the cell's lists, so the height found here is at least its
    /// contact, up to the rounding of the skipping rules: `low`.
    void lowFromHint()
    {
        const std::vector<CellEntry>* lists[3] = {&cell.vertices, &cell.faces, &cell.edges};
        double h = kNoContact;
        int s = 1;
        if (hint->list >= 0 && hint->index < lists[hint->list]->size()) {
            const CellEntry& ce = (*lists[hint->list])[hint->index];
            if (hint->list == 0) {
                const auto* v = static_cast<const IofVertex*>(ce.item);
                if (!vertexOutside(v))
                    s = vertexContact(cp, v, q, kNoContact, h);
            } else if (!outside(ce)) {
                s = hint->list == 1 ? cp.GetFaceContactZ(static_cast<const IofFace*>(ce.item), q, kNoContact, h)
                                    : cp.EdgeContactZ(static_cast<const IofEdge*>(ce.item), q, kNoContact, h);
            }
            if (s != 0 && hint->list != 0)
                faceBesideHint(ce, h, s);
        }
        if (s == 0)
            low = h - (kSkipRoomMm + kSkipRoomPerMm * std::fabs(h));
    }
    /// The point has moved off the hint's face or edge: a face beside it holds the tool instead,
    /// as a rule. Any face that touches the tool here stands in the cell's lists.
    void faceBesideHint(const CellEntry& ce, double& h, int& s) const
    {
        auto tryFace = [&](const IofFace* f) {
            double hf;
            if (f && cp.GetFaceContactZ(f, q, kNoContact, hf) == 0 && (s != 0 || hf > h)) {
                h = hf;
                s = 0;
            }
        };
        if (hint->list == 1) {
            const auto* f = static_cast<const IofFace*>(ce.item);
            for (const IofEdge* e : f->edge)
                if (e)
                    tryFace(e->face1 == f ? e->face2 : e->face1);
        } else {
            const auto* e = static_cast<const IofEdge*>(ce.item);
            tryFace(e->face1);
            tryFace(e->face2);
        }
    }

    __attribute__((always_inline)) void raise(double h)
    {
        best = h;
        found = true;
        level = kLow ? std::max(best, low) : best;
        active = true;
    }
    /// What an element must pass to be taken: the best height in the plain visit; in the tiled
    /// one the level, as an element under `low` would not change the height.
    __attribute__((always_inline)) double threshold() const { return Tiled ? level : best; }

    // Runs of entries that the rules below would pass over one by one are passed over at once:
    // all below the level, all outside the query square or, without a taper (whose reach is
    // not monotonic in the height), all out of reach. A run at the start of a list ends it as
    // its first entry would. A tile's lists are short and are visited entry by entry.
    static bool summed(const std::vector<CellEntry>& list, const std::vector<CellBlock>& blocks)
    {
        return !Tiled && blocks.size() == (list.size() + kBlock - 1) / kBlock;
    }
    bool blockOutside(const CellBlock& b) const { return b.xmin > qx1 || b.xmax < qx0 || b.ymin > qy1 || b.ymax < qy0; }
    /// The float coordinates of vertices are rounded by at most 2^-24 of their size.
    bool vertexBlockOutside(const CellBlock& b) const
    {
        auto slack = [](float v) { return kFloatRoundingPerMm * (1.0 + std::fabs(static_cast<double>(v))); };
        return b.xmax + slack(b.xmax) < qx0 - kVertexBoxRoomMm || b.xmin - slack(b.xmin) > qx1 + kVertexBoxRoomMm ||
               b.ymax + slack(b.ymax) < qy0 - kVertexBoxRoomMm || b.ymin - slack(b.ymin) > qy1 + kVertexBoxRoomMm;
    }
    /// 0: go on with the run's first entry, 1: pass over the run, 2: end the list.
    __attribute__((always_inline)) int runVerdict(const CellBlock& b, std::size_t k, bool vertexRun) const
    {
        const bool below = vertexRun ? b.zmax <= level - r : b.zmax < level - r;
        if (active && below)
            return k < static_cast<std::size_t>(kSortedPrefix) ? 2 : 1;
        if (vertexRun)
            return vertexBlockOutside(b) ? 1 : 0;
        return blockOutside(b) ||
                       (active && blockReach && !reaches(cp, b.xmin, b.ymin, b.xmax, b.ymax, b.zmax, q, level))
                   ? 1
                   : 0;
    }
    /// Visits the entries of a list in order (a tile's of its index range), `visit` answering
    /// true to end the list; the runs are passed over as their first entry's verdict says.
    template <class KeyPasses, class Visit>
    __attribute__((always_inline)) void
    visitList(const std::vector<CellEntry>& list, const std::vector<CellBlock>& blocks, bool vertexRun,
              std::uint32_t from, std::uint32_t to, KeyPasses&& keyPasses, Visit&& visit)
    {
        if constexpr (Tiled) {
            (void)blocks, (void)vertexRun;
            for (std::uint32_t n = from; n < to; ++n)
                if (keyPasses(n) && visit(static_cast<std::size_t>(tile->index[n])))
                    return;
        } else {
            (void)keyPasses;
            (void)from, (void)to;
            const std::size_t count = list.size();
            const bool runs = summed(list, blocks);
            for (std::size_t k = 0; k < count; ++k) {
                if (runs && k % kBlock == 0) {
                    const int verdict = runVerdict(blocks[k / kBlock], k, vertexRun);
                    if (verdict == 2)
                        return;
                    if (verdict == 1) {
                        k += kBlock - 1;
                        continue;
                    }
                }
                if (visit(k))
                    return;
            }
        }
    }

    // What the tiled visit tests of an entry's key before it reads the entry (see Tile), each
    // a bound that the element's own test enforces: a face answers only where its contact
    // point lies in its box, an edge only near its segment, a vertex only in reach of the
    // tool at the level, and none above its highest contact.

    __attribute__((always_inline)) bool faceKeyPasses(const float* key) const
    {
        return !(kx < key[0] || ky < key[1] || kx > key[2] || ky > key[3]);
    }
    /// Whether a point at the height `top` and the horizontal distance sqrt(d2) - past (past
    /// small) could hold the tool above the level: within Rb + sqrt(r^2 - b^2), b = level - top.
    /// For a ball (Rb = 0) without the root: (sqrt(A) + past)^2 <= A + past (2 r + past).
    __attribute__((always_inline)) bool inReach(double top, double d2, double past) const
    {
        double reach2;
        if (!active || !(level - top > 0)) {
            const double lim = cp.m_dToolRad2 + past;
            reach2 = lim * lim;
        } else {
            const double b = level - top;
            if (b >= r)
                return false;
            if (ballKeys) {
                reach2 = cp.m_dCornerRad2 - b * b + past * (2 * r + past);
            } else {
                const double lim = cp.m_dToolRadF + std::sqrt(cp.m_dCornerRad2 - b * b) + past;
                reach2 = lim * lim;
            }
        }
        return d2 <= reach2;
    }
    /// An edge's touch point lies within key[6] of the segment key[0..2] key[3..5]. The tool
    /// above the level touches it only where the segment so grown meets the tool at the level
    /// or the column over its rim: lower on the tool's surface than the level, a point touched
    /// from higher up lies inside the tool at the level.
    __attribute__((always_inline)) bool edgeKeyPasses(const float* key) const
    {
        const double m = key[6] + kKeyRoomMm;
        const double ax = key[0], ay = key[1], az = key[2];
        const double dx = key[3] - ax, dy = key[4] - ay, dz = key[5] - az;
        const double side = cp.m_dToolRad2 + m;
        if (kx < std::min(ax, ax + dx) - side || kx > std::max(ax, ax + dx) + side ||
            ky < std::min(ay, ay + dy) - side || ky > std::max(ay, ay + dy) + side)
            return false;
        if (!active)
            return true;
        const double cz = level - origin[2];
        if (std::max(az, az + dz) + m + r < cz)
            return false;
        const double cx = kx - ax, cy = ky - ay, pz0 = cz - az;
        // The tool at the level: its corner's sphere (the ball itself for a ball).
        if (r > 0) {
            const double dd = dx * dx + dy * dy + dz * dz;
            const double t = dd > 0 ? std::clamp((cx * dx + cy * dy + pz0 * dz) / dd, 0.0, 1.0) : 0.0;
            const double ex = t * dx - cx, ey = t * dy - cy, ez = t * dz - pz0;
            const double lim = r + m;
            if (ex * ex + ey * ey + ez * ez < lim * lim)
                return true;
        }
        // The column: the part of the segment at or above the level, within the rim.
        const double zc = pz0 - m;
        double t0 = 0.0, t1 = 1.0;
        if (0 < zc && dz < zc)
            return false;
        if (0 < zc)
            t0 = zc / dz;
        else if (dz < zc)
            t1 = zc / dz;
        const double hh = dx * dx + dy * dy;
        const double u = std::clamp(hh > 0 ? (cx * dx + cy * dy) / hh : t0, t0, t1);
        const double hx = u * dx - cx, hy = u * dy - cy;
        return hx * hx + hy * hy < side * side;
    }
    __attribute__((always_inline)) bool vertexKeyPasses(const float* key) const
    {
        const double dx = kx - key[0], dy = ky - key[1];
        return inReach(origin[2] + key[2] + kKeyRoomMm, dx * dx + dy * dy, kKeyRoomMm);
    }
    /// Each key opens with the highest contact of its entry anywhere in the tile.
    __attribute__((always_inline)) bool aboveLevel(const float* key) const
    {
        return !(active && key[0] < level - origin[2]);
    }
    // Inlined like the tests they wrap: called out of line, each key test of the hundred or so
    // a query makes went through the library's symbol table.
    __attribute__((always_inline)) bool vertexKeyOf(std::uint32_t n) const
    {
        const float* key = vertexKeys + 4 * (n - edgeEnd);
        return aboveLevel(key) && vertexKeyPasses(key + 1);
    }
    __attribute__((always_inline)) bool faceKeyOf(std::uint32_t n) const
    {
        const float* key = faceKeys + 5 * n;
        return aboveLevel(key) && faceKeyPasses(key + 1);
    }
    __attribute__((always_inline)) bool edgeKeyOf(std::uint32_t n) const
    {
        const float* key = edgeKeys + 8 * (n - faceEnd);
        return aboveLevel(key) && edgeKeyPasses(key + 1);
    }

    void visitVertices()
    {
        visitList(
            cell.vertices, cell.vertexBlocks, true, edgeEnd,
            vertexEnd, [this](std::uint32_t n) __attribute__((always_inline)) { return vertexKeyOf(n); },
            [this](std::size_t k) __attribute__((always_inline)) { return visitVertex(k); });
    }
    /// False on a failed face contact.
    bool visitFaces()
    {
        visitList(
            cell.faces, cell.faceBlocks, false, 0,
            faceEnd, [this](std::uint32_t n) __attribute__((always_inline)) { return faceKeyOf(n); },
            [this](std::size_t k) __attribute__((always_inline)) { return visitFace(k); });
        return !failed;
    }
    /// False on a failed edge contact.
    bool visitEdges()
    {
        visitList(
            cell.edges, cell.edgeBlocks, false, faceEnd,
            edgeEnd, [this](std::uint32_t n) __attribute__((always_inline)) { return edgeKeyOf(n); },
            [this](std::size_t k) __attribute__((always_inline)) { return visitEdge(k); });
        return !failed;
    }

    /// The vertex contact of entry k; true to end the list.
    __attribute__((always_inline)) bool visitVertex(std::size_t k)
    {
        const CellEntry& ce = cell.vertices[k];
        // A vertex no higher than best - r cannot raise the height; one just above it can.
        if (active && ce.zmax <= level - r)
            return k < static_cast<std::size_t>(kSortedPrefix);
        const auto* v = static_cast<const IofVertex*>(ce.item);
        if (vertexOutside(v))
            return false;
        double h;
        if (vertexContact(cp, v, q, threshold(), h) == 0) {
            raise(h);
            winnerList = 0;
            winnerIndex = k;
        }
        return false;
    }
    /// The face contact of entry k, kept among the faces that gave one (their edges cannot
    /// rise above it); true to end the list.
    __attribute__((always_inline)) bool visitFace(std::size_t k)
    {
        const CellEntry& ce = cell.faces[k];
        if (active && ce.zmax < level - r)
            return k < static_cast<std::size_t>(kSortedPrefix);
        if (outside(ce))
            return false;
        // The entry holds the face's box.
        if (active && !reaches(cp, ce.xmin, ce.ymin, ce.xmax, ce.ymax, ce.zmax, q, level))
            return false;
        const auto* f = static_cast<const IofFace*>(ce.item);
        double h;
        const int s = cp.GetFaceContactZ(f, q, threshold(), h);
        if (s < 0) {
            failed = true;
            return true;
        }
        if (s == 0) {
            if (hitCount < kHitFaces)
                hitFaces[hitCount++] = f;
            else
                hitOverflow = true;
            raise(h);
            winnerList = 1;
            winnerIndex = k;
        }
        return false;
    }
    /// Whether edge e is one of a face that gave a contact.
    bool ofHitFace(const IofEdge* e) const
    {
        if (hitCount == 0 || hitOverflow)
            return false;
        bool skip = false;
        for (int i = 0; i < hitCount && !skip; ++i)
            skip = hitFaces[i] == e->face1 || hitFaces[i] == e->face2;
        return skip;
    }
    /// The edge contact of entry k; true to end the list.
    __attribute__((always_inline)) bool visitEdge(std::size_t k)
    {
        const CellEntry& ce = cell.edges[k];
        if (active && ce.zmax < level - r)
            return k < static_cast<std::size_t>(kSortedPrefix);
        if (outside(ce))
            return false;
        const auto* e = static_cast<const IofEdge*>(ce.item);
        if (ofHitFace(e))
            return false;
        if (active && !reaches(cp, ce.xmin, ce.ymin, ce.xmax, ce.ymax, ce.zmax, q, level))
            return false;
        double h;
        const int s = cp.EdgeContactZ(e, q, threshold(), h);
        if (s < 0) {
            failed = true;
            return true;
        }
        if (s == 0 && h > threshold()) {
            raise(h);
            winnerList = 2;
            winnerIndex = k;
        }
        return false;
    }

    const IofContactPoint& cp;
    const Cell& cell;
    QueryHint* const hint;
    const Tile* const tile;
    const double q[2];
    const double qx0, qx1, qy0, qy1;
    const double r;
    const bool blockReach;
    /// The tile's key origin and the point measured from it.
    const double* const origin;
    const double kx, ky;
    const bool ballKeys;
    const std::uint32_t faceEnd, edgeEnd, vertexEnd;
    const float* const faceKeys;
    const float* const edgeKeys;
    const float* const vertexKeys;

    double best = kNoContact;
    bool found = false;
    double low = -HUGE_VAL;
    double level = 0.0;
    bool active = false;
    int winnerList = -1;
    std::size_t winnerIndex = 0;
    /// Faces that gave a contact.
    static constexpr int kHitFaces = 64;
    const IofFace* hitFaces[kHitFaces];
    int hitCount = 0;
    bool hitOverflow = false;
    bool failed = false;
};

template <bool Hinted, bool Tiled>
int IofContactPoint::ContactInCell(const Cell& cell, IofPoint3d& p, QueryHint* hint, const Tile* tile) const
{
    return PointQuery<Hinted, Tiled>(*this, cell, p, hint, tile).run(p);
}

int IofContactPoint::GetContactPnts(double* points, int count) const
{
    int result = 0;
    for (int i = 0; i < count; ++i) {
        IofPoint3d p{points[3 * i], points[3 * i + 1], 0.0};
        const int s = GetContactZ(p);
        if (s < 0) {
            m_log << "### IofContactPoint::GetContactPnts : status = -1\n";
            return -1;
        }
        points[3 * i + 2] = p.z;
        if (s == 1)
            result = 1;
    }
    return result;
}
