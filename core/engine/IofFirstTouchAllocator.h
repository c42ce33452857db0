// Storage of the kernel's large lists. A list of millions of elements made at once took every
// page of its fresh memory from the system on the one thread that filled it: a block mesh's
// lists have their pages first touched on all cores before they place their elements, and the
// contact cells' lists leave new elements unset for the filing threads to write.
#pragma once

#include "core/engine/IofParallel.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T> struct IofFirstTouchAllocator {
    using value_type = T;

    IofFirstTouchAllocator() = default;
    template <class U> IofFirstTouchAllocator(const IofFirstTouchAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        T* storage = std::allocator<T>().allocate(n);
        IofTouchPages(storage, n * sizeof(T));
        return storage;
    }
    void deallocate(T* storage, std::size_t n) noexcept { std::allocator<T>().deallocate(storage, n); }

    template <class U> bool operator==(const IofFirstTouchAllocator<U>&) const noexcept { return true; }
};

/// A list of a block mesh.
template <class T> using IofMeshList = std::vector<T, IofFirstTouchAllocator<T>>;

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
