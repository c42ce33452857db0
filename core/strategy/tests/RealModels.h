// Real models nobody here modelled, for judging finishing paths: a terrain height field from a
// Terragen file (assimp's test models) and a mechanical part of OpenCASCADE's samples.
#pragma once

#include "core/model/TAVTriModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace realmodels {

inline const char* const kTerrainTer = "/usr/share/assimp/models/TER/RealisticTerrain.ter";
inline const char* const kMotorStl = "/usr/share/opencascade/data/stl/motor.stl";

/// A Terragen terrain (chunks SIZE, XPTS, YPTS, SCAL, CRAD, CRVM, then ALTW: a height scale and
/// base of 16 bits each and the points' 16-bit heights row by row) as a height-field surface
/// `sizeMm` square with its relief scaled to `reliefMm`, its lowest point at z 0. False when
/// the file cannot be read as one.
[[nodiscard]] inline bool readTerrain(const std::string& path, double sizeMm, double reliefMm, TAVTriModel& model)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 16 || bytes.compare(0, 16, "TERRAGENTERRAIN ") != 0)
        return false;
    const auto i16 = [&](std::size_t at) {
        std::int16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return static_cast<int>(v);
    };
    std::size_t at = 16;
    int nx = 0, ny = 0;
    while (at + 4 <= bytes.size()) {
        const std::string tag = bytes.substr(at, 4);
        at += 4;
        if (tag == "XPTS" || tag == "YPTS" || tag == "SIZE") {
            if (at + 4 > bytes.size())
                return false;
            // SIZE is one less than the points on a side; XPTS and YPTS, where given, hold.
            const int n = i16(at);
            if (tag == "SIZE") {
                nx = nx > 0 ? nx : n + 1;
                ny = ny > 0 ? ny : n + 1;
            } else {
                (tag == "XPTS" ? nx : ny) = n;
            }
            at += 4;
        } else if (tag == "SCAL") {
            at += 12;
        } else if (tag == "CRAD" || tag == "CRVM") {
            at += 4;
        } else if (tag == "ALTW") {
            if (nx < 2 || ny < 2 || at + 4 + 2 * static_cast<std::size_t>(nx) * ny > bytes.size())
                return false;
            at += 4; // the scale and base only move and stretch the heights, which are rescaled
            std::vector<double> h(static_cast<std::size_t>(nx) * ny);
            for (std::size_t k = 0; k < h.size(); ++k)
                h[k] = i16(at + 2 * k);
            const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
            const double base = *lo, scale = *hi > *lo ? reliefMm / (*hi - *lo) : 0.0;
            const double step = sizeMm / (std::max(nx, ny) - 1);
            const auto p = [&](int i, int j) {
                return TPMVec3D(i * step, j * step, (h[static_cast<std::size_t>(j) * nx + i] - base) * scale);
            };
            TAVTriSurface surface;
            for (int j = 0; j + 1 < ny; ++j)
                for (int i = 0; i + 1 < nx; ++i) {
                    surface.AddTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1));
                    surface.AddTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1));
                }
            model.AddTriSurface(std::move(surface));
            return true;
        } else {
            return false;
        }
    }
    return false;
}

/// The corners of every triangle of the model, nine coordinates a triangle.
inline std::vector<double> triangles(const TAVTriModel& model)
{
    std::vector<double> tris;
    for (int k = 0; k < model.GetSurfaceNumber(); ++k)
        for (const TPMTriangle& t : model.GetSurface(k).GetTriangles())
            for (int i = 0; i < 3; ++i)
                tris.insert(tris.end(), {t.GetVtx(i).x, t.GetVtx(i).y, t.GetVtx(i).z});
    return tris;
}

} // namespace realmodels
