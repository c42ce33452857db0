// A piecewise Bezier curve: ns segments of nc control points each, stored segment after
// segment (the joint point twice), with one knot per segment boundary.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"

#include <cstdint>
#include <vector>

class SpArc3;
class SpArrayI;
class SpBox;
class SpCircle3;
class SpCoord3;
class SpEllArc3;
class SpEllipse3;
class SpLine3;
class SpMat44;
struct Pm_project_a_point;
template <class T> class TpArray;

class KQ_EXPORT SpBezier {
public:
    /// Termination type of a curve that was never filled.
    static constexpr int kNotSet = 255;

    /// Empty curve: no points, one knot slot, termination type 255.
    SpBezier() = default;
    SpBezier(const SpBezier& o) { copy(o); }
    void operator=(const SpBezier& o)
    {
        if (this != &o)
            copy(o);
    }
    /// The line as one cubic segment.
    explicit SpBezier(const SpLine3& line);
    /// The conic within tol; a failed conversion leaves the empty curve (check
    /// `numberOfPoint` > 0).
    SpBezier(const SpCircle3& circle, double tol);
    SpBezier(const SpArc3& arc, double tol);
    SpBezier(const SpEllipse3& ellipse, double tol);
    SpBezier(const SpEllArc3& arc, double tol);
    /// The other curve with 4 points per segment (a copy, or a conversion within tol); empty
    /// when that fails.
    SpBezier(const SpBezier& other, double tol);

    /// Fills the curve from ns + 1 knots and 3 nc ns coordinates. 0, or -1 with the curve
    /// unchanged for nc below 2, ns below 1, counts beyond 65535, decreasing knots or null
    /// arrays.
    [[nodiscard]] int initialize(int nc, int ns, const double* knots, const double* points, int type);

    SpArrayD& knot() { return knots; }
    SpArrayD& controlPoint() { return points; }
    const SpArrayD& knot() const { return knots; }
    const SpArrayD& controlPoint() const { return points; }
    double* getknotp() { return knots.data; }
    double* getcvp() { return points.data; }
    const double* getknotp() const { return knots.data; }
    const double* getcvp() const { return points.data; }
    int numberOfControlPoint() const { return nc; }
    int getnc() const { return nc; }
    int numberOfSegment() const { return ns; }
    int getns() const { return ns; }
    int numberOfKnot() const { return ns + 1; }
    int numberOfPoint() const { return nc * ns; }
    int terminationType() const { return termination; }
    void setTerminationType(int type) { termination = static_cast<std::uint8_t>(type); }
    int isInitialized() const { return 1; }
    /// The first control point (p unchanged on an empty curve).
    void startPoint(SpCoord3& p) const;
    /// The last control point (p unchanged on an empty curve).
    void endPoint(SpCoord3& p) const;

    /// One cubic segment with knots {0, 1}, inner points at thirds, termination type 0.
    int convertLineToBezier(const SpLine3& line);
    /// Cubic segments of the full circle within tol, termination type 1: 0, or the negative
    /// status of the conversion with the curve unchanged.
    [[nodiscard]] int convertCircleToBezier(const SpCircle3& circle, double tol);
    /// Cubic segments of the arc within tol, termination type 0: 0 or a negative status.
    [[nodiscard]] int convertArcToBezier(const SpArc3& arc, double tol);
    /// Cubic segments of the ellipse (type 1) or elliptic arc (type 0) within tol: 0, or -1
    /// with the curve unchanged for a short radius below 1e-6 or a tolerance not met with 100
    /// segments.
    [[nodiscard]] int convertEllipseToBezier(const SpEllipse3& ellipse, double tol);
    [[nodiscard]] int convertEllArcToBezier(const SpEllArc3& arc, double tol);
    /// Copies other when it has 4 points per segment; lower orders are raised exactly, higher
    /// ones are approximated by cubic pieces within tol. 0, or -1 with the curve unchanged.
    [[nodiscard]] int convertBezierToBezier(const SpBezier& other, double tol);

    // The cubic form. Source and target must be different curves.

