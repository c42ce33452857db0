// The register protocol: requests, waits and conversions, each request under the port lock.
#include "machine/RemoteController.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

namespace machine {

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kLockTimeoutMs = 10000;
constexpr std::uint16_t kGetStatusPair = 1;
constexpr std::uint16_t kGetVersion = 2;
constexpr std::uint16_t kGetResponse = 3;
constexpr std::uint16_t kGetStatusBlock = 256;
constexpr std::uint16_t kDeviceIdRequest = 524;
constexpr std::uint16_t kNativeMarker = 0x1234;
constexpr std::uint32_t kRequestFailed = 0x10;
constexpr std::uint32_t kSettling = 0x20;
constexpr std::uint32_t kCommandRunning = 0x40;
constexpr milliseconds kFirstPoll{5};
constexpr milliseconds kPollStep{10};
constexpr milliseconds kResponseLimit{3000};
constexpr milliseconds kCommandLimit{10000};
constexpr milliseconds kSettleLimit{3000};
constexpr milliseconds kBulkTextLimit{10000};
constexpr std::uint32_t kBulkChunk = 2048;
constexpr std::uint32_t kTextRegisterBytes = 256;
constexpr int kIndexedTexts = 255;
constexpr std::uint16_t kFirstIndexedText = 257;

} // namespace

/// The port lock for one request; released when the request ends.
class CRemoteController::Hold {
public:
    explicit Hold(IRemoteControlPort& port) : port_(port), held_(port.Lock(kLockTimeoutMs)) { }
    ~Hold()
    {
        if (held_)
            (void)port_.Unlock();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    explicit operator bool() const { return held_; }

private:
    IRemoteControlPort& port_;
    bool held_;
};

CRemoteController::CRemoteController(platform::Clock& clock) : clock_(clock) { }

CRemoteController::~CRemoteController() = default;

std::uint32_t CRemoteController::deviceWord(std::uint32_t word) const
{
    return swap_ ? __builtin_bswap32(word) : word;
}

std::uint16_t CRemoteController::deviceHalf(std::uint16_t half) const
{
    return swap_ ? __builtin_bswap16(half) : half;
}

bool CRemoteController::ReadDeviceId(std::string& id)
{
    id.clear();
    return ReadBulkText(kDeviceIdRequest, id);
}

int CRemoteController::ReadStatusBlock(std::uint8_t* buffer, std::uint32_t length)
{
    Hold hold(*port_);
    if (!hold)
        return -1;
    const int got = port_->VendorGet(kGetStatusBlock, buffer, length);
    if (got > 7) {
        for (int i = 0; i < 2; ++i)
            platform::storeU32(buffer + 4 * i, deviceWord(platform::loadU32(buffer + 4 * i)));
    }
    return got;
}

StatusPair CRemoteController::fetchStatusPair()
{
    std::uint8_t answer[8] = {};
    if (port_->VendorGet(kGetStatusPair, answer, sizeof(answer)) != 8)
        return {};
    return {static_cast<std::int32_t>(deviceWord(platform::loadU32(answer))),
            static_cast<std::int32_t>(deviceWord(platform::loadU32(answer + 4)))};
}

StatusPair CRemoteController::ReadStatusPair()
{
    Hold hold(*port_);
    return hold ? fetchStatusPair() : StatusPair{};
}

std::uint16_t CRemoteController::ReadProtocolVersion()
{
    Hold hold(*port_);
    if (!hold)
        return 0xFFFF;
    std::uint8_t answer[4] = {};
    if (port_->VendorGet(kGetVersion, answer, sizeof(answer)) != 4)
        return 0xFFFF;
    swap_ = platform::loadU16(answer + 2) != kNativeMarker;
    return platform::loadU16(answer);
}

int CRemoteController::WaitResponse()
{
    const auto start = clock_.steadyNow();
    clock_.sleepFor(kFirstPoll);
    if (clock_.steadyNow() - start > kResponseLimit)
        return -1;
    for (;;) {
        const auto second = static_cast<std::uint32_t>(fetchStatusPair().second);
        if ((second & kRequestFailed) != 0)
            return -1;
        if ((second >> 24) != 0)
            return static_cast<int>(second >> 24);
        clock_.sleepFor(kPollStep);
        if (clock_.steadyNow() - start > kResponseLimit)
            return -1;
    }
}

bool CRemoteController::waitStatusBit(std::uint32_t bit, milliseconds limit)
{
    const auto start = clock_.steadyNow();
    clock_.sleepFor(kFirstPoll);
    if (clock_.steadyNow() - start > limit)
        return false;
    for (;;) {
        const StatusPair pair = ReadStatusPair();
        if (pair.first == -1 || (static_cast<std::uint32_t>(pair.second) & kRequestFailed) != 0)
            return false;
        if ((static_cast<std::uint32_t>(pair.second) & bit) == 0)
            return true;
        clock_.sleepFor(kPollStep);
        if (clock_.steadyNow() - start > limit)
            return false;
    }
}

bool CRemoteController::WaitCommandDone()
{
    return waitStatusBit(kCommandRunning, kCommandLimit);
}

bool CRemoteController::WaitSettingDone()
{
    return waitStatusBit(kSettling, kSettleLimit);
}

int CRemoteController::ReadRegisterCount(std::uint16_t number, std::uint8_t* buffer, std::uint32_t length)
{
    Hold hold(*port_);
    if (!hold || !port_->VendorSet(number, nullptr, 0))
        return -1;
    const int announced = WaitResponse();
    if (announced < 0)
        return -1;
    const std::uint32_t fetch = std::min<std::uint32_t>(static_cast<std::uint32_t>(announced), length);
    if (fetch == 0)
        return 0;
    return port_->VendorGet(kGetResponse, buffer, fetch);
}

bool CRemoteController::ReadRegister(std::uint16_t number, std::uint8_t* buffer, std::uint32_t length)
{
    Hold hold(*port_);
    if (!hold || !port_->VendorSet(number, nullptr, 0))
        return false;
    const int announced = WaitResponse();
    if (announced < 0)
        return false;
    const std::uint32_t fetch = std::min<std::uint32_t>(static_cast<std::uint32_t>(announced), length);
    if (fetch == 0)
        return length == 0;
    return port_->VendorGet(kGetResponse, buffer, fetch) == static_cast<int>(length);
}

bool CRemoteController::ReadWords(std::uint16_t number, std::int32_t* words, std::uint32_t count)
{
    std::vector<std::uint8_t> raw(std::size_t(count) * 4);
    if (!ReadRegister(number, raw.data(), static_cast<std::uint32_t>(raw.size())))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        words[i] = static_cast<std::int32_t>(deviceWord(platform::loadU32(raw.data() + 4 * i)));
    return true;
}

bool CRemoteController::ReadHalfWords(std::uint16_t number, std::int16_t* halves, std::uint32_t count)
{
    std::vector<std::uint8_t> raw(std::size_t(count) * 2);
    if (!ReadRegister(number, raw.data(), static_cast<std::uint32_t>(raw.size())))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t half = platform::loadU16(raw.data() + 2 * i);
        halves[i] = static_cast<std::int16_t>(deviceHalf(half));
    }
    return true;
}

