// Inverted taper shapes: where the target is steeper than the tool's cone, the cone touches
// first; around vertices a cone band, along edges the cone's contact lines and its end rim.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofVector.h"
#include "core/engine/IofZmapBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Emits quad strips to the backend for the surface an inverted cone sweeps around vertices and
// along edges. Both drawing passes turn an edge into a unit direction with its horizontal part,
// then have getTaperLines find on which sides, and in which horizontal directions, the cone's
// flank touches that edge. The vertex pass pairs those directions from all edges of a vertex into
// angular bands and draws the cone ring over them. The edge pass sweeps each contact line along
// the edge, and for sloping edges also an arc of the end rim. The ring in the tool's base polygon
// supplies radii, heights and angular step, so it must be filled before either pass runs.
constexpr double kPi = std::numbers::pi;
constexpr int kMaxRanges = 256;
/// None (the sine between a face's horizontal normal and the edge's): a face this nearly along
/// the edge's side gives no side for the cone's contact line.
constexpr double kFaceAlongEdge = 0.0001;
/// None: a cone generator whose horizontal part meets the edge this nearly square has no
/// contact on the edge (the division by it would run away).
constexpr double kAcrossEdge = 1e-12;
/// Radians: a face's end direction this little beyond a start's span still closes it.
constexpr double kSpanSlackRad = 0.0001;

// One side's contact direction, a horizontal unit vector that means something only while valid is
// set. It starts out invalid because the edge pass skips getTaperLines for steeply rising edges
// and still reads both sides afterwards.
struct TaperSide {
    double dir[2] = {0, 0};
    bool valid = false;
};

// A face with the unit horizontal part of its normal. A missing face and a level one are both
// unusable, yet they differ: getTaperLines lets a side without a face pass, but rejects a side
// whose own face is level.
struct FaceInfo {
    const IofFace* face = nullptr;
    double n[2] = {0, 0};
    bool usable = false;
};

FaceInfo faceInfo(const IofFace* f)
{
    FaceInfo fi;
    fi.face = f;
    if (!f)
        return fi;
    fi.n[0] = f->plane[0];
    fi.n[1] = f->plane[1];
    fi.usable = IofUnitize2d(fi.n) > ioftol::kUnitLengthMm;
    return fi;
}

/// Contact directions of the cone's generators on both sides of an edge of direction e.
void getTaperLines(const IofZmap& z, const double e[3], bool level, const double h[2], const FaceInfo fi[2],
                   TaperSide side[2])
{
    // Side 0 lies to the left of h and side 1 to the right, seen from above. fi must follow the
    // same order, with the left face first, so a caller that reverses the edge has to swap the
    // faces too.
    const double sinA = z.m_dSinTaper;
    const double cosA = z.m_dCosTaper;
    for (int s = 0; s < 2; ++s) {
        side[s].valid = false;
        const FaceInfo& own = fi[s];
        const FaceInfo& other = fi[1 - s];
        const double sign = s == 0 ? 1.0 : -1.0;
        if (own.face) {
            const double t = own.n[1] * h[0] - h[1] * own.n[0];
            // t is the cross product of h and the face normal, positive when the normal leans
            // left. A side's own face must lean to that side; one that is level, nearly along the
            // edge's side or leaning across gives no contact.
            if (!own.usable || std::fabs(t) < kFaceAlongEdge || (s == 0 ? t < 0 : t > 0))
                continue;
        }
        if (!level) {
            const double eh = h[0] * e[0] + h[1] * e[1];
            if (std::fabs(eh) < kAcrossEdge)
                continue;
            // eh is the edge's horizontal length per unit, so k is the tangent of its slope times
            // the tangent of the taper. For a slope of 45 degrees and a taper of 30, k = 1 *
            // 0.577, and the contact direction leans asin(0.577), about 35.3 degrees, away from
            // square to the edge.
            const double k = std::fabs(e[2]) / cosA * sinA / eh;
            // k above 1 means the edge is steeper than the cone's own generators, so no generator
            // can lie against it; the square root below would also get a negative number.
            if (1 - k * k < 0)
                continue;
            const double sq = std::sqrt(1 - k * k);
            // The contact leans towards the lower end of the edge: against h when the edge rises,
            // along h when it falls.
            const double kappa = e[2] > 0 ? -1.0 : 1.0;
            double c[2] = {sign * sq * -h[1] + kappa * k * h[0], sign * sq * h[0] + kappa * k * h[1]};
            IofUnitize2d(c);
            // Cross product of a face normal and the contact direction, with its sign turned for
            // edges that do not rise. The lean of c turns with the slope, so this keeps one pair
            // of tests per side valid for both cases.
            auto D = [&](const double n[2]) {
                return e[2] > 0 ? n[0] * c[1] - n[1] * c[0] : n[1] * c[0] - n[0] * c[1];
            };
            if (own.usable) {
                const double d = D(own.n);
                if (s == 0 ? d < 0 : d > 0)
                    continue;
            }
            if (other.usable) {
                const double d = D(other.n);
                if (s == 0 ? d > 0 : d < 0)
                    continue;
            }
            side[s].dir[0] = c[0];
            side[s].dir[1] = c[1];
            side[s].valid = true;
        } else {
            // On a level edge the contact direction is exactly square to the edge, so only the
            // faces' steepness decides whether the cone touches.
            const double c[2] = {s == 0 ? -e[1] : e[1], s == 0 ? e[0] : -e[0]};
            IofPoint2d cn{c[0], c[1]};
            auto onSide = [&](const FaceInfo& f) {
                const double t = f.n[1] * h[0] - h[1] * f.n[0];
                return s == 0 ? t > 0 : t < 0;
            };
            // The own face must be at least as steep as the cone. With a taper of 30 degrees sinA
            // is 0.5: a normal with z 0.7 belongs to a flatter face and drops the side, one with z
            // 0.2 keeps it.
            if (own.usable && onSide(own) && own.face->plane[2] > sinA)
                continue;
            // The opposite test for the other face: when it leans to this same side and is steeper
            // than the cone, the contact does not belong to this edge.
            if (other.usable && onSide(other) && other.face->plane[2] < sinA)
                continue;
            double u[2] = {cn.x, cn.y};
            IofUnitize2d(u);
            side[s].dir[0] = u[0];
            side[s].dir[1] = u[1];
            side[s].valid = true;
        }
    }
}

