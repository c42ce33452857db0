// Builds an outline step by step from existing curves: it starts on one curve, each step names
// the next curve (with a pick near the wanted crossing) or a point, and the current curve is cut
// between the previous corner and the new one. The pieces are chain elements carrying the sense
// in which the outline runs through them, with a parallel list of the curves they came from.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"

#include <vector>

class GtChainElement;
class PmGeom;
class PmList;

class KQ_EXPORT GtOutLine : public GtTools {
public:
    GtOutLine() = default;
    /// Starts on `curve` (referenced), chosen with `pick`.
    GtOutLine(PmGeom* curve, SpCoord3& pick);
    GtOutLine(const GtOutLine&) = delete;
    GtOutLine& operator=(const GtOutLine&) = delete;

    /// The first corner at the foot of p on the current curve. 0 without a current curve.
    int startAtPoint(SpCoord3& p);
    /// The first corner at the crossing of the current curve and `other` nearest to both picks.
    int startAtCrossing(PmGeom* other, SpCoord3& pick);
    /// Cuts the current curve from the last corner to its crossing with `other` nearest to
    /// `pick`, keeps that piece and moves on along `other`.
    int stepToEntity(PmGeom* other, SpCoord3& pick);
    /// Prepares (without keeping) the piece from the last corner to the foot of p.
    int stepToPoint(SpCoord3& p);
    /// Ends the outline at the foot of p; a closed curve without pieces is taken whole.
    int finishAtPoint(SpCoord3& p);
    /// Ends the outline; without pieces the whole current curve becomes the outline.
    int finish();
    /// Turns the side of the last corner over.
    void flipSense();
    /// Drops the last step and returns to the curve it was cut from. The current curve is
    /// released first, so on an empty outline the tool is left without one.
    int undo();
    [[nodiscard]] int isEmpty() const { return current == nullptr ? 1 : 0; }

    [[nodiscard]] PmList* pieceList() const { return pieces; }
    [[nodiscard]] PmList* sourceList() const { return sources; }
    [[nodiscard]] PmGeom* currentCurve() const { return current; }
    [[nodiscard]] GtChainElement* pendingPiece() const { return pending; }
    [[nodiscard]] const std::vector<SpCoord3>& corners() const { return vertices; }
    [[nodiscard]] const std::vector<int>& cornerSenses() const { return senses; }
    [[nodiscard]] const SpCoord3& lastFootPoint() const { return lastFoot; }

protected:
    ~GtOutLine() override;

private:
    void recordSense();
    int lastSense() const { return senses.empty() ? 0 : senses.back(); }
    /// The piece of the current curve from the last corner to q (new, unreferenced), or null.
    GtChainElement* makePiece(const SpCoord3& q);
    void replacePending(GtChainElement* piece);
    void appendPiece(GtChainElement* piece, PmGeom* source);
    void wholeCurve(int direction);

    PmList* pieces = nullptr;
    PmList* sources = nullptr;
    PmGeom* current = nullptr;
    GtChainElement* pending = nullptr;
    SpCoord3 lastPick;
    std::vector<SpCoord3> vertices;
    SpCoord3 lastFoot;
    std::vector<int> senses;
};
