// Run control of a prediction: the worker's main loop, the time records and the copy.
#include "predict/CPredictMachine.h"

#include "predict/CPredictMotorDriver6D.h"
#include "predict/RefusalMessage.h"
#include "predict/SimClock.h"

#include "platform/NoFollowFile.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace predict {

CPredictMachine::CPredictMachine() :
    tool_(CPredictMotorDriver6D::Instance(), spindle_), stocker_(tool_), head_(stocker_, aligner_), interpreter_(head_)
{
}

CPredictMachine::~CPredictMachine()
{
    // The library must never be unloaded under a running worker: ask it to stop, then wait.
    CancelFlag.store(true);
    Join();
}

void CPredictMachine::Join()
{
    if (worker_.joinable())
        worker_.join();
}

bool CPredictMachine::Reset()
{
    std::lock_guard control(controlMutex_);
    return ResetLocked();
}

bool CPredictMachine::ResetLocked()
{
    if (IsRunning())
        return false;
    Join();
    SetSimClock(0);
    resetSinceRun_ = head_.Initialize();
    return resetSinceRun_;
}

bool CPredictMachine::Start(const std::string& input, const std::string& output)
{
    std::lock_guard control(controlMutex_);
    if (IsRunning())
        return false;
    Join();
    // Without an initialised head the spindle has no ramp and every wait for it goes on for
    // ever; what an earlier run left would be this run's start.
    if (!resetSinceRun_ && !ResetLocked())
        return false;
    resetSinceRun_ = false;
    inputPath_ = input;
    outputPath_ = output;
    outputWanted_.store(!output.empty());
    failed_.store(false);
    failureText_.clear();
    {
        std::lock_guard lock(annotatorMutex_);
        annotator_ = nullptr;
    }
    // Cleared here, before the worker exists, so that a cancel (or an unload) that follows at
    // once cannot be wiped out by the worker starting late.
    CancelFlag.store(false);
    running_.store(true, std::memory_order_release);
    try {
        worker_ = std::thread(&CPredictMachine::PredictThreadProc, this);
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void CPredictMachine::Cancel()
{
    std::lock_guard control(controlMutex_);
    CancelFlag.store(true);
    Join();
}

int CPredictMachine::GetProgress() const
{
    if (!IsRunning())
        return 100;
    std::lock_guard lock(annotatorMutex_);
    if (outputWanted_.load()) {
        int p = input_.GetPercent();
        if (annotator_ != nullptr)
            p += annotator_->GetPercent();
        return p / 2;
    }
    return input_.GetPercent();
}

void CPredictMachine::PredictThreadProc()
{
    const bool ok = RunPrediction();
    failed_.store(!ok, std::memory_order_release);
    EndRun();
    running_.store(false, std::memory_order_release);
}

void CPredictMachine::EndRun()
{
    input_.Close();
    inputPath_.clear();
    outputPath_.clear();
    outputWanted_.store(false);
}

bool CPredictMachine::Settle()
{
    const std::uint64_t t0 = SimClockMs;
    do {
        if (!WaitPasses(t0 + settlingMs_ + 1))
            return false;
    } while (!(SimClockMs - t0 > settlingMs_));
    return true;
}

namespace {

struct FileCloser {
    std::FILE*& file;
    ~FileCloser()
    {
        if (file != nullptr)
            std::fclose(file);
        file = nullptr;
    }
};

std::string fileError(const char* what, const std::string& path)
{
    return std::string("cannot ") + what + " \"" + path + "\": " + std::strerror(errno);
}

bool cancelRequested(void*)
{
    return IsCancelRequested();
}

// The total reaches the caller as an int and the copy's header in ten columns: a longer total
// fails the run with its reason, rather than reading as the largest int (or being written cut
// into the copy) as though it were a prediction.
constexpr std::uint64_t kLongestReportedSeconds =
    std::min<std::uint64_t>(std::numeric_limits<std::int32_t>::max(), CAnnotatedCopy::kLargestHeaderValue);

bool totalFitsReport(std::uint64_t seconds, std::string& failure)
{
    if (seconds <= kLongestReportedSeconds)
        return true;
    failure = "the predicted time of " + std::to_string(seconds) + " s is longer than the " +
              std::to_string(kLongestReportedSeconds) + " s a prediction can report";
    return false;
}

} // namespace

void CPredictMachine::Fail(std::string text)
{
    failureText_ = std::move(text);
}

bool CPredictMachine::RunPrediction()
{
    namespace fs = std::filesystem;
    const bool wantOutput = outputWanted_.load();
    // A folder opens for reading here, and reads as an empty file: it would be predicted as 0 s.
    // The copy must never be written over the file it copies: opening it would empty both.
    std::error_code ignored;
    if (fs::is_directory(inputPath_, ignored)) {
        Fail("\"" + inputPath_ + "\" is a folder, not a command file");
        return false;
    }
    if (wantOutput && fs::is_directory(outputPath_, ignored)) {
        Fail("\"" + outputPath_ + "\" is a folder, not a file the annotated copy can be written to");
        return false;
    }
    // A device or a FIFO under the copy's name would be replaced by a file (or, opened, block).
    if (const std::string fault = wantOutput ? platform::outputFileFault(outputPath_) : std::string(); !fault.empty()) {
        Fail(platform::fileFaultMessage("the annotated copy", outputPath_, fault));
        return false;
    }
    if (wantOutput && fs::equivalent(inputPath_, outputPath_, ignored)) {
        Fail("the annotated copy \"" + outputPath_ + "\" would be written over the command file \"" + inputPath_ +
             "\" it is made from");
        return false;
    }
    // Opened without blocking and only when it is a regular file: a FIFO would hold the worker
    // (and the Cancel that waits for it) until someone writes to it, a device never ends.
    std::string inputFault;
    std::FILE* in = platform::openInputFile(inputPath_, inputFault);
    FileCloser closeIn{in};
    if (in == nullptr) {
        Fail(platform::fileFaultMessage("the command file", inputPath_, inputFault));
        return false;
    }
    const std::optional<platform::FileStamp> opened = platform::fileStamp(in);
    // The copy is written beside its name and renamed over it only once it is whole: a run that
    // fails, is cancelled or is killed, or a disk that fills, leaves what stood under the name,
    // and a link planted there is replaced rather than written through.
    std::FILE* out = nullptr;
    FileCloser closeOut{out};
    fs::path temporary;
    if (wantOutput) {
        out = platform::createFileBeside(outputPath_, temporary);
        if (out == nullptr) {
            Fail(fileError("create", outputPath_));
            return false;
        }
        std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
    }
    bool ok = false;
    struct RemoveOnFailure {
        const bool& ok;
        std::FILE*& out;
        const fs::path& temporary;
        ~RemoveOnFailure()
        {
            if (!ok && !temporary.empty()) {
                if (out != nullptr)
                    std::fclose(out);
                out = nullptr;
                std::error_code ignored;
                fs::remove(temporary, ignored);
            }
        }
    } removeOnFailure{ok, out, temporary};
    // Closes the finished copy and puts it in place of whatever stood under its name.
    const auto putCopyInPlace = [&]() -> bool {
        if (!wantOutput)
            return true;
        const bool closed = std::fclose(out) == 0;
        out = nullptr;
        if (!closed) {
            Fail(fileError("write", outputPath_));
            return false;
        }
        if (std::string why; !platform::moveIntoPlace(temporary, outputPath_, &why)) {
            Fail(why);
            return false;
        }
        return true;
    };

    SetSimClock(0);
    if (!input_.Open() || !input_.Attach(in)) {
        Fail(fileError("read", inputPath_));
        return false;
    }
    records_.Clear();
    records_.Add(0, 0);
    if (!interpreter_.Initialize())
        return false;
    interpreter_.BeginJob();
    if (!Settle())
        return false;
    records_.Add(input_.GetConsumed(), SimClockMs / 1000);
    std::uint64_t nextReport = SimClockMs / 1000 + 10;

    bool fileCarriesTotal = false;
    for (;;) {
        if (input_.Refill()) {
            if (!interpreter_.DispatchCommand(input_)) {
                // A cancelled wait fails the block too; only a refusal is the file's fault.
                if (!IsCancelRequested())
                    Fail(DescribeRefusal(in, inputPath_, interpreter_.refusal(), interpreter_.GetError(),
                                         input_.GetReadOffset() - input_.baseOffset()));
                return false;
            }
            if (IsCancelRequested())
                return false;
        } else if (!interpreter_.IsMachineBusy()) {
            break;
        } else if (!WaitPasses((nextReport + 1) * 1000)) {
            return false;
        }
        if (interpreter_.GetFileTotalTime() != -1) {
            fileCarriesTotal = true;
            break;
        }
        const std::uint64_t s = SimClockMs / 1000;
        if (s > nextReport) {
            records_.Add(input_.GetConsumed(), s);
            nextReport = s + 10;
        }
    }

    if (fileCarriesTotal) {
        // An annotated file already knows its total: take it and copy the file unchanged.
        const std::int64_t t = interpreter_.GetFileTotalTime();
        std::string failure = "the TOTALTIME= setting of \"" + inputPath_ + "\" holds a negative time";
        if (t < 0 || !totalFitsReport(static_cast<std::uint64_t>(t), failure)) {
            Fail(failure);
            return false;
        }
        records_.Clear();
        records_.Add(0, 0);
        records_.Add(input_.fileLength(), static_cast<std::uint64_t>(t));
        SimClockMs = static_cast<std::uint64_t>(t) * 1000u;
        if (wantOutput && !CopyWholeFile(in, out)) {
            if (!IsCancelRequested())
                Fail(fileError("write", outputPath_));
            return false;
        }
        if (!InputUnchanged(in, opened, false))
            return false;
        ok = putCopyInPlace();
        return ok;
    }

    interpreter_.EndJob();
    records_.Add(input_.GetConsumed(), SimClockMs / 1000);
    if (!Settle())
        return false;
    records_.Add(input_.GetConsumed(), SimClockMs / 1000);
    if (std::string failure; !totalFitsReport(records_.GetRemainingSeconds(0), failure)) {
        Fail(failure);
        return false;
    }
    bool copyCutShort = false;
    if (wantOutput && !MakeAnnotatedCopy(in, out, copyCutShort))
        return false;
    if (!InputUnchanged(in, opened, input_.cutShort() || copyCutShort))
        return false;
    ok = putCopyInPlace();
    return ok;
}

bool CPredictMachine::InputUnchanged(std::FILE* input, const std::optional<platform::FileStamp>& opened, bool cutShort)
{
    if (!cutShort && opened && platform::fileStamp(input) == opened)
        return true;
    Fail("the command file \"" + inputPath_ +
         "\" changed while it was read (it was cut shorter or written to): its time is not predicted");
    return false;
}

bool CPredictMachine::CopyWholeFile(std::FILE* in, std::FILE* out)
{
    if (std::fseek(in, 0, SEEK_SET) != 0 || std::fseek(out, 0, SEEK_SET) != 0)
        return false;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0)
            break;
        if (std::fwrite(buffer, 1, n, out) != n)
            return false;
        if (IsCancelRequested())
            return false;
    }
    return !std::ferror(in) && std::fflush(out) == 0;
}

bool CPredictMachine::MakeAnnotatedCopy(std::FILE* in, std::FILE* out, bool& inputCutShort)
{
    CAnnotatedCopy copy(in, out, records_.Snapshot(), &cancelRequested, nullptr);
    {
        std::lock_guard lock(annotatorMutex_);
        annotator_ = &copy;
    }
    const bool ok = copy.Make();
    inputCutShort = copy.inputCutShort();
    {
        std::lock_guard lock(annotatorMutex_);
        annotator_ = nullptr;
    }
    if (!ok && !IsCancelRequested()) {
        if (copy.endedInsideComment())
            Fail(DescribeUnclosedComment(in, inputPath_, copy.commentOffset()));
        else if (copy.headerTooShort())
            Fail("the annotated copy of " + std::to_string(copy.outputLength()) +
                 " bytes is longer than its header can hold");
        else if (copy.writeFailed())
            Fail(fileError("write", outputPath_));
        else
            Fail("cannot make the annotated copy of \"" + inputPath_ + "\" in \"" + outputPath_ + "\"");
    }
    return ok;
}

} // namespace predict
