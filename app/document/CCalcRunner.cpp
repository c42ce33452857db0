// Calculation, simulation and import runs with their progress dialogs.
#include "app/document/CCalcRunner.h"

#include "app/document/KnownReasons.h"

#include "app/document/CTAVProgressDlg.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/CCalcProgressDialog.h"
#include "app/document/CUserSettings.h"
#include "app/document/CadImportReason.h"
#include "app/document/ErrorReason.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "core/TAVAISInfo.h"
#include "core/TAVCAMCommon.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/sim/TAVSimModel.h"

#include "platform/CNumber.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"

#include "cadio/CCadConverter.h"
#include "tavcam/ExitCodes.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

// Runs the long jobs of the document, calculating tool paths, simulating the cut and importing CAD
// models, and keeps a progress dialog alive meanwhile. Calculation and import each start a child
// program, poll its exit code and the progress channel, and judge the result by the exit code or
// the file left behind. Simulation cuts on a worker thread, while the calling thread serves the
// dialog. RunSimulation fills this box from the paths before InitSimulationStock reads it, so the
// order of the two matters. The runs share the project pointer, and calculation and simulation
// also share the last error text, which each clears at its start.
TPMBox3D g_simStockBox;

namespace {

namespace fs = std::filesystem;

// Removes the temporary files that the calculation `pid`, ended where it stood, was writing
// beside `ycl`: the engine names them "<ycl>.part.<pid>.<n>".
void removeTemporariesOf(const std::string& ycl, int pid)
{
    const fs::path target(ycl);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The dot after the pid keeps other calculations' files out: for pid 12 the prefix
    // "a.ycl.part.12." matches "a.ycl.part.12.0" but not "a.ycl.part.123.0".
    const std::string prefix = target.filename().string() + ".part." + std::to_string(pid) + ".";
    std::error_code failed;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

constexpr const char* kCalcProgram = "tavcam";
constexpr const char* kImportProgram = "TAVCADIO";
constexpr const char* kImportOutput = "TavMdl.Mdl";
constexpr const char* kImportErrors = "TavCadIO.err";
constexpr const char* kCalcErrors = "tavcam.err";
constexpr int kIdsPathNotMade = 43018;
// What is kept of a child's standard error for its last line (the reason the user is given).
constexpr std::size_t kErrorTailBytes = 64 * 1024;
constexpr double kDefaultToleranceMm = 0.01;
constexpr std::size_t kCommandLineLimit = 1023;
// Used both as the least advance worth showing and as the grid that shown positions are rounded
// down to.
constexpr int kProgressStep = 5;
// How long the calculation's progress dialog goes unserved at most while a child runs.
constexpr std::uint32_t kServeMs = 25;

// May return null when no host is set or the host has no settings; callers then fall back to fixed
// defaults.
CUserSettings* appSettings()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

/// A child's standard error, passed on to ours as it would have gone there, and the file
/// removed; its last kErrorTailBytes are kept for the reason, however much the child wrote.
std::string takeErrors(const fs::path& file)
{
    std::string tail;
    // errorsFileIn gives an empty path when the work folder does not exist; there is nothing to
    // read or remove then.
    if (file.empty())
        return tail;
    // The stream lives in the if statement, so it is closed before the file is removed below; an
    // open file may refuse deletion on Windows.
    if (std::ifstream in(file, std::ios::binary); in) {
        std::array<char, 8192> chunk;
        // The last read normally comes up short and sets the fail state, yet still delivers bytes.
        // Testing gcount as well keeps that final part, and the read after it returns 0 bytes and
        // ends the loop.
        while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            std::fwrite(chunk.data(), 1, got, stderr);
            tail.append(chunk.data(), got);
            // Trimming waits until the tail exceeds twice the limit (128 KiB) and then cuts it
            // back to 64 KiB, so the costly front erase does not run for every 8 KiB chunk. The
            // check after the loop brings the rest down to the limit.
            if (tail.size() > 2 * kErrorTailBytes)
                tail.erase(0, tail.size() - kErrorTailBytes);
        }
        std::fflush(stderr);
    }
    if (tail.size() > kErrorTailBytes)
        tail.erase(0, tail.size() - kErrorTailBytes);
    std::error_code ignored;
    fs::remove(file, ignored);
    return tail;
}

/// Where a program's standard error goes in the work space `folder`, the user's own folder where
/// nobody else can put a file of that name first; none (ours) without the folder.
fs::path errorsFileIn(const fs::path& folder, const char* name)
{
    std::error_code ignored;
    return fs::is_directory(folder, ignored) ? folder / name : fs::path();
}

/// Reads what earlier writers left on the progress channel, so that a new child starts clean.
void drainProgress()
{
    std::int32_t value = -1;
    // Stops when nothing can be read or when -1 arrives, the value both progress filters treat as
    // no progress. The bound of four reads keeps a writer that is still active from holding this
    // loop.
    for (int i = 0; i < 4 && TAVCAMCommon::GetProgressRatio(value) && value != -1; ++i) { }
}

const char* precisionName(std::int32_t precision)
{
    switch (precision) {
    case 0:
        return "Fine";
    case 1:
        return "Standard";
    case 2:
        return "Rough";
    default:
        return "unkown";
    }
}

// Hours are not wrapped at 24: 3725 s gives "01 h 02 m 05 s" and 90000 s gives "25 h 00 m 00 s".
std::string elapsedText(std::chrono::steady_clock::duration elapsed)
{
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return platform::formatC("%02lld h %02lld m %02lld s", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

bool rotaryOption(const CUserSettings* settings)
{
    return settings != nullptr && settings->machine.IsRotaryId7or9or23();
}

/// A process whose path the simulation cuts.
bool simulates(TAVProcess& process)
{
    TPMCLPath* path = process.GetCLPath();
    std::error_code ignored;
    return process.GetOutPutFlag() && path != nullptr && !path->IsEmpty() &&
           fs::exists(process.GetYCLFileName(), ignored);
}

} // namespace

// The first value other than -1 is accepted whatever it is. The raw value is remembered, not the
// rounded one: after 3 (shown as 0), 7 is dropped because it is 4 ahead, and 8 is shown as 5. A
// value that falls back is dropped too, so use a new filter for each child.
std::optional<int> CalcProgressFilter::accept(int value)
{
    if (value == -1)
        return std::nullopt;
    if (m_last && value - *m_last < kProgressStep)
        return std::nullopt;
    m_last = value;
    return value / kProgressStep * kProgressStep;
}

// Unlike the calculation's filter, this one lets the bar go back when the fall is large enough.
// With 42 remembered, 46 and 33 are dropped, 47 is shown as 45 and 32 as 30.
std::optional<int> ImportProgressFilter::accept(int value)
{
    if (value == -1)
        return std::nullopt;
    if (m_last) {
        const int move = value - *m_last;
        if ((move >= 0 && move < kProgressStep) || (move < 0 && move > -2 * kProgressStep))
            return std::nullopt;
    }
    m_last = value;
    return value / kProgressStep * kProgressStep;
}

// A dot in a folder name does no harm when the file has no extension: "a.b/model" yields
// "b/model", which matches nothing and gives -1.
int GetCadImportType(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return -1;
    std::string extension = path.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char outside ASCII can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "dxf")
        return 0;
    if (extension == "3dm")
        return 1;
    if (extension == "igs" || extension == "iges")
        return 2;
    if (extension == "stl")
        return 3;
    return -1;
}

std::vector<std::string> CadImportArguments(int type, const std::string& input, const std::string& output,
                                            double toleranceMm)
{
    // formatC writes in the C locale: the tolerance has a full stop under any user locale.
    return {std::to_string(type), input, output, platform::formatC("%lf", toleranceMm)};
}

CCalcRunner::CCalcRunner() = default;

CCalcRunner::CCalcRunner(Environment environment) : m_env(std::move(environment)) { }

// An empty folder in the environment means the programs are looked for beside the running one.
fs::path CCalcRunner::ProgramPath(const char* name) const
{
    const fs::path folder = m_env.programFolder.empty() ? platform::programFolder() : m_env.programFolder;
    return folder / name;
}

// The environment's box replaces the real one when it is set, so a run can go on without anybody
// answering a dialog.
int CCalcRunner::message(const std::string& text, unsigned type) const
{
    if (m_env.messageBox)
        return m_env.messageBox(text, type);
    return BusyMessageBox(QString::fromStdString(text), type);
}

int CCalcRunner::message(int stringId) const
{
    return message(LoadString(stringId), gui::MB_OK);
}

// Without a hook the work runs directly. It runs before this method returns when called that way,
// and callers rely on that by capturing locals by reference.
void CCalcRunner::withContext(const std::function<void()>& work) const
{
    if (m_env.withContext)
        m_env.withContext(work);
    else
        work();
}

// Returns false so that a catch block can hand the result straight on as the run's own. It
// replaces whatever reasons the run had collected until then.
bool CCalcRunner::stoppedBy(std::exception_ptr error)
{
    m_lastError = ErrorReason(std::move(error));
    TraceLog("Calculation stopped", m_lastError.c_str());
    return false;
}

void CCalcRunner::linkFileNotWritten(const TAVFile& job) const
{
    const std::string& reason = job.LinkFileError();
    (void)message(LoadString(kIdsPathNotMade) + (reason.empty() ? "" : "\n\n" + reason), gui::MB_OK);
}

// Does nothing when either name is empty. The copy uses an error code, so a full disk or a locked
// file is reported in the trace log and the calculation of the remaining processes goes on.
void CCalcRunner::keepFailedCalculation(const TAVFile& job, const TAVProcess& process)
{
    const fs::path model = job.GetCalcModelPath();
    fs::path kept = process.GetYLKFileName();
    if (model.empty() || kept.empty())
        return;
    // Replaces the link file's extension: "p1.ylk" becomes "p1.mdl". A copy kept from an earlier
    // failure under that name is overwritten.
    kept.replace_extension(".mdl");
    std::error_code error;
    fs::copy_file(model, kept, fs::copy_options::overwrite_existing, error);
    const std::string line = process.GetProcessName() + " : " +
                             (error ? "the calculation model was not kept: " + error.message()
                                    : "the calculation model was kept as " + kept.string());
    TraceLog("Calculation failed", line.c_str());
}

void CCalcRunner::ShowLastError() const
{
    if (!m_lastError.empty())
        (void)message(LoadString(kIdsPathNotMade) + "\n\n" + m_lastError, gui::MB_OK);
}

// Handles the processes one after another: write the link file, start the child, read the previous
// path while the child works, then wait and evaluate the exit code. Reading one step behind uses
// the child's running time for drawing. A process whose link file or calculation fails does not
// stop the others; a missing program, Cancel or lack of memory does.
bool CCalcRunner::CalculatePaths(TAVFile& job, const CalcRunOptions& options)
{
    m_lastError.clear();
    std::unique_ptr<CTAVProgressDlg> dialog;
    try {
        m_pProject = options.project != nullptr ? options.project : job.GetTAVProject();
        if (m_pProject == nullptr)
            return true;
        const std::int32_t count = m_pProject->GetProcessNumber();
        int needed = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (m_pProject->GetProcess(i)->IsCreatePath())
                ++needed;
        }
        if (needed == 0)
            return true;
        // The simulation mode is switched on only when the job's own process list is calculated,
        // not for a project passed in the options. RunSimulation switches it off again after a run
        // that was not cancelled.
        if (options.project == nullptr)
            job.SetCreateSimMode(true);

        if (options.showProgress) {
            dialog = std::make_unique<CTAVProgressDlg>(m_env.clock);
            dialog->Create(m_env.owner);
            if (m_env.dialogMade)
                m_env.dialogMade(*dialog);
            // The dialog carries two measures: this range counts processes and is followed through
            // SetPos2, while SetPos shows the percentage of the process being calculated.
            dialog->SetRange(0, needed);
            dialog->show();
            dialog->SetStep(kProgressStep);
        }

        CUserSettings* settings = appSettings();
        double depth = 0.0;
        const bool hasDepth = settings != nullptr && settings->GetLimitDepth(depth);
        double stroke[3] = {0.0, 0.0, 0.0};
        if (settings != nullptr)
            settings->GetStroke(stroke);
        // The cylinder's axis lies along X, centred on the origin: a stroke of 200 gives end
        // points at -100 and 100. Without settings both points fall on the origin and hasDepth is
        // false.
        job.SetCenterCylinderInfo(hasDepth, depth, TPMVec3D(-stroke[0] / 2.0, 0.0, 0.0),
                                  TPMVec3D(stroke[0] / 2.0, 0.0, 0.0));
        job.InitalizeCuttingArea();
        if (job.GetCoreSetting() != nullptr)
            job.GetCoreSetting()->SetToolDiamRateColCheck(GetToolDiamRateColCheck());
        // Without settings the precision is 2, which the trace log calls "Rough", and paths are
        // drawn with rounding option 0.
        const std::int32_t precision = settings != nullptr ? settings->path_precision : 2;
        const std::int32_t twoDecimals = settings != nullptr ? settings->path_display_rounding : 0;
        const TAVFile::WriteYLKFileOption ylkOption{rotaryOption(settings), options.drilling};

        int finished = 0;
        // A path is read and drawn while the next process is computed. `unread`: the process
        // whose path waits; `modelUsedBy`: the process after which the calculation model goes,
        // once no child needs it any more (each link file writes it anew). A path taken after
        // the next link file was written leaves the model to the next process.
        TAVProcess* unread = nullptr;
        // Example with A and B: B's link file is written and B started, then A's path is read with
        // modelIsItsOwn false, so the model stays for B. After the loop B's path is read with
        // true, and ClearProcessCAM is called for B alone.
        TAVProcess* modelUsedBy = nullptr;
        // Reads and draws the waiting path, if there is one. Pass true only while no later link
        // file has been written, since the model on hand then still belongs to that path's
        // process. A path that cannot be read or drawn is not counted as finished and makes no
        // claim on the model.
        const auto takePath = [&](bool modelIsItsOwn) {
            if (unread == nullptr)
                return;
            // The exchange empties `unread` before the work begins, so a second call finds nothing
            // to do and no path is drawn or counted twice.
            TAVProcess* const process = std::exchange(unread, nullptr);
            bool drawn = false;
            // Reading the path needs no drawing context; only building its display object goes
            // through withContext.
            if (process->ReadCLPath())
                withContext([&] { drawn = process->CreateCLAISObject(twoDecimals); });
            if (!drawn)
                return;
            if (modelIsItsOwn)
                modelUsedBy = process;
            ++finished;
        };
        for (std::int32_t i = 0; i < count; ++i) {
            TAVProcess* process = m_pProject->GetProcess(i);
            if (process == nullptr || !process->IsCreatePath())
                continue;
            // The old path and its YCL file go before anything can fail. Otherwise a process that
            // fails now would keep a path from earlier settings, and the simulation, which looks
            // for both, would cut it.
            process->ClearCLPath();
            std::error_code ignored;
            fs::remove(process->GetYCLFileName(), ignored);
            if (!job.WriteYLKFile(process, ylkOption)) {
                takePath(/*modelIsItsOwn=*/true);
                linkFileNotWritten(job);
                continue;
            }
            // The link file wrote the calculation model anew for this child.
            modelUsedBy = nullptr;

            // Must come before the start: a ratio left by the previous child would otherwise be
            // shown as this one's progress, and the filter would then drop the lower values that
            // follow.
            drainProgress();
            platform::Process child;
            const fs::path program = ProgramPath(kCalcProgram);
            // What the calculation says on its way out is the reason a process is left without
            // a path.
            const fs::path errors = errorsFileIn(job.GetTargetWorkSpaceName(), kCalcErrors);
            // The child receives the link file's name and the precision as a number; what it
            // writes to standard error goes to `errors`, or to our own stream when that path is
            // empty.
            if (!child.start(program, {process->GetYLKFileName(), std::to_string(precision)}, {}, errors)) {
                // Nothing can be calculated without the program: say so once and stop.
                takePath(/*modelIsItsOwn=*/false);
                (void)takeErrors(errors);
                (void)message(child.error(), gui::MB_OK);
                break;
            }
            const bool trace = IsTraceLogOn();
            const auto started = std::chrono::steady_clock::now();
            // The child is already running here, so reading and drawing the previous path costs no
            // extra waiting. From here on `unread` is null until this child succeeds.
            takePath(/*modelIsItsOwn=*/false);
            if (dialog != nullptr) {
                dialog->SetPos2(finished);
                dialog->SetText(process->GetProcessName());
                dialog->SetPos(0);
            }
            if (trace) {
                const std::string line =
                    platform::formatC(" %s : %s", process->GetProcessName().c_str(), precisionName(precision));
                TraceLog("Calculate Path Setting", line.c_str());
            }

            bool cancelled = false;
            // Made anew for each process, because each one counts from the beginning and the
            // filter never accepts a falling value.
            CalcProgressFilter filter;
            std::int32_t code = platform::Process::kStillActive;
            for (;;) {
                // The exit code is fetched before the waiting and the progress, so a child that
                // ends at once leaves the loop without a wait.
                code = child.exitCode();
                if (trace) {
                    platform::Process::MemoryUsage usage;
                    if (child.memoryUsage(usage)) {
                        const auto current = static_cast<long long>(usage.currentKb);
                        const auto peak = static_cast<long long>(usage.peakKb);
                        const std::string line = platform::formatC(
                            " %s : Current %lld KB ( %lld MB) / Max %lld KB ( %lld MB)",
                            process->GetProcessName().c_str(), current, current / 1024, peak, peak / 1024);
                        TraceLog("Memory usage", line.c_str());
                    }
                }
                if (code != platform::Process::kStillActive) {
                    // A Cancel pressed while the child ran counts though the child ended before
                    // the dialog was looked at again.
                    if (dialog != nullptr && dialog->CheckCancel())
                        cancelled = true;
                    break;
                }
                // The wait ends the moment the child does; meanwhile the dialog is served a
                // few dozen times a second.
                (void)child.wait(kServeMs);
                // The loop is not left here. After the termination it goes round until the exit
                // code shows that the child has really ended, and only then are its files cleaned
                // up.
                if (dialog != nullptr && dialog->CheckCancel()) {
                    (void)child.terminate(kCancelExitCode);
                    cancelled = true;
                }
                std::int32_t value = -1;
                if (TAVCAMCommon::GetProgressRatio(value)) {
                    if (const std::optional<int> shown = filter.accept(value); shown && dialog != nullptr)
                        dialog->SetPos(*shown);
                }
            }
            if (trace) {
                const std::string line =
                    platform::formatC(" %s : %s", process->GetProcessName().c_str(),
                                      elapsedText(std::chrono::steady_clock::now() - started).c_str());
                TraceLog("Process time", line.c_str());
            }

            // Read once the child has ended, so the text is complete, and before the exit code is
            // judged, so the errors file is removed on every outcome.
            const std::string said = takeErrors(errors);

            // Tested before the exit code: a terminated child ends with kCancelExitCode, which
            // would otherwise be handled as a failed calculation with a reason and a kept model.
            if (cancelled) {
                // Ended where it stood, the calculation leaves what it was writing: its temporary
                // beside the YCL name and a YCL file it began go, as the old YCL file went before.
                removeTemporariesOf(process->GetYCLFileName(), child.pid());
                fs::remove(process->GetYCLFileName(), ignored);
                break;
            }
            // Ends the whole run instead of going on to the next process. The user gets message
            // 43063 and nothing is added to the last error text.
            if (code == tavcam::kExitOutOfMemory) {
                (void)message(43063);
                break;
            }
            if (dialog != nullptr)
                dialog->SetPos(100);
            if (code == tavcam::kExitPathWritten) {
                // The path is not read yet; this waits until the next child runs, the next link
                // file fails or the loop ends. takePath then counts the process as finished.
                unread = process;
                continue;
            }
            // The user reads the reason in Japanese; the trace keeps the program's own words.
            if (const std::string reason = LastErrorLine(said); !reason.empty()) {
                // Each failed process adds one line, with a line break before every line but the
                // first, so that ShowLastError can list them all in one box.
                m_lastError +=
                    (m_lastError.empty() ? "" : "\n") + process->GetProcessName() + " : " + CalculationReason(reason);
                TraceLog("Calculation failed", (process->GetProcessName() + " : " + reason).c_str());
            }
            // Copy the model now: the next process's link file writes it anew. Only after that may
            // the model be given up, which naming this process in `modelUsedBy` arranges.
            keepFailedCalculation(job, *process);
            modelUsedBy = process;
            ++finished;
        }
        // Picks up the last successful path, for which no further child was started. After Cancel
        // nothing waits and the call has no effect.
        takePath(/*modelIsItsOwn=*/true);
        if (modelUsedBy != nullptr)
            job.ClearProcessCAM(modelUsedBy);

        if (dialog != nullptr) {
            dialog->SetPos2(needed);
            dialog->PumpMessages();
            dialog->hide();
        }
        if (m_env.owner != nullptr)
            m_env.owner->activateWindow();
        return true;
    } catch (...) {
        return stoppedBy(std::current_exception());
    }
}

