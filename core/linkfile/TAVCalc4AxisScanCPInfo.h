// Parameter record of rotary-axis scanning (finishing and roughing): the height, angle and X
// ranges of the scan, its directions and the surface-link switch; writes its CONDITION section.
#pragma once

#include "core/linkfile/TAVCuttingProjectInfo.h"

class TAVCalc4AxisScanCPInfo : public TAVCuttingProjectInfo {
public:
    /// Finishing mode, cutting type 2 (points are X, H, A).
    TAVCalc4AxisScanCPInfo();
    explicit TAVCalc4AxisScanCPInfo(const char* ylkFileName);
    TAVCalc4AxisScanCPInfo(const TAVCalc4AxisScanCPInfo&) = default;
    TAVCalc4AxisScanCPInfo& operator=(const TAVCalc4AxisScanCPInfo&) = default;
    ~TAVCalc4AxisScanCPInfo() override;

    static TAVCalc4AxisScanCPInfo& Instance();

    void SetFinishMode() { SetCuttingMode(TAV_CUTTING_4AXIS_FINISH); }
    void SetRoughMode() { SetCuttingMode(TAV_CUTTING_4AXIS_ROUGH); }

    void SetCutZRate(double v) { m_cutZRate = v; }
    [[nodiscard]] double GetCutZRate() const { return m_cutZRate; }
    void SetStartHeight(double v) { m_startHeight = v; }
    [[nodiscard]] double GetStartHeight() const { return m_startHeight; }
    void SetEndHeight(double v) { m_endHeight = v; }
    [[nodiscard]] double GetEndHeight() const { return m_endHeight; }
    /// Angles in degrees.
    void SetStartAngle(double v) { m_startAngle = v; }
    [[nodiscard]] double GetStartAngle() const { return m_startAngle; }
    void SetEndAngle(double v) { m_endAngle = v; }
    [[nodiscard]] double GetEndAngle() const { return m_endAngle; }
    void SetXMinRange(double v) { m_xMinRange = v; }
    [[nodiscard]] double GetXMinRange() const { return m_xMinRange; }
    void SetXMaxRange(double v) { m_xMaxRange = v; }
    [[nodiscard]] double GetXMaxRange() const { return m_xMaxRange; }
    void SetScanDir(std::int32_t v) { m_scanDir = v; }
    [[nodiscard]] std::int32_t GetScanDir() const { return m_scanDir; }
    void SetCuttingDir(std::int32_t v) { m_cuttingDir = v; }
    [[nodiscard]] std::int32_t GetCuttingDir() const { return m_cuttingDir; }
    void SetCuttingPos(std::int32_t v) { m_cuttingPos = v; }
    [[nodiscard]] std::int32_t GetCuttingPos() const { return m_cuttingPos; }
    /// Passes are linked along the surface only when this and the cutting direction are 1.
    void SetSurfaceLink(std::int32_t v) { m_surfaceLink = v; }
    [[nodiscard]] std::int32_t GetSurfaceLink() const { return m_surfaceLink; }

    [[nodiscard]] bool ReadEachProcessYLK() override;
    [[nodiscard]] bool WriteEachProcessYLK() override;

private:
    double m_cutZRate = 0.0;
    double m_startHeight = 0.0;
    double m_endHeight = 0.0;
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    double m_xMinRange = 0.0;
    double m_xMaxRange = 0.0;
    std::int32_t m_scanDir = 0;
    std::int32_t m_cuttingDir = 1;
    std::int32_t m_cuttingPos = 0;
    std::int32_t m_surfaceLink = 1;
};
