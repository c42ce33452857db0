// The runners over real child processes: a scripted stand-in for the calculation and import
// programs (progress, exit codes, arguments), then the real calculation program on a drilled job
// and the simulation of its path, and the real import program on DXF, STL and 3DM files.
#include "app/document/CCalcRunner.h"

#include "app/document/CTAVProgressDlg.h"
#include "app/document/CCalcProgressDialog.h"
#include "app/document/TraceLog.h"
#include "app/document/tests/DocumentTestSupport.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVTriModel.h"
#include "core/sim/TAVSimModel.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using app::test::DocumentRig;

bool hasPath(TAVProcess& process)
{
    return process.GetCLPath() != nullptr && !process.GetCLPath()->IsEmpty();
}

std::vector<std::string> lines(const fs::path& file)
{
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(CalcProgressFilter, ThinsToStepsOfFive)
{
    CalcProgressFilter calc;
    std::vector<int> shown;
    for (int value : {3, 4, 12, 13, 50, -1}) {
        if (auto position = calc.accept(value))
            shown.push_back(*position);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 10, 50}));

    struct Case {
        int from, to;
        bool shown;
    };
    for (const Case& c : {Case{60, 45, true}, Case{60, 55, false}, Case{60, 64, false}, Case{60, 65, true}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ImportProgressFilter import;
        ASSERT_TRUE(import.accept(c.from));
        EXPECT_EQ(import.accept(c.to).has_value(), c.shown);
    }
}

TEST(CadImport, TypesAndArgumentsWhateverTheLocale)
{
    struct Case {
        const char* path;
        int type;
    };
    for (const Case& c : {Case{"a.IGES", 2}, Case{"a.igs", 2}, Case{"b.StL", 3}, Case{"c.dxf", 0}, Case{"d.3DM", 1},
                          Case{"e.step", -1}, Case{"noextension", -1}, Case{"dir.stl/file", -1}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetCadImportType(c.path), c.type);
    }
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string kept = before != nullptr ? before : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE locale";
    EXPECT_EQ(CadImportArguments(2, "/m/a.IGES", "/ws/TavMdl.Mdl", 0.01),
              (std::vector<std::string>{"2", "/m/a.IGES", "/ws/TavMdl.Mdl", "0.010000"}));
    std::setlocale(LC_NUMERIC, kept.c_str());
}

/// A 20 x 20 x 10 box (top and bottom faces) as the model of a new job with `count` drilling
/// processes.
void makeDrilledJob(TAVFile& job, const fs::path& folder, int count)
{
    const fs::path workSpace = folder / "ws";
    fs::create_directories(workSpace);
    job.SetTargetWorkSpaceName(workSpace.string(), true);
    {
        std::ofstream out(folder / "box.stl");
        out << "solid box\n";
        const auto facet = [&](int nz, const char* vertices) {
            out << "facet normal 0 0 " << nz << "\nouter loop\n" << vertices << "endloop\nendfacet\n";
        };
        facet(1, "vertex 0 0 0\nvertex 20 0 0\nvertex 20 20 0\n");
        facet(1, "vertex 0 0 0\nvertex 20 20 0\nvertex 0 20 0\n");
        facet(-1, "vertex 0 0 -10\nvertex 20 20 -10\nvertex 20 0 -10\n");
        facet(-1, "vertex 0 0 -10\nvertex 0 20 -10\nvertex 20 20 -10\n");
        out << "endsolid box\n";
    }
    TAVTriModel imported;
    ASSERT_TRUE(imported.ReadTxtSTLModel((folder / "box.stl").c_str()));
    ASSERT_TRUE(imported.WriteModel((workSpace / "box.mdl").c_str()));
    ASSERT_EQ(job.OpenTavMdlFile((workSpace / "box.mdl").string(), true), 0);
    for (int i = 0; i < count; ++i) {
        auto* drilling = new TAVProcess;
        drilling->SetCutMode(TAVProcess::CUTMODE_DRILL);
        drilling->SetProcessName("drill" + std::to_string(i + 1));
        drilling->SetToolDia(3.0);
        drilling->SetCutFeed(200.0);
        drilling->SetSpindle(8000);
        drilling->SetZPitch(2.0);
        drilling->SetHolePositionX(4.0 + 4.0 * i, 0);
        drilling->SetHolePositionY(5.0, 0);
        drilling->SetYCLFileName(job.GetFullFileName("process00" + std::to_string(i + 1) + ".ycl"));
        drilling->SetYlkFileName(job.GetFullFileName("process00" + std::to_string(i + 1) + ".ylk"));
        job.GetTAVProject()->Append(drilling);
    }
}

