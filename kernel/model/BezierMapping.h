// Carrying a Bezier curve through a point mapping as a chain of cubic segments: each
// (sub)segment is sampled, the mapped samples are fitted by one cubic, and the segment is
// halved until the fit holds within the resolution. One form maps model points to model
// points; the other maps model points into the (u, w) space of a Bezier patch and measures the
// fit back on the patch. The running mapping lives in one state record, so only one mapping
// runs at a time in the program and a mapping callback must not start another.
#pragma once

#include "kernel/evalcore/PmCurveSubdivide.h"

#include <array>
#include <vector>

class SpBezier;
class SpBezPatch;

/// Maps in (x, y, z) to out; mode is always 0. -1 when the point cannot be mapped.
using BezierPointMapping = int (*)(const double* in, double* out, int mode);
/// Maps xyz to uw (u, w and a third value kept in the result) and onPatch (the patch point of
/// the sample); edge receives -1 or the patch boundary the point lies on (0: w = 0, 1: w = 1,
/// 2: u = 0, 3: u = 1); mode is always 0. -1 when the point cannot be mapped.
using BezierUwMapping = int (*)(double* xyz, double* uw, double* onPatch, int mode, int* edge, int*, int*);
/// Receives one accepted cubic segment (4 control points) and its point count.
using BezierSegmentAction = void (*)(double* cubic, int count);

/// The state of the running mapping.
struct BezierMappingState {
    BezierPointMapping mapp = nullptr;
    BezierUwMapping uwMapp = nullptr;
    BezierSegmentAction action = nullptr;
    double resol = 0.0;
    double resolPower2 = 0.0;
    double errorPower2 = 0.0;                    ///< largest squared deviation of the run
    std::vector<std::array<double, 12>> emitted; ///< segments collected by `bezierMapCollect`
    const SpBezPatch* patch = nullptr;
    double uwTolerance = 0.0;
    int failed = 0;  ///< set when a subdivision went deeper than 30 levels or took too many pieces
    long pieces = 0; ///< pieces checked in the run
};

/// The one mapping state of the library.
BezierMappingState& bezierMappingState();

/// Sets up a run: the mapping (one of the two), the action and the resolution; the largest
/// error and the failure flag cleared. The patch and its tolerance are left as they are.
void bezierMapStart(BezierPointMapping mapp, BezierUwMapping uwMapp, BezierSegmentAction action, double resol);

/// Halving test of the model-space mapping: 1 halve, 0 the piece's cubic was handed to the
/// action. A piece whose samples still miss is accepted past depth 20 or when its cubic is
/// smaller than the resolution in every direction; a piece whose thirds cannot be mapped
/// past depth 30 sets the failure flag (every later call answers 0).
int bezierMapCheck(const double* points, int count, int depth);
/// Halving test of the patch-space mapping: 1 halve, 0 accepted (or given up: past depth 30
/// the failure flag is set and every later call answers 0).
int bezierMapCheckXyzToUw(const double* points, int count, int depth);
/// Action that appends the cubic (12 doubles) to the state's emitted segments.
void bezierMapCollect(double* cubic, int count);

/// Runs check through the halving driver on every segment of the curve and returns the square
/// root of the largest squared deviation met. The state must be set up by the caller.
double bezierMapRun(const SpBezier& curve, PmCurveTest check);

/// out = the cubic curve of the emitted segments, knots spaced so that the speed is continuous
/// at the joints (from the legs on both sides), termination type 1 when closedTest is set and
/// the curve closes smoothly, else 0. false when there is no segment.
[[nodiscard]] bool bezierFromMappedSegments(const std::vector<std::array<double, 12>>& segments, bool closedTest,
                                            SpBezier& out);
