// NC-code interpreter: language decision, block reading, modal state, one-shot codes, motion
// and canned cycles.
#include "predict/interp/CNCCode.h"

#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/CPredictToolStocker.h"
#include "predict/CStream.h"
#include "predict/MulDiv.h"
#include "predict/ReportOutput.h"
#include "predict/interp/InterpSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace predict {

namespace {

using interp_detail::saturate;
using interp_detail::StreamReport;

// Reads NC blocks from a stream and turns them into objects on queue_, or passes commands to
// DispatchQCL1 when the language is QCL-1. ReadNCBlock puts G codes into modal_ and present_, and
// other words into address_ with a bit in addressMask_. ExecuteNCBlock then pushes S, F and M, the
// one-shot codes and the motion or cycle in that order, and runs the queue last. A step consumes
// the axis words it uses, so a later step does not move by them again. Positions are relative to
// the work origin, the sum of externalOffset_ and the selected workOffset_.
constexpr double kPi = 3.14159265358979323846;
// Letter i belongs to component i of an Axis6. The first three are linear and follow G20 and G21;
// the last three are rotary and take no inch conversion.
constexpr char kAxisLetters[] = "XYZABC";

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Addresses whose values carry decimals: axes, arc centres, radius, feed, peck depth.
bool isWordAddress(int c)
{
    switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'F':
    case 'I':
    case 'J':
    case 'K':
    case 'Q':
    case 'R':
    case 'X':
    case 'Y':
    case 'Z':
        return true;
    default:
        return false;
    }
}

// The result is the index into modal_, so two codes of one group replace each other there and the
// later one stays. Group 0 codes are looked up in present_ instead. A code without a case, such as
// 63, gives -1 and ReadNCBlock passes over it.
int groupOf(int code)
{
    switch (code) {
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 27:
    case 28:
    case 29:
    case 31:
    case 37:
    case 39:
    case 45:
    case 46:
    case 47:
    case 48:
    case 52:
    case 53:
    case 60:
    case 65:
    case 92:
        return 0;
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
        return 1;
    case 17:
    case 18:
    case 19:
        return 2;
    case 90:
    case 91:
        return 3;
    case 22:
    case 23:
        return 4;
    case 94:
        return 5;
    case 20:
    case 21:
        return 6;
    case 40:
    case 41:
    case 42:
        return 7;
    case 43:
    case 44:
    case 49:
        return 8;
    case 73:
    case 74:
    case 76:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
        return 9;
    case 98:
    case 99:
        return 10;
    case 50:
    case 51:
        return 11;
    case 66:
    case 67:
        return 12;
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
        return 14;
    case 61:
    case 62:
    case 64:
        return 15;
    case 68:
    case 69:
        return 16;
    case 15:
    case 16:
        return 17;
    default:
        return -1;
    }
}

// Entry g is the code in force for group g after a reset: G17, G90, G21 and G80 stand at 2, 3, 6
// and 9. No code maps to group 13, so reading a block leaves that entry alone.
constexpr std::uint8_t kModalDefaults[18] = {0, 0, 17, 90, 22, 94, 21, 40, 49, 80, 98, 50, 67, 97, 54, 64, 69, 15};

// One decade of the R20 preferred numbers; ApplySpindleCode scales an entry by a power of ten.
constexpr double kR20[20] = {1.0,  1.12, 1.25, 1.4, 1.6, 1.8, 2.0, 2.24, 2.5, 2.8,
                             3.15, 3.55, 4.0,  4.5, 5.0, 5.6, 6.3, 7.1,  8.0, 9.0};

} // namespace

CNCCode::CNCCode(CMovingHead& head) : CQCL1Plus(head), queue_(head)
{
    ResetModal();
    LoadDefaultSettings(settings_);
}

void CNCCode::LoadDefaultSettings(NCSettings& out)
{
    out = NCSettings{};
}

void CNCCode::ResetModal()
{
    // Copies bytes, so modal_ must have one-byte entries and no more of them than the table's 18.
    std::memcpy(modal_, kModalDefaults, sizeof modal_);
}

bool CNCCode::ClearOrigins()
{
    CQCL1Plus::ClearOrigins();
    externalOffset_ = Axis6{};
    for (Axis6& w : workOffset_)
        w = Axis6{};
    LoadDefaultSettings(settings_);
    return true;
}

