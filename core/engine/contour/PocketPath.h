// Pocket path of one cut zone at one height: the engine's entry (parameters checked, element
// arrays built from the zone, short open stretches closed, moves turned into coded points) and
// the pipeline behind it (entry point, scan frame, chords, ramp, zigzag, escape and contour
// passes, in that order).
#pragma once

#include "core/engine/contour/ContourRecords.h"
#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// Statuses of CreateZonePocketPath.
enum ZonePathStatus : int {
    kZonePathOk = 0,
    kZonePathBadTool = -10,    ///< tool diameter or plane pitch below 0.002
    kZonePathNoRamp = -20,     ///< closed pocket with Z pitch or ramp angle below 0.002
    kZonePathFailed = -30,     ///< the pipeline failed
    kZonePathNoMemory = -1000, ///< a point list or working array could not grow
};

/// The copy the stages read: the shortcut distance is 0 when the shortcut is off and the ramp
/// length limit is clamped to the run of one Z pitch at the ramp angle.
PocketParams PocketParamsOf(const ZonePathParams& params);
/// Appends the pocket path of the zone to the first list of the pair as points with point
/// codes (z = LevelZ, ramp points above it). On failure nothing is appended. `basePointUsed`,
/// when given, is set false when the path came out as it would for any base point (a closed
/// zone whose passes the chords lead), true when it may depend on it.
[[nodiscard]] int CreateZonePocketPath(const ZonePathParams& params, const ZoneRegion& zone, PathPntListPair& result,
                                       bool* basePointUsed = nullptr);
/// Appends one point with its code; the capacity doubles (50 when that is below 9). 0, or -1000
/// when the list cannot grow (the list is then unchanged).
[[nodiscard]] int AddPathPnt(PathPntList& list, int code, double x, double y, double z);
[[nodiscard]] int AddPathPntToPair(PathPntListPair& pair, int code, double x, double y, double z);
/// Point code of a move tag.
int PathPointCode(int tag);
/// Gives every open run of one loop (tag 0) but the longest the wall tag when it is not longer
/// than twice the greater of the approach and escape lengths, then starts the loop at an open
/// stretch. 0, or -10 when n < 1.
int CloseShortOpenRuns(const PocketParams& prm, int n, int* kinds, ContElem* elems, int* tags);

/// The pipeline in the scan frame. `set` and `tags` are changed (rotated, framed). 0 with the
/// moves (lines, and ramp points with tag 600) in zone coordinates; 10 nothing to cut; -10 no
/// contour or pitch; -20 Z pitch, ramp angle or ramp length limit, or no boundary length; -30
/// no start point; -350 no start chord; -399 ramp; -400 zigzag; -500, -300 contour passes.
/// `basePointUsed`, when given, says whether the result may depend on the base point (see
/// CreateZonePocketPath).
[[nodiscard]] int CalcPocketPath(int direction, const PocketParams& prm, ContSet& set, int* tags, Pnt& q, Pnt& r,
                                 PathBuffer& out, bool* basePointUsed = nullptr);

/// 4 x 4 transforms, column-major: x' = m0 x + m4 y + m8 z + m12, y' = m1 x + m5 y + m9 z + m13.
/// The forward one maps the pivot to the origin and the direction o->a onto the x axis.
/// 0, or -10 when |a - o| < kTol.
int MakeScanFrame(Pnt o, Pnt a, Pnt pivot, double forward[16], double inverse[16]);
void TransformPnt(Pnt p, const double m[16], Pnt& out);
/// In place. 0; -10 no contour; -20 no element.
int TransformConts(const ContSet& set, const double m[16]);
void TransformMovesBack(PathBuffer& buf, const double inverse[16]);

} // namespace contour
