// The simulator's serving threads: one per request event, each waiting, answering and
// acknowledging; the machine model keeps its own lock.
#include "SimulatorServer.h"

#include "machine/SimulatorBlock.h"

#include "platform/LittleEndian.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstring>

namespace machinesim {

namespace sb = machine::simblock;

namespace {

constexpr std::uint32_t kPollMs = 50;
constexpr std::size_t kPathArea = 4096;

std::string hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04x", value & 0xFFFF);
    return text;
}

std::string hex2(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof(text), "%02x", value & 0xFF);
    return text;
}

} // namespace

SimulatorServer::SimulatorServer(ServerOptions options, MachineModel& model, Transcript& transcript) :
    options_(std::move(options)), model_(model), transcript_(transcript)
{
}

SimulatorServer::~SimulatorServer()
{
    stop();
}

bool SimulatorServer::start()
{
    control_ = sb::kPath + kPathArea;
    bulkOut_ = control_ + sb::kData + options_.controlCapacity;
    bulkIn_ = bulkOut_ + sb::kData + options_.bulkCapacity;
    const std::size_t size = bulkIn_ + sb::kData + options_.bulkCapacity;
    if (!block_.open(sb::blockName(options_.deviceName), size)) {
        error_ = "cannot make the shared block: " + block_.error();
        return false;
    }
    std::uint8_t* b = bytes();
    std::fill(b, b + block_.size(), 0);
    for (int i = 0; i < EventCount; ++i) {
        if (!events_[i].open(sb::kEventNames[i], platform::NamedEvent::Reset::Manual, false)) {
            error_ = std::string("cannot make the event ") + sb::kEventNames[i] + ": " + events_[i].error();
            return false;
        }
        events_[i].reset();
    }
    const auto setBlock = [&](std::size_t offsetField, std::size_t offset, std::uint16_t maxPacket,
                              std::uint16_t capacity) {
        platform::storeU16(b + offsetField, static_cast<std::uint16_t>(offset));
        platform::storeU16(b + offset + sb::kMaxPacket, maxPacket);
        platform::storeU16(b + offset + sb::kCapacity, capacity);
    };
    setBlock(sb::kControlOffset, control_, options_.controlMaxPacket, options_.controlCapacity);
    setBlock(sb::kBulkOutOffset, bulkOut_, 64, options_.bulkCapacity);
    setBlock(sb::kBulkInOffset, bulkIn_, 64, options_.bulkCapacity);
    switch (options_.badBlock) {
    case BadBlock::None:
    case BadBlock::LengthOverCapacity:
        break;
    case BadBlock::OffsetPastEnd:
        platform::storeU16(b + sb::kControlOffset, static_cast<std::uint16_t>(block_.size() - 3));
        break;
    case BadBlock::CapacityZero:
        platform::storeU16(b + control_ + sb::kCapacity, 0);
        break;
    case BadBlock::MaxPacketZero:
        platform::storeU16(b + control_ + sb::kMaxPacket, 0);
        break;
    }
    if (options_.bulkBusyMs > 0) {
        b[sb::kBusyByte] |= sb::kBusyBit;
        threads_.emplace_back([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.bulkBusyMs);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            reinterpret_cast<std::atomic<std::uint8_t>*>(bytes() + sb::kBusyByte)
                ->fetch_and(static_cast<std::uint8_t>(~sb::kBusyBit));
        });
    }
    threads_.emplace_back([this] { serve(ControlRequest, &SimulatorServer::onControl); });
    threads_.emplace_back([this] { serve(BulkOutRequest, &SimulatorServer::onBulkOut); });
    threads_.emplace_back([this] { serve(BulkInRequest, &SimulatorServer::onBulkIn); });
    threads_.emplace_back([this] { serve(FileRequest, &SimulatorServer::onOutputFile); });
    threads_.emplace_back([this] { serve(Disconnect, &SimulatorServer::onDisconnect); });
    // Serving last: a client that sees the bit finds everything in place.
    reinterpret_cast<std::atomic<std::uint8_t>*>(b + sb::kServingByte)->fetch_or(sb::kServingBit);
    return true;
}

void SimulatorServer::stop()
{
    if (block_.isOpen())
        reinterpret_cast<std::atomic<std::uint8_t>*>(bytes() + sb::kServingByte)
            ->fetch_and(static_cast<std::uint8_t>(~sb::kServingBit));
    stopping_ = true;
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void SimulatorServer::serve(Event request, void (SimulatorServer::*handler)())
{
    while (!stopping_) {
        if (events_[request].wait(kPollMs) != platform::NamedEvent::Result::Signaled)
            continue;
        events_[request].reset();
        (this->*handler)();
    }
}

void SimulatorServer::acknowledge(Event ack)
{
    if (options_.ackDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.ackDelayMs));
    events_[ack].set();
}

