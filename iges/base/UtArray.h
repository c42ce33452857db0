// igesconv's int and double arrays: an element count and a data pointer (null when empty), with
// the operations the importer uses on the kernel's arrays. Indexing is unchecked.
#pragma once

#include <algorithm>
#include <cstring>

template <typename T> class UtArrayOf {
public:
    UtArrayOf() = default;
    explicit UtArrayOf(int count) { resize(count); }
    UtArrayOf(const UtArrayOf& other) { copy(other.data, other.count); }
    UtArrayOf& operator=(const UtArrayOf& other)
    {
        if (this != &other)
            copy(other.data, other.count);
        return *this;
    }
    ~UtArrayOf() { delete[] data; }

    int arraySize() const { return count; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    /// Keeps the first min(old, n) elements and zeroes the rest; 0 frees the elements.
    void resize(int n)
    {
        if (n <= 0) {
            delete[] data;
            data = nullptr;
            count = 0;
            return;
        }
        T* fresh = new T[n]();
        if (data)
            std::copy(data, data + std::min(count, n), fresh);
        delete[] data;
        data = fresh;
        count = n;
    }
    /// Zeroes every element and keeps the count.
    void clear()
    {
        if (data)
            std::fill(data, data + count, T());
    }
    /// Resizes to n and copies n values.
    void copy(const T* values, int n)
    {
        if (values == data && n == count)
            return;
        T* fresh = n > 0 ? new T[n] : nullptr;
        if (n > 0)
            std::copy(values, values + n, fresh);
        delete[] data;
        data = fresh;
        count = n > 0 ? n : 0;
    }

    int count = 0;
    T* data = nullptr;
};

class UtIntArray : public UtArrayOf<int> {
public:
    using UtArrayOf<int>::UtArrayOf;
};

class UtDoubleArray : public UtArrayOf<double> {
public:
    using UtArrayOf<double>::UtArrayOf;
};
