// Removal of micro segments from a piecewise Bezier curve: each run of very short segments is
// cut out with a little of its surroundings and replaced by one cubic bridge tangent to the
// curve on both sides. A recursive pass repeats until no micro segment is left, the passes
// stop improving or the depth limit is reached. Closed curves can be bridged across the seam.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpBezier.h"

/// A run of at most five micro segments.
struct MicroGroup {
    int first = 0;
    int count = 0;
    /// 1 starts at segment 0; 2 ends at the last segment (without starting at 0); 0 inner.
    int kind = 0;
};

/// The micro runs at both sides of a closed curve's seam.
struct SeamGroups {
    /// 1 both, 2 start only, 3 end only, 4 none.
    int kind = 4;
    MicroGroup start;
    MicroGroup end;
};

/// What a replacement needs of the curve around a group.
struct ReformWindow {
    static constexpr int kMaxSegments = 10;
    int nc = 0;
    /// Micro segments in the window.
    int count = 0;
    /// Knots of the segment before the group (k0, k1) and after it (k2, k3).
    double k0 = 0.0, k1 = 0.0, k2 = 0.0, k3 = 0.0;
    /// Knots of the group's joints (count + 1 values; a seam window restarts at 0).
    double knots[kMaxSegments + 1] = {};
};

class KQ_EXPORT CurveReformPack {
public:
    /// Curve parameter (the knots run over [0, 1]): a segment whose knot interval is at or
    /// below this is micro. A hundredth of the curve: such slivers carry no shape of their own,
    /// only the noise of the joins and cuts that made them, and are bridged.
    static constexpr double kMicroInterval = 0.01;
    /// Deepest recursive pass.
    static constexpr int kMaxDepth = 20;

    CurveReformPack(const SpBezier& curve, double tolerance, int mode);

    /// Runs the re-forming; status 0 with the output curve, or -1.
    void execute();
    int status() const { return statusCode; }
    const SpBezier& outputCurve() const { return output; }

    /// One recursive pass: 0 done; -1 the seam replacement left nothing; -8 three stalled
    /// passes; -10 a replacement failed or the deepest pass still found micro segments.
    int reformPass(const SpBezier& curve);
    /// Runs of micro segments (at most five a group).
    void countMicroGroups(const SpBezier& curve, int* count) const;
    /// The first run of segments whose knot interval is at most tol.
    static void findMicroGroup(const SpBezier& curve, MicroGroup& group, int* found, double tol);
    static void gatherGroupWindow(const SpBezier& curve, const MicroGroup& group, ReformWindow& window);
    /// out = curve with the group bridged: 0, or -1.
    static int replaceGroup(const SpBezier& curve, const MicroGroup& group, const ReformWindow& window, SpBezier& out);
    /// The cut (t0, t1) around an inner group: 0, or -5 when neither neighbour keeps 0.01.
    static int searchGroupCut(const SpBezier& curve, const ReformWindow& window, int kind, double* cut);
    /// out = curve with its seam runs bridged across the seam (a copy when it has none): 0, or
    /// -1 when out is left without segments.
    static int reformSeam(const SpBezier& curve, int* kind, SpBezier& out);
    /// 1 when a run touches the seam, else 0.
    static int findSeamGroups(const SpBezier& curve, SeamGroups& groups, double tol);
    static void gatherSeamWindow(const SpBezier& curve, const SeamGroups& groups, ReformWindow& window);
    /// 0, or the code of the failing cut, bridge or chain (out unchanged then).
    static int replaceSeamGroups(const SpBezier& curve, const SeamGroups& groups, const ReformWindow& window,
                                 SpBezier& out);
    static int searchSeamCut(const SpBezier& curve, int kind, const ReformWindow& window, double* cut);

private:
    SpBezier workingResult;
    int depth = 0;
    int workingType = 0;
    int done = 0;
    double innerTolerance = kMicroInterval;
    int previousCount = 100;
    int stallCount = 0;
    int statusCode = -1;
    int mode = 0;
    double tolerance = 0.0;
    SpBezier input;
    SpBezier output;
};