    /// Copies a cubic source, raises orders below 4 exactly and lowers higher ones within tol:
    /// 0, or the code of the raising or lowering.
    [[nodiscard]] int create4DegreeCurve(const SpBezier& source, double tol);
    /// Raises every segment to 4 points; knots, type and shape unchanged. Returns 0.
    int create4DegreeUpCurve(const SpBezier& source);
    /// Each segment approximated by cubic pieces that keep its end points and end tangents,
    /// halving until 14 samples of a piece lie within tol of its cubic; the knots are the
    /// source parameters where the pieces begin, the last 1. 0; -1 no piece kept; -2 a piece
    /// still off after 20 halvings; -3 tol not a positive finite number; -10 no memory. The
    /// curve is unchanged on failure.
    [[nodiscard]] int create4DegreeDownCurve(const SpBezier& source, double tol);

    // Evaluation. The parameter t runs over [0, 1]; at an inner knot the segment ending there
    // is taken; derivatives are with respect to t.

    /// out[0] = C(t), out[j] = its j-th derivative for j up to k (0..3). 1, or 0 with out
    /// untouched when t lies outside [0, 1] or the curve is empty.
    int getDifferentialVectorsFromPara(double t, SpCoord3* out, int k) const;
    /// The point at t (untouched outside [0, 1]).
    void getPointByParam(double t, SpCoord3& point) const;
    /// The point at t as three doubles: 1, or -1 outside [0, 1].
    int getPointVector(double t, double* point) const;
    /// Unit tangent at t, negated when reverse is not 0 (a zero derivative gives zero).
    void tangentVector(double t, SpCoord3& v, int reverse) const;
    /// Unit tangent at the start pointing out of the curve, or into it when inward is 1: 1, or
    /// 0 for an empty curve.
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    /// Unit tangent at the end pointing out of the curve, or into it when inward is not 0.
    int directionVectorOfEnd(SpCoord3& v, int inward) const;
    /// Point, unit tangent, principal normal, binormal, radius and centre of curvature at t:
    /// 1; 2 where the curve is straight (normal and binormal from the tangent's frame, radius
    /// 0, centre untouched); -1 for a zero first derivative (only the point set).
    int frenetFrame(double t, SpCoord3& point, SpCoord3& tangent, SpCoord3& normal, SpCoord3& binormal, double* radius,
                    SpCoord3& centre) const;

    // Power-basis forms.

    /// Per segment the coefficients a0..a3 (12 doubles) of the cubic in the global parameter,
    /// valid over its knot span: 0, or -1 for a curve that is not cubic.
    int getPolynominal(double* out) const;
    /// Per segment the coefficients of the segment in its local parameter, in place of its
    /// control points.
    void convertToSpline(SpArrayD& out) const;
    /// The cubic curve of n segments with the given knots and global-parameter coefficients
    /// (12 doubles a segment); type 1 when it closes smoothly. out unchanged for n < 1.
    static void convertCurve(int n, const double* knots, const double* coefficients, SpBezier& out);

    // Lengths.

    /// Arc length; 0 when it cannot be measured.
    double length() const;
    /// The point at arc length d from the start (fromStart 1) or from the end: 0, or -1 when
    /// no such point exists.
    int getPointByDistance(double d, SpCoord3& point, int fromStart) const;
    /// Length of the control polygon.
    double lengthOfBnet() const;
    /// Bytes of the stored form: 24 per point, 8 per knot and 8.
    int dataSize() const { return 24 * numberOfPoint() + 8 * numberOfKnot() + 8; }

    // Nearest points (segments of at most 8 points).

    /// 1 with the parameter and foot of the nearest point to p, or -1.
    int getNearestPointOfCurve(const SpCoord3& p, double* t, SpCoord3& foot) const;
    /// As above with a precision and, when bounded is 1, a distance bound.
    int getNearestPoint(double precision, const double* p, int bounded, double bound, double* t, double* foot) const;
    /// Every nearest point (at most 30, t and feet): 0, or 3 when more exist.
    int getNearestPointOfCurveMany(const SpCoord3& p, int* count, double* t, SpCoord3* feet, double* distance) const;
    /// 1 when the nearest point to p lies in the second half of the parameter range.
    int isNearEndPoint(const SpCoord3& p) const;
    int checkDirectionByPick(const SpCoord3& p) const { return isNearEndPoint(p); }

    // Shape queries.

