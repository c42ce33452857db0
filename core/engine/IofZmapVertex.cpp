// Inverted vertex shapes: discs (flat tool), spheres and tori (ball and radius tools) around the
// target's vertices, limited to the sector and latitudes where they can be the highest contact.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofVector.h"
#include "core/engine/IofZmapBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Full turn and quarter turn below are built from this; angles in these functions are in radians.
constexpr double kPi = std::numbers::pi;
// Caps the rising and the falling list separately in IofDrawRadiusVertex; directions beyond the
// cap are not collected.
constexpr int kMaxDirections = 256;
/// None (the sine between unit directions): a direction this little outside a sector's bounds
/// still lies in it, so that neighbour faces sharing a bound join their sectors.
constexpr double kInSector = 1e-10;
/// Radians: a sector narrower than this is one direction (drawn from its start only).
constexpr double kNarrowSectorRad = 1e-6;

const IofVertex* otherEnd(const IofEdge* e, const IofVertex* v)
{
    return e->vertex1 == v ? e->vertex2 : e->vertex1;
}

double cross2(const double a[2], const double b[2])
{
    return a[0] * b[1] - a[1] * b[0];
}

// Runs to i equal to the point count, where the modulo brings back point 0 and closes the fan.
void drawVertexDiscFlat(IofZmapBackend& be, const IofVertex* v)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(v->x, v->y, v->z);
    for (int i = 0; i <= poly->m_nFlatCircle; ++i) {
        const IofPoint3d& p = poly->m_flatCircle[i % poly->m_nFlatCircle];
        be.Vertex(v->x + p.x, v->y + p.y, v->z);
    }
    be.End();
}

void drawVertexSector(IofZmapBackend& be, const IofVertex* v, double a, double b)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int m = poly->m_nFlatCircle;
    const double s = poly->m_dFlatCircleStep;
    // The sector is rounded outwards to whole circle points. With 36 points 10 degrees apart, a =
    // 355 and b = 15 degrees give i0 = 35 and i1 = 2; as i1 is below i0 the sector passes through
    // zero, so i1 becomes 38 and points 35, 0, 1 and 2 are drawn.
    const int i0 = static_cast<int>(std::floor(a / s));
    int i1 = static_cast<int>(std::floor(b / s + 1));
    if (i1 < i0)
        i1 += m;
    if (i1 - i0 <= 0)
        return;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(v->x, v->y, v->z);
    for (int i = i0; i <= i1; ++i) {
        // The double modulo brings an index past the last point, or below zero, back into the
        // table.
        const IofPoint3d& p = poly->m_flatCircle[((i % m) + m) % m];
        be.Vertex(v->x + p.x, v->y + p.y, v->z);
    }
    be.End();
}

// m_torus is stored meridian by meridian, m_nTorusProfile + 1 points each, so stepping by that
// count picks row 0 of every meridian: the rim of the top.
void drawTopDiscFull(IofZmapBackend& be, const IofVertex* v)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int per = poly->m_nTorusProfile + 1;
    const double R = be.z.m_dCornerRad;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(v->x, v->y, v->z + R);
    for (int i = 0; i <= poly->m_nTorusMeridians; ++i) {
        const IofPoint3d& p = poly->m_torus[static_cast<std::size_t>(i % poly->m_nTorusMeridians) * per];
        be.Vertex(v->x + p.x, v->y + p.y, v->z + p.z);
    }
    be.End();
}

