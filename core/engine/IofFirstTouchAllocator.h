// Storage of the kernel's large lists. A list of millions of elements made at once took every
// page of its fresh memory from the system on the one thread that filled it: a block mesh's
// lists have their pages first touched on all cores before they place their elements, and the
// contact cells' lists leave new elements unset for the filing threads to write.
#pragma once

#include "core/engine/IofParallel.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace iof_detail {
/// Where set, the fresh storage of a block's lists is listed here to be touched later, together.
inline thread_local std::vector<IofPagesToTouch>* tPagesToTouchLater = nullptr;

/// What a list's new element is made from where it is left unmade: the allocator makes nothing
/// of it. (A list's insert at its end assigns none; the conversion only lets it compile.)
struct Unmade {
    template <class T> operator T() const noexcept { return T(); }
};

/// A run of unmade elements for a list to grow by in one insert at its end: the list takes its
/// room as growing takes it and goes through none of its new elements (a resize goes through
/// each on one thread, even where it makes nothing of them).
class UnmadeRun {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Unmade;
    using difference_type = std::ptrdiff_t;
    using pointer = const Unmade*;
    using reference = Unmade;

    UnmadeRun() = default;
    explicit UnmadeRun(std::size_t at) : m_at(at) { }
    Unmade operator*() const { return {}; }
    UnmadeRun& operator++()
    {
        ++m_at;
        return *this;
    }
    UnmadeRun operator++(int)
    {
        const UnmadeRun before = *this;
        ++m_at;
        return before;
    }
    bool operator==(const UnmadeRun& other) const = default;

private:
    std::size_t m_at = 0;
};
} // namespace iof_detail

template <class T> struct IofFirstTouchAllocator {
    using value_type = T;

    IofFirstTouchAllocator() = default;
    template <class U> IofFirstTouchAllocator(const IofFirstTouchAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        T* storage = std::allocator<T>().allocate(n);
        if (std::vector<IofPagesToTouch>* later = iof_detail::tPagesToTouchLater)
            later->push_back({storage, n * sizeof(T)});
        else
            IofTouchPages(storage, n * sizeof(T));
        return storage;
    }
    void deallocate(T* storage, std::size_t n) noexcept { std::allocator<T>().deallocate(storage, n); }
    template <class U> void construct(U* p) noexcept(noexcept(U())) { ::new (static_cast<void*>(p)) U(); }
    template <class U> void construct(U*, iof_detail::Unmade) noexcept { }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const IofFirstTouchAllocator<U>&) const noexcept { return true; }
};

/// A list of a block mesh.
template <class T> using IofMeshList = std::vector<T, IofFirstTouchAllocator<T>>;

/// Resizes `list` to `size` leaving the new elements unmade, for a list whose every new element
/// is written next: a pass of zeros on one thread before it is time spent for nothing.
template <class T> void IofResizeUnmade(IofMeshList<T>& list, std::size_t size)
{
    static_assert(std::is_trivially_destructible_v<T> && std::is_nothrow_default_constructible_v<T>);
    if (size <= list.size())
        list.resize(size);
    else
        list.insert(list.end(), iof_detail::UnmadeRun(list.size()), iof_detail::UnmadeRun(size));
}

/// Resizes `list` to `size` for a list whose elements are not kept and whose every element is
/// written next: within its room only the elements past its present size are gone through (left
/// unmade), however many it held; beyond its room it is emptied first, so that nothing is copied.
template <class T> void IofResizeForOverwrite(IofMeshList<T>& list, std::size_t size)
{
    if (size > list.capacity())
        list.clear();
    IofResizeUnmade(list, size);
}

