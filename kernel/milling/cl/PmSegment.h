// One continuous piece of a parsed tool path: where its data begin (block and word), where the
// tool starts it from, where its cutting begins, and the feed, level and CL code it opens with.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>

class KQ_EXPORT PmSegment : public PmObject {
public:
    static constexpr int kTypeId = 61;
    /// Kinds: opened by a start record without a level, with one, or by a move before any.
    static constexpr int kNoLevel = 0;
    static constexpr int kLevel = 1;
    static constexpr int kImplicit = 3;

    PmSegment() = default;
    int isA() const override { return kTypeId; }

    SpCoord3& markerPoint() { return marker_; }
    [[nodiscard]] const SpCoord3& markerPoint() const { return marker_; }
    double* startPosition() { return start_; }
    [[nodiscard]] const double* startPosition() const { return start_; }
    void setStartPosition(const double* p)
    {
        start_[0] = p[0];
        start_[1] = p[1];
        start_[2] = p[2];
    }
    [[nodiscard]] float feed() const { return feed_; }
    void setFeed(float f) { feed_ = f; }
    [[nodiscard]] float level() const { return level_; }
    void setLevel(float l) { level_ = l; }
    [[nodiscard]] int clCode() const { return code_; }
    void setClCode(int c) { code_ = c; }
    [[nodiscard]] int moveCount() const { return moves_; }
    void setMoveCount(int n) { moves_ = n; }
    [[nodiscard]] int wordPosition() const { return wordPosition_; }
    void setWordPosition(int p) { wordPosition_ = p; }
    [[nodiscard]] std::int32_t* block() const { return block_; }
    void setBlock(std::int32_t* b) { block_ = b; }
    [[nodiscard]] int visible() const { return visible_; }
    void setVisible(int v) { visible_ = static_cast<std::uint8_t>(v != 0); }
    [[nodiscard]] int kind() const { return kind_; }
    void setKind(int k) { kind_ = static_cast<std::uint8_t>(k); }

private:
    SpCoord3 marker_;
    double start_[3] = {0.0, 0.0, 0.0};
    float feed_ = 0.0f;
    float level_ = 0.0f;
    std::int32_t code_ = 0;
    std::int32_t moves_ = 0;
    std::int32_t wordPosition_ = 0;
    std::int32_t* block_ = nullptr;
    std::int32_t endPosition_ = 0;
    std::int32_t* endBlock_ = nullptr;
    std::uint8_t visible_ = 1;
    std::uint8_t kind_ = kImplicit;
};