bool CRemoteController::ReadText(std::uint16_t number, std::string& text)
{
    std::uint8_t buffer[kTextRegisterBytes] = {};
    const int got = ReadRegisterCount(number, buffer, sizeof(buffer));
    if (got <= 0)
        return false;
    const auto* chars = reinterpret_cast<const char*>(buffer);
    text.assign(chars, strnlen(chars, static_cast<std::size_t>(got)));
    return true;
}

bool CRemoteController::ReadIndexedText(int index, std::string& text)
{
    if (index < 0 || index >= kIndexedTexts)
        return false;
    return ReadText(static_cast<std::uint16_t>(kFirstIndexedText + index), text);
}

bool CRemoteController::WriteRegister(std::uint16_t number, const std::uint8_t* data, std::uint32_t length)
{
    Hold hold(*port_);
    return hold && port_->VendorSet(number, data, length) && WaitCommandDone();
}

bool CRemoteController::EnsureScratch(std::uint32_t bytes)
{
    if (bytes < scratchCapacity_)
        return true;
    const std::uint32_t capacity = (bytes + 1024) & ~std::uint32_t(1023);
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
    if (grown == nullptr)
        return false;
    if (scratchCapacity_ > 0)
        std::memcpy(grown.get(), scratch_.get(), scratchCapacity_);
    scratch_ = std::move(grown);
    scratchCapacity_ = capacity;
    return true;
}

