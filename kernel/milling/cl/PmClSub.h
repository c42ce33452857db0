// A block of CL records spliced into a parsed file in place of one move: its records, then a
// jump back to the word after what it replaces. The file's reader finds it by its block index.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>
#include <vector>

class PmCoord3;

class KQ_EXPORT PmClSub : public PmObject {
public:
    /// n cutting moves {200, 1, x, y, z} to the points, then {820, block, wordPosition}.
    PmClSub(int n, PmCoord3** points, int block, int wordPosition);
    /// A copy of m words, then {820, block, wordPosition}.
    PmClSub(const std::int32_t* words, int m, int block, int wordPosition);
    PmClSub(const PmClSub&) = delete;
    PmClSub& operator=(const PmClSub&) = delete;

    /// Words including the 3-word trailer.
    [[nodiscard]] int wordCount() const { return static_cast<int>(words_.size()); }
    std::int32_t* words() { return words_.data(); }

private:
    void addTrailer(int block, int wordPosition);
    std::vector<std::int32_t> words_;
};
