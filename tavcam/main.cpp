// tavcam: the tool-path calculation program, as the main program starts it once per process:
//
//   tavcam "<link file>" <path precision>
//
// It reads the link file's cutting mode, runs that mode's strategy from TAVCore, which reports
// progress on the shared progress channel and writes the process's YCL file, and ends with the
// exit code the calculation runner acts on.
//
// Tests that run several calculations side by side give each its own progress channel through
// the environment: TAVCAM_PROGRESS_BLOCK and TAVCAM_PROGRESS_SEMAPHORE name the block and the
// semaphore in place of "TAVCommon_Mem" and "TAVCommon_SemMem".
#include "core/TAVCAMCommon.h"
#include "core/engine/IofPathPrecision.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/StrategyRunner.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "platform/CNumber.h"
#include "platform/TerminationHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Exit codes. The runner reads a path after 0 and stops the whole run after 2 (out of memory);
// any other code counts the process as finished without a path.
constexpr int kExitPathWritten = 0;
constexpr int kExitModeNotAvailable = 1;
constexpr int kExitOutOfMemory = 2;
constexpr int kExitNoPath = 3;
constexpr int kExitUsage = 4;

// The runner's command line quotes the file name; a quoted argument that reaches us whole keeps
// them, so they are taken off here.
std::string unquoted(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// No milling tool is a metre across; a larger diameter is a damaged file.
constexpr double kLargestToolDiameterMm = 1000;

// What makes the link file's tool one that no calculation can use; empty for a usable tool or
// a file the strategy will refuse for its own reasons.
std::string unusableTool(const std::string& linkFile)
{
    TAVCuttingProjectInfo record(linkFile.c_str());
    try {
        if (!record.ReadYLK())
            return {};
    } catch (const std::exception&) {
        return {};
    }
    const double diameter = record.GetToolDia();
    const double radius = record.GetToolConerR();
    char text[160];
    // A diameter of 0 is a link file that names no tool; the strategies take that as before.
    if (!(diameter >= 0 && diameter <= kLargestToolDiameterMm)) // false for NaN
        std::snprintf(text, sizeof text, "its tool diameter TOOL_DIAM %g is not a length from 0 to %g mm",
                      diameter, kLargestToolDiameterMm);
    else if (!std::isfinite(radius))
        std::snprintf(text, sizeof text, "its corner radius TOOL_RADI %g is not a number", radius);
    else
        return {};
    return text;
}

// Levels or passes one pitch may make over one of its spans. Each level or pass is held whole
// until the path is written: Z-level roughing of a 20 mm box holds some 30 KB a level, so a
// million levels already need more memory than a desktop machine has, where a real pitch of
// 0.01 mm over 200 mm makes 20,000. Like the peck count of a hole, a count beyond it is a pitch
// typed wrong by orders of magnitude.
constexpr double kMostPassesPerSpan = 1e6;

// Levels the Z-level engine holds over one area, for roughing and for the contours of
// finishing: it nests the contours of each level in those of the level above, one deep in the
// call stack a level, and a tall part cut at 0.002 mm (50,000 levels) ran it out of stack. A
// real pitch of 0.01 mm over 200 mm makes 20,000; half of what broke is held.
constexpr double kMostEngineLevels = 25000;

// The pocket path of a Z-level roughing zone steps by no less than this, down and across: the
// engine fails every zone of a finer pitch, so such a run ends without a path, after it has made
// the contours of every level (minutes, and past 50,000 levels a crash).
constexpr double kFinestPocketPitchMm = 0.002;

// What the link file's pitches step over, as the strategy of its cutting mode reads them.
struct PitchSpans {
    std::vector<double> zLevels;     // spans that CUT_Z_PITCH divides into levels
    std::vector<double> planeLines;  // spans that CUT_PLANE_PITCH divides into passes
    double zPitch = 0;
    double planePitch = 0;
    double finestPitch = 0;          // the finest pitch of either kind the strategy can use
    double mostLevels = kMostPassesPerSpan;  // the most levels the strategy holds over a span
};

constexpr double kPi = 3.14159265358979323846;
// The least turn a rotary scan divides, as the strategy takes it.
constexpr double kLeastTurnRad = 1e-6;

// The largest distance of the model from the rotary axis; 0 when the model does not read (the
// strategy then refuses it itself).
double largestModelRadius(const std::string& modelFile)
{
    TAVTriModel model;
    if (!model.ReadModel(modelFile.c_str()))
        return 0;
    double rMin = 0, rMax = 0;
    TAVCL4AxisScanCP::GetModelR(model, rMin, rMax);
    return rMax;
}

template <class Record>
bool readRecord(Record& record)
{
    try {
        return record.ReadYLK();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Spans are taken only where the strategy steps the pitch over them for certain: the height of
// each area for levels, the narrower side of each area (which every scan direction crosses at
// least) for passes. False when the file does not read; the strategy then refuses it itself.
bool pitchSpans(const std::string& linkFile, PitchSpans& spans)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode())
        return false;
    auto areas = [&spans](const auto& record, bool levels, bool lines) {
        for (int i = 0; i < record.GetCuttingBoxCount(); ++i) {
            TPMBox3D box;
            double start = 0, end = 0;
            if (levels && record.GetStartEndHeight(i, start, end))
                spans.zLevels.push_back(std::fabs(start - end));
            if (lines && record.GetCuttingBox(i, box))
                spans.planeLines.push_back(std::min(std::fabs(box.GetMax().x - box.GetMin().x),
                                                    std::fabs(box.GetMax().y - box.GetMin().y)));
        }
        spans.zPitch = record.GetZPitch();
        spans.planePitch = record.GetXYPitch();
    };
    switch (modeReader.GetCuttingMode()) {
    case TAV_CUTTING_ZLEVEL_ROUGH: {
        TAVZLScRoughingCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        areas(record, /*levels=*/true, /*lines=*/true);
        spans.finestPitch = kFinestPocketPitchMm;
        spans.mostLevels = kMostEngineLevels;
        return true;
    }
    case TAV_CUTTING_FINISH: {
        TAVCalcFinishCLCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        // Types 0, 3 and 4 trace contours level by level; all but type 0 scan.
        const int type = record.GetCalcType();
        areas(record, /*levels=*/type == 0 || type == 3 || type == 4, /*lines=*/type >= 1 && type <= 4);
        spans.mostLevels = kMostEngineLevels;
        return true;
    }
    case TAV_CUTTING_4AXIS_FINISH:
    case TAV_CUTTING_4AXIS_ROUGH: {
        TAVCalc4AxisScanCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        // Roughing slices from the start height down to the end height; a scan around the axis
        // steps the pitch over the X range, a scan along X over the arc that the turn sweeps at
        // the largest radius: the start height in roughing, the model's own in finishing.
        const bool rough = modeReader.GetCuttingMode() == TAV_CUTTING_4AXIS_ROUGH;
        if (rough)
            spans.zLevels.push_back(std::fabs(record.GetStartHeight() - record.GetEndHeight()));
        if (record.GetScanDir() != 0) {
            spans.planeLines.push_back(std::fabs(record.GetXMaxRange() - record.GetXMinRange()));
        } else {
            const double turnRad = std::max(std::fabs(record.GetEndAngle() - record.GetStartAngle()) * kPi / 180.0,
                                            kLeastTurnRad);
            const double radius = rough ? std::max(record.GetStartHeight(), record.GetEndHeight())
                                        : largestModelRadius(record.GetTargetMdlName());
            if (radius > 0)
                spans.planeLines.push_back(turnRad * radius);
        }
        spans.zPitch = record.GetZPitch();
        spans.planePitch = record.GetXYPitch();
        return true;
    }
    case TAV_CUTTING_FIXED_CYCLE:  // the drilling strategy bounds its pecks itself
    case TAV_CUTTING_NONE:
        return false;
    }
    return false;
}

// What makes one of the link file's pitches one that no calculation can use; empty otherwise.
// A pitch of 0 or below, or one that is no number, is left to the strategy's own checks.
std::string unusablePitch(const std::string& linkFile)
{
    PitchSpans spans;
    if (!pitchSpans(linkFile, spans))
        return {};
    struct Pitch {
        const char* key;
        double value;
        const std::vector<double>& spans;
        const char* what;
        double most;
    };
    for (const Pitch& p : {Pitch{"CUT_Z_PITCH", spans.zPitch, spans.zLevels, "levels", spans.mostLevels},
                           Pitch{"CUT_PLANE_PITCH", spans.planePitch, spans.planeLines, "passes", kMostPassesPerSpan}}) {
        if (!(p.value > 0))
            continue;
        if (p.value < spans.finestPitch) {
            char text[200];
            std::snprintf(text, sizeof text, "its pitch %s %g is finer than the %g mm a pocket path steps by",
                          p.key, p.value, spans.finestPitch);
            return text;
        }
        for (const double span : p.spans) {
            if (!(span / p.value > p.most) || !std::isfinite(span))
                continue;
            char text[200];
            std::snprintf(text, sizeof text, "its pitch %s %g would make more than %.0f %s over %g mm",
                          p.key, p.value, p.most, p.what, span);
            return text;
        }
    }
    return {};
}

// The narrowest tool the contact queries of a rotary job take; an allowance that leaves less of
// the tool is refused by them, and the job makes no path.
constexpr double kNarrowestAllowedToolMm = 0.05;

// What makes the stock allowance of a rotary job one that leaves no tool to cut with; empty
// otherwise. The other strategies take a negative allowance as none.
std::string unusableStock(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode() || (modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_FINISH &&
                                          modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_ROUGH))
        return {};
    TAVCalc4AxisScanCPInfo record(linkFile.c_str());
    if (!readRecord(record) || record.IsTipTaper())
        return {};
    // The allowance thickens the tool on every side.
    if (record.GetToolDia() + 2 * record.GetMgn() >= kNarrowestAllowedToolMm)
        return {};
    char text[200];
    std::snprintf(text, sizeof text, "its stock allowance CUT_STOCK %g leaves less than %g mm of its tool TOOL_DIAM %g",
                  record.GetMgn(), kNarrowestAllowedToolMm, record.GetToolDia());
    return text;
}

