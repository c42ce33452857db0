// Chaining of curves end to end from a start curve. Where several curves continue the chain, the
// mode decides: stop and let the caller choose (then `continueWith`), take only a
// tangent-continuous curve, or take the first curve found.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class GtChainElement;
class PmGeom;
class PmList;

class KQ_EXPORT GtChain : public PmObject {
public:
    /// Default of the direction tolerance (unitless): a turn whose cosine lies within this of 1
    /// continues the chain's direction, a turn under some 0.0014 rad (sqrt(2e-6)); a corner of
    /// 0.1 degree already breaks the chain.
    static constexpr double kTangentCosine = 1e-6;

    /// Chains from `start` through the curves of `curves` (copied; the caller's list stays).
    GtChain(PmList* curves, PmGeom* start, int chainMode, int chainOption);
    GtChain();
    ~GtChain() override;
    GtChain(const GtChain&) = delete;
    GtChain& operator=(const GtChain&) = delete;

    /// Grows the chain at its tail, then at its head: 2 when stopped at a branch, else 1.
    int chainAll();
    /// Grows the chain at its tail (from the start curve's end); returns `status`.
    virtual int chainForward();
    /// Grows the chain at its head (from the start curve's start); returns `status`.
    virtual int chainBackward();
    /// Resumes after a branch stop with the candidate of curve `g`: 0 when `g` is none of
    /// them, 2 at the next branch, else 1.
    int continueWith(PmGeom* g);

    /// A new list (count 0) of the curves of the current candidates.
    PmList* candidateList();
    /// 1 when the chain closes on itself.
    int isLoop();
    PmGeom* startGeometry();
    void setPointTolerance(double t) { pointTolerance = t; }
    void setDirectionTolerance(double t) { directionTolerance = t; }
    /// Only curves of the ids added join the chain.
    void addGeometryId(int id);

    [[nodiscard]] int getStatus() const { return status; }
    /// The chain from head to tail, as `GtChainElement`s.
    [[nodiscard]] PmList* getChainList() const { return chainList; }
    /// The curves not chained.
    [[nodiscard]] PmList* getRestCurves() const { return restCurves; }
    /// 1 when a walk stopped at its step bound (more steps than curves) rather than at its end.
    [[nodiscard]] int boundReached() const { return walkBound; }

protected:
    virtual void chain();
    virtual void collectCandidates();
    virtual GtChainElement* selectCandidate();
    virtual GtChainElement* selectByAngle();
    virtual GtChainElement* selectByTangency();
    virtual int isChainable(PmGeom* /*g*/) { return 1; }
    virtual int isSelectedId(PmGeom* g);
    virtual void prependElement(GtChainElement* e);
    virtual void appendElement(GtChainElement* e);
    virtual int isExcluded(PmGeom* /*g*/) { return 0; }
    /// The direction of `e` at `currentPoint` for the angle rule (flag 0: the current
    /// element, 1: a candidate). Sets nothing here, so the first candidate wins.
    virtual void directionAtJoint(GtChainElement* /*e*/, int /*flag*/, SpCoord3& /*v*/) { }

    int status = 0;
    int chainMode = 0;
    int chainOption = 0;
    int backwardFlag = 0;
    PmList* restCurves = nullptr;
    GtChainElement* firstElement = nullptr;
    GtChainElement* currentElement = nullptr;
    SpCoord3 currentPoint;
    /// End points that agree to this in each coordinate (mm) meet.
    double pointTolerance = kPmPointTol;
    /// The cosine's shortfall from 1 of a turn under which a candidate continues the chain.
    double directionTolerance = kTangentCosine;
    TpArray<int> geometryIds;
    bool idFilter = false;
    PmList* chainList = nullptr;
    PmList* candidates = nullptr;
    int walkBound = 0;

private:
    void setCurrent(GtChainElement* e, const SpCoord3& point);
    void dropCandidates();
    /// Adds `e` at the growing end and takes its curve out of `restCurves`.
    void addAtGrowingEnd(GtChainElement* e);
};
