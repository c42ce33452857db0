// Private to the target mesh's sources: the steps that the one-by-one reading and the reading on
// all cores share, so that both give every face, edge and box the same values.
#pragma once

#include "core/engine/IofTargetMesh.h"
#include "core/engine/IofVector.h"

#include <cmath>
#include <cstdint>

namespace iofshape {

// mm: a triangle's or an edge's box is grown by this so that a query on its border, and the
// float copy of the box, still find it (floats of 100 mm round by some 4e-6 mm).
inline constexpr double kBoxGrowth = 0.0001;

// None: two faces meet in a concave edge when their normals' cross product points against the
// edge's direction by more than this; under it, rounding of nearly coplanar faces would mark
// flat edges concave.
inline constexpr double kConcaveTurn = 1e-6;

/// Edge-list length up to which a vertex's edges are found by walking its list; the edge table
/// holds every edge of a vertex with a longer list.
inline constexpr unsigned kEdgeScanLimit = 32;

enum class Facing : std::uint8_t { Degenerate, Upright, Up };

/// The unit normal `n` of triangle `p`, turned to face up; `down` tells that it pointed down, so
/// that the caller swaps the last two corners. Degenerate for a triangle of no normal, Upright
/// (and `down` false) for one whose normal lies within `flatTol` of horizontal.
inline Facing triangleFacing(const double p[3][3], double flatTol, double n[3], bool& down)
{
    down = false;
    if (!IofTriangleNormal(p[0], p[1], p[2], n))
        return Facing::Degenerate;
    if (std::fabs(n[2]) < flatTol)
        return Facing::Upright;
    if (n[2] < 0) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
        down = true;
    }
    return Facing::Up;
}

/// The float box of `count` points grown by kBoxGrowth.
inline void grownBox(const double (*p)[3], int count, float box[6])
{
    double b[6];
    IofPointsBox(p, count, kBoxGrowth, b);
    for (int k = 0; k < 6; ++k)
        box[k] = static_cast<float>(b[k]);
}

/// Sets a face's plane through `p[0]` along `n`, its box and its corners.
inline void setFace(IofFace* f, const double n[3], const double p[3][3], IofVertex* const vs[3])
{
    IofPlaneFromNormal(n, p[0], f->plane);
    grownBox(p, 3, f->box);
    for (int i = 0; i < 3; ++i)
        f->vertex[i] = vs[i];
}

inline std::uint64_t mix64(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

/// A new edge from a to b of `face` (null for none): its faces, ends and box; the caller links
/// it into its vertices' lists.
inline void setEdge(IofEdge* e, IofVertex* a, IofVertex* b, IofFace* face)
{
    e->face1 = face;
    e->vertex1 = a;
    e->vertex2 = b;
    const double pts[2][3] = {{a->x, a->y, a->z}, {b->x, b->y, b->z}};
    grownBox(pts, 2, e->box);
}

/// Gives an edge met again, from `a`, by `face`: the highest face of each side runs along it,
/// and the edge is concave once two faces that meet in a valley hold it. 0, or -2 (-3) for an
/// edge of no face met along (against) its direction.
inline int joinEdge(IofEdge* found, const IofVertex* a, IofFace* face)
{
    bool changed = false;
    if (found->vertex1 == a) {
        if (!found->face1)
            return -2;
        if (face->plane[2] > found->face1->plane[2]) {
            found->face1 = face;
            changed = true;
        }
    } else {
        if (!found->face1)
            return -3;
        if (!found->face2 || face->plane[2] > found->face2->plane[2]) {
            found->face2 = face;
            changed = true;
        }
    }
    if (changed && found->face1 && found->face2) {
        double d[3] = {found->vertex2->x - found->vertex1->x, found->vertex2->y - found->vertex1->y,
                       found->vertex2->z - found->vertex1->z};
        IofUnitize2d(d);
        double c[3];
        IofCross3d(found->face1->plane, found->face2->plane, c);
        if (c[0] * d[0] + c[1] * d[1] + c[2] * d[2] < -kConcaveTurn)
            found->concave = 1;
    }
    return 0;
}

} // namespace iofshape
