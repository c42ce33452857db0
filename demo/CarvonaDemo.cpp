// One whole drilling job, end to end, without the window: a model (an STL file read in place, or
// a block of the stock's size) goes into a new job, a drilling process of four holes is added,
// its link file is written and calculated by tavcam, the path becomes a QCL-1 command file, the
// machining time is predicted by CedarPredictAPI, the stock is cut along the path, and the job is
// saved as a project archive. Each step prints one line; the first that fails ends the program
// with 1. The main program drives the same libraries through its own runners and dialogs.
#include "core/TAVCAMCommon.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"
#include "core/post/TAVPostQCL.h"
#include "core/sim/TAVSimModel.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"
#include "platform/DynamicLibrary.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/SharedMemory.h"
#include "predict/IMillingPredictAPI.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr double kStockLengthMm = 60.0;
constexpr double kStockWidthMm = 40.0;
constexpr double kStockHeightMm = 10.0;
constexpr double kMachineResolutionMm = 0.01;

struct Options {
    std::string model; // an STL file; empty: a block is made
    fs::path out;      // the folder that receives the job's files
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            options.out = argv[++i];
        else if (!arg.empty() && arg[0] != '-')
            options.model = arg;
        else
            return false; // --help, -h, and any other option
    }
    if (options.out.empty())
        options.out = fs::temp_directory_path() / "carvona-demo";
    return true;
}

/// A closed block of the stock's size, top at z = 0, as the imported model.
bool makeBlockModel(const fs::path& file)
{
    TAVTriModel model;
    TAVTriSurface surface;
    surface.MakeSurfaceByBox(TPMBox3D(TPMVec3D(0, 0, -kStockHeightMm), TPMVec3D(kStockLengthMm, kStockWidthMm, 0)));
    model.AddTriSurface(surface);
    return model.WriteModel(file.c_str());
}

bool importModel(const Options& options, const fs::path& modelFile)
{
    if (options.model.empty())
        return makeBlockModel(modelFile);
    TAVTriModel model;
    return model.ReadSTLModel(options.model.c_str()) && model.WriteModel(modelFile.c_str());
}

/// Runs the calculation program on one link file, showing its progress as it goes.
bool calculate(TAVProcess& process, const fs::path& workSpace)
{
    platform::Process tavcam;
    if (!tavcam.start(platform::programFolder() / "tavcam", {"\"" + process.GetYLKFileName() + "\"", "1"}, workSpace)) {
        std::fprintf(stderr, "cannot start the calculation program: %s\n", tavcam.error().c_str());
        return false;
    }
    int shown = -1;
    while (tavcam.wait(100) != platform::Process::WaitResult::Exited) {
        std::int32_t ratio = -1;
        if (TAVCAMCommon::GetProgressRatio(ratio) && ratio >= 0 && ratio != shown) {
            std::printf("  calculating... %d%%\n", ratio);
            shown = ratio;
        }
    }
    if (tavcam.exitCode() != 0) {
        std::fprintf(stderr, "the calculation program ended with code %d\n", tavcam.exitCode());
        return false;
    }
    return process.ReadCLPath();
}

/// Predicts the machining time of a command file with the predictor library, loaded for this
/// one prediction and freed afterwards. -1 when it can't be predicted.
int predictSeconds(const fs::path& commandFile)
{
    platform::DynamicLibrary library;
    if (!library.load("CedarPredictAPI.dll")) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return -1;
    }
    auto entry = reinterpret_cast<GetMillingPredictAPIFunction>(library.symbol("GetMillingPredictAPI"));
    if (entry == nullptr)
        return -1;
    IMillingPredictAPI* predictor = entry();
    const std::string annotated = commandFile.string() + ".PRE";
    if (!predictor->Reset() || !predictor->Start(commandFile.c_str(), annotated.c_str()))
        return -1;
    while (predictor->IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return predictor->HasFailed() ? -1 : predictor->GetTotalSeconds();
}

