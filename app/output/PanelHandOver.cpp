// Spool copies for the control-panel program and the hand-over of their paths.
#include "app/output/PanelHandOver.h"

#include "app/gui/CopyDataChannel.h"
#include "app/gui/FileService.h"
#include "app/output/PostCommandFile.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/RegistryAccess.h"
#include "app/document/ProgramServices.h"
#include "app/resources/StringTable.h"

#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/SharedName.h"

#include <QString>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

/// Counts the spool copies of this run; the first copy is numbered 0000.
std::int32_t g_nSpoolCounter = -1;
platform::Clock* g_pClock = nullptr;

constexpr std::size_t kMaxPanelPathBytes = 1023;
constexpr std::size_t kMaxSpoolNameBytes = 254;
constexpr int kPollMs = 100;
/// The panel answers at once; a panel that hangs must not hang the program for ever.
constexpr int kAnswerWaitMs = 30000;

constexpr int kIdsOutputRunning = 43060;
constexpr int kIdsPanelNotFound = 43061;
constexpr int kIdsPanelNotStarted = 43062;

platform::Clock& waitClock()
{
    return g_pClock != nullptr ? *g_pClock : platform::systemClock();
}

std::string panelSocketPath()
{
    return platform::localSocketPath(kPanelWindowName);
}

/// The job name as it may stand in a file name inside the spool folder: no path separators,
/// no control characters, no "..".
std::string safeJobName(const std::string& name)
{
    std::string kept;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            continue;
        kept.push_back(c);
    }
    for (std::size_t at = kept.find(".."); at != std::string::npos; at = kept.find(".."))
        kept.erase(at, 2);
    return kept;
}

/// `text` cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

/// Stores `machine` where the panel reads its machine at start. A value that cannot be stored
/// leaves the panel to open with its user's last choice, as it always did.
void storePanelMachine(const PanelMachine& machine)
{
    platform::Registry& registry = AppRegistry();
    (void)registry.setDword(platform::Hive::CurrentUser, kPanelMachineKey, "nID",
                            static_cast<std::uint32_t>(machine.modelId));
    (void)registry.setString(platform::Hive::CurrentUser, kPanelMachineKey, "szDriver", machine.queue);
}

} // namespace

PanelMachine PanelMachineOf(const std::string& machineName, const std::string& queue)
{
    return {machineName.find("Hazel") != std::string::npos ? kPanelHazelId : kPanelAlderId, queue};
}

std::optional<std::string> GetPanelProgramPath()
{
    platform::Registry& registry = AppRegistry();
    if (!registry.keyExists(platform::Hive::LocalMachine, kPanelProgramKey)) {
        (void)BusyMessageBox(QString("Registry key not found - ") + kPanelProgramKey);
        return std::nullopt;
    }
    std::string path;
    if (registry.getString(platform::Hive::LocalMachine, kPanelProgramKey, "Path", path) !=
        platform::RegistryStatus::Ok)
        path.clear();
    if (path.size() > kMaxPanelPathBytes)
        path = cutUtf8(path, kMaxPanelPathBytes);
    return path;
}

bool IsPanelProgramRunning()
{
    return gui::isCopyDataReceiverListening(panelSocketPath());
}

std::string MakeSpoolCopy(const std::string& file, const std::string& name, bool reset)
{
    if (reset)
        g_nSpoolCounter = -1;
    ++g_nSpoolCounter;

    const fs::path spool = fs::path(file).parent_path().parent_path() / "Spool";
    std::error_code failed;
    if (!fs::is_directory(spool, failed)) {
        if (fs::is_symlink(fs::symlink_status(spool, failed)) || fs::exists(spool, failed))
            fs::remove(spool, failed);
        failed.clear();
        fs::create_directories(spool, failed);
        if (failed || !fs::is_directory(spool)) {
            (void)BusyMessageBox(QString::fromStdString("Could not create the following directory: " + spool.string()));
            return {};
        }
    }
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "tavp_%04d_", g_nSpoolCounter);
    const std::string suffix = ".prn";
    const std::size_t room = kMaxSpoolNameBytes - std::string(prefix).size() - suffix.size();
    std::string target = (spool / (prefix + cutUtf8(safeJobName(name), room) + suffix)).string();
    if (!CopyCommandFile(file, target))
        return {};
    return target;
}

int SendFileToPanel(QWidget* /*window*/, const std::string& file, const std::string& name, bool reset, bool warn,
                    const PanelMachine* machine)
{
    if (!IsPanelProgramRunning()) {
        const std::optional<std::string> program = GetPanelProgramPath();
        if (!program)
            return 0;
        if (machine != nullptr)
            storePanelMachine(*machine);
        platform::Process process;
        if (!process.start(*program, {})) {
            (void)BusyMessageBox(LoadQString(kIdsPanelNotFound) + QString::fromStdString(*program));
            return 0;
        }
        const auto deadline = waitClock().steadyNow() + std::chrono::milliseconds(kPanelStartWaitMs);
        bool found = IsPanelProgramRunning();
        while (!found && waitClock().steadyNow() < deadline) {
            waitClock().sleepFor(std::chrono::milliseconds(kPollMs));
            found = IsPanelProgramRunning();
            if (!found && process.exitCode() != platform::Process::kStillActive)
                break; // it ended without opening its window
        }
        if (!found) {
            (void)BusyMessageBox(kIdsPanelNotStarted);
            return 0;
        }
    }
    const std::string copy = MakeSpoolCopy(file, name, reset);
    if (copy.empty())
        return 0; // nothing to hand over; the failure was shown
    QByteArray path(copy.c_str(), static_cast<qsizetype>(copy.size() + 1)); // with its NUL
    std::int32_t answer = 0;
    if (!gui::sendCopyData(panelSocketPath(), path, kAnswerWaitMs, answer))
        return 0;
    if (answer != 0 && warn)
        (void)BusyMessageBox(kIdsOutputRunning);
    return 1;
}

bool CopyFileToFolder(const std::string& file, const std::string& folder)
{
    std::string target = folder;
    if (target.empty() || target.back() != '/')
        target += '/';
    target += fs::path(file).filename().string();
    return CopyCommandFile(file, target);
}

bool BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder)
{
    gui::FileService* files = ProgramFileService();
    if (files == nullptr)
        return false;
    QString chosen = QString::fromStdString(folder);
    if (!files->chooseFolder(owner, QString::fromStdString(title), chosen))
        return false;
    folder = chosen.toStdString();
    return true;
}

void SetPanelHandOverClock(platform::Clock* clock)
{
    g_pClock = clock;
}