int CCalcRunner::SimulationWorker(TAVSimModel& model)
{
    return model.CuttingMdl(nullptr) ? 0 : 1;
}

// Needs g_simStockBox merged from the paths and, for the X limits of mode 4 and the X and Y limits
// of mode 5, keeps the stock to the region the tools reach. The narrow range is handed over as
// work range, and a slightly wider one becomes the base body.
bool CCalcRunner::InitSimulationStock(TAVFile& job, TAVSimModel& model)
{
    switch (model.GetAxisMode()) {
    case 3:
        return model.InitalBase3AxisModel(job.GetCuttingArea());
    case 4: {
        double radius = 0.0;
        TPMBox3D box;
        // When no cylinder can be had, radius 0 and the cutting area stand in; the radius is reset
        // because the failed call may have changed it.
        if (!job.GetCuttingCylinder(radius, box)) {
            radius = 0.0;
            box = job.GetCuttingArea();
        }
        box.Offset(0.001);
        if (job.GetModel() != nullptr) {
            double inner = 0.0;
            double outer = 0.0;
            job.GetModel()->GetDspInOutR(inner, outer);
            model.SetMdlMaxR(outer);
        }
        double low = std::max(g_simStockBox.GetMin().x, box.GetMin().x);
        double high = std::min(g_simStockBox.GetMax().x, box.GetMax().x);
        // Must run before the box's X limits are overwritten below, because the second argument is
        // the full, unclipped length.
        model.Set4AxisWorkRange(TPMMinMax(low, high), TPMMinMax(box.GetMin().x, box.GetMax().x));
        // The margin is 5 % of the length, at most 5 at each end: a length of 60 is widened by 3,
        // a length of 200 by 5 rather than 10.
        const double widen = std::min(5.0, 0.05 * (high - low));
        low -= widen;
        high += widen;
        box.GetMin().x = low;
        box.GetMax().x = high;
        return model.NeoInitalBase4AxisModel(box, radius);
    }
    case 5: {
        TPMBox3D area = job.GetCuttingArea();
        area.Offset(0.001);
        // Takes the box by value, so the shared stock box stays as it is. X and Y become the
        // overlap with the cutting area, while Z is taken over whole from that area.
        const auto clipped = [&](TPMBox3D box) {
            box.GetMin().x = std::max(box.GetMin().x, area.GetMin().x);
            box.GetMin().y = std::max(box.GetMin().y, area.GetMin().y);
            box.GetMax().x = std::min(box.GetMax().x, area.GetMax().x);
            box.GetMax().y = std::min(box.GetMax().y, area.GetMax().y);
            box.GetMin().z = area.GetMin().z;
            box.GetMax().z = area.GetMax().z;
            return box;
        };
        model.SetIndexWorkRange(clipped(g_simStockBox), area);
        TPMBox3D base = g_simStockBox;
        const double extent = std::max(base.GetMax().x - base.GetMin().x, base.GetMax().y - base.GetMin().y);
        // The longer of the X and Y sides sets one margin for both directions, again 5 % and at
        // most 5. Clipping after the widening keeps the margin from reaching beyond the cutting
        // area.
        const double widen = std::min(5.0, 0.05 * extent);
        base.GetMin().x -= widen;
        base.GetMin().y -= widen;
        base.GetMax().x += widen;
        base.GetMax().y += widen;
        return model.InitalBaseIndexModel(clipped(base));
    }
    default:
        return true;
    }
}

