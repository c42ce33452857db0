// The time records of a run: pairs of (input bytes consumed, whole simulated seconds), from
// which the total and the elapsed time at any byte of the file are interpolated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace predict {

struct tagRecord {
    std::uint64_t offset = 0;  ///< input bytes consumed
    std::uint64_t seconds = 0; ///< whole seconds of the simulated clock
    friend bool operator==(const tagRecord&, const tagRecord&) = default;
};

class CPredictRecord {
public:
    /// Appends the pair unless it equals the last one in both fields.
    void Add(std::uint64_t offset, std::uint64_t seconds);
    void Clear();
    /// Seconds from byte `offset` to the end of the file (0 at or past the last record).
    std::uint64_t GetRemainingSeconds(std::uint64_t offset) const;
    /// A copy of the records, for a reader that needs no lock afterwards.
    std::vector<tagRecord> Snapshot() const;

    /// The interpolation over sorted records; a binary search finds the record after `offset`.
    static std::uint64_t RemainingSeconds(const tagRecord* records, std::size_t count, std::uint64_t offset);

private:
    mutable std::mutex mutex_;
    std::vector<tagRecord> records_;
};

} // namespace predict
