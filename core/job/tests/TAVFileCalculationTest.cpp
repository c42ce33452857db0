// A job through a whole calculation: an STL model imported into a new job with one drilling
// process, saved and reopened, its link file written and run by the calculation program, and
// the resulting YCL file read back into the process.
#include "core/job/TAVFile.h"

#include "core/TAVCAMCommon.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVTriModel.h"
#include "core/tests/TestFiles.h"
#include "math/TPMCLPathElm.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using coretest::TempDir;
namespace fs = std::filesystem;

/// A 20 x 20 x 10 box as a text STL (top and bottom faces only; the drilling needs no more).
void writeBoxSTL(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "solid box\n";
    auto facet = [&](int nz, const char* vertices) {
        out << "facet normal 0 0 " << nz << "\nouter loop\n" << vertices << "endloop\nendfacet\n";
    };
    facet(1, "vertex 0 0 0\nvertex 20 0 0\nvertex 20 20 0\n");
    facet(1, "vertex 0 0 0\nvertex 20 20 0\nvertex 0 20 0\n");
    facet(-1, "vertex 0 0 -10\nvertex 20 20 -10\nvertex 20 0 -10\n");
    facet(-1, "vertex 0 0 -10\nvertex 0 20 -10\nvertex 20 20 -10\n");
    out << "endsolid box\n";
}

/// This test's own progress channel, named in the environment for the calculation program.
class ProgressChannel {
public:
    ProgressChannel()
    {
        const std::string tag = std::to_string(std::random_device{}());
        block = "TAVFileCalculationTest_Mem_" + tag;
        semaphore = "TAVFileCalculationTest_Sem_" + tag;
        TAVCAMCommon::UseObjectNames(block, semaphore);
        EXPECT_EQ(setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1), 0);
        EXPECT_EQ(setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1), 0);
        EXPECT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    }
    ~ProgressChannel()
    {
        TAVCAMCommon::CloseCommonShareMem();
        platform::NamedSemaphore::remove(semaphore);
        platform::SharedMemory::remove(block);
        unsetenv("TAVCAM_PROGRESS_BLOCK");
        unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
    }

private:
    std::string block;
    std::string semaphore;
};

TEST(TAVFileCalculation, DrillingJobSavedReopenedAndCalculated)
{
    // The model readers report progress too: all of it goes to this test's channel.
    ProgressChannel channel;
    TempDir dir;
    const std::string archive = dir.file("drill.tpj");
    {
        const std::string workSpace = dir.file("ws1");
        fs::create_directories(workSpace);
        TAVFile job;
        job.SetTargetWorkSpaceName(workSpace, true);
        // Importing: the STL becomes the job's model file in the work space.
        writeBoxSTL(dir.file("box.stl"));
        TAVTriModel imported;
        ASSERT_TRUE(imported.ReadTxtSTLModel(dir.file("box.stl").c_str()));
        ASSERT_TRUE(imported.WriteModel((workSpace + "/box.mdl").c_str()));
        ASSERT_EQ(job.OpenTavMdlFile(workSpace + "/box.mdl", true), 0);

        auto* drilling = new TAVProcess;
        drilling->SetCutMode(TAVProcess::CUTMODE_DRILL);
        drilling->SetProcessName("drill");
        drilling->SetToolDia(3.0);
        drilling->SetCutFeed(200.0);
        drilling->SetSpindle(8000);
        drilling->SetZPitch(2.0);
        drilling->SetHolePositionX(4.0, 0);
        drilling->SetHolePositionY(5.0, 0);
        drilling->SetYCLFileName(job.GetFullFileName("process001.ycl"));
        drilling->SetYlkFileName(job.GetFullFileName("process001.ylk"));
        job.GetTAVProject()->Append(drilling);
        ASSERT_EQ(job.SaveTAVFile(archive), 0);
    }

    const std::string workSpace = dir.file("ws2");
    fs::create_directories(workSpace);
    TAVFile job;
    job.SetTargetWorkSpaceName(workSpace, true);
    ASSERT_EQ(job.OpeneTAVFile(archive), 0);
    ASSERT_NE(job.GetModel(), nullptr);
    ASSERT_EQ(job.GetTAVProject()->GetProcessNumber(), 1);
    TAVProcess* drilling = job.GetTAVProject()->GetProcess(0);
    EXPECT_EQ(drilling->GetHolePositionX(0), 4.0);
    ASSERT_TRUE(job.WriteYLKFile(drilling, {}));
    EXPECT_TRUE(fs::exists(workSpace + "/CalcModel.mdl"));

    platform::Process tavcam;
    ASSERT_TRUE(
        tavcam.start(platform::programFolder() / "tavcam", {"\"" + drilling->GetYLKFileName() + "\"", "1"}, workSpace))
        << tavcam.error();
    ASSERT_EQ(tavcam.wait(60000), platform::Process::WaitResult::Exited);
    ASSERT_EQ(tavcam.exitCode(), 0);

    ASSERT_TRUE(drilling->ReadCLPath());
    TPMCLPath* path = drilling->GetCLPath();
    ASSERT_NE(path, nullptr);
    // The model is centred on import (top 5, bottom -5) and no stock is shown, so the work top
    // is 0: the cycle reaches the hole at (4, 5) in pecks of 2 mm down to the model's bottom.
    bool reachedBottom = false;
    int feeds = 0;
    for (int i = 0; i < path->GetSize(); ++i) {
        const TPMCLPathElm& e = path->GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        ++feeds;
        EXPECT_DOUBLE_EQ(e.GetLast().x, 4.0);
        EXPECT_DOUBLE_EQ(e.GetLast().y, 5.0);
        reachedBottom = reachedBottom || std::abs(e.GetLast().z - (-5.0)) < 1e-6;
    }
    EXPECT_GE(feeds, 2);
    EXPECT_TRUE(reachedBottom);
}

} // namespace
