#include "core/strategy/TAVCLZLScRoughCP.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/InvCamProc.h"
#include "core/engine/IofClFile.h"
#include "core/strategy/BesideThread.h"
#include "core/strategy/KernelWorkers.h"
#include "core/strategy/StrategyNotes.h"
#include "math/TPMCLPath.h"
#include "math/TPMYCLFile.h"
#include "platform/ReplaceFile.h"
#include "platform/TerminationHandler.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

bool TAVCLZLScRoughCP::Execute()
{
    if (!ReadYLK())
        return false;
    // The engine's own CL data file, of another format, is written beside the YCL name under a
    // name of this run's own and never stands under it: the name holds the earlier path until
    // the finished YCL file replaces it. A run killed meanwhile leaves the file to the next one.
    platform::FileReplacement engineFile;
    if (!engineFile.create(GetYCLFileName(), ".engine")) {
        StrategyNotes::add("TAVCLZLScRoughCP: the CL file " + GetYCLFileName() +
                           " cannot be written: " + engineFile.error());
        return false;
    }
    const std::string enginePath = engineFile.temporary().string();
    // The name stays the run's own, but the empty file made to hold it goes at once: the
    // engine's finished file then takes the name afresh. A file put in place of another is first
    // pushed towards the disk by the file system (some 9 ms on this thread for the full-size
    // housing's 20 MB), which a file removed as soon as it is read back never needs.
    std::error_code unheld;
    std::filesystem::remove(enginePath, unheld);
    auto engine = std::make_unique<InvCamZLScRoughing>();
    engine->SetStrategyFiles(GetYlkFileName(), GetTargetMdlName(), enginePath, GetYCLFileName());
    if (!InvCamRunRoughing(*engine)) {
        // A CL file the disk or the folder refused is the one failure here that the user can
        // mend: say which file and why.
        if (const IofClFile* cl = engine->GetClFile(); cl && cl->IsFailed())
            StrategyNotes::add("TAVCLZLScRoughCP: the CL file " + GetYCLFileName() +
                               " cannot be written: " + cl->GetError());
        return false;
    }
    platform::stopHereForTests("roughing engine done");
    // The engine's CL file is closed and its log ended: its meshes, maps and contact lists go
    // back to the system on a thread of their own while the file is read back and the YCL file
    // written, rather than on this thread after them. Joined before the engine's file goes.
    const auto freeEngine = [&engine] { engine.reset(); };
    const std::jthread release = startBeside(freeEngine);
    TAVCAMCommon::WriteProgressRatio(90);
    // Once read back, the engine's file is removed on a thread of its own while the YCL file is
    // written: its pages go back to the system there, and its removal may wait on the disk.
    const auto removeEngineFile = [&engineFile] { engineFile.discard(); };
    std::jthread removal;
    if (!WriteTAVClPath(enginePath, [&] { removal = startBeside(removeEngineFile); }))
        return false;
    TAVCAMCommon::WriteProgressRatio(95);
    return true;
}

bool TAVCLZLScRoughCP::WriteTAVClPath(const std::string& engineFile, const std::function<void()>& afterRead)
{
    TPMCLPath path;
    std::vector<std::string> comments;
    if (!TPMYCLFile::Read(path, engineFile.c_str(), &comments, KernelWorkers()))
        return false;
    if (afterRead)
        afterRead();
    // The engine's summary of the moves (arc radii, lengths, heights, time, tool changes) is
    // carried over as it stands: the rewrite changes the settings, not the moves.
    static const char* const kSummary[] = {
        "T CW ",   "T CCW ",   "T TOTAL CUT-LENGTH=", "T TOTAL FEED-LENGTH=", "T LOWEST=", "T LOWEST-BOTTOM=",
        "T TIME=", "T CHANGE="};
    std::vector<std::string> summary;
    for (const std::string& text : comments)
        if (std::any_of(std::begin(kSummary), std::end(kSummary), [&](const char* p) { return text.starts_with(p); }))
            summary.push_back(text);
    path.CopyParam(*this);
    const double r = GetToolConerR();
    TPMVec3D from = path.GetFromPoint();
    from.z += r;
    path.SetFromPoint(from);
    path.SetClearanceZ(path.GetClearanceZ() + r);
    // The elements' points were put in on the workers, and go back to the system there too,
    // rather than element by element on this thread when the path goes: once the last record
    // is written, while the file takes its name (a name replaced can wait on the disk).
    constexpr int kElementsAPiece = 4096;
    const auto letGo = [&path] {
        KernelWorkers()((path.GetSize() + kElementsAPiece - 1) / kElementsAPiece, [&](int begin, int end) {
            for (int i = begin * kElementsAPiece; i < std::min(end * kElementsAPiece, path.GetSize()); ++i)
                [[maybe_unused]] const TPMCLPathElm gone = std::move(path.GetElm(i));
        });
        // The emptied elements and their list go here too, not in the path's clearing on the
        // calling thread once the file has its name.
        [[maybe_unused]] const TPMCLPathElmSet emptied = path.TakeElms();
    };
    std::jthread lettingGo;
    // Numbers are written locale-free by the writer, so the process locale is left alone.
    const bool written = TPMYCLFile::Write(path, GetYCLFileName().c_str(), TPMYCLFile::LocalTimeNow(), summary,
                                           KernelWorkers(), [&] { lettingGo = startBeside(letGo); });
    if (lettingGo.joinable())
        lettingGo.join();
    if (written)
        return true;
    StrategyNotes::add("TAVCLZLScRoughCP: the YCL file " + GetYCLFileName() + " cannot be written");
    return false;
}
