/*
 * Measures the tool magazine and the rotary axis with a touch probe and writes the resulting
 * offsets to the machine. The entry points magazine, rotaryAxis and total each run start, the
 * measurements and then finish, which also runs after a failure. A measurement is a labelled step
 * list from the parameter file, which runStepList passes to executeSteps and, for scans, to
 * touchScan. Steps return a result code, 0 for success, and the first failure ends the measuring.
 * The probe's decentering and the reference offsets are kept in members, so they must be measured
 * before the measurements that use them.
 */
#include "machine/CorrectionRun.h"

#include "platform/AppendFile.h"
#include "platform/CNumber.h"
#include "platform/Desktop.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <numbers>

namespace machine {

// Each failure point of the procedures, with the line number its failure line carries.
enum class CorrectionRun::Point : int {
    // logFailure prints these values as L101 and so on. They identify a place in the procedure for
    // whoever reads a log, so a renumbered point no longer matches older logs.
    StartEnterMode = 101,
    StartBegin = 102,
    StartParameters = 103,
    StartReady = 104,
    RotaryState = 110,
    RotaryNotCorrected = 111,
    TotalMagazineFlag = 112,
    FinishPrepare = 120,
    FinishPutAway = 121,
    FinishFlag = 122,
    FinishEnd = 123,
    StepsPosition = 130,
    StepsPrepare = 131,
    StepsTarget = 132,
    StepsLimits = 133,
    StepsMove = 134,
    StepsScan = 135,
    StepsSpindle = 136,
    StepList = 137,
    ScanStart = 140,
    ScanTouch = 141,
    ScanRelease = 142,
    Decentering = 150,
    JigPin = 160,
    MagazineClear = 170,
    MagazinePrepare = 171,
    MagazineTool = 172,
    MagazineSensor = 173,
    MagazineSensorRange = 174,
    MagazineStocker6 = 175,
    MagazinePick = 176,
    MagazinePinLength = 177,
    MagazinePinRange = 178,
    MagazineProbeOn = 179,
    MagazineDecentering = 180,
    MagazinePin1 = 181,
    MagazinePinWidth = 182,
    MagazinePin2 = 183,
    MagazineGroupDone = 184,
    MagazineOffsets = 185,
    MagazinePutBack = 186,
    MagazinePinsEqual = 187,
    MagazineStockers = 188,
    TiltSameY = 190,
    TiltRange = 191,
    AxisPoints = 192,
    AxisPointsGap = 193,
    ViceTop = 194,
    RotaryClear = 200,
    RotaryPrepare = 201,
    RotaryTool = 202,
    RotaryPick = 203,
    RotaryLength = 204,
    RotaryLengthRange = 205,
    RotaryPrePosition = 206,
    RotaryDecentering = 207,
    RotaryFrontTilt = 208,
    RotaryLevel = 209,
    RotaryAxisPoints = 210,
    RotaryBackTilt = 211,
    RotaryViceTop = 212,
    RotaryGroupDone = 213,
    RotaryClearUser = 214,
    RotaryPutBack = 215,
    RotaryWrite = 216,
    RotaryOrigin = 217,
    RotaryLimit = 218,
    RotaryEnd = 219,
};

namespace {

constexpr const char* kSourceTag = "TrelkRVWCorrectionControl";
// Cover and system error are bits of the first status word, while the next two constants are bits
// of the second. flagSet cannot tell the words apart, so the caller must pass the right one.
constexpr std::uint32_t kCoverOpen = 0x20000;
constexpr std::uint32_t kSystemError = 0x40;
constexpr std::uint32_t kStillWorking = 0x20;
constexpr std::uint32_t kRequestFailed = 0x10;
constexpr int kFatalState = 4;
constexpr int kReadyState = 2;
// Added to the Z of absolute steps only. It is 135 mm in the 1/1000 mm units used for lengths
// here.
constexpr std::int32_t kZLift = 135000;
// waitIdle sleeps in slices of this length until kPollInterval has passed since the last status
// read.
constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(100);

// The library's log file: one path for all calls, set for the length of a run.
std::mutex g_logMutex;
// An empty path turns logging off. The path is shared by the whole process, so it may only be
// touched with g_logMutex held.
std::string g_logPath;

// Gives null for any kind other than 1, 2 and 3, so callers must test the result before printing
// it with %s.
const char* entryName(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return "ExecuteMagazineCorrection()";
    case 2:
        return "ExecuteRotaryAxisCorrection()";
    case 3:
        return "ExecuteTotalCorrection()";
    default:
        return nullptr;
    }
}

int machineState(const StatusPair& status)
{
    return status.first & 7;
}

bool flagSet(std::int32_t word, std::uint32_t bit)
{
    return (static_cast<std::uint32_t>(word) & bit) != 0;
}

std::int32_t half(std::int32_t value)
{
    // For odd negative values the direction matters: half(-3) is -1, where a right shift would
    // give -2.
    return value / 2; // truncates toward zero
}

void setLogPath(const char* path)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    // A null path or one that cannot be appended to leaves the stored path as it was. As finish
    // clears the path, a run with such a log file normally writes no log.
    if (path != nullptr && platform::canAppendTo(path))
        g_logPath = path;
}

void clearLogPath()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logPath.clear();
}

/// A value that must fit the machine's 32-bit word; false for NaN and anything outside.
bool fitsWord(double value)
{
    // Both 32-bit limits are exact as doubles, so the comparison has no rounding at the edges.
    return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

const char* correctionResultName(std::int32_t code)
{
    // The code is the index, so the order is fixed by the codes: 9 and 10, which
    // CorrectionParameters::load returns, must stay the two INIFILE names. A negative code or one
    // past the end gives "(UNKNOWN)".
    static constexpr const char* kNames[] = {
        "CORRECTION_RESULT_SUCCESS",
        "CORRECTION_RESULT_USB_DISCONNECTED",
        "CORRECTION_RESULT_FATAL_ERROR",
        "CORRECTION_RESULT_SYSTEM_ERROR",
        "CORRECTION_RESULT_COVER_OPEN",
        "CORRECTION_RESULT_USER_CANCEL",
        "CORRECTION_RESULT_UNKNOWN",
        "CORRECTION_RESULT_INVALID_VALUE",
        "CORRECTION_RESULT_MACHINE_BUSY",
        "CORRECTION_RESULT_INIFILE_LOAD_ERROR",
        "CORRECTION_RESULT_INIFILE_VERSION_ERROR",
        "CORRECTION_RESULT_DETECTION_PIN_UNDETECTED",
        "CORRECTION_RESULT_SCAN_HIT_FIRST",
        "CORRECTION_RESULT_SCAN_HIT_FAILURE",
        "CORRECTION_RESULT_SCAN_RELEASE_FAILURE",
        "CORRECTION_RESULT_BUTTON_PRESSED",
        "CORRECTION_RESULT_USB_COMM_FAILURE",
        "CORRECTION_RESULT_DETECTION_PIN_ERROR",
        "CORRECTION_RESULT_UNCORRECTION_MAGAZINE",
        "CORRECTION_RESULT_MACHINE_CANCEL",
    };
    return code >= 0 && code < static_cast<std::int32_t>(std::size(kNames)) ? kNames[code] : "(UNKNOWN)";
}

CorrectionRun::CorrectionRun(CUSBMillingRemoteController& controller, platform::Clock& clock,
                             CorrectionAbortQuery abortQuery, std::int32_t userValue) :
    controller_(controller),
    clock_(clock), callerQuery_(abortQuery), callerValue_(userValue)
{
}

void CorrectionRun::log(const char* format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    {
        // The C locale keeps number formatting the same whatever locale the host program has set.
        // Messages longer than 1023 characters are cut.
        platform::ScopedCLocale cLocale;
        std::vsnprintf(message, sizeof(message), format, arguments);
    }
    va_end(arguments);
    const std::time_t now = std::chrono::system_clock::to_time_t(clock_.now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", &local);

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.empty())
        return;
    (void)platform::appendToFile(g_logPath, std::string(stamp) + " " + message + "\n");
}

void CorrectionRun::logFailure(Point point, std::int32_t status)
{
    log("%s L%d: ERROR (%s)", kSourceTag, static_cast<int>(point), correctionResultName(status));
}

bool CorrectionRun::aborted()
{
    // Without a query the run cannot be cancelled by the caller. The query is called on the thread
    // that runs the correction, once per status poll while waiting, so it should return quickly.
    return abortQuery_ != nullptr && abortQuery_(userValue_) != 0;
}

bool CorrectionRun::request(std::uint16_t number, const std::uint8_t* data, std::uint32_t length)
{
    // Success means the command was taken, not that a movement has ended. Callers that start a
    // movement must follow with waitIdle.
    return controller_.WriteRegister(number, data, length) && controller_.WaitCommandDone();
}

bool CorrectionRun::requestWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count)
{
    return controller_.WriteWords(number, words, count) && controller_.WaitCommandDone();
}

