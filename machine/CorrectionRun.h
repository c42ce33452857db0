// The automatic corrections of a Cedar machine with its detection pin and jig: the tool-magazine
// correction, the rotary-axis correction and both in a row. One run per call, on the caller's
// thread, ending with one result code; every step is logged into the caller's log file.
#pragma once

#include "machine/CorrectionParameters.h"
#include "machine/RemoteControlAPI.h"
#include "machine/RemoteController.h"

#include "platform/Clock.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <string>

namespace machine {

using Vector6 = std::array<std::int32_t, 6>;

enum CorrectionResult : std::int32_t {
    kCorrectionSuccess = 0,
    kCorrectionUsbDisconnected = 1,
    kCorrectionFatalError = 2,
    kCorrectionSystemError = 3,
    kCorrectionCoverOpen = 4,
    kCorrectionUserCancel = 5,
    kCorrectionUnknown = 6,
    kCorrectionInvalidValue = 7,
    kCorrectionMachineBusy = 8,
    kCorrectionIniLoadError = 9,
    kCorrectionIniVersionError = 10,
    kCorrectionPinUndetected = 11,
    kCorrectionScanHitFirst = 12,
    kCorrectionScanHitFailure = 13,
    kCorrectionScanReleaseFailure = 14,
    kCorrectionButtonPressed = 15,
    kCorrectionUsbCommFailure = 16,
    kCorrectionPinError = 17,
    kCorrectionMagazineNotCorrected = 18,
    kCorrectionMachineCancel = 19,
};

/// The name log lines give a result code ("(UNKNOWN)" for any other value).
[[nodiscard]] const char* correctionResultName(std::int32_t code);

enum class CorrectionKind : std::int32_t { Magazine = 1, RotaryAxis = 2, Total = 3 };

class CorrectionRun {
public:
    CorrectionRun(CUSBMillingRemoteController& controller, platform::Clock& clock, CorrectionAbortQuery abortQuery,
                  std::int32_t userValue);

    std::int32_t magazine(const char* parameterFile, const char* logFile, std::int32_t kind, bool clearFirst);
    std::int32_t rotaryAxis(const char* parameterFile, const char* logFile, std::int32_t kind, bool setOriginY,
                            bool resetOriginA, bool clearFirst);
    std::int32_t total(const char* parameterFile, const char* logFile, std::int32_t kind, bool setOriginY,
                       bool resetOriginA, bool clearFirstMagazine, bool clearFirstRotary);

    // The pieces the measurements are made of, open to the tests.
    std::int32_t runStepList(const std::string& label, const Vector6& base, Vector6& result);
    std::int32_t touchScan(const Vector6& target, Vector6& result);
    [[nodiscard]] CorrectionParameters& parameters() { return parameters_; }
    [[nodiscard]] const Vector6& decentering() const { return decentering_; }

private:
    enum class Point : int;

    std::int32_t start(const char* parameterFile, const char* logFile, std::int32_t kind);
    std::int32_t finish(std::int32_t status, std::int32_t kind);
    std::int32_t checkMachineReady();
    std::int32_t classifyFailure();
    std::int32_t waitIdle();
    bool aborted();

    // Register operations; "request" waits for the command, "write" also for the setting.
    bool request(std::uint16_t number, const std::uint8_t* data = nullptr, std::uint32_t length = 0);
    bool requestWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count);
    bool writeWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count);
    bool requestByte(std::uint16_t number, std::uint8_t byte) { return request(number, &byte, 1); }
    bool moveTo(const Vector6& target, std::int32_t speed);
    bool readPosition(Vector6& position);
    /// The status after a failed operation: logged at `point` when nonzero.
    std::int32_t failed(Point point);
    /// A status from a step: logged at `point` when nonzero; returned.
    std::int32_t check(std::int32_t status, Point point);
    /// request + waitIdle, each failure logged at `point`.
    std::int32_t requestAndWait(std::uint16_t number, Point point);
    std::int32_t requestByteAndWait(std::uint16_t number, std::uint8_t byte, Point point);
    std::int32_t writeFlag(std::uint16_t number, std::int32_t value, Point point);

    std::int32_t executeSteps(const std::vector<CorrectionStep>& steps, Vector6& result, const Vector6& base);
    std::int32_t scanOnce(const Vector6& target, Vector6& contact);
    std::int32_t measureDecentering(const Vector6& base, bool withReference);
    std::int32_t measureJigPin(const Vector6& base, int pin, std::array<std::int32_t, 3>& point, std::int32_t& y1,
                               std::int32_t& y2);
    std::int32_t correctMagazine(bool clearFirst);
    std::int32_t measureAxisTilt(const Vector6& base, bool front, std::int32_t& angle);
    std::int32_t measureAxisPoints(const Vector6& base, std::array<std::int32_t, 3>& p1,
                                   std::array<std::int32_t, 3>& p2);
    std::int32_t measureViceTop(const Vector6& base, std::int32_t& x);
    std::int32_t correctRotaryAxis(bool clearFirst, bool setOriginY, bool resetOriginA);
    std::int32_t rotaryEntryCheck(bool zeroOnly);

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logFailure(Point point, std::int32_t status);

    CUSBMillingRemoteController& controller_;
    platform::Clock& clock_;
    CorrectionParameters parameters_;
    CorrectionAbortQuery abortQuery_ = nullptr;
    std::int32_t userValue_ = 0;
    CorrectionAbortQuery callerQuery_;
    std::int32_t callerValue_;
    bool abortWatch_ = true;
    Vector6 decentering_{};
    std::int32_t referenceX_ = 0;
    std::int32_t referenceY_ = 0;
};

} // namespace machine
