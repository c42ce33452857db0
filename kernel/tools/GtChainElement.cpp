/*
 * Keeps a counted reference to one curve with the sense it is run through, and fills the stored
 * end points from both. The constructor and setGeometry hand over to setDirection, which reads the
 * curve's points and orders them. The direction functions ask the curve itself and use only the
 * stored sense, so they need a non-null curve.
 */
#include "kernel/tools/GtChainElement.h"

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"

#include <cstdio>

GtCurveElement::GtCurveElement(PmGeom* curve) : geometry_(curve)
{
    if (geometry_ != nullptr)
        geometry_->ref();
    setDirection(1);
}

GtCurveElement::~GtCurveElement()
{
    if (geometry_ != nullptr)
        geometry_->unref();
}

void GtCurveElement::setDirection(int d)
{
    direction_ = d;
    if (geometry_ == nullptr)
        return;
    PmList* points = geometry_->endPoint();
    // Without points the stored ones stay as they were, although direction_ has already changed.
    if (points == nullptr)
        return;
    points->ref();
    const std::vector<PmPoint*> p = pmListItems<PmPoint>(points);
    if (!p.empty()) {
        const SpCoord3 s = p[0]->pointData();
        const SpCoord3 e = p.size() > 1 ? p[1]->pointData() : s;
        if (geometry_->isClose() != 0) {
            start_ = s;
            end_ = s;
        } else if (d == 1) {
            start_ = s;
            end_ = e;
        } else {
            start_ = e;
            end_ = s;
        }
    }
    points->unref();
}

void GtCurveElement::setGeometry(PmGeom* g)
{
    // The new curve is referenced first, so passing the curve already held cannot drop its last
    // reference.
    if (g != nullptr)
        g->ref();
    if (geometry_ != nullptr)
        geometry_->unref();
    geometry_ = g;
    setDirection(direction_);
}

void GtCurveElement::print() const
{
    std::printf("%s", direction_ == 1 ? "方向 : 正方向\n" : "方向 : 逆方向\n");
    std::printf("チェイン開始点 \n");
    start_.print();
    std::printf("チェイン終了点 \n");
    end_.print();
}

int GtLoopElement::startDirection(SpCoord3& v)
{
    return direction() == 1 ? geometry()->directionVectorOfStart(v, 0) : geometry()->directionVectorOfEnd(v, 0);
}

int GtLoopElement::endDirection(SpCoord3& v)
{
    return direction() == 1 ? geometry()->directionVectorOfEnd(v, 0) : geometry()->directionVectorOfStart(v, 0);
}

SpCoord3 gt_travel_direction(GtCurveElement* e, int entering, int backward)
{
    // Leaving forwards is the outward direction at the chain end; entering forwards is the
    // inward direction at the chain start. Walking backwards swaps the ends.
    const bool atChainEnd = (entering == 0) != (backward != 0);
    // A reversed curve ends where the chain starts: with direction -1, entering 0 and backward 0,
    // atChainEnd is true and atCurveEnd false, so the curve's start is asked.
    const bool atCurveEnd = atChainEnd == (e->direction() == 1);
    SpCoord3 v;
    if (atCurveEnd) {
        e->geometry()->directionVectorOfEnd(v, entering);
    } else {
        e->geometry()->directionVectorOfStart(v, entering);
    }
    v.unit();
    return v;
}
