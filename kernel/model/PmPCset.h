// The trimming topology of a surface in its (u, w) parameter plane: `PmPCset` is an ordered set
// of parametric curves answering the 2-D questions for the whole set, `PmLoop` a closed chain of
// trim curves with its orientation, `PmFace` the loops of one trimmed surface (outer loops
// counter-clockwise, holes clockwise; the kept region lies on the left of every curve).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"

#include <cstdint>

class PmList;
class SpBezier;

/// The trim curves of one loop: the loop's curves whose mapping into space succeeded (from the
/// first entry on) and, beside each, the curve in space or null where it came out degenerate.
/// Every entry holds a reference, released by the destructor.
struct KQ_EXPORT PmBezSurfLoopInfo {
    explicit PmBezSurfLoopInfo(int count);
    ~PmBezSurfLoopInfo();
    PmBezSurfLoopInfo(const PmBezSurfLoopInfo&) = delete;
    PmBezSurfLoopInfo& operator=(const PmBezSurfLoopInfo&) = delete;

    int loopNo = -1;
    int count = 0;
    PmObject** paramCurves = nullptr;
    PmObject** spaceCurves = nullptr;
};

inline constexpr int kPmPCsetId = 1161;
inline constexpr int kPmFaceId = 1162;
inline constexpr int kPmLoopId = 1163;

class KQ_EXPORT PmPCset : public PmPCurve {
public:
    /// Parameter units: a point or rectangle of the parameter plane meets the loops to this, so
    /// a point on a loop counts as on it; the kernel's parameter equality.
    static constexpr double kLoopTolerance = 1e-6;

    PmPCset() = default;
    PmPCset(const PmPCset&) = delete;
    PmPCset& operator=(const PmPCset&) = delete;

    int isA() const override { return kPmPCsetId; }
    void registerSave() override;
    /// The curve chunk, then 1161: list reference, direction flag, reserved.
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmPCset(this); }
    int geometryId() override { return 101; }

    /// The curve list, or null before the first curve.
    [[nodiscard]] PmList* curveList() const { return list; }
    /// Appends the curve (the list takes a reference) and merges its box into the set's: 0, or
    /// -1 when the list cannot be made.
    int addPCurve(PmPCurve* curve);
    /// The curve at position index (from 0), or null.
    [[nodiscard]] PmGeom* getItemByOrder(int index) const;
    /// The box of all curves again; nothing without a list.
    void recalcBoundary();
    /// Transforms every curve; the set's box stays as it is.
    void transform(SpMat44* matrix, int kind) override;

    PmList* d2AbstractByAnArea(double* rectangle) override;
    /// A new composite of every curve mapped through map; the largest error in *error. Null
    /// without curves.
    PmGeom* mapThenCreate(PmMapFunction map, double tolerance, double* error) override;
    /// Crossings of every curve with u = c, sorted and merged; null when the line misses the
    /// set's box widened by the tolerance.
    Pm_d2_result_type1* d2CrossWithVertical(double c, double tolerance) override;
    Pm_d2_result_type1* d2CrossWithHorizon(double c, double tolerance) override;
    /// Sum of the curves' angles around point; status (set to 1 by the caller) cleared, and
    /// the sum so far returned, when a curve passes through the point.
    double d2AngleWithPoint(double* point, double tolerance, int* status) override;
    /// -1 when the rectangle misses the set's box, 1 when it holds the box or a curve passes
    /// through it, else the last curve's answer.
    int d2Pick(double* rectangle, double tolerance) override;
    /// The intervals of the line u = c that lie in the set's region (nodes from `d2CrossWith*`
    /// with the inside gaps filled); the caller frees them with `node_list__free`.
    Pm_d2_result_type1* d2ProductOfVertical(double c, double tolerance);
    Pm_d2_result_type1* d2ProductOfHorizon(double c, double tolerance);

protected:
    /// A deep copy: the curve list is duplicated with every curve.
    explicit PmPCset(const PmPCset* other);
    ~PmPCset() override;

    PmList* list = nullptr;
    std::uint16_t direction = 0;
    std::int16_t reserved = 0;
};