    /// Box of the control points: 0, or -1 when it is a single point.
    int boundingBox(SpBox& box) const;
    /// 1 with a point and normal of the curve's plane; 0 not planar or a zero control leg; -1
    /// every leg on one line.
    int getPlane(SpCoord3& point, SpCoord3& normal) const;
    /// 1 when every control point lies on the chord (never for a closed curve).
    int isLinear() const;
    /// 1 when the curve is closed, setting the type when its ends meet with parallel tangents.
    int checkCloseAndSet();
    /// 1 when every segment of this curve lies within tol of other (one-sided).
    int isSameBezier(const SpBezier& other, double tol) const;
    /// 1 when five points of segment i lie within tol of other.
    int isSameSegument(const SpBezier& other, int i, double tol) const;
    /// 1 when counts, knots and points are exactly equal (the type is not compared).
    int equ(const SpBezier& other) const;
    /// The control point at knot i (joints counted once): 0, or -1 when i is out of range.
    int getNotPoint(int i, SpCoord3& point) const;
    /// Writes the counts, knots and points to standard output.
    void print() const;

    // Derived curves.

    /// Every control point mapped by m as a point.
    void affineConvert(const SpMat44* m);
    /// The same curve run backwards (points reversed, knots mirrored).
    void reverseDirection();
    /// out = the piece between range[0] < range[1], reparametrised to [0, 1]; a range beyond
    /// the ends extends the end segments. 0, or -1 (out untouched) when no segment overlaps.
    int abstractByDefArea(SpBezier& out, const double* range) const;
    /// Splits the segment with knot range `range` and points `segment` at t into two cubics;
    /// nothing happens when t lies outside the range.
    void divideSegumentByParam(double t, const double* range, const SpCoord3* segment, SpCoord3* first,
                               SpCoord3* second) const;
    /// Knots from the control legs of points (ns segments of nc): 0.
    int setKnotArrayFromCvpArray(const double* points, int order, int segments);
    /// out = the curve extended at its start (t = 0) or end to target by one segment leaving
    /// along the curve's tangent; a copy when the end already lies at target.
    void expandBezierTant(double t, const SpCoord3& target, SpBezier& out) const;
    /// Fills the curve from a packed B-spline block of degree M and K + 1 control points.
    void initNurbs(int K, int M, const double* block, int type);
    /// A cubic curve from control points and knots, ns segments, type 0.
    SpBezier(const SpArrayD& controlPoints, const SpArrayD& knotValues, int segments);
    /// Parameters where the plan view crosses the line through a and b (x, y), in a new[]
    /// array the caller deletes; count 0 when the line is shorter than minLength. Returns -1.
    int d2CrossPointsWithALine(const double* a, const double* b, double minLength, double** parameters,
                               int* count) const;
    /// The plan crossing with the line a-b nearest to a: 1 with t and point (x, y), or -1.
    int d2CrossWithALine(const double* a, const double* b, double* t, double* point) const;
    /// The deepest point of the curve on the pick line of pickFrame (its origin row and third
    /// axis), within the record's aperture and depth limits: 1 with t and the view point, -1.
    int projectApointAtWorkc(const Pm_project_a_point* record, double* t, double* point, const SpMat44* view,
                             const SpMat44* pickFrame, const SpBox* box) const;

    // Construction.