bool CorrectionRun::writeWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count)
{
    // Stored settings need the second wait as well; requestWords alone stops after the command
    // wait.
    return requestWords(number, words, count) && controller_.WaitSettingDone();
}

bool CorrectionRun::moveTo(const Vector6& target, std::int32_t speed)
{
    // Record layout: speed in bytes 0 and 1, zero in bytes 2 and 3, then six 32-bit axis words
    // from byte 4, the last at 24. The speed is cut to 16 bits, so 65535 is the largest that can
    // be sent. The call only starts the movement.
    std::uint8_t record[28];
    platform::storeU16(record, controller_.deviceHalf(static_cast<std::uint16_t>(speed)));
    platform::storeU16(record + 2, 0);
    for (int i = 0; i < 6; ++i)
        platform::storeU32(record + 4 + 4 * i, controller_.deviceWord(static_cast<std::uint32_t>(target[i])));
    return request(0x0263, record, sizeof(record));
}

bool CorrectionRun::readPosition(Vector6& position)
{
    return controller_.ReadWords(0x0252, position.data(), 6);
}

std::int32_t CorrectionRun::failed(Point point)
{
    // For calls that report nothing but false: the cause is asked from the machine straight away,
    // before another request can change its status. Where a code is already known, check is used
    // instead.
    const std::int32_t status = classifyFailure();
    if (status != 0)
        logFailure(point, status);
    return status;
}

std::int32_t CorrectionRun::check(std::int32_t status, Point point)
{
    // Passes the code through and logs it at each level, so one failure leaves a trail from the
    // inside out. A failed touch on the first pin logs L141, L135, L137, L160 and L181.
    if (status != 0)
        logFailure(point, status);
    return status;
}

std::int32_t CorrectionRun::requestAndWait(std::uint16_t number, Point point)
{
    if (!request(number))
        if (const std::int32_t status = failed(point))
            return status;
    return check(waitIdle(), point);
}

std::int32_t CorrectionRun::requestByteAndWait(std::uint16_t number, std::uint8_t byte, Point point)
{
    if (!requestByte(number, byte))
        if (const std::int32_t status = failed(point))
            return status;
    return check(waitIdle(), point);
}

std::int32_t CorrectionRun::writeFlag(std::uint16_t number, std::int32_t value, Point point)
{
    return writeWords(number, &value, 1) ? 0 : failed(point);
}

std::int32_t CorrectionRun::classifyFailure()
{
    const StatusPair status = controller_.ReadStatusPair();
    // Must be the first test. The value -1 has every bit set, so a lost connection would otherwise
    // also match the system error and open cover bits below.
    if (status.first == -1)
        return kCorrectionUsbDisconnected;
    if (flagSet(status.second, kRequestFailed)) {
        controller_.Request4();
        return kCorrectionUnknown;
    }
    if (machineState(status) == kFatalState)
        return kCorrectionFatalError;
    if (flagSet(status.first, kSystemError))
        return kCorrectionSystemError;
    if (flagSet(status.first, kCoverOpen))
        return kCorrectionCoverOpen;
    std::uint8_t running = 0;
    if (!controller_.ReadRegister(0x3FD8, &running, 1))
        return kCorrectionUnknown;
    // The procedure no longer counts as running on the machine, which is taken as a cancel made
    // there. It is tested before the caller's query, so a cancel at the machine wins over one from
    // the program.
    if (running == 0)
        return kCorrectionMachineCancel;
    if (aborted())
        return kCorrectionUserCancel;
    return kCorrectionUnknown;
}

std::int32_t CorrectionRun::waitIdle()
{
    std::int32_t result = 0;
    // The interval is counted from here, so the first status read comes no sooner than 100 ms
    // after the call. The steady clock keeps the interval right when the system time is changed.
    // The loop has no time limit of its own; it ends on the machine's status.
    auto last = clock_.steadyNow();
    StatusPair status;
    for (;;) {
        while (clock_.steadyNow() - last < kPollInterval)
            clock_.sleepFor(kPollStep);
        last = clock_.steadyNow();
        status = controller_.ReadStatusPair();
        if (status.first == -1)
            return kCorrectionUsbDisconnected;
        if (machineState(status) == kFatalState)
            return kCorrectionFatalError;
        if (flagSet(status.first, kSystemError))
            return kCorrectionSystemError;
        if (abortWatch_) {
            const bool cover = flagSet(status.first, kCoverOpen);
            // An open cover or a caller's cancel does not return at once. The stop request 0x0273
            // is sent, the reason is kept in result, and the loop goes on until the machine has
            // stopped working. Clearing abortWatch_ makes sure the request goes out only once. If
            // both happen together, the cover is reported.
            if (cover || aborted()) {
                result = cover ? kCorrectionCoverOpen : kCorrectionUserCancel;
                abortWatch_ = false;
                (void)request(0x0273);
                continue;
            }
        }
        if (flagSet(status.second, kStillWorking))
            continue;
        break;
    }
    // A stopped movement may also set the failed bit, so a reason recorded in the loop is kept and
    // only an unexplained failure becomes unknown.
    if (flagSet(status.second, kRequestFailed)) {
        controller_.Request4();
        if (result == 0)
            result = kCorrectionUnknown;
    }
    std::uint8_t running = 0;
    if (!controller_.ReadRegister(0x3FD8, &running, 1))
        return kCorrectionUnknown;
    // A procedure that is no longer running on the machine overrides a cancel or open cover
    // recorded above.
    return running == 0 ? kCorrectionMachineCancel : result;
}

std::int32_t CorrectionRun::checkMachineReady()
{
    const StatusPair status = controller_.ReadStatusPair();
    std::uint8_t block[56];
    (void)controller_.ReadStatusBlock(block, sizeof(block));
    // The state must be 2 with both extra bits clear. This is tested first, so a machine in any
    // other state is reported as busy even if an error or cover bit is set too.
    if (machineState(status) != kReadyState || flagSet(status.first, 0x400) || flagSet(status.first, 0x800))
        return kCorrectionMachineBusy;
    if (flagSet(status.first, kSystemError))
        return kCorrectionSystemError;
    if (flagSet(status.first, kCoverOpen))
        return kCorrectionCoverOpen;
    return 0;
}

