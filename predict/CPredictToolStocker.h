// The automatic tool changer of the simulated machine: seven positions that all hand out the
// one tool object, and a fixed 50 s for every change.
#pragma once

#include <cstdint>

namespace predict {

class CPredictTool;
class ReportOutput;

class CPredictToolStocker {
public:
    static constexpr int kPositions = 7;
    static constexpr std::int32_t kToolChangeMs = 50000;

    explicit CPredictToolStocker(CPredictTool& tool);

    bool IsReady() const { return true; }
    bool Initialize();
    void Shutdown();
    /// Writes the stocker's settings lines; the predictor's stocker has none.
    bool WriteSettings(ReportOutput& output);
    CPredictTool* GetTool(int position) const;
    /// Waits the tool-change time (queued motion keeps running meanwhile) and returns the tool,
    /// or null when the wait was cancelled.
    CPredictTool* ChangeTool(int number);
    const void* GetSlotRecord(int) const { return nullptr; }
    std::int32_t GetToolChangeTime(int) const { return toolChangeMs; }
    int GetPositionCount() const { return positions; }

    CPredictTool* currentTool;
    int positions = kPositions;
    int selectedNumber = 0;
    std::int32_t toolChangeMs = kToolChangeMs;

private:
    CPredictTool* tool_;
};

} // namespace predict