    /// The interpolating cubic through the points (repeats dropped), closed when asked.
    void constructFromPointArray(TpArray<SpCoord3>& points, int closed);
    /// As below after dropping repeated points of the first n (their attributes with them).
    void constructFromPointArrayAuto(int n, TpArray<SpCoord3>& points, TpArray<SpCoord3>& tangents, SpArrayD& values,
                                     TpArray<SpCoord3>& seconds, SpArrayI& flags, int closed);
    /// The interpolating cubic through n points with per-point conditions (flags 0..8 with
    /// parallel tangents, values and second vectors); unchanged when the fit fails.
    void constructFromPointArray(int n, TpArray<SpCoord3>& points, TpArray<SpCoord3>& tangents, SpArrayD& values,
                                 TpArray<SpCoord3>& seconds, SpArrayI& flags, int closed);
    /// Turns the handles at every joint to their mean direction: 0; 1 for orders below 4; -3 a
    /// handle shorter than 1e-6; -10 no memory (unchanged on failure).
    int smoothCurve();
    /// out = the curve with neighbouring cubic segments merged within tol.
    void reduceSegment(double tol, SpBezier& out) const;
    /// out = the two cubics chained where an end of one meets an end of the other: 0, or -1.
    static int chainTwoSplinesToOneSplineC1(const SpBezier* curves, SpBezier& out);
    /// One cubic bridging points[0] and points[1], leaving along directions[0] and arriving
    /// against directions[1] (both pointing into the gap; normalised in place): handles of a
    /// third of the chord. 0, or -1 when the points are closer than 1e-6.
    static int gencvGetFilletSpline(SpCoord3* points, SpCoord3* directions, SpBezier& out);
    /// As above with handles of two thirds of the way to where the tangent lines come closest
    /// (the raised quadratic bridge; the midpoint for nearly parallel lines). 0.
    static int gencvGetFilletSplineType2(SpCoord3* points, SpCoord3* directions, SpBezier& out);
    /// As type 2 with equal handles: the shorter of the two, never below a third of the chord.
    static int gencvGetFilletSplineType3(SpCoord3* points, SpCoord3* directions, SpBezier& out);
    /// out = the curve cut to interval (through the seam of a closed curve when the end lies
    /// before the start), dropping an end segment whose knot span is at most tol and ending
    /// exactly at the cut points along the curve's tangents. 0, or the failing step's code.
    int killMicro(const double* interval, double tol, SpBezier& out) const;
    /// As killMicro for start < end: 0, or -1 when the cut fails or both end segments of a
    /// piece of fewer than three are short.
    int killMicroSub(const double* interval, double tol, SpBezier& out) const;
    /// out = the open cubic curve cut about cutLength in from both ends and closed by one
    /// segment from its new end back to its new start (a raised quadratic when the end
    /// tangents meet beyond the chord); a copy for a closed curve.
    void gencvOpenToClose(double cutLength, SpBezier& out) const;
    /// out = the curve without micro segments (knot intervals of at most 0.01), each run
    /// replaced by a tangent bridge; the segments are first merged within tol, and mode 1
    /// bridges runs at a closed curve's seam across it. 0, or -1 with out unchanged.
    int reformCurve(double tol, int mode, SpBezier& out) const;
    /// out = this curve's segments followed by second's: 0, or -1 when the orders differ or a
    /// curve is empty.
    int joinTwoBezier(const SpBezier& second, SpBezier& out) const;
    /// The straight cubic from points[0] to points[1].
    void createLinearCurve(const SpCoord3* points);
    /// out = the cubic form's knots with power coefficients in place of points: 0 or -1.
    int getSplineData(SpBezier& out) const;
    /// The points chained by nearest neighbours from the first: 0; -1 empty; -99999 cancelled.
    static int getNearSortPoint(const TpArray<SpCoord3>& points, TpArray<SpCoord3>& sorted);
    /// The curve through the points ordered by `getNearSortPoint`, reduced within 0.001.
    int getNearSortPointCurve(const TpArray<SpCoord3>& points, int closed);

    // Editing. A knot point is the curve's point at a knot; an edit names it by position (the
    // first knot point closer than 1e-6). The re-fitting members rebuild the whole curve
    // through its knot points; the local ones (ending in T, and changeOneTangent) first turn
    // the curve into its cubic form and rebuild only the segments next to the point.