int run(const Options& options)
{
    std::error_code ec;
    fs::remove_all(options.out, ec);
    const fs::path workSpace = options.out / "work";
    fs::create_directories(workSpace, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", workSpace.c_str(), ec.message().c_str());
        return 1;
    }

    // Progress of every step goes through this run's own channel.
    const std::string tag = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string block = "CarvonaDemo_Mem_" + tag;
    const std::string semaphore = "CarvonaDemo_Sem_" + tag;
    TAVCAMCommon::UseObjectNames(block, semaphore);
    ::setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1);
    ::setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1);
    // Without the channel the job still runs; only its progress lines stay away.
    (void)TAVCAMCommon::CreateCommonShareMem();
    struct ChannelCleanup {
        std::string block, semaphore;
        ~ChannelCleanup()
        {
            TAVCAMCommon::CloseCommonShareMem();
            platform::SharedMemory::remove(block);
            platform::NamedSemaphore::remove(semaphore);
        }
    } cleanup{block, semaphore};

    TAVFile job;
    job.SetTargetWorkSpaceName(workSpace.string(), true);
    const fs::path modelFile = workSpace / "model.mdl";
    if (!importModel(options, modelFile) || job.OpenTavMdlFile(modelFile.string(), true) != 0) {
        std::fprintf(stderr, "cannot import the model %s\n", options.model.empty() ? "(block)" : options.model.c_str());
        return 1;
    }
    const TPMBox3D box = job.GetMdlArea(0.0);
    std::printf("1. imported %s: %.1f x %.1f x %.1f mm\n", options.model.empty() ? "a block" : options.model.c_str(),
                box.GetMax().x - box.GetMin().x, box.GetMax().y - box.GetMin().y, box.GetMax().z - box.GetMin().z);

    // Four holes at the quarter points of the model's plan.
    auto* drilling = new TAVProcess;
    drilling->SetCutMode(TAVProcess::CUTMODE_DRILL);
    drilling->SetProcessName("drill");
    drilling->SetToolDia(3.0);
    drilling->SetCutFeed(200.0);
    drilling->SetSpindle(8000);
    drilling->SetZPitch(2.0);
    int hole = 0;
    for (double fx : {0.25, 0.75})
        for (double fy : {0.25, 0.75}) {
            TAVProcess::TAVPRO_POSITION_INFO position;
            position.x = box.GetMin().x + fx * (box.GetMax().x - box.GetMin().x);
            position.y = box.GetMin().y + fy * (box.GetMax().y - box.GetMin().y);
            drilling->CreateNewHole(position);
            ++hole;
        }
    drilling->SetYCLFileName(job.GetFullFileName("process001.ycl"));
    drilling->SetYlkFileName(job.GetFullFileName("process001.ylk"));
    job.GetTAVProject()->Append(drilling);
    std::printf("2. added a drilling process: %d holes, 3 mm drill, pecks of 2 mm\n", hole);

    if (!job.WriteYLKFile(drilling, {})) {
        std::fprintf(stderr, "cannot write the link file\n");
        return 1;
    }
    if (!calculate(*drilling, workSpace))
        return 1;
    TPMCLPath* path = drilling->GetCLPath();
    std::printf("3. calculated the tool path: %d elements, %.2f min of cutting at the programmed feeds\n",
                path->GetSize(), path->GetCuttingTime());

    const fs::path commandFile = options.out / "OutPut1.prn";
    TAVPostQCL post(path, commandFile.c_str(), kMachineResolutionMm);
    bool startFlag = false;
    post.SetMachineParameter(false, 2000.0f, 0.0f, 15.0f, false, 0, 0, startFlag);
    int toolSlot = 0;
    bool returnTool = false;
    bool rotaryUnit = false;
    TPMVec3D offset(0, 0, 0);
    if (!post.Execute(toolSlot, returnTool, offset, rotaryUnit)) {
        std::fprintf(stderr, "cannot write the command file %s: %s\n", commandFile.c_str(),
                     post.GetLastError().c_str());
        return 1;
    }
    std::printf("4. wrote the QCL-1 command file %s (%ju bytes)\n", commandFile.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(commandFile, ec)));

    const int seconds = predictSeconds(commandFile);
    if (seconds < 0) {
        std::fprintf(stderr, "the machining time could not be predicted\n");
        return 1;
    }
    std::printf("5. predicted machining time %d s (%d min %02d s), annotated copy %s.PRE\n", seconds, seconds / 60,
                seconds % 60, commandFile.c_str());

    TAVSimModel stock(3);
    const TPMBox3D stockBox(TPMVec3D(box.GetMin().x, box.GetMin().y, box.GetMin().z),
                            TPMVec3D(box.GetMax().x, box.GetMax().y, box.GetMax().z));
    if (!stock.InitalBase3AxisModel(stockBox)) {
        std::fprintf(stderr, "cannot make the simulated stock\n");
        return 1;
    }
    stock.SetProcessInfo(drilling);
    if (!stock.CuttingMdl(path)) {
        std::fprintf(stderr, "the stock simulation failed\n");
        return 1;
    }
    const TPMZMap* map = stock.GetZMap();
    long lowered = 0;
    for (int i = 0; i < map->GetNi(); ++i)
        for (int j = 0; j < map->GetNj(); ++j)
            lowered += map->GetZ(i, j) < box.GetMax().z - 0.001 ? 1 : 0;
    std::printf("6. cut the simulated stock (%d x %d nodes at %.2f mm): %ld nodes lowered by the drill\n", map->GetNi(),
                map->GetNj(), map->GetDx(), lowered);

    const fs::path archive = options.out / "demo.tpj";
    if (job.SaveTAVFile(archive.string()) != 0) {
        std::fprintf(stderr, "cannot save the project %s\n", archive.c_str());
        return 1;
    }
    std::printf("7. saved the job as %s\n", archive.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: carvona-demo [model.stl] [--out folder]\n");
        return 2;
    }
    return run(options);
}
