/*
 * Draws pick results on a canvas and reports their end points. Each draw first lets prepare set
 * line style and colour as the flags ask, then passes its geometry to the canvas. Markers and
 * areas hold counted references to the segment or paths they show, taken on construction and given
 * back on destruction.
 */
#include "kernel/milling/cl/PmPath.h"

#include "kernel/milling/cl/PmSegment.h"
#include "kernel/model/TwCanvas.h"

#include <cstdio>
#include <utility>

void PmPath::prepare(TwCanvas* canvas, int style, int flags) const
{
    if ((flags & kDrawStyle) != 0)
        canvas->setLineStyle(style);
    if ((flags & kDrawColour) != 0)
        canvas->setColorIndex(colour_, 0);
}

int PmPath::draw(TwCanvas*, int, int)
{
    return 0;
}

SpCoord3& PmPath::startPoint(SpCoord3& point)
{
    // Reached only for a path class without its own override; the caller still gets a defined
    // point, the origin.
    std::printf("error PmPath::startPoint\n");
    point.set(0.0, 0.0, 0.0);
    return point;
}

SpCoord3& PmPath::endPoint(SpCoord3& point)
{
    std::printf("error PmPath::endPoint\n");
    point.set(0.0, 0.0, 0.0);
    return point;
}

int PmPathLine::draw(TwCanvas* canvas, int mode, int flags)
{
    // A non-zero move flag selects style 1, zero selects style 2.
    prepare(canvas, moveFlag_ != 0 ? 1 : 2, flags);
    canvas->drawLine(&line_, mode);
    return 1;
}

int PmPathArc::draw(TwCanvas* canvas, int mode, int flags)
{
    prepare(canvas, 1, flags);
    canvas->drawArc(&arc_, mode);
    return 1;
}

int PmPathNurbs::draw(TwCanvas* canvas, int, int flags)
{
    // The mode argument is ignored, as drawBezier is called without one.
    prepare(canvas, 1, flags);
    canvas->drawBezier(&curve_);
    return 1;
}

SpCoord3& PmPathNurbs::startPoint(SpCoord3& point)
{
    curve_.startPoint(point);
    return point;
}

SpCoord3& PmPathNurbs::endPoint(SpCoord3& point)
{
    curve_.endPoint(point);
    return point;
}

// Block and word stay empty in the base, so the place in the data has to be taken from the
// segment.
PmPathMarker::PmPathMarker(PmSegment* segment) : PmPath(0.0, nullptr, 0, 6, 0), segment_(segment)
{
    if (segment_ != nullptr)
        segment_->ref();
}

PmPathMarker::PmPathMarker(const PmPathMarker& other) : PmPath(other), segment_(other.segment_)
{
    // The copy needs its own reference because each destructor gives one back.
    if (segment_ != nullptr)
        segment_->ref();
}

PmPathMarker::~PmPathMarker()
{
    if (segment_ != nullptr)
        segment_->unref();
}

int PmPathMarker::draw(TwCanvas* canvas, int, int flags)
{
    prepare(canvas, 1, flags);
    if (segment_ == nullptr)
        return 1;
    canvas->setDrawMode(3);
    canvas->drawText(segment_->markerPoint());
    // Leaves the canvas in mode 4, whatever mode it had before the call.
    canvas->setDrawMode(4);
    return 1;
}

SpCoord3& PmPathMarker::startPoint(SpCoord3& point)
{
    if (segment_ != nullptr)
        point = segment_->markerPoint();
    else
        point.set(0.0, 0.0, 0.0);
    return point;
}

PmPathArea::PmPathArea(PmPath* a, PmPath* b) : first_(a), second_(b)
{
    // A single path always ends up in first_, so first_ is null only when both are.
    if (first_ == nullptr)
        std::swap(first_, second_);
    // Only word positions are compared: with a at 120 and b at 40, b becomes first_. Equal
    // positions keep the given order.
    if (first_ != nullptr && second_ != nullptr && second_->wordPosition() < first_->wordPosition())
        std::swap(first_, second_);
    if (first_ != nullptr)
        first_->ref();
    if (second_ != nullptr)
        second_->ref();
}

PmPathArea::~PmPathArea()
{
    if (first_ != nullptr)
        first_->unref();
    if (second_ != nullptr)
        second_->unref();
}

PmObject* PmPathArea::duplicate() const
{
    // Shares the two paths instead of copying them; the constructor takes new references.
    return new PmPathArea(first_, second_);
}

int PmPathArea::draw(TwCanvas* canvas, int mode, int flags)
{
    if (first_ != nullptr)
        first_->draw(canvas, mode, flags);
    if (second_ != nullptr)
        second_->draw(canvas, mode, flags);
    return 1;
}
