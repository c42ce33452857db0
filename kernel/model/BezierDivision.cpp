// Division of a piecewise Bezier curve at global parameters into cubic pieces.
#include "kernel/model/BezierDivision.h"

#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>
#include <cmath>

namespace {

// The comparison is strict: values exactly the tolerance apart count as different.
bool same(double a, double b)
{
    return std::fabs(a - b) < kBezierParamSame;
}

// Adds 12 doubles, four points of three coordinates. Neighbouring segments each bring their own
// copy of the joint point.
void appendSegment(std::vector<double>& points, const SpCoord3* seg)
{
    for (int i = 0; i < 4; ++i) {
        const double* p = seg[i];
        points.insert(points.end(), p, p + 3);
    }
}

/// Turns the collected cubic segments into a piece and starts collecting anew.
void closePiece(std::vector<double>& points, std::vector<SpBezier>& pieces)
{
    // Nothing collected means no piece, so a cut where a piece has just ended adds no empty one.
    if (points.empty())
        return;
    const int segments = static_cast<int>(points.size() / 12);
    // Serves only to derive the knots from the control points; the piece itself is built below
    // with them.
    SpBezier spaced;
    (void)spaced.setKnotArrayFromCvpArray(points.data(), 4, segments);
    SpBezier piece;
    if (piece.initialize(4, segments, spaced.getknotp(), points.data(), 0) == 0) {
        pieces.push_back(piece);
    }
    points.clear();
}

/// Moves every inner knot near a cut parameter onto it and both joint points onto the curve.
void snapJointsToCuts(SpBezier& cubic, const std::vector<double>& kept)
{
    const int ns = cubic.getns();
    double* knots = cubic.getknotp();
    double* cp = cubic.getcvp();
    for (double p : kept) {
        SpCoord3 at;
        // The point is taken before the knot moves, because moving a knot changes which point
        // belongs to p.
        cubic.getPointByParam(p, at);
        for (int i = 1; i < ns; ++i) {
            if (!same(knots[i], p))
                continue;
            knots[i] = p;
            const double* xyz = at;
            // The joint is stored twice: for i = 1 as the end of segment 0 at offset 9 and as the
            // start of segment 1 at offset 12. Both must change or the curve would gap.
            std::copy(xyz, xyz + 3, cp + 3 * (4 * i - 1));
            std::copy(xyz, xyz + 3, cp + 3 * (4 * i));
        }
    }
}

} // namespace

std::vector<double> bezierCutParams(const double* params, int count)
{
    // A negative count is read as no parameters.
    std::vector<double> sorted(params, params + std::max(count, 0));
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> kept;
    for (double p : sorted) {
        if (same(p, 0.0) || same(p, 1.0) || p < 0.0 || p > 1.0)
            continue;
        // Compares with the last one kept, not the last one seen: of 0.5, 0.5000008 and 0.5000016
        // the second is dropped and the third stays.
        if (!kept.empty() && same(p, kept.back()))
            continue;
        kept.push_back(p);
    }
    return kept;
}

// Walks segments and cuts side by side, so kept must be ascending. With knots 0, 0.5, 1 and cuts
// 0.25, 0.5, segment 0 is split at 0.25, its remainder ends the second piece at the joint, and
// segment 1 becomes the third.
bool bezierDivide(const SpBezier& curve, const std::vector<double>& kept, bool snapJoints,
                  std::vector<SpBezier>& pieces)
{
    pieces.clear();
    if (curve.getns() < 1 || curve.getnc() < 2)
        return false;
    if (kept.empty()) {
        pieces.push_back(curve);
        return true;
    }
    SpBezier cubic;
    if (curve.getnc() == 4) {
        cubic = curve;
    } else if (cubic.create4DegreeCurve(curve, kPmCubicFormTol) != 0 || cubic.getns() < 1) {
        return false;
    }
    if (snapJoints)
        snapJointsToCuts(cubic, kept);

    const int ns = cubic.getns();
    const double* knots = cubic.getknotp();
    const double* cp = cubic.getcvp();
    std::vector<double> collected;
    size_t next = 0;
    for (int i = 0; i < ns; ++i) {
        // The part of this segment not yet handed to a piece; it spans from to to and shrinks with
        // each cut.
        SpCoord3 rest[4];
        for (int j = 0; j < 4; ++j)
            rest[j].set(cp + 3 * (4 * i + j));
        double from = knots[i];
        const double to = knots[i + 1];
        bool consumed = false;
        while (next < kept.size()) {
            const double p = kept[next];
            // The first cut past this segment waits for a later one.
            if (!((from < p && p < to) || same(p, from) || same(p, to)))
                break;
            ++next;
            if (same(p, to)) {
                // A cut on the joint: the whole rest of the segment ends the piece.
                appendSegment(collected, rest);
                closePiece(collected, pieces);
                consumed = true;
                break;
            }
            // The cut lies at the start of the remainder, so only what was collected before it is
            // closed and no zero-length half arises.
            if (same(p, from)) {
                closePiece(collected, pieces);
                continue;
            }
            // The range must be that of the remainder, not of the whole segment, once an earlier
            // cut has moved from.
            const double range[2] = {from, to};
            SpCoord3 left[4], right[4];
            cubic.divideSegumentByParam(p, range, rest, left, right);
            appendSegment(collected, left);
            closePiece(collected, pieces);
            std::copy(right, right + 4, rest);
            from = p;
        }
        if (!consumed)
            appendSegment(collected, rest);
    }
    // The last piece has no cut at its end to close it.
    closePiece(collected, pieces);
    return !pieces.empty();
}

bool bezierDividePieces(const SpBezier& curve, const double* params, int count, bool snapJoints, bool mergeClosed,
                        std::vector<SpBezier>& pieces)
{
    if (!bezierDivide(curve, bezierCutParams(params, count), snapJoints, pieces))
        return false;
    // Compares with the raw count. Cuts 0.25 and 0.75 give three pieces, so the outer two are
    // joined; with 0 and 0.5 only one cut is kept, the two pieces do not exceed the count, and the
    // curve stays parted at its start.
    if (mergeClosed && curve.terminationType() == 1 && pieces.size() >= 2 &&
        pieces.size() > static_cast<size_t>(std::max(count, 0))) {
        SpBezier merged;
        // The last piece comes first because it runs into the first across the closing point. If
        // they cannot be joined, both stay as they are.
        if (pieces.back().joinTwoBezier(pieces.front(), merged) == 0) {
            pieces.pop_back();
            pieces.front() = merged;
        }
    }
    return true;
}
