// Sending a command file to the connected machine: the checks before a job, the worker thread
// with its progress dialog and cancel, the wait for the machine to come to rest, and the Cedar's
// whole-file send.
#include "app/machines/CVLRMachine.h"

#include "app/machines/CCuttingProgressDlg.h"
#include "app/machines/OutputEvents.h"
#include "app/machines/OutputWorkers.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/AppRoutines.h"
#include "app/document/ProgramServices.h"

#include "platform/Desktop.h"

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

constexpr int kIdsNoAnswer = 42922;
constexpr int kIdsMachineError = 43046;
constexpr int kIdsStop = 43053;
constexpr int kIdsStopSending = 43054;
constexpr int kIdsBusyCancelled = 43056;
constexpr int kIdsNCCodeMode = 43059;
constexpr int kIdsStillSending = 43060;

constexpr std::int32_t kCedar = 12;
constexpr std::uint32_t kUseWaitMs = 10000;
/// How long a worker told to stop, or a machine that stopped answering, is waited for; each
/// progress pulse of a send that is still moving starts the wait again.
constexpr auto kStopWaitLimit = milliseconds(10000);
constexpr int kRestPasses = 10000;

using Worker = int (*)(OutputJob*);

Worker workerOf(std::int32_t kind)
{
    switch (kind) {
    case 1:
    case 8:
    case 10:
        return OutputTextWorker;
    case 11:
        return OutputTextPairWorker;
    case kCedar:
        return OutputWholeFileWorker;
    default:
        return OutputBinaryWorker;
    }
}

bool usesStopText(std::int32_t kind)
{
    return kind == 1 || (kind >= 8 && kind <= 12);
}

void activateMainWindow()
{
    if (ProgramHost* app = CurrentProgram(); app != nullptr && app->MainWindow() != nullptr)
        app->MainWindow()->activateWindow();
}

} // namespace

