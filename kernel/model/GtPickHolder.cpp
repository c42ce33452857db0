// The pick holder: one reference on the picked object for as long as it is held.
#include "kernel/model/GtPickHolder.h"

GtPickHolder::GtPickHolder(PmObject* object, const SpCoord3& point) : pickPoint(point)
{
    setObject(object);
}

GtPickHolder::~GtPickHolder()
{
    if (picked != nullptr)
        picked->unref();
}

void GtPickHolder::setObject(PmObject* object)
{
    if (object != nullptr)
        object->ref(); // before the release: the same object may come back
    if (picked != nullptr)
        picked->unref();
    picked = object;
}
