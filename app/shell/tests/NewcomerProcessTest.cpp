// A new user's first hour, in the real program: Carvona started on the binary spider by a user
// with no settings and no print server, driven from inside (NewcomerDriver.cpp) through the
// first-run wizard with a machine that takes command files, the five steps with the calculation
// by the real calculation program, the output to files, a save and a reopen, and a clean end;
// then, set up, a 10 mm cube the same way. The test judges what the driver saw: the estimated
// time of both jobs against the command files' own moves, and nothing of the programs left in
// /dev/shm.
#include "app/shell/tests/NewcomerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using newcomer::logValue;

const fs::path kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";
/// The file-output machine the driver picks: 0.01 mm per machine step.
constexpr double kMillMmPerStep = 0.01;

/// A new user's folders, no print server, and the driver in the program.
class NewcomerProcessTest : public testing::Test {
protected:
    NewcomerProcessTest() :
        space("nc" + std::to_string(QCoreApplication::applicationPid())),
        program(folders.root(), space, /*printServer=*/false)
    {
    }

    std::string run(const fs::path& model, const fs::path& out, const std::vector<std::pair<QString, QString>>& extra)
    {
        return program.run(model, out, extra);
    }

    /// The 4th step's estimate agrees with the command files' own length over feed within 25 %,
    /// and survives the save and the reopen.
    static void expectEstimateOfTheCommandFiles(const std::string& seen, const fs::path& out)
    {
        double fileHours = 0.0;
        double lengthMm = 0.0;
        for (const char* name : {"command1.prn", "command2.prn"}) {
            ASSERT_TRUE(fs::exists(out / name)) << out / name << "\n" << seen;
            fileHours += newcomer::commandFileHours(out / name, kMillMmPerStep, lengthMm);
        }
        const std::string shown = logValue(seen, "estimated hours");
        ASSERT_FALSE(shown.empty()) << seen;
        const double estimate = std::stod(shown);
        EXPECT_GT(lengthMm, 1000.0) << "the files hold real moves";
        EXPECT_NEAR(estimate, fileHours, 0.25 * fileHours) << "estimate " << estimate << " h, the command files "
                                                           << fileHours << " h over " << lengthMm / 1000.0 << " m";
        EXPECT_TRUE(fs::exists(out / "newcomer.tpj"));
        EXPECT_EQ(logValue(seen, "title after saving"), "newcomer.tpj - Carvona") << seen;
        EXPECT_EQ(logValue(seen, "title after reopening"), "newcomer.tpj - Carvona") << seen;
        EXPECT_EQ(logValue(seen, "estimated hours after reopening"), shown) << seen;
    }

    platform::test::ScopedDataFolders folders;
    const std::string space;
    newcomer::Run program;
};

