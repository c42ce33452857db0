// The base of the tools that create one new curve entity, the blend curve between two Bezier
// curves and the re-forming of a Bezier curve. A created curve is handed over with reference
// count 0: whoever fetches it through `createdGeom` takes the reference and owns it.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class PmGeom;
class SpBezier;

class KQ_EXPORT GtGenCurve : public GtTools {
public:
    /// Copies state and result and shares the created curve (no reference taken).
    GtGenCurve(const GtGenCurve& other) = default;
    GtGenCurve& operator=(const GtGenCurve& other) = default;

    /// The curve made by the last successful run, or null.
    [[nodiscard]] PmGeom* createdGeom() const { return created; }

protected:
    GtGenCurve() = default;
    ~GtGenCurve() override = default;

    /// Does nothing; each curve tool overrides it.
    int doit() override { return 0; }

    /// Stores the created curve (count 0, not referenced by the tool).
    void setCreatedGeom(PmGeom* geom) { created = geom; }

private:
    PmGeom* created = nullptr;
};

/// Joins two Bezier curve entities by a new Bezier curve that leaves the chosen end of the
/// first curve along its direction and arrives at the chosen end of the second, so that the
/// three run as one path.
class KQ_EXPORT GtBlendCv : public GtGenCurve {
public:
    /// Holds both curves; point1 and point2 choose their ends (the nearer end, the start on a
    /// tie); `endCondition` is the construction's condition code at both ends: 7 and 8 take
    /// the raw parametric derivatives, the others the unit tangent and the curvature vector; 4,
    /// 6 and 8 scale the tangent to a third of the chord.
    GtBlendCv(PmGeom* curve1, PmGeom* curve2, const SpCoord3& point1, const SpCoord3& point2, int endCondition);
    GtBlendCv() = default;
    GtBlendCv(const GtBlendCv&) = delete;
    GtBlendCv& operator=(const GtBlendCv&) = delete;

    /// Builds the blend: 0 when a curve was created (state 2, result 0), -1 otherwise (wrong
    /// state, a curve that is not a Bezier curve, or chosen ends closer than 1e-6; nothing
    /// changes then).
    int doit() override;

protected:
    ~GtBlendCv() override;

    /// The construction's input: the chosen end of curve1, the pass points and the chosen end
    /// of curve2, with the first and second end vectors at both ends (zero inside). 0, or -1
    /// when the tool may not run or the two ends are closer than 1e-6.
    int blendInput(TpArray<SpCoord3>& points, TpArray<SpCoord3>& firsts, TpArray<SpCoord3>& seconds) const;

private:
    /// First and second end vectors of a curve at parameter t for the tool's condition code.
    void endVectors(const SpBezier& curve, double t, double h, SpCoord3& first, SpCoord3& second) const;

    PmGeom* curve1 = nullptr;
    PmGeom* curve2 = nullptr;
    SpCoord3 point1;
    SpCoord3 point2;
    TpArray<SpCoord3> passPoints;
    int endCondition = 0;
};

/// Re-forms one Bezier curve (merging runs of tiny segments within a tolerance).
class KQ_EXPORT GtReformCv : public GtGenCurve {
public:
    /// Holds the curve entity and stores the tolerance and the mode (state 1).
    GtReformCv(PmGeom* curve, double tol, int mode);
    GtReformCv() = default;
    GtReformCv(const GtReformCv&) = delete;
    GtReformCv& operator=(const GtReformCv&) = delete;

    /// Re-forms a copy of the curve: nothing unless the state is 1 and the entity is a Bezier
    /// curve; otherwise state 2 and result 0 with a new curve, or -1 when re-forming failed.
    void reform();

protected:
    ~GtReformCv() override;

private:
    PmGeom* curve = nullptr;
    double tol = 0.0;
    int mode = 0;
};