std::int32_t CorrectionRun::start(const char* parameterFile, const char* logFile, std::int32_t kind)
{
    // Counterpart of the 0xFF request at the end of finish. It comes before the log path is set,
    // so its failure is returned without a log line.
    if (!requestByte(0x0276, 2))
        if (const std::int32_t status = failed(Point::StartEnterMode))
            return status;
    setLogPath(logFile);
    const char* name = entryName(kind);
    if (name != nullptr)
        log("%s: Start.", name);
    else
        log("%s", "");
    // The caller's query is active only from here until finish removes it. The measured offsets
    // are reset too, so that nothing from an earlier run on this object enters this one.
    abortQuery_ = callerQuery_;
    userValue_ = callerValue_;
    decentering_ = {};
    referenceX_ = 0;
    referenceY_ = 0;
    const bool begun = request(0x3FDA);
    const std::int32_t beginStatus = begun ? 0 : classifyFailure();
    // Called before the begin status is looked at, so that a failed begin also reaches finish,
    // which turns it off again.
    platform::keepAwake(true);
    if (beginStatus != 0) {
        logFailure(Point::StartBegin, beginStatus);
        return beginStatus;
    }
    // Cancelling is watched from here on. Parameters are loaded after the begin request, so even a
    // bad file goes through the full ending in finish.
    abortWatch_ = true;
    if (parameterFile != nullptr)
        if (const std::int32_t status = check(parameters_.load(parameterFile, "1.0"), Point::StartParameters))
            return status;
    return check(checkMachineReady(), Point::StartReady);
}

std::int32_t CorrectionRun::finish(std::int32_t status, std::int32_t kind)
{
    // The putting-away movements below must run to their end, so waitIdle may not stop them for a
    // cancel or an open cover.
    abortWatch_ = false;
    // The tool is put away only after outcomes that leave the machine able to move. After errors
    // such as a lost connection, a fatal error or an open cover no movement is requested.
    const bool putAway = status == 0 || status == kCorrectionUserCancel || status == kCorrectionPinUndetected ||
                         status == kCorrectionPinError;
    bool prepared = true;
    // After a cancel or a pin error the measurement stopped midway, so 0x0291 is run before the
    // tool is put away. If that fails, its code replaces the original one and the putting away is
    // skipped.
    if (status == kCorrectionUserCancel || status == kCorrectionPinUndetected || status == kCorrectionPinError) {
        if (const std::int32_t s = requestByteAndWait(0x0291, 0, Point::FinishPrepare)) {
            status = s;
            prepared = false;
        }
    }
    if (putAway && prepared) {
        std::int32_t s = requestByteAndWait(0x3680, 0, Point::FinishPutAway);
        if (s == 0)
            s = requestByteAndWait(0x3681, 1, Point::FinishPutAway);
        if (s == 0) {
            const std::int16_t all = -1;
            if (!(controller_.WriteHalfWords(0x3FDF, &all, 1) && controller_.WaitCommandDone()))
                s = failed(Point::FinishPutAway);
            if (s == 0)
                s = check(waitIdle(), Point::FinishPutAway);
        }
        if (s != 0)
            status = s;
    }
    // With the watch off, a cancel made during the last movements is noticed only here. It must
    // come before the flag is written, so that a cancelled run is not marked as done.
    if (status == 0 && aborted())
        status = kCorrectionUserCancel;
    // Writing 1 marks the correction as complete, 0x3FE7 for the magazine and 0x3FEF for the other
    // kinds. A total run has already set 0x3FE7 itself between its two halves.
    if (status == 0)
        status = writeFlag(kind == 1 ? 0x3FE7 : 0x3FEF, 1, Point::FinishFlag);
    // Sent whatever the outcome, to close the begin request of start. Its own failure is reported
    // only when nothing failed before, so the first cause is kept.
    const bool ended = request(0x3FD9);
    const std::int32_t endStatus = ended ? 0 : classifyFailure();
    platform::keepAwake(false);
    if (endStatus != 0 && status == 0) {
        logFailure(Point::FinishEnd, endStatus);
        status = endStatus;
    }
    // From here aborted() answers false, so the caller's query is not used by the failure check at
    // the end.
    abortQuery_ = nullptr;
    userValue_ = 0;
    const char* name = entryName(kind);
    if (status == kCorrectionFatalError) {
        std::int16_t codes[2] = {0, 0};
        const StatusPair pair = controller_.ReadStatusPair();
        // The codes are read only if the machine still reports the fatal state; otherwise zeros
        // are logged. The mask keeps a negative half-word to four digits, so -1 prints as 0xFFFF
        // and not as 0xFFFFFFFF.
        if (!(machineState(pair) == kFatalState && controller_.ReadHalfWords(0x02C8, codes, 2)))
            codes[0] = codes[1] = 0;
        log("%s: Fatal error detected. (0x%04X 0x%04X)", name ? name : "", static_cast<unsigned>(codes[0] & 0xFFFF),
            static_cast<unsigned>(codes[1] & 0xFFFF));
    }
    log("%s: Finished. (%ld:%s)", name ? name : "", static_cast<long>(status), correctionResultName(status));
    // Done after the closing line, so the next run starts without a path and cannot write into
    // this run's log.
    clearLogPath();
    if (!requestByte(0x0276, 0xFF) && status == 0)
        status = classifyFailure();
    return status;
}

std::int32_t CorrectionRun::magazine(const char* parameterFile, const char* logFile, std::int32_t kind, bool clearFirst)
{
    std::int32_t status = start(parameterFile, logFile, kind);
    if (status == 0)
        status = correctMagazine(clearFirst);
    return finish(status, kind);
}

std::int32_t CorrectionRun::rotaryEntryCheck(bool zeroOnly)
{
    std::int32_t state = 0;
    if (!controller_.ReadWords(0x3FE6, &state, 1))
        return failed(Point::RotaryState);
    // A rotary run on its own needs the state to be exactly 1. A total run has just written the
    // flag itself and refuses only 0, so a state of 2 would pass there but not here.
    const bool notCorrected = zeroOnly ? state == 0 : state != 1;
    if (notCorrected) {
        logFailure(Point::RotaryNotCorrected, kCorrectionMagazineNotCorrected);
        return kCorrectionMagazineNotCorrected;
    }
    return 0;
}

std::int32_t CorrectionRun::rotaryAxis(const char* parameterFile, const char* logFile, std::int32_t kind,
                                       bool setOriginY, bool resetOriginA, bool clearFirst)
{
    std::int32_t status = start(parameterFile, logFile, kind);
    if (status == 0)
        status = rotaryEntryCheck(/*zeroOnly=*/false);
    if (status == 0)
        status = correctRotaryAxis(clearFirst, setOriginY, resetOriginA);
    return finish(status, kind);
}

std::int32_t CorrectionRun::total(const char* parameterFile, const char* logFile, std::int32_t kind, bool setOriginY,
                                  bool resetOriginA, bool clearFirstMagazine, bool clearFirstRotary)
{
    std::int32_t status = start(parameterFile, logFile, kind);
    if (status == 0)
        status = correctMagazine(clearFirstMagazine);
    // The rotary half checks this flag, and finish writes only 0x3FEF for a total run, so it has
    // to be set here as soon as the magazine half has succeeded.
    if (status == 0)
        status = writeFlag(0x3FE7, 1, Point::TotalMagazineFlag);
    if (status == 0)
        status = rotaryEntryCheck(/*zeroOnly=*/true);
    if (status == 0)
        status = correctRotaryAxis(clearFirstRotary, setOriginY, resetOriginA);
    return finish(status, kind);
}

// Step lists and touch scans.

std::int32_t CorrectionRun::runStepList(const std::string& label, const Vector6& base, Vector6& result)
{
    // The section is read from the file again for each measurement. A missing label is reported as
    // a load error with its name in the log.
    const auto steps = parameters_.readSteps(label);
    if (!steps) {
        log("%s L%d: ERROR (%s): LABEL = %s", kSourceTag, static_cast<int>(Point::StepList),
            correctionResultName(kCorrectionIniLoadError), label.c_str());
        return kCorrectionIniLoadError;
    }
    // Cleared first, so that a list without a scan gives zeros and not the contact of the previous
    // measurement.
    result = {};
    if (const std::int32_t status = check(executeSteps(*steps, result, base), Point::StepList))
        return status;
    log("<RESULT> %s: %ld %ld %ld", label.c_str(), static_cast<long>(result[0]), static_cast<long>(result[1]),
        static_cast<long>(result[2]));
    return 0;
}

