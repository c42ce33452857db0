// Curve trimming: a curve cut where it crosses one boundary curve (divided there, or extended
// to a crossing that lies beyond its end), or between its crossings with two boundaries. The
// fillet variant also chooses one of the pieces by direction.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class PmGeom;
class PmList;

class KQ_EXPORT GtTrim : public GtTools {
public:
    /// Holds the curve and its boundaries (one reference each); boundary2 may be null. With a
    /// second boundary the curve is trimmed between both crossings.
    GtTrim(PmGeom* curve, PmGeom* boundary1, PmGeom* boundary2);
    GtTrim(const GtTrim&) = delete;
    GtTrim& operator=(const GtTrim&) = delete;

    /// pickCurve: a point on the part to keep (arcs that must be extended); pick1 and pick2:
    /// points near the wanted crossing with each boundary.
    void setPickPoints(const SpCoord3& pickCurve, const SpCoord3& pick1);
    void setPickPoints(const SpCoord3& pickCurve, const SpCoord3& pick1, const SpCoord3& pick2);
    /// 1 trims between two crossings; forced with a single crossing it trims at that one.
    void setTrimBoth(int both) { trimBoth = both; }

    /// Finds the crossings and trims: 0 failed, 1 divided into pieces, 2 one piece.
    int trimCurve();
    int doit() override { return trimCurve(); }

    /// -1 before a run.
    [[nodiscard]] int getTrimResult() const { return trimResult; }
    /// The pieces of the last run, owned by the tool (null before or after a failed trim).
    [[nodiscard]] PmList* pieces() const { return pieceList; }
    [[nodiscard]] int crossingCount() const { return crossCount; }
    /// Crossing i (0 with boundary1, 1 with boundary2) and its parameter on the curve.
    [[nodiscard]] SpCoord3 crossPoint(int i) const;

protected:
    ~GtTrim() override;

    PmGeom* curve = nullptr;
    PmGeom* boundary1 = nullptr;
    PmGeom* boundary2 = nullptr;
    int trimResult = -1;
    int trimBoth = 0;
    SpCoord3 pickCurve;
    SpCoord3 pick1;
    SpCoord3 pick2;
    SpArrayD crossParams;
    TpArray<SpCoord3> crossPoints;
    int crossCount = 0;
    PmList* pieceList = nullptr;

private:
    int findCrossing(PmGeom* boundary, const SpCoord3& pick, int slot);
    void trimAtOne();
    void trimAtBoth();
    void holdPieces(PmList* list);
};

class KQ_EXPORT GtTrimFillet : public GtTrim {
public:
    GtTrimFillet(PmGeom* curve, PmGeom* boundary1, PmGeom* boundary2);

    /// Trims and returns the piece that runs on in boundary1's direction at the crossing, or
    /// null. The piece belongs to the tool.
    PmGeom* pieceAlongBoundary();
    /// Trims and returns the last piece leaving the crossing within 45 degrees (strictly) of
    /// the direction, or null. The piece belongs to the tool.
    PmGeom* pieceAlongDirection(const SpCoord3& direction);

    [[nodiscard]] const SpCoord3& referenceDirection() const { return refDirection; }

protected:
    ~GtTrimFillet() override = default;

private:
    template <class Match> PmGeom* lastMatching(Match match);

    SpCoord3 refDirection;
};
