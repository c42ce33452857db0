// Storage of the large lists of a block mesh. A list of millions of elements made at once took
// every page of its fresh memory from the system on the one thread that filled it; its pages
// are first touched on all cores before it places its elements.
#pragma once

#include "core/engine/IofParallel.h"

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
struct IofFirstTouchAllocator {
    using value_type = T;

    IofFirstTouchAllocator() = default;
    template <class U>
    IofFirstTouchAllocator(const IofFirstTouchAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        T* storage = std::allocator<T>().allocate(n);
        IofTouchPages(storage, n * sizeof(T));
        return storage;
    }
    void deallocate(T* storage, std::size_t n) noexcept { std::allocator<T>().deallocate(storage, n); }

    template <class U>
    bool operator==(const IofFirstTouchAllocator<U>&) const noexcept
    {
        return true;
    }
};

/// A list of a block mesh.
template <class T>
using IofMeshList = std::vector<T, IofFirstTouchAllocator<T>>;
