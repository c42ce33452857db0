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
    int CollectTurned(const TPMTrsf& trsf, std::vector<double>& records, std::vector<std::int32_t>& candidates) const;
    /// The same, with the vertex number of each kept corner appended to `ids`: corners at one
    /// position (or within 0.00001 of each other) share a number.
    int CollectTurned(const TPMTrsf& trsf, std::vector<double>& records, std::vector<std::int32_t>& ids,
                      std::vector<std::int32_t>& candidates) const;
    /// The count of vertex numbers.
    [[nodiscard]] int VertexCount() const { return m_vertexCount; }
    /// Whether a target shape with point tolerance `pointTolMm` merges the turned corners of a
    /// number, and only those, into one vertex at every turn.
    [[nodiscard]] bool NumbersMergeAs(double pointTolMm) const;

    /// The plain form: turns every triangle of `model` by `trsf` and appends those that
    /// `KeepTurned` keeps. Returns the number kept.
    static int CollectTurnedPlain(const TAVTriModel& model, const TPMTrsf& trsf, const TPMBox3D& box, double floorMm,
                                  std::vector<double>& records);

    /// Turns the corners `v` (nine doubles) about X by the Y-Z block of `trsf` into `out` and
    /// tells whether the turned triangle is kept: its highest corner is not below `floorMm` and
    /// its box meets `box` in X and Y.
    static bool KeepTurned(const double* v, const TPMTrsf& trsf, const TPMBox3D& box, double floorMm, double* out);

private:
    int Collect(const TPMTrsf& trsf, std::vector<double>& records, std::vector<std::int32_t>* ids,
                std::vector<std::int32_t>& candidates) const;

    const TAVTriModel* m_model;
    TPMBox3D m_box;
    double m_floorMm;
    std::vector<double> m_corners;   ///< nine doubles per triangle, model order
    std::vector<std::int32_t> m_ids; ///< vertex number of each corner
    int m_vertexCount = 0;
    double m_vertexSpanMm = 0.0;                   ///< largest spread of the corners of a number
    double m_vertexGapMm = 0.0;                    ///< least distance of corners of two numbers, at most 0.01
    std::vector<std::int32_t> m_always;            ///< triangles that may reach the strip at any angle
    std::vector<std::vector<std::int32_t>> m_bins; ///< per angle bin, ascending
    double m_binWidthRad = 0.0;
};