class CCalcRunnerTest : public testing::Test {
protected:
    CCalcRunnerTest()
    {
        // The scripted program answers to both names in a folder of its own.
        rig.programFolder = rig.hives.root() / "programs";
        fs::create_directories(rig.programFolder);
        const fs::path child = fs::read_symlink("/proc/self/exe").parent_path() / "CarvonaTestScriptedChild";
        fs::create_symlink(child, rig.programFolder / "tavcam");
        fs::create_symlink(child, rig.programFolder / "TAVCADIO");
        setenv("CARVONA_TEST_ARGS", argsFile.c_str(), 1);
        rig.dialogMade = [this](QObject& dialog) {
            ++dialogs;
            // The dialogs go with their run: what they showed is copied on every dispatch cycle.
            if (auto* calc = dynamic_cast<CTAVProgressDlg*>(&dialog)) {
                calc->m_pumpHook = [this](CTAVProgressDlg& d) {
                    shown = d.ShownPositions();
                    shown2 = d.ShownPositions2();
                    if (cancelAfterPumps > 0 && --cancelAfterPumps == 0)
                        d.RequestCancel();
                    if (cancelAtPosition >= 0 && !shown.empty() && shown.back() == cancelAtPosition)
                        d.RequestCancel();
                };
            } else if (auto* single = dynamic_cast<CCalcProgressDialog*>(&dialog)) {
                single->m_pumpHook = [this](CCalcProgressDialog& d) {
                    shown = d.ShownPositions();
                    if (cancelAfterPumps > 0 && --cancelAfterPumps == 0)
                        d.RequestCancel();
                };
            }
        };
    }
    ~CCalcRunnerTest() override
    {
        for (const char* name :
             {"CARVONA_TEST_ARGS", "CARVONA_TEST_PROGRESS", "CARVONA_TEST_OUTPUT", "CARVONA_TEST_SLEEP_MS",
              "CARVONA_TEST_EXIT", "CARVONA_TEST_STDERR", "CARVONA_TEST_STDERR_FILL"})
            unsetenv(name);
    }

    void script(const std::string& progress, int exitCode, int sleepMs = 0)
    {
        setenv("CARVONA_TEST_PROGRESS", progress.c_str(), 1);
        setenv("CARVONA_TEST_EXIT", std::to_string(exitCode).c_str(), 1);
        setenv("CARVONA_TEST_SLEEP_MS", std::to_string(sleepMs).c_str(), 1);
    }

    CCalcRunner runner() { return CCalcRunner(rig.environment()); }

    DocumentRig rig;
    fs::path argsFile = rig.hives.root() / "args.txt";
    int dialogs = 0;
    int cancelAfterPumps = 0;
    /// Cancel once the calculation bar shows this (the child is surely running then).
    int cancelAtPosition = -1;
    std::vector<int> shown;
    std::vector<int> shown2;
};

TEST_F(CCalcRunnerTest, CalculationFollowsProgressAndExitCodes)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 2);
    script("3,4,12,13,50,-1", 1);
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    ASSERT_GE(shown.size(), 5u);
    const std::vector<int> firstProcess(shown.begin(), shown.begin() + 5);
    EXPECT_EQ(firstProcess, (std::vector<int>{0, 0, 10, 50, 100})) << "start, 3 -> 0, 12 -> 10, 50, finished";
    EXPECT_EQ(shown2, (std::vector<int>{0, 1, 2})) << "exit 1 counts as finished";
    const std::vector<std::string> starts = lines(argsFile);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], job.GetTAVProject()->GetProcess(0)->GetYLKFileName() + "|2") << "link file, precision";
    EXPECT_FALSE(hasPath(*job.GetTAVProject()->GetProcess(0)));
    EXPECT_TRUE(rig.boxes().empty());
}

