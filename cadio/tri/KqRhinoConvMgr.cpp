#include "cadio/tri/KqRhinoConvMgr.h"

#include "platform/ProgramFolder.h"

namespace kqtri {

KqRhinoConvMgr::KqRhinoConvMgr() : readerScript_(platform::programFolder() / "read3dm" / "read3dm.mjs") { }

KqRhinoConvMgr& KqRhinoConvMgr::Instance()
{
    static KqRhinoConvMgr manager;
    return manager;
}

std::chrono::milliseconds KqRhinoConvMgr::readerTimeLimit(std::uintmax_t fileBytes) const
{
    // The reader takes well under a second a megabyte; twice that and a start-up of its own
    // leave room for a busy machine.
    constexpr std::uintmax_t kMsPerMegabyte = 2000;
    constexpr std::uintmax_t kMegabyte = 1 << 20;
    return readerTimeBase_ + std::chrono::milliseconds((fileBytes / kMegabyte) * kMsPerMegabyte);
}

} // namespace kqtri
