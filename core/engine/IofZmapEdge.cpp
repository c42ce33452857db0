// Inverted edge shapes: half cylinders (ball), the edge swept by the tool circle (flat) and the
// swept torus (radius), each only over the angular range between the two faces' normals.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofVector.h"
#include "core/engine/IofZmapBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
/// Slope (vertical part of the unit direction) below which a radius tool's edge also gets the
/// corner's profile.
constexpr double kShallowEdge = 0.05;
/// None: an edge whose unit direction's horizontal part is under this stands so nearly upright
/// that a cone touches it all round; the range of its contact lines is the whole half turn.
constexpr double kNearUpright = 0.0001;
/// mm: an edge whose ends differ in height by less than this is exactly level (drawn as the flat
/// tool's level edge, without the step between its ends). Rounding of a level face only.
constexpr double kExactLevelMm = 1e-8;
/// mm: the flat tool's rectangle along an edge is widened by this on both sides, so that it meets
/// its end discs and its neighbours with no gap a dot between them could fall through.
constexpr double kRectangleOverlapMm = 0.0001;
/// Radians: a corner's angular ranges that both come this close to a quarter turn reach the top
/// of the corner arc, and the edge gets the corner's top line too.
constexpr double kTopAngleRad = 0.0001;

struct EdgeData {
    double A[3];
    double B[3];
    double d[3];      // unit direction A -> B
    double dz;        // B.z - A.z
    const double* n1; // first face normal or null
    const double* n2;
};

/// Common start of every edge: -1 for a too short edge, 1 to skip it, 0 to draw.
int edgeStart(IofZmapBackend& be, const IofEdge* e, EdgeData& ed, bool flatTaperRule)
{
    ed.A[0] = e->vertex1->x;
    ed.A[1] = e->vertex1->y;
    ed.A[2] = e->vertex1->z;
    ed.B[0] = e->vertex2->x;
    ed.B[1] = e->vertex2->y;
    ed.B[2] = e->vertex2->z;
    for (int k = 0; k < 3; ++k)
        ed.d[k] = ed.B[k] - ed.A[k];
    ed.dz = ed.d[2];
    if (IofUnitize3d(ed.d) < ioftol::kShortMm)
        return -1;
    ed.n1 = e->face1 ? e->face1->plane : nullptr;
    ed.n2 = e->face2 ? e->face2->plane : nullptr;
    if (be.SkipConcave(e))
        return 1;
    if (be.z.m_bTaper) {
        const double dz = flatTaperRule ? std::fabs(ed.d[2]) : ed.d[2];
        if (dz > be.z.m_dCosTaper)
            return 1;
    }
    return 0;
}

/// Index walk with level-of-detail bands: from i0 to i1, the step growing by one inside each
/// band that holds the next index.
template <class F> void walkBands(int i0, int i1, const std::vector<std::pair<int, int>>& bands, F&& emit)
{
    int i = i0;
    for (;;) {
        emit(i);
        if (i >= i1)
            break;
        int next = i + 1;
        if (i1 - i0 > 3)
            for (const auto& b : bands)
                if (next >= b.first && next <= b.second)
                    ++next;
        i = std::min(next, i1);
    }
}

