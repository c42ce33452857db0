// Carrying a Bezier curve through a point mapping as a chain of cubic segments.
#include "kernel/model/BezierMapping.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmNearest.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

/// Samples of the fit test strictly inside the piece: t = k / 15 for k = 1 .. 14.
constexpr int kFitSamples = 15;
/// Depth beyond which a model-space piece that still misses is accepted.
constexpr int kMapAcceptDepth = 20;
/// Depth beyond which a mapping gives up (the failure flag is set).
constexpr int kGiveUpDepth = 30;
/// Pieces after which a run gives up: a curve that never fits (its points far out, from a
/// damaged file) would be halved down to the accepting depth everywhere, some two million
/// pieces a segment; a curve of a real model takes a few hundred.
constexpr long kGiveUpPieces = 1L << 13;

/// Counts a piece; false (the run failed) once the run has taken too many.
bool anotherPiece(BezierMappingState& s)
{
    if (++s.pieces <= kGiveUpPieces)
        return true;
    s.failed = 1;
    return false;
}

/// The four mapped samples at t = 0, 1/3, 2/3, 1 through the model-space mapping: false when
/// one cannot be mapped.
bool mapThirds(const double* points, int count, double* samples, int* edges, double* onPatch)
{
    BezierMappingState& s = bezierMappingState();
    for (int k = 0; k < 4; ++k) {
        double xyz[3];
        if (pm_bezier__point(points, count, k / 3.0, xyz) != 0)
            return false;
        if (s.uwMapp != nullptr && edges != nullptr) {
            int spare1 = 0, spare2 = 0;
            edges[k] = -1;
            if (s.uwMapp(xyz, samples + 3 * k, onPatch + 3 * k, 0, edges + k, &spare1, &spare2) == -1) {
                return false;
            }
        } else if (s.mapp == nullptr || s.mapp(xyz, samples + 3 * k, 0) == -1) {
            return false;
        }
    }
    return true;
}

void raiseError(double distance)
{
    BezierMappingState& s = bezierMappingState();
    s.errorPower2 = std::max(s.errorPower2, distance * distance);
}

/// Sample k of four on a patch boundary: (u, w) completed from the neighbouring sample.
void completeOnBoundary(double* sample, int edge, const double* neighbour)
{
    if (edge == 2 || edge == 3) {
        sample[0] = edge - 2;
        sample[1] = neighbour[1];
    } else if (edge == 0 || edge == 1) {
        sample[0] = neighbour[0];
        sample[1] = edge;
    }
}

} // namespace

BezierMappingState& bezierMappingState()
{
    static BezierMappingState state;
    return state;
}

void bezierMapStart(BezierPointMapping mapp, BezierUwMapping uwMapp, BezierSegmentAction action, double resol)
{
    BezierMappingState& s = bezierMappingState();
    s.mapp = mapp;
    s.uwMapp = uwMapp;
    s.action = action;
    s.resol = resol;
    s.resolPower2 = resol * resol;
    s.errorPower2 = 0.0;
    s.failed = 0;
    s.pieces = 0;
}

int bezierMapCheck(const double* points, int count, int depth)
{
    BezierMappingState& s = bezierMappingState();
    if (s.failed != 0 || !anotherPiece(s))
        return 0;
    double samples[12];
    if (!mapThirds(points, count, samples, nullptr, nullptr)) {
        // A piece that cannot be mapped at all would be halved without end.
        if (depth > kGiveUpDepth) {
            s.failed = 1;
            return 0;
        }
        return 1;
    }
    double cubic[12];
    if (pm_bezier__interpolate_points(samples, 4, cubic) != 0)
        return 1;
    bool failed = false;
    for (int k = 1; k < kFitSamples && !failed; ++k) {
        const double t = static_cast<double>(k) / kFitSamples;
        double xyz[3], mapped[3];
        if (pm_bezier__point(points, count, t, xyz) != 0 || s.mapp(xyz, mapped, 0) == -1) {
            failed = true;
            break;
        }
        double tt = 0.0, foot[3], distance = 0.0;
        if (pm_bezier__project_point(cubic, 4, t, mapped, s.resol, &tt, foot, &distance) != 1) {
            failed = true;
            break;
        }
        raiseError(distance);
    }
    if (failed && depth <= kMapAcceptDepth) {
        double lo[3], hi[3];
        for (int c = 0; c < 3; ++c) {
            lo[c] = hi[c] = cubic[c];
            for (int i = 1; i < 4; ++i) {
                lo[c] = std::min(lo[c], cubic[3 * i + c]);
                hi[c] = std::max(hi[c], cubic[3 * i + c]);
            }
        }
        const bool tiny = hi[0] - lo[0] < s.resol && hi[1] - lo[1] < s.resol && hi[2] - lo[2] < s.resol;
        if (!tiny)
            return 1;
    }
    if (s.action != nullptr)
        s.action(cubic, 4);
    return 0;
}

