// The work object with which a piecewise Bezier curve is intersected with one other element:
// a point, a line, a circle or arc, an ellipse or elliptic arc, another curve or a plane. It
// reports the crossings and, when asked and there is none, where the two come nearest. Built
// on the stack, computed once, read field by field.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpRBezier.h"
#include "kernel/values/TpArray.h"

#include <vector>

class SpArc3;
class SpBezier;
class SpCircle3;
class SpEllArc3;
class SpEllipse3;
class SpLine3;
class SpPlane;

class KQ_EXPORT BezierIsectPack {
public:
    /// Most crossings of the curve passes, and most pairs of the approach search.
    static constexpr int kCurveResults = 32;
    /// Most crossings of the polynomial pass: it stops there with kTableFull.
    static constexpr int kPlainCrossings = 30;
    /// The approach search stops after this many walked pairs with kApproachOverflow.
    static constexpr int kWalkedPairs = 29;
    /// A crossing table filled up.
    static constexpr int kTableFull = 3;
    /// Scratch memory could not be had.
    static constexpr int kNoMemory = -10;
    /// The approach search met more nearest pairs than it keeps: it reports none.
    static constexpr int kApproachOverflow = -111;

    /// Empty pack: mode 0, no results, tolerance 0.01.
    BezierIsectPack() = default;
    /// The pack computed at once for c and e (see the calc members).
    BezierIsectPack(const SpBezier& c, const SpCoord3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpLine3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpArc3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpCircle3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpEllipse3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpEllArc3& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpBezier& e, int mode, double tolerance);
    BezierIsectPack(const SpBezier& c, const SpPlane& e, int mode, double tolerance);

    // Computations. Each stores the mode (1: crossings only; other values also the nearest
    // approach when the curves do not cross) and overwrites every result. Parameters are the
    // curves' global parameters (0 to 1). The result is the status of the search: 0; kTableFull
    // when a crossing table filled (what was found is kept); a negative code when the crossing
    // or approach search failed (then no crossings, or no approaches).

    /// The nearest points of the curve to p (ties within 1e-6 all kept); within `tolerance`
    /// each is also a crossing, at the midpoint of p and the curve point. Mode not read.
    int calcPoint(const SpBezier& c, const SpCoord3& p, int mode);
    /// Crossings with the infinite line through the line's ends, else the nearest approaches;
    /// the line parameter is 0 at its start and 1 at its end. Mode not read.
    int calcLine(const SpBezier& c, const SpLine3& line, int mode);
    /// The whole circle of the arc: crossings outside its sweep are reported too.
    int calcArc(const SpBezier& c, const SpArc3& arc, int mode);
    int calcCircle(const SpBezier& c, const SpCircle3& circle, int mode);
    int calcEllipse(const SpBezier& c, const SpEllipse3& ellipse, int mode);
    /// The whole ellipse of the arc, as cubic pieces within 1e-6.
    int calcEllArc(const SpBezier& c, const SpEllArc3& arc, int mode);
    int calcBezier(const SpBezier& c, const SpBezier& other, int mode);
    /// Crossings with the plane, else the nearest approaches; parameters on the plane are 0.
    /// Mode not read.
    int calcPlane(const SpBezier& c, const SpPlane& plane, int mode);

    // Results by index. A bad index (below 0, or at or beyond the count) prints two error
    // lines and answers entry 0, a zero point when the table is empty.
    SpCoord3& coordOfCross(int i);
    /// Nearest point on the curve of approach i.
    SpCoord3& coordOfNearBZ1(int i);
    /// Nearest point on the other element of approach i.
    SpCoord3& coordOfNearBZ2(int i);
    /// Parameter on the curve of result i; i must be valid.
    [[nodiscard]] double param(int i) const { return paramsOnCurve[i]; }