bool CNCCode::Initialize()
{
    ClearOrigins();
    spindle().state |= CSpindleDriver::kEnabled;
    ReinitializeCommandState();
    ClearOrigins();
    // Mode 0 or 1 fixes the language; another value, such as 2 for automatic, leaves the choice to
    // the first character that DispatchCommand reads.
    const int mode = settings_.bytes[1];
    language_ = (mode == 0 || mode == 1) ? mode : kUndecided;
    ResetModal();
    ignoreFeed_ = 0;
    savedSpindleOnMove_ = spindleOnMove_;
    EnterNCState();
    return true;
}

bool CNCCode::BeginJob()
{
    CQCL1Plus::BeginJob();
    const int mode = settings_.bytes[1];
    language_ = (mode == 0 || mode == 1) ? mode : kUndecided;
    if (language_ == kNCCode) {
        ApplyWorkOrigin();
        EnterNCState();
    }
    return true;
}

bool CNCCode::EndJob()
{
    CQCL1Plus::EndJob();
    queue_.Reset();
    // In automatic mode DispatchCommand saves the flag when '%' switches the job to NC code, so
    // the job's own value is dropped here.
    if (language_ == kNCCode && settings_.bytes[1] == 2)
        spindleOnMove_ = savedSpindleOnMove_;
    return false;
}

// G56 gives index 2, and an external X of 1000 with a G56 X of 5000 gives 6000. A value outside
// G54 to G59 falls back to G54, which keeps the index inside workOffset_.
Axis6 CNCCode::WorkOrigin() const
{
    int n = modal_[14] - 54;
    if (n < 0 || n > 5)
        n = 0;
    return externalOffset_ + workOffset_[n];
}

void CNCCode::ApplyWorkOrigin()
{
    queue_.SetOrigin(WorkOrigin());
}

void CNCCode::EnterNCState()
{
    if (language_ == kQCL1 || language_ == kUndecided) {
        ResetCommandState(0);
        commandSets_ = 3;
    }
    if (language_ == kNCCode || language_ == kUndecided) {
        ResetModal();
        // F is held in thousandths, so this matches the 120 pushed below. No bit is set in
        // addressMask_, and CuttingFeed reads the value without asking for one.
        address_['F' - 'A'] = 120000;
        // Must come before the pushes: it empties the bank, so nothing left from an earlier block
        // runs with them.
        queue_.Reset();
        queue_.PushSpeed(120);
        queue_.PushEnableSpindle(true);
        queue_.ResetCycle();
        queue_.RunQueue();
        compensationActive_ = 0;
        AfterNCReset();
    }
}

void CNCCode::SetExternalOffset(const Axis6& offset)
{
    externalOffset_ = offset;
    ApplyWorkOrigin();
}

// The point is absolute and is stored less the external offset, which WorkOrigin adds back: 5000
// with an external 1000 is stored as 4000. Numbers outside 54 to 59 are ignored.
void CNCCode::SetWorkOffset(int n, const Axis6& point)
{
    if (n < 54 || n > 59)
        return;
    workOffset_[n - 54] = point - externalOffset_;
    if (n == modal_[14])
        ApplyWorkOrigin();
}

Axis6 CNCCode::GetWorkOffset(int n)
{
    if (n < 54 || n > 59)
        return Axis6{};
    return externalOffset_ + workOffset_[n - 54];
}

bool CNCCode::GetSettings(NCSettings& out)
{
    out = settings_;
    return true;
}

bool CNCCode::SetSettings(const NCSettings& settings)
{
    if (settings.bytes[1] != settings_.bytes[1])
        EnterNCState();
    settings_ = settings;
    return true;
}

// The base is a machine position, made relative here because the jump object adds the queue's
// origin again when it runs. Axes that are not selected keep the commanded position, except that
// jumps other than Z travel with Z at the machine's upper limit.
bool CNCCode::Jump(const Axis6& base, JumpAxes axes, std::int32_t speed)
{
    const Axis6 baseRelative = base - queue_.origin();
    Axis6 target = queue_.GetPosition();
    switch (axes) {
    case JumpAxes::XY:
        target[kAxisX] = baseRelative[kAxisX];
        target[kAxisY] = baseRelative[kAxisY];
        break;
    case JumpAxes::X:
        target[kAxisX] = baseRelative[kAxisX];
        break;
    case JumpAxes::Y:
        target[kAxisY] = baseRelative[kAxisY];
        break;
    case JumpAxes::Z: {
        target[kAxisZ] = baseRelative[kAxisZ];
        const Axis6 p = head().position();
        const Axis6 lo = head().GetLowerLimit();
        const Axis6 hi = head().GetUpperLimit();
        const Axis6 mlo = head().GetMachineLowerLimit();
        const Axis6 mhi = head().GetMachineUpperLimit();
        // The limits are absolute, so the head's own X and Y and the unshifted base Z are
        // compared. Z moves alone, hence the present X and Y must lie inside the travel before it
        // is queued.
        if (p[kAxisX] < lo[kAxisX] || p[kAxisX] > hi[kAxisX] || p[kAxisY] < lo[kAxisY] || p[kAxisY] > hi[kAxisY] ||
            base[kAxisZ] < mlo[kAxisZ] || base[kAxisZ] > mhi[kAxisZ])
            return false;
        return queue_.PushCheckedZJump(target, speed) && queue_.RunQueue();
    }
    case JumpAxes::A:
        target[kAxisA] = baseRelative[kAxisA];
        break;
    case JumpAxes::B:
        target[4] = baseRelative[4];
        break;
    case JumpAxes::C:
        target[5] = baseRelative[5];
        break;
    }
    return queue_.PushJump(target, speed) && queue_.RunQueue();
}

