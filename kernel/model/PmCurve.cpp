// The curve bases forward persistence to the box and answer the parametric operations with
// "nothing found".
#include "kernel/model/PmCurve.h"

int PmCurve::savePart(PrFile* file)
{
    return PmGeomB::savePart(file) != 0 ? 1 : 0;
}
int PmCurve::loadPart(PrFile* file)
{
    return PmGeomB::loadPart(file) != 0 ? 1 : 0;
}

int PmPCurve::savePart(PrFile* file)
{
    return PmCurve::savePart(file);
}
int PmPCurve::loadPart(PrFile* file)
{
    return PmCurve::loadPart(file);
}

PmList* PmPCurve::d2AbstractByAnArea(double* /*rectangle*/)
{
    return nullptr;
}
PmGeom* PmPCurve::mapThenCreate(PmMapFunction /*map*/, double /*tolerance*/, double* /*extra*/)
{
    return nullptr;
}
Pm_d2_result_type1* PmPCurve::d2CrossWithVertical(double /*c*/, double /*tolerance*/)
{
    return nullptr;
}
Pm_d2_result_type1* PmPCurve::d2CrossWithHorizon(double /*c*/, double /*tolerance*/)
{
    return nullptr;
}
double PmPCurve::d2AngleWithPoint(double* /*point*/, double /*tolerance*/, int* /*status*/)
{
    return 0.0;
}
int PmPCurve::d2Pick(double* /*rectangle*/, double /*tolerance*/)
{
    return 0;
}
void PmPCurve::drawAtParamc(PmSegmentOutput /*output*/, PmDrawBracket /*begin*/, PmDrawBracket /*end*/, int /*mode*/) {
}
