// Bases of the curve entities: `PmCurve` marks an entity as a curve (lines, arcs, circles,
// ellipses and their kin); `PmPCurve` is the base of the parametric curves (Bezier curves and
// the trimming curve sets) and adds their operations in a surface's 2-D parameter plane.
// Neither writes a chunk of its own: a curve's record holds the box chunk, then the entity's.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmD2Result.h"
#include "kernel/model/PmGeom.h"

inline constexpr int kPmPCurveId = 1003;

class KQ_EXPORT PmCurve : public PmGeomB {
public:
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    int isCurve() override { return 1; }

    PmCurve(const PmCurve& other) = default;
    PmCurve& operator=(const PmCurve& other) = default;

protected:
    PmCurve() = default;
    /// Copies the box; count 0.
    explicit PmCurve(const PmCurve* other) : PmGeomB(other) { }
    ~PmCurve() override = default;
};

/// Maps count 3-D points (x, y, z each) from in to out; non-zero on success.
using PmMapFunction = int (*)(const double* in, double* out, int count);
/// Receives one piece of a curve: count 3-D control points.
using PmSegmentOutput = void (*)(const double* points, int count);
/// Opens or closes a run of pieces of the given kind.
using PmDrawBracket = void (*)(int kind);

class KQ_EXPORT PmPCurve : public PmCurve {
public:
    int isA() const override { return kPmPCurveId; }
    static PmObject* newObject() { return new PmPCurve(); }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    int geometryId() override { return -1; }
    int geometryType() override { return -1; }
    /// Parametric curves do not count as plain curves.
    int isCurve() override { return 0; }
    int isParametricCurve() override { return 1; }

    /// The pieces of the curve inside the rectangle (x0, y0, x1, y1), or null.
    virtual PmList* d2AbstractByAnArea(double* rectangle);
    /// A new geometry built from the curve mapped through map, or null.
    virtual PmGeom* mapThenCreate(PmMapFunction map, double tolerance, double* extra);
    /// Crossing intervals with x = c, sorted and merged along y; null when none.
    virtual Pm_d2_result_type1* d2CrossWithVertical(double c, double tolerance);
    /// Crossing intervals with y = c, sorted and merged along x.
    virtual Pm_d2_result_type1* d2CrossWithHorizon(double c, double tolerance);
    /// Sum of the angles the curve's pieces subtend from point; status 0 (and the sum stops)
    /// when a piece comes within tolerance of the point, else 1.
    virtual double d2AngleWithPoint(double* point, double tolerance, int* status);
    /// 1 when the curve touches the rectangle (x0, y0, x1, y1), else 0.
    virtual int d2Pick(double* rectangle, double tolerance);
    /// Hands the curve to a drawing sink piece by piece.
    virtual void drawAtParamc(PmSegmentOutput output, PmDrawBracket begin, PmDrawBracket end, int mode);

    PmPCurve(const PmPCurve& other) = default;
    PmPCurve& operator=(const PmPCurve& other) = default;

protected:
    PmPCurve() = default;
    explicit PmPCurve(const PmPCurve* other) : PmCurve(other) { }
    ~PmPCurve() override = default;
};
