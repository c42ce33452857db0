// Geometry layer of the contour library: element geometry, lengths and parameters, boxes,
// intersections, nearest points, point location, normals, reversal and copying of contours,
// and their conversion into move records. No state, no allocation beyond the output vectors.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

// ---- element geometry and parameters --------------------------------------------------------

/// Start and end point in running direction. Returns 0.
int GetElemEndPnts(int kind, const ContElem& e, Pnt& start, Pnt& end);
/// Start and end; for arcs also centre, |r| and the stored range (lines: range 0, 1).
/// Returns 1 for a clockwise arc, else 0.
int GetElemGeometry(int kind, const ContElem& e, Pnt& start, Pnt& end, Pnt& centre, double& radius, double range[2]);
/// Unit tangents at both ends in running direction; -10 line shorter than kTol, -20 arc with
/// |r| below kTol.
int GetElemEndTangents(int kind, const ContElem& e, Pnt& start, Pnt& startTangent, Pnt& end, Pnt& endTangent);
/// Middle of a line, or of the stored counter-clockwise arc. Returns 0.
int GetElemMidPnt(int kind, const ContElem& e, Pnt& mid);
/// Arc on circle {cx, cy, r} from start to end in the radius' running direction; a full turn
/// when the two points coincide.
void MakeArcElem(Pnt start, Pnt end, const double circle[3], ContElem& out);
double GetArcElemLength(double r, const double range[2]);
/// Sweep, full-turn parameter 2 pi / sweep, wrap midpoint and length of an arc; -10 radius
/// below kTol, -20 length below kTol.
int GetArcParamInfo(double r, const double range[2], double& sweep, double& fullTurn, double& wrapMid, double& length);
/// Normalised parameter of an angle on an arc: 0 at its running start, 1 at its end; angles in
/// the gap map above 1 (first half after the end) or below 0 (second half).
double GetArcParam(double angle, int direction, const double range[2]);
double GetArcAngleAtParam(double t, int direction, const double range[2]);
/// Position code of length s on length L: 1 start, 0 inside, 2 end, -1 outside.
inline int ClassifyParam(double length, double s)
{
    if (std::fabs(s) < kTol)
        return 1;
    if (std::fabs(s - length) < kTol)
        return 2;
    if (s >= kTol && s <= length - kTol)
        return 0;
    return -1;
}
/// Angle of p about c in [0, 2 pi); -10 when p is the centre.
double GetPntAngle(Pnt c, Pnt p);
void GetTangentAtAngle(double angle, int direction, Pnt& out);
void GetCircleTangent(Pnt onCircle, int direction, Pnt centre, Pnt& out);
void GetCirclePnt(double angle, Pnt centre, double r, Pnt& out);
/// Unit vector p->q and the distance; -10 (vector not scaled) when shorter than kTol.
inline int GetUnitVector(Pnt p, Pnt q, Pnt& unit, double& length)
{
    Pnt d = q - p;
    length = Norm(d);
    if (length < kTol) {
        unit = d;
        return -10;
    }
    unit = (1.0 / length) * d;
    return 0;
}
inline void LerpPnt(double t, Pnt p, Pnt q, Pnt& out)
{
    out = p + t * (q - p);
}
double GetSegParam(Pnt point, Pnt a, Pnt b);
inline double PntDist(Pnt p, Pnt q)
{
    return Norm(q - p);
}
inline double PntDist2(Pnt p, Pnt q)
{
    Pnt d = q - p;
    return Dot(d, d);
}
/// 0 when both coordinates agree within kAxisTol, else 1.
int PntsDiffer(Pnt p, Pnt q);
/// 1 when the points are kTol or more apart, else 0.
int PntsApart(Pnt p, Pnt q);
/// Polar angles 2 and 3 converted to parameters of the ellipse with semi-axes (a, b).
void ConvEllipseAngles(double a, double b, const double in[3], double out[3]);
/// Angles t inside the range with a cos t + b sin t + c = 0; returns their count (0..2).
int SolveTrigInRange(double a, double b, double c, const double range[2], double out[2]);
/// Moves an element's running start (or end) to a point on its support: a line's point, an
/// arc's matching angle.
void MoveElemStart(int kind, ContElem& e, Pnt p);
void MoveElemEnd(int kind, ContElem& e, Pnt p);
/// Length of one element (line length, |r| x sweep for arcs).
double GetElemLength(int kind, const ContElem& e);

// ---- whole contours -------------------------------------------------------------------------

double GetContLength(int n, const int* kinds, const ContElem* elems);
/// Integral of y dx along the contour: minus the area for a counter-clockwise loop.
double GetContAreaIntegral(int n, const int* kinds, const ContElem* elems);
/// 1 clockwise, 0 counter-clockwise, -1 area integral below 0.002, -10 no element.
int GetContDirection(int n, const int* kinds, const ContElem* elems);
int IsContOpen(int n, const int* kinds, const ContElem* elems);
int IsContOpenFine(int n, const int* kinds, const ContElem* elems);
/// Reverses order and running direction in place; -1 when n < 1.
int ReverseCont(int n, int* kinds, ContElem* elems);
/// Reverses one element in place (line ends with their third values swapped, arc radius negated).
void ReverseElem(int kind, ContElem& e);
int GetContPntAtLength(double s, double total, int n, const int* kinds, const ContElem* elems, Pnt& out);
/// As GetContPntAtLength, also giving the position; -10 on a degenerate element.
int LocateContLength(double s, double total, int n, const int* kinds, const ContElem* elems, int& code, int& index,
                     Pnt& out);