bool CVLRMachine::CheckReadyForOutput()
{
    if (m_machine == nullptr && (Connect("") != 0 || m_machine == nullptr)) {
        (void)MessageBoxById(kIdsNoAnswer);
        return false;
    }
    if (m_machine->IsNCCodeMode() != 0) {
        (void)MessageBoxById(kIdsNCCodeMode);
        return false;
    }
    if (m_machine->IsError(m_status) != 0) {
        (void)MessageBoxById(kIdsMachineError);
        return false;
    }
    if (m_machine->IsBusy(m_status) != 0) {
        (void)MessageBoxById(kIdsStillSending);
        return false;
    }
    return true;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps its copy of the path
bool CVLRMachine::OutputFileDirect(std::string path)
{
    if (!CheckReadyForOutput())
        return false;
    SetOutputRunning(true);
    int seconds = 0;
    // A file the predictor cannot read goes out as it is: the machine judges it.
    (void)PredictCuttingTime(path, seconds);
    OutputJob job;
    job.path = path;
    job.machine = m_machine.get();
    const bool sent = OutputWholeFile(&job) != 0;
    (void)m_machine->Close();
    SetOutputRunning(false);
    return sent;
}

bool CVLRMachine::OutputFile(std::string path, QWidget* parent, const std::string& processName,
                             const std::string& toolName, int stockNo, int jobIndex, int jobCount, int minutes)
{
    if (m_machine == nullptr && (Connect("") != 0 || m_machine == nullptr)) {
        (void)MessageBoxById(kIdsNoAnswer);
        return false;
    }
    CTAVMachine& machine = *m_machine;
    platform::Clock& clock = m_clock != nullptr ? *m_clock : platform::systemClock();
    const std::int32_t kind = machine.Kind();

    SetSendFailed(false);
    (void)platform::keepAwake(true);
    SetOutputRunning(true);

    auto dialog = std::make_unique<CCuttingProgressDlg>(&clock);
    dialog->m_strProcessName = processName;
    dialog->m_strToolName = toolName;
    dialog->m_nStockNo = stockNo;
    dialog->m_nJobIndex = jobIndex;
    dialog->m_nJobCount = jobCount;
    dialog->m_nMinutes = minutes;
    (void)dialog->Create(parent);
    (void)dialog->OnInitDialog();
    dialog->SetCancelText(usesStopText(kind) ? kIdsStop : kIdsStopSending);
    if (kind != kCedar)
        dialog->show();
    const int low = 0;
    const int high = 100;
    dialog->SetRange(&low, &high);
    dialog->SetPos(0);
    if (m_dialogHook)
        m_dialogHook(*dialog);

    auto endBeforeSending = [&] {
        dialog.reset();
        (void)platform::keepAwake(false);
        SetOutputRunning(false);
        return false;
    };
    int status = 0;
    if (machine.GetStatus(&status) == 0)
        return endBeforeSending();
    m_status = status;
    if (machine.IsBusy(status) != 0 || machine.IsError(status) != 0 || !machine.LockUse(kUseWaitMs)) {
        (void)MessageBoxById(kIdsBusyCancelled);
        return endBeforeSending();
    }

    OutputEvent& done = OpenOutputEvent(kOutputDoneEvent);
    OutputEvent& cancel = OpenOutputEvent(kOutputCancelEvent);
    OutputEvent& progress = OpenOutputEvent(kOutputProgressEvent);
    cancel.Reset();
    // The worker resets these as it starts; doing it here too keeps the end of an earlier job
    // from being taken for this one's before the worker runs.
    done.Reset();
    progress.Reset();
    auto job = std::make_unique<OutputJob>();
    job->path = std::move(path);
    job->machine = &machine;
    // The pauses after progress pulses are real: they give this thread time to see each pulse.
    job->clock = nullptr;
    std::thread worker(workerOf(kind), job.get());
    clock.sleepFor(milliseconds(100));

    int position = 0;
    bool cancelled = false;
    bool noAnswer = false;
    // Waits, pumping, for a worker that was told to stop; false when it neither ends nor moves
    // within the limit.
    auto waitForWorker = [&] {
        auto deadline = clock.steadyNow() + kStopWaitLimit;
        for (;;) {
            if (done.Wait(milliseconds(5)))
                return true;
            if (progress.Wait(milliseconds(0))) {
                progress.Reset();
                deadline = clock.steadyNow() + kStopWaitLimit;
            }
            dialog->PumpMessages();
            if (clock.steadyNow() >= deadline)
                return false;
            clock.sleepFor(milliseconds(95));
        }
    };
    auto stopWorker = [&] {
        cancel.Set();
        (void)machine.CancelJob();
        cancelled = true;
        if (!waitForWorker())
            noAnswer = true;
    };

    // Phase 1: while the worker sends.
    if (done.Wait(milliseconds(5))) {
        dialog->SetPos(99);
    } else {
        for (;;) {
            if (IsSendFailed()) {
                (void)MessageBoxById(kIdsMachineError);
                stopWorker();
                break;
            }
            if (dialog->CheckCancel() != 0) {
                stopWorker();
                break;
            }
            if (progress.Wait(milliseconds(100))) {
                position += 2;
                dialog->SetPos(position);
                progress.Reset();
            }
            dialog->Wait(1);
            if (done.Wait(milliseconds(5))) {
                if (!cancelled)
                    dialog->SetPos(99);
                break;
            }
        }
        if (cancelled && IsSendFailed())
            dialog->SetPos(99);
    }
    bool notOpened = false;
    if (!noAnswer && job->endCode == kOutputFileNotOpened) {
        notOpened = true;
        (void)BusyMessageBox(QStringLiteral("Error::internal"));
    }

    // Phase 2: until the machine has worked off what it was sent.
    if (!noAnswer) {
        for (int pass = 0; pass < kRestPasses; ++pass) {
            if (dialog->CheckCancel() != 0) {
                cancelled = true;
                break;
            }
            if (machine.GetStatus(&m_status) == 0) {
                noAnswer = true;
                break;
            }
            if (machine.IsStopped(m_status) != 0) {
                cancelled = true;
                break;
            }
            if (machine.IsError(m_status) != 0) {
                if (!IsSendFailed())
                    (void)MessageBoxById(kIdsMachineError);
                cancelled = true;
                break;
            }
            if (machine.IsBusy(m_status) != 0) {
                clock.sleepFor(milliseconds(100));
                continue;
            }
            if (machine.IsReady(m_status) != 0)
                break;
        }
        if (!cancelled && !noAnswer)
            dialog->SetPos(100);
    }
    if (noAnswer)
        (void)MessageBoxById(kIdsNoAnswer);

    if (IsSendFailed())
        dialog->SetPos(100);
    machine.PumpMessage();
    // A worker that was not seen to end has been told to stop; its end is waited for here.
    cancel.Set();
    worker.join();
    machine.UnlockUse();
    (void)machine.Close();
    dialog->Wait(100);
    dialog->hide();
    activateMainWindow();
    (void)platform::keepAwake(false);
    job.reset();
    SetOutputRunning(false);
    dialog.reset();
    return !cancelled && !noAnswer && !notOpened && !IsSendFailed();
}
