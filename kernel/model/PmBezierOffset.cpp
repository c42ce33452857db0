// The Bezier curve entity's offsets on its plane, the removal of the loops an offset makes
// between its self-crossings, and the split at joints where the tangent breaks.
#include "kernel/model/PmBezier.h"

#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/model/BezierDivision.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"

#include <algorithm>
#include <vector>

namespace {

/// Gouge slots an offset or loop search starts with (the array grows as needed).
constexpr int kGougeSlots = 50;
/// Joint slots of the broken-tangent search (the array grows as needed).
constexpr int kJointSlots = 100;

/// Runs of segments between the joints where the tangent breaks: false when there is none or
/// the curve is not cubic.
bool splitAtBrokenJoints(SpBezier& curve, std::vector<SpBezier>& runs)
{
    runs.clear();
    if (curve.getnc() != 4)
        return false;
    int count = 0;
    SpArrayI joints(kJointSlots);
    curve.getUnmatchTantParam(&count, joints);
    if (count <= 0)
        return false;
    const int ns = curve.getns();
    const double* cp = curve.getcvp();
    int from = 0;
    for (int k = 0; k <= count; ++k) {
        const int to = k < count ? joints[k] : ns;
        if (to <= from || to > ns)
            continue;
        const int segments = to - from;
        SpBezier spaced;
        (void)spaced.setKnotArrayFromCvpArray(cp + 12 * from, 4, segments);
        SpBezier run;
        if (run.initialize(4, segments, spaced.getknotp(), cp + 12 * from, 0) != 0)
            return false;
        runs.push_back(run);
        from = to;
    }
    return !runs.empty();
}

/// Smooths and reduces c within tol and appends it; with closedTest the type follows whether
/// the result closes smoothly.
void appendSmoothed(SpBezier c, double tol, bool closedTest, PmList* out)
{
    (void)c.smoothCurve();
    SpBezier reduced;
    c.reduceSegment(tol, reduced);
    if (closedTest) {
        const int closed = pm_bezier__is_closed_smooth(reduced.getcvp(), reduced.getnc(), reduced.getns());
        reduced.setTerminationType(closed == 1 ? 1 : 0);
    }
    out->appendLast(new PmBezier(reduced));
}

/// Drops the loops between self-crossings of c: the 1st, 3rd, 5th ... piece between the
/// crossing parameters is kept, split at broken joints, smoothed and reduced.
void appendWithoutLoops(SpBezier& c, int count, SpArrayD& crossings, double tol, bool closedTest, PmList* out)
{
    std::vector<SpBezier> pieces;
    if (count <= 0 ||
        !bezierDividePieces(c, crossings.data, std::min(count, crossings.arraySize()), false, true, pieces)) {
        appendSmoothed(c, tol, closedTest, out);
        return;
    }
    for (size_t k = 0; k < pieces.size(); k += 2) {
        std::vector<SpBezier> runs;
        if (splitAtBrokenJoints(pieces[k], runs)) {
            for (const SpBezier& run : runs)
                appendSmoothed(run, tol, closedTest, out);
        } else {
            appendSmoothed(pieces[k], tol, closedTest, out);
        }
    }
}

/// Sides of the offset passes: 1, -1, or 2 for both (+1 first); any other value makes two
/// passes on side -1.
std::vector<int> offsetSides(int side)
{
    if (side == 1)
        return {1};
    if (side == -1)
        return {-1};
    if (side == 2)
        return {1, -1};
    return {-1, -1};
}

} // namespace

PmList* PmBezier::offsetEntity(SpMat44& /*matrix*/, double* tol, double& distance, int side, int cutLoops)
{
    const double h = (tol != nullptr ? *tol : 0.0) / 2.0;
    auto* list = new PmList();
    if (distance == 0.0) { // EXACT: only a zero distance is the curve itself
        list->appendLast(duplicate());
        return list;
    }
    for (int direction : offsetSides(side)) {
        SpBezier offset = bezier;
        int count = 0;
        SpArrayD crossings(kGougeSlots);
        if (offset.offsetCurveOnPlane(cutLoops, h, distance, direction, &count, crossings) != 0) {
            list->unref();
            return nullptr;
        }
        appendWithoutLoops(offset, count, crossings, h, false, list);
    }
    return list;
}

PmList* PmBezier::offsetEntityV(SpArrayD& params, SpArrayD& distances, double tol, int side, int cutLoops, int option)
{
    const double h = tol / 2.0;
    auto* list = new PmList();
    for (int direction : offsetSides(side)) {
        SpBezier offset = bezier;
        int count = 0;
        SpArrayD crossings(kGougeSlots);
        if (offset.offsetCurveOnPlaneV(cutLoops, h, distances, params, direction, &count, crossings, option) != 0) {
            list->unref();
            return nullptr;
        }
        appendWithoutLoops(offset, count, crossings, h, true, list);
    }
    return list;
}

PmList* PmBezier::gauziCut(double tol)
{
    SpBezier curve = bezier;
    int count = 0;
    SpArrayD crossings(kGougeSlots);
    auto* list = new PmList();
    std::vector<SpBezier> pieces;
    if (curve.getGauziParam(&count, crossings) == 0 || count <= 0 ||
        !bezierDividePieces(curve, crossings.data, std::min(count, crossings.arraySize()), false, true, pieces)) {
        list->appendLast(duplicate());
        return list;
    }
    appendWithoutLoops(curve, count, crossings, tol, false, list);
    return list;
}

PmList* PmBezier::offsetGetUnmatchTant()
{
    std::vector<SpBezier> runs;
    if (!splitAtBrokenJoints(bezier, runs))
        return nullptr;
    auto* list = new PmList();
    for (const SpBezier& run : runs)
        list->appendLast(new PmBezier(run));
    return list;
}
