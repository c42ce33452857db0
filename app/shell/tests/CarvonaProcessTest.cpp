// Two real Carvona processes: the first runs (its trace log switched on by a test menu
// extension, so the test can see what it opens), the second hands its file over and ends.
#include "app/shell/InstanceHandOver.h"
#include "app/shell/CCarvonaApp.h"

#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/SharedName.h"
#include "app/document/tests/AppTestSupport.h"
#include "platform/tests/TestSupport.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartLimit = 20s;

class CarvonaProcessTest : public testing::Test {
protected:
    CarvonaProcessTest()
    {
        const fs::path bin = platform::programFolder();
        const fs::path root = folders.root();
        fs::create_directories(root / "config" / "velmor");
        std::ofstream(root / "config" / "velmor" / "user.reg")
            << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System]\n"
               "\"unit\"=dword:00000000\n\n"
               "[HKEY_CURRENT_USER\\Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Machine]\n"
               "\"machine_id\"=dword:00000003\n\"spindle_id\"=dword:00000003\n\"table_id\"=dword:00000003\n";
        runNamespace =
            std::getenv("CARVONA_OBJECT_NAMESPACE") != nullptr ? std::getenv("CARVONA_OBJECT_NAMESPACE") : "";
        runRuntime = std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
        environment = QProcessEnvironment::systemEnvironment();
        const auto set = [this](const char* name, const std::string& value) {
            environment.insert(name, QString::fromStdString(value));
            setenv(name, value.c_str(), 1); // this process reaches the same objects
        };
        // Short: the socket's path must fit a socket address (108 bytes).
        static int run = 0;
        set("CARVONA_OBJECT_NAMESPACE",
            "p" + std::to_string(QCoreApplication::applicationPid()) + "r" + std::to_string(++run));
        set("XDG_RUNTIME_DIR", root.string());
        set("CARVONA_COMMON_DATA", (bin.parent_path() / "share").string());
        set("CARVONA_MACHINE_HIVE", (bin.parent_path() / "etc" / "velmor" / "machine.reg").string());
        set("CARVONA_MENU_EXTENSION", (bin / "libCarvonaTestMenuExtension.so").string());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        traceLog = root / "data" / "Velmor Corporation" / "Carvona" / "1.1" / "tracelog.txt";
        // A file where the job's work space would go: every open stops there without a box, so
        // the running program stays free to take the next file.
        fs::create_directories(traceLog.parent_path());
        std::ofstream(traceLog.parent_path() / "Work") << "not a folder";
        program = QString::fromStdString((bin / "Carvona").string());
    }
    ~CarvonaProcessTest() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
        platform::NamedMutex::remove("Carvona1.0");
        platform::NamedEvent::remove("ENABLE-DND");
        unsetenv("CARVONA_MENU_EXTENSION");
        setenv("CARVONA_OBJECT_NAMESPACE", runNamespace.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runRuntime.c_str(), 1);
    }

    /// Starts the first instance and waits until it takes files.
    void startFirst()
    {
        first.setProcessEnvironment(environment);
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(5000));
        ASSERT_TRUE(waitForLog(">> Start Loging <<")) << first.readAllStandardError().toStdString();
    }

    /// Runs a second start with `arguments` to its end; its exit code.
    int second(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        return process.exitCode();
    }

    bool waitForLog(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < end) {
            if (app::test::fileText(traceLog).find(text) != std::string::npos)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    fs::path model(const std::string& name)
    {
        fs::path file = folders.root() / name;
        std::ofstream(file) << "solid x\nendsolid x\n";
        return file;
    }

    platform::test::ScopedDataFolders folders;
    std::string runNamespace;
    std::string runRuntime;
    QProcessEnvironment environment;
    fs::path traceLog;
    QString program;
    QProcess first;
};

