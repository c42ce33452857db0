// The QCL-1 interpreter: reads one command at a time from the stream, reads its parameters,
// handles the parenthesised "@QCL " commands, and drives the simulated head, tool and spindle.
#pragma once

#include "predict/Axis6.h"
#include "predict/interp/ICommandProcessor.h"

#include <cstdint>

namespace predict {

class CMovingHead;
class CPredictTool;
class CSpindleDriver;

class CQCL1Plus : public ICommandProcessor {
public:
    static constexpr int kErrUnknownCommand = 1;
    static constexpr int kErrParameterCount = 2;
    static constexpr int kErrOutOfRange = 3;
    static constexpr std::int32_t kTopOfRange = 167772150;
    static constexpr std::int32_t kBottomOfRange = -167772160;
    static constexpr std::int32_t kRotaryRange = 2147400000;

    explicit CQCL1Plus(CMovingHead& head);
    virtual ~CQCL1Plus() = default;

    bool DispatchCommand(CStream& stream) override;
    bool IsMachineBusy() override;
    bool HasEnded() override { return ended_; }
    bool BeginJob() override;
    bool EndJob() override;
    bool Initialize() override;
    int GetError() override { return errorCode_; }
    void SetError(int code) override;
    void ClearError() override { SetError(0); }
    bool WriteStatus(CStream& stream) override;
    void SetExternalOffset(const Axis6&) override { }
    Axis6 GetExternalOffset() override { return Axis6{}; }
    void SetWorkOffset(int, const Axis6&) override { }
    Axis6 GetWorkOffset(int) override { return Axis6{}; }
    bool ClearOrigins() override;
    void SetIgnoreFeed(bool) override { }
    bool JumpToExternalOffset(JumpAxes, std::int32_t) override { return false; }
    bool JumpToWorkOrigin(JumpAxes, int, std::int32_t) override { return false; }
    bool JumpToFurtherOffset(JumpAxes, int, std::int32_t) override { return false; }
    bool HandleUnknownCommand(int, int, CStream&) override { return false; }
    void ReinitializeCommandState() override { ResetCommandState(1); }
    void ResetCommandState(int level) override;
    bool QueryToolOffsets(int& count, int& size) override
    {
        count = 0;
        size = 0;
        return false;
    }
    bool GetSettings(NCSettings&) override { return false; }
    bool SetSettings(const NCSettings&) override { return false; }
    bool WriteSettings(CStream&) override { return true; }
    bool OnEnterCommand(CStream&) override { return true; }
    bool OnEndCommand(CStream& stream) override;
    bool OnSetCommand(CStream& stream) override;
    std::int64_t GetFileTotalTime() override { return fileTotal_[0]; }

    // Read-only views for the run and for tests.
    const Axis6& origin() const { return origin_; }
    std::int32_t xySpeed() const { return xySpeed_; }
    std::int32_t zSpeed() const { return zSpeed_; }
    CMovingHead& head() const { return *head_; }

    /// Where the command, NC word or NC block that set the error code begins, and why it was
    /// refused; kept until the next command is dispatched.
    struct Refusal {
        std::uint64_t offset = 0;     ///< byte offset of its first character in the input file
        bool ncWord = false;          ///< an NC word (address and number) rather than a QCL-1 command
        bool wholeBlock = false;      ///< an NC block that was read whole and refused as it ran
        bool afterSemicolon = false;  ///< an NC word behind a ';' of its line
        const char* reason = nullptr; ///< null: what the error code itself says
    };
    const Refusal& refusal() const { return refusal_; }
    /// What an error code (1 to 10) says, for messages.
    static const char* ErrorMeaning(int code);

protected:
    using Handler = void (CQCL1Plus::*)(CStream&);
    struct CommandEntry {
        int key;
        Handler handler;
    };

    /// The QCL-1 dispatcher, also used by the NC interpreter while it reads QCL-1.
    bool DispatchQCL1(CStream& stream);
    /// After '(' has been read: a comment or a "@QCL " command, up to its closing ')'.
    void DoParenthesised(CStream& stream);
    /// Reads one word of a "@QCL " command (a trailing '=' joins it).
    static int ReadWord(CStream& stream, char* word, int size);
    static void SkipWhiteSpace(CStream& stream);

