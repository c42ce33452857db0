// The process-wide triangle store that the IGES conversion fills: each tessellated surface's
// display polygons become one triangle surface, in the order the surfaces come.
#pragma once

#include "cadio/tri/KqTriMdl.h"

#include <memory>
#include <string>

class SpPolyg3v_list;

/// Triangulates every polygon of the chain `polygons` (the display polygons of one surface)
/// into one triangle surface and appends it to `model` when it has a triangle. True, also for a
/// null chain; false when memory ran out, and then nothing of this chain is kept. Any other
/// exception goes on to the caller.
[[nodiscard]] bool appendPolygons(SpPolyg3v_list* polygons, kqtri::KqTriMdl& model);

class CTriangleStore {
public:
    static constexpr double kInitialToleranceMm = 0.01;

    /// The store, made on first use; it lives until the process ends.
    static CTriangleStore& instance();

    /// The model, made empty when there is none.
    kqtri::KqTriMdl& model();
    /// Drops the model; the next `model` makes a new, empty one.
    void clear();

    /// Triangulates every polygon of the chain `polygons` (the display polygons of one surface)
    /// into one triangle surface and appends it when it has a triangle. True, also for a null
    /// chain; false when memory ran out, and then nothing of this chain is kept. Any other
    /// exception goes on to the caller.
    [[nodiscard]] bool addPolygons(SpPolyg3v_list* polygons);

    [[nodiscard]] double tolerance() const { return toleranceMm_; }
    void setTolerance(double toleranceMm) { toleranceMm_ = toleranceMm; }

private:
    CTriangleStore() = default;

    std::unique_ptr<kqtri::KqTriMdl> model_;
    double toleranceMm_ = kInitialToleranceMm;
};
