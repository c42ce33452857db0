// The common body of SpArrayD and SpArrayI: a counted array of numbers whose storage is
// zero-filled whenever it is (re)allocated, reallocated at the exact size on every change.
#pragma once

#include "kernel/KqExport.h"

#include <algorithm>
#include <limits>
#include <new>

template <class T> class KQ_EXPORT SpZeroArray {
public:
    SpZeroArray() = default;
    explicit SpZeroArray(int n) { allocate(n); }
    SpZeroArray(const SpZeroArray& o) { copyFrom(o); }
    ~SpZeroArray() { delete[] data; }
    /// Deep copy; self-assignment changes nothing.
    SpZeroArray& operator=(const SpZeroArray& o)
    {
        if (this == &o)
            return *this;
        release();
        copyFrom(o);
        return *this;
    }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    T* ptr(int i) { return data + i; }
    int arraySize() const { return count; }

    /// n = 0 empties; otherwise new zero-filled storage keeping the first min(n, count).
    void resize(int n)
    {
        if (n == count)
            return;
        if (n <= 0) {
            release();
            return;
        }
        T* old = data;
        const int oldCount = count;
        allocate(n);
        std::copy(old, old + std::min(n, oldCount), data);
        delete[] old;
    }
    /// `resize`(other.count); the values are not copied.
    void resize(const SpZeroArray& o) { resize(o.count); }
    /// `resize`(n), then n values from src.
    void copy(const T* src, int n)
    {
        if (n <= 0) {
            resize(n);
            return;
        }
        // New storage first: src may lie in the storage being replaced.
        T* fresh = new T[n]();
        std::copy(src, src + n, fresh);
        delete[] data;
        data = fresh;
        count = n;
    }
    /// i < 0: nothing; i >= count: grows to i + 1 (zeros in the gap) with v last; otherwise
    /// v is inserted at i.
    void insertData(T v, int i)
    {
        if (i < 0)
            return;
        if (i == std::numeric_limits<int>::max())
            throw std::bad_array_new_length(); // i + 1 values cannot be counted
        T* old = data;
        const int n = count;
        if (i >= n) {
            allocate(i + 1);
            std::copy(old, old + n, data);
        } else {
            allocate(n + 1);
            std::copy(old, old + i, data);
            std::copy(old + i, old + n, data + i + 1);
        }
        data[i] = v;
        delete[] old;
    }
    /// Removes the value at i when 0 <= i < count; otherwise nothing.
    void removeData(int i)
    {
        if (i < 0 || i >= count)
            return;
        T* old = data;
        const int n = count;
        allocate(n - 1);
        std::copy(old, old + i, data);
        std::copy(old + i + 1, old + n, data + i);
        delete[] old;
    }
    /// Index of the first value exactly equal to v, or -1.
    int getIndex(T v) const
    {
        for (int i = 0; i < count; ++i) {
            if (data[i] == v)
                return i;
        }
        return -1;
    }
    /// Sets every value to 0; the size stays.
    void clear() { std::fill(data, data + count, T(0)); }

    int count = 0;
    T* data = nullptr;

protected:
    void allocate(int n)
    {
        count = n > 0 ? n : 0;
        data = count > 0 ? new T[count]() : nullptr;
    }
    void release()
    {
        delete[] data;
        data = nullptr;
        count = 0;
    }
    void copyFrom(const SpZeroArray& o)
    {
        allocate(o.count);
        std::copy(o.data, o.data + o.count, data);
    }
};

extern template class SpZeroArray<double>;
extern template class SpZeroArray<int>;