/// Length from the contour's start to a position, divided by total; -10 for a bad index.
double GetContLengthRatio(double total, ContPos pos, Pnt point, int n, const int* kinds, const ContElem* elems);
/// Nearest point; 1 when the point lies on the contour (distance written 0), else 0.
int GetNearestContPnt(Pnt p, int n, const int* kinds, const ContElem* elems, int& code, int& index, Pnt& nearest,
                      double& distance);
/// 0 inside, 1 outside, 2 on the contour; -10 no element, -20 nearest point failed, -30 area
/// below 0.002, -40 degenerate box, -50 no clean ray found.
int LocatePntInCont(Pnt p, int n, const int* kinds, const ContElem* elems);
/// Left unit normal on an element (mode 0) or at the vertex before (1) or after (2) it;
/// 0, or -10 .. -60.
int GetContNormal(int n, const int* kinds, const ContElem* elems, int mode, int index, Pnt point, Pnt& out);
/// Appends the stretch between two positions to the output vectors. When `tagged` is set every
/// written element carries the source element's tag (its third value truncated) in its third
/// value. 0; -10 bad index; -20, -30 open contour out of order.
int CopySubCont(ContPos startPos, Pnt start, ContPos endPos, Pnt end, int n, const int* kinds, const ContElem* elems,
                std::vector<int>& outKinds, std::vector<ContElem>& outElems, bool tagged = false);
/// Nearest hit of segment p-q on the contours except `skip`; returns its contour index and
/// writes the hit and distance; -10 when nothing is hit or p, q coincide.
int CastRayToConts(Pnt p, Pnt q, int contourCount, const int* counts, int skip, const int* kinds, const ContElem* elems,
                   Pnt& hit, double& distance);

/// Move record: {code, tag}; code 1 line (end point), 2 clockwise arc, 3 counter-clockwise arc
/// (end point and centre).
struct MoveRecord {
    int code = 0;
    int tag = 0;
};
int AppendContMoves(int tag, int n, const int* kinds, const ContElem* elems, std::vector<MoveRecord>& records,
                    std::vector<double>& coords);

// ---- boxes ----------------------------------------------------------------------------------

Box GetSegBox(const ContElem& line);
Box GetArcBox(const ContElem& arc);
void GetEllipseArcBox(Pnt centre, double a, double b, const double angles[3], Box& out);
void GetArcBoxByQuadrants(const ContElem& arc, Box& out);
void GetArcBoxPadded(const ContElem& arc, Box& out);
Box GetElemBox(int kind, const ContElem& e);
/// Line: GetSegBox; arc: GetArcBoxPadded.
Box GetElemBoxPadded(int kind, const ContElem& e);
Box GetContBox(int n, const int* kinds, const ContElem* elems);
/// 1 when the boxes overlap or touch.
int BoxesOverlap(const Box& a, const Box& b);
int ElemBoxesOverlap(int ka, const ContElem& a, int kb, const ContElem& b);

// ---- intersections --------------------------------------------------------------------------

/// Intersection of the infinite lines: 2 perpendicular, 1 crossing, -1 coincident, 0 parallel
/// (distance written), -2 a segment shorter than kTol.
int CrossLines(Pnt p0, Pnt p1, Pnt q0, Pnt q1, double& distance, Pnt& point, double& t1, double& t2);
/// 0 when the segments meet within both, else 1.
int CrossSegs(Pnt p0, Pnt p1, Pnt q0, Pnt q1, Pnt& point, double t[2], int codes[2]);
int CrossLineCircle(Pnt c, double r, Pnt a, Pnt b, Pnt out[2]);
int CrossLineCircleFine(Pnt c, double r, Pnt a, Pnt b, Pnt out[2]);
int CrossCircles(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2]);
int CrossCirclesSmallerFirst(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2]);
int CrossCirclesFine(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2]);

/// An arc as the intersection routines take it.
struct ArcView {
    int direction = 0;
    Pnt centre;
    double radius = 0.0;
    double range[2] = {0.0, 0.0};
};
ArcView ToArcView(const ContElem& arc);

int CrossLineArcElems(const ArcView& arc, Pnt a, Pnt b, Pnt pts[2], double pairs[2][2], int codes[2][2]);
int CrossArcArcElems(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2]);
/// Proper crossings of two elements (no touching points). Pairs are (a, b), except arc a with
/// line b, where they come as (line, arc).
int CrossElems(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double pairs[2][2], int codes[2][2]);
/// As CrossElems but without the box check, with touching points, pairs always (a, b).
int CrossElemsFine(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double pairs[2][2],
                   int codes[2][2]);
int CrossLineArcElemsFine(const ArcView& arc, Pnt a, Pnt b, Pnt pts[2], double pairs[2][2], int codes[2][2]);
int CrossArcArcElemsFine(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2]);
int CrossArcArcTwoPnts(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2]);

} // namespace contour