int run(const std::string& linkFile)
{
    // A cancel ends the calculation where it stands: the file it was writing goes with it, the
    // temporary beside the YCL name and a YCL file the run began or replaced alike.
    if (const std::string ycl = StrategyRunner::yclFileName(linkFile.c_str()); !ycl.empty()) {
        platform::setTerminationCleanupFile(ycl + ".part");
        platform::setTerminationCleanupOutput(ycl);
    }
    std::string fault = unusableTool(linkFile);
    if (fault.empty())
        fault = unusableStock(linkFile);
    if (fault.empty())
        fault = unusablePitch(linkFile);
    if (!fault.empty()) {
        std::fprintf(stderr, "tavcam: the link file %s is refused: %s\n", linkFile.c_str(), fault.c_str());
        return kExitNoPath;
    }
    TAVCuttingMode mode = TAV_CUTTING_NONE;
    switch (StrategyRunner::run(linkFile.c_str(), mode)) {
    case StrategyRunner::Result::PathWritten:
        TAVCAMCommon::WriteProgressRatio(100);
        std::printf("Calc End\n");
        return kExitPathWritten;
    case StrategyRunner::Result::NoPath:
        std::fprintf(stderr, "tavcam: no tool path was made from the link file %s\n",
                     linkFile.c_str());
        return kExitNoPath;
    case StrategyRunner::Result::ModeNotAvailable:
        // A file without a CUTTING_MODE keeps the mode of no strategy.
        if (mode == TAV_CUTTING_NONE)
            std::fprintf(stderr, "tavcam: the link file %s names no cutting mode (CUTTING_MODE 0 to 4)\n",
                         linkFile.c_str());
        else
            std::fprintf(stderr, "tavcam: cutting mode %d is not available in this build\n",
                         static_cast<int>(mode));
        return kExitModeNotAvailable;
    case StrategyRunner::Result::LinkFileUnreadable:
        std::fprintf(stderr, "tavcam: the link file %s cannot be read\n", linkFile.c_str());
        return kExitNoPath;
    }
    return kExitNoPath;
}

} // namespace

