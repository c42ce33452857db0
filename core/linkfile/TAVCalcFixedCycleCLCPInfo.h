// Parameter record of drilling cycles: R height, dwell, peck pitch and the holes; writes its
// CONDITION and FEATUREINFO sections.
#pragma once

#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "math/TPMHoleInfo.h"

#include <vector>

class TAVCalcFixedCycleCLCPInfo : public TAVCuttingProjectInfo {
public:
    TAVCalcFixedCycleCLCPInfo();
    explicit TAVCalcFixedCycleCLCPInfo(const char* ylkFileName);
    TAVCalcFixedCycleCLCPInfo(const TAVCalcFixedCycleCLCPInfo&) = default;
    TAVCalcFixedCycleCLCPInfo& operator=(const TAVCalcFixedCycleCLCPInfo&) = default;
    ~TAVCalcFixedCycleCLCPInfo() override;

    static TAVCalcFixedCycleCLCPInfo& Instance();

    /// Height of the R level above each hole's top, mm.
    void SetRHeight(double v) { m_rHeight = v; }
    [[nodiscard]] double GetRHeight() const { return m_rHeight; }
    /// Dwell at the bottom of each hole, seconds.
    void SetDowelTime(double v) { m_dowelTime = v; }
    [[nodiscard]] double GetDowelTime() const { return m_dowelTime; }
    /// Peck depth, mm.
    void SetShiftPitch(double v) { m_shiftPitch = v; }
    [[nodiscard]] double GetShiftPitch() const { return m_shiftPitch; }

    /// The holes in drilling order; the job document fills the list directly.
    std::vector<TPMHoleInfo>& GetHoleList() { return m_holes; }
    [[nodiscard]] const std::vector<TPMHoleInfo>& GetHoleList() const { return m_holes; }

    [[nodiscard]] bool ReadEachProcessYLK() override;
    [[nodiscard]] bool ReadFeatureInfoSectionYLK() override;
    [[nodiscard]] bool WriteEachProcessYLK() override;
    /// False, writing nothing, when there is no hole.
    [[nodiscard]] bool WriteFeatureInfo() override;

private:
    double m_rHeight = 0.0;
    double m_dowelTime = 0.0;
    double m_shiftPitch = 0.0;
    std::vector<TPMHoleInfo> m_holes;
};
