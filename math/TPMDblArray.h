// A growable list of doubles with tolerant search by value: Z levels, path parameters.
#pragma once

#include <vector>

class TPMDblArray {
public:
    TPMDblArray() = default;
    TPMDblArray(const TPMDblArray&) = default;
    TPMDblArray& operator=(const TPMDblArray&) = default;
    ~TPMDblArray() = default;

    int GetSize() const { return static_cast<int>(values_.size()); }
    bool IsEmpty() const { return values_.empty(); }
    /// Element i (not range-checked).
    double& Get(int i) { return values_[static_cast<std::size_t>(i)]; }
    const double& Get(int i) const { return values_[static_cast<std::size_t>(i)]; }
    double& operator[](int i) { return Get(i); }
    const double& operator[](int i) const { return Get(i); }
    /// First / last element; the list must not be empty.
    const double& GetFirst() const { return values_.front(); }
    const double& GetLast() const { return values_.back(); }

    void Add(double v) { values_.push_back(v); }
    /// Clears, then appends the other's elements in order.
    void Copy(const TPMDblArray& other) { values_ = other.values_; }
    void Clear() { values_.clear(); }
    /// Removes element i (which must exist); later ones move up.
    void Erase(int i);
    /// True when an element lies within 1e-7 of v.
    bool IsHaving(double v) const { return GetKeyIndex(v) >= 0; }
    /// Index of the first element within 1e-7 of v, or -1.
    int GetKeyIndex(double v) const;
    /// Erases the element GetKeyIndex finds; false when there is none.
    bool EraseKey(double v);
    /// Reverses the order in place.
    void Reverse();

private:
    std::vector<double> values_;
};
