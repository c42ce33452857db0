// Trimming by length and by plunge angle, even redistribution and 4-axis reduction.
#include "math/TPMEditPolyLine.h"

#include "math/TavMathDefs.h"

#include <cmath>

namespace {

// A path rising by more than this from its end is not a plunge.
constexpr double kRiseTolMm = 0.001;
// Below this slope (about 5 degrees) the first segment counts as flat.
constexpr double kFlatSlope = 0.087;
// A steep point farther than this many trim lengths from the end is not trimmed to.
constexpr double kSteepReachFactor = 20.0;
// Points that coincide with the end give no slope and are passed over.
constexpr double kCoincidentMm = tavmath::kLengthTol;
// Placing points along the polyline: a point this close to a segment's end belongs to the next.
constexpr double kPlaceTolMm = tavmath::kEqualTol;

} // namespace

TPMEditPolyLine::TPMEditPolyLine(const TPMPntsLine* source) : source_(source)
{
    Copy(*source_);
}

TPMEditPolyLine::~TPMEditPolyLine()
{
    Clear();
}

void TPMEditPolyLine::RureziionOn4Axis(double tolAngle, double tolRadius)
{
    const int n = GetSize();
    if (n < 2)
        return;
    std::vector<TPMVec3D> out;
    out.push_back(points[0]);
    TPMVec3D reference = points[0];
    int pending = -1;
    bool lastAppended = false;
    for (int i = 1; i < n; ++i) {
        const TPMVec3D& p = points[static_cast<std::size_t>(i)];
        const bool similar = std::fabs(p.z - reference.z) < tolAngle &&
                             std::fabs(p.x - reference.x) < tavmath::kRangeTol &&
                             std::fabs(p.y - reference.y) < tolRadius;
        if (similar) {
            pending = i;
            continue;
        }
        if (pending >= 0)
            out.push_back(points[static_cast<std::size_t>(pending)]);
        pending = -1;
        out.push_back(p);
        reference = p;
        lastAppended = i == n - 1;
    }
    if (!lastAppended)
        out.push_back(points.back());
    points.swap(out);
}

void TPMEditPolyLine::DistributePoints(int count)
{
    if (IsEmpty() || count < 2)
        return;
    const double total = GetLength();
    std::vector<TPMVec3D> out;
    out.push_back(points.front());
    if (total > tavmath::kLengthTol) {
        const double pitch = total / (count - 1);
        double carry = 0.0; // length walked since the last placed point
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const TPMVec3D& a = points[k];
            TPMVec3D dir = points[k + 1] - a;
            double segment = 0.0;
            (void)dir.Normalize(&segment);
            double pos = pitch - carry;
            double lastPlaced = -carry;
            while (pos < segment - kPlaceTolMm) {
                out.push_back(a + dir * pos);
                lastPlaced = pos;
                pos += pitch;
            }
            carry = segment - lastPlaced;
        }
    }
    out.push_back(points.back());
    points.swap(out);
}

void TPMEditPolyLine::trimStart(double length)
{
    const int n = GetSize();
    if (n < 2) {
        Clear();
        return;
    }
    double before = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        TPMVec3D dir = points[static_cast<std::size_t>(k + 1)] - points[static_cast<std::size_t>(k)];
        double segment = 0.0;
        (void)dir.Normalize(&segment);
        if (before + segment > length) {
            points[static_cast<std::size_t>(k)] += dir * (length - before);
            points.erase(points.begin(), points.begin() + k);
            return;
        }
        before += segment;
    }
    Clear();
}

void TPMEditPolyLine::trimEnd(double length)
{
    Reverse();
    trimStart(length);
    Reverse();
}

void TPMEditPolyLine::EdgeTrimBy3DLength(double length, int mode)
{
    if (mode != 1)
        trimStart(length);
    if (mode != 0)
        trimEnd(length);
}

int TPMEditPolyLine::steepStart(double sinLimit, double length, bool flatStart) const
{
    const int n = GetSize();
    const TPMVec3D& first = points.front();
    for (int k = 1; k < n; ++k) {
        const TPMVec3D& p = points[static_cast<std::size_t>(k)];
        const double dz = p.z - first.z;
        const double c = p.Dist(first);
        if (dz > kRiseTolMm)
            return -1;
        if (c <= kCoincidentMm)
            continue;
        const double s = std::fabs(dz / c);
        if (k == 1 && s < kFlatSlope && flatStart)
            return 0;
        if (s > sinLimit)
            return c <= kSteepReachFactor * length ? k - 1 : -1;
    }
    return -1;
}

int TPMEditPolyLine::steepEnd(double sinLimit, double length) const
{
    const int n = GetSize();
    const TPMVec3D& last = points.back();
    for (int k = n - 2; k >= 0; --k) {
        const TPMVec3D& p = points[static_cast<std::size_t>(k)];
        const double dz = p.z - last.z;
        const double c = p.Dist(last);
        if (dz > kRiseTolMm)
            return -1;
        if (c <= kCoincidentMm)
            continue;
        const double s = std::fabs(dz / c);
        if (k == n - 2 && s < kFlatSlope)
            return n - 1;
        if (s > sinLimit)
            return c <= kSteepReachFactor * length ? k + 1 : -1;
    }
    return -1;
}

void TPMEditPolyLine::EdgeTrimByZAngle(double angleDeg, double length, bool flatStart, int mode)
{
    // A path that ends by plunging steeply is cut back to where the plunge starts, then by
    // length: the steep part is left to the approach and retract moves.
    const double sinLimit = std::cos(tavmath::degToRad(90.0 - angleDeg));
    if (mode != 1 && GetSize() >= 2) {
        const int keep = steepStart(sinLimit, length, flatStart);
        if (keep >= 0) {
            points.erase(points.begin(), points.begin() + keep);
            trimStart(length);
        }
    }
    if (mode != 0 && GetSize() >= 2) {
        const int keep = steepEnd(sinLimit, length);
        if (keep >= 0) {
            points.erase(points.begin() + keep + 1, points.end());
            trimEnd(length);
        }
    }
}
