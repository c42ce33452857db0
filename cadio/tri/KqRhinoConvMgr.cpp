#include "cadio/tri/KqRhinoConvMgr.h"

#include "platform/ProgramFolder.h"

namespace kqtri {

KqRhinoConvMgr::KqRhinoConvMgr() : readerScript_(platform::programFolder() / "read3dm" / "read3dm.mjs") {}

KqRhinoConvMgr& KqRhinoConvMgr::Instance()
{
    static KqRhinoConvMgr manager;
    return manager;
}

} // namespace kqtri