bool CNCCode::JumpToExternalOffset(JumpAxes axes, std::int32_t speed)
{
    return Jump(externalOffset_, axes, speed);
}

bool CNCCode::JumpToWorkOrigin(JumpAxes axes, int n, std::int32_t speed)
{
    if (n < 54 || n > 59)
        return false;
    return Jump(externalOffset_ + workOffset_[n - 54], axes, speed);
}

bool CNCCode::JumpToFurtherOffset(JumpAxes axes, int, std::int32_t speed)
{
    return Jump(Axis6{}, axes, speed);
}

bool CNCCode::OnEnterCommand(CStream& s)
{
    char word[64];
    ReadWord(s, word, sizeof word);
    if (std::strcmp(word, "LANGUAGE=") != 0)
        return true;
    ReadWord(s, word, sizeof word);
    int language = language_;
    if (std::strcmp(word, "QCL-1") == 0)
        language = kQCL1;
    else if (std::strcmp(word, "NCCODE") == 0)
        language = kNCCode;
    if (language != language_) {
        language_ = language;
        EnterNCState();
    }
    return true;
}

bool CNCCode::WriteSettings(CStream& s)
{
    StreamReport out(s);
    const Axis6& e = externalOffset_;
    if (!WriteIndentedLine(out, "NC CODE") ||
        !WriteIndentedLine(out, "  EXOFS: %ld,%ld,%ld,%ld,%ld,%ld", e[0], e[1], e[2], e[3], e[4], e[5]))
        return false;
    for (int i = 0; i < 6; ++i) {
        const Axis6& w = workOffset_[i];
        if (!WriteIndentedLine(out, "  G%d: %ld,%ld,%ld,%ld,%ld,%ld", 54 + i, w[0], w[1], w[2], w[3], w[4], w[5]))
            return false;
    }
    static const char* const kModes[] = {"QCL1", "NC", "AUTO"};
    const int mode = settings_.bytes[1];
    // Byte 4 works inverted: 0 prints ON and makes ReadNCBlock drop the rest of a line after '/'.
    return WriteLine(out, "COMMAND SETTINGS") &&
           WriteIndentedLine(out, "COMMAND MODE: %s", mode <= 2 ? kModes[mode] : "---") &&
           WriteIndentedLine(out, "NC CODE") &&
           WriteIndentedLine(out, "  WITH DECIMAL POINT: %d", static_cast<int>(settings_.bytes[2])) &&
           WriteIndentedLine(out, "  TOOL DIAMETER OFFSET TYPE: %c", settings_.bytes[3] == 0 ? 'A' : 'B') &&
           WriteIndentedLine(out, "  OPTIONAL BLOCK SKIP: %s", settings_.bytes[4] == 0 ? "ON" : "OFF");
}

// ---------------------------------------------------------------------------------------------
// Language decision and block reading

bool CNCCode::DispatchCommand(CStream& s)
{
    if (language_ == kQCL1)
        return DispatchQCL1(s);
    commandOffset_ = static_cast<std::int32_t>(s.GetConsumed() - s.baseOffset());
    if (language_ == kUndecided) {
        const int c = s.GetChar();
        if (c == '(') {
            DoParenthesised(s);
            SkipWhiteSpace(s);
            return true;
        }
        // Put back either way: QCL-1 needs its first character, and ReadNCBlock reads the '%'
        // itself, where it clears the cycle and ends the block.
        if (c >= 0)
            s.Unget(c);
        if (c != '%') {
            language_ = kQCL1;
            return DispatchQCL1(s);
        }
        ApplyWorkOrigin();
        savedSpindleOnMove_ = spindleOnMove_;
        language_ = kNCCode;
        EnterNCState();
    }
    ReadNCBlock(s);
    return errorCode_ == 0;
}

