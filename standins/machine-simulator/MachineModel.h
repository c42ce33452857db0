// A Cedar machine as far as its register protocol goes: registers that keep what is written
// (and show it under the register that reads it back), the status pair, the protocol version,
// the status block, the device id and bulk text. Both the simulator program and the tests' fake
// USB device answer from it, and both log every transfer to its transcript.
#pragma once

#include "JuniperModel.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace machinesim {

/// One line per transfer or stage, kept in memory and, when a file is given, appended to it.
class Transcript {
public:
    void toFile(const std::filesystem::path& file);
    void add(const std::string& line);
    [[nodiscard]] std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::ofstream file_;
};

/// Hex bytes "f0 12 34", at most `limit` of them and then "...".
[[nodiscard]] std::string hexBytes(const std::uint8_t* data, std::size_t length, std::size_t limit = 32);

/// How the machine misbehaves, for the tests of the client's defences.
struct Scenario {
    std::uint16_t version = 1;      ///< the protocol version word, as read little-endian
    std::uint16_t marker = 0x1234;  ///< the byte-order marker; 0x3412: words go big-endian
    int statusBytes = 8;            ///< the size of the status-pair answer
    int statusBlockBytes = 56;      ///< the size of the status-block answer (8: an older device)
    int busyReads = 0;              ///< status reads that show "command running" after a command
    std::uint32_t machineState = 2; ///< the first status word (2: ready)

    // Motion and probing (registers 0x0252 position, 0x025B limits, 0x0263 move, 0x0264 scan,
    // 0x3503 scan result): a move or scan keeps "still working" up for this many status reads.
    int motionReads = 2;
    /// The probe's radius: a scan stops when the probe's centre comes this close to a jig face.
    std::int32_t probeRadius = 2000;
    /// The status word of every scan result; 0 lets the jig decide (-2 when nothing is touched).
    std::int32_t scanStatus = 0;
    bool coverOpen = false;     ///< first status word bit 0x20000
    bool requestFailed = false; ///< second status word bit 0x10
    /// After this many status reads the machine stops in its fatal state 4 (-1: never).
    int fatalAfterReads = -1;
};

/// A box of the jig in machine coordinates (X, Y, Z lower and upper corners).
struct JigBox {
    std::int32_t low[3];
    std::int32_t high[3];
};

class MachineModel {
public:
    explicit MachineModel(Scenario scenario = {});

    /// A control transfer towards the machine (vendor SET: the data stage is the whole packet,
    /// its header included).
    bool controlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                    const std::uint8_t* data, std::size_t length);
    /// A control transfer from the machine: at most `length` bytes of the answer.
    std::vector<std::uint8_t> controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                        std::uint16_t index, std::size_t length);
    /// Bulk data written to the machine; the bytes taken.
    std::size_t bulkOut(const std::uint8_t* data, std::size_t length);
    /// Bulk data the machine has for the host, at most `length` bytes.
    std::vector<std::uint8_t> bulkIn(std::size_t length);

    /// The bytes a register holds (as they went over the wire); empty when never written.
    [[nodiscard]] std::vector<std::uint8_t> registerBytes(std::uint16_t number) const;
    void setRegister(std::uint16_t number, std::vector<std::uint8_t> bytes);
    /// Everything that arrived through bulk writes.
    [[nodiscard]] std::vector<std::uint8_t> bulkReceived() const;
    [[nodiscard]] bool bigEndian() const { return scenario_.marker == 0x3412; }

    /// The jig the probe touches; empty: nothing to touch.
    void setJig(std::vector<JigBox> boxes);
    /// Reads a scenario file: one setting a line, "#" comments and blank lines skipped:
    ///   box X0 Y0 Z0 X1 Y1 Z1      a box of the jig (as many as wanted)
    ///   words REG W1 W2 ...        a register's words (REG in hexadecimal, e.g. 3FE1)
    ///   state S                    the first status word (hexadecimal, e.g. 202)
    ///   model juniper              answer as an Aspen-A or Hawthorn (the juniper- settings of
    ///                              JuniperModel) instead of a Cedar
    ///   motion-reads N | scan-status N | probe-radius N | cover-open | request-failed
    /// False, with `error` naming the line, on anything else.
    bool loadScenarioFile(const std::filesystem::path& file, std::string& error);
    /// Contacts the next scans report in turn, whatever the jig (six words each).
    void scriptContacts(std::vector<std::vector<std::int32_t>> contacts);
    /// The current position (register 0x0252).
    [[nodiscard]] std::vector<std::int32_t> position() const;
    /// Words of a register in host order (as many as it holds).
    [[nodiscard]] std::vector<std::int32_t> registerWords(std::uint16_t number) const;
    void setRegisterWords(std::uint16_t number, const std::vector<std::int32_t>& words);
    Scenario& scenario() { return scenario_; }

    /// A 32-bit word in the machine's byte order.
    void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) const;

    static constexpr const char* kDeviceId = "MFG:Velmor;MDL:Cedar;CMD:NC;CLS:PRINTER;";
    static constexpr const char* kBulkText = "CEDAR SIMULATOR\r\nREADY";

private:
    std::vector<std::uint8_t> answerGet(std::uint16_t value);
    void registerRequest(std::uint16_t number, const std::uint8_t* payload, std::size_t length);
    /// Moves or scans from a 28-byte motion record; true when `number` is a motion register.
    bool motion(std::uint16_t number, const std::uint8_t* payload, std::size_t length);
    [[nodiscard]] std::vector<std::uint8_t> wordBytes(const std::vector<std::int32_t>& words) const;
    [[nodiscard]] std::int32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) const;

    mutable std::mutex mutex_;
    Scenario scenario_;
    bool juniper_ = false;
    JuniperModel juniperModel_;
    std::map<std::uint16_t, std::vector<std::uint8_t>> registers_;
    std::vector<std::uint8_t> response_;
    int busyLeft_ = 0;
    int motionLeft_ = 0;
    std::vector<JigBox> jig_;
    std::vector<std::vector<std::int32_t>> scripted_;
    std::vector<std::uint8_t> bulkIn_;
    std::vector<std::uint8_t> bulkReceived_;
};

} // namespace machinesim
