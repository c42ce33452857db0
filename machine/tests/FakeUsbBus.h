// A USB bus with one fake machine on it: transfers are answered by the simulator's machine model
// and written to a transcript, so tests see exactly what would go over the wire.
#pragma once

#include "MachineModel.h"

#include "platform/UsbPrinterTransport.h"

#include <string>

namespace machine::test {

// Stands in for the USB system: open() compares the address and hands out a transport that passes
// each transfer to the machine model and adds a line to the transcript. Transports hold only
// references, so machine state and transcript carry on when a port is closed and opened again, and
// the model and the bus must outlive them. Tests search the transcript by its text, so the wording
// of the lines is part of the interface.
class FakeUsbBus final : public platform::UsbPrinterBus {
public:
    /// The fake machine answers at `address`.
    FakeUsbBus(machinesim::MachineModel& model, platform::UsbPrinterAddress address) :
        model_(model), address_(std::move(address))
    {
    }

    std::unique_ptr<platform::UsbPrinterTransport> open(const platform::UsbPrinterAddress& address) override
    {
        // Counted before the comparison, so refused attempts are included.
        ++opens;
        if (!(address == address_))
            return nullptr;
        return std::make_unique<Transport>(model_, transcript);
    }

    // Shared by all transports of this bus; a test clears it to look at one run alone.
    machinesim::Transcript transcript;
    int opens = 0;

private:
    class Transport final : public platform::UsbPrinterTransport {
    public:
        Transport(machinesim::MachineModel& model, machinesim::Transcript& transcript) :
            model_(model), transcript_(transcript)
        {
        }
        bool controlOut(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        const std::uint8_t* data, std::uint16_t length) override
        {
            // Recorded before the model acts, so a transfer the model refuses is listed too. The
            // space after the byte count lets a search tell 4 from 40.
            transcript_.add(setup("control-out", type, request, value, index) + " bytes=" + std::to_string(length) +
                            " data=" + machinesim::hexBytes(data, length, 8));
            return model_.controlOut(type, request, value, index, data, length);
        }
        int controlIn(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                      std::uint8_t* data, std::uint16_t length) override
        {
            const std::vector<std::uint8_t> answer = model_.controlIn(type, request, value, index, length);
            // A short answer leaves the rest of the caller's buffer untouched; the returned count
            // tells how much is valid.
            std::copy(answer.begin(), answer.end(), data);
            transcript_.add(setup("control-in", type, request, value, index) + " asked=" + std::to_string(length) +
                            " got=" + std::to_string(answer.size()));
            return static_cast<int>(answer.size());
        }
        int bulkOut(const std::uint8_t* data, int length) override
        {
            transcript_.add("bulk-out " + std::to_string(length));
            return static_cast<int>(model_.bulkOut(data, static_cast<std::size_t>(length)));
        }
        int bulkIn(std::uint8_t* data, int length) override
        {
            // An empty chunk is recorded as well and returns 0.
            const std::vector<std::uint8_t> chunk = model_.bulkIn(static_cast<std::size_t>(length));
            std::copy(chunk.begin(), chunk.end(), data);
            transcript_.add("bulk-in " + std::to_string(chunk.size()));
            return static_cast<int>(chunk.size());
        }
        int interfaceNumber() const override { return 0; }

    private:
        static std::string setup(const char* kind, std::uint8_t type, std::uint8_t request, std::uint16_t value,
                                 std::uint16_t index)
        {
            char text[96];
            // The register goes in as four lower-case hex digits, the form the correction tests
            // search for.
            std::snprintf(text, sizeof(text), "%s type=%02x request=%02x value=%04x index=%04x", kind, type, request,
                          value, index);
            return text;
        }

        machinesim::MachineModel& model_;
        machinesim::Transcript& transcript_;
    };

    machinesim::MachineModel& model_;
    platform::UsbPrinterAddress address_;
};

} // namespace machine::test
