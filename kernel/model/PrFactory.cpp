// The table of the classes the object file makes, by type id. Each persistent class adds its
// line here when it exists; ids of classes still missing read as unknown and their records are
// skipped.
#include "kernel/model/PrFactory.h"

#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmCurve.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/surfaces/PmComposit.h"
#include "kernel/surfaces/PmCube.h"
#include "kernel/surfaces/PmHole.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/PmSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmPCset.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/surfaces/PmPolyline.h"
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
#include "kernel/surfaces/PmCompCurve.h"
#include "kernel/surfaces/PmSection.h"
#include "kernel/model/SfView.h"
#include "kernel/model/SfWorkC.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct Maker {
    int typeId;
    PmObject* (*make)();
};

template <class T>
PmObject* makeDefault()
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
    {kPmCompCurveId, PmCompCurve::newObject},
    {kPmCompCurveContourId, PmCompCurveContour::newObject},
    {kPmCompCurveSectionId, PmCompCurveSection::newObject},
    {kPmCompCurveContour3dId, PmCompCurveContour3d::newObject},
    {kSfCompCurveSetId, makeDefault<SfCompCurveSet>},
    {kPmCompCurveContourQ3Id, PmCompCurveContourQ3::newObject},
    {kPmHoleId, PmHole::newObject},
    {kPmSurfaceId, PmSurface::newObject},
    {kPmBezPatchId, makeDefault<PmBezPatch>},
    {kPmBezSurfId, makeDefault<PmBezSurf>},
    {1221, PmComposit::newObject},
    {1222, PmPolyline::newObject},
    {1231, PmPlane::newObject},
    {kPmCubeId, PmCube::newObject},
    {1301, PmCompWorkC::newObject},
    {1302, PmGrid::newObject},
    {1311, PmArrow::newObject},
    {kPmArrowContour3dId, PmArrowContour3d::newObject},
    {1341, GmString::newObject},
    {1351, PmDim::newObject},
    {6001, makeDefault<KQMillingInfo>},
    {KQWorkPiece::kTypeId, makeDefault<KQWorkPiece>},
    {6004, makeDefault<KQProject>},
    {6005, makeDefault<KQProfile>},
    {6101, makeDefault<KQCamParameterTool>},
    {6102, makeDefault<KQCamParameterApproach>},
    {6103, makeDefault<KQCamParameterEscape>},
    {6105, makeDefault<KQCamParameterMilling>},
    {6106, makeDefault<KQCamParameterAux>},
    {6107, makeDefault<KQCamParameterFactor>},
    {6111, makeDefault<KQCamSurfaceProperty>},
    {KQGeneralParameter::kTypeId, makeDefault<KQGeneralParameter>},
    {KQPolyline::kTypeId, makeDefault<KQPolyline>},
    {6205, makeDefault<PmPolygonSurface>},
};

static_assert(std::is_sorted(std::begin(kMakers), std::end(kMakers),
                             [](const Maker& a, const Maker& b) { return a.typeId < b.typeId; }),
              "keep the factory table sorted by type id");

const Maker* findMaker(int typeId)
{
    const auto* found = std::lower_bound(std::begin(kMakers), std::end(kMakers), typeId,
                                         [](const Maker& m, int id) { return m.typeId < id; });
    return found != std::end(kMakers) && found->typeId == typeId ? found : nullptr;
}

} // namespace

PmObject* PrFactory::make(int typeId)
{
    const Maker* maker = findMaker(typeId);
    return maker ? maker->make() : nullptr;
}

bool PrFactory::makes(int typeId) { return findMaker(typeId) != nullptr; }
