// Exact search by value and the paired reading of index lists.
#include "math/TPMIntArray.h"

#include "math/TavMathDefs.h"

#include <algorithm>

// Edits and queries one vector by exact value, with membership tests and erasing resting on the
// front-to-back scan in GetKeyIndex.
void TPMIntArray::AddNonSame(std::int32_t v)
{
    if (!IsHaving(v))
        Add(v);
}

void TPMIntArray::Erase(int i)
{
    values_.erase(values_.begin() + i);
}

int TPMIntArray::GetKeyIndex(std::int32_t v) const
{
    const auto it = std::find(values_.begin(), values_.end(), v);
    return it == values_.end() ? -1 : static_cast<int>(it - values_.begin());
}

bool TPMIntArray::EraseKey(std::int32_t v)
{
    const int i = GetKeyIndex(v);
    if (i < 0)
        return false;
    Erase(i);
    return true;
}

std::int32_t TPMIntArray::elementOrUnset(long long i) const
{
    if (i < 0 || i >= static_cast<long long>(values_.size()))
        return tavmath::kUnsetInt;
    return values_[static_cast<std::size_t>(i)];
}

std::int32_t TPMIntArray::GetEvenIndex(int k) const
{
    // The long long factor keeps a large k from overflowing int; with 5 elements, k = 2 reads
    // element 4 here, while GetOddIndex asks for 5 and gets the unset value.
    return elementOrUnset(2LL * k);
}

std::int32_t TPMIntArray::GetOddIndex(int k) const
{
    return elementOrUnset(2LL * k + 1);
}
