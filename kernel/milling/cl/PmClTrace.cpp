/*
 * Plays the tool path in one loop: motion records move the tool position, and those that complete
 * a step are also drawn, reported, waited for and stored as the resume place. This state outlives
 * a run, so a stopped run can carry on from the last displayed step. Control comes through mode_,
 * which is looked at on each pass, so a command given from within the callback takes effect before
 * the next record is read. The last displayed element is kept because it is drawn a second time
 * before the next one appears.
 */
#include "kernel/milling/cl/PmClTrace.h"

#include "kernel/milling/cl/PmCld.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/model/TwCanvas.h"
#include "platform/Clock.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>

namespace {

/// mm/min: a feed below this is none (a rapid or an unset feed); no time is reckoned from it.
/// Any feed a machine runs is many orders above, and the time's division stays finite.
constexpr double kNoFeed = 1e-6;
// Timing feed in mm/min after an integer feed record; the number in the record itself is only
// displayed.
constexpr double kIntFeedTiming = 100.0;

// Coordinates and feeds lie in the integer words as float bit patterns, so the bits are
// reinterpreted and not converted: the word 0x3F800000 reads as 1.0.
float fl(const std::int32_t* r, int i)
{
    return std::bit_cast<float>(r[i]);
}

} // namespace

PmClTrace::PmClTrace(const char* path) : PmClFile(path), clock_(&platform::systemClock()) { }

PmObject* PmClTrace::duplicate() const
{
    auto* copy = new PmClTrace(fileName());
    // Must come before the resume point is set, since blockAt looks the index up in the blocks the
    // copy holds by then.
    copy->copyParsedFrom(*this);
    copy->displayFeed_ = displayFeed_;
    copy->timingFeed_ = timingFeed_;
    // The resume point names the same block of the copy's own data.
    copy->resume_ = resume_ != nullptr ? copy->blockAt(blockIndex(resume_)) : nullptr;
    copy->tracePos_ = tracePos_;
    copy->step_ = step_;
    copy->timer_ = timer_;
    copy->maxStop_ = maxStop_;
    copy->g00Feed_ = g00Feed_;
    copy->lastKind_ = lastKind_;
    copy->lastLine_ = lastLine_;
    copy->lastArc_ = lastArc_;
    copy->lastSpline_ = lastSpline_;
    copy->current_ = current_;
    copy->mode_ = mode_;
    copy->status_ = status_;
    // The clock is shared and not owned, so it has to outlive both traces.
    copy->clock_ = clock_;
    return copy;
}

int PmClTrace::redrawLast(TwCanvas* canvas, int forget)
{
    switch (lastKind_) {
    case kLine:
        canvas->drawLine(&lastLine_, 1);
        break;
    case kArc:
        canvas->drawArc(&lastArc_, 1);
        break;
    case kSpline:
        canvas->drawBezier(&lastSpline_);
        break;
    // With no element kept, the canvas is neither drawn on nor flushed, so a second call with
    // forget does nothing.
    default:
        return 1;
    }
    canvas->endDraw();
    canvas->refresh();
    if (forget != 0)
        lastKind_ = kNone;
    return 1;
}

void PmClTrace::setTracePoint(PmSegment* segment, TwCanvas* canvas)
{
    // The old element is dropped even for a null segment; the resume place, tool position and feed
    // then stay as they were.
    redrawLast(canvas, 1);
    if (segment == nullptr)
        return;
    resume_ = segment->block();
    tracePos_ = segment->wordPosition();
    current_.set(segment->startPosition());
    displayFeed_ = timingFeed_ = segment->feed();
}

int PmClTrace::waitMs(bool feedMove, double length) const
{
    if (timer_ < 0)
        return -timer_;
    if (timer_ == 0)
        return 0;
    const double feed = feedMove ? timingFeed_ : static_cast<double>(g00Feed_);
    if (feed < kNoFeed)
        return maxStop_;
    // Length over feed gives minutes, hence the 60 and the 1000: 10 mm at 6000 mm/min take 0.1 s,
    // and timer 2 halves that to about 50 ms.
    const double ms = length / feed * 60.0 / timer_ * 1000.0;
    return std::min(static_cast<int>(ms), maxStop_);
}

