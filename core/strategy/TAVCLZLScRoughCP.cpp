#include "core/strategy/TAVCLZLScRoughCP.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/InvCamProc.h"
#include "math/TPMCLPath.h"
#include "math/TPMYCLFile.h"

#include <string>
#include <vector>

bool TAVCLZLScRoughCP::Execute()
{
    if (!ReadYLK())
        return false;
    InvCamZLScRoughing engine;
    engine.SetStrategyFiles(GetYlkFileName(), GetTargetMdlName(), GetYCLFileName());
    if (!InvCamRunRoughing(engine))
        return false;
    TAVCAMCommon::WriteProgressRatio(90);
    if (!WriteTAVClPath())
        return false;
    TAVCAMCommon::WriteProgressRatio(95);
    return true;
}

bool TAVCLZLScRoughCP::WriteTAVClPath()
{
    TPMCLPath path;
    std::vector<std::string> comments;
    if (!TPMYCLFile::Read(path, GetYCLFileName().c_str(), &comments))
        return false;
    // The engine's summary lines that rest on the cutting moves alone are carried over; its
    // heights, rapid length and time may no longer hold once the from point and clearance rise.
    std::vector<std::string> summary;
    for (const std::string& text : comments)
        if (text.starts_with("T TOTAL CUT-LENGTH=") || text.starts_with("T CW ") || text.starts_with("T CCW "))
            summary.push_back(text);
    path.CopyParam(*this);
    const double r = GetToolConerR();
    TPMVec3D from = path.GetFromPoint();
    from.z += r;
    path.SetFromPoint(from);
    path.SetClearanceZ(path.GetClearanceZ() + r);
    // Numbers are written locale-free by the writer, so the process locale is left alone.
    return TPMYCLFile::Write(path, GetYCLFileName().c_str(), TPMYCLFile::LocalTimeNow(), summary);
}