void drawBallEdgeStrip(IofZmapBackend& be, const EdgeData& ed, const double E[3], const double N[3], double s, double t)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int nh = poly->m_nHalfCircle;
    const double sigma = poly->m_dHalfCircleStep;
    const bool steep = std::acos(std::min(1.0, std::fabs(ed.d[2]))) < 20.0 * kPi / 180.0;
    const int i0 = std::max(0, static_cast<int>(std::floor(s / sigma)));
    const int i1 = std::min(nh, static_cast<int>(std::floor(t / sigma + 1)));
    if (i1 - i0 <= 0)
        return;
    std::vector<std::pair<int, int>> bands;
    for (double p : {0.10, 0.25, 0.45}) {
        if (steep && p > 0.1)
            break;
        const int m = static_cast<int>(p * nh);
        if (nh - 2 * m - 9 >= 0)
            bands.emplace_back(m, nh - m + 1);
    }
    const bool bHigher = ed.B[2] >= ed.A[2];
    const double* hi = bHigher ? ed.B : ed.A;
    std::vector<std::array<double, 3>> cap;
    be.Begin(IofZmapBackend::QUAD_STRIP);
    walkBands(i0, i1, bands, [&](int i) {
        const IofPoint3d& hp = poly->m_halfCircle[i];
        const double off[3] = {hp.x * E[0] + hp.y * N[0], hp.x * E[1] + hp.y * N[1], hp.x * E[2] + hp.y * N[2]};
        be.Vertex(ed.A[0] + off[0], ed.A[1] + off[1], ed.A[2] + off[2]);
        be.Vertex(ed.B[0] + off[0], ed.B[1] + off[1], ed.B[2] + off[2]);
        if (steep)
            cap.push_back({hi[0] + off[0], hi[1] + off[1], hi[2] + off[2]});
    });
    be.End();
    if (!steep || cap.empty())
        return;
    const double up = bHigher ? 1.0 : -1.0;
    const double R = be.z.m_dCornerRad;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(hi[0] + up * R / 2 * ed.d[0], hi[1] + up * R / 2 * ed.d[1], hi[2] + up * R / 2 * ed.d[2]);
    for (const auto& p : cap)
        be.Vertex(p.data());
    be.End();
}

int drawRectangle(IofZmapBackend& be, const double A[3], const double B[3], const double d[3], double w)
{
    double p[2] = {-d[1], d[0]};
    if (IofUnitize2d(p) < ioftol::kShortMm)
        return -1;
    const double g = w + kRectangleOverlapMm;
    be.Begin(IofZmapBackend::POLYGON);
    be.Vertex(A[0] - g * p[0], A[1] - g * p[1], A[2]);
    be.Vertex(B[0] - g * p[0], B[1] - g * p[1], B[2]);
    be.Vertex(B[0] + g * p[0], B[1] + g * p[1], B[2]);
    be.Vertex(A[0] + g * p[0], A[1] + g * p[1], A[2]);
    be.End();
    return 0;
}

/// The horizontal direction of a face's normal, or the outward perpendicular of a missing face.
/// False for a horizontal face.
bool faceDirection(const double* n, const double d[3], bool first, double f[2])
{
    if (n) {
        f[0] = n[0];
        f[1] = n[1];
    } else if (first) {
        f[0] = -d[1];
        f[1] = d[0];
    } else {
        f[0] = d[1];
        f[1] = -d[0];
    }
    return IofUnitize2d(f) >= ioftol::kUnitLengthMm;
}

int flatCircleIndex(const IofBasePolygon* poly, const double f[2])
{
    const int m = poly->m_nFlatCircle;
    const double theta = IofDirectionAngle2d(f[0], f[1]);
    const int k = static_cast<int>(std::floor(theta / poly->m_dFlatCircleStep)) % m;
    const int k1 = (k + 1) % m;
    const IofPoint3d& a = poly->m_flatCircle[k];
    const IofPoint3d& b = poly->m_flatCircle[k1];
    return b.x * f[0] + b.y * f[1] > a.x * f[0] + a.y * f[1] ? k1 : k;
}

bool insideArc(double x, double s, double e)
{
    for (double off : {0.0, 2 * kPi, -2 * kPi})
        if (x + off > s && x + off < e)
            return true;
    return false;
}