TEST_F(NewcomerProcessTest, FirstStartWithoutPrintServerToCommandFilesSavedAndReopened)
{
    if (!fs::exists(kSpider))
        GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    const fs::path spiderOut = folders.root() / "spider";
    const std::string seen = run(kSpider, spiderOut, {});

    // The wizard lists the file-output machines without a print server, and 完了 leads to the
    // main window with the model of the command line.
    EXPECT_NE(logValue(seen, "machines").find("QCL-1 Mill"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "machine chosen").rfind("QCL-1 Mill", 0), 0u) << seen;
    EXPECT_NE(seen.find("wizard: 完了"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "title"), "Spider_binary.tpj - Carvona") << seen;
    EXPECT_EQ(logValue(seen, "machine pane").rfind("QCL-1 Mill", 0), 0u) << seen;
    EXPECT_EQ(logValue(seen, "size pane after scaling"), "31.15 × 40.00 × 16.49 [mm]") << seen;
    expectEstimateOfTheCommandFiles(seen, spiderOut);

    // The second job of the hour: a 10 mm cube in a 20 x 20 x 12 mm block, the program now set up.
    const fs::path cube = folders.root() / "cube.stl";
    newcomer::writeCube(cube);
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

TEST_F(NewcomerProcessTest, ASavedJobThatIsOnlyLookedAtStaysAsItWasSaved)
{
    // A 10 mm cube cut from a 20 x 20 x 12 mm block, saved with its paths.
    const fs::path cube = folders.root() / "cube.stl";
    newcomer::writeCube(cube);
    const fs::path out = folders.root() / "cube";
    (void)run(cube, out, {{"CARVONA_DRIVER_MODEL_Y", "10"}, {"CARVONA_DRIVER_STOCK", "20,20,12"}});
    const fs::path project = out / "newcomer.tpj";
    ASSERT_TRUE(fs::exists(project));
    const auto settings = folders.root() / "config" / "velmor" / "user.reg";
    for (const char* unit : {"mm", "inch"}) {
        SCOPED_TRACE(unit);
        if (std::string(unit) == "inch") {
            std::string text = app::test::fileText(settings);
            text = std::regex_replace(text, std::regex(R"("unit"=dword:0+)"), "\"unit\"=dword:00000001");
            std::ofstream(settings) << text;
        }
        // The size fields clicked through, every page of the Detail panel shown, a stock X of
        // 99999 refused, and the window closed.
        const std::string seen =
            run(project, folders.root() / (std::string("look-") + unit), {{"CARVONA_DRIVER_SCRIPT", "look"}});
        EXPECT_NE(seen.find("done: every item of the tree"), std::string::npos) << seen;
        EXPECT_NE(seen.find("以下の数値を入力してください。"), std::string::npos) << "the refusal: " << seen;
        EXPECT_EQ(seen.find("設定が変わったため"), std::string::npos) << "no path is deleted: " << seen;
        EXPECT_EQ(seen.find("適用しないと変更内容は破棄されます"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("保存"), std::string::npos) << "nothing to save: " << seen;
    }
}

TEST_F(NewcomerProcessTest, AStockTypedAgainAsItStandsKeepsThePathsAndTheStepsAfterThem)
{
    // The 3rd step with the keyboard and the mouse: a stock X below the smallest refused, a
    // 20 x 20 x 12 block typed and the paths made; then the same height typed again (it shows as
    // "12.00" once typed as "12") and the 4th step clicked, and the whole stock typed again.
    const fs::path cube = folders.root() / "cube.stl";
    newcomer::writeCube(cube);
    const std::string seen = run(cube, folders.root() / "typed",
                                 {{"CARVONA_DRIVER_SCRIPT", "typed stock"},
                                  {"CARVONA_DRIVER_MODEL_Y", "10"},
                                  {"CARVONA_DRIVER_STOCK", "20,20,12"}});
    EXPECT_NE(seen.find("box: 材料が小さくモデルを削り出せません。"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "path status"), "生成済") << seen;
    EXPECT_EQ(seen.find("設定が変わったため"), std::string::npos) << "nothing changed, nothing deleted: " << seen;
    // Each click on the 4th step opens it with every step on; what was typed again changes nothing.
    for (const char* after : {"after the 4th step click", "after the same height and the 4th step click"})
        EXPECT_EQ(logValue(seen, after).rfind("4th | steps +++++ |", 0), 0u) << after << "\n" << seen;
    EXPECT_EQ(logValue(seen, "after the same stock typed again").rfind("3rd | steps +++++ | 生成済", 0), 0u) << seen;
}

/// A model of some 50,000 triangles or more: its calculation runs long enough to watch the bar.
fs::path largeOrganicModel()
{
    for (const char* path :
         {"/usr/share/opencascade/data/stl/TR12J_OCC64K.stl", "/usr/share/opencascade/data/stl/head.stl"}) {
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
    // Roughing and finishing of the model 40 mm long in a block it fits. The roughing takes a
    // fifth of a second on all cores: the driver looks at the bars every 20 ms while it runs.
    const std::string seen =
        run(model, out,
            {{"CARVONA_DRIVER_MODEL_Y", "40"}, {"CARVONA_DRIVER_STOCK", "50,60,30"}, {"CARVONA_DRIVER_TICK_MS", "20"}});
    const std::vector<BarsSeen> bars = barsSeen(seen);
    ASSERT_GE(bars.size(), 2u) << seen;
    // Each process's bar passes through values of its own between the start and the end. How
    // many the dialog sees depends on the machine's speed: a short stage can pass between two
    // looks at the channel, and the bar moves in steps of 5 only.
    for (int process : {0, 1}) {
        std::set<int> between;
        for (const BarsSeen& b : bars)
            if (b.done == process && b.bar > 5 && b.bar < 100)
                between.insert(b.bar);
        EXPECT_GE(between.size(), 2u) << "process " << process << ":\n" << seen;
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
