// The milling data classes of this room that object files hold, added to the class factory when
// the library is loaded, and the document root's milling information named to the root.
#include "kernel/model/PrFactory.h"
#include "kernel/model/PrRootNode.h"

#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"

namespace {

template <class T> PmObject* makeDefault()
{
    return new T;
}

const bool addedAtLoad = [] {
    PrFactory::add(6001, makeDefault<KQMillingInfo>);
    PrFactory::add(KQWorkPiece::kTypeId, makeDefault<KQWorkPiece>);
    PrFactory::add(6004, makeDefault<KQProject>);
    PrFactory::add(6005, makeDefault<KQProfile>);
    PrFactory::add(6101, makeDefault<KQCamParameterTool>);
    PrFactory::add(6102, makeDefault<KQCamParameterApproach>);
    PrFactory::add(6103, makeDefault<KQCamParameterEscape>);
    PrFactory::add(6105, makeDefault<KQCamParameterMilling>);
    PrFactory::add(6106, makeDefault<KQCamParameterAux>);
    PrFactory::add(6107, makeDefault<KQCamParameterFactor>);
    PrFactory::add(6111, makeDefault<KQCamSurfaceProperty>);
    PrFactory::add(KQGeneralParameter::kTypeId, makeDefault<KQGeneralParameter>);
    PrFactory::add(KQPolyline::kTypeId, makeDefault<KQPolyline>);
    PrRootNode::setMillingInfoClass(
        {KQMillingInfo::kTypeId, [](PmObject* object) { return dynamic_cast<KQMillingInfo*>(object); }});
    return true;
}();

} // namespace

// Named to the linker by the static kernel library, so that programs linking it statically keep
// this file, and with it the classes above, even when they never name them.
extern "C" KQ_EXPORT const int kq_milling_classes_anchor = 1;
