// Each machine route in the real program, as a new user takes it: the tests' own print server
// holds raw queues whose drivers name the models, the first-run wizard lists them beside the
// file-output machine, the driver of NewcomerDriver.cpp chooses one, takes a 10 mm cube through
// the five steps and sends its command files from the output wizard. What arrives is judged
// against the files the program posted: the print job a queue captured, or the batch the machine
// simulator received for the Cedar. The output thread's route, which needs a device, is taken in
// this test program with the simulator on the machine's port.
#include "app/shell/tests/NewcomerRun.h"
#include "app/output/tests/CommandFileText.h"

#include "app/document/tests/JobTestSupport.h"
#include "app/machines/CRemoteController.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/tests/OutputTestSupport.h"
#include "app/output/tests/WizardTestJob.h"
#include "app/settings/MachineSelection.h"
#include "core/job/TAVProject.h"
#include "machine/tests/SimulatorProcess.h"
#include "platform/tests/TestPrintServer.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IGESControl_Writer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using newcomer::logValue;
using platform::test::TestPrintServer;

/// The queues of the print server, as a user's computer with three machines would hold them.
struct Queue {
    const char* name;
    const char* driver;
    const char* listed;
};
constexpr Queue kQueues[] = {
    {"larch-1", "Velmor Larch", "Larch (larch-1)"},
    {"cedar-1", "Velmor Cedar", "Cedar (cedar-1)"},
    {"hazel-1", "Velmor Hazel", "Hazel (hazel-1)"},
};

using output::test::withoutLineEnds;
using output::test::withoutTimes;