bool CRemoteController::WriteWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count)
{
    if (!EnsureScratch(count * 4))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        platform::storeU32(scratch_.get() + 4 * i, deviceWord(static_cast<std::uint32_t>(words[i])));
    return WriteRegister(number, scratch_.get(), count * 4);
}

bool CRemoteController::WriteHalfWords(std::uint16_t number, const std::int16_t* halves, std::uint32_t count)
{
    if (!EnsureScratch(count * 2))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto half = static_cast<std::uint16_t>(halves[i]);
        platform::storeU16(scratch_.get() + 2 * i, deviceHalf(half));
    }
    return WriteRegister(number, scratch_.get(), count * 2);
}

bool CRemoteController::Request4()
{
    Hold hold(*port_);
    return hold && port_->VendorSet(4, nullptr, 0);
}

bool CRemoteController::SetUnlocked(std::uint16_t number, const std::uint8_t* data, std::uint32_t length)
{
    return port_->VendorSet(number, data, length);
}

int CRemoteController::GetDirect(std::uint16_t value, std::uint8_t* buffer, std::uint32_t length)
{
    Hold hold(*port_);
    return hold ? port_->VendorGet(value, buffer, length) : -1;
}

bool CRemoteController::ReadBulkText(std::uint16_t number, std::string& sink)
{
    Hold hold(*port_);
    if (!hold || !port_->VendorSet(number, nullptr, 0) || !WaitCommandDone())
        return false;
    // A machine that keeps answering with nothing is given up on after a while.
    const auto deadline = clock_.steadyNow() + kBulkTextLimit;
    std::vector<std::uint8_t> chunk(kBulkChunk);
    for (;;) {
        const int got = port_->BulkRead(chunk.data(), kBulkChunk);
        if (got < 0)
            return false;
        if (got == 0) {
            if (clock_.steadyNow() >= deadline)
                return false;
            clock_.sleepFor(kPollStep);
            continue;
        }
        sink.append(reinterpret_cast<const char*>(chunk.data()), static_cast<std::size_t>(got));
        if (chunk[static_cast<std::size_t>(got) - 1] == 0)
            return true;
    }
}

bool CRemoteController::SendData(const std::uint8_t* data, std::uint32_t length)
{
    return port_->BulkWrite(data, length);
}

bool CRemoteController::PrintFile(const std::filesystem::path& path, const char* documentName)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
        return false;
    OpenCommandFile file{stream, path};
    return port_->PrintFile(file, documentName);
}

IRemoteControlPort* CRemoteController::SwapPort(IRemoteControlPort* port)
{
    (void)port_->Close();
    IRemoteControlPort* previous = port_;
    port_ = port;
    return previous;
}

CUSBMillingRemoteController::CUSBMillingRemoteController(std::string modelName, platform::UsbPrinterBus& bus,
                                                         platform::Clock& clock) :
    CMillingRemoteController(clock),
    model_(std::move(modelName)), simulator_(bus, clock), usb_(bus, clock)
{
    port_ = &usb_;
}

CUSBMillingRemoteController::~CUSBMillingRemoteController() = default;

int CUSBMillingRemoteController::EnumDevices()
{
    return current().EnumDevices(model_, /*openTest=*/false);
}

std::string CUSBMillingRemoteController::GetDeviceName()
{
    return current().GetName();
}

const char* CUSBMillingRemoteController::GetDeviceNameAt(int index)
{
    return current().GetDeviceNameAt(index);
}

bool CUSBMillingRemoteController::Open(const std::string& deviceName)
{
    current().SetName(deviceName);
    if (port_->Open() && ReadProtocolVersion() == 1)
        return true;
    (void)port_->Close();
    return false;
}

bool CUSBMillingRemoteController::Close()
{
    (void)SwapPort(&usb_);
    (void)usb_.Close();
    return true;
}

bool CUSBMillingRemoteController::OpenSimulator(std::uint32_t notifyValue)
{
    simulator_.SetNotifyWindow(notifyValue);
    IRemoteControlPort* previous = SwapPort(&simulator_);
    const bool opened = Open(model_);
    if (!opened && notifyValue == 0)
        (void)SwapPort(previous);
    return opened;
}

bool CUSBMillingRemoteController::ReadDeviceId(std::string& id)
{
    return current().ReadDeviceId(id);
}

CTrelkRemoteController::~CTrelkRemoteController() = default;
CBirchRemoteController::~CBirchRemoteController() = default;

} // namespace machine
