// Circular arcs.
#include "iges/entities/IgCircularArc.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/ParameterReader.h"

#include <cmath>

int IgCircularArc::last_error = 0;

IgCircularArc::IgCircularArc(Directory* entry) : IgEntity(entry) { }

IgEntity* IgCircularArc::craeteInstance(Directory* entry)
{
    return new IgCircularArc(entry);
}

int IgCircularArc::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(100))
        return -2;
    for (double* v : {&zt, &x1, &y1, &x2, &y2, &x3, &y3})
        *v = in.real();
    return 0;
}

int IgCircularArc::isCircle() const
{
    return std::hypot(x3 - x2, y3 - y2) < resolution ? 1 : 0;
}

SgArc* IgCircularArc::getArcCurve()
{
    SgArc* arc = SgArc::construct(this, 1);
    last_error = SgArc::getLastErrorStatic();
    return arc;
}

SgArc* IgCircularArc::getArcCurveWithoutMatrix()
{
    SgArc* arc = SgArc::construct(this, 0);
    last_error = SgArc::getLastErrorStatic();
    return arc;
}

SgList* IgCircularArc::getBezierCurve(double* u, double* w)
{
    last_error = 0;
    SgBezierCurve* curve = SgBezierCurve::circularArc(this, u, w);
    if (!curve) {
        // A rejected arc keeps its reason in the arc's last error.
        last_error = SgBezierCurve::getLastErrorStatic();
        if (last_error == 0)
            last_error = SgArc::getLastErrorStatic();
        return nullptr;
    }
    auto* list = new SgList();
    list->append(curve);
    return list;
}

SgList* IgCircularArc::getBoundaryCurves(double* u, double* w)
{
    return getBezierCurve(u, w);
}
