// The CL run loop: every move of the input cuts the stock; feeds follow the cut amount; the
// tool, holder and rapids are checked for interference; air stretches are held in the move
// buffer and rewritten into escape, safe-height and approach sequences; at the end the solid,
// the list report and the optimised CL file are written.
#pragma once

#include "diravu/lib/ClFile.h"
#include "diravu/lib/CutMove.h"
#include "diravu/lib/ToolAssembly.h"
#include "diravu/lib/ToolComments.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Op5Sol3;

namespace tavdiravu {

class OptimiserRun;
class ParameterStore;

/// What the window shows of a run; every call comes from the worker thread.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    /// The run loop starts: the solid and tool it cuts, ANIM-COLOR and INCH-MODE.
    virtual void started(const Op5Sol3& solid, const ToolAssembly& tool, int animColor, int inchMode)
    {
        (void)solid;
        (void)tool;
        (void)animColor;
        (void)inchMode;
    }
    /// The percentage of the input read changed.
    virtual void progress(int percent) { (void)percent; }
    /// A move was simulated: from, to, its record, the feed and spindle speed, and whether it was
    /// above CUT-ZMAX (+1) or below CUT-ZMIN (-1).
    virtual void moved(const float from[3], const float to[3], const ClRecord& record, double feed, double spindle,
                       int outside)
    {
        (void)from;
        (void)to;
        (void)record;
        (void)feed;
        (void)spindle;
        (void)outside;
    }
    /// The tool outline changed (a tool comment rebuilt the assembly).
    virtual void toolChanged() { }
    /// The compensation mark: its value, or 0 to clear it.
    virtual void compensation(int value) { (void)value; }
};

/// One entry of the move buffer.
struct BufferedMove {
    ClRecord record; // 200, 210 or 211 as read
    int motion = 0;  // motion code of a straight move; -1 for an arc
    int modeSub = 0; // CL mode subcode (below CL version 10)
    int clCode = 0;  // CL code
    int feedCode = 0;
    double feed = 0;
    double length = 0;
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    int colour = 0;
    int kinds = 0; // interference collected for the move
    float where[2][3] = {{0, 0, 0}, {0, 0, 0}};
    double projection = 0;         // necessary projection length, when above 0
    mutable bool reported = false; // its interference was written out
};

class RunLoop {
public:
    RunLoop(OptimiserRun& run, ParameterStore& parameters, Op5Sol3& solid, ToolAssembly& tool, double holderSafetyMm,
            RunObserver* observer = nullptr);
    ~RunLoop();

    /// Runs the input to its end and the end-of-run steps; messages end the run through the
    /// OptimiserRun's message path.
    void run();

private:
    struct Searched {
        int entry = -1;      // buffer entry of the path point
        double fraction = 0; // where in the entry
        float path[3] = {0, 0, 0};
        float safe[3] = {0, 0, 0};
        int result = 0; // 0 path point safe, 1 shifted, -1 ran out, -2 stopped at a rapid
        [[nodiscard]] bool shifted() const { return result == 1; }
    };

    void scanHeader();
    void firstHolePass();
    void dispatch(ClRecord& record);
    // Ends the run with the error of a refused tool comment.
    [[noreturn]] void failComment(const ParsedComment& parsed);
    void handleMove(ClRecord& record);
    int SimulateMove(int kind, const float from[3], const float to[3], int flags, double& outLength, double& outFeed,
                     int& kinds, double& projection, bool reportNow);
    double feedFor(int kind, double length, double xyLength, double volume, const double engagement[2],
                   const float from[3], const float to[3]);
    void finish();
    void writeReport();
    // The ".ls2" file beside the list file with the projection length the tool needs.
    void writeNecessaryLength(double lengthMm);

    // Output helpers.
    void write(const ClRecord& record);
    void writeMode(int sub, int value = 0, bool withValue = false);
    void writeFeed(double feed);
    void writeMove(int motion, const float p[3]);
    void writeCompensation(int on, int value);
    void reportKinds(int kinds, const float a[3], const float b[3], double projection);

    // Move buffer and cut sections.
    void bufferMove(const ClRecord& record, int motion, const float from[3], const float to[3], double length,
                    int kinds, double projection);
    void flushBuffer();
    void clearBuffer();
    void writeBuffered(int kind, const BufferedMove& entry);
    void writeBufferedPart(const BufferedMove& entry, const float upTo[3]);
    void cutSection(const ClRecord& record, int motion, const float to[3]);
    // Tests the path point of `entry` at `fraction`; true when it or a shift of it is safe.
    bool probeAt(Searched& out, int entry, double fraction);
    [[nodiscard]] bool reachesExtent(const float from[3], const float to[3], const ToolBody& body) const;
    Searched FindEscapePoint(double distance);
    Searched FindApproachPoint(double distance);
    int SafePointProbe(float point[3]);
    double AirLengthBetween(const Searched& escape, const Searched& approach) const;
    void ApproachFrom(bool fromStart, float approachPoint[3]);
    double RewriteAirStretch();
    void EscapeToStart(bool withBuffer);
    void EscapeToHeight(float next[3]);
    void ApproachSequence(int type, double height, const float target[3], double available);
    void EscapeSequence(double height, const float point[3], int compensation);
    double RapidHeight(int mode, const float P[3], const float Q[3], double& needed);
    bool CheckDescent(const float point[3]);
    void settleClear();
    void rebuildAssemblies();

    OptimiserRun& run_;
    ParameterStore& p_;
    Op5Sol3& solid_;
    ToolAssembly& tool_;
    ToolAssembly clearance_;
    ToolAssembly undercut_;
    bool haveUndercut_ = false;
    double holderSafetyMm_;
    RunObserver* observer_;
    ToolComments comments_;
    std::unique_ptr<OpsCLR> reader_;
    std::unique_ptr<OpsCLW> writer_;
    CutState cut_;
    double workingMm_ = 0.0001;
    double smallMm_ = 1e-8;
    int mode_ = 0;
    int clVersion_ = 10;
    int headerSecond_ = -1;
    std::uintmax_t fileSize_ = 1;
    int percent_ = -1;

    float position_[3] = {0, 0, 0};
    float start_[3] = {0, 0, 0};
    bool haveStart_ = false;
    int clMode_ = 0;
    int clCode_ = 0;
    int modeSub_ = 0;
    int runningNumber_ = 0;
    int feedCode_ = 0;
    double feed_ = 0;
    double programmedFeed_ = 0;
    double spindle_ = 0;
    int toolChanges_ = 0;
    double largestRatio_ = 0;
    double largestProjection_ = 0;
    bool warned11001_ = false;
    int colour_ = 0;
    double engagement_[2] = {0.1, 0.1};

    // Cut sections.
    std::vector<BufferedMove> buffer_;
    bool wrapped_ = false;
    int rapidSlot_ = -1;
    float bufferStart_[3] = {0, 0, 0};
    double available_ = 0;
    int compensation_ = 0; // 0x10 pending, low bits value + 1
    int loopState_ = 0;
    bool finalEscape_ = false;
    bool inAir_ = false;
    double airLength_ = 0;
    bool clearSettled_ = false;
    int lastMoveCut_ = 0;
    int outside_ = 0; // the last move lay above CUT-ZMAX (1) or below CUT-ZMIN (-1)
    bool clearFromFiles_ = false;

    std::vector<bool> holeCuts_;
    std::size_t holeIndex_ = 0;
};

} // namespace tavdiravu