std::int32_t CorrectionRun::executeSteps(const std::vector<CorrectionStep>& steps, Vector6& result, const Vector6& base)
{
    for (const CorrectionStep& step : steps) {
        // Before each step the machine is sent to the position it already reports, and the
        // position is read again once it is idle. That second reading is the starting target, so
        // axes the step does not name stay where they are.
        Vector6 target{};
        if (!readPosition(target))
            if (const std::int32_t status = failed(Point::StepsPosition))
                return status;
        if (!moveTo(target, parameters_.moveSpeedValue))
            if (const std::int32_t status = failed(Point::StepsPrepare))
                return status;
        if (const std::int32_t status = check(waitIdle(), Point::StepsPrepare))
            return status;
        if (!readPosition(target))
            if (const std::int32_t status = failed(Point::StepsTarget))
                return status;
        const bool absolute = step.type == "MOVE_ABSOLUTE" || step.type == "SCAN_ABSOLUTE";
        const bool relative = step.type == "MOVE_RELATIVE" || step.type == "SCAN_RELATIVE";
        for (int axis = 0; axis < 6; ++axis) {
            if (step.axes[axis].empty())
                continue;
            // An absolute Z-50000 with base Z 200 gives -50000 + 200 + 135000 = 85200. A relative
            // Z-50000 is added to the present Z and uses neither base nor lift. The sums are made
            // in 64 bits.
            const std::int64_t value = leadingDecimal(step.axes[axis]);
            if (absolute)
                target[axis] = static_cast<std::int32_t>(value + base[axis] + (axis == 2 ? kZLift : 0));
            else if (relative)
                target[axis] = static_cast<std::int32_t>(target[axis] + value);
        }
        std::int32_t limits[12] = {};
        if (!controller_.ReadWords(0x025B, limits, 12))
            if (const std::int32_t status = failed(Point::StepsLimits))
                return status;
        for (int axis = 0; axis < 6; ++axis) {
            const std::int64_t low = limits[axis];
            // Z's upper word is turned into a limit by subtracting the lower one: words of 5000
            // and 140000 allow Z from 5000 to 135000. The subtraction is done in 64 bits so that
            // it cannot overflow.
            const std::int64_t high = axis == 2 ? std::int64_t{limits[6 + axis]} - low : limits[6 + axis];
            std::int64_t value = target[axis];
            // A target outside the limits is pulled to the nearest limit without an error, so a
            // wrong step in the file shows up as a shorter movement or a missed touch.
            if (value < low)
                value = low;
            if (value > high)
                value = high;
            target[axis] = static_cast<std::int32_t>(value);
        }
        std::int32_t status = 0;
        if (step.type == "MOVE_ABSOLUTE" || step.type == "MOVE_RELATIVE") {
            if (!moveTo(target, parameters_.moveSpeedValue))
                status = failed(Point::StepsMove);
            if (status == 0)
                status = check(waitIdle(), Point::StepsMove);
        } else if (step.type == "SCAN_ABSOLUTE" || step.type == "SCAN_RELATIVE") {
            status = check(touchScan(target, result), Point::StepsScan);
        } else if (step.type == "ROTATE_SPINDLE") {
            status = requestAndWait(0x3007, Point::StepsSpindle);
        }
        if (status != 0)
            return status;
    }
    return 0;
}

std::int32_t CorrectionRun::scanOnce(const Vector6& target, Vector6& contact)
{
    // Same layout as the record of moveTo, except that the second half-word carries the release
    // speed.
    std::uint8_t record[28];
    platform::storeU16(record, controller_.deviceHalf(static_cast<std::uint16_t>(parameters_.touchSpeedValue)));
    platform::storeU16(record + 2, controller_.deviceHalf(static_cast<std::uint16_t>(parameters_.releaseSpeedValue)));
    for (int i = 0; i < 6; ++i)
        platform::storeU32(record + 4 + 4 * i, controller_.deviceWord(static_cast<std::uint32_t>(target[i])));
    std::int32_t s = request(0x0264, record, sizeof(record)) ? 0 : classifyFailure();
    std::int32_t words[7] = {};
    if (s == 0) {
        s = waitIdle();
        if (s == 0) {
            // Word 0 is the machine's scan code; words 1 to 6 are the position of the contact.
            if (!controller_.ReadWords(0x3503, words, 7))
                s = classifyFailure();
            std::copy_n(words + 1, 6, contact.begin());
        }
    }
    // Success and every clearly named failure are returned as they are. Only an unknown failure is
    // looked into further, by reading the scan code again.
    if (s != kCorrectionUnknown)
        return s;
    std::int32_t w = 0;
    std::int32_t c = 0;
    if (controller_.ReadWords(0x3503, words, 7)) {
        w = words[0];
        std::copy_n(words + 1, 6, contact.begin());
    } else {
        c = classifyFailure();
    }
    // The code tells the kinds of failure apart: -1 for contact before the scan began, -2 for no
    // contact and -3 for a probe that did not release.
    if (c == 0)
        return w == -1   ? kCorrectionScanHitFirst
               : w == -2 ? kCorrectionScanHitFailure
               : w == -3 ? kCorrectionScanReleaseFailure
                         : 0;
    if ((c == kCorrectionFatalError || c == kCorrectionUnknown) && (w == -1 || w == -3))
        return w == -1 ? kCorrectionScanHitFirst : kCorrectionScanReleaseFailure;
    if (c != kCorrectionUnknown)
        return c;
    if (w == -2)
        return kCorrectionScanHitFailure;
    if (w == -4)
        return flagSet(controller_.ReadStatusPair().first, kCoverOpen) ? kCorrectionCoverOpen
                                                                       : kCorrectionButtonPressed;
    return kCorrectionUsbCommFailure;
}

std::int32_t CorrectionRun::touchScan(const Vector6& target, Vector6& result)
{
    Vector6 start{};
    if (!readPosition(start))
        if (const std::int32_t status = failed(Point::ScanStart))
            return status;
    // The direction is taken once, from start to target. It decides below which contact is kept
    // and to which side the probe radius is added. The 64-bit difference cannot overflow.
    std::int64_t direction[3];
    for (int axis = 0; axis < 3; ++axis)
        direction[axis] = std::int64_t{target[axis]} - start[axis];
    for (std::int32_t touch = 0; touch < parameters_.repeatCount; ++touch) {
        Vector6 contact{};
        if (const std::int32_t status = scanOnce(target, contact)) {
            // After a failed touch the probe is taken back to where the scan started. The outcome
            // of this movement is ignored, so that the touch failure is what gets reported.
            if (moveTo(start, parameters_.moveSpeedValue))
                (void)waitIdle();
            logFailure(Point::ScanTouch, status);
            return status;
        }
        log("<_SCAN_> %d: %ld %ld %ld", touch, static_cast<long>(contact[0]), static_cast<long>(contact[1]),
            static_cast<long>(contact[2]));
        if (touch == 0)
            result = contact;
        // Keeps the contact nearest to the start, that is, the earliest one. Scanning towards +X
        // with contacts at 1005, 1002 and 1007 keeps 1002. The whole position is replaced, not
        // just the axis that differed.
        for (int axis = 0; axis < 3; ++axis)
            if ((direction[axis] > 0 && contact[axis] < result[axis]) ||
                (direction[axis] < 0 && contact[axis] > result[axis]))
                result = contact;
        std::int64_t away[3];
        double squares = 0;
        for (int axis = 0; axis < 3; ++axis) {
            away[axis] = std::int64_t{start[axis]} - contact[axis];
            squares += static_cast<double>(away[axis]) * static_cast<double>(away[axis]);
        }
        const auto length = static_cast<std::int64_t>(std::llround(std::sqrt(squares)));
        // Contact at the starting point gives no direction to back away in, and the division below
        // needs a length other than zero.
        if (length == 0)
            return 0;
        // Backs off by the release length along the line to the start. With start X 100000,
        // contact 110000 and length 1000, away is -10000 and the release X is 110000 - 1000 =
        // 109000. The product is made in 64 bits before the division, so it neither overflows nor
        // loses the fraction early.
        Vector6 release = contact;
        for (int axis = 0; axis < 3; ++axis)
            release[axis] = static_cast<std::int32_t>(contact[axis] + std::int64_t{parameters_.releaseLengthValue} *
                                                                          away[axis] / length);
        if (!moveTo(release, parameters_.moveSpeedValue))
            if (const std::int32_t status = failed(Point::ScanRelease))
                return status;
        if (const std::int32_t status = check(waitIdle(), Point::ScanRelease))
            return status;
    }
    // The contact is the probe's centre and the surface lies one radius further on. With a
    // diameter of 4000, a contact at X 170000 while moving towards +X gives 172000. Only one axis
    // is adjusted, X before Y; a scan along Z alone gets no radius.
    const std::int32_t radius = parameters_.probeDiameter / 2;
    if (direction[0] > 0)
        result[0] += radius;
    else if (direction[0] < 0)
        result[0] -= radius;
    else if (direction[1] > 0)
        result[1] += radius;
    else if (direction[1] < 0)
        result[1] -= radius;
    return 0;
}