// Reads the radii and heights of points 1 and 2 from the ring's first segment alone, which relies
// on the ring being round: every segment must share them.
void ringParams(const IofZmap& z, double& t, double& w, double& m, double& drop)
{
    const IofBasePolygon* poly = z.m_pPolygon;
    t = std::hypot(poly->m_taperRing[1].x, poly->m_taperRing[1].y);
    w = poly->m_taperRing[1].z;
    m = std::hypot(poly->m_taperRing[2].x, poly->m_taperRing[2].y);
    drop = poly->m_taperRing[2].z;
}

/// Clockwise angle from u to v in 0..2pi.
double clockwiseAngle(const double u[2], const double v[2])
{
    double a = IofDirectionAngle2d(u[0], u[1]) - IofDirectionAngle2d(v[0], v[1]);
    while (a < 0)
        a += 2 * kPi;
    while (a >= 2 * kPi)
        a -= 2 * kPi;
    return a;
}

// Counter-clockwise angle between two direction angles, brought into 0..2pi with 2pi itself
// excluded. From 270 to 90 degrees it gives 180, not -180.
double ccwAngle(double from, double to)
{
    double a = to - from;
    while (a < 0)
        a += 2 * kPi;
    while (a >= 2 * kPi)
        a -= 2 * kPi;
    return a;
}

