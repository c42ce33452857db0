// A growable list of int32 with exact search by value; also read as a list of (start, end) pairs.
#pragma once

#include <cstdint>
#include <vector>

class TPMIntArray {
public:
    TPMIntArray() = default;
    TPMIntArray(const TPMIntArray&) = default;
    TPMIntArray(TPMIntArray&&) noexcept = default;
    TPMIntArray& operator=(const TPMIntArray&) = default;
    TPMIntArray& operator=(TPMIntArray&&) noexcept = default;
    ~TPMIntArray() = default;

    int GetSize() const { return static_cast<int>(values_.size()); }
    bool IsEmpty() const { return values_.empty(); }
    /// Element i (not range-checked).
    std::int32_t& Get(int i) { return values_[static_cast<std::size_t>(i)]; }
    const std::int32_t& Get(int i) const { return values_[static_cast<std::size_t>(i)]; }
    std::int32_t& operator[](int i) { return Get(i); }
    const std::int32_t& operator[](int i) const { return Get(i); }
    /// First / last element; the list must not be empty.
    const std::int32_t& GetFirst() const { return values_.front(); }
    const std::int32_t& GetLast() const { return values_.back(); }

    void Add(std::int32_t v) { values_.push_back(v); }
    /// Appends v unless it is already present.
    void AddNonSame(std::int32_t v);
    void Copy(const TPMIntArray& other) { values_ = other.values_; }
    void Clear() { values_.clear(); }
    /// Removes element i (which must exist); later ones move up.
    void Erase(int i);
    bool IsHaving(std::int32_t v) const { return GetKeyIndex(v) >= 0; }
    /// Index of the first element equal to v, or -1.
    int GetKeyIndex(std::int32_t v) const;
    /// Erases the element GetKeyIndex finds; false when there is none.
    bool EraseKey(std::int32_t v);

    /// Start of pair k (element 2k), or -999999999 when it does not exist.
    std::int32_t GetEvenIndex(int k) const;
    /// End of pair k (element 2k + 1), or -999999999 when it does not exist.
    std::int32_t GetOddIndex(int k) const;

private:
    std::int32_t elementOrUnset(long long i) const;

    std::vector<std::int32_t> values_;
};
