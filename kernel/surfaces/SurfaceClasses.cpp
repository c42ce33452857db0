// The surface, composite curve and contour classes of this room that object files hold, added to
// the class factory when the library is loaded.
#include "kernel/model/PrFactory.h"

#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmCompCurve.h"
#include "kernel/surfaces/PmContour.h"
#include "kernel/surfaces/PmCube.h"
#include "kernel/surfaces/PmHole.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/surfaces/PmPolyline.h"
#include "kernel/surfaces/PmSection.h"

namespace {

template <class T> PmObject* makeDefault()
{
    return new T;
}

const bool addedAtLoad = [] {
    PrFactory::add(kPmCompCurveId, PmCompCurve::newObject);
    PrFactory::add(kPmCompCurveContourId, PmCompCurveContour::newObject);
    PrFactory::add(kPmCompCurveSectionId, PmCompCurveSection::newObject);
    PrFactory::add(kPmCompCurveContour3dId, PmCompCurveContour3d::newObject);
    PrFactory::add(kPmCompCurveContourQ3Id, PmCompCurveContourQ3::newObject);
    PrFactory::add(kPmHoleId, PmHole::newObject);
    PrFactory::add(kPmBezPatchId, makeDefault<PmBezPatch>);
    PrFactory::add(kPmBezSurfId, makeDefault<PmBezSurf>);
    PrFactory::add(1222, PmPolyline::newObject);
    PrFactory::add(1231, PmPlane::newObject);
    PrFactory::add(kPmCubeId, PmCube::newObject);
    return true;
}();

} // namespace

// Named to the linker by the static kernel library, so that programs linking it statically keep
// this file, and with it the classes above, even when they never name them.
extern "C" KQ_EXPORT const int kq_surface_classes_anchor = 1;
