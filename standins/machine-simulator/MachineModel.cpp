// The machine model's answers.
#include "MachineModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace machinesim {

namespace {

constexpr std::uint8_t kRegisterRequest = 1;
constexpr std::size_t kSetHeader = 4;
constexpr std::size_t kMaxResponse = 255; // the status pair announces at most one byte's worth
constexpr std::uint16_t kGetStatusPair = 1;
constexpr std::uint16_t kGetVersion = 2;
constexpr std::uint16_t kGetResponse = 3;
constexpr std::uint16_t kGetStatusBlock = 256;
constexpr std::uint16_t kBulkTextRequest = 0x02C0;

/// Where a write shows up when it is read back: the register that reads it.
std::uint16_t readPartner(std::uint16_t write)
{
    struct Range {
        std::uint16_t write;
        std::uint16_t read;
        std::uint16_t count;
    };
    static constexpr Range kRanges[] = {
        {0x3336, 0x3203, 6}, {0x333C, 0x3209, 300}, {0x3107, 0x3106, 1},   {0x3335, 0x3202, 1},   {0x0281, 0x0280, 1},
        {0x0285, 0x0284, 1}, {0x3FF9, 0x3FF8, 1},   {0x3FF7, 0x3FF6, 1},   {0x3FFD, 0x3FFC, 1},   {0x3FFB, 0x3FFA, 1},
        {0x3FF3, 0x3FF2, 1}, {0x3FF5, 0x3FF4, 1},   {0x3FF1, 0x3FF0, 1},   {0x3FEF, 0x3FEE, 1},   {0x3FE7, 0x3FE6, 1},
        {0x3FE8, 0x3FE9, 1}, {0x3FE4, 0x3FE3, 1},   {0x3A12, 0x3A11, 1},   {0x3101, 0x3100, 1},   {0x3201, 0x3200, 1},
        {0x3683, 0x3682, 1}, {0x36C5, 0x3685, 64},  {0x3DFF, 0x3CFF, 257}, {0x3BFF, 0x3AFF, 257}, {0x3505, 0x3504, 1},
        {0x3507, 0x3506, 1}, {0x3FDD, 0x3FDC, 1},   {0x347B, 0x346B, 16},  {0x3640, 0x3600, 64},
    };
    for (const Range& range : kRanges) {
        if (write >= range.write && write < range.write + range.count)
            return static_cast<std::uint16_t>(range.read + (write - range.write));
    }
    return write;
}

} // namespace

void Transcript::toFile(const std::filesystem::path& file)
{
    std::lock_guard<std::mutex> lock(mutex_);
    file_.open(file, std::ios::app);
}

void Transcript::add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    if (file_.is_open()) {
        file_ << line << '\n';
        file_.flush();
    }
}

std::vector<std::string> Transcript::lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void Transcript::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

std::string hexBytes(const std::uint8_t* data, std::size_t length, std::size_t limit)
{
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < length && i < limit; ++i) {
        std::snprintf(byte, sizeof(byte), i == 0 ? "%02x" : " %02x", data[i]);
        text += byte;
    }
    if (length > limit)
        text += " ...";
    return text;
}

MachineModel::MachineModel(Scenario scenario) : scenario_(scenario)
{
    const auto text = [](const char* value) {
        std::string bytes(value);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end() + 1);
    };
    registers_[512] = text("Cedar");
    registers_[514] = text("1.00");
    registers_[529] = text("SIM-0001");
    registers_[257] = text("Velmor");
    registers_[0x3100] = {0}; // command language: the machine's own
    // A machine at rest at its origin, ready for the corrections.
    registers_[0x0252] = wordBytes({0, 0, 0, 0, 0, 0});
    registers_[0x025B] = wordBytes({-10000, -10000, -100000, -720000, 0, 0, 450000, 450000, 100000, 720000, 0, 0});
    registers_[0x3FD8] = {1};
    registers_[0x3684] = {0};
    registers_[0x3FE1] = wordBytes({0, 0, 21600});
    registers_[0x3A01] = wordBytes({70800});
    registers_[0x3FE9] = wordBytes({50000});
}

