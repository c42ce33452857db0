// An independent tool drop over a target mesh, for checking the engine's contact heights: the
// engine tests and the kernel benchmark compare against it.
#pragma once

#include "core/engine/IofTargetShape.h"

#include <algorithm>
#include <cmath>

namespace enginetest {

/// Reference-point height of a tool with flat radius rb and corner radius r over q, from every
/// triangle of the shape, no grid: the highest of the contacts with each face's interior, each
/// side and each corner. Over a point P the tool stands at P.z + g(|P - q|), g the height of
/// the outline, concave and falling with the distance, so along a side a ternary search finds
/// the highest contact.
inline double bruteForceDrop(const IofTargetShape& shape, double rb, double r, double qx, double qy)
{
    const double reach = rb + r;
    auto g = [&](double p) { return p <= rb ? r : std::sqrt(std::max(0.0, r * r - (p - rb) * (p - rb))); };
    double best = -1e9;
    auto side = [&](const IofVertex* a, const IofVertex* b) {
        const double dx = b->x - a->x, dy = b->y - a->y;
        const double A = dx * dx + dy * dy;
        const double B = 2 * ((a->x - qx) * dx + (a->y - qy) * dy);
        const double C = (a->x - qx) * (a->x - qx) + (a->y - qy) * (a->y - qy) - reach * reach;
        const double disc = B * B - 4 * A * C;
        if (A < 1e-18 || disc < 0)
            return;
        double lo = std::max(0.0, (-B - std::sqrt(disc)) / (2 * A));
        double hi = std::min(1.0, (-B + std::sqrt(disc)) / (2 * A));
        if (lo > hi)
            return;
        auto h = [&](double t) {
            return a->z + t * (b->z - a->z) + g(std::hypot(a->x + t * dx - qx, a->y + t * dy - qy));
        };
        for (int i = 0; i < 100; ++i) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (h(m1) < h(m2))
                lo = m1;
            else
                hi = m2;
        }
        best = std::max(best, h((lo + hi) / 2));
    };
    for (const IofMeshChunk* c = shape.m_pMeshList; c; c = c->next)
        for (int m = 0; m < c->count; ++m)
            for (const IofFaceBlock* b = c->meshes[m].firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i) {
                    const IofFace& f = b->items[i];
                    if (f.box[0] > qx + reach || f.box[3] < qx - reach || f.box[1] > qy + reach ||
                        f.box[4] < qy - reach)
                        continue;
                    // Interior: the corner circle's centre C = (q - rb u, h), u the downhill
                    // direction, r off the plane, touching at C - r n.
                    const double* n = f.plane;
                    const double nxy = std::hypot(n[0], n[1]);
                    const double ux = nxy > 1e-12 ? n[0] / nxy : 0.0, uy = nxy > 1e-12 ? n[1] / nxy : 0.0;
                    const double cx = qx - rb * ux, cy = qy - rb * uy;
                    const double h = (r - n[3] - n[0] * cx - n[1] * cy) / n[2];
                    const double px = cx - r * n[0], py = cy - r * n[1];
                    bool inside = true;
                    for (int k = 0; k < 3 && inside; ++k) {
                        const IofVertex* a = f.vertex[k];
                        const IofVertex* e = f.vertex[(k + 1) % 3];
                        inside = (e->x - a->x) * (py - a->y) - (e->y - a->y) * (px - a->x) >= -1e-12;
                    }
                    if (inside)
                        best = std::max(best, h);
                    for (int k = 0; k < 3; ++k) {
                        const IofVertex* v = f.vertex[k];
                        const double p = std::hypot(v->x - qx, v->y - qy);
                        if (p <= reach)
                            best = std::max(best, v->z + g(p));
                        side(v, f.vertex[(k + 1) % 3]);
                    }
                }
    return best;
}

} // namespace enginetest
