// A stable sort on the kernel's workers for the Z-map's long lists of shapes: fixed pieces
// sorted on their own, then merged pairwise, so that the order is that of one stable sort
// whatever the thread count.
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