// Returns the number as an integer scaled by 10 to the power of decimals, if a point is written or
// pointRule supplies one. With three decimals 12.5 gives 12500, and 12 gives 12000 under pointRule
// but 12 without it. Digits past the last decimal are read and cut off, so 1.23456 gives 1234. A
// missing number refuses the block.
bool CNCCode::ReadNCNumber(CStream& s, int decimals, bool pointRule, std::int32_t& value, bool& hadPoint)
{
    int c;
    do
        c = s.GetChar();
    while (c == ' ' || c == '\t');
    if (c < 0 || c == '\n') {
        if (c >= 0)
            s.Unget(c);
        Refuse(kErrAddressWithoutNumber, "the address has no number");
        return false;
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = s.GetChar();
    }
    if (!isDigit(c) && c != '.') {
        if (c >= 0)
            s.Unget(c);
        Refuse(kErrAddressWithoutNumber, "the address has no number");
        return false;
    }
    std::int64_t whole = 0;
    bool overflow = false;
    while (isDigit(c)) {
        const int d = c - '0';
        if (!overflow) {
            // Stops at 2147483647, the largest 32-bit value; further digits are read but not
            // added. The int64 then has room for the scaling, and the pinned value fails the range
            // check below.
            if (whole > 214748364 || (whole == 214748364 && d >= 8))
                overflow = true;
            else
                whole = whole * 10 + d;
        }
        c = s.GetChar();
    }
    if (overflow)
        whole = std::numeric_limits<std::int32_t>::max();
    const bool point = c == '.';
    if (point)
        c = s.GetChar();
    std::int64_t v = whole;
    if (point || pointRule) {
        std::int64_t fraction = 0;
        std::int64_t scale = 1;
        for (int i = 0; i < decimals; ++i) {
            scale *= 10;
            fraction *= 10;
            if (isDigit(c)) {
                fraction += c - '0';
                c = s.GetChar();
            }
        }
        while (isDigit(c))
            c = s.GetChar();
        v = whole * scale + fraction;
    }
    hadPoint = point || pointRule;
    // The character that ended the number starts the next word, as the Y in X10Y5.
    if (c >= 0)
        s.Unget(c);
    if (negative)
        v = -v;
    // Applies to the scaled value: with three decimals 99999.999 passes and 100000.0 does not.
    if (v < -99999999 || v > 99999999) {
        Refuse(kErrValue, "its value has more than eight digits");
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// Gives each code of a pair its own bit and fails when the partner's bit is set. M3 sets bit 0; M5
// in the same block owns bit 1, finds bit 0 and returns false. Repeating a code passes, as do
// codes outside the table.
bool CNCCode::CheckMPair(int code)
{
    static const int kPairs[5][2] = {{3, 5}, {12, 13}, {14, 15}, {16, 17}, {98, 99}};
    for (int i = 0; i < 5; ++i) {
        for (int side = 0; side < 2; ++side) {
            if (kPairs[i][side] != code)
                continue;
            const std::uint16_t own = static_cast<std::uint16_t>(1u << (2 * i + side));
            const std::uint16_t partner = static_cast<std::uint16_t>(1u << (2 * i + 1 - side));
            if ((mPairFlags_ & partner) != 0)
                return false;
            mPairFlags_ |= own;
        }
    }
    return true;
}

bool CNCCode::ReadNCBlock(CStream& s)
{
    // The marks are cleared per block, but address_ keeps its values, which is how F stays in
    // force.
    std::memset(present_, 0, sizeof present_);
    addressMask_ = 0;
    mPairFlags_ = 0;
    const std::uint64_t blockStart = s.GetReadOffset() - s.baseOffset();
    refusal_ = Refusal{blockStart, /*ncWord=*/true};
    const int pointMode = settings_.bytes[2];
    for (;;) {
        int c = s.GetChar();
        if (c < 0 || c == '\n')
            break;
        // Programs written elsewhere often spell their addresses in lower case ("g1 x10"): the
        // letters of a word address mean the same in either case.
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c == '%') {
            queue_.ResetCycle();
            break;
        }
        if (c == '(') {
            DoParenthesised(s);
            // The parenthesised part can end the job or change the language; the words read before
            // it are then not executed.
            if (HasEnded() || language_ != kNCCode)
                return true;
            continue;
        }
        if (c == ';')
            refusal_.afterSemicolon = true;
        if (c == ')' || c <= ' ' || c == ';' || (c >= '<' && c <= '@'))
            continue;
        if (c == '/') {
            if (settings_.bytes[4] == 0) {
                do
                    c = s.GetChar();
                while (c >= 0 && c != '\n');
                break;
            }
            continue;
        }
        // The letter has already been read, so one back is its own position.
        refusal_.offset = s.GetReadOffset() - s.baseOffset() - 1;
        std::int32_t v = 0;
        bool hadPoint = false;
        if (c == 'G') {
            if (!ReadNCNumber(s, 0, false, v, hadPoint))
                return false;
            if (v >= 0 && v < 100) {
                const int g = groupOf(v);
                if (g >= 0) {
                    // Stored while reading, so the order within a block counts: G20 ahead of X
                    // gives that X four decimals, G20 after it three, if G21 was in force.
                    modal_[g] = static_cast<std::uint8_t>(v);
                    present_[v] = 1;
                }
            }
            continue;
        }
        if (c == 'M') {
            if (!ReadNCNumber(s, 0, false, v, hadPoint))
                return false;
            if (!CheckMPair(v)) {
                Refuse(kErrValue, "it cannot stand in one block with the M code it undoes");
                return false;
            }
            address_['M' - 'A'] = v;
            addressMask_ |= 1u << ('M' - 'A');
            continue;
        }
        // With a cycle in force K is a repeat count without decimals; otherwise it falls through
        // to the arc centre words.
        if (c == 'K' && modal_[9] != 80) {
            if (!ReadNCNumber(s, 0, pointMode == 3 || pointMode == 1, v, hadPoint))
                return false;
            address_['K' - 'A'] = v;
            addressMask_ |= 1u << ('K' - 'A');
            continue;
        }
        if (isWordAddress(c)) {
            const bool rotary = c == 'A' || c == 'B' || c == 'C';
            const int decimals = (!rotary && modal_[6] == 20) ? 4 : 3;
            // Mode 1 supplies the decimal point for F and the other words alike, mode 2 for F,
            // mode 3 for the rest. Under mode 3 and G21, X10 reads as 10000 and F10 as 10.
            const int pointClass = c == 'F' ? 2 : 3;
            if (!ReadNCNumber(s, decimals, pointMode == pointClass || pointMode == 1, v, hadPoint))
                return false;
            address_[c - 'A'] = v;
            addressMask_ |= 1u << (c - 'A');
            if (c == 'X')
                xHadPoint_ = hadPoint;
            continue;
        }
        if (isDigit(c) || c == '+' || c == '-' || c == '.') {
            Refuse(kErrNumberWithoutAddress, "a number stands where an address letter is expected");
            return false;
        }
        if (!ReadNCNumber(s, 0, false, v, hadPoint))
            return false;
        if ((c == 'D' || c == 'P' || c == 'S') && hadPoint) {
            Refuse(kErrValue, "D, P and S take no decimal point");
            return false;
        }
        if ((c == 'N' || c == 'O') && (v < 1 || v > 999999999)) {
            Refuse(kErrValue, "N and O take a number from 1 to 999999999");
            return false;
        }
        if (c >= 'A' && c <= 'Z') {
            address_[c - 'A'] = v;
            addressMask_ |= 1u << (c - 'A');
        }
    }
    refusal_ = Refusal{blockStart, /*ncWord=*/true, /*wholeBlock=*/true};
    return ExecuteNCBlock();
}

// ---------------------------------------------------------------------------------------------
// Executing a block

std::int32_t CNCCode::ToInternal(std::int32_t value) const
{
    // Inch words are in ten-thousandths: 1 inch is 10000 and becomes 25400 micrometres. Metric
    // words are in micrometres already.
    return modal_[6] == 20 ? MulDiv(value, 25400, 10000) : value;
}

// F stays in force between blocks. Under G20 an F of 5.0 is 50000, then 127000, and gives 127
// mm/min; -1 asks for the default speed.
std::int32_t CNCCode::CuttingFeed() const
{
    if (ignoreFeed_ != 0)
        return -1;
    return ToInternal(Value('F')) / 1000;
}

bool CNCCode::ExecuteNCBlock()
{
    if (Has('S') && !ApplySpindleCode())
        return errorCode_ == 0;
    if (Has('F') && !ApplyFeedWord())
        return errorCode_ == 0;
    if (Has('M') && !ApplyMCode())
        return errorCode_ == 0;
    static const char kCannotRun[] = "the machine cannot carry it out (a canned cycle it does not have, or a "
                                     "move it cannot make)";
    if (!ExecuteBlock()) {
        if (errorCode_ == 0)
            Refuse(kErrValue, kCannotRun);
        return false;
    }
    if (!queue_.RunQueue()) {
        Refuse(kErrValue, kCannotRun);
        return false;
    }
    return true;
}

// S1 to S98 are codes in the R20 series: S63 takes entry 3, 1.4, times 10 to the power 3, which is
// 1400 rpm. S99 is the top of the range, and from 100 on the number is the speed itself. The clamp
// can lift a 0 to the lower end of the range.
bool CNCCode::ApplySpindleCode()
{
    const std::int32_t n = Value('S');
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    spindle().GetRange(lo, hi);
    std::int64_t rpm;
    if (n <= 0)
        rpm = 0;
    else if (n == 99)
        rpm = hi;
    else if (n < 99)
        rpm = std::llround(kR20[n % 20] * std::pow(10.0, n / 20));
    else
        rpm = n;
    return queue_.PushSpindleSpeed(static_cast<std::int32_t>(std::clamp<std::int64_t>(rpm, lo, hi)));
}

bool CNCCode::ApplyFeedWord()
{
    if (address_['F' - 'A'] < 0)
        address_['F' - 'A'] = 0;
    return queue_.PushSpeed(Value('F') / 1000);
}

bool CNCCode::ApplyMCode()
{
    switch (Value('M')) {
    case 0:
    case 1:
        return queue_.PushPause();
    case 3:
        return queue_.PushTurnSpindle(true);
    case 5:
        return queue_.PushTurnSpindle(false);
    case 6:
        if (!Has('T') || Value('T') >= head().stocker().GetPositionCount()) {
            Refuse(kErrAddressWithoutNumber, "M06 needs a T word naming a place of the tool stocker");
            return false;
        }
        return queue_.PushSelectTool(Value('T'));
    // M codes without a case, such as M8, are accepted and queue nothing.
    default:
        return true;
    }
}

bool CNCCode::ExecuteBlock()
{
    // Comes first, since it consumes the axis words that the motion or cycle would otherwise take.
    if (!ApplyOneShotCodes())
        return false;
    if (present_[51] != 0) {
        for (char l : {'X', 'Y', 'Z', 'A', 'B', 'C', 'P'})
            Consume(l);
    }
    // Pushed before the motion, so its start point is measured from the new origin. One push is
    // enough, because WorkOrigin reads the last code of the group from modal_.
    for (int g = 54; g <= 59; ++g) {
        if (present_[g] != 0) {
            if (!queue_.PushOrigin(WorkOrigin()))
                return false;
            break;
        }
    }
    if (present_[40] != 0)
        compensationActive_ = 0;
    if (present_[41] != 0 || present_[42] != 0) {
        int count = 0;
        int size = 0;
        (void)QueryToolOffsets(count, size); // no offset table on this machine: never engages
    }
    if (present_[80] != 0)
        queue_.ResetCycle();
    // While a cycle is in force, axis words go to it and G0 to G3 make no move.
    if (modal_[9] == 80)
        return ApplyMotion();
    return ApplyCannedCycle();
}

bool CNCCode::ApplyOneShotCodes()
{
    const bool incremental = modal_[3] == 91;
    if (present_[4] != 0) {
        std::int64_t ms;
        if (Has('X')) {
            // X counts in thousandths of a second: X1.5 is 1500 ms. Under G20 the point gave four
            // decimals, 15000, hence the division.
            ms = Value('X');
            if (modal_[6] == 20 && xHadPoint_)
                ms /= 10;
            Consume('X');
        } else if (Has('P')) {
            ms = Value('P');
            Consume('P');
        } else {
            Refuse(kErrValue, "G04 needs the dwell time in an X or P word");
            return false;
        }
        if (!queue_.PushDwell(static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, 3600000))))
            return false;
    }
    if (present_[10] != 0 && Has('L') && Has('P')) {
        const std::int32_t l = Value('L');
        const std::int32_t p = Value('P');
        if (l != 2 || p < 0 || p > 6) {
            Refuse(kErrValue, "G10 takes L2 with P0 to P6");
            return false;
        }
        Consume('L');
        Consume('P');
        for (int i = 0; i < 6; ++i) {
            const char letter = kAxisLetters[i];
            if (!Has(letter))
                continue;
            const std::int32_t v = Value(letter);
            Consume(letter);
            // P0 is the external offset and P1 to P6 are G54 to G59. An absolute value is stored
            // less the external offset, so that WorkOrigin gives it back.
            if (p == 0)
                externalOffset_[i] = v;
            else if (incremental)
                workOffset_[p - 1][i] = saturate(static_cast<std::int64_t>(workOffset_[p - 1][i]) + v);
            else
                workOffset_[p - 1][i] = saturate(static_cast<std::int64_t>(v) - externalOffset_[i]);
        }
        ApplyWorkOrigin();
    }
    if (present_[28] != 0) {
        const Axis6 cur = queue_.GetPosition();
        const Axis6 origin = WorkOrigin();
        Axis6 intermediate = cur;
        Axis6 reference = cur;
        for (int i = 0; i < 3; ++i) {
            std::int32_t v = 0;
            if (!takeAxisWord(i, v))
                continue;
            intermediate[i] = incremental ? saturate(static_cast<std::int64_t>(cur[i]) + v) : v;
            // Machine zero seen from the work origin: with an origin at 6000 the move to -6000
            // ends at 0. Axes without a word stay where they are.
            reference[i] = -origin[i];
        }
        if (!queue_.PushRapid(intermediate) || !queue_.PushRapid(reference))
            return false;
    }
    if (present_[53] != 0) {
        if (incremental) {
            Refuse(kErrValue, "G53 takes machine coordinates only under G90");
            return false;
        }
        const Axis6 origin = WorkOrigin();
        Axis6 target = queue_.GetPosition();
        for (int i = 0; i < 6; ++i) {
            std::int32_t v = 0;
            if (!takeAxisWord(i, v))
                continue;
            // The queued move adds the origin again, so machine 10000 with an origin of 6000
            // becomes 4000.
            target[i] = saturate(static_cast<std::int64_t>(v) - origin[i]);
        }
        if (!queue_.PushRapid(target))
            return false;
    }
    if (present_[92] != 0) {
        int n = modal_[14] - 54;
        if (n < 0 || n > 5)
            n = 0;
        const Axis6 commanded = head().position();
        for (int i = 0; i < 6; ++i) {
            std::int32_t v = 0;
            if (!takeAxisWord(i, v))
                continue;
            const std::int64_t shift = static_cast<std::int64_t>(commanded[i]) - workOffset_[n][i] - v;
            // The same shift goes to the six offsets, so G54 to G59 keep their distances until a
            // value saturates.
            for (Axis6& w : workOffset_)
                w[i] = saturate(w[i] + shift);
        }
        ApplyWorkOrigin();
    }
    return true;
}

