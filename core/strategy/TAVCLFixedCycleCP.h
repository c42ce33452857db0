// Drilling strategy: every hole of the process becomes a peck-drilling cycle spelled out move by
// move (rapid, approach, pecks with retracts to the R level, final feed with dwell, retract),
// written as the process's YCL file.
#pragma once

#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "math/TPMCannedCycle.h"
#include "math/TPMCLPath.h"

#include <memory>

class TAVCLFixedCycleCP : public TAVCalcFixedCycleCLCPInfo {
public:
    /// The drilling record on the link file `ylkFileName`; no path yet.
    explicit TAVCLFixedCycleCP(const char* ylkFileName);
    /// Copies the record and gives the copy its own copy of the computed path.
    TAVCLFixedCycleCP(const TAVCLFixedCycleCP& other);
    TAVCLFixedCycleCP& operator=(const TAVCLFixedCycleCP& other);
    ~TAVCLFixedCycleCP() override;

    void InitializeParameter(int mode);

    /// Reads the link file, builds the drilling path and writes it to the record's YCL file,
    /// reporting progress 0, 5 and 90 on the progress channel. False, with no YCL file written,
    /// when the link file cannot be read or is malformed, when there is no hole, when the peck
    /// pitch is not above 0, or when the YCL file cannot be written.
    [[nodiscard]] bool Execute();

protected:
    /// Builds the path from the record; false when the holes or the pitch give no sound cycle.
    bool CalcFixedCycle();
    /// Copies the path settings of the record into the path.
    bool SetPathInfo();
    /// The cycle of one hole: bottom at top - depth, R above the top, the record's pitch and
    /// dwell, all at single precision.
    void SetCycleInfo(const TPMHoleInfo& hole, int& unused, TPMCannedCycle& cycle) const;
    /// Writes the path as the YCL file; false when that fails.
    [[nodiscard]] bool CreateFixedCyclePath();

    std::unique_ptr<TPMCLPath> m_pCLPath;
};