// The runner learns of a child's end from the child itself and starts the next at once: it
// pauses for no fixed time, during the run, after a process or at its end (the dialog's clock,
// which paces every such pause, stands still).
TEST_F(CCalcRunnerTest, TheRunWaitsOnlyForItsChildren)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 3);
    script("3,50", 1, 30);
    const auto before = rig.clock.steadyNow();
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    EXPECT_EQ(lines(argsFile).size(), 3u);
    EXPECT_EQ(shown2, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(rig.clock.steadyNow() - before).count(), 0);
}

// A run that an exception ends returns false and keeps the reason for its caller, and the trace
// log names it; the next run that ends clears it.
TEST_F(CCalcRunnerTest, AnExceptionThatEndsARunLeavesItsReason)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 1);
    const fs::path log = rig.hives.root() / "tracelog.txt";
    SetTraceLog(true, log.string());
    rig.dialogMade = [](QObject&) { throw std::runtime_error("no memory for the progress bar"); };
    CCalcRunner run = runner();
    EXPECT_FALSE(run.CalculatePaths(job, {}));
    EXPECT_EQ(run.lastError(), "no memory for the progress bar");
    SetTraceLog(false, "");
    EXPECT_NE(app::test::fileText(log).find("Calculation stopped : no memory for the progress bar"), std::string::npos)
        << app::test::fileText(log);

    EXPECT_TRUE(run.CalculatePaths(job, {/*project=*/nullptr, /*showProgress=*/false}));
    EXPECT_EQ(run.lastError(), "");
}

// A process the calculation program ends without a path is named with the program's last line
// of standard error, below the runner's message that no path was made; what a run that wrote
// its path says (its notes) is no failure, and nothing said leaves nothing to show.
TEST_F(CCalcRunnerTest, TheCalculationsLastWordsSayWhyAProcessHasNoPath)
{
    const std::string refused = "tavcam: the link file is refused: CAM_Z_PITCH 0 lies outside 0.002 to 100";
    // The user reads it in Japanese.
    const std::string told = "計算の設定ファイルに正しくない値があります。";
    struct Case {
        const char* name;
        int exitCode;
        const char* said;
        std::string lastError;
        const char* fillerLines = "0";
    };
    const Case cases[] = {
        {"refused", 3, refused.c_str(), "drill1 : " + told + "\ndrill2 : " + told},
        {"the finishing's own failure", 3, "finishing: the contour-line run of area 0 failed",
         "drill1 : 仕上げの等高線の計算に失敗しました。\ndrill2 : 仕上げの等高線の計算に失敗しました。"},
        {"a word no text here knows", 3, "tavcam: something new",
         "drill1 : 計算プログラムが途中で終わりました。\ndrill2 : 計算プログラムが途中で終わりました。"},
        {"written, with a note", 0, "finishing: heights left without contours", ""},
        {"refused without a word", 3, "", ""},
        // Most of a megabyte before it: only the end is kept, and the reason is still the last line.
        {"refused after much said", 3, refused.c_str(), "drill1 : " + told + "\ndrill2 : " + told, "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAVFile job;
        makeDrilledJob(job, rig.hives.root() / c.name, 2);
        script("", c.exitCode);
        setenv("CARVONA_TEST_STDERR", c.said, 1);
        setenv("CARVONA_TEST_STDERR_FILL", c.fillerLines, 1);
        const std::size_t before = rig.boxes().size();
        CCalcRunner run = runner();
        EXPECT_TRUE(run.CalculatePaths(job, {/*project=*/nullptr, /*showProgress=*/false}));
        EXPECT_EQ(run.lastError(), c.lastError);
        EXPECT_EQ(rig.boxes().size(), before) << "the runner itself shows nothing more";
        run.ShowLastError();
        if (c.lastError.empty()) {
            EXPECT_EQ(rig.boxes().size(), before);
        } else {
            ASSERT_EQ(rig.boxes().size(), before + 1);
            EXPECT_EQ(rig.boxes().back(), "ツールパスの生成できません。設定の確認をしてください。\n\n" + c.lastError);
        }
        EXPECT_FALSE(fs::exists(fs::path(job.GetTargetWorkSpaceName()) / "tavcam.err"));
        // A process left without a path keeps its link file and, beside it under its name, the
        // model it was calculated from, for the user's report.
        for (int i = 0; c.exitCode != 0 && i < 2; ++i) {
            const std::string ylk = job.GetTAVProject()->GetProcess(i)->GetYLKFileName();
            EXPECT_TRUE(fs::exists(ylk)) << ylk;
            EXPECT_TRUE(fs::is_regular_file(fs::path(ylk).replace_extension(".mdl"))) << ylk;
        }
    }
}

TEST_F(CCalcRunnerTest, TraceLogNamesTheSettingMemoryAndTimeOfEachProcess)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 1);
    const fs::path log = rig.hives.root() / "tracelog.txt";
    SetTraceLog(true, log.string());
    script("", 1, 300);
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    SetTraceLog(false, "");
    const std::string text = app::test::fileText(log);
    EXPECT_NE(text.find("Calculate Path Setting :  drill1 : Rough"), std::string::npos) << text;
    EXPECT_NE(text.find("Memory usage :  drill1 : Current "), std::string::npos) << text;
    EXPECT_NE(text.find(" MB) / Max "), std::string::npos) << text;
    EXPECT_NE(text.find("Process time :  drill1 : 00 h 00 m 0"), std::string::npos) << text;
}

