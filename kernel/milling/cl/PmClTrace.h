// Animates a parsed CL file: walks the tool path move by move, highlights the element the tool
// is on, reports the tool position and feed through a callback after each step and waits
// between steps so the animation runs at a chosen multiple of the machining speed. It can be
// stopped, single-stepped, reset and resumed, or restarted at a segment.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/milling/cl/PmClFile.h"
#include "kernel/values/SpArcCL.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpRBezier.h"

#include <cstdint>

namespace platform {
class Clock;
}

class KQ_EXPORT PmClTrace : public PmClFile {
public:
    /// Called after every displayed step with the canvas and the position text.
    using Callback = void (*)(TwCanvas* canvas, const char* text);
    /// Commands read by `traceStart`.
    enum Mode : int { kFromStart = 2, kStop = 3, kSingleStep = 5, kReset = 6 };
    enum Status : int { kIdle = 1, kRunning = 2 };
    enum Kind : int { kNone = 0, kLine = 1, kArc = 2, kSpline = 3 };

    explicit PmClTrace(const char* path);
    ~PmClTrace() override = default;
    PmClTrace(const PmClTrace&) = delete;
    PmClTrace& operator=(const PmClTrace&) = delete;
    /// A trace over a copy of the data with this one's settings, place and state.
    [[nodiscard]] PmObject* duplicate() const override;

    [[nodiscard]] int traceMode() const { return mode_; }
    void traceMode(int mode) { mode_ = static_cast<std::uint8_t>(mode); }
    [[nodiscard]] int traceStatus() const { return status_; }
    [[nodiscard]] int tracePos() const { return tracePos_; }
    /// Motion records per displayed step (0 and 1: every one).
    void setStep(int step) { step_ = step; }
    /// 0 no waiting; n > 0 n times the machining speed; n < 0 a fixed wait of -n ms per step.
    void setTimer(int timer) { timer_ = timer; }
    /// The longest wait per step in ms, also the wait when no feed is known.
    void maxStop(int ms) { maxStop_ = ms; }
    /// The feed rapid moves are timed with.
    void g00Feed(int feed) { g00Feed_ = feed; }
    /// The clock the waits sleep on (the system clock by default).
    void setClock(platform::Clock& clock) { clock_ = &clock; }

    /// Runs until a stop: 1. The attribute is not read.
    int traceStart(TwCanvas* canvas, PmAttr& attr, Callback callback);
    /// Draws the last displayed element again, then flushes; with forget the element is dropped.
    int redrawLast(TwCanvas* canvas, int forget);
    /// The next run starts at the segment, the tool at its start with its feed.
    void setTracePoint(PmSegment* segment, TwCanvas* canvas);

    [[nodiscard]] int lastKind() const { return lastKind_; }

private:
    /// The wait after a step in ms.
    [[nodiscard]] int waitMs(bool feedMove, double length) const;

    double displayFeed_ = 0.0;
    double timingFeed_ = 0.0;
    SpCoord3 current_;
    SpLine3 lastLine_;
    SpArcCL lastArc_;
    SpRBezier lastSpline_;
    std::int32_t* resume_ = nullptr;
    int tracePos_ = 0;
    int step_ = 0;
    int timer_ = 0;
    int maxStop_ = 100;
    int g00Feed_ = 12000;
    std::uint8_t lastKind_ = kNone;
    std::uint8_t mode_ = 0;
    std::uint8_t status_ = kIdle;
    platform::Clock* clock_ = nullptr;
};