// Draws the ring's segments over each angular range, in radians, centred on the vertex. A range
// may end beyond 2pi; with no ranges nothing is drawn.
void drawTaperCone(IofZmapBackend& be, const IofVertex* v, const std::vector<std::pair<double, double>>& ranges)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int nt = poly->m_nTaperRing;
    const double st = poly->m_dTaperRingStep;
    // Each segment holds four points, k choosing one. The double remainder also maps negative
    // indices: with 72 segments, -1 gives 71 and 74 gives 2.
    auto ring = [&](int i, int k) -> const IofPoint3d& { return poly->m_taperRing[4 * (((i % nt) + nt) % nt) + k]; };
    for (const auto& r : ranges) {
        const int i0 = static_cast<int>(std::floor(r.first / st));
        // Rounds outwards so the strip covers the whole range. With 72 segments of 5 degrees,
        // 350..380 degrees becomes indices 70 to 77, the last six wrapping to 0..5.
        int i1 = static_cast<int>(std::floor(r.second / st + 1));
        if (i1 < i0)
            i1 += nt;
        // A strip never goes round more than once. For 72 segments a full turn gives 73 above and
        // is cut to 72, whose points are those of index 0 and close the ring.
        i1 = std::min(i1, i0 + nt);
        if (i1 - i0 <= 0)
            return;
        if (be.z.m_nToolKind == IofBasePolygon::FLAT || be.z.m_dTaperAngle < 0.017) {
            be.Begin(IofZmapBackend::QUAD_STRIP);
            for (int i = i0; i <= i1; ++i) {
                const IofPoint3d& a = ring(i, 0);
                const IofPoint3d& b = ring(i, 1);
                be.Vertex(v->x + a.x, v->y + a.y, v->z + a.z);
                be.Vertex(v->x + b.x, v->y + b.y, v->z + b.z);
            }
            be.End();
        }
        be.Begin(IofZmapBackend::QUAD_STRIP);
        for (int i = i0; i <= i1; ++i) {
            const IofPoint3d& a = ring(i, 1);
            const IofPoint3d& b = ring(i, 2);
            be.Vertex(v->x + a.x, v->y + a.y, v->z + a.z);
            be.Vertex(v->x + b.x, v->y + b.y, v->z + b.z);
        }
        be.End();
    }
}

} // namespace

// Each edge limits the directions in which the cone can touch at the vertex to a band facing away
// from the neighbour. The bands' starts and ends are gathered first and paired afterwards, since
// the drawn ranges are where the bands overlap. A too short edge ends the whole pass with the
// backend's failure value; vertices before it have been drawn by then.
int IofDrawTaperVertex(IofZmapBackend& be)
{
    const IofZmap& z = be.z;
    for (const IofVertex* v : be.vertices) {
        // Stays true when no edge limits the vertex, which then gets the whole ring. Once an edge
        // has counted, having no starts and no ends means that nothing is drawn.
        bool full = true;
        struct Start {
            double dir[2];
            double span;
        };
        std::vector<Start> starts;
        std::vector<std::array<double, 2>> ends;
        for (const IofEdgeNode* n = v->edges; n; n = n->next) {
            const IofEdge* e = n->edge;
            const IofVertex* w = e->vertex1 == v ? e->vertex2 : e->vertex1;
            double u[3] = {v->x - w->x, v->y - w->y, v->z - w->z};
            if (IofUnitize3d(u) < ioftol::kShortMm)
                return be.Fail("DrawTaperVertex", -1);
            const bool level = std::fabs(u[2]) < iofzmap::kLevelDir;
            double h[2] = {u[0], u[1]};
            if (IofUnitize2d(h) < ioftol::kUnitLengthMm)
                continue;
            // An edge climbing to the vertex more steeply than the cone's generators never meets
            // the flank, so it sets no limit. This must come before full is cleared.
            if (u[2] > z.m_dCosTaper)
                continue;
            if (be.SkipConcave(e))
                continue;
            full = false;
            // Faces seen along u (from the neighbour to the vertex): swap them when the edge
            // is stored the other way.
            const bool forward = e->vertex2 == v;
            FaceInfo fi[2] = {faceInfo(forward ? e->face1 : e->face2), faceInfo(forward ? e->face2 : e->face1)};
            TaperSide side[2];
            getTaperLines(z, u, level, h, fi, side);
            auto addStart = [&](const double c[2], double span) { starts.push_back({{c[0], c[1]}, span}); };
            auto addEnd = [&](const double c[2]) { ends.push_back({c[0], c[1]}); };
            if (side[0].valid && side[1].valid) {
                // The band runs counter-clockwise from start to end through h, and its span is
                // twice the angle between h and the start. For a level edge side 0 lies 270
                // degrees clockwise of h, so the band starts at side 1 with a span of 2 * (360 -
                // 270) = 180 degrees.
                const double l = clockwiseAngle(h, side[0].dir);
                if (l < kPi) {
                    addStart(side[0].dir, 2 * l);
                    addEnd(side[1].dir);
                } else {
                    addStart(side[1].dir, 2 * (2 * kPi - l));
                    addEnd(side[0].dir);
                }
            } else {
                // With one contact only, the side decides its role: a direction clockwise of h
                // opens a band, one counter-clockwise of it closes one. The partner has to come
                // from another edge.
                for (const TaperSide& s : side) {
                    if (!s.valid)
                        continue;
                    const double l = clockwiseAngle(h, s.dir);
                    if (l < kPi)
                        addStart(s.dir, 2 * l);
                    else
                        addEnd(s.dir);
                }
            }
            if (static_cast<int>(starts.size()) > kMaxRanges || static_cast<int>(ends.size()) > kMaxRanges) {
                full = true;
                break;
            }
        }
        // Unequal counts leave a band open, so the whole ring is drawn instead of guessing where
        // it closes.
        if (starts.size() != ends.size())
            full = true;
        std::vector<std::pair<double, double>> ranges;
        if (full) {
            ranges.emplace_back(0.0, 2 * kPi);
        } else {
            std::vector<bool> used(ends.size(), false);
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const double as = IofDirectionAngle2d(starts[i].dir[0], starts[i].dir[1]);
                int best = -1;
                double phi = 1e300;
                for (std::size_t k = 0; k < ends.size(); ++k) {
                    if (used[k])
                        continue;
                    const double a = ccwAngle(as, IofDirectionAngle2d(ends[k][0], ends[k][1]));
                    if (a < phi) {
                        phi = a;
                        best = static_cast<int>(k);
                    }
                }
                // The closest free end must lie within the band that this start's own edge allows;
                // otherwise the two do not belong together.
                if (best < 0 || phi > starts[i].span + kSpanSlackRad)
                    continue;
                double nearest = 1e300;
                for (std::size_t k = 0; k < starts.size(); ++k) {
                    if (k == i)
                        continue;
                    const double a = ccwAngle(as, IofDirectionAngle2d(starts[k].dir[0], starts[k].dir[1]));
                    if (a > 0)
                        nearest = std::min(nearest, a);
                }
                // Another start before the end means that the overlap begins there, so this one is
                // dropped and the end stays free. Level edges with h at 0 and 90 degrees give
                // starts 270 and 0, ends 90 and 180: start 270 meets start 0 first and is dropped,
                // start 0 pairs with 90, leaving the band 0..90.
                if (nearest < phi)
                    continue;
                // A band that crosses the +X direction runs on through 0: the cone's ring is
                // drawn modulo its segments, so the range keeps its whole width.
                double s = as - be.margin;
                if (s < 0)
                    s += 2 * kPi;
                // The margin widens both ends: a start at 0 with phi 90 and a margin of 1 degree
                // gives 359..451. The cap keeps the width to one turn.
                ranges.emplace_back(s, s + std::min(phi + 2 * be.margin, 2 * kPi));
                used[static_cast<std::size_t>(best)] = true;
            }
        }
        drawTaperCone(be, v, ranges);
    }
    return 0;
}