    /// Control point i (flat index); an index not below `numberOfPoint` is reduced by one.
    /// p is unchanged when the index still lies outside the curve.
    void getPoint(int i, SpCoord3& p) const;
    /// Writes control point i, same index rule.
    void setPoint(int i, const SpCoord3& p);
    /// Re-fits the curve through n samples at equal parameter steps (0: one per knot).
    void surgeCurve(int n);
    /// Kept for callers of the old interface: no effect, 0.
    int expandNormal(int, double, double, SpBezier&) const { return 0; }
    int expandLinear(int, double, double, SpBezier&) const { return 0; }
    /// out = the curve extended to target at its end (atEnd not 0) or start by a piece leaving
    /// with the curve's tangent and curvature: 0, or -1 when the joining fails (a curve that
    /// is not cubic). A copy when target is already an end point.
    int expandToPoint(const SpCoord3& target, int atEnd, SpBezier& out) const;
    /// Unit tangent and curvature vector (normal over radius; zero where straight) at t: 0.
    int getTantAndCurvature(double t, SpCoord3& tangent, SpCoord3& curvature) const;
    /// Sets the handles at the knot point at p from v (flag set: v is the incoming handle's
    /// direction and scale and knot point 0 is skipped; clear: the outgoing one's).
    void changeOneTangent(const SpCoord3& p, const SpCoord3& v, int flag);
    /// Moves the knot point at p to q (dropped when q meets a neighbour) and re-fits.
    void changeOneControlPoint(const SpCoord3& p, const SpCoord3& q);
    /// Leaves out the knot point at p and re-fits (only with more than two knot points).
    void deleteOneControlPoint(const SpCoord3& p);
    /// The cubic ends[0], ends[0] + handles[0], ends[1] - handles[1], ends[1].
    static void getControlPointsTant(const SpCoord3* handles, const SpCoord3* ends, SpCoord3* out);
    /// The cubic between the ends with unit tangents (normalised in place) and handles of a
    /// third of the chord.
    static void getControlPoints3D(SpCoord3* tangents, const SpCoord3* ends, SpCoord3* out);
    /// Removes the knot point at p, merging its two segments (only with more than two knots);
    /// a closed curve left with fewer than three segments becomes its open first segment.
    void deleteOneControlPointT(const SpCoord3& p);
    /// Inserts q as a knot point before the first knot beyond the parameter nearest to the
    /// search point (p when flag is not 0, else q) and re-fits; nothing when q meets a
    /// neighbour or the search point projects onto the curve's end.
    void addOneControlPoint(int flag, const SpCoord3& p, const SpCoord3& q);
    /// Moves the knot point at p to q, rebuilding only its one or two segments: smooth through
    /// q, keeping the neighbours' tangents.
    void changeOneControlPointT(const SpCoord3& p, const SpCoord3& q);
    /// As addOnePointByParam at the parameter nearest to the search point (p when flag is not
    /// 0, else q).
    void addOneControlPointT(int flag, const SpCoord3& p, const SpCoord3& q);
    /// Inserts q as a knot point into the segment holding parameter t (nothing when q meets
    /// an end of that segment or t is not inside the curve).
    void addOnePointByParam(double t, const SpCoord3& q);

    // Offsets in the XY plane. The offset normal at t is (0, 0, 1) x the unit tangent (the
    // left of the direction of travel); side +1 offsets to the left, -1 to the right. The
    // offset is built of cubic pieces checked against the curve within tol, at most
    // kOffsetMaxPieces of them.

