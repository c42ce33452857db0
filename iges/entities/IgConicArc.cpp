// Conic arcs.
#include "iges/entities/IgConicArc.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/ParameterReader.h"

int IgConicArc::last_error = 0;

IgConicArc::IgConicArc(Directory* entry) : IgEntity(entry) { }

IgEntity* IgConicArc::craeteInstance(Directory* entry)
{
    return new IgConicArc(entry);
}

int IgConicArc::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(104)) {
        last_error = 2004;
        return 2004;
    }
    for (double* v : {&a, &b, &c, &d, &e, &f, &zt, &x1, &y1, &x2, &y2})
        *v = in.real();
    return 0;
}

void IgConicArc::checkConicArc()
{
    if (analysed)
        return;
    const double coefficients[6] = {a, b, c, d, e, f};
    const double start[3] = {x1, y1, zt};
    const double end[3] = {x2, y2, zt};
    analyseConic(coefficients, start, end, conic);
    analysed = 1;
}

int IgConicArc::typeOfConicArc()
{
    checkConicArc();
    return conic.type;
}

SgArc* IgConicArc::getArc()
{
    SgArc* arc = SgArc::construct(this, 1);
    last_error = SgArc::getLastErrorStatic();
    return arc;
}

SgEllArc* IgConicArc::getEllipticArc()
{
    SgEllArc* ellipse = SgEllArc::construct(this, 1);
    last_error = SgEllArc::getLastErrorStatic();
    return ellipse;
}

SgList* IgConicArc::getBezierCurve(double*, double*)
{
    last_error = 0;
    checkConicArc();
    if (conic.status != 0) {
        last_error = 2004;
        return nullptr;
    }
    auto* curve = new SgBezierCurve();
    curve->conicArc(conic.segmentCount, conic.segments, conic.type == ConicAnalysis::Ellipse ? 1 : 0);
    curve->directorySeq(directorySequenceNumber());
    if (const double* m = getMatrix())
        curve->affineConvert(m);
    auto* list = new SgList();
    list->append(curve);
    return list;
}

SgList* IgConicArc::getBoundaryCurves(double* u, double* w)
{
    return getBezierCurve(u, w);
}
