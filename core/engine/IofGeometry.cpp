// Default element operations of the engine's geometry base.
#include "core/engine/IofGeometry.h"

IofGeometry::~IofGeometry() = default;

IofGeometry* IofGeometry::Clone() const
{
    return new IofGeometry(*this);
}
