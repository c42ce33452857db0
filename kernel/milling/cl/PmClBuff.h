// A CL file read with record reduction: runs of collinear cutting moves come out as one move to
// the run's last point. Also looks ahead for the direction of the next move.
#pragma once

#include "kernel/milling/cl/PmCld.h"

class KQ_EXPORT PmClBuff : public PmCld {
public:
    explicit PmClBuff(const char* path);
    ~PmClBuff() override = default;

    /// Merging on (low byte non-zero) or off; every rewind switches it off.
    void setRureziion(int on) { merging_ = static_cast<std::uint8_t>(on & 0xff); }
    [[nodiscard]] int rureziion() const { return merging_; }
    /// Switches merging off, then rewinds. A record still held stays and comes first.
    int rewindCld() override;
    /// Like `readCld` without merging. With merging, collinear cutting moves (200 with mode 1,
    /// directions within 0.999999) are delivered as one; a move still held when the file ends
    /// comes out before the end is reported.
    int readBuff(std::int32_t** record);
    /// Takes the position of a 100 (words 1-3), 200 (words 2-4) or 210 (end, words 3-5).
    void setLast(const std::int32_t* record);
    /// Direction of the next move from `from` (not normalised): 1 when one was found before the
    /// end record; the file position is kept.
    int getNextVect(const float* from, float* direction);

private:
    /// Exchanges the record buffer's and the held block's contents over `bytes`.
    void swapHeld(int bytes);
    int deliverHeld(std::int32_t** record);

    float last_[3] = {0.0f, 0.0f, 0.0f};
    float direction_[3] = {1.0f, 1.0f, 1.0f};
    std::vector<std::int32_t> held_;
    int heldCapacity_ = 0;
    int heldSize_ = 0;
    std::uint8_t merging_ = 0;
};