int bezierMapCheckXyzToUw(const double* points, int count, int depth)
{
    BezierMappingState& s = bezierMappingState();
    if (s.failed != 0 || !anotherPiece(s))
        return 0;
    if (depth > kGiveUpDepth) {
        s.failed = 1;
        return 0;
    }
    double samples[12], onPatch[12];
    int edges[4] = {-1, -1, -1, -1};
    if (!mapThirds(points, count, samples, edges, onPatch))
        return 1;
    if (edges[0] >= 0 && edges[1] < 0 && edges[2] < 0 && edges[3] < 0) {
        completeOnBoundary(samples, edges[0], samples + 3);
    }
    if (edges[3] >= 0 && edges[0] < 0 && edges[1] < 0 && edges[2] < 0) {
        completeOnBoundary(samples + 9, edges[3], samples + 6);
    }
    double cubic[12];
    if (pm_bezier__interpolate_points(samples, 4, cubic) != 0)
        return 1;
    const double knots[2] = {0.0, 1.0};
    for (int k = 1; k < kFitSamples; ++k) {
        const double t = static_cast<double>(k) / kFitSamples;
        double xyz[3], uw[3], patchPoint[3];
        int edge = -1, spare1 = 0, spare2 = 0;
        if (pm_bezier__point(points, count, t, xyz) != 0 ||
            s.uwMapp(xyz, uw, patchPoint, 0, &edge, &spare1, &spare2) == -1) {
            return 1;
        }
        double tt = 0.0, foot[3], distance = 0.0;
        if (pm_bezier__project_point(cubic, 4, t, uw, s.uwTolerance, &tt, foot, &distance) != 1 &&
            pm_bezier__nearest_point(cubic, 4, 1, knots, s.uwTolerance, uw, 0, 0.0, &tt, foot) != 1) {
            return 1;
        }
        double onSurface[3];
        (void)s.patch->getDifferentialVectors(foot[0], foot[1], onSurface, 0, 0);
        const double d = std::sqrt((onSurface[0] - patchPoint[0]) * (onSurface[0] - patchPoint[0]) +
                                   (onSurface[1] - patchPoint[1]) * (onSurface[1] - patchPoint[1]) +
                                   (onSurface[2] - patchPoint[2]) * (onSurface[2] - patchPoint[2]));
        if (!(d <= s.resol))
            return 1;
        raiseError(d);
    }
    if (s.action != nullptr)
        s.action(cubic, 4);
    return 0;
}

void bezierMapCollect(double* cubic, int count)
{
    (void)count;
    std::array<double, 12> segment;
    std::copy(cubic, cubic + 12, segment.begin());
    try {
        bezierMappingState().emitted.push_back(segment);
    } catch (const std::bad_alloc&) {
        // Out of memory: the segment is skipped, as a failed node allocation would.
    }
}

double bezierMapRun(const SpBezier& curve, PmCurveTest check)
{
    const int nc = curve.getnc();
    const double* cp = curve.getcvp();
    // A point that is not finite (a damaged file) maps nowhere: no piece would ever fit.
    if (cp == nullptr || !std::all_of(cp, cp + 3L * nc * curve.getns(), [](double v) { return std::isfinite(v); })) {
        bezierMappingState().failed = 1;
        return 0.0;
    }
    for (int i = 0; i < curve.getns(); ++i)
        (void)pm_bezier__subdivide(check, cp + 3 * nc * i, nc);
    return std::sqrt(bezierMappingState().errorPower2);
}

bool bezierFromMappedSegments(const std::vector<std::array<double, 12>>& segments, bool closedTest, SpBezier& out)
{
    const int n = static_cast<int>(segments.size());
    if (n == 0)
        return false;
    auto leg = [](const double* a, const double* b) {
        return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    };
    std::vector<double> knots(n + 1), points;
    points.reserve(12 * static_cast<size_t>(n));
    knots[0] = 0.0;
    knots[1] = 1.0;
    double interval = 1.0;
    for (int i = 1; i < n; ++i) {
        const double* q = segments[i].data();
        const double* before = segments[i - 1].data();
        const double in = leg(q, q + 3), out = leg(before + 6, before + 9);
        // Equal speed on both sides of the joint: the interval scales with the leg ratio.
        if (in > 0.0 && out > 0.0)
            interval *= in / out;
        knots[i + 1] = knots[i] + interval;
    }
    for (double& k : knots)
        k /= knots[n];
    for (const auto& segment : segments)
        points.insert(points.end(), segment.begin(), segment.end());
    const int type = closedTest && pm_bezier__is_closed_smooth(points.data(), 4, n) == 1 ? 1 : 0;
    return out.initialize(4, n, knots.data(), points.data(), type) == 0;
}