// Works in two passes: the first joins the boxes of all paths to size the stock, the second cuts
// the processes one by one. The dialog, the link files and the drawing stay on the calling thread;
// only the cutting runs on the worker.
bool CCalcRunner::RunSimulation(TAVFile& job, CCarvonaDoc& document)
{
    m_lastError.clear();
    std::unique_ptr<CCalcProgressDialog> dialog;
    try {
        if (job.GetModel() != nullptr)
            job.GetModel()->SetIsDisplay(false);
        if (job.GetSupport() != nullptr)
            job.GetSupport()->SetIsDisplay(false);
        m_pProject = job.GetTAVProject();
        // The box is global and still holds the previous run's union, so it is reset before the
        // merging starts.
        g_simStockBox.Initalize();
        const std::int32_t count = m_pProject != nullptr ? m_pProject->GetProcessNumber() : 0;

        int withOutput = 0;
        TAVProcess* lastWithPath = nullptr;
        TAVProcess* first = nullptr;
        for (std::int32_t i = 0; i < count; ++i) {
            TAVProcess* process = m_pProject->GetProcess(i);
            if (!process->GetOutPutFlag())
                continue;
            ++withOutput;
            if (first == nullptr)
                first = process;
            TPMCLPath* path = process->GetCLPath();
            if (path == nullptr || path->IsEmpty())
                continue;
            TPMBox3D box = path->GetMinMax();
            box.Transform(path->GetTrsfMatrix());
            // Widens the box by the tool radius plus 1, since the path follows the tool and not
            // the edge of the cut: a tool of diameter 10 adds 6. This comes after the
            // transformation, so the margin applies in the stock's coordinates.
            box.Offset2D(path->GetToolDia() / 2.0 + 1.0);
            g_simStockBox.Merge(box);
            lastWithPath = process;
        }

        // The first process with output decides the mode for the whole run. Mode 3 is left for the
        // case that no process has output; the second loop then cuts nothing.
        const int mode = first == nullptr ? 3 : first->Get4AxisMode() == 1 ? 4 : 5;
        auto model = std::make_unique<TAVSimModel>(mode);
        job.DeleteSimModel();
        TAVSimModel* sim = model.get();
        // The job takes the model over here, and `sim` stays a plain pointer to it. The job must
        // therefore keep the model until this run is through.
        job.SetSimModel(model.release());
        sim->SetAISIndex(mode == 3 ? -1 : TAVAISInfo::GetAISIndexCount());
        sim->SetTargetDirName(job.GetTargetWorkSpaceName());

        dialog = std::make_unique<CCalcProgressDialog>(m_env.clock);
        dialog->Create(m_env.owner);
        if (m_env.dialogMade)
            m_env.dialogMade(*dialog);
        dialog->show();
        dialog->SetRange(0, 100);
        dialog->SetPos(0);

        if (!InitSimulationStock(job, *sim))
            return false;

        // False when there is no stock to draw or its list cannot be made: the view then keeps
        // what it showed, and the simulated stock itself is whole either way.
        withContext([&] { (void)sim->CreateAISObject(false); });
        sim->SetIsDisplay(true);
        dialog->SetPos(5);
        dialog->SetSubRange(5, 100);
        const TAVFile::WriteYLKFileOption ylkOption{rotaryOption(appSettings()), false};

        bool cancelled = false;
        int done = 0;
        // At least 1, because the progress formula divides by it even if the list changes nothing.
        const int c = std::max(withOutput, 1);
        for (std::int32_t i = 0; i < count; ++i) {
            TAVProcess* process = m_pProject->GetProcess(i);
            document.UpdateViewBackground();
            if (!simulates(*process) || cancelled)
                continue;
            // Catches a Cancel pressed between two cuts, before another link file is written. The
            // loop then runs on without cutting, and only the view background is updated for the
            // remaining processes.
            if (dialog->TakeCancel()) {
                cancelled = true;
                continue;
            }
            dialog->SetModelText(process->GetProcessName());
            if (!job.WriteYLKFile(process, ylkOption)) {
                linkFileNotWritten(job);
                continue;
            }
            sim->SetProcessInfo(process);
            std::atomic<bool> ended{false};
            // Written by the worker and read after the join, which orders the two accesses; only
            // `ended` is read while the thread runs and so needs to be atomic.
            int workerResult = 1;
            std::thread worker([&] {
                workerResult = SimulationWorker(*sim);
                ended = true;
            });
            int lastRatio = -1;
            while (!ended) {
                dialog->PumpMessages(25);
                if (dialog->TakeCancel()) {
                    // Asks the cutting to stop and then waits for the thread. The join cannot be
                    // left out: the worker uses locals of this block by reference, and destroying
                    // a joinable std::thread ends the program.
                    TAVCAMCommon::ExecuteCancel();
                    worker.join();
                    cancelled = true;
                    break;
                }
                const int ratio = static_cast<int>(TAVSimModel::GetCalcProgressRatio() * 100.0);
                if (ratio != lastRatio) {
                    // The first 5 % belong to the stock, the other 95 are shared equally among the
                    // processes. With c = 2, done = 1 and ratio 40 this is 5 + 47 + 19 = 71, shown
                    // as 70.
                    int position = 5 + done * 95 / c + static_cast<int>(95.0 / c * ratio / 100.0);
                    position = position / kProgressStep * kProgressStep;
                    // The rounding leaves 95 or 100 at the top; 100 is not shown here but set
                    // after the loop, when the view file has been dealt with.
                    if (position < 99) {
                        if (position >= dialog->GetPos() + 1)
                            dialog->SetPos(position);
                        lastRatio = ratio;
                    }
                    dialog->PumpMessages(100);
                }
            }
            // After Cancel the thread has already been joined, and joining it twice would throw.
            if (worker.joinable())
                worker.join();
            if (cancelled)
                break;
            (void)workerResult;
            const bool last = process == lastWithPath;
            // As before the loop: only the drawing of the stock is lost, never the stock.
            withContext([&] { (void)sim->CreateAISObject(last); });
            ++done;
            if (done < c)
                dialog->SetSubPos(0, c, done);
            dialog->PumpMessages(100);
        }

        // A cancelled run leaves the simulation mode on and writes no view file, as its stock
        // holds only part of the cuts.
        if (!cancelled) {
            job.SetCreateSimMode(false);
            // The run stands without the view file (it is made again by the next run); the
            // trace log says it is missing.
            if (!sim->WriteViewModel("Sim.map"))
                TraceLog("Simulation", "the view model file Sim.map was not written");
        }
        dialog->SetPos(100);
        dialog->PumpMessages(100);
        sim->ClearData();
        dialog->hide();
        if (m_env.owner != nullptr)
            m_env.owner->activateWindow();
        return true;
    } catch (...) {
        return stoppedBy(std::current_exception());
    }
}