void drawTorusEdge(IofZmapBackend& be, int level, const EdgeData& ed, const double P[2], const double h[2],
                   double start, double end)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int n = poly->m_nSemi[level];
    const double sigma = poly->m_dSemiStep[level];
    const double R = be.z.m_dCornerRad;
    const double dPhi = poly->m_dTorusProfileStep;
    const int i0 = std::max(0, static_cast<int>(std::floor(start / sigma)));
    const int i1 = std::min(n, static_cast<int>(std::floor(end / sigma + 1)));
    if (i1 - i0 <= 0)
        return;
    const bool steep = std::acos(std::min(1.0, std::fabs(ed.d[2]))) < 1.5 * dPhi;
    std::vector<std::pair<int, int>> bands;
    if (level >= 2) {
        std::vector<double> ps = {0.07, 0.10, 0.15};
        if (level >= 3)
            ps.push_back(0.05);
        if (level >= 4)
            ps.push_back(0.05);
        for (double p : ps) {
            const int m = static_cast<int>(p * n);
            if (m > 9)
                bands.emplace_back(m, n - m + 1);
        }
    }
    const bool bHigher = ed.B[2] >= ed.A[2];
    const double* hi = bHigher ? ed.B : ed.A;
    const double lengthen = steep ? 0.0 : poly->m_dTol;
    std::vector<std::array<double, 3>> cap;
    be.Begin(IofZmapBackend::QUAD_STRIP);
    walkBands(i0, i1, bands, [&](int i) {
        const IofPoint3d& sp = poly->m_semi[level][i];
        const double o[3] = {sp.x * P[0] + sp.y * h[0], sp.x * P[1] + sp.y * h[1], 0.0};
        // The corner centre lies R away from the edge, perpendicular to it, with its
        // horizontal part along o: w = sign(d.z) (d.z o^, -(o^ . d)), which points upward.
        double oh[2] = {o[0], o[1]};
        IofUnitize2d(oh);
        const double sg = ed.d[2] >= 0 ? 1.0 : -1.0;
        double w[3] = {sg * ed.d[2] * oh[0], sg * ed.d[2] * oh[1], -sg * (oh[0] * ed.d[0] + oh[1] * ed.d[1])};
        if (IofUnitize3d(w) < ioftol::kUnitLengthMm) {
            w[0] = 0;
            w[1] = 0;
            w[2] = 1;
        }
        const double off[3] = {o[0] + R * w[0], o[1] + R * w[1], R * w[2]};
        be.Vertex(ed.A[0] + off[0] - lengthen * ed.d[0], ed.A[1] + off[1] - lengthen * ed.d[1],
                  ed.A[2] + off[2] - lengthen * ed.d[2]);
        be.Vertex(ed.B[0] + off[0] + lengthen * ed.d[0], ed.B[1] + off[1] + lengthen * ed.d[1],
                  ed.B[2] + off[2] + lengthen * ed.d[2]);
        if (steep) {
            const std::array<double, 3> p = {hi[0] + off[0], hi[1] + off[1], hi[2] + off[2]};
            if (cap.empty() || std::fabs(cap.back()[0] - p[0]) > ioftol::kPolylinePointMm ||
                std::fabs(cap.back()[1] - p[1]) > ioftol::kPolylinePointMm ||
                std::fabs(cap.back()[2] - p[2]) > ioftol::kPolylinePointMm)
                cap.push_back(p);
        }
    });
    be.End();
    if (!steep || cap.empty())
        return;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(hi[0], hi[1], hi[2] + R * std::sin(1.5 * dPhi));
    for (const auto& p : cap)
        be.Vertex(p.data());
    be.End();
}

