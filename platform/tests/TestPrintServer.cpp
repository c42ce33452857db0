// The tests' print server: writes cupsd's configuration, a capture backend and one driver file
// per queue into a temporary folder, starts cupsd in the foreground and talks to it with
// lpadmin and libcups.
#include "platform/tests/TestPrintServer.h"

#include <cups/cups.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform::test {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kToolWaitMs = 20000;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kPollStep = std::chrono::milliseconds(20);

/// The backend: without arguments it describes itself (as cupsd asks backends to); with them it
/// copies the job (stdin or the file in $6) under a temporary name and renames it into place,
/// so a ".raw" file that exists is complete. It also serves the "usb" scheme, into the capture
/// folder written in place of @FOLDER@.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Carvona test capture"'
  exit 0
fi
umask 022
case "$DEVICE_URI" in
  capture:*) folder=${DEVICE_URI#capture:} ;;
  *) folder='@FOLDER@' ;;
esac
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$folder/$1.part" || exit 1
printf '%s' "$3" > "$folder/$1.title" || exit 1
mv "$folder/$1.part" "$folder/$1.raw" || exit 1
exit 0
)";

bool writeText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string readAll(const fs::path& file, bool& ok)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

/// A minimal PostScript driver description: cupsd only needs it to set the queue up, and raw
/// jobs never pass a filter.
std::string driverFile(const std::string& nickName)
{
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CARVONA.PPD\"\n"
           "*Manufacturer: \"Carvona\"\n*Product: \"(Test)\"\n*ModelName: \"" +
           nickName +
           "\"\n"
           "*ShortNickName: \"Carvona Test\"\n*NickName: \"" +
           nickName +
           "\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
           "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
           "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
}

/// The first of the usual places that holds `program`.
std::string systemProgram(const std::string& program)
{
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
        std::string path = folder + program;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return program;
}

bool canConnect(const fs::path& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

/// Gives everything below `root` to `uid`:`gid`.
void giveTree(const fs::path& root, uid_t uid, gid_t gid)
{
    (void)lchown(root.c_str(), uid, gid);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
        (void)lchown(entry.path().c_str(), uid, gid);
}

} // namespace

TestPrintServer::TestPrintServer()
{
    running_ = start();
    if (!running_ && daemon_.isStarted())
        (void)daemon_.terminate(0);
}

TestPrintServer::~TestPrintServer()
{
    if (daemon_.isStarted())
        (void)daemon_.terminate(0);
    for (auto saved = savedEnv_.rbegin(); saved != savedEnv_.rend(); ++saved) {
        if (saved->second)
            setenv(saved->first.c_str(), saved->second->c_str(), 1);
        else
            unsetenv(saved->first.c_str());
    }
    cupsSetServer(nullptr); // the next call reads CUPS_SERVER again
}