// Works on edges from vertex1 to vertex2, which lets face1 serve as the left side and face2 as the
// right without swapping. Level edges get contact strips only; edges too close to vertical for a
// horizontal direction are passed over.
int IofDrawTaperEdge(IofZmapBackend& be)
{
    const IofZmap& z = be.z;
    double t, w, m, drop;
    ringParams(z, t, w, m, drop);
    const IofBasePolygon* poly = z.m_pPolygon;
    const int nt = poly->m_nTaperRing;
    const double st = poly->m_dTaperRingStep;
    const double tolRing = poly->m_dTaperRingTol;
    for (const IofEdge* e : be.edges) {
        const double A[3] = {e->vertex1->x, e->vertex1->y, e->vertex1->z};
        const double B[3] = {e->vertex2->x, e->vertex2->y, e->vertex2->z};
        double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        if (IofUnitize3d(d) < ioftol::kShortMm)
            return be.Fail("DrawTaperEdge", -1);
        if (be.SkipConcave(e))
            continue;
        const bool level = std::fabs(d[2]) < iofzmap::kLevelDir;
        double h[2] = {d[0], d[1]};
        if (IofUnitize2d(h) < ioftol::kUnitLengthMm)
            continue;
        FaceInfo fi[2] = {faceInfo(e->face1), faceInfo(e->face2)};
        TaperSide side[2];
        if (d[2] < z.m_dCosTaper) {
            getTaperLines(z, d, level, h, fi, side);
            for (const TaperSide& s : side) {
                if (!s.valid)
                    continue;
                be.Begin(IofZmapBackend::QUAD_STRIP);
                // The generator between ring points 1 and 2 is placed at both ends of the edge, so
                // the two pairs of vertices span one flat quad, the flank's contact swept along
                // the edge.
                for (const double* end : {A, B}) {
                    be.Vertex(end[0] + t * s.dir[0], end[1] + t * s.dir[1], end[2] + w);
                    be.Vertex(end[0] + m * s.dir[0], end[1] + m * s.dir[1], end[2] + drop);
                }
                be.End();
            }
        }
        if (level)
            continue;
        // g points horizontally towards the lower end, and Pp is square to it on its right. Rim
        // angles count from Pp: 0 is Pp, 90 degrees is g, 180 is the opposite of Pp, so 0..pi is
        // the half of the rim facing downhill.
        double g[2] = {h[0], h[1]};
        if (d[2] > 0) {
            g[0] = -g[0];
            g[1] = -g[1];
        }
        const double Pp[2] = {g[1], -g[0]};
        std::vector<std::pair<double, double>> ranges;
        auto angleFromP = [&](const double v[2]) { return IofVectorAngle2d(v, Pp); };
        const bool anyValid = side[0].valid || side[1].valid;
        if (anyValid) {
            for (int s = 0; s < 2; ++s) {
                if (!side[s].valid)
                    continue;
                const double Q = angleFromP(side[s].dir);
                // The rim arc lies between the contact line and the near end of the half circle.
                // With a slope of 45 degrees and a taper of 30, the contacts fall at about 35.3
                // and 144.7 degrees, giving 0..35.3 and 144.7..180 before margins.
                std::pair<double, double> r = Q < kPi / 2 ? std::pair<double, double>{0.0, Q + be.margin}
                                                          : std::pair<double, double>{Q - be.margin, kPi};
                const FaceInfo& f = fi[s];
                if (f.usable) {
                    const double Y = angleFromP(f.n);
                    // Pp is on side 0 for a rising edge and on side 1 otherwise. The test
                    // therefore replaces the bound at 0 or pi with the face normal's angle and
                    // leaves the contact's bound alone; turning it round would lose the contact.
                    const bool setEnd = s == 1 ? d[2] > 0 : d[2] <= 0;
                    if (setEnd)
                        r.second = Y + be.margin;
                    else
                        r.first = Y - be.margin;
                }
                ranges.push_back(r);
            }
        } else {
            // Without a contact line the whole downhill half is swept, narrowed to the arc between
            // the two face normals when both are usable.
            std::pair<double, double> r{0.0, kPi};
            bool first = true;
            for (const FaceInfo& f : fi) {
                if (!f.usable)
                    continue;
                const double Y = angleFromP(f.n);
                const bool setStart = first ? d[2] > 0 : d[2] <= 0;
                if (setStart)
                    r.first = Y - be.margin;
                else
                    r.second = Y + be.margin;
                first = false;
            }
            ranges.push_back(r);
        }
        // The higher end, where a narrow band of the rim, tolRing wide, is drawn besides the swept
        // arc.
        const double* C = B[2] >= A[2] ? B : A;
        // A rim point at ring height, as an offset from an end of the edge. It is computed from
        // the angle rather than looked up, so indices below 0 from the margin need no wrapping.
        auto E = [&](int i, double radius) {
            const double th = i * st;
            return std::array<double, 3>{radius * std::cos(th) * Pp[0] + radius * std::sin(th) * g[0],
                                         radius * std::cos(th) * Pp[1] + radius * std::sin(th) * g[1], drop};
        };
        for (const auto& r : ranges) {
            const int i0 = static_cast<int>(std::floor(r.first / st));
            const int i1 = static_cast<int>(std::floor(r.second / st)) + 1;
            if (i1 - i0 <= 0 || nt <= 0)
                continue;
            be.Begin(IofZmapBackend::QUAD_STRIP);
            for (int i = i0; i <= i1; ++i) {
                const auto off = E(i, m);
                be.Vertex(A[0] + off[0], A[1] + off[1], A[2] + off[2]);
                be.Vertex(B[0] + off[0], B[1] + off[1], B[2] + off[2]);
            }
            be.End();
            be.Begin(IofZmapBackend::QUAD_STRIP);
            for (int i = i0; i <= i1; ++i) {
                const auto off = E(i, m);
                const auto in = E(i, m - tolRing);
                be.Vertex(C[0] + off[0], C[1] + off[1], C[2] + off[2]);
                be.Vertex(C[0] + in[0], C[1] + in[1], C[2] + in[2]);
            }
            be.End();
        }
    }
    return 0;
}
