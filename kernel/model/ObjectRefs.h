// Holding persistent objects: the reference helpers the shape model's classes share, and the
// stored form of a 4 x 4 matrix (16 doubles, row by row) that views and work coordinates use.
#pragma once

#include "kernel/values/SpMat44.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

namespace kq {

/// Drops the held reference (when any) and clears the pointer.
template <class T> void release(T*& p)
{
    if (p)
        p->unref();
    p = nullptr;
}

/// Takes a reference (when not null) and returns the object.
template <class T> T* held(T* p)
{
    if (p)
        p->ref();
    return p;
}

/// A duplicate of the object with a reference taken, or null.
template <class T> T* heldDuplicate(const T* p)
{
    return p ? held(static_cast<T*>(p->duplicate())) : nullptr;
}

inline void putMatrix(platform::ByteWriter& w, const SpMat44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            w.f64(m.m[r][c]);
}

inline void getMatrix(platform::ByteCursor& c, SpMat44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            m.m[r][k] = c.f64();
}

} // namespace kq
