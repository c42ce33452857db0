// A counted heap array of kernel values with exact-size reallocation: every resize, insertion
// and copy allocates the new size and copies, with no spare capacity. Instantiated in the
// library for SpCoord3, SpTriangle, SpLine3, int and float.
#pragma once

#include "kernel/KqExport.h"

#include <limits>
#include <new>

template <class T> class KQ_EXPORT TpArray {
public:
    TpArray() = default;
    explicit TpArray(int n) { allocate(n); }
    TpArray(const TpArray& o) { copy(o.count, o.data); }
    ~TpArray()
    {
        delete[] data;
        data = nullptr;
    }
    /// Replaces the elements by copies of the other array's; self-assignment changes nothing.
    TpArray& operator=(const TpArray& o)
    {
        if (this == &o)
            return *this;
        delete[] data;
        data = nullptr;
        count = 0;
        copy(o.count, o.data);
        return *this;
    }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    int arraySize() const { return count; }
    operator T*() { return data; }

    /// n = 0 empties; otherwise new storage of n elements keeping the first min(n, count),
    /// the rest default-constructed.
    void resize(int n)
    {
        if (n == count)
            return;
        if (n <= 0) {
            delete[] data;
            data = nullptr;
            count = 0;
            return;
        }
        T* old = data;
        const int oldCount = count;
        allocate(n);
        for (int i = 0; i < n && i < oldCount; ++i)
            data[i] = old[i];
        delete[] old;
    }

    /// i < 0: nothing; i >= count: grows to i + 1 elements (the gap default-constructed) with
    /// v last; otherwise v is inserted at i and the rest move up by one.
    void insertData(const T& v, int i)
    {
        if (i < 0)
            return;
        if (i == std::numeric_limits<int>::max())
            throw std::bad_array_new_length(); // i + 1 elements cannot be counted
        const T value = v;                     // v may live in the storage about to be released
        T* old = data;
        const int n = count;
        if (i >= n) {
            allocate(i + 1);
            for (int k = 0; k < n; ++k)
                data[k] = old[k];
        } else {
            allocate(n + 1);
            for (int k = 0; k < i; ++k)
                data[k] = old[k];
            for (int k = i; k < n; ++k)
                data[k + 1] = old[k];
        }
        data[i] = value;
        delete[] old;
    }

    /// Calls fn on each element, first to last.
    void forwardDo(void (*fn)(T&))
    {
        for (int i = 0; i < count; ++i)
            fn(data[i]);
    }
    /// Calls fn first to last, stopping after the first call that returns 0.
    void forwardDoWhileTrue(int (*fn)(T&))
    {
        for (int i = 0; i < count; ++i) {
            if (fn(data[i]) == 0)
                return;
        }
    }
    void forwardDoWhileTrue(int (*fn)(T&, int))
    {
        for (int i = 0; i < count; ++i) {
            if (fn(data[i], i) == 0)
                return;
        }
    }
    /// Calls fn on each element, last to first.
    void reverseDo(void (*fn)(T&))
    {
        for (int i = count - 1; i >= 0; --i)
            fn(data[i]);
    }
    void reverseDoWhileTrue(int (*fn)(T&))
    {
        for (int i = count - 1; i >= 0; --i) {
            if (fn(data[i]) == 0)
                return;
        }
    }
    void reverseDoWhileTrue(int (*fn)(T&, int))
    {
        for (int i = count - 1; i >= 0; --i) {
            if (fn(data[i], i) == 0)
                return;
        }
    }

    int count = 0;
    T* data = nullptr;

protected:
    /// count = n and new storage of n value-initialised elements; the old storage is not
    /// released (callers do that).
    void allocate(int n)
    {
        count = n;
        data = n > 0 ? new T[n]() : nullptr;
    }
    /// n <= 0 empties without releasing; otherwise allocates n and copies them from src.
    int copy(int n, const T* src)
    {
        if (n <= 0) {
            count = 0;
            data = nullptr;
            return 0;
        }
        allocate(n);
        for (int i = 0; i < n; ++i)
            data[i] = src[i];
        return 0;
    }
};

extern template class TpArray<int>;
extern template class TpArray<float>;