int PmClTrace::traceStart(TwCanvas* canvas, PmAttr&, Callback callback)
{
    if (mode_ == kFromStart || resume_ == nullptr || position(resume_, tracePos_) == 0)
        rewindCld();
    status_ = kRunning;
    int stepsDone = 0;
    int countdown = step_;
    bool feedMove = true;
    const double zOffset = getZMode() != 0 ? getRadi() : 0.0;
    auto restart = [&] {
        tracePos_ = 0;
        rewindCld();
        resume_ = currentBlock();
    };
    for (;;) {
        // Tested before the redraw, so a stop or a finished single step leaves its element on
        // display; the first pass of a run that goes on drops it.
        if (mode_ == kStop || (mode_ == kSingleStep && stepsDone >= 1))
            break;
        redrawLast(canvas, 1);
        if (mode_ == kReset) {
            restart();
            break;
        }
        std::int32_t* rec = nullptr;
        if (readCld(&rec) == 0)
            break;
        const std::int32_t type = rec[0];
        if (type == ycl::kEnd) {
            restart();
            break;
        }
        double length = 0.0;
        int kind = kNone;
        switch (type) {
        case ycl::kStart:
            current_.set(fl(rec, 1), fl(rec, 2), fl(rec, 3));
            break;
        case ycl::kMove: {
            kind = kLine;
            feedMove = rec[1] != 0;
            const SpCoord3 end(fl(rec, 2), fl(rec, 3), fl(rec, 4));
            lastLine_ = SpLine3(current_, end);
            current_ = end;
            length = lastLine_.length();
            break;
        }
        case ycl::kArc:
            kind = kArc;
            lastArc_ = SpArcCL(current_, rec);
            current_.set(fl(rec, 3), fl(rec, 4), fl(rec, 5));
            feedMove = true;
            break;
        case ycl::kSpline: {
            int n = 0, k = 0;
            // Rejected counts leave kind at kNone, so the record is passed over and the tool
            // position stays.
            if (!splineCounts(rec, recordWords(), n, k))
                break;
            kind = kSpline;
            splineCurve(rec, recordWords(), n, k, lastSpline_);
            current_ = splinePoint(rec, n, k, n);
            feedMove = true;
            break;
        }
        case ycl::kFeed:
            displayFeed_ = timingFeed_ = fl(rec, 2);
            break;
        case ycl::kFeedInt:
            displayFeed_ = rec[1];
            timingFeed_ = kIntFeedTiming;
            break;
        default:
            break;
        }
        if (kind == kNone)
            continue;
        // With step_ 3 the countdown goes 2, 1, 0: two motion records only move the tool position
        // and the third is displayed. With 0 or 1 the first decrement already lets the record
        // through.
        if (--countdown > 0)
            continue;
        countdown = step_;
        ++stepsDone;
        lastKind_ = static_cast<std::uint8_t>(kind);
        redrawLast(canvas, 0);
        if (callback != nullptr) {
            char text[1024];
            const double z = current_.zcd() - zOffset;
            if (feedMove)
                std::snprintf(text, sizeof text, "X %10.3lf\nY %10.3lf\nZ %10.3lf\nF %10.3lf", current_.xcd(),
                              current_.ycd(), z, displayFeed_);
            else
                std::snprintf(text, sizeof text, "X %10.3lf\nY %10.3lf\nZ %10.3lf\nF  ---------", current_.xcd(),
                              current_.ycd(), z);
            callback(canvas, text);
        }
        const int wait = waitMs(feedMove, length);
        if (wait > 0)
            clock_->sleepFor(std::chrono::milliseconds(wait));
        resume_ = currentBlock();
        tracePos_ = position();
    }
    status_ = kIdle;
    return 1;
}