    static int ReadParamChar(CStream& stream);
    /// What readNumberStart() returns when no number follows.
    static constexpr int kNoNumber = -2;
    /// Skips separators and reads an optional sign into `negative`. Returns the number's first
    /// character (a digit or '.'), -1 at the end of the input, or kNoNumber after putting back a
    /// character that starts no number.
    static int readNumberStart(CStream& stream, bool& negative);
    /// Reads up to n integers (scaled: command units with one decimal, ×10); returns the count
    /// read, or -1 at the end of the input.
    static int ReadIntegers(CStream& stream, int n, bool scaled, std::int32_t* out);
    /// The same in 64 bits; values beyond `largest` read as `largest`.
    static int ReadIntegers(CStream& stream, int n, bool scaled, std::int64_t* out, std::int64_t largest);
    /// Reads one real number; 1 read, 0 none follows, -1 end of input.
    static int ReadReal(CStream& stream, float& out);

    CPredictTool& tool() const;
    CSpindleDriver& spindle() const;
    Axis6 CurrentPosition() const;
    bool RangeCheck(const Axis6& p);
    bool EnsureSpindle(bool wanted);
    bool MovePen(std::int32_t x, std::int32_t y, std::int32_t speed, bool down);
    bool MoveTo6(const Axis6& p, std::int32_t speed);
    bool PlungeDwell();
    bool PenDownStart();
    bool PenUpStart();
    void MoveLoop(CStream& stream, bool relative);
    bool ApproximateArc(float sweepDeg, float chordDeg, bool down, std::int32_t cx, std::int32_t cy);
    void SendReport(CStream& stream, const char* format, ...);

    // Command handlers.
    void Cmd3DMoves(CStream& s);
    void CmdSetZSpeed(CStream& s);
    void CmdSetDwell(CStream& s);
    void CmdSpindleOnMove(CStream& s);
    void CmdSetZ1Z2(CStream& s);
    void CmdZMove(CStream& s);
    void CmdZOrigin(CStream& s);
    void CmdXYOrigin(CStream& s);
    void CmdSpindleSpeed(CStream& s);
    void CmdNoOperation(CStream& s);
    void CmdSixAxisMoves(CStream& s);
    void CmdReportPosition(CStream& s);
    void CmdReportRange(CStream& s);
    void CmdPlotAbsolute(CStream& s);
    void CmdPenDown(CStream& s);
    void CmdPlotRelative(CStream& s);
    void CmdPenUp(CStream& s);
    void CmdInitialize(CStream& s);
    void CmdDefault(CStream& s);
    void CmdSetXYSpeed(CStream& s);
    void CmdCircle(CStream& s);
    void CmdArcAbsolute(CStream& s);
    void CmdArcRelative(CStream& s);
    void CmdSelectTool(CStream& s);
    void CmdPenDownAbsolute(CStream& s);
    void CmdPenUpRelative(CStream& s);
    void CmdPenUpAbsolute(CStream& s);
    void CmdPenDownRelative(CStream& s);
    void CmdHome(CStream& s);
    void CmdArc(CStream& s, bool relativeCentre);

    /// Records error `code` with the reason the message names.
    void Refuse(int code, const char* reason)
    {
        SetError(code);
        refusal_.reason = reason;
    }

    static const CommandEntry kBangTable[];
    static const CommandEntry kTwoLetterTable[];
    static const CommandEntry kSingleLetterTable[];

    bool ended_ = true;
    std::uint8_t penDown_ = 0;
    std::uint8_t relative_ = 0;
    std::uint32_t errorMask_ = 0xFFFFFFFFu;
    int errorCode_ = 0;
    std::uint8_t commandSets_ = 3;
    std::int32_t xySpeed_ = -1;
    std::int32_t zSpeed_ = -1;
    std::int32_t plungeDwellMs_ = 0;
    std::uint8_t spindleOnMove_ = 0;
    std::int32_t z2_ = kTopOfRange;
    std::int32_t z1_ = 0;
    char jobName_[256] = {};
    std::uint64_t jobStart_ = 0;
    std::uint64_t jobSeconds_ = 0;
    std::int64_t fileTotal_[2] = {-1, -1};
    std::int32_t commandOffset_ = 0;
    std::int32_t progressTime_[2] = {-1, -1};
    std::int32_t previousProgressTime_[2] = {-1, -1};
    Axis6 homeOrigin_;
    Axis6 origin_;
    CMovingHead* head_;
    Refusal refusal_;
};

} // namespace predict