std::int32_t CorrectionRun::measureDecentering(const Vector6& base, bool withReference)
{
    Vector6 r{};
    // Touches the same places in two spindle positions, with 0x3007 requested before each set. The
    // results are picked up even after a failure, but status keeps later steps from running and
    // the values are used only when all of them succeeded.
    std::int32_t status = requestAndWait(0x3007, Point::Decentering);
    if (status == 0)
        status = runStepList("M1_X1_DECENTERING", base, r);
    const std::int32_t x1 = r[0];
    if (status == 0)
        status = runStepList("M1_Y1_DECENTERING", base, r);
    const std::int32_t y1 = r[1];
    if (status == 0)
        status = requestAndWait(0x3007, Point::Decentering);
    if (status == 0)
        status = runStepList("M1_Y1_DECENTERING_180", base, r);
    const std::int32_t y2 = r[1];
    if (status == 0)
        status = runStepList("M1_X1_DECENTERING_180", base, r);
    const std::int32_t x2 = r[0];
    if (status != 0)
        return check(status, Point::Decentering);
    // Half the difference is how far the probe tip is off the spindle axis. With x1 = 164300 and
    // x2 = 164100, dx is 100, and x2 + dx = 164200 is the mean of both. Later measurements are
    // made after the second turn, which is why they add dx and dy.
    const std::int32_t dx = half(x1 - x2);
    const std::int32_t dy = half(y1 - y2);
    decentering_ = {dx, dy, 0, 0, 0, 0};
    log("decenteringOffset = %ld %ld", static_cast<long>(dx), static_cast<long>(dy));
    // Only the rotary-axis correction asks for the reference. It is the distance of the true
    // position from its nominal one: the example above gives 164200 - 164000 = 200.
    if (withReference) {
        referenceX_ = x2 + dx - 164000;
        referenceY_ = y2 + dy - 337000;
        log("referenceXOffset = %ld", static_cast<long>(referenceX_));
        log("referenceYOffset = %ld", static_cast<long>(referenceY_));
    }
    return 0;
}

// The tool-magazine correction.

namespace {

// The nominal X of the two pins. kPinDistance must equal their difference, 327000 - 171000 =
// 156000.
constexpr std::int32_t kPinX[2] = {171000, 327000};
constexpr std::int32_t kPinDistance = 156000;
// The nominal centre of a pin in Y; kPinNearY is the edge touched first. They lie 7000 apart, half
// of the 14000 around which the width limits are set.
constexpr std::int32_t kPinY = 344000;
constexpr std::int32_t kPinNearY = 337000;
// The limits lie 5000 either side of the nominal sensor height; those of the pin length below lie
// 2000 either side of theirs.
constexpr std::int32_t kSensorNominal = 21600;
constexpr std::int32_t kSensorLow = 16600;
constexpr std::int32_t kSensorHigh = 26600;
constexpr std::int32_t kPinLengthNominal = 70800;
constexpr std::int32_t kPinLengthLow = 68800;
constexpr std::int32_t kPinLengthHigh = 72800;
constexpr std::int32_t kWidthLow = 13800;
constexpr std::int32_t kWidthHigh = 14200;
// Distances from the first pin along X, evenly spaced by 22000.
constexpr std::int32_t kStockerDistance[6] = {23000, 45000, 67000, 89000, 111000, 133000};
constexpr std::int32_t kMagazineSideZ = 2800;
constexpr std::int32_t kStockerZ = 73600;

} // namespace

std::int32_t CorrectionRun::measureJigPin(const Vector6& base, int pin, std::array<std::int32_t, 3>& point,
                                          std::int32_t& y1, std::int32_t& y2)
{
    const std::string prefix = pin == 1 ? "M1_" : "M2_";
    const std::int32_t dx = decentering_[0];
    const std::int32_t dy = decentering_[1];
    Vector6 r{};
    if (const std::int32_t status = runStepList(prefix + "X1", base, r))
        return check(status, Point::JigPin);
    const std::int32_t x1 = r[0] + dx;
    if (const std::int32_t status = runStepList(prefix + "X2", base, r))
        return check(status, Point::JigPin);
    // The centre is the mean of the two edges, each with the decentering added. Edges of 164050
    // and 178050 with dx = 100 give half(164150 + 178150) = 171150.
    const std::int32_t cx = half(x1 + r[0] + dx);
    Vector6 base2 = base;
    // Shifts the next scans by the pin's deviation, 150 in that example, so that they meet the pin
    // at its middle. The Y shift below does the same for the scans after Y1, so the order X, Y, Z
    // matters.
    base2[0] += cx - kPinX[pin - 1];
    if (const std::int32_t status = runStepList(prefix + "Y1", base2, r))
        return check(status, Point::JigPin);
    y1 = r[1] + dy;
    base2[1] += y1 - kPinNearY;
    if (const std::int32_t status = runStepList(prefix + "Y2", base2, r))
        return check(status, Point::JigPin);
    y2 = r[1] + dy;
    if (const std::int32_t status = runStepList(prefix + "Z", base2, r))
        return check(status, Point::JigPin);
    // Z still contains the probe length offset of the base; correctMagazine takes it out. The
    // edges y1 and y2 go back to the caller separately for its width check.
    point = {cx, half(y1 + y2), r[2]};
    return 0;
}

