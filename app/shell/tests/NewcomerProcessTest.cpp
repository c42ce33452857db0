// A new user's first hour, in the real program: Carvona started on the binary spider by a user
// with no settings and no print server, driven from inside (NewcomerDriver.cpp) through the
// first-run wizard with a machine that takes command files, the five steps with the calculation
// by the real calculation program, the output to files, a save and a reopen, and a clean end;
// then, set up, a 10 mm cube the same way. The test judges what the driver saw: the estimated
// time of both jobs against the command files' own moves, and nothing of the programs left in
// /dev/shm.
#include "platform/ProgramFolder.h"
#include "app/document/tests/AppTestSupport.h"
#include "platform/tests/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";
/// The benchtop mill the driver picks: 0.01 mm per machine step.
constexpr double kPoplarMmPerStep = 0.01;
constexpr int kRunLimitMs = 600000;

/// The machining time of a QCL-1 command file in hours: each move's length over the speed in
/// force ("V", mm/s). Absolute moves ("Z x,y,z" in steps under "^PA") are measured from the
/// last one; relative moves ("^PR") by their own length; the first absolute move, from a place
/// the file does not know, counts nothing.
double commandFileHours(const fs::path& file, double& lengthMm)
{
    const std::string text = app::test::fileText(file);
    double seconds = 0.0;
    double speed = 0.0;
    bool relative = false;
    bool known = false;
    double at[3] = {};
    std::stringstream commands(text);
    std::string command;
    const std::regex move(R"(^\s*Z(-?\d+),(-?\d+),(-?\d+)\s*$)");
    while (std::getline(commands, command, ';')) {
        command.erase(0, command.find_first_not_of(" \r\n"));
        std::smatch m;
        if (command == "^PR" || command == "^PA") {
            relative = command == "^PR";
        } else if (command.size() > 1 && command[0] == 'V') {
            speed = std::stod(command.substr(1));
        } else if (std::regex_match(command, m, move)) {
            double to[3];
            for (int i = 0; i < 3; ++i)
                to[i] = std::stod(m[i + 1].str()) * kPoplarMmPerStep;
            double length = 0.0;
            if (relative) {
                length = std::hypot(to[0], to[1], to[2]);
            } else {
                if (known)
                    length = std::hypot(to[0] - at[0], to[1] - at[1], to[2] - at[2]);
                std::copy(to, to + 3, at);
                known = true;
            }
            lengthMm += length;
            if (speed > 0.0)
                seconds += length / speed;
        }
    }
    return seconds / 3600.0;
}

