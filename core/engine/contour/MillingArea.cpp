// Milling-area loops (see the header).
#include "core/engine/contour/MillingArea.h"

#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIntersect.h"
#include "core/engine/contour/ContourOffset.h"

#include <algorithm>

namespace contour {

namespace {

bool ToolTooSmall(const MillingAreaParams& p)
{
    // The radius is tested on its own, not derived from the diameter, so the caller has to fill in
    // both fields.
    return p.toolDiameter < kDegenerate || p.toolRadius < kDegenerate;
}

} // namespace

int TidyAreaCont(const MillingAreaParams& params, int n, const int* kinds, const ContElem* elems, const int* tags,
                 Contour& out, std::vector<int>& outTags)
{
    out.clear();
    outTags.clear();
    if (n <= 0)
        return -10;
    if (ToolTooSmall(params))
        return -20;
    // tags[0] can be read here because n <= 0 has already returned.
    bool mixed = std::any_of(tags, tags + n, [&](int t) { return t != tags[0]; });
    if (mixed) {
        // Rotating the loop to a 1 brings a run of 0 that wraps past the end back into one piece:
        // tags 0 0 1 1 0 give first = 2, the order 2 3 4 0 1 and the tags 1 1 0 0 0.
        int first = static_cast<int>(std::find(tags, tags + n, 1) - tags);
        // Tags can differ without a 1 among them; the loop then keeps its own starting element.
        if (first == n)
            first = 0;
        for (int i = 0; i < n; ++i) {
            int k = (first + i) % n;
            out.push(kinds[k], elems[k]);
            outTags.push_back(tags[k]);
        }
        // m carries the element count through both joins, and the vectors are cut to it only
        // afterwards, so kinds, elems and tags stay the same length.
        int m = n;
        JoinTagRuns(0, m, out.kinds.data(), out.elems.data(), outTags.data());
        JoinTagRuns(1, m, out.kinds.data(), out.elems.data(), outTags.data());
        out.resize(m);
        outTags.resize(m);
        return 0;
    }
    // A loop made of milling-area stretches alone is copied as it is; only a loop with no such
    // stretch goes through the zero offset below.
    if (tags[0] == 1) {
        out.kinds.assign(kinds, kinds + n);
        out.elems.assign(elems, elems + n);
        outTags.assign(tags, tags + n);
        return 0;
    }
    OffsetResult clean;
    if (OffsetCont(0.0, 1, n, kinds, elems, clean) != kOffsetOk || clean.contourCount() == 0)
        return -100;
    // Contours lie one after another in the result, so the first info[0].count entries are the
    // first contour. Further contours are dropped, and the new elements all get tag 0 because the
    // source had no other.
    int m = clean.info[0].count;
    out.kinds.assign(clean.kinds.begin(), clean.kinds.begin() + m);
    out.elems.assign(clean.elems.begin(), clean.elems.begin() + m);
    outTags.assign(m, 0);
    return 0;
}

// Use `out` only when 0 is returned: -80 can come after earlier loops were appended. A and B may
// already have been reversed when a later step fails.
int CreateAreaConts(const MillingAreaParams& params, Contour& a, Contour& b, MultiLoop& out)
{
    out.clear();
    if (a.size() == 0 || b.size() == 0)
        return -10;
    if (ToolTooSmall(params))
        return -20;
    int coincide = ContsCoincide(b.size(), b.kinds.data(), b.elems.data(), a.size(), a.kinds.data(), a.elems.data());
    if (coincide < 0)
        return -30;
    int cw = IsContClockwise(a.size(), a.kinds.data(), a.elems.data());
    if (cw < 0)
        return -40;
    // From here on A runs counter-clockwise; B gets the same treatment below, before the two are
    // intersected.
    if (cw == 1)
        ReverseCont(a.size(), a.kinds.data(), a.elems.data());

    // With coinciding boundaries A alone gives the area, and B is neither reoriented nor
    // intersected.
    if (coincide == 1) {
        OffsetResult clean;
        if (OffsetCont(0.0, 1, a.size(), a.kinds.data(), a.elems.data(), clean) != kOffsetOk ||
            clean.contourCount() == 0)
            return -50;
        int at = 0;
        for (const auto& info : clean.info) {
            const int* k = clean.kinds.data() + at;
            const ContElem* e = clean.elems.data() + at;
            // The first closed counter-clockwise loop is the area. If none qualifies, `out` stays
            // empty although 0 is returned, so callers must check the loop count too.
            if (info.open == 0 && IsContClockwise(info.count, k, e) == 0) {
                out.appendLoop(info.count, k, e, nullptr);
                break;
            }
            at += info.count;
        }
        return 0;
    }

    int cwB = IsContClockwise(b.size(), b.kinds.data(), b.elems.data());
    if (cwB < 0)
        return -60;
    if (cwB == 1)
        ReverseCont(b.size(), b.kinds.data(), b.elems.data());
    const int counts[2] = {a.size(), b.size()};
    std::vector<int> kinds(a.kinds);
    kinds.insert(kinds.end(), b.kinds.begin(), b.kinds.end());
    std::vector<ContElem> elems;
    elems.reserve(counts[0] + counts[1]);
    // e is a copy, so the mark in v[2] (0 for A, 1 for B) goes to the intersection input and
    // leaves the caller's contours alone.
    for (ContElem e : a.elems) {
        e.v[2] = 0.0;
        elems.push_back(e);
    }
    for (ContElem e : b.elems) {
        e.v[2] = 1.0;
        elems.push_back(e);
    }
    MultiLoop result;
    int r = IntersectContRegions(2, counts, kinds.data(), elems.data(), result);
    if (r < 0 || result.loopCount() == 0)
        return -70;
    // This result is handed over whole, without tidying its loops.
    if (r == kIntersectSecondInside) {
        out = std::move(result);
        return 0;
    }
    Contour tidy;
    std::vector<int> tidyTags;
    // `at` advances by the untidied count, since tidying may change a loop's number of elements.
    for (int i = 0, at = 0; i < result.loopCount(); at += result.counts[i], ++i) {
        if (TidyAreaCont(params, result.counts[i], result.kinds.data() + at, result.elems.data() + at,
                         result.tags.data() + at, tidy, tidyTags) != 0)
            return -80;
        out.appendLoop(tidy.size(), tidy.kinds.data(), tidy.elems.data(), tidyTags.data());
    }
    return 0;
}

int CreateMillingAreaLists(const MillingAreaParams& params, const ElemList& workArea, const ElemList& millingArea,
                           ElemListSet& out)
{
    if (workArea.count <= 0 || millingArea.count <= 0)
        return -10;
    // Only the diameter is tested here; a radius that is too small is caught in CreateAreaConts
    // and comes back as -30, like every other failure there.
    if (params.toolDiameter < kDegenerate)
        return -20;
    Contour a, b;
    // Every element is taken as a straight line, so both boundaries have to be polygons.
    a.kinds.assign(workArea.count, kKindLine);
    a.elems.assign(workArea.elems.begin(), workArea.elems.begin() + workArea.count);
    b.kinds.assign(millingArea.count, kKindLine);
    b.elems.assign(millingArea.elems.begin(), millingArea.elems.begin() + millingArea.count);
    MultiLoop loops;
    if (CreateAreaConts(params, a, b, loops) != 0 || loops.loopCount() == 0)
        return -30;
    const int T = workArea.count + millingArea.count;
    for (int i = 0, at = 0; i < loops.loopCount(); at += loops.counts[i], ++i) {
        auto list = NewElemList(4 * T);
        for (int k = 0; k < loops.counts[i]; ++k)
            AddElem(*list, loops.elems[at + k], loops.tags[at + k]);
        AddElemList(&out, std::move(list));
    }
    return 0;
}

} // namespace contour