std::int32_t CorrectionRun::correctMagazine(bool clearFirst)
{
    if (clearFirst) {
        // The flag is cleared before the seven offsets 0x3640 to 0x3646, so a failure in between
        // leaves the magazine marked as not corrected.
        if (const std::int32_t status = writeFlag(0x3FE7, 0, Point::MagazineClear))
            return status;
        for (int i = 0; i <= 6; ++i) {
            const std::int32_t zero[3] = {0, 0, 0};
            if (!writeWords(static_cast<std::uint16_t>(0x3640 + i), zero, 3))
                if (const std::int32_t status = failed(Point::MagazineClear))
                    return status;
        }
        log("MAGAZINE-CORRECTION_data_were_cleared.");
    }
    if (const std::int32_t status = requestByteAndWait(0x0291, 0, Point::MagazinePrepare))
        return status;
    std::uint8_t tool = 0;
    // A held tool must be put back first, because the detection pin is picked from stocker 6
    // further down. With no tool in the spindle this is skipped.
    if (!controller_.ReadRegister(0x3684, &tool, 1)) {
        if (const std::int32_t status = failed(Point::MagazineTool))
            return status;
    } else if (tool > 0) {
        if (const std::int32_t status = requestByteAndWait(0x3680, 0, Point::MagazineTool))
            return status;
    }

    if (const std::int32_t status = requestAndWait(0x3FE2, Point::MagazineSensor))
        return status;
    std::int32_t sensor[3] = {};
    if (!controller_.ReadWords(0x3FE1, sensor, 3))
        if (const std::int32_t status = failed(Point::MagazineSensor))
            return status;
    const std::int32_t zs = sensor[2];
    if (zs < kSensorLow || zs > kSensorHigh) {
        logFailure(Point::MagazineSensorRange, kCorrectionInvalidValue);
        log("TOOL-SENSOR-Z-POSITION-OUT-OF-RANGE. (z=%d)", zs);
        return kCorrectionInvalidValue;
    }
    log("toolSensorZ = %ld", static_cast<long>(zs));
    // The deviation of the sensor from its nominal height: a reading of 21750 gives 150.
    const std::int32_t hs = zs - kSensorNominal;
    log("headSideOffsetZ = %ld", static_cast<long>(hs));
    if (const std::int32_t status = requestAndWait(0x3FD7, Point::MagazineSensor))
        return status;

    // Read first so that only Z changes and X and Y keep their present values. It must be written
    // before the pick from stocker 6 just below. The read and write registers differ, 0x3606 and
    // 0x3646.
    std::int32_t stocker6[3] = {};
    if (!controller_.ReadWords(0x3606, stocker6, 3))
        if (const std::int32_t status = failed(Point::MagazineStocker6))
            return status;
    stocker6[2] = hs;
    if (!writeWords(0x3646, stocker6, 3))
        if (const std::int32_t status = failed(Point::MagazineStocker6))
            return status;

    if (const std::int32_t status = requestByteAndWait(0x3680, 6, Point::MagazinePick))
        return status;
    if (const std::int32_t status = requestByteAndWait(0x0291, 0, Point::MagazinePick))
        return status;
    if (const std::int32_t status = requestAndWait(0x3FE5, Point::MagazinePinLength))
        return status;
    std::int32_t length = 0;
    if (!controller_.ReadWords(0x3A01, &length, 1))
        if (const std::int32_t status = failed(Point::MagazinePinLength))
            return status;
    log("selectToolLength = %ld", static_cast<long>(length));
    // A length outside the limits means that the detection pin is not what was picked up. The code
    // returned here is one of those after which finish still puts the tool away.
    if (length < kPinLengthLow || length > kPinLengthHigh) {
        logFailure(Point::MagazinePinRange, kCorrectionPinUndetected);
        return kCorrectionPinUndetected;
    }
    // How much longer or shorter the pin is than nominal. As the Z of the base it shifts every
    // absolute step, so the positions in the parameter file can assume a pin of nominal length.
    const std::int32_t lo = length - kPinLengthNominal;
    log("selectToolLengthOffset = %ld", static_cast<long>(lo));

    const Vector6 base = {0, 0, lo, 0, 0, 0};
    if (const std::int32_t status = requestByteAndWait(0x3FED, 1, Point::MagazineProbeOn))
        return status;
    if (const std::int32_t status = check(measureDecentering(base, false), Point::MagazineDecentering))
        return status;
    std::array<std::int32_t, 3> p1{};
    std::array<std::int32_t, 3> p2{};
    std::int32_t y1 = 0;
    std::int32_t y2 = 0;
    if (const std::int32_t status = check(measureJigPin(base, 1, p1, y1, y2), Point::MagazinePin1))
        return status;
    // Compares the distance between the measured Y edges with the known width of the pin. A result
    // outside 13800 to 14200 points to bad touches and stops the run before the second pin is
    // measured.
    const std::int64_t width = std::llabs(std::int64_t{y2} - y1);
    if (width < kWidthLow || width > kWidthHigh) {
        logFailure(Point::MagazinePinWidth, kCorrectionPinError);
        return kCorrectionPinError;
    }
    if (const std::int32_t status = check(measureJigPin(base, 2, p2, y1, y2), Point::MagazinePin2))
        return status;

    // The stockers lie along the line through the two pins. Their offsets are worked out before
    // anything is written, so that pins at one X or an offset beyond a word changes no stocker.
    const double gx = static_cast<double>(p2[0]) - p1[0];
    std::int32_t stockers[6][3];
    bool valid = gx != 0;
    for (int i = 0; i < 6 && valid; ++i) {
        // Each axis is a line through both pins, less the nominal value. With pins at X 171000 and
        // 327000, gx is 156000, and the first stocker gets 23000 + 171000 - 194000 = 0. If the
        // second pin lies 156 further in Y, that stocker's Y offset grows by 23000 * 156 / 156000
        // = 23.
        const double b = kStockerDistance[i];
        const double values[3] = {
            b * (gx / kPinDistance) + p1[0] - (b + kPinX[0]),
            b * ((static_cast<double>(p2[1]) - p1[1]) / gx) + p1[1] - kPinY,
            b * ((static_cast<double>(p2[2]) - p1[2]) / gx) + (static_cast<double>(p1[2]) - lo) - kStockerZ,
        };
        for (int k = 0; k < 3; ++k) {
            valid = valid && fitsWord(std::trunc(values[k]));
            stockers[i][k] = valid ? static_cast<std::int32_t>(std::trunc(values[k])) : 0;
        }
    }
    if (!valid) {
        logFailure(Point::MagazinePinsEqual, kCorrectionInvalidValue);
        return kCorrectionInvalidValue;
    }

    if (const std::int32_t status = requestAndWait(0x3FD7, Point::MagazineGroupDone))
        return status;
    // Cleared before the new offsets are written and set to 1 only after the whole correction
    // succeeded, so an interrupted write is not taken for a finished correction.
    if (const std::int32_t status = writeFlag(0x3FE7, 0, Point::MagazineGroupDone))
        return status;
    const std::int32_t zeros[3] = {0, 0, 0};
    if (!writeWords(0x3FE4, zeros, 3))
        if (const std::int32_t status = failed(Point::MagazineGroupDone))
            return status;
    // An interim value, used while the pin is put back just below. The last pass of the loop at
    // the end writes 0x3646 again with the offset of stocker 6.
    const std::int32_t headSide[3] = {p1[0] - kPinX[0], p1[1] - kPinY, hs};
    if (!writeWords(0x3646, headSide, 3))
        if (const std::int32_t status = failed(Point::MagazineOffsets))
            return status;
    if (const std::int32_t status = requestByteAndWait(0x3680, 0, Point::MagazinePutBack))
        return status;

    // The pin heights include the length of the detection pin, so subtracting it cancels its
    // error: heights of 73600 with length 70800 and heights of 73700 with length 70900 both give
    // 0.
    const std::int32_t mz = half(p1[2] + p2[2]) - length - kMagazineSideZ;
    log("magazineSideOffsetZ = %ld", static_cast<long>(mz));
    const std::int32_t tz = mz + hs;
    log("magazineZOffset = %ld", static_cast<long>(tz));
    const std::int32_t sensorOffset[3] = {p1[0] - kPinX[0], p1[1] - kPinY, tz};
    if (!writeWords(0x3640, sensorOffset, 3))
        if (const std::int32_t status = failed(Point::MagazineOffsets))
            return status;
    log("TOOL-SENSOR-OFFSET : %ld %ld %ld", static_cast<long>(sensorOffset[0]), static_cast<long>(sensorOffset[1]),
        static_cast<long>(sensorOffset[2]));

    for (int i = 0; i < 6; ++i) {
        if (!writeWords(static_cast<std::uint16_t>(0x3641 + i), stockers[i], 3))
            if (const std::int32_t status = failed(Point::MagazineStockers))
                return status;
        log("STOCKER-OFFSET #%d: %ld %ld %ld", i + 1, static_cast<long>(stockers[i][0]),
            static_cast<long>(stockers[i][1]), static_cast<long>(stockers[i][2]));
    }
    return 0;
}

// The rotary-axis correction.

namespace {

constexpr std::int32_t kToolLengthNominal = 50000;
constexpr std::int32_t kToolLengthLow = 48000;
constexpr std::int32_t kToolLengthHigh = 52000;
constexpr std::int32_t kFrontTiltBound = 8000;
constexpr std::int32_t kBackTiltBound = 600;
constexpr std::int32_t kPointsGapBound = 1000;
constexpr std::int32_t kAxisPointYShift = 152500;
constexpr std::int32_t kViceTopZ = 76550;
constexpr std::int32_t kViceTopX = 55000;
// The largest speed the 16-bit field of the move record can hold.
constexpr std::int32_t kFastest = 0xFFFF;

} // namespace