/// Resizes `list` to `size`; new elements are made as resize makes them, but on up to `threads`
/// of the kernel's workers: a list that grows by millions at once made them one by one on the
/// thread that grew it.
template <class T> void IofResizeOnCores(IofMeshList<T>& list, std::size_t size, int threads)
{
    static_assert(std::is_trivially_destructible_v<T> && std::is_nothrow_default_constructible_v<T>);
    const std::size_t old = list.size();
    constexpr std::size_t kRun = 16384;
    if (size < old + 2 * kRun || threads <= 1) {
        list.resize(size);
        return;
    }
    IofResizeUnmade(list, size);
    const auto runs = static_cast<int>((size - old + kRun - 1) / kRun);
    T* const first = list.data() + old;
    const std::size_t added = size - old;
    IofParallelFor(IofThreadCount(threads, runs), runs, 1, [&](int r0, int r1) {
        for (std::size_t k = static_cast<std::size_t>(r0) * kRun;
             k < std::min(added, static_cast<std::size_t>(r1) * kRun); ++k)
            ::new (static_cast<void*>(first + k)) T();
    });
}

/// Gives `list` room for `capacity` elements; where it has to move, its elements are copied to
/// the new storage on up to `threads` of the kernel's workers (0 every core, as IofThreadCount
/// takes it) rather than one by one.
template <class T> void IofReserveOnCores(IofMeshList<T>& list, std::size_t capacity, int threads)
{
    if (capacity <= list.capacity())
        return;
    constexpr std::size_t kRun = 16384;
    const auto runs = static_cast<int>((list.size() + kRun - 1) / kRun);
    const int workers = IofThreadCount(threads, runs);
    if (list.size() < 2 * kRun || workers <= 1) {
        list.reserve(capacity);
        return;
    }
    IofMeshList<T> moved;
    moved.reserve(capacity);
    IofResizeUnmade(moved, list.size());
    IofParallelFor(workers, runs, 1, [&](int r0, int r1) {
        const std::size_t from = static_cast<std::size_t>(r0) * kRun;
        const std::size_t to = std::min(list.size(), static_cast<std::size_t>(r1) * kRun);
        std::copy(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(to),
                  moved.begin() + static_cast<std::ptrdiff_t>(from));
    });
    list.swap(moved);
}

/// Gives several empty lists of a block their room at once: their fresh storage has its pages
/// touched in one call of the workers (`touch`), where list by list each would take a call of
/// its own, or, below some megabytes, its pages one by one on the thread that fills it. A list
/// with elements is given its room as `reserve` gives it, its storage touched before they move
/// in.
class IofRoomTogether {
public:
    // Room for the storage of a block's lists, so that listing storage once taken does not throw.
    IofRoomTogether() : m_outer(iof_detail::tPagesToTouchLater) { m_blocks.reserve(kLists); }
    ~IofRoomTogether() { iof_detail::tPagesToTouchLater = m_outer; }
    IofRoomTogether(const IofRoomTogether&) = delete;
    IofRoomTogether& operator=(const IofRoomTogether&) = delete;

    template <class T> void reserve(IofMeshList<T>& list, std::size_t capacity)
    {
        if (capacity <= list.capacity())
            return;
        // Nothing is written into fresh storage before it is touched.
        iof_detail::tPagesToTouchLater = list.empty() ? &m_blocks : nullptr;
        list.reserve(capacity);
        iof_detail::tPagesToTouchLater = m_outer;
    }
    /// Touches the storage the lists were given, and meanwhile runs `beside` on one thread (that
    /// must not read or write the lists' storage, nor throw).
    template <class F> void touch(F&& beside)
    {
        IofTouchPagesOf(
            m_blocks, [](void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(); },
            const_cast<void*>(static_cast<const void*>(&beside)));
        m_blocks.clear();
    }

private:
    static constexpr std::size_t kLists = 8;
    std::vector<IofPagesToTouch>* m_outer;
    std::vector<IofPagesToTouch> m_blocks;
};

/// An allocator that leaves new elements of a trivial type unset: storage that a filing writes
/// whole grows without a pass of zeros on one thread.
template <class T> struct IofUnsetAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = IofUnsetAllocator<U>;
    };
    IofUnsetAllocator() = default;
    template <class U> IofUnsetAllocator(const IofUnsetAllocator<U>&) noexcept { }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