std::vector<std::uint8_t> MachineModel::wordBytes(const std::vector<std::int32_t>& words) const
{
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t word : words)
        putWord(bytes, static_cast<std::uint32_t>(word));
    return bytes;
}

std::int32_t MachineModel::wordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) const
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t at = 4 * index + static_cast<std::size_t>(i);
        const std::uint32_t byte = at < bytes.size() ? bytes[at] : 0;
        word |= byte << (bigEndian() ? 24 - 8 * i : 8 * i);
    }
    return static_cast<std::int32_t>(word);
}

void MachineModel::setJig(std::vector<JigBox> boxes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    jig_ = std::move(boxes);
}

bool MachineModel::loadScenarioFile(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::vector<JigBox> boxes;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string key;
        if (!(fields >> key) || key[0] == '#')
            continue;
        bool ok = true;
        if (key == "box") {
            JigBox box{};
            for (std::int32_t& v : box.low)
                ok = ok && static_cast<bool>(fields >> v);
            for (std::int32_t& v : box.high)
                ok = ok && static_cast<bool>(fields >> v);
            boxes.push_back(box);
        } else if (key == "words") {
            unsigned number = 0;
            ok = static_cast<bool>(fields >> std::hex >> number >> std::dec) && number <= 0xFFFF;
            std::vector<std::int32_t> words;
            for (std::int32_t w = 0; fields >> w;)
                words.push_back(w);
            ok = ok && fields.eof() && !words.empty();
            if (ok)
                setRegisterWords(static_cast<std::uint16_t>(number), words);
        } else if (key == "model") {
            std::string model;
            ok = static_cast<bool>(fields >> model) && model == "juniper";
            std::lock_guard<std::mutex> lock(mutex_);
            juniper_ = ok;
            juniperModel_.setMarker(scenario_.marker);
        } else if (key.starts_with("juniper-")) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!juniperModel_.setting(key, fields, ok))
                ok = false;
        } else if (key == "state") {
            std::uint32_t value = 0;
            ok = static_cast<bool>(fields >> std::hex >> value >> std::dec);
            std::lock_guard<std::mutex> lock(mutex_);
            scenario_.machineState = value;
        } else if (key == "motion-reads" || key == "scan-status" || key == "probe-radius") {
            std::int32_t value = 0;
            ok = static_cast<bool>(fields >> value);
            std::lock_guard<std::mutex> lock(mutex_);
            (key == "motion-reads"  ? scenario_.motionReads
             : key == "scan-status" ? scenario_.scanStatus
                                    : scenario_.probeRadius) = value;
        } else if (key == "cover-open" || key == "request-failed") {
            std::lock_guard<std::mutex> lock(mutex_);
            (key == "cover-open" ? scenario_.coverOpen : scenario_.requestFailed) = true;
        } else {
            ok = false;
        }
        if (!ok) {
            error = file.string() + ":" + std::to_string(lineNumber) + ": bad setting: " + line;
            return false;
        }
    }
    setJig(std::move(boxes));
    return true;
}

void MachineModel::scriptContacts(std::vector<std::vector<std::int32_t>> contacts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_ = std::move(contacts);
}

std::vector<std::int32_t> MachineModel::position() const
{
    return registerWords(0x0252);
}

std::vector<std::int32_t> MachineModel::registerWords(std::uint16_t number) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = registers_.find(number);
    std::vector<std::int32_t> words;
    if (found != registers_.end())
        for (std::size_t i = 0; i < found->second.size() / 4; ++i)
            words.push_back(wordAt(found->second, i));
    return words;
}

void MachineModel::setRegisterWords(std::uint16_t number, const std::vector<std::int32_t>& words)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registers_[number] = wordBytes(words);
}