TEST_F(CCalcRunnerTest, OutOfMemoryStopsTheRunAndAnUnwritableLinkFileOnlyItsProcess)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 3);
    job.GetTAVProject()->GetProcess(0)->SetYlkFileName((rig.hives.root() / "no" / "such" / "a.ylk").string());
    script("", 2);
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    EXPECT_EQ(rig.boxes(), (std::vector<std::string>{"ツールパスの生成できません。設定の確認をしてください。",
                                                     "メモリ不足です。処理する事ができません。"}));
    EXPECT_EQ(lines(argsFile).size(), 1u) << "the second process ran, the third never started";
}

// A roughing process without a region cannot be described in a link file: the runner's message
// names why, and nothing is calculated.
TEST_F(CCalcRunnerTest, ALinkFileThatCannotBeDescribedSaysWhy)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 1);
    TAVProcess* roughing = job.GetTAVProject()->GetProcess(0);
    roughing->SetCutMode(TAVProcess::CUTMODE_ROUGH);
    roughing->DeleteBoxRegion(0);
    script("", 0);
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {/*project=*/nullptr, /*showProgress=*/false}));
    EXPECT_EQ(rig.boxes(), (std::vector<std::string>{"ツールパスの生成できません。設定の確認をしてください。\n\n"
                                                     "TAVProcess: region index out of range"}));
    EXPECT_TRUE(lines(argsFile).empty()) << "nothing was calculated";
}

TEST_F(CCalcRunnerTest, CancelEndsTheChildAndTheRun)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 2);
    script("20", 0, 60000);
    cancelAtPosition = 20;
    // The calculation has begun its YCL file under the temporary name and the final one.
    const std::string ycl = job.GetTAVProject()->GetProcess(0)->GetYCLFileName();
    setenv("CARVONA_TEST_WRITE", (ycl + ".part.%p.0|" + ycl).c_str(), 1);
    // A file of the user's under the temporary's old fixed name is not the calculation's.
    std::ofstream(ycl + ".part") << "the user's";
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    unsetenv("CARVONA_TEST_WRITE");
    EXPECT_EQ(lines(argsFile).size(), 1u);
    EXPECT_TRUE(rig.boxes().empty());
    for (const auto& entry : fs::directory_iterator(fs::path(ycl).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(fs::path(ycl).filename().string() + ".part.", 0),
                  std::string::npos)
            << entry.path();
    EXPECT_TRUE(fs::exists(ycl + ".part"));
    EXPECT_FALSE(fs::exists(ycl));
}

