// Posting one process.
#include "app/output/PostCommandFile.h"

#include "app/settings/CUserSettings.h"

#include "core/job/TAVProcess.h"
#include "core/post/TAVPostQCL.h"
#include "math/TPMCLPath.h"

bool PostCommandFile(TAVProcess& process, const CUserSettings& settings, int slot, bool returnTool, TPMVec3D origin,
                     bool rotaryUnit, std::string* error)
{
    const std::string prn = process.GetPrnFileName();
    const TPMCLPath* path = process.GetCLPath();
    TAVPostQCL post(path != nullptr && !path->IsEmpty() ? path : nullptr, prn.c_str(), settings.machine.resolution);
    bool endMode = false;
    bool rangeMode = false;
    bool startMode = false;
    float zRetract = 0.0f;
    float yCentre = 0.0f;
    float feed = 0.0f;
    int minSpindle = 0;
    int maxSpindle = 0;
    settings.GetPostMachineParameter(endMode, zRetract, yCentre, feed, rangeMode, minSpindle, maxSpindle, startMode);
    post.SetMachineParameter(endMode, zRetract, yCentre, feed, rangeMode, minSpindle, maxSpindle, startMode);
    const bool written = post.Execute(slot, returnTool, origin, rotaryUnit);
    if (!written && error != nullptr)
        *error = post.GetLastError();
    return written;
}
