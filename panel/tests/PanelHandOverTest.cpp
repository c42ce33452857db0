// The panel as the main program meets it: one instance at a time, and command files handed over
// through its socket, listed for Output and deleted once sent.
#include "panel/tests/PanelTestSupport.h"

#include "panel/COutputDlg.h"
#include "panel/PanelHandOverReceiver.h"

#include "app/gui/CopyDataChannel.h"

#include "platform/NamedMutex.h"
#include "platform/Process.h"

#include <QComboBox>
#include <QListWidget>
#include <QLocalSocket>

#include <atomic>

namespace {

using namespace panel_test;

/// Runs `send` on a thread of its own while this thread serves the panel's socket; its result.
template <typename Send> auto whileServing(Send send)
{
    // The result is written before `done` is set and read only after join(), so it needs no lock
    // of its own.
    std::atomic<bool> done{false};
    decltype(send()) result{};
    std::thread client([&] {
        result = send();
        done = true;
    });
    // The limit ends only the serving, not the client: join() still waits for `send` to return, so
    // whatever is passed in needs a time-out of its own, such as handOver's 3000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
    // Takes up what reached the socket after the last round, so that callers can check the panel's
    // state at once.
    QCoreApplication::processEvents();
    return result;
}

bool handOver(const QByteArray& message, std::int32_t& answer)
{
    return whileServing([&] { return gui::sendCopyData(PanelHandOverReceiver::socketPath(), message, 3000, answer); });
}

// The message is the path with its ending NUL, which c_str() supplies: a path of 10 characters
// makes 11 bytes.
QByteArray pathMessage(const fs::path& path)
{
    const std::string text = path.string();
    return QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1));
}

class PanelHandOverTest : public PanelTest { };