    static constexpr int kOffsetMaxPieces = 525;
    /// Replaces the curve by its offset at distance d: 0, or -1 (curve unchanged) when the
    /// offset needs more than kOffsetMaxPieces pieces or gives none. With findGouges set, the
    /// parameter pairs (u < v) where the offset crosses itself go to gouges.
    int offsetCurveOnPlane(int findGouges, double tol, double d, int side, int* gougeCount, SpArrayD& gouges);
    /// As offsetCurveOnPlane with the distance law (distances at ascending parameters from 0
    /// to 1; kind 0 piecewise linear, 1 smooth, 2 smooth with flat ends).
    int offsetCurveOnPlaneV(int findGouges, double tol, SpArrayD& distances, SpArrayD& parameters, int side,
                            int* gougeCount, SpArrayD& gouges, int lawKind);
    /// The offset's control points (4 a piece) into points, whose size sets the capacity;
    /// the array is cut to the count. 0, or -1 past the capacity or with no point.
    int offsetCurveCalc(double tol, double d, int side, int* count, TpArray<SpCoord3>& points);
    int offsetCurveCalcV(double tol, SpArrayD& distances, SpArrayD& parameters, int side, int* count,
                         TpArray<SpCoord3>& points, int lawKind);
    /// Appends ten unchecked pieces of the offset over interval; stops when the buffer is full.
    void makeSampleSegument(const double* interval, int side, double d, int* count, int* pieces,
                            TpArray<SpCoord3>& points);
    void makeSampleSegumentV(const double* interval, int side, SpArrayD& distances, SpArrayD& parameters,
                             SpCoord3& endTangent, int* count, int* pieces, TpArray<SpCoord3>& points, int lawKind);
    /// 0 when the piece (4 control points over pieceInterval) lies at distance |d| from the
    /// curve within tol at its quarter points and at 1/8 and 7/8, else -1.
    int checkDistance(double d, double tol, const double* pieceInterval, const double* searchInterval,
                      const SpCoord3* piece);
    int checkDistanceV(SpArrayD& distances, SpArrayD& parameters, double tol, const double* pieceInterval,
                       const double* searchInterval, SpBezier& piece, int lawKind);
    /// The offset point at t (z = 0) and the curve's unit tangent there.
    void getOffsetPoints(double t, int side, double d, SpCoord3& point, SpCoord3& tangent);
    void getOffsetPointsV(double t, int side, SpArrayD& distances, SpArrayD& parameters, SpCoord3& point,
                          SpCoord3& tangent, int lawKind);
    /// Distance laws: piecewise linear (0 outside the parameters), smooth, smooth with flat
    /// ends.
    double getOffsetValue(double t, SpArrayD& distances, SpArrayD& parameters);
    double getOffsetValue2(double t, SpArrayD& distances, SpArrayD& parameters);
    double getOffsetValue3(double t, SpArrayD& distances, SpArrayD& parameters);
    /// The cubic from points[0] to points[1] along the tangents (normalised in place) with
    /// handles of a third of the chord, in the XY plane.
    static void getControlpoints(SpCoord3* tangents, SpCoord3* points, SpCoord3* out);
    /// Point and first `order` derivatives (with respect to t) of the Bezier of count points
    /// spanning interval: 0, or -1 for t outside the interval.
    static int getPointFromParaAndSegment(double t, const double* interval, const SpCoord3* points, int count,
                                          double* out, int order);
    /// Newton search in the XY plane for the curve point nearest to p from t within interval:
    /// 0; -1 degenerate start or denominator; -2 oscillating.
    int nearestPointNewton(const SpCoord3& p, double t, const double* interval, double* param, double* distance,
                           SpCoord3& foot);
    /// Parameter pairs (u < v) where segments that are not neighbours cross: 1 when some
    /// were found, else 0. Not re-entrant (the curve search keeps static state).
    int getGauziParam(int* count, SpArrayD& parameters);
    /// out = the curve in m's frame, flattened to z = 0.
    void createXYaxisCurve(const SpMat44& m, SpBezier& out);
    /// 0 when every joint turns by at most angleTol; -1 no segment or a control leg shorter
    /// than 1e-6; -2 a sharper joint.
    int checkSplineConnection(double angleTol);
    /// Indices of the segments that start with a turn of more than 30 degrees (the array
    /// grows as needed).
    void getUnmatchTantParam(int* count, SpArrayI& indices);

protected:
    void copy(const SpBezier& o);
    /// true when the pick line of pickFrame (its origin row along its third row) misses the
    /// box (six doubles) widened by the record's aperture, or the record's depth limits
    /// exclude the part of the line inside it.
    static bool pickLineExcludes(const Pm_project_a_point& record, const double* box, const SpMat44* pickFrame);
    /// Fills the lowering's piece list from every segment of source.
    int getNc4CurveData(const SpBezier& source, double tol, double* deviation);
    /// Halving test of the lowering: 0 accept (the piece recorded), 1 halve.
    static int getNc4CurveApproxCheck(const double* points, int count, const double* range);
    /// Appends one cubic piece (12 doubles) beginning at range[0] to the piece list.
    static void getNc4CurveDataList(const double* points, const double* range);
    /// The knot points in order (a closed curve's last one left out).
    std::vector<SpCoord3> knotPoints() const;
    /// Index of the first knot point from `from` on closer than 1e-6 to p, or -1.
    int findKnotPoint(const SpCoord3& p, int from) const;
    /// Rebuilds the curve through the points, closed when the curve is.
    void refitThrough(const std::vector<SpCoord3>& through);
    /// Replaces the curve by its cubic form: false when that fails.
    bool toCubicForm();
    /// Re-fills the cubic curve from its new points, knots from the control legs.
    void refillCubic(const std::vector<double>& pts, int type);

private:
    SpArrayD knots;
    SpArrayD points;
    std::uint16_t nc = 0;
    std::uint16_t ns = 0;
    std::uint8_t termination = kNotSet;
    std::uint8_t reserved[3] = {0, 0, 0};
};