TEST_F(CarvonaProcessTest, SecondStartHandsItsFileOverAndEnds)
{
    startFirst();
    const fs::path x = model("x.stl");
    EXPECT_EQ(second({QString::fromStdString(x.string())}), 0);
    EXPECT_TRUE(waitForLog("CCarvonaDoc::OpenFile : " + x.string() + "\n"));

    EXPECT_EQ(second({}), 0) << "no file: a silent end";
    const std::string tooLong = (folders.root() / std::string(1100, 'l')).string() + ".stl";
    EXPECT_EQ(second({QString::fromStdString(tooLong)}), CCarvonaApp::kExitNotHandedOver) << "said, not dropped";
    const fs::path z = model("z.stl");
    EXPECT_EQ(second({QString::fromStdString(z.string())}), 0);
    ASSERT_TRUE(waitForLog(z.string()));
    const std::string log = app::test::fileText(traceLog);
    EXPECT_EQ(log.find(std::string(1100, 'l')), std::string::npos) << "a path over 1023 bytes is not sent";
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(CarvonaProcessTest, AFileHandedOverWhileABoxIsUpOpensWhenItHasGone)
{
    startFirst();
    platform::NamedEvent gate;
    ASSERT_TRUE(gate.openExisting("ENABLE-DND"));
    ASSERT_TRUE(gate.reset()); // as a message box of the running program does
    const fs::path y = model("y.stl");
    EXPECT_EQ(second({QString::fromStdString(y.string())}), 0) << "kept by the running program";
    const fs::path w = model("w.stl");
    EXPECT_EQ(second({QString::fromStdString(w.string())}), CCarvonaApp::kExitNotHandedOver)
        << "one file waits at a time";
    QThread::msleep(500);
    EXPECT_EQ(app::test::fileText(traceLog).find("y.stl"), std::string::npos) << "not while the box is up";
    ASSERT_TRUE(gate.set());
    EXPECT_TRUE(waitForLog("CCarvonaDoc::OpenFile : " + y.string() + "\n"));
    EXPECT_EQ(app::test::fileText(traceLog).find("w.stl"), std::string::npos);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(CarvonaProcessTest, NothingIsTakenFromABrokenFrame)
{
    startFirst();
    for (const QByteArray& bytes : {MakeHandOverFrame("/short.stl").left(200),
                                    MakeHandOverFrame("/oversized.stl") + QByteArray(64, 'x'), QByteArray(1024, 'n')}) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(HandOverSocketPath()));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.waitForReadyRead(bytes.size() < kHandOverFrameBytes ? 100 : 3000);
    }
    const fs::path z = model("z.stl");
    EXPECT_EQ(second({QString::fromStdString(z.string())}), 0);
    ASSERT_TRUE(waitForLog(z.string()));
    const std::string log = app::test::fileText(traceLog);
    EXPECT_EQ(log.find("short"), std::string::npos);
    EXPECT_EQ(log.find("oversized"), std::string::npos);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(CarvonaProcessTest, ASecondStartSaysWhatItCouldNotHandOver)
{
    // Held as a first start holds it before its window listens: no one takes the file.
    platform::NamedMutex instance;
    ASSERT_TRUE(instance.open("Carvona1.0", /*initialOwner=*/true));
    ASSERT_EQ(instance.lock(100), platform::NamedMutex::Result::Acquired);
    const fs::path x = model("x.stl");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {QString::fromStdString(x.string())});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), CCarvonaApp::kExitNotHandedOver);
    EXPECT_NE(process.readAllStandardError().toStdString().find(x.string() + " was not handed to the running Carvona"),
              std::string::npos);
    instance.unlock();
}