int drawRadiusHoEdge(IofZmapBackend& be, const EdgeData& ed)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    double h[2] = {ed.d[0], ed.d[1]};
    if (IofUnitize2d(h) < ioftol::kShortMm)
        return -1;
    const double side[2] = {-h[1], h[0]};
    const double Z[3] = {0, 0, 1};
    double range[2][2] = {{0, kPi / 2}, {0, kPi / 2}}; // left, right
    const double* normals[2] = {ed.n1, ed.n2};
    for (int j = 0; j < 2; ++j) {
        const double* n = normals[j];
        if (!n)
            continue;
        const double t = h[1] * n[0] - n[1] * h[0];
        const bool onSide = j == 0 ? t < 0 : t > 0;
        const double ang = kPi / 2 - IofVectorAngle3d(Z, n);
        if (onSide) {
            range[j][0] = std::max(0.0, ang - be.margin);
        } else {
            range[j][0] = kPi / 2;
            range[1 - j][1] = std::min(kPi / 2, ang + be.margin);
        }
    }
    if (be.z.m_bTaper) {
        const double a = be.z.m_dTaperAngle;
        for (auto& r : range) {
            if (r[0] < a)
                r[0] = std::max(0.0, a - be.margin);
            if (r[1] < a)
                r[1] = std::min(kPi / 2, a + be.margin);
        }
    }
    const double R = be.z.m_dCornerRad;
    if (range[0][1] > kPi / 2 - kTopAngleRad && range[1][1] > kPi / 2 - kTopAngleRad) {
        const double A2[3] = {ed.A[0], ed.A[1], ed.A[2] + R};
        const double B2[3] = {ed.B[0], ed.B[1], ed.B[2] + R};
        (void)drawRectangle(be, A2, B2, ed.d, be.z.m_dFlatRad);
    }
    const int cq = poly->m_nQuarterArc; // the last index, one past 90 degrees
    const double sq = poly->m_dQuarterArcStep;
    std::vector<int> thresholds;
    for (double p : {0.05, 0.15, 0.60}) {
        const int m = static_cast<int>(p * cq);
        if (m > 9)
            thresholds.push_back(cq - m);
    }
    for (int s = 0; s < 2; ++s) {
        if (range[s][0] >= kPi / 2)
            continue;
        const double sgn = s == 0 ? 1.0 : -1.0;
        const int i0 = static_cast<int>(std::floor(range[s][0] / sq));
        const int i1 = std::min(static_cast<int>(std::floor(range[s][1] / sq)) + 1, cq);
        if (i1 - i0 <= 0)
            continue;
        be.Begin(IofZmapBackend::QUAD_STRIP);
        int i = i0;
        for (;;) {
            const IofPoint3d& q = poly->m_quarterArc[i];
            const double off[3] = {q.x * sgn * side[0], q.x * sgn * side[1], q.y};
            be.Vertex(ed.A[0] + off[0], ed.A[1] + off[1], ed.A[2] + off[2]);
            be.Vertex(ed.B[0] + off[0], ed.B[1] + off[1], ed.B[2] + off[2]);
            if (i >= i1)
                break;
            int next = i + 1;
            if (i1 - i0 > 3)
                for (int t : thresholds)
                    if (i > t)
                        ++next;
            i = std::min(next, i1);
        }
        be.End();
    }
    return 0;
}

} // namespace

int IofZmap::GetTaperEdgeRange(const double dIn[3], double& o1, double& o2) const
{
    o1 = 0.0;
    o2 = kPi;
    double d[3] = {dIn[0], dIn[1], dIn[2]};
    if (d[2] < 0)
        for (double& c : d)
            c = -c;
    const double dh = std::hypot(d[0], d[1]);
    if (d[2] < iofzmap::kLevelDir || dh < kNearUpright)
        return 0;
    const double h[2] = {d[0] / dh, d[1] / dh};
    const double k = std::fabs(d[2]) / m_dCosTaper * m_dSinTaper / dh;
    if (1 - k * k < 0)
        return 0;
    const double c = std::sqrt(1 - k * k);
    switch (m_nToolKind) {
    case IofBasePolygon::BALL: {
        const double ep[3] = {dh, 0, d[2]};
        const double ck[3] = {c, k, 0};
        double w[3];
        IofCross3d(ep, ck, w);
        IofUnitize3d(w);
        const double Y[3] = {0, 1, 0};
        const double A = IofVectorAngleAround(Y, w, ep);
        if (A <= kPi / 2) {
            o1 = A;
            o2 = kPi - A;
        }
        break;
    }
    case IofBasePolygon::RADIUS: {
        const double A = std::atan2(k, c);
        if (A <= kPi / 2) {
            o1 = A;
            o2 = kPi - A;
        }
        break;
    }
    default: {
        const double theta1 = std::atan2(c, -k);
        const double span = 2 * (kPi - theta1);
        double start = std::atan2(-k * h[1] + c * h[0], -k * h[0] - c * h[1]);
        o1 = start < 0 ? start + 2 * kPi : start;
        o2 = start + span;
        if (o2 < 0)
            o2 += 2 * kPi;
        (void)start;
        break;
    }
    }
    return 0;
}

