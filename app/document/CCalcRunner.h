// The three long runs of the main program outside the interface code: the tool-path calculation
// (the calculation program once per process), the stock simulation (on a worker thread) and the
// CAD import (the import program). Each shows a progress dialog, follows the progress channel or
// the simulation model, offers Cancel and turns exit codes into messages.
#pragma once

#include "math/TPMBox3D.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CCarvonaDoc;
class CMachineConfig;
class QObject;
class QWidget;
class TAVFile;
class TAVProcess;
class TAVProject;
class TAVSimModel;

namespace platform {
class Clock;
}

/// The union of the boxes of the paths of the last simulation run.
extern TPMBox3D g_simStockBox;

/// What a calculation run is asked to do.
struct CalcRunOptions {
    /// Null: the job's own process list.
    TAVProject* project = nullptr;
    bool showProgress = true;
    /// Hole heights measured from the work top.
    bool drilling = false;
};

class CCalcRunner {
public:
    /// Where the runner finds its programs, how it paces its waits and where its dialogs and
    /// messages go.
    struct Environment {
        /// Paces the dispatch cycles; the real clock when null.
        platform::Clock* clock = nullptr;
        /// The folder of "tavcam" and "TAVCADIO"; beside the running program when empty.
        std::filesystem::path programFolder;
        /// Owner of the dialogs; activated after a run.
        QWidget* owner = nullptr;
        /// Shows a busy message box; the answer.
        std::function<int(const std::string& text, unsigned type)> messageBox;
        /// Runs work that compiles display lists with the view's GL context current.
        std::function<void(const std::function<void()>&)> withContext;
        /// Called with each progress dialog right after it is made (tests press Cancel through it).
        std::function<void(QObject& dialog)> dialogMade;
        /// Asks the conversion tolerance of 3DM and IGES imports; false cancels the import.
        std::function<bool(double& tolerance)> askTolerance;
        /// The program runs with the "gemworks" switch: the Willow clamp question for every machine.
        bool gemworks = false;
        /// Asks the clamp type of the jewellery models; false cancels, `noShift` is the choice.
        std::function<bool(int machineId, bool& noShift)> askClamp;
    };

    /// Exit code a cancelled child is ended with.
    static constexpr std::int32_t kCancelExitCode = -100;
    /// The import program's time to remove its temporary files after it is asked to end.
    static constexpr std::uint32_t kImportGraceMs = 2000;

    CCalcRunner();
    explicit CCalcRunner(Environment environment);

    /// Calculates the path of every process that needs one; true when the run ended (done,
    /// cancelled or stopped by a memory shortage), false only when an exception ended it.
    bool CalculatePaths(TAVFile& job, const CalcRunOptions& options);
    /// Cuts the computed paths into a new simulated stock; false when the base stock could not
    /// be built or an exception ended the run, true otherwise (also after Cancel).
    bool RunSimulation(TAVFile& job, CCarvonaDoc& document);
    bool InitSimulationStock(TAVFile& job, TAVSimModel& model);
    /// Converts `path` into the job's model through the import program; true when the model
    /// file was written and loaded into the job.
    bool ImportCadModel(CCarvonaDoc* document, const std::string& path, TAVFile& job, bool flag);
    /// The model-origin type the clamp dialog's answer gives an imported model on `machine`
    /// (as configured once the dialog closed): 1 keeps the model's own coordinates, 0 puts its
    /// centre at the origin. The Willow's dialog (`willow`) keeps them whenever the centre is
    /// not asked for; the Hawthorn's only on its swivel table and on the rotary units other
    /// than the modelling one.
    static std::int32_t ClampModelOrigin(const CMachineConfig& machine, bool willow, bool noShift);
    /// The worker thread's body: 0 when the current process's path was cut, else 1.
    static int SimulationWorker(TAVSimModel& model);

    [[nodiscard]] std::filesystem::path ProgramPath(const char* name) const;
    /// What went wrong in the last CalculatePaths or RunSimulation: the reason of an exception
    /// that ended it (the run returned false), or, one line each, "<process> : <reason>" for the
    /// processes the calculation program ended without a path, in its own last words. Empty when
    /// nothing went wrong or nothing was said.
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }
    /// Tells the user what lastError() holds, below message 43018; nothing when it is empty.
    void ShowLastError() const;

private:
    int message(const std::string& text, unsigned type) const;
    int message(int stringId) const;
    void withContext(const std::function<void()>& work) const;
    // Message 43018 for a process whose link file was not written, with the job's reason.
    void linkFileNotWritten(const TAVFile& job) const;
    // A process left without a path keeps what was calculated from for the user's report: its
    // link file stays, and the calculation model, which the next process writes again, is copied
    // beside it under the link file's name with ".mdl".
    static void keepFailedCalculation(const TAVFile& job, const TAVProcess& process);
    // Keeps the reason of an exception that ended a run and writes it to the trace log; false.
    bool stoppedBy(std::exception_ptr error);

    Environment m_env;
    TAVProject* m_pProject = nullptr;
    std::string m_lastError;
};

/// The import type of the extension after the last '.', without regard to case: "dxf" 0,
/// "3dm" 1, "igs" and "iges" 2, "stl" 3, anything else -1.
[[nodiscard]] int GetCadImportType(const std::string& path);
/// The import program's arguments: type, input, output and the tolerance with six decimals
/// and a full stop whatever the locale.
[[nodiscard]] std::vector<std::string> CadImportArguments(int type, const std::string& input, const std::string& output,
                                                          double toleranceMm);

/// Thins the calculation program's progress: values less than 5 above the last shown one and
/// -1 are dropped, the rest shown rounded down to a multiple of 5.
class CalcProgressFilter {
public:
    /// The position to show for `value`, or nothing.
    std::optional<int> accept(int value);

private:
    std::optional<int> m_last;
};

/// The import's thinning: a move forward by less than 5 or back by less than 10 is dropped.
class ImportProgressFilter {
public:
    std::optional<int> accept(int value);

private:
    std::optional<int> m_last;
};
