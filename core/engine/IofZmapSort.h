// A stable sort on the kernel's workers for the Z-map's long lists of shapes: fixed pieces
// sorted on their own, then merged pairwise, so that the order is that of one stable sort
// whatever the thread count; and the cuts of such lists into runs of about the same dots.
#pragma once

#include "core/engine/IofParallel.h"

#include <algorithm>
#include <cstddef>
#include <vector>

/// Items a piece holds: a list of fewer is sorted on the calling thread. A block's lists of some
/// tens of thousands of items make pieces for most threads (pieces of 8192 left them to six).
inline constexpr std::size_t kIofSortPiece = 2048;

/// The number of items of the run [a, mid) among the first k that std::merge of the runs [a, mid)
/// and [mid, b) of `list` puts out (it takes the first run's item among equals).
template <class T, class A, class Less>
std::size_t iofMergeSplit(const std::vector<T, A>& list, std::size_t a, std::size_t mid, std::size_t b, std::size_t k,
                          Less& less)
{
    const std::size_t firstCount = mid - a, secondCount = b - mid;
    std::size_t lo = k > secondCount ? k - secondCount : 0, hi = std::min(k, firstCount);
    while (true) {
        const std::size_t i = lo + (hi - lo) / 2, j = k - i;
        if (i < firstCount && j > 0 && !less(list[mid + j - 1], list[a + i]))
            lo = i + 1; // the first run's item i comes before the second's item j - 1
        else if (i > 0 && j < secondCount && less(list[mid + j], list[a + i - 1]))
            hi = i - 1; // the second run's item j comes before the first's item i - 1
        else
            return i;
    }
}

/// std::stable_sort(list, less) on up to `threads` threads, with the same result: each piece of
/// kIofSortPiece items is sorted stably, and neighbouring runs are merged with the earlier run's
/// item first among equals, until one run is left. Each merge is cut into pieces of its output,
/// each merged on its own from the places in the two runs where std::merge would be: the last
/// merges, of few long runs, are shared out too.
template <class T, class A, class Less> void IofStableSortOnCores(std::vector<T, A>& list, int threads, Less less)
{
    const std::size_t n = list.size();
    const int pieces = static_cast<int>((n + kIofSortPiece - 1) / kIofSortPiece);
    if (pieces <= 1 || threads <= 1) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    const auto at = [](std::vector<T, A>& v, std::size_t k) { return v.begin() + static_cast<std::ptrdiff_t>(k); };
    IofParallelFor(threads, pieces, 1, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const std::size_t a = static_cast<std::size_t>(p) * kIofSortPiece;
            std::stable_sort(at(list, a), at(list, std::min(n, a + kIofSortPiece)), less);
        }
    });
    // Storage of the list's own kind: where that leaves new items unset, the merges' pieces take
    // its pages on the cores rather than a pass of zeros on the calling thread.
    std::vector<T, A> merged(n);
    for (std::size_t width = kIofSortPiece; width < n; width *= 2) {
        // Pieces of the output never straddle two merges: the merges start on multiples of a piece.
        IofParallelFor(threads, pieces, 1, [&](int p0, int p1) {
            for (int p = p0; p < p1; ++p) {
                const std::size_t k0 = static_cast<std::size_t>(p) * kIofSortPiece;
                const std::size_t k1 = std::min(n, k0 + kIofSortPiece);
                const std::size_t a = k0 / (2 * width) * (2 * width);
                const std::size_t mid = std::min(n, a + width);
                const std::size_t b = std::min(n, a + 2 * width);
                const std::size_t i0 = iofMergeSplit(list, a, mid, b, k0 - a, less);
                const std::size_t i1 = iofMergeSplit(list, a, mid, b, k1 - a, less);
                std::merge(at(list, a + i0), at(list, a + i1), at(list, mid + (k0 - a - i0)),
                           at(list, mid + (k1 - a - i1)), at(merged, k0), less);
            }
        });
        list.swap(merged);
    }
}