class KQ_EXPORT PmLoop : public PmPCset {
public:
    PmLoop() = default;
    /// An empty loop with the direction flag (its low 16 bits).
    explicit PmLoop(int direction) { setLoopDirection(direction); }

    int isA() const override { return kPmLoopId; }
    PmObject* duplicate() const override { return new PmLoop(this); }
    PmGeom* drawingGeom() override { return nullptr; }
    int geometryId() override { return 103; }

    void setLoopDirection(int value) { direction = static_cast<std::uint16_t>(value); }
    /// The flag zero-extended: -1 reads back as 65535.
    [[nodiscard]] int loopDirection() const { return direction; }

    /// 1 when the loop runs clockwise (negative signed area), 0 counter-clockwise or empty.
    int checkDirection();
    /// Signed area enclosed by the loop's curves (positive counter-clockwise).
    double signedArea();
    /// Reverses the order of the curves and each curve in place; the flag is negated once for
    /// every curve reversed.
    void reverse();
    /// One list of the pieces of every curve inside the rectangle; null without curves.
    PmList* d2AbstractByAnArea(double* rectangle) override;
    /// Brackets the curves with begin(1) and end(1).
    void drawAtParamc(PmSegmentOutput output, PmDrawBracket begin, PmDrawBracket end, int mode) override;

    /// The loop's curves mapped through map, each smoothed and reduced within 0.001; curves that
    /// fail or come out with coincident control points are left out. The largest error in
    /// *error.
    PmList* mapCurveList(PmMapFunction map, double tolerance, double* error);
    /// The loop's curves beside their mapped curves (see `PmBezSurfLoopInfo`).
    PmBezSurfLoopInfo* GetTrimCurves(PmMapFunction map, double tolerance, double* error);

    /// For the point (u, w): the unit tangent of the nearest trim curve at its nearest point and
    /// the unit vector from that point to the given one. 0, or -1 without curves.
    int getTant(const double* point, SpCoord3& tangent, SpCoord3& direction);

    /// Signed area of the curve's segments, control points taken relative to origin (u, w).
    static double d2CalcArea(const SpBezier& curve, const double* origin);
    /// ½∫(x y' − y x') dt of one segment of count control points (x, y, z each), exactly.
    static double cal_bezier_segment__d2_calc_area(const double* points, int count);
    /// Product of two Bernstein polynomials of p and q coefficients into result (p + q − 1
    /// coefficients); nothing when resultSize is smaller.
    static void cal_bezier_segment__d1_d1_product(const double* a, int p, const double* b, int q, double* result,
                                                  int resultSize);

protected:
    explicit PmLoop(const PmLoop* other) : PmPCset(other) { }
    ~PmLoop() override = default;
};

class KQ_EXPORT PmFace : public PmPCset {
public:
    PmFace() = default;

    int isA() const override { return kPmFaceId; }
    PmObject* duplicate() const override { return new PmFace(this); }
    PmGeom* drawingGeom() override { return nullptr; }
    int geometryId() override { return 102; }

    /// Classifies the rectangle (u0, w0, u1, w1): 0 a curve passes through it, 1 inside the
    /// kept region, -1 outside.
    int inclusionCheck(double* rectangle);
    /// 1 when the point lies on a curve or inside the kept region, else -1; always tested
    /// with 1e-6, whatever tolerance is given.
    int d2InclusionCheckOfAPoint(double* point, double tolerance);
    /// The pieces of all loops inside the rectangle in one list; null when none gives one.
    PmList* d2AbstractByAnArea(double* rectangle) override;
    /// Loops that run counter-clockwise.
    int outerLoopCount();
    /// A new list of every hole and the n-th outer loop (from 1), in list order; 0 gives the
    /// holes only.
    PmList* getOuterLoopSet(int n);
    /// Position of the loop whose box encloses the others.
    int getOuterLoopNo();
    /// begin(0), the loops of `getOuterLoopSet`(n) (every loop for 0), end(0).
    void drawAtParamc(PmSegmentOutput output, PmDrawBracket begin, PmDrawBracket end, int n) override;

protected:
    explicit PmFace(const PmFace* other) : PmPCset(other) { }
    ~PmFace() override = default;
};
