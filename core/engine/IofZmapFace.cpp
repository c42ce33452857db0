// Inverted face shapes: every face moved to where the tool centre stands when the tool rests on
// the face's plane.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofZmapBackend.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
/// mm: a side of a steep face hangs a skirt only where it runs across the face's normal by more
/// than this (its cross product with the normal's horizontal part, about the side's length
/// times the sine between them): a side that faces the normal, or runs along it within this,
/// leaves no sliver a dot could fall into. Half the tightest bound a path keeps (0.002 mm).
constexpr double kLeastSkirtSideMm = 0.001;
} // namespace

namespace {

bool horizontalNormal(const IofFace* f, double u[2])
{
    const double l = std::hypot(f->plane[0], f->plane[1]);
    if (l <= ioftol::kUnitLengthMm) {
        u[0] = u[1] = 0.0;
        return false;
    }
    u[0] = f->plane[0] / l;
    u[1] = f->plane[1] / l;
    return true;
}

bool skippedForTaper(const IofZmapBackend& be, const IofFace* f)
{
    return be.z.m_bTaper && f->plane[2] < be.z.m_dSinTaper;
}

} // namespace

int IofDrawBallFace(IofZmapBackend& be)
{
    const double R = be.z.m_dCornerRad;
    for (const IofFace* f : be.faces) {
        if (skippedForTaper(be, f))
            continue;
        const double* n = f->plane;
        double p[3][3];
        be.Begin(IofZmapBackend::POLYGON);
        for (int i = 0; i < 3; ++i) {
            p[i][0] = f->vertex[i]->x + R * n[0];
            p[i][1] = f->vertex[i]->y + R * n[1];
            p[i][2] = f->vertex[i]->z + R * n[2];
            be.Vertex(p[i]);
        }
        be.End();
        if (n[2] >= 0.2)
            continue;
        // Steep faces hang a skirt back from the sides facing away from the normal, closing
        // the slivers a steep face leaves between grid dots.
        double u[2];
        horizontalNormal(f, u);
        const double b = 0.2 * R;
        for (int i = 0; i < 3; ++i) {
            const double* P = p[i];
            const double* Q = p[(i + 1) % 3];
            if ((Q[0] - P[0]) * n[1] - (Q[1] - P[1]) * n[0] <= kLeastSkirtSideMm)
                continue;
            be.Begin(IofZmapBackend::QUAD_STRIP);
            be.Vertex(P[0] - b * u[0], P[1] - b * u[1], P[2]);
            be.Vertex(Q[0] - b * u[0], Q[1] - b * u[1], Q[2]);
            be.Vertex(P);
            be.Vertex(Q);
            be.End();
        }
    }
    return 0;
}

int IofDrawFlatFace(IofZmapBackend& be)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const int m = poly->m_nFlatCircle;
    const double step = poly->m_dFlatCircleStep;
    be.Begin(IofZmapBackend::TRIANGLES);
    for (const IofFace* f : be.faces) {
        if (skippedForTaper(be, f))
            continue;
        double off[2] = {0.0, 0.0};
        double u[2];
        if (horizontalNormal(f, u) && m > 0) {
            double theta = std::atan2(u[1], u[0]);
            if (theta < 0)
                theta += 2 * kPi;
            const int k = static_cast<int>(std::floor(theta / step)) % m;
            const int k1 = (k + 1) % m;
            const IofPoint3d& a = poly->m_flatCircle[k];
            const IofPoint3d& b = poly->m_flatCircle[k1];
            const IofPoint3d& pick = (b.x * u[0] + b.y * u[1] > a.x * u[0] + a.y * u[1]) ? b : a;
            off[0] = pick.x;
            off[1] = pick.y;
        }
        for (int i = 0; i < 3; ++i)
            be.Vertex(f->vertex[i]->x + off[0], f->vertex[i]->y + off[1], f->vertex[i]->z);
    }
    be.End();
    return 0;
}

int IofDrawRadiusFace(IofZmapBackend& be)
{
    const double R = be.z.m_dCornerRad;
    const double c = be.z.m_dFlatRad;
    be.Begin(IofZmapBackend::TRIANGLES);
    for (const IofFace* f : be.faces) {
        if (skippedForTaper(be, f))
            continue;
        double u[2];
        horizontalNormal(f, u);
        const double off[3] = {c * u[0] + R * f->plane[0], c * u[1] + R * f->plane[1], R * f->plane[2]};
        for (int i = 0; i < 3; ++i)
            be.Vertex(f->vertex[i]->x + off[0], f->vertex[i]->y + off[1], f->vertex[i]->z + off[2]);
    }
    be.End();
    return 0;
}

int IofDrawTaperFace(IofZmapBackend& be)
{
    const IofBasePolygon* poly = be.z.m_pPolygon;
    const double m = std::hypot(poly->m_taperRing[2].x, poly->m_taperRing[2].y);
    const double drop = poly->m_taperRing[2].z; // R - H
    for (const IofFace* f : be.faces) {
        if (f->plane[2] > be.z.m_dSinTaper)
            continue;
        double u[2];
        horizontalNormal(f, u);
        double p[3][3];
        be.Begin(IofZmapBackend::POLYGON);
        for (int i = 0; i < 3; ++i) {
            p[i][0] = f->vertex[i]->x + m * u[0];
            p[i][1] = f->vertex[i]->y + m * u[1];
            p[i][2] = f->vertex[i]->z + drop;
            be.Vertex(p[i]);
        }
        be.End();
        const double* n = f->plane;
        for (int i = 0; i < 3; ++i) {
            const double* P = p[i];
            const double* Q = p[(i + 1) % 3];
            if ((Q[0] - P[0]) * n[1] - (Q[1] - P[1]) * n[0] <= kLeastSkirtSideMm)
                continue;
            be.Begin(IofZmapBackend::QUAD_STRIP);
            be.Vertex(P[0] - be.skirt * u[0], P[1] - be.skirt * u[1], P[2]);
            be.Vertex(Q[0] - be.skirt * u[0], Q[1] - be.skirt * u[1], Q[2]);
            be.Vertex(P);
            be.Vertex(Q);
            be.End();
        }
    }
    return 0;
}
