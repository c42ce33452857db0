// Searches for closed loops of a given number of curves whose end points meet: one loop from a
// start curve (GtSearchLoopS), every loop through a start curve (GtSearchLoop) and every loop
// of a curve set, each once (GtSearchLoopM). The searches poll the kernel's cancel flag and
// answer -2 with what they found so far.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <cstdint>

class GtLoopElement;
class PmGeom;
class PmList;

/// The geometry-id filter, colour codes and tolerance the loop searches share and hand on.
class KQ_EXPORT GtLoopSearchSettings : public PmObject {
public:
    void addGeometryId(int id);
    void setOptions(int a, int b);
    void setTolerance(double t) { tolerance = t; }

protected:
    GtLoopSearchSettings() = default;
    GtLoopSearchSettings(std::int8_t a, std::int8_t b) : colourA(a), colourB(b) { }
    /// Whether a curve passes the id filter.
    int passesIdFilter(PmGeom* g) const;
    /// Gives another search this one's ids, colour codes and tolerance.
    void handOn(GtLoopSearchSettings& other) const;

    int status = 0;
    int loopSize = 0;
    TpArray<int> geometryIds;
    bool idFilter = false;
    std::int8_t colourA = 0;
    std::int8_t colourB = 0;
    double tolerance = kPmPointTol;
};

/// One closed loop of `loopSize` curves (2 to 6) beginning with the start curve.
class KQ_EXPORT GtSearchLoopS : public GtLoopSearchSettings {
public:
    GtSearchLoopS(PmList* curves, PmGeom* start, int loopSize, double tolerance);
    GtSearchLoopS();
    ~GtSearchLoopS() override;
    GtSearchLoopS(const GtSearchLoopS&) = delete;
    GtSearchLoopS& operator=(const GtSearchLoopS&) = delete;

    /// 1: loop found; 0: none; -2: cancelled.
    int search();
    /// The loop (or the partial chain left), as `GtLoopElement`s in loop order.
    [[nodiscard]] PmList* getLoop() const { return loopList; }
    PmGeom* startGeometry();
    /// 1 when the walk stopped at its step bound rather than at its end.
    [[nodiscard]] int boundReached() const { return walkBound; }

    /// Starts again from the start curve's chain start, walking backward: returns the number
    /// of candidates that meet it there.
    int startBackward();
    /// The candidate elements of the last collection (null before any).
    [[nodiscard]] PmList* candidateElements() const { return candidates; }
    /// The element of `c` that meets the start curve's chain start, reversed (a new element,
    /// count 0); null when it does not meet it, and `c` is then excluded.
    GtLoopElement* closingElementOf(PmGeom* c);
    /// 1 when `closingElementOf` excluded `c`.
    [[nodiscard]] int isExcludedFromClosing(PmGeom* c) const;

private:
    void setSearchBox(const SpCoord3& p);
    void extendLoop();
    void collectLoopCandidates();
    bool acceptCurve(PmGeom* c);
    GtLoopElement* makeLoopElement(PmGeom* c, const SpCoord3& p);
    GtLoopElement* pickNext();
    GtLoopElement* pickClosing();
    bool closesWith(GtLoopElement* k);
    bool closesLoop();
    void backtrack();
    void markDead(PmGeom* c);
    bool isDead(PmGeom* c);
    void setCurrent(GtLoopElement* e);
    void dropCandidates();

    SpBox searchBox;
    SpCoord3 currentPoint;
    PmList* curvePool = nullptr;
    GtLoopElement* startElement = nullptr;
    GtLoopElement* currentElement = nullptr;
    PmList* loopList = nullptr;
    PmList* candidates = nullptr;
    PmList* deadCurves = nullptr;
    PmList* unclosingCurves = nullptr;
    bool searchingBackward = false;
    int walkBound = 0;
};

/// Every loop through one start curve: after each loop its other curves are withdrawn.
class KQ_EXPORT GtSearchLoop : public GtLoopSearchSettings {
public:
    GtSearchLoop(PmList* curves, PmGeom* start, int loopSize, double tolerance);
    GtSearchLoop();
    ~GtSearchLoop() override;
    GtSearchLoop(const GtSearchLoop&) = delete;
    GtSearchLoop& operator=(const GtSearchLoop&) = delete;

    int search();
    /// The loops, each a `PmList` of `GtLoopElement`s.
    [[nodiscard]] PmList* getLoops() const { return loops; }

    friend class GtSearchLoopM;

private:
    PmList* curves = nullptr;
    PmList* loops = nullptr;
    PmGeom* startCurve = nullptr;
};

/// Every loop of a curve set, each kept once, trying every curve as start curve.
class KQ_EXPORT GtSearchLoopM : public GtLoopSearchSettings {
public:
    GtSearchLoopM(PmList* curves, int loopSize, double tolerance);
    GtSearchLoopM();
    ~GtSearchLoopM() override;
    GtSearchLoopM(const GtSearchLoopM&) = delete;
    GtSearchLoopM& operator=(const GtSearchLoopM&) = delete;

    int search();
    [[nodiscard]] PmList* getLoops() const { return loops; }

private:
    void addLoops(PmList* list);
    bool isDuplicateLoop(PmList* loop);

    PmList* curves = nullptr;
    PmList* loops = nullptr;
    PmList* remainingStarts = nullptr;
};
