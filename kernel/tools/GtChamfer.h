// The chamfer of two crossing lines: a straight line joining the points at a given distance
// from their crossing on each line, chosen by two picks among the up to four such lines, with
// each line trimmed back to it.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;
class PmList;

class KQ_EXPORT GtChamfer : public GtTools {
public:
    /// Holds both lines (one reference each); the picks lie near the chamfer's end on each line.
    GtChamfer(PmGeom* line1, PmGeom* line2, const double* distance, const SpCoord3& pick1, const SpCoord3& pick2);
    /// The same inputs in another order; the leading point is not used.
    GtChamfer(PmGeom* line1, PmGeom* line2, const SpCoord3& point, const SpCoord3& pick1, const SpCoord3& pick2,
              double distance);
    GtChamfer(const GtChamfer&) = delete;
    GtChamfer& operator=(const GtChamfer&) = delete;

    /// Builds the candidate chamfer lines; the outcome is in chamferResult and candidates.
    virtual void calculate();
    /// The candidate nearest to the picks (a reversed candidate counts too), held by the tool;
    /// null (chamferResult -3) when there is no candidate.
    PmGeom* chooseChamfer();
    /// A new entity (count 0, the caller's): line1 (which 1) or line2 trimmed back to the
    /// chosen chamfer, the part beyond it away from the corner; null without one.
    PmGeom* trimLine(int which);

    /// 0 computed (or not yet run), -2 the lines do not cross, -3 no chamfer.
    [[nodiscard]] int getChamferResult() const { return chamferResult; }
    [[nodiscard]] const SpCoord3& getCorner() const { return corner; }
    [[nodiscard]] PmList* getCandidates() const { return candidates; }

protected:
    ~GtChamfer() override;

private:
    PmGeom* line1 = nullptr;
    PmGeom* line2 = nullptr;
    int chamferResult = 0;
    SpCoord3 corner;
    SpCoord3 pick1;
    SpCoord3 pick2;
    double distance = 0.0;
    PmList* candidates = nullptr;
    PmGeom* chamferLine = nullptr;
};
