// Parameter record of 3-axis finishing: the pattern, its direction and clean-up settings and one
// depth type, start and end height per milling area; writes its CONDITION section.
#pragma once

#include "core/linkfile/TAVCuttingProjectInfo.h"

#include <vector>

class TAVCalcFinishCLCPInfo : public TAVCuttingProjectInfo {
public:
    TAVCalcFinishCLCPInfo();
    explicit TAVCalcFinishCLCPInfo(const char* ylkFileName);
    TAVCalcFinishCLCPInfo(const TAVCalcFinishCLCPInfo&) = default;
    TAVCalcFinishCLCPInfo& operator=(const TAVCalcFinishCLCPInfo&) = default;
    ~TAVCalcFinishCLCPInfo() override;

    static TAVCalcFinishCLCPInfo& Instance();

    /// Appends a depth type, a start and an end height (for the next milling area).
    void AddStartEndHeight(std::int32_t depthType, double start, double end);
    [[nodiscard]] int GetStartEndHeightCount() const { return static_cast<int>(m_startHeights.size()); }
    /// False for an index outside the start list; throws std::out_of_range when the end list
    /// is shorter.
    bool GetStartEndHeight(int index, double& start, double& end) const;
    /// Depth type of area i, or -1 for an index outside the list.
    [[nodiscard]] std::int32_t GetCutDepth(int index) const;

    void SetCalcType(std::int32_t v) { m_calcType = v; }
    [[nodiscard]] std::int32_t GetCalcType() const { return m_calcType; }
    void SetDirX(double v) { m_dirX = v; }
    [[nodiscard]] double GetDirX() const { return m_dirX; }
    void SetDirY(double v) { m_dirY = v; }
    [[nodiscard]] double GetDirY() const { return m_dirY; }
    void SetCuttingWay(std::int32_t v) { m_cuttingWay = v; }
    [[nodiscard]] std::int32_t GetCuttingWay() const { return m_cuttingWay; }
    void SetDivideAngle(double v) { m_divideAngle = v; }
    [[nodiscard]] double GetDivideAngle() const { return m_divideAngle; }
    void SetRemoveTol(double v) { m_removeTol = v; }
    [[nodiscard]] double GetRemoveTol() const { return m_removeTol; }
    void SetCutZRate(double v) { m_cutZRate = v; }
    [[nodiscard]] double GetCutZRate() const { return m_cutZRate; }
    void SetAreaType(std::int32_t v) { m_areaType = v; }
    [[nodiscard]] std::int32_t GetAreaType() const { return m_areaType; }
    void SetCuttingWayConst(std::int32_t v) { m_cuttingWayConst = v; }
    [[nodiscard]] std::int32_t GetCuttingWayConst() const { return m_cuttingWayConst; }
    void SetStartPos(std::int32_t v) { m_startPos = v; }
    [[nodiscard]] std::int32_t GetStartPos() const { return m_startPos; }
    void SetToolDiamRateColCheck(double v) { m_toolDiamRateColCheck = v; }
    [[nodiscard]] double GetToolDiamRateColCheck() const { return m_toolDiamRateColCheck; }

    [[nodiscard]] bool ReadEachProcessYLK() override;
    [[nodiscard]] bool WriteEachProcessYLK() override;

private:
    std::int32_t m_calcType = 0;
    double m_dirX = 0.0;
    double m_dirY = 0.0;
    std::int32_t m_cuttingWay = 0;
    double m_divideAngle = 0.0;
    double m_removeTol = 0.0;
    double m_cutZRate = 0.0;
    std::int32_t m_areaType = 0;
    std::int32_t m_cuttingWayConst = 0;
    std::int32_t m_startPos = 0;
    std::vector<std::int32_t> m_depthTypes;
    std::vector<double> m_startHeights;
    std::vector<double> m_endHeights;
    double m_toolDiamRateColCheck = 1.0;
};