/// The `parts + 1` bounds in each of the lists (vectors of items with their `dots`), each sorted
/// by `before`, of `parts` runs of about the same dots all lists together: run t is items
/// [cuts[l][t], cuts[l][t + 1]) of list l. The lists are cut at the same places of their common
/// order (the first list's item first among equals), so that the items of a run of one list lie
/// where those of the run of the others do. The common order is cut into stretches at items of
/// the longest list, and the stretches are added up and cut on up to `threads` threads: a walk
/// over a block's items in their order was a few milliseconds on one thread. (The dots are added
/// up stretch by stretch, which may move a cut by an item from where one sum over all would put
/// it; with sums that round alike the cuts are those of one walk.)
template <class List, class Before>
std::vector<std::vector<std::ptrdiff_t>> IofSharedDotCuts(const std::vector<const List*>& lists, int parts,
                                                          Before before, int threads)
{
    const std::size_t n = lists.size();
    std::vector<std::vector<std::ptrdiff_t>> cuts(n);
    std::size_t longest = 0;
    for (std::size_t l = 0; l < n; ++l) {
        cuts[l].assign(static_cast<std::size_t>(parts) + 1, static_cast<std::ptrdiff_t>(lists[l]->size()));
        cuts[l][0] = 0;
        if (lists[l]->size() > lists[longest]->size())
            longest = l;
    }
    constexpr std::size_t kStretchItems = 1024;
    const std::size_t size = lists[longest]->size();
    const int stretches = static_cast<int>(std::clamp<std::size_t>(size / kStretchItems, 1, 64));
    // bounds[s][l]: the items of list l before stretch s in the common order.
    std::vector<std::vector<std::size_t>> bounds(static_cast<std::size_t>(stretches) + 1, std::vector<std::size_t>(n));
    for (std::size_t l = 0; l < n; ++l)
        bounds[static_cast<std::size_t>(stretches)][l] = lists[l]->size();
    for (int s = 1; s < stretches; ++s) {
        const std::size_t at = size * static_cast<std::size_t>(s) / static_cast<std::size_t>(stretches);
        const auto& pivot = (*lists[longest])[at];
        for (std::size_t l = 0; l < n; ++l) {
            const List& list = *lists[l];
            std::size_t& bound = bounds[static_cast<std::size_t>(s)][l];
            if (l == longest)
                bound = at;
            else if (l < longest) // its items equal to the pivot come first
                bound =
                    static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), pivot, before) - list.begin());
            else
                bound =
                    static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), pivot, before) - list.begin());
        }
    }
    // Walks stretch s in the common order: visit(l, at) for each item, (*lists[l])[at[l]], until
    // the stretch ends.
    const auto walk = [&](int s, auto&& visit) {
        std::vector<std::size_t> at = bounds[static_cast<std::size_t>(s)];
        const std::vector<std::size_t>& end = bounds[static_cast<std::size_t>(s) + 1];
        for (;;) {
            std::size_t first = n;
            for (std::size_t l = 0; l < n; ++l)
                if (at[l] != end[l] && (first == n || before((*lists[l])[at[l]], (*lists[first])[at[first]])))
                    first = l;
            if (first == n)
                return;
            visit(first, at);
            ++at[first];
        }
    };
    std::vector<double> start(static_cast<std::size_t>(stretches) + 1, 0.0); // the dots before each stretch
    if (stretches == 1) {
        for (const List* list : lists) // one stretch: no need to add up in the common order
            for (const auto& it : *list)
                start[1] += it.dots;
    } else {
        IofParallelFor(std::min(threads, stretches), stretches, 1, [&](int s0, int s1) {
            for (int s = s0; s < s1; ++s) {
                double sum = 0.0;
                walk(s, [&](std::size_t l, const std::vector<std::size_t>& at) { sum += (*lists[l])[at[l]].dots; });
                start[static_cast<std::size_t>(s) + 1] = sum;
            }
        });
    }
    for (std::size_t s = 1; s < start.size(); ++s)
        start[s] += start[s - 1];
    const double total = start.back();
    const auto share = [&](int t) { return total * t / parts; };
    // The runs' cuts each stretch places: those whose share of the dots it starts at or after.
    std::vector<int> firstCut(static_cast<std::size_t>(stretches) + 1, parts);
    firstCut[0] = 1;
    for (int s = 1, t = 1; s < stretches; ++s) {
        while (t < parts && share(t) < start[static_cast<std::size_t>(s)])
            ++t;
        firstCut[static_cast<std::size_t>(s)] = t;
    }
    IofParallelFor(std::min(threads, stretches), stretches, 1, [&](int s0, int s1) {
        for (int s = s0; s < s1; ++s) {
            int t = firstCut[static_cast<std::size_t>(s)];
            const int last = firstCut[static_cast<std::size_t>(s) + 1];
            double sum = start[static_cast<std::size_t>(s)]; // the dots of the items before the next one
            const auto place = [&](int cut, const std::vector<std::size_t>& at) {
                for (std::size_t l = 0; l < n; ++l)
                    cuts[l][static_cast<std::size_t>(cut)] = static_cast<std::ptrdiff_t>(at[l]);
            };
            walk(s, [&](std::size_t l, const std::vector<std::size_t>& at) {
                const double dots = (*lists[l])[at[l]].dots;
                for (; t < last && !(sum + 0.5 * dots < share(t)); ++t)
                    place(t, at);
                sum += dots;
            });
            for (; t < last; ++t)
                place(t, bounds[static_cast<std::size_t>(s) + 1]);
        }
    });
    return cuts;
}