// Consumes the word it returns, so that one word moves one time. Without a word, value stays
// untouched.
bool CNCCode::takeAxisWord(int axis, std::int32_t& value)
{
    const char letter = kAxisLetters[axis];
    if (!Has(letter))
        return false;
    value = axis < 3 ? ToInternal(Value(letter)) : Value(letter);
    Consume(letter);
    return true;
}

bool CNCCode::ApplyMotion()
{
    const bool incremental = modal_[3] == 91;
    const Axis6 start = queue_.GetPosition();
    Axis6 target = start;
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        std::int32_t v = 0;
        if (!takeAxisWord(i, v))
            continue;
        target[i] = incremental ? saturate(static_cast<std::int64_t>(start[i]) + v) : v;
        any = true;
    }
    const int motion = modal_[1];
    const bool corner = present_[39] != 0;
    switch (motion) {
    case 0:
        if (!any)
            return true;
        return queue_.PushRapid(target, corner);
    case 1:
        if (!any)
            return true;
        return queue_.PushFeed(target, CuttingFeed(), corner);
    case 2:
    case 3:
        break;
    default:
        return true;
    }
    const int plane = modal_[2];
    int f = kAxisX;
    int g = kAxisY;
    int third = kAxisZ;
    if (plane == 18) {
        g = kAxisZ;
        third = kAxisY;
    } else if (plane == 19) {
        f = kAxisY;
        g = kAxisZ;
        third = kAxisX;
    }
    Axis6 centre = start;
    if (Has('R')) {
        const double r = ToInternal(Value('R'));
        if (r == 0.0) // EXACT: R0 is the "no arc" value
            return true;
        // The centre's side is decided in the frame the arc turns in (for G18 that is z, then
        // x), so that a positive R is the shorter arc in every plane, as programs expect.
        int rf = 0;
        int rg = 0;
        int rThird = 0;
        CArcObj::PlaneAxes(plane, rf, rg, rThird);
        const double dx = static_cast<double>(target[rf]) - start[rf];
        const double dy = static_cast<double>(target[rg]) - start[rg];
        const double theta = CArcObj::PlaneAngle(dx, dy);
        const double chord = std::hypot(dx, dy);
        double direction = theta;
        // The centre lies |R| from the start, at an angle w from the chord. For G2 from (0, 0) to
        // (10000, 0) with R10000, theta is 0 and w is 60, so the centre is near (5000, -8660). A
        // negative R swaps the side and gives the longer arc. When the chord is longer than 2|R|
        // no such centre exists, and the point |R| along the chord is used.
        if (2.0 * std::fabs(r) >= chord) {
            const double w = std::acos(std::min(1.0, std::fabs(chord / 2.0 / r))) * 180.0 / kPi;
            const bool rightSide = (motion == 2 && r > 0) || (motion == 3 && r <= 0);
            direction = rightSide ? theta - w : theta + w;
        }
        const double rad = direction * kPi / 180.0;
        centre[rf] = saturate(start[rf] + static_cast<std::int64_t>(std::trunc(std::fabs(r) * std::cos(rad))));
        centre[rg] = saturate(start[rg] + static_cast<std::int64_t>(std::trunc(std::fabs(r) * std::sin(rad))));
    } else {
        const char firstLetter = plane == 19 ? 'J' : 'I';
        const char secondLetter = plane == 17 ? 'J' : 'K';
        if (!Has(firstLetter) && !Has(secondLetter))
            return true;
        // I, J and K are offsets from the start point under G90 as well as G91.
        if (Has(firstLetter))
            centre[f] = saturate(static_cast<std::int64_t>(start[f]) + ToInternal(Value(firstLetter)));
        if (Has(secondLetter))
            centre[g] = saturate(static_cast<std::int64_t>(start[g]) + ToInternal(Value(secondLetter)));
    }
    const std::int32_t travel = saturate(static_cast<std::int64_t>(target[third]) - start[third]);
    return queue_.PushArc(target, centre, motion == 3, CuttingFeed(), plane, travel);
}

