// Directed curve elements: one curve of a chain or a closed loop, the sense in which the chain
// runs through it and the points where the chain enters and leaves it.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;

/// The common data of chain and loop elements. The stored points are copies: they follow the
/// curve only at the next `setDirection` or `setGeometry`.
class KQ_EXPORT GtCurveElement : public PmObject {
public:
    /// Sets `direction` 1 and fills the points; holds one reference on the curve.
    void setDirection(int d);
    void reverse() { setDirection(direction_ == 1 ? -1 : 1); }
    /// Holds `g` instead of the old curve and refills the points with the current direction.
    void setGeometry(PmGeom* g);

    [[nodiscard]] int direction() const { return direction_; }
    [[nodiscard]] PmGeom* geometry() const { return geometry_; }
    SpCoord3& chainStartPoint() { return start_; }
    SpCoord3& chainEndPoint() { return end_; }

    /// The sense and the two points on standard output.
    void print() const;

protected:
    GtCurveElement() = default;
    explicit GtCurveElement(PmGeom* curve);
    ~GtCurveElement() override;
    GtCurveElement(const GtCurveElement&) = delete;
    GtCurveElement& operator=(const GtCurveElement&) = delete;

private:
    int direction_ = 1;
    PmGeom* geometry_ = nullptr;
    SpCoord3 start_;
    SpCoord3 end_;
};

/// An element of a chain of curves.
class KQ_EXPORT GtChainElement : public GtCurveElement {
public:
    GtChainElement() = default;
    explicit GtChainElement(PmGeom* curve) : GtCurveElement(curve) { }
};

/// An element of a closed loop; it also gives the curve's outward direction at the loop's
/// start and end of the element.
class KQ_EXPORT GtLoopElement : public GtCurveElement {
public:
    GtLoopElement() = default;
    explicit GtLoopElement(PmGeom* curve) : GtCurveElement(curve) { }

    /// The curve's outward direction at the element's chain start.
    int startDirection(SpCoord3& v);
    /// The curve's outward direction at the element's chain end.
    int endDirection(SpCoord3& v);
};

/// The direction of travel of a chain at a joint. `entering` 0: leaving `e` at its chain end;
/// 1: entering `e` at its chain start. With `backward` set the chain is walked from its tail to
/// its head (leaving at the chain start, entering at the chain end). Made unit.
KQ_EXPORT SpCoord3 gt_travel_direction(GtCurveElement* e, int entering, int backward);
