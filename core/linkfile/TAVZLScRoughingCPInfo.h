// Parameter record of Z-level roughing: feeds of the plane and slant moves, the cutting
// direction and one start and end height per milling area; writes its CONDITION and APPROAH
// sections.
#pragma once

#include "core/linkfile/TAVCuttingProjectInfo.h"

#include <vector>

class TAVZLScRoughingCPInfo : public TAVCuttingProjectInfo {
public:
    TAVZLScRoughingCPInfo();
    explicit TAVZLScRoughingCPInfo(const char* ylkFileName);
    TAVZLScRoughingCPInfo(const TAVZLScRoughingCPInfo&) = default;
    TAVZLScRoughingCPInfo& operator=(const TAVZLScRoughingCPInfo&) = default;
    ~TAVZLScRoughingCPInfo() override;

    static TAVZLScRoughingCPInfo& Instance();

    /// Appends one start and one end height (for the next milling area).
    void AddStartEndHeight(double start, double end);
    [[nodiscard]] int GetStartEndHeightCount() const { return static_cast<int>(m_startHeights.size()); }
    /// False for an index outside the start list; throws std::out_of_range when the end list
    /// is shorter.
    bool GetStartEndHeight(int index, double& start, double& end) const;
    /// The height, or 0.0 for an index outside the list.
    [[nodiscard]] double GetStartHeight(int index) const;
    [[nodiscard]] double GetEndHeight(int index) const;

    void SetCutXYRate(double rate) { m_cutXYRate = rate; }
    void SetCutSlantRate(double rate) { m_cutSlantRate = rate; }
    void SetCutUpDown(std::int32_t upDown) { m_cutUpDown = upDown; }

    [[nodiscard]] bool ReadEachProcessYLK() override;
    [[nodiscard]] bool WriteEachProcessYLK() override;
    [[nodiscard]] bool WriteAppSectionYLK() override;

private:
    double m_cutXYRate = 0.0;
    double m_cutSlantRate = 0.0;
    std::vector<double> m_startHeights;
    std::vector<double> m_endHeights;
    std::int32_t m_cutUpDown = 0;
};