void TestPrintServer::setEnv(const std::string& name, const std::optional<std::string>& value)
{
    const char* old = std::getenv(name.c_str());
    savedEnv_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

bool TestPrintServer::start()
{
    const fs::path& root = root_.path();
    if (root.empty()) {
        error_ = "no temporary folder";
        return false;
    }
    socket_ = root / "cups.sock";
    capture_ = root / "captured";
    const fs::path bin = root / "bin";
    std::error_code failed;
    for (const char* folder : {"spool", "cache", "state", "log", "tmp", "ppd", "captured", "bin/backend"})
        fs::create_directories(root / folder, failed);
    if (failed) {
        error_ = "cannot make the server's folders: " + failed.message();
        return false;
    }
    // cupsd finds its helpers below ServerBin; only the backend is ours.
    for (const char* folder : {"filter", "daemon", "cgi-bin", "notifier", "monitor"})
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / folder, bin / folder, failed);
    std::string script = kCaptureBackend;
    script.replace(script.find("@FOLDER@"), 8, capture_.string());
    for (const char* scheme : {"capture", "usb"}) {
        const fs::path backend = bin / "backend" / scheme;
        if (!writeText(backend, script)) {
            error_ = "cannot write the capture backend";
            return false;
        }
        fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }

    // Run as lp when we are root: the server should not hold more rights than it needs.
    const bool asRoot = geteuid() == 0;
    const passwd* lp = asRoot ? getpwnam("lp") : nullptr;
    if (asRoot && lp == nullptr) {
        error_ = "there is no lp user to run the print server as";
        return false;
    }
    std::string files = "ServerRoot " + root.string() + "\nRequestRoot " + (root / "spool").string() + "\nCacheDir " +
                        (root / "cache").string() + "\nStateDir " + (root / "state").string() + "\nServerBin " +
                        bin.string() + "\nDataDir /usr/share/cups\nTempDir " + (root / "tmp").string() +
                        "\nAccessLog " + (root / "log/access_log").string() + "\nErrorLog " +
                        (root / "log/error_log").string() + "\nPageLog " + (root / "log/page_log").string() +
                        "\nPrintcap " + (root / "printcap").string() + "\n";
    if (asRoot)
        files += "User lp\nGroup lp\nSystemGroup lp\n";
    // No authentication: only this machine's processes reach the socket in the test's folder.
    const std::string daemonConf = "Listen " + socket_.string() +
                                   "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (!writeText(root / "cups-files.conf", files) || !writeText(root / "cupsd.conf", daemonConf)) {
        error_ = "cannot write the server's configuration";
        return false;
    }
    if (asRoot) {
        giveTree(root, lp->pw_uid, lp->pw_gid);
        chmod(root.c_str(), 0755);
    }

    const std::string cupsd = systemProgram("cupsd");
    const std::vector<std::string> daemonArgs = {"-f", "-c", (root / "cupsd.conf").string(), "-s",
                                                 (root / "cups-files.conf").string()};
    // The server runs in a session of its own. In the tests' process group a frozen server
    // went on with whatever continues that group: the kernel sends SIGHUP and SIGCONT to a
    // group with a stopped member once the group's last parent outside it ends (the shell that
    // started the tests, say). setsid forks only when it leads a process group, which a spawned
    // child does not, so the server keeps the pid we started. It ends with the test program,
    // even one that crashes before its destructor runs.
    std::vector<std::string> args = {systemProgram("setpriv"), "--pdeathsig", "KILL"};
    if (asRoot)
        args.insert(args.end(), {"--reuid=lp", "--regid=lp", "--clear-groups"});
    args.push_back(cupsd);
    args.insert(args.end(), daemonArgs.begin(), daemonArgs.end());
    if (!daemon_.start(systemProgram("setsid"), args)) {
        error_ = "cupsd cannot be started: " + daemon_.error();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!canConnect(socket_)) {
        if (daemon_.exitCode() != platform::Process::kStillActive) {
            bool ignored = false;
            error_ = "cupsd ended at start: " + readAll(root / "log/error_log", ignored);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "cupsd did not open its socket";
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    setEnv("CUPS_SERVER", socket_.string());
    // Client settings and lpoptions come from the server's folder, not the machine's; a
    // destination chosen by the environment would hide the server's default.
    setEnv("CUPS_SERVERROOT", root.string());
    setEnv("LPDEST", std::nullopt);
    setEnv("PRINTER", std::nullopt);
    cupsSetServer(nullptr);
    return true;
}

bool TestPrintServer::runTool(const std::string& tool, const std::vector<std::string>& arguments)
{
    platform::Process process;
    if (!process.start(systemProgram(tool), arguments)) {
        error_ = tool + " cannot be started: " + process.error();
        return false;
    }
    if (process.wait(kToolWaitMs) != platform::Process::WaitResult::Exited) {
        (void)process.terminate(1);
        error_ = tool + " did not end";
        return false;
    }
    if (const int code = process.exitCode(); code != 0) {
        error_ = tool + " failed with exit code " + std::to_string(code);
        return false;
    }
    return true;
}

bool TestPrintServer::addQueue(const std::string& name, const std::string& makeAndModel, const std::string& usbUri)
{
    const fs::path driver = root_.path() / "ppd" / (name + ".ppd");
    if (!writeText(driver, driverFile(makeAndModel))) {
        error_ = "cannot write the driver file of " + name;
        return false;
    }
    chmod(driver.c_str(), 0644);
    return runTool("lpadmin", {"-p", name, "-E", "-v", usbUri.empty() ? deviceUri() : usbUri, "-P", driver.string()});
}

bool TestPrintServer::setDefaultQueue(const std::string& name)
{
    return runTool("lpadmin", {"-d", name});
}

bool TestPrintServer::rejectJobs(const std::string& name)
{
    return runTool("cupsreject", {name});
}

bool TestPrintServer::describeQueue(const std::string& name, const std::string& info)
{
    return runTool("lpadmin", {"-p", name, "-D", info});
}

bool TestPrintServer::stopQueue(const std::string& name)
{
    return runTool("cupsdisable", {name});
}

int TestPrintServer::jobState(int id) const
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, /*myjobs=*/0, CUPS_WHICHJOBS_ALL);
    int state = kJobUnknown;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id == id)
            state = jobs[i].state;
    }
    cupsFreeJobs(count, jobs);
    return state;
}

int TestPrintServer::waitForJobEnd(int id, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const int state = jobState(id);
        if (state >= kJobCanceled || std::chrono::steady_clock::now() > deadline)
            return state;
        std::this_thread::sleep_for(kPollStep);
    }
}

std::optional<TestPrintServer::CapturedJob> TestPrintServer::capturedJob(int id) const
{
    const fs::path raw = capture_ / (std::to_string(id) + ".raw");
    std::error_code missing;
    if (!fs::exists(raw, missing))
        return std::nullopt;
    bool okBytes = false;
    bool okTitle = false;
    CapturedJob job;
    job.bytes = readAll(raw, okBytes);
    job.title = readAll(capture_ / (std::to_string(id) + ".title"), okTitle);
    if (!okBytes || !okTitle)
        return std::nullopt;
    return job;
}

std::vector<int> TestPrintServer::capturedJobIds() const
{
    std::vector<int> ids;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(capture_, ignored)) {
        if (entry.path().extension() == ".raw")
            ids.push_back(std::atoi(entry.path().stem().c_str()));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace platform::test