int main(int argc, char** argv)
{
    std::int32_t precision = -1;
    if (argc != 3 || !platform::parseInt(argv[2], precision) || precision < 0 || precision > 2) {
        std::fprintf(stderr, "usage: tavcam \"<link file>\" <path precision 0 fine, 1 standard, "
                             "2 rough>\n");
        return kExitUsage;
    }
    const std::string linkFile = unquoted(argv[1]);
    SetPathPrecision(precision);
    // SIGTERM from the program that started it, or SIGINT at the console, cancels at once: the
    // strategies have no point at which to stop by themselves.
    platform::installTerminationHandler(nullptr, /*graceSeconds=*/0, kExitNoPath);

    const char* block = std::getenv("TAVCAM_PROGRESS_BLOCK");
    const char* semaphore = std::getenv("TAVCAM_PROGRESS_SEMAPHORE");
    if (block && *block && semaphore && *semaphore)
        TAVCAMCommon::UseObjectNames(block, semaphore);
    // Progress goes to the main program's channel; without it the calculation still runs.
    TAVCAMCommon::CreateCommonShareMem();
    int code = kExitNoPath;
    try {
        code = run(linkFile);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavcam: out of memory\n");
        code = kExitOutOfMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavcam: the calculation stopped: %s\n", e.what());
        code = kExitNoPath;
    }
    std::fflush(stdout);
    TAVCAMCommon::CloseCommonShareMem();
    return code;
}