std::int32_t CorrectionRun::measureAxisTilt(const Vector6& base, bool front, std::int32_t& angle)
{
    Vector6 r0{};
    Vector6 r1{};
    if (const std::int32_t status = runStepList(front ? "A_Z2" : "A_REVERSE_Z1", base, r0))
        return status;
    if (const std::int32_t status = runStepList(front ? "A_Z1" : "A_REVERSE_Z2", base, r1))
        return status;
    // Equal Y would make the division below a division by zero.
    if (r1[1] == r0[1]) {
        logFailure(Point::TiltSameY, kCorrectionInvalidValue);
        return kCorrectionInvalidValue;
    }
    const double ratio = (static_cast<double>(r0[2]) - r1[2]) / (static_cast<double>(r1[1]) - r0[1]);
    // The slope as an angle in 1/1000 degree, truncated: a height difference of 100 over a Y
    // distance of 100000 gives 57. The lists are run in opposite order for front and back, so r0
    // and r1 swap roles between them.
    angle = static_cast<std::int32_t>(std::trunc(std::atan(ratio) * 180000.0 / std::numbers::pi));
    Vector6 limit{};
    const std::int32_t held = controller_.ReadWords(0x0284, limit.data(), 6) ? 0 : classifyFailure();
    // The front angle is added to the A offset already in force, because correctRotaryAxis will
    // store that sum, and so the sum is what has to stay within 8 degrees. The back angle is
    // judged alone against 0.6 degrees.
    const std::int64_t value = front ? std::int64_t{limit[3]} + angle : angle;
    const std::int32_t bound = front ? kFrontTiltBound : kBackTiltBound;
    if (value > bound || value < -bound) {
        logFailure(Point::TiltRange, kCorrectionInvalidValue);
        log(front ? "A-AXIS-LIMIT-OFFSET: OUT OF RANGE. (offset=%ld, limit=+-%ld)"
                  : "A-AXIS-BACK-SIDE-OFFSET-(BASE): OUT OF RANGE. (offset=%ld, limit=+-%ld)",
            static_cast<long>(value), static_cast<long>(bound));
        return kCorrectionInvalidValue;
    }
    return held;
}

std::int32_t CorrectionRun::measureAxisPoints(const Vector6& base, std::array<std::int32_t, 3>& p1,
                                              std::array<std::int32_t, 3>& p2)
{
    Vector6 r[4]{};
    // The order is a round trip, P1, P2, P2, P1, so results 0 and 3 belong to the first point and
    // 1 and 2 to the second. Changing the labels means changing the indexes below.
    const char* labels[4] = {"A_P1_Y1", "A_P2_Y1", "A_P2_Y2", "A_P1_Y2"};
    for (int i = 0; i < 4; ++i)
        if (const std::int32_t status = runStepList(labels[i], base, r[i]))
            return check(status, Point::AxisPoints);
    const std::int32_t dy = decentering_[1];
    const std::int32_t a1 = r[0][1] + dy;
    const std::int32_t b1 = r[3][1] + dy;
    const std::int32_t a2 = r[1][1] + dy;
    const std::int32_t b2 = r[2][1] + dy;
    const std::int32_t cy1 = half(a1 + b1);
    const std::int32_t cy2 = half(a2 + b2);
    Vector6 zBase = base;
    Vector6 top{};
    // Replaces the reference offset in Y with the deviation just measured, so that the top is
    // touched above the centre. A centre of 152600 gives a base Y of 100.
    zBase[1] = cy1 - kAxisPointYShift;
    if (const std::int32_t status = runStepList("A_P1_Z", zBase, top))
        return check(status, Point::AxisPoints);
    const std::int32_t z1 = top[2];
    zBase[1] = cy2 - kAxisPointYShift;
    if (const std::int32_t status = runStepList("A_P2_Z", zBase, top))
        return check(status, Point::AxisPoints);
    const std::int32_t z2 = top[2];
    // Goes down from the top by half the Y width, to the centre of a round part. Edges at 142600
    // and 162600 and a top at 60000 give Y 152600 and Z 50000.
    p1 = {half(r[0][0] + r[3][0]), cy1, z1 - half(b1 - a1)};
    p2 = {half(r[1][0] + r[2][0]), cy2, z2 - half(b2 - a2)};
    // Both points should lie at the same height once the axis has been levelled. More than 1 mm
    // between them is refused, before anything measured is written.
    const std::int64_t gap = std::int64_t{p1[2]} - p2[2];
    if (gap > kPointsGapBound || gap < -kPointsGapBound) {
        logFailure(Point::AxisPointsGap, kCorrectionInvalidValue);
        log("A-AXIS-P1/P2-(Z)-POINTS-GAP-ERROR. (gap=%ld, P1.z=%ld, P2.z=%ld)", static_cast<long>(gap),
            static_cast<long>(p1[2]), static_cast<long>(p2[2]));
        return kCorrectionInvalidValue;
    }
    return 0;
}

std::int32_t CorrectionRun::measureViceTop(const Vector6& base, std::int32_t& x)
{
    Vector6 r{};
    Vector6 changed = base;
    if (const std::int32_t status = runStepList("A_VICE_TOP_Z", base, r))
        return check(status, Point::ViceTop);
    // The X scan must meet the side at the right height, so its base first takes in the deviation
    // of the top just found: a top at 76650 raises it by 100.
    changed[2] += r[2] - kViceTopZ;
    if (const std::int32_t status = runStepList("A_VICE_TOP_X", changed, r))
        return check(status, Point::ViceTop);
    x = r[0] - kViceTopX;
    return 0;
}

