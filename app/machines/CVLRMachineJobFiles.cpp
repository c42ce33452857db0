// What the output side does to a command file before it is sent: a job-name line in front,
// joining command files, and the predicted machining time written into the file.
#include "app/machines/CVLRMachine.h"

#include "app/machines/CPredictLibrary.h"
#include "app/document/TraceLog.h"

#include "platform/ReplaceFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr auto kPredictPoll = std::chrono::milliseconds(100);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string jobName(CVLRMachine::JobCounters* counters, int kind)
{
    switch (kind) {
    case 0:
        return counters != nullptr ? "ROUGH" + std::to_string(++counters->rough) : std::string();
    case 1:
        return counters != nullptr ? "FINISH" + std::to_string(++counters->finish) : std::string();
    case 2:
        return counters != nullptr ? "DRILL" + std::to_string(++counters->drill) : std::string();
    case 3:
        return "SURFACE";
    case 4:
        return "HOLE";
    default:
        return {};
    }
}

void removeQuietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool fail(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
    return false;
}

bool fileError(std::string* error, const char* what, const std::string& path)
{
    return fail(error, std::string("cannot ") + what + " \"" + path + "\": " + std::strerror(errno));
}

bool isFolder(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool folderError(std::string* error, const std::string& path)
{
    return fail(error, "\"" + path + "\" is a folder, not a command file");
}

// One file under two names (the same name, a link, a hard link); false when either is missing.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

} // namespace

bool CVLRMachine::AddJobNameHeader(const std::string& path, JobCounters* counters, int kind, std::string* error)
{
    // A folder opens for reading and reads as nothing: its "file" would be a header alone.
    if (isFolder(path))
        return folderError(error, path);
    const std::string jobFile = path + ".JOB";
    // Written through a link to the command file, the header file would empty it first.
    if (sameFile(jobFile, path))
        return fail(error, "\"" + jobFile + "\" is the command file \"" + path + "\" itself");
    {
        File out(std::fopen(jobFile.c_str(), "wb"));
        if (out == nullptr)
            return fileError(error, "create", jobFile);
        // Command files end their lines with CR LF, as the machines have always received them.
        const std::string header = "(@QCL SET JOBNAME=" + jobName(counters, kind) + ")\r\n";
        const bool written = std::fwrite(header.data(), 1, header.size(), out.get()) == header.size();
        if (std::fclose(out.release()) != 0 || !written) {
            const bool failed = fileError(error, "write", jobFile);
            removeQuietly(jobFile);
            return failed;
        }
    }
    if (!AppendFileContents(jobFile, path, error)) {
        removeQuietly(jobFile);
        return false;
    }
    if (std::string why; !platform::moveIntoPlace(jobFile, path, &why))
        return fail(error, "cannot replace \"" + path + "\" by \"" + jobFile + "\": " + why);
    return true;
}

bool CVLRMachine::AppendFileContents(const std::string& target, const std::string& source, std::string* error)
{
    if (isFolder(source))
        return folderError(error, source);
    if (isFolder(target))
        return folderError(error, target);
    // Reading what is being appended, the copy would never reach an end.
    if (sameFile(target, source))
        return fail(error, "\"" + source + "\" cannot be appended to itself (\"" + target + "\")");
    File in(std::fopen(source.c_str(), "rb"));
    if (in == nullptr)
        return fileError(error, "open", source);
    File out(std::fopen(target.c_str(), "ab"));
    if (out == nullptr)
        return fileError(error, "write", target);
    // In blocks: joined command files of long jobs run to gigabytes.
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
        if (got > 0 && std::fwrite(block.data(), 1, got, out.get()) != got)
            return fileError(error, "write", target);
        if (got < block.size())
            break;
    }
    if (std::ferror(in.get()) != 0)
        return fileError(error, "read", source);
    if (std::fclose(out.release()) != 0)
        return fileError(error, "write", target);
    return true;
}

bool CVLRMachine::PredictCuttingTime(const std::string& path, int& seconds, std::string* error)
{
    if (isFolder(path))
        return folderError(error, path);
    const std::string annotated = path + ".PRE";
    CPredictLibrary predictor;
    bool ok = predictor.Reset() && predictor.Start(path.c_str(), annotated.c_str());
    while (ok) {
        if (predictor.HasFailed()) {
            ok = false;
            break;
        }
        const bool running = predictor.IsRunning();
        const int progress = predictor.GetProgress();
        if (!running) {
            // A run that fails as it ends can still show progress 100: ask once more. A worker
            // that ended short of 100 % did not finish either.
            ok = progress == 100 && !predictor.HasFailed();
            break;
        }
        std::this_thread::sleep_for(kPredictPoll);
    }
    std::string failure;
    if (ok) {
        seconds = predictor.GetTotalSeconds();
        std::string why;
        ok = platform::moveIntoPlace(annotated, path, &why);
        if (ok) {
            const std::string line = "CedarPredictAPI 加工予測計算 " + std::to_string(seconds);
            (void)TraceLog("COutputWizardPP4::OnWizardNext", line.c_str());
        } else {
            failure = "cannot replace \"" + path + "\" by its annotated copy \"" + annotated + "\": " + why;
        }
    } else if (!predictor.IsLoaded()) {
        failure = predictor.Error();
    } else {
        failure = predictor.FailureText();
        if (failure.empty())
            failure = "the prediction of \"" + path + "\" failed";
    }
    if (!ok) {
        const std::string line = "CedarPredictAPI " + failure;
        (void)TraceLog("COutputWizardPP4::OnWizardNext", line.c_str());
        (void)fail(error, failure);
    }
    removeQuietly(annotated);
    (void)predictor.Unload();
    return ok;
}
