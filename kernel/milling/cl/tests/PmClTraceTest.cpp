/*
 * Runs PmClTrace over short paths and checks the waits, the position texts and the lines drawn.
 * Trace parses the bytes, hands the tracer a WaitLog as its clock and clears the shared texts; run
 * then starts one trace pass that reports through keepText. Timer, step and mode are set before
 * run, and the tracer keeps its position from one run to the next, which the single-step tests
 * depend on.
 */
#include "kernel/milling/cl/PmClTrace.h"

#include "kernel/milling/cl/PmSegment.h"
#include "kernel/milling/cl/tests/ClRecorder.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using cltest::Bytes;
using cltest::Recorder;

namespace {

// Records the requested milliseconds without sleeping, so waits can be compared exactly and cost
// no time. Both time queries return the same fixed value, so elapsed time measured with this clock
// is zero.
class WaitLog final : public platform::Clock {
public:
    std::chrono::system_clock::time_point now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
    void sleepFor(std::chrono::milliseconds d) override { waits.push_back(static_cast<int>(d.count())); }
    std::vector<int> waits;
};

// The callback has no parameter for a target, so the texts are collected here. Constructing any
// Trace empties them; check the texts of one before making the next.
std::vector<std::string> texts;
void keepText(TwCanvas*, const char* text)
{
    texts.emplace_back(text);
}

struct Trace {
    explicit Trace(const Bytes& bytes) : trace(new PmClTrace("memory"))
    {
        trace->ref();
        cltest::fill(*trace, bytes);
        trace->calcBoundary();
        trace->setClock(clock);
        texts.clear();
    }
    // The tracer is released in the destructor body, before the member clock is destroyed, so the
    // clock outlives this object's use of it.
    ~Trace() { trace->unref(); }
    PmClTrace* operator->() const { return trace; }
    int run(Recorder& canvas)
    {
        PmAttr attr;
        return trace->traceStart(&canvas, attr, keepText);
    }
    PmClTrace* trace;
    WaitLog clock;
};

TEST(PmClTrace, WaitsFollowTheFeedTheTimerAndTheCap)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int timer;
        int maxStop;
        int wait;
    };
    // Ten units at 600 per minute take one second: 1000 ms at timer 1, 250 at timer 4, cut to
    // maxStop if that is lower. A negative timer is a fixed wait in milliseconds that ignores the
    // cap, so -50 waits 50 even with a cap of 10. The rapid of 120 units in 600 ms corresponds to
    // 12000 per minute.
    const Bytes tenAt600 = Bytes().feed(600).start(0, 0, 0).move(1, 10, 0, 0).end();
    const Case cases[] = {
        {"real time, capped", tenAt600, 1, 100, 100},
        {"real time", tenAt600, 1, 2000, 1000},
        {"four times faster", tenAt600, 4, 2000, 250},
        {"fixed wait", tenAt600, -50, 10, 50},
        {"rapid at the G00 feed, capped", Bytes().start(0, 0, 0).move(0, 120, 0, 0).end(), 1, 100, 100},
        {"rapid at the G00 feed", Bytes().start(0, 0, 0).move(0, 120, 0, 0).end(), 1, 1000, 600},
        {"no feed known waits the cap", Bytes().start(0, 0, 0).move(1, 1, 0, 0).end(), 1, 70, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace t(c.bytes);
        t->setTimer(c.timer);
        t->maxStop(c.maxStop);
        t->traceMode(PmClTrace::kSingleStep);
        Recorder canvas;
        EXPECT_EQ(t.run(canvas), 1);
        // Each path has a single move, so exactly one wait is logged.
        EXPECT_EQ(t.clock.waits, std::vector<int>{c.wait});
        EXPECT_EQ(t->traceStatus(), PmClTrace::kIdle);
    }
}

TEST(PmClTrace, ReportsThePositionLessTheCornerRadiusInZMode)
{
    Trace t(Bytes()
                .zmode(1)
                .comment("F DIAM=6,RADI=3")
                .feed(250)
                .start(0, 0, 20)
                .move(1, 1, 2, 10)
                .move(0, 1, 2, 30)
                .end());
    Recorder canvas;
    t.run(canvas);
    ASSERT_EQ(texts.size(), 2u);
    // The radius 3 is taken off Z: 10 becomes 7, and below 30 becomes 27. The rapid shows dashes
    // although the feed of 250 is still the last one read.
    EXPECT_EQ(texts[0], "X      1.000\nY      2.000\nZ      7.000\nF    250.000");
    EXPECT_EQ(texts[1], "X      1.000\nY      2.000\nZ     27.000\nF  ---------");
    EXPECT_TRUE(t.clock.waits.empty()) << "timer 0 never waits";
}

TEST(PmClTrace, StepsSingleStepsAndRewindsAtTheEnd)
{
    Bytes b;
    b.start(0, 0, 0);
    for (int i = 1; i <= 6; ++i)
        b.feed(100).move(1, float(i), 0, 0);
    b.end();
    Trace every3(b);
    // With six moves and a step of 3, the third and the sixth are reported.
    every3->setStep(3);
    Recorder canvas;
    every3.run(canvas);
    ASSERT_EQ(texts.size(), 2u) << "every third move, feeds not counted";
    EXPECT_EQ(texts[0].substr(0, 12), "X      3.000");
    EXPECT_EQ(every3->tracePos(), 0) << "the end rewinds";

    Trace single(b);
    single->traceMode(PmClTrace::kSingleStep);
    Recorder first;
    single.run(first);
    EXPECT_EQ(first.kinds(), "L");
    EXPECT_EQ(single->lastKind(), PmClTrace::kLine);
    // The next step draws the highlight again (removing it), then the next move.
    Recorder second;
    single.run(second);
    ASSERT_EQ(second.kinds(), "LL");
    EXPECT_DOUBLE_EQ(second.drawn[0].to.x(), 1.0);
    EXPECT_DOUBLE_EQ(second.drawn[1].to.x(), 2.0);
    EXPECT_GT(single->tracePos(), 0);

    single->traceMode(PmClTrace::kReset);
    Recorder reset;
    // The run in reset mode sets the position back; the mode has to return to 0 before the path is
    // traced again.
    single.run(reset);
    EXPECT_EQ(single->tracePos(), 0);
    single->traceMode(0);
    // Earlier runs of this tracer have left their texts here, so they are dropped before the six
    // moves are counted.
    texts.clear();
    single.run(reset);
    EXPECT_EQ(texts.size(), 6u) << "after a reset the run starts at the beginning";
}

TEST(PmClTrace, StartsAgainAtAChosenSegment)
{
    Trace t(Bytes().code(550).segment(1, 0).feed(300).move(1, 1, 0, 0).segment(1, 0).move(1, 7, 7, 0).end());
    const auto segs = pmListItems<PmSegment>(t->getSegList());
    ASSERT_EQ(segs.size(), 2u);
    Recorder canvas;
    t->setTracePoint(segs[1], &canvas);
    t->traceMode(PmClTrace::kSingleStep);
    t.run(canvas);
    ASSERT_EQ(texts.size(), 1u);
    // Tracing begins in the second segment, yet the feed of 300 set in the first one is reported,
    // so the start point brings the feed in force with it.
    EXPECT_EQ(texts[0], "X      7.000\nY      7.000\nZ      0.000\nF    300.000");
    PmClTrace* copy = static_cast<PmClTrace*>(t->duplicate());
    copy->ref();
    // The copy takes over the current trace position and does not begin at the start.
    EXPECT_EQ(copy->tracePos(), t->tracePos());
    copy->unref();
}

} // namespace
