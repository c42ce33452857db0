// QCL-1 interpreter: dispatcher, parameter readers, parenthesised commands and the commands.
#include "predict/interp/CQCL1Plus.h"

#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/CPredictToolStocker.h"
#include "predict/CStream.h"
#include "predict/MulDiv.h"
#include "predict/RepeatedMotion.h"
#include "predict/ReportOutput.h"
#include "predict/interp/InterpSupport.h"
#include "predict/SimClock.h"
#include "predict/interp/TextFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace predict {

namespace {

using interp_detail::saturate;
using interp_detail::StreamReport;

// Packs two characters into one table key, so 'P','A' gives 80 * 256 + 65 = 20545. The casts keep
// characters above 127 from turning negative. DispatchQCL1 builds its search key with the same
// formula, so the two must change together.
constexpr int key2(char a, char b)
{
    return static_cast<unsigned char>(a) * 256 + static_cast<unsigned char>(b);
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isWhite(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
int upper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. A plain cast would truncate
// toward zero and pull arc points on both sides inward.
std::int32_t roundAway(double v)
{
    return saturate(static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5));
}

} // namespace

// Commands that follow a '!' prefix. The search in DispatchQCL1 stops at the null handler, so that
// entry must stay last in this table and in the two below.
const CQCL1Plus::CommandEntry CQCL1Plus::kBangTable[] = {
    {key2('Z', 'Z'), &CQCL1Plus::Cmd3DMoves},      {key2('V', 'Z'), &CQCL1Plus::CmdSetZSpeed},
    {key2('D', 'W'), &CQCL1Plus::CmdSetDwell},     {key2('M', 'C'), &CQCL1Plus::CmdSpindleOnMove},
    {key2('P', 'Z'), &CQCL1Plus::CmdSetZ1Z2},      {key2('Z', 'M'), &CQCL1Plus::CmdZMove},
    {key2('Z', 'O'), &CQCL1Plus::CmdZOrigin},      {key2('I', 'O'), &CQCL1Plus::CmdXYOrigin},
    {key2('R', 'C'), &CQCL1Plus::CmdSpindleSpeed}, {key2('N', 'R'), &CQCL1Plus::CmdNoOperation},
    {key2('Z', 'E'), &CQCL1Plus::CmdSixAxisMoves}, {key2('O', 'A'), &CQCL1Plus::CmdReportPosition},
    {key2('O', 'H'), &CQCL1Plus::CmdReportRange},  {0, nullptr},
};

// Commands of two letters, reached either with no prefix or with '^'.
const CQCL1Plus::CommandEntry CQCL1Plus::kTwoLetterTable[] = {
    {key2('P', 'A'), &CQCL1Plus::CmdPlotAbsolute}, {key2('P', 'D'), &CQCL1Plus::CmdPenDown},
    {key2('P', 'R'), &CQCL1Plus::CmdPlotRelative}, {key2('P', 'U'), &CQCL1Plus::CmdPenUp},
    {key2('I', 'N'), &CQCL1Plus::CmdInitialize},   {key2('D', 'F'), &CQCL1Plus::CmdDefault},
    {key2('V', 'S'), &CQCL1Plus::CmdSetXYSpeed},   {key2('C', 'I'), &CQCL1Plus::CmdCircle},
    {key2('A', 'A'), &CQCL1Plus::CmdArcAbsolute},  {key2('A', 'R'), &CQCL1Plus::CmdArcRelative},
    {key2('S', 'P'), &CQCL1Plus::CmdSelectTool},   {0, nullptr},
};

// Commands of one letter, chosen when the next character is not a letter. Their keys are the plain
// character, not a key2 pair.
const CQCL1Plus::CommandEntry CQCL1Plus::kSingleLetterTable[] = {
    {'Z', &CQCL1Plus::Cmd3DMoves},       {'D', &CQCL1Plus::CmdPenDownAbsolute}, {'R', &CQCL1Plus::CmdPenUpRelative},
    {'M', &CQCL1Plus::CmdPenUpAbsolute}, {'I', &CQCL1Plus::CmdPenDownRelative}, {'F', &CQCL1Plus::CmdSetXYSpeed},
    {'V', &CQCL1Plus::CmdSetZSpeed},     {'@', &CQCL1Plus::CmdSetZ1Z2},         {'H', &CQCL1Plus::CmdHome},
    {'W', &CQCL1Plus::CmdSetDwell},      {'J', &CQCL1Plus::CmdSelectTool},      {0, nullptr},
};

CQCL1Plus::CQCL1Plus(CMovingHead& head) : head_(&head)
{
    jobStart_ = SimClockMs / 1000;
}

CPredictTool& CQCL1Plus::tool() const
{
    return head_->tool();
}
CSpindleDriver& CQCL1Plus::spindle() const
{
    return head_->tool().GetSpindle();
}

// Code 0 clears the error and codes above 16 are stored unconditionally. Codes 1 to 16 count only
// when their bit is set in errorMask_: code 3 tests bit 2, the value 4. A masked code leaves the
// current error as it was, so callers must return by themselves and not rely on errorCode_ to stop
// them.
void CQCL1Plus::SetError(int code)
{
    if (code == 0 || (code >= 1 && code <= 16 && (errorMask_ & (1u << (code - 1))) != 0) || code > 16)
        errorCode_ = code;
}

const char* CQCL1Plus::ErrorMeaning(int code)
{
    switch (code) {
    case kErrUnknownCommand:
        return "no such command";
    case kErrParameterCount:
        return "it has the wrong number of parameters";
    case kErrOutOfRange:
        return "a parameter lies outside its range";
    // Codes 8 to 10 are the ones CNCCode declares. They are literals here because this base class
    // does not include the derived header.
    case 8:
        return "a number stands where an address letter is expected";
    case 9:
        return "the address has no number";
    case 10:
        return "a value that is not allowed or out of range";
    default:
        return "the machine does not take it";
    }
}

bool CQCL1Plus::IsMachineBusy()
{
    return tool().IsBusy();
}

// Resets what belongs to one job. The value -1 in the time fields means that the file has not
// given them yet. Origins, speeds and pen state are left alone.
bool CQCL1Plus::BeginJob()
{
    ended_ = false;
    jobName_[0] = '\0';
    fileTotal_[0] = fileTotal_[1] = -1;
    progressTime_[0] = progressTime_[1] = -1;
    previousProgressTime_[0] = previousProgressTime_[1] = -1;
    commandOffset_ = 0;
    jobStart_ = SimClockMs / 1000;
    return true;
}

bool CQCL1Plus::EndJob()
{
    ended_ = true;
    jobSeconds_ = SimClockMs / 1000 - jobStart_;
    return true;
}

bool CQCL1Plus::ClearOrigins()
{
    homeOrigin_ = Axis6{};
    origin_ = Axis6{};
    return true;
}

// ClearOrigins is virtual, so a derived interpreter resets its own offsets here too. A failure
// there is reported to the caller, but the spindle is still enabled and the command state still
// reset.
bool CQCL1Plus::Initialize()
{
    const bool ok = ClearOrigins();
    spindle().state |= CSpindleDriver::kEnabled;
    ReinitializeCommandState();
    return ok;
}

// Restores the command defaults: absolute coordinates, no speeds, no dwell, Z1 at 0 and Z2 at the
// top of the range. Level 1 also clears the error, stops the spindle and raises the pen; another
// level changes no position and keeps any error.
void CQCL1Plus::ResetCommandState(int level)
{
    relative_ = 0;
    xySpeed_ = -1;
    zSpeed_ = -1;
    plungeDwellMs_ = 0;
    z1_ = 0;
    z2_ = kTopOfRange;
    if (level == 1) {
        ClearError();
        spindleOnMove_ = 0;
        EnsureSpindle(false);
        // The pen is raised from where the head stands, so the commanded position is brought up to
        // date before it is read. The defaults are already in force: Z2 is the top of the range,
        // and MovePen cuts that down to the machine's upper limit.
        head_->SyncCommandedPosition();
        const Axis6 cur = CurrentPosition();
        MovePen(cur[kAxisX], cur[kAxisY], z2_ < cur[kAxisZ] ? zSpeed_ : -1, /*down=*/false);
        penDown_ = 0;
    }
    spindleOnMove_ = 1;
}

// ---------------------------------------------------------------------------------------------
// Dispatching and reading

bool CQCL1Plus::DispatchCommand(CStream& stream)
{
    return DispatchQCL1(stream);
}

// Reads and runs one command, or skips one separator, per call. The result tells whether the error
// state is clear, so an error left by an earlier command keeps this returning false until
// something clears it.
bool CQCL1Plus::DispatchQCL1(CStream& s)
{
    // Taken before the first character is read, so that it marks the start of the command and not
    // its parameters.
    commandOffset_ = static_cast<std::int32_t>(s.GetConsumed() - s.baseOffset());
    refusal_ = Refusal{s.GetReadOffset() - s.baseOffset()};
    int c = s.GetChar();
    // The test also catches the negative value that GetChar gives at the end of the data.
    if (c <= 32 || c == ';' || c == ')')
        return errorCode_ == 0;
    if (c == '(') {
        DoParenthesised(s);
        return errorCode_ == 0;
    }
    static const char kNumberFirst[] = "a number stands where a command letter is expected";
    if (isDigit(c)) {
        Refuse(kErrUnknownCommand, kNumberFirst);
        return false;
    }
    int prefix = 0;
    // '!' selects the bang table. '^' forces the two-letter table even when the second character
    // is not a letter.
    if (c == '!' || c == '^') {
        prefix = c;
        do
            c = s.GetChar();
        while (isWhite(c));
        if (c < 0)
            return errorCode_ == 0;
        if (isDigit(c)) {
            Refuse(kErrUnknownCommand, kNumberFirst);
            return false;
        }
    }
    const int first = upper(c);
    int second;
    // Blanks may stand between the two letters, but a line end may not. With H, a line feed and
    // then PA, the line feed becomes the second character and H runs alone; skipping it would pair
    // H with P.
    do
        second = s.GetChar();
    while (isWhite(second) && second != '\r' && second != '\n');
    if (second < 0)
        return errorCode_ == 0;
    second = upper(second);
    const CommandEntry* table;
    // The second character decides the form. In PA100 the A is a letter, so the pair is looked up;
    // in Z100 the 1 is not, so it is put back as the start of the parameters and Z is looked up
    // alone.
    int key = first * 256 + second;
    if (prefix == '!') {
        table = kBangTable;
    } else if (prefix == '^' || isLetter(second)) {
        table = kTwoLetterTable;
    } else {
        s.Unget(second);
        table = kSingleLetterTable;
        key = first;
    }
    // A two-letter command runs only when at least one more character follows, so PU; runs and PU
    // at the very end of the data does not. The one-letter form has already shown this by reading
    // its second character.
    if (table != kSingleLetterTable) {
        const int next = s.GetChar();
        if (next < 0)
            return errorCode_ == 0;
        s.Unget(next);
    }
    for (const CommandEntry* e = table; e->handler != nullptr; ++e) {
        if (e->key == key) {
            (this->*(e->handler))(s);
            return errorCode_ == 0;
        }
    }
    // A derived class gets the chance to take the command first. The first argument tells it which
    // form was read: '!', 2 for two letters or 1 for one.
    if (!HandleUnknownCommand(table == kBangTable ? '!' : (table == kTwoLetterTable ? 2 : 1), key, s))
        SetError(kErrUnknownCommand);
    return errorCode_ == 0;
}

void CQCL1Plus::SkipWhiteSpace(CStream& s)
{
    int c;
    do
        c = s.GetChar();
    while (isWhite(c));
    if (c >= 0)
        s.Unget(c);
}

// Reads one word of a parenthesised command. The word ends at a blank, after '=' or before ')',
// which stays in the stream because DoParenthesised looks for it. A word longer than the buffer is
// cut but still read to its end.
int CQCL1Plus::ReadWord(CStream& s, char* word, int size)
{
    int n = 0;
    for (;;) {
        int c = s.GetChar();
        if (c < 0)
            break;
        if (c == ')') {
            s.Unget(c);
            break;
        }
        // Blanks before '=' are folded away, so "JOBNAME =" comes out as "JOBNAME=" and matches
        // the comparison in OnSetCommand.
        if (c == ' ') {
            do
                c = s.GetChar();
            while (c == ' ');
            if (c == '=') {
                if (n < size - 1)
                    word[n++] = '=';
            } else if (c >= 0) {
                s.Unget(c);
            }
            break;
        }
        if (c < 32)
            continue;
        if (n < size - 1)
            word[n++] = static_cast<char>(c);
        if (c == '=')
            break;
    }
    word[n] = '\0';
    return n;
}

// Called with the opening parenthesis already read. Text that starts exactly with the prefix is a
// command; anything else is a comment and is skipped to its matching parenthesis.
void CQCL1Plus::DoParenthesised(CStream& s)
{
    static const char kPrefix[] = "@QCL ";
    int depth = 1;
    int matched = 0;
    bool matching = true;
    for (;;) {
        const int c = s.GetChar();
        if (c < 0)
            return;
        // The prefix counts only directly after the parenthesis, and one mismatch ends the
        // matching for good. The mismatching character still goes through the nesting test below.
        // In (A(B)C) the depth runs 1, 2, 1, 0.
        if (matching && c == kPrefix[matched]) {
            if (++matched == 5)
                break;
            continue;
        }
        matching = false;
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return;
    }
    int c;
    do
        c = s.GetChar();
    while (c == ' ');
    if (c < 0)
        return;
    s.Unget(c);
    char word[64];
    ReadWord(s, word, sizeof word);
    if (std::strcmp(word, "ENTER") == 0)
        OnEnterCommand(s);
    else if (std::strcmp(word, "END") == 0)
        OnEndCommand(s);
    else if (std::strcmp(word, "SET") == 0)
        OnSetCommand(s);
    // Drops whatever the handler left unread, so an unknown word or surplus parameters do not leak
    // into the next command.
    do
        c = s.GetChar();
    while (c >= 0 && c != ')');
    if (ended_)
        SkipWhiteSpace(s);
}

bool CQCL1Plus::OnEndCommand(CStream&)
{
    ended_ = true;
    return true;
}

bool CQCL1Plus::OnSetCommand(CStream& s)
{
    int c;
    do
        c = s.GetChar();
    while (c == ' ');
    if (c < 0)
        return true;
    s.Unget(c);
    char word[64];
    ReadWord(s, word, sizeof word);
    // Up to 255 characters of the name are kept and the rest are read and dropped. Characters
    // outside printable ASCII become '?'. The closing parenthesis goes back for DoParenthesised.
    if (std::strcmp(word, "JOBNAME=") == 0) {
        do
            c = s.GetChar();
        while (c == ' ');
        int n = 0;
        while (c >= 0 && c != ')') {
            if (n < 255)
                jobName_[n++] = (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
            c = s.GetChar();
        }
        if (c >= 0)
            s.Unget(c);
        jobName_[n] = '\0';
    } else if (std::strcmp(word, "TOTALTIME=") == 0) {
        // Totals are read in full: the header holds ten digits, more than 32 bits.
        std::int64_t v[2];
        if (ReadIntegers(s, 2, false, v, 999'999'999'999'999) == 2) {
            fileTotal_[0] = v[0];
            fileTotal_[1] = v[1];
            progressTime_[0] = progressTime_[1] = -1;
            previousProgressTime_[0] = previousProgressTime_[1] = -1;
        }
    } else if (std::strcmp(word, "PROGRESSTIME=") == 0) {
        std::int32_t v[2];
        if (ReadIntegers(s, 2, false, v) == 2) {
            // The last pair moves to the previous one before it is overwritten. After the first
            // report the previous pair is therefore still -1.
            previousProgressTime_[0] = progressTime_[0];
            previousProgressTime_[1] = progressTime_[1];
            progressTime_[0] = v[0];
            progressTime_[1] = v[1];
        }
    }
    return true;
}

// Clears the top bit and drops control characters other than tab and escape. Line ends therefore
// do not separate numbers: 12, a line feed and 34 read as 1234.
int CQCL1Plus::ReadParamChar(CStream& s)
{
    for (;;) {
        int c = s.GetChar();
        if (c < 0)
            return -1;
        c &= 0x7F;
        if (c < 32 && c != 27 && c != 9)
            continue;
        return c;
    }
}

// Skips blanks, commas and tabs, takes an optional sign and returns the first digit or point. It
// returns kNoNumber with the odd character put back, or -1 at the end of the data.
int CQCL1Plus::readNumberStart(CStream& s, bool& negative)
{
    int c;
    do
        c = ReadParamChar(s);
    while (c == ' ' || c == ',' || c == '\t');
    if (c < 0)
        return -1;
    negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = ReadParamChar(s);
        if (c < 0)
            return -1;
    }
    if (!isDigit(c) && c != '.') {
        s.Unget(c);
        return kNoNumber;
    }
    return c;
}

// Returns how many numbers were read, fewer than n when something else follows, or -1 when the
// data ends. The end counts even directly after the last digit: for n = 2, "100,200;" gives 2 but
// "100,200" with nothing behind it gives -1, although both values are stored. With `scaled` the
// values are in tenths.
int CQCL1Plus::ReadIntegers(CStream& s, int n, bool scaled, std::int64_t* out, std::int64_t largest)
{
    int count = 0;
    while (count < n) {
        bool negative = false;
        int c = readNumberStart(s, negative);
        if (c == kNoNumber)
            return count;
        if (c < 0)
            return -1;
        std::int64_t v = 0;
        bool overflow = false;
        while (isDigit(c)) {
            // Past the limit the digits are still consumed but no longer added, so the value stays
            // at `largest` and v * 10 cannot overflow, provided `largest` is well below the 64-bit
            // maximum.
            if (!overflow) {
                v = v * 10 + (c - '0');
                if (v > largest)
                    overflow = true;
            }
            c = ReadParamChar(s);
        }
        if (overflow)
            v = largest;
        // One fraction digit is kept and the others are dropped without rounding: 12.37 becomes
        // 120 + 3 = 123. The sign is applied afterwards, so -0.5 correctly gives -5.
        if (scaled) {
            v = std::min<std::int64_t>(v * 10, largest);
            if (c == '.') {
                c = ReadParamChar(s);
                if (isDigit(c)) {
                    v = std::min<std::int64_t>(v + (c - '0'), largest);
                    c = ReadParamChar(s);
                    while (isDigit(c))
                        c = ReadParamChar(s);
                }
            }
        } else if (c == '.') {
            do
                c = ReadParamChar(s);
            while (isDigit(c));
        }
        out[count++] = negative ? -v : v;
        if (c < 0)
            return -1;
        s.Unget(c);
    }
    return count;
}

// Reads at most 8 numbers, the size of the local buffer. When the count is 0 or -1 nothing is
// copied and the caller's initial values survive. The limit passed on makes the narrowing exact.
int CQCL1Plus::ReadIntegers(CStream& s, int n, bool scaled, std::int32_t* out)
{
    std::int64_t wide[8];
    const int count = ReadIntegers(s, std::min(n, 8), scaled, wide, std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::int32_t>(wide[i]);
    return count;
}

// Returns 1 with a value, 0 when no number stands there, or -1 when the data ends. Digits collect
// in an integer mantissa with a decimal exponent: 12.5 becomes 125 and -1.
int CQCL1Plus::ReadReal(CStream& s, float& out)
{
    bool negative = false;
    int c = readNumberStart(s, negative);
    if (c == kNoNumber)
        return 0;
    if (c < 0)
        return -1;
    std::int64_t mantissa = 0;
    int exponent = 0;
    while (isDigit(c)) {
        // At this bound one more digit gives at most 2147483639, so the mantissa stays within 32
        // bits. Further whole digits only raise the exponent; further fraction digits are dropped.
        if (mantissa <= 214748363)
            mantissa = mantissa * 10 + (c - '0');
        else
            ++exponent;
        c = ReadParamChar(s);
    }
    if (c == '.') {
        c = ReadParamChar(s);
        while (isDigit(c)) {
            if (mantissa <= 214748363) {
                mantissa = mantissa * 10 + (c - '0');
                --exponent;
            }
            c = ReadParamChar(s);
        }
    }
    if (c == 'E' || c == 'e') {
        const int e = c;
        int d = ReadParamChar(s);
        bool expNegative = false;
        if (d == '-' || d == '+') {
            expNegative = d == '-';
            d = ReadParamChar(s);
        }
        if (isDigit(d)) {
            int x = 0;
            while (isDigit(d)) {
                // Stops the exponent growing at four digits, so a long run of digits cannot
                // overflow the int.
                if (x < 1000)
                    x = x * 10 + (d - '0');
                d = ReadParamChar(s);
            }
            exponent += expNegative ? -x : x;
            c = d;
        } else {
            // Not an exponent after all: leave the letter for the next command.
            if (d >= 0)
                s.Unget(d);
            c = e;
        }
    }
    // Zero stays zero whatever its exponent: 0 times an overflowed power would be NaN.
    const double value = mantissa == 0 ? 0.0 : static_cast<double>(mantissa) * std::pow(10.0, exponent);
    out = static_cast<float>(negative ? -value : value);
    if (c < 0)
        return -1;
    s.Unget(c);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Shared operations of the commands

Axis6 CQCL1Plus::CurrentPosition() const
{
    return head_->position() - origin_;
}

// Checks a point against the command's number range, not the machine's travel. The return value is
// false even when errorMask_ suppresses the error.
bool CQCL1Plus::RangeCheck(const Axis6& p)
{
    for (int i = 0; i < 3; ++i) {
        if (p[i] < kBottomOfRange || p[i] > kTopOfRange) {
            SetError(kErrOutOfRange);
            return false;
        }
    }
    for (int i = 3; i < 6; ++i) {
        if (p[i] < -kRotaryRange || p[i] > kRotaryRange) {
            SetError(kErrOutOfRange);
            return false;
        }
    }
    return true;
}

// Switches the spindle if its state differs from the wanted one. When spindleOnMove_ is 0 the
// result is always off, even for `wanted` true, which is why the move methods test that flag
// before asking for the spindle. Motion under way is finished first.
bool CQCL1Plus::EnsureSpindle(bool wanted)
{
    const bool on = wanted && spindleOnMove_ != 0;
    if (spindle().isOn() == on)
        return true;
    if (!head_->WaitUntilIdle())
        return false;
    return tool().TurnSpindle(on);
}

// Moves to X and Y while the pen state alone sets the height: Z1 with a feed move when down, Z2
// with a rapid when up. The rotary axes keep the head's values. Sums are made in 64 bits and
// saturated.
bool CQCL1Plus::MovePen(std::int32_t x, std::int32_t y, std::int32_t speed, bool down)
{
    Axis6 t = head_->position();
    t[kAxisX] = saturate(static_cast<std::int64_t>(x) + origin_[kAxisX]);
    t[kAxisY] = saturate(static_cast<std::int64_t>(y) + origin_[kAxisY]);
    if (down) {
        t[kAxisZ] = saturate(static_cast<std::int64_t>(origin_[kAxisZ]) + z1_);
        return head_->MoveFeed(t, speed);
    }
    // Z2 may lie far above the travel, as its default does, so the height is capped at the upper
    // limit. With the origin at -500 and the limit at 0, the room is 500: the default Z2 ends at
    // 0, and a Z2 of 200 at -300.
    const std::int64_t room = static_cast<std::int64_t>(head_->GetUpperLimit()[kAxisZ]) - origin_[kAxisZ];
    t[kAxisZ] = saturate(origin_[kAxisZ] + std::min<std::int64_t>(z2_, room));
    return head_->MoveRapid(t, speed);
}

bool CQCL1Plus::PlungeDwell()
{
    if (plungeDwellMs_ == 0)
        return true;
    return tool().Dwell(plungeDwellMs_);
}

// Straight feed move of all six axes to a point given from the origin, followed by the plunge
// dwell. It ignores the pen state and does no range check, so callers check first where they need
// to.
bool CQCL1Plus::MoveTo6(const Axis6& p, std::int32_t speed)
{
    if (spindleOnMove_ != 0 && !EnsureSpindle(true))
        return false;
    if (!head_->MoveFeed(p + origin_, speed))
        return false;
    return PlungeDwell();
}

bool CQCL1Plus::PenDownStart()
{
    if (spindleOnMove_ != 0 && !EnsureSpindle(true))
        return false;
    // The speed setting applies when the pen goes down into place. If it is already below Z1 the
    // move goes upward and no speed (-1) is passed. PenUpStart mirrors this for Z2. In both, the
    // pen flag changes only after the move succeeds.
    const Axis6 cur = CurrentPosition();
    if (!MovePen(cur[kAxisX], cur[kAxisY], cur[kAxisZ] < z1_ ? -1 : zSpeed_, /*down=*/true))
        return false;
    penDown_ = 1;
    return PlungeDwell();
}

bool CQCL1Plus::PenUpStart()
{
    if (spindleOnMove_ != 0 && !EnsureSpindle(true))
        return false;
    const Axis6 cur = CurrentPosition();
    if (!MovePen(cur[kAxisX], cur[kAxisY], z2_ < cur[kAxisZ] ? zSpeed_ : -1, /*down=*/false))
        return false;
    penDown_ = 0;
    return true;
}

// Runs coordinate pairs until something other than a number follows. The pen state is read once,
// since nothing in the loop changes it; a raised pen travels without a set speed. An incomplete
// pair is an error, but the pairs before it have already been moved.
void CQCL1Plus::MoveLoop(CStream& s, bool relative)
{
    const std::int32_t speed = penDown_ != 0 ? xySpeed_ : -1;
    const Axis6 cur = CurrentPosition();
    std::int64_t x = cur[kAxisX];
    std::int64_t y = cur[kAxisY];
    for (;;) {
        std::int32_t v[2];
        const int n = ReadIntegers(s, 2, true, v);
        if (n == 0)
            return;
        if (n != 2) {
            SetError(kErrParameterCount);
            return;
        }
        // The target is carried along in x and y instead of being read back, so relative pairs add
        // up from target to target: 10,0 followed by 5,5 ends at 15,5 from the start.
        if (relative) {
            x = saturate(x + v[0]);
            y = saturate(y + v[1]);
        } else {
            x = v[0];
            y = v[1];
        }
        Axis6 check;
        check[kAxisX] = static_cast<std::int32_t>(x);
        check[kAxisY] = static_cast<std::int32_t>(y);
        if (!RangeCheck(check))
            return;
        if (spindleOnMove_ != 0 && !EnsureSpindle(true))
            return;
        if (!MovePen(check[kAxisX], check[kAxisY], speed, penDown_ != 0))
            return;
        if (penDown_ != 0 && !PlungeDwell())
            return;
    }
}

// Replaces the arc from the current position around cx, cy with straight chords. A positive sweep
// turns from X toward Y. The last point is computed from the full sweep on its own, so rounding in
// the chords does not move the end.
bool CQCL1Plus::ApproximateArc(float sweepDeg, float chordDeg, bool down, std::int32_t cx, std::int32_t cy)
{
    if (spindleOnMove_ != 0 && !EnsureSpindle(true))
        return false;
    const Axis6 cur = CurrentPosition();
    const double dx = static_cast<double>(cur[kAxisX]) - cx;
    const double dy = static_cast<double>(cur[kAxisY]) - cy;
    const double r = std::hypot(dx, dy);
    const double kRad = 3.14159265358979323846 / 180.0;
    const Axis6& n = head_->machineNumerators;
    const Axis6& m = head_->machineDenominators;
    // Smallest useful angle per chord. A chord of angle a bulges by about r * a * a / 8, so this
    // bound keeps the bulge near a quarter of the numerator to denominator ratio. With a ratio of
    // 1 and r = 200 it is sqrt(0.01) = 0.1 rad, which overrides a requested 1 degree.
    const double minStep = std::sqrt(2.0 * (static_cast<double>(n[kAxisX]) + n[kAxisY]) /
                                     ((static_cast<double>(m[kAxisX]) + m[kAxisY]) * r));
    const double step = std::max(std::fabs(static_cast<double>(chordDeg)) * kRad, minStep);
    const double sweepRad = static_cast<double>(sweepDeg) * kRad;
    const double ex = cx + (dx * std::cos(sweepRad) - dy * std::sin(sweepRad));
    const double ey = cy + (dy * std::cos(sweepRad) + dx * std::sin(sweepRad));
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    // The points of `parts` equal chords over `sweep`, from the start point itself on.
    auto chords = [&](double sweep, std::int64_t parts) {
        // The point at the full sweep is not produced here. The next turn starts on it, or the
        // closing move below goes to it.
        for (std::int64_t i = 0; i < parts; ++i) {
            const float a = static_cast<float>(sweep) * static_cast<float>(i) / static_cast<float>(parts);
            Axis6 p;
            p[kAxisX] = roundAway(cx + static_cast<double>(fdx * std::cos(a) - fdy * std::sin(a)));
            p[kAxisY] = roundAway(cy + static_cast<double>(fdy * std::cos(a) + fdx * std::sin(a)));
            if (!RangeCheck(p))
                return false;
            if (!MovePen(p[kAxisX], p[kAxisY], xySpeed_, down))
                return false;
        }
        return true;
    };
    // Whole chords that fit in the sweep, without its sign: a full turn at 0.1 rad gives 62. The
    // cap and the test for finite values keep the cast to an integer defined for extreme sweeps.
    auto partsOf = [&](double sweep) {
        const double parts = std::trunc(sweep / step);
        return std::isfinite(parts) ? static_cast<std::int64_t>(std::min(std::fabs(parts), 1e9)) : 0;
    };
    // An arc of two or more whole turns goes round them first, every turn the same chords of a
    // full circle, and then over what is left. Turns that repeat are replayed on the clock
    // rather than moved through, so a sweep of any size costs the work of a few turns.
    double rest = sweepRad;
    const double fullTurn = 2.0 * 3.14159265358979323846;
    const double turns = std::floor(std::fabs(sweepRad) / fullTurn);
    if (std::isfinite(turns) && turns >= 2.0) {
        const double turn = sweepRad < 0.0 ? -fullTurn : fullTurn;
        const std::int64_t perTurn = partsOf(turn);
        if (perTurn > 1) {
            constexpr std::int64_t kChordsBeforeReplay = 200'000;
            const auto count = static_cast<std::uint64_t>(std::min(turns, 1e18));
            // Turns that may really be run before replay: 200000 chords' worth, but at least 3.
            // With 62 chords per turn that is 3225 turns.
            const auto mostRun = static_cast<std::uint64_t>(std::max<std::int64_t>(3, kChordsBeforeReplay / perTurn));
            if (!RunRepeatedMotion(count, mostRun, [&] { return chords(turn, perTurn); }))
                return false;
        }
        // fmod keeps the sign, so 900 degrees leaves 180 after two turns and -900 leaves -180.
        rest = std::fmod(sweepRad, fullTurn);
    }
    // With fewer than two chords the arc is just the straight closing move.
    const std::int64_t k = partsOf(rest);
    if (k > 1 && !chords(rest, k))
        return false;
    Axis6 e;
    e[kAxisX] = roundAway(ex);
    e[kAxisY] = roundAway(ey);
    if (!RangeCheck(e))
        return false;
    if (!MovePen(e[kAxisX], e[kAxisY], xySpeed_, down))
        return false;
    if (down)
        return PlungeDwell();
    return true;
}

void CQCL1Plus::SendReport(CStream& s, const char* format, ...)
{
    char text[256];
    std::va_list args;
    va_start(args, format);
    const int n = TextFormatter::FormatV(text, sizeof text, format, args);
    va_end(args);
    s.Send(text, static_cast<std::size_t>(n));
}

// Reports the home origin, not the one set by the program, and stops at the first line that fails.
// WriteSettings comes last so that the settings follow the position block.
bool CQCL1Plus::WriteStatus(CStream& s)
{
    StreamReport out(s);
    const Axis6& h = homeOrigin_;
    if (!WriteLine(out, "POSITION") || !WriteIndentedLine(out, "QCL-1") ||
        !WriteIndentedLine(out, "  ORIGIN: %ld,%ld,%ld,%ld,%ld,%ld", h[0], h[1], h[2], h[3], h[4], h[5]))
        return false;
    return WriteSettings(s);
}

// ---------------------------------------------------------------------------------------------
// Commands

void CQCL1Plus::CmdPlotAbsolute(CStream& s)
{
    relative_ = 0;
    MoveLoop(s, false);
}

void CQCL1Plus::CmdPlotRelative(CStream& s)
{
    relative_ = 1;
    MoveLoop(s, true);
}

void CQCL1Plus::CmdPenDown(CStream& s)
{
    if (PenDownStart())
        MoveLoop(s, relative_ != 0);
}

void CQCL1Plus::CmdPenUp(CStream& s)
{
    if (PenUpStart())
        MoveLoop(s, relative_ != 0);
}

void CQCL1Plus::CmdPenDownAbsolute(CStream& s)
{
    if (PenDownStart())
        MoveLoop(s, false);
}

void CQCL1Plus::CmdPenUpAbsolute(CStream& s)
{
    if (PenUpStart())
        MoveLoop(s, false);
}

void CQCL1Plus::CmdPenUpRelative(CStream& s)
{
    if (PenUpStart())
        MoveLoop(s, true);
}

void CQCL1Plus::CmdPenDownRelative(CStream& s)
{
    if (PenDownStart())
        MoveLoop(s, true);
}

// Takes triples of X, Y and Z in tenths. The running target starts at the current position, so the
// rotary axes stay where they are and relative triples accumulate.
void CQCL1Plus::Cmd3DMoves(CStream& s)
{
    Axis6 run = CurrentPosition();
    for (;;) {
        std::int32_t v[3];
        const int n = ReadIntegers(s, 3, true, v);
        if (n == 0)
            return;
        if (n != 3) {
            SetError(kErrParameterCount);
            return;
        }
        for (int i = 0; i < 3; ++i)
            run[i] = relative_ != 0 ? saturate(static_cast<std::int64_t>(run[i]) + v[i]) : v[i];
        if (!RangeCheck(run))
            return;
        if (!MoveTo6(run, zSpeed_))
            return;
    }
}

void CQCL1Plus::CmdZMove(CStream& s)
{
    std::int32_t v = 0;
    if (ReadIntegers(s, 1, true, &v) != 1) {
        SetError(kErrParameterCount);
        return;
    }
    // An absolute value counts from the machine's upper Z limit, not from the origin. With the
    // limit at 0, the origin at -500 and a value of -100, the target is 400 from the origin, which
    // is -100 on the machine.
    Axis6 run = CurrentPosition();
    if (relative_ != 0)
        run[kAxisZ] = saturate(static_cast<std::int64_t>(run[kAxisZ]) + v);
    else
        run[kAxisZ] = saturate(static_cast<std::int64_t>(head_->GetUpperLimit()[kAxisZ]) - origin_[kAxisZ] + v);
    if (!RangeCheck(run))
        return;
    MoveTo6(run, zSpeed_);
}

// Collects axis words into one target; ':' runs it and goes on, ';' runs it and ends. X10Y20:Z-5;
// moves to X 100, Y 200 and then to Z -50 with X and Y kept. Words not closed by either sign
// before the data ends cause no move.
void CQCL1Plus::CmdSixAxisMoves(CStream& s)
{
    static const char kLetters[] = "XYZABC";
    Axis6 run = CurrentPosition();
    unsigned seen = 0;
    // Skips to the closing ';' so that the remaining axis words are not taken for commands.
    auto fail = [&] {
        SetError(kErrParameterCount);
        int c;
        do
            c = s.GetChar();
        while (c >= 0 && c != ';');
    };
    for (;;) {
        int c = s.GetChar();
        if (c < 0)
            return;
        if (isWhite(c))
            continue;
        c = upper(c);
        // strchr also finds the terminating zero of the string, so a zero character must be kept
        // out.
        const char* at = (c != 0) ? std::strchr(kLetters, c) : nullptr;
        if (at != nullptr) {
            const int axis = static_cast<int>(at - kLetters);
            // An axis may appear once per target; the mask is cleared after each ':'.
            if ((seen & (1u << axis)) != 0) {
                fail();
                return;
            }
            seen |= 1u << axis;
            std::int32_t value = 0;
            if (axis < 3) {
                if (ReadIntegers(s, 1, true, &value) != 1) {
                    fail();
                    return;
                }
            } else {
                float f = 0.0f;
                if (ReadReal(s, f) != 1) {
                    fail();
                    return;
                }
                // Rotary words are kept in thousandths, so A12.5 gives 12500. The clamp keeps the
                // value within what the 64-bit cast can hold, and saturate then brings it to 32
                // bits.
                value = saturate(static_cast<std::int64_t>(std::clamp(static_cast<double>(f) * 1000.0, -4e9, 4e9)));
            }
            run[axis] = relative_ != 0 ? saturate(static_cast<std::int64_t>(run[axis]) + value) : value;
        } else if (c == ':' || c == ';') {
            if (!RangeCheck(run))
                return;
            if (!MoveTo6(run, zSpeed_))
                return;
            seen = 0;
            if (c == ';')
                return;
        } else {
            fail();
            return;
        }
    }
}

void CQCL1Plus::CmdArc(CStream& s, bool relativeCentre)
{
    std::int32_t c[2];
    const int n = ReadIntegers(s, 2, true, c);
    if (n == 0)
        return;
    if (n != 2) {
        SetError(kErrParameterCount);
        return;
    }
    float sweep = 0.0f;
    if (ReadReal(s, sweep) != 1) {
        SetError(kErrParameterCount);
        return;
    }
    // The chord angle in degrees is optional. It is set back to 1 when no complete number was
    // read.
    float chord = 1.0f;
    const int m = ReadReal(s, chord);
    if (m != 1) {
        if (m < 0 && relativeCentre)
            return;
        chord = 1.0f;
    }
    std::int32_t cx = c[0];
    std::int32_t cy = c[1];
    if (relativeCentre) {
        const Axis6 cur = CurrentPosition();
        cx = saturate(static_cast<std::int64_t>(cur[kAxisX]) + cx);
        cy = saturate(static_cast<std::int64_t>(cur[kAxisY]) + cy);
    }
    ApproximateArc(sweep, chord, penDown_ != 0, cx, cy);
}

void CQCL1Plus::CmdArcAbsolute(CStream& s)
{
    CmdArc(s, false);
}
void CQCL1Plus::CmdArcRelative(CStream& s)
{
    CmdArc(s, true);
}

// Draws a full circle around the current position: with the pen up to the rim at +r in X, down,
// round, up, and back to the centre. A negative radius starts on the other side.
void CQCL1Plus::CmdCircle(CStream& s)
{
    std::int32_t r = 0;
    const int n = ReadIntegers(s, 1, true, &r);
    if (n == 0)
        return;
    if (n != 1) {
        SetError(kErrParameterCount);
        return;
    }
    Axis6 check;
    check[kAxisX] = r;
    if (!RangeCheck(check))
        return;
    float chord = 1.0f;
    if (ReadReal(s, chord) != 1)
        chord = 1.0f;
    const Axis6 p = CurrentPosition();
    const std::int32_t rimX = saturate(static_cast<std::int64_t>(p[kAxisX]) + r);
    if (spindleOnMove_ != 0 && !EnsureSpindle(true))
        return;
    if (!MovePen(p[kAxisX], p[kAxisY], -1, false) || !MovePen(rimX, p[kAxisY], -1, false))
        return;
    // PenDownStart sets the pen flag, but the circle must not change the mode that later moves
    // use, so the flag is restored whether or not the plunge succeeded.
    const std::uint8_t saved = penDown_;
    const bool ok = PenDownStart();
    penDown_ = saved;
    if (!ok)
        return;
    if (!ApproximateArc(360.0f, chord, true, p[kAxisX], p[kAxisY]))
        return;
    if (!MovePen(rimX, p[kAxisY], -1, false))
        return;
    MovePen(p[kAxisX], p[kAxisY], -1, false);
}

namespace {
// Turns a speed per second into one per minute: 15 gives 900. The clamp bounds the result to
// 1966020, and negative input becomes 0. Without a complete number the result is -1, which cancels
// the earlier setting without an error.
std::int32_t speedFromReal(int n, float v)
{
    if (n != 1)
        return -1;
    return static_cast<std::int32_t>(std::clamp(v, 0.0f, 32767.0f) * 60.0f);
}
} // namespace

void CQCL1Plus::CmdSetXYSpeed(CStream& s)
{
    float v = 0.0f;
    const int n = ReadReal(s, v);
    xySpeed_ = speedFromReal(n, v);
}

void CQCL1Plus::CmdSetZSpeed(CStream& s)
{
    float v = 0.0f;
    const int n = ReadReal(s, v);
    zSpeed_ = speedFromReal(n, v);
}

void CQCL1Plus::CmdSetDwell(CStream& s)
{
    std::int32_t v = 0;
    const int n = ReadIntegers(s, 1, false, &v);
    plungeDwellMs_ = (n == 1 && v > 0) ? v : 0;
}

void CQCL1Plus::CmdSpindleOnMove(CStream& s)
{
    std::int32_t v = 1;
    if (ReadIntegers(s, 1, false, &v) != 1)
        v = 1;
    // Switching off stops the spindle at once. Switching on starts nothing yet; the next move does
    // that through EnsureSpindle.
    spindleOnMove_ = v != 0 ? 1 : 0;
    if (spindleOnMove_ == 0)
        EnsureSpindle(false);
}

// The first number is the depth Z1, the optional second the height Z2. No complete parameters
// restore both defaults.
void CQCL1Plus::CmdSetZ1Z2(CStream& s)
{
    std::int32_t v[2] = {0, 0};
    const int n = ReadIntegers(s, 2, true, v);
    if (n <= 0) {
        z1_ = 0;
        z2_ = kTopOfRange;
        return;
    }
    if (n == 2) {
        if (v[1] < 0) {
            SetError(kErrOutOfRange);
            return;
        }
        z2_ = v[1];
    }
    // Z1 may not lie above the origin, and the depth it reaches on the machine may not pass the
    // lower limit. Z2 needs no such test because MovePen caps it at the upper limit.
    const std::int64_t bottom = static_cast<std::int64_t>(origin_[kAxisZ]) + v[0];
    if (v[0] > 0 || bottom < head_->GetLowerLimit()[kAxisZ]) {
        SetError(kErrOutOfRange);
        return;
    }
    z1_ = v[0];
}

// Sets the Z origin in machine coordinates, or relative to the head's position in relative mode.
// Without a number it returns to the home origin. The 64-bit sum lets the limit test see values
// that would not fit in 32 bits.
void CQCL1Plus::CmdZOrigin(CStream& s)
{
    std::int32_t v = 0;
    const int n = ReadIntegers(s, 1, true, &v);
    if (n <= 0) {
        origin_[kAxisZ] = homeOrigin_[kAxisZ];
        return;
    }
    std::int64_t z = v;
    if (relative_ != 0)
        z += head_->position()[kAxisZ];
    if (z < head_->GetLowerLimit()[kAxisZ] || z > head_->GetUpperLimit()[kAxisZ]) {
        SetError(kErrOutOfRange);
        return;
    }
    origin_[kAxisZ] = static_cast<std::int32_t>(z);
}

void CQCL1Plus::CmdXYOrigin(CStream& s)
{
    std::int32_t v[2] = {0, 0};
    const int n = ReadIntegers(s, 2, true, v);
    // No numbers at all means going back to the home origin; a single one is an error, so X is
    // never changed without Y.
    if (n == 0) {
        origin_[kAxisX] = homeOrigin_[kAxisX];
        origin_[kAxisY] = homeOrigin_[kAxisY];
        return;
    }
    if (n != 2) {
        SetError(kErrParameterCount);
        return;
    }
    std::int64_t x = v[0];
    std::int64_t y = v[1];
    if (relative_ != 0) {
        x += head_->position()[kAxisX];
        y += head_->position()[kAxisY];
    }
    const Axis6 lo = head_->GetLowerLimit();
    const Axis6 hi = head_->GetUpperLimit();
    if (x < lo[kAxisX] || x > hi[kAxisX] || y < lo[kAxisY] || y > hi[kAxisY]) {
        SetError(kErrOutOfRange);
        return;
    }
    origin_[kAxisX] = static_cast<std::int32_t>(x);
    origin_[kAxisY] = static_cast<std::int32_t>(y);
}

void CQCL1Plus::CmdSpindleSpeed(CStream& s)
{
    std::int32_t n = -1;
    if (ReadIntegers(s, 1, false, &n) != 1)
        n = -1;
    if (n < 0) {
        SetError(kErrOutOfRange);
        return;
    }
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    spindle().GetRange(lo, hi);
    // Values below 100 are steps of the spindle's range: 0 gives the lowest speed and 15 the
    // highest. For a range of 3000 to 18000, step 5 gives 15000 * 5 / 15 + 3000 = 8000. From 100
    // on the number is the speed itself.
    const std::int32_t rpm = n < 100 ? MulDiv(hi - lo, n, 15) + lo : n;
    // An unchanged speed costs no wait, so repeating the command does not interrupt the motion.
    if (rpm != spindle().setSpeed) {
        if (!head_->WaitUntilIdle())
            return;
        spindle().SetSpindleSpeed(rpm);
    }
}

void CQCL1Plus::CmdSelectTool(CStream& s)
{
    std::int32_t n = 0;
    if (ReadIntegers(s, 1, false, &n) != 1)
        n = 0;
    if (n >= head_->stocker().GetPositionCount()) {
        SetError(kErrOutOfRange);
        return;
    }
    head_->SelectTool(n);
}

void CQCL1Plus::CmdNoOperation(CStream&) { }

// Uses the head's actual position, not the commanded one, and measures it from the current origin.
// Dividing by 10 undoes the tenths, so 1234 is sent as 123.4.
void CQCL1Plus::CmdReportPosition(CStream& s)
{
    const Axis6 p = head_->GetActualPosition() - origin_;
    SendReport(s, "%.1f,%.1f,%.1f\r", p[0] / 10.0, p[1] / 10.0, p[2] / 10.0);
}

// Sends the machine's own limits, lower before upper, without subtracting the origin.
void CQCL1Plus::CmdReportRange(CStream& s)
{
    const Axis6 lo = head_->GetMachineLowerLimit();
    const Axis6 hi = head_->GetMachineUpperLimit();
    SendReport(s, "%.1f,%.1f,%.1f,%.1f,%.1f,%.1f\r", lo[0] / 10.0, lo[1] / 10.0, lo[2] / 10.0, hi[0] / 10.0,
               hi[1] / 10.0, hi[2] / 10.0);
}

void CQCL1Plus::CmdInitialize(CStream&)
{
    ResetCommandState(1);
}

void CQCL1Plus::CmdDefault(CStream&)
{
    ResetCommandState(0);
}

// Clears the error, then raises Z to the upper limit before X and Y go to the origin, so the tool
// does not travel sideways at working depth.
void CQCL1Plus::CmdHome(CStream&)
{
    ClearError();
    const Axis6 cur = CurrentPosition();
    Axis6 p = cur;
    // MoveTo6 adds the origin again, so subtracting it here makes the target exactly the machine's
    // upper limit.
    p[kAxisZ] = saturate(static_cast<std::int64_t>(head_->GetUpperLimit()[kAxisZ]) - origin_[kAxisZ]);
    if (!MoveTo6(p, zSpeed_))
        return;
    p[kAxisX] = 0;
    p[kAxisY] = 0;
    if (!MoveTo6(p, zSpeed_))
        return;
    if (!head_->WaitUntilIdle())
        return;
    EnsureSpindle(false);
}

} // namespace predict
