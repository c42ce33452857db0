// The triangles of a model that can reach the scan strip of a rotary scan, sorted once by the
// angles at which they can reach it. Turning the model to an angle then turns only the
// candidates of that angle instead of every triangle, and keeps exactly the triangles, in the
// order, that turning every triangle keeps.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMTrsf.h"

#include <cstdint>
#include <vector>

class TAVTriModel;

/// The strip is the scan box's X and Y extent in the turned model; the floor is the height
/// below which a turned triangle is of no use (its highest corner lies below it).
class RotaryStripIndex {
public:
    /// Indexes every triangle of `model` (surfaces in order) for `box` and `floorMm`.
    RotaryStripIndex(const TAVTriModel& model, const TPMBox3D& box, double floorMm);

    [[nodiscard]] bool IsFor(const TAVTriModel* model, const TPMBox3D& box, double floorMm) const;

    /// Appends to `records` (x, y, z of each kept corner, three corners a triangle) the
    /// triangles turned by `trsf`, a rotation about X, that `KeepTurned` keeps, in model order.
    /// `candidates` is working storage. Returns the number of triangles kept.
    int CollectTurned(const TPMTrsf& trsf, std::vector<double>& records,
                      std::vector<std::int32_t>& candidates) const;

    /// The plain form: turns every triangle of `model` by `trsf` and appends those that
    /// `KeepTurned` keeps. Returns the number kept.
    static int CollectTurnedPlain(const TAVTriModel& model, const TPMTrsf& trsf, const TPMBox3D& box,
                                  double floorMm, std::vector<double>& records);

    /// Turns the corners `v` (nine doubles) about X by the Y-Z block of `trsf` into `out` and
    /// tells whether the turned triangle is kept: its highest corner is not below `floorMm` and
    /// its box meets `box` in X and Y.
    static bool KeepTurned(const double* v, const TPMTrsf& trsf, const TPMBox3D& box, double floorMm,
                           double* out);

private:
    const TAVTriModel* m_model;
    TPMBox3D m_box;
    double m_floorMm;
    std::vector<double> m_corners;            ///< nine doubles per triangle, model order
    std::vector<std::int32_t> m_always;        ///< triangles that may reach the strip at any angle
    std::vector<std::vector<std::int32_t>> m_bins;  ///< per angle bin, ascending
    double m_binWidthRad = 0.0;
};
