// What the run's worker and the machine panel see of a command interpreter.
#pragma once

#include "predict/Axis6.h"

#include <cstdint>

namespace predict {

class CStream;

/// The NC settings record: reserved, command mode (0 QCL-1, 1 NC code, 2 automatic),
/// decimal-point mode, tool diameter offset type, optional block skip (0 active), reserved.
struct NCSettings {
    std::uint8_t bytes[6] = {0, 2, 0, 0, 0, 0};
};

/// Which axes a panel positioning operation moves.
enum class JumpAxes { XY, X, Y, Z, A, B, C };

class ICommandProcessor {
public:
    /// Reads and executes one command or NC block; false when an error code is set afterwards.
    virtual bool DispatchCommand(CStream& stream) = 0;
    /// The tool still moves or the spindle still changes speed.
    virtual bool IsMachineBusy() = 0;
    virtual bool HasEnded() = 0;
    virtual bool BeginJob() = 0;
    virtual bool EndJob() = 0;
    virtual bool Initialize() = 0;
    virtual int GetError() = 0;
    virtual void SetError(int code) = 0;
    virtual void ClearError() = 0;
    virtual bool WriteStatus(CStream& stream) = 0;
    virtual void SetExternalOffset(const Axis6& offset) = 0;
    virtual Axis6 GetExternalOffset() = 0;
    virtual void SetWorkOffset(int n, const Axis6& point) = 0;
    virtual Axis6 GetWorkOffset(int n) = 0;
    virtual bool ClearOrigins() = 0;
    virtual void SetIgnoreFeed(bool ignore) = 0;
    /// Panel positioning: to the external offset, to the origin of work system n, or to the
    /// second further offset of n (zero here); false where the interpreter has no NC queue.
    virtual bool JumpToExternalOffset(JumpAxes axes, std::int32_t speed) = 0;
    virtual bool JumpToWorkOrigin(JumpAxes axes, int n, std::int32_t speed) = 0;
    virtual bool JumpToFurtherOffset(JumpAxes axes, int n, std::int32_t speed) = 0;
    virtual bool HandleUnknownCommand(int kind, int key, CStream& stream) = 0;
    virtual void ReinitializeCommandState() = 0;
    /// Level 0: the default reset (DF); level 1: the initialising reset (IN).
    virtual void ResetCommandState(int level) = 0;
    virtual bool QueryToolOffsets(int& count, int& size) = 0;
    virtual bool GetSettings(NCSettings& out) = 0;
    virtual bool SetSettings(const NCSettings& settings) = 0;
    virtual bool WriteSettings(CStream& stream) = 0;
    virtual bool OnEnterCommand(CStream& stream) = 0;
    virtual bool OnEndCommand(CStream& stream) = 0;
    virtual bool OnSetCommand(CStream& stream) = 0;
    /// Total seconds carried by the file ("TOTALTIME="), -1 when it carries none.
    virtual std::int64_t GetFileTotalTime() = 0;

protected:
    ~ICommandProcessor() = default;
};

} // namespace predict
