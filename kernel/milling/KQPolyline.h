// The milling side's polyline: an ordered list of points, open or closed, kept as a curve
// entity so that milling areas can be stored and drawn on the work plane.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class PmGLPoints;
class SpMat44;

class KQ_EXPORT KQPolyline : public PmCurve {
public:
    static constexpr int kTypeId = 6204;

    KQPolyline() = default;
    /// count points given as x, y, z triples.
    KQPolyline(int count, const double* xyz, int closed);
    /// The first count points of the array.
    KQPolyline(int count, const TpArray<SpCoord3>& points, int closed);

    int isA() const override { return kTypeId; }
    /// Writes only its own chunk (no chunk of the curve base).
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// Copies the points out; returns their count.
    int GetPoints(TpArray<SpCoord3>& points) const;
    [[nodiscard]] int GetCount() const { return points_.arraySize(); }
    [[nodiscard]] int IsClosed() const { return closed_; }
    /// A new display polyline (owned by the caller): each point mapped by first, flattened to
    /// z = 0 and mapped by second; a closed polyline repeats its first point at the end.
    virtual PmGLPoints* drawingGeomOnWorkPlane(SpMat44* first, SpMat44* second);

private:
    int closed_ = 0;
    TpArray<SpCoord3> points_;
};
