// The installed intersection service: one pointer for the kernel, set by the tools' library.
#include "kernel/model/GtIntersect.h"

namespace {

GtIntersectService* installed = nullptr;

} // namespace

void setGtIntersectService(GtIntersectService* service)
{
    installed = service;
}

GtIntersectService* gtIntersectService()
{
    return installed;
}

GtIntersect* newGtIntersect(PmGeom* first, PmGeom* second, int mode)
{
    return installed != nullptr ? installed->create(first, second, mode) : nullptr;
}

GtIntersect* newGtIntersect(PmGeom* geometry, const SpCoord3& point)
{
    return installed != nullptr ? installed->create(geometry, point) : nullptr;
}
