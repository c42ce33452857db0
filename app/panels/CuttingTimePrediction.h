// The machining time of a job for the one model whose time is predicted rather than estimated:
// every output process is posted to its command file with a job-name line, the files are joined
// into one and the prediction library runs over it. The result is kept in the job's project so
// the panels can ask again without posting anything.
#pragma once

#include "math/TPMVec3D.h"

#include <cstdint>
#include <functional>
#include <string>

class CMachineConfig;
class CUserSettings;
class TAVFile;

namespace panels {

/// The file name the command files of a prediction run are joined into.
inline constexpr const char* kJoinedCommandFile = "OutPut.prn";

/// The steps of a run that the output side performs (the machine facade's by default).
struct PredictionOutput {
    /// Puts the job-name line of `kind` (0 rough, 1 finish, 2 drill) in front of the command
    /// file, the job counters starting at 0; false when the file was not changed.
    std::function<bool(const std::string& path, std::int32_t kind)> addJobNameHeader;
    /// Appends the whole of `source` to `target` (created when missing).
    std::function<bool(const std::string& target, const std::string& source)> appendFileContents;
    /// Predicts `path` in place (the file becomes its annotated copy); the seconds.
    std::function<bool(const std::string& path, std::int32_t& seconds)> predict;
};

/// The output steps the panels use.
[[nodiscard]] const PredictionOutput& GetPredictionOutput();
/// Replaces the output steps (tests give their own); returns the ones replaced.
PredictionOutput SetPredictionOutput(PredictionOutput output);

/// Where the post-processor puts the origin: the middle of the unclamped length, measured from
/// the stock's right end, with a rotary unit; half the stock's height down without.
[[nodiscard]] TPMVec3D PredictionOrigin(const TAVFile& job, bool rotaryUnit);

/// The job's predicted machining time in seconds, or -1: the project's kept time when there is
/// one; the kept (negative) time for machines other than the Cedar; -1 when nothing could be
/// posted, a step failed or the prediction failed. Nothing is kept after a failure, and the
/// joined file appears under its name only whole.
[[nodiscard]] std::int32_t PredictJobCuttingTime(TAVFile* job, CUserSettings* settings);

} // namespace panels