// The origin is moved first, so that the job shows the shift, and the file lies alone in its
// folder, so that an empty folder afterwards proves its removal.
TEST_F(PanelHandOverTest, HandedFileIsListedShiftedSentAndDeleted)
{
    startPanel();
    panel->jog(CPanelDlg::PlusY);
    auto* setTarget = gui::control<QComboBox>(panel.get(), CPanelDlg::IDC_SET_TARGET);
    setTarget->setCurrentIndex(1);
    click(CPanelDlg::IDC_SET); // origin y 100
    const fs::path spool = folder.path() / "Spool";
    fs::create_directories(spool);
    const fs::path handed = spool / "tavp_0000_Rough.prn";
    writeFile(handed, ";;^IN;V15.0;Z10,20,-30;");

    std::int32_t answer = 0;
    ASSERT_TRUE(handOver(pathMessage(handed), answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(app->pending, (std::vector<std::string>{handed.string()}));
    EXPECT_TRUE(panel->pending());

    files.scriptDialogs([this](QDialog& dialog) {
        auto* names = gui::control<QListWidget>(&dialog, COutputDlg::IDC_NAMES);
        EXPECT_EQ(names->count(), 1);
        // The lambda returns a value, so the ASSERT macros, which return nothing, cannot be used
        // in it; the count is tested again before item(0) is read.
        if (names->count() == 1) {
            EXPECT_EQ(names->item(0)->text(), "tavp_0000_Rough.prn");
        }
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    // Jobs are counted from the server's start; the handed file's is expected second, at index 1.
    const std::vector<std::string> jobs = capturedJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    // Only y is shifted: 20 plus the origin's 100 gives 120.
    EXPECT_EQ(jobs[1], ";;^IN;V15.0;Z10,120,-30;");
    const std::vector<int> ids = server.capturedJobIds();
    EXPECT_EQ(server.capturedJob(ids.back())->title, "tavp_0000_Rough");
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_TRUE(fs::is_empty(spool));
    EXPECT_TRUE(app->pending.empty());
}

TEST_F(PanelHandOverTest, OnlyWholeMessagesNamingAFileAreTaken)
{
    startPanel();
    const fs::path file = folder.path() / "a.prn";
    writeFile(file, ";;Z1,2,3;");
    const std::string text = file.string();
    struct Case {
        const char* name;
        QByteArray message;
    };
    // The case with a NUL inside is the path, a NUL, an x and c_str()'s own NUL: 10 characters
    // make 13 bytes that end properly, so only the inner NUL is wrong. std::string needs the
    // length 2 there, because a plain literal would stop at its first byte.
    const Case cases[] = {
        {"no NUL at the end", QByteArray(text.c_str(), static_cast<qsizetype>(text.size()))},
        {"a NUL inside", QByteArray((text + std::string("\0x", 2)).c_str(), static_cast<qsizetype>(text.size() + 3))},
        {"a missing file", pathMessage(folder.path() / "missing.prn")},
        {"a folder", pathMessage(folder.path())},
        {"too long", QByteArray(1025, 'a')},
        {"too short", QByteArray(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t answer = 0;
        EXPECT_FALSE(handOver(c.message, answer));
    }

    // A message cut short: the count promises more than ever comes.
    const bool cut = whileServing([] {
        // Created inside the lambda because a QLocalSocket belongs to the thread that makes it;
        // that thread runs no event loop, hence the waitFor calls.
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(PanelHandOverReceiver::socketPath()));
        if (!socket.waitForConnected(3000))
            return false;
        // The first four bytes are the count 100 in little-endian order; only 5 bytes follow, so
        // 95 never come.
        const char frame[] = {100, 0, 0, 0, '/', 't', 'm', 'p', '\0'};
        socket.write(frame, sizeof(frame));
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
        return true;
    });
    // Without a connection the checks below could pass although no cut message was ever sent.
    ASSERT_TRUE(cut);
    EXPECT_TRUE(app->pending.empty());
    EXPECT_FALSE(panel->pending());

    std::int32_t answer = 0;
    ASSERT_TRUE(handOver(pathMessage(file), answer)) << "the panel still listens";
    ASSERT_TRUE(handOver(pathMessage(file), answer));
    EXPECT_EQ(app->pending.size(), 2u) << "the same path twice is listed twice";
}

TEST(PanelProgramTest, SecondStartEndsSilentlyAndACrashedPanelIsTakenOver)
{
    platform::test::ScopedDataFolders data;
    const fs::path lib = data.root() / "common" / "Velmor Corporation" / "DpAlder" / "Lib";
    fs::create_directories(lib);
    for (const char* name : {"Hazel.mcn", "Alder.mcn"})
        fs::copy_file(fs::path(DPALDER_SOURCE_DIR) / "install" / "Lib" / name, lib / name);
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "DpAlder";
    const std::string socket = PanelHandOverReceiver::socketPath();
    // Polls up to 200 times at 50 ms, about 10 seconds, but gives up early once the process has
    // ended.
    const auto waitListening = [&socket](platform::Process& process) {
        for (int i = 0; i < 200 && process.exitCode() == platform::Process::kStillActive; ++i) {
            if (gui::isCopyDataReceiverListening(socket))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };

    platform::Process first;
    ASSERT_TRUE(first.start(program, {})) << first.error();
    ASSERT_TRUE(waitListening(first));
    platform::Process second;
    ASSERT_TRUE(second.start(program, {})) << second.error();
    EXPECT_EQ(second.wait(10000), platform::Process::WaitResult::Exited);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.exitCode(), platform::Process::kStillActive) << "the running panel stays";

    ASSERT_TRUE(first.terminate(9)); // as a crash: nothing is cleaned up
    platform::Process third;
    ASSERT_TRUE(third.start(program, {})) << third.error();
    EXPECT_TRUE(waitListening(third)) << "a crashed panel leaves nothing that stops the next";
    // This one is killed too, so the mutex name is removed by hand rather than left for later
    // runs.
    third.terminate(0);
    platform::NamedMutex::remove("DP_ALDER");
}

} // namespace