bool MachineModel::motion(std::uint16_t number, const std::uint8_t* payload, std::size_t length)
{
    if ((number != 0x0263 && number != 0x0264) || length != 28)
        return false;
    std::vector<std::uint8_t> record(payload + 4, payload + 28);
    double target[6];
    double start[6];
    const std::vector<std::uint8_t> here = registers_[0x0252];
    for (std::size_t i = 0; i < 6; ++i) {
        target[i] = wordAt(record, i);
        start[i] = wordAt(here, i);
    }
    motionLeft_ = scenario_.motionReads;
    if (number == 0x0263) {
        registers_[0x0252] = record;
        return true;
    }
    // A scan: the first jig face the probe meets on its way (slabs of each box grown by the radius).
    double first = 2;
    for (const JigBox& box : jig_) {
        double enter = 0;
        double leave = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const double low = box.low[axis] - scenario_.probeRadius;
            const double high = box.high[axis] + scenario_.probeRadius;
            const double d = target[axis] - start[axis];
            if (d == 0) {
                if (start[axis] < low || start[axis] > high)
                    enter = 2;
                continue;
            }
            double t0 = (low - start[axis]) / d;
            double t1 = (high - start[axis]) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        if (enter <= leave && enter <= 1)
            first = std::min(first, enter);
    }
    std::vector<std::int32_t> contact(6);
    for (std::size_t i = 0; i < 6; ++i)
        contact[i] =
            static_cast<std::int32_t>(std::lround(first <= 1 ? start[i] + first * (target[i] - start[i]) : target[i]));
    registers_[0x0252] = wordBytes(contact);
    if (!scripted_.empty()) {
        contact = scripted_.front();
        contact.resize(6, 0);
        scripted_.erase(scripted_.begin());
        registers_[0x0252] = wordBytes(contact);
        first = 0;
    }
    const std::int32_t status = scenario_.scanStatus != 0 ? scenario_.scanStatus : first <= 1 ? 0 : -2;
    std::vector<std::int32_t> result = {status};
    result.insert(result.end(), contact.begin(), contact.end());
    registers_[0x3503] = wordBytes(result);
    return true;
}

void MachineModel::putWord(std::vector<std::uint8_t>& out, std::uint32_t word) const
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (bigEndian() ? 24 - 8 * i : 8 * i)));
}

bool MachineModel::controlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                              std::uint16_t /*index*/, const std::uint8_t* data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if ((requestType & 0x60) != 0x40 || request != kRegisterRequest)
        return true; // slot packets and other vendor writes are taken and forgotten
    if (length < kSetHeader || data[0] != request || (data[1] << 8 | data[2]) != value)
        return false;
    if (juniper_)
        return juniperModel_.controlOut(value, data + kSetHeader, length - kSetHeader);
    registerRequest(value, data + kSetHeader, length - kSetHeader);
    return true;
}

void MachineModel::registerRequest(std::uint16_t number, const std::uint8_t* payload, std::size_t length)
{
    response_.clear();
    busyLeft_ = scenario_.busyReads;
    if (motion(number, payload, length))
        return;
    if (number == 0x3FFF) {
        // The user origin the machine works out from the axis points: here the first point.
        std::vector<std::uint8_t> points = registers_[0x3FF8];
        points.resize(12, 0);
        registers_[0x3FFE] = points;
        return;
    }
    if (length > 0) {
        std::vector<std::uint8_t> bytes(payload, payload + length);
        registers_[readPartner(number)] = bytes;
        registers_[number] = std::move(bytes);
        return;
    }
    if (number == kBulkTextRequest) {
        bulkIn_.assign(kBulkText, kBulkText + std::char_traits<char>::length(kBulkText) + 1);
        return;
    }
    // A request without data reads the register (or runs a command, which reads as zeros).
    const auto found = registers_.find(number);
    response_ = found != registers_.end() ? found->second : std::vector<std::uint8_t>(kMaxResponse, 0);
    if (response_.empty())
        response_.push_back(0);
    if (response_.size() > kMaxResponse)
        response_.resize(kMaxResponse);
}

