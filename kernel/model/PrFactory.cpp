// The table of the classes the object file makes, by type id. Each persistent class adds its
// line here when it exists; ids of classes still missing read as unknown and their records are
// skipped.
#include "kernel/model/PrFactory.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmCurve.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/PmSurface.h"
#include "kernel/model/SfCompCurveSet.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfGenSurf.h"
#include "kernel/model/SfGroup.h"
#include "kernel/model/SfLayerAtr.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfParam.h"
#include "kernel/model/SfRender.h"
#include "kernel/model/SfPicture.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/SfView.h"
#include "kernel/model/SfWorkC.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

namespace {

struct Maker {
    int typeId;
    PmObject* (*make)();
};

template <class T> PmObject* makeDefault()
{
    return new T;
}

// Sorted by type id.
constexpr Maker kMakers[] = {
    {4, makeDefault<PmList>},
    {5, makeDefault<PmListTag>},
    {31, makeDefault<PmParam>},
    {32, makeDefault<PmParamArrayI>},
    {33, makeDefault<PmParamInt>},
    {34, makeDefault<PmParamStr>},
    {101, makeDefault<SfModel>},
    {111, makeDefault<SfEntity>},
    {113, makeDefault<SfEntList>},
    {121, makeDefault<SfGenSurf>},
    {kSfRenderId, makeDefault<SfRender>},
    {123, makeDefault<SfWorkCStat>},
    {kSfXwdId, makeDefault<SfXwd>},
    {136, makeDefault<SfLayerAtr>},
    {141, makeDefault<SfView>},
    {142, makeDefault<SfViewMg>},
    {161, makeDefault<SfWorkC>},
    {162, makeDefault<SfWorkCMg>},
    {171, makeDefault<SfGroup>},
    {172, makeDefault<SfGroupList>},
    {191, makeDefault<SfSurfRec>},
    {192, makeDefault<SfPicData>},
    {193, makeDefault<SfLocData>},
    {194, makeDefault<SfParam>},
    {195, makeDefault<SfParamList>},
    {kSfCamTravelId, makeDefault<SfCamTravel>},
    {1001, PmGeom::newObject},
    {1002, PmGeomB::newObject},
    {1003, PmPCurve::newObject},
    {1101, PmPoint::newObject},
    {1111, PmLine::newObject},
    {1131, PmArc::newObject},
    {1132, PmCircle::newObject},
    {1141, PmEllArc::newObject},
    {1142, PmEllipse::newObject},
    {1151, PmBezier::newObject},
    {1152, PmRBezier::newObject},
    {kPmPCsetId, makeDefault<PmPCset>},
    {kPmFaceId, makeDefault<PmFace>},
    {kPmLoopId, makeDefault<PmLoop>},
    {kSfCompCurveSetId, makeDefault<SfCompCurveSet>},
    {kPmSurfaceId, PmSurface::newObject},
    {kPmComposit, PmComposit::newObject},
    {kPmCompWorkC, PmCompWorkC::newObject},
    {1302, PmGrid::newObject},
    {1311, PmArrow::newObject},
    {kPmArrowContour3dId, PmArrowContour3d::newObject},
    {1341, GmString::newObject},
    {1351, PmDim::newObject},
    {6205, makeDefault<PmPolygonSurface>},
};

static_assert(std::is_sorted(std::begin(kMakers), std::end(kMakers),
                             [](const Maker& a, const Maker& b) { return a.typeId < b.typeId; }),
              "keep the factory table sorted by type id");

// The makers of the classes that the rooms above this one define, added when the library is
// loaded. Made on first use and never destroyed, so neither the order in which the rooms'
// registrations run nor the order of destruction at exit matters.
std::map<int, PmObject* (*)()>& registered()
{
    static auto* table = new std::map<int, PmObject* (*)()>;
    return *table;
}

PmObject* (*findMaker(int typeId))()
{
    const auto* found = std::lower_bound(std::begin(kMakers), std::end(kMakers), typeId,
                                         [](const Maker& m, int id) { return m.typeId < id; });
    if (found != std::end(kMakers) && found->typeId == typeId)
        return found->make;
    const auto other = registered().find(typeId);
    return other != registered().end() ? other->second : nullptr;
}

} // namespace

PmObject* PrFactory::make(int typeId)
{
    PmObject* (*maker)() = findMaker(typeId);
    return maker ? maker() : nullptr;
}

void PrFactory::add(int typeId, PmObject* (*make)())
{
    registered()[typeId] = make;
}

bool PrFactory::makes(int typeId)
{
    return findMaker(typeId) != nullptr;
}
