// Lines.
#include "iges/entities/IgLine.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCurves.h"
#include "iges/entities/ParameterReader.h"

IgLine::IgLine(Directory* entry) : IgEntity(entry) { }

IgEntity* IgLine::craeteInstance(Directory* entry)
{
    return new IgLine(entry);
}

int IgLine::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(110))
        return -2;
    for (double& v : start)
        v = in.real();
    for (double& v : end)
        v = in.real();
    return 0;
}

SgLine* IgLine::getLine()
{
    return SgLine::construct(this);
}

SgList* IgLine::getBezierCurve(double* u, double* w)
{
    auto* list = new SgList();
    SgBezierCurve* curve;
    if (u && w) {
        double p[3], q[3];
        mapToParameterSquare(start, u, w, p);
        mapToParameterSquare(end, u, w, q);
        curve = SgBezierCurve::linearCurve(p, q, directorySequenceNumber());
    } else {
        curve = SgBezierCurve::linearCurve(start, end, directorySequenceNumber());
    }
    if (const double* m = getMatrix())
        curve->affineConvert(m);
    list->append(curve);
    return list;
}

SgList* IgLine::getBoundaryCurves(double* u, double* w)
{
    return getBezierCurve(u, w);
}
