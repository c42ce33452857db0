// Points.
#include "iges/entities/IgPoint.h"

#include "iges/base/SgGeometry.h"
#include "iges/entities/ParameterReader.h"

IgPoint::IgPoint(Directory* entry) : IgEntity(entry) { }

IgEntity* IgPoint::craeteInstance(Directory* entry)
{
    return new IgPoint(entry);
}

int IgPoint::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(116))
        return -2;
    for (double& v : xyz)
        v = in.real();
    display_symbol = in.integer();
    return 0;
}

SgPoint* IgPoint::getPointData()
{
    return new SgPoint(xyz);
}
