// The post-processor that turns one CL path into a QCL-1 machine command file: commands
// separated by semicolons, coordinates in whole machine steps, CRLF line ends.
#pragma once

#include "math/TPMCLPath.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <string>

/// Created per output: constructor, `SetMachineParameter`, `Execute`. Owns neither the path nor
/// the file name, which must outlive `Execute`.
class TAVPostQCL {
public:
    /// `resolutionMmPerStep`: millimetres per machine step; every coordinate is divided by it.
    TAVPostQCL(const TPMCLPath* path, const char* fileName, double resolutionMmPerStep);
    TAVPostQCL(const TAVPostQCL&) = default;
    TAVPostQCL& operator=(const TAVPostQCL&) = default;
    ~TAVPostQCL() = default;

    /// The configured machine: `endFlag` ends 3-axis output with "^PA;!ZM0;" instead of a
    /// relative retract; `zRetractSteps` and `yCenterSteps` in machine steps; `speedMmPerSec`
    /// for moves without a feed of their own; a spindle-range machine takes a step 0..15 mapped
    /// from [spindleMin, spindleMax]; `startFlag` starts 3-axis output with "^PA;!ZM0;" and
    /// chooses the trailer of rotary-axis output.
    void SetMachineParameter(bool endFlag, float zRetractSteps, float yCenterSteps, float speedMmPerSec,
                             bool spindleRangeFlag, std::int32_t spindleMin, std::int32_t spindleMax, bool& startFlag);

    /// Writes the command file. `toolSlot`: the 1-based magazine slot, 0 for none;
    /// `returnTool` puts the tool back at the end; `offset` is added to every point (to x only
    /// for rotary-axis paths); `rotaryUnit`: the machine carries a rotary unit. False when the
    /// path's cutting type is negative, the path has no spindle speed (a negative main spindle,
    /// the path's default -1), the file cannot be created or a write fails; the file then is
    /// left as it was (a partial command file never appears under its name) and `GetLastError`
    /// says why.
    [[nodiscard]] bool Execute(int& toolSlot, bool& returnTool, TPMVec3D& offset, bool& rotaryUnit);
    /// Why the last `Execute` failed; empty after a success.
    [[nodiscard]] const std::string& GetLastError() const { return m_LastError; }

private:
    void CuttingNormal(std::string& out, const TPMVec3D& offset, bool rotaryUnit) const;
    void CuttingCylinderXZA(std::string& out, const TPMCLPath& path, const TPMVec3D& offset) const;
    void CuttingCylinderXYZ(std::string& out, const TPMCLPath& path) const;
    static void Rureziion4AxisCL(const TPMCLPath& source, TPMCLPath& target);
    TPMVec3D SetToolTopPoint(const TPMVec3D& p) const;
    TPMVec3D SetToolTopPointXZA(const TPMVec3D& p) const;
    static TPMVec3D ChangeXYZtoXZA(const TPMVec3D& p);
    double ConvCuttingAngle(double angleDeg) const;
    void SetCuttingInfo(const TPMCLPath& path);

    /// A coordinate in whole machine steps, computed in single precision.
    float steps(double mm) const;
    /// The speed of an element in mm/s for 3-axis (false) or rotary-axis (true) output.
    float elementSpeed(const TPMCLPathElm& elm, bool rotary) const;

    const char* m_FileName = nullptr;
    const TPMCLPath* m_Path = nullptr;
    float m_SpeedMmPerSec = 0.0f;
    float m_ZRetractSteps = 0.0f;
    float m_YCenterSteps = 0.0f;
    bool m_EndFlag = false;
    bool m_StartFlag = false;
    bool m_SpindleRangeFlag = false;
    std::int32_t m_SpindleMin = 0;
    std::int32_t m_SpindleMax = 0;
    float m_ResolutionMmPerStep = 0.0f;
    std::int32_t m_Spindle = 0;
    double m_CornerRadiusMm = 0.0;
    double m_IndexAngleDeg = 0.0;
    std::string m_LastError;
};
