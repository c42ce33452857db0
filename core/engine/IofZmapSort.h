// A stable sort on the kernel's workers for the Z-map's long lists of shapes: fixed pieces
// sorted on their own, then merged pairwise, so that the order is that of one stable sort
// whatever the thread count.
#pragma once

#include "core/engine/IofParallel.h"

#include <algorithm>
#include <cstddef>
#include <vector>

/// Items a piece holds: a list of fewer is sorted on the calling thread.
inline constexpr std::size_t kIofSortPiece = 8192;

/// std::stable_sort(list, less) on up to `threads` threads, with the same result: each piece of
/// kIofSortPiece items is sorted stably, and neighbouring runs are merged with the earlier run's
/// item first among equals, until one run is left.
template <class T, class Less> void IofStableSortOnCores(std::vector<T>& list, int threads, Less less)
{
    const std::size_t n = list.size();
    const int pieces = static_cast<int>((n + kIofSortPiece - 1) / kIofSortPiece);
    if (pieces <= 1 || threads <= 1) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    const auto at = [](std::vector<T>& v, std::size_t k) { return v.begin() + static_cast<std::ptrdiff_t>(k); };
    IofParallelFor(threads, pieces, 1, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const std::size_t a = static_cast<std::size_t>(p) * kIofSortPiece;
            std::stable_sort(at(list, a), at(list, std::min(n, a + kIofSortPiece)), less);
        }
    });
    std::vector<T> merged(n);
    for (std::size_t width = kIofSortPiece; width < n; width *= 2) {
        const int merges = static_cast<int>((n + 2 * width - 1) / (2 * width));
        IofParallelFor(threads, merges, 1, [&](int m0, int m1) {
            for (int m = m0; m < m1; ++m) {
                const std::size_t a = static_cast<std::size_t>(m) * 2 * width;
                const std::size_t mid = std::min(n, a + width);
                const std::size_t b = std::min(n, a + 2 * width);
                std::merge(at(list, a), at(list, mid), at(list, mid), at(list, b), at(merged, a), less);
            }
        });
        list.swap(merged);
    }
}
