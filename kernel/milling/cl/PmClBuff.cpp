/*
 * Reads cutter-location records and, while merging is on, joins straight runs of feed moves into
 * single moves. readBuff keeps one record back in held_: a following move in the same direction
 * only rewrites its end point, while another kind of record or a corner pushes it out and takes
 * its place. last_ and direction_ carry the tool position and the latest step's unit direction
 * from call to call. getNextVect looks ahead with the unmerged reader.
 */
#include "kernel/milling/cl/PmClBuff.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Two unit directions this close count as one straight run.
constexpr double kCollinearDot = 0.999999;

bool isLinearCut(const std::int32_t* record)
{
    return record[0] == ycl::kMove && record[1] == 1;
}

// The words hold float bit patterns, so they are reinterpreted; a numeric conversion would give
// wrong coordinates.
void pointOf(const std::int32_t* words, float* p)
{
    for (int k = 0; k < 3; ++k)
        p[k] = std::bit_cast<float>(words[k]);
}

} // namespace

PmClBuff::PmClBuff(const char* path) : PmCld(path) { }

int PmClBuff::rewindCld()
{
    merging_ = 0;
    return PmCld::rewindCld();
}

void PmClBuff::setLast(const std::int32_t* record)
{
    switch (record[0]) {
    case ycl::kStart:
        pointOf(record + 1, last_);
        break;
    case ycl::kMove:
        pointOf(record + 2, last_);
        break;
    case ycl::kArc:
        pointOf(record + 3, last_);
        break;
    default:
        break;
    }
}

// Sizes are rounded up to whole words, and heldSize_ is left for the caller to set.
void PmClBuff::swapHeld(int bytes)
{
    growBuffer(bytes, bufferCapacity());
    if (heldCapacity_ < bytes) {
        held_.resize(static_cast<std::size_t>((bytes + 3) / 4));
        heldCapacity_ = bytes;
    }
    const std::size_t words = static_cast<std::size_t>((bytes + 3) / 4);
    std::vector<std::int32_t> scratch(buffer(), buffer() + words);
    std::memcpy(buffer(), held_.data(), words * 4);
    std::memcpy(held_.data(), scratch.data(), words * 4);
}

int PmClBuff::deliverHeld(std::int32_t** record)
{
    const int size = heldSize_;
    growBuffer(size, 0);
    std::memcpy(buffer(), held_.data(), static_cast<std::size_t>(size));
    heldSize_ = 0;
    *record = buffer();
    return size;
}

int PmClBuff::readBuff(std::int32_t** record)
{
    if (merging_ == 0)
        return readCld(record);
    // A held record that is not a linear cut was put there by the previous call and cannot grow,
    // so it goes out before anything is read.
    if (heldSize_ > 0 && !isLinearCut(held_.data()))
        return deliverHeld(record);
    for (;;) {
        std::int32_t* rec = nullptr;
        const int size = readCld(&rec);
        if (size <= 0) {
            // The end of the file without its end record still releases the last merged move.
            if (heldSize_ > 0)
                return deliverHeld(record);
            return size;
        }
        if (heldCapacity_ < size) {
            const int bytes = (size + 3) / 4 * 4;
            held_.resize(static_cast<std::size_t>(bytes / 4));
            heldCapacity_ = bytes;
        }
        if (heldSize_ == 0) {
            if (isLinearCut(rec)) {
                // From (0,0,0) with moves to (1,0,0), (2,0,0) and (2,1,0), the first is held, the
                // second gives dot 1 and shifts the held end to (2,0,0), and the third gives dot 0
                // and releases it.
                std::memcpy(held_.data(), rec, static_cast<std::size_t>(size));
                float p[3];
                pointOf(rec + 2, p);
                const double d[3] = {double(p[0]) - last_[0], double(p[1]) - last_[1], double(p[2]) - last_[2]};
                const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int k = 0; k < 3; ++k) {
                    last_[k] = p[k];
                    // A move of no length has no direction and merges with nothing.
                    direction_[k] = len > 0.0 ? static_cast<float>(d[k] / len) : 0.0f;
                }
                heldSize_ = size;
                continue;
            }
            setLast(rec);
            *record = rec;
            return size;
        }
        if (isLinearCut(rec)) {
            float p[3];
            pointOf(rec + 2, p);
            const double d[3] = {double(p[0]) - last_[0], double(p[1]) - last_[1], double(p[2]) - last_[2]};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            float u[3];
            for (int k = 0; k < 3; ++k) {
                last_[k] = p[k];
                u[k] = len > 0.0 ? static_cast<float>(d[k] / len) : 0.0f;
            }
            const double dot =
                double(u[0]) * direction_[0] + double(u[1]) * direction_[1] + double(u[2]) * direction_[2];
            // The new step becomes the reference even when it merges, so a step is compared with
            // the one before it, not with the first of the run.
            std::memcpy(direction_, u, sizeof u);
            if (dot >= kCollinearDot) {
                // Words 2 to 4 are the end point; type and mode stay those of the held move.
                std::memcpy(held_.data() + 2, rec + 2, 12);
                continue;
            }
            // The held move ends at the corner: it goes out, the new one is held.
            swapHeld(size);
            *record = buffer();
            return size;
        }
        // Must come before swapHeld, which overwrites the buffer that rec points into.
        setLast(rec);
        const int delivered = heldSize_;
        // The two records can differ in length, so the exchange covers the longer one.
        swapHeld(std::max(size, delivered));
        heldSize_ = size;
        *record = buffer();
        return delivered;
    }
}

int PmClBuff::getNextVect(const float* from, float* direction)
{
    // A file open for writing has no records to look at, as one not open.
    if (stream() == nullptr)
        return 0;
    // The file position is restored at the end but the record buffer is not, so a record pointer
    // obtained earlier no longer holds.
    const long here = std::ftell(stream());
    float start[3] = {from[0], from[1], from[2]};
    direction[0] = direction[1] = direction[2] = 0.0f;
    int found = 0;
    for (;;) {
        std::int32_t* rec = nullptr;
        if (readCld(&rec) <= 0 || rec[0] == ycl::kEnd)
            break;
        if (rec[0] == ycl::kStart) {
            pointOf(rec + 1, start);
        } else if (rec[0] == ycl::kMove) {
            float p[3];
            pointOf(rec + 2, p);
            for (int k = 0; k < 3; ++k)
                direction[k] = p[k] - start[k];
            found = 1;
            break;
        } else if (rec[0] == ycl::kArc) {
            const float cx = std::bit_cast<float>(rec[6]);
            const float cy = std::bit_cast<float>(rec[7]);
            // The tangent is the radius turned by a quarter: start (1,0) about centre (0,0) gives
            // (0,1) for a non-zero sense and (0,-1) for zero.
            if (rec[1] != 0) {
                direction[0] = -(start[1] - cy);
                direction[1] = start[0] - cx;
            } else {
                direction[0] = start[1] - cy;
                direction[1] = -(start[0] - cx);
            }
            direction[2] = 0.0f;
            found = 1;
            break;
        }
    }
    std::fseek(stream(), here, SEEK_SET);
    return found;
}
