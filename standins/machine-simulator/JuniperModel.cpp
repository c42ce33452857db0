// The request protocol of the Aspen-A and Hawthorn machines.
#include "JuniperModel.h"

#include <algorithm>

namespace machinesim {

namespace {

constexpr std::uint32_t kErrorBit = 1u << 20;
constexpr std::uint32_t kMovingBit = 1u << 21;
constexpr std::uint32_t kProcessingBit = 1u << 22;

bool readValue(std::istream& fields, int& value)
{
    std::string text;
    if (!(fields >> text))
        return false;
    if (text == "fail") {
        value = -1;
        return true;
    }
    value = std::stoi(text, nullptr, 0);
    return true;
}

} // namespace

bool JuniperModel::setting(const std::string& key, std::istream& fields, bool& ok)
{
    if (key == "juniper-state") {
        for (std::uint8_t& byte : state_) {
            unsigned value = 0;
            ok = ok && static_cast<bool>(fields >> std::hex >> value >> std::dec);
            byte = static_cast<std::uint8_t>(value);
        }
    } else if (key == "juniper-ident") {
        ok = static_cast<bool>(fields >> identResult_);
    } else if (key == "juniper-busy-reads") {
        ok = static_cast<bool>(fields >> busyReads_);
    } else if (key == "juniper-moving-reads") {
        ok = static_cast<bool>(fields >> movingReads_);
    } else if (key == "juniper-position" || key == "juniper-origin") {
        for (std::int32_t& v : key == "juniper-position" ? position_ : origin_)
            ok = ok && static_cast<bool>(fields >> v);
    } else if (key == "juniper-option") {
        ok = readValue(fields, option_);
    } else if (key == "juniper-attachment") {
        ok = readValue(fields, attachment_);
    } else if (key == "juniper-silent") {
        silent_ = true;
    } else if (key == "juniper-no-reply") {
        noReply_ = true;
    } else if (key == "juniper-work-reads") {
        ok = static_cast<bool>(fields >> workReads_);
    } else if (key == "juniper-reply-bytes") {
        ok = static_cast<bool>(fields >> extraReplyBytes_);
    } else {
        return false;
    }
    return true;
}

void JuniperModel::putValue(std::vector<std::uint8_t>& bytes, std::uint32_t value) const
{
    // A machine with the other marker sends its values in the other byte order.
    for (int i = 0; i < 4; ++i) {
        const int shift = marker_ == 0x3412 ? 8 * (3 - i) : 8 * i;
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::int32_t JuniperModel::valueAt(const std::uint8_t* bytes) const
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = marker_ == 0x3412 ? 8 * (3 - i) : 8 * i;
        value |= static_cast<std::uint32_t>(bytes[i]) << shift;
    }
    return static_cast<std::int32_t>(value);
}

bool JuniperModel::controlOut(std::uint16_t request, const std::uint8_t* payload, std::size_t length)
{
    reply_.clear();
    error_ = false;
    busyLeft_ = silent_ ? 1 << 30 : busyReads_;
    auto values = [this](std::vector<std::uint8_t>& bytes, const std::array<std::int32_t, 4>& four) {
        for (std::int32_t v : four)
            putValue(bytes, static_cast<std::uint32_t>(v));
    };
    switch (request) {
    case 769:
        values(reply_, position_);
        break;
    case 779:
        values(reply_, origin_);
        break;
    case 780:
        if (length < 16)
            return false;
        for (int i = 0; i < 4; ++i)
            origin_[static_cast<std::size_t>(i)] = valueAt(payload + 4 * i);
        break;
    case 1010:
        state_[0] |= 1; // stopped
        state_[1] = 2;
        break;
    case 1011:
        movingLeft_ = 0;
        break;
    case 1267:
        if (length < 20)
            return false;
        for (int i = 0; i < 4; ++i)
            position_[static_cast<std::size_t>(i)] = valueAt(payload + 4 + 4 * i);
        movingLeft_ = movingReads_;
        break;
    case 8193:
        if (option_ < 0)
            error_ = true;
        else
            reply_.push_back(static_cast<std::uint8_t>(option_));
        break;
    case 14336:
        if (attachment_ < 0)
            error_ = true;
        else
            reply_.push_back(static_cast<std::uint8_t>(attachment_));
        break;
    default:
        break; // 12294 (spindle) and anything else is taken as it is
    }
    return true;
}

std::uint32_t JuniperModel::statusWord()
{
    std::uint8_t state = state_[1];
    if (workLeft_ > 0) {
        --workLeft_;
        state = 3;
    }
    std::uint32_t word = state_[0] | std::uint32_t(state) << 8 | std::uint32_t(state_[2]) << 16;
    if (busyLeft_ > 0) {
        --busyLeft_;
        word |= kProcessingBit;
    }
    if (movingLeft_ > 0) {
        --movingLeft_;
        word |= kMovingBit;
    }
    if (error_)
        word |= kErrorBit;
    if (!noReply_ && busyLeft_ == 0 && !reply_.empty())
        word |= std::min<std::uint32_t>(static_cast<std::uint32_t>(reply_.size() + extraReplyBytes_), 255) << 24;
    return word;
}

std::vector<std::uint8_t> JuniperModel::controlIn(std::uint16_t value)
{
    std::vector<std::uint8_t> answer;
    auto littleEndian = [&answer](std::uint32_t word) {
        for (int i = 0; i < 4; ++i)
            answer.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    };
    switch (value) {
    case 1:
        littleEndian(statusWord());
        break;
    case 2:
        littleEndian(identResult_ | std::uint32_t(marker_) << 16);
        break;
    case 3:
        answer = reply_;
        reply_.clear();
        break;
    default:
        break;
    }
    return answer;
}

} // namespace machinesim
