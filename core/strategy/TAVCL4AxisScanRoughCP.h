// Rotary-axis scan roughing: the scans of the finishing strategy cut in height levels from the
// start height down to the end height, following the surface between two levels and staying on
// the level elsewhere; the passes are ordered level by level.
#pragma once

#include "core/strategy/TAVCL4AxisScanCP.h"
#include "math/TPMDblArray.h"
#include "math/TPMLineGroupSet.h"
#include "math/TPMPntsLineGroupSet.h"

#include <vector>

class TAVCL4AxisScanRoughCP : public TAVCL4AxisScanCP {
public:
    /// The record on the link file `ylkFileName`, with surface links between passes allowed.
    explicit TAVCL4AxisScanRoughCP(const char* ylkFileName);
    TAVCL4AxisScanRoughCP(const TAVCL4AxisScanRoughCP& other);
    TAVCL4AxisScanRoughCP& operator=(const TAVCL4AxisScanRoughCP& other);
    /// Releases the working objects with the strategy.
    ~TAVCL4AxisScanRoughCP() override;

    /// The cutting levels of the last scan, highest first.
    [[nodiscard]] const TPMDblArray& GetSliceLevels() const { return m_SliceLevels; }

    // Steps of the level slicing, public for the tests.
    /// Keeps the parts of a Cartesian line below `upper` as separate pieces; false (nothing
    /// kept) when `check` is set and the last piece lies wholly above CAM_START_HEIGHT.
    bool TrimUpperZElm(double& upper, const TPMPntsLine& line, TPMPntsLineGroup& out, bool check) const;
    /// Cuts a projected line into the passes of the levels, one group per level reached (index
    /// = level index).
    void MakeRoughSlicePathGroup(const TPMPntsLine& line, std::vector<TPMPntsLineGroup>& slices, bool check) const;
    /// Builds the levels from CAM_START_HEIGHT down to CAM_END_HEIGHT by CUT_Z_PITCH.
    void MakeSliceLevels();
    static bool OnBaseLine(const TPMPntsLine& base, const TPMVec3D& point, int& index);
    void ExpandTrimElm(TPMPntsLineGroup& baseLines, TPMPntsLineGroupSet& slices) const;

private:
    bool Setting() override;
    bool CalcPath() override;
    bool CalcPathDirX() override;
    bool CalcPathDirY() override;

    bool GetSurfConnectLineForScanX(const TPMVec3D& from, const TPMVec3D& to, double& level, TPMPntsLine& link);
    bool SetG01NextConnectForYScan(const TPMPntsLine* line, double& clearance, double& level, int& levelIndex);
    /// Joins the level paths into the path in level order, linking elements that do not meet.
    void JoinLevelPaths(std::vector<TPMCLPath>& levels, bool surfaceLinks);

    TPMDblArray m_SliceLevels;
    TPMLineGroupSet m_LineGroups;
};