class MachineRoutesProcessTest : public testing::Test {
protected:
    MachineRoutesProcessTest() { newcomer::writeCube(cube); }

    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        for (const Queue& queue : kQueues)
            ASSERT_TRUE(server.addQueue(queue.name, queue.driver)) << server.error();
    }

    /// Runs the program to the end with the machine listed as `listed`, sending to it.
    std::string runWith(const char* listed)
    {
        newcomer::Run program(folders.root(), space, /*printServer=*/true);
        std::string seen = program.run(cube, folders.root() / "out",
                                       {{"CARVONA_DRIVER_MACHINE", listed},
                                        {"CARVONA_DRIVER_SEND", "1"},
                                        {"CARVONA_DRIVER_MODEL_Y", "10"},
                                        {"CARVONA_DRIVER_STOCK", "20,20,12"}});
        // Printer machines beside the file-output machine.
        const std::string machines = logValue(seen, "machines");
        for (const Queue& queue : kQueues)
            EXPECT_NE(machines.find(queue.listed), std::string::npos) << machines;
        EXPECT_NE(machines.find("QCL-1 Mill　［ファイル出力］"), std::string::npos) << machines;
        EXPECT_EQ(logValue(seen, "machine chosen"), listed) << seen;
        // Every model has its conditions: the job opens again without an internal error.
        EXPECT_EQ(seen.find("Internal error"), std::string::npos) << seen;
        return seen;
    }

    /// The command files the output wizard posted, as the driver kept them: name and text.
    std::vector<std::pair<fs::path, std::string>> postedFiles() const
    {
        std::vector<std::pair<fs::path, std::string>> files;
        const fs::path folder = folders.root() / "out" / "posted";
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
            files.emplace_back(entry.path().filename(), app::test::fileText(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    }

    /// Writes registry values of the user's before the first start: `key` under
    /// HKEY_CURRENT_USER\Software\Velmor Corporation, its value `line`.
    void writeUserValue(const std::string& key, const std::string& line) const
    {
        fs::create_directories(folders.root() / "config" / "velmor");
        std::ofstream(folders.root() / "config" / "velmor" / "user.reg")
            << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velmor Corporation\\" << key
            << "]\n"
            << line << "\n";
    }

    platform::test::ScopedDataFolders folders;
    /// The named objects of this process, which the simulator and the program share.
    const std::string space = (machine::test::isolateNamedObjects(), std::getenv("CARVONA_OBJECT_NAMESPACE"));
    const fs::path cube = folders.root() / "cube.stl";
    TestPrintServer server;
};

TEST_F(MachineRoutesProcessTest, EachModelsStockFollowsItsOwnTravelAndItsOwnUnit)
{
    // A new user of each model takes a 5 mm cube to the 3rd step: the stock proposed for the clamp
    // is taken as it stands, and each size is refused just past the model's own limit, its
    // travel or its unit's, and taken at it.
    ASSERT_TRUE(server.addQueue("willows-1", "Velmor Willow-S")) << server.error();
    ASSERT_TRUE(server.addQueue("spruce-1", "Velmor Spruce(A)")) << server.error();
    struct Case {
        const char* name;
        const char* listed;
        const char* clamp; // the clamp dialog's radio, "" for none
        bool cylinder;
        const char* proposed;
        const char* typed;
        std::vector<std::string> refused;
    };
    const auto atMost = [](const char* limit) { return std::string(limit) + " (mm) 以下の数値を入力してください。"; };
    const Case cases[] = {
        // The tube holds a stock longer than the Willow-S's 80 mm of travel, 40 across.
        {"Willow-S, tube",
         "Willow-S (willows-1)",
         "1148",
         true,
         "155.00|27.00|",
         "1010=160,1010=161,1011=41",
         {atMost("160.00"), atMost("40.00")}},
        // The small square clamp holds a block of 50 x 40 x 20, the stock it is proposed 45 x 37 x 16.
        {"Willow-S, small square clamp",
         "Willow-S (willows-1)",
         "1153",
         false,
         "45.00|37.00|16.00",
         "1010=50,1010=51,1011=41,1189=21",
         {atMost("50.00"), atMost("40.00"), atMost("20.00")}},
        // The Badger(A) holds 410 of the Spruce(A)'s 650; its 200 of height, only the 155 of travel.
        {"Spruce(A), Badger(A)",
         "Spruce(A) (spruce-1)",
         "",
         false,
         "||",
         "1010=410,1010=411,1189=156,1011=201",
         {atMost("410.00"), atMost("155.00"), atMost("200.00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::ScopedDataFolders user; // a new user each time
        newcomer::Run program(user.root(), space, /*printServer=*/true);
        const std::string seen = program.run(cube, user.root() / "out",
                                             {{"CARVONA_DRIVER_MACHINE", c.listed},
                                              {"CARVONA_DRIVER_SCRIPT", "stock limits"},
                                              {"CARVONA_DRIVER_MODEL_Y", "5"},
                                              {"CARVONA_DRIVER_CLAMP", c.clamp},
                                              {"CARVONA_DRIVER_CYLINDER", c.cylinder ? "1" : "0"},
                                              {"CARVONA_DRIVER_ENTER", c.typed}});
        const std::size_t proposedAt = seen.find("proposed stock: ");
        ASSERT_NE(proposedAt, std::string::npos) << seen;
        EXPECT_EQ(logValue(seen, "proposed stock"), c.proposed) << seen;
        // The range messages after the proposal, in order; none before it.
        EXPECT_EQ(seen.substr(0, proposedAt).find("以下の数値を入力してください"), std::string::npos) << seen;
        std::vector<std::string> refused;
        std::istringstream lines(seen.substr(proposedAt));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t box = line.find("box: ");
            if (box != std::string::npos && line.find("以下の数値") != std::string::npos)
                refused.push_back(line.substr(box + 5));
        }
        EXPECT_EQ(refused, c.refused) << seen;
    }
}

TEST_F(MachineRoutesProcessTest, TheLarchTakesEachCommandFileAsARawPrintJob)
{
    const std::string seen = runWith("Larch (larch-1)");
    const std::vector<int> jobs = server.capturedJobIds();
    ASSERT_FALSE(jobs.empty()) << seen;
    std::set<std::string> posted;
    for (const auto& [path, text] : postedFiles())
        posted.insert(text);
    std::set<std::string> captured;
    for (int id : jobs) {
        const auto job = server.capturedJob(id);
        ASSERT_TRUE(job.has_value()) << id;
        EXPECT_FALSE(job->bytes.empty());
        captured.insert(job->bytes);
    }
    ASSERT_FALSE(posted.empty()) << seen;
    EXPECT_EQ(captured.size(), posted.size()) << seen;
    EXPECT_TRUE(captured == posted) << "the captured jobs are not the posted files";
}

TEST_F(MachineRoutesProcessTest, TheCedarReceivesTheJoinedBatchAndItsTimeIsPredicted)
{
    machine::test::SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    writeUserValue("Carvona 1.1\\Simulator", "\"OpenPort\"=dword:00000001");
    const std::string seen = runWith("Cedar (cedar-1)");

    // The batch the output wizard joined is what the machine got, whole.
    const fs::path received = simulator.outputFolder() / "OutPut.prn";
    ASSERT_TRUE(fs::exists(received)) << ::testing::PrintToString(simulator.transcript()) << seen;
    const std::string sent = app::test::fileText(received);
    std::string batch;
    std::size_t joinedBytes = 0;
    const std::string kept = withoutLineEnds(withoutTimes(sent));
    for (const auto& [path, text] : postedFiles()) {
        if (path.filename() == "OutPut.prn") {
            batch = text;
        } else if (text.starts_with("(@QCL SET JOBNAME=")) {
            // Each process's file, its job name in front, is in the batch whole.
            EXPECT_NE(kept.find(withoutLineEnds(text)), std::string::npos) << path;
            joinedBytes += withoutLineEnds(text).size();
        }
    }
    EXPECT_TRUE(sent == batch) << sent.size() << " bytes received, the batch " << batch.size();
    ASSERT_NE(sent.find("(@QCL SET JOBNAME=ROUGH1)\r\n"), std::string::npos) << sent.substr(0, 300);
    EXPECT_EQ(kept.size(), joinedBytes) << "the batch is the headed files joined, nothing else";

    // The panels' predicted time agrees with the batch's length over feed.
    double lengthMm = 0.0;
    const double fileHours = newcomer::commandFileHours(received, /*mmPerStep=*/0.01, lengthMm);
    const std::string shown = logValue(seen, "estimated hours");
    ASSERT_FALSE(shown.empty()) << seen;
    EXPECT_GT(lengthMm, 100.0) << "the batch holds real moves";
    EXPECT_NEAR(std::stod(shown), fileHours, 0.25 * fileHours)
        << "predicted " << shown << " h, the batch " << fileHours << " h over " << lengthMm << " mm";

    // The magazine was chosen with the mouse, a tool a place; the 4th step then shows the time
    // predicted with it, as a fresh prediction of the reopened job does.
    for (const char* place : {"1", "2"}) {
        const std::string clicked = logValue(seen, std::string("magazine click ") + place);
        EXPECT_FALSE(clicked.empty()) << seen;
        EXPECT_EQ(logValue(seen, std::string("magazine place ") + place), clicked)
            << "the place holds the tool clicked";
    }
    const std::string afterMagazine = logValue(seen, "estimated hours after the magazine");
    EXPECT_FALSE(afterMagazine.empty()) << seen;
    EXPECT_EQ(afterMagazine, logValue(seen, "estimated hours after reopening")) << seen;
}

TEST_F(MachineRoutesProcessTest, TheCedarsTimeIsPredictedAgainAfterTheMagazineOnThe4thStep)
{
    // マガジン編集 from the menu while the 4th step is up: the time is predicted again from a
    // batch that now changes tools, and what the step shows is what the reopened job predicts.
    newcomer::Run program(folders.root(), space, /*printServer=*/true);
    const std::string seen = program.run(cube, folders.root() / "out",
                                         {{"CARVONA_DRIVER_MACHINE", "Cedar (cedar-1)"},
                                          {"CARVONA_DRIVER_MAGAZINE", "4th step"},
                                          {"CARVONA_DRIVER_MODEL_Y", "10"},
                                          {"CARVONA_DRIVER_STOCK", "20,20,12"}});
    const std::string before = logValue(seen, "estimated hours");
    const std::string after = logValue(seen, "estimated hours after the magazine");
    const std::string reopened = logValue(seen, "estimated hours after reopening");
    ASSERT_FALSE(after.empty()) << seen;
    EXPECT_EQ(after, reopened) << seen;
    const std::string batchBefore = logValue(seen, "joined batch before the magazine");
    EXPECT_FALSE(batchBefore.empty()) << seen;
    EXPECT_NE(logValue(seen, "joined batch after the magazine"), batchBefore) << seen;
    EXPECT_FALSE(before.empty());
}

TEST_F(MachineRoutesProcessTest, TheHazelsFilesGoThroughTheControlPanelToItsQueue)
{
    // The panel drives the Hazel queue; Carvona starts it and hands each file over.
    writeUserValue("DpAlder\\Machine", "\"szDriver\"=\"hazel-1\"");
    const std::string seen = runWith("Hazel (hazel-1)");
    const fs::path panelLog = folders.root() / "out.log.panel";
    std::vector<std::string> posted;
    for (const auto& [path, text] : postedFiles())
        posted.push_back(withoutLineEnds(text));
    ASSERT_FALSE(posted.empty()) << seen;
    // The panel sends the files it was handed, each as a job titled by its spool copy.
    std::vector<std::string> sent;
    for (int wait = 0; wait < 600 && sent.size() < posted.size(); ++wait) {
        sent.clear();
        for (int id : server.capturedJobIds()) {
            const auto job = server.capturedJob(id);
            if (job.has_value() && job->title.starts_with("tavp_"))
                sent.push_back(withoutLineEnds(job->bytes));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ofstream(panelLog.string() + ".quit") << "done\n";
    std::sort(posted.begin(), posted.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent.size(), posted.size()) << app::test::fileText(panelLog) << seen;
    EXPECT_TRUE(sent == posted) << "the panel's jobs are not the posted files";
    for (int wait = 0; wait < 100 && app::test::fileText(panelLog).find("quit") == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

/// A text STL of a sphere of radius `r` about the origin.
void writeSphere(const fs::path& file, double r)
{
    std::ofstream out(file);
    out << "solid sphere\n";
    constexpr int kAround = 48, kUp = 24;
    const auto at = [r](int i, int j) {
        const double u = 2.0 * M_PI * i / kAround, v = M_PI * j / kUp;
        return std::array<double, 3>{r * std::sin(v) * std::cos(u), r * std::sin(v) * std::sin(u), r * std::cos(v)};
    };
    const auto facet = [&](const std::array<double, 3>& a, const std::array<double, 3>& b,
                           const std::array<double, 3>& c) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (const auto& p : {a, b, c})
            out << "vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
        out << "endloop\nendfacet\n";
    };
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kUp; ++j) {
            if (j > 0)
                facet(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (j < kUp - 1)
                facet(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    out << "endsolid sphere\n";
}

/// The 4-axis moves of a command file ("!ZEX<x>Z<h>A<degrees>;", steps of 0.01 mm): X, the
/// radius H and the angle A in degrees.
std::vector<std::array<double, 3>> rotaryMoves(const fs::path& file)
{
    const std::string text = app::test::fileText(file);
    const std::regex move(R"(!ZEX(-?\d+)Z(-?\d+)A(-?[0-9.]+);)");
    std::vector<std::array<double, 3>> moves;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), move); it != std::sregex_iterator(); ++it)
        moves.push_back({std::stod((*it)[1]) * 0.01, std::stod((*it)[2]) * 0.01, std::stod((*it)[3])});
    return moves;
}

TEST_F(MachineRoutesProcessTest, TheWillowTurnsAModelInsideItsCylinderStockWithTheDefaults)
{
    // The Willow with the rotary table and the Tube unit the wizard gives it, the clamp dialog's
    // "モデルの中心を原点に" left as it opens (unticked: the model keeps its place), a cylinder
    // stock X 50, Φ 30, the quick path; the model inside the stock: a 10 mm cube from the origin
    // (its edge on the axis) or a 20 mm sphere about the origin.
    ASSERT_TRUE(server.addQueue("willow-1", "Velmor Willow")) << server.error();
    const fs::path sphere = folders.root() / "sphere.stl";
    writeSphere(sphere, 10.0);
    struct Case {
        const char* name;
        fs::path model;
        const char* size;
    };
    for (const Case& c : {Case{"cube", cube, "10"}, Case{"sphere", sphere, "20"}}) {
        SCOPED_TRACE(c.name);
        newcomer::Run program(folders.root(), space, /*printServer=*/true);
        const fs::path out = folders.root() / c.name;
        const std::string seen = program.run(c.model, out,
                                             {{"CARVONA_DRIVER_MACHINE", "Willow (willow-1)"},
                                              {"CARVONA_DRIVER_CYLINDER", "1"},
                                              {"CARVONA_DRIVER_MODEL_Y", c.size},
                                              {"CARVONA_DRIVER_STOCK", "50,30"}});
        if (c.model == cube) {
            EXPECT_EQ(logValue(seen, "machine chosen"), "Willow (willow-1)") << seen;
            EXPECT_NE(seen.find("check: モデルの中心を原点に [ ]"), std::string::npos) << seen;
        }
        EXPECT_EQ(seen.find("ツールパスの生成できません"), std::string::npos) << seen;
        // Roughing and finishing, each turning the stock all the way round; the roughing cuts
        // level after level from the stock's radius down.
        const std::vector<std::array<double, 3>> rough = rotaryMoves(out / "command1.prn");
        const std::vector<std::array<double, 3>> finish = rotaryMoves(out / "command2.prn");
        for (const auto* moves : {&rough, &finish}) {
            ASSERT_GT(moves->size(), 1000u) << seen;
            double lo = 360.0, hi = -360.0;
            for (const auto& m : *moves) {
                lo = std::min(lo, m[2]);
                hi = std::max(hi, m[2]);
                EXPECT_GE(m[1], 0.0);
            }
            EXPECT_GE(hi - lo, 359.0);
        }
        std::set<long> levels;
        for (std::size_t k = 1; k < rough.size(); ++k)
            if (rough[k][1] == rough[k - 1][1] && rough[k][0] != rough[k - 1][0]) // EXACT: a run along a level
                levels.insert(std::lround(rough[k][1] * 100.0));
        EXPECT_GE(levels.size(), 10u) << "the roughing's levels";
    }
}

TEST_F(MachineRoutesProcessTest, AStockTheTubeCannotHoldLeadsBackToTheClampAndTheModelsCentre)
{
    // The Willow with the Tube and 「モデルの中心を原点に」 left unticked as the clamp dialog opens:
    // the cube, 22.75 mm from the origin, turns about the rotary axis within a diameter of
    // 2 x 22.75 x sqrt(2) = 64.35, past the Tube's 40. The way back from the 3rd step: the
    // clamp chosen again with the centre ticked, the job from the 1st step again; about its
    // centre the cube needs a diameter of 22.75 x sqrt(2) = 32.17, and X 60 by 36 is cut.
    ASSERT_TRUE(server.addQueue("willow-1", "Velmor Willow")) << server.error();
    newcomer::Run program(folders.root(), space, /*printServer=*/true);
    const std::string seen = program.run(cube, folders.root() / "tube",
                                         {{"CARVONA_DRIVER_MACHINE", "Willow (willow-1)"},
                                          {"CARVONA_DRIVER_SCRIPT", "clamp again"},
                                          {"CARVONA_DRIVER_CYLINDER", "1"},
                                          {"CARVONA_DRIVER_MODEL_Y", "22.75"},
                                          {"CARVONA_DRIVER_STOCK", "60,36"}});
    const std::size_t tooBig = seen.find("box: 切削に必要な材料サイズが切削範囲を超えています。");
    ASSERT_NE(tooBig, std::string::npos) << seen;
    EXPECT_NE(seen.find("box: クランプのタイプと「モデルの中心を原点に」を選び直しますか？", tooBig), std::string::npos)
        << seen;
    EXPECT_EQ(logValue(seen, "after the clamp again").rfind("1st |", 0), 0u) << seen;
    EXPECT_NE(logValue(seen, "smallest stock").find("|(32.17～)|"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "path status"), "生成済") << seen;
}

TEST_F(MachineRoutesProcessTest, ALookAtTheRotaryRoughingsFramePageKeepsItsPath)
{
    // A new user of the Willow builds the rotary job of the quick path, opens 編集... and clicks
    // the roughing, its 型枠 and its 全て (深さ), typing nothing. Nothing was changed: no page asks
    // to apply, and the paths stay made.
    ASSERT_TRUE(server.addQueue("willow-1", "Velmor Willow")) << server.error();
    newcomer::Run program(folders.root(), space, /*printServer=*/true);
    const std::string seen = program.run(cube, folders.root() / "visit",
                                         {{"CARVONA_DRIVER_MACHINE", "Willow (willow-1)"},
                                          {"CARVONA_DRIVER_CYLINDER", "1"},
                                          {"CARVONA_DRIVER_MODEL_Y", "10"},
                                          {"CARVONA_DRIVER_STOCK", "50,30"},
                                          {"CARVONA_DRIVER_SCRIPT", "detail visit"}});
    EXPECT_EQ(logValue(seen, "path status"), "生成済") << seen;
    for (const char* item : {"型枠", "全て (深さ)"})
        EXPECT_NE(seen.find(std::string("shown: ") + item + "\n"), std::string::npos) << item << "\n" << seen;
    EXPECT_EQ(seen.find("適用しないと変更内容は破棄されます"), std::string::npos) << seen;
    EXPECT_EQ(logValue(seen, "path status after the visit"), "生成済") << seen;
}

/// An IGES part written by OpenCASCADE: a 60 x 40 x 15 block with 3 mm fillets on its upright
/// edges, a boss of diameter 16 rising 10 mm from it with a hole of diameter 6 through, and an
/// 18 x 24 pocket 8 mm deep; 60 x 40 x 25 in all.
bool writeBossedBlock(const fs::path& file)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 15).Shape();
    BRepFilletAPI_MakeFillet fillets(block);
    for (TopExp_Explorer edges(block, TopAbs_EDGE); edges.More(); edges.Next()) {
        const BRepAdaptor_Curve edge(TopoDS::Edge(edges.Current()));
        const gp_Pnt a = edge.Value(edge.FirstParameter()), b = edge.Value(edge.LastParameter());
        if (std::abs(a.X() - b.X()) < 1e-9 && std::abs(a.Y() - b.Y()) < 1e-9)
            fillets.Add(3.0, TopoDS::Edge(edges.Current()));
    }
    TopoDS_Shape part = fillets.Shape();
    part = BRepAlgoAPI_Fuse(part, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17, 20, 15), gp_Dir(0, 0, 1)), 8, 10).Shape())
               .Shape();
    part = BRepAlgoAPI_Cut(part, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17, 20, 5), gp_Dir(0, 0, 1)), 3, 21).Shape())
               .Shape();
    part = BRepAlgoAPI_Cut(part, BRepPrimAPI_MakeBox(gp_Pnt(33, 8, 7), 18, 24, 9).Shape()).Shape();
    IGESControl_Writer writer("MM", 0);
    return writer.AddShape(part) && (writer.ComputeModel(), writer.Write(file.c_str()));
}

