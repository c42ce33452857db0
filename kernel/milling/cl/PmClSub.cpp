/*
 * Both constructors fill one word vector with records and close it with the jump trailer, so a
 * reader that runs off the last record is sent back to the main data.
 */
#include "kernel/milling/cl/PmClSub.h"

#include "kernel/milling/cl/PmCld2.h"
#include "kernel/milling/cl/PmCoord3.h"

#include <bit>

PmClSub::PmClSub(int n, PmCoord3** points, int block, int wordPosition)
{
    for (int i = 0; i < n; ++i) {
        // A null point leaves no record: three points with one null give 2 * 5 + 3 = 13 words.
        if (points == nullptr || points[i] == nullptr)
            continue;
        SpCoord3& p = points[i]->value();
        words_.insert(words_.end(), {200, 1, std::bit_cast<std::int32_t>(static_cast<float>(p.x())),
                                     std::bit_cast<std::int32_t>(static_cast<float>(p.y())),
                                     std::bit_cast<std::int32_t>(static_cast<float>(p.z()))});
    }
    addTrailer(block, wordPosition);
}

PmClSub::PmClSub(const std::int32_t* words, int m, int block, int wordPosition)
{
    if (words != nullptr && m > 0)
        words_.assign(words, words + m);
    addTrailer(block, wordPosition);
}

void PmClSub::addTrailer(int block, int wordPosition)
{
    words_.insert(words_.end(), {PmCld2::kJumpTo, block, wordPosition});
}