TEST_F(CCalcRunnerTest, NothingToComputeShowsNoDialogAndAMissingProgramIsNamed)
{
    TAVFile job;
    makeDrilledJob(job, rig.hives.root(), 1);
    job.GetTAVProject()->GetProcess(0)->SetOutPutFlag(false);
    job.SetCreateSimMode(false);
    CCalcRunner run = runner();
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(job.IsCreateSimModel()) << "the simulation mode is not touched";

    job.GetTAVProject()->GetProcess(0)->SetOutPutFlag(true);
    fs::remove(rig.programFolder / "tavcam");
    EXPECT_TRUE(run.CalculatePaths(job, {}));
    ASSERT_EQ(rig.boxes().size(), 1u);
    EXPECT_NE(rig.boxes()[0].find("tavcam"), std::string::npos) << rig.boxes()[0];
}

TEST_F(CCalcRunnerTest, ImportPassesItsArgumentsAndJudgesByTheOutput)
{
    TAVFile job;
    const fs::path workSpace = rig.hives.root() / "ws";
    fs::create_directories(workSpace);
    job.SetTargetWorkSpaceName(workSpace.string(), true);
    const std::string model = (rig.hives.root() / "a.IGES").string();
    std::ofstream(model) << "S";
    const std::string output = (workSpace / "TavMdl.Mdl").string();

    script("60,45,47", 2);
    CCalcRunner run = runner();
    EXPECT_FALSE(run.ImportCadModel(nullptr, model, job, true));
    ASSERT_EQ(lines(argsFile).size(), 1u);
    EXPECT_EQ(lines(argsFile)[0], "2|" + model + "|" + output + "|0.010000");
    EXPECT_EQ(shown, (std::vector<int>{0, 60, 45, 90})) << "47 after 45 is too small a step";
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"メモリ不足です。処理する事ができません。"});

    script("", 1);
    EXPECT_FALSE(run.ImportCadModel(nullptr, model, job, true));
    EXPECT_EQ(rig.boxes().back(), "不正または未対応のデータが含まれています。このファイルは開けません。");

    // A file that is no model the job can read is no success either.
    setenv("CARVONA_TEST_OUTPUT", "3", 1);
    script("", 0);
    EXPECT_FALSE(run.ImportCadModel(nullptr, model, job, true));
    EXPECT_EQ(rig.boxes().size(), 3u);
    EXPECT_EQ(rig.boxes().back(), "不正または未対応のデータが含まれています。このファイルは開けません。");
}

TEST_F(CCalcRunnerTest, DrilledJobIsCalculatedAndSimulated)
{
    // The real calculation program.
    fs::remove(rig.programFolder / "tavcam");
    fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "tavcam", rig.programFolder / "tavcam");
    TAVFile job;
    // The first path is read and drawn while the second is computed.
    makeDrilledJob(job, rig.hives.root(), 2);
    CCalcRunner run = runner();
    ASSERT_TRUE(run.CalculatePaths(job, {}));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(hasPath(*job.GetTAVProject()->GetProcess(i))) << i << ::testing::PrintToString(rig.boxes());
    EXPECT_EQ(shown2, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(job.IsCreateSimModel());

    ASSERT_TRUE(run.RunSimulation(job, rig.document));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), 100);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_LT(shown[i], 99) << "position " << i;
    EXPECT_FALSE(job.IsCreateSimModel()) << "the stock is up to date";
    ASSERT_NE(job.GetSimModel(), nullptr);

    // Cancelled: the worker is awaited and the stock stays stale.
    cancelAfterPumps = 1;
    ASSERT_TRUE(run.RunSimulation(job, rig.document));
    EXPECT_TRUE(job.IsCreateSimModel()) << "a cancelled simulation leaves the stock to be made again";
}

/// One file through the real import program: the triangles of the job's model afterwards, or
/// none at all (no model, and the box of a file that gave none, with the program's reason).
struct RealImportCase {
    const char* name;
    std::function<fs::path(const fs::path& folder)> file;
    int triangles;           // -1: the import fails
    const char* reason = ""; // what the box says after its first line when the import fails
};

void PrintTo(const RealImportCase& c, std::ostream* out)
{
    *out << c.name;
}

class CCalcRunnerRealImportTest : public CCalcRunnerTest, public testing::WithParamInterface<RealImportCase> { };

const fs::path kBinFolder = fs::read_symlink("/proc/self/exe").parent_path();

