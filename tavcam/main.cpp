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
#include "core/engine/IofParallel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/StrategyNotes.h"
#include "core/strategy/StrategyRunner.h"
#include "platform/CNumber.h"
#include "platform/RegularFile.h"
#include "platform/TerminationHandler.h"
#include "platform/UsableCores.h"
#include "tavcam/ExitCodes.h"
#include "tavcam/LinkFileCheck.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

// The last note a strategy gave: a run that makes no path names it as the reason, since the
// main program shows the last line it is told.
std::string g_lastNote;

using tavcam::kExitModeNotAvailable;
using tavcam::kExitNoPath;
using tavcam::kExitOutOfMemory;
using tavcam::kExitPathWritten;
using tavcam::kExitUsage;

// The runner's command line quotes the file name; a quoted argument that reaches us whole keeps
// them, so they are taken off here.
std::string unquoted(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// The tool-centre kernel's workers start at the first step that shares out work, and take some
// milliseconds to come up: the model's reading, the first such step, then ran on the calling
// thread alone. They are started here, while the model file is checked, for a job that cuts a
// model. A machine that refuses a thread leaves the work to the threads there are.
void startKernelWorkers()
{
    (void)IofRunOnWorkers(
        platform::usableCores() - 1, [](void*) {}, nullptr);
}

// Only regular files are read: a FIFO as the link file or the model would block the calculation
// and a device would never end (the YCL name is checked with the link file's values). A missing
// file is said where it is read.
std::string unreadableInput(const std::string& linkFile)
{
    const auto fault = [](const char* what, const std::string& path) {
        std::error_code missing;
        if (path.empty() || !std::filesystem::exists(path, missing))
            return std::string();
        const std::string why = platform::inputFileFault(path);
        return why.empty() ? why : platform::fileFaultMessage(what, path, why);
    };
    if (std::string why = fault("the link file", linkFile); !why.empty())
        return why;
    TAVCuttingProjectInfo header(linkFile.c_str());
    try {
        if (!header.ReadYLK())
            return {};
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
    const std::string model = header.GetTargetMdlName();
    if (std::string why = fault("the model file", model); !why.empty())
        return why;
    // Every strategy but drilling cuts the model file: it is whole, or refused. A model cut short
    // was machined as the smaller part it held (a 24 mm gouge), a corner that is no number puts
    // the model nowhere, and one far beyond any machine (a bit turned in a coordinate) made a run
    // without end. A missing model is said by the strategy that reads it.
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    std::error_code missing;
    if (model.empty() || !modeReader.ReadCuttingMode() || modeReader.GetCuttingMode() == TAV_CUTTING_FIXED_CYCLE ||
        modeReader.GetCuttingMode() == TAV_CUTTING_NONE || !std::filesystem::exists(model, missing))
        return {};
    startKernelWorkers();
    const std::string why = TAVTriModel::CheckModelFile(model.c_str(), tavcam::kFarthestModelMm);
    return why.empty() ? why : "the model file \"" + model + "\" is refused: " + why;
}

int run(const std::string& linkFile)
{
    if (const std::string fault = unreadableInput(linkFile); !fault.empty()) {
        std::fprintf(stderr, "tavcam: %s\n", fault.c_str());
        return kExitNoPath;
    }
    if (const std::string fault = tavcam::refusedLinkFileValue(linkFile); !fault.empty()) {
        std::fprintf(stderr, "tavcam: the link file %s is refused: %s\n", linkFile.c_str(), fault.c_str());
        return kExitNoPath;
    }
    // A cancel ends the calculation where it stands: the file it was writing goes with it (the
    // engine's temporary beside the YCL name removes itself), and a YCL file the run began or
    // replaced alike.
    // Once the YCL file is in place the run is done: a cancel then is too late and leaves it.
    if (const std::string ycl = StrategyRunner::yclFileName(linkFile.c_str()); !ycl.empty()) {
        platform::setTerminationCleanupOutput(ycl);
        platform::setTerminationResultFile(ycl);
    }
    TAVCuttingMode mode = TAV_CUTTING_NONE;
    switch (StrategyRunner::run(linkFile.c_str(), mode)) {
    case StrategyRunner::Result::PathWritten:
        TAVCAMCommon::WriteProgressRatio(100);
        std::printf("Calc End\n");
        return kExitPathWritten;
    case StrategyRunner::Result::NoPath:
        std::fprintf(stderr, "tavcam: no tool path was made from the link file %s%s%s\n", linkFile.c_str(),
                     g_lastNote.empty() ? "" : ": ", g_lastNote.c_str());
        return kExitNoPath;
    case StrategyRunner::Result::ModeNotAvailable:
        // A file without a CUTTING_MODE keeps the mode of no strategy.
        if (mode == TAV_CUTTING_NONE)
            std::fprintf(stderr, "tavcam: the link file %s names no cutting mode (CUTTING_MODE 0 to 4)\n",
                         linkFile.c_str());
        else
            std::fprintf(stderr, "tavcam: cutting mode %d is not available in this build\n", static_cast<int>(mode));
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
    // strategies have no point at which to stop by themselves. The progress channel goes with
    // the run, as it does when the run ends by itself.
    platform::installTerminationThread(TAVCAMCommon::ReleaseCommonShareMem, kExitNoPath);
    // A file-size limit fails the YCL file's write as a full disk does: the run ends 3 with a
    // note and leaves nothing behind.
    platform::failWritesPastFileSizeLimit();

    const char* block = std::getenv("TAVCAM_PROGRESS_BLOCK");
    const char* semaphore = std::getenv("TAVCAM_PROGRESS_SEMAPHORE");
    if (block && *block && semaphore && *semaphore)
        TAVCAMCommon::UseObjectNames(block, semaphore);
    // Progress goes to the main program's channel; without it the calculation still runs (the
    // missing channel is said on the console).
    (void)TAVCAMCommon::CreateCommonShareMem();
    // What a strategy notes beside its result goes to standard error as it comes.
    StrategyNotes::setSink([](const std::string& note) {
        std::fprintf(stderr, "%s\n", note.c_str());
        g_lastNote = note;
    });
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