/// The absolute moves of a QCL-1 command file ("Z x,y,z;" in steps of 0.01 mm under "^PA"), in mm.
std::vector<std::array<double, 3>> absoluteMoves(const fs::path& file)
{
    const std::string text = app::test::fileText(file);
    const std::regex move(R"((\^P[AR]);|Z(-?\d+),(-?\d+),(-?\d+);)");
    std::vector<std::array<double, 3>> moves;
    bool relative = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), move); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched)
            relative = (*it)[1] == "^PR";
        else if (!relative)
            moves.push_back({std::stod((*it)[2]) * 0.01, std::stod((*it)[3]) * 0.01, std::stod((*it)[4]) * 0.01});
    }
    return moves;
}

/// One height at which a path runs level: the length run there and the box of its moves.
struct Level {
    double length = 0.0;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
};

/// The levels of a path in hundredths of a mm: each Z of two successive moves apart in X or Y.
std::map<long, Level> levelsOf(const std::vector<std::array<double, 3>>& moves)
{
    std::map<long, Level> levels;
    for (std::size_t k = 1; k < moves.size(); ++k) {
        const auto& [x0, y0, z0] = moves[k - 1];
        const auto& [x, y, z] = moves[k];
        if (z != z0 || (x == x0 && y == y0)) // EXACT: the same step counts
            continue;
        Level& level = levels[std::lround(z * 100.0)];
        level.length += std::hypot(x - x0, y - y0);
        for (const auto& [px, py] : {std::pair{x0, y0}, std::pair{x, y}}) {
            level.minX = std::min(level.minX, px);
            level.maxX = std::max(level.maxX, px);
            level.minY = std::min(level.minY, py);
            level.maxY = std::max(level.maxY, py);
        }
    }
    return levels;
}

