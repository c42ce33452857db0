// Posting one process: its tool path written as the configured machine's command file.
#pragma once

#include "math/TPMVec3D.h"

#include <string>

class CUserSettings;
class TAVProcess;

/// Writes `process`'s command file (its PRN file name) for the machine of `settings`: `slot` is
/// the 1-based magazine place (0 none), `returnTool` puts the tool back at the end, `origin` is
/// added to every point. False, with the reason in `error` when given, when nothing was written.
[[nodiscard]] bool PostCommandFile(TAVProcess& process, const CUserSettings& settings, int slot, bool returnTool,
                                   TPMVec3D origin, bool rotaryUnit, std::string* error = nullptr);
