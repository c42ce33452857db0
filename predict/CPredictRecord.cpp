// Time records of a prediction run.
#include "predict/CPredictRecord.h"

#include <algorithm>

namespace predict {

// Keeps a mutex-guarded list of (offset, seconds) pairs and interpolates the time left between
// them. The members that work on records_ take the lock, while the static RemainingSeconds takes
// none and can also run on a Snapshot copy. Pairs must be added with offsets that never decrease,
// because the search depends on that order.
void CPredictRecord::Add(std::uint64_t offset, std::uint64_t seconds)
{
    std::lock_guard lock(mutex_);
    if (!records_.empty() && records_.back().offset == offset && records_.back().seconds == seconds)
        return;
    records_.push_back({offset, seconds});
}

void CPredictRecord::Clear()
{
    std::lock_guard lock(mutex_);
    records_.clear();
}

std::uint64_t CPredictRecord::GetRemainingSeconds(std::uint64_t offset) const
{
    std::lock_guard lock(mutex_);
    return RemainingSeconds(records_.data(), records_.size(), offset);
}

std::vector<tagRecord> CPredictRecord::Snapshot() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::uint64_t CPredictRecord::RemainingSeconds(const tagRecord* r, std::size_t n, std::uint64_t x)
{
    if (n == 0)
        return 0;
    const std::uint64_t total = r[n - 1].seconds;
    if (r[n - 1].offset <= x)
        return 0;
    // Offsets never decrease, so the first record beyond x is found by bisection; the record
    // before it (or the implicit (0, 0)) is where the interpolation starts.
    const tagRecord* next =
        std::upper_bound(r, r + n, x, [](std::uint64_t v, const tagRecord& t) { return v < t.offset; });
    const std::uint64_t prevOffset = next == r ? 0 : next[-1].offset;
    const std::uint64_t prevSeconds = next == r ? 0 : next[-1].seconds;
    // Seconds that go back would wrap the unsigned difference below, and a zero span would divide
    // by zero.
    if (next->seconds < prevSeconds || next->offset == prevOffset)
        return total - next->seconds;
    const unsigned __int128 span = next->offset - prevOffset;
    const unsigned __int128 product = static_cast<unsigned __int128>(x - prevOffset) * (next->seconds - prevSeconds);
    // Rounds to the nearest second: with records (100, 10) and (200, 20), x = 155 gives (550 + 50)
    // / 100 + 10 = 16, so 4 remain.
    const std::uint64_t e = static_cast<std::uint64_t>((product + span / 2) / span) + prevSeconds;
    return e > total ? 0 : total - e;
}

} // namespace predict