std::int32_t CorrectionRun::correctRotaryAxis(bool clearFirst, bool setOriginY, bool resetOriginA)
{
    if (clearFirst) {
        if (const std::int32_t status = writeFlag(0x3FEF, 0, Point::RotaryClear))
            return status;
        // The six words are written back together, so they are read first and only the A entry is
        // changed.
        Vector6 limit{};
        if (!controller_.ReadWords(0x0284, limit.data(), 6))
            if (const std::int32_t status = failed(Point::RotaryClear))
                return status;
        limit[3] = 0;
        if (!writeWords(0x0285, limit.data(), 6))
            if (const std::int32_t status = failed(Point::RotaryClear))
                return status;
        log("A-AXIS-LIMIT-OFFSET_data_were_cleared.");
    }
    if (const std::int32_t status = requestByteAndWait(0x0291, 0, Point::RotaryPrepare))
        return status;
    std::uint8_t tool = 0;
    if (!controller_.ReadRegister(0x3684, &tool, 1)) {
        if (const std::int32_t status = failed(Point::RotaryTool))
            return status;
    } else if (tool > 0) {
        if (const std::int32_t status = requestByteAndWait(0x3680, 0, Point::RotaryTool))
            return status;
    }
    if (const std::int32_t status = requestByteAndWait(0x3680, 6, Point::RotaryPick))
        return status;
    if (const std::int32_t status = requestByteAndWait(0x0291, 0, Point::RotaryPick))
        return status;
    std::int32_t length = 0;
    // Here the length comes from 0x3FE9, without the measuring request that the magazine
    // correction makes before it reads 0x3A01. The same value is stored through 0x3FE8 at the end.
    if (!controller_.ReadWords(0x3FE9, &length, 1))
        if (const std::int32_t status = failed(Point::RotaryLength))
            return status;
    log("currentToolLength = %ld", static_cast<long>(length));
    if (length < kToolLengthLow || length > kToolLengthHigh) {
        logFailure(Point::RotaryLengthRange, kCorrectionPinUndetected);
        return kCorrectionPinUndetected;
    }
    const std::int32_t lo = length - kToolLengthNominal;
    log("currentToolLengthOffset = %ld", static_cast<long>(lo));

    if (const std::int32_t status = requestByteAndWait(0x3FED, 1, Point::RotaryPrePosition))
        return status;
    if (!moveTo({113000, 344000, 135000, 0, 0, 0}, kFastest))
        if (const std::int32_t status = failed(Point::RotaryPrePosition))
            return status;
    if (const std::int32_t status = check(waitIdle(), Point::RotaryPrePosition))
        return status;
    // The decentering measurement yields the reference offsets, so it can only use the length
    // offset. The base with the reference is built after it and serves the front tilt, axis point
    // and vice measurements.
    const Vector6 lengthBase = {0, 0, lo, 0, 0, 0};
    if (const std::int32_t status = check(measureDecentering(lengthBase, true), Point::RotaryDecentering))
        return status;
    const Vector6 base = {referenceX_, referenceY_, lo, 0, 0, 0};
    std::int32_t a0 = 0;
    if (const std::int32_t status = check(measureAxisTilt(base, true, a0), Point::RotaryFrontTilt))
        return status;
    Vector6 position{};
    if (!readPosition(position))
        if (const std::int32_t status = failed(Point::RotaryLevel))
            return status;
    // Turns the A axis by the measured front tilt, so that the axis points are measured with the
    // table level. The same angle goes into the limit offset at the end.
    position[3] += a0;
    if (!moveTo(position, kFastest))
        if (const std::int32_t status = failed(Point::RotaryLevel))
            return status;
    if (const std::int32_t status = check(waitIdle(), Point::RotaryLevel))
        return status;
    std::array<std::int32_t, 3> p1{};
    std::array<std::int32_t, 3> p2{};
    if (const std::int32_t status = check(measureAxisPoints(base, p1, p2), Point::RotaryAxisPoints))
        return status;
    std::int32_t ab = 0;
    if (const std::int32_t status = check(measureAxisTilt(lengthBase, false, ab), Point::RotaryBackTilt))
        return status;
    std::int32_t vice = 0;
    if (const std::int32_t status = check(measureViceTop(base, vice), Point::RotaryViceTop))
        return status;

    // Measuring ends here and writing begins. The flag is cleared first and set again only by
    // finish, so a failure among the many writes below leaves the rotary axis marked as not
    // corrected.
    if (const std::int32_t status = requestAndWait(0x3FD7, Point::RotaryGroupDone))
        return status;
    if (const std::int32_t status = writeFlag(0x3FEF, 0, Point::RotaryGroupDone))
        return status;
    const auto write = [&](std::uint16_t number, const std::int32_t* words, std::uint32_t count, Point point) {
        return writeWords(number, words, count) ? 0 : failed(point);
    };
    // A ratio of 1000000 means no change in length. All twelve entries are set to it, removing the
    // user's own length correction.
    std::int32_t ratio[12];
    const std::int32_t noCorrection[6] = {};
    for (int i = 0; i < 6; ++i) {
        ratio[i] = noCorrection[i] + 1000000;
        ratio[6 + i] = 1000000;
    }
    if (const std::int32_t status = write(0x0281, ratio, 12, Point::RotaryClearUser))
        return status;
    log("LENGTH-CORRECTION-(USER)_data_were_cleared.");
    const std::int32_t zeros[3] = {0, 0, 0};
    if (const std::int32_t status = write(0x3FF5, zeros, 3, Point::RotaryClearUser))
        return status;
    log("A-AXIS-BACK-SIDE-OFFSET-(USER)_data_were_cleared.");
    const std::int32_t alignPoints[6] = {45000, 0, 0, 242000, 0, 0};
    if (const std::int32_t status = write(0x3FFD, alignPoints, 6, Point::RotaryClearUser))
        return status;
    log("A-AXIS-X-ALIGN-POINT-(USER)_data_were_cleared.");
    if (const std::int32_t status = requestByteAndWait(0x3680, 0, Point::RotaryPutBack))
        return status;

    // Both points go out in one write, P1 before P2. They are written before the 0x3FFF request,
    // after which the origin is read from 0x3FFE.
    const std::int32_t points[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
    if (const std::int32_t status = write(0x3FF9, points, 6, Point::RotaryWrite))
        return status;
    log("A-AXIS-P1-(BASE) : %ld %ld %ld", static_cast<long>(p1[0]), static_cast<long>(p1[1]), static_cast<long>(p1[2]));
    log("A-AXIS-P2-(BASE) : %ld %ld %ld", static_cast<long>(p2[0]), static_cast<long>(p2[1]), static_cast<long>(p2[2]));
    if (const std::int32_t status = write(0x3FE8, &length, 1, Point::RotaryWrite))
        return status;
    log("CURRENT-TOOL-LENGTH : %ld", static_cast<long>(length));
    const std::int32_t one = 1;
    if (const std::int32_t status = write(0x3FF1, &one, 1, Point::RotaryWrite))
        return status;
    if (!request(0x3FFF))
        if (const std::int32_t status = failed(Point::RotaryOrigin))
            return status;
    std::int32_t u[3] = {0, 0, 0};
    (void)controller_.ReadWords(0x3FFE, u, 3);

    // The vice deviation enters only the X stored in 0x3FD6; the work origin below takes X without
    // it.
    const std::int32_t userOrigin[6] = {static_cast<std::int32_t>(std::int64_t{u[0]} + vice), u[1], u[2], 0, 0, 0};
    if (const std::int32_t status = write(0x3FD6, userOrigin, 6, Point::RotaryOrigin))
        return status;
    log("A-AXIS-ORIGINAL-USER-ORIGIN : %ld %ld %ld %ld %ld %ld", static_cast<long>(userOrigin[0]),
        static_cast<long>(userOrigin[1]), static_cast<long>(userOrigin[2]), 0L, 0L, 0L);

    Vector6 offset{};
    if (!controller_.ReadWords(0x3202, offset.data(), 6))
        if (const std::int32_t status = failed(Point::RotaryOrigin))
            return status;
    // X and Z are replaced in any case, Y only if setOriginY is set, and A is zeroed only if
    // resetOriginA is set. The remaining entries keep what was read from 0x3202. The same six
    // words then go to both 0x3107 and 0x3335.
    offset[0] = u[0];
    if (setOriginY)
        offset[1] = u[1];
    offset[2] = u[2];
    if (resetOriginA)
        offset[3] = 0;
    const auto logSix = [&](const char* name, const Vector6& v) {
        log("%s : %ld %ld %ld %ld %ld %ld", name, static_cast<long>(v[0]), static_cast<long>(v[1]),
            static_cast<long>(v[2]), static_cast<long>(v[3]), static_cast<long>(v[4]), static_cast<long>(v[5]));
    };
    if (const std::int32_t status = write(0x3107, offset.data(), 6, Point::RotaryOrigin))
        return status;
    logSix("POSITION_/_ORIGIN", offset);
    if (const std::int32_t status = write(0x3335, offset.data(), 6, Point::RotaryOrigin))
        return status;
    logSix("POSITION_/_EXOFS", offset);
    const std::int32_t back[3] = {ab, 0, 0};
    if (const std::int32_t status = write(0x3FF3, back, 3, Point::RotaryWrite))
        return status;
    log("A-AXIS-BACK-SIDE-OFFSET-(BASE) : %ld", static_cast<long>(ab));
    Vector6 limit{};
    if (!controller_.ReadWords(0x0284, limit.data(), 6))
        if (const std::int32_t status = failed(Point::RotaryLimit))
            return status;
    // The tilt was measured with the old offset in force, so it is added to it and does not
    // replace it: an offset of 200 and a tilt of 57 give 257. With clearFirst the old offset was
    // set to 0 at the beginning.
    limit[3] += a0;
    if (const std::int32_t status = write(0x0285, limit.data(), 6, Point::RotaryLimit))
        return status;
    log("A-AXIS-LIMIT-OFFSET : %ld", static_cast<long>(limit[3]));
    return requestByteAndWait(0x0291, 0, Point::RotaryEnd);
}

} // namespace machine
