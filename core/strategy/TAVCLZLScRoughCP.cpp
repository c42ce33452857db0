#include "core/strategy/TAVCLZLScRoughCP.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/InvCamProc.h"
#include "math/TPMCLPath.h"

bool TAVCLZLScRoughCP::Execute()
{
    if (!ReadYLK())
        return false;
    InvCamZLScRoughing engine;
    engine.SetLinkFileName(GetYlkFileName());
    engine.SetTargetShapeName(GetTargetMdlName());
    engine.SetClFileName(GetYCLFileName());
    engine.m_areaFileName.clear();
    engine.m_bModelFile = true;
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
    if (!path.ReadYCLFormat(GetYCLFileName().c_str()))
        return false;
    path.CopyParam(*this);
    const double r = GetToolConerR();
    TPMVec3D from = path.GetFromPoint();
    from.z += r;
    path.SetFromPoint(from);
    path.SetClearanceZ(path.GetClearanceZ() + r);
    // Numbers are written locale-free by the writer, so the process locale is left alone.
    return path.WriteYCLFormat(GetYCLFileName().c_str());
}
