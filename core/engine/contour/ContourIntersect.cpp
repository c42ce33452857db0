// Two-contour intersection: cut both contours at their crossings, keep the stretches of each
// that lie inside the other (stretches shared by both once), chain them into loops and mark the
// stretches that run along contour 0 as its own.
#include "core/engine/contour/ContourIntersect.h"

#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIndex.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <optional>

#include <cmath>

namespace contour {

namespace {

/// Elements of both contours from which their indices are built at once.
constexpr int kTogetherElems = 2048;
/// Stretches between crossings located at a time on one thread.
constexpr int kLocateGrain = 32;
/// The mark of a stretch of no length between two crossings.
constexpr int kNoStretch = -1000;

struct ContRef {
    int n = 0;
    const int* kinds = nullptr;
    const ContElem* elems = nullptr;
};

void CopyWhole(const ContRef& c, MultiLoop& out)
{
    std::vector<int> tags(c.n);
    for (int i = 0; i < c.n; ++i)
        tags[i] = static_cast<int>(c.elems[i].v[2]);
    out.appendLoop(c.n, c.kinds, c.elems, tags.data());
}

} // namespace

int IntersectContRegions(int n, const int* counts, const int* kinds, const ContElem* elems, MultiLoop& out)
{
    out.clear();
    if (n < 2)
        return kIntersectTooFew;
    if (counts[0] <= 0 || counts[1] <= 0)
        return kIntersectEmpty;
    const ContRef conts[2] = {{counts[0], kinds, elems}, {counts[1], kinds + counts[0], elems + counts[0]}};
    const std::size_t capacity = 10 * static_cast<std::size_t>(counts[0] + counts[1]);
    const bool strict = LibraryState().strictPieces != 0;
    // The two indices at once where they are long.
    std::optional<ContourIndex> indices[2];
    RunPieces(2, counts[0] + counts[1] >= kTogetherElems ? 1 : 2, [&](int begin, int end) {
        for (int w = begin; w < end; ++w)
            indices[w].emplace(conts[w].n, conts[w].kinds, conts[w].elems);
    });
    const ContourIndex index[2] = {std::move(*indices[0]), std::move(*indices[1])};

    // The pieces kept are stretches of both contours, most often about the whole of one.
    std::vector<int> pieceKinds;
    std::vector<ContElem> pieceElems;
    pieceKinds.reserve(static_cast<std::size_t>(counts[0] + counts[1]));
    pieceElems.reserve(static_cast<std::size_t>(counts[0] + counts[1]));
    SharedPieceRegister shared;
    std::vector<CrossRec> recs;
    std::vector<ContPos> pos;
    std::vector<int> where;
    for (int w = 0; w < 2; ++w) {
        const ContRef& c = conts[w];
        const ContRef& other = conts[1 - w];
        double L = index[w].length();
        recs.clear();
        pos.clear();
        CrossContsWithTree(L, c.n, c.kinds, c.elems, other.n, other.kinds, other.elems, index[1 - w].tree(), recs, pos,
                           &index[w].prefix());
        if (recs.size() > capacity)
            return kIntersectTooManyCrossings;
        if (recs.size() < 2)
            break;
        int k = static_cast<int>(recs.size());
        SortCrossPntsByParam(k, pos.data(), recs.data());
        // Where the middle of each stretch between two crossings lies in the other contour:
        // each on its own, so many at once; the stretches are then kept in their order.
        where.assign(static_cast<std::size_t>(k), kNoStretch);
        RunPieces(k, kLocateGrain, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                double m = 0.0;
                if (!StretchMiddle(recs.data(), k, i, L, m))
                    continue;
                Pnt mid;
                index[w].pointAtLength(m, mid);
                where[static_cast<std::size_t>(i)] = index[1 - w].locate(mid);
            }
        });
        for (int i = 0; i < k; ++i) {
            const int j = (i + 1) % k;
            const int at = where[static_cast<std::size_t>(i)];
            if (at == kNoStretch)
                continue;
            Pnt p{recs[i].x, recs[i].y}, q{recs[j].x, recs[j].y};
            bool keep;
            if (strict)
                keep = at == 0;
            else if (at == 1)
                keep = false;
            else if (at == 2)
                keep = RegisterSharedPiece(p, q, shared) == 0;
            else
                keep = true;
            if (!keep)
                continue;
            if (CopyContPieceTagged(pos[i], p, pos[j], q, c.n, c.kinds, c.elems, pieceKinds, pieceElems) != 0)
                return kIntersectPieceCopy;
        }
    }

    if (!pieceElems.empty()) {
        int p = static_cast<int>(pieceElems.size());
        std::vector<int> tags(p);
        for (int i = 0; i < p; ++i)
            tags[i] = static_cast<int>(pieceElems[i].v[2]);
        ChainTaggedPieces(p, pieceKinds.data(), pieceElems.data(), tags.data(), out);
        // A wall stretch that runs along contour 0 is contour 0's own.
        const ContRef& c0 = conts[0];
        const RangeTree& tree = index[0].tree();
        std::vector<int> cand;
        for (std::size_t i = 0; i < out.elems.size(); ++i) {
            if (out.tags[i] != 1)
                continue;
            cand.clear();
            tree.overlapping(Grown(GetElemBox(out.kinds[i], out.elems[i]), kTol), cand);
            std::sort(cand.begin(), cand.end());
            for (int j : cand) {
                if (c0.kinds[j] != out.kinds[i])
                    continue;
                if (ElemsOverlap(out.kinds[i], out.elems[i], c0.kinds[j], c0.elems[j]) == 1) {
                    out.tags[i] = 0;
                    out.elems[i].v[2] = 0.0;
                    break;
                }
            }
        }
        return kIntersectCrossed;
    }

    Pnt s1, e1, s0, e0;
    GetElemEndPnts(conts[1].kinds[0], conts[1].elems[0], s1, e1);
    if (index[0].locate(s1) == 0) {
        CopyWhole(conts[1], out);
        return kIntersectSecondInside;
    }
    GetElemEndPnts(conts[0].kinds[0], conts[0].elems[0], s0, e0);
    if (index[1].locate(s0) == 1)
        return kIntersectApart;
    CopyWhole(conts[0], out);
    return kIntersectFirstInside;
}

} // namespace contour
