// The settings of surface generation that the surface tools and the shape model's settings
// record carry: tolerances, the G1 flag and the mesh counts of generated surfaces.
#pragma once

#include "kernel/KqExport.h"

#include <cstdint>

/// A plain 64-byte settings block; copies copy the whole block.
class KQ_EXPORT CaGenSurf {
public:
    CaGenSurf() = default;

    /// Copies every setting of other.
    void copyGenSurf(const CaGenSurf* other) { *this = *other; }

    double tolerance() const { return tol; }
    double toleranceAngle() const { return tolAngle; }
    int flagG1() const { return g1; }
    int umesh() const { return uMesh; }
    int wmesh() const { return wMesh; }
    /// Setters return the value set.
    double tolerance(double v) { return tol = v; }
    double toleranceAngle(double v) { return tolAngle = v; }
    int flagG1(int v) { return g1 = v; }
    int umesh(int v) { return uMesh = v; }
    int wmesh(int v) { return wMesh = v; }
    /// Both mesh counts.
    void mesh(int n) { uMesh = wMesh = n; }

    /// The block as stored: 64 bytes, little-endian.
    void toBytes(std::uint8_t* out) const;
    void fromBytes(const std::uint8_t* in);
    static constexpr int kBytes = 64;

private:
    double tol = 0.01;
    double tolAngle = 0.5;
    std::int32_t spare = 0;
    std::int32_t g1 = 0;
    std::int32_t uMesh = 3;
    std::int32_t wMesh = 3;
    std::uint8_t reserved[32] = {};
};
