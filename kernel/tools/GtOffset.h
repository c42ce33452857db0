// Offsetting of a curve or a chain of curves in the XY plane, to one side or both. Each curve
// is offset by its own entity; for a chain the tool joins the pieces at the corners: cut back
// where they cross, extended where they stop short, or closed by an arc about the corner. A
// chain that ends where it starts is a loop, joined at that corner too.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

class GtChainElement;
class PmGeom;
class PmList;

class KQ_EXPORT GtOffset : public GtTools {
public:
    /// The defaults: no chain, so `doit` produces nothing.
    GtOffset();
    /// One curve; side -1 makes the element run backwards, so the curve is offset with side 1.
    GtOffset(PmGeom* curve, SpCoord3& params, double distance, int side, int offsetMode);
    /// A chain of `GtChainElement`s (a reference is taken on the list); a chain of two or more
    /// elements whose end meets its start within 1e-6 is a loop.
    GtOffset(PmList* chain, double distance, int side, int offsetMode);
    GtOffset(const GtOffset&) = delete;
    GtOffset& operator=(const GtOffset&) = delete;

    /// 0: corners cut and extended; 2: no corner work; other: cut, gaps closed by arcs. A chain
    /// of one element always keeps 2.
    void setCornerMode(int mode);

    /// Offsets the chain; 1 when the last side produced a piece.
    int doit() override;

    /// The result elements (`GtChainElement`), owned by the tool.
    [[nodiscard]] PmList* getResultList() const { return resultList; }
    [[nodiscard]] int getCornerMode() const { return cornerMode; }

protected:
    ~GtOffset() override;

private:
    PmList* offsetSide(int s);
    void joinCorners(PmList* pieces);
    void classify(GtChainElement* a, GtChainElement* b, int& code, SpCoord3& c);
    PmGeom* cutPiece(GtChainElement* piece, const SpCoord3& from, const SpCoord3& to);
    /// Cuts the result pieces from index `firstResult` on where they come nearer to the chain
    /// than the distance, and drops the nearer parts.
    void keepClearance(int firstResult);
    /// Neighbours a and b (each held once) that cross short of their ends are replaced by
    /// their parts up to the crossing (held once); they stay when either cut fails.
    void meetAtCrossing(GtChainElement*& a, GtChainElement*& b);
    void addCornerArc(GtChainElement* piece, const SpCoord3& centre, const SpCoord3& from, const SpCoord3& to);

    PmList* chain = nullptr;
    PmList* jointPoints = nullptr;
    SpMat44 planeMatrix;
    double offsetParams[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    double bezierTolerance = 0.01;
    int closed = 0;
    int single = 0;
    int side = 1;
    int cornerMode = 2;
    int offsetMode = 0;
    int produced = 0;
    PmList* resultList = nullptr;
};
