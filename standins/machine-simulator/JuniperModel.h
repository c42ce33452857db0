// The Aspen-A and Hawthorn machines as far as their request protocol goes: numbered requests
// with optional data (vendor SET, request byte 1, the request number as the value), the status
// word (GET 1), the identification (GET 2) and the reply of the last request (GET 3).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace machinesim {

class JuniperModel {
public:
    /// Takes one scenario setting; false when the key is not one of this model's:
    ///   juniper-state B0 B1 B2       the three state bytes of the status word (hexadecimal)
    ///   juniper-ident RESULT         the identification result (0: ready for use)
    ///   juniper-busy-reads N         status reads that show "processing" after each request
    ///   juniper-moving-reads N       status reads that show "moving" after a move
    ///   juniper-position X Y Z A     the current position;  juniper-origin X Y Z A  the origin
    ///   juniper-option B | fail      the option byte, or a failing option request
    ///   juniper-attachment B | fail  the attachment code, or a failing read
    ///   juniper-silent               requests never finish; juniper-no-reply  replies never come
    ///   juniper-reply-bytes N        replies announce N bytes more than they hold
    ///   juniper-work-reads N         status reads that show "working" (state 3) after bulk data
    bool setting(const std::string& key, std::istream& fields, bool& ok);

    void setMarker(std::uint16_t marker) { marker_ = marker; }
    bool controlOut(std::uint16_t request, const std::uint8_t* payload, std::size_t length);
    std::vector<std::uint8_t> controlIn(std::uint16_t value);
    /// Command data arrived: the machine works on it for a while.
    void bulkOut() { workLeft_ = workReads_; }

private:
    void putValue(std::vector<std::uint8_t>& bytes, std::uint32_t value) const;
    [[nodiscard]] std::int32_t valueAt(const std::uint8_t* bytes) const;
    [[nodiscard]] std::uint32_t statusWord();

    std::uint16_t marker_ = 0x1234;
    std::uint8_t state_[3] = {0, 2, 0};
    std::uint16_t identResult_ = 0;
    int busyReads_ = 0;
    int movingReads_ = 0;
    int busyLeft_ = 0;
    int movingLeft_ = 0;
    int workReads_ = 2;
    int workLeft_ = 0;
    bool error_ = false;
    bool silent_ = false;
    bool noReply_ = false;
    int extraReplyBytes_ = 0;
    int option_ = 0x10;
    int attachment_ = 1;
    std::array<std::int32_t, 4> position_{};
    std::array<std::int32_t, 4> origin_{};
    std::vector<std::uint8_t> reply_;
};

} // namespace machinesim