std::vector<std::uint8_t> MachineModel::controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                                  std::uint16_t index, std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint8_t> answer;
    if (requestType == 0xA1 && request == 0) {
        const std::string id = kDeviceId;
        const std::size_t total = id.size() + 2;
        answer = {static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total)};
        answer.insert(answer.end(), id.begin(), id.end());
    } else if (request == kRegisterRequest) {
        answer = juniper_ ? juniperModel_.controlIn(value) : answerGet(value);
    } else {
        // Slot and version packets: the machine echoes what it was asked.
        answer = {request, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value),
                  static_cast<std::uint8_t>(index)};
    }
    if (answer.size() > length)
        answer.resize(length);
    return answer;
}

std::vector<std::uint8_t> MachineModel::answerGet(std::uint16_t value)
{
    std::vector<std::uint8_t> answer;
    switch (value) {
    case kGetStatusPair: {
        std::uint32_t second = static_cast<std::uint32_t>(std::min(response_.size(), kMaxResponse)) << 24;
        if (busyLeft_ > 0) {
            --busyLeft_;
            second |= 0x40 | 0x20;
        } else if (motionLeft_ > 0) {
            --motionLeft_;
            second |= 0x20;
        }
        if (scenario_.requestFailed)
            second |= 0x10;
        if (scenario_.fatalAfterReads == 0)
            scenario_.machineState = 4;
        else if (scenario_.fatalAfterReads > 0)
            --scenario_.fatalAfterReads;
        putWord(answer, scenario_.machineState | (scenario_.coverOpen ? 0x20000u : 0u));
        putWord(answer, second);
        answer.resize(static_cast<std::size_t>(std::max(0, scenario_.statusBytes)), 0);
        break;
    }
    case kGetVersion:
        answer = {static_cast<std::uint8_t>(scenario_.version), static_cast<std::uint8_t>(scenario_.version >> 8),
                  static_cast<std::uint8_t>(scenario_.marker), static_cast<std::uint8_t>(scenario_.marker >> 8)};
        break;
    case kGetResponse:
        answer = response_;
        response_.clear();
        break;
    case kGetStatusBlock:
        putWord(answer, scenario_.machineState);
        putWord(answer, 0);
        for (std::uint32_t axis = 1; axis <= 6; ++axis)
            putWord(answer, axis * 1000);
        putWord(answer, 7);
        answer.push_back(bigEndian() ? 0 : 9);
        answer.push_back(bigEndian() ? 9 : 0);
        for (std::uint8_t i = 0; i < 18; ++i)
            answer.push_back(i);
        answer.resize(static_cast<std::size_t>(std::max(0, scenario_.statusBlockBytes)), 0);
        break;
    default:
        putWord(answer, value);
        putWord(answer, 0);
        break;
    }
    return answer;
}

std::size_t MachineModel::bulkOut(const std::uint8_t* data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (juniper_)
        juniperModel_.bulkOut();
    bulkReceived_.insert(bulkReceived_.end(), data, data + length);
    return length;
}

std::vector<std::uint8_t> MachineModel::bulkIn(std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t n = std::min(length, bulkIn_.size());
    std::vector<std::uint8_t> chunk(bulkIn_.begin(), bulkIn_.begin() + static_cast<std::ptrdiff_t>(n));
    bulkIn_.erase(bulkIn_.begin(), bulkIn_.begin() + static_cast<std::ptrdiff_t>(n));
    return chunk;
}

std::vector<std::uint8_t> MachineModel::registerBytes(std::uint16_t number) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = registers_.find(number);
    return found != registers_.end() ? found->second : std::vector<std::uint8_t>();
}

void MachineModel::setRegister(std::uint16_t number, std::vector<std::uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registers_[number] = std::move(bytes);
}

std::vector<std::uint8_t> MachineModel::bulkReceived() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bulkReceived_;
}

} // namespace machinesim