// Draws one quad strip per pair of neighbouring meridians in the sector a to b. Row j lies j *
// dPhi down from the top; rising edges lower the first row u and falling edges raise the last row
// vEnd, because beyond those rows the edge's own shape is higher. With top set the rising edges
// are ignored.
void drawTorusVertex(IofZmapBackend& be, const IofVertex* v, bool top, double a, double b,
                     const std::vector<std::array<double, 3>>& rising,
                     const std::vector<std::array<double, 3>>& falling)
{
    const IofZmap& z = be.z;
    const IofBasePolygon* poly = z.m_pPolygon;
    const int na = poly->m_nTorusMeridians;
    const int nm = poly->m_nTorusProfile;
    const int per = nm + 1;
    const double dTheta = poly->m_dTorusMeridianStep;
    const double dPhi = poly->m_dTorusProfileStep;
    const double R = z.m_dCornerRad;
    const double c = z.m_dFlatRad;
    const int e0 = static_cast<int>(std::floor(a / dTheta));
    int e1 = static_cast<int>(std::floor(b / dTheta + 1));
    if (e1 < e0)
        e1 += na;
    if (e1 - e0 <= 0)
        return;
    int jmax = nm;
    double hT = 0.0;
    if (z.m_bTaper) {
        // Rows end just past the latitude where the taper starts: a 10 degree taper with rows 7
        // degrees apart gives floor(80 / 7) + 1 = 12.
        jmax = std::min(nm, static_cast<int>(std::floor((kPi / 2 - z.m_dTaperAngle) / dPhi)) + 1);
        hT = poly->m_taperRing[0].z;
    }
    int marks[3] = {static_cast<int>(0.05 * nm), static_cast<int>(0.15 * nm), static_cast<int>(0.6 * nm)};
    for (int& q : marks)
        if (q < 10)
            q = -1;
    auto pt = [&](int meridian, int j) -> const IofPoint3d& {
        return poly->m_torus[static_cast<std::size_t>(((meridian % na) + na) % na) * per + j];
    };
    auto asinClamped = [](double x) { return std::asin(std::clamp(x, -1.0, 1.0)); };
    bool topDisc = true;
    for (int e = e0; e < e1; ++e) {
        // Row 1 supplies the meridian's horizontal direction, since row 0 lies on the axis when
        // the flat radius is zero.
        const IofPoint3d& s0 = pt(e, 1);
        const IofPoint3d& s1 = pt(e + 1, 1);
        int u = 0;
        if (!top && !rising.empty()) {
            double B = 1e300;
            for (const auto& p : rising) {
                double bound = -1e300;
                for (const IofPoint3d* s : {&s0, &s1}) {
                    // h is horizontal and square to the meridian, so w = p x h lies in the
                    // meridian's vertical plane and is square to the edge. R * w[2] is thus the
                    // height at which the edge's shape touches this meridian. For an edge rising
                    // at 45 degrees along +x and the meridian towards -x, w[2] is 0.707.
                    const double h[3] = {s->y, -s->x, 0.0};
                    double w[3];
                    IofCross3d(p.data(), h, w);
                    IofUnitize3d(w);
                    bound = std::max(bound, R * w[2]);
                }
                // The higher of the two meridian bounds serves the whole strip, so it is not cut
                // short on either side; among several edges the lowest bound wins.
                B = std::min(B, bound);
            }
            if (z.m_bTaper && B < hT) {
                topDisc = false;
                continue;
            }
            // Turns a height into a row, rounding towards the top. B = 0.5 R is 60 degrees down
            // from the top; with rows 7 degrees apart and no margin that is row 8, while the
            // falling case below rounds the same height to row 9.
            u = std::max(0, static_cast<int>(std::floor((kPi / 2 - asinClamped(B / R) - be.margin) / dPhi)));
        }
        int vEnd = jmax;
        if (!falling.empty()) {
            double B = -1e300;
            for (const auto& p : falling) {
                double bound = 1e300;
                for (const IofPoint3d* s : {&s0, &s1}) {
                    // Opposite sign to the rising case, because a falling edge covers the
                    // meridians on its own side. The bounds mirror too: the lower of the two
                    // meridians, then the highest among the edges.
                    const double h[3] = {-s->y, s->x, 0.0};
                    double w[3];
                    IofCross3d(p.data(), h, w);
                    IofUnitize3d(w);
                    bound = std::min(bound, R * w[2]);
                }
                B = std::max(B, bound);
            }
            if (z.m_bTaper)
                B = std::max(B, hT);
            vEnd = std::min(nm, static_cast<int>(std::floor((kPi / 2 - asinClamped(B / R) + be.margin) / dPhi + 1)));
        }
        if (vEnd - u <= 0)
            continue;
        // A strip that starts below row 0 means an edge covers part of the top, so the flat disc
        // at the end is left out for the whole vertex.
        if (u > 0)
            topDisc = false;
        double chord[2] = {s1.x - s0.x, s1.y - s0.y};
        const double cl = std::hypot(chord[0], chord[1]);
        double push[2] = {0.0, 0.0};
        // Both sides of the strip move outwards along its chord by be.widen, so neighbouring
        // strips overlap instead of leaving a seam. The length test prevents a division by zero.
        if (cl > ioftol::kShortMm) {
            push[0] = be.widen * chord[0] / cl;
            push[1] = be.widen * chord[1] / cl;
        }
        be.Begin(IofZmapBackend::QUAD_STRIP);
        int j = u;
        for (;;) {
            const IofPoint3d& p0 = pt(e, j);
            const IofPoint3d& p1 = pt(e + 1, j);
            be.Vertex(v->x + p0.x - push[0], v->y + p0.y - push[1], v->z + p0.z);
            be.Vertex(v->x + p1.x + push[0], v->y + p1.y + push[1], v->z + p1.z);
            if (j >= vEnd)
                break;
            // Rows are skipped near the top, where the profile is nearly level: each active mark
            // still ahead adds one to the step. With nm = 100 the marks are off, 15 and 60, so the
            // step is 3 below row 15, 2 below row 60 and 1 after it.
            int next = j + 1;
            if (vEnd - u > 3 && j > u - 1)
                for (int q : marks)
                    if (q >= 0 && j < q)
                        ++next;
            // Clamping to vEnd makes the strip end exactly on its last row whatever the step.
            j = std::min(next, vEnd);
        }
        be.End();
    }
    if (z.m_nToolKind != IofBasePolygon::RADIUS || !topDisc || c <= 0)
        return;
    // Grows the rim from c to c + widen; c = 4 and widen = 0.02 give 1.005. The return above
    // guarantees that c is not zero.
    const double scale = (c + be.widen) / c;
    be.Begin(IofZmapBackend::TRIANGLE_FAN);
    be.Vertex(v->x, v->y, v->z + R);
    for (int e = e0; e <= e1; ++e) {
        const IofPoint3d& p = pt(e, 0);
        be.Vertex(v->x + p.x * scale, v->y + p.y * scale, v->z + R);
    }
    be.End();
    // The sector fan only has its tip at the centre; this square, of half side c / 10, surrounds
    // the centre on all sides.
    const double h = c / 10;
    be.Begin(IofZmapBackend::POLYGON);
    be.Vertex(v->x - h, v->y - h, v->z + R);
    be.Vertex(v->x + h, v->y - h, v->z + R);
    be.Vertex(v->x + h, v->y + h, v->z + R);
    be.Vertex(v->x - h, v->y + h, v->z + R);
    be.End();
}

} // namespace