TEST_F(MachineRoutesProcessTest, AWiderRoughingToolCutsEveryLevelItFits)
{
    // The Larch, 細部まで, a model of many flat faces, a block stock 70 x 50 x 30 cut on its top
    // side, the Z origin on the stock's top: the part's top at -2.5, its block's top at -12.5,
    // the pocket's floor at -20.5 and its bottom at -27.5. After the first calculation the
    // roughing's 3 mm flat end becomes a 6 mm one in Detail and the box about a thicker tool is
    // answered; then the paths are made again.
    const fs::path part = folders.root() / "bossed-block.igs";
    ASSERT_TRUE(writeBossedBlock(part));
    struct Case {
        const char* script;
        /// The deepest level the roughing must reach.
        long deepest;
    };
    // Left as the job laid it out for the 3 mm tool, the frame leaves the 6 mm tool no way round
    // the block: below the block's top only the pocket is roughed, every level down to its
    // floor (the allowance 0.2 above it). With 型枠 > 自動入力 for the new tool the roughing
    // goes round the block down to its bottom.
    for (const Case& c : {Case{"wider tool", -1950}, Case{"wider tool, frame filled", -2750}}) {
        SCOPED_TRACE(c.script);
        newcomer::Run program(folders.root(), space, /*printServer=*/true);
        const fs::path out = folders.root() / (c.deepest == -1950 ? "kept" : "filled");
        const std::string seen = program.run(part, out,
                                             {{"CARVONA_DRIVER_MACHINE", "Larch (larch-1)"},
                                              {"CARVONA_DRIVER_FINE", "1"},
                                              {"CARVONA_DRIVER_FLAT", "1"},
                                              {"CARVONA_DRIVER_MODEL_Y", "40"},
                                              {"CARVONA_DRIVER_STOCK", "70,50,30"},
                                              {"CARVONA_DRIVER_TOOL", "フラット 6"},
                                              {"CARVONA_DRIVER_SCRIPT", c.script}});
        EXPECT_EQ(logValue(seen, "tool chosen"), "フラット 6mm") << seen;
        EXPECT_NE(seen.find("box: 前回より太いツールに変更されました。"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("ツールパスの生成できません"), std::string::npos) << seen;
        if (c.deepest == -2750) { // 2 x 0.2 + 6 + 0.2
            EXPECT_EQ(logValue(seen, "frame margins"), "6.60|6.60|6.60|6.60") << seen;
        }

        // Every 1.5 mm (a quarter of the tool's diameter) from the top down to the deepest level.
        std::map<long, Level> levels = levelsOf(absoluteMoves(out / "command1.prn"));
        std::erase_if(levels, [](const auto& level) { return level.first > 0 || level.second.length < 5.0; });
        ASSERT_FALSE(levels.empty()) << seen;
        std::string shown;
        for (const auto& [z, level] : levels)
            shown += std::to_string(z) + " ";
        EXPECT_EQ(levels.begin()->first, c.deepest) << shown;
        for (long z = 0; z >= c.deepest; z -= 150)
            EXPECT_EQ(levels.count(z), 1u) << z << ": " << shown;
        for (const auto& [z, level] : levels) {
            if (z >= -1250 || c.deepest == -2750)
                continue;
            // Below the block's top the tool's centre keeps to the pocket, 18 x 24 less the
            // tool's radius and the allowance on each side.
            EXPECT_LE(level.maxX - level.minX, 18.0 - 2 * 3.2 + 0.02) << z;
            EXPECT_LE(level.maxY - level.minY, 24.0 - 2 * 3.2 + 0.02) << z;
        }
    }
}

/// The output thread's route, in this program with the real parts: the queue of an Aspen-A is
/// listed through the real library, chosen as the wizard does, and the start page sends the job
/// through the output thread and the model's driver, with its sending dialog, to the simulator
/// on the machine's port (no device here; the port is switched to the simulator, as nothing in
/// the program does).
TEST(OutputThreadRouteTest, TheAspenAsQueueIsListedAndItsFilesGoOutThroughItsDriver)
{
    TestPrintServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ASSERT_TRUE(server.addQueue("aspena-1", "Velmor Aspen-A")) << server.error();
    app::test::ProgramRig env;
    platform::test::TempFolder folder;
    const fs::path scenario = folder.path() / "scenario.txt";
    std::ofstream(scenario) << "model juniper\n";
    CUSBModelingRemoteController::UseSimulatorPort(true);
    machine::test::SimulatorProcess simulator({"--scenario", scenario.string()}, "aspena-1");
    ASSERT_TRUE(simulator.serving()) << simulator.error();

    CUserSettings& settings = env.host.settings;
    CVLRMachine facade;
    std::vector<CVLRMachineInfo> listed;
    ASSERT_GT(facade.RefreshList(listed), 0);
    const auto aspen = std::find_if(listed.begin(), listed.end(), [](const CVLRMachineInfo& info) {
        return info.displayName == "Aspen-A (aspena-1)";
    });
    ASSERT_NE(aspen, listed.end());
    CMachineConfig config = settings.machine;
    FillMachineConfig(facade, settings, &settings, *aspen, config);
    std::vector<CTAVIdAndName> spindles;
    ASSERT_GT(settings.EnumSpindle(config.machine_id, 0, spindles), 0);
    config.spindle_id = spindles.front().id; // the machine page takes the model's first spindle
    ASSERT_TRUE(settings.SetMachineConfig(config));
    EXPECT_EQ(settings.machine.machine_id, 12);
    EXPECT_EQ(settings.machine.machine_name, "Aspen-A");

    CTAVdbCuttingDB db;
    env.host.database = &db;
    app::test::PanelDocument document;
    TAVFile& job = document.makeModelJob(env.hives.root());
    for (const char* name : {"rough1", "finish1"})
        job.GetTAVProject()->Append(output::test::makeOutputProcess(job, name));
    COutputWizardPS sheet(&document, "AA");
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
    sheet.PressNext();
    EXPECT_EQ(sheet.m_nOutputCount, 2) << ::testing::PrintToString(env.texts());
    const auto posted = [&job](const char* name) { return app::test::fileText(job.GetFullFileName(name)); };
    const std::string expected = posted("rough1.prn") + posted("finish1.prn");
    ASSERT_FALSE(expected.empty());
    const std::string got = app::test::fileText(simulator.outputFolder() / "bulk-out.bin");
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes";
    CUSBModelingRemoteController::UseSimulatorPort(false);
}

} // namespace