// The answer counts only when `noShift` is set; without it the result is 0 on every machine.
std::int32_t CCalcRunner::ClampModelOrigin(const CMachineConfig& machine, bool willow, bool noShift)
{
    if (!noShift)
        return 0;
    if (willow)
        return 1;
    // With table_id other than 13, rotation_id 0 or 21 gives 0 and any other, such as 7, gives 1;
    // table_id 13 gives 1 whatever the rotation is.
    return machine.table_id == 13 || (machine.rotation_id != 0 && machine.rotation_id != 21) ? 1 : 0;
}

// Asks its questions first, so a refusal there leaves before the old output is deleted or a
// program started. Success is measured by the model file and not by the exit code, which serves
// only to choose the message when that file is absent.
bool CCalcRunner::ImportCadModel(CCarvonaDoc* /*document*/, const std::string& path, TAVFile& job, bool /*flag*/)
{
    const int type = GetCadImportType(path);
    double tolerance = kDefaultToleranceMm;
    if ((type == 1 || type == 2) && m_env.askTolerance && !m_env.askTolerance(tolerance))
        return false;

    if (CUserSettings* settings = appSettings(); settings != nullptr && m_env.askClamp) {
        // A reference, not a copy: ClampModelOrigin runs after the dialog has closed and sees any
        // change made to the machine settings meanwhile.
        const CMachineConfig& machine = settings->machine;
        bool noShift = false;
        const bool willow = machine.IsMachineId9or10() || m_env.gemworks;
        if (willow || machine.IsMachineId11()) {
            if (!m_env.askClamp(m_env.gemworks ? 9 : machine.machine_id, noShift))
                return false;
            // The origin is adjusted before the conversion, so it is already in place when the job
            // opens the new model.
            if (ClampModelOrigin(machine, willow, noShift) == 1)
                job.AdjustModelOrigin(1);
        }
    }

    const fs::path output = fs::path(job.GetTargetWorkSpaceName()) / kImportOutput;
    std::error_code ignored;
    // Without this, a model from an earlier import would pass the existence test below although
    // the present conversion failed.
    fs::remove(output, ignored);
    const std::vector<std::string> arguments = CadImportArguments(type, path, output.string(), tolerance);
    // Built only to measure its length against the limit; the child is started with the argument
    // list. The tolerance 0.01 appears in it as "0.010000".
    const std::string commandLine = platform::formatC("\"TavCadIO.exe\" \"%d\" \"%s\" \"%s\" \"%s\"", type,
                                                      path.c_str(), output.string().c_str(), arguments[3].c_str());
    if (commandLine.size() > kCommandLineLimit)
        return false;

    auto dialog = std::make_unique<CCalcProgressDialog>(m_env.clock);
    dialog->Create(m_env.owner);
    if (m_env.dialogMade)
        m_env.dialogMade(*dialog);
    dialog->SetText(QString::fromStdString(LoadString(42912)));
    dialog->show();
    dialog->SetRange(0, 100);
    dialog->SetPos(0);

    drainProgress();
    platform::Process child;
    // What the program says on its way out is the reason the user is given.
    const fs::path errors = errorsFileIn(job.GetTargetWorkSpaceName(), kImportErrors);
    if (!child.start(ProgramPath(kImportProgram), arguments, fs::temp_directory_path(ignored), errors))
        return false;

    ImportProgressFilter filter;
    std::int32_t code = platform::Process::kStillActive;
    // The assignment inside the condition keeps the final exit code for the choice of message
    // after the loop.
    while ((code = child.exitCode()) == platform::Process::kStillActive) {
        dialog->PumpMessages(100);
        if (dialog->TakeCancel()) {
            (void)child.terminateGracefully(kCancelExitCode, kImportGraceMs);
            // Runs after the child has been ended, so a model finished just before the Cancel does
            // not stay behind in the work folder.
            fs::remove(output, ignored);
            (void)takeErrors(errors);
            return false;
        }
        std::int32_t value = -1;
        if (TAVCAMCommon::GetProgressRatio(value)) {
            if (const std::optional<int> shown = filter.accept(value))
                dialog->SetPos(*shown);
        }
    }
    dialog->SetPos(90);
    dialog->PumpMessages(100);
    const std::string said = takeErrors(errors);

    // A missing file means failure whatever the exit code says; lack of memory has its own
    // message, other causes are shown with the reason drawn from the program's error text.
    if (!fs::exists(output, ignored)) {
        if (code == CCadConverter::kExitOutOfMemory) {
            (void)message(43063);
        } else {
            const std::string reason = CadImportReason(said, path);
            (void)message(LoadString(42905) + (reason.empty() ? "" : "\n\n" + reason), gui::MB_OK);
        }
        return false;
    }
    // The import succeeds only with a model the job can read.
    if (job.OpenTavMdlFile(output.string(), true) != 0) {
        (void)message(42905);
        return false;
    }
    dialog->SetPos(100);
    dialog->PumpMessages(100);
    dialog->hide();
    if (m_env.owner != nullptr)
        m_env.owner->activateWindow();
    return true;
}