// Intersects, over the edges that do not fall, the half circles facing away from each edge.
// Returns 0 with the sector running counterclockwise from start to end, 1 when nothing remains or
// no edge set a bound, and a negative value for an edge of no length. start and end are meaningful
// only on 0.
int IofGetTorusDrawRange(IofZmapBackend& be, const IofVertex* v, double start[2], double end[2])
{
    bool set = false;
    for (const IofEdgeNode* n = v->edges; n; n = n->next) {
        const IofVertex* w = otherEnd(n->edge, v);
        if (w->z <= v->z - ioftol::kSameHeightMm)
            continue;
        const double d[3] = {w->x - v->x, w->y - v->y, w->z - v->z};
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < ioftol::kUnitLengthMm)
            return be.Fail("GetTorusDrawRange", -1);
        double h[2] = {d[0], d[1]};
        // An edge with no horizontal extent favours no direction, so it sets no bound.
        if (IofUnitize2d(h) < ioftol::kUnitLengthMm)
            continue;
        // The half circle runs counterclockwise from L to Rt. An edge towards +x gives 90 to 270
        // degrees; a second one towards +y gives 180 to 360, whose L falls inside the first, so
        // start moves to 180 and the result is 180 to 270.
        const double L[2] = {-h[1], h[0]};
        const double Rt[2] = {h[1], -h[0]};
        if (!set) {
            start[0] = L[0];
            start[1] = L[1];
            end[0] = Rt[0];
            end[1] = Rt[1];
            set = true;
            continue;
        }
        if (cross2(start, L) > -kInSector && cross2(L, end) > -kInSector) {
            start[0] = L[0];
            start[1] = L[1];
        } else if (cross2(start, Rt) > -kInSector && cross2(Rt, end) > -kInSector) {
            end[0] = Rt[0];
            // When neither new bound lies inside the sector, it is either wholly outside the new
            // half circle, which ends the search with 1, or wholly inside it and stays as it is.
            end[1] = Rt[1];
        } else if (cross2(L, start) <= -kInSector || cross2(end, Rt) <= -kInSector) {
            return 1;
        }
    }
    return set ? 0 : 1;
}