int IofDrawBallEdge(IofZmapBackend& be)
{
    for (const IofEdge* e : be.edges) {
        EdgeData ed;
        const int s0 = edgeStart(be, e, ed, false);
        if (s0 < 0)
            return be.Fail("DrawBallEdge", -1);
        if (s0 > 0)
            continue;
        const double Z[3] = {0, 0, 1};
        double E[3];
        IofCross3d(Z, ed.d, E);
        if (IofUnitize3d(E) < ioftol::kUnitLengthMm)
            return be.Fail("DrawBallEdge", -2);
        double N[3];
        IofCross3d(ed.d, E, N);
        double s = ed.n1 ? IofVectorAngleAround(E, ed.n1, ed.d) : 0.0;
        double t = ed.n2 ? IofVectorAngleAround(E, ed.n2, ed.d) : kPi;
        if (be.z.m_bTaper) {
            double o1 = be.z.m_dTaperAngle;
            double o2 = kPi - be.z.m_dTaperAngle;
            if (std::fabs(ed.d[2]) >= IofTargetShape::kSlopeTol)
                (void)be.z.GetTaperEdgeRange(ed.d, o1, o2);
            s = std::max(s, o1);
            t = std::min(t, o2);
        }
        s -= be.margin;
        if (s < 0 || s > kPi)
            s = 0;
        t += be.margin;
        if (t < 0 || t > kPi)
            t = kPi;
        if (s > t && s - t < be.mergeTol)
            t = s;
        drawBallEdgeStrip(be, ed, E, N, s, t);
    }
    return 0;
}

int IofDrawFlatEdge(IofZmapBackend& be)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const double tT = be.z.m_pTarget ? be.z.m_pTarget->m_dSlopeTol : IofTargetShape::kSlopeTol;
    const int count = poly->m_nFlatCircle;
    const double sf = poly->m_dFlatCircleStep;
    for (const IofEdge* e : be.edges) {
        EdgeData ed;
        const int s0 = edgeStart(be, e, ed, true);
        if (s0 < 0)
            return be.Fail("DrawFlatEdge", -1);
        if (s0 > 0)
            continue;
        const bool level = std::fabs(ed.d[2]) < tT || std::fabs(ed.dz) < tT;
        const bool exact = std::fabs(ed.dz) < kExactLevelMm;
        bool nextToHorizontal = false;
        double angle[2] = {0, 0};
        if (!(level && exact) && std::hypot(ed.d[0], ed.d[1]) < ioftol::kUnitLengthMm)
            return be.Fail("DrawFlatEdge", -2);
        const double* normals[2] = {ed.n1, ed.n2};
        for (int j = 0; j < 2; ++j) {
            double f[2];
            if (!faceDirection(normals[j], ed.d, j == 0, f)) {
                nextToHorizontal = true;
                continue;
            }
            angle[j] = flatCircleIndex(poly, f) * sf;
        }
        if (level || nextToHorizontal)
            (void)drawRectangle(be, ed.A, ed.B, ed.d, be.z.m_dToolRad);
        // A level edge of a sloping face gets its strip as well: the strip shares its corners
        // with the face's moved triangle, so no dot along their common side falls between the
        // two (the rectangle's side runs a hair apart from the triangle's, and OpenGL's
        // snapping of corners can let a dot slip through there).
        if (nextToHorizontal)
            continue;
        double start = ed.d[2] > 0 ? angle[0] : angle[1];
        double end = ed.d[2] > 0 ? angle[1] : angle[0];
        if (be.z.m_bTaper) {
            double o1 = 0;
            double o2 = 0;
            (void)be.z.GetTaperEdgeRange(ed.d, o1, o2);
            double e1 = end < start ? end + 2 * kPi : end;
            const bool in1 = insideArc(o1, start, e1);
            const bool in2 = insideArc(o2, start, e1);
            if (in1)
                start = o1;
            if (in2)
                end = o2;
            if (!in1 && !in2) {
                double t2 = o2 < o1 ? o2 + 2 * kPi : o2;
                if (!(insideArc(start, o1, t2) && insideArc(end, o1, t2)))
                    continue;
            }
        }
        start -= be.margin;
        if (start < 0)
            start += 2 * kPi;
        end += be.margin;
        if (end < start && start - end < be.mergeTol)
            end = start;
        const int i0 = static_cast<int>(std::floor(start / sf));
        int i1 = static_cast<int>(std::floor(end / sf + 1));
        if (i1 < i0)
            i1 += count;
        if (i1 - i0 <= 0)
            continue;
        be.Begin(IofZmapBackend::QUAD_STRIP);
        for (int i = i0; i <= i1; ++i) {
            const IofPoint3d& p = poly->m_flatCircle[((i % count) + count) % count];
            be.Vertex(ed.A[0] + p.x, ed.A[1] + p.y, ed.A[2]);
            be.Vertex(ed.B[0] + p.x, ed.B[1] + p.y, ed.B[2]);
        }
        be.End();
    }
    return 0;
}