/// A 3DM quad of two triangles, written by the 3DM reader's own module; skips when Node or the
/// reader's package is not there.
fs::path threeDmQuad(const fs::path& folder)
{
    const fs::path module = kBinFolder / "read3dm" / "node_modules" / "rhino3dm" / "rhino3dm.js";
    if (!fs::exists(kBinFolder / "read3dm" / "read3dm.mjs") || !fs::exists(module))
        return {};
    platform::Process node;
    if (!node.start("node", {CARVONA_CADIO_TESTS "/make3dm.mjs", module.string(), folder.string()}, folder))
        return {};
    EXPECT_EQ(node.wait(60000), platform::Process::WaitResult::Exited);
    EXPECT_EQ(node.exitCode(), 0);
    return folder / "quad.3dm";
}

TEST_P(CCalcRunnerRealImportTest, FileBecomesTheJobsModel)
{
    const RealImportCase& c = GetParam();
    const fs::path file = c.file(rig.hives.root());
    if (file.empty() || !fs::exists(file))
        GTEST_SKIP() << c.name << ": no file to import (" << file << "); the 3DM row needs node and the reader's "
                     << "package from npm ci, Spider_binary.stl the package assimp-testmodels";

    // The real import program; it finds its 3DM reader beside the file it really is.
    fs::remove(rig.programFolder / "TAVCADIO");
    fs::create_symlink(kBinFolder / "TAVCADIO", rig.programFolder / "TAVCADIO");
    TAVFile job;
    const fs::path workSpace = rig.hives.root() / "ws";
    fs::create_directories(workSpace);
    job.SetTargetWorkSpaceName(workSpace.string(), true);
    CCalcRunner run = runner();
    const bool imported = run.ImportCadModel(nullptr, file.string(), job, true);
    if (c.triangles < 0) {
        EXPECT_FALSE(imported);
        EXPECT_EQ(rig.boxes(), std::vector<std::string>{std::string("不正または未対応のデータが含まれています。"
                                                                    "このファイルは開けません。\n\n") +
                                                        c.reason});
        EXPECT_FALSE(fs::exists(workSpace / "TavMdl.Mdl"));
        EXPECT_FALSE(fs::exists(workSpace / "TavCadIO.err")) << "what the program said is passed on, not kept";
        return;
    }
    ASSERT_TRUE(imported) << ::testing::PrintToString(rig.boxes());
    ASSERT_NE(job.GetModel(), nullptr);
    EXPECT_EQ(job.GetModel()->GetTriMdl().GetTriNumber(), c.triangles);
    EXPECT_TRUE(rig.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CCalcRunnerRealImportTest,
    testing::Values(
        RealImportCase{"ClosedDxfMesh",
                       [](const fs::path&) { return fs::path(CARVONA_DXF_FIXTURES "/mesh_closed.dxf"); }, 24},
        RealImportCase{"BinaryStl",
                       [](const fs::path&) { return fs::path("/usr/share/assimp/models/STL/Spider_binary.stl"); },
                       1368},
        RealImportCase{"ThreeDmQuad", threeDmQuad, 2},
        RealImportCase{"DxfOfLinesAndCircles",
                       [](const fs::path&) { return fs::path(CARVONA_DXF_FIXTURES "/lines_circles.dxf"); }, -1,
                       "3D の面（3D 面、ポリゴンメッシュ、ポリフェースメッシュ）が 1 つもありません。"
                       "線や円弧だけの 2D の図面からは、3D モデルを作れません。"},
        RealImportCase{"EmptyStl",
                       [](const fs::path& folder) {
                           std::ofstream(folder / "empty.stl") << "solid empty\nendsolid empty\n";
                           return folder / "empty.stl";
                       },
                       -1, "STL の三角形（ファセット）が 1 つもありません。STL ファイルでないか、壊れています。"},
        RealImportCase{"PictureNamedStl",
                       [](const fs::path& folder) {
                           const fs::path picture = "/usr/share/pixmaps/debian-logo.png";
                           if (!fs::exists(picture))
                               return fs::path();
                           fs::copy_file(picture, folder / "logo.stl", fs::copy_options::overwrite_existing);
                           return folder / "logo.stl";
                       },
                       -1, "STL の三角形（ファセット）が 1 つもありません。STL ファイルでないか、壊れています。"}),
    [](const testing::TestParamInfo<RealImportCase>& info) { return std::string(info.param.name); });

} // namespace