    SpRBezier curve; ///< the curve (weights 1)
    SpRBezier other; ///< the second element where it is treated as a curve
    SpCoord3 point;  ///< the point of the point case
    int mode = 0;
    /// 1 when both elements are plain curves (point, line, curve and plane cases), 0 when the
    /// rational routines are used (circles, arcs, ellipses).
    int plainForm = 0;
    int crossingCount = 0;
    int approachCount = 0;
    /// The nearest distance found (0 when the curve pass found crossings).
    double distance = 0.0;
    TpArray<SpCoord3> crossPoints;   ///< crossingCount entries
    TpArray<SpCoord3> pointsOnCurve; ///< approachCount entries, as the next three
    SpArrayD paramsOnCurve;
    TpArray<SpCoord3> pointsOnOther;
    SpArrayD paramsOnOther; ///< 0 for a point or a plane
    double tolerance = 0.01;

private:
    /// One nearest pair of the approach search: parameters and points on the two elements.
    struct Pair {
        double s = 0.0;
        double t = 0.0;
        SpCoord3 p;
        SpCoord3 q;
        double d = 0.0;
    };

    void begin(int newMode, int form);
    int solvePoint();
    int solveCurves();
    /// Resizes crossPoints when crossSize is positive and the approach arrays when
    /// approachSize is.
    void resizeResults(int crossSize, int approachSize);
    int intersectPlain(double x);
    int intersectRational(double x);
    int nearestApproach(double t);
    /// Stores a crossing (or replaces entry `at`): point, parameters and the gap between the
    /// two curve points it was found from.
    void storeCrossing(int at, const SpCoord3& p, double s, double t, double gap);
    /// Appends a crossing unless one lies within x: then the pair with the smaller gap is
    /// kept. false when the table is full.
    bool mergeCrossing(const SpCoord3& p, double s, double t, double gap, double x);
    /// The end contacts of both curves with the other, after the segment pass.
    void endContacts(double x);
    /// 1 when p lies within x of some segment of c, else -1.
    static int pointNearCurve(const SpBezier& c, const SpCoord3& p, double x);
    void dropDoubleCrossings(double x);
    /// Candidate start parameters of the approach walk on e: where its tangent has turned by
    /// the angle since the last candidate (samples per segment), flat places and middles of
    /// segments holding a candidate. 0, or kNoMemory.
    int approachCandidates(const SpRBezier& e, double angleRad, int samples, std::vector<double>& out) const;
    /// Appends to starts the pairs of the walker's (fromWalker) or the target's samples (per
    /// segment, as the candidates) with their nearest points on the other element, where the
    /// distance has a local minimum among the samples. 0, or kNoMemory.
    int distanceMinimumStarts(const SpRBezier& walker, const SpRBezier& target, bool fromWalker, int samples,
                              std::vector<Pair>& starts) const;
    /// Newton steps on the squared distance between walker and target from (s, t): 0 touching,
    /// 3 converged apart; -1 singular, -2 oscillating, -3 no convergence.
    int refinePair(const SpRBezier& walker, const SpRBezier& target, Pair& pair) const;
    /// The pair of the point e at parameter own of the walker (onWalker) or of the target with
    /// its nearest point on the other element: false when that cannot be found.
    bool pairAt(const SpRBezier& walker, const SpRBezier& target, bool onWalker, double own, const SpCoord3& e,
                Pair& pair) const;
    /// Nearest point of p on e: true with its parameter and foot.
    bool nearestOnElement(const SpRBezier& e, const SpCoord3& p, double* t, SpCoord3& foot) const;
    /// Point and derivatives up to k at s: false outside the curve.
    bool derivativesOnElement(const SpRBezier& e, double s, int k, SpCoord3* out) const;
    /// Unit tangent of e at s (zero where the derivative vanishes).
    SpCoord3 tangentOnElement(const SpRBezier& e, double s) const;

    /// Gaps between the two curve points of each crossing of the curve passes.
    std::vector<double> gaps;
};

/// The curve intersection record under the name its callers know it by.
using SpBezIntcv = BezierIsectPack;