int IofDrawRadiusEdge(IofZmapBackend& be)
{
    const double tT = be.z.m_pTarget ? be.z.m_pTarget->m_dSlopeTol : IofTargetShape::kSlopeTol;
    for (const IofEdge* e : be.edges) {
        EdgeData ed;
        const int s0 = edgeStart(be, e, ed, false);
        if (s0 < 0)
            return be.Fail("DrawRadiusEdge", -1);
        if (s0 > 0)
            continue;
        double h[2] = {ed.d[0], ed.d[1]};
        if (ed.d[2] > 0) {
            h[0] = -h[0];
            h[1] = -h[1];
        }
        if (IofUnitize2d(h) < ioftol::kShortMm)
            return be.Fail("DrawRadiusEdge", -2);
        const double P[2] = {h[1], -h[0]};
        const bool level =
            (std::fabs(ed.d[2]) < tT || std::fabs(ed.dz) < tT) && std::fabs(ed.dz) < ioftol::kSameHeightMm;
        bool ho = level;
        double angle[2] = {0, 0};
        const double* normals[2] = {ed.n1, ed.n2};
        for (int j = 0; j < 2 && !ho; ++j) {
            double f[2];
            if (!faceDirection(normals[j], ed.d, j == 0, f)) {
                ho = true;
                break;
            }
            double a = std::atan2(f[0] * h[0] + f[1] * h[1], f[0] * P[0] + f[1] * P[1]);
            if (a < 0)
                a += 2 * kPi;
            if (a >= 2 * kPi)
                a = 0;
            angle[j] = a;
        }
        if (ho) {
            if (drawRadiusHoEdge(be, ed) < 0)
                return be.Fail("DrawRadiusEdge", -2);
            continue;
        }
        double start = ed.d[2] > 0 ? angle[0] : angle[1];
        double end = ed.d[2] > 0 ? angle[1] : angle[0];
        if (be.z.m_bTaper) {
            double o1 = 0;
            double o2 = kPi;
            (void)be.z.GetTaperEdgeRange(ed.d, o1, o2);
            start = std::max(start, o1);
            end = std::min(end, o2);
        }
        start -= be.margin;
        if (start < 0 || start > kPi)
            start = 0;
        end = std::min(end + be.margin, kPi);
        if (start > end && start - end < be.mergeTol)
            end = start;
        const double adz = std::fabs(ed.d[2]);
        const int level5 = adz < 0.01 ? 4 : adz < 0.1 ? 3 : adz < 0.4 ? 2 : adz < 0.8 ? 1 : 0;
        drawTorusEdge(be, level5, ed, P, h, start, end);
        // On a nearly level edge the corner's contact turns from the rim to the top within a
        // sliver of the semicircle next to the edge's perpendicular, finer than its steps: the
        // corner's profile swept along the edge fills it. Every point of it is a position at
        // which the tool touches the edge, so it can only lift the grid towards the true height.
        if (adz < kShallowEdge && drawRadiusHoEdge(be, ed) < 0)
            return be.Fail("DrawRadiusEdge", -2);
    }
    return 0;
}