// Kind 1 gets a whole disc, kind 2 only its free sector, and other kinds nothing. A vertex whose
// sector is empty is passed over; a failure stops the loop with the earlier vertices already
// drawn.
int IofDrawFlatVertex(IofZmapBackend& be)
{
    for (const IofVertex* v : be.vertices) {
        if (v->kind == 1) {
            drawVertexDiscFlat(be, v);
        } else if (v->kind == 2) {
            double s[2];
            double e[2];
            const int r = IofGetTorusDrawRange(be, v, s, e);
            if (r < 0)
                return be.Fail("DrawFlatVertex", -2);
            if (r == 1)
                continue;
            double a = IofDirectionAngle2d(s[0], s[1]) - be.flatVertexMargin;
            if (a < 0)
                a += 2 * kPi;
            const double b = IofDirectionAngle2d(e[0], e[1]) + be.flatVertexMargin;
            drawVertexSector(be, v, a, b);
        }
    }
    return 0;
}

// Unlike the flat tool, vertices of every kind are considered: kind 1 takes the full turn, the
// others the sector from IofGetTorusDrawRange. The edge directions gathered here then limit the
// latitudes in drawTorusVertex.
int IofDrawRadiusVertex(IofZmapBackend& be)
{
    std::vector<std::array<double, 3>> rising;
    std::vector<std::array<double, 3>> falling;
    for (const IofVertex* v : be.vertices) {
        if (be.z.m_nToolKind == IofBasePolygon::RADIUS && v->kind == 1)
            drawTopDiscFull(be, v);
        double a = 0.0;
        double b = 2 * kPi;
        if (v->kind != 1) {
            double s[2];
            double e[2];
            const int r = IofGetTorusDrawRange(be, v, s, e);
            if (r < 0)
                return be.Fail("DrawRadiusVertex", -5);
            if (r == 1)
                continue;
            const double alpha = IofVectorAngle2d(s, e);
            if (alpha == 0.0) // EXACT: a sector collapsed to a line draws nothing
                continue;
            a = IofDirectionAngle2d(s[0], s[1]);
            // b must copy a before the margin comes off, so that a narrow sector ends up exactly
            // two margins wide.
            b = alpha < kNarrowSectorRad ? a : IofDirectionAngle2d(e[0], e[1]);
            a -= be.margin;
            if (a < 0)
                a += 2 * kPi;
            b += be.margin;
        }
        rising.clear();
        falling.clear();
        for (const IofEdgeNode* n = v->edges; n; n = n->next) {
            const IofVertex* w = otherEnd(n->edge, v);
            // Level edges go in neither list: they narrow the sector but set no latitude bound.
            // The test for down is the same one that excludes an edge from the sector search.
            const bool up = w->z > v->z + ioftol::kSameHeightMm;
            const bool down = w->z <= v->z - ioftol::kSameHeightMm;
            if (!up && !down)
                continue;
            std::array<double, 3> d = {w->x - v->x, w->y - v->y, w->z - v->z};
            if (IofUnitize3d(d.data()) < ioftol::kUnitLengthMm)
                return be.Fail("DrawRadiusVertex", -6);
            auto& list = up ? rising : falling;
            if (static_cast<int>(list.size()) < kMaxDirections)
                list.push_back(d);
        }
        drawTorusVertex(be, v, v->kind == 2, a, b, rising, falling);
    }
    return 0;
}