/// The text after "<key>: " on the first line holding it, or "".
std::string logValue(const std::string& log, const std::string& key)
{
    const std::size_t at = log.find(key + ": ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 2;
    return log.substr(from, log.find('\n', from) - from);
}

/// A new user's folders, no print server, and the driver in the program.
class NewcomerProcessTest : public testing::Test {
protected:
    NewcomerProcessTest() : space("nc" + std::to_string(QCoreApplication::applicationPid()))
    {
        const fs::path root = folders.root();
        const fs::path bin = platform::programFolder();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.string()));
        environment.insert("CARVONA_OBJECT_NAMESPACE", QString::fromStdString(space));
        environment.insert("CARVONA_COMMON_DATA", QString::fromStdString((bin.parent_path() / "share").string()));
        environment.insert("CARVONA_MACHINE_HIVE",
                           QString::fromStdString((bin.parent_path() / "etc" / "velmor" / "machine.reg").string()));
        environment.remove("CARVONA_MENU_EXTENSION");
        // No print server: the client library is pointed at a socket nobody listens on.
        environment.insert("CUPS_SERVER", QString::fromStdString((root / "no-print-server").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LD_PRELOAD", QString::fromStdString((bin / "libCarvonaTestNewcomerDriver.so").string()));
        // Under the address sanitizer the driver comes before its runtime in the library list.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }

    /// Runs Carvona on `model` to its end, its command files and project going to `out`; what
    /// the driver saw. Fails the test when the program did not end well.
    std::string run(const fs::path& model, const fs::path& out, const std::vector<std::pair<QString, QString>>& extra)
    {
        const fs::path log = out.string() + ".log";
        QProcessEnvironment env = environment;
        env.insert("CARVONA_DRIVER_LOG", QString::fromStdString(log.string()));
        env.insert("CARVONA_DRIVER_OUT", QString::fromStdString(out.string()));
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        QProcess carvona;
        carvona.setProcessEnvironment(env);
        carvona.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        carvona.start(QString::fromStdString((platform::programFolder() / "Carvona").string()),
                      {QString::fromStdString(model.string())});
        EXPECT_TRUE(carvona.waitForStarted(5000));
        const bool ended = carvona.waitForFinished(kRunLimitMs);
        if (!ended) {
            carvona.kill();
            carvona.waitForFinished(5000);
        }
        const std::string seen = app::test::fileText(log);
        EXPECT_TRUE(ended) << seen;
        EXPECT_EQ(carvona.exitStatus(), QProcess::NormalExit) << seen;
        EXPECT_EQ(carvona.exitCode(), 0) << seen;
        EXPECT_EQ(seen.find("stuck:"), std::string::npos) << seen;
        return seen;
    }

    /// The 4th step's estimate agrees with the command files' own length over feed within 25 %,
    /// and survives the save and the reopen.
    static void expectEstimateOfTheCommandFiles(const std::string& seen, const fs::path& out)
    {
        double fileHours = 0.0;
        double lengthMm = 0.0;
        for (const char* name : {"command1.prn", "command2.prn"}) {
            ASSERT_TRUE(fs::exists(out / name)) << out / name << "\n" << seen;
            fileHours += commandFileHours(out / name, lengthMm);
        }
        const std::string shown = logValue(seen, "estimated hours");
        ASSERT_FALSE(shown.empty()) << seen;
        const double estimate = std::stod(shown);
        EXPECT_GT(lengthMm, 1000.0) << "the files hold real moves";
        EXPECT_NEAR(estimate, fileHours, 0.25 * fileHours)
            << "estimate " << estimate << " h, the command files " << fileHours << " h over " << lengthMm / 1000.0
            << " m";
        EXPECT_TRUE(fs::exists(out / "newcomer.tpj"));
        EXPECT_EQ(logValue(seen, "title after saving"), "newcomer.tpj - Carvona") << seen;
        EXPECT_EQ(logValue(seen, "title after reopening"), "newcomer.tpj - Carvona") << seen;
        EXPECT_EQ(logValue(seen, "estimated hours after reopening"), shown) << seen;
    }

    platform::test::ScopedDataFolders folders;
    const std::string space;
    QProcessEnvironment environment;
};

TEST_F(NewcomerProcessTest, FirstStartWithoutPrintServerToCommandFilesSavedAndReopened)
{
    if (!fs::exists(kSpider))
        GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    const fs::path spiderOut = folders.root() / "spider";
    const std::string seen = run(kSpider, spiderOut, {});

    // The wizard lists the file-output machines without a print server, and 完了 leads to the
    // main window with the model of the command line.
    EXPECT_NE(logValue(seen, "machines").find("Poplar"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "machine chosen"), "Poplar") << seen;
    EXPECT_NE(seen.find("wizard: 完了"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "title"), "Spider_binary.tpj - Carvona") << seen;
    EXPECT_EQ(logValue(seen, "machine pane").rfind("Poplar", 0), 0u) << seen;
    EXPECT_EQ(logValue(seen, "size pane after scaling"), "31.15 × 40.00 × 16.49 [mm]") << seen;
    expectEstimateOfTheCommandFiles(seen, spiderOut);

    // The second job of the hour: a 10 mm cube in a 20 x 20 x 12 mm block, the program now set up.
    const fs::path cube = folders.root() / "cube.stl";
    {
        std::ofstream out(cube);
        out << "solid cube\n";
        const int corner[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                  {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
        const int triangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : triangles) {
            out << "facet normal 0 0 0\nouter loop\n";
            for (int v : t)
                out << "vertex " << corner[v][0] << ' ' << corner[v][1] << ' ' << corner[v][2] << "\n";
            out << "endloop\nendfacet\n";
        }
        out << "endsolid cube\n";
    }
    const fs::path cubeOut = folders.root() / "cube";
    const std::string cubeSeen =
        run(cube, cubeOut, {{"CARVONA_DRIVER_MODEL_Y", "10"}, {"CARVONA_DRIVER_STOCK", "20,20,12"}});
    EXPECT_EQ(cubeSeen.find("wizard page"), std::string::npos) << "set up once: " << cubeSeen;
    EXPECT_EQ(logValue(cubeSeen, "size pane after scaling"), "10.00 × 10.00 × 10.00 [mm]") << cubeSeen;
    expectEstimateOfTheCommandFiles(cubeSeen, cubeOut);

    // Clean ends leave none of the programs' named objects behind.
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.rfind("carvona-", 0) == 0 && name.find("." + space + "-") != std::string::npos) << name;
    }
}

/// A model of some 50,000 triangles or more: its calculation runs long enough to watch the bar.
fs::path largeOrganicModel()
{
    for (const char* path : {"/usr/share/opencascade/data/stl/TR12J_OCC64K.stl", "/usr/share/opencascade/data/stl/head.stl"}) {
        if (fs::exists(path))
            return path;
    }
    return {};
}

/// The calculation's dialog as the driver logged it, one entry a change: seconds since the
/// start, the process bar and the overall bar (the number of processes done).
struct BarsSeen {
    double seconds;
    int bar;
    int done;
};

std::vector<BarsSeen> barsSeen(const std::string& seen)
{
    std::vector<BarsSeen> bars;
    const std::regex line(R"((\d+\.\d)s bars: (\d+) (\d+) )");
    for (auto it = std::sregex_iterator(seen.begin(), seen.end(), line); it != std::sregex_iterator(); ++it)
        bars.push_back({std::stod((*it)[1].str()), std::stoi((*it)[2].str()), std::stoi((*it)[3].str())});
    return bars;
}

TEST_F(NewcomerProcessTest, TheCalculationsDialogMovesWithTheWorkOnALargeModel)
{
    const fs::path model = largeOrganicModel();
    if (model.empty())
        GTEST_SKIP() << "no large model (package occt-misc)";
    const fs::path out = folders.root() / "large";
    // Roughing and finishing of the model 40 mm long in a block it fits.
    const std::string seen = run(model, out, {{"CARVONA_DRIVER_MODEL_Y", "40"}, {"CARVONA_DRIVER_STOCK", "50,60,30"}});
    const std::vector<BarsSeen> bars = barsSeen(seen);
    ASSERT_GE(bars.size(), 2u) << seen;
    // Each process's bar passes through values of its own between the start and the end.
    for (int process : {0, 1}) {
        std::set<int> between;
        for (const BarsSeen& b : bars)
            if (b.done == process && b.bar > 5 && b.bar < 100)
                between.insert(b.bar);
        EXPECT_GE(between.size(), 3u) << "process " << process << ":\n" << seen;
    }
    // The dialog itself changes every second (its time line), however long a stage is.
    double stillest = 0.0;
    for (std::size_t i = 1; i < bars.size(); ++i)
        stillest = std::max(stillest, bars[i].seconds - bars[i - 1].seconds);
    EXPECT_LE(stillest, 2.5) << seen;
}

TEST_F(NewcomerProcessTest, ClosingTheWindowInTheCalculationCancelsItAndEndsTheProgram)
{
    const fs::path model = largeOrganicModel();
    if (model.empty())
        GTEST_SKIP() << "no large model (package occt-misc)";
    const fs::path out = folders.root() / "closed";
    const std::string seen =
        run(model, out, {{"CARVONA_DRIVER_SCRIPT", "close in calculation"}, {"CARVONA_DRIVER_STOCK", "50,60,30"}});
    // The question whether to save is answered No by the driver; the run() above saw the end.
    EXPECT_NE(seen.find("closing the main window in the calculation"), std::string::npos) << seen;
    EXPECT_NE(seen.find("box: "), std::string::npos) << "the save question: " << seen;
}

TEST_F(NewcomerProcessTest, CancellingTheFirstRunWizardSaysTheProgramEndsAndNamesTheModel)
{
    if (!fs::exists(kSpider))
        GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    const fs::path out = folders.root() / "cancelled";
    const std::string seen = run(kSpider, out, {{"CARVONA_DRIVER_SCRIPT", "cancel wizard"}});
    EXPECT_NE(seen.find("wizard: キャンセル"), std::string::npos) << seen;
    EXPECT_NE(seen.find("wizard: 閉じる"), std::string::npos) << seen;
    EXPECT_NE(seen.find("box: 初期設定が完了していないため、Carvona を終了します。"), std::string::npos) << seen;
    EXPECT_NE(seen.find("次のファイルは開かれていません。 " + kSpider.string()), std::string::npos) << seen;
    EXPECT_EQ(seen.find("title: "), std::string::npos) << "no main window with a job: " << seen;
}

} // namespace
