// The outline of a milling region, drawn as curves in model space, made into a closed chain of
// flat Bezier curves on the top of the stock: each curve is mapped into the projection
// coordinates, flattened to z = 0, cleaned of micro segments (or re-formed), mapped into the
// stock's coordinates, and the chain is checked for connection.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpMat44.h"

class PmComposit;
class PmGeom;
class PmList;
class PmSurface;
class SpBezier;

class KQ_EXPORT KQMillingRegion {
public:
    KQMillingRegion() = default;
    /// Releases the region curve, the mapped curves and the path surface.
    virtual ~KQMillingRegion();
    KQMillingRegion(const KQMillingRegion&) = delete;
    KQMillingRegion& operator=(const KQMillingRegion&) = delete;

    /// The region as `count` curves of the caller's array, which must stay alive until the
    /// mapping is done (neither copied nor owned); 0.
    int RegionCurves(int count, PmGeom** curves);
    /// The region as one closed curve: a circle (as its Bezier form within 0.0001) or a Bezier
    /// curve whose ends meet within 1e-6; 0, or -1 for null or any other geometry.
    int RegionCurve(PmGeom* curve);
    /// Model to projection coordinates, then flattened curves to stock coordinates.
    void ProjectCoordniate(const SpMat44& projection, const SpMat44& stock);
    /// Stores the stock's x, y and z size.
    void StockSize(const double* size);

    /// Maps the curves (when given) or the region curve: 0 with state 1; -1 without curves,
    /// when no curve is left or the curves make no closed chain; -2 when the region curve
    /// cannot be re-formed.
    int MapCurveToStockTop();
    /// A new composite (owned by the caller) of the mapped curves in chain order; null unless
    /// the mapping succeeded.
    [[nodiscard]] PmComposit* GetMappedCurve() const;

    /// Asks for the path surface (state 2); 0. Nothing builds it.
    int CreatePathSurace();
    /// The path surface when asked for; null otherwise.
    [[nodiscard]] PmSurface* GetPathSurace() const;

    [[nodiscard]] int state() const { return mappingState; }

protected:
    /// A Bezier curve's data into `out` (0); lines, arcs and elliptic arcs leave `out` as it is
    /// (0); -1 for anything else.
    int GetBezierCurve(PmGeom* geometry, SpBezier& out);
    int MapCurvesToStockTop();
    int MapACurveToStockTop();

private:
    void releaseMapped();

    double stockSize[3] = {0.0, 0.0, 0.0};
    PmGeom* regionCurve = nullptr;
    int curveCount = 0;
    PmGeom** curves = nullptr;
    SpMat44 projectionMatrix;
    SpMat44 stockMatrix;
    int mappingState = -1;
    int reserved = -1;
    PmList* mapped = nullptr;
    PmSurface* pathSurface = nullptr;
};

/// Kept for the library's interface; it holds nothing.
class KQ_EXPORT KQOptHolder {
public:
    virtual ~KQOptHolder();
};
