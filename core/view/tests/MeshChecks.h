// Properties of triangle meshes that the model tests assert: closed (every edge met once in each
// direction), orientation by signed volume, enclosed volume.
#pragma once

#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace viewtest {

inline std::vector<TPMTriangle> trianglesOf(const TAVTriSurface& surface)
{
    return surface.GetTriangles();
}

inline std::vector<TPMTriangle> trianglesOf(const TAVTriModel& model)
{
    std::vector<TPMTriangle> all;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles())
            all.push_back(t);
    return all;
}

/// True when every non-degenerate triangle's edges are matched by reversed edges of the others,
/// with vertices equal to 1e-6 mm. Degenerate triangles (at poles) are left out: their edges
/// cancel among themselves.
inline bool isClosed(const std::vector<TPMTriangle>& triangles)
{
    using Key = std::tuple<long long, long long, long long>;
    const auto key = [](const TPMVec3D& p) {
        return Key(std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6));
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (const TPMTriangle& t : triangles) {
        if ((t.V1 - t.V0).Cross(t.V2 - t.V0).Length() < 1e-12)
            continue;
        const Key k[3] = {key(t.V0), key(t.V1), key(t.V2)};
        for (int e = 0; e < 3; ++e) {
            const Key& a = k[e];
            const Key& b = k[(e + 1) % 3];
            if (a == b)
                continue;
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reversed = edges.find({edge.second, edge.first});
        if (reversed == edges.end() || reversed->second != count)
            return false;
    }
    return true;
}

/// Signed volume by the divergence theorem: positive when the normals (P1 - P0) x (P2 - P0)
/// point out of a closed mesh.
inline double signedVolume(const std::vector<TPMTriangle>& triangles)
{
    double six = 0.0;
    for (const TPMTriangle& t : triangles)
        six += t.V0.Dot(t.V1.Cross(t.V2));
    return six / 6.0;
}

} // namespace viewtest
