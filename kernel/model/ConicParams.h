// Helpers the conic entities share (arcs, circles, ellipses and elliptic arcs): the order in
// which parameters cut an arc, and the point lists their queries hand out. Private to
// kernel/model.
#pragma once

#include "kernel/values/SpCoord3.h"

#include <functional>

class PmList;
class PrFile;
class SpArrayD;

namespace kq {

/// Model units (mm): a conic's tangent is read from its Bezier form made to within this. A
/// tangent needs the form's direction, not a cutting fit: ten times the 0.001 mm a machine
/// resolves keeps the form a few segments long, and it is made anew for every tangent asked.
inline constexpr double kTangentCurveTolerance = 0.01;

/// Sorts the values ascending in place (within 1e-6 counting as equal); when the arc from
/// start to end passes angle 0 (end not above start) turns them so that the first value above
/// end (by at least 1e-6) comes first. The caller's array is changed.
void orderArcParams(SpArrayD& values, double start, double end);

/// 1 when angle t lies on the arc from start to end: t equals an end within 1e-6, or it is the
/// middle of {start, end, t} ordered as above.
int angleInsideArc(double start, double end, double t);

/// A new list of count new points, point k written by at(k, p).
PmList* pointList(int count, const std::function<void(int, SpCoord3&)>& at);

/// Exchanges two coordinates of p: kind 0 x and y, 1 x and z, 2 y and z; others nothing.
void swapArrangement(SpCoord3& p, int kind);

/// Writes a chunk of n doubles: non-zero when written.
int writeDoublesChunk(PrFile* file, int id, const double* values, int n);
/// Stores n doubles little-endian at destination (the flat data record); returns 1.
int storeDoubles(void* destination, const double* values, int n);

} // namespace kq
