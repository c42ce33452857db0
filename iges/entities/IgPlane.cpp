// Planes.
#include "iges/entities/IgPlane.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/ParameterReader.h"

#include <cmath>

IgPlane::IgPlane(Directory* entry) : IgEntity(entry) { }

IgEntity* IgPlane::craeteInstance(Directory* entry)
{
    return new IgPlane(entry);
}

int IgPlane::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(108))
        return -2;
    a = in.real();
    b = in.real();
    c = in.real();
    d = in.real();
    bounding_curve = in.integer();
    symbol_x = in.real();
    symbol_y = in.real();
    symbol_z = in.real();
    size = in.real();
    const double length = std::sqrt(a * a + b * b + c * c);
    if (length > 1e-6) {
        unit_normal[0] = a / length;
        unit_normal[1] = b / length;
        unit_normal[2] = c / length;
        normal_flag = 1;
    }
    return 0;
}

const double* IgPlane::normalVector()
{
    if (!normal_flag)
        return nullptr;
    if (const double* m = getMatrix())
        igespm::pm_matrix__transform_vector(unit_normal, m, transformed_normal);
    else
        igespm::pm_vector__copy(unit_normal, transformed_normal);
    return transformed_normal;
}

SgList* IgPlane::getBoundaryCurves(double*, double*)
{
    if (bounding_curve == 0)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    IgEntity* curve = createInstanceFromDirectorySequence(bounding_curve);
    if (!curve)
        return nullptr;
    curve->ref();
    SgList* list = curve->getBoundaryCurves(nullptr, nullptr);
    curve->unref();
    return list;
}