TEST_F(CarvonaProcessTest, NamesThatAreNotUtf8OrBeginWithADashAreNotDropped)
{
    startFirst();
    // A relative name that begins with '-' is a file when there is one.
    (void)model("-dash.stl");
    QProcess dash;
    dash.setProcessEnvironment(environment);
    dash.setWorkingDirectory(QString::fromStdString(folders.root().string()));
    dash.start(program, {"-dash.stl"});
    ASSERT_TRUE(dash.waitForFinished(20000));
    EXPECT_EQ(dash.exitCode(), 0);
    EXPECT_TRUE(waitForLog("CCarvonaDoc::OpenFile : " + (folders.root() / "-dash.stl").string() + "\n"));
    // An unknown switch is said and passed over.
    QProcess unknown;
    unknown.setProcessEnvironment(environment);
    unknown.start(program, {"-nosuch"});
    ASSERT_TRUE(unknown.waitForFinished(20000));
    EXPECT_EQ(unknown.exitCode(), 0);
    EXPECT_NE(unknown.readAllStandardError().toStdString().find("unknown option -nosuch"), std::string::npos);

    // Bytes that are not UTF-8 cannot be given through QProcess: the program is started with them.
    const std::string latin1 = (folders.root() / "caf\xe9.stl").string();
    std::ofstream(latin1) << "solid x\nendsolid x\n";
    const std::string qpa = std::getenv("QT_QPA_PLATFORM") != nullptr ? std::getenv("QT_QPA_PLATFORM") : "";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::Process raw;
    ASSERT_TRUE(raw.start(program.toStdString(), {latin1}, folders.root()));
    (void)raw.wait(20000);
    EXPECT_EQ(raw.exitCode(), CCarvonaApp::kExitNotHandedOver) << "said on standard error, not dropped";
    setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(CarvonaProcessTest, ARefusedFileHandedOverLeavesTheOpenJobAndTheProgramRunning)
{
    const fs::path spider = "/usr/share/assimp/models/STL/Spider_binary.stl";
    if (!fs::exists(spider))
        GTEST_SKIP() << spider << " is missing (package assimp-testmodels)";
    // Opens go through here, and their boxes are answered, each after three seconds (longer
    // than a hand-over's connection is otherwise kept), by a driver in the program.
    fs::remove(traceLog.parent_path() / "Work");
    const fs::path driverLog = folders.root() / "driver.log";
    QProcessEnvironment withDriver = environment;
    withDriver.insert("LD_PRELOAD",
                      QString::fromStdString((platform::programFolder() / "libCarvonaTestNewcomerDriver.so").string()));
    withDriver.insert("ASAN_OPTIONS", withDriver.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    withDriver.insert("CARVONA_DRIVER_SCRIPT", "boxes");
    withDriver.insert("CARVONA_DRIVER_LOG", QString::fromStdString(driverLog.string()));
    first.setProcessEnvironment(withDriver);
    first.start(program, {QString::fromStdString(spider.string())});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The extension that starts the trace log loads after the file of the command line is in.
    ASSERT_TRUE(waitForLog(">> Start Loging <<")) << first.readAllStandardError().toStdString();

    const fs::path refused = model("refused.stl"); // no facets: the import refuses it
    EXPECT_EQ(second({QString::fromStdString(refused.string())}), 0);
    // The second start has its answer while the running program still asks its question.
    std::string seen = app::test::fileText(driverLog);
    EXPECT_EQ(seen.find("after the box: "), std::string::npos) << "the hand-over waited for the user: " << seen;
    // First the question whether to save the imported job (No), then the refusal, with its reason.
    const std::string refusal = "box: 不正または未対応のデータが含まれています。このファイルは開けません。 "
                                "STL の三角形（ファセット）が 1 つもありません。";
    const auto afterRefusal = [&] {
        const std::size_t box = seen.find(refusal);
        return box == std::string::npos ? box : seen.find("after the box: ", box);
    };
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end && afterRefusal() == std::string::npos) {
        QThread::msleep(100);
        seen = app::test::fileText(driverLog);
    }
    ASSERT_NE(afterRefusal(), std::string::npos) << seen;
    QThread::msleep(500); // a crash comes when the box has gone
    EXPECT_EQ(first.state(), QProcess::Running) << seen;
    const std::string after = seen.substr(afterRefusal() + 15);
    EXPECT_EQ(after.rfind("Spider_binary.tpj - Carvona | ", 0), 0u) << "the open job stays: " << seen;
    EXPECT_NE(after.find("[mm]"), std::string::npos) << "with its size: " << seen;
}

} // namespace