void SimulatorServer::onControl()
{
    std::uint8_t* b = bytes();
    std::uint8_t* block = b + control_;
    const std::uint16_t capacity = options_.controlCapacity;
    if (b[sb::kSetupPending] == 1) {
        requestType_ = b[sb::kRequestType];
        request_ = b[sb::kRequest];
        value_ = platform::loadU16(b + sb::kValue);
        index_ = platform::loadU16(b + sb::kIndex);
        const std::uint16_t length = platform::loadU16(b + sb::kLength);
        transcript_.add("setup type=" + hex2(requestType_) + " request=" + hex2(request_) + " value=" + hex4(value_) +
                        " index=" + hex4(index_) + " length=" + std::to_string(length));
        transfer_.clear();
        sent_ = 0;
        if ((requestType_ & 0x80) != 0) {
            transfer_ = model_.controlIn(requestType_, request_, value_, index_, length);
            phase_ = Phase::In;
        } else {
            phase_ = Phase::Out;
        }
        acknowledge(ControlAck);
        return;
    }
    const bool fromClient = block[sb::kDirection] == 1;
    const std::size_t length = std::min<std::size_t>(platform::loadU16(block + sb::kDataLength), capacity);
    switch (phase_) {
    case Phase::Out:
        if (fromClient) {
            transfer_.insert(transfer_.end(), block + sb::kData, block + sb::kData + length);
            transcript_.add("out " + std::to_string(length));
        } else {
            transcript_.add("status");
            (void)model_.controlOut(requestType_, request_, value_, index_, transfer_.data(), transfer_.size());
            phase_ = Phase::Idle;
        }
        break;
    case Phase::In:
        if (!fromClient) {
            const std::size_t n = std::min<std::size_t>(transfer_.size() - sent_, capacity);
            std::copy_n(transfer_.begin() + static_cast<std::ptrdiff_t>(sent_), n, block + sb::kData);
            sent_ += n;
            const std::size_t shown =
                options_.badBlock == BadBlock::LengthOverCapacity ? std::size_t(capacity) + 100 : n;
            platform::storeU16(block + sb::kDataLength, static_cast<std::uint16_t>(shown));
            transcript_.add("in " + std::to_string(n));
        } else {
            transcript_.add("status");
            phase_ = Phase::Idle;
        }
        break;
    case Phase::Idle:
        transcript_.add("stray stage");
        break;
    }
    acknowledge(ControlAck);
}

void SimulatorServer::onBulkOut()
{
    std::uint8_t* block = bytes() + bulkOut_;
    const std::size_t length = std::min<std::size_t>(platform::loadU16(block + sb::kDataLength), options_.bulkCapacity);
    (void)model_.bulkOut(block + sb::kData, length);
    if (!options_.outputFolder.empty()) {
        // Everything the machine was streamed, in one file, for the tests to compare.
        std::ofstream record(options_.outputFolder / "bulk-out.bin", std::ios::binary | std::ios::app);
        record.write(reinterpret_cast<const char*>(block + sb::kData), static_cast<std::streamsize>(length));
    }
    transcript_.add("bulk-out " + std::to_string(length));
    acknowledge(BulkOutAck);
}

void SimulatorServer::onBulkIn()
{
    std::uint8_t* block = bytes() + bulkIn_;
    const std::vector<std::uint8_t> chunk = model_.bulkIn(options_.bulkCapacity);
    std::copy(chunk.begin(), chunk.end(), block + sb::kData);
    platform::storeU16(block + sb::kDataLength, static_cast<std::uint16_t>(chunk.size()));
    transcript_.add("bulk-in " + std::to_string(chunk.size()));
    acknowledge(BulkInAck);
}

void SimulatorServer::onOutputFile()
{
    const char* area = reinterpret_cast<const char*>(bytes() + sb::kPath);
    const std::string path(area, strnlen(area, control_ - sb::kPath));
    transcript_.add("output-file " + path);
    acknowledge(FileAck);
    if (options_.outputFolder.empty())
        return;
    // After the acknowledgement, as a machine takes the file in its own time.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::filesystem::path target = options_.outputFolder / std::filesystem::path(path).filename();
    const std::string bytes = content.str();
    if (in.bad() || !platform::replaceFile(target, bytes.data(), bytes.size(), ".part"))
        transcript_.add("copy failed " + path);
    else
        transcript_.add("copied " + target.filename().string() + " " + std::to_string(bytes.size()));
}

void SimulatorServer::onDisconnect()
{
    transcript_.add("disconnect");
}

} // namespace machinesim