bool CNCCode::ApplyCannedCycle()
{
    if (!Has('Z'))
        return true;
    const bool incremental = modal_[3] == 91;
    // Starts from the last record, so P and Q, and under G91 the X and Y increments, carry over
    // when the block omits them.
    CycleRecord r = queue_.cycle();
    r.type = modal_[9];
    const Axis6 cur = queue_.GetPosition();
    r.rLevel = cur[kAxisZ];
    const std::int32_t z = ToInternal(Value('Z'));
    Consume('Z');
    // Under G91 X and Y are steps from hole to hole, and both levels count from the present Z: at
    // 50000, R-45000 and Z-60000 give 5000 and -10000.
    if (incremental) {
        if (Has('X'))
            r.xIncrement = ToInternal(Value('X'));
        if (Has('Y'))
            r.yIncrement = ToInternal(Value('Y'));
        r.zBottom = saturate(static_cast<std::int64_t>(cur[kAxisZ]) + z);
        if (Has('R'))
            r.rLevel = saturate(static_cast<std::int64_t>(cur[kAxisZ]) + ToInternal(Value('R')));
    } else {
        Axis6 p = cur;
        if (Has('X'))
            p[kAxisX] = ToInternal(Value('X'));
        if (Has('Y'))
            p[kAxisY] = ToInternal(Value('Y'));
        // Takes the head to the hole first; the cycle reads its position when it runs. The
        // increments are then 0, so repeats drill in place.
        if (!queue_.PushRapid(p))
            return false;
        r.xIncrement = 0;
        r.yIncrement = 0;
        r.zBottom = z;
        if (Has('R'))
            r.rLevel = ToInternal(Value('R'));
    }
    Consume('X');
    Consume('Y');
    Consume('R');
    if ((r.type == 82 || r.type == 89) && Has('P'))
        r.dwellMs = std::clamp<std::int32_t>(Value('P'), 0, 3600000);
    if (r.type == 83) {
        if (Has('Q')) {
            // Q left out keeps the last depth. If that is still 0, the cycle object itself fails
            // when it runs.
            if (Value('Q') < 1) {
                Refuse(kErrValue, "the peck depth Q of G83 must be above 0");
                return false;
            }
            r.peckDepth = Value('Q');
        }
        r.peckClearance = CFixedCycleObj::kPeckClearance;
    }
    // The count does not carry over: without K it is 1. K0 queues a cycle that drills no hole.
    if (Has('K')) {
        const std::int32_t k = Value('K');
        if (k < 0 || k > 9999) {
            Refuse(kErrValue, "the repeat count K lies outside 0 to 9999");
            return false;
        }
        r.repeatCount = static_cast<std::uint16_t>(k);
    } else {
        r.repeatCount = 1;
    }
    r.returnToInitial = modal_[10] == 98 ? 1 : 0;
    r.feed = CuttingFeed();
    return queue_.PushCycle(r);
}

} // namespace predict
