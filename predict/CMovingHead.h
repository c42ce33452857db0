// The simulated machine as the command interpreters see it: the commanded position in head
// coordinates, the conversion to machine coordinates, the travel limits, and the sequences
// (retract to the top, travel at the top, descend, wait) that each command becomes.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingAligner.h"

#include <cstdint>

namespace predict {

class ClipBox;
class CPredictTool;
class CPredictToolStocker;
class ReportOutput;

class CMovingHead {
public:
    enum ClipInMode : std::uint8_t { kContinue = 0, kCancel = 1, kPause = 2 };
    static constexpr std::uint8_t kPauseToolUp = 4;
    static constexpr int kNoSensor = -5;

    /// Observer of every commanded move (test and diagnostics hook): called with the head
    /// target and whether the move cuts.
    using MoveObserver = void (*)(void* context, const Axis6& target, bool cutting);

    CMovingHead(CPredictToolStocker& stocker, CMovingAligner& aligner);
    virtual ~CMovingHead() = default;
    CMovingHead(const CMovingHead&) = delete;
    CMovingHead& operator=(const CMovingHead&) = delete;

    virtual int ProbeZ(Axis6&) { return kNoSensor; }
    virtual bool IsStockerReady();
    virtual bool ResetAllSettings();
    virtual bool ResetUserSettings();
    virtual bool WriteSettings(ReportOutput& output);
    virtual bool Initialize();
    virtual void Shutdown();
    virtual void ApplyToolOffset() { }
    virtual bool ApplyUserCorrection();
    virtual bool OnClipIn(int) { return true; }
    virtual bool OnBelowFloor() { return true; }
    /// Retracts Z to the top, then travels at the top to the target's other axes.
    virtual bool MoveAtSafeHeight(const Axis6& machineTarget, std::int32_t speed);
    virtual bool ReturnIntoLimits(std::int32_t speed);
    virtual bool RetractAndStopSpindle() { return true; }
    virtual bool RetractAndWait();
    virtual const void* GetSensor() const { return nullptr; }

    /// Positioning move to `target` (head coordinates), clipped against the travel limits.
    bool MoveRapid(const Axis6& target, std::int32_t speed);
    /// Cutting move to `target` (head coordinates), clipped against the travel limits.
    bool MoveFeed(const Axis6& target, std::int32_t speed);
    bool MoveViaTop(const Axis6& target, std::int32_t speed);
    bool MoveClamped(const Axis6& target, std::int32_t speed);
    /// Changes to tool `number` (costs the tool-change time); false when cancelled.
    bool SelectTool(int number);
    bool RetractZ();
    bool WaitUntilIdle();
    void SyncCommandedPosition();
    Axis6 GetActualPosition() const;
    Axis6 ToMachine(const Axis6& head) const;
    Axis6 ToHead(const Axis6& machine) const;
    Axis6 GetLowerLimit() const;
    Axis6 GetUpperLimit() const;
    Axis6 GetMachineLowerLimit() const;
    Axis6 GetMachineUpperLimit() const;

    CPredictTool& tool() const;
    CPredictToolStocker& stocker() const { return *stocker_; }
    const Axis6& position() const { return position_; }
    void SetMoveObserver(MoveObserver observer, void* context)
    {
        observer_ = observer;
        observerContext_ = context;
    }

    Axis6 machineNumerators;
    Axis6 machineDenominators;
    Axis6 headOffset;
    Axis6 machineOffset;
    Axis6 factoryLower;
    Axis6 factoryUpper;
    Axis6 currentLower;
    Axis6 currentUpper;
    Axis6 toolOffset;
    std::int32_t positioningSpeed = -1;
    Axis6 userNumerators;
    Axis6 userDenominators;
    Axis6 factoryNumerators;
    Axis6 factoryDenominators;
    Axis6 userBasePoint;
    Axis6 limitOffset;
    std::uint8_t mode = kContinue | kPauseToolUp;
    int toolNumber = 0;

protected:
    bool Move(const Axis6& target, std::int32_t speed, bool cutting);
    bool EnterClippedStart(const ClipBox& clip, const Axis6& machineStart);
    Axis6 LimitToHead(const Axis6& limit) const;
    std::int32_t TopMachineZ() const;
    bool Position(const Axis6& machineTarget, std::int32_t speed);

    Axis6 position_;
    CPredictToolStocker* stocker_;
    CMovingAligner* aligner_;
    MoveObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
};

} // namespace predict
